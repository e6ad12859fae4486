#include "dsp/sources/PowerOfTwoFft.h"

#include <cmath>

namespace brcdsp
{
namespace
{
    // Plain products: std::complex's operator* goes through the library's NaN-careful routine.
    inline PowerOfTwoFft::Complex mul (PowerOfTwoFft::Complex a, PowerOfTwoFft::Complex b) noexcept
    {
        return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
    }

    inline PowerOfTwoFft::Complex mulConj (PowerOfTwoFft::Complex a, PowerOfTwoFft::Complex b) noexcept
    {
        return { a.real() * b.real() + a.imag() * b.imag(), a.imag() * b.real() - a.real() * b.imag() };
    }

    // i * z
    inline PowerOfTwoFft::Complex timesI (PowerOfTwoFft::Complex z) noexcept
    {
        return { -z.imag(), z.real() };
    }
} // namespace

bool PowerOfTwoFft::setSize (int n)
{
    if (n < 1 || ! juce::isPowerOfTwo (n))
    {
        size = 0;
        twiddles.clear();
        work.clear();
        return false;
    }

    size = n;
    const auto numTwiddles = static_cast<size_t> (juce::jmax (1, (3 * n) / 4));
    twiddles.resize (numTwiddles);

    for (size_t j = 0; j < numTwiddles; ++j)
    {
        const double angle = -2.0 * juce::MathConstants<double>::pi * static_cast<double> (j) / static_cast<double> (n);
        twiddles[j] = Complex (static_cast<float> (std::cos (angle)), static_cast<float> (std::sin (angle)));
    }

    work.assign (static_cast<size_t> (n), Complex());
    return true;
}

void PowerOfTwoFft::inverse (const Complex* input, Complex* output) noexcept
{
    if (size == 1)
        output[0] = input[0];
    else if (size > 1)
        fftPass (size, 1, input, output, work.data());
}

void PowerOfTwoFft::forward (const float* inputRe, const float* inputIm, float* outputRe, float* outputIm) noexcept
{
    if (size == 1)
    {
        outputRe[0] = inputRe[0];
        outputIm[0] = inputIm[0];
    }
    else if (size > 1)
    {
        splitFftPass (size, 1, inputRe, inputIm, outputRe, outputIm, splitWorkRe(), splitWorkIm());
    }
}

void PowerOfTwoFft::fftPass (int N, int stride, const Complex* input, Complex* output, Complex* workBuffer) const noexcept
{
    if (N >= 8)
    {
        // The four decimated sequences land in the work buffer; the output serves the sub-pass
        // as its work space.
        fftPass (N / 4, stride * 4, input, workBuffer, output);
        combine4 (N, stride, workBuffer, output);
    }
    else if (N == 4)
    {
        combine4 (4, stride, input, output);
    }
    else if (N == 2)
    {
        for (int t = 0; t < stride; ++t)
        {
            const auto a = input[t];
            const auto b = input[t + stride];
            output[t] = a + b;
            output[t + stride] = a - b;
        }
    }
}

void PowerOfTwoFft::combine4 (int N, int stride, const Complex* src, Complex* dst) const noexcept
{
    const int m = N / 4;
    const int r = size / N;
    const int s = stride;

    for (int i = 0; i < m; ++i)
    {
        const auto w1 = twiddles[static_cast<size_t> (i * r)];
        const auto w2 = twiddles[static_cast<size_t> (2 * i * r)];
        const auto w3 = twiddles[static_cast<size_t> (3 * i * r)];

        for (int t = 0; t < s; ++t)
        {
            const auto x0 = src[s * (4 * i) + t];
            const auto y1 = mulConj (src[s * (4 * i + 1) + t], w1);
            const auto y2 = mulConj (src[s * (4 * i + 2) + t], w2);
            const auto y3 = mulConj (src[s * (4 * i + 3) + t], w3);

            const auto sum02 = x0 + y2;
            const auto diff02 = x0 - y2;
            const auto sum13 = y1 + y3;
            const auto rot13 = timesI (y1 - y3);

            dst[s * i + t] = sum02 + sum13;
            dst[s * (m + i) + t] = diff02 + rot13;
            dst[s * (2 * m + i) + t] = sum02 - sum13;
            dst[s * (3 * m + i) + t] = diff02 - rot13;
        }
    }
}

void PowerOfTwoFft::splitFftPass (int N, int stride, const float* inputRe, const float* inputIm, float* outputRe,
                                  float* outputIm, float* workRe, float* workIm) const noexcept
{
    if (N >= 8)
    {
        splitFftPass (N / 4, stride * 4, inputRe, inputIm, workRe, workIm, outputRe, outputIm);
        splitCombine4 (N, stride, workRe, workIm, outputRe, outputIm);
    }
    else if (N == 4)
    {
        splitCombine4 (4, stride, inputRe, inputIm, outputRe, outputIm);
    }
    else if (N == 2)
    {
        for (int t = 0; t < stride; ++t)
        {
            const float ar = inputRe[t], ai = inputIm[t];
            const float br = inputRe[t + stride], bi = inputIm[t + stride];
            outputRe[t] = ar + br;
            outputIm[t] = ai + bi;
            outputRe[t + stride] = ar - br;
            outputIm[t + stride] = ai - bi;
        }
    }
}

void PowerOfTwoFft::splitCombine4 (int N, int stride, const float* srcRe, const float* srcIm, float* dstRe,
                                   float* dstIm) const noexcept
{
    const int m = N / 4;
    const int r = size / N;
    const int s = stride;

    for (int i = 0; i < m; ++i)
    {
        const auto w1 = twiddles[static_cast<size_t> (i * r)];
        const auto w2 = twiddles[static_cast<size_t> (2 * i * r)];
        const auto w3 = twiddles[static_cast<size_t> (3 * i * r)];

        for (int t = 0; t < s; ++t)
        {
            const int k0 = s * (4 * i) + t;
            const int k1 = k0 + s;
            const int k2 = k1 + s;
            const int k3 = k2 + s;

            const Complex x0 (srcRe[k0], srcIm[k0]);
            const auto y1 = mul (Complex (srcRe[k1], srcIm[k1]), w1);
            const auto y2 = mul (Complex (srcRe[k2], srcIm[k2]), w2);
            const auto y3 = mul (Complex (srcRe[k3], srcIm[k3]), w3);

            const auto sum02 = x0 + y2;
            const auto diff02 = x0 - y2;
            const auto sum13 = y1 + y3;
            const auto rot13 = timesI (y1 - y3); // the forward stage subtracts it where the inverse adds

            const auto a = sum02 + sum13;
            const auto b = diff02 - rot13;
            const auto c = sum02 - sum13;
            const auto d = diff02 + rot13;

            const int o0 = s * i + t;
            const int o1 = s * (m + i) + t;
            const int o2 = s * (2 * m + i) + t;
            const int o3 = s * (3 * m + i) + t;

            dstRe[o0] = a.real(); dstIm[o0] = a.imag();
            dstRe[o1] = b.real(); dstIm[o1] = b.imag();
            dstRe[o2] = c.real(); dstIm[o2] = c.imag();
            dstRe[o3] = d.real(); dstIm[o3] = d.imag();
        }
    }
}
} // namespace brcdsp
