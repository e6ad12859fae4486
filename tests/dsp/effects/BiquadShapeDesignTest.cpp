// The matched second-order designs: the digital response equals the analogue prototype at the
// matching frequency, the DC and half-rate gains, and the quarter-rate closed form.

#include "dsp/effects/BiquadShapeDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using Complex = std::complex<double>;
constexpr double pi = 3.141592653589793;

Complex digitalResponse (const float* b, const float* a, double f, double fs)
{
    const Complex z1 = std::polar (1.0, -2.0 * pi * f / fs);
    const auto poly = [&] (const float* c) { return (double) c[0] + (double) c[1] * z1 + (double) c[2] * z1 * z1; };
    return poly (b) / poly (a);
}

Complex analogueResponse (bool highPass, double f, double fc, double q)
{
    const Complex s (0.0, f / fc); // s / wc
    const Complex den = s * s + s / q + 1.0;
    return (highPass ? s * s : Complex (1.0)) / den;
}

using Design = void (*) (float*, float*, float, float, float, float) noexcept;

TEST (BiquadShapeDesign, DigitalMatchesTheAnaloguePrototypeAtTheMatchingFrequency)
{
    struct Case
    {
        float fc, q, fs, fm;
    };

    const Case cases[] {
        { 1000.0f, 0.70710677f, 48000.0f, 0.0f },  // matched at the cutoff
        { 15000.0f, 2.0f, 44100.0f, 0.0f },        // close to the half rate, where warping is large
        { 12000.0f, 4.18f, 96000.0f, 23880.0f },   // an anti-aliasing section matched at its band edge
        { 400.0f, 0.5f, 48000.0f, 9000.0f },
    };

    for (const bool highPass : { false, true })
    {
        const Design design = highPass ? brcdsp::designBiquadShapeA : brcdsp::designBiquadShapeB;

        for (const auto& c : cases)
        {
            float b[3], a[3];
            design (b, a, c.fc, c.q, c.fs, c.fm);
            EXPECT_EQ (a[0], 1.0f);

            const double match = c.fm > 0.0f ? c.fm : c.fc;
            const auto d = digitalResponse (b, a, match, c.fs);
            const auto r = analogueResponse (highPass, match, c.fc, c.q);
            EXPECT_NEAR (std::abs (d), std::abs (r), 2e-4 * std::max (1.0, std::abs (r)))
                << (highPass ? "high-pass " : "low-pass ") << c.fc << " " << c.fm;

            // Away from the match the bilinear map warps the frequency: the low-pass is 1 at DC
            // and 0 at the half rate, the high-pass the other way round.
            EXPECT_NEAR (std::abs (digitalResponse (b, a, 0.0, c.fs)), highPass ? 0.0 : 1.0, 1e-4); // single-precision coefficients
            EXPECT_NEAR (std::abs (digitalResponse (b, a, 0.5 * c.fs, c.fs)), highPass ? 1.0 : 0.0, 1e-4);
        }
    }
}

TEST (BiquadShapeDesign, QuarterRateButterworthClosedForm)
{
    float b[3], a[3];
    brcdsp::designBiquadShapeB (b, a, 12000.0f, 0.70710677f, 48000.0f, 0.0f);
    const double root2 = std::sqrt (2.0);
    EXPECT_NEAR (a[1], 0.0, 1e-6);
    EXPECT_NEAR (a[2], (2.0 - root2) / (2.0 + root2), 1e-6);
    EXPECT_NEAR (b[0], 1.0 / (2.0 + root2), 1e-6);
    EXPECT_NEAR (b[1], 2.0 / (2.0 + root2), 1e-6);

    float bh[3], ah[3];
    brcdsp::designBiquadShapeA (bh, ah, 12000.0f, 0.70710677f, 48000.0f, 0.0f);
    EXPECT_FLOAT_EQ (ah[1], a[1]);
    EXPECT_FLOAT_EQ (ah[2], a[2]);
    EXPECT_NEAR (bh[1], -2.0 / (2.0 + root2), 1e-6);
}
} // namespace
