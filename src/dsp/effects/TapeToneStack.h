#pragma once

#include "dsp/effects/TapeFilters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <complex>

namespace brcdsp
{
/**
    The tape drive's passive three-knob tone stack (bass, middle and treble pots behind a slope
    resistor, three capacitors): a third-order network whose response at settings c is
    H(s) = s (b1 + b2 s + b3 s^2) / (1 + a1 s + a2 s^2 + a3 s^3).

    The stack sounds relative to its neutral settings: what passes is H(c) / H(neutral), so at
    the neutral settings the signal goes through untouched and moving a control away from them
    shapes the tone by how far the network's response moves. The quotient runs as two sections,
    (b1 + b2 s + b3 s^2) at c over the same at neutral, and the neutral denominator over the one
    at c; both are stable (all their coefficients are positive), both are discretised by the
    bilinear transform with the constant 2 x sample rate, and they run in double precision.

    Each control glides linearly to the setting it is bound to over floor (0.01 sample rate)
    samples; while one glides the sections are remade every sample, otherwise only when a
    control has moved. At the neutral settings with nothing gliding the stack does no work.

    Threads: prepare while no block runs; process on the audio thread without allocation.
*/
class TapeToneStack
{
public:
    /** R1 (treble pot), R2 (bass pot), R3 (middle pot), R4 (slope resistor), C1, C2, C3. */
    struct Components
    {
        double r1, r2, r3, r4, c1, c2, c3;
    };

    /** The three stored component sets; the first is the one the stack uses. */
    static const std::array<Components, 3> componentSets;

    /** The analogue polynomials at the settings (each 0 .. 1): b (b0 = 0) over a (a0 = 1),
        coefficient k of s^k. */
    struct Analogue
    {
        std::array<double, 4> b {}, a {};
    };

    static Analogue analogue (const Components& parts, double bass, double middle, double treble) noexcept;

    /** The network's response H (j omega) with the first component set. */
    static std::complex<double> analogueResponse (double bass, double middle, double treble, double omega) noexcept;

    /** Binds the controls and sets the neutral settings the response is taken against. */
    TapeToneStack (const TapeSetting& bassSetting, const TapeSetting& middleSetting, const TapeSetting& trebleSetting,
               float neutralBass, float neutralMiddle, float neutralTreble) noexcept;

    /** The glides take floor (0.01 sampleRate) samples and stand at the bound settings; the
        bilinear constant becomes 2 sampleRate; the filter states are cleared. */
    void prepare (double sampleRate);

    /** Glides toward the bound settings and filters the first min (2, numChannels) channels
        of n samples in place. */
    void process (float* const* channels, int numChannels, int n) noexcept;

    /** True when the stack stands at its neutral settings and passes the signal untouched. */
    bool isNeutral() const noexcept;

    float getCurrentBass() const noexcept { return ramps[0].getCurrentValue(); }
    float getCurrentMiddle() const noexcept { return ramps[1].getCurrentValue(); }
    float getCurrentTreble() const noexcept { return ramps[2].getCurrentValue(); }
    int getRampLength() const noexcept { return rampLength; }

private:
    void design (float bass, float middle, float treble) noexcept;
    void clearState() noexcept;

    const TapeSetting* controls[3];
    std::array<float, 3> neutral;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 3> ramps;
    std::array<float, 3> designed { -1.0f, -1.0f, -1.0f };
    int rampLength = 441;
    double bilinearConstant = 88200.0;
    Analogue neutralAnalogue;

    // Section one: second order (numerator and denominator, a0 = 1); section two: third order.
    std::array<double, 3> firstB {}, firstA {};
    std::array<double, 4> secondB {}, secondA {};
    std::array<std::array<double, 2>, 2> firstState {};
    std::array<std::array<double, 3>, 2> secondState {};
};
} // namespace brcdsp
