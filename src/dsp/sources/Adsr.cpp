#include "dsp/sources/Adsr.h"

#include <cmath>
#include <cstdint>
#include <typeinfo>

#if defined(__SSE2__)
 #include <emmintrin.h>
 #include <xmmintrin.h>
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
    setReadsInputsInPlace (true);
    declareActivity (ActivityRule::base);
    initialise();
}

void ADSR::createPorts()
{
    triggerIn = addInput ("trigger_in");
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

void ADSR::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);
    HeldRun held;

    if (! startBlock (n, held))
        return;

    if (lanes != nullptr && lanes->gathering)
    {
        lanes->add (*this, held, n);
        return;
    }

    runHeld (held, n);
    finishHeldBlock (held);
}

void ADSR::HeldLanes::add (ADSR& owner, const HeldRun& run, int numSamples) noexcept
{
    if (numWaiting == capacity || (numWaiting > 0 && numSamples != waitingLength))
        runWaiting();

    waiting[(size_t) numWaiting] = run;
    owners[(size_t) numWaiting++] = &owner;
    waitingLength = numSamples;
}

void ADSR::HeldLanes::runWaiting() noexcept
{
    int k = 0;

    for (; k + heldLanes <= numWaiting; k += heldLanes)
        runHeldLanes (&waiting[(size_t) k], heldLanes, waitingLength);

    if (k < numWaiting)
        runHeldLanes (&waiting[(size_t) k], numWaiting - k, waitingLength);

    for (int j = 0; j < numWaiting; ++j)
        owners[(size_t) j]->finishHeldBlock (waiting[(size_t) j]);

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

bool ADSR::startBlock (int n, HeldRun& held) noexcept
{
    sumInputs (n);

    const auto attackTime = attackParam.get();
    const auto decayTime = decayParam.get();
    const auto sustainLevel = sustainParam.get();
    const auto releaseTime = releaseParam.get();
    const auto outputLevel = levelParam.get();
    juce::ignoreUnused (zeroResetParam.get(), adOnParam.get());

    updateCoefficients (attackTime, decayTime, sustainLevel, releaseTime);

    const auto& gateSamples = triggerIn->samples();
    const auto* gate = gateSamples.getReadPointer (0);

    auto e = envelopeValue.load (std::memory_order_relaxed);
    auto stage = stageValue.load (std::memory_order_relaxed);
    auto countdown = tailCountdown.load (std::memory_order_relaxed);
    auto fast = fastRelease.load (std::memory_order_relaxed);
    const auto tailLength = (int) (sampleRate * 3.0);

    // Most blocks hold one gate code throughout, and in most stages the envelope then either
    // stands still or sits at 0 counting its tail down: those blocks need no per-sample work.
    // The shortcuts give exactly what the loop below gives for the same block.
    const bool steadyGate = n > 0 && (gateSamples.hasBeenCleared() || holdsOneValue (gate, n));

    const int steadyCode = steadyGate ? gateCodeOf (gate[0]) : -2;
    const bool standsStill = steadyCode == -1 || (steadyCode == 2 && stage != attack && stage != decay);
    const float settledValue = fast ? fastMul * 0.0f + fastAdd : releaseMul * 0.0f + releaseAdd;
    const bool restsAtZero = steadyCode == 0 && e == 0.0f && settledValue < 1.0e-4f;

    if (standsStill || restsAtZero)
    {
        if (steadyCode == 2 && stage == sustain)
            e = sustainLevel;

        if (restsAtZero)
        {
            e = 0.0f;
            countdown = juce::jmax (0, countdown - n);
            stage = countdown > 0 ? tail : idle;
        }

        // Silence keeps the cleared mark, so that the inputs this envelope feeds skip it. A
        // full block of the level the output already holds is not written again.
        const float level = e * outputLevel;
        const bool holdsLevel = filledWithLevel && n == Node::maxBlockSize && level == filledLevel
                                && ! adsrOut->buffer.hasBeenCleared();

        if (! holdsLevel)
        {
            if (level == 0.0f || n < Node::maxBlockSize)
                adsrOut->buffer.clear();

            if (level != 0.0f)
                juce::FloatVectorOperations::fill (adsrOut->buffer.getWritePointer (0), level, n);

            filledWithLevel = level != 0.0f && n == Node::maxBlockSize;
            filledLevel = level;
        }
    }
    else
    {
        // Samples past a short block stay 0.
        if (n < Node::maxBlockSize)
            adsrOut->buffer.clear();

        auto* out = adsrOut->buffer.getWritePointer (0);

        // A gate held through the whole block (the attack or decay of a held note): the held
        // case of the loop below, without reading the gate sample by sample, run by the caller
        // (runHeld, or runHeldLanes for several envelopes side by side).
        if (steadyCode == 2)
        {
            held.e = e;
            held.stage = stage;
            held.attackMul = attackMul;
            held.attackAdd = attackAdd;
            held.decayMul = decayMul;
            held.decayAdd = (sustainLevel - 0.02f) * (1.0f - decayMul);
            held.sustain = sustainLevel;
            held.level = outputLevel;
            held.out = out;
            return true;
        }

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
    return false;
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

    filledWithLevel = false;
    storeState (held.e, held.stage, tailCountdown.load (std::memory_order_relaxed), fastRelease.load (std::memory_order_relaxed));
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

void ADSR::runHeldLanes (HeldRun* runs, int count, int n) noexcept
{
#if defined(__SSE2__)
    // Lane j follows runs[j] with the very operations of runHeld (each stage's update is made
    // in every lane and the lane's stage picks one), so every lane's samples are runHeld's.
    // Lanes past count hold stage idle: nothing moves in them and nothing is stored.
    alignas (16) float e[heldLanes] {}, attackMul[heldLanes] {}, attackAdd[heldLanes] {}, decayMul[heldLanes] {},
        decayAdd[heldLanes] {}, sustainLevel[heldLanes] {}, level[heldLanes] {};
    alignas (16) std::int32_t stages[heldLanes] {};

    for (int j = 0; j < count; ++j)
    {
        const auto& run = runs[j];
        e[j] = run.e;
        stages[j] = run.stage;
        attackMul[j] = run.attackMul;
        attackAdd[j] = run.attackAdd;
        decayMul[j] = run.decayMul;
        decayAdd[j] = run.decayAdd;
        sustainLevel[j] = run.sustain;
        level[j] = run.level;
    }

    __m128 ve = _mm_load_ps (e);
    __m128i vstage = _mm_load_si128 (reinterpret_cast<const __m128i*> (stages));
    const __m128 vAttackMul = _mm_load_ps (attackMul), vAttackAdd = _mm_load_ps (attackAdd);
    const __m128 vDecayMul = _mm_load_ps (decayMul), vDecayAdd = _mm_load_ps (decayAdd);
    const __m128 vSustain = _mm_load_ps (sustainLevel), vLevel = _mm_load_ps (level);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128i attackCode = _mm_set1_epi32 (attack), decayCode = _mm_set1_epi32 (decay),
                  sustainCode = _mm_set1_epi32 (sustain), step = _mm_set1_epi32 (1);

    // Four samples of the four lanes at a time, turned into four samples of each lane.
    alignas (16) float rows[4][heldLanes];
    int i = 0;

    const auto advance = [&]() noexcept
    {
        const __m128 inAttack = _mm_castsi128_ps (_mm_cmpeq_epi32 (vstage, attackCode));
        const __m128 inDecay = _mm_castsi128_ps (_mm_cmpeq_epi32 (vstage, decayCode));
        const __m128 inSustain = _mm_castsi128_ps (_mm_cmpeq_epi32 (vstage, sustainCode));

        const __m128 rising = _mm_add_ps (_mm_mul_ps (ve, vAttackMul), vAttackAdd);
        const __m128 risen = _mm_cmpge_ps (rising, one);
        const __m128 attacked = _mm_or_ps (_mm_and_ps (risen, one), _mm_andnot_ps (risen, rising));

        const __m128 falling = _mm_add_ps (vDecayAdd, _mm_mul_ps (vDecayMul, ve));
        const __m128 fallen = _mm_cmpge_ps (vSustain, falling);

        ve = _mm_or_ps (_mm_or_ps (_mm_and_ps (inAttack, attacked), _mm_and_ps (inDecay, falling)),
                        _mm_or_ps (_mm_and_ps (inSustain, vSustain),
                                   _mm_andnot_ps (_mm_or_ps (_mm_or_ps (inAttack, inDecay), inSustain), ve)));

        // Attack to decay and decay to sustain are each one stage on.
        const __m128 moves = _mm_or_ps (_mm_and_ps (inAttack, risen), _mm_and_ps (inDecay, fallen));
        vstage = _mm_add_epi32 (vstage, _mm_and_si128 (_mm_castps_si128 (moves), step));
        return _mm_mul_ps (ve, vLevel);
    };

    for (; i + 4 <= n; i += 4)
    {
        __m128 r0 = advance();
        __m128 r1 = advance();
        __m128 r2 = advance();
        __m128 r3 = advance();
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        const __m128 lanes[4] { r0, r1, r2, r3 };

        for (int j = 0; j < count; ++j)
            _mm_storeu_ps (runs[j].out + i, lanes[j]);
    }

    for (; i < n; ++i)
    {
        _mm_store_ps (rows[0], advance());

        for (int j = 0; j < count; ++j)
            runs[j].out[i] = rows[0][j];
    }

    _mm_store_ps (e, ve);
    _mm_store_si128 (reinterpret_cast<__m128i*> (stages), vstage);

    for (int j = 0; j < count; ++j)
    {
        runs[j].e = e[j];
        runs[j].stage = stages[j];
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
