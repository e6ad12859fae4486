#pragma once

#include "dsp/effects/WdfAdaptors.h"
#include "dsp/effects/WdfRoots.h"
#include "dsp/tube/OmegaProvider.h"
#include "dsp/tube/StageGains.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace brcdsp::tube
{
/**
    One channel of the "Diode" clipper: the input as a voltage source behind the resistance of an
    RC low-pass (1 / (2 pi fc 47 nF), fc the cutoff) across a 47 nF capacitor, clipped by one
    diode at the root (so the clipping is asymmetric). The output is the capacitor's voltage at
    the moment the waves go up, so a sample's input first shows one sample later.

    Threads: the thread that owns it; processing allocates nothing.
*/
class DiodeClipperWDF
{
public:
    DiodeClipperWDF() = default;

    /** Capacitor to the rate (state zeroed); ramps of floor (0.01 fs) steps; cutoff (Hz), diode
        count and saturation current jump to the values. */
    void prepare (double sampleRate, float cutoffHz, float diodeCount, float saturationCurrent) noexcept;

    float processSample (float x) noexcept;

    /** A channel in place; a cutoff or diode count still gliding is applied every sample. */
    void process (float* data, int numSamples) noexcept;

    void setSaturationCurrent (float amps) noexcept { is = amps; }
    void setCutoffTarget (float hz) noexcept { cutoffSmoother.setTargetValue (hz); }
    void setDiodeCountTarget (float count) noexcept { diodeCountSmoother.setTargetValue (count); }

    float getSourceResistance() const noexcept { return vs.getResistanceValue(); }
    bool isFinite() const noexcept;

private:
    void applyCutoff (float hz) noexcept;
    void applyDiodeCount (float count) noexcept;

    wdf::ResistiveVoltageSource<float> vs { 4700.0f };
    wdf::Capacitor<float> c { 4.7e-8f };
    wdf::WDFParallel<float, decltype (c), decltype (vs)> p { c, vs };
    wdf::Diode<float, decltype (p), OmegaProvider> diode { p, 2.52e-9f, 0.02585f };

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoffSmoother { 1.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> diodeCountSmoother { 0.0f };
    float is = 2.52e-9f;

    JUCE_DECLARE_NON_COPYABLE (DiodeClipperWDF)
};

/**
    The "Diode" type of the tube distortion: a gain of u = 9.5 h + 0.5 (h the effective drive),
    the clipper per channel (200 Hz, diode type 1, one diode), then -1/u below u = 1 and
    -1/sqrt u above (the stage inverts). Both gains glide over 10 ms.

    Threads: prepare on the thread that prepares the processor (no warm-up); process on the audio
    thread without allocation.
*/
class DiodeStage
{
public:
    DiodeStage() = default;

    void prepare (double sampleRate, int blockSize);
    void setDrive (float h) noexcept { drive = h; }
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    using Gains = StageGains::Values;

    /** The pre- and post-gain targets of a drive. */
    static Gains gainsForDrive (float h) noexcept;

    DiodeClipperWDF& getCircuit (int channel) noexcept { return circuits[(size_t) channel]; }
    bool isFinite() const noexcept { return circuits[0].isFinite() && circuits[1].isFinite(); }

    /** Circuits back to their prepared start. Audio thread; no allocation. */
    void recover() noexcept;

private:
    double preparedRate = 48000.0;
    float cutoff = 200.0f;
    float drive = 0.5f;
    float diodeType = 1.0f;
    float diodeCount = 1.0f;
    StageGains gains;
    std::array<DiodeClipperWDF, 2> circuits;

    JUCE_DECLARE_NON_COPYABLE (DiodeStage)
};
} // namespace brcdsp::tube
