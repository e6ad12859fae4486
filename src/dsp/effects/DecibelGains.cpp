#include "dsp/effects/DecibelGains.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define ORVELLE_DECIBEL_GAINS_HAVE_LANES 1
#endif

namespace brcdsp
{
float gainOfDecibels (float value) noexcept
{
    return value == 0.0f ? 1.0f : value > -100.0f ? std::pow (10.0f, value / 20.0f) : 0.0f;
}

namespace
{
#if ORVELLE_DECIBEL_GAINS_HAVE_LANES
/*  glibc's powf (x, y) is exp2 (y log2 x) in double precision: log2 x by a table of 16 and a
    polynomial, then 2^t by a table of 32 and a polynomial of degree 3, fused multiply-adds where
    its FMA build has them. With x = 10 the logarithm is one double (log2TenAsPowf below, what its
    log2 steps give for 10), so each power is the exponential steps alone. The constants are the
    bits of its tables; the steps are its own, in its order, so each lane rounds as it does. */
constexpr std::uint64_t log2TenAsPowf = 0x400a934f0979b22dULL;
constexpr std::uint64_t exp2Shift = 0x42e8000000000000ULL; // 0x1.8p52 / 32
constexpr std::uint64_t exp2Poly[3] { 0x3fac6af84b912394ULL, 0x3fcebfce50fac4f3ULL, 0x3fe62e42ff0c52d6ULL };

// 2^(i/32) with i << 47 taken off its bits (the exponent is added back from the rounded t).
alignas (32) constexpr std::uint64_t exp2Table[32] {
    0x3ff0000000000000ULL, 0x3fefd9b0d3158574ULL, 0x3fefb5586cf9890fULL, 0x3fef9301d0125b51ULL,
    0x3fef72b83c7d517bULL, 0x3fef54873168b9aaULL, 0x3fef387a6e756238ULL, 0x3fef1e9df51fdee1ULL,
    0x3fef06fe0a31b715ULL, 0x3feef1a7373aa9cbULL, 0x3feedea64c123422ULL, 0x3feece086061892dULL,
    0x3feebfdad5362a27ULL, 0x3feeb42b569d4f82ULL, 0x3feeab07dd485429ULL, 0x3feea47eb03a5585ULL,
    0x3feea09e667f3bcdULL, 0x3fee9f75e8ec5f74ULL, 0x3feea11473eb0187ULL, 0x3feea589994cce13ULL,
    0x3feeace5422aa0dbULL, 0x3feeb737b0cdc5e5ULL, 0x3feec49182a3f090ULL, 0x3feed503b23e255dULL,
    0x3feee89f995ad3adULL, 0x3feeff76f2fb5e47ULL, 0x3fef199bdd85529cULL, 0x3fef3720dcef9069ULL,
    0x3fef5818dcfba487ULL, 0x3fef7c97337b9b5fULL, 0x3fefa4afa2a490daULL, 0x3fefd0765b6e4540ULL,
};

double bitsToDouble (std::uint64_t bits) noexcept
{
    double d;
    std::memcpy (&d, &bits, sizeof d);
    return d;
}

/** Four values whose lanes all lie in [-100, 0] (checked by the caller); any other lane takes
    std::pow on its own. */
__attribute__ ((target ("avx2,fma"))) int gainsInLanes (const float* values, float* gains, int n) noexcept
{
    const __m128 zero = _mm_setzero_ps(), floor = _mm_set1_ps (-100.0f), twenty = _mm_set1_ps (20.0f);
    const __m256d log2Ten = _mm256_set1_pd (bitsToDouble (log2TenAsPowf));
    const __m256d shift = _mm256_set1_pd (bitsToDouble (exp2Shift));
    const __m256d c0 = _mm256_set1_pd (bitsToDouble (exp2Poly[0]));
    const __m256d c1 = _mm256_set1_pd (bitsToDouble (exp2Poly[1]));
    const __m256d c2 = _mm256_set1_pd (bitsToDouble (exp2Poly[2]));
    const __m256d one = _mm256_set1_pd (1.0);
    const __m256i tableIndex = _mm256_set1_epi64x (31);
    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_loadu_ps (values + i);
        const __m128 isZero = _mm_cmpeq_ps (v, zero);
        const __m128 isFloor = _mm_cmple_ps (v, floor);
        const __m128 isPower = _mm_and_ps (_mm_cmplt_ps (v, zero), _mm_cmpgt_ps (v, floor));

        if (_mm_movemask_ps (_mm_or_ps (_mm_or_ps (isZero, isFloor), isPower)) != 0xf)
        {
            for (int k = i; k < i + 4; ++k)
                gains[k] = gainOfDecibels (values[k]);

            continue;
        }

        __m256d t = _mm256_mul_pd (_mm256_cvtps_pd (_mm_div_ps (v, twenty)), log2Ten);
        // The product is rounded before the shift is added (the library's two steps): kept
        // out of reach of a fused multiply-add.
        __asm__ ("" : "+x" (t));

        __m256d k = _mm256_add_pd (t, shift);
        const __m256i ki = _mm256_castpd_si256 (k);
        k = _mm256_sub_pd (k, shift);
        const __m256d r = _mm256_sub_pd (t, k);
        const __m256i entry = _mm256_i64gather_epi64 (reinterpret_cast<const long long*> (exp2Table),
                                                      _mm256_and_si256 (ki, tableIndex), 8);
        const __m256d s = _mm256_castsi256_pd (_mm256_add_epi64 (entry, _mm256_slli_epi64 (ki, 47)));

        const __m256d z = _mm256_fmadd_pd (r, c0, c1);
        const __m256d r2 = _mm256_mul_pd (r, r);
        __m256d y = _mm256_fmadd_pd (r, c2, one);
        y = _mm256_fmadd_pd (z, r2, y);
        y = _mm256_mul_pd (y, s);

        const __m128 power = _mm256_cvtpd_ps (y);
        const __m128 g = _mm_or_ps (_mm_and_ps (isPower, power), _mm_and_ps (isZero, _mm_set1_ps (1.0f)));
        _mm_storeu_ps (gains + i, g);
    }

    return i;
}

bool hasAvx2AndFma() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0 && __builtin_cpu_supports ("fma") != 0;
}

/** The lanes against std::pow over the curve's range: every 1/64 dB from -100 to 0 and the
    neighbouring floats of each, so that a C library whose steps differ turns the lanes off. */
bool lanesGiveTheLibrarysPowers() noexcept
{
    constexpr size_t count = 6400;
    std::vector<float> values (3 * count), gains (3 * count);

    for (size_t k = 0; k < count; ++k)
    {
        const float v = -100.0f + (float) k / 64.0f;
        values[3 * k] = v;
        values[3 * k + 1] = std::nextafter (v, 0.0f);
        values[3 * k + 2] = std::nextafter (v, -200.0f);
    }

    const auto done = (size_t) gainsInLanes (values.data(), gains.data(), (int) values.size());

    for (size_t k = 0; k < done; ++k)
    {
        const float expected = gainOfDecibels (values[k]);

        if (std::memcmp (&expected, &gains[k], sizeof (float)) != 0)
            return false;
    }

    return true;
}

// Known when the library loads, so that the audio thread only reads it.
const bool lanesAvailable = hasAvx2AndFma() && lanesGiveTheLibrarysPowers();
#endif
} // namespace

bool decibelGainsRunInLanes() noexcept
{
#if ORVELLE_DECIBEL_GAINS_HAVE_LANES
    return lanesAvailable;
#else
    return false;
#endif
}

void gainsOfDecibels (const float* values, float* gains, int numValues) noexcept
{
    int i = 0;

#if ORVELLE_DECIBEL_GAINS_HAVE_LANES
    if (lanesAvailable)
        i = gainsInLanes (values, gains, numValues);
#endif

    for (; i < numValues; ++i)
        gains[i] = gainOfDecibels (values[i]);
}
} // namespace brcdsp
