#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace brcdsp
{
/** The two responses of a ButterworthFilter. */
enum ButterworthFilterType
{
    butterworthLowPass = 0,
    butterworthHighPass = 1
};

/**
    A second-order Butterworth low-pass or high-pass filter on one channel, designed by the
    bilinear transform with the cutoff prewarped, run in direct form I with double-precision
    coefficients and state. The tone filters of several effects and the noise insert use it.

    The cutoff has a linear smoother that advances one step per processed block (not per sample),
    so a ramp of N steps takes N blocks; the owner sets its length in its prepare. The owner also
    sets the sample rate. The filter never clears its own state; owners call clearState where
    their processing restarts.

    Cutoffs are held between 1 Hz and 0.45 of the sample rate when the coefficients are made:
    tan (pi fc / fs) grows without bound towards the Nyquist frequency, and a cutoff at or beyond
    it gives an unstable recursion (at 32 kHz the default 20 kHz low-pass would diverge).

    Threads: none shared. Construction and the set-up calls belong to the owner's construction
    or prepare; process and setCutoff run on the audio thread, never allocate, lock or log.
*/
class ButterworthFilter
{
public:
    /** Made with its type: 0 low-pass, 1 high-pass; any other type keeps its coefficients at 0
        and outputs silence. Coefficients, state and the smoother start at 0; sample rate 44100. */
    explicit ButterworthFilter (int filterType);

    /** The sample rate in Hz that setCutoff designs for. */
    void setSampleRate (float newSampleRate) noexcept { sampleRate = newSampleRate; }
    float getSampleRate() const noexcept { return sampleRate; }

    /** Sets the cutoff ramp to numSteps process calls and jumps the smoother's current value to
        its target (no ramp pending). */
    void resetCutoffSmoother (int numSteps) noexcept;

    /** Current and target cutoff (Hz) become this value, no ramp pending. */
    void setCutoffImmediately (float cutoffHz) noexcept;

    /** The smoother's current cutoff in Hz. */
    float getSmoothedCutoff() const noexcept { return cutoffSmoother.getCurrentValue(); }

    /** Recomputes the coefficients for the current type and sample rate (cutoff in Hz, held to
        1 Hz .. 0.45 fs; a value that is not a number counts as 1 Hz). */
    void setCutoff (float cutoffHz) noexcept;

    /** One block: unless skipSmoothing, the smoother's target becomes cutoffHz and takes one
        step, and its new value is the block's cutoff (otherwise cutoffHz itself); the
        coefficients are made once for the block; then numSamples samples are filtered from
        input to output, which may be the same array. */
    void process (const float* input, float* output, int numSamples, float cutoffHz, bool skipSmoothing) noexcept;

    /** process on channel 0 of each buffer; marks the output buffer as not clear. */
    void processBuffer (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int numSamples,
                        float cutoffHz, bool skipSmoothing) noexcept;

    /** One sample of the direct-form-I recursion with the current coefficients. */
    double processSample (double x) noexcept
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    /** Zeroes the input and output history; coefficients and cutoff stay. */
    void clearState() noexcept;

    struct Coefficients
    {
        double b0, b1, b2, a1, a2; // a0 is 1
    };

    Coefficients getCoefficients() const noexcept { return { b0, b1, b2, a1, a2 }; }
    int getType() const noexcept { return type; }

    /** Lowest cutoff, and the highest as a fraction of the sample rate. */
    static constexpr float minimumCutoffHz = 1.0f;
    static constexpr float maximumCutoffRatio = 0.45f;

private:
    int type;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    float sampleRate = 44100.0f;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> cutoffSmoother;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButterworthFilter)
};
} // namespace brcdsp
