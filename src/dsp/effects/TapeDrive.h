#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/effects/StereoCutFilters.h"
#include "dsp/effects/TapeHysteresis.h"
#include "dsp/effects/TapeStages.h"
#include "dsp/effects/TapeToneStack.h"
#include "dsp/sources/ModuleConventions.h"
#include "graph/AudioModule.h"

#include <array>

namespace brc
{
/**
    The tape machine behind the tape drive: input gain, hysteresis, chew, degrade, wow and
    flutter, output gain. Its settings are written by the module every block; the hysteresis
    takes drive 1 + 0.5 b and saturation 1.5 b from b = (1 - drive split) x drive.

    Threads: audio thread only; prepare allocates (the wow and flutter line), process does not.
*/
class TapeChain
{
public:
    void prepare (double sampleRate, int blockSize);

    /** The first two channels of buffer, n samples (at most the prepared block), in place. */
    void process (juce::AudioBuffer<float>& buffer, int n) noexcept;

    /** The user drive (0 .. 1) the hysteresis mapping reads. */
    float driveValue = 0.5f;

    brcdsp::TapeSetting inGain { "in_gain", 0.0f, 1.0f, 1.0f };
    brcdsp::TapeSetting outGain { "out_gain", 0.0f, 1.5f, 1.5f };
    brcdsp::TapeSetting chewDepth { "chew_d", 0.0f, 1.0f, 0.0f };
    brcdsp::TapeSetting chewFrequency { "chew_f", 0.0f, 1.0f, 0.0f };
    brcdsp::TapeSetting noiseDepth { "noise_d", 0.0f, 1.0f, 0.2f };
    brcdsp::TapeSetting noiseAmount { "noise_a", 0.0f, 1.0f, 0.0f };
    brcdsp::TapeSetting noiseVariance { "noise_v", 0.0f, 0.1f, 0.01f };
    brcdsp::TapeSetting flutterDepth { "flutt_d", 0.1f, 1.0f, 0.1f };
    brcdsp::TapeSetting flutterRate { "flutt_r", 0.0f, 1.0f, 0.2f };
    brcdsp::TapeSetting wowDepth { "wow_d", 0.1f, 1.0f, 0.1f };
    brcdsp::TapeSetting wowRate { "wow_r", 0.0f, 1.0f, 0.1f };

    brcdsp::TapeHysteresis hysteresis;
    brcdsp::TapeChew chew;
    brcdsp::TapeDegrade degrade;
    brcdsp::TapeWowFlutter wowFlutter;

    float getOutputGainInForce() const noexcept { return outGainInForce; }

private:
    static void applyGain (juce::AudioBuffer<float>& buffer, int n, float g, float& inForce) noexcept;

    float inGainInForce = 1.0f, outGainInForce = 1.0f;
};

/**
    The insert "TapeDrive": five controls mapped every block onto the tape chain, then a
    Butterworth low cut and high cut and the effects' dry/wet curve (no ramp: a new mix takes
    effect at the next block).

    With a = amount (plus its modulation): wow depth 0.1 + 0.5 a wobble and rate 0.5 a wobble;
    hiss h = a x hiss drives chew (depth 0.2 + 0.4 h, frequency 0.2 h), degrade (depth 0.05 h,
    amount 0.2 h, variance 0.05 h) and flutter (depth 0.1 + 0.2 h, rate 0.1 h); the drive
    (not scaled by the amount) sets the hysteresis drive 1 + 0.25 drive and saturation
    0.75 drive. Every modulation port adds its first sample to its control's normalised value.

    "Tone" (t = a x tone) sets the output tone stack behind the chain to bass 1 - t, middle 0.5,
    treble t. The stack sounds against its setting at t = 0, so the default tone leaves the
    sound as it is and raising it takes away lows and lifts highs (at t = 1 about -19 dB at
    20 Hz and +13 dB above 5 kHz). The input tone stack before the chain stands at bass 0.8,
    middle 1, treble 1, its own neutral settings, which nothing moves: it passes the signal.

    Threads: constructed on the message thread; prepare allocates; processing on the audio
    thread without allocation for sub-blocks up to the prepared size.
*/
class TapeDrive final : public AudioModule
{
public:
    TapeDrive (const ModuleInfo& record, const ModuleContext& context);
    ~TapeDrive() override;

    /** Inputs "in0", "in1", "amountModIn", "wobbleModIn", "driveModIn", "noiseModIn",
        "lowModIn", "highModIn", "drywetModIn"; outputs "out0", "out1". */
    void createPorts() override;

    void prepare (double newSampleRate, int newBlockSize) override;

    /** The cut-offs jump to their parameters. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;

    /** Clears "out0" and "out1"; the chain keeps its state. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** The inactive step clears the outputs over the sub-block and nothing else. */
    bool inactiveStepClearsSubBlock() const noexcept override { return true; }

    TapeChain& getChain() noexcept { return chain; }
    const brcdsp::TapeToneStack& getOutputToneStack() const noexcept { return outputTone; }

    brcdsp::TapeSetting inBass { "in_bass", 0.0f, 1.0f, 0.8f };
    brcdsp::TapeSetting inMedium { "in_medium", 0.0f, 1.0f, 1.0f };
    brcdsp::TapeSetting inTreble { "in_treble", 0.0f, 1.0f, 1.0f };
    brcdsp::TapeSetting outBass { "out_bass", 0.0f, 1.0f, 0.5f };
    brcdsp::TapeSetting outMedium { "out_medium", 0.0f, 1.0f, 0.5f };
    brcdsp::TapeSetting outTreble { "out_treble", 0.0f, 1.0f, 0.5f };

private:
    static float modulated (const ModuleParam<FloatParam>& param, const Input& port) noexcept;

    /** Writes "out_bass" and "out_treble" from the tone scaled by the amount a. */
    void setTone (float a) noexcept;

    ModuleParam<FloatParam> amount, wobble, drive, noise, tone, low, high;
    ModuleParam<BoolParam> on;
    ModuleParam<FloatParam> drywet;

    TapeChain chain;
    brcdsp::TapeToneStack inputTone { inBass, inMedium, inTreble, 0.8f, 1.0f, 1.0f };
    brcdsp::TapeToneStack outputTone { outBass, outMedium, outTreble, 1.0f, 0.5f, 0.0f };
    juce::AudioBuffer<float> work;
    brcdsp::StereoCutFilters cuts;

    Input* ins[2] {};
    Input* amountModIn = nullptr;
    Input* wobbleModIn = nullptr;
    Input* driveModIn = nullptr;
    Input* noiseModIn = nullptr;
    Input* lowModIn = nullptr;
    Input* highModIn = nullptr;
    Input* drywetModIn = nullptr;
    Output* outs[2] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeDrive)
};
} // namespace brc
