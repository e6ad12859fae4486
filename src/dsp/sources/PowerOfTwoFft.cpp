/*
 * Computes unscaled power-of-two Fourier transforms: inverse on interleaved complex values,
 * forward on separate real and imaginary arrays. setSize builds the twiddle table both directions
 * share and must succeed first; at size 0 both leave the output untouched. Each direction recurses
 * by quarters down to 2 or 4 points, then combines four sub-results per level on the way back. No
 * step divides by the size, so forward followed by inverse gives the input times the size, up to
 * rounding.
 */
#include "dsp/sources/PowerOfTwoFft.h"

#include <cmath>

namespace brcdsp
{
namespace
{
    // Plain products: std::complex's operator* goes through the library's NaN-careful routine.
    inline PowerOfTwoFft::Complex mulConj (PowerOfTwoFft::Complex a, PowerOfTwoFft::Complex b) noexcept
    {
        // a times the conjugate of b. The table holds the forward factors exp (-2 pi i j / n), and
        // conjugating them gives the positive exponent of the inverse.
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
        // Size 0 switches both transforms off until a later call succeeds.
        size = 0;
        twiddles.clear();
        work.clear();
        return false;
    }

    size = n;
    // The largest index read is 3 * i with i below n / 4, so three quarters of the circle are
    // enough. At n = 16 that is 12 entries, with 9 the highest index read.
    const auto numTwiddles = static_cast<size_t> (juce::jmax (1, (3 * n) / 4));
    twiddles.resize (numTwiddles);

    for (size_t j = 0; j < numTwiddles; ++j)
    {
        // The angle in double, rounded to single; cosine and sine in single precision.
        const auto angle = static_cast<float> (-2.0 * juce::MathConstants<double>::pi * static_cast<double> (j)
                                               / static_cast<double> (n));
        twiddles[j] = Complex (std::cos (angle), std::sin (angle));
    }

    work.assign (static_cast<size_t> (n), Complex());
    return true;
}

void PowerOfTwoFft::inverse (const Complex* input, Complex* output) noexcept
{
    // A single point is its own transform, and fftPass has no branch for N = 1.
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

// Transforms stride interleaved sequences of N points each; N * stride equals size at every level.
// Element k of sequence t sits at k * stride + t, in input and output alike. Size 64 goes through
// N = 64, 16 and 4, size 32 through 32, 8 and 2.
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
        // Reached for odd powers of two; the only twiddle would be 1, so sum and difference
        // suffice.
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
    // Step through the full-size table that yields the factors of an N-point transform: at size 64
    // and N = 16, r is 4 and i = 3 reads entries 12, 24 and 36.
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

// The same recursion as fftPass on separate arrays; output and work swap roles at each level, so
// the last combine writes to the caller's output.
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
    // Keeps the division by N defined; splitFftPass passes 4 or more.
    if (N <= 0)
        return;

    const int quarter = N / 4;
    const int c = size / N; // equals the stride whenever N * stride is the transform size
    const int s = stride;

    // One set j of group i. Every product is rounded before it enters a sum, and the sums are
    // formed as A, B, C, D first, so both loops below give the same bits.
    const auto combineOne = [&] (int i, int j, Complex t1, Complex t2, Complex t3) noexcept {
        // Reads four positions one stride apart and writes a quarter of the transform apart: with
        // size 64, N = 16, s = 4, i = 1 and j = 2 it reads 18, 22, 26, 30 and writes 6, 22, 38,
        // 54.
        const int k0 = (4 * i) * s + j;
        const int k1 = k0 + s;
        const int k2 = k1 + s;
        const int k3 = k2 + s;

        const float x0r = srcRe[k0], x0i = srcIm[k0];
        const float x1r = srcRe[k1], x1i = srcIm[k1];
        const float x2r = srcRe[k2], x2i = srcIm[k2];
        const float x3r = srcRe[k3], x3i = srcIm[k3];

        const float y1r = x1r * t1.real() - x1i * t1.imag(), y1i = x1i * t1.real() + x1r * t1.imag();
        const float y2r = x2r * t2.real() - x2i * t2.imag(), y2i = x2i * t2.real() + x2r * t2.imag();
        const float y3r = x3r * t3.real() - x3i * t3.imag(), y3i = x3i * t3.real() + x3r * t3.imag();

        const float ar = x0r + y2r, ai = x0i + y2i;
        const float br = x0r - y2r, bi = x0i - y2i;
        const float cr = y1r + y3r, ci = y1i + y3i;
        const float dr = y1r - y3r, di = y1i - y3i;

        const int o0 = i * s + j;
        const int o1 = (i + quarter) * s + j;
        const int o2 = (i + 2 * quarter) * s + j;
        const int o3 = (i + 3 * quarter) * s + j;

        dstRe[o0] = ar + cr; dstIm[o0] = ai + ci;
        // br + di and bi - dr are B - i * D written out in parts; the inverse adds i * D at this
        // place instead.
        dstRe[o1] = br + di; dstIm[o1] = bi - dr;
        dstRe[o2] = ar - cr; dstIm[o2] = ai - ci;
        dstRe[o3] = br - di; dstIm[o3] = bi + dr;
    };

    for (int i = 0; i < quarter; ++i)
    {
        const auto t1 = twiddles[static_cast<size_t> (i * c)];
        const auto t2 = twiddles[static_cast<size_t> (2 * i * c)];
        const auto t3 = twiddles[static_cast<size_t> (3 * i * c)];

        int j = 0;

        // The stride is a power of four here, so this loop takes every set at stride 4 and above,
        // and the single set at stride 1 falls to the loop below.
        for (; j + 4 <= s; j += 4)
        {
            combineOne (i, j, t1, t2, t3);
            combineOne (i, j + 1, t1, t2, t3);
            combineOne (i, j + 2, t1, t2, t3);
            combineOne (i, j + 3, t1, t2, t3);
        }

        for (; j < s; ++j)
            combineOne (i, j, t1, t2, t3);
    }
}
} // namespace brcdsp
