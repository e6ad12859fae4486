#pragma once

#include "dsp/effects/FirstOrderFilter.h"
#include "dsp/effects/SmoothedBufferValue.h"
#include "dsp/tube/FlapjackWDF.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace brcdsp::tube
{
/**
    The "Fizz" type of the tube distortion: one op-amp gain stage per channel (FlapjackWDF) with a
    drive pot, a tone pot and a frequency-set output capacitor, then a negative output gain of
    10^-0.6 (smoothed over 50 ms) and a 20 Hz first-order high-pass.

    Controls: the drive target (0..1, h / 10 from the module) is smoothed linearly over 25 ms
    after the mapping x -> (1 - 0.9 x)^2 (1 at drive 0, 0.01 at full drive); tone (0.5) linearly
    over 50 ms and the frequency (20 Hz) multiplicatively over 50 ms, neither ever changed. While
    any of the three moves in a block, each circuit takes new element values at the start of
    every 16-sample chunk; otherwise once per block.

    Threads: prepare on the thread that prepares the processor (it sizes buffers and runs a
    12000-sample warm-up on silence); process on the audio thread, without allocation, for
    blocks up to the prepared size.
*/
class FizzStage
{
public:
    FizzStage();

    /** Sample rate (Hz) and longest block (samples, at least 1): circuits to their operating
        point, filters cleared, the output gain at its value, then 12000 samples of silence
        through process, so every prepare at a rate ends in the same state. */
    void prepare (double sampleRate, int blockSize);

    /** The drive target 0..1 (the module writes h x 0.1). Audio thread. */
    void setDriveTarget (float target) noexcept { driveTarget = target; }
    float getDriveTarget() const noexcept { return driveTarget; }

    /** Processes the two channels of buffer in place (numSamples at most the prepared size). */
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** The circuit loop alone (the smoothers already advanced by numSamples). */
    void processCircuits (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    FlapjackWDF& getCircuit (int channel) noexcept { return circuits[(size_t) channel]; }

    /** Mutable for tests of the circuit loop: the three smoothers the loop reads. */
    SmoothedBufferValue<float>& getDriveSmoother() noexcept { return driveSmoother; }
    SmoothedBufferValue<float>& getToneSmoother() noexcept { return toneSmoother; }
    SmoothedBufferValue<float, SmoothingLaw::multiplicative>& getFrequencySmoother() noexcept { return frequencySmoother; }

    /** Both circuits back to the operating point prepare starts from (no warm-up), filter
        states cleared: the way out of a non-finite state. Audio thread; no allocation. */
    void recover() noexcept;

    /** True when both circuits hold only finite waves and states. */
    bool isFinite() const noexcept;

private:
    float outputGainValue() const noexcept { return -0.25118864f * level * level; } // -10^-0.6

    SmoothedBufferValue<float> driveSmoother;
    SmoothedBufferValue<float> toneSmoother;
    SmoothedBufferValue<float, SmoothingLaw::multiplicative> frequencySmoother;

    float driveTarget = 0.5f;
    float level = 1.0f;
    float frequency = 20.0f;
    float tone = 0.5f;

    juce::dsp::Gain<float> outputGain;
    double sampleRate = 0.0;
    std::array<FlapjackWDF, 2> circuits;
    FirstOrderFilter highPass;
    juce::AudioBuffer<float> warmUp;

    JUCE_DECLARE_NON_COPYABLE (FizzStage)
};
} // namespace brcdsp::tube
