#include "dsp/sources/Adsr.h"

#include <cmath>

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
        int i = 0;

        // A gate held through the whole block (the attack or decay of a held note): the held
        // case of the loop below, without reading the gate sample by sample.
        if (steadyCode == 2)
        {
            for (; i < n && stage == attack; ++i)
            {
                e = e * attackMul + attackAdd;

                if (e >= 1.0f)
                {
                    e = 1.0f;
                    stage = decay;
                }

                out[i] = e * outputLevel;
            }

            for (; i < n && stage == decay; ++i)
            {
                e = (sustainLevel - 0.02f) * (1.0f - decayMul) + decayMul * e;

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
        }

        for (; i < n; ++i)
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

    envelopeValue.store (e, std::memory_order_relaxed);
    stageValue.store (stage, std::memory_order_relaxed);
    tailCountdown.store (countdown, std::memory_order_relaxed);

    // The voice may have cleared or set the flag between blocks; only a note start changes it
    // here.
    if (! fast)
        fastRelease.store (false, std::memory_order_relaxed);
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
