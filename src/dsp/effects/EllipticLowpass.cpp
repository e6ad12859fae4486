/*
 * Designs an eighth-order elliptic low-pass from its ripple and attenuation figures and runs it as
 * four cascaded biquads for 2x resampling. Elliptic integrals and Jacobi functions give the poles
 * and zeros once, in double; EllipticLowpass::design then scales them to a cutoff and rate in
 * float. Upsampler and Downsampler each own a filter, so their states stay separate. Their prepare
 * has to precede process, as it sets the ratio to 2, designs the filter and clears its state.
 */
#include "dsp/effects/EllipticLowpass.h"

#include "dsp/effects/BiquadShapeDesign.h"

#include <cmath>
#include <complex>
#include <limits>

namespace brcdsp
{
namespace
{
constexpr double epsilon = 2.220446049250313e-16;
constexpr double pi = 3.141592653589793;

double arithmeticGeometricMean (double a, double b) noexcept
{
    double previous = std::numeric_limits<double>::max();

    for (int i = 0; i < 64; ++i)
    {
        const double halfDifference = std::abs (a - b) * 0.5;

        // Stops once rounding keeps the gap from shrinking; written negated so that NaN stops it
        // too.
        if (! (halfDifference < previous))
            break;

        previous = halfDifference;
        const double next = (a + b) * 0.5;
        b = std::sqrt (a * b);
        a = next;
    }

    return a;
}

/** The inverse of sn for a complex argument: the value u with sn (u, k) = w. */
std::complex<double> inverseSn (std::complex<double> w, double k) noexcept
{
    double moduli[12] { k };
    int count = 1;

    // Each step takes a small modulus to about a quarter of its square: 1.5e-4, 5.8e-9, then
    // exactly 0 for the one design passes.
    while (count < 12 && moduli[count - 1] != 0.0)
    {
        const double kn = moduli[count - 1];
        const double root = std::sqrt (1.0 - kn * kn);
        moduli[count] = (1.0 - root) / (1.0 + root);
        ++count;
    }

    for (int n = 0; n + 1 < count; ++n)
    {
        const double kn = moduli[n];
        w = 2.0 * w / ((1.0 + moduli[n + 1]) * (1.0 + std::sqrt (1.0 - kn * kn * w * w)));
    }

    // At modulus 0 sn is the sine, so asin inverts the transformed w; the factor stretches the
    // quarter period pi / 2 back to K(k).
    return completeEllipticIntegral (k) * (2.0 / pi) * std::asin (w);
}
} // namespace

double completeEllipticIntegral (double k) noexcept
{
    return pi / (2.0 * arithmeticGeometricMean (1.0, std::sqrt (1.0 - k * k)));
}

JacobiValues jacobi (double u, double k) noexcept
{
    JacobiValues v;

    if (u == 0.0)
        return v;

    if (k == 0.0)
        return { std::sin (u), std::cos (u), 1.0 };

    if (k >= 1.0)
    {
        const double sech = 1.0 / std::cosh (u);
        return { std::tanh (u), sech, sech };
    }

    const double m = k * k;

    if (k < std::pow (epsilon, 0.25))
    {
        // Series to the first order in m.
        const double s = std::sin (u), c = std::cos (u);
        const double t = 0.25 * m * (u - s * c);
        return { s - t * c, c + t * s, 1.0 - 0.5 * m * s * s };
    }

    double a[32], c[32];
    a[0] = 1.0;
    double b = std::sqrt (1.0 - m);
    c[0] = k;
    int n = 0;

    while (n < 30 && std::abs (c[n]) > epsilon)
    {
        a[n + 1] = (a[n] + b) * 0.5;
        c[n + 1] = (a[n] - b) * 0.5;
        b = std::sqrt (a[n] * b);
        ++n;
    }

    // The amplitude at the last level is 2^n a[n] u. The loop walks it back to level 0 by sin (2
    // phi[i-1] - phi[i]) = c[i] / a[i] x sin (phi[i]), which is why the arrays keep every level.
    double phi = std::ldexp (a[n] * u, n);
    double phiAbove = phi;

    for (int i = n; i > 0; --i)
    {
        phiAbove = phi;
        phi = 0.5 * (phi + std::asin (c[i] / a[i] * std::sin (phi)));
    }

    v.sn = std::sin (phi);
    v.cn = std::cos (phi);
    v.dn = n > 0 ? v.cn / std::cos (phiAbove - phi) : std::sqrt (1.0 - m * v.sn * v.sn);
    return v;
}

EllipticPrototype EllipticPrototype::design()
{
    constexpr int order = 8;
    const double ripple = std::sqrt (std::pow (10.0, 0.1 / 10.0) - 1.0);
    // The ratio of passband to stopband deviation: 0.1 dB gives a ripple of 0.1526, 60 dB about
    // 1000, so k1 is about 1.526e-4.
    const double k1 = ripple / std::sqrt (std::pow (10.0, 60.0 / 10.0) - 1.0);
    const double k1Complement = std::sqrt (1.0 - k1 * k1);

    const double nome = std::exp (-pi * completeEllipticIntegral (k1Complement) / completeEllipticIntegral (k1));
    // By the degree equation an order-8 filter has the eighth root of k1's nome, about 0.0786. The
    // theta sums turn it into k, about 0.848, so the stopband starts near 1.18 times the passband
    // edge.
    const double q = std::pow (nome, 1.0 / order);
    double s1 = 0.0, s2 = 0.0;

    for (int m = 0; m <= 7; ++m)
        s1 += std::pow (q, m * (m + 1));

    for (int m = 1; m <= 8; ++m)
        s2 += std::pow (q, m * m);

    s2 = 1.0 + 2.0 * s2;
    const double k = 4.0 * std::sqrt (q) * (s1 / s2) * (s1 / s2);
    const double bigK = completeEllipticIntegral (k);
    const double kComplement = std::sqrt (1.0 - k * k);

    // The ripple fixes how far the poles lie from the imaginary axis. That shift is imaginary, and
    // Jacobi functions of an imaginary argument become real ones of the complementary modulus,
    // hence kComplement.
    const auto inverse = inverseSn (std::complex<double> (0.0, 1.0 / ripple), k1);
    const double v = inverse.imag() * bigK / (order * completeEllipticIntegral (k1));
    const auto shifted = jacobi (v, kComplement);

    EllipticPrototype prototype;
    prototype.selectivity = k;

    for (int j = 0; j < 4; ++j)
    {
        // u takes 1/8, 3/8, 5/8 and 7/8 of the quarter period. A larger j brings the zero closer
        // to the passband edge and raises the pole's Q, so section 3 is the sharpest.
        const double u = (2.0 * j + 1.0) / order;
        const auto f = jacobi (u * bigK, k);
        const double zero = 1.0 / (k * f.sn);
        // Negative, since dn and sn stay within 1; this puts the pole in the left half-plane,
        // where it is stable.
        const double denominator = juce::square (f.dn * shifted.sn) - 1.0;
        const std::complex<double> pole (f.cn * f.dn * shifted.sn * shifted.cn / denominator, f.sn * shifted.dn / denominator);

        auto& s = prototype.sections[(size_t) j];
        s.poleFrequency = std::abs (pole);
        s.q = std::abs (pole) / (2.0 * std::abs (pole.real()));
        s.numeratorMix = zero * zero / (s.poleFrequency * s.poleFrequency);
    }

    return prototype;
}

const EllipticPrototype& EllipticPrototype::get()
{
    static const EllipticPrototype prototype = design();
    return prototype;
}

//==============================================================================
void EllipticLowpass::design (float cutoffHz, float q, float sampleRate) noexcept
{
    const auto& prototype = EllipticPrototype::get();

    for (size_t j = 0; j < 4; ++j)
    {
        const auto& p = prototype.sections[j];
        const float poleHz = cutoffHz * (float) p.poleFrequency;
        float sectionQ = (float) p.q;

        if (j == 3)
            sectionQ = sectionQ * q * 1.4142135f;

        float lowB[3], lowA[3], highB[3], highA[3];
        // Both shapes get the same pole frequency and Q, so they share a denominator and their
        // numerators can be added; lowA serves for both.
        designBiquadShapeB (lowB, lowA, poleHz, sectionQ, sampleRate, cutoffHz);
        designBiquadShapeA (highB, highA, poleHz, sectionQ, sampleRate, cutoffHz);

        const float mix = (float) p.numeratorMix;
        // The four mixes multiply to about 988.6, so 0.001 brings the DC gain to 0.9886. In every
        // section it would count four times.
        const float scale = j == 0 ? 0.001f : 1.0f;
        auto& s = sections[j];
        s.b0 = (mix * lowB[0] + highB[0]) * scale;
        s.b1 = (mix * lowB[1] + highB[1]) * scale;
        s.b2 = (mix * lowB[2] + highB[2]) * scale;
        s.a1 = lowA[1];
        s.a2 = lowA[2];
    }
}

void EllipticLowpass::reset() noexcept
{
    for (auto& channel : states)
        channel.fill ({});
}

float EllipticLowpass::processSample (int channel, float x) noexcept
{
    auto& state = states[(size_t) channel];

    for (size_t j = 0; j < 4; ++j)
    {
        const auto& s = sections[j];
        auto& z = state[j];
        const float y = s.b0 * x + z.z1;
        // z1 takes the old z2, so it has to be updated first.
        z.z1 = s.b1 * x - s.a1 * y + z.z2;
        z.z2 = s.b2 * x - s.a2 * y;
        x = y;
    }

    return x;
}

void EllipticLowpass::process (int channel, float* samples, int n) noexcept
{
    auto& state = states[(size_t) channel];

    // Section by section over the block gives the same result as processSample, since a section
    // needs only its predecessor's output. The local state must be stored back, or the next block
    // restarts from old values.
    for (size_t j = 0; j < 4; ++j)
    {
        const auto s = sections[j];
        auto z = state[j];

        for (int i = 0; i < n; ++i)
        {
            const float x = samples[i];
            const float y = s.b0 * x + z.z1;
            z.z1 = s.b1 * x - s.a1 * y + z.z2;
            z.z2 = s.b2 * x - s.a2 * y;
            samples[i] = y;
        }

        state[j] = z;
    }
}

//==============================================================================
void Upsampler::prepare (double sampleRate, int maxBlock)
{
    ratio = 2;
    output.setSize (2, 2 * juce::jmax (1, maxBlock), false, true, true);
    output.clear();
    filter.design ((float) (sampleRate * 0.5 * 0.995), 0.70710677f, (float) (2.0 * sampleRate));
    filter.reset();
}

juce::AudioBuffer<float>& Upsampler::process (const juce::AudioBuffer<float>& input, int n) noexcept
{
    const int channels = juce::jmin (2, input.getNumChannels(), output.getNumChannels());
    // A longer block is cut to what the buffer holds at two output samples per input sample.
    n = juce::jmin (n, output.getNumSamples() / juce::jmax (1, ratio));

    for (int c = 0; c < channels; ++c)
    {
        const float* x = input.getReadPointer (c);
        float* y = output.getWritePointer (c);

        if (ratio == 1)
        {
            std::copy (x, x + n, y);
            continue;
        }

        for (int i = 0; i < n; ++i)
        {
            y[2 * i] = x[i];
            y[2 * i + 1] = 0.0f;
        }

        filter.process (c, y, 2 * n);
        // The inserted zeros halve the passband level; the factor 2 restores it.
        juce::FloatVectorOperations::multiply (y, 2.0f, 2 * n);
    }

    return output;
}

//==============================================================================
void Downsampler::prepare (double sampleRate)
{
    ratio = 2;
    filter.design ((float) ((2.0 * sampleRate / 2.0) * 0.5 * 0.995), 0.70710677f, (float) (2.0 * sampleRate));
    filter.reset();
}

void Downsampler::process (const float* input, float* output, int channel, int numInputSamples) noexcept
{
    if (ratio == 1)
    {
        std::copy (input, input + numInputSamples, output);
        return;
    }

    constexpr int stackLimit = 4096;

    if (numInputSamples <= stackLimit)
    {
        float block[stackLimit];
        std::copy (input, input + numInputSamples, block);
        filter.process (channel, block, numInputSamples);

        // Keeps block[1], block[3] and so on. With an odd count the last sample still moves the
        // filter state but yields no output: 5 samples give 2.
        for (int i = 0; i < numInputSamples / ratio; ++i)
            output[i] = block[ratio * (i + 1) - 1];

        return;
    }

    for (int i = 0; i < numInputSamples; ++i)
    {
        const float y = filter.processSample (channel, input[i]);

        if ((i + 1) % ratio == 0)
            output[(i + 1) / ratio - 1] = y;
    }
}
} // namespace brcdsp
