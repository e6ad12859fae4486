#pragma once

#include "dsp/effects/ButterworthFilter.h"
#include "dsp/sources/ModuleConventions.h"
#include "dsp/sources/NoiseRecordingPlayer.h"

#include <array>

namespace brc
{
/**
    The "Noise" insert effect: adds a looped noise recording to the slot's stereo signal.

    Per block the recording of "noise_type" is read (NoiseRecordingPlayer), scaled by the amount
    ("amount" + amountModIn[0], ramped over half a second of blocks), balanced (left 1 -
    "balance", right "balance"), band-limited by a high-pass at "low" and a low-pass at "high"
    (second-order Butterworth, cutoffs ramped over 10 ms of blocks), gated by a 5 ms follower of
    the voice envelopes cabled to "noiseADSRIn" (the largest first sample of their outputs, so
    the noise sounds while voices sound), and crossfaded with the input along a fixed mix curve
    ("drywet" + drywetModIn[0], ramped like the amount; 0 passes the input, 0.5 gives both
    0.999). "balanceModIn", "lowModIn" and "highModIn" exist but are not read.

    "on" is the enable parameter; the inactive step clears "out0" and "out1".

    The recordings are decoded once and shared by every Noise module (NoiseRecordings).

    Threads: constructed on the message thread (decodes the recordings on first use); prepare
    allocates; reset and processing run on the audio thread without allocation, locks or
    logging.
*/
class Noise final : public AudioModule
{
public:
    Noise (const ModuleInfo& record, const ModuleContext& context);

    /** Inputs "in0", "in1", "noiseADSRIn", "amountModIn", "balanceModIn", "lowModIn",
        "highModIn", "drywetModIn"; outputs "out0", "out1". */
    void createPorts() override;

    /** Stores rate and block size, resets, then sets the ramps (amount and mix: half a second of
        blocks; cutoffs: 10 ms of blocks), the filters' and the player's rate, the noise buffer
        and the 5 ms envelope follower. Allocates. */
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Clears the noise buffer and snaps the cutoff, amount and mix ramps to the parameters;
        filter histories, the follower and the read position stay. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;

    /** Clears "out0" and "out1". */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** Clearing whole outputs only: a repeat changes nothing. */
    bool inactiveStepIsRepeatable() const noexcept override { return true; }

    NoiseRecordingPlayer& getPlayer() noexcept { return player; }

    /** The decoded recordings (shared by every noise module of the process, about 18 MB) are
        held on demand: a module in no slot holds none, and the last one to let go frees them.
        Without them the noise is silent. */
    bool hasOnDemandMemory() const noexcept override { return true; }
    bool hasWorkingMemory() const noexcept override { return player.getRecordings() != nullptr; }
    void stageWorkingMemory() override;
    void setWorkingMemory (bool allocated) override;

    /** The envelope follower's current value (0 to 1 with voice envelopes). */
    float getEnvelope() const noexcept { return envelope; }

    /** The low cut (high-pass, from "low") or the high cut (low-pass, from "high") of a channel. */
    const brcdsp::ButterworthFilter& getCut (bool highCut, int channel) const noexcept
    {
        return highCut ? (channel == 0 ? lowPassLeft : lowPassRight) : (channel == 0 ? highPassLeft : highPassRight);
    }

private:
    ModuleParam<FloatParam> amount;
    ModuleParam<ChoiceParam> noiseType;
    ModuleParam<FloatParam> balance, low, high;
    ModuleParam<BoolParam> on;
    ModuleParam<FloatParam> drywet;

    Input* in0 = nullptr;
    Input* in1 = nullptr;
    Input* envelopeIn = nullptr;
    Input* amountModIn = nullptr;
    Input* drywetModIn = nullptr;
    Output* out0 = nullptr;
    Output* out1 = nullptr;

    float envelope = 0.0f;
    float envelopeCoefficient = 0.99f;
    juce::AudioBuffer<float> noiseBuffer { 2, 64 };
    std::array<float, 64> envelopeCurve {};
    NoiseRecordingPlayer player;
    std::shared_ptr<const NoiseRecordings> staged;

    // High-pass left and right ("low"), low-pass left and right ("high").
    brcdsp::ButterworthFilter highPassLeft { brcdsp::butterworthHighPass }, highPassRight { brcdsp::butterworthHighPass };
    brcdsp::ButterworthFilter lowPassLeft { brcdsp::butterworthLowPass }, lowPassRight { brcdsp::butterworthLowPass };

    brcdsp::LinearSmoother amountSmoother, drywetSmoother;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Noise)
};
} // namespace brc
