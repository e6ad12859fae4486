// Sample-rate conversion of whole buffers for chord detection.

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brc
{
/**
    A streaming resampler: a five-point Lagrange interpolator reading a staging buffer, preceded
    when downsampling by a fourth-order Butterworth low-pass at the new Nyquist frequency (two
    second-order sections). After a reset two zero samples precede the first input, so every
    output starts from silence.

    Thread: the audio run's worker thread (any single thread). prepare allocates; reset and
    process do not.
*/
class StreamResampler
{
public:
    StreamResampler() = default;

    /** Rates in Hz; blockSize is the most input samples one process call takes. */
    void prepare (double sourceRate, int blockSize, double targetRate);

    /** Back to the state after prepare: staging cleared, two zero samples pending, interpolator
        and filters at rest. */
    void reset();

    /** Takes count input samples (at most the prepared block size) and writes
        floor((pending + count) / ratio) output samples; returns their number. output must have
        room for them. */
    int process (const float* input, float* output, int count);

    /** Writes count more output samples from the samples still staged, taking no new input. A
        stream cut into blocks rounds each call's count down, so upsampling can end a few samples
        (up to about 1 / ratio) short of one whole call's floor((N + 2) / ratio): this gives the
        missing samples, the very samples that call would give. Ask only for samples up to that
        whole count (the staged samples cover them); count is limited to what the staging can
        hold. Returns the number written. */
    int drain (float* output, int count);

    /** Samples waiting to be read (two after a reset). */
    int getPending() const noexcept { return pending; }

    /** Input samples per output sample. */
    double getRatio() const noexcept { return ratio; }

    static constexpr int initialPending = 2;

private:
    juce::LagrangeInterpolator interpolator;
    std::vector<float> staging;
    int pending = initialPending;
    int capacity = 0;
    double ratio = 1.0;
    double sourceRate = 44100.0, targetRate = 44100.0;
    std::vector<juce::dsp::IIR::Filter<float>> antiAliasFilters;
};

/** destination becomes every channel of source converted from sourceRate to targetRate (Hz):
    an exact copy when the rates are equal, else floor((N + 2) / (sourceRate / targetRate))
    samples per channel, each channel from a clean resampler state. Thread: any. Allocates. */
void resampleBuffer (const juce::AudioBuffer<float>& source, juce::AudioBuffer<float>& destination, double sourceRate,
                     double targetRate);
} // namespace brc
