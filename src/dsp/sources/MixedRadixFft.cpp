#include "dsp/sources/MixedRadixFft.h"

#include <cmath>

namespace brcdsp
{
namespace
{
    using Complex = std::complex<float>;

    inline Complex mul (Complex a, Complex b) noexcept
    {
        return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
    }

    inline Complex mulConj (Complex a, Complex b) noexcept
    {
        return { a.real() * b.real() + a.imag() * b.imag(), a.imag() * b.real() - a.real() * b.imag() };
    }

    inline Complex timesI (Complex z) noexcept { return { -z.imag(), z.real() }; }

    constexpr float halfSqrt3 = 0.8660254f;
    constexpr float cos1 = 0.309017f;     // cos (2 pi / 5)
    constexpr float cos2 = -0.809017f;    // cos (4 pi / 5)
    constexpr float sin1 = 0.95105654f;   // sin (2 pi / 5)
    constexpr float sin2 = 0.58778524f;   // sin (4 pi / 5)

    /** The 5-point DFT of y; sign -1 is the forward direction, +1 the inverse. */
    inline void dft5 (const Complex (&y)[5], Complex (&x)[5], float sign) noexcept
    {
        const auto s1 = y[1] + y[4], d1 = y[1] - y[4];
        const auto s2 = y[2] + y[3], d2 = y[2] - y[3];

        const auto a1 = y[0] + cos1 * s1 + cos2 * s2;
        const auto a2 = y[0] + cos2 * s1 + cos1 * s2;
        const auto b1 = timesI (sin1 * d1 + sin2 * d2) * sign;
        const auto b2 = timesI (sin2 * d1 - sin1 * d2) * sign;

        x[0] = y[0] + s1 + s2;
        x[1] = a1 + b1;
        x[4] = a1 - b1;
        x[2] = a2 + b2;
        x[3] = a2 - b2;
    }
} // namespace

void applyTwiddles (Complex* destination, const Complex* source, const Complex* twiddles, int count) noexcept
{
    for (int k = 0; k < count; ++k)
        destination[k] = mulConj (source[k], twiddles[k]);
}

void applySplitTwiddles (float* destinationRe, float* destinationIm, const float* sourceRe, const float* sourceIm,
                         const float* twiddlesRe, const float* twiddlesIm, int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const float re = sourceRe[k] * twiddlesRe[k] - sourceIm[k] * twiddlesIm[k];
        const float im = sourceRe[k] * twiddlesIm[k] + sourceIm[k] * twiddlesRe[k];
        destinationRe[k] = re;
        destinationIm[k] = im;
    }
}

bool MixedRadixFft::setSize (int n)
{
    plan.clear();
    twiddles.clear();
    twiddlesRe.clear();
    twiddlesIm.clear();
    scratch.clear();
    pointTwiddles.clear();
    work.clear();

    if (n < 1)
    {
        size = p = q = 0;
        inner.setSize (1);
        return false;
    }

    size = n;
    p = n & -n; // the largest power of two dividing n
    q = n / p;
    inner.setSize (p);
    work.assign (static_cast<size_t> (n), Complex());

    const auto numTwiddles = static_cast<size_t> ((q - 1) * p);
    twiddles.resize (numTwiddles);
    twiddlesRe.resize (numTwiddles);
    twiddlesIm.resize (numTwiddles);

    for (int b = 1; b < q; ++b)
    {
        for (int a = 0; a < p; ++a)
        {
            // a * b stays below n, so the angle is exact enough in double before rounding.
            const double angle = -2.0 * juce::MathConstants<double>::pi * static_cast<double> (a * b) / static_cast<double> (n);
            const auto index = static_cast<size_t> (a + p * (b - 1));
            twiddlesRe[index] = static_cast<float> (std::cos (angle));
            twiddlesIm[index] = static_cast<float> (std::sin (angle));
            twiddles[index] = Complex (twiddlesRe[index], twiddlesIm[index]);
        }
    }

    if (q == 1)
    {
        plan.push_back ({ directFft, 0 });
        return true;
    }

    const int firstKind = q == 3 ? deinterleave3 : (q == 5 ? deinterleave5 : transposeGeneric);
    const int finalKind = q == 3 ? finalRadix3 : (q == 5 ? finalRadix5 : finalRadixGeneric);

    plan.push_back ({ firstKind, 0 });
    plan.push_back ({ firstPlaneFft, 0 });

    for (int b = 1; b < q; ++b)
        plan.push_back ({ planeFft, p * b });

    plan.push_back ({ twiddle, 0 });
    plan.push_back ({ finalKind, 0 });

    if (finalKind == finalRadixGeneric)
    {
        scratch.assign (static_cast<size_t> (q), Complex());
        pointTwiddles.resize (static_cast<size_t> (q));

        for (int j = 0; j < q; ++j)
        {
            const double angle = -2.0 * juce::MathConstants<double>::pi * static_cast<double> (j) / static_cast<double> (q);
            pointTwiddles[static_cast<size_t> (j)] = Complex (static_cast<float> (std::cos (angle)), static_cast<float> (std::sin (angle)));
        }
    }

    return true;
}

void MixedRadixFft::inverse (const Complex* input, Complex* output) noexcept
{
    for (const auto& step : plan)
        runStep (step, input, output);
}

void MixedRadixFft::forward (const float* inputRe, const float* inputIm, float* outputRe, float* outputIm) noexcept
{
    for (const auto& step : plan)
        runSplitStep (step, inputRe, inputIm, outputRe, outputIm);
}

void MixedRadixFft::runInnerFft (const Complex* input, Complex* output) noexcept
{
    inner.inverse (input, output);
}

void MixedRadixFft::runSplitInnerFft (const float* inputRe, const float* inputIm, float* outputRe, float* outputIm) noexcept
{
    inner.forward (inputRe, inputIm, outputRe, outputIm);
}

void MixedRadixFft::runStep (const PlanStep& step, const Complex* input, Complex* output) noexcept
{
    switch (step.kind)
    {
        case directFft:         runInnerFft (input, output); break;
        case deinterleave3:
        case deinterleave5:
        case transposeGeneric:  deinterleave (input); break;
        case firstPlaneFft:     runInnerFft (work.data(), output); break;
        case planeFft:          runInnerFft (work.data() + step.offset, output + step.offset); break;
        case twiddle:           applyTwiddles (output + p, output + p, twiddles.data(), (q - 1) * p); break;
        case finalRadix3:       finalPass3 (output); break;
        case finalRadix5:       finalPass5 (output); break;
        case finalRadixGeneric: finalPassGeneric (output); break;
        default:                break;
    }
}

void MixedRadixFft::runSplitStep (const PlanStep& step, const float* inputRe, const float* inputIm, float* outputRe,
                                  float* outputIm) noexcept
{
    switch (step.kind)
    {
        case directFft:
            runSplitInnerFft (inputRe, inputIm, outputRe, outputIm);
            break;
        case deinterleave3:
        case deinterleave5:
        case transposeGeneric:
            splitDeinterleave (inputRe, inputIm);
            break;
        case firstPlaneFft:
            runSplitInnerFft (splitWorkRe(), splitWorkIm(), outputRe, outputIm);
            break;
        case planeFft:
            runSplitInnerFft (splitWorkRe() + step.offset, splitWorkIm() + step.offset, outputRe + step.offset,
                              outputIm + step.offset);
            break;
        case twiddle:
            applySplitTwiddles (outputRe + p, outputIm + p, outputRe + p, outputIm + p, twiddlesRe.data(),
                                twiddlesIm.data(), (q - 1) * p);
            break;
        case finalRadix3:
            splitFinalPass3 (outputRe, outputIm);
            break;
        case finalRadix5:
            splitFinalPass5 (outputRe, outputIm);
            break;
        case finalRadixGeneric:
            splitFinalPassGeneric (outputRe, outputIm);
            break;
        default:
            break;
    }
}

void MixedRadixFft::deinterleave (const Complex* input) noexcept
{
    for (int a = 0; a < p; ++a)
        for (int b = 0; b < q; ++b)
            work[static_cast<size_t> (b * p + a)] = input[a * q + b];
}

void MixedRadixFft::splitDeinterleave (const float* inputRe, const float* inputIm) noexcept
{
    auto* re = splitWorkRe();
    auto* im = splitWorkIm();

    for (int a = 0; a < p; ++a)
    {
        for (int b = 0; b < q; ++b)
        {
            re[b * p + a] = inputRe[a * q + b];
            im[b * p + a] = inputIm[a * q + b];
        }
    }
}

void MixedRadixFft::finalPass3 (Complex* output) const noexcept
{
    for (int a = 0; a < p; ++a)
    {
        const auto y0 = output[a], y1 = output[a + p], y2 = output[a + 2 * p];
        const auto t = y0 - (y1 + y2) * 0.5f;
        const auto u = timesI (y1 - y2) * halfSqrt3;
        output[a] = y0 + y1 + y2;
        output[a + p] = t + u;
        output[a + 2 * p] = t - u;
    }
}

void MixedRadixFft::splitFinalPass3 (float* outputRe, float* outputIm) const noexcept
{
    for (int a = 0; a < p; ++a)
    {
        const Complex y0 (outputRe[a], outputIm[a]);
        const Complex y1 (outputRe[a + p], outputIm[a + p]);
        const Complex y2 (outputRe[a + 2 * p], outputIm[a + 2 * p]);
        const auto t = y0 - (y1 + y2) * 0.5f;
        const auto u = timesI (y1 - y2) * halfSqrt3;
        const auto x0 = y0 + y1 + y2, x1 = t - u, x2 = t + u;
        outputRe[a] = x0.real();         outputIm[a] = x0.imag();
        outputRe[a + p] = x1.real();     outputIm[a + p] = x1.imag();
        outputRe[a + 2 * p] = x2.real(); outputIm[a + 2 * p] = x2.imag();
    }
}

void MixedRadixFft::finalPass5 (Complex* output) const noexcept
{
    for (int a = 0; a < p; ++a)
    {
        Complex y[5], x[5];

        for (int b = 0; b < 5; ++b)
            y[b] = output[a + b * p];

        dft5 (y, x, 1.0f);

        for (int b = 0; b < 5; ++b)
            output[a + b * p] = x[b];
    }
}

void MixedRadixFft::splitFinalPass5 (float* outputRe, float* outputIm) const noexcept
{
    for (int a = 0; a < p; ++a)
    {
        Complex y[5], x[5];

        for (int b = 0; b < 5; ++b)
            y[b] = Complex (outputRe[a + b * p], outputIm[a + b * p]);

        dft5 (y, x, -1.0f);

        for (int b = 0; b < 5; ++b)
        {
            outputRe[a + b * p] = x[b].real();
            outputIm[a + b * p] = x[b].imag();
        }
    }
}

void MixedRadixFft::finalPassGeneric (Complex* output) noexcept
{
    for (int a = 0; a < p; ++a)
    {
        for (int b = 0; b < q; ++b)
            scratch[static_cast<size_t> (b)] = output[a + b * p];

        Complex sum;
        for (const auto& y : scratch)
            sum += y;
        output[a] = sum;

        for (int m = 1; m < q; ++m)
        {
            Complex acc = scratch[0];

            for (int b = 1; b < q; ++b)
                acc += mulConj (scratch[static_cast<size_t> (b)], pointTwiddles[static_cast<size_t> ((m * b) % q)]);

            output[a + m * p] = acc;
        }
    }
}

void MixedRadixFft::splitFinalPassGeneric (float* outputRe, float* outputIm) noexcept
{
    for (int a = 0; a < p; ++a)
    {
        for (int b = 0; b < q; ++b)
            scratch[static_cast<size_t> (b)] = Complex (outputRe[a + b * p], outputIm[a + b * p]);

        Complex sum;
        for (const auto& y : scratch)
            sum += y;
        outputRe[a] = sum.real();
        outputIm[a] = sum.imag();

        for (int m = 1; m < q; ++m)
        {
            Complex acc = scratch[0];

            for (int b = 1; b < q; ++b)
                acc += mul (scratch[static_cast<size_t> (b)], pointTwiddles[static_cast<size_t> ((m * b) % q)]);

            outputRe[a + m * p] = acc.real();
            outputIm[a + m * p] = acc.imag();
        }
    }
}
} // namespace brcdsp
