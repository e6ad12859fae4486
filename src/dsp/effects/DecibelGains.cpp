#include "dsp/effects/DecibelGains.h"

#include "dsp/ProcessorFeatures.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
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

float levelInDecibels (float sample, float quietBound) noexcept
{
    const float magnitude = std::abs (sample);
    return magnitude < quietBound ? 0.0f : 20.0f * std::log10 (magnitude < 0.0001f ? 0.0001f : magnitude);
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

/*  glibc's log10f: the exponent k taken off (one less for a mantissa below 1, so that the rest
    lies in [1, 2) or [0.5, 1)), logf of the rest, then (ivln10 logf + k log10_2lo) + k log10_2hi
    in floats. Its logf: a table of 16 (1/c, log c) by the top mantissa bits and a polynomial of
    degree 3 in double precision, with fused multiply-adds where its FMA build has them. */
constexpr std::uint32_t log10TwoLow = 0x355427dbu, log10TwoHigh = 0x3e9a2080u, inverseLnTen = 0x3ede5bd9u;
constexpr std::uint64_t lnTwo = 0x3fe62e42fefa39efULL;
constexpr std::uint64_t logPoly[3] { 0xbfd00ea348b88334ULL, 0x3fd5575b0be00b6aULL, 0xbfdffffef20a4123ULL };

// (1/c, log c) for each of the 16 intervals of the mantissa.
alignas (32) constexpr std::uint64_t logTable[32] {
    0x3ff661ec79f8f3beULL, 0xbfd57bf7808caadeULL, 0x3ff571ed4aaf883dULL, 0xbfd2bef0a7c06ddbULL,
    0x3ff49539f0f010b0ULL, 0xbfd01eae7f513a67ULL, 0x3ff3c995b0b80385ULL, 0xbfcb31d8a68224e9ULL,
    0x3ff30d190c8864a5ULL, 0xbfc6574f0ac07758ULL, 0x3ff25e227b0b8ea0ULL, 0xbfc1aa2bc79c8100ULL,
    0x3ff1bb4a4a1a343fULL, 0xbfba4e76ce8c0e5eULL, 0x3ff12358f08ae5baULL, 0xbfb1973c5a611cccULL,
    0x3ff0953f419900a7ULL, 0xbfa252f438e10c1eULL, 0x3ff0000000000000ULL, 0x0000000000000000ULL,
    0x3fee608cfd9a47acULL, 0x3faaa5aa5df25984ULL, 0x3feca4b31f026aa0ULL, 0x3fbc5e53aa362eb4ULL,
    0x3feb2036576afce6ULL, 0x3fc526e57720db08ULL, 0x3fe9c2d163a1aa2dULL, 0x3fcbc2860d224770ULL,
    0x3fe886e6037841edULL, 0x3fd1058bc8a07ee1ULL, 0x3fe767dcf5534862ULL, 0x3fd4043057b6ee09ULL,
};

float bitsToFloat (std::uint32_t bits) noexcept
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

/** Four samples at a time as far as whole vectors go (returns where it stopped); a vector with
    a loud magnitude that is not finite takes the scalar steps. */
__attribute__ ((target ("avx2,fma"))) int levelsInLanes (const float* samples, float quietBound, float* levels, int n) noexcept
{
    const __m128 signBit = _mm_set1_ps (-0.0f), bound = _mm_set1_ps (quietBound), floor = _mm_set1_ps (0.0001f);
    const __m128 largest = _mm_set1_ps (std::numeric_limits<float>::max()), twenty = _mm_set1_ps (20.0f);
    const __m128 twoLow = _mm_set1_ps (bitsToFloat (log10TwoLow)), twoHigh = _mm_set1_ps (bitsToFloat (log10TwoHigh));
    const __m128 invLnTen = _mm_set1_ps (bitsToFloat (inverseLnTen));
    const __m256d ln2 = _mm256_set1_pd (bitsToDouble (lnTwo)), minusOne = _mm256_set1_pd (-1.0);
    const __m256d a0 = _mm256_set1_pd (bitsToDouble (logPoly[0])), a1 = _mm256_set1_pd (bitsToDouble (logPoly[1]));
    const __m256d a2 = _mm256_set1_pd (bitsToDouble (logPoly[2]));
    const auto* table = reinterpret_cast<const double*> (logTable);
    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        const __m128 magnitude = _mm_andnot_ps (signBit, _mm_loadu_ps (samples + i));
        const __m128 quiet = _mm_cmplt_ps (magnitude, bound);

        if (_mm_movemask_ps (quiet) == 0xf)
        {
            _mm_storeu_ps (levels + i, _mm_setzero_ps());
            continue;
        }

        // Not quiet and not a finite number (NaN included): the vector goes the scalar way.
        if (_mm_movemask_ps (_mm_or_ps (quiet, _mm_cmple_ps (magnitude, largest))) != 0xf)
        {
            for (int k = i; k < i + 4; ++k)
                levels[k] = levelInDecibels (samples[k], quietBound);

            continue;
        }

        const __m128 held = _mm_blendv_ps (magnitude, floor, _mm_cmplt_ps (magnitude, floor));

        // log10f: the exponent k and the rest in [1, 2); below 1 the rest is taken in [0.5, 1)
        // and k + 1 is the whole part (the sign's bit of k tells which).
        const __m128i hx = _mm_castps_si128 (held);
        const __m128i k = _mm_sub_epi32 (_mm_srai_epi32 (hx, 23), _mm_set1_epi32 (127));
        const __m128i below = _mm_srli_epi32 (k, 31);
        const __m128i rest = _mm_or_si128 (_mm_and_si128 (hx, _mm_set1_epi32 (0x007fffff)),
                                           _mm_slli_epi32 (_mm_sub_epi32 (_mm_set1_epi32 (0x7f), below), 23));
        const __m128 y = _mm_cvtepi32_ps (_mm_add_epi32 (k, below));

        // logf of the rest.
        const __m128i ix = rest;
        const __m128i tmp = _mm_sub_epi32 (ix, _mm_set1_epi32 (0x3f330000));
        const __m128i index = _mm_and_si128 (_mm_srli_epi32 (tmp, 19), _mm_set1_epi32 (15));
        const __m128i kk = _mm_srai_epi32 (tmp, 23);
        const __m128i iz = _mm_sub_epi32 (ix, _mm_and_si128 (tmp, _mm_set1_epi32 ((int) 0xff800000u)));
        const __m128i pair = _mm_slli_epi32 (index, 1);
        const __m256d invc = _mm256_i32gather_pd (table, pair, 8);
        const __m256d logc = _mm256_i32gather_pd (table + 1, pair, 8);
        const __m256d z = _mm256_cvtps_pd (_mm_castsi128_ps (iz));
        const __m256d y0 = _mm256_fmadd_pd (_mm256_cvtepi32_pd (kk), ln2, logc);
        const __m256d r = _mm256_fmadd_pd (z, invc, minusOne);
        __m256d p = _mm256_fmadd_pd (r, a1, a2);
        const __m256d r2 = _mm256_mul_pd (r, r);
        const __m256d ry0 = _mm256_add_pd (r, y0);
        p = _mm256_fmadd_pd (r2, a0, p);
        __m128 logRest = _mm256_cvtpd_ps (_mm256_fmadd_pd (r2, p, ry0));
        logRest = _mm_andnot_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (ix, _mm_set1_epi32 (0x3f800000))), logRest);

        // The float steps, each product rounded before its sum (kept from fused multiply-adds).
        __m128 low = _mm_mul_ps (y, twoLow);
        __m128 scaled = _mm_mul_ps (logRest, invLnTen);
        __m128 high = _mm_mul_ps (y, twoHigh);
        __asm__ ("" : "+x" (low), "+x" (scaled), "+x" (high));
        const __m128 log10 = _mm_add_ps (_mm_add_ps (scaled, low), high);

        _mm_storeu_ps (levels + i, _mm_andnot_ps (quiet, _mm_mul_ps (twenty, log10)));
    }

    return i;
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

/** The level lanes against std::log10: magnitudes from 0.0001 to 10 by steps of 1/4096 of a
    decade, and their neighbours, either sign. */
bool lanesGiveTheLibrarysLogarithms() noexcept
{
    constexpr size_t count = 5 * 4096;
    std::vector<float> samples (4 * count), levels (4 * count);

    for (size_t k = 0; k < count; ++k)
    {
        const float v = std::pow (10.0f, -4.0f + (float) k / 4096.0f);
        samples[4 * k] = v;
        samples[4 * k + 1] = -std::nextafter (v, 0.0f);
        samples[4 * k + 2] = std::nextafter (v, 20.0f);
        samples[4 * k + 3] = -v;
    }

    const auto done = (size_t) levelsInLanes (samples.data(), 0.0f, levels.data(), (int) samples.size());

    for (size_t k = 0; k < done; ++k)
    {
        const float expected = levelInDecibels (samples[k], 0.0f);

        if (std::memcmp (&expected, &levels[k], sizeof (float)) != 0)
            return false;
    }

    return true;
}

// Known when the library loads, so that the audio thread only reads it.
const bool lanesAvailable = processorHasAvx2AndFma() && lanesGiveTheLibrarysPowers();
const bool levelLanesAvailable = processorHasAvx2AndFma() && lanesGiveTheLibrarysLogarithms();
#endif
} // namespace

bool decibelGainsRunInLanes() noexcept
{
#if ORVELLE_DECIBEL_GAINS_HAVE_LANES
    return lanesAvailable && levelLanesAvailable;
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
void levelsInDecibels (const float* samples, float quietBound, float* levels, int numSamples) noexcept
{
    int i = 0;

#if ORVELLE_DECIBEL_GAINS_HAVE_LANES
    if (levelLanesAvailable)
        i = levelsInLanes (samples, quietBound, levels, numSamples);
#endif

    for (; i < numSamples; ++i)
        levels[i] = levelInDecibels (samples[i], quietBound);
}
} // namespace brcdsp
