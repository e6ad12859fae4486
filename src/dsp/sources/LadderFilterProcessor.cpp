#include "dsp/sources/LadderFilterProcessor.h"

#include "dsp/FourByFour.h"
#include "dsp/ProcessorFeatures.h"

#include <cmath>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
 #include <emmintrin.h>
 #include <xmmintrin.h>
#endif

#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
 #include <immintrin.h>
 #define ORVELLE_LADDER_HAS_AVX_PATH 1
#endif

namespace brcdsp
{
namespace
{
#if defined(__SSE2__)
    /** Flush-to-zero and denormals-are-zero for the scope, as juce::ScopedNoDenormals, inline
        and without touching the control register when both are already on (the plug-in's
        block sets them around the engine). */
    class NoDenormalsHere
    {
    public:
        NoDenormalsHere() noexcept : saved (_mm_getcsr())
        {
            if ((saved & flags) != flags)
                _mm_setcsr (saved | flags);
        }

        ~NoDenormalsHere()
        {
            if ((saved & flags) != flags)
                _mm_setcsr (saved);
        }

        NoDenormalsHere (const NoDenormalsHere&) = delete;
        NoDenormalsHere& operator= (const NoDenormalsHere&) = delete;

    private:
        static constexpr unsigned int flags = 0x8040; // FTZ | DAZ
        const unsigned int saved;
    };
#else
    using NoDenormalsHere = juce::ScopedNoDenormals;
#endif

    // The soft clipper's rational curve, x (a|x| x^2 + b x^2 + c|x| + c) / (|x + e x|x|| (x^2 + f) + f):
    // one set of coefficients for the scalar, SSE2 and AVX paths, which must agree to the bit.
    // The denominator's |x + e x|x|| is taken as |x| + e|x| |x|: rounding to nearest is the same
    // for a value and its negation, so the two agree to the bit for every float (not a number
    // and signed zeros included), and the second needs no sign mask.
    constexpr float clipA = 0.82122666f, clipB = 0.89322984f, clipC = 2.4555075f, clipE = 0.8146427f, clipF = 2.4450665f;
#if defined(__SSE2__)
    /** The clipper of four samples, each with the very operations of `softClip`. */
    inline __m128 softClipSse (__m128 x) noexcept
    {
        const __m128 a = _mm_set1_ps (clipA), b = _mm_set1_ps (clipB), c = _mm_set1_ps (clipC);
        const __m128 e = _mm_set1_ps (clipE), f = _mm_set1_ps (clipF);
        const __m128 ax = _mm_and_ps (x, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
        const __m128 x2 = _mm_mul_ps (x, x);
        const __m128 numerator = _mm_mul_ps (x, _mm_add_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (a, ax), b), x2),
                                                                        _mm_mul_ps (c, ax)),
                                                             c));
        const __m128 denominator = _mm_add_ps (_mm_mul_ps (_mm_add_ps (ax, _mm_mul_ps (_mm_mul_ps (e, ax), ax)), _mm_add_ps (x2, f)), f);
        return _mm_div_ps (numerator, denominator);
    }
#endif
    /** The prewarped one-pole gain tan (pi fc / fs), with fc held to 0 .. 0.45 fs. */
    double prewarpedGain (double cutoff, double sampleRate) noexcept
    {
        const double highest = LadderFilterProcessor::maximumCutoffRatio * sampleRate;
        const double fc = std::isnan (cutoff) ? 0.0 : juce::jlimit (0.0, highest, cutoff);
        return std::tan (2.0 * juce::MathConstants<double>::pi * fc / (2.0 * sampleRate));
    }
    /** The samples into the channel, unless they already lie there. */
    inline void copyIn (float* channel, const float* input, int numSamples) noexcept
    {
        if (channel != input)
            juce::FloatVectorOperations::copy (channel, input, numSamples);
    }

    // Linear forms over (x, s0, s1, s2, s3), for building the state-space rows.
    using Row = std::array<double, 5>;

    Row unit (size_t index) noexcept
    {
        Row r {};
        r[index] = 1.0;
        return r;
    }

    Row plus (const Row& a, const Row& b) noexcept
    {
        Row r {};
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = a[i] + b[i];
        return r;
    }

    Row minus (const Row& a, const Row& b) noexcept
    {
        Row r {};
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = a[i] - b[i];
        return r;
    }

    Row times (const Row& a, double c) noexcept
    {
        Row r {};
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = a[i] * c;
        return r;
    }

    /** Four steady ladders' two-step maps and states, lane by lane (the last index is the lane):
        a lane without a ladder holds zeros throughout. */
    struct LaneBlock
    {
        alignas (32) double squared[4][4][4];
        alignas (32) double firstInput[4][4];
        alignas (32) double secondInput[4][4];
        alignas (32) double firstOut[4][4];
        alignas (32) double secondOut[4][4];
        alignas (32) double direct[4];
        alignas (32) double carried[4];
        alignas (32) double state[4][4];
    };

#if defined(__SSE2__)
    /** The four lanes as two SSE2 pairs in one loop. Per lane, the operations of
        runSteadySingle's two-sample step in its order: the states' terms summed in pairs, then
        the inputs' terms. */
    void runLaneBlockSse2 (LaneBlock& b, const double (*inputs)[4], float (*outputs)[4], int pairs) noexcept
    {
        for (int half = 0; half < 4; half += 2)
        {
            __m128d s[4];

            for (int j = 0; j < 4; ++j)
                s[j] = _mm_load_pd (&b.state[j][half]);

            for (int p = 0; p < pairs; ++p)
            {
                const __m128d x0 = _mm_load_pd (&inputs[2 * p][half]), x1 = _mm_load_pd (&inputs[2 * p + 1][half]);
                const auto mul = [] (const double* c, __m128d v) { return _mm_mul_pd (_mm_load_pd (c), v); };
                const auto apply = [&] (const double (*w)[4], __m128d input)
                {
                    return _mm_add_pd (_mm_add_pd (_mm_add_pd (mul (&w[0][half], s[0]), mul (&w[1][half], s[1])),
                                                   _mm_add_pd (mul (&w[2][half], s[2]), mul (&w[3][half], s[3]))),
                                       input);
                };

                const __m128d y0 = apply (b.firstOut, mul (&b.direct[half], x0));
                const __m128d y1 = apply (b.secondOut, _mm_add_pd (mul (&b.carried[half], x0), mul (&b.direct[half], x1)));
                __m128d next[4];

                for (int j = 0; j < 4; ++j)
                    next[j] = apply (b.squared[j], _mm_add_pd (mul (&b.firstInput[j][half], x0), mul (&b.secondInput[j][half], x1)));

                for (int j = 0; j < 4; ++j)
                    s[j] = next[j];

                _mm_storel_pi (reinterpret_cast<__m64*> (&outputs[2 * p][half]), _mm_cvtpd_ps (y0));
                _mm_storel_pi (reinterpret_cast<__m64*> (&outputs[2 * p + 1][half]), _mm_cvtpd_ps (y1));
            }

            for (int j = 0; j < 4; ++j)
                _mm_store_pd (&b.state[j][half], s[j]);
        }
    }
#endif

#if ORVELLE_LADDER_HAS_AVX_PATH
    // Known when the library loads, so that the audio thread only reads it.
    const bool cpuHasAvx = brcdsp::processorHasAvx();

    std::atomic<bool> wideVectorsAllowed { true };

    __attribute__ ((target ("avx"))) inline __m256d mulAvx (const double* c, __m256d v) noexcept
    {
        return _mm256_mul_pd (_mm256_load_pd (c), v);
    }

    __attribute__ ((target ("avx"))) inline __m256d applyAvx (const double (*w)[4], const __m256d* s, __m256d input) noexcept
    {
        return _mm256_add_pd (_mm256_add_pd (_mm256_add_pd (mulAvx (w[0], s[0]), mulAvx (w[1], s[1])),
                                             _mm256_add_pd (mulAvx (w[2], s[2]), mulAvx (w[3], s[3]))),
                              input);
    }

    /** The clipper of eight samples, each with the very operations of `softClip`. */
    __attribute__ ((target ("avx"), always_inline)) inline __m256 softClipAvx (__m256 x) noexcept
    {
        const __m256 signMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
        const __m256 a = _mm256_set1_ps (clipA), b = _mm256_set1_ps (clipB), c = _mm256_set1_ps (clipC);
        const __m256 e = _mm256_set1_ps (clipE), f = _mm256_set1_ps (clipF);
        const __m256 ax = _mm256_and_ps (x, signMask);
        const __m256 x2 = _mm256_mul_ps (x, x);
        const __m256 numerator = _mm256_mul_ps (x, _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (_mm256_add_ps (_mm256_mul_ps (a, ax), b), x2),
                                                                                 _mm256_mul_ps (c, ax)),
                                                                  c));
        const __m256 denominator = _mm256_add_ps (_mm256_mul_ps (_mm256_add_ps (ax, _mm256_mul_ps (_mm256_mul_ps (e, ax), ax)),
                                                                 _mm256_add_ps (x2, f)),
                                                  f);
        return _mm256_div_ps (numerator, denominator);
    }

    /** The steady drives of four lanes, lane by lane. */
    struct LaneDriveValues
    {
        alignas (16) float gain[4];
        alignas (16) float clippedWeight[4];
        alignas (16) float plainWeight[4];
        alignas (16) float scale[4];
    };

    /** The same in vectors, each value in both halves (lane l in elements l and l + 4, as the
        lanes' rows of samples hold them). */
    struct LaneDrive
    {
        __m256 gain, clippedWeight, plainWeight, scale;
    };

    // What a lane block does with its samples on the way out: nothing (the owners drive them),
    // the weighted drive, or the halved one (every lane's weights 1).
    constexpr int lanesLeaveTheDrive = 0, lanesDriveWeighted = 1, lanesDriveHalved = 2;

    /** The drive of a row of lane samples: lane by lane the operations of applyDrive's steady
        AVX loop, scale (clippedWeight T (x) + plainWeight x) with x = gain y, or in the halved
        form scale (T (x) + x), which is the same for weights of 1 (they multiply exactly). */
    template <int form>
    __attribute__ ((target ("avx"), always_inline)) inline __m256 driveRowAvx (const LaneDrive& d, __m256 y) noexcept
    {
        const __m256 x = _mm256_mul_ps (y, d.gain);

        if constexpr (form == lanesDriveHalved)
            return _mm256_mul_ps (d.scale, _mm256_add_ps (softClipAvx (x), x));
        else
            return _mm256_mul_ps (d.scale, _mm256_add_ps (_mm256_mul_ps (d.clippedWeight, softClipAvx (x)), _mm256_mul_ps (d.plainWeight, x)));
    }

    /** One two-sample step of the four lanes: lane by lane the very operations of the SSE2 form
        (no fused multiply-adds), so the results are the same on every machine. */
    __attribute__ ((target ("avx"), always_inline)) inline void stepPairAvx (const LaneBlock& b, __m256d* s, __m256d x0, __m256d x1,
                                                                            __m128& y0f, __m128& y1f) noexcept
    {
        const __m256d y0 = applyAvx (b.firstOut, s, mulAvx (b.direct, x0));
        const __m256d y1 = applyAvx (b.secondOut, s, _mm256_add_pd (mulAvx (b.carried, x0), mulAvx (b.direct, x1)));
        __m256d next[4];

        for (int j = 0; j < 4; ++j)
            next[j] = applyAvx (b.squared[j], s, _mm256_add_pd (mulAvx (b.firstInput[j], x0), mulAvx (b.secondInput[j], x1)));

        for (int j = 0; j < 4; ++j)
            s[j] = next[j];

        y0f = _mm256_cvtpd_ps (y0);
        y1f = _mm256_cvtpd_ps (y1);
    }

    /** The four lanes in one AVX vector, reading each lane's samples and writing its results in
        place: four samples of the four lanes are turned into rows of lanes (widened to double
        precision, as the single run widens each sample) and back as the loop goes, with no
        transposed copy of the block in between. Lane l reads in[l] and writes out[l] (which may
        be the same samples: each group of four is read before it is written). With a drive,
        every sample written has passed the lanes' drives (only for a pair count that is a
        multiple of four, which the loop of eight samples takes whole). */
    template <int driveForm>
    __attribute__ ((target ("avx"))) void runLaneBlockAvx (LaneBlock& b, const float* const* lanesIn, float* const* lanesOut, int pairs,
                                                           const LaneDriveValues* driveValues) noexcept
    {
        constexpr bool clips = driveForm != lanesLeaveTheDrive;
        jassert (! clips || pairs % 4 == 0);
        LaneDrive drive {};

        if constexpr (clips)
            drive = { _mm256_broadcast_ps (reinterpret_cast<const __m128*> (driveValues->gain)),
                      _mm256_broadcast_ps (reinterpret_cast<const __m128*> (driveValues->clippedWeight)),
                      _mm256_broadcast_ps (reinterpret_cast<const __m128*> (driveValues->plainWeight)),
                      _mm256_broadcast_ps (reinterpret_cast<const __m128*> (driveValues->scale)) };
        else
            juce::ignoreUnused (driveValues, drive);

        // The lanes' pointers held in locals: the vector stores may alias anything, so read
        // through the arrays they would be loaded again after every store.
        const float* const in[4] { lanesIn[0], lanesIn[1], lanesIn[2], lanesIn[3] };
        float* const out[4] { lanesOut[0], lanesOut[1], lanesOut[2], lanesOut[3] };
        __m256d s[4];

        for (int j = 0; j < 4; ++j)
            s[j] = _mm256_load_pd (b.state[j]);

        int p = 0;

        // Eight samples of the four lanes at a time: the two groups of four ride in the two
        // halves of one register through each transpose (the same values as two transposes of
        // four).
        for (; p + 4 <= pairs; p += 4)
        {
            const int i = 2 * p;
            const __m256 r0 = _mm256_loadu_ps (in[0] + i), r1 = _mm256_loadu_ps (in[1] + i), r2 = _mm256_loadu_ps (in[2] + i),
                         r3 = _mm256_loadu_ps (in[3] + i);
            const __m256 t0 = _mm256_unpacklo_ps (r0, r1), t1 = _mm256_unpackhi_ps (r0, r1);
            const __m256 t2 = _mm256_unpacklo_ps (r2, r3), t3 = _mm256_unpackhi_ps (r2, r3);
            // Column c of each half: sample c (low half) and c + 4 (high half) of lanes 0 to 3.
            const __m256 c0 = _mm256_shuffle_ps (t0, t2, 0x44), c1 = _mm256_shuffle_ps (t0, t2, 0xee);
            const __m256 c2 = _mm256_shuffle_ps (t1, t3, 0x44), c3 = _mm256_shuffle_ps (t1, t3, 0xee);

            __m128 y0, y1, y2, y3, y4, y5, y6, y7;
            stepPairAvx (b, s, _mm256_cvtps_pd (_mm256_castps256_ps128 (c0)), _mm256_cvtps_pd (_mm256_castps256_ps128 (c1)), y0, y1);
            stepPairAvx (b, s, _mm256_cvtps_pd (_mm256_castps256_ps128 (c2)), _mm256_cvtps_pd (_mm256_castps256_ps128 (c3)), y2, y3);
            stepPairAvx (b, s, _mm256_cvtps_pd (_mm256_extractf128_ps (c0, 1)), _mm256_cvtps_pd (_mm256_extractf128_ps (c1, 1)), y4, y5);
            stepPairAvx (b, s, _mm256_cvtps_pd (_mm256_extractf128_ps (c2, 1)), _mm256_cvtps_pd (_mm256_extractf128_ps (c3, 1)), y6, y7);

            // Rows of samples (c and c + 4 side by side) back into lanes.
            __m256 q0 = _mm256_insertf128_ps (_mm256_castps128_ps256 (y0), y4, 1);
            __m256 q1 = _mm256_insertf128_ps (_mm256_castps128_ps256 (y1), y5, 1);
            __m256 q2 = _mm256_insertf128_ps (_mm256_castps128_ps256 (y2), y6, 1);
            __m256 q3 = _mm256_insertf128_ps (_mm256_castps128_ps256 (y3), y7, 1);

            // The drive is a function of each sample alone: the rows take it as they are.
            if constexpr (clips)
            {
                q0 = driveRowAvx<driveForm> (drive, q0);
                q1 = driveRowAvx<driveForm> (drive, q1);
                q2 = driveRowAvx<driveForm> (drive, q2);
                q3 = driveRowAvx<driveForm> (drive, q3);
            }

            const __m256 u0 = _mm256_unpacklo_ps (q0, q1), u1 = _mm256_unpackhi_ps (q0, q1);
            const __m256 u2 = _mm256_unpacklo_ps (q2, q3), u3 = _mm256_unpackhi_ps (q2, q3);
            _mm256_storeu_ps (out[0] + i, _mm256_shuffle_ps (u0, u2, 0x44));
            _mm256_storeu_ps (out[1] + i, _mm256_shuffle_ps (u0, u2, 0xee));
            _mm256_storeu_ps (out[2] + i, _mm256_shuffle_ps (u1, u3, 0x44));
            _mm256_storeu_ps (out[3] + i, _mm256_shuffle_ps (u1, u3, 0xee));
        }

        for (; p + 2 <= pairs; p += 2)
        {
            const int i = 2 * p;
            __m128 r0 = _mm_loadu_ps (in[0] + i), r1 = _mm_loadu_ps (in[1] + i), r2 = _mm_loadu_ps (in[2] + i),
                   r3 = _mm_loadu_ps (in[3] + i);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);

            __m128 y0, y1, y2, y3;
            stepPairAvx (b, s, _mm256_cvtps_pd (r0), _mm256_cvtps_pd (r1), y0, y1);
            stepPairAvx (b, s, _mm256_cvtps_pd (r2), _mm256_cvtps_pd (r3), y2, y3);

            _MM_TRANSPOSE4_PS (y0, y1, y2, y3);
            _mm_storeu_ps (out[0] + i, y0);
            _mm_storeu_ps (out[1] + i, y1);
            _mm_storeu_ps (out[2] + i, y2);
            _mm_storeu_ps (out[3] + i, y3);
        }

        for (; p < pairs; ++p)
        {
            const int i = 2 * p;
            const __m128 r0 = _mm_set_ps (in[3][i], in[2][i], in[1][i], in[0][i]);
            const __m128 r1 = _mm_set_ps (in[3][i + 1], in[2][i + 1], in[1][i + 1], in[0][i + 1]);
            __m128 y0, y1;
            stepPairAvx (b, s, _mm256_cvtps_pd (r0), _mm256_cvtps_pd (r1), y0, y1);

            alignas (16) float first[4], second[4];
            _mm_store_ps (first, y0);
            _mm_store_ps (second, y1);

            for (int l = 0; l < 4; ++l)
            {
                out[l][i] = first[l];
                out[l][i + 1] = second[l];
            }
        }

        for (int j = 0; j < 4; ++j)
            _mm256_store_pd (b.state[j], s[j]);
    }

    /** Rows r[0..3] (lane l's four values in r[l]) turned into columns: out[j] holds value j of
        the four lanes. */
    __attribute__ ((target ("avx"), always_inline)) inline void transposeIntoLanes (const double* const* r, double (*out)[4]) noexcept
    {
        const __m256d r0 = _mm256_loadu_pd (r[0]), r1 = _mm256_loadu_pd (r[1]), r2 = _mm256_loadu_pd (r[2]),
                      r3 = _mm256_loadu_pd (r[3]);
        const __m256d t0 = _mm256_unpacklo_pd (r0, r1), t1 = _mm256_unpackhi_pd (r0, r1);
        const __m256d t2 = _mm256_unpacklo_pd (r2, r3), t3 = _mm256_unpackhi_pd (r2, r3);
        _mm256_store_pd (out[0], _mm256_permute2f128_pd (t0, t2, 0x20));
        _mm256_store_pd (out[1], _mm256_permute2f128_pd (t1, t3, 0x20));
        _mm256_store_pd (out[2], _mm256_permute2f128_pd (t0, t2, 0x31));
        _mm256_store_pd (out[3], _mm256_permute2f128_pd (t1, t3, 0x31));
    }

    /** The lane block's maps and states from four lanes' own (a lane without a run points at
        zeros), four values of the four lanes at a time: the same values as copying each. */
    template <typename TwoStep>
    __attribute__ ((target ("avx"))) void gatherLanesAvx (LaneBlock& b, const TwoStep* const* t, const std::array<double, 4>* const* s) noexcept
    {
        for (size_t j = 0; j < 4; ++j)
        {
            const double* rows[4] { t[0]->squared[j].data(), t[1]->squared[j].data(), t[2]->squared[j].data(), t[3]->squared[j].data() };
            transposeIntoLanes (rows, b.squared[j]);
        }

        const double* firstInputs[4] { t[0]->firstInput.data(), t[1]->firstInput.data(), t[2]->firstInput.data(), t[3]->firstInput.data() };
        transposeIntoLanes (firstInputs, b.firstInput);
        const double* secondInputs[4] { t[0]->secondInput.data(), t[1]->secondInput.data(), t[2]->secondInput.data(), t[3]->secondInput.data() };
        transposeIntoLanes (secondInputs, b.secondInput);
        const double* firstOuts[4] { t[0]->firstOut.data(), t[1]->firstOut.data(), t[2]->firstOut.data(), t[3]->firstOut.data() };
        transposeIntoLanes (firstOuts, b.firstOut);
        const double* secondOuts[4] { t[0]->secondOut.data(), t[1]->secondOut.data(), t[2]->secondOut.data(), t[3]->secondOut.data() };
        transposeIntoLanes (secondOuts, b.secondOut);

        const double* states[4] { s[0]->data(), s[1]->data(), s[2]->data(), s[3]->data() };
        transposeIntoLanes (states, b.state);

        _mm256_store_pd (b.direct, _mm256_set_pd (t[3]->direct, t[2]->direct, t[1]->direct, t[0]->direct));
        _mm256_store_pd (b.carried, _mm256_set_pd (t[3]->carried, t[2]->carried, t[1]->carried, t[0]->carried));
    }

    /** The lane block's states alone from four lanes' own (its maps kept from an earlier block). */
    __attribute__ ((target ("avx"))) void gatherStatesAvx (LaneBlock& b, const std::array<double, 4>* const* s) noexcept
    {
        const double* states[4] { s[0]->data(), s[1]->data(), s[2]->data(), s[3]->data() };
        transposeIntoLanes (states, b.state);
    }

    /** The clipper eight samples at a time in AVX: lane by lane the operations of the scalar
        loop in applyDrive (with halfAndHalf, those of its halved form). Returns how many
        samples it took. */
    template <bool halfAndHalf>
    __attribute__ ((target ("avx"))) int applyDriveAvx (float* samples, int numSamples, float g, float d, float dry,
                                                        float outputScale) noexcept
    {
        const __m256 gain = _mm256_set1_ps (g), drive = _mm256_set1_ps (d), dryGain = _mm256_set1_ps (dry),
                     scale = _mm256_set1_ps (outputScale);
        int i = 0;

        for (; i + 8 <= numSamples; i += 8)
        {
            const __m256 x = _mm256_mul_ps (_mm256_loadu_ps (samples + i), gain);
            const __m256 clipped = softClipAvx (x);

            if constexpr (halfAndHalf)
                _mm256_storeu_ps (samples + i, _mm256_mul_ps (scale, _mm256_add_ps (clipped, x)));
            else
                _mm256_storeu_ps (samples + i, _mm256_mul_ps (scale, _mm256_add_ps (_mm256_mul_ps (drive, clipped), _mm256_mul_ps (dryGain, x))));
        }

        return i;
    }
#endif
} // namespace

namespace
{
    // Numbers for the steady maps: lock-free, shared by every processor of every instance, so
    // that no two maps ever made carry the same one.
    std::atomic<std::uint64_t> mapsMade { 0 };

    std::uint64_t newMapNumber() noexcept
    {
        return mapsMade.fetch_add (1, std::memory_order_relaxed) + 1;
    }
} // namespace

/** Lane blocks gathered in earlier blocks, and which maps each holds lane by lane (0 for a
    lane without a run; a slot never gathered holds none). The lanes of one graph serve every
    filter step of its voices (both layers' filters, one gathering each, one after the other):
    a group looks first in the slot after the one the last group used, then in the slot of its
    own index, then in all; a group found nowhere is gathered into the slot used longest ago. */
struct LadderFilterProcessor::SteadyLanes::GatheredGroups
{
    static constexpr std::uint64_t none = ~std::uint64_t { 0 };
    static constexpr int numSlots = capacity / 4;

    LaneBlock blocks[numSlots];
    std::uint64_t maps[numSlots][4];
    std::uint64_t lastUse[numSlots] {};
    std::uint64_t uses = 0;
    int nextSlot = 0;

    GatheredGroups() noexcept
    {
        for (auto& slot : maps)
            for (auto& map : slot)
                map = none;
    }

    bool holds (int slot, const std::uint64_t* numbers) const noexcept
    {
        const auto* held = maps[slot];
        return held[0] == numbers[0] && held[1] == numbers[1] && held[2] == numbers[2] && held[3] == numbers[3];
    }

    /** The slot holding these maps, or -1. */
    int find (int groupIndex, const std::uint64_t* numbers) const noexcept
    {
        if (holds (nextSlot, numbers))
            return nextSlot;

        if (holds (groupIndex, numbers))
            return groupIndex;

        for (int slot = 0; slot < numSlots; ++slot)
            if (holds (slot, numbers))
                return slot;

        return -1;
    }

    int leastRecentlyUsed() const noexcept
    {
        int oldest = 0;

        for (int slot = 1; slot < numSlots; ++slot)
            if (lastUse[slot] < lastUse[oldest])
                oldest = slot;

        return oldest;
    }

    void use (int slot) noexcept
    {
        lastUse[slot] = ++uses;
        nextSlot = (slot + 1) % numSlots;
    }
};

LadderFilterProcessor::SteadyLanes::SteadyLanes() : gathered (std::make_unique<GatheredGroups>()) {}

LadderFilterProcessor::SteadyLanes::~SteadyLanes() = default;

void LadderFilterProcessor::allowWideVectors (bool allowed) noexcept
{
#if ORVELLE_LADDER_HAS_AVX_PATH
    wideVectorsAllowed.store (allowed, std::memory_order_relaxed);
#else
    juce::ignoreUnused (allowed);
#endif
}

bool LadderFilterProcessor::hasWideVectors() noexcept
{
#if ORVELLE_LADDER_HAS_AVX_PATH
    return cpuHasAvx;
#else
    return false;
#endif
}

void LadderFilterProcessor::SteadyLanes::add (LadderFilterProcessor& owner, const Run& run, int numSamples) noexcept
{
    if (numWaiting == capacity || (numWaiting > 0 && numSamples != waitingLength))
        runWaiting();

    waiting[(size_t) numWaiting] = run;
    owners[(size_t) numWaiting++] = &owner;
    waitingLength = numSamples;
}

void LadderFilterProcessor::SteadyLanes::runWaiting() noexcept
{
    juce::ScopedNoDenormals noDenormals;
    runSteadyLanes (*this, waiting.data(), numWaiting, waitingLength);

    for (int j = 0; j < numWaiting; ++j)
        owners[(size_t) j]->finishWaitingBlock (waiting[(size_t) j]);

    numWaiting = 0;
}

void LadderFilterProcessor::SteadyLanes::finish() noexcept
{
    runWaiting();
    gathering = false;
}

void LadderFilterProcessor::runSteadyLanes (SteadyLanes& lanes, SteadyLanes::Run* runs, int count, int n) noexcept
{
#if defined(__SSE2__)
    const int pairs = n / 2;
    const int even = 2 * pairs;
 #if ORVELLE_LADDER_HAS_AVX_PATH
    const bool wide = cpuHasAvx && wideVectorsAllowed.load (std::memory_order_relaxed);
 #endif

    // After a group of lanes: each run takes its lane's states back, and an odd last sample
    // goes through the one-step map, as runSteadySingle does.
    const auto finishGroup = [even, n] (const LaneBlock& b, const SteadyLanes::Run* group, int inBlock)
    {
        for (int lane = 0; lane < inBlock; ++lane)
        {
            auto& s = *group[lane].state;

            for (size_t j = 0; j < 4; ++j)
                s[j] = b.state[j][(size_t) lane];

            for (int i = even; i < n; ++i)
                group[lane].samples[i] = group[lane].input[i];

            runOneStep (s, *group[lane].oneStep, group[lane].samples, even, n);
        }
    };

    for (int first = 0; first < count; first += 4)
    {
        const int inBlock = juce::jmin (4, count - first);
        const SteadyLanes::Run* group = runs + first;
        // A lane without a run reads zeros and writes into the sink.
        const float* in[4] { lanes.zeros, lanes.zeros, lanes.zeros, lanes.zeros };
        float* out[4] { lanes.sink, lanes.sink, lanes.sink, lanes.sink };

 #if ORVELLE_LADDER_HAS_AVX_PATH
        if (wide)
        {
            // A lane without a run gathers zeros.
            static const TwoStepSpace noMap {};
            static const std::array<double, 4> noState {};
            const TwoStepSpace* maps[4] { &noMap, &noMap, &noMap, &noMap };
            const std::array<double, 4>* states[4] { &noState, &noState, &noState, &noState };
            std::uint64_t numbers[4] { 0, 0, 0, 0 };

            for (int lane = 0; lane < inBlock; ++lane)
            {
                maps[lane] = group[lane].twoStep;
                states[lane] = group[lane].state;
                in[lane] = group[lane].input;
                out[lane] = group[lane].samples;
                numbers[lane] = group[lane].mapNumber;
            }

            // A lane block gathered earlier from the same maps in the same lanes keeps them;
            // the states are gathered every block.
            auto& kept = *lanes.gathered;
            int slot = kept.find (first / 4, numbers);

            if (slot >= 0)
                gatherStatesAvx (kept.blocks[slot], states);
            else
            {
                slot = kept.leastRecentlyUsed();
                gatherLanesAvx (kept.blocks[slot], maps, states);

                for (int lane = 0; lane < 4; ++lane)
                    kept.maps[slot][lane] = numbers[lane];
            }

            kept.use (slot);
            LaneBlock& b = kept.blocks[slot];

            // A group whose runs all bring a steady drive, in a block that the loop of eight
            // samples takes whole, clips its samples as they come out of the lanes instead of
            // each owner reading them back for its drive. A lane without a run drives its sink
            // with a gain and a scale of 0.
            bool clips = n % 8 == 0;

            for (int lane = 0; lane < inBlock; ++lane)
                clips = clips && group[lane].drive->inLanes;

            if (clips)
            {
                LaneDriveValues drive {};
                bool halved = true;

                for (int lane = 0; lane < inBlock; ++lane)
                {
                    const auto& d = *group[lane].drive;
                    drive.gain[lane] = d.gain;
                    drive.clippedWeight[lane] = d.clippedWeight;
                    drive.plainWeight[lane] = d.plainWeight;
                    drive.scale[lane] = d.scale;
                    halved = halved && d.clippedWeight == 1.0f && d.plainWeight == 1.0f;
                }

                if (halved)
                    runLaneBlockAvx<lanesDriveHalved> (b, in, out, pairs, &drive);
                else
                    runLaneBlockAvx<lanesDriveWeighted> (b, in, out, pairs, &drive);

                for (int lane = 0; lane < inBlock; ++lane)
                    runs[first + lane].driven = true;
            }
            else
                runLaneBlockAvx<lanesLeaveTheDrive> (b, in, out, pairs, nullptr);

            finishGroup (b, group, inBlock);
            continue;
        }
 #endif

        LaneBlock b; // every lane is written below: a run's maps, or zeros

        for (int lane = 0; lane < inBlock; ++lane)
        {
            const auto& t = *group[lane].twoStep;
            const auto& s = *group[lane].state;
            const auto l = (size_t) lane;

            for (size_t j = 0; j < 4; ++j)
            {
                for (size_t k = 0; k < 4; ++k)
                    b.squared[j][k][l] = t.squared[j][k];

                b.firstInput[j][l] = t.firstInput[j];
                b.secondInput[j][l] = t.secondInput[j];
                b.firstOut[j][l] = t.firstOut[j];
                b.secondOut[j][l] = t.secondOut[j];
                b.state[j][l] = s[j];
            }

            b.direct[l] = t.direct;
            b.carried[l] = t.carried;
            in[l] = group[lane].input;
            out[l] = group[lane].samples;
        }

        // A lane without a run holds zeros throughout.
        for (int lane = inBlock; lane < 4; ++lane)
        {
            const auto l = (size_t) lane;

            for (size_t j = 0; j < 4; ++j)
            {
                for (size_t k = 0; k < 4; ++k)
                    b.squared[j][k][l] = 0.0;

                b.firstInput[j][l] = b.secondInput[j][l] = b.firstOut[j][l] = b.secondOut[j][l] = b.state[j][l] = 0.0;
            }

            b.direct[l] = b.carried[l] = 0.0;
        }

        // The inputs lane by lane, widened to double precision (as the single run widens each
        // sample), four samples of the four runs transposed at a time.
        int i = 0;

        for (; i + 4 <= even; i += 4)
        {
            __m128 r0 = _mm_loadu_ps (in[0] + i), r1 = _mm_loadu_ps (in[1] + i), r2 = _mm_loadu_ps (in[2] + i),
                   r3 = _mm_loadu_ps (in[3] + i);
            _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
            const __m128 rows[4] { r0, r1, r2, r3 };

            for (int r = 0; r < 4; ++r)
            {
                _mm_store_pd (&lanes.inputs[i + r][0], _mm_cvtps_pd (rows[r]));
                _mm_store_pd (&lanes.inputs[i + r][2], _mm_cvtps_pd (_mm_movehl_ps (rows[r], rows[r])));
            }
        }

        for (; i < even; ++i)
            for (size_t l = 0; l < 4; ++l)
                lanes.inputs[i][l] = (double) in[l][i];

        runLaneBlockSse2 (b, lanes.inputs, lanes.outputs, pairs);

        for (i = 0; i + 4 <= even; i += 4)
            transposeFour ({ lanes.outputs[i], lanes.outputs[i + 1], lanes.outputs[i + 2], lanes.outputs[i + 3] },
                           { out[0] + i, out[1] + i, out[2] + i, out[3] + i });

        for (; i < even; ++i)
            for (size_t l = 0; l < 4; ++l)
                out[l][i] = lanes.outputs[i][l];

        finishGroup (b, group, inBlock);
    }
#else
    juce::ignoreUnused (lanes);

    for (int r = 0; r < count; ++r)
    {
        copyIn (runs[r].samples, runs[r].input, n);
        runSteadySingle (*runs[r].state, *runs[r].oneStep, *runs[r].twoStep, runs[r].samples, n);
    }
#endif
}

LadderFilterProcessor::LadderFilterProcessor()
{
    connectStreams();
    copyStreamState();
}

float LadderFilterProcessor::feedbackForResonance (float resonance) noexcept
{
    const float r = juce::jlimit (0.0f, 0.92f, std::isnan (resonance) ? 0.0f : resonance);
    return 4.0f * std::pow (r, 3.0303030303030303f);
}

float LadderFilterProcessor::driveGainForDrive (float drive) noexcept
{
    return std::pow (10.0f, ((0.7f * drive + 0.3f) * 48.0f - 24.0f) / 20.0f);
}

float LadderFilterProcessor::softClip (float x) noexcept
{
    const float ax = std::abs (x);
    const float x2 = x * x;
    const float numerator = x * ((clipA * ax + clipB) * x2 + clipC * ax + clipC);
    const float denominator = (ax + clipE * ax * ax) * (x2 + clipF) + clipF;
    return numerator / denominator;
}

void LadderFilterProcessor::connectStreams() noexcept
{
    highPassCutoff.setSource (&parameters.highPassCutoff);
    highPassFeedback.setSource (&parameters.highPassResonance);
    highPassFeedback.setMapping (&feedbackForResonance);
    lowPassCutoff.setSource (&parameters.lowPassCutoff);
    lowPassFeedback.setSource (&parameters.lowPassResonance);
    lowPassFeedback.setMapping (&feedbackForResonance);
    driveGain.setSource (&parameters.drive);
    driveGain.setMapping (&driveGainForDrive);
    driveAmount.setSource (&parameters.drive);

    for (auto* stream : streams())
        stream->setRampLength (rampSeconds);
}

void LadderFilterProcessor::processStreams (int n) noexcept
{
    if (streamsRest && n <= restingLength)
    {
        const float drive = parameters.drive.load (std::memory_order_relaxed);

        // Each stream compared with the value it read itself (the two drive streams read the
        // one parameter at different moments).
        if (parameters.highPassCutoff.load (std::memory_order_relaxed) == restingSources[highPassCutoffStream]
            && parameters.highPassResonance.load (std::memory_order_relaxed) == restingSources[highPassFeedbackStream]
            && parameters.lowPassCutoff.load (std::memory_order_relaxed) == restingSources[lowPassCutoffStream]
            && parameters.lowPassResonance.load (std::memory_order_relaxed) == restingSources[lowPassFeedbackStream]
            && drive == restingSources[driveGainStream] && drive == restingSources[driveAmountStream])
            return;
    }

    bool rest = true;

    for (auto* stream : streams())
    {
        stream->process (n);
        rest = rest && stream->restsFor (n);
    }

    streamsRest = rest;
    restingLength = n;
    copyStreamState();
    describeDrive();
}

void LadderFilterProcessor::copyStreamState() noexcept
{
    const auto all = streams();
    unsigned ramping = 0;

    for (size_t i = 0; i < all.size(); ++i)
    {
        restingSources[i] = all[i]->getLastSourceValue();
        streamValues[i] = all[i]->getCurrentValue();
        ramping |= (all[i]->isSmoothing() ? 1u : 0u) << i;
    }

    rampingStreams = static_cast<std::uint8_t> (ramping);
}

void LadderFilterProcessor::prepare (double sampleRate, int maxBlockSize)
{
    currentSampleRate = sampleRate;
    currentBlockSize = juce::jmax (1, maxBlockSize);
    connectStreams();

    for (auto* stream : streams())
        stream->prepare (currentSampleRate, currentBlockSize);

    reset();
}

void LadderFilterProcessor::reset() noexcept
{
    for (auto* stream : streams())
        stream->reset();

    streamsRest = false;
    copyStreamState();

    for (auto& ladder : lowPass)
    {
        ladder.sampleRate = currentSampleRate;
        ladder.s.fill (0.0);
        ladder.steadyValid = false;
    }

    for (auto& ladder : highPass)
    {
        ladder.sampleRate = currentSampleRate;
        ladder.s.fill (0.0);
        ladder.steadyValid = false;
    }
}

void LadderFilterProcessor::LowPassLadder::setCoefficients (double cutoff, double feedback) noexcept
{
    g = prewarpedGain (cutoff, sampleRate);
    inverseOnePlusG = 1.0 / (1.0 + g);
    G = g * inverseOnePlusG;
    G2 = G * G;
    G3 = G2 * G;
    G4 = G3 * G;
    k = feedback;
    inverseLoop = 1.0 / (1.0 + k * G4);
}

inline float LadderFilterProcessor::LowPassLadder::processSample (float x) noexcept
{
    const double sigma = (G3 * s[0] + G2 * s[1] + G * s[2] + s[3]) * inverseOnePlusG;
    double y = (static_cast<double> (x) - k * sigma) * inverseLoop;

    for (auto& state : s)
    {
        const double v = (y - state) * G;
        y = state + v;
        state = y + v;
    }

    return static_cast<float> ((1.0 + k) * y);
}

LadderFilterProcessor::StateSpace LadderFilterProcessor::LowPassLadder::makeStateSpace() const noexcept
{
    StateSpace m;
    const Row sigma = times (plus (plus (plus (times (unit (1), G3), times (unit (2), G2)), times (unit (3), G)), unit (4)), inverseOnePlusG);
    Row y = times (minus (unit (0), times (sigma, k)), inverseLoop);

    for (size_t j = 0; j < 4; ++j)
    {
        const Row v = times (minus (y, unit (j + 1)), G);
        y = plus (unit (j + 1), v);
        m.next[j] = plus (y, v);
    }

    m.out = times (y, 1.0 + k);
    return m;
}

void LadderFilterProcessor::HighPassLadder::setCoefficients (double cutoff, double feedback) noexcept
{
    g = prewarpedGain (cutoff, sampleRate);
    H = 1.0 / (1.0 + g);
    H2 = H * H;
    H3 = H2 * H;
    H4 = H3 * H;
    k = feedback;
    inverseLoop = 1.0 / (1.0 + k * H4);
}

inline float LadderFilterProcessor::HighPassLadder::processSample (float x) noexcept
{
    const double sigma = -(H4 * s[0] + H3 * s[1] + H2 * s[2] + H * s[3]);
    double y = (static_cast<double> (x) - k * sigma) * inverseLoop;

    for (auto& state : s)
    {
        y = (y - state) * H;
        state = state + 2.0 * g * y;
    }

    return static_cast<float> ((1.0 + k) * y);
}

LadderFilterProcessor::StateSpace LadderFilterProcessor::HighPassLadder::makeStateSpace() const noexcept
{
    StateSpace m;
    const Row sigma = times (plus (plus (plus (times (unit (1), H4), times (unit (2), H3)), times (unit (3), H2)), times (unit (4), H)), -1.0);
    Row y = times (minus (unit (0), times (sigma, k)), inverseLoop);

    for (size_t j = 0; j < 4; ++j)
    {
        y = times (minus (y, unit (j + 1)), H);
        m.next[j] = plus (unit (j + 1), times (y, 2.0 * g));
    }

    m.out = times (y, 1.0 + k);
    return m;
}

template <typename Ladder>
void LadderFilterProcessor::runSteadyPair (Ladder& left, Ladder& right, const StateSpace& m, float* l, float* r,
                                           int numSamples) noexcept
{
#if defined(__SSE2__)
    // Lane 0 the left channel, lane 1 the right.
    __m128d state[4];

    for (size_t j = 0; j < 4; ++j)
        state[j] = _mm_set_pd (right.s[j], left.s[j]);

    __m128d w[5][5];

    for (size_t row = 0; row < 5; ++row)
        for (size_t c = 0; c < 5; ++c)
            w[row][c] = _mm_set1_pd (row < 4 ? m.next[row][c] : m.out[c]);

    for (int i = 0; i < numSamples; ++i)
    {
        const __m128d x = _mm_set_pd ((double) r[i], (double) l[i]);
        __m128d result[5];

        for (size_t row = 0; row < 5; ++row)
        {
            const auto& c = w[row];
            result[row] = _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (c[0], x), _mm_mul_pd (c[1], state[0])),
                                                  _mm_add_pd (_mm_mul_pd (c[2], state[1]), _mm_mul_pd (c[3], state[2]))),
                                      _mm_mul_pd (c[4], state[3]));
        }

        for (size_t j = 0; j < 4; ++j)
            state[j] = result[j];

        l[i] = static_cast<float> (_mm_cvtsd_f64 (result[4]));
        r[i] = static_cast<float> (_mm_cvtsd_f64 (_mm_unpackhi_pd (result[4], result[4])));
    }

    for (size_t j = 0; j < 4; ++j)
    {
        left.s[j] = _mm_cvtsd_f64 (state[j]);
        right.s[j] = _mm_cvtsd_f64 (_mm_unpackhi_pd (state[j], state[j]));
    }
#else
    for (auto* ladder : { &left, &right })
    {
        float* samples = ladder == &left ? l : r;
        auto& s = ladder->s;

        for (int i = 0; i < numSamples; ++i)
        {
            const double x = samples[i];
            std::array<double, 5> result;

            for (size_t row = 0; row < 5; ++row)
            {
                const auto& c = row < 4 ? m.next[row] : m.out;
                result[row] = ((c[0] * x + c[1] * s[0]) + (c[2] * s[1] + c[3] * s[2])) + c[4] * s[3];
            }

            for (size_t j = 0; j < 4; ++j)
                s[j] = result[j];

            samples[i] = static_cast<float> (result[4]);
        }
    }
#endif
}

LadderFilterProcessor::TwoStepSpace LadderFilterProcessor::TwoStepSpace::of (const StateSpace& m) noexcept
{
    // One step: s' = A s + b x and y = d x + c . s, with A the rows' state columns, b their
    // input column, c and d the output row's.
    TwoStepSpace t;
    const auto a = [&m] (size_t row, size_t col) { return m.next[row][col + 1]; };

    for (size_t j = 0; j < 4; ++j)
    {
        for (size_t k = 0; k < 4; ++k)
        {
            double sum = 0.0;

            for (size_t i = 0; i < 4; ++i)
                sum += a (j, i) * a (i, k);

            t.squared[j][k] = sum;
        }

        double shifted = 0.0;

        for (size_t i = 0; i < 4; ++i)
            shifted += a (j, i) * m.next[i][0];

        t.firstInput[j] = shifted;
        t.secondInput[j] = m.next[j][0];
        t.firstOut[j] = m.out[j + 1];

        double throughA = 0.0;

        for (size_t i = 0; i < 4; ++i)
            throughA += m.out[i + 1] * a (i, j);

        t.secondOut[j] = throughA;
    }

    t.direct = m.out[0];

    for (size_t i = 0; i < 4; ++i)
        t.carried += m.out[i + 1] * m.next[i][0];

    return t;
}

void LadderFilterProcessor::runSteadySingle (std::array<double, 4>& state, const StateSpace& m, const TwoStepSpace& t, float* samples,
                                             int numSamples) noexcept
{
    int i = 0;

#if defined(__SSE2__)
    // Rows 0 and 1 of the new states in one register, rows 2 and 3 in another, the two outputs
    // (y0, y1) in a third.
    __m128d p01[4], p23[4], out[4];

    for (size_t k = 0; k < 4; ++k)
    {
        p01[k] = _mm_set_pd (t.squared[1][k], t.squared[0][k]);
        p23[k] = _mm_set_pd (t.squared[3][k], t.squared[2][k]);
        out[k] = _mm_set_pd (t.secondOut[k], t.firstOut[k]);
    }

    const __m128d first01 = _mm_set_pd (t.firstInput[1], t.firstInput[0]), first23 = _mm_set_pd (t.firstInput[3], t.firstInput[2]);
    const __m128d second01 = _mm_set_pd (t.secondInput[1], t.secondInput[0]), second23 = _mm_set_pd (t.secondInput[3], t.secondInput[2]);
    __m128d s01 = _mm_set_pd (state[1], state[0]);
    __m128d s23 = _mm_set_pd (state[3], state[2]);

    for (; i + 2 <= numSamples; i += 2)
    {
        const double x0 = (double) samples[i], x1 = (double) samples[i + 1];
        const __m128d vx0 = _mm_set1_pd (x0), vx1 = _mm_set1_pd (x1);

        // The inputs' terms do not wait for the states.
        const __m128d in01 = _mm_add_pd (_mm_mul_pd (first01, vx0), _mm_mul_pd (second01, vx1));
        const __m128d in23 = _mm_add_pd (_mm_mul_pd (first23, vx0), _mm_mul_pd (second23, vx1));
        const __m128d inOut = _mm_set_pd (t.carried * x0 + t.direct * x1, t.direct * x0);

        const __m128d v0 = _mm_unpacklo_pd (s01, s01), v1 = _mm_unpackhi_pd (s01, s01);
        const __m128d v2 = _mm_unpacklo_pd (s23, s23), v3 = _mm_unpackhi_pd (s23, s23);

        const auto apply = [&] (const __m128d* w, __m128d input)
        {
            return _mm_add_pd (_mm_add_pd (_mm_add_pd (_mm_mul_pd (w[0], v0), _mm_mul_pd (w[1], v1)),
                                           _mm_add_pd (_mm_mul_pd (w[2], v2), _mm_mul_pd (w[3], v3))),
                               input);
        };

        const __m128d y = apply (out, inOut);
        s01 = apply (p01, in01);
        s23 = apply (p23, in23);

        samples[i] = static_cast<float> (_mm_cvtsd_f64 (y));
        samples[i + 1] = static_cast<float> (_mm_cvtsd_f64 (_mm_unpackhi_pd (y, y)));
    }

    state[0] = _mm_cvtsd_f64 (s01);
    state[1] = _mm_cvtsd_f64 (_mm_unpackhi_pd (s01, s01));
    state[2] = _mm_cvtsd_f64 (s23);
    state[3] = _mm_cvtsd_f64 (_mm_unpackhi_pd (s23, s23));
#else
    auto& s = state;

    for (; i + 2 <= numSamples; i += 2)
    {
        const double x0 = samples[i], x1 = samples[i + 1];
        std::array<double, 4> next;

        for (size_t j = 0; j < 4; ++j)
            next[j] = ((t.squared[j][0] * s[0] + t.squared[j][1] * s[1]) + (t.squared[j][2] * s[2] + t.squared[j][3] * s[3]))
                      + (t.firstInput[j] * x0 + t.secondInput[j] * x1);

        const double y0 = ((t.firstOut[0] * s[0] + t.firstOut[1] * s[1]) + (t.firstOut[2] * s[2] + t.firstOut[3] * s[3])) + t.direct * x0;
        const double y1 = ((t.secondOut[0] * s[0] + t.secondOut[1] * s[1]) + (t.secondOut[2] * s[2] + t.secondOut[3] * s[3]))
                          + (t.carried * x0 + t.direct * x1);
        s = next;
        samples[i] = static_cast<float> (y0);
        samples[i + 1] = static_cast<float> (y1);
    }
#endif

    // An odd last sample through the one-step map.
    runOneStep (state, m, samples, i, numSamples);
}

void LadderFilterProcessor::runOneStep (std::array<double, 4>& st, const StateSpace& m, float* samples, int from,
                                        int numSamples) noexcept
{
    for (int i = from; i < numSamples; ++i)
    {
        const double x = samples[i];
        std::array<double, 5> result;

        for (size_t row = 0; row < 5; ++row)
        {
            const auto& c = row < 4 ? m.next[row] : m.out;
            result[row] = ((c[0] * x + c[1] * st[0]) + (c[2] * st[1] + c[3] * st[2])) + c[4] * st[3];
        }

        for (size_t j = 0; j < 4; ++j)
            st[j] = result[j];

        samples[i] = static_cast<float> (result[4]);
    }
}

template <typename Ladder>
#if defined(__GNUC__)
__attribute__ ((always_inline)) // into process, once for each ladder, as the compiler chose before it grew
#endif
inline bool LadderFilterProcessor::runLadders (std::array<Ladder, numChannels>& ladders, std::array<float*, numChannels> channels,
                                        std::array<const float*, numChannels> inputs, int numChannelsToRun, int numSamples,
                                        const RampedValue& cutoff, const RampedValue& feedback, bool steady, float cutoffValue,
                                        float feedbackValue, SteadyLanes::Run* waitingRun) noexcept
{
    // The two channels run in one loop: each ladder is a long serial chain per sample, and
    // interleaving two independent chains lets the processor overlap them.
    if (steady)
    {
        const auto fc = static_cast<double> (cutoffValue);
        const auto fb = static_cast<double> (feedbackValue);
        auto& first = ladders[0];

        // The same values give the same coefficients: they are made again only when one moved.
        if (! (first.steadyValid && first.steadyCutoff == fc && first.steadyFeedback == fb))
        {
            for (auto& ladder : ladders)
                ladder.setCoefficients (fc, fb);

            first.steadySpace = first.makeStateSpace();
            first.steadyTwoStep = TwoStepSpace::of (first.steadySpace);
            first.steadyMapNumber = newMapNumber();
            first.steadyCutoff = fc;
            first.steadyFeedback = fb;
            first.steadyValid = true;
        }
    }
    else
    {
        for (auto& ladder : ladders)
            ladder.steadyValid = false;
    }

    if (numChannelsToRun == 2 && steady)
    {
        // Two channels that carry the same samples into the same states (a mono source) come
        // out the same: the map runs once.
        if (std::memcmp (ladders[0].s.data(), ladders[1].s.data(), sizeof (ladders[0].s)) == 0
            && std::memcmp (inputs[0], inputs[1], sizeof (float) * (size_t) numSamples) == 0)
        {
            if (waitingRun != nullptr)
            {
                *waitingRun = { &ladders[0].s, &ladders[0].steadySpace, &ladders[0].steadyTwoStep, inputs[0], channels[0],
                                ladders[0].steadyMapNumber };
                return true;
            }

            copyIn (channels[0], inputs[0], numSamples);
            runSteadySingle (ladders[0].s, ladders[0].steadySpace, ladders[0].steadyTwoStep, channels[0], numSamples);
            std::memcpy (channels[1], channels[0], sizeof (float) * (size_t) numSamples);
            ladders[1].s = ladders[0].s;
            return false;
        }

        copyIn (channels[0], inputs[0], numSamples);
        copyIn (channels[1], inputs[1], numSamples);
        runSteadyPair (ladders[0], ladders[1], ladders[0].steadySpace, channels[0], channels[1], numSamples);
        return false;
    }

    for (int c = 0; c < numChannelsToRun; ++c)
        copyIn (channels[(size_t) c], inputs[(size_t) c], numSamples);

    // A ramping block's values, sample by sample (a steady block reads none of the streams).
    const float* cutoffs = cutoff.getSmoothedBuffer();
    const float* feedbacks = feedback.getSmoothedBuffer();

    if (numChannelsToRun == 2)
    {
        auto& left = ladders[0];
        auto& right = ladders[1];
        float* l = channels[0];
        float* r = channels[1];

        for (int i = 0; i < numSamples; ++i)
        {
            if (! steady)
            {
                left.setCoefficients (static_cast<double> (cutoffs[i]), static_cast<double> (feedbacks[i]));
                right.copyCoefficientsFrom (left);
            }

            l[i] = left.processSample (l[i]);
            r[i] = right.processSample (r[i]);
        }

        return false;
    }

    for (int c = 0; c < numChannelsToRun; ++c)
    {
        auto& ladder = ladders[static_cast<size_t> (c)];
        float* samples = channels[static_cast<size_t> (c)];

        for (int i = 0; i < numSamples; ++i)
        {
            if (! steady)
                ladder.setCoefficients (static_cast<double> (cutoffs[i]), static_cast<double> (feedbacks[i]));

            samples[i] = ladder.processSample (samples[i]);
        }
    }

    return false;
}

void LadderFilterProcessor::finishWaitingBlock (const SteadyLanes::Run& run) noexcept
{
    // As a block run at once: the second channel takes the first's samples and state, and the
    // drive runs once for both.
    const int n = waitingLength;
    (waitingInHighPass ? highPass[1].s : lowPass[1].s) = *run.state;

    if (! run.driven)
        applyDrive (run.samples, n);

    std::memcpy (waitingSecondChannel, run.samples, sizeof (float) * (size_t) n);
}

void LadderFilterProcessor::describeDrive() noexcept
{
    // As applyDrive chooses its steady form: a drive of 0 (a plain gain) and a moving drive
    // stay with the owner.
    const float g = driveGain.getCurrentValue();
    const float d = driveAmount.getCurrentValue();
    steadyDrive = {};

    if (driveGain.isSmoothing() || driveAmount.isSmoothing() || d == 0.0f)
        return;

    if (d == 0.5f && g >= 2.0f)
        steadyDrive = { g, 1.0f, 1.0f, 0.375f, true };
    else
        steadyDrive = { g, d, 1.0f - d, 1.0f - 0.5f * d, true };
}

void LadderFilterProcessor::applyDrive (float* samples, int numSamples) const noexcept
{
    if (neitherRamps (driveGainStream, driveAmountStream))
    {
        const float g = streamValues[driveGainStream];
        const float d = streamValues[driveAmountStream];

        // Without drive the clipper drops out: y = x and the output scale is 1.
        if (d == 0.0f)
        {
            juce::FloatVectorOperations::multiply (samples, g, numSamples);
            return;
        }

        const float outputScale = 1.0f - 0.5f * d;
        const float dry = 1.0f - d;
        int i = 0;

#if defined(__SSE2__)
        // A drive of one half (its default) weighs the clipped and the plain sample alike:
        // 0.75 (0.5 T + 0.5 x) is 0.375 (T + x) to the bit. Halving is exact while nothing
        // halved falls below the smallest normal float, and here nothing does: with
        // denormals read as zero (set around every block) a sample is 0 or at least the
        // smallest normal, the gain of at least 2 doubles it, and T keeps the sign of x with
        // |T| >= |x| wherever x is that small. So each half is exact, their sum is half the
        // rounded T + x, and 0.75 times that half is the rounding of 0.375 (T + x). A sum too
        // large for a float comes only with x^2 infinite, where T is already not a number.
        if (d == 0.5f && g >= 2.0f)
        {
            constexpr float halvedScale = 0.375f;
 #if ORVELLE_LADDER_HAS_AVX_PATH
            if (cpuHasAvx && wideVectorsAllowed.load (std::memory_order_relaxed))
                i = applyDriveAvx<true> (samples, numSamples, g, d, dry, halvedScale);
 #endif
            const __m128 gain = _mm_set1_ps (g), scale = _mm_set1_ps (halvedScale);

            for (; i + 4 <= numSamples; i += 4)
            {
                const __m128 x = _mm_mul_ps (_mm_loadu_ps (samples + i), gain);
                _mm_storeu_ps (samples + i, _mm_mul_ps (scale, _mm_add_ps (softClipSse (x), x)));
            }

            for (; i < numSamples; ++i)
            {
                const float x = samples[i] * g;
                samples[i] = halvedScale * (softClip (x) + x);
            }

            return;
        }

 #if ORVELLE_LADDER_HAS_AVX_PATH
        if (cpuHasAvx && wideVectorsAllowed.load (std::memory_order_relaxed))
            i = applyDriveAvx<false> (samples, numSamples, g, d, dry, outputScale);
 #endif

        // Four samples at a time, each with the very operations of the scalar loop below.
        const __m128 gain = _mm_set1_ps (g), drive = _mm_set1_ps (d), dryGain = _mm_set1_ps (dry), scale = _mm_set1_ps (outputScale);

        for (; i + 4 <= numSamples; i += 4)
        {
            const __m128 x = _mm_mul_ps (_mm_loadu_ps (samples + i), gain);
            _mm_storeu_ps (samples + i, _mm_mul_ps (scale, _mm_add_ps (_mm_mul_ps (drive, softClipSse (x)), _mm_mul_ps (dryGain, x))));
        }
#endif

        for (; i < numSamples; ++i)
        {
            const float x = samples[i] * g;
            samples[i] = outputScale * (d * softClip (x) + dry * x);
        }

        return;
    }

    const float* gains = driveGain.getSmoothedBuffer();
    const float* amounts = driveAmount.getSmoothedBuffer();

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i] * gains[i];
        const float d = amounts[i];
        const float y = d * softClip (x) + (1.0f - d) * x;
        samples[i] = (1.0f - 0.5f * d) * y;
    }
}

void LadderFilterProcessor::process (juce::AudioBuffer<float>& buffer, int numSamples, bool mayWaitInLanes) noexcept
{
    const int channelsToRun = juce::jmin (numChannels, buffer.getNumChannels());
    std::array<float*, numChannels> channels {};
    for (int channel = 0; channel < channelsToRun; ++channel)
        channels[static_cast<size_t> (channel)] = buffer.getWritePointer (channel);

    process (channels.data(), channelsToRun, juce::jmin (buffer.getNumSamples(), numSamples), mayWaitInLanes);
}

void LadderFilterProcessor::process (float* const* channelData, int numChannelsGiven, int numSamples, bool mayWaitInLanes,
                                     const float* const* inputData) noexcept
{
    NoDenormalsHere noDenormals;
    const int n = juce::jlimit (0, currentBlockSize, numSamples);

    processStreams (n);

    const int mode = parameters.mode.load (std::memory_order_relaxed);

    const int channelsToRun = juce::jlimit (0, (int) numChannels, numChannelsGiven);
    static_assert (numChannels == 2, "the channels are taken one by one");
    // Taken one by one: a loop over a count the compiler does not know becomes a call to
    // memcpy for two pointers.
    std::array<float*, numChannels> channels { channelsToRun > 0 ? channelData[0] : nullptr,
                                               channelsToRun > 1 ? channelData[1] : nullptr };
    const float* const* inputSource = inputData != nullptr ? inputData : channelData;
    std::array<const float*, numChannels> inputs { channelsToRun > 0 ? inputSource[0] : nullptr,
                                                   channelsToRun > 1 ? inputSource[1] : nullptr };

    // Only the block's last ladder waits in the lanes (the drive follows it).
    const bool mayWait = mayWaitInLanes && lanes != nullptr && lanes->gathering && n <= SteadyLanes::maxLength;
    SteadyLanes::Run run;
    bool waits = false;

    if (mode == highPassMode || mode == bandPassMode)
    {
        waits = runLadders (highPass, channels, inputs, channelsToRun, n, highPassCutoff, highPassFeedback,
                            neitherRamps (highPassCutoffStream, highPassFeedbackStream), streamValues[highPassCutoffStream],
                            streamValues[highPassFeedbackStream], mayWait && mode == highPassMode ? &run : nullptr);

        // The band-pass's low-pass reads what the high-pass wrote.
        for (int channel = 0; channel < channelsToRun; ++channel)
            inputs[static_cast<size_t> (channel)] = channels[static_cast<size_t> (channel)];
    }

    if (mode == lowPassMode || mode == bandPassMode)
    {
        waits = runLadders (lowPass, channels, inputs, channelsToRun, n, lowPassCutoff, lowPassFeedback,
                            neitherRamps (lowPassCutoffStream, lowPassFeedbackStream), streamValues[lowPassCutoffStream],
                            streamValues[lowPassFeedbackStream], mayWait ? &run : nullptr);
    }

    // Any other mode leaves the signal unfiltered: the drive takes the inputs as they are.
    if (mode != lowPassMode && mode != bandPassMode && mode != highPassMode)
        for (int channel = 0; channel < channelsToRun; ++channel)
            copyIn (channels[static_cast<size_t> (channel)], inputs[static_cast<size_t> (channel)], n);

    if (waits)
    {
        // The last ladder run waited: the high-pass alone in its mode, else the low-pass.
        waitingInHighPass = mode == highPassMode;
        waitingSecondChannel = channels[1];
        waitingLength = n;
        run.drive = &steadyDrive;
        lanes->add (*this, run, n);
        return;
    }

    // The drive is a function of each sample alone: two equal channels take it once.
    if (channelsToRun == 2 && std::memcmp (channels[0], channels[1], sizeof (float) * (size_t) n) == 0)
    {
        applyDrive (channels[0], n);
        std::memcpy (channels[1], channels[0], sizeof (float) * (size_t) n);
        return;
    }

    for (int channel = 0; channel < channelsToRun; ++channel)
        applyDrive (channels[static_cast<size_t> (channel)], n);
}
} // namespace brcdsp
