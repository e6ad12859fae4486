/*
 * Transforms real signals to a packed spectrum and back by passing the data to and fro between the
 * caller's two arrays, which therefore must not overlap. The forward path gathers samples through
 * the bit-reversal table, doubles the block length pass by pass, and copies at the end if the
 * result landed in the input array. The inverse undoes those passes in the opposite order without
 * halving, which is where its gain of N comes from. Both tables have to be filled by their makers
 * before the first transform.
 */
#include "dsp/grains/RealFft.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace brcdsp
{
namespace
{
constexpr float halfRoot2 = 0.70710677f;

// Joins two byte lookups into a 16-bit reversal and shifts it down to n bits. For n = 4 and index
// 4, table[4] = 32 gives 8192, and 8192 >> 12 = 2: 0100 has become 0010.
inline int reverseBits (const std::uint8_t* table, int index, int n) noexcept
{
    return ((int) table[index & 255] * 256 + (int) table[index >> 8]) >> (16 - n);
}

inline RealFft::Complex multiply (RealFft::Complex a, RealFft::Complex b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

template <int FixedN>
void forwardImpl (float* x, float* out, const std::uint8_t* bitReversal, const RealFft::Complex* steps, int nArg) noexcept
{
    // A positive FixedN turns the loop bounds into compile-time constants; 0 takes n from the
    // caller.
    const int n = FixedN > 0 ? FixedN : nArg;
    const int size = 1 << n;
    const int quarter = size / 4;

    // Passes 1 and 2: radix 4 on the bit-reversed input, into the output.
    for (int g = 0; g < size; g += 4)
    {
        // g is a multiple of 4, so the top two bits of r are zero and r + 3 * quarter stays inside
        // the array. With N = 16 and g = 4, r is 2 and samples 2, 6, 10 and 14 are read.
        const int r = reverseBits (bitReversal, g, n);
        const float a0 = x[r], a1 = x[r + quarter], a2 = x[r + 2 * quarter], a3 = x[r + 3 * quarter];
        const float s02 = a0 + a2, s13 = a1 + a3;
        out[g] = s02 + s13;
        out[g + 1] = a0 - a2;
        out[g + 2] = s02 - s13;
        out[g + 3] = a1 - a3;
    }

    // Pass 3: the sqrt(1/2) pass, output into input.
    for (int c = 0; c < size; c += 8)
    {
        const float* y = out + c;
        float* z = x + c;
        z[0] = y[0] + y[4];
        z[4] = y[0] - y[4];
        z[2] = y[2];
        z[6] = y[6];
        float v = (y[5] - y[7]) * halfRoot2;
        z[1] = y[1] + v;
        z[3] = y[1] - v;
        v = (y[5] + y[7]) * halfRoot2;
        z[5] = v + y[3];
        z[7] = v - y[3];
    }

    float* source = x;
    float* destination = out;

    // Joins two packed spectra of length h into one of 2h. For N = 4096, h runs from 8 to 2048 and
    // uses up the nine steps.
    for (int h = 8, j = 0; h <= size / 2; h *= 2, ++j)
    {
        const auto step = steps[j];
        const int p = h / 2;

        for (int c = 0; c < size; c += 2 * h)
        {
            const float* a = source + c;
            const float* b = source + c + h;
            float* d = destination + c;

            d[0] = a[0] + b[0];
            d[h] = a[0] - b[0];
            // At bin p the rotation is a quarter turn and both inputs are real, so b[p] becomes
            // the imaginary part without a multiplication.
            d[p] = a[p];
            d[h + p] = b[p];

            auto w = step;

            for (int i = 1; i < p; ++i)
            {
                // One rotated product serves bins i and h - i, since the spectrum of real data is
                // conjugate-symmetric; the loop can stop before p.
                const float v = b[i] * w.real() - b[p + i] * w.imag();
                d[i] = a[i] + v;
                d[h - i] = a[i] - v;
                const float u = b[i] * w.imag() + b[p + i] * w.real();
                d[h + i] = u + a[p + i];
                d[2 * h - i] = u - a[p + i];
                w = multiply (w, step);
            }
        }

        std::swap (source, destination);
    }

    // An even number of swaps leaves the result in x, which happens for odd n. At n = 12 the nine
    // passes end in out and nothing is copied.
    if (source != out)
        std::memcpy (out, source, sizeof (float) * (size_t) size);
}

template <int FixedN>
void inverseImpl (float* x, float* out, const std::uint8_t* bitReversal, const RealFft::Complex* steps, int nArg) noexcept
{
    const int n = FixedN > 0 ? FixedN : nArg;

    if (n <= 3)
    {
        std::memcpy (out, x, sizeof (float) * (size_t) (1 << (n > 0 ? n : 0)));
        return;
    }

    const int size = 1 << n;
    const int quarter = size / 4;
    float* source = x;
    float* destination = out;

    // Starts with the longest pass: n = 12 gives h = 2048 and j = 8, the step of pi / 2048.
    for (int h = size / 2, j = n - 4; h >= 8; h /= 2, --j)
    {
        const auto step = steps[j];
        const int p = h / 2;

        for (int c = 0; c < size; c += 2 * h)
        {
            const float* s = source + c;
            const float* im = source + c + h;
            float* d = destination + c;

            d[0] = s[0] + im[0];
            d[h] = s[0] - im[0];
            // These two entries have no partner to be summed with, so they are doubled to match
            // the factor 2 of the rest of the pass.
            d[p] = 2.0f * s[p];
            d[h + p] = 2.0f * im[p];

            auto w = step;

            for (int i = 1; i < p; ++i)
            {
                d[i] = s[i] + s[h - i];
                d[p + i] = im[i] - im[h - i];
                const float vr = s[i] - s[h - i];
                const float vi = im[i] + im[h - i];
                // Rotates by the conjugate of w, which cancels the forward rotation.
                d[h + i] = vr * w.real() + vi * w.imag();
                d[h + p + i] = vi * w.real() - vr * w.imag();
                w = multiply (w, step);
            }
        }

        std::swap (source, destination);
    }

    // The sqrt(1/2) pass into the input array (in place when the passes ended there), so that
    // the last pass never reads the array it scatters into.
    for (int c = 0; c < size; c += 8)
    {
        const float* z = source + c;
        // The eight values are read before the first write, because z and d are the same memory
        // when n is odd.
        const float z0 = z[0], z1 = z[1], z2 = z[2], z3 = z[3], z4 = z[4], z5 = z[5], z6 = z[6], z7 = z[7];
        float* d = x + c;
        d[0] = z0 + z4;
        d[4] = z0 - z4;
        d[2] = 2.0f * z2;
        d[6] = 2.0f * z6;
        d[1] = z1 + z3;
        d[3] = z5 - z7;
        const float vr = z1 - z3;
        const float vi = z5 + z7;
        d[5] = (vr + vi) * halfRoot2;
        d[7] = (vi - vr) * halfRoot2;
    }

    for (int g = 0; g < size; g += 4)
    {
        const int r = reverseBits (bitReversal, g, n);
        const float* d = x + g;
        const float b0 = d[0] + d[2];
        const float b2 = d[0] - d[2];
        const float b1 = 2.0f * d[1];
        const float b3 = 2.0f * d[3];
        // Scatters to the places the forward gather read from; the two passes merged here
        // contribute the last factor of 4 to N.
        out[r] = b0 + b1;
        out[r + 2 * quarter] = b0 - b1;
        out[r + quarter] = b2 + b3;
        out[r + 3 * quarter] = b2 - b3;
    }
}
} // namespace

void RealFft::makeBitReversal (std::uint8_t* table) noexcept
{
    for (int i = 0; i < 256; ++i)
    {
        int r = 0;
        for (int b = 0; b < 8; ++b)
            if ((i >> b) & 1)
                r |= 1 << (7 - b);
        table[i] = (std::uint8_t) r;
    }
}

void RealFft::makeRotationSteps (Complex* steps) noexcept
{
    for (int j = 0; j < numRotationSteps; ++j)
    {
        // j = 0 gives pi / 8 and j = 8 gives pi / 2048, the angle between neighbouring bins in the
        // pass with that h.
        const float angle = 3.1415927f / (float) (8 << j);
        steps[j] = Complex (std::cos (angle), std::sin (angle));
    }
}

void RealFft::forward (float* input, float* output, const std::uint8_t* bitReversal, const Complex* rotationSteps,
                       int n) noexcept
{
    forwardImpl<0> (input, output, bitReversal, rotationSteps, n);
}

void RealFft::inverse (float* input, float* output, const std::uint8_t* bitReversal, const Complex* rotationSteps,
                       int n) noexcept
{
    inverseImpl<0> (input, output, bitReversal, rotationSteps, n);
}

void RealFft::forward4096 (float* input, float* output, const std::uint8_t* bitReversal,
                           const Complex* rotationSteps) noexcept
{
    forwardImpl<12> (input, output, bitReversal, rotationSteps, 12);
}

void RealFft::inverse4096 (float* input, float* output, const std::uint8_t* bitReversal,
                           const Complex* rotationSteps) noexcept
{
    inverseImpl<12> (input, output, bitReversal, rotationSteps, 12);
}
} // namespace brcdsp
