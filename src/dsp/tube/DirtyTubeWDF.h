#pragma once

#include "dsp/effects/WdfAdaptors.h"
#include "dsp/effects/WdfRoots.h"
#include "dsp/tube/StageGains.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <optional>

namespace brcdsp::tube
{
/**
    One channel of the "Dirty Tube" model, in double precision: the grid driven through 2.7 kOhm
    from the input (an inverted voltage source), clamped by a grid diode at the root, and three
    small tube capacitances (alpha transform, alpha = 0.4) with the plate as a current source of
    2e-9 sgn (u) |u|^0.33 A, u = 0.1 x - 0.01 y[n - 1]. The output is the voltage across the
    plate capacitance.

    Built for one sample rate; a new rate means a new circuit (its capacitor resistances depend
    on it).

    Threads: the thread that owns it; processing allocates nothing.
*/
class DirtyTubeWDF
{
public:
    explicit DirtyTubeWDF (double sampleRate) noexcept;

    double processSample (double x) noexcept;

    bool isFinite() const noexcept;

private:
    using Cap = wdf::CapacitorAlpha<double>;

    wdf::ResistiveCurrentSource<double> iplate { 1.0e9 };
    wdf::ResistiveVoltageSource<double> vgrid { 1.0e-9 };
    wdf::Resistor<double> rgrid { 2700.0 };
    Cap c1, c2, c3;
    wdf::WDFParallel<double, Cap, decltype (iplate)> p1 { c1, iplate };
    wdf::WDFSeries<double, Cap, decltype (p1)> s1 { c2, p1 };
    wdf::WDFParallel<double, Cap, decltype (s1)> p2 { c3, s1 };
    wdf::PolarityInverter<double, decltype (vgrid)> inv { vgrid };
    wdf::WDFParallel<double, decltype (inv), decltype (p2)> p3 { inv, p2 };
    wdf::WDFSeries<double, decltype (rgrid), decltype (p3)> s2 { rgrid, p3 };
    wdf::Diode<double, decltype (s2)> diode { s2, 1.0e-10, 0.02585 };
    double previousOutput = 0.0;

    JUCE_DECLARE_NON_COPYABLE (DirtyTubeWDF)
};

/**
    The "Dirty Tube" type: with x = (h / 10)^8 (h the effective drive), a gain of 5.9 x + 0.1 into
    the circuits and 1 / (5 x + 1) after them, both gliding over 10 ms.

    Threads: prepare on the thread that prepares the processor (it sizes the double buffer, builds
    both circuits anew in place and runs a 5000-sample warm-up on silence); process on the audio
    thread without allocation.
*/
class DirtyTubeStage
{
public:
    DirtyTubeStage() = default;

    void prepare (double sampleRate, int blockSize);
    void setDrive (float h) noexcept { drive = h; }
    void process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

    using Gains = StageGains::Values;

    static Gains gainsForDrive (float h) noexcept;

    bool isPrepared() const noexcept { return circuits[0].has_value(); }

    /** New circuits for the prepared rate, built in place (no warm-up). Audio thread; no
        allocation. */
    void recover() noexcept;
    bool isFinite() const noexcept;

private:
    float drive = 0.5f;
    double preparedRate = 48000.0;
    StageGains gains;
    juce::AudioBuffer<double> work;
    std::array<std::optional<DirtyTubeWDF>, 2> circuits;
    juce::AudioBuffer<float> warmUp;

    JUCE_DECLARE_NON_COPYABLE (DirtyTubeStage)
};
} // namespace brcdsp::tube
