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
    constexpr double reductionLimit = 1048576.0;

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

#if ORVELLE_SINE_HAS_AVX_PATH
    // Known when the library loads, so that the audio thread only reads it.
    const bool cpuHasAvx = brcdsp::processorHasAvx();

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

    /** Four at a time in AVX double precision: lane by lane the very operations of the SSE2 and
        scalar forms (no fused multiply-adds), so the results are the same on every machine. */
    __attribute__ ((target ("avx"))) int sinOfFloatsAvx (const float* x, float* y, int numValues) noexcept
    {
        const __m256d toQuadrants = _mm256_set1_pd (twoOverPi);
        const __m256d p1 = _mm256_set1_pd (halfPi1), p2 = _mm256_set1_pd (halfPi2), p3 = _mm256_set1_pd (halfPi3);
        const __m256d signBit = _mm256_set1_pd (-0.0);
        const __m128i oneBit = _mm_set1_epi32 (1), twoBit = _mm_set1_epi32 (2);
        int i = 0;

        for (; i + 4 <= numValues; i += 4)
        {
            const __m256d v = _mm256_cvtps_pd (_mm_loadu_ps (x + i));
            const __m128i ki = _mm256_cvtpd_epi32 (_mm256_mul_pd (v, toQuadrants));
            const __m256d k = _mm256_cvtepi32_pd (ki);
            const __m256d r = _mm256_sub_pd (_mm256_sub_pd (_mm256_sub_pd (v, _mm256_mul_pd (k, p1)), _mm256_mul_pd (k, p2)),
                                             _mm256_mul_pd (k, p3));
            const __m256d r2 = _mm256_mul_pd (r, r);

            // The quadrant bits of the four 32-bit counts, widened to the 64-bit lanes.
            const __m128i odd = _mm_cmpeq_epi32 (_mm_and_si128 (ki, oneBit), oneBit);
            const __m128i high = _mm_cmpeq_epi32 (_mm_and_si128 (ki, twoBit), twoBit);
            const int cosines = _mm_movemask_ps (_mm_castsi128_ps (odd));

            // Consecutive phases of a voice mostly share a quadrant: the polynomial that no
            // lane takes is left out (each lane's value is the same either way).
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
                const __m256d takeCosine = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_castsi128_pd (_mm_unpacklo_epi32 (odd, odd))),
                                                                 _mm_castsi128_pd (_mm_unpackhi_epi32 (odd, odd)), 1);
                value = _mm256_blendv_pd (sineTermsAvx (r, r2), cosineTermsAvx (r2), takeCosine);
            }

            const __m256d negate = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_castsi128_pd (_mm_unpacklo_epi32 (high, high))),
                                                         _mm_castsi128_pd (_mm_unpackhi_epi32 (high, high)), 1);
            const __m256d signedValue = _mm256_xor_pd (value, _mm256_and_pd (negate, signBit));

            _mm_storeu_ps (y + i, _mm256_cvtpd_ps (signedValue));

            const __m256d magnitude = _mm256_andnot_pd (signBit, v);

            // Read from the loaded arguments: x may be y.
            if (_mm256_movemask_pd (_mm256_cmp_pd (magnitude, _mm256_set1_pd (reductionLimit), _CMP_GT_OQ)) != 0)
            {
                alignas (32) double arguments[4];
                _mm256_store_pd (arguments, v);

                for (int lane = 0; lane < 4; ++lane)
                    y[i + lane] = sinOfFloat ((float) arguments[lane]);
            }
        }

        return i;
    }
#endif
} // namespace

void sinOfFloats (const float* x, float* y, int numValues) noexcept
{
    int i = 0;

#if ORVELLE_SINE_HAS_AVX_PATH
    if (cpuHasAvx)
        i = sinOfFloatsAvx (x, y, numValues);
#endif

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
} // namespace brcdsp
