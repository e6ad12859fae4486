#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <complex>

namespace brcdsp::tube
{
/**
    The tube distortion's tone stack: a passive second-order network (39 kOhm, 10 nF, 4 nF, a
    100 kOhm "blend" pot and a "mids" resistance 7700 + 28600 mids ohms), discretised by the
    bilinear transform warped at the geometric mean of its two corners, then +6 dB.

    Blend and mids glide linearly over 10 ms; while either glides the coefficients are remade
    every sample, otherwise once per block.

    Threads: prepare on the thread that prepares the processor; the rest on the audio thread
    without allocation.
*/
class ToneStack
{
public:
    struct Coefficients
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    /** The coefficients (a0 = 1) for blend p (0..1), mids (0..1) at sampleRate (Hz). */
    static Coefficients design (float blend, float mids, float sampleRate) noexcept;

    /** The analogue network's response at angular frequency omega (rad/s). */
    static std::complex<double> analogueResponse (double blend, double mids, double omega) noexcept;

    /** The warping frequency (rad/s): 2 pi sqrt (f1 f2) for the mids value. */
    static double warpingFrequency (double mids) noexcept;

    /** Rate; both smoothers at 0.5 with a ramp of floor (0.01 fs) steps; coefficients for 0.5 and
        0.5; filter states cleared. */
    void prepare (double sampleRate);

    /** The values the next process glides to. */
    void setValues (float blend, float mids) noexcept
    {
        blendValue = blend;
        midsValue = mids;
    }

    /** Filters the first min (2, channels) channels of buffer in place, then +6 dB. */
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    const Coefficients& getCoefficients() const noexcept { return coefficients; }
    float getBlendValue() const noexcept { return blendValue; }
    float getMidsValue() const noexcept { return midsValue; }
    float getCurrentBlend() const noexcept { return blendSmoother.getCurrentValue(); }
    float getCurrentMids() const noexcept { return midsSmoother.getCurrentValue(); }

private:
    float filterSample (int channel, float x) noexcept
    {
        auto& s = state[(size_t) channel];
        const auto& c = coefficients;
        const float y = c.b0 * x + s[0];
        s[0] = c.b1 * x + s[1] - c.a1 * y;
        s[1] = c.b2 * x - c.a2 * y;
        return y;
    }

    float blendValue = 0.25f, midsValue = 0.25f;
    float sampleRate = 48000.0f;
    Coefficients coefficients;
    std::array<std::array<float, 2>, 2> state {};
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> blendSmoother { 0.5f }, midsSmoother { 0.5f };
};
} // namespace brcdsp::tube
