#include "dsp/sources/SineKernel.h"

#include "dsp/ProcessorFeatures.h"

#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
 #include <immintrin.h>
 #define ORVELLE_SINE_HAS_AVX_PATH 1
#endif

namespace brcdsp
{
namespace
{
    // pi / 2 in three parts: the first two have 33 significant bits, so that k times them is
    // exact for every quadrant count k below 2^20.
    constexpr double halfPi1 = 1.57079632673412561417e+00;
    constexpr double halfPi2 = 6.07710050630396597660e-11;
    constexpr double halfPi3 = 2.02226624879595063154e-21;
    constexpr double twoOverPi = 6.36619772367581382433e-01;

    // Beyond this the quadrant count outgrows what the reduction holds exactly: such arguments
    // (and infinities) take the C library's double-precision sine.
    constexpr double reductionLimit = sineReductionLimit;

    // 1 / n! for the Taylor series, each the double nearest to it. On |r| <= pi / 4 the first
    // term left out is below 5e-17 of the value.
    constexpr double f3 = 0.16666666666666666, f5 = 0.008333333333333333, f7 = 0.0001984126984126984,
                     f9 = 2.7557319223985893e-06, f11 = 2.505210838544172e-08, f13 = 1.6059043836821613e-10,
                     f15 = 7.647163731819816e-13;
    constexpr double f2 = 0.5, f4 = 0.041666666666666664, f6 = 0.001388888888888889, f8 = 2.48015873015873e-05,
                     f10 = 2.755731922398589e-07, f12 = 2.08767569878681e-09, f14 = 1.1470745597729725e-11,
                     f16 = 4.779477332387385e-14;

    /** The scalar form, step for step the arithmetic of the vector form. */
    float sinOfFloat (float value) noexcept
    {
        const double x = (double) value;

        if (std::isnan (x))
            return std::numeric_limits<float>::quiet_NaN();

        if (! (std::abs (x) <= reductionLimit))
            return (float) std::sin (x);

        const double k = std::nearbyint (x * twoOverPi);
        const double r = ((x - k * halfPi1) - k * halfPi2) - k * halfPi3;
        const double r2 = r * r;

        const double s = r - r * r2 * (f3 - r2 * (f5 - r2 * (f7 - r2 * (f9 - r2 * (f11 - r2 * (f13 - r2 * f15))))));
        const double c = 1.0 - r2 * (f2 - r2 * (f4 - r2 * (f6 - r2 * (f8 - r2 * (f10 - r2 * (f12 - r2 * (f14 - r2 * f16)))))));

        const auto quadrant = (std::int64_t) k & 3;
        const double v = (quadrant & 1) != 0 ? c : s;
        return (float) ((quadrant & 2) != 0 ? -v : v);
    }

    /** The long road from x[i] on: two at a time in SSE2, then one at a time. */
    void finishOnTheLongRoad (const float* x, float* y, int i, int numValues) noexcept
    {
#if defined(__SSE2__)
        const __m128d toQuadrants = _mm_set1_pd (twoOverPi);
        const __m128d p1 = _mm_set1_pd (halfPi1), p2 = _mm_set1_pd (halfPi2), p3 = _mm_set1_pd (halfPi3);
        const __m128d one = _mm_set1_pd (1.0);
        const __m128d signBit = _mm_set1_pd (-0.0);
        const __m128i oneBit = _mm_set1_epi32 (1), twoBit = _mm_set1_epi32 (2);

        for (; i + 2 <= numValues; i += 2)
        {
            const __m128d v = _mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (x + i))));

            // Rounding to nearest (the default mode) as nearbyint does; NaN and infinities become
            // the integer indefinite and stay NaN through the reduction below.
            const __m128i ki = _mm_cvtpd_epi32 (_mm_mul_pd (v, toQuadrants));
            const __m128d k = _mm_cvtepi32_pd (ki);
            const __m128d r = _mm_sub_pd (_mm_sub_pd (_mm_sub_pd (v, _mm_mul_pd (k, p1)), _mm_mul_pd (k, p2)), _mm_mul_pd (k, p3));
            const __m128d r2 = _mm_mul_pd (r, r);

            __m128d s = _mm_set1_pd (f15);
            s = _mm_sub_pd (_mm_set1_pd (f13), _mm_mul_pd (r2, s));
            s = _mm_sub_pd (_mm_set1_pd (f11), _mm_mul_pd (r2, s));
            s = _mm_sub_pd (_mm_set1_pd (f9), _mm_mul_pd (r2, s));
            s = _mm_sub_pd (_mm_set1_pd (f7), _mm_mul_pd (r2, s));
            s = _mm_sub_pd (_mm_set1_pd (f5), _mm_mul_pd (r2, s));
            s = _mm_sub_pd (_mm_set1_pd (f3), _mm_mul_pd (r2, s));
            s = _mm_sub_pd (r, _mm_mul_pd (_mm_mul_pd (r, r2), s));

            __m128d c = _mm_set1_pd (f16);
            c = _mm_sub_pd (_mm_set1_pd (f14), _mm_mul_pd (r2, c));
            c = _mm_sub_pd (_mm_set1_pd (f12), _mm_mul_pd (r2, c));
            c = _mm_sub_pd (_mm_set1_pd (f10), _mm_mul_pd (r2, c));
            c = _mm_sub_pd (_mm_set1_pd (f8), _mm_mul_pd (r2, c));
            c = _mm_sub_pd (_mm_set1_pd (f6), _mm_mul_pd (r2, c));
            c = _mm_sub_pd (_mm_set1_pd (f4), _mm_mul_pd (r2, c));
            c = _mm_sub_pd (_mm_set1_pd (f2), _mm_mul_pd (r2, c));
            c = _mm_sub_pd (one, _mm_mul_pd (r2, c));

            // Quadrant bits widened to the 64-bit lanes: odd quadrants take the cosine, quadrants 2
            // and 3 change sign.
            const __m128i wide = _mm_shuffle_epi32 (ki, _MM_SHUFFLE (1, 1, 0, 0));
            const __m128d takeCosine = _mm_castsi128_pd (_mm_cmpeq_epi32 (_mm_and_si128 (wide, oneBit), oneBit));
            const __m128d negate = _mm_castsi128_pd (_mm_cmpeq_epi32 (_mm_and_si128 (wide, twoBit), twoBit));
            const __m128d value = _mm_or_pd (_mm_and_pd (takeCosine, c), _mm_andnot_pd (takeCosine, s));
            const __m128d signedValue = _mm_xor_pd (value, _mm_and_pd (negate, signBit));

            _mm_storel_epi64 (reinterpret_cast<__m128i*> (y + i), _mm_castps_si128 (_mm_cvtpd_ps (signedValue)));

            if (_mm_movemask_pd (_mm_cmpgt_pd (_mm_andnot_pd (signBit, v), _mm_set1_pd (reductionLimit))) != 0)
            {
                alignas (16) double arguments[2];
                _mm_store_pd (arguments, v);

                for (int lane = 0; lane < 2; ++lane)
                    y[i + lane] = sinOfFloat ((float) arguments[lane]);
            }
        }
#endif

        for (; i < numValues; ++i)
            y[i] = sinOfFloat (x[i]);
    }

#if ORVELLE_SINE_HAS_AVX_PATH
    // Known when the library loads, so that the audio thread only reads it.
    const bool cpuHasAvx = brcdsp::processorHasAvx();
    const bool cpuHasAvx2AndFma = brcdsp::processorHasAvx2AndFma();

    /** Four 32-bit lane masks widened to the four 64-bit lanes of a double vector. */
    __attribute__ ((target ("avx"))) inline __m256d widenedLanes (__m128i mask) noexcept
    {
        return _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_castsi128_pd (_mm_unpacklo_epi32 (mask, mask))),
                                     _mm_castsi128_pd (_mm_unpackhi_epi32 (mask, mask)), 1);
    }

    /** The sine's Taylor polynomial on the reduced argument r (r2 = r * r), four lanes. */
    __attribute__ ((target ("avx"))) inline __m256d sineTermsAvx (__m256d r, __m256d r2) noexcept
    {
        __m256d s = _mm256_set1_pd (f15);
        s = _mm256_sub_pd (_mm256_set1_pd (f13), _mm256_mul_pd (r2, s));
        s = _mm256_sub_pd (_mm256_set1_pd (f11), _mm256_mul_pd (r2, s));
        s = _mm256_sub_pd (_mm256_set1_pd (f9), _mm256_mul_pd (r2, s));
        s = _mm256_sub_pd (_mm256_set1_pd (f7), _mm256_mul_pd (r2, s));
        s = _mm256_sub_pd (_mm256_set1_pd (f5), _mm256_mul_pd (r2, s));
        s = _mm256_sub_pd (_mm256_set1_pd (f3), _mm256_mul_pd (r2, s));
        return _mm256_sub_pd (r, _mm256_mul_pd (_mm256_mul_pd (r, r2), s));
    }

    /** The cosine's Taylor polynomial on the reduced argument's square, four lanes. */
    __attribute__ ((target ("avx"))) inline __m256d cosineTermsAvx (__m256d r2) noexcept
    {
        __m256d c = _mm256_set1_pd (f16);
        c = _mm256_sub_pd (_mm256_set1_pd (f14), _mm256_mul_pd (r2, c));
        c = _mm256_sub_pd (_mm256_set1_pd (f12), _mm256_mul_pd (r2, c));
        c = _mm256_sub_pd (_mm256_set1_pd (f10), _mm256_mul_pd (r2, c));
        c = _mm256_sub_pd (_mm256_set1_pd (f8), _mm256_mul_pd (r2, c));
        c = _mm256_sub_pd (_mm256_set1_pd (f6), _mm256_mul_pd (r2, c));
        c = _mm256_sub_pd (_mm256_set1_pd (f4), _mm256_mul_pd (r2, c));
        c = _mm256_sub_pd (_mm256_set1_pd (f2), _mm256_mul_pd (r2, c));
        return _mm256_sub_pd (_mm256_set1_pd (1.0), _mm256_mul_pd (r2, c));
    }

    /** Four sines on today's long road in AVX double precision: lane by lane the very operations
        of the SSE2 and scalar forms (no fused multiply-adds: the file is built without
        contraction, so each multiplication and addition rounds on its own), so the results are
        the same on every machine. Arguments beyond the reduction limit, infinities and NaN
        take the scalar form. */
    __attribute__ ((target ("avx"))) inline __m128 longRoadOfFourAvx (__m256d v) noexcept
    {
        const __m256d signBit = _mm256_set1_pd (-0.0);
        const __m128i oneBit = _mm_set1_epi32 (1), twoBit = _mm_set1_epi32 (2);

        const __m128i ki = _mm256_cvtpd_epi32 (_mm256_mul_pd (v, _mm256_set1_pd (twoOverPi)));
        const __m256d k = _mm256_cvtepi32_pd (ki);
        const __m256d r = _mm256_sub_pd (_mm256_sub_pd (_mm256_sub_pd (v, _mm256_mul_pd (k, _mm256_set1_pd (halfPi1))),
                                                        _mm256_mul_pd (k, _mm256_set1_pd (halfPi2))),
                                         _mm256_mul_pd (k, _mm256_set1_pd (halfPi3)));
        const __m256d r2 = _mm256_mul_pd (r, r);

        // The quadrant bits of the four 32-bit counts, widened to the 64-bit lanes.
        const __m128i odd = _mm_cmpeq_epi32 (_mm_and_si128 (ki, oneBit), oneBit);
        const __m128i high = _mm_cmpeq_epi32 (_mm_and_si128 (ki, twoBit), twoBit);
        const int cosines = _mm_movemask_ps (_mm_castsi128_ps (odd));

        // Consecutive phases of a voice mostly share a quadrant: the polynomial that no lane
        // takes is left out (each lane's value is the same either way).
        __m256d value;

        if (cosines == 0)
        {
            value = sineTermsAvx (r, r2);
        }
        else if (cosines == 15)
        {
            value = cosineTermsAvx (r2);
        }
        else
        {
            const __m256d takeCosine = widenedLanes (odd);
            value = _mm256_blendv_pd (sineTermsAvx (r, r2), cosineTermsAvx (r2), takeCosine);
        }

        const __m256d negate = widenedLanes (high);
        const __m256d signedValue = _mm256_xor_pd (value, _mm256_and_pd (negate, signBit));
        __m128 result = _mm256_cvtpd_ps (signedValue);

        const __m256d magnitude = _mm256_andnot_pd (signBit, v);

        if (_mm256_movemask_pd (_mm256_cmp_pd (magnitude, _mm256_set1_pd (reductionLimit), _CMP_GT_OQ)) != 0)
        {
            alignas (32) double arguments[4];
            alignas (16) float values[4];
            _mm256_store_pd (arguments, v);

            for (int lane = 0; lane < 4; ++lane)
                values[lane] = sinOfFloat ((float) arguments[lane]);

            result = _mm_load_ps (values);
        }

        return result;
    }

    /** The long road four at a time. */
    __attribute__ ((target ("avx"))) int longRoadAvx (const float* x, float* y, int numValues) noexcept
    {
        int i = 0;

        // Each group of four is loaded before its results are stored: x may be y.
        for (; i + 4 <= numValues; i += 4)
            _mm_storeu_ps (y + i, longRoadOfFourAvx (_mm256_cvtps_pd (_mm_loadu_ps (x + i))));

        return i;
    }

    // The short road. Minimax polynomials on |r| <= 0.7854 (just above pi / 4, where the
    // quadrant count's rounding can leave the reduced argument), in the Horner form of the long
    // road's (r - r^3 S (r^2), 1 - r^2 C (r^2)), found by an exchange in extended precision
    // and then rounded to doubles: the sine's is within 5.2e-12 of the true sine relative to
    // it, the cosine's within 6.4e-11. The long road's double lies within about 1e-16, and the
    // evaluation rounds by a few units of 1e-16 more, so the two roads' doubles lie less than
    // shortRoadBound apart, relative to the value. Every float argument up to the reduction
    // limit has been run on both roads to check it (SineRoads.DISABLED_EveryFloatUpToTheReductionLimit).
    constexpr double s3 = 0.1666666664079656, s5 = 0.0083333293047858411, s7 = 0.00019839312251118286,
                     s9 = 2.7181214518916249e-06;
    constexpr double c2 = 0.49999999694470104, c4 = 0.041666620356466538, c6 = 0.001388668162697474,
                     c8 = 2.4383565333691525e-05;

    /** Four lanes' fallback: where the short road cannot vouch for a lane, the long road gives
        all four (a lane both roads vouch for gets the same float from each). */
    __attribute__ ((target ("avx"), noinline)) __m128 referee (__m256d v) noexcept
    {
        return longRoadOfFourAvx (v);
    }

    /** Rounds the short road's doubles to floats where that is safe: when value (1 - bound)
        and value (1 + bound) round to the same float, so does every double between them
        (rounding is monotonic), the long road's among them. Returns the floats, and in `sure`
        whether every lane is safe: a lane whose argument is beyond the reduction limit, an
        infinity or NaN is made NaN, and the two roundings of NaN never compare equal. Without
        checkLimit the caller vouches that every argument lies within the limit in size, and
        the size is not tested. */
    template <bool checkLimit>
    __attribute__ ((target ("avx"))) inline __m128 roundIfSafeAvx (__m256d value, [[maybe_unused]] __m256d v, __m256d lowerScale,
                                                                  __m256d upperScale, bool& sure) noexcept
    {
        __m256d checked = value;

        if constexpr (checkLimit)
        {
            const __m256d magnitude = _mm256_andnot_pd (_mm256_set1_pd (-0.0), v);
            checked = _mm256_or_pd (value, _mm256_cmp_pd (magnitude, _mm256_set1_pd (reductionLimit), _CMP_GT_OQ));
        }

        const __m128 below = _mm256_cvtpd_ps (_mm256_mul_pd (checked, lowerScale));
        const __m128 above = _mm256_cvtpd_ps (_mm256_mul_pd (checked, upperScale));

        const __m128 unsure = _mm_cmp_ps (below, above, _CMP_NEQ_UQ);
        sure = _mm_testz_ps (unsure, unsure) != 0;
        return below;
    }

    __attribute__ ((target ("avx"))) inline __m256d shortSineAvx (__m256d r, __m256d r2) noexcept
    {
        __m256d s = _mm256_sub_pd (_mm256_set1_pd (s7), _mm256_mul_pd (r2, _mm256_set1_pd (s9)));
        s = _mm256_sub_pd (_mm256_set1_pd (s5), _mm256_mul_pd (r2, s));
        s = _mm256_sub_pd (_mm256_set1_pd (s3), _mm256_mul_pd (r2, s));
        return _mm256_sub_pd (r, _mm256_mul_pd (_mm256_mul_pd (r, r2), s));
    }

    __attribute__ ((target ("avx"))) inline __m256d shortCosineAvx (__m256d r2) noexcept
    {
        __m256d c = _mm256_sub_pd (_mm256_set1_pd (c6), _mm256_mul_pd (r2, _mm256_set1_pd (c8)));
        c = _mm256_sub_pd (_mm256_set1_pd (c4), _mm256_mul_pd (r2, c));
        c = _mm256_sub_pd (_mm256_set1_pd (c2), _mm256_mul_pd (r2, c));
        return _mm256_sub_pd (_mm256_set1_pd (1.0), _mm256_mul_pd (r2, c));
    }

    // The coefficients as whole vectors in memory, read through a pointer the compiler cannot
    // see through: the fused multiply-adds then take them from memory as operands, where as
    // known constants each would be broadcast into a register of its own, every time (a vector
    // loop has too few registers to hold them all).
    alignas (32) constexpr double shortTerms[9][4] = { { s9, s9, s9, s9 }, { s7, s7, s7, s7 }, { s5, s5, s5, s5 },
                                                       { s3, s3, s3, s3 }, { c8, c8, c8, c8 }, { c6, c6, c6, c6 },
                                                       { c4, c4, c4, c4 }, { c2, c2, c2, c2 }, { 1.0, 1.0, 1.0, 1.0 } };

    __attribute__ ((target ("avx2,fma"))) inline __m256d shortSineFma (__m256d r, __m256d r2, const double (*terms)[4]) noexcept
    {
        __m256d s = _mm256_fnmadd_pd (r2, _mm256_load_pd (terms[0]), _mm256_load_pd (terms[1]));
        s = _mm256_fnmadd_pd (r2, s, _mm256_load_pd (terms[2]));
        s = _mm256_fnmadd_pd (r2, s, _mm256_load_pd (terms[3]));
        return _mm256_fnmadd_pd (_mm256_mul_pd (r, r2), s, r);
    }

    __attribute__ ((target ("avx2,fma"))) inline __m256d shortCosineFma (__m256d r2, const double (*terms)[4]) noexcept
    {
        __m256d c = _mm256_fnmadd_pd (r2, _mm256_load_pd (terms[4]), _mm256_load_pd (terms[5]));
        c = _mm256_fnmadd_pd (r2, c, _mm256_load_pd (terms[6]));
        c = _mm256_fnmadd_pd (r2, c, _mm256_load_pd (terms[7]));
        return _mm256_fnmadd_pd (r2, c, _mm256_load_pd (terms[8]));
    }
#endif
} // namespace

namespace sineRoads
{
#if ORVELLE_SINE_HAS_AVX_PATH
namespace
{
    template <bool checkLimit>
    __attribute__ ((target ("avx"))) inline int shortRoadAvxOf (const float* x, float* y, int numValues, double bound) noexcept
    {
        const __m256d toQuadrants = _mm256_set1_pd (twoOverPi);
        const __m256d p1 = _mm256_set1_pd (halfPi1), p2 = _mm256_set1_pd (halfPi2), p3 = _mm256_set1_pd (halfPi3);
        const __m256d lowerScale = _mm256_set1_pd (1.0 - bound), upperScale = _mm256_set1_pd (1.0 + bound);
        const __m128 floatSignBit = _mm_set1_ps (-0.0f);
        const __m128i oneBit = _mm_set1_epi32 (1), twoBit = _mm_set1_epi32 (2);
        int i = 0;

        for (; i + 4 <= numValues; i += 4)
        {
            // The long road's reduction, operation for operation: both roads share r.
            const __m256d v = _mm256_cvtps_pd (_mm_loadu_ps (x + i));
            const __m128i ki = _mm256_cvtpd_epi32 (_mm256_mul_pd (v, toQuadrants));
            const __m256d k = _mm256_cvtepi32_pd (ki);
            const __m256d r = _mm256_sub_pd (_mm256_sub_pd (_mm256_sub_pd (v, _mm256_mul_pd (k, p1)), _mm256_mul_pd (k, p2)),
                                             _mm256_mul_pd (k, p3));
            const __m256d r2 = _mm256_mul_pd (r, r);
            const __m128i odd = _mm_cmpeq_epi32 (_mm_and_si128 (ki, oneBit), oneBit);
            const int cosines = _mm_movemask_ps (_mm_castsi128_ps (odd));
            __m256d value;

            if (cosines == 0)
            {
                value = shortSineAvx (r, r2);
            }
            else if (cosines == 15)
            {
                value = shortCosineAvx (r2);
            }
            else
            {
                const __m256d takeCosine = widenedLanes (odd);
                value = _mm256_blendv_pd (shortSineAvx (r, r2), shortCosineAvx (r2), takeCosine);
            }

            bool sure;
            const __m128 rounded = roundIfSafeAvx<checkLimit> (value, v, lowerScale, upperScale, sure);

            if (sure)
            {
                // Quadrants 2 and 3 negate: rounding is symmetric, so the float's sign is flipped
                // instead of the double's.
                const __m128i high = _mm_cmpeq_epi32 (_mm_and_si128 (ki, twoBit), twoBit);
                _mm_storeu_ps (y + i, _mm_xor_ps (rounded, _mm_and_ps (_mm_castsi128_ps (high), floatSignBit)));
            }
            else
            {
                _mm_storeu_ps (y + i, referee (v));
            }
        }

        return i;
    }

    template <bool checkLimit>
    __attribute__ ((target ("avx2,fma"))) inline int shortRoadAvx2FmaOf (const float* x, float* y, int numValues, double bound) noexcept
    {
        const __m256d toQuadrants = _mm256_set1_pd (twoOverPi);
        const __m256d p1 = _mm256_set1_pd (halfPi1), p2 = _mm256_set1_pd (halfPi2), p3 = _mm256_set1_pd (halfPi3);
        const __m256d lowerScale = _mm256_set1_pd (1.0 - bound), upperScale = _mm256_set1_pd (1.0 + bound);
        const __m256d signBit = _mm256_set1_pd (-0.0);

        // Adding 1.5 * 2^52 rounds a double below 2^51 in size to an integer (to nearest, ties to
        // even, as the conversion to 32-bit integers does) and leaves that integer's low bits in
        // the low bits of the sum's significand.
        const __m256d roundingShift = _mm256_set1_pd (6755399441055744.0);
        const double (*terms)[4] = shortTerms;
        asm ("" : "+r"(terms));

        // The mixed groups' own copy of the pointer: otherwise the compiler loads the cosine's
        // terms into registers ahead of the mixed and the all-cosine groups alike, and the
        // all-cosine groups no longer take them as memory operands.
        const double (*mixedTerms)[4] = shortTerms;
        asm ("" : "+r"(mixedTerms));
        int i = 0;

        for (; i + 4 <= numValues; i += 4)
        {
            const __m256d v = _mm256_cvtps_pd (_mm_loadu_ps (x + i));
            const __m256d shifted = _mm256_add_pd (_mm256_mul_pd (v, toQuadrants), roundingShift);
            const __m256d k = _mm256_sub_pd (shifted, roundingShift);

            // k times the first two parts of pi / 2 is exact, and so is the first difference, so
            // fusing them changes nothing; k times the third part rounds, so it stays apart. r is
            // the long road's to the bit.
            const __m256d r = _mm256_sub_pd (_mm256_fnmadd_pd (k, p2, _mm256_fnmadd_pd (k, p1, v)), _mm256_mul_pd (k, p3));
            const __m256d r2 = _mm256_mul_pd (r, r);

            // The quadrant's low bit moved to the sign bit (the cosine's lanes), its second bit
            // likewise (the negated lanes).
            const __m256i bits = _mm256_castpd_si256 (shifted);
            const __m256d takeCosine = _mm256_castsi256_pd (_mm256_slli_epi64 (bits, 63));
            __m256d value;

            // Tested on the sign bits alone: no lane's set, or every lane's.
            if (_mm256_testz_pd (takeCosine, takeCosine) != 0)
                value = shortSineFma (r, r2, terms);
            else if (_mm256_testc_pd (takeCosine, signBit) != 0)
                value = shortCosineFma (r2, terms);
            else
                value = _mm256_blendv_pd (shortSineFma (r, r2, mixedTerms), shortCosineFma (r2, mixedTerms), takeCosine);

            value = _mm256_xor_pd (value, _mm256_and_pd (_mm256_castsi256_pd (_mm256_slli_epi64 (bits, 62)), signBit));

            bool sure;
            const __m128 rounded = roundIfSafeAvx<checkLimit> (value, v, lowerScale, upperScale, sure);
            _mm_storeu_ps (y + i, sure ? rounded : referee (v));
        }

        return i;
    }
} // namespace

__attribute__ ((target ("avx"))) int shortRoadAvx (const float* x, float* y, int numValues, double bound) noexcept
{
    return shortRoadAvxOf<true> (x, y, numValues, bound);
}

__attribute__ ((target ("avx2,fma"))) int shortRoadAvx2Fma (const float* x, float* y, int numValues, double bound) noexcept
{
    return shortRoadAvx2FmaOf<true> (x, y, numValues, bound);
}

__attribute__ ((target ("avx"))) int shortRoadAvxWithinLimit (const float* x, float* y, int numValues, double bound) noexcept
{
    return shortRoadAvxOf<false> (x, y, numValues, bound);
}

__attribute__ ((target ("avx2,fma"))) int shortRoadAvx2FmaWithinLimit (const float* x, float* y, int numValues, double bound) noexcept
{
    return shortRoadAvx2FmaOf<false> (x, y, numValues, bound);
}
#else
int shortRoadAvx (const float*, float*, int, double) noexcept
{
    return 0;
}

int shortRoadAvx2Fma (const float*, float*, int, double) noexcept
{
    return 0;
}

int shortRoadAvxWithinLimit (const float*, float*, int, double) noexcept
{
    return 0;
}

int shortRoadAvx2FmaWithinLimit (const float*, float*, int, double) noexcept
{
    return 0;
}
#endif

void longRoad (const float* x, float* y, int numValues) noexcept
{
    int i = 0;

#if ORVELLE_SINE_HAS_AVX_PATH
    if (cpuHasAvx)
        i = longRoadAvx (x, y, numValues);
#endif

    finishOnTheLongRoad (x, y, i, numValues);
}
} // namespace sineRoads

namespace
{
    using ShortRoad = int (*) (const float*, float*, int, double) noexcept;

    /** The short road the processor has (with FMA, else plain AVX) over the groups of four,
        the long road over the rest. */
    inline void sinOfFloatsBy ([[maybe_unused]] ShortRoad withFma, [[maybe_unused]] ShortRoad withAvx, const float* x, float* y,
                               int numValues) noexcept
    {
        int i = 0;

#if ORVELLE_SINE_HAS_AVX_PATH
        if (cpuHasAvx2AndFma)
            i = withFma (x, y, numValues, sineRoads::shortRoadBound);
        else if (cpuHasAvx)
            i = withAvx (x, y, numValues, sineRoads::shortRoadBound);
#endif

        finishOnTheLongRoad (x, y, i, numValues);
    }
} // namespace

void sinOfFloats (const float* x, float* y, int numValues) noexcept
{
    sinOfFloatsBy (sineRoads::shortRoadAvx2Fma, sineRoads::shortRoadAvx, x, y, numValues);
}

void sinOfFloatsWithinLimit (const float* x, float* y, int numValues) noexcept
{
    sinOfFloatsBy (sineRoads::shortRoadAvx2FmaWithinLimit, sineRoads::shortRoadAvxWithinLimit, x, y, numValues);
}
} // namespace brcdsp
