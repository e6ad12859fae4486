/*
 * Filters audio by how far a three-knob analogue network's response departs from its response at
 * fixed neutral settings. analogue() turns knob positions into polynomials in s, design() pairs
 * them with the stored neutral ones, and bilinear() makes two digital sections that process() runs
 * in series. prepare() has to come before process(), since it sets the glide length and the
 * bilinear constant for the sample rate. The last designed settings are cached, so steady controls
 * cost no redesign.
 */
#include "dsp/effects/TapeToneStack.h"

#include <cmath>

namespace brcdsp
{
namespace
{
/** The bilinear transform s = k (1 - z^-1) / (1 + z^-1) of p (s) / q (s), both of degree Order:
    the digital numerator and denominator in powers of z^-1, normalised so that a[0] = 1. */
template <size_t Order>
void bilinear (const double* p, const double* q, double k, std::array<double, Order + 1>& b,
               std::array<double, Order + 1>& a) noexcept
{
    // Multiplying p and q by (1 + x)^Order, with x = z^-1, clears the fractions, so s^j becomes
    // k^j (1 - x)^j (1 + x)^(Order - j). Both p and q must hold Order + 1 coefficients, lowest
    // power first.
    b.fill (0.0);
    a.fill (0.0);
    double kPower = 1.0;

    for (size_t j = 0; j <= Order; ++j)
    {
        // (1 - x)^j (1 + x)^(Order - j)
        std::array<double, Order + 1> basis {};
        basis[0] = 1.0;

        for (size_t f = 0; f < Order; ++f)
        {
            const double sign = f < j ? -1.0 : 1.0;

            // Multiplies basis by (1 + sign x) in place, from the top down so that basis[i - 1] is
            // still the old value. For Order 2 and j = 1 it goes 1, then 1 - x, then 1 - x^2.
            for (size_t i = f + 1; i > 0; --i)
                basis[i] += sign * basis[i - 1];
        }

        for (size_t i = 0; i <= Order; ++i)
        {
            b[i] += p[j] * kPower * basis[i];
            a[i] += q[j] * kPower * basis[i];
        }

        kPower *= k;
    }

    // Copied first, because the loop turns a[0] into 1 on its first pass and the later
    // coefficients would then be divided by 1.
    const double a0 = a[0];

    for (size_t i = 0; i <= Order; ++i)
    {
        b[i] /= a0;
        a[i] /= a0;
    }
}
} // namespace

// Values are in ohms and farads, in the member order of Components. The constructor, design() and
// analogueResponse() must all use the same set, or the quotient would not be 1 at neutral.
const std::array<TapeToneStack::Components, 3> TapeToneStack::componentSets { {
    { 250.0e3, 1.0e6, 25.0e3, 56.0e3, 250.0e-12, 20.0e-9, 20.0e-9 },
    { 1.0e6, 1.0e6, 20.0e3, 100.0e3, 50.0e-12, 22.0e-9, 22.0e-9 },
    { 250.0e3, 250.0e3, 4.8e3, 100.0e3, 250.0e-12, 100.0e-9, 47.0e-9 },
} };

// l, m and t are bass, middle and treble. Each negative term is outweighed or matched by a
// positive one for settings in 0 .. 1, for example m X - m m X = m (1 - m) X, so no coefficient
// drops below zero there. With the first set and middle and treble at 0, raising bass from 0 to 1
// lifts b[1] from about 0.000506 to 0.0208, a factor of 41.
TapeToneStack::Analogue TapeToneStack::analogue (const Components& parts, double l, double m, double t) noexcept
{
    const double r1 = parts.r1, r2 = parts.r2, r3 = parts.r3, r4 = parts.r4;
    const double c1 = parts.c1, c2 = parts.c2, c3 = parts.c3;
    const double c123 = c1 * c2 * c3;

    Analogue h;
    h.b[1] = t * c1 * r1 + m * c3 * r3 + l * (c1 * r2 + c2 * r2) + (c1 * r3 + c2 * r3);
    h.b[2] = t * (c1 * c2 * r1 * r4 + c1 * c3 * r1 * r4) - m * m * (c1 * c3 * r3 * r3 + c2 * c3 * r3 * r3)
             + m * (c1 * c3 * r1 * r3 + c1 * c3 * r3 * r3 + c2 * c3 * r3 * r3)
             + l * (c1 * c2 * r1 * r2 + c1 * c2 * r2 * r4 + c1 * c3 * r2 * r4)
             + l * m * (c1 * c3 * r2 * r3 + c2 * c3 * r2 * r3) + (c1 * c2 * r1 * r3 + c1 * c2 * r3 * r4 + c1 * c3 * r3 * r4);
    h.b[3] = l * m * c123 * (r1 * r2 * r3 + r2 * r3 * r4) - m * m * c123 * (r1 * r3 * r3 + r3 * r3 * r4)
             + m * c123 * (r1 * r3 * r3 + r3 * r3 * r4) + t * c123 * r1 * r3 * r4 - t * m * c123 * r1 * r3 * r4
             + t * l * c123 * r1 * r2 * r4;

    h.a[0] = 1.0;
    h.a[1] = (c1 * r1 + c1 * r3 + c2 * r3 + c2 * r4 + c3 * r4) + m * c3 * r3 + l * (c1 * r2 + c2 * r2);
    h.a[2] = m * (c1 * c3 * r1 * r3 - c2 * c3 * r3 * r4 + c1 * c3 * r3 * r3 + c2 * c3 * r3 * r3)
             + l * m * (c1 * c3 * r2 * r3 + c2 * c3 * r2 * r3) - m * m * (c1 * c3 * r3 * r3 + c2 * c3 * r3 * r3)
             + l * (c1 * c2 * r2 * r4 + c1 * c2 * r1 * r2 + c1 * c3 * r2 * r4 + c2 * c3 * r2 * r4)
             + (c1 * c2 * r1 * r4 + c1 * c3 * r1 * r4 + c1 * c2 * r3 * r4 + c1 * c2 * r1 * r3 + c1 * c3 * r3 * r4
                + c2 * c3 * r3 * r4);
    h.a[3] = l * m * c123 * (r1 * r2 * r3 + r2 * r3 * r4) - m * m * c123 * (r1 * r3 * r3 + r3 * r3 * r4)
             + m * c123 * (r3 * r3 * r4 + r1 * r3 * r3 - r1 * r3 * r4) + l * c123 * r1 * r2 * r4 + c123 * r1 * r3 * r4;
    return h;
}

// Gives the network's own response, not the quotient with neutral. omega is in radians per second,
// so 1 kHz is about 6283; at omega = 0 the result is 0 because b[0] is 0.
std::complex<double> TapeToneStack::analogueResponse (double bass, double middle, double treble, double omega) noexcept
{
    const auto h = analogue (componentSets[0], bass, middle, treble);
    const std::complex<double> s (0.0, omega);
    std::complex<double> num, den, sk (1.0, 0.0);

    for (size_t k = 0; k < 4; ++k)
    {
        num += h.b[k] * sk;
        den += h.a[k] * sk;
        sk *= s;
    }

    return num / den;
}

// Only the addresses of the settings are kept, so they must outlive the stack. The neutral
// polynomials do not depend on the sample rate and are computed once.
TapeToneStack::TapeToneStack (const TapeSetting& bassSetting, const TapeSetting& middleSetting, const TapeSetting& trebleSetting,
                      float neutralBass, float neutralMiddle, float neutralTreble) noexcept
    : controls { &bassSetting, &middleSetting, &trebleSetting },
      neutral { neutralBass, neutralMiddle, neutralTreble }
{
    neutralAnalogue = analogue (componentSets[0], neutral[0], neutral[1], neutral[2]);
}

void TapeToneStack::prepare (double sampleRate)
{
    rampLength = juce::jmax (0, (int) std::floor (sampleRate * 0.01));
    bilinearConstant = 2.0 * sampleRate;

    for (size_t i = 0; i < 3; ++i)
    {
        ramps[i].reset (rampLength);
        ramps[i].setCurrentAndTargetValue (controls[i]->get());
    }

    // -1 lies outside the settings' range, so design() cannot return early and keep sections made
    // for another sample rate.
    designed.fill (-1.0f);
    design (ramps[0].getCurrentValue(), ramps[1].getCurrentValue(), ramps[2].getCurrentValue());
    clearState();
}

// The exact comparison works because a linear ramp lands on its target value at its last step.
bool TapeToneStack::isNeutral() const noexcept
{
    for (size_t i = 0; i < 3; ++i)
        if (ramps[i].isSmoothing() || ramps[i].getCurrentValue() != neutral[i])
            return false;

    return true;
}

void TapeToneStack::clearState() noexcept
{
    for (auto& s : firstState)
        s.fill (0.0);

    for (auto& s : secondState)
        s.fill (0.0);
}

void TapeToneStack::design (float bass, float middle, float treble) noexcept
{
    if (bass == designed[0] && middle == designed[1] && treble == designed[2])
        return;

    designed = { bass, middle, treble };
    const auto h = analogue (componentSets[0], bass, middle, treble);

    // (b1 + b2 s + b3 s^2) at the settings over the same at neutral.
    bilinear<2> (h.b.data() + 1, neutralAnalogue.b.data() + 1, bilinearConstant, firstB, firstA);
    // The neutral denominator over the one at the settings.
    bilinear<3> (neutralAnalogue.a.data(), h.a.data(), bilinearConstant, secondB, secondA);
}

void TapeToneStack::process (float* const* channels, int numChannels, int n) noexcept
{
    for (size_t i = 0; i < 3; ++i)
        ramps[i].setTargetValue (controls[i]->get());

    if (isNeutral())
    {
        // At neutral the sections pass the signal through with a state of zero; a tail left
        // from before a glide back to neutral dies away first, so nothing is cut short.
        bool settled = true;

        for (const auto& s : firstState)
            settled = settled && std::abs (s[0]) < 1.0e-9 && std::abs (s[1]) < 1.0e-9;

        for (const auto& s : secondState)
            settled = settled && std::abs (s[0]) < 1.0e-9 && std::abs (s[1]) < 1.0e-9 && std::abs (s[2]) < 1.0e-9;

        if (settled)
        {
            clearState();
            return;
        }
    }

    const int c = juce::jmin (2, numChannels);
    const bool gliding = ramps[0].isSmoothing() || ramps[1].isSmoothing() || ramps[2].isSmoothing();

    // If the ramps have zero length, a new setting jumps without gliding and this call remakes the
    // sections; in steady blocks design() returns at once.
    if (! gliding)
        design (ramps[0].getCurrentValue(), ramps[1].getCurrentValue(), ramps[2].getCurrentValue());

    for (int i = 0; i < n; ++i)
    {
        // gliding is fixed for the whole block. Once the ramps land, getNextValue() repeats the
        // target and design() returns early for the remaining samples.
        if (gliding)
        {
            const float bass = ramps[0].getNextValue();
            const float middle = ramps[1].getNextValue();
            const float treble = ramps[2].getNextValue();
            design (bass, middle, treble);
        }

        for (int ch = 0; ch < c; ++ch)
        {
            const double x = channels[ch][i];
            auto& s1 = firstState[(size_t) ch];
            const double y1 = firstB[0] * x + s1[0];
            // Each state takes in the old value of the next one, so the states must be updated in
            // ascending order, after the output is known.
            s1[0] = firstB[1] * x - firstA[1] * y1 + s1[1];
            s1[1] = firstB[2] * x - firstA[2] * y1;

            auto& s2 = secondState[(size_t) ch];
            const double y2 = secondB[0] * y1 + s2[0];
            s2[0] = secondB[1] * y1 - secondA[1] * y2 + s2[1];
            s2[1] = secondB[2] * y1 - secondA[2] * y2 + s2[2];
            s2[2] = secondB[3] * y1 - secondA[3] * y2;

            channels[ch][i] = (float) y2;
        }
    }
}
} // namespace brcdsp
