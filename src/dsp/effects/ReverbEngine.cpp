#include "dsp/effects/ReverbEngine.h"

#include "dsp/FourByFour.h"
#include "dsp/effects/CosineLanes.h"
#include "dsp/ProcessorFeatures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <type_traits>

#if (defined(__SSE2__) || defined(_M_X64)) && ! defined(BRCDSP_REVERB_SCALAR)
 #include <emmintrin.h>
 #define BRCDSP_REVERB_SSE2 1
 #if defined(__GNUC__) && defined(__x86_64__)
  #include <immintrin.h>
  #define BRCDSP_REVERB_AVX 1
 #endif
#endif

namespace brcdsp
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double ln2 = 0.69314718055994530942;
const double shapeBandwidth = std::sinh (ln2 / 2.0 * 1.8999686269529916); // about 0.70711

int nextPowerOfTwo (int n)
{
    int size = 1;
    while (size < n)
        size <<= 1;
    return size;
}

double clampFrequency (double f) noexcept
{
    if (! std::isfinite (f))
        return 1.0e-6;
    return std::max (1.0e-6, std::min (0.499, f));
}

/** An unbiased index in 0 .. count - 1 by rejection, the same on every standard library. */
std::uint32_t uniformIndex (std::mt19937& generator, std::uint32_t count) noexcept
{
    const std::uint64_t range = 4294967296ull;
    const std::uint64_t limit = range - range % count;

    for (;;)
    {
        const std::uint64_t v = generator();
        if (v < limit)
            return (std::uint32_t) (v % count);
    }
}

// The loop's fixed ratios 2^(e), e = +-1/16, +-3/16, +-5/16, +-7/16.
const double loopExponents[8] { 1.0 / 16, -1.0 / 16, 3.0 / 16, -3.0 / 16, 5.0 / 16, -5.0 / 16, 7.0 / 16, -7.0 / 16 };

// Barycentric constants of the 8-point Lagrange read: 1 / prod over j != i of (i - j).
struct LagrangeConstants
{
    double w[8];

    LagrangeConstants()
    {
        for (int i = 0; i < 8; ++i)
        {
            double product = 1.0;
            for (int j = 0; j < 8; ++j)
                if (j != i)
                    product *= (double) (i - j);
            w[i] = 1.0 / product;
        }
    }
};

const LagrangeConstants lagrange;

struct Limits
{
    double low, high, fallback;
};

/** floor (x) as an int, by truncation for the non-negative values the loop's delays are. */
inline int wholeSamples (double x) noexcept { return x >= 0.0 ? (int) x : (int) std::floor (x); }

/** x - floor (x), the floor by truncation for the positive phases below 2^52 the detune moves through. */
inline double fractionOf (double x) noexcept { return x > 0.0 && x < 4.0e15 ? x - (double) (long long) x : x - std::floor (x); }

double clampTo (double v, const Limits& l) noexcept
{
    return std::isfinite (v) ? std::max (l.low, std::min (l.high, v)) : l.fallback;
}

//==============================================================================
// Eight channels side by side. Every operation is the scalar one lane by lane, in the same order,
// so the vector loop gives the scalar loop's samples to the bit. Adding -0 leaves every value
// (a zero's sign included) as it is, so a lane that receives nothing gets -0 added.
#ifdef BRCDSP_REVERB_SSE2
struct V8
{
    __m128 lo, hi;
};

inline V8 load8 (const float* p) noexcept { return { _mm_loadu_ps (p), _mm_loadu_ps (p + 4) }; }
inline void store8 (float* p, V8 v) noexcept
{
    _mm_storeu_ps (p, v.lo);
    _mm_storeu_ps (p + 4, v.hi);
}
inline V8 operator+ (V8 a, V8 b) noexcept { return { _mm_add_ps (a.lo, b.lo), _mm_add_ps (a.hi, b.hi) }; }
inline V8 operator- (V8 a, V8 b) noexcept { return { _mm_sub_ps (a.lo, b.lo), _mm_sub_ps (a.hi, b.hi) }; }
inline V8 operator* (V8 a, float k) noexcept
{
    const __m128 kk = _mm_set1_ps (k);
    return { _mm_mul_ps (a.lo, kk), _mm_mul_ps (a.hi, kk) };
}
inline V8 operator* (V8 a, V8 b) noexcept { return { _mm_mul_ps (a.lo, b.lo), _mm_mul_ps (a.hi, b.hi) }; }

/** The butterflies of one four-lane half: a - b formed as a + (-b), which is the same number. */
inline __m128 hadamard4 (__m128 x) noexcept
{
    const __m128 odd = _mm_castsi128_ps (_mm_setr_epi32 (0, (int) 0x80000000, 0, (int) 0x80000000));
    const __m128 high = _mm_castsi128_ps (_mm_setr_epi32 (0, 0, (int) 0x80000000, (int) 0x80000000));
    x = _mm_add_ps (_mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 2, 0, 0)), _mm_xor_ps (_mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 1, 1)), odd));
    return _mm_add_ps (_mm_movelh_ps (x, x), _mm_xor_ps (_mm_movehl_ps (x, x), high));
}

inline V8 hadamard (V8 v) noexcept
{
    const __m128 lo = hadamard4 (v.lo), hi = hadamard4 (v.hi);
    return { _mm_add_ps (lo, hi), _mm_sub_ps (lo, hi) };
}

/** out[(j + 3) & 7] = v[j]. */
inline V8 rotateUp3 (V8 v) noexcept
{
    const __m128 a = _mm_shuffle_ps (v.hi, v.lo, _MM_SHUFFLE (0, 0, 3, 3));
    const __m128 b = _mm_shuffle_ps (v.lo, v.hi, _MM_SHUFFLE (0, 0, 3, 3));
    return { _mm_shuffle_ps (v.hi, a, _MM_SHUFFLE (2, 0, 2, 1)), _mm_shuffle_ps (v.lo, b, _MM_SHUFFLE (2, 0, 2, 1)) };
}

inline float lane (V8 v, int c) noexcept
{
    alignas (16) float t[8];
    _mm_store_ps (t, v.lo);
    _mm_store_ps (t + 4, v.hi);
    return t[c];
}

inline V8 make8 (float a, float b, float c, float d, float e, float f, float g, float h) noexcept
{
    return { _mm_setr_ps (a, b, c, d), _mm_setr_ps (e, f, g, h) };
}
#else
struct V8
{
    float v[8];
};

inline V8 load8 (const float* p) noexcept
{
    V8 r;
    std::memcpy (r.v, p, sizeof (r.v));
    return r;
}
inline void store8 (float* p, V8 v) noexcept { std::memcpy (p, v.v, sizeof (v.v)); }
template <typename Op>
inline V8 each (V8 a, V8 b, Op op) noexcept
{
    for (int c = 0; c < 8; ++c)
        a.v[c] = op (a.v[c], b.v[c]);
    return a;
}
inline V8 operator+ (V8 a, V8 b) noexcept { return each (a, b, [] (float x, float y) { return x + y; }); }
inline V8 operator- (V8 a, V8 b) noexcept { return each (a, b, [] (float x, float y) { return x - y; }); }
inline V8 operator* (V8 a, V8 b) noexcept { return each (a, b, [] (float x, float y) { return x * y; }); }
inline V8 operator* (V8 a, float k) noexcept
{
    for (auto& x : a.v)
        x *= k;
    return a;
}
inline V8 hadamard (V8 v) noexcept
{
    ReverbEngine::hadamard8 (v.v);
    return v;
}
inline V8 rotateUp3 (V8 v) noexcept
{
    V8 r;
    for (int j = 0; j < 8; ++j)
        r.v[(j + 3) & 7] = v.v[j];
    return r;
}
inline float lane (V8 v, int c) noexcept { return v.v[c]; }
inline V8 make8 (float a, float b, float c, float d, float e, float f, float g, float h) noexcept { return { { a, b, c, d, e, f, g, h } }; }
#endif

inline V8 splat8 (float x) noexcept { return make8 (x, x, x, x, x, x, x, x); }

#define BRCDSP_LANES_INLINE __attribute__ ((always_inline)) inline

/** The lane operations the staged loop is written with, for the eight channels in two SSE2
    vectors (V8) and, where the processor has AVX, in one AVX vector (W8). */
struct NarrowLanes
{
    using V = V8;
    static V load (const float* p) noexcept { return load8 (p); }
    static void store (float* p, V v) noexcept { store8 (p, v); }
    static V splat (float x) noexcept { return splat8 (x); }
    static V make (float a, float b, float c, float d, float e, float f, float g, float h) noexcept { return make8 (a, b, c, d, e, f, g, h); }

    /** a and b in lanes i and i + 1, -0 in the others. */
    template <int i>
    static V pairAt (float a, float b) noexcept
    {
        alignas (16) float v[8] { -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f };
        v[i] = a;
        v[i + 1] = b;
        return make8 (v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    }

    /** The spread of a stereo sample: l, r, then l cos + r sin and r cos - l sin for each angle. */
    static V spread (float l, float r, float c1, float s1, float c2, float s2, float c3, float s3) noexcept
    {
        return make8 (l, r, l * c1 + r * s1, r * c1 - l * s1, l * c2 + r * s2, r * c2 - l * s2, l * c3 + r * s3, r * c3 - l * s3);
    }

    /** l with a, b and c in lanes 0 .. 2. */
    static V firstThree (V l, float a, float b, float c) noexcept { return make8 (a, b, c, lane (l, 3), lane (l, 4), lane (l, 5), lane (l, 6), lane (l, 7)); }
};

#ifdef BRCDSP_REVERB_AVX
// Eight lanes in GCC's generic vectors: compiled inside a function for AVX they are one AVX
// register and one instruction an operation; each lane's operation is the scalar one, as with V8.
// Nothing here names an AVX instruction, so these inline into the AVX-only loop alone.
 // (The staged loop passes them by value in its functions, all of them inlined into the AVX
 // loop; the note on the ABI of such passing outside it does not apply.)
 #pragma GCC diagnostic ignored "-Wpsabi"
typedef float Floats8 __attribute__ ((vector_size (32)));
typedef int Ints8 __attribute__ ((vector_size (32)));

struct W8
{
    Floats8 v;
};

BRCDSP_LANES_INLINE W8 operator+ (W8 a, W8 b) noexcept { return { a.v + b.v }; }
BRCDSP_LANES_INLINE W8 operator- (W8 a, W8 b) noexcept { return { a.v - b.v }; }
BRCDSP_LANES_INLINE W8 operator* (W8 a, W8 b) noexcept { return { a.v * b.v }; }
BRCDSP_LANES_INLINE W8 operator* (W8 a, float k) noexcept { return { a.v * (Floats8 { k, k, k, k, k, k, k, k }) }; }

/** x with the sign of each lane whose mask bit is set turned: -x exactly, as the xor of V8's. */
BRCDSP_LANES_INLINE Floats8 turnSigns (Floats8 x, Ints8 mask) noexcept { return (Floats8) ((Ints8) x ^ mask); }

// The halves of eight lanes as four-lane SSE vectors and back (one lane-crossing move each way,
// where a shuffle across all eight lanes would take the processor's slower permutes).
typedef float Floats4 __attribute__ ((vector_size (16)));
BRCDSP_LANES_INLINE Floats4 lowHalf (Floats8 x) noexcept
{
    Floats4 h;
    std::memcpy (&h, &x, sizeof (h));
    return h;
}
BRCDSP_LANES_INLINE Floats4 highHalf (Floats8 x) noexcept
{
    Floats4 h;
    std::memcpy (&h, reinterpret_cast<const char*> (&x) + sizeof (h), sizeof (h));
    return h;
}
BRCDSP_LANES_INLINE Floats8 join (Floats4 low, Floats4 high) noexcept { return __builtin_shufflevector (low, high, 0, 1, 2, 3, 4, 5, 6, 7); }

/** The butterflies of hadamard8 in its order, a - b formed as a + (-b) like V8's. */
BRCDSP_LANES_INLINE W8 hadamard (W8 w) noexcept
{
    constexpr int s = (int) 0x80000000;
    Floats8 x = w.v;
    x = __builtin_shuffle (x, Ints8 { 0, 0, 2, 2, 4, 4, 6, 6 }) + turnSigns (__builtin_shuffle (x, Ints8 { 1, 1, 3, 3, 5, 5, 7, 7 }), Ints8 { 0, s, 0, s, 0, s, 0, s });
    x = __builtin_shuffle (x, Ints8 { 0, 1, 0, 1, 4, 5, 4, 5 }) + turnSigns (__builtin_shuffle (x, Ints8 { 2, 3, 2, 3, 6, 7, 6, 7 }), Ints8 { 0, 0, s, s, 0, 0, s, s });
    const Floats4 low = lowHalf (x), high = highHalf (x);
    return { join (low + high, low - high) };
}

/** out[(j + 3) & 7] = v[j]. */
BRCDSP_LANES_INLINE W8 rotateUp3 (W8 w) noexcept
{
    const Floats4 low = lowHalf (w.v), high = highHalf (w.v);
    return { join (__builtin_shufflevector (high, low, 1, 2, 3, 4), __builtin_shufflevector (low, high, 1, 2, 3, 4)) };
}
BRCDSP_LANES_INLINE float lane (W8 w, int c) noexcept { return w.v[c]; }

/** Channels 4 and 5 of a row in lanes 0 and 1 of an SSE vector (the other lanes carry along). */
BRCDSP_LANES_INLINE __m128 pairOf45 (W8 w) noexcept { return (__m128) highHalf (w.v); }
/** Channels 3 and 4 of a row in lanes 0 and 1 of an SSE vector. */
BRCDSP_LANES_INLINE __m128 pairOf34 (W8 w) noexcept { return (__m128) __builtin_shufflevector (lowHalf (w.v), highHalf (w.v), 3, 4, 4, 4); }

/** The lanes of pairAt<5> (k p[0], k p[1]) and pairAt<2> (k p[1], k p[0]) from the pair p in
    lanes 0 and 1 (one product of the pair and a shuffle with the -0 lanes instead of inserts). */
BRCDSP_LANES_INLINE W8 scaledPairAt5 (__m128 p, float k) noexcept
{
    const Floats4 q = (Floats4) p * (Floats4) _mm_set1_ps (k), negativeZeros { -0.0f, -0.0f, -0.0f, -0.0f };
    return { join (negativeZeros, __builtin_shufflevector (negativeZeros, q, 0, 4, 5, 3)) };
}
BRCDSP_LANES_INLINE W8 scaledSwappedPairAt2 (__m128 p, float k) noexcept
{
    const Floats4 q = (Floats4) p * (Floats4) _mm_set1_ps (k), negativeZeros { -0.0f, -0.0f, -0.0f, -0.0f };
    return { join (__builtin_shufflevector (negativeZeros, q, 0, 1, 5, 4), negativeZeros) };
}

struct WideLanes
{
    using V = W8;
    static BRCDSP_LANES_INLINE V load (const float* p) noexcept
    {
        V w;
        std::memcpy (&w.v, p, sizeof (w.v));
        return w;
    }
    static BRCDSP_LANES_INLINE void store (float* p, V w) noexcept { std::memcpy (p, &w.v, sizeof (w.v)); }
    // A four-lane broadcast in both halves: GCC builds a shuffle of the first lane, or the lanes
    // written out, as eight inserts here.
    static BRCDSP_LANES_INLINE V splat (float x) noexcept
    {
        const Floats4 half = (Floats4) _mm_set1_ps (x);
        return { join (half, half) };
    }
    static BRCDSP_LANES_INLINE V make (float a, float b, float c, float d, float e, float f, float g, float h) noexcept
    {
        return { Floats8 { a, b, c, d, e, f, g, h } };
    }

    template <int i>
    static BRCDSP_LANES_INLINE V pairAt (float a, float b) noexcept
    {
        V w { Floats8 { -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f } };
        w.v[i] = a;
        w.v[i + 1] = b;
        return w;
    }

    /** NarrowLanes::spread lane by lane: r cos - l sin as r cos + l (-sin), the same number. */
    static BRCDSP_LANES_INLINE V spread (float l, float r, float c1, float s1, float c2, float s2, float c3, float s3) noexcept
    {
        const Floats8 pairs { l, r, l, r, l, r, l, r };
        const Floats8 mixed = pairs * Floats8 { 1, 1, c1, c1, c2, c2, c3, c3 }
                              + __builtin_shuffle (pairs, Ints8 { 1, 0, 1, 0, 1, 0, 1, 0 }) * Floats8 { 0, 0, s1, -s1, s2, -s2, s3, -s3 };
        return { __builtin_shuffle (pairs, mixed, Ints8 { 0, 1, 10, 11, 12, 13, 14, 15 }) };
    }

    static BRCDSP_LANES_INLINE V firstThree (V l, float a, float b, float c) noexcept
    {
        l.v[0] = a;
        l.v[1] = b;
        l.v[2] = c;
        return l;
    }
};
#endif

/** One biquad on every channel (shared coefficients; state [x1, x2, y1, y2]), the scalar
    Biquad::process's operations in its order. */
template <typename Lanes>
struct ShelfRow
{
    using V = typename Lanes::V;
    V b0, b1, b2, a1, a2, x1, x2, y1, y2;

    BRCDSP_LANES_INLINE ShelfRow (const ReverbEngine::Biquad& q, const float (&state)[4][8]) noexcept
        : b0 (Lanes::splat (q.b0)), b1 (Lanes::splat (q.b1)), b2 (Lanes::splat (q.b2)), a1 (Lanes::splat (q.a1)),
          a2 (Lanes::splat (q.a2)), x1 (Lanes::load (state[0])), x2 (Lanes::load (state[1])), y1 (Lanes::load (state[2])),
          y2 (Lanes::load (state[3]))
    {
    }

    BRCDSP_LANES_INLINE V process (V x) noexcept
    {
        const V y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    BRCDSP_LANES_INLINE void save (float (&state)[4][8]) const noexcept
    {
        Lanes::store (state[0], x1);
        Lanes::store (state[1], x2);
        Lanes::store (state[2], y1);
        Lanes::store (state[3], y2);
    }
};

/** Two biquads side by side (lanes 0 and 1 of a vector), each lane with Biquad::process's
    operations in its order; the loop keeps them over a block and gives their memories back. */
#ifdef BRCDSP_REVERB_SSE2
struct BiquadPair
{
    __m128 b0, b1, b2, a1, a2, x1, x2, y1, y2;

    BiquadPair (const ReverbEngine::Biquad& l, const ReverbEngine::Biquad& r) noexcept
        : b0 (_mm_setr_ps (l.b0, r.b0, 0, 0)), b1 (_mm_setr_ps (l.b1, r.b1, 0, 0)), b2 (_mm_setr_ps (l.b2, r.b2, 0, 0)),
          a1 (_mm_setr_ps (l.a1, r.a1, 0, 0)), a2 (_mm_setr_ps (l.a2, r.a2, 0, 0)), x1 (_mm_setr_ps (l.x1, r.x1, 0, 0)),
          x2 (_mm_setr_ps (l.x2, r.x2, 0, 0)), y1 (_mm_setr_ps (l.y1, r.y1, 0, 0)), y2 (_mm_setr_ps (l.y2, r.y2, 0, 0))
    {
    }

    /** Lanes 0 and 1 of x through the two filters; the other lanes carry along unused. */
    __m128 process (__m128 x) noexcept
    {
        const __m128 y = _mm_sub_ps (_mm_sub_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (b0, x), _mm_mul_ps (b1, x1)), _mm_mul_ps (b2, x2)),
                                                 _mm_mul_ps (a1, y1)),
                                     _mm_mul_ps (a2, y2));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void save (ReverbEngine::Biquad& l, ReverbEngine::Biquad& r) const noexcept
    {
        alignas (16) float v[4][4];
        _mm_store_ps (v[0], x1);
        _mm_store_ps (v[1], x2);
        _mm_store_ps (v[2], y1);
        _mm_store_ps (v[3], y2);
        l.x1 = v[0][0]; l.x2 = v[1][0]; l.y1 = v[2][0]; l.y2 = v[3][0];
        r.x1 = v[0][1]; r.x2 = v[1][1]; r.y1 = v[2][1]; r.y2 = v[3][1];
    }
};

using Pair = __m128;
inline Pair pairOf (float a, float b) noexcept { return _mm_setr_ps (a, b, 0, 0); }
inline float first (Pair p) noexcept { return _mm_cvtss_f32 (p); }
inline float second (Pair p) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (p, p, _MM_SHUFFLE (1, 1, 1, 1))); }
/** Channels 4 and 5 of a row in lanes 0 and 1. */
inline Pair pairOf45 (V8 v) noexcept { return v.hi; }
/** Channels 3 and 4 of a row in lanes 0 and 1. */
inline Pair pairOf34 (V8 v) noexcept
{
    const __m128 t = _mm_shuffle_ps (v.lo, v.hi, _MM_SHUFFLE (0, 0, 3, 3));
    return _mm_shuffle_ps (t, t, _MM_SHUFFLE (2, 2, 2, 0));
}
#else
struct Pair
{
    float a, b;
};
inline Pair pairOf (float a, float b) noexcept { return { a, b }; }
inline float first (Pair p) noexcept { return p.a; }
inline float second (Pair p) noexcept { return p.b; }
inline Pair pairOf45 (V8 v) noexcept { return { v.v[4], v.v[5] }; }
inline Pair pairOf34 (V8 v) noexcept { return { v.v[3], v.v[4] }; }

struct BiquadPair
{
    ReverbEngine::Biquad l, r;

    BiquadPair (const ReverbEngine::Biquad& left, const ReverbEngine::Biquad& right) noexcept : l (left), r (right) {}
    Pair process (Pair x) noexcept { return { l.process (x.a), r.process (x.b) }; }

    void save (ReverbEngine::Biquad& left, ReverbEngine::Biquad& right) const noexcept
    {
        left = l;
        right = r;
    }
};
#endif
} // namespace

//==============================================================================
void ReverbEngine::designBiquad (Biquad& filter, FilterType type, double f, double inv2Q, double shelfA) noexcept
{
    f = clampFrequency (f);
    const double w0 = 2.0 * pi * f;
    const double cw = std::cos (w0), sw = std::sin (w0);
    const double alpha = sw * inv2Q;
    const double A = shelfA;
    const double twoSqrtAAlpha = 2.0 * std::sqrt (A) * alpha;
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;

    switch (type)
    {
        case FilterType::lowPass:
            b0 = (1.0 - cw) / 2.0; b1 = 1.0 - cw; b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * cw; a2 = 1.0 - alpha;
            break;
        case FilterType::highPass:
            b0 = (1.0 + cw) / 2.0; b1 = -(1.0 + cw); b2 = b0;
            a0 = 1.0 + alpha; a1 = -2.0 * cw; a2 = 1.0 - alpha;
            break;
        case FilterType::lowShelf:
            b0 = A * ((A + 1) - (A - 1) * cw + twoSqrtAAlpha);
            b1 = 2 * A * ((A - 1) - (A + 1) * cw);
            b2 = A * ((A + 1) - (A - 1) * cw - twoSqrtAAlpha);
            a0 = (A + 1) + (A - 1) * cw + twoSqrtAAlpha;
            a1 = -2 * ((A - 1) + (A + 1) * cw);
            a2 = (A + 1) + (A - 1) * cw - twoSqrtAAlpha;
            break;
        case FilterType::highShelf:
            b0 = A * ((A + 1) + (A - 1) * cw + twoSqrtAAlpha);
            b1 = -2 * A * ((A - 1) + (A + 1) * cw);
            b2 = A * ((A + 1) + (A - 1) * cw - twoSqrtAAlpha);
            a0 = (A + 1) - (A - 1) * cw + twoSqrtAAlpha;
            a1 = 2 * ((A - 1) - (A + 1) * cw);
            a2 = (A + 1) - (A - 1) * cw - twoSqrtAAlpha;
            break;
    }

    filter.b0 = (float) (b0 / a0);
    filter.b1 = (float) (b1 / a0);
    filter.b2 = (float) (b2 / a0);
    filter.a1 = (float) (a1 / a0);
    filter.a2 = (float) (a2 / a0);
}

void ReverbEngine::hadamard8 (float* v) noexcept
{
    for (int h = 1; h < 8; h <<= 1)
        for (int i = 0; i < 8; i += 2 * h)
            for (int j = i; j < i + h; ++j)
            {
                const float a = v[j], b = v[j + h];
                v[j] = a + b;
                v[j + h] = a - b;
            }
}

void ReverbEngine::householder8 (float* v) noexcept
{
    float sum = 0;
    for (int j = 0; j < 8; ++j)
        sum += v[j];
    sum *= 0.25f;
    for (int j = 0; j < 8; ++j)
        v[j] -= sum;
}

std::array<int, 8> ReverbEngine::drawDelays (std::uint32_t seed, double span) noexcept
{
    std::mt19937 generator (seed);
    std::array<int, 8> d {};

    for (std::uint32_t i = 0; i < 8; ++i)
    {
        const double u = (double) generator() * (1.0 / 4294967296.0);
        d[i] = (int) std::floor (span * (u + (double) i) / 8.0);
        std::swap (d[i], d[uniformIndex (generator, i + 1)]);
    }

    return d;
}

//==============================================================================
void ReverbEngine::MultiDelay::size (int newStride)
{
    stride = std::max (1, newStride);
    const int positions = nextPowerOfTwo (stride + guard);
    span = positions + guard + padding;
    ring.assign ((size_t) span * 8, 0.0f);
    mask = positions - 1;
    write = 0;
}

void ReverbEngine::MultiDelay::clear() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    write = 0;
}

// Inlined into process: three reads a sample (six through a crossfade).
__attribute__ ((always_inline)) inline float ReverbEngine::MultiDelay::readFractional (int c, double delay) const noexcept
{
    // Eight points centred on the delay (points 3 and 4 around it) wherever the ring allows, so
    // that the read has exactly the asked delay.
    const int whole = wholeSamples (delay);
    const int first = std::max (0, std::min (stride - 8, whole - 3));
    const double x = delay - (double) first;

    double left[8], right[8];
    left[0] = 1.0;
    for (int i = 1; i < 8; ++i)
        left[i] = left[i - 1] * (x - (double) (i - 1));
    right[7] = 1.0;
    for (int i = 6; i >= 0; --i)
        right[i] = right[i + 1] * (x - (double) (i + 1));

    float points[8];
    readPoints (c, first, points);

    double sum = 0.0;
    for (int i = 0; i < 8; ++i)
        sum += lagrange.w[i] * left[i] * right[i] * (double) points[i];

    return (float) sum;
}

// The points at delays first .. first + 7 of channel c: one index and strided loads unless the
// eight positions wrap round the ring's end.
__attribute__ ((always_inline)) inline void ReverbEngine::MultiDelay::readPoints (int c, int first, float* points) const noexcept
{
    // Positions top - 7 .. top, one run (the copy after the last position serves a wrap).
    const float* q = channel (c) + ((write - first - 7) & mask);
    for (int i = 0; i < 8; ++i)
        points[i] = q[7 - i];
}

__attribute__ ((always_inline)) inline void ReverbEngine::MultiDelay::writeRow (const float* row) noexcept
{
    write = (write + 1) & mask;

    for (int c = 0; c < 8; ++c)
        channel (c)[write] = row[c];

    if (write < guard)
        for (int c = 0; c < 8; ++c)
            channel (c)[mask + 1 + write] = row[c];
}

void ReverbEngine::MultiDelay::writeRows (const float (*rows)[8], int n) noexcept
{
    const int first = (write + 1) & mask;
    float* r[8];
    for (int c = 0; c < 8; ++c)
        r[c] = channel (c) + first;

    int j = 0;
#ifdef BRCDSP_REVERB_SSE2
    for (; j + 4 <= n; j += 4)
    {
        for (int half = 0; half < 8; half += 4)
            transposeFour ({ rows[j] + half, rows[j + 1] + half, rows[j + 2] + half, rows[j + 3] + half },
                           { r[half] + j, r[half + 1] + j, r[half + 2] + j, r[half + 3] + j });
    }
#endif
    for (; j < n; ++j)
        for (int c = 0; c < 8; ++c)
            r[c][j] = rows[j][c];

    finishRows (n);
}

void ReverbEngine::MultiDelay::finishRows (int n) noexcept
{
    // A run past the last position wrote the copies of positions 0 ..; a run over the first
    // positions writes their copies.
    const int first = (write + 1) & mask, positions = mask + 1;
    const int end = first + n;

    if (end > positions || first < guard)
        for (int c = 0; c < 8; ++c)
        {
            float* q = channel (c);
            if (end > positions)
                std::memcpy (q, q + positions, sizeof (float) * (size_t) (end - positions));
            if (first < guard)
                std::memcpy (q + positions + first, q + first, sizeof (float) * (size_t) (std::min (end, guard) - first));
        }

    write = (write + n) & mask;
}

void ReverbEngine::MultiDelay::readRows (const std::array<int, 8>& delay, int base, int n, float (*rows)[8]) const noexcept
{
    const float* r[8];
    for (int c = 0; c < 8; ++c)
        r[c] = channel (c) + ((base - delay[(size_t) c]) & mask);

    int j = 0;
#ifdef BRCDSP_REVERB_SSE2
    for (; j + 4 <= n; j += 4)
    {
        for (int half = 0; half < 8; half += 4)
            transposeFour ({ r[half] + j, r[half + 1] + j, r[half + 2] + j, r[half + 3] + j },
                           { rows[j] + half, rows[j + 1] + half, rows[j + 2] + half, rows[j + 3] + half });
    }
#endif
    for (; j < n; ++j)
        for (int c = 0; c < 8; ++c)
            rows[j][c] = r[c][j];
}


/** Two of a multi-delay's 8-point Lagrange reads at once (lane a: channel ca at delay da, lane b:
    channel cb at db), each lane with MultiDelay::readFractional's operations in its order. */
template <typename Delay>
__attribute__ ((always_inline)) inline void readFractionalPair (const Delay& m, int ca, double da, int cb, double db,
                                                                float& ra, float& rb) noexcept
{
#ifdef BRCDSP_REVERB_SSE2
    const auto firstOf = [&m] (double delay) { return std::max (0, std::min (m.stride - 8, wholeSamples (delay) - 3)); };
    const int fa = firstOf (da), fb = firstOf (db);
    const __m128d x = _mm_setr_pd (da - (double) fa, db - (double) fb);

    __m128d left[8], right[8];
    left[0] = _mm_set1_pd (1.0);
    for (int i = 1; i < 8; ++i)
        left[i] = _mm_mul_pd (left[i - 1], _mm_sub_pd (x, _mm_set1_pd ((double) (i - 1))));
    right[7] = _mm_set1_pd (1.0);
    for (int i = 6; i >= 0; --i)
        right[i] = _mm_mul_pd (right[i + 1], _mm_sub_pd (x, _mm_set1_pd ((double) (i + 1))));

    float pa[8], pb[8];
    m.readPoints (ca, fa, pa);
    m.readPoints (cb, fb, pb);

    __m128d sum = _mm_setzero_pd();
    for (int i = 0; i < 8; ++i)
    {
        const __m128d points = _mm_setr_pd ((double) pa[i], (double) pb[i]);
        sum = _mm_add_pd (sum, _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (lagrange.w[i]), left[i]), right[i]), points));
    }

    ra = (float) _mm_cvtsd_f64 (sum);
    rb = (float) _mm_cvtsd_f64 (_mm_unpackhi_pd (sum, sum));
#else
    ra = m.readFractional (ca, da);
    rb = m.readFractional (cb, db);
#endif
}

#ifdef BRCDSP_REVERB_AVX
// Known when the library loads, so that the audio thread only reads it.
const bool cpuHasAvx = brcdsp::processorHasAvx();

/** Row r's lane k into column k's lane r, four by four (the halves moved by inserts and
    extracts, which some processors run much faster than a two-source permute). */
__attribute__ ((target ("avx"), always_inline)) inline void transposeDoubles (const __m256d (&rows)[4], __m256d (&columns)[4]) noexcept
{
    const __m256d t0 = _mm256_unpacklo_pd (rows[0], rows[1]), t1 = _mm256_unpackhi_pd (rows[0], rows[1]);
    const __m256d t2 = _mm256_unpacklo_pd (rows[2], rows[3]), t3 = _mm256_unpackhi_pd (rows[2], rows[3]);
    columns[0] = _mm256_insertf128_pd (t0, _mm256_castpd256_pd128 (t2), 1);
    columns[1] = _mm256_insertf128_pd (t1, _mm256_castpd256_pd128 (t3), 1);
    columns[2] = _mm256_insertf128_pd (t2, _mm256_extractf128_pd (t0, 1), 0);
    columns[3] = _mm256_insertf128_pd (t3, _mm256_extractf128_pd (t1, 1), 0);
}

/** The detuned reads of a chunk of n samples: out[3 j + c] is channel c's 8-point Lagrange read
    at delay[c] + offsets[3 j + c] with the write position at written + j (c < 3), four reads to a
    vector of doubles in that order, three vectors for four samples; each lane with
    MultiDelay::readFractional's operations in its order (no fused multiply-adds), so each result
    is the scalar read's to the bit. offsets and out hold 12 entries past 3 n (the lanes past the
    chunk read zero offsets and write there). */
template <typename Delay>
__attribute__ ((target ("avx"), noinline)) void readFractionalRuns (const Delay& m, const std::array<int, 8>& delay, const double* offsets,
                                                                    int written, int n, float* out) noexcept
{
    // Reads 4 p .. 4 p + 3 of each four samples: channels and samples (after the first) by lane.
    static constexpr int channelOf[3][4] { { 0, 1, 2, 0 }, { 1, 2, 0, 1 }, { 2, 0, 1, 2 } };
    static constexpr int sampleOf[3][4] { { 0, 0, 0, 1 }, { 1, 1, 2, 2 }, { 2, 3, 3, 3 } };
    __m256d base[3];
    __m128i channelStart[3], sample[3];
    for (int p = 0; p < 3; ++p)
    {
        const int* c = channelOf[p];
        base[p] = _mm256_setr_pd ((double) delay[(size_t) c[0]], (double) delay[(size_t) c[1]], (double) delay[(size_t) c[2]],
                                  (double) delay[(size_t) c[3]]);
        channelStart[p] = _mm_setr_epi32 (c[0] * m.span, c[1] * m.span, c[2] * m.span, c[3] * m.span);
        sample[p] = _mm_setr_epi32 (sampleOf[p][0], sampleOf[p][1], sampleOf[p][2], sampleOf[p][3]);
    }

    const __m128i lowest = _mm_setzero_si128(), highest = _mm_set1_epi32 (m.stride - 8), mask = _mm_set1_epi32 (m.mask);
    const float* ring = m.channel (0);

    for (int j = 0; j < n; j += 4)
        for (int p = 0; p < 3; ++p)
        {
            const int r = 3 * j + 4 * p;
            // wholeSamples (a floor) and the first point held to 0 .. stride - 8, as readFractional.
            const __m256d d = _mm256_add_pd (base[p], _mm256_loadu_pd (offsets + r));
            const __m128i first = _mm_max_epi32 (lowest, _mm_min_epi32 (highest, _mm_sub_epi32 (_mm256_cvttpd_epi32 (_mm256_floor_pd (d)), _mm_set1_epi32 (3))));
            const __m256d x = _mm256_sub_pd (d, _mm256_cvtepi32_pd (first));
            const __m128i position = _mm_and_si128 (_mm_sub_epi32 (_mm_add_epi32 (_mm_set1_epi32 (written + j - 7), sample[p]), first), mask);
            alignas (16) int at[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (at), _mm_add_epi32 (position, channelStart[p]));

            __m256d left[8], right[8];
            left[0] = _mm256_set1_pd (1.0);
            for (int i = 1; i < 8; ++i)
                left[i] = _mm256_mul_pd (left[i - 1], _mm256_sub_pd (x, _mm256_set1_pd ((double) (i - 1))));
            right[7] = _mm256_set1_pd (1.0);
            for (int i = 6; i >= 0; --i)
                right[i] = _mm256_mul_pd (right[i + 1], _mm256_sub_pd (x, _mm256_set1_pd ((double) (i + 1))));

            // Point i of a read is the (7 - i)-th float from its position (readPoints).
            __m256d points[8];
            {
                __m256d older[4], newer[4];
                for (int k = 0; k < 4; ++k)
                {
                    older[k] = _mm256_cvtps_pd (_mm_loadu_ps (ring + at[k]));
                    newer[k] = _mm256_cvtps_pd (_mm_loadu_ps (ring + at[k] + 4));
                }

                __m256d columns[4];
                transposeDoubles (newer, columns);
                for (int k = 0; k < 4; ++k)
                    points[3 - k] = columns[k];
                transposeDoubles (older, columns);
                for (int k = 0; k < 4; ++k)
                    points[7 - k] = columns[k];
            }

            __m256d sum = _mm256_setzero_pd();
            for (int i = 0; i < 8; ++i)
                sum = _mm256_add_pd (sum, _mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (_mm256_set1_pd (lagrange.w[i]), left[i]), right[i]), points[i]));

            _mm_storeu_ps (out + r, _mm256_cvtpd_ps (sum));
        }
}

/** Four rows of eight channels from the channels' runs (rows[j][c] = runs[c][j], j < 4), and
    back: the halves of two channels four apart joined by an insert, then a 4x4 transpose inside
    each half (no move across the halves). The values are only moved. */
__attribute__ ((target ("avx"), always_inline)) inline void runsToFourRows (const float* const* runs, int j, float (*rows)[8]) noexcept
{
    __m256 t[4];
    for (int c = 0; c < 4; ++c)
        t[c] = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (runs[c] + j)), _mm_loadu_ps (runs[c + 4] + j), 1);
    const __m256 u0 = _mm256_unpacklo_ps (t[0], t[1]), u1 = _mm256_unpackhi_ps (t[0], t[1]);
    const __m256 u2 = _mm256_unpacklo_ps (t[2], t[3]), u3 = _mm256_unpackhi_ps (t[2], t[3]);
    _mm256_storeu_ps (rows[j], _mm256_shuffle_ps (u0, u2, 0x44));
    _mm256_storeu_ps (rows[j + 1], _mm256_shuffle_ps (u0, u2, 0xee));
    _mm256_storeu_ps (rows[j + 2], _mm256_shuffle_ps (u1, u3, 0x44));
    _mm256_storeu_ps (rows[j + 3], _mm256_shuffle_ps (u1, u3, 0xee));
}

__attribute__ ((target ("avx"), always_inline)) inline void fourRowsToRuns (const float (*rows)[8], int j, float* const* runs) noexcept
{
    const __m256 a = _mm256_loadu_ps (rows[j]), b = _mm256_loadu_ps (rows[j + 1]);
    const __m256 c = _mm256_loadu_ps (rows[j + 2]), d = _mm256_loadu_ps (rows[j + 3]);
    const __m256 u0 = _mm256_unpacklo_ps (a, b), u1 = _mm256_unpackhi_ps (a, b);
    const __m256 u2 = _mm256_unpacklo_ps (c, d), u3 = _mm256_unpackhi_ps (c, d);
    const __m256 columns[4] { _mm256_shuffle_ps (u0, u2, 0x44), _mm256_shuffle_ps (u0, u2, 0xee), _mm256_shuffle_ps (u1, u3, 0x44),
                              _mm256_shuffle_ps (u1, u3, 0xee) };
    for (int k = 0; k < 4; ++k)
    {
        _mm_storeu_ps (runs[k] + j, _mm256_castps256_ps128 (columns[k]));
        _mm_storeu_ps (runs[k + 4] + j, _mm256_extractf128_ps (columns[k], 1));
    }
}

/** The Householder mix's scaled sums of rows j < n in every lane of out[j]: (rows[j][0] +
    rows[j][1] + ... + rows[j][7]) 0.25, the sum in channel order as householder8 forms it. Eight
    rows at a time have their channels turned into lanes (rows j .. j + 3 in the low half,
    j + 4 .. j + 7 in the high one, by inserts and a 4x4 transpose inside each half), so each
    lane is one row's sum with the scalar additions in their order; each sum is then broadcast
    into its row, which the loop subtracts from its reads as they stand. */
__attribute__ ((target ("avx"), noinline)) void householderSumsAvx (const float (*rows)[8], int n, float (*out)[8]) noexcept
{
    alignas (32) float sums[8];
    int j = 0;
    for (; j + 8 <= n; j += 8)
    {
        __m256 columns[8];
        for (int half = 0; half < 8; half += 4)
        {
            __m256 t[4];
            for (int k = 0; k < 4; ++k)
                t[k] = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (rows[j + k] + half)), _mm_loadu_ps (rows[j + 4 + k] + half), 1);
            const __m256 u0 = _mm256_unpacklo_ps (t[0], t[1]), u1 = _mm256_unpackhi_ps (t[0], t[1]);
            const __m256 u2 = _mm256_unpacklo_ps (t[2], t[3]), u3 = _mm256_unpackhi_ps (t[2], t[3]);
            columns[half] = _mm256_shuffle_ps (u0, u2, 0x44);
            columns[half + 1] = _mm256_shuffle_ps (u0, u2, 0xee);
            columns[half + 2] = _mm256_shuffle_ps (u1, u3, 0x44);
            columns[half + 3] = _mm256_shuffle_ps (u1, u3, 0xee);
        }

        __m256 sum = columns[0];
        for (int c = 1; c < 8; ++c)
            sum = _mm256_add_ps (sum, columns[c]);
        _mm256_store_ps (sums, _mm256_mul_ps (sum, _mm256_set1_ps (0.25f)));
        for (int k = 0; k < 8; ++k)
            _mm256_storeu_ps (out[j + k], _mm256_broadcast_ss (sums + k));
    }
    for (; j < n; ++j)
    {
        float sum = rows[j][0];
        for (int c = 1; c < 8; ++c)
            sum += rows[j][c];
        sums[0] = sum * 0.25f;
        _mm256_storeu_ps (out[j], _mm256_broadcast_ss (sums));
    }
}

/** Rows j < n into the eight channels' runs (runs[c][j] = rows[j][c]). */
__attribute__ ((target ("avx"), noinline)) void rowsToRunsAvx (const float (*rows)[8], int n, float* const* runs) noexcept
{
    int j = 0;
    for (; j + 4 <= n; j += 4)
        fourRowsToRuns (rows, j, runs);
    for (; j < n; ++j)
        for (int c = 0; c < 8; ++c)
            runs[c][j] = rows[j][c];
}

/** MultiDelay::readRows and writeRows with the AVX transposes (the same values moved). */
template <typename Delay>
__attribute__ ((target ("avx"), noinline)) void readRowsAvx (const Delay& m, const std::array<int, 8>& delay, int base, int n,
                                                                         float (*rows)[8]) noexcept
{
    const float* r[8];
    for (int c = 0; c < 8; ++c)
        r[c] = m.channel (c) + ((base - delay[(size_t) c]) & m.mask);

    int j = 0;
    for (; j + 4 <= n; j += 4)
        runsToFourRows (r, j, rows);
    for (; j < n; ++j)
        for (int c = 0; c < 8; ++c)
            rows[j][c] = r[c][j];
}

template <typename Delay>
__attribute__ ((target ("avx"), noinline)) void writeRowsAvx (Delay& m, const float (*rows)[8], int n) noexcept
{
    const int first = (m.write + 1) & m.mask;
    float* r[8];
    for (int c = 0; c < 8; ++c)
        r[c] = m.channel (c) + first;

    int j = 0;
    for (; j + 4 <= n; j += 4)
        fourRowsToRuns (rows, j, r);
    for (; j < n; ++j)
        for (int c = 0; c < 8; ++c)
            r[c][j] = rows[j][c];

    m.finishRows (n);
}

/** Three of a multi-delay's 8-point Lagrange reads at once: channels 0, 1 and 2 at delays[0 .. 2]
    in lanes 0 .. 2 of AVX double vectors, each lane with MultiDelay::readFractional's operations
    in its order (no fused multiply-adds), so each result is the scalar read's to the bit. */
template <typename Delay>
__attribute__ ((target ("avx"), noinline)) void readFractionalTriple (const Delay& m, const double* delays, float* out) noexcept
{
    int first[3];
    for (int c = 0; c < 3; ++c)
        first[c] = std::max (0, std::min (m.stride - 8, wholeSamples (delays[c]) - 3));

    const __m256d x = _mm256_setr_pd (delays[0] - (double) first[0], delays[1] - (double) first[1], delays[2] - (double) first[2], 0.0);

    __m256d left[8], right[8];
    left[0] = _mm256_set1_pd (1.0);
    for (int i = 1; i < 8; ++i)
        left[i] = _mm256_mul_pd (left[i - 1], _mm256_sub_pd (x, _mm256_set1_pd ((double) (i - 1))));
    right[7] = _mm256_set1_pd (1.0);
    for (int i = 6; i >= 0; --i)
        right[i] = _mm256_mul_pd (right[i + 1], _mm256_sub_pd (x, _mm256_set1_pd ((double) (i + 1))));

    // Channel c's points 0 .. 7 are the eight positions from q_c on, newest first (readPoints):
    // each half of them four floats in one load, widened (exactly) to doubles, and the three
    // channels' halves turned into points[i], channels in lanes, by a transpose.
    __m256d points[8];
    {
        __m256d older[4], newer[4]; // points 7 .. 4 and 3 .. 0 of each channel
        for (int c = 0; c < 3; ++c)
        {
            const float* q = m.channel (c) + ((m.write - first[c] - 7) & m.mask);
            older[c] = _mm256_cvtps_pd (_mm_loadu_ps (q));
            newer[c] = _mm256_cvtps_pd (_mm_loadu_ps (q + 4));
        }
        older[3] = newer[3] = _mm256_setzero_pd();

        __m256d columns[4];
        transposeDoubles (newer, columns);
        for (int k = 0; k < 4; ++k)
            points[3 - k] = columns[k];
        transposeDoubles (older, columns);
        for (int k = 0; k < 4; ++k)
            points[7 - k] = columns[k];
    }

    __m256d sum = _mm256_setzero_pd();
    for (int i = 0; i < 8; ++i)
        sum = _mm256_add_pd (sum, _mm256_mul_pd (_mm256_mul_pd (_mm256_mul_pd (_mm256_set1_pd (lagrange.w[i]), left[i]), right[i]), points[i]));

    alignas (32) double sums[4];
    _mm256_store_pd (sums, sum);
    for (int c = 0; c < 3; ++c)
        out[c] = (float) sums[c];
}
#endif

//==============================================================================
void ReverbEngine::PitchShifter::configure (float maxDelaySamples)
{
    maxDelay = std::max (4.0f, maxDelaySamples);
    const int size = nextPowerOfTwo ((int) (maxDelay + 10.0f) + 4);
    ring.assign ((size_t) size, 0.0f);
    mask = size - 1;
    write = 0;
    grainLength = std::max (1.0f, maxDelay / 2.0f);
    crossfade = std::max (1.0e-6f, grainLength / 4.0f);
}

void ReverbEngine::PitchShifter::release()
{
    std::vector<float> (8, 0.0f).swap (ring);
    mask = 7;
    write = 0;
    maxDelay = 4;
    grainLength = 2;
    crossfade = 1;
}

void ReverbEngine::PitchShifter::reset (float phase) noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    write = 0;
    preFilter.clear();
    posA = grainLength * phase / 2.0f;
    posB = grainLength * (phase + 1.0f) / 2.0f;
    crossfade = std::max (grainLength / 2.0f, 1.0e-6f);
    polarityA = polarityB = 1.0f;
}

void ReverbEngine::PitchShifter::setShape (float newRate, float grainSamples, float newRandomness) noexcept
{
    rate = std::isfinite (newRate) ? newRate : 1.0f;
    grainLength = std::isfinite (grainSamples) ? std::max (1.0f, std::min (maxDelay, grainSamples)) : 1.0f;
    randomness = std::isfinite (newRandomness) ? std::max (0.0f, std::min (1.0f, newRandomness)) : 0.0f;
}

// Inlined into process: eight reads a sample.
__attribute__ ((always_inline)) inline float ReverbEngine::PitchShifter::read (float position) const noexcept
{
    position = std::max (0.0f, std::min (maxDelay, position));
    const int n = (int) position;
    const float f = position - (float) n;
    const float p0 = ring[(size_t) ((write - n) & mask)];
    const float p1 = ring[(size_t) ((write - n - 1) & mask)];
    const float p2 = ring[(size_t) ((write - n - 2) & mask)];
    const float p3 = ring[(size_t) ((write - n - 3) & mask)];
    return p1 + 0.5f * f * (p2 - p0 + f * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3 + f * (3.0f * (p1 - p2) + p3 - p0)));
}

float ReverbEngine::PitchShifter::process (float x) noexcept { return advance (x, read (posA), read (posB)); }


#ifdef BRCDSP_REVERB_SSE2
/** Two shifters side by side over a stretch of samples: the four taps' positions (a's A and B,
    b's A and B), their crossfade ends and polarities held in the lanes of vectors, each lane
    with the shifter's own operations in their order (readTaps, advanceFiltered). A sample where
    a tap A runs out gives the positions back, restarts that shifter's grain with its own
    restartGrain and takes the lanes again; giveBack hands the positions back at the end. */
struct ReverbEngine::ShifterPair
{
    PitchShifter &a, &b;
    __m128 positions, fadeEnds, polarities;
    const __m128 steps, limits;
    const __m128i masks;

    ShifterPair (PitchShifter& first, PitchShifter& second) noexcept
        : a (first), b (second), steps (_mm_setr_ps (1.0f - a.rate, 1.0f - a.rate, 1.0f - b.rate, 1.0f - b.rate)),
          limits (_mm_setr_ps (a.maxDelay, a.maxDelay, b.maxDelay, b.maxDelay)), masks (_mm_setr_epi32 (a.mask, a.mask, b.mask, b.mask))
    {
        take();
    }

    void take() noexcept
    {
        positions = _mm_setr_ps (a.posA, a.posB, b.posA, b.posB);
        fadeEnds = _mm_setr_ps (a.crossfade, a.crossfade, b.crossfade, b.crossfade);
        polarities = _mm_setr_ps (a.polarityA, a.polarityB, b.polarityA, b.polarityB);
    }

    void giveBack() noexcept
    {
        alignas (16) float p[4];
        _mm_store_ps (p, positions);
        a.posA = p[0];
        a.posB = p[1];
        b.posA = p[2];
        b.posB = p[3];
    }

    /** The four taps (readTaps on the held positions). */
    __attribute__ ((always_inline)) __m128 taps() const noexcept { return fourTaps (a, b, positions, limits, masks); }

    /** The taps at four positions (a's two, then b's two), each lane PitchShifter::read's
        operations in their order; limits and masks are the shifters' in the same lanes. */
    __attribute__ ((always_inline)) static __m128 fourTaps (const PitchShifter& a, const PitchShifter& b, __m128 positions,
                                                            __m128 limits, __m128i masks) noexcept
    {
        // std::max (0, std::min (limit, x)) lane by lane, a NaN position included.
        const __m128 position = _mm_max_ps (_mm_min_ps (positions, limits), _mm_setzero_ps());
        const __m128i whole = _mm_cvttps_epi32 (position);
        const __m128 f = _mm_sub_ps (position, _mm_cvtepi32_ps (whole));

        // Tap k's points p0 .. p3 lie at positions write - n - 0 .. 3: side by side, oldest
        // first, unless they wrap round the ring's end.
        const __m128i first = _mm_and_si128 (_mm_sub_epi32 (_mm_setr_epi32 (a.write - 3, a.write - 3, b.write - 3, b.write - 3), whole), masks);
        const bool inOneRow = _mm_movemask_epi8 (_mm_cmpgt_epi32 (first, _mm_sub_epi32 (masks, _mm_set1_epi32 (3)))) == 0;
        alignas (16) int oldest[4];
        _mm_store_si128 ((__m128i*) oldest, first);

        __m128 p0, p1, p2, p3;

        if (inOneRow)
        {
            __m128 r0 = _mm_loadu_ps (a.ring.data() + oldest[0]), r1 = _mm_loadu_ps (a.ring.data() + oldest[1]);
            __m128 r2 = _mm_loadu_ps (b.ring.data() + oldest[2]), r3 = _mm_loadu_ps (b.ring.data() + oldest[3]);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            p3 = r0;
            p2 = r1;
            p1 = r2;
            p0 = r3;
        }
        else
        {
            alignas (16) int n[4];
            _mm_store_si128 ((__m128i*) n, whole);
            alignas (16) float p[4][4];
            for (int k = 0; k < 4; ++k)
            {
                const auto& s = k < 2 ? a : b;
                const float* r = s.ring.data();
                for (int j = 0; j < 4; ++j)
                    p[j][k] = r[(size_t) ((s.write - n[k] - j) & s.mask)];
            }

            p0 = _mm_load_ps (p[0]);
            p1 = _mm_load_ps (p[1]);
            p2 = _mm_load_ps (p[2]);
            p3 = _mm_load_ps (p[3]);
        }

        const auto k = [] (float v) { return _mm_set1_ps (v); };
        const __m128 inner = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (k (3.0f), _mm_sub_ps (p1, p2)), p3), p0);
        const __m128 middle = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (_mm_mul_ps (k (2.0f), p0), _mm_mul_ps (k (5.0f), p1)), _mm_mul_ps (k (4.0f), p2)), p3);
        const __m128 outer = _mm_add_ps (_mm_sub_ps (p2, p0), _mm_mul_ps (f, _mm_add_ps (middle, _mm_mul_ps (f, inner))));
        return _mm_add_ps (p1, _mm_mul_ps (_mm_mul_ps (k (0.5f), f), outer));
    }

    /** advanceFiltered of both: inputs xa and xb (their bits make a restarting grain), filtered
        fa and fb, the taps read before; a's output in lane 0, b's in lane 1. */
    __attribute__ ((always_inline)) __m128 advance (float xa, float xb, float fa, float fb, __m128 taps) noexcept
    {
        a.write = (a.write + 1) & a.mask;
        a.ring[(size_t) a.write] = fa;
        b.write = (b.write + 1) & b.mask;
        b.ring[(size_t) b.write] = fb;

        // std::max (crossfade, 1e-9) as (crossfade < 1e-9 ? 1e-9 : crossfade), a NaN kept.
        const __m128 one = _mm_set1_ps (1.0f);
        const __m128 w = _mm_max_ps (_mm_set1_ps (1.0e-9f), fadeEnds);
        const __m128 t = _mm_div_ps (positions, w);
        const __m128 s = _mm_mul_ps (_mm_mul_ps (t, t), _mm_sub_ps (_mm_set1_ps (3.0f), _mm_mul_ps (_mm_set1_ps (2.0f), t)));

        // Lanes 0 and 1: shifter a and b (their taps A at 0 and 2, B at 1 and 3).
        const __m128 tapA = _mm_shuffle_ps (taps, taps, _MM_SHUFFLE (2, 0, 2, 0)), tapB = _mm_shuffle_ps (taps, taps, _MM_SHUFFLE (3, 1, 3, 1));
        const __m128 oldA = _mm_shuffle_ps (polarities, polarities, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 oldB = _mm_shuffle_ps (polarities, polarities, _MM_SHUFFLE (3, 1, 3, 1));
        const __m128 sA = _mm_shuffle_ps (s, s, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 out = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (tapB, _mm_sub_ps (one, sA)), oldB), _mm_mul_ps (_mm_mul_ps (tapA, oldA), sA));

        positions = _mm_add_ps (positions, steps);
        const int runOut = _mm_movemask_ps (_mm_or_ps (_mm_cmplt_ps (positions, _mm_setzero_ps()), _mm_cmpge_ps (positions, fadeEnds))) & 0b0101;

        if (runOut != 0)
        {
            giveBack();
            const auto bitsOf = [] (float x)
            {
                std::uint32_t bits = 0;
                std::memcpy (&bits, &x, sizeof (bits));
                return bits;
            };
            if ((runOut & 1) != 0)
                a.restartGrain (bitsOf (xa));
            if ((runOut & 4) != 0)
                b.restartGrain (bitsOf (xb));
            take();
        }

        return out;
    }

#ifdef BRCDSP_REVERB_AVX
    /** Whether a stretch of n samples may write its n inputs into both rings before its taps are
        read: a tap reads at most (int) maxDelay + 3 positions back, so a later sample's write
        reaches it only if the ring is no longer than that and the stretch together. */
    bool stretchFits (int n) const noexcept
    {
        return (int) a.maxDelay + 3 + n <= a.mask && (int) b.maxDelay + 3 + n <= b.mask;
    }

    /** advance over n samples (at most MultiDelay::guard, stretchFits (n)) whose inputs do not
        depend on the outputs: inputs x and filtered inputs f, outputs y, two a sample (a's, b's).
        The stretch's filtered inputs go into the rings first (no read of the stretch meets a
        later write, see stretchFits), then the taps' positions, crossfade ends and polarities
        of every sample are stepped as advance steps them (restarting grains with the inputs'
        bits), then the taps, windows and outputs of two samples at a time run in the halves of
        AVX vectors, each lane with taps' and advance's operations in their order. */
    __attribute__ ((target ("avx"), noinline)) void advanceStretchAvx (const float* x, const float* f, int n, float* y) noexcept
    {
        constexpr int most = ReverbEngine::MultiDelay::guard;
        const int writeA = a.write, writeB = b.write;
        int done = 0;
        if (writeA + n <= a.mask && writeB + n <= b.mask)
        {
            // No wrap: four samples' pairs (a, b, a, b, ...) parted into four of a's and b's.
            float* toA = a.ring.data() + writeA + 1;
            float* toB = b.ring.data() + writeB + 1;
            for (; done + 4 <= n; done += 4)
            {
                const __m128 first = _mm_loadu_ps (f + 2 * done), second = _mm_loadu_ps (f + 2 * done + 4);
                _mm_storeu_ps (toA + done, _mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0)));
                _mm_storeu_ps (toB + done, _mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1)));
            }
        }
        for (; done < n; ++done)
        {
            a.ring[(size_t) ((writeA + 1 + done) & a.mask)] = f[2 * done];
            b.ring[(size_t) ((writeB + 1 + done) & b.mask)] = f[2 * done + 1];
        }

        // Positions, crossfade ends, polarities; each row a whole number of AVX vectors long.
        alignas (32) float held[3][(most + 2) * 4];
        const auto bitsOf = [] (float v)
        {
            std::uint32_t bits = 0;
            std::memcpy (&bits, &v, sizeof (bits));
            return bits;
        };
        for (int j = 0; j < n; ++j)
        {
            _mm_store_ps (held[0] + 4 * j, positions);
            _mm_store_ps (held[1] + 4 * j, fadeEnds);
            _mm_store_ps (held[2] + 4 * j, polarities);
            positions = _mm_add_ps (positions, steps);
            const int runOut = _mm_movemask_ps (_mm_or_ps (_mm_cmplt_ps (positions, _mm_setzero_ps()), _mm_cmpge_ps (positions, fadeEnds))) & 0b0101;

            if (runOut != 0)
            {
                giveBack();
                if ((runOut & 1) != 0)
                    a.restartGrain (bitsOf (x[2 * j]));
                if ((runOut & 4) != 0)
                    b.restartGrain (bitsOf (x[2 * j + 1]));
                take();
            }
        }
        if ((n & 1) != 0) // the lanes past the stretch: its last sample's again, not stored
            for (auto& h : held)
                std::copy (h + 4 * (n - 1), h + 4 * n, h + 4 * n);

        a.write = (writeA + n) & a.mask;
        b.write = (writeB + n) & b.mask;

        const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f);
        const __m256 limits2 = _mm256_insertf128_ps (_mm256_castps128_ps256 (limits), limits, 1);
        const __m128i top = _mm_sub_epi32 (masks, _mm_set1_epi32 (3));
        const float* ringA = a.ring.data();
        const float* ringB = b.ring.data();

        __m128i writesNow = _mm_setr_epi32 (writeA - 3, writeA - 3, writeB - 3, writeB - 3);

        for (int j = 0; j < n; j += 2)
        {
            const __m256 held0 = _mm256_loadu_ps (held[0] + 4 * j);
            const __m256 position = _mm256_max_ps (_mm256_min_ps (held0, limits2), zero);
            const __m256i whole = _mm256_cvttps_epi32 (position);
            const __m256 fraction = _mm256_sub_ps (position, _mm256_cvtepi32_ps (whole));
            const __m128i wholeLow = _mm256_castsi256_si128 (whole), wholeHigh = _mm256_extractf128_si256 (whole, 1);

            // Sample j's write position stands at write + j (taps read before the write).
            const __m128i writes = writesNow;
            writesNow = _mm_add_epi32 (writesNow, _mm_set1_epi32 (2));
            const __m128i firstLow = _mm_and_si128 (_mm_sub_epi32 (writes, wholeLow), masks);
            const __m128i firstHigh = _mm_and_si128 (_mm_sub_epi32 (_mm_add_epi32 (writes, _mm_set1_epi32 (1)), wholeHigh), masks);
            const bool inOneRow = _mm_movemask_epi8 (_mm_or_si128 (_mm_cmpgt_epi32 (firstLow, top), _mm_cmpgt_epi32 (firstHigh, top))) == 0;

            __m256 p0, p1, p2, p3;

            if (inOneRow)
            {
                // Unsigned, so that an index needs no widening of its sign.
                alignas (16) std::uint32_t oldest[8];
                _mm_store_si128 ((__m128i*) oldest, firstLow);
                _mm_store_si128 ((__m128i*) (oldest + 4), firstHigh);
                const auto rowOf = [&] (int k) __attribute__ ((target ("avx"), always_inline))
                {
                    const float* r = k < 2 ? ringA : ringB;
                    return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (r + oldest[k])), _mm_loadu_ps (r + oldest[k + 4]), 1);
                };
                const __m256 t0 = rowOf (0), t1 = rowOf (1), t2 = rowOf (2), t3 = rowOf (3);
                const __m256 u0 = _mm256_unpacklo_ps (t0, t1), u1 = _mm256_unpackhi_ps (t0, t1);
                const __m256 u2 = _mm256_unpacklo_ps (t2, t3), u3 = _mm256_unpackhi_ps (t2, t3);
                p3 = _mm256_shuffle_ps (u0, u2, 0x44);
                p2 = _mm256_shuffle_ps (u0, u2, 0xee);
                p1 = _mm256_shuffle_ps (u1, u3, 0x44);
                p0 = _mm256_shuffle_ps (u1, u3, 0xee);
            }
            else
            {
                alignas (32) int w[8];
                _mm256_store_si256 ((__m256i*) w, whole);
                alignas (32) float p[4][8];
                for (int half = 0; half < 2; ++half)
                    for (int k = 0; k < 4; ++k)
                    {
                        const auto& s = k < 2 ? a : b;
                        const int at = (k < 2 ? writeA : writeB) + j + half - w[4 * half + k];
                        for (int i = 0; i < 4; ++i)
                            p[i][4 * half + k] = s.ring[(size_t) ((at - i) & s.mask)];
                    }

                p0 = _mm256_load_ps (p[0]);
                p1 = _mm256_load_ps (p[1]);
                p2 = _mm256_load_ps (p[2]);
                p3 = _mm256_load_ps (p[3]);
            }

            const auto k = [] (float v) __attribute__ ((target ("avx"), always_inline)) { return _mm256_set1_ps (v); };
            const __m256 inner = _mm256_sub_ps (_mm256_add_ps (_mm256_mul_ps (k (3.0f), _mm256_sub_ps (p1, p2)), p3), p0);
            const __m256 middle = _mm256_sub_ps (_mm256_add_ps (_mm256_sub_ps (_mm256_mul_ps (k (2.0f), p0), _mm256_mul_ps (k (5.0f), p1)),
                                                                _mm256_mul_ps (k (4.0f), p2)),
                                                  p3);
            const __m256 outer = _mm256_add_ps (_mm256_sub_ps (p2, p0), _mm256_mul_ps (fraction, _mm256_add_ps (middle, _mm256_mul_ps (fraction, inner))));
            const __m256 taps = _mm256_add_ps (p1, _mm256_mul_ps (_mm256_mul_ps (k (0.5f), fraction), outer));

            const __m256 w = _mm256_max_ps (k (1.0e-9f), _mm256_loadu_ps (held[1] + 4 * j));
            const __m256 t = _mm256_div_ps (held0, w);
            const __m256 s = _mm256_mul_ps (_mm256_mul_ps (t, t), _mm256_sub_ps (k (3.0f), _mm256_mul_ps (k (2.0f), t)));

            const __m256 held2 = _mm256_loadu_ps (held[2] + 4 * j);
            const __m256 tapA = _mm256_shuffle_ps (taps, taps, _MM_SHUFFLE (2, 0, 2, 0)), tapB = _mm256_shuffle_ps (taps, taps, _MM_SHUFFLE (3, 1, 3, 1));
            const __m256 oldA = _mm256_shuffle_ps (held2, held2, _MM_SHUFFLE (2, 0, 2, 0));
            const __m256 oldB = _mm256_shuffle_ps (held2, held2, _MM_SHUFFLE (3, 1, 3, 1));
            const __m256 sA = _mm256_shuffle_ps (s, s, _MM_SHUFFLE (2, 0, 2, 0));
            const __m256 out = _mm256_add_ps (_mm256_mul_ps (_mm256_mul_ps (tapB, _mm256_sub_ps (one, sA)), oldB),
                                              _mm256_mul_ps (_mm256_mul_ps (tapA, oldA), sA));

            // Lanes 0, 1 and 4, 5: a's and b's outputs of samples j and j + 1.
            _mm_storeu_ps (y + 2 * j, _mm_movelh_ps (_mm256_castps256_ps128 (out), _mm256_extractf128_ps (out, 1)));
        }
    }
#endif
};
#else
struct ReverbEngine::ShifterPair
{
    PitchShifter &a, &b;

    ShifterPair (PitchShifter& first, PitchShifter& second) noexcept : a (first), b (second) {}
    void giveBack() noexcept {}

    std::array<float, 4> taps() const noexcept
    {
        std::array<float, 4> t;
        readTaps (a, b, t.data());
        return t;
    }

    Pair advance (float xa, float xb, float fa, float fb, const std::array<float, 4>& taps) noexcept
    {
        const float ya = a.advanceFiltered (xa, fa, taps[0], taps[1]);
        return { ya, b.advanceFiltered (xb, fb, taps[2], taps[3]) };
    }
};
#endif

#ifdef BRCDSP_REVERB_SSE2
// The two shifters' four taps in the lanes of one vector, each lane read's operations in its order.
__attribute__ ((always_inline)) inline void ReverbEngine::readTaps (const PitchShifter& a, const PitchShifter& b, float* taps) noexcept
{
    _mm_storeu_ps (taps, ShifterPair::fourTaps (a, b, _mm_setr_ps (a.posA, a.posB, b.posA, b.posB),
                                                _mm_setr_ps (a.maxDelay, a.maxDelay, b.maxDelay, b.maxDelay),
                                                _mm_setr_epi32 (a.mask, a.mask, b.mask, b.mask)));
}
#else
// The two shifters' four taps, one read each.
inline void ReverbEngine::readTaps (const PitchShifter& a, const PitchShifter& b, float* taps) noexcept
{
    taps[0] = a.read (a.posA);
    taps[1] = a.read (a.posB);
    taps[2] = b.read (b.posA);
    taps[3] = b.read (b.posB);
}
#endif

// A grain step after each input sample: the taps move at the rate and a tap that runs out
// restarts as a new grain, its polarity and length taken from the input's bits.
__attribute__ ((always_inline)) inline void ReverbEngine::PitchShifter::moveGrains (std::uint32_t bits) noexcept
{
    posA += 1.0f - rate;
    posB += 1.0f - rate;
    restartGrain (bits);
}

// The restart after the taps' move, if tap A has run out: a new grain whose polarity and length
// come from the input's bits.
__attribute__ ((always_inline)) inline void ReverbEngine::PitchShifter::restartGrain (std::uint32_t bits) noexcept
{
    const float oldA = polarityA, oldB = polarityB;

    // The new grain's polarity and length, formed only when a tap restarts.
    const auto e = [bits] { return (bits ^ (bits >> 8) ^ (bits >> 16) ^ (bits >> 24)) & 0xffu; };
    const auto signOf = [] (std::uint32_t v) { return (v & 1u) != 0 ? 1.0f : -1.0f; };
    const auto grainOf = [this] (std::uint32_t v) { return (1.0f - (float) v / 256.0f * randomness) * grainLength * 0.5f; };

    if (posA < 0.0f)
    {
        const std::uint32_t v = e();
        const float sign = signOf (v), newGrain = grainOf (v);
        posA = posB;
        crossfade = std::max (posB, 1.0e-6f);
        polarityA = oldB;
        polarityB = sign;
        posB = posB + newGrain;
    }
    else if (posA >= crossfade)
    {
        const std::uint32_t v = e();
        const float sign = signOf (v), newGrain = grainOf (v);
        posB = posA;
        posA = 0.0f;
        crossfade = std::max (std::min (maxDelay - posB, newGrain), 1.0e-6f);
        polarityB = oldA;
        polarityA = sign;
    }
}

// Inlined into the engine's sample loop: four shifters a sample, their taps read before.
__attribute__ ((always_inline)) inline float ReverbEngine::PitchShifter::advance (float x, float tapA, float tapB) noexcept
{
    return advanceFiltered (x, preFilter.process (x), tapA, tapB);
}

// advance with the input's filtered sample given (the filter run outside the shifter).
__attribute__ ((always_inline)) inline float ReverbEngine::PitchShifter::advanceFiltered (float x, float filtered, float tapA,
                                                                                          float tapB) noexcept
{
    write = (write + 1) & mask;
    ring[(size_t) write] = filtered;

    const float w = std::max (crossfade, 1.0e-9f);
    const float t = posA / w;
    const float s = t * t * (3.0f - 2.0f * t);
    const float oldA = polarityA, oldB = polarityB;

    std::uint32_t bits = 0;
    std::memcpy (&bits, &x, sizeof (bits));
    moveGrains (bits);

    return tapB * (1.0f - s) * oldB + tapA * oldA * s;
}

void ReverbEngine::PitchShifter::passSilence() noexcept
{
    // The filter of a positive zero with cleared memories gives a positive zero (its feed-forward
    // coefficients are not negative), which the cleared ring already holds.
    write = (write + 1) & mask;
    moveGrains (0u);
}

void ReverbEngine::passSilenceThroughShifters (int length) noexcept
{
#ifdef BRCDSP_REVERB_SSE2
    // The four shifters side by side: each lane's taps move by the lane's 1 - rate, sample by
    // sample as passSilence moves them; a sample where a lane's tap A runs out gives the lanes
    // back to their shifters, restarts those grains and takes the lanes again.
    auto& s = shifters;

    for (auto& shifter : s)
        shifter.write = (shifter.write + length) & shifter.mask;

    const __m128 one = _mm_set1_ps (1.0f), zero = _mm_setzero_ps();
    const __m128 step = _mm_sub_ps (one, _mm_setr_ps (s[0].rate, s[1].rate, s[2].rate, s[3].rate));
    __m128 a = _mm_setr_ps (s[0].posA, s[1].posA, s[2].posA, s[3].posA);
    __m128 b = _mm_setr_ps (s[0].posB, s[1].posB, s[2].posB, s[3].posB);
    __m128 fadeEnd = _mm_setr_ps (s[0].crossfade, s[1].crossfade, s[2].crossfade, s[3].crossfade);

    const auto giveBack = [&]
    {
        alignas (16) float va[4], vb[4];
        _mm_store_ps (va, a);
        _mm_store_ps (vb, b);
        for (size_t k = 0; k < 4; ++k)
        {
            s[k].posA = va[k];
            s[k].posB = vb[k];
        }
    };

    for (int i = 0; i < length; ++i)
    {
        a = _mm_add_ps (a, step);
        b = _mm_add_ps (b, step);
        const int runOut = _mm_movemask_ps (_mm_or_ps (_mm_cmplt_ps (a, zero), _mm_cmpge_ps (a, fadeEnd)));

        if (runOut != 0)
        {
            giveBack();

            for (size_t k = 0; k < 4; ++k)
                if ((runOut & (1 << k)) != 0)
                    s[k].restartGrain (0u);

            a = _mm_setr_ps (s[0].posA, s[1].posA, s[2].posA, s[3].posA);
            b = _mm_setr_ps (s[0].posB, s[1].posB, s[2].posB, s[3].posB);
            fadeEnd = _mm_setr_ps (s[0].crossfade, s[1].crossfade, s[2].crossfade, s[3].crossfade);
        }
    }

    giveBack();
#else
    for (auto& shifter : shifters)
        for (int i = 0; i < length; ++i)
            shifter.passSilence();
#endif
}

//==============================================================================
ReverbEngine::ReverbEngine()
    : floatParams { &dry, &wet, &roomMs, &decay, &early, &detune, &lowCutHz, &lowDamp, &highCutHz, &highDamp,
                    &shimmerInput, &shimmerFeedback, &shimmerToneHz, &grainMs, &grainRandom },
      intParams { &shimmerSemitones, &shimmerReverse }
{
    const double defaults[15] { 1.0, 0.5, 80, 1, 1.5, 2, 80, 1.5, 12000, 2.5, 0.1, 1, 8000, 150, 0.5 };

    for (size_t i = 0; i < floatParams.size(); ++i)
        *floatParams[i] = { defaults[i], defaults[i], defaults[i], defaults[i] };

    shimmerSemitones = { 12, 12, 12, 12 };
    shimmerReverse = {};

    struct Row
    {
        double capacity, length;
        std::uint32_t seed;
        bool randomised, toZero;
    };

    const Row rows[6] { { 0.125, 0.125, 1842388709u, true, false }, { 1, 1, 2271695781u, true, true },
                        { 0.5, 0.5, 1500831556u, true, true },       { 0.25, 0.25, 2363226086u, true, true },
                        { 1.6, 1, 0u, false, false },                { 0.25, 0.25, 199090545u, true, true } };

    for (size_t d = 0; d < 6; ++d)
    {
        delays[d].capacityFactor = rows[d].capacity;
        delays[d].lengthFactor = rows[d].length;
        delays[d].seed = rows[d].seed;
        delays[d].randomised = rows[d].randomised;
        delays[d].shortestToZero = rows[d].toZero;
    }

    for (int k = 1; k <= 3; ++k)
    {
        cosines[(size_t) k - 1] = (float) std::cos (k * pi / 8.0);
        sines[(size_t) k - 1] = (float) std::sin (k * pi / 8.0);
    }
}

void ReverbEngine::configure (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate > 0 && std::isfinite (newSampleRate) ? newSampleRate : 44100.0;
    maxBlock = std::max (1, maxBlockSize);
    detuneDepth = std::max (1.0e-6, detuneDepthMs * 0.001 * sampleRate);

    const double roomMax = maxRoomMs * 0.001 * sampleRate;

    for (size_t d = 0; d < delays.size(); ++d)
    {
        const double capacity = roomMax * delays[d].capacityFactor + (d == 4 ? detuneDepth : 0.0);
        delays[d].size ((int) std::ceil (capacity) + 1);
    }

    for (auto& s : shifters)
        s.configure ((float) (sampleRate / 2.0));

    detuneOffsets.assign ((size_t) maxBlock * 3, 0.0);
    clearMemories();
    redraw = true;
}

void ReverbEngine::release()
{
    for (auto& d : delays)
    {
        std::vector<float>().swap (d.ring);
        d.size (1);
    }

    for (auto& s : shifters)
        s.release();

    std::vector<double>().swap (detuneOffsets);
    clearMemories();
    redraw = true;
}

void ReverbEngine::clearMemories() noexcept
{
    for (auto& d : delays)
        d.clear();
    for (auto& f : outputFilters)
        f.clear();
    std::memset (shelfState, 0, sizeof (shelfState));

    const float phases[4] { 0.0f, 0.5f, 0.25f, 0.75f };
    for (size_t i = 0; i < shifters.size(); ++i)
        shifters[i].reset (phases[i]);

    lfoPhase = 0.0;
    fadePosition = 0.0;
    offsetsLength = 0;
    offsetsWanted = false;
    pristine = true;
    designsHeld = false;
}

void ReverbEngine::reset() noexcept
{
    const auto now = sanitised (Source::value);

    for (size_t i = 0; i < floatParams.size(); ++i)
    {
        auto& q = *floatParams[i];
        q.from = q.to;
        q.to = now.v[i];
        q.last = q.value;
    }

    const int ints[2] { now.semitones, now.reverse };

    for (size_t i = 0; i < intParams.size(); ++i)
    {
        auto& q = *intParams[i];
        q.from = q.to;
        q.to = ints[i];
        q.last = q.value;
    }

    clearMemories();
    redraw = true;
}

ReverbEngine::Latched ReverbEngine::sanitised (Source source) const noexcept
{
    // A shifter's ring holds half a second. Filter frequencies keep off the bottom of the band,
    // where single-precision biquads lose their stability (a 1e-6 cycle high-pass grows).
    const double maxGrainMs = 500.0;
    const Limits limits[numFloatParams] { { 0, 4, 1 },          { 0, 4, 0.5 },       { 0.1, maxRoomMs, 80 }, { 0.01, 100, 1 },
                                          { 0, 10, 1.5 },       { 0, 100, 2 },       { 10, 1.0e5, 80 },      { 0, 20, 1.5 },
                                          { 100, 1.0e5, 12000 }, { 0, 20, 2.5 },      { 0, 1, 0.1 },          { 0, 10, 1 },
                                          { 100, 1.0e5, 8000 },  { 0, maxGrainMs, 150 }, { 0, 1, 0.5 } };
    Latched out;

    for (size_t i = 0; i < floatParams.size(); ++i)
    {
        const auto& q = *floatParams[i];
        out.v[i] = clampTo (source == Source::to ? q.to : (source == Source::from ? q.from : q.value), limits[i]);
    }

    const auto pick = [source] (const IntParam& q) { return source == Source::to ? q.to : (source == Source::from ? q.from : q.value); };
    out.semitones = std::max (-24, std::min (24, pick (shimmerSemitones)));
    out.reverse = pick (shimmerReverse) != 0 ? 1 : 0;
    return out;
}

void ReverbEngine::drawAll (double room) noexcept
{
    for (size_t d = 0; d < delays.size(); ++d)
    {
        auto& m = delays[d];
        m.from = m.to;

        if (m.randomised)
        {
            m.to = drawDelays (m.seed, room * m.lengthFactor);

            if (m.shortestToZero)
            {
                const int shortest = *std::min_element (m.to.begin(), m.to.end());
                for (auto& v : m.to)
                    v -= shortest;
            }
        }
        else
        {
            for (size_t c = 0; c < 8; ++c)
                m.to[c] = (int) std::floor (room * std::pow (2.0, loopExponents[c]));
        }

        // Every delay stays inside its channel's region.
        for (auto& v : m.to)
            v = std::max (0, std::min (m.stride - 1, v));
    }
}

std::array<int, 8> ReverbEngine::getDelays (int which) const noexcept
{
    return delays[(size_t) juce::jlimit (0, 5, which)].to;
}

size_t ReverbEngine::getMemoryBytes() const noexcept
{
    size_t bytes = 0;
    for (const auto& d : delays)
        bytes += d.ring.size() * sizeof (float);
    for (const auto& s : shifters)
        bytes += s.getRingSize() * sizeof (float);
    return bytes;
}

void ReverbEngine::process (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    numSamples = std::min (numSamples, buffer.getNumSamples());
    process (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
}

void ReverbEngine::process (float* left, float* right, int numSamples) noexcept
{
    const int length = std::min (numSamples, maxBlock);

    if (length <= 0 || left == nullptr || right == nullptr)
        return;

    juce::ScopedNoDenormals noDenormals;

    // 1. Latching and the crossfade.
    const double fadeLength = 0.02 * sampleRate;
    const double p = fadePosition;
    // A crossfade of a whole number of blocks ends on its last block despite the rounding of
    // the sum of its steps.
    const double endTolerance = 1.0e-9;
    double end = p + (double) length / fadeLength;
    double step = end >= 1.0 - endTolerance ? (1.0 - p) / (double) length : 1.0 / fadeLength;

    Latched latched;

    if (p == 0.0)
    {
        const auto& now = latched = sanitised (Source::value);
        bool changed = false;

        for (size_t i = 0; i < floatParams.size(); ++i)
        {
            auto& q = *floatParams[i];
            q.from = q.to;
            q.to = now.v[i];
            changed = changed || q.to != q.from || std::isnan (q.value);
        }

        const int ints[2] { now.semitones, now.reverse };

        for (size_t i = 0; i < intParams.size(); ++i)
        {
            auto& q = *intParams[i];
            q.from = q.to;
            q.to = ints[i];
            changed = changed || q.to != q.from;
        }

        if (! changed)
            step = end = 0.0;
    }

    // Outside a crossfade the latched values are the old, the new and the current ones alike
    // (bringing a value into range twice gives the same value).
    const bool blockFades = step != 0.0;
    const bool steady = p == 0.0 && ! blockFades;
    const auto A = steady ? latched : sanitised (Source::from);
    const auto B = steady ? latched : sanitised (Source::to);
    const auto now = p == 0.0 ? latched : sanitised (Source::value);

    // 3. Values of the block.
    blockMs = (double) length * 1000.0 / sampleRate;

    if (redraw)
        drawAll (A.v[iRoom] * 0.001 * sampleRate);

    if (blockFades && p == 0.0)
        drawAll (B.v[iRoom] * 0.001 * sampleRate);

    // The faded values: dry, wet, loop gain g, input gain k, early gain, the input-shimmer and
    // the loop-shimmer weights.
    using Faded = std::array<double, 9>;

    const auto derive = [this] (const Latched& x)
    {
        const double room = x.v[iRoom], decaySeconds = x.v[iDecay];
        const float exponent = -20.0f / (float) decaySeconds * (float) (room * 0.001);
        const double g = std::pow (10.0, (double) exponent * 0.05);
        const double denominator = 1.0 - std::pow (g, 100.0 / room);
        const double ratio = (1.0 - g) / denominator;
        const double k = denominator > 0.0 && std::isfinite (ratio) ? std::sqrt (ratio) / 64.0 : 1.0 / 64.0;
        const double m = x.v[iShimmerInput];
        const double seconds = (blockMs + room) * 0.001;
        const double n = 1.0 - std::pow (10.0, -seconds * (x.v[iShimmerFeedback] + 1.0e-10) / std::sqrt (feedbackDecayFactor * decaySeconds));
        return Faded { x.v[iDry], x.v[iWet], g, k, x.v[iEarly] * 0.35, 1.0 - m * m, 2.0 * m * (2.0 - m), 1.0 - n * n, 2.0 * n * (2.0 - n) };
    };

    // A steady block whose values and length are the last steady block's takes that block's
    // derived values and leaves its filter designs and shifter shapes as they are.
    const bool designed = steady && designsHeld && length == designedLength && now.v == designedValues.v
                          && now.semitones == designedValues.semitones && now.reverse == designedValues.reverse;
    const Faded fa = designed ? designedFaded : derive (A);
    const Faded fb = designed || steady ? fa : derive (B);
    designsHeld = steady;
    designedLength = length;
    designedValues = now;
    designedFaded = fa;

    float ramp[9], rampStep[9];

    for (size_t i = 0; i < 9; ++i)
    {
        ramp[i] = (float) (fa[i] + (fb[i] - fa[i]) * p);
        rampStep[i] = (float) ((fb[i] - fa[i]) * step);
        // Outside a crossfade the sample loop leaves its gains standing (see there).
        jassert (step != 0.0 || (rampStep[i] == 0.0f && ! std::signbit (rampStep[i]) && std::isfinite (ramp[i])
                                 && ! (ramp[i] == 0.0f && std::signbit (ramp[i]))));
    }

    // Filters and shifters from the current values.
    if (! designed)
    {
        const double gTo = fb[2];
        designBiquad (outputFilters[0], FilterType::highPass, now.v[iLowCut] / sampleRate, 1.0);
        designBiquad (outputFilters[2], FilterType::lowPass, now.v[iHighCut] / sampleRate, 1.0);
        outputFilters[1].copyCoefficients (outputFilters[0]);
        outputFilters[3].copyCoefficients (outputFilters[2]);

        const auto shelfQ = [] (double f, double factor)
        {
            f = clampFrequency (f);
            const double w0 = 2.0 * pi * f;
            const double t = std::tan (pi * f * factor) * (std::cos (w0) + 1.0) / std::sin (w0);
            return 0.5 / t - 0.5 * t;
        };

        const double fLow = (now.v[iLowCut] + 100.0) / sampleRate;
        const float lowGain = (float) std::pow (gTo, now.v[iLowDamp]);
        designBiquad (shelves[0], FilterType::lowShelf, fLow, shelfQ (fLow, std::sqrt (2.0) - 1.0),
                      std::sqrt (std::max (0.001f, lowGain)));

        const double q = shapeBandwidth;
        const double fHigh = now.v[iHighCut] * 0.5 / sampleRate;
        const float highGain = (float) std::pow (gTo, now.v[iHighDamp]);
        designBiquad (shelves[1], FilterType::highShelf, fHigh, shelfQ (fHigh, std::sqrt (q * q + 1.0) - q),
                      std::sqrt (std::max (0.001f, highGain)));

        const float r = std::pow (2.0f, (float) now.semitones / 12.0f);
        const double grain = now.v[iGrain] * 0.001 * sampleRate;

        for (size_t i = 0; i < shifters.size(); ++i)
        {
            auto& s = shifters[i];
            designBiquad (s.preFilter, FilterType::lowPass, now.v[iTone] / ((double) r * sampleRate), shapeBandwidth);
            const float rate = i < 2 && now.reverse == 1 ? -r : r;
            s.setShape (rate, (float) grain, (float) now.v[iGrainRandom]);
        }
    }

    double lfoRate = std::sqrt (now.v[iRoom] * 0.001) * now.v[iDetune] * 0.0004 / std::max (detuneDepth, 1.0e-9);
    if (! std::isfinite (lfoRate))
        lfoRate = 0.0;
    const bool lfoMoves = lfoRate != 0.0;

    // The leader's offsets of this block when its detune ran alike from the same phase (the
    // offsets of a sample follow from those three alone); otherwise this block's own, kept for
    // a follower.
    ReverbEngine* leader = detuneLeader;
    const double* sharedOffsets = leader != nullptr && lfoMoves && leader->offsetsLength >= length && leader->offsetsPhase == lfoPhase
                                          && leader->offsetsRate == lfoRate && leader->offsetsDepth == detuneDepth
                                      ? leader->detuneOffsets.data()
                                      : nullptr;
    double* keptOffsets = sharedOffsets == nullptr && offsetsWanted && detuneOffsets.size() >= (size_t) length * 3 ? detuneOffsets.data() : nullptr;
    const double blockPhase = lfoPhase;
    offsetsLength = 0;

    auto& d0 = delays[0];
    auto& d1 = delays[1];
    auto& d2 = delays[2];
    auto& d3 = delays[3];
    auto& loop = delays[4];
    auto& earlyDelay = delays[5];
    const float c1 = cosines[0], c2 = cosines[1], c3 = cosines[2];
    const float s1 = sines[0], s2 = sines[1], s3 = sines[2];

    // A multi-delay's eight channels at their delays, one sample (the write position standing
    // where it stands at that sample), blended with the old delays through a crossfade.
    const auto readOne = [] (auto lanesKind, const MultiDelay& m, bool fading, float fade) noexcept __attribute__ ((always_inline))
    {
        using L = decltype (lanesKind);
        const auto gather = [&m] (const std::array<int, 8>& d) __attribute__ ((always_inline))
        {
            return L::make (m.at (0, d[0]), m.at (1, d[1]), m.at (2, d[2]), m.at (3, d[3]), m.at (4, d[4]), m.at (5, d[5]),
                            m.at (6, d[6]), m.at (7, d[7]));
        };
        const auto current = gather (m.to);

        if (! fading)
            return current;

        const auto from = gather (m.from);
        return from + (current - from) * fade;
    };

    // 5. The sample loop, made once for each combination of a crossfade and a moving detune so
    // that neither is tested per sample and channel. It runs in chunks of up to 64 samples, and
    // each chunk in stages, one multi-delay or shifter pair after another, every stage over the
    // whole chunk (the rows between stages kept in `rows`): every ring, filter and shifter still
    // sees its samples in their order with the same operations, and only the feedback loop
    // needs its own samples in turn (its delays are its own ring's), so every sample is what
    // the loop of one sample at a time gives; each stage keeps few values live (its ring's
    // offsets, its filters), where one loop over everything kept spilling them. Each ramp is
    // used in one stage only and is advanced there, sample by sample, as before.
    //
    // The loop is made once for the eight channels in two SSE2 vectors and, where the processor
    // has AVX, once inside a function for AVX in one vector (each lane's operations the same,
    // so both give the same samples); every function it calls with the lanes is inlined into it.
    const auto sampleLoop = [&] (auto fadingKind, auto lfoKind, auto lanesKind) noexcept __attribute__ ((always_inline))
    {
        constexpr bool fading = decltype (fadingKind)::value;
        constexpr bool lfoRuns = decltype (lfoKind)::value;
        using L = decltype (lanesKind);
        using V = typename L::V;
        constexpr int chunkLength = MultiDelay::guard;

        // The ramped gains as the loop's own values (kept in registers; ramp itself is the
        // process's, which every store to a ring might have changed for the compiler).
        float gains[9], gainSteps[9];
        std::copy (std::begin (ramp), std::end (ramp), gains);
        std::copy (std::begin (rampStep), std::end (rampStep), gainSteps);

        // A gain moves by its step after each sample it is used in. Outside a crossfade the
        // block is steady: every derived value is finite (each latched value is), the steps are
        // (fa - fa) 0 = +0 and no gain is -0 (fa + 0), so each step would leave its gain as it
        // is, and the gains stand.
        const auto stepGain = [&] (int i) noexcept __attribute__ ((always_inline))
        {
            if constexpr (fading)
                gains[i] += gainSteps[i];
            else
                juce::ignoreUnused (i);
        };

        ShelfRow<L> lowShelves (shelves[0], shelfState[0]), highShelves (shelves[1], shelfState[1]);
        BiquadPair inputShifterFilters (shifters[0].preFilter, shifters[1].preFilter);
        BiquadPair loopShifterFilters (shifters[2].preFilter, shifters[3].preFilter);
        BiquadPair highPasses (outputFilters[0], outputFilters[1]), lowPasses (outputFilters[2], outputFilters[3]);
        ShifterPair inputShifters (shifters[0], shifters[1]), loopShifters (shifters[2], shifters[3]);
        alignas (16) float rowsA[chunkLength][8], rowsB[chunkLength][8], rowsC[chunkLength][8], rowsFrom[chunkLength][8];

        const auto fadeAt = [&] (int i) noexcept __attribute__ ((always_inline)) { return (float) (p + (double) i * step); };

        // Every loop read of a chunk of n samples at a delay of at least n - 1, the 8-point
        // reads' first points included (they start 3 before the whole delay, or at stride - 8).
        const auto loopReadsAhead = [&] (int n) noexcept
        {
            int shortest = loop.stride - 8;
            for (size_t c = 0; c < 8; ++c)
                shortest = std::min ({ shortest, loop.to[c] - 3, fading ? loop.from[c] - 3 : loop.to[c] - 3 });
            return shortest >= n - 1;
        };
#ifdef BRCDSP_REVERB_AVX
        constexpr bool readWide = std::is_same_v<L, WideLanes>;
#endif
        const auto load = [] (const float (&row)[8]) noexcept __attribute__ ((always_inline)) { return L::load (row); };
        const auto store = [] (float (&row)[8], V v) noexcept __attribute__ ((always_inline)) { L::store (row, v); };

        // Rows j < n of a multi-delay's channels at positions base + j - delay (through a
        // crossfade blended with the old delays as the sample loop blends them).
        const auto readRows = [&] (const MultiDelay& m, const std::array<int, 8>& delay, int base, int n, float (*out)[8]) noexcept
                                  __attribute__ ((always_inline))
        {
#ifdef BRCDSP_REVERB_AVX
            if constexpr (readWide)
                return readRowsAvx (m, delay, base, n, out);
#endif
            m.readRows (delay, base, n, out);
        };
        const auto writeRows = [&] (MultiDelay& m, const float (*in)[8], int n) noexcept __attribute__ ((always_inline))
        {
#ifdef BRCDSP_REVERB_AVX
            if constexpr (readWide)
                return writeRowsAvx (m, in, n);
#endif
            m.writeRows (in, n);
        };
        const auto readChunk = [&] (const MultiDelay& m, int base, int start, int n, float (*out)[8]) noexcept __attribute__ ((always_inline))
        {
            readRows (m, m.to, base, n, out);

            if constexpr (fading)
            {
                readRows (m, m.from, base, n, rowsFrom);
                for (int j = 0; j < n; ++j)
                {
                    const V from = load (rowsFrom[j]);
                    store (out[j], from + (load (out[j]) - from) * fadeAt (start + j));
                }
            }
        };
        // The feed-forward diffusers also run channel by channel: eight samples of a channel in
        // a vector, the eight channels in eight vectors, each lane with the row code's operations
        // (a Hadamard's butterflies between vectors, a - b as the same number), straight from one
        // ring's runs into the next one's, so no rows are turned between them.
        const auto clearTail = [] (float* run, int n) noexcept __attribute__ ((always_inline))
        {
            for (int j = n; j < ((n + 7) & ~7); ++j)
                run[j] = 0.0f;
        };
        // The runs of the chunk's next n positions of a multi-delay (finishRows (n) after them).
        const auto nextRuns = [] (MultiDelay& m, float* (&to)[8]) noexcept __attribute__ ((always_inline))
        {
            const int first = (m.write + 1) & m.mask;
            for (int c = 0; c < 8; ++c)
                to[c] = m.channel (c) + first;
        };
        // Samples j .. j + 7 of each channel (those below n) into its run; nothing is written
        // past the chunk.
        const auto storeRuns = [] (float* const (&to)[8], int j, int n, const V (&v)[8]) noexcept __attribute__ ((always_inline))
        {
            if (j + 8 <= n)
            {
                for (int c = 0; c < 8; ++c)
                    L::store (to[c] + j, v[c]);
            }
            else
            {
                alignas (32) float part[8];
                for (int c = 0; c < 8; ++c)
                {
                    L::store (part, v[c]);
                    std::memcpy (to[c] + j, part, sizeof (float) * (size_t) (n - j));
                }
            }
        };
        // A multi-delay's eight channels at their delays as runs, the chunk of n samples just
        // written (sample 0's write at write - n + 1); through a crossfade also at the old delays.
        // A run is read in vectors of eight samples, those past the chunk too (the ring's next
        // floats, which its runs have room for), and the lanes past the chunk are not used.
        struct Runs
        {
            const float* to[8];
            const float* from[8];
        };
        const auto runsOf = [] (const MultiDelay& m, int n) noexcept __attribute__ ((always_inline))
        {
            Runs r;
            const int base = m.write - n + 1;
            for (int c = 0; c < 8; ++c)
            {
                r.to[c] = m.channel (c) + ((base - m.to[(size_t) c]) & m.mask);
                r.from[c] = fading ? m.channel (c) + ((base - m.from[(size_t) c]) & m.mask) : r.to[c];
            }
            return r;
        };
        // Samples j .. j + 7 of the runs, blended through a crossfade as readChunk blends them.
        const auto loadRuns = [&] (const Runs& r, int j, const float* fadeOf, V (&v)[8]) noexcept __attribute__ ((always_inline))
        {
            for (int c = 0; c < 8; ++c)
                v[c] = L::load (r.to[c] + j);

            if constexpr (fading)
            {
                const V fade = L::load (fadeOf + j);
                for (int c = 0; c < 8; ++c)
                {
                    const V from = L::load (r.from[c] + j);
                    v[c] = from + (v[c] - from) * fade;
                }
            }
            else
                juce::ignoreUnused (fadeOf);
        };
        // hadamard8's butterflies in its order, between the channels' vectors.
        const auto hadamardRuns = [] (V (&v)[8]) noexcept __attribute__ ((always_inline))
        {
            const auto butterfly = [] (V& a, V& b) noexcept __attribute__ ((always_inline))
            {
                const V x = a, y = b;
                a = x + y;
                b = x - y;
            };
            butterfly (v[0], v[1]);
            butterfly (v[2], v[3]);
            butterfly (v[4], v[5]);
            butterfly (v[6], v[7]);
            butterfly (v[0], v[2]);
            butterfly (v[1], v[3]);
            butterfly (v[4], v[6]);
            butterfly (v[5], v[7]);
            butterfly (v[0], v[4]);
            butterfly (v[1], v[5]);
            butterfly (v[2], v[6]);
            butterfly (v[3], v[7]);
        };
        // A diffuser: the Hadamard mix of one multi-delay's runs of the chunk straight into the
        // next one's.
        const auto diffuseInto = [&] (const MultiDelay& from, MultiDelay& into, int n, const float* fadeOf) noexcept __attribute__ ((always_inline))
        {
            float* to[8];
            nextRuns (into, to);
            const Runs runs = runsOf (from, n);
            for (int j = 0; j < n; j += 8)
            {
                V v[8];
                loadRuns (runs, j, fadeOf, v);
                hadamardRuns (v);
                storeRuns (to, j, n, v);
            }
            into.finishRows (n);
        };
        // Rows j < n into the eight channels' runs.
        const auto rowsToRuns = [&] (const float (*rows)[8], int n, float* const (&runs)[8]) noexcept __attribute__ ((always_inline))
        {
#ifdef BRCDSP_REVERB_AVX
            if constexpr (readWide)
                return rowsToRunsAvx (rows, n, runs);
#endif
            int j = 0;
#ifdef BRCDSP_REVERB_SSE2
            for (; j + 4 <= n; j += 4)
                for (int half = 0; half < 8; half += 4)
                    transposeFour ({ rows[j] + half, rows[j + 1] + half, rows[j + 2] + half, rows[j + 3] + half },
                                   { runs[half] + j, runs[half + 1] + j, runs[half + 2] + j, runs[half + 3] + j });
#endif
            for (; j < n; ++j)
                for (int c = 0; c < 8; ++c)
                    runs[c][j] = rows[j][c];
        };

        for (int start = 0; start < length; start += chunkLength)
        {
            const int n = std::min (chunkLength, length - start);

            // Through a crossfade, each sample's fade (lanes past the chunk: 0).
            alignas (32) float fades[chunkLength + 8];
            if constexpr (fading)
            {
                for (int j = 0; j < n; ++j)
                    fades[j] = fadeAt (start + j);
                clearTail (fades, n);
            }

            // Spread and the first diffuser (D0, Hadamard) straight into D1's runs, then D1's
            // rows: rowsB.
            {
                alignas (32) float xl[chunkLength + 8], xr[chunkLength + 8];
                for (int j = 0; j < n; ++j)
                {
                    const int i = start + j;
                    const float k = gains[3];
                    xl[j] = left[i] * k;
                    xr[j] = right[i] * k;
                    stepGain (3);
                }
                clearTail (xl, n);
                clearTail (xr, n);

                float* to[8];
                nextRuns (d0, to);
                for (int j = 0; j < n; j += 8)
                {
                    const V l = L::load (xl + j), r = L::load (xr + j);
                    const V v[8] { l, r, l * c1 + r * s1, r * c1 - l * s1, l * c2 + r * s2, r * c2 - l * s2, l * c3 + r * s3, r * c3 - l * s3 };
                    storeRuns (to, j, n, v);
                }
                d0.finishRows (n);
                diffuseInto (d0, d1, n, fades);
            }

            // The input shifters and the Hadamard mix into the loop: h in rowsA.
            const auto mixInputShifted = [&] (int j, V v, Pair ab) noexcept __attribute__ ((always_inline))
            {
                const float in1 = gains[5], in2 = gains[6];
#ifdef BRCDSP_REVERB_AVX
                if constexpr (readWide)
                    v = v * in1 + scaledSwappedPairAt2 (ab, in2);
                else
#endif
                    v = v * in1 + L::template pairAt<2> (in2 * second (ab), in2 * first (ab));
                store (rowsA[j], hadamard (v));
                stepGain (5);
                stepGain (6);
            };
#ifdef BRCDSP_REVERB_AVX
            // Nothing the input shifters give goes back into their inputs, so the chunk's inputs
            // are filtered first and the shifters run over the chunk at once. Then the mix runs
            // channel by channel like the diffusers (D1's runs, each lane with mixInputShifted's
            // operations: the product by the gain, the shifters' outputs or -0 added, hadamard8's
            // butterflies) straight into the early delay's runs, and h's rows are read back from
            // there (each sample's row at delay 0) for the loop.
            bool inputShifted = false, earlyWritten = false;
            if constexpr (readWide)
                if (inputShifters.stretchFits (n))
                {
                    alignas (32) float toShifters[2 * chunkLength + 8], filtered[2 * chunkLength + 4], shifted[2 * chunkLength + 8];
                    alignas (32) float inGains[2][chunkLength + 8], shiftedRuns[2][chunkLength + 8];
                    const Runs d1Runs = runsOf (d1, n);

                    // Channels 4 and 5 of each sample (a's and b's inputs) side by side.
                    for (int j = 0; j < n; j += 8)
                    {
                        V v[8];
                        loadRuns (d1Runs, j, fades, v);
                        const Floats4 c4 = lowHalf (v[4].v), c5 = lowHalf (v[5].v), c4High = highHalf (v[4].v), c5High = highHalf (v[5].v);
                        const Floats4 pairs[4] { __builtin_shufflevector (c4, c5, 0, 4, 1, 5), __builtin_shufflevector (c4, c5, 2, 6, 3, 7),
                                                 __builtin_shufflevector (c4High, c5High, 0, 4, 1, 5), __builtin_shufflevector (c4High, c5High, 2, 6, 3, 7) };
                        std::memcpy (toShifters + 2 * j, pairs, sizeof (pairs));
                    }
                    for (int j = 0; j < n; ++j)
                    {
                        const Pair x = _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (toShifters + 2 * j)));
                        _mm_storel_pi (reinterpret_cast<__m64*> (filtered + 2 * j), inputShifterFilters.process (x));
                    }
                    inputShifters.advanceStretchAvx (toShifters, filtered, n, shifted);

                    for (int j = 0; j < n; ++j)
                    {
                        inGains[0][j] = gains[5];
                        inGains[1][j] = gains[6];
                        shiftedRuns[0][j] = shifted[2 * j];
                        shiftedRuns[1][j] = shifted[2 * j + 1];
                        stepGain (5);
                        stepGain (6);
                    }
                    for (auto* run : { inGains[0], inGains[1], shiftedRuns[0], shiftedRuns[1] })
                        clearTail (run, n);

                    float* to[8];
                    nextRuns (earlyDelay, to);
                    const V none = L::splat (-0.0f);
                    for (int j = 0; j < n; j += 8)
                    {
                        V v[8];
                        loadRuns (d1Runs, j, fades, v);
                        const V in1 = L::load (inGains[0] + j), in2 = L::load (inGains[1] + j);
                        const V a = L::load (shiftedRuns[0] + j), b = L::load (shiftedRuns[1] + j);
                        for (int c = 0; c < 8; ++c)
                            v[c] = v[c] * in1 + (c == 2 ? b * in2 : (c == 3 ? a * in2 : none));
                        hadamardRuns (v);
                        storeRuns (to, j, n, v);
                    }
                    earlyDelay.finishRows (n);

                    static constexpr std::array<int, 8> atTheirWrite {};
                    readRows (earlyDelay, atTheirWrite, earlyDelay.write - n + 1, n, rowsA);
                    inputShifted = earlyWritten = true;
                }
#else
            constexpr bool inputShifted = false, earlyWritten = false;
#endif
            if (! inputShifted)
                readChunk (d1, d1.write - n + 1, start, n, rowsB);
            for (int j = 0; j < n && ! inputShifted; ++j)
            {
                const V v = load (rowsB[j]);
                const auto taps = inputShifters.taps();
                const Pair toInputShifters = pairOf45 (v), inputFiltered = inputShifterFilters.process (toInputShifters);
                const Pair shifted = inputShifters.advance (first (toInputShifters), second (toInputShifters), first (inputFiltered),
                                                            second (inputFiltered), taps);
                mixInputShifted (j, v, shifted);
            }

            // The feedback loop: the loop's reads (with the detune), then the Householder mix, the
            // damping, the loop shifters and the write, sample after sample; l (after damping) in
            // rowsB. When every point the chunk reads lies at least a chunk back (a delay of at
            // least n - 1, every 8-point read's first point too), no write of the chunk reaches
            // them, so the reads may all come first.
            // l: the ring's eight channels at their delays; channels 0 .. 2 are read again at
            // their detuned delays.
            // The detune's three offsets of sample j (the leader's, or from the phase, kept for a
            // follower), then the phase moved on by a sample.
            const auto detuneOffsetsAt = [&] (int j, double* o) noexcept __attribute__ ((always_inline))
            {
                const size_t at = (size_t) (start + j) * 3;

                if (sharedOffsets != nullptr)
                {
                    for (int c = 0; c < 3; ++c)
                        o[c] = sharedOffsets[at + (size_t) c];
                }
                else
                {
                    for (int c = 0; c < 3; ++c)
                        o[c] = detuneDepth * (1.0 + std::cos (2.0 * pi * lfoPhase - 2.0 * pi * (double) c / 3.0)) / 2.0;

                    if (keptOffsets != nullptr)
                        for (int c = 0; c < 3; ++c)
                            keptOffsets[at + (size_t) c] = o[c];
                }
            };
            // The phase after x's sample: x + rate, a non-finite sum as 0, then its fraction (a sum
            // between 0 and 1, the usual step, is its own fraction).
            const auto phaseAfter = [lfoRate] (double x) noexcept __attribute__ ((always_inline))
            {
                x += lfoRate;
                return x > 0.0 && x < 1.0 ? x : fractionOf (std::isfinite (x) ? x : 0.0);
            };
            const auto movePhase = [&] () noexcept __attribute__ ((always_inline)) { lfoPhase = phaseAfter (lfoPhase); };
            // The offsets of the chunk's n samples (3 j + c) as detuneOffsetsAt gives them sample by
            // sample: the chunk's cosine arguments first, channel by channel (c n + j, so that a
            // vector's four neighbouring samples take one road through the cosine's steps), the
            // phase stepped as before, then their cosines four at a time (the C library's cosines
            // to the bit).
            const auto detuneOffsetsOfChunk = [&] (double* o) noexcept __attribute__ ((always_inline))
            {
                if (sharedOffsets != nullptr)
                {
                    for (int j = 0; j < n; ++j)
                    {
                        detuneOffsetsAt (j, o + 3 * j);
                        movePhase();
                    }
                    return;
                }

                double chunkCosines[3 * MultiDelay::guard];

                double phase = lfoPhase;
                for (int j = 0; j < n; ++j)
                {
                    for (int c = 0; c < 3; ++c)
                        chunkCosines[c * n + j] = 2.0 * pi * phase - 2.0 * pi * (double) c / 3.0;
                    phase = phaseAfter (phase);
                }
                lfoPhase = phase;

                cosinesOf (chunkCosines, chunkCosines, 3 * n);

                for (int j = 0; j < n; ++j)
                    for (int c = 0; c < 3; ++c)
                        o[3 * j + c] = detuneDepth * (1.0 + chunkCosines[c * n + j]) / 2.0;

                if (keptOffsets != nullptr)
                    std::copy (o, o + 3 * n, keptOffsets + (size_t) start * 3);
            };

            const auto loopRead = [&] (int j, V l) noexcept __attribute__ ((always_inline))
            {
                const float fade = fadeAt (start + j);

                if constexpr (lfoRuns)
                {
                    double o[3];
                    detuneOffsetsAt (j, o);

                    const auto to = [&] (int c) { return (double) loop.to[(size_t) c] + o[c]; };
                    float f[3];

                    const auto from = [&] (int c) { return (double) loop.from[(size_t) c] + o[c]; };
#ifdef BRCDSP_REVERB_AVX
                    if constexpr (readWide)
                    {
                        const double current[3] { to (0), to (1), to (2) };
                        readFractionalTriple (loop, current, f);

                        if constexpr (fading)
                        {
                            const double old[3] { from (0), from (1), from (2) };
                            float before[3];
                            readFractionalTriple (loop, old, before);
                            for (int c = 0; c < 3; ++c)
                                f[c] = before[c] * (1.0f - fade) + f[c] * fade;
                        }
                    }
                    else
#endif
                    if constexpr (fading)
                    {
                        for (int c = 0; c < 3; ++c)
                        {
                            float current = 0, before = 0;
                            readFractionalPair (loop, c, to (c), c, from (c), current, before);
                            f[c] = before * (1.0f - fade) + current * fade;
                        }
                    }
                    else
                    {
                        readFractionalPair (loop, 0, to (0), 1, to (1), f[0], f[1]);
                        f[2] = loop.readFractional (2, to (2));
                    }

                    l = L::firstThree (l, f[0], f[1], f[2]);
                }

                movePhase();
                return l;
            };

            // The Householder mix, the damping and the rotation of sample j's reads l: u in
            // rowsC, l in rowsB; the loop shifters' inputs returned. sums, where the chunk's
            // reads came first, holds each sample's scaled sum of its reads in every lane
            // (householderSumsAvx).
            const auto loopMix = [&] (int j, const float (&row)[8], const float (*sums)[8]) noexcept __attribute__ ((always_inline))
            {
                const float g = gains[2];
                const V h = load (rowsA[j]);
                V l = load (row);

                if (sums != nullptr)
                    l = l - load (sums[j]);
                else
                {
                    // The Householder mix with the scalar sum's order (taken from the row's
                    // floats, which the compiler otherwise takes out of the vector one by one).
                    float sum = row[0];
                    for (int c = 1; c < 8; ++c)
                        sum += row[c];
                    l = l - L::splat (sum * 0.25f);
                }

                l = highShelves.process (lowShelves.process (l));

                const V u = rotateUp3 (l * g + h);
                store (rowsC[j], u);
                store (rowsB[j], l);
                stepGain (2);
                return pairOf34 (u);
            };
            // The loop shifters' outputs a and b into sample j's u.
            const auto loopShiftedInto = [&] (int j, Pair ab) noexcept __attribute__ ((always_inline))
            {
                const float loop1 = gains[7], loop2 = gains[8];
#ifdef BRCDSP_REVERB_AVX
                if constexpr (readWide)
                    store (rowsC[j], load (rowsC[j]) * loop1 + scaledPairAt5 (ab, loop2));
                else
#endif
                    store (rowsC[j], load (rowsC[j]) * loop1 + L::template pairAt<5> (loop2 * first (ab), loop2 * second (ab)));
                stepGain (7);
                stepGain (8);
            };

            const auto loopRest = [&] (int j, V l, const float (*sums)[8]) noexcept __attribute__ ((always_inline))
            {
                alignas (32) float row[8];
                store (row, l);
                const Pair toLoopShifters = loopMix (j, row, sums);
                const auto taps = loopShifters.taps();
                const Pair loopFiltered = loopShifterFilters.process (toLoopShifters);
                const Pair shifted = loopShifters.advance (first (toLoopShifters), second (toLoopShifters), first (loopFiltered),
                                                          second (loopFiltered), taps);
                loopShiftedInto (j, shifted);
            };

            if (loopReadsAhead (n))
            {
                // Each read where the loop's write position stands at its sample; the chunk's
                // rows are written after all of them.
                const int written = loop.write;
                readChunk (loop, written, start, n, rowsB);
#ifdef BRCDSP_REVERB_AVX
                if constexpr (readWide && lfoRuns)
                {
                    // The chunk's offsets first, then its 3 n detuned reads four to a vector
                    // (readFractionalTriple's lanes, all of them used).
                    double offsets[3 * chunkLength + 12];
                    float detuned[3 * chunkLength + 12];

                    detuneOffsetsOfChunk (offsets);
                    std::fill (offsets + 3 * n, offsets + 3 * n + 12, 0.0);

                    readFractionalRuns (loop, loop.to, offsets, written, n, detuned);

                    if constexpr (fading)
                    {
                        float before[3 * chunkLength + 12];
                        readFractionalRuns (loop, loop.from, offsets, written, n, before);

                        for (int j = 0; j < n; ++j)
                        {
                            const float fade = fadeAt (start + j);
                            for (int c = 3 * j; c < 3 * j + 3; ++c)
                                detuned[c] = before[c] * (1.0f - fade) + detuned[c] * fade;
                        }
                    }

                    for (int j = 0; j < n; ++j)
                        store (rowsB[j], L::firstThree (load (rowsB[j]), detuned[3 * j], detuned[3 * j + 1], detuned[3 * j + 2]));
                }
                else
#endif
                {
                    for (int j = 0; j < n; ++j)
                    {
                        loop.write = (written + j) & loop.mask;
                        store (rowsB[j], loopRead (j, load (rowsB[j])));
                    }

                    loop.write = written;
                }

                // Every sample's reads are in place: the Householder mix's sums of the chunk at
                // once, eight samples to a vector, on the AVX loop.
                const float (*sums)[8] = nullptr;
                [[maybe_unused]] alignas (32) float householderSums[chunkLength][8];
#ifdef BRCDSP_REVERB_AVX
                if constexpr (readWide)
                {
                    householderSumsAvx (rowsB, n, householderSums);
                    sums = householderSums;
                }
#endif
                bool loopShifted = false;
#ifdef BRCDSP_REVERB_AVX
                // With the reads taken first, nothing the loop shifters give within the chunk
                // reaches their inputs (it goes into the ring's rows, written after the chunk),
                // so they run over the chunk at once between the mix and the writes.
                if constexpr (readWide)
                    if (loopShifters.stretchFits (n))
                    {
                        alignas (16) float toShifters[2 * chunkLength + 4], filtered[2 * chunkLength + 4], shifted[2 * chunkLength + 4];
                        for (int j = 0; j < n; ++j)
                        {
                            const Pair x = loopMix (j, rowsB[j], sums);
                            _mm_storel_pi (reinterpret_cast<__m64*> (toShifters + 2 * j), x);
                            _mm_storel_pi (reinterpret_cast<__m64*> (filtered + 2 * j), loopShifterFilters.process (x));
                        }
                        loopShifters.advanceStretchAvx (toShifters, filtered, n, shifted);
                        for (int j = 0; j < n; ++j)
                            loopShiftedInto (j, _mm_castpd_ps (_mm_load_sd (reinterpret_cast<const double*> (shifted + 2 * j))));
                        loopShifted = true;
                    }
#endif
                for (int j = 0; j < n && ! loopShifted; ++j)
                    loopRest (j, load (rowsB[j]), sums);

                writeRows (loop, rowsC, n);
            }
            else
            {
                for (int j = 0; j < n; ++j)
                {
                    loopRest (j, loopRead (j, readOne (L {}, loop, fading, fadeAt (start + j))), nullptr);
                    loop.writeRow (rowsC[j]);
                }
            }

            // Early reflections (E, Hadamard) over the damped loop, straight into D2's runs; the
            // first output diffuser (D2, Hadamard) into D3's; the second (D3), the mix-down, the
            // output filters and the mix.
            {
                if (! earlyWritten)
                    writeRows (earlyDelay, rowsA, n);

                alignas (32) float damped[8][chunkLength + 8], earlyGains[chunkLength + 8];
                float* dampedRuns[8];
                for (int c = 0; c < 8; ++c)
                    dampedRuns[c] = damped[c];
                rowsToRuns (rowsB, n, dampedRuns);
                for (int j = 0; j < n; ++j)
                {
                    earlyGains[j] = gains[4];
                    stepGain (4);
                }
                clearTail (earlyGains, n);
                for (int c = 0; c < 8; ++c)
                    clearTail (damped[c], n);

                float* to[8];
                nextRuns (d2, to);
                const Runs reflected = runsOf (earlyDelay, n);
                for (int j = 0; j < n; j += 8)
                {
                    V v[8];
                    loadRuns (reflected, j, fades, v);
                    hadamardRuns (v);
                    const V gain = L::load (earlyGains + j);
                    for (int c = 0; c < 8; ++c)
                        v[c] = v[c] * gain + L::load (damped[c] + j);
                    storeRuns (to, j, n, v);
                }
                d2.finishRows (n);
                diffuseInto (d2, d3, n, fades);

                alignas (32) float yl[chunkLength + 8], yr[chunkLength + 8];
                const Runs secondOut = runsOf (d3, n);
                for (int j = 0; j < n; j += 8)
                {
                    V o[8];
                    loadRuns (secondOut, j, fades, o);
                    L::store (yl + j, o[0] + (o[2] * c1 - o[3] * s1) + (o[4] * c2 - o[5] * s2) + (o[6] * c3 - o[7] * s3));
                    L::store (yr + j, o[1] + (o[2] * s1 + o[3] * c1) + (o[4] * s2 + o[5] * c2) + (o[6] * s3 + o[7] * c3));
                }

                const auto mixOut = [&] (int j, Pair y) noexcept __attribute__ ((always_inline))
                {
                    const int i = start + j;
                    const float dryGain = gains[0], wetGain = gains[1];
                    left[i] = dryGain * left[i] + wetGain * first (y);
                    right[i] = dryGain * right[i] + wetGain * second (y);
                    stepGain (0);
                    stepGain (1);
                };
#ifdef BRCDSP_REVERB_SSE2
                // The high-passes and the low-passes as the four lanes of one vector, the
                // low-passes a sample behind: step t filters sample t in lanes 0 and 1 and the
                // high-passed sample t - 1 in lanes 2 and 3, each lane with BiquadPair's
                // operations in their order. The first step keeps the low-passes' memories and
                // the step after the chunk the high-passes'.
                {
                    const auto lowHigh = [] (__m128 low, __m128 high) noexcept __attribute__ ((always_inline)) { return _mm_movelh_ps (low, high); };
                    const auto keepHigh = [] (__m128 moved, __m128 kept) noexcept __attribute__ ((always_inline))
                    { return _mm_castpd_ps (_mm_move_sd (_mm_castps_pd (kept), _mm_castps_pd (moved))); };
                    auto& hp = highPasses;
                    auto& lp = lowPasses;
                    BiquadPair four = hp;
                    four.b0 = lowHigh (hp.b0, lp.b0);
                    four.b1 = lowHigh (hp.b1, lp.b1);
                    four.b2 = lowHigh (hp.b2, lp.b2);
                    four.a1 = lowHigh (hp.a1, lp.a1);
                    four.a2 = lowHigh (hp.a2, lp.a2);
                    __m128 &x1 = four.x1, &x2 = four.x2, &y1 = four.y1, &y2 = four.y2;
                    x1 = lowHigh (hp.x1, lp.x1);
                    x2 = lowHigh (hp.x2, lp.x2);
                    y1 = lowHigh (hp.y1, lp.y1);
                    y2 = lowHigh (hp.y2, lp.y2);

                    // Step 0: the high-passes alone.
                    __m128 y;
                    {
                        const __m128 kx1 = x1, kx2 = x2, ky1 = y1, ky2 = y2;
                        y = four.process (pairOf (yl[0], yr[0]));
                        x1 = keepHigh (x1, kx1);
                        x2 = keepHigh (x2, kx2);
                        y1 = keepHigh (y1, ky1);
                        y2 = keepHigh (y2, ky2);
                    }
                    for (int j = 1; j < n; ++j)
                    {
                        y = four.process (lowHigh (pairOf (yl[j], yr[j]), y));
                        mixOut (j - 1, _mm_movehl_ps (y, y));
                    }
                    // The step after the chunk: the low-passes alone.
                    {
                        const __m128 kx1 = x1, kx2 = x2, ky1 = y1, ky2 = y2;
                        y = four.process (lowHigh (y, y));
                        mixOut (n - 1, _mm_movehl_ps (y, y));
                        x1 = keepHigh (kx1, x1);
                        x2 = keepHigh (kx2, x2);
                        y1 = keepHigh (ky1, y1);
                        y2 = keepHigh (ky2, y2);
                    }

                    hp.x1 = x1;
                    hp.x2 = x2;
                    hp.y1 = y1;
                    hp.y2 = y2;
                    lp.x1 = _mm_movehl_ps (x1, x1);
                    lp.x2 = _mm_movehl_ps (x2, x2);
                    lp.y1 = _mm_movehl_ps (y1, y1);
                    lp.y2 = _mm_movehl_ps (y2, y2);
                }
#else
                for (int j = 0; j < n; ++j)
                    mixOut (j, lowPasses.process (highPasses.process (pairOf (yl[j], yr[j]))));
#endif
            }
        }

        lowShelves.save (shelfState[0]);
        highShelves.save (shelfState[1]);
        inputShifterFilters.save (shifters[0].preFilter, shifters[1].preFilter);
        loopShifterFilters.save (shifters[2].preFilter, shifters[3].preFilter);
        highPasses.save (outputFilters[0], outputFilters[1]);
        lowPasses.save (outputFilters[2], outputFilters[3]);
        inputShifters.giveBack();
        loopShifters.giveBack();
    };

    using Yes = std::true_type;
    using No = std::false_type;

    const auto narrowLoop = [&] (auto fadingKind, auto lfoKind) noexcept __attribute__ ((noinline))
    { sampleLoop (fadingKind, lfoKind, NarrowLanes {}); };
#ifdef BRCDSP_REVERB_AVX
    const auto wideLoop = [&] (auto fadingKind, auto lfoKind) noexcept __attribute__ ((noinline, target ("avx")))
    { sampleLoop (fadingKind, lfoKind, WideLanes {}); };
    const bool wide = cpuHasAvx && wideLanes;
    const auto runLoop = [&] (auto fadingKind, auto lfoKind) noexcept
    { wide ? wideLoop (fadingKind, lfoKind) : narrowLoop (fadingKind, lfoKind); };
#else
    const auto& runLoop = narrowLoop;
#endif

    // Memories that hold nothing but cleared samples, fed positive zeros, give back positive
    // zeros and write positive zeros into every ring (the network is linear, its gains and mixes
    // keep the sign of a zero that reaches a shifter): only the clocks move. Those are moved
    // exactly as the loop moves them (ring positions, the shifters with their grains, which
    // read the bits of their input, and the detune LFO), so the block's samples, left as they
    // are, and every later sample equal what the full loop would give. A crossfade runs the
    // loop: its ramped weights may round below 0 and turn a zero's sign.
    bool silentInput = silenceShortcut && pristine && ! blockFades;

    if (silentInput)
    {
        std::uint32_t bits = 0;
        for (int i = 0; i < length; ++i)
        {
            std::uint32_t l = 0, r = 0;
            std::memcpy (&l, left + i, sizeof (l));
            std::memcpy (&r, right + i, sizeof (r));
            bits |= l | r;
        }
        silentInput = bits == 0;
    }

    if (silentInput)
    {
        for (auto& d : delays)
            d.write = (d.write + length) & d.mask;

        passSilenceThroughShifters (length);

        if (leader != nullptr && leader->phaseLength == length && leader->phaseFrom == lfoPhase && leader->phaseRate == lfoRate)
            lfoPhase = leader->phaseTo;
        else
            for (int i = 0; i < length; ++i)
            {
                lfoPhase += lfoRate;
                if (! std::isfinite (lfoPhase))
                    lfoPhase = 0.0;
                lfoPhase = fractionOf (lfoPhase);
            }
    }
    else
    {
        pristine = false;

        if (blockFades)
            lfoMoves ? runLoop (Yes {}, Yes {}) : runLoop (Yes {}, No {});
        else
            lfoMoves ? runLoop (No {}, Yes {}) : runLoop (No {}, No {});

        // A follower that made its own offsets asks its leader to keep them from now on.
        if (lfoMoves && sharedOffsets == nullptr && leader != nullptr)
            leader->offsetsWanted = true;

        if (lfoMoves && keptOffsets != nullptr)
        {
            offsetsPhase = blockPhase;
            offsetsRate = lfoRate;
            offsetsDepth = detuneDepth;
            offsetsLength = length;
        }
    }

    phaseFrom = blockPhase;
    phaseTo = lfoPhase;
    phaseRate = lfoRate;
    phaseLength = length;

    fadePosition = end >= 1.0 - endTolerance ? 0.0 : end;
    redraw = false;

    for (auto* q : floatParams)
        q->last = q->value;
    for (auto* q : intParams)
        q->last = q->value;

    if (! std::isfinite (lfoPhase))
        lfoPhase = 0.0;
    lfoPhase -= std::floor (lfoPhase);
}
} // namespace brcdsp
