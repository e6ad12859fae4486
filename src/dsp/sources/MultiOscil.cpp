#include "dsp/sources/MultiOscil.h"

#include "dsp/FourByFour.h"
#include "dsp/sources/BlepTables.h"
#include "dsp/sources/ModuleConventions.h"
#include "dsp/sources/SineKernel.h"

#include "dsp/ProcessorFeatures.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define ORVELLE_SAW_HAS_AVX_PATH 1
#endif

namespace brcdsp
{
namespace
{
    constexpr float twoPi = 6.28318f; // a full turn of the recursive sine, slightly below 2 pi
    constexpr float sawSmoothing = 0.6f, sawGain = 1.84f;
    constexpr float pulseSmoothing = 0.6f, pulseGain = 1.45f;
    constexpr float triangleSmoothing = 0.92f, triangleGain = 1.95f;
    constexpr int naiveLead = 4; // the naive wave enters the ring this many samples ahead

    /** Where a correction for an event `offset` into the current sample's phase interval of
        width `increment` starts: the first table index (never negative: whole samples before it
        move `position` on) and the interpolation fraction. False when the event gives no finite
        table position (an increment that is not positive, among others). */
    bool findCorrectionStart (double offset, double increment, int& position, int& index, double& frac) noexcept
    {
        if (! (increment > 0.0))
            return false;

        const double x = blepPositionsPerSample * offset / increment;

        if (! std::isfinite (x))
            return false;

        index = static_cast<int> (std::nearbyint (x - 0.5));
        frac = x - index;

        while (index < 0)
        {
            index += blepPositionsPerSample;
            ++position;
        }

        return true;
    }

    /** A gate code of 3 (note start) in a trigger sample. */
    bool isNoteStart (float triggerSample) noexcept
    {
        return brc::gateCodeOf (triggerSample) == 3;
    }

    constexpr int blepSamples = blepTableSize / blepPositionsPerSample; // 72

    /** The step table by sub-sample position: column c holds the entries c, c + 64, c + 128, ...
        so that the entries one correction reads, one per ring sample, lie side by side, four
        values and then their four slopes: a column is 576 bytes, nine whole cache lines.
        Filled from blepTable when the library loads. */
    struct BlepColumns
    {
        BlepColumns() noexcept
        {
            for (int c = 0; c < blepPositionsPerSample; ++c)
                for (int m = 0; m < blepSamples; ++m)
                {
                    entries[c][valueAt (m)] = blepTable[c + blepPositionsPerSample * m][0];
                    entries[c][slopeAt (m)] = blepTable[c + blepPositionsPerSample * m][1];
                }
        }

        /** Where entry m of a column keeps its value and its slope. */
        static constexpr int valueAt (int m) noexcept { return 8 * (m / 4) + m % 4; }
        static constexpr int slopeAt (int m) noexcept { return valueAt (m) + 4; }

        alignas (64) float entries[blepPositionsPerSample][2 * blepSamples];
    };

    const BlepColumns blepColumns;

    /** Where a saw's ring may hold more than zeros once a step correction starts at `counter`:
        up to the correction's last entry (the saw's corrections never start past the sample). */
    inline void extendSawReach (int& reach, int counter) noexcept
    {
        reach = std::max (reach, counter + blepSamples);
    }

    /** How many cells of the saw's ring move down when its counter reaches the cycle: those
        past the cycle up to the reach and the naive waves written ahead of the cycle's end. */
    inline int sawCellsToMove (int reach) noexcept
    {
        return std::max (reach, MultiOscil::ringCycle + naiveLead) - MultiOscil::ringCycle;
    }

    /** The saw's ring moved on by its cycle: what advanceRing does to a ring whose cells below
        the counter hold zeros and whose cells from the reach on hold zeros, touching only the
        cells that hold more. Answers the reach afterwards. */
    inline int moveSawRing (float* ring, int reach) noexcept
    {
        const int moved = sawCellsToMove (reach);
        std::copy (ring + MultiOscil::ringCycle, ring + MultiOscil::ringCycle + moved, ring);
        std::fill (ring + MultiOscil::ringCycle, ring + MultiOscil::ringCycle + moved, 0.0f);
        return moved;
    }

    /** One sample of the saw's ring: the cell at the counter read and zeroed, the naive wave
        added ahead, the counter moved on (the ring moved at its cycle). Answers the cell read. */
    inline float takeSawCell (float* ring, int& counter, int& reach, float naive) noexcept
    {
        const float u = ring[counter];
        ring[counter] = 0.0f;
        ring[counter + naiveLead] += naive;

        if (++counter == MultiOscil::ringCycle)
        {
            reach = moveSawRing (ring, reach);
            counter = 0;
        }

        return u;
    }

#if ORVELLE_SAW_HAS_AVX_PATH
    // Known when the library loads, so that the audio thread only reads it.
    const bool cpuHasAvx = processorHasAvx();

    std::atomic<bool> wideVectorsAllowed { true };

    bool useAvx() noexcept
    {
        return cpuHasAvx && wideVectorsAllowed.load (std::memory_order_relaxed);
    }

    /** ring[i] += float (height (value[i] + frac slope[i])) in doubles, four at a time as far as
        whole vectors go (returns where it stopped): the scalar loop's operations in its order.
        `entries` starts a group of four values and their four slopes (see BlepColumns). */
    __attribute__ ((target ("avx"))) int addCorrectionAvx (float* ring, const float* entries, double frac, double height,
                                                           int count) noexcept
    {
        const __m256d f = _mm256_set1_pd (frac), h = _mm256_set1_pd (height);
        int i = 0;

        for (; i + 4 <= count; i += 4)
        {
            const __m256d v = _mm256_cvtps_pd (_mm_loadu_ps (entries + 2 * i));
            const __m256d d = _mm256_cvtps_pd (_mm_loadu_ps (entries + 2 * i + 4));
            const __m256d c = _mm256_mul_pd (h, _mm256_add_pd (v, _mm256_mul_pd (f, d)));
            _mm_storeu_ps (ring + i, _mm_add_ps (_mm_loadu_ps (ring + i), _mm256_cvtpd_ps (c)));
        }

        return i;
    }

    /** moveSawRing in AVX stores, eight cells at a time (kept as stores: a string instruction
        in their place counts each of its words). The cells past the moved ones up to the next
        eight hold zeros on both sides, so the state is moveSawRing's. */
    __attribute__ ((target ("avx"), optimize ("no-tree-loop-distribute-patterns"), noinline)) int
        moveSawRingAvx (float* ring, int reach) noexcept
    {
        const int moved = sawCellsToMove (reach);

        for (int i = 0; i < moved; i += 8)
        {
            _mm256_storeu_ps (ring + i, _mm256_loadu_ps (ring + MultiOscil::ringCycle + i));
            _mm256_storeu_ps (ring + MultiOscil::ringCycle + i, _mm256_setzero_ps());
        }

        return moved;
    }

    /** Eight rows of eight floats become eight columns (r[i][j] to r[j][i]); values only move. */
    __attribute__ ((target ("avx"))) inline void transposeEight (__m256* r) noexcept
    {
        const __m256 t0 = _mm256_unpacklo_ps (r[0], r[1]), t1 = _mm256_unpackhi_ps (r[0], r[1]);
        const __m256 t2 = _mm256_unpacklo_ps (r[2], r[3]), t3 = _mm256_unpackhi_ps (r[2], r[3]);
        const __m256 t4 = _mm256_unpacklo_ps (r[4], r[5]), t5 = _mm256_unpackhi_ps (r[4], r[5]);
        const __m256 t6 = _mm256_unpacklo_ps (r[6], r[7]), t7 = _mm256_unpackhi_ps (r[6], r[7]);
        const __m256 s0 = _mm256_shuffle_ps (t0, t2, 0x44), s1 = _mm256_shuffle_ps (t0, t2, 0xEE);
        const __m256 s2 = _mm256_shuffle_ps (t1, t3, 0x44), s3 = _mm256_shuffle_ps (t1, t3, 0xEE);
        const __m256 s4 = _mm256_shuffle_ps (t4, t6, 0x44), s5 = _mm256_shuffle_ps (t4, t6, 0xEE);
        const __m256 s6 = _mm256_shuffle_ps (t5, t7, 0x44), s7 = _mm256_shuffle_ps (t5, t7, 0xEE);
        r[0] = _mm256_permute2f128_ps (s0, s4, 0x20);
        r[1] = _mm256_permute2f128_ps (s1, s5, 0x20);
        r[2] = _mm256_permute2f128_ps (s2, s6, 0x20);
        r[3] = _mm256_permute2f128_ps (s3, s7, 0x20);
        r[4] = _mm256_permute2f128_ps (s0, s4, 0x31);
        r[5] = _mm256_permute2f128_ps (s1, s5, 0x31);
        r[6] = _mm256_permute2f128_ps (s2, s6, 0x31);
        r[7] = _mm256_permute2f128_ps (s3, s7, 0x31);
    }

    /** One sample of eight saw phases side by side: phase + dt, one turn off where it reaches 1
        (taking off 0 elsewhere leaves a phase as it is). Marks sample k in each lane that wraps
        and appends the phase the wrap left to that lane's column of wrapPhases; answers the
        naive waves, 0.5 - phase. */
    __attribute__ ((target ("avx"), always_inline)) inline __m256
        advanceSawPhases (__m256& p, __m256 d, __m256 one, __m256 half, int k, std::uint64_t* wrapsOf, int* wrapCount,
                          float (*wrapPhases)[MultiOscil::SawLanes::width]) noexcept
    {
        p = _mm256_add_ps (p, d);
        const __m256 wrap = _mm256_cmp_ps (p, one, _CMP_GE_OQ);
        p = _mm256_sub_ps (p, _mm256_and_ps (wrap, one));

        if (auto w = (unsigned) _mm256_movemask_ps (wrap); w != 0)
        {
            alignas (32) float wrapped[MultiOscil::SawLanes::width];
            _mm256_store_ps (wrapped, p);

            for (; w != 0; w &= w - 1)
            {
                const int lane = __builtin_ctz (w);
                wrapsOf[lane] |= std::uint64_t { 1 } << k;
                wrapPhases[wrapCount[lane]++][lane] = wrapped[lane];
            }
        }

        return _mm256_sub_ps (half, p);
    }
#endif
} // namespace

void MultiOscil::allowWideVectors (bool allowed) noexcept
{
#if ORVELLE_SAW_HAS_AVX_PATH
    wideVectorsAllowed.store (allowed, std::memory_order_relaxed);
#else
    juce::ignoreUnused (allowed);
#endif
}

bool MultiOscil::hasWideVectors() noexcept
{
#if ORVELLE_SAW_HAS_AVX_PATH
    return cpuHasAvx;
#else
    return false;
#endif
}

MultiOscil::MultiOscil()
    : log2SemitoneRatio (std::log2 (semitoneRatio))
{
    reset();
}

void MultiOscil::setSampleRate (float newSampleRate) noexcept
{
    sampleRate = newSampleRate > 0.0f ? newSampleRate : 44100.0f;
    inverseSampleRate = 1.0f / sampleRate;
}

void MultiOscil::reset() noexcept
{
    sawPhase = 0.5f;
    sawSmoother = 0.0f;
    sawCounter = 0;
    sawReach = 0;
    sawRing.fill (0.0f);

    pulsePhase = 0.0;
    pulseLevel = 0.5;
    pulseHalf = 0;
    pulseSmoother = 0.0;
    pulseCounter = 0;
    pulseRing.fill (0.0f);
    dcOutput = 0.0;
    dcPreviousInput = 0.0;
    dcCoefficient = 1.0 - 126.0 / static_cast<double> (sampleRate);

    // Halfway up the rising half: a quarter turn at any usable rate.
    const auto startIncrement = static_cast<float> (440.0 / static_cast<double> (sampleRate));
    trianglePhase = 0.5f * juce::jlimit (startIncrement, 1.0f - startIncrement, 0.5f);
    triangleNaive = 0.5f;
    triangleSmoother = 0.0f;
    triangleCounter = 0;
    triangleHalf = 0;
    triangleRing.fill (0.0f);

    sinePhase = 0.0f;
}

float MultiOscil::frequencyAt (float pitchMod, float frequency) const noexcept
{
    const float semitones = 24.0f * pitchMod + pitchOffset;

    // Compared bit for bit, so that a NaN or a negative zero is a value like any other.
    if (std::memcmp (&semitones, &heldSemitones, sizeof (float)) != 0)
    {
        heldSemitones = semitones;
        heldRatio = std::exp2 (semitones * log2SemitoneRatio);
    }

    return heldRatio * frequency + detuneHz;
}

float MultiOscil::limitFrequency (float f) const noexcept
{
    const float ceiling = getMaximumFrequency();

    if (std::isnan (f))
        return ceiling;

    return juce::jlimit (0.0f, ceiling, f);
}

void MultiOscil::advanceRing (float* ring, int& counter) noexcept
{
    if (++counter >= ringCycle)
    {
        std::copy (ring + ringCycle, ring + ringSize, ring);
        std::fill (ring + (ringSize - ringCycle), ring + ringSize, 0.0f);
        counter = 0;
    }
}

void MultiOscil::addBlep (float* ring, int position, double offset, double increment, double height) noexcept
{
    int e = 0;
    double frac = 0.0;

    if (height == 0.0 || ! findCorrectionStart (offset, increment, position, e, frac))
        return;

    // The entries e, e + 64, ... below the table's end, one per ring sample up to the ring's
    // end: in the columns they are side by side from e / 64 on, and each sample's correction
    // is the same double-precision sum and product rounded to a float, whichever road takes it.
    if (e >= blepTableSize || position >= ringSize)
        return;

    const int column = e % blepPositionsPerSample;
    const int first = e / blepPositionsPerSample;
    const int count = std::min (blepSamples - first, ringSize - position);
    const float* entries = blepColumns.entries[column];
    float* target = ring + position;
    int i = 0;

    // The vectors take a correction whose first entry starts a group of four (the usual one
    // starts at the column's top); any other is read entry by entry.
    if (first % 4 == 0)
    {
#if ORVELLE_SAW_HAS_AVX_PATH
        if (useAvx())
            i = addCorrectionAvx (target, entries + BlepColumns::valueAt (first), frac, height, count);
#endif

#if defined(__SSE2__)
        const __m128d f = _mm_set1_pd (frac), h = _mm_set1_pd (height);

        for (; i + 2 <= count; i += 2)
        {
            const auto pairOf = [] (const float* p) { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p))); };
            const float* pair = entries + BlepColumns::valueAt (first + i);
            const __m128d v = _mm_cvtps_pd (pairOf (pair));
            const __m128d d = _mm_cvtps_pd (pairOf (pair + 4));
            const __m128d c = _mm_mul_pd (h, _mm_add_pd (v, _mm_mul_pd (f, d)));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (target + i),
                              _mm_castps_si128 (_mm_add_ps (pairOf (target + i), _mm_cvtpd_ps (c))));
        }
#endif
    }

    for (; i < count; ++i)
        target[i] += static_cast<float> (height * (static_cast<double> (entries[BlepColumns::valueAt (first + i)])
                                                   + frac * static_cast<double> (entries[BlepColumns::slopeAt (first + i)])));
}

void MultiOscil::addBlamp (float* ring, int position, double offset, double increment, double slopeChange) noexcept
{
    int e = 0;
    double frac = 0.0;

    if (slopeChange == 0.0 || ! findCorrectionStart (offset, increment, position, e, frac))
        return;

    for (int index = e; index < blampTableSize - 1 && position < ringSize; index += blepPositionsPerSample, ++position)
    {
        const double r0 = blampTable[index];
        const double r1 = blampTable[index + 1];
        ring[position] += static_cast<float> (slopeChange * (r0 + frac * (r1 - r0)));
    }
}

void MultiOscil::process (juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& pitchMod,
                          const juce::AudioBuffer<float>& trigger, int numSamples, float frequency, int wave,
                          bool restartFlag, int restartEnable) noexcept
{
    if (wave < sine || wave > pulse)
        return;

    process (output.getWritePointer (0), pitchMod.getReadPointer (0), trigger.getReadPointer (0), numSamples,
             frequency, wave, restartFlag, restartEnable);
}

void MultiOscil::process (float* output, const float* pitchMod, const float* trigger, int numSamples, float frequency,
                          int wave, bool restartFlag, int restartEnable) noexcept
{
    render (output, pitchMod, trigger, numSamples, frequency, wave, restartFlag && restartEnable != 0, false);
}

void MultiOscil::render (float* output, const float* pitchMod, const float* trigger, int numSamples, float frequency,
                         int wave, bool restart, bool pitchModHoldsOneValue) noexcept
{
    switch (wave)
    {
        case sine:     renderSine (output, pitchMod, trigger, numSamples, frequency, restart, pitchModHoldsOneValue); break;
        case triangle: renderTriangle (output, pitchMod, trigger, numSamples, frequency, restart); break;
        case saw:      renderSaw (output, pitchMod, trigger, numSamples, frequency, restart, pitchModHoldsOneValue); break;
        case pulse:    renderPulse (output, pitchMod, trigger, numSamples, frequency, restart); break;
        default:       break;
    }
}

bool MultiOscil::processOrWait (float* output, const float* pitchMod, const float* trigger, int numSamples,
                                float frequency, int wave, bool restartFlag, int restartEnable, FinishWaiting finish,
                                void* owner) noexcept
{
    if (finish == nullptr)
    {
        process (output, pitchMod, trigger, numSamples, frequency, wave, restartFlag, restartEnable);
        return true;
    }

    WaitingBlock waiting;
    waiting.output = output;
    waiting.finish = finish;
    waiting.owner = owner;
    return processOrWait (output, pitchMod, trigger, numSamples, frequency, wave, restartFlag, restartEnable, waiting);
}

bool MultiOscil::processOrWait (float* output, const float* pitchMod, const float* trigger, int numSamples,
                                float frequency, int wave, bool restartFlag, int restartEnable,
                                const WaitingBlock& waiting, bool pitchModHoldsOneValue) noexcept
{
    const bool restart = restartFlag && restartEnable != 0;

    // What the saw's loop of one pitch takes (see renderSaw), short enough for the lanes.
    if (wave == saw && sawLanes != nullptr && sawLanes->gathering && waiting.output != nullptr && ! restart
        && numSamples > 0 && numSamples <= SawLanes::maxLength
        && (pitchModHoldsOneValue || brc::holdsOneValue (pitchMod, numSamples)))
    {
        SawLanes::Run run;
        run.core = this;
        run.output = waiting.output;
        run.secondOutput = waiting.secondOutput;
        run.gain = waiting.gain;
        run.increment = static_cast<double> (limitFrequency (frequencyAt (pitchMod[0], frequency)) * inverseSampleRate);
        run.finish = waiting.finish;
        run.owner = waiting.owner;
        sawLanes->add (run, numSamples);
        return false;
    }

    render (output, pitchMod, trigger, numSamples, frequency, wave, restart, pitchModHoldsOneValue);
    return true;
}

void MultiOscil::SawLanes::add (const Run& run, int numSamples) noexcept
{
    // A block of another length, or a second block of one oscillator, first lets the waiting
    // ones run.
    if (run.core->sawWaiting || numWaiting == capacity || (numWaiting > 0 && numSamples != waitingLength))
        runWaiting();

    run.core->sawWaiting = true;
    waiting[(size_t) numWaiting++] = run;
    waitingLength = numSamples;
}

void MultiOscil::SawLanes::runWaiting() noexcept
{
    for (int first = 0; first < numWaiting; first += width)
        runSawGroup (*this, waiting.data() + first, std::min (width, numWaiting - first), waitingLength);

    for (int j = 0; j < numWaiting; ++j)
    {
        const auto& run = waiting[(size_t) j];
        run.core->sawWaiting = false;

        if (run.finish != nullptr)
            run.finish (run.owner);
    }

    numWaiting = 0;
}

void MultiOscil::SawLanes::finish() noexcept
{
    runWaiting();
    gathering = false;
}

void MultiOscil::runSawGroup (SawLanes& lanes, const SawLanes::Run* runs, int count, int n) noexcept
{
#if ORVELLE_SAW_HAS_AVX_PATH
    if (useAvx())
    {
        runSawGroupAvx (lanes, runs, count, n);
        return;
    }
#endif

    constexpr int width = SawLanes::width;
    alignas (16) float phase[width] {}, smoother[width] {}, step[width] {};

    // A lane without a run stands still at phase 0 and never wraps. The increment is a float
    // widened to double (see renderSaw), so it narrows back without loss.
    for (int lane = 0; lane < count; ++lane)
    {
        phase[lane] = runs[lane].core->sawPhase;
        smoother[lane] = runs[lane].core->sawSmoother;
        step[lane] = static_cast<float> (runs[lane].increment);
    }

    // The phases, eight side by side: phase + dt in single precision (what rounding the
    // double-precision sum gives, see renderSaw), and one turn off where it reaches 1 (taking
    // off 0 elsewhere leaves a phase as it is).
#if defined(__SSE2__)
    {
        const __m128 one = _mm_set1_ps (1.0f);
        __m128 p0 = _mm_load_ps (phase), p1 = _mm_load_ps (phase + 4);
        const __m128 d0 = _mm_load_ps (step), d1 = _mm_load_ps (step + 4);

        for (int k = 0; k < n; ++k)
        {
            p0 = _mm_add_ps (p0, d0);
            p1 = _mm_add_ps (p1, d1);

            const __m128 wrap0 = _mm_cmpge_ps (p0, one), wrap1 = _mm_cmpge_ps (p1, one);
            p0 = _mm_sub_ps (p0, _mm_and_ps (wrap0, one));
            p1 = _mm_sub_ps (p1, _mm_and_ps (wrap1, one));
            lanes.wraps[k] = (unsigned) (_mm_movemask_ps (wrap0) | (_mm_movemask_ps (wrap1) << 4));
            _mm_store_ps (lanes.phases[k], p0);
            _mm_store_ps (lanes.phases[k] + 4, p1);
        }
    }
#else
    for (int k = 0; k < n; ++k)
    {
        unsigned wrapped = 0;

        for (int lane = 0; lane < width; ++lane)
        {
            float p = phase[lane] + step[lane];

            if (p >= 1.0f)
            {
                p -= 1.0f;
                wrapped |= 1u << lane;
            }

            phase[lane] = lanes.phases[k][lane] = p;
        }

        lanes.wraps[k] = wrapped;
    }
#endif

    // Each ring on its own, in the order of the oscillator's own loop: the step's correction at
    // a wrap, the ring's read, the naive wave written ahead, the ring moved on.
#if defined(__SSE2__)
    // The naive waves voice by voice (0.5 - phase, as the loop makes it), so that four samples
    // of one ring between its wraps and moves take one vector: their reads lie below the cells
    // their naive waves go to, which nothing else in those samples touches.
    {
        const __m128 half = _mm_set1_ps (0.5f);
        int k = 0;

        for (; k + 4 <= n; k += 4)
            for (int first = 0; first < width; first += 4)
            {
                __m128 r0 = _mm_load_ps (lanes.phases[k] + first), r1 = _mm_load_ps (lanes.phases[k + 1] + first),
                       r2 = _mm_load_ps (lanes.phases[k + 2] + first), r3 = _mm_load_ps (lanes.phases[k + 3] + first);
                _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
                _mm_store_ps (lanes.naive[first] + k, _mm_sub_ps (half, r0));
                _mm_store_ps (lanes.naive[first + 1] + k, _mm_sub_ps (half, r1));
                _mm_store_ps (lanes.naive[first + 2] + k, _mm_sub_ps (half, r2));
                _mm_store_ps (lanes.naive[first + 3] + k, _mm_sub_ps (half, r3));
            }

        for (; k < n; ++k)
            for (int lane = 0; lane < width; ++lane)
                lanes.naive[lane][k] = 0.5f - lanes.phases[k][lane];
    }
#else
    for (int k = 0; k < n; ++k)
        for (int lane = 0; lane < width; ++lane)
            lanes.naive[lane][k] = 0.5f - lanes.phases[k][lane];
#endif

    for (int lane = 0; lane < count; ++lane)
    {
        MultiOscil& core = *runs[lane].core;
        float* ring = core.sawRing.data();
        int counter = core.sawCounter, reach = core.sawReach;
        const double dt = runs[lane].increment;
        const unsigned bit = 1u << lane;
        const float* naive = lanes.naive[lane];
        float* reads = lanes.reads[lane];
        int k = 0;

        while (k < n)
        {
#if defined(__SSE2__)
            if (k + 4 <= n && counter + 4 < ringCycle
                && ((lanes.wraps[k] | lanes.wraps[k + 1] | lanes.wraps[k + 2] | lanes.wraps[k + 3]) & bit) == 0)
            {
                _mm_storeu_ps (reads + k, _mm_loadu_ps (ring + counter));
                _mm_storeu_ps (ring + counter + naiveLead,
                               _mm_add_ps (_mm_loadu_ps (ring + counter + naiveLead), _mm_loadu_ps (naive + k)));
                _mm_storeu_ps (ring + counter, _mm_setzero_ps());
                counter += 4;
                k += 4;
                continue;
            }
#endif

            if ((lanes.wraps[k] & bit) != 0)
            {
                addBlep (ring, counter, lanes.phases[k][lane], dt, 1.0);
                extendSawReach (reach, counter);
            }

            reads[k] = takeSawCell (ring, counter, reach, naive[k]);
            ++k;
        }

        core.sawCounter = counter;
        core.sawReach = static_cast<std::int16_t> (reach);
        core.sawPhase = lanes.phases[n - 1][lane];
    }

    // The reads sample by sample again, for the smoothers side by side.
    {
        int k = 0;
#if defined(__SSE2__)
        for (; k + 4 <= n; k += 4)
            for (int first = 0; first < width; first += 4)
                transposeFour ({ lanes.reads[first] + k, lanes.reads[first + 1] + k, lanes.reads[first + 2] + k, lanes.reads[first + 3] + k },
                               { lanes.values[k] + first, lanes.values[k + 1] + first, lanes.values[k + 2] + first, lanes.values[k + 3] + first });
#endif
        for (; k < n; ++k)
            for (int lane = 0; lane < width; ++lane)
                lanes.values[k][lane] = lanes.reads[lane][k];
    }

    // The smoothers side by side; the ring reads become the outputs, times each block's gain
    // (the make-up gain's product times the gain: what the block's owner would make of it).
    alignas (16) float outputGain[width] {};

    for (int lane = 0; lane < count; ++lane)
        outputGain[lane] = runs[lane].gain;

#if defined(__SSE2__)
    {
        const __m128 amount = _mm_set1_ps (sawSmoothing), gain = _mm_set1_ps (sawGain);
        const __m128 g0 = _mm_load_ps (outputGain), g1 = _mm_load_ps (outputGain + 4);
        __m128 s0 = _mm_load_ps (smoother), s1 = _mm_load_ps (smoother + 4);

        for (int k = 0; k < n; ++k)
        {
            s0 = _mm_add_ps (s0, _mm_mul_ps (amount, _mm_sub_ps (_mm_load_ps (lanes.values[k]), s0)));
            s1 = _mm_add_ps (s1, _mm_mul_ps (amount, _mm_sub_ps (_mm_load_ps (lanes.values[k] + 4), s1)));
            _mm_store_ps (lanes.values[k], _mm_mul_ps (_mm_mul_ps (gain, s0), g0));
            _mm_store_ps (lanes.values[k] + 4, _mm_mul_ps (_mm_mul_ps (gain, s1), g1));
        }

        _mm_store_ps (smoother, s0);
        _mm_store_ps (smoother + 4, s1);
    }
#else
    for (int k = 0; k < n; ++k)
        for (int lane = 0; lane < width; ++lane)
        {
            smoother[lane] += sawSmoothing * (lanes.values[k][lane] - smoother[lane]);
            lanes.values[k][lane] = (sawGain * smoother[lane]) * outputGain[lane];
        }
#endif

    // Lane by lane back into each block's output, four samples of four lanes at a time.
    float* out[width];

    for (int lane = 0; lane < width; ++lane)
        out[lane] = lane < count ? runs[lane].output : lanes.sink;

    int k = 0;

#if defined(__SSE2__)
    for (; k + 4 <= n; k += 4)
        for (int half = 0; half < width; half += 4)
            transposeFour ({ lanes.values[k] + half, lanes.values[k + 1] + half, lanes.values[k + 2] + half, lanes.values[k + 3] + half },
                           { out[half] + k, out[half + 1] + k, out[half + 2] + k, out[half + 3] + k });
#endif

    for (; k < n; ++k)
        for (int lane = 0; lane < width; ++lane)
            out[lane][k] = lanes.values[k][lane];

    for (int lane = 0; lane < count; ++lane)
    {
        runs[lane].core->sawSmoother = smoother[lane];

        if (runs[lane].secondOutput != nullptr)
            std::copy (runs[lane].output, runs[lane].output + n, runs[lane].secondOutput);
    }
}

#if ORVELLE_SAW_HAS_AVX_PATH
/*  runSawGroup in AVX vectors: the eight phases in one vector; the naive waves turned voice by
    voice eight samples at a time, into each block's output; each ring on its own, eight samples
    to a vector between two wraps (each read lies below the cell its sample's naive wave goes
    to, and the reads of the last four are the cells the first four's naive waves were just
    added to), each read written over its sample's naive wave; the reads turned back sample by
    sample eight at a time for the smoothers side by side, and the outputs turned voice by voice
    into the same places. So a group's waves and reads pass through the lines its outputs take
    anyway. Every value is made by the operation of the single loop on the same operands, in the
    same order. */
__attribute__ ((target ("avx"))) void MultiOscil::runSawGroupAvx (SawLanes& lanes, const SawLanes::Run* runs, int count,
                                                                  int n) noexcept
{
    constexpr int width = SawLanes::width;
    alignas (32) float phase[width] {}, smoother[width] {}, step[width] {}, outputGain[width] {};
    float* out[width];
    float* secondOut[width];

    // A lane without a run stands still at phase 0, never wraps and writes to the sink.
    for (int lane = 0; lane < width; ++lane)
    {
        if (lane < count)
        {
            phase[lane] = runs[lane].core->sawPhase;
            smoother[lane] = runs[lane].core->sawSmoother;
            step[lane] = static_cast<float> (runs[lane].increment);
            outputGain[lane] = runs[lane].gain;
            out[lane] = runs[lane].output;
            secondOut[lane] = runs[lane].secondOutput != nullptr ? runs[lane].secondOutput : lanes.sink;
        }
        else
        {
            out[lane] = secondOut[lane] = lanes.sink;
        }
    }

    // The phases sample by sample, eight samples at a time turned into the naive waves voice by
    // voice while still in registers; which samples of each voice wrap, and the phase each wrap
    // left (the wraps of a voice in order, side by side with the other voices': a block reaches
    // only the few lines its wraps fill).
    std::uint64_t wrapsOf[width] {};
    {
        const __m256 one = _mm256_set1_ps (1.0f), half = _mm256_set1_ps (0.5f), d = _mm256_load_ps (step);
        __m256 p = _mm256_load_ps (phase);
        int wrapCount[width] {};
        int k = 0;

        for (; k + 8 <= n; k += 8)
        {
            __m256 r[8];

            for (int j = 0; j < 8; ++j)
                r[j] = advanceSawPhases (p, d, one, half, k + j, wrapsOf, wrapCount, lanes.wrapPhases);

            transposeEight (r);

            for (int lane = 0; lane < width; ++lane)
                _mm256_storeu_ps (out[lane] + k, r[lane]);
        }

        for (; k < n; ++k)
        {
            alignas (32) float column[width];
            _mm256_store_ps (column, advanceSawPhases (p, d, one, half, k, wrapsOf, wrapCount, lanes.wrapPhases));

            for (int lane = 0; lane < width; ++lane)
                out[lane][k] = column[lane];
        }

        // The phases the block ends on.
        _mm256_store_ps (phase, p);
    }

    // Each ring on its own, in the order of the oscillator's own loop: between two wraps the
    // ring's read (the cell then zeroed) and the naive wave written ahead, eight or four samples
    // at a time where the ring does not move on inside them; at a wrap the step's correction
    // first. Each sample's read takes the place of its naive wave in the output, once the wave
    // is in the ring.
    const __m256 zero = _mm256_setzero_ps();

    for (int lane = 0; lane < count; ++lane)
    {
        MultiOscil& core = *runs[lane].core;
        float* ring = core.sawRing.data();
        int counter = core.sawCounter, reach = core.sawReach;
        float* reads = out[lane];
        const float* naive = reads;
        std::uint64_t pending = wrapsOf[lane];
        int wrapIndex = 0;
        int k = 0;

        while (k < n)
        {
            const int next = pending != 0 ? __builtin_ctzll (pending) : n;

            while (k < next)
            {
                // Up to the next wrap or the ring's move, whichever comes first.
                const int stretch = std::min (next - k, ringCycle - counter);
                float* cells = ring + counter;
                const float* waves = naive + k;
                float* read = reads + k;
                int j = 0;

                for (; j + 8 <= stretch; j += 8)
                {
                    // The eight cells read are zeroed: the lower half of the sum's store and
                    // the four below it.
                    const __m256 below = _mm256_loadu_ps (cells + j);
                    const __m256 ahead = _mm256_add_ps (_mm256_loadu_ps (cells + j + naiveLead), _mm256_loadu_ps (waves + j));
                    _mm256_storeu_ps (cells + j + naiveLead, _mm256_blend_ps (ahead, zero, 0x0F));
                    _mm_storeu_ps (cells + j, _mm256_castps256_ps128 (zero));
                    _mm256_storeu_ps (read + j, _mm256_permute2f128_ps (below, ahead, 0x20));
                }

                if (j + 4 <= stretch)
                {
                    const __m128 below = _mm_loadu_ps (cells + j);
                    _mm_storeu_ps (cells + j + naiveLead, _mm_add_ps (_mm_loadu_ps (cells + j + naiveLead), _mm_loadu_ps (waves + j)));
                    _mm_storeu_ps (cells + j, _mm256_castps256_ps128 (zero));
                    _mm_storeu_ps (read + j, below);
                    j += 4;
                }

                for (; j < stretch; ++j)
                {
                    const float u = cells[j];
                    cells[j + naiveLead] += waves[j];
                    cells[j] = 0.0f;
                    read[j] = u;
                }

                k += stretch;
                counter += stretch;

                if (counter == ringCycle)
                {
                    reach = moveSawRingAvx (ring, reach);
                    counter = 0;
                }
            }

            if (k < n)
            {
                addBlep (ring, counter, lanes.wrapPhases[wrapIndex++][lane], runs[lane].increment, 1.0);
                extendSawReach (reach, counter);
                const float u = ring[counter];
                ring[counter + naiveLead] += naive[k];
                ring[counter] = 0.0f;
                reads[k] = u;
                pending &= pending - 1;
                ++k;

                if (++counter == ringCycle)
                {
                    reach = moveSawRingAvx (ring, reach);
                    counter = 0;
                }
            }
        }

        core.sawCounter = counter;
        core.sawReach = static_cast<std::int16_t> (reach);
        core.sawPhase = phase[lane];
    }

    // The smoothers side by side, the reads turned sample by sample and the outputs back voice
    // by voice, eight samples at a time.
    {
        const __m256 amount = _mm256_set1_ps (sawSmoothing), gain = _mm256_set1_ps (sawGain);
        const __m256 g = _mm256_load_ps (outputGain);
        __m256 s = _mm256_load_ps (smoother);
        int k = 0;

        for (; k + 8 <= n; k += 8)
        {
            __m256 r[8];

            for (int lane = 0; lane < width; ++lane)
                r[lane] = _mm256_loadu_ps (out[lane] + k);

            transposeEight (r);

            for (int j = 0; j < 8; ++j)
            {
                s = _mm256_add_ps (s, _mm256_mul_ps (amount, _mm256_sub_ps (r[j], s)));
                r[j] = _mm256_mul_ps (_mm256_mul_ps (gain, s), g);
            }

            transposeEight (r);

            for (int lane = 0; lane < width; ++lane)
            {
                _mm256_storeu_ps (out[lane] + k, r[lane]);
                _mm256_storeu_ps (secondOut[lane] + k, r[lane]);
            }
        }

        for (; k < n; ++k)
        {
            alignas (32) float column[width];

            for (int lane = 0; lane < width; ++lane)
                column[lane] = out[lane][k];

            s = _mm256_add_ps (s, _mm256_mul_ps (amount, _mm256_sub_ps (_mm256_load_ps (column), s)));
            _mm256_store_ps (column, _mm256_mul_ps (_mm256_mul_ps (gain, s), g));

            for (int lane = 0; lane < width; ++lane)
                out[lane][k] = secondOut[lane][k] = column[lane];
        }

        _mm256_store_ps (smoother, s);
    }

    for (int lane = 0; lane < count; ++lane)
        runs[lane].core->sawSmoother = smoother[lane];
}
#endif

void MultiOscil::restartWave (int wave) noexcept
{
    switch (wave)
    {
        case saw:
            sawPhase = 0.5f;
            break;

        case pulse:
            pulsePhase = 0.0;
            pulseLevel = 0.5;
            pulseHalf = 0;
            break;

        case triangle:
            triangleRing.fill (0.0f);
            triangleCounter = 0;
            triangleSmoother = 0.0f;
            trianglePhase = 0.25f;
            triangleHalf = 0;
            break;

        case sine:
            sinePhase = 0.0f;
            break;

        default:
            break;
    }
}

void MultiOscil::renderSine (float* output, const float* pitchMod, const float* trigger, int numSamples,
                             float frequency, bool restart, bool pitchModHoldsOneValue) noexcept
{
    // One turn at a time is taken off before the block; fmod keeps a very large or negative
    // phase from stalling that loop or losing all precision.
    if (! std::isfinite (sinePhase))
        sinePhase = 0.0f;
    else if (sinePhase > twoPi || sinePhase < 0.0f)
        sinePhase -= twoPi * std::floor (sinePhase / twoPi);

    // The frequency (one power) is recomputed only when the pitch modulation moves. The phase
    // walks sample by sample; the sines of a stretch of samples are then taken at once. Each
    // sample is sin (phase): what the recursion 2 cos (omega) sin (phase - omega) -
    // sin (phase - 2 omega) stands for, without its two sines and their rounding.
    float lastPitchMod = std::numeric_limits<float>::quiet_NaN();
    float omega = 0.0f;
    constexpr int stretch = 64;
    float phases[stretch];

    // No restart and one pitch for the whole block (a held note without a pitch envelope): the
    // loop below with its tests taken out, the same additions in the same order.
    if (! restart && numSamples > 0 && numSamples <= stretch
        && (pitchModHoldsOneValue || brc::holdsOneValue (pitchMod, numSamples)))
    {
        omega = frequencyAt (pitchMod[0], frequency) * twoPi * inverseSampleRate;
        float phase = sinePhase;

        // Unrolled: the additions stay one after another, only the loop's own steps go.
#if defined(__GNUC__) && ! defined(__clang__)
 #pragma GCC unroll 8
#endif
        for (int k = 0; k < numSamples; ++k)
        {
            phases[k] = phase;
            phase += omega;
        }

        sinePhase = phase;

        // Each rounded sum lies on omega's side of the phase it was made from: the phases run
        // one way, and the first and last bound them all.
        if (std::abs (phases[0]) <= sineReductionLimit && std::abs (phases[numSamples - 1]) <= sineReductionLimit)
            sinOfFloatsWithinLimit (phases, output, numSamples);
        else
            sinOfFloats (phases, output, numSamples);

        if (! std::isfinite (sinePhase))
            sinePhase = 0.0f;

        return;
    }

    for (int start = 0; start < numSamples; start += stretch)
    {
        const int count = std::min (stretch, numSamples - start);

        for (int j = 0; j < count; ++j)
        {
            const int k = start + j;

            if (restart && isNoteStart (trigger[k]))
                restartWave (sine);

            if (pitchMod[k] != lastPitchMod)
            {
                lastPitchMod = pitchMod[k];
                omega = frequencyAt (lastPitchMod, frequency) * twoPi * inverseSampleRate;
            }

            phases[j] = sinePhase;
            sinePhase += omega;
        }

        sinOfFloats (phases, output + start, count);
    }

    if (! std::isfinite (sinePhase))
        sinePhase = 0.0f;
}

void MultiOscil::renderSaw (float* output, const float* pitchMod, const float* trigger, int numSamples,
                            float frequency, bool restart, bool pitchModHoldsOneValue) noexcept
{
    float* ring = sawRing.data();
    float lastPitchMod = std::numeric_limits<float>::quiet_NaN();
    float f = 0.0f;

    // The phase advance is the double-precision sum of the phase and the increment, both
    // floats, rounded back to a float. That is the single-precision sum to the bit: a double
    // holds more than twice a float's precision plus two bits, so rounding the double sum to a
    // float lands where rounding the exact sum does. The increment is therefore kept as a float
    // for the phase and widened only for the step correction.

    // No restart and one pitch for the whole block: the loop below with its tests taken out and
    // the wave's state held in locals, the same operations in the same order.
    if (! restart && numSamples > 0 && (pitchModHoldsOneValue || brc::holdsOneValue (pitchMod, numSamples)))
    {
        const double dt = static_cast<double> (limitFrequency (frequencyAt (pitchMod[0], frequency)) * inverseSampleRate);
        float phase = sawPhase, smoother = sawSmoother;
        int counter = sawCounter, reach = sawReach;

        const auto step = static_cast<float> (dt);

        for (int k = 0; k < numSamples; ++k)
        {
            phase += step;

            if (phase >= 1.0f)
            {
                phase -= 1.0f;
                addBlep (ring, counter, phase, dt, 1.0);
                extendSawReach (reach, counter);
            }

            const float u = takeSawCell (ring, counter, reach, 0.5f - phase);
            smoother += sawSmoothing * (u - smoother);
            output[k] = sawGain * smoother;
        }

        sawPhase = phase;
        sawSmoother = smoother;
        sawCounter = counter;
        sawReach = static_cast<std::int16_t> (reach);
        return;
    }

    int reach = sawReach;

    for (int k = 0; k < numSamples; ++k)
    {
        if (pitchMod[k] != lastPitchMod)
        {
            lastPitchMod = pitchMod[k];
            f = limitFrequency (frequencyAt (lastPitchMod, frequency));
        }

        const float step = f * inverseSampleRate;
        const auto dt = static_cast<double> (step);

        if (restart && isNoteStart (trigger[k]))
            restartWave (saw);

        sawPhase += step;

        if (sawPhase >= 1.0f)
        {
            sawPhase -= 1.0f;
            addBlep (ring, sawCounter, sawPhase, dt, 1.0);
            extendSawReach (reach, sawCounter);
        }

        const float u = takeSawCell (ring, sawCounter, reach, 0.5f - sawPhase);
        sawSmoother += sawSmoothing * (u - sawSmoother);
        output[k] = sawGain * sawSmoother;
    }

    sawReach = static_cast<std::int16_t> (reach);
}

void MultiOscil::renderPulse (float* output, const float* pitchMod, const float* trigger, int numSamples,
                              float frequency, bool restart) noexcept
{
    float* ring = pulseRing.data();
    float lastPitchMod = std::numeric_limits<float>::quiet_NaN();
    float f = 0.0f;

    for (int k = 0; k < numSamples; ++k)
    {
        if (pitchMod[k] != lastPitchMod)
        {
            lastPitchMod = pitchMod[k];
            f = limitFrequency (frequencyAt (lastPitchMod, frequency));
        }

        const double dt = static_cast<double> (f * inverseSampleRate);

        if (restart && isNoteStart (trigger[k]))
            restartWave (pulse);

        pulsePhase += dt;

        auto fallToLow = [&]
        {
            addBlep (ring, pulseCounter, pulsePhase - 0.5, dt, -1.0);
            pulseLevel = -0.5;
            pulseHalf = 1;
        };

        auto wrapToHigh = [&]
        {
            pulsePhase -= 1.0;
            addBlep (ring, pulseCounter, pulsePhase, dt, 1.0);
            pulseLevel = 0.5;
            pulseHalf = 0;
        };

        if (pulseHalf == 0)
        {
            if (pulsePhase >= 0.5)
                fallToLow();

            if (pulsePhase >= 1.0)
                wrapToHigh();
        }
        else
        {
            if (pulsePhase >= 1.0)
                wrapToHigh();

            if (pulseHalf == 0 && pulsePhase >= 0.5)
                fallToLow();
        }

        const auto u = static_cast<double> (ring[pulseCounter]);
        ring[pulseCounter + naiveLead] += static_cast<float> (pulseLevel);
        pulseSmoother += pulseSmoothing * (u - pulseSmoother);
        dcOutput = dcCoefficient * dcOutput + (pulseSmoother - dcPreviousInput);
        dcPreviousInput = pulseSmoother;
        output[k] = static_cast<float> (pulseGain * dcOutput);

        advanceRing (ring, pulseCounter);
    }
}

void MultiOscil::renderTriangle (float* output, const float* pitchMod, const float* trigger, int numSamples,
                                 float frequency, bool restart) noexcept
{
    float* ring = triangleRing.data();
    float lastPitchMod = std::numeric_limits<float>::quiet_NaN();
    float f = 0.0f;

    for (int k = 0; k < numSamples; ++k)
    {
        if (pitchMod[k] != lastPitchMod)
        {
            lastPitchMod = pitchMod[k];
            f = limitFrequency (frequencyAt (lastPitchMod, frequency));
        }

        const float dt = f * inverseSampleRate;

        if (restart && isNoteStart (trigger[k]))
            restartWave (triangle);

        trianglePhase = static_cast<float> (static_cast<double> (trianglePhase) + static_cast<double> (dt));
        const double cornerScale = 4.0 * static_cast<double> (dt);

        auto turnDown = [&]
        {
            const float x = trianglePhase - 0.5f;
            triangleNaive = 0.5f - 2.0f * x;
            addBlamp (ring, triangleCounter, x, dt, -cornerScale);
            triangleHalf = 1;
        };

        auto turnUp = [&]
        {
            trianglePhase -= 1.0f;
            triangleNaive = 2.0f * trianglePhase - 0.5f;
            addBlamp (ring, triangleCounter, trianglePhase, dt, cornerScale);
            triangleHalf = 0;
        };

        if (triangleHalf == 0)
        {
            triangleNaive = 2.0f * trianglePhase - 0.5f;

            if (trianglePhase >= 0.5f)
                turnDown();

            if (trianglePhase >= 1.0f)
                turnUp();
        }
        else
        {
            triangleNaive = 0.5f - 2.0f * (trianglePhase - 0.5f);

            if (trianglePhase >= 1.0f)
                turnUp();

            if (triangleHalf == 0 && trianglePhase >= 0.5f)
                turnDown();
        }

        const float u = ring[triangleCounter];
        ring[triangleCounter + naiveLead] += triangleNaive;
        triangleSmoother += triangleSmoothing * (u - triangleSmoother);
        output[k] = triangleGain * triangleSmoother;

        advanceRing (ring, triangleCounter);
    }
}
} // namespace brcdsp
