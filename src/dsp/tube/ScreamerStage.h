#pragma once

#include "dsp/effects/StateVariableFilter.h"
#include "dsp/tube/TubeScreamerWDF.h"

#include <array>

namespace brcdsp::tube
{
/**
    The "Screamer" type of the tube distortion: -6 dB, one TubeScreamerWDF per channel with the
    drive pot at (10^h - 1) / 9 (h the effective drive 0..10; the pot is not limited to 1), a
    10 Hz second-order high-pass (resonance 1/sqrt 2), then -6 dB again.

    Threads: prepare on the thread that prepares the processor (sizes the filter state and runs a
    10000-sample warm-up on silence); process on the audio thread without allocation.
*/
class ScreamerStage
{
public:
    ScreamerStage() = default;

    void prepare (double sampleRate, int blockSize);

    /** The effective drive h (0..10), written before each block. */
    void setDrive (float h) noexcept { drive = h; }

    /** Two channels of buffer in place (numSamples at most the prepared size). */
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    /** The pot position of a drive: (10^h - 1) / 9. */
    static float potForDrive (float h) noexcept;

    TubeScreamerWDF& getCircuit (int channel) noexcept { return circuits[(size_t) channel]; }
    bool isFinite() const noexcept { return circuits[0].isFinite() && circuits[1].isFinite(); }

    /** Circuits and filter back to their prepared start (no warm-up). Audio thread. */
    void recover() noexcept;

private:
    float drive = 0.0f;
    int diodeType = 0;
    float diodeCount = 1.0f;
    std::array<TubeScreamerWDF, 2> circuits;
    float highPassCutoff = 10.0f;
    double preparedRate = 48000.0;
    StateVariableFilter highPass;
    juce::AudioBuffer<float> warmUp;

    JUCE_DECLARE_NON_COPYABLE (ScreamerStage)
};
} // namespace brcdsp::tube
