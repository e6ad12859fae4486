#include "dsp/sources/Adsr.h"

#include "dsp/ProcessorFeatures.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <utility>

#if defined(__SSE2__)
 #include <emmintrin.h>
 #include <xmmintrin.h>
#endif

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define ORVELLE_ADSR_HAS_AVX_PATH 1
#endif

namespace brc
{
namespace
{
// ln of the overshoot ratios, as single-precision constants: (1 + 0.2) / 0.2 for the attack,
// which heads for 1.2, and (1 + 0.02) / 0.02 for the curves that head 0.02 past their end.
const double attackLog = std::log (5.999999925494195);
const double releaseLog = std::log (51.00000111758712);

/** exp (-logRatio / (time * rate)), with the time product rounded to single precision first; a
    time of 0 (or less) gives 0, so that the stage ends at the next sample. */
float curveMultiplier (double logRatio, float timeSeconds, double sampleRate) noexcept
{
    const auto samples = (float) ((double) timeSeconds * sampleRate);

    if (! (samples > 0.0f))
        return 0.0f;

    return (float) std::exp (-logRatio / (double) samples);
}

/** Where the value the handle's get answers is read: the parameter's storage, or `fallback`
    holding the handle's fallback value when it has no parameter. */
const std::atomic<float>* valueOf (const ModuleParam<FloatParam>& handle, std::atomic<float>& fallback) noexcept
{
    if (const auto* param = handle.getParam())
        return param->getValuePointer();

    fallback.store (handle.get(), std::memory_order_relaxed);
    return &fallback;
}
} // namespace

ADSR::ADSR (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    attackParam.resolve (info, context, "attack");
    decayParam.resolve (info, context, "decay");
    sustainParam.resolve (info, context, "sustain");
    releaseParam.resolve (info, context, "release");
    levelParam.resolve (info, context, "level");
    zeroResetParam.resolve (info, context, "zeroReset");
    adOnParam.resolve (info, context, "ad_on");
    levelValue = valueOf (levelParam, levelFallback);
    sustainValue = valueOf (sustainParam, sustainFallback);
    setReadsInputsInPlace (true);
    declareActivity (ActivityRule::base);
    initialise();
}

void ADSR::createPorts()
{
    triggerIn = addInput ("trigger_in");
    gatePort = triggerIn;
    addInput ("velocity_in");
    adsrOut = addOutput ("adsr_out");
}

void ADSR::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();
}

void ADSR::reset()
{
    tailCountdown.store (0, std::memory_order_relaxed);
    stageValue.store (idle, std::memory_order_relaxed);
    envelopeValue.store (0.0f, std::memory_order_relaxed);
    lastAttack = lastDecay = lastSustain = lastRelease = -1.0f;
}

void ADSR::voiceReset()
{
    envelopeValue.store (0.0f, std::memory_order_relaxed);
    tailCountdown.store (0, std::memory_order_relaxed);
    stageValue.store (idle, std::memory_order_relaxed);
    fastRelease.store (false, std::memory_order_relaxed);
}

void ADSR::updateCoefficients (float attackTime, float decayTime, float sustainLevel, float releaseTime) noexcept
{
    if (attackTime != lastAttack)
    {
        attackMul = curveMultiplier (attackLog, attackTime, sampleRate);
        attackAdd = (1.0f - attackMul) * 1.2f;
        lastAttack = attackTime;
    }

    if (decayTime != lastDecay || sustainLevel != lastSustain)
    {
        decayMul = curveMultiplier (releaseLog, decayTime, sampleRate);
        lastDecay = decayTime;
        lastSustain = sustainLevel;
    }

    if (releaseTime != lastRelease)
    {
        releaseMul = curveMultiplier (releaseLog, releaseTime, sampleRate);
        releaseAdd = (1.0f - releaseMul) * -0.02f;
        lastRelease = releaseTime;
    }

    if (sampleRate != lastSampleRate)
    {
        fastMul = curveMultiplier (releaseLog, 0.019999999552965164f, sampleRate);
        fastAdd = (1.0f - fastMul) * -0.02f;
        lastSampleRate = sampleRate;
    }
}

void ADSR::HeldLanes::add (ADSR& owner, const HeldRun& run, int numSamples) noexcept
{
    if (numWaiting == capacity || (numWaiting > 0 && numSamples != waitingLength))
        runWaiting();

    waiting[(size_t) numWaiting] = run;
    owners[(size_t) numWaiting++] = &owner;
    waitingLength = numSamples;
}

namespace
{
/** Whether two held runs start at the same point of the same curves with the same level (their
    first eight fields, bit for bit), and so give the same samples and end the same. */
inline bool startTheSame (const ADSR::HeldRun& a, const ADSR::HeldRun& b) noexcept
{
    static_assert (offsetof (ADSR::HeldRun, out) == 8 * sizeof (float), "the compared fields lead the run");
#if defined(__SSE2__)
    const auto* x = reinterpret_cast<const __m128i*> (&a);
    const auto* y = reinterpret_cast<const __m128i*> (&b);
    const __m128i same = _mm_and_si128 (_mm_cmpeq_epi32 (_mm_loadu_si128 (x), _mm_loadu_si128 (y)),
                                        _mm_cmpeq_epi32 (_mm_loadu_si128 (x + 1), _mm_loadu_si128 (y + 1)));
    return _mm_movemask_epi8 (same) == 0xffff;
#else
    return std::memcmp (&a, &b, offsetof (ADSR::HeldRun, out)) == 0;
#endif
}
} // namespace

void ADSR::HeldLanes::gatherDistinct (int& numAttacks, int& numDecays) noexcept
{
    // Each run is compared with the latest few distinct runs of its stage; one that matches none
    // of them becomes a distinct run itself (a repeat further back only costs a lane). The
    // attacks gather from the front, the decays from the back, and each set runs apart: a
    // vector whose lanes are all in one stage takes that stage's update alone.
    numAttacks = 0;
    numDecays = 0;

    for (int j = 0; j < numWaiting; ++j)
    {
        const auto& run = waiting[(size_t) j];
        int found = -1;

        if (run.stage == attack)
        {
            for (int u = numAttacks - 1; u >= 0 && u >= numAttacks - comparedRuns; --u)
                if (startTheSame (distinct[(size_t) u], run))
                {
                    found = u;
                    break;
                }

            if (found < 0)
            {
                found = numAttacks++;
                distinct[(size_t) found] = run;
            }
        }
        else
        {
            for (int u = numDecays - 1; u >= 0 && u >= numDecays - comparedRuns; --u)
                if (startTheSame (distinct[(size_t) (capacity - 1 - u)], run))
                {
                    found = capacity - 1 - u;
                    break;
                }

            if (found < 0)
            {
                found = capacity - 1 - numDecays++;
                distinct[(size_t) found] = run;
            }
        }

        sourceOf[(size_t) j] = found;
    }
}

void ADSR::HeldLanes::runWaiting() noexcept
{
    if (numWaiting == 0)
        return;

    int numAttacks, numDecays;
    gatherDistinct (numAttacks, numDecays);

    if (numAttacks > 0)
        runHeldLanes (distinct.data(), numAttacks, waitingLength);

    if (numDecays > 0)
        runHeldLanes (distinct.data() + capacity - numDecays, numDecays, waitingLength);

    for (int j = 0; j < numWaiting; ++j)
    {
        auto& run = waiting[(size_t) j];
        const auto& source = distinct[(size_t) sourceOf[(size_t) j]];

        // An output of amount 0 is cleared by finishHeldBlock whatever it holds.
        if (source.out != run.out && run.level != 0.0f)
            std::memcpy (run.out, source.out, sizeof (float) * (size_t) waitingLength);

        run.e = source.e;
        run.stage = source.stage;
        owners[(size_t) j]->finishHeldBlock (run);
    }

    numWaiting = 0;
}

void ADSR::HeldLanes::finish() noexcept
{
    runWaiting();
    gathering = false;
}

void ADSR::shareHeldLanes (const std::vector<AudioModule*>& modules)
{
    HeldLanes* shared = nullptr;

    for (auto* module : modules)
        if (auto* envelope = dynamic_cast<ADSR*> (module))
        {
            if (shared == nullptr)
            {
                envelope->ownedLanes = std::make_unique<HeldLanes>();
                shared = envelope->ownedLanes.get();
            }

            envelope->lanes = shared;
        }
}

ADSR::HeldLanes* ADSR::heldLanesOf (AudioModule* module) noexcept
{
    // The type's identity, not a dynamic cast: this runs for every step of the lockstep.
    if (module != nullptr && typeid (*module) == typeid (ADSR))
        return static_cast<ADSR*> (module)->lanes;

    return nullptr;
}

#if defined(__GNUC__)
__attribute__ ((always_inline))
#endif
inline void ADSR::startBlock (int n) noexcept
{
    if (sumInputsTellingPlan (n))
        gatePort = &triggerIn->samplesPort();

    const Node& gateSource = *gatePort;
    const auto* gate = gateSource.buffer.getReadPointer (0);

    // Most blocks hold one gate code throughout, and in most stages the envelope then either
    // stands still or sits at 0 counting its tail down: those blocks need no per-sample work.
    // The shortcuts give exactly what the loop below gives for the same block. The gate is
    // looked at first, while nothing else is held across the scan.
    const bool steadyGate = n > 0 && portHoldsOneValue (gateSource, n);
    const int steadyCode = steadyGate ? gateCodeOf (gate[0]) : -2;

    auto e = envelopeValue.load (std::memory_order_relaxed);
    auto stage = stageValue.load (std::memory_order_relaxed);

    // A release from 0 lands at its end value (-0.02 (1 - multiplier), never above 0, for every
    // multiplier the curves take, which lie in [0, 1]) and so below silence at once: a block of
    // code 0 from 0 rests there whatever the times. The shortcuts read neither the times nor
    // the curves; those are brought up to date by the next block that runs the curves, from
    // the values of that block, as they would have been every block.
    const bool standsStill = steadyCode == -1 || (steadyCode == 2 && stage != attack && stage != decay);
    const bool restsAtZero = steadyCode == 0 && e == 0.0f;

    if (! (standsStill || restsAtZero))
    {
        // A gate held through the whole block (the attack or decay of a held note): the held
        // case of runCurves' loop, without reading the gate sample by sample, run by the caller
        // (runHeld, or runHeldLanes for several envelopes side by side).
        if (steadyCode == 2)
            runHeldBlock (n, e, stage);
        else
            runCurves (n, gate, e, stage);

        return;
    }

    {
        auto countdown = tailCountdown.load (std::memory_order_relaxed);
        const auto outputLevel = levelValue->load (std::memory_order_relaxed);

        if (steadyCode == 2 && stage == sustain)
            e = sustainValue->load (std::memory_order_relaxed);

        if (restsAtZero)
        {
            e = 0.0f;
            countdown = juce::jmax (0, countdown - n);
            stage = countdown > 0 ? tail : idle;
        }

        // Silence keeps the cleared mark, so that the inputs this envelope feeds skip it. A
        // full block of the level the output already holds is not written again, nor is
        // silence an output still marked cleared (filledLevel counts only while
        // filledWithLevel is set).
        const float level = e * outputLevel;
        const bool cleared = adsrOut->buffer.hasBeenCleared();
        const bool holdsLevel = filledWithLevel && n == Node::maxBlockSize && level == filledLevel && ! cleared;
        const bool holdsSilence = level == 0.0f && cleared && ! filledWithLevel;

        if (! (holdsLevel || holdsSilence))
        {
            if (level == 0.0f || n < Node::maxBlockSize)
                adsrOut->buffer.clear();

            if (level != 0.0f)
                juce::FloatVectorOperations::fill (adsrOut->buffer.getWritePointer (0), level, n);

            filledWithLevel = level != 0.0f && n == Node::maxBlockSize;
            filledLevel = level;
        }

        // The fast-release flag is left as the voice set it: only a note start changes it.
        envelopeValue.store (e, std::memory_order_relaxed);
        stageValue.store (stage, std::memory_order_relaxed);
        tailCountdown.store (countdown, std::memory_order_relaxed);
    }
}

void ADSR::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    startBlock (clampBlockLength (numSamples));
}

inline ADSR::CurveParams ADSR::readCurveParams() noexcept
{
    const auto attackTime = attackParam.get();
    const auto decayTime = decayParam.get();
    const auto sustainLevel = sustainParam.get();
    const auto releaseTime = releaseParam.get();
    const auto outputLevel = levelParam.get();

    if (attackTime != lastAttack || decayTime != lastDecay || sustainLevel != lastSustain || releaseTime != lastRelease
        || sampleRate != lastSampleRate)
        updateCoefficients (attackTime, decayTime, sustainLevel, releaseTime);

    return { sustainLevel, outputLevel };
}

#if defined(__GNUC__)
__attribute__ ((noinline))
#endif
void ADSR::runCurves (int n, const float* gate, float e, int stage) noexcept
{
    auto countdown = tailCountdown.load (std::memory_order_relaxed);
    auto fast = fastRelease.load (std::memory_order_relaxed);

    {
        const auto [sustainLevel, outputLevel] = readCurveParams();

        const auto tailLength = (int) (sampleRate * 3.0);

        // Samples past a short block stay 0.
        if (n < Node::maxBlockSize)
            adsrOut->buffer.clear();

        auto* out = adsrOut->buffer.getWritePointer (0);

        for (int i = 0; i < n; ++i)
        {
            switch (gateCodeOf (gate[i]))
            {
                case 3:
                    // A retriggered note restarts its attack from where the envelope is.
                    fast = false;
                    stage = attack;
                    e = e < 0.0f ? 0.0f : juce::jmin (e, 0.9999f);
                    break;

                case 2:
                    if (stage == attack)
                    {
                        e = e * attackMul + attackAdd;

                        if (e >= 1.0f)
                        {
                            e = 1.0f;
                            stage = decay;
                        }
                    }
                    else if (stage == decay)
                    {
                        e = (sustainLevel - 0.02f) * (1.0f - decayMul) + decayMul * e;

                        if (sustainLevel >= e)
                            stage = sustain;
                    }
                    else if (stage == sustain)
                    {
                        e = sustainLevel;
                    }
                    break;

                case 1:
                    countdown = tailLength;
                    stage = release;
                    break;

                case 0:
                    e = fast ? fastMul * e + fastAdd : releaseMul * e + releaseAdd;

                    if (e < 1.0e-4f)
                    {
                        e = 0.0f;
                        countdown = juce::jmax (0, countdown - 1);
                        stage = countdown > 0 ? tail : idle;
                    }
                    break;

                default:
                    break;
            }

            out[i] = e * outputLevel;
        }

        // An envelope of amount 0 (a pitch envelope switched off) is silence whatever its stage.
        if (outputLevel == 0.0f)
            adsrOut->buffer.clear();

        filledWithLevel = false;
    }

    storeState (e, stage, countdown, fast);
}

#if defined(__GNUC__)
__attribute__ ((noinline))
#endif
void ADSR::runHeldBlock (int n, float e, int stage) noexcept
{
    const auto [sustainLevel, outputLevel] = readCurveParams();
    HeldRun held;

    // Samples past a short block stay 0.
    if (n < Node::maxBlockSize)
        adsrOut->buffer.clear();

    held.e = e;
    held.stage = stage;
    held.attackMul = attackMul;
    held.attackAdd = attackAdd;
    held.decayMul = decayMul;
    held.decayAdd = (sustainLevel - 0.02f) * (1.0f - decayMul);
    held.sustain = sustainLevel;
    held.level = outputLevel;
    held.out = adsrOut->buffer.getWritePointer (0);

    if (lanes != nullptr && lanes->gathering)
    {
        lanes->add (*this, held, n);
        return;
    }

    runHeld (held, n);
    finishHeldBlock (held);
}

void ADSR::storeState (float e, int stage, int countdown, bool fast) noexcept
{
    envelopeValue.store (e, std::memory_order_relaxed);
    stageValue.store (stage, std::memory_order_relaxed);
    tailCountdown.store (countdown, std::memory_order_relaxed);

    // The voice may have cleared or set the flag between blocks; only a note start changes it
    // here.
    if (! fast)
        fastRelease.store (false, std::memory_order_relaxed);
}

void ADSR::finishHeldBlock (const HeldRun& held) noexcept
{
    if (held.level == 0.0f)
        adsrOut->buffer.clear();

    // A held run changes neither the tail's countdown nor the fast-release flag.
    filledWithLevel = false;
    envelopeValue.store (held.e, std::memory_order_relaxed);
    stageValue.store (held.stage, std::memory_order_relaxed);
}

void ADSR::runHeld (HeldRun& held, int n) noexcept
{
    auto e = held.e;
    auto stage = held.stage;
    auto* out = held.out;
    const auto outputLevel = held.level;
    const auto sustainLevel = held.sustain;
    int i = 0;

    for (; i < n && stage == attack; ++i)
    {
        e = e * held.attackMul + held.attackAdd;

        if (e >= 1.0f)
        {
            e = 1.0f;
            stage = decay;
        }

        out[i] = e * outputLevel;
    }

    for (; i < n && stage == decay; ++i)
    {
        e = held.decayAdd + held.decayMul * e;

        if (sustainLevel >= e)
            stage = sustain;

        out[i] = e * outputLevel;
    }

    if (stage == sustain)
        for (; i < n; ++i)
        {
            e = sustainLevel;
            out[i] = e * outputLevel;
        }

    held.e = e;
    held.stage = stage;
}

#if defined(__SSE2__)
namespace
{
/** Four envelopes' held runs in the lanes of vectors (see ADSR::runHeldLanes). */
struct HeldVector
{
    __m128 e, attackMul, attackAdd, decayMul, decayAdd, sustain, level;
    __m128i stage;
    bool allDecaying = false; // every lane in the decay
};

/** One sample of every lane, each lane exactly runHeld's sample: the updates of the attack, the
    decay and the sustain are made in every lane and each lane's stage picks its own. */
inline __m128 advanceHeld (HeldVector& v) noexcept
{
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128i step = _mm_set1_epi32 (1);
    const __m128 inAttack = _mm_castsi128_ps (_mm_cmpeq_epi32 (v.stage, _mm_set1_epi32 (ADSR::attack)));
    const __m128 inDecay = _mm_castsi128_ps (_mm_cmpeq_epi32 (v.stage, _mm_set1_epi32 (ADSR::decay)));
    const __m128 inSustain = _mm_castsi128_ps (_mm_cmpeq_epi32 (v.stage, _mm_set1_epi32 (ADSR::sustain)));

    const __m128 rising = _mm_add_ps (_mm_mul_ps (v.e, v.attackMul), v.attackAdd);
    const __m128 risen = _mm_cmpge_ps (rising, one);
    const __m128 attacked = _mm_or_ps (_mm_and_ps (risen, one), _mm_andnot_ps (risen, rising));

    const __m128 falling = _mm_add_ps (v.decayAdd, _mm_mul_ps (v.decayMul, v.e));
    const __m128 fallen = _mm_cmpge_ps (v.sustain, falling);

    v.e = _mm_or_ps (_mm_or_ps (_mm_and_ps (inAttack, attacked), _mm_and_ps (inDecay, falling)),
                     _mm_or_ps (_mm_and_ps (inSustain, v.sustain),
                                _mm_andnot_ps (_mm_or_ps (_mm_or_ps (inAttack, inDecay), inSustain), v.e)));

    // Attack to decay and decay to sustain are each one stage on.
    const __m128 moves = _mm_or_ps (_mm_and_ps (inAttack, risen), _mm_and_ps (inDecay, fallen));
    v.stage = _mm_add_epi32 (v.stage, _mm_and_si128 (_mm_castps_si128 (moves), step));
    v.allDecaying = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (v.stage, _mm_set1_epi32 (ADSR::decay)))) == 0xf;
    return _mm_mul_ps (v.e, v.level);
}

/** The same sample while every lane decays (what advanceHeld then gives): only the decay's
    update, until a lane reaches its sustain. */
inline __m128 advanceHeldDecay (HeldVector& v) noexcept
{
    const __m128 falling = _mm_add_ps (v.decayAdd, _mm_mul_ps (v.decayMul, v.e));
    const __m128 fallen = _mm_cmpge_ps (v.sustain, falling);
    v.e = falling;

    if (_mm_movemask_ps (fallen) != 0)
    {
        v.stage = _mm_add_epi32 (v.stage, _mm_and_si128 (_mm_castps_si128 (fallen), _mm_set1_epi32 (1)));
        v.allDecaying = false;
    }

    return _mm_mul_ps (v.e, v.level);
}

inline __m128 nextHeld (HeldVector& v) noexcept
{
    return v.allDecaying ? advanceHeldDecay (v) : advanceHeld (v);
}

/** numVectors vectors of four lanes side by side (independent recurrences that the processor
    overlaps). Lane j follows runs[j]; lanes past count repeat runs[0] and are not stored. */
template <int numVectors, typename Run>
void runHeldVectors (Run* runs, int count, int n) noexcept
{
    constexpr int width = 4 * numVectors;
    constexpr std::size_t size = (std::size_t) width;
    alignas (16) float e[size], attackMul[size], attackAdd[size], decayMul[size], decayAdd[size], sustainLevel[size], level[size];
    alignas (16) std::int32_t stages[size];

    for (int j = 0; j < width; ++j)
    {
        const auto& run = runs[j < count ? j : 0];
        e[j] = run.e;
        stages[j] = run.stage;
        attackMul[j] = run.attackMul;
        attackAdd[j] = run.attackAdd;
        decayMul[j] = run.decayMul;
        decayAdd[j] = run.decayAdd;
        sustainLevel[j] = run.sustain;
        level[j] = run.level;
    }

    HeldVector v[(std::size_t) numVectors];

    for (int k = 0; k < numVectors; ++k)
    {
        const auto at = (std::ptrdiff_t) (4 * k);
        v[k] = { _mm_load_ps (e + at), _mm_load_ps (attackMul + at), _mm_load_ps (attackAdd + at),
                 _mm_load_ps (decayMul + at), _mm_load_ps (decayAdd + at), _mm_load_ps (sustainLevel + at),
                 _mm_load_ps (level + at), _mm_load_si128 (reinterpret_cast<const __m128i*> (stages + at)), false };
        v[k].allDecaying = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (v[k].stage, _mm_set1_epi32 (ADSR::decay)))) == 0xf;
    }

    int i = 0;

    // Four samples of four lanes at a time, turned into four samples of each lane.
    for (; i + 4 <= n; i += 4)
    {
        __m128 r[(std::size_t) numVectors][4];

        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < numVectors; ++k)
                r[k][s] = nextHeld (v[k]);

        for (int k = 0; k < numVectors; ++k)
        {
            _MM_TRANSPOSE4_PS (r[k][0], r[k][1], r[k][2], r[k][3]);

            for (int j = 4 * k; j < juce::jmin (count, 4 * k + 4); ++j)
                _mm_storeu_ps (runs[j].out + i, r[k][j - 4 * k]);
        }
    }

    for (; i < n; ++i)
        for (int k = 0; k < numVectors; ++k)
        {
            alignas (16) float row[4];
            _mm_store_ps (row, nextHeld (v[k]));

            for (int j = 4 * k; j < juce::jmin (count, 4 * k + 4); ++j)
                runs[j].out[i] = row[j - 4 * k];
        }

    for (int k = 0; k < numVectors; ++k)
    {
        const auto at = (std::ptrdiff_t) (4 * k);
        _mm_store_ps (e + at, v[k].e);
        _mm_store_si128 (reinterpret_cast<__m128i*> (stages + at), v[k].stage);
    }

    for (int j = 0; j < count; ++j)
    {
        runs[j].e = e[j];
        runs[j].stage = stages[j];
    }
}
} // namespace
#endif

#if ORVELLE_ADSR_HAS_AVX_PATH
namespace
{
// Known when the library loads, so that the audio thread only reads it.
const bool cpuHasAvx = brcdsp::processorHasAvx();

/** Eight envelopes' held runs in the lanes of an AVX vector; the stage is held as a float (1, 2
    or 3), which the vector compares and steps without integer lanes. */
struct HeldVectorAvx
{
    __m256 e, attackMul, attackAdd, decayMul, decayAdd, sustain, level, stage;
    int mode; // heldMixed, heldAllAttack or heldAllDecay
};

constexpr int heldMixed = 0, heldAllAttack = 1, heldAllDecay = 2;

__attribute__ ((target ("avx"))) inline int heldModeOf (__m256 stage) noexcept
{
    if (_mm256_movemask_ps (_mm256_cmp_ps (stage, _mm256_set1_ps ((float) ADSR::decay), _CMP_EQ_OQ)) == 0xff)
        return heldAllDecay;

    if (_mm256_movemask_ps (_mm256_cmp_ps (stage, _mm256_set1_ps ((float) ADSR::attack), _CMP_EQ_OQ)) == 0xff)
        return heldAllAttack;

    return heldMixed;
}

/** One sample of every lane, each lane exactly runHeld's sample (see advanceHeld). */
__attribute__ ((target ("avx"))) inline __m256 advanceHeldAvx (HeldVectorAvx& v) noexcept
{
    const __m256 one = _mm256_set1_ps (1.0f);

    if (v.mode == heldAllDecay)
    {
        const __m256 falling = _mm256_add_ps (v.decayAdd, _mm256_mul_ps (v.decayMul, v.e));
        const __m256 fallen = _mm256_cmp_ps (v.sustain, falling, _CMP_GE_OS);
        v.e = falling;

        if (_mm256_movemask_ps (fallen) != 0)
        {
            v.stage = _mm256_add_ps (v.stage, _mm256_and_ps (fallen, one));
            v.mode = heldMixed;
        }

        return _mm256_mul_ps (v.e, v.level);
    }

    if (v.mode == heldAllAttack)
    {
        const __m256 rising = _mm256_add_ps (_mm256_mul_ps (v.e, v.attackMul), v.attackAdd);
        const __m256 risen = _mm256_cmp_ps (rising, one, _CMP_GE_OS);

        if (_mm256_movemask_ps (risen) == 0)
            v.e = rising;
        else
        {
            v.e = _mm256_or_ps (_mm256_and_ps (risen, one), _mm256_andnot_ps (risen, rising));
            v.stage = _mm256_add_ps (v.stage, _mm256_and_ps (risen, one));
            v.mode = heldModeOf (v.stage);
        }

        return _mm256_mul_ps (v.e, v.level);
    }

    const __m256 inAttack = _mm256_cmp_ps (v.stage, _mm256_set1_ps ((float) ADSR::attack), _CMP_EQ_OQ);
    const __m256 inDecay = _mm256_cmp_ps (v.stage, _mm256_set1_ps ((float) ADSR::decay), _CMP_EQ_OQ);
    const __m256 inSustain = _mm256_cmp_ps (v.stage, _mm256_set1_ps ((float) ADSR::sustain), _CMP_EQ_OQ);

    const __m256 rising = _mm256_add_ps (_mm256_mul_ps (v.e, v.attackMul), v.attackAdd);
    const __m256 risen = _mm256_cmp_ps (rising, one, _CMP_GE_OS);
    const __m256 attacked = _mm256_or_ps (_mm256_and_ps (risen, one), _mm256_andnot_ps (risen, rising));

    const __m256 falling = _mm256_add_ps (v.decayAdd, _mm256_mul_ps (v.decayMul, v.e));
    const __m256 fallen = _mm256_cmp_ps (v.sustain, falling, _CMP_GE_OS);

    // Masks and ors, not blends: the stage masks are exclusive, and the compiler keeps these in
    // the vector.
    const __m256 inAny = _mm256_or_ps (_mm256_or_ps (inAttack, inDecay), inSustain);
    v.e = _mm256_or_ps (_mm256_or_ps (_mm256_and_ps (inAttack, attacked), _mm256_and_ps (inDecay, falling)),
                        _mm256_or_ps (_mm256_and_ps (inSustain, v.sustain), _mm256_andnot_ps (inAny, v.e)));

    // Attack to decay and decay to sustain are each one stage on.
    const __m256 moves = _mm256_or_ps (_mm256_and_ps (inAttack, risen), _mm256_and_ps (inDecay, fallen));
    v.stage = _mm256_add_ps (v.stage, _mm256_and_ps (moves, one));
    v.mode = heldModeOf (v.stage);
    return _mm256_mul_ps (v.e, v.level);
}

/** Eight rows (sample s of eight lanes) turned into eight columns (eight samples of lane j). */
__attribute__ ((target ("avx"))) inline void transposeEight (__m256* r) noexcept
{
    __m256 t[8], u[8];

    for (int k = 0; k < 8; k += 2)
    {
        t[k] = _mm256_unpacklo_ps (r[k], r[k + 1]);
        t[k + 1] = _mm256_unpackhi_ps (r[k], r[k + 1]);
    }

    for (int k = 0; k < 8; k += 4)
    {
        u[k] = _mm256_shuffle_ps (t[k], t[k + 2], 0x44);
        u[k + 1] = _mm256_shuffle_ps (t[k], t[k + 2], 0xee);
        u[k + 2] = _mm256_shuffle_ps (t[k + 1], t[k + 3], 0x44);
        u[k + 3] = _mm256_shuffle_ps (t[k + 1], t[k + 3], 0xee);
    }

    for (int k = 0; k < 4; ++k)
    {
        r[k] = _mm256_permute2f128_ps (u[k], u[k + 4], 0x20);
        r[k + 4] = _mm256_permute2f128_ps (u[k], u[k + 4], 0x31);
    }
}

/** numVectors vectors of eight lanes side by side. Lane j follows runs[j]; lanes past count
    repeat runs[0] and are not stored. */
template <int numVectors, typename Run>
__attribute__ ((target ("avx"))) void runHeldVectorsAvx (Run* runs, int count, int n) noexcept
{
    constexpr int width = 8 * numVectors;
    constexpr std::size_t size = (std::size_t) width;
    alignas (32) float e[size], attackMul[size], attackAdd[size], decayMul[size], decayAdd[size], sustainLevel[size], level[size], stages[size];

    for (int j = 0; j < width; ++j)
    {
        const auto& run = runs[j < count ? j : 0];
        e[j] = run.e;
        stages[j] = (float) run.stage;
        attackMul[j] = run.attackMul;
        attackAdd[j] = run.attackAdd;
        decayMul[j] = run.decayMul;
        decayAdd[j] = run.decayAdd;
        sustainLevel[j] = run.sustain;
        level[j] = run.level;
    }

    HeldVectorAvx v[(std::size_t) numVectors];

    for (int k = 0; k < numVectors; ++k)
    {
        const auto at = (std::ptrdiff_t) (8 * k);
        v[k] = { _mm256_load_ps (e + at), _mm256_load_ps (attackMul + at), _mm256_load_ps (attackAdd + at),
                 _mm256_load_ps (decayMul + at), _mm256_load_ps (decayAdd + at), _mm256_load_ps (sustainLevel + at),
                 _mm256_load_ps (level + at), _mm256_load_ps (stages + at), heldMixed };
        v[k].mode = heldModeOf (v[k].stage);
    }

    int i = 0;

    // Eight samples of eight lanes at a time, turned into eight samples of each lane.
    for (; i + 8 <= n; i += 8)
    {
        __m256 r[(std::size_t) numVectors][8];

        for (int s = 0; s < 8; ++s)
            for (int k = 0; k < numVectors; ++k)
                r[k][s] = advanceHeldAvx (v[k]);

        for (int k = 0; k < numVectors; ++k)
        {
            transposeEight (r[k]);

            for (int j = 8 * k; j < juce::jmin (count, 8 * k + 8); ++j)
                _mm256_storeu_ps (runs[j].out + i, r[k][j - 8 * k]);
        }
    }

    for (; i < n; ++i)
        for (int k = 0; k < numVectors; ++k)
        {
            alignas (32) float row[8];
            _mm256_store_ps (row, advanceHeldAvx (v[k]));

            for (int j = 8 * k; j < juce::jmin (count, 8 * k + 8); ++j)
                runs[j].out[i] = row[j - 8 * k];
        }

    for (int k = 0; k < numVectors; ++k)
    {
        const auto at = (std::ptrdiff_t) (8 * k);
        _mm256_store_ps (e + at, v[k].e);
        _mm256_store_ps (stages + at, v[k].stage);
    }

    for (int j = 0; j < count; ++j)
    {
        runs[j].e = e[j];
        runs[j].stage = (int) stages[j];
    }
}
} // namespace
#endif

void ADSR::runHeldLanes (HeldRun* runs, int count, int n) noexcept
{
    // A lone run (the one distinct run of a chord) costs less in scalar steps than a vector of
    // eight lanes, seven of them idle.
    if (count == 1)
    {
        runHeld (runs[0], n);
        return;
    }

#if ORVELLE_ADSR_HAS_AVX_PATH
    // Up to four vectors of eight lanes side by side: their recurrences overlap.
    if (cpuHasAvx)
    {
        for (int k = 0; k < count;)
        {
            const int left = count - k;

            if (left > 24)
                runHeldVectorsAvx<4> (runs + k, juce::jmin (32, left), n);
            else if (left > 16)
                runHeldVectorsAvx<3> (runs + k, left, n);
            else if (left > 8)
                runHeldVectorsAvx<2> (runs + k, left, n);
            else
                runHeldVectorsAvx<1> (runs + k, left, n);

            k += juce::jmin (32, left);
        }

        return;
    }
#endif

#if defined(__SSE2__)
    // Two vectors of four lanes where there are more than four runs: their recurrences overlap.
    for (int k = 0; k < count; k += 2 * heldLanes)
    {
        const int left = juce::jmin (2 * heldLanes, count - k);

        if (left > heldLanes)
            runHeldVectors<2> (runs + k, left, n);
        else
            runHeldVectors<1> (runs + k, left, n);
    }
#else
    for (int j = 0; j < count; ++j)
        runHeld (runs[j], n);
#endif
}

void ADSR::processInactive (int, juce::AudioBuffer<float>&)
{
    envelopeValue.store (0.0f, std::memory_order_relaxed);
    adsrOut->buffer.clear();
}

float ADSR::meterValue (int index)
{
    if (index == 0)
        return (float) getStage();

    if (index == 1)
        return getEnvelopeValue();

    return 0.0f;
}
} // namespace brc
