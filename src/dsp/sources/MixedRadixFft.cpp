/*
 * Computes complex DFTs of length n = p * q, where p is a power of two handled by an inner FFT and
 * q is the remaining factor. setSize or setFactors must run first: they build the twiddle tables,
 * the work buffers and a plan, which inverse (interleaved complex data) and forward (separate real
 * and imaginary arrays) then walk step by step. For q > 1 the data goes from the input into the
 * work buffer as q planes of p points, through one inner FFT per plane into the output, and is
 * then twiddled and combined there in place. Both directions share one table of forward twiddles,
 * which the inverse conjugates. The passes here apply no 1/n scaling.
 */
#include "dsp/sources/MixedRadixFft.h"

#include <cmath>
#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 // Two tests are needed because MSVC does not define __SSE2__ for x64 builds, where _M_X64 stands
 // in for it. The switch only selects the packed loop in applySplitTwiddles.
 #define BRC_FFT_PACKED 1
#else
 #define BRC_FFT_PACKED 0
#endif

namespace brcdsp
{
namespace
{
    using Complex = std::complex<float>;

    // a times b by the plain formula. The product operator of std::complex may add a recovery step
    // for NaN results, which this leaves out.
    inline Complex mul (Complex a, Complex b) noexcept
    {
        return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
    }

    // a times the conjugate of b. With the stored forward roots as b, this turns the data the
    // inverse way, so no second table is needed.
    inline Complex mulConj (Complex a, Complex b) noexcept
    {
        return { a.real() * b.real() + a.imag() * b.imag(), a.imag() * b.real() - a.real() * b.imag() };
    }

    // A quarter turn: (x, y) becomes (-y, x), with no multiplication.
    inline Complex timesI (Complex z) noexcept { return { -z.imag(), z.real() }; }

    // sin (2 pi / 3), for the radix-3 passes; the matching cosine is exactly -0.5 and is written
    // there as 0.5f with a minus.
    constexpr float halfSqrt3 = 0.8660254f;
    constexpr float cos1 = 0.309017f;     // cos (2 pi / 5)
    constexpr float cos2 = -0.809017f;    // cos (4 pi / 5)
    constexpr float sin1 = 0.95105654f;   // sin (2 pi / 5)
    constexpr float sin2 = 0.58778524f;   // sin (4 pi / 5)

    /** The 5-point DFT of y; sign -1 is the forward direction, +1 the inverse. */
    inline void dft5 (const Complex (&y)[5], Complex (&x)[5], float sign) noexcept
    {
        // Inputs 1 and 4, and 2 and 3, meet conjugate roots. Their sums therefore need only
        // cosines and their differences only sines, and each a/b pair below yields two outputs, a
        // + b and a - b.
        const auto s1 = y[1] + y[4], d1 = y[1] - y[4];
        const auto s2 = y[2] + y[3], d2 = y[2] - y[3];

        const auto a1 = y[0] + cos1 * s1 + cos2 * s2;
        const auto a2 = y[0] + cos2 * s1 + cos1 * s2;
        const auto b1 = timesI (sin1 * d1 + sin2 * d2) * sign;
        // The minus comes from input 2 in output 2: its angle is 2 * 2 * 2 pi / 5 = 8 pi / 5,
        // whose sine is -sin (2 pi / 5).
        const auto b2 = timesI (sin2 * d1 - sin1 * d2) * sign;

        x[0] = y[0] + s1 + s2;
        x[1] = a1 + b1;
        x[4] = a1 - b1;
        x[2] = a2 + b2;
        x[3] = a2 - b2;
    }
} // namespace

// Multiplies by the conjugated twiddles, which is the inverse direction. destination may be the
// same array as source, as it is in the twiddle step of runStep.
void applyTwiddles (Complex* destination, const Complex* source, const Complex* twiddles, int count) noexcept
{
    int k = 0;

    for (; k + 4 <= count; k += 4)
    {
        // All four products are formed before the first store, so an in-place call still reads
        // unmodified source values.
        const auto a0 = mulConj (source[k], twiddles[k]);
        const auto a1 = mulConj (source[k + 1], twiddles[k + 1]);
        const auto a2 = mulConj (source[k + 2], twiddles[k + 2]);
        const auto a3 = mulConj (source[k + 3], twiddles[k + 3]);
        destination[k] = a0;
        destination[k + 1] = a1;
        destination[k + 2] = a2;
        destination[k + 3] = a3;
    }

    for (; k < count; ++k)
        destination[k] = mulConj (source[k], twiddles[k]);
}

namespace
{
    inline void splitTwiddleOne (float* dRe, float* dIm, const float* aRe, const float* aIm, const float* bRe,
                                 const float* bIm, int k) noexcept
    {
        // Both parts are computed before either is stored: when dRe is aRe, storing the real part
        // first would spoil the imaginary part.
        const float re = aRe[k] * bRe[k] - aIm[k] * bIm[k];
        const float im = aIm[k] * bRe[k] + aRe[k] * bIm[k];
        dRe[k] = re;
        dIm[k] = im;
    }

    // True when a and b share some of their count values without being the same array. The
    // packed road loads four values of every input before it stores four, so an array used
    // in place (a == b) gives it the same results as the one-at-a-time loop.
    bool overlaps (const float* a, const float* b, int count) noexcept
    {
        // Compared as integers because < on pointers into unrelated arrays has no specified
        // result. With count 8, arrays 4 floats apart overlap (16 bytes against a length of 32),
        // while arrays 8 floats apart only touch and do not.
        const auto x = reinterpret_cast<std::uintptr_t> (a), y = reinterpret_cast<std::uintptr_t> (b);
        const auto bytes = static_cast<std::uintptr_t> (count) * sizeof (float);
        return x != y && x < y + bytes && y < x + bytes;
    }
} // namespace

void applySplitTwiddles (float* destinationRe, float* destinationIm, const float* sourceRe, const float* sourceIm,
                         const float* twiddlesRe, const float* twiddlesIm, int count) noexcept
{
    int k = 0;

    if (count >= 4)
    {
        // Only the destinations are tested, since overlap among arrays that are merely read
        // changes nothing. A destination identical to its source passes, so the in-place twiddle
        // step can still take the packed loop.
        const bool separate = ! overlaps (destinationRe, destinationIm, count)
                              && ! overlaps (destinationRe, sourceRe, count) && ! overlaps (destinationRe, sourceIm, count)
                              && ! overlaps (destinationRe, twiddlesRe, count) && ! overlaps (destinationRe, twiddlesIm, count)
                              && ! overlaps (destinationIm, sourceRe, count) && ! overlaps (destinationIm, sourceIm, count)
                              && ! overlaps (destinationIm, twiddlesRe, count) && ! overlaps (destinationIm, twiddlesIm, count);

       #if BRC_FFT_PACKED
        if (separate)
        {
            for (; k + 4 <= count; k += 4)
            {
                const __m128 ar = _mm_loadu_ps (sourceRe + k), ai = _mm_loadu_ps (sourceIm + k);
                const __m128 br = _mm_loadu_ps (twiddlesRe + k), bi = _mm_loadu_ps (twiddlesIm + k);
                _mm_storeu_ps (destinationRe + k, _mm_sub_ps (_mm_mul_ps (ar, br), _mm_mul_ps (ai, bi)));
                _mm_storeu_ps (destinationIm + k, _mm_add_ps (_mm_mul_ps (ai, br), _mm_mul_ps (ar, bi)));
            }
        }
       #else
        juce::ignoreUnused (separate);
       #endif

        // Continues from the k the packed loop reached, so after that loop it has nothing left to
        // do. It does the work when the arrays overlap partially or SSE2 is absent, handling one
        // element completely before the next.
        for (; k + 4 <= count; k += 4)
        {
            splitTwiddleOne (destinationRe, destinationIm, sourceRe, sourceIm, twiddlesRe, twiddlesIm, k);
            splitTwiddleOne (destinationRe, destinationIm, sourceRe, sourceIm, twiddlesRe, twiddlesIm, k + 1);
            splitTwiddleOne (destinationRe, destinationIm, sourceRe, sourceIm, twiddlesRe, twiddlesIm, k + 2);
            splitTwiddleOne (destinationRe, destinationIm, sourceRe, sourceIm, twiddlesRe, twiddlesIm, k + 3);
        }
    }

    for (; k < count; ++k)
        splitTwiddleOne (destinationRe, destinationIm, sourceRe, sourceIm, twiddlesRe, twiddlesIm, k);
}

// Splits n into its largest power of two and an odd rest: 12 gives 4 and 3, 8 gives 8 and 1, 7
// gives 1 and 7. An n below 1 goes through setFactors (0, 0), so that the previous plan and tables
// are dropped too.
bool MixedRadixFft::setSize (int n)
{
    if (n < 1)
    {
        setFactors (0, 0);
        return false;
    }

    const int powerOfTwo = n & -n; // the largest power of two dividing n
    return setFactors (powerOfTwo, n / powerOfTwo);
}

// Sets p and q directly, which also allows the even factors 2 and 4 that setSize never produces.
// It resizes the buffers and replaces the plan, so it must not run while a transform is using this
// object.
bool MixedRadixFft::setFactors (int innerSize, int factor)
{
    plan.clear();
    twiddles.clear();
    twiddlesRe.clear();
    twiddlesIm.clear();
    scratch.clear();
    pointTwiddles.clear();
    work.clear();

    // factor is checked before it is used as a divisor. Dividing the limit instead of multiplying
    // the sizes keeps the test free of int overflow and holds n to at most 2^24; a factor above
    // that makes the quotient 0, which every innerSize exceeds.
    if (innerSize < 1 || factor < 1 || ! juce::isPowerOfTwo (innerSize) || innerSize > (1 << 24) / factor)
    {
        // The plan stays empty after a failure, so inverse and forward then do nothing and leave
        // their output untouched.
        size = p = q = 0;
        inner.setSize (1);
        return false;
    }

    const int n = innerSize * factor;
    size = n;
    p = innerSize;
    q = factor;
    inner.setSize (p);
    work.assign (static_cast<size_t> (n), Complex());

    // Plane 0 would only be multiplied by 1, so it has no entries: the table covers planes 1 to q
    // - 1, and is empty for q = 1.
    const auto numTwiddles = static_cast<size_t> ((q - 1) * p);
    twiddles.resize (numTwiddles);
    twiddlesRe.resize (numTwiddles);
    twiddlesIm.resize (numTwiddles);

    for (int b = 1; b < q; ++b)
    {
        for (int a = 0; a < p; ++a)
        {
            // The angle in double, rounded to single; cosine and sine in single precision.
            const auto angle = static_cast<float> (((static_cast<double> (a) * (-2.0 * juce::MathConstants<double>::pi))
                                                    / static_cast<double> (p)) * static_cast<double> (b) / static_cast<double> (q));
            // Plane b starts at p * (b - 1), matching the twiddle steps, which start at output +
            // p. For p = 4, q = 3, a = 1, b = 2 the index is 5 and the angle -2 pi * 2 / 12 = -pi
            // / 3, giving about (0.5, -0.866).
            const auto index = static_cast<size_t> (a + p * (b - 1));
            twiddlesRe[index] = std::cos (angle);
            twiddlesIm[index] = std::sin (angle);
            twiddles[index] = Complex (twiddlesRe[index], twiddlesIm[index]);
        }
    }

    // With no factor left the inner FFT does the whole transform, straight from input to output
    // and without the work buffer.
    if (q == 1)
    {
        plan.push_back ({ directFft, 0 });
        return true;
    }

    // The first kinds all lead to the same deinterleaving code in runStep and runSplitStep; it is
    // the final kind that selects a different routine.
    const int firstKind = q == 2 ? deinterleave2 : q == 3 ? deinterleave3 : q == 4 ? deinterleave4
                        : q == 5 ? deinterleave5 : transposeGeneric;
    const int finalKind = q == 2 ? finalRadix2 : q == 3 ? finalRadix3 : q == 4 ? finalRadix4
                        : q == 5 ? finalRadix5 : finalRadixGeneric;

    plan.push_back ({ firstKind, 0 });
    plan.push_back ({ firstPlaneFft, 0 });

    // The offset applies to the work buffer and the output alike, so plane b stays at p * b. For p
    // = 4 and q = 3 these steps carry 4 and 8.
    for (int b = 1; b < q; ++b)
        plan.push_back ({ planeFft, p * b });

    plan.push_back ({ twiddle, 0 });
    plan.push_back ({ finalKind, 0 });

    // Only the generic final pass uses these buffers. pointTwiddles holds the q forward roots exp
    // (-2 pi i j / q).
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

// For q > 1 the first step copies the whole input into the work buffer before output is written,
// so both may be the same array; for q = 1 the inner FFT's own rules decide. The work buffer
// belongs to the object, so two transforms on one object must not overlap in time.
void MixedRadixFft::inverse (const Complex* input, Complex* output) noexcept
{
    for (const auto& step : plan)
        runStep (step, input, output);
}

// Walks the same plan as inverse. The direction lies in the steps: twiddles are used unconjugated
// and the final passes take the opposite sign.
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
        case deinterleave2:
        case deinterleave4:
        case deinterleave3:
        case deinterleave5:
        case transposeGeneric:  deinterleave (input); break;
        case firstPlaneFft:     runInnerFft (work.data(), output); break;
        case planeFft:          runInnerFft (work.data() + step.offset, output + step.offset); break;
        // Runs over planes 1 to q - 1 as one stretch of (q - 1) * p values, in the order the table
        // was filled.
        case twiddle:           applyTwiddles (output + p, output + p, twiddles.data(), (q - 1) * p); break;
        case finalRadix2:       finalPass2 (output); break;
        case finalRadix4:       finalPass4 (output); break;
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
        case deinterleave2:
        case deinterleave4:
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
        case finalRadix2:
            splitFinalPass2 (outputRe, outputIm);
            break;
        case finalRadix4:
            splitFinalPass4 (outputRe, outputIm);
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

// Gathers every q-th input into one plane. For p = 4 and q = 3, plane 0 receives inputs 0, 3, 6,
// 9, plane 1 receives 1, 4, 7, 10 and plane 2 receives 2, 5, 8, 11.
void MixedRadixFft::deinterleave (const Complex* input) noexcept
{
    for (int a = 0; a < p; ++a)
        for (int b = 0; b < q; ++b)
            work[static_cast<size_t> (b * p + a)] = input[a * q + b];
}

// Uses the same index mapping as deinterleave, on separate real and imaginary arrays.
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

// Combines point a of both planes into outputs a and a + p. The only root involved is -1, its own
// conjugate, so the split form does the same arithmetic.
void MixedRadixFft::finalPass2 (Complex* output) const noexcept
{
    for (int a = 0; a < p; ++a)
    {
        const auto y0 = output[a], y1 = output[a + p];
        output[a] = y0 + y1;
        output[a + p] = y0 - y1;
    }
}

void MixedRadixFft::splitFinalPass2 (float* outputRe, float* outputIm) const noexcept
{
    for (int a = 0; a < p; ++a)
    {
        const float r0 = outputRe[a], i0 = outputIm[a], r1 = outputRe[a + p], i1 = outputIm[a + p];
        outputRe[a] = r0 + r1;     outputIm[a] = i0 + i1;
        outputRe[a + p] = r0 - r1; outputIm[a + p] = i0 - i1;
    }
}

// X0 = x0 + x1 + x2 + x3, X1 = (x0 - x2) + s i (x1 - x3), X2 = (x0 + x2) - (x1 + x3),
// X3 = (x0 - x2) - s i (x1 - x3), with s = +1 for the inverse and -1 for the forward form.
void MixedRadixFft::finalPass4 (Complex* output) const noexcept
{
    for (int a = 0; a < p; ++a)
    {
        // All four points are read first because the results go back to the same places.
        const auto y0 = output[a], y1 = output[a + p], y2 = output[a + 2 * p], y3 = output[a + 3 * p];
        const auto r = timesI (y1 - y3);
        output[a] = y0 + y1 + y2 + y3;
        output[a + p] = (y0 - y2) + r;
        output[a + 2 * p] = (y0 + y2) - (y1 + y3);
        output[a + 3 * p] = (y0 - y2) - r;
    }
}

void MixedRadixFft::splitFinalPass4 (float* outputRe, float* outputIm) const noexcept
{
    for (int a = 0; a < p; ++a)
    {
        const Complex y0 (outputRe[a], outputIm[a]), y1 (outputRe[a + p], outputIm[a + p]);
        const Complex y2 (outputRe[a + 2 * p], outputIm[a + 2 * p]), y3 (outputRe[a + 3 * p], outputIm[a + 3 * p]);
        const auto r = timesI (y1 - y3);
        // r enters with the opposite sign to finalPass4, which makes this the forward form. For y
        // = (0, 1, 0, 0), r is i, so x1 is -i here and +i in the inverse.
        const auto x0 = y0 + y1 + y2 + y3, x1 = (y0 - y2) - r, x2 = (y0 + y2) - (y1 + y3), x3 = (y0 - y2) + r;
        outputRe[a] = x0.real();         outputIm[a] = x0.imag();
        outputRe[a + p] = x1.real();     outputIm[a + p] = x1.imag();
        outputRe[a + 2 * p] = x2.real(); outputIm[a + 2 * p] = x2.imag();
        outputRe[a + 3 * p] = x3.real(); outputIm[a + 3 * p] = x3.imag();
    }
}

void MixedRadixFft::finalPass3 (Complex* output) const noexcept
{
    for (int a = 0; a < p; ++a)
    {
        const auto y0 = output[a], y1 = output[a + p], y2 = output[a + 2 * p];
        // t is the cosine part, as cos (2 pi / 3) is -0.5, and u the sine part. For y = (1, 2, 4),
        // t = -2 and u = -1.732i, so the outputs are 7, -2 - 1.732i and -2 + 1.732i.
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
        // Compared with finalPass3, t - u and t + u change places, which conjugates the roots for
        // the forward direction.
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

        // The +1 selects the inverse roots; splitFinalPass5 passes -1 for the forward ones.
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

// A direct q-point DFT for each a, for factors without a routine of their own. It costs p * (q -
// 1)^2 complex products, so a large odd factor is slow: n = 1009 is prime, gives p = 1 and needs
// about a million.
void MixedRadixFft::finalPassGeneric (Complex* output) noexcept
{
    for (int a = 0; a < p; ++a)
    {
        // Copied out because each of the q results depends on all q inputs, while the results
        // overwrite them in output.
        for (int b = 0; b < q; ++b)
            scratch[static_cast<size_t> (b)] = output[a + b * p];

        Complex sum;
        for (const auto& y : scratch)
            sum += y;
        output[a] = sum;

        for (int m = 1; m < q; ++m)
        {
            Complex acc = scratch[0];

            // The roots repeat after q steps, so the exponent m * b is reduced modulo q to index
            // the table: for q = 7, m = 3, b = 5 it is 15 % 7 = 1.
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

            // mul instead of mulConj uses the stored roots as they are, which gives the forward
            // direction.
            for (int b = 1; b < q; ++b)
                acc += mul (scratch[static_cast<size_t> (b)], pointTwiddles[static_cast<size_t> ((m * b) % q)]);

            outputRe[a + m * p] = acc.real();
            outputIm[a + m * p] = acc.imag();
        }
    }
}
} // namespace brcdsp
