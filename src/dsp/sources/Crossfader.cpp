/*
 * Mixes two stereo pairs by giving each of four channels one factor per block: crossfade weight
 * times gain times balance. Parameters and modulation set the smoothers' targets, the smoothers
 * advance one step, and the resulting factors scale both the audio and the meter readings. The
 * pairs are not added together here. Prepare must run before the first block, because it sets the
 * ramp lengths and arms the jump to the first gain and balance targets.
 */
#include "dsp/sources/Crossfader.h"

#include "dsp/SameBits.h"

namespace brc
{
namespace
{
constexpr float halfPi = 1.5707964f;
// Lifts the balance law to unity at the centre: cos (pi/4) is 0.7071, and 0.7071 * 1.4142 = 1.
constexpr float sqrtTwo = 1.4142135f;

// The level the gains' value text shows as "-inf dB" (the bottom of their -60..+3 travel).
constexpr float silentAtOrBelowDb = -60.0f;

/** The gain (linear) of a channel: its dB parameter moved on the normalised scale by the
    modulation, converted back through the parameter's range. At the bottom of the travel,
    where the knob reads "-inf dB", the channel is silent, not 60 dB down. */
float modulatedGain (const ModuleParam<FloatParam>& gainParam, const Input& modulation, Crossfader::GainMemo& memo) noexcept
{
    // The gain is a function of the plain value and the modulation alone (the range is fixed):
    // while both keep their bits, so does the gain, and the skewed range is not asked again. The
    // normalised value is taken from the plain value read here, as the parameter's own
    // getValue takes it from its stored one.
    const auto plain = gainParam.get();
    const auto modulationValue = firstSample (modulation);

    if (memo.known && brcdsp::sameBits (plain, memo.plain) && brcdsp::sameBits (modulationValue, memo.modulation))
        return memo.gain;

    const auto* param = gainParam.getParam();
    // Without a bound parameter object there is no range to convert through, so the handle's own
    // normalised value stands in.
    const auto normalised = param != nullptr ? param->convertTo0to1 (plain) : gainParam.getNormalised();
    // The sum can leave the scale: 0.9 with a modulation of 0.3 gives 1.2, held at 1.
    const auto x = juce::jlimit (0.0f, 1.0f, normalised + modulationValue);
    // Stored before the position test, so that the next block with the same inputs leaves at the
    // first test even when the position did not move.
    memo.plain = plain;
    memo.modulation = modulationValue;

    // Different inputs can meet at one position, for instance two modulations both clamped to 1;
    // the gain then still holds.
    if (memo.known && brcdsp::sameBits (x, memo.position))
        return memo.gain;

    const auto dB = gainParam.fromNormalised (x);
    // Converted as it stands, -60 dB would leave a gain of 0.001, a faint but audible leak.
    memo.gain = dB <= silentAtOrBelowDb ? 0.0f : decibelsToGain (dB, -100.0f);
    memo.position = x;
    memo.known = true;
    return memo.gain;
}
} // namespace

Crossfader::Crossfader (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    level.resolve (info, context, "level");
    chAGain.resolve (info, context, "chAGain");
    chBGain.resolve (info, context, "chBGain");
    chABal.resolve (info, context, "chABal");
    chBBal.resolve (info, context, "chBBal");

    for (auto& meter : meters)
        meter.store (0.0f);

    declareActivity (ActivityRule::base);
    initialise();
}

void Crossfader::createPorts()
{
    // Ports 0 to 3 are A left, A right, B left, B right; the factors and meters in processBlock
    // rely on this order.
    for (int k = 0; k < 4; ++k)
        channelInputs[(size_t) k] = addInput ("in" + juce::String (k));

    levelModIn = addInput ("levelModIn");
    chAGainModIn = addInput ("chAGainModIn");
    chBGainModIn = addInput ("chBGainModIn");
    chABalModIn = addInput ("chABalModIn");
    chBBalModIn = addInput ("chBBalModIn");

    for (int k = 0; k < 4; ++k)
        channelOutputs[(size_t) k] = addOutput ("out" + juce::String (k));
}

void Crossfader::prepare (double newSampleRate, int newBlockSize)
{
    // Comes first because the step counts below are made from the rate and block size it stores.
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();

    // These smoothers advance once per block, so their times are counted in blocks. At 48000 Hz
    // and 512 samples there are 93.75 blocks per second, giving 4 steps for the weights and 9 for
    // gains and balances. The lower bound of 1 avoids a division by zero.
    const double blocksPerSecond = sampleRate / (double) juce::jmax (1, blockSize);
    const auto weightSteps = (int) std::floor (0.05 * blocksPerSecond);
    const auto rampSteps = (int) std::floor (0.1 * blocksPerSecond);
    weightA.setStepCount (weightSteps);
    weightB.setStepCount (weightSteps);

    for (auto* smoother : { &balanceA, &balanceB, &gainA, &gainB })
        smoother->setStepCount (rampSteps);

    const auto peakSteps = (int) std::floor (sampleRate * 0.0078125);
    const auto rmsSteps = (int) std::floor (sampleRate * 0.001);

    for (size_t m = 0; m < meterSmoothers.size(); ++m)
        meterSmoothers[m].setStepCount (m < 4 ? peakSteps : rmsSteps);

    // Only a flag, as the targets depend on modulation inputs that are first read in the next
    // block.
    takeFirstTargets = true;
}

// The gain memos may outlive a reset, since a gain depends on nothing but its parameter and
// modulation.
void Crossfader::reset()
{
    for (auto& smoother : meterSmoothers)
        smoother.setCurrentAndTarget (0.0f);

    setWeightTargets();
}

std::pair<float, float> Crossfader::weightsForPosition (float p) noexcept
{
    // The squares of the two weights add up to 1: at 0.5 both are 0.7071, at 0.25 A is 0.383 and B
    // 0.924.
    return { std::sin (p * halfPi), std::sin ((1.0f - p) * halfPi) };
}

std::pair<float, float> Crossfader::balanceFactors (float balance) noexcept
{
    // At a balance of 0 the left factor is 1.414 (+3 dB) and the right one 0.
    return { std::cos (balance * halfPi) * sqrtTwo, std::sin (balance * halfPi) * sqrtTwo };
}

void Crossfader::setWeightTargets() noexcept
{
    const auto [a, b] = weightsForPosition (position);
    weightA.setTarget (a);
    weightB.setTarget (b);
}

void Crossfader::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);
    // Has to precede every read of an input below, modulation included.
    sumInputs (n);

    const auto p = juce::jlimit (0.0f, 1.0f, level.get() + firstSample (*levelModIn));

    // A resting position leaves the weight targets alone; reset has already set those for the
    // stored position.
    if (p != position)
    {
        position = p;
        setWeightTargets();
    }

    const auto wA = weightA.getNextValue();
    const auto wB = weightB.getNextValue();

    gainA.setTarget (modulatedGain (chAGain, *chAGainModIn, memoA));
    gainB.setTarget (modulatedGain (chBGain, *chBGainModIn, memoB));
    balanceA.setTarget (juce::jlimit (0.0f, 1.0f, chABal.get() + firstSample (*chABalModIn)));
    balanceB.setTarget (juce::jlimit (0.0f, 1.0f, chBBal.get() + firstSample (*chBBalModIn)));

    // Sits between setting the targets and taking the next values, so the first block after
    // prepare starts at its real gains instead of ramping towards them.
    if (takeFirstTargets)
    {
        for (auto* smoother : { &balanceA, &balanceB, &gainA, &gainB })
            smoother->snapToTarget();

        takeFirstTargets = false;
    }

    const auto bA = balanceA.getNextValue();
    const auto bB = balanceB.getNextValue();
    const auto gA = gainA.getNextValue();
    const auto gB = gainB.getNextValue();

    const auto [leftA, rightA] = balanceFactors (bA);
    const auto [leftB, rightB] = balanceFactors (bB);
    // Constant over the block. With the position at 0.5, unit gains and centred balances, all four
    // are 0.7071.
    const std::array<float, 4> k { wA * gA * leftA, wA * gA * rightA, wB * gB * leftB, wB * gB * rightB };

    for (size_t c = 0; c < 4; ++c)
        juce::FloatVectorOperations::multiply (channelOutputs[c]->buffer.getWritePointer (0),
                                               channelInputs[c]->buffer.getReadPointer (0), k[c], n);

    for (size_t c = 0; c < 4; ++c)
    {
        float peak = 0.0f;
        const float rms = portRmsAndPeak (channelInputs[c]->buffer, peak);
        // Relaxed order is enough, as a meter value stands alone and announces no other data.
        meters[c].store (peak * k[c], std::memory_order_relaxed);
        meters[c + 4].store (rms * k[c], std::memory_order_relaxed);
    }

    for (size_t m = 0; m < meters.size(); ++m)
        applyMeterBallistics (meters[m], meterSmoothers[m]);
}

// The weight, gain and balance smoothers do not advance here, so they resume from where the last
// processed block left them.
void Crossfader::processInactive (int, juce::AudioBuffer<float>&)
{
    for (size_t m = 0; m < meters.size(); ++m)
        applyInactiveMeterBallistics (meters[m], meterSmoothers[m]);

    for (auto* out : channelOutputs)
        out->buffer.clear();
}

float Crossfader::meterValue (int index)
{
    // A negative index or one past the last meter reads as 0.
    if (juce::isPositiveAndBelow (index, (int) meters.size()))
        return meters[(size_t) index].load (std::memory_order_relaxed);

    return 0.0f;
}

// Only the four peak meters have names; any other name gives null.
float* Crossfader::valuePointer (const juce::String& name)
{
    if (name == "rmsOut0A")
        return meterAddress (meters[0]);

    if (name == "rmsOut0B")
        return meterAddress (meters[1]);

    if (name == "rmsOut1A")
        return meterAddress (meters[2]);

    if (name == "rmsOut1B")
        return meterAddress (meters[3]);

    return nullptr;
}
} // namespace brc
