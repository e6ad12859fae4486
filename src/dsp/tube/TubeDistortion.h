#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/sources/ModuleConventions.h"
#include "dsp/tube/DiodeClipperWDF.h"
#include "dsp/tube/DirtyTubeWDF.h"
#include "dsp/tube/FizzStage.h"
#include "dsp/tube/ScreamerStage.h"
#include "dsp/tube/ToneStack.h"
#include "graph/AudioModule.h"

#include <juce_dsp/juce_dsp.h>

namespace brc
{
/**
    The insert tube distortion ("InsertFx-InsertFx0-TubeDistortion1" and its siblings): a tone
    stack ("Blend", "Mids", +6 dB), then one of four circuit models chosen by "Type" ("Screamer",
    "Fizz", "Dirty Tube", "Diode"), then a dry/wet mix (sine/cosine law, smoothed by the mixer).

    Drive: h = the drive parameter's own range at (normalised drive x the effective amount), the
    amount being "amount" plus the first sample of "amountModIn", limited to 0..1; "Mix" likewise
    with "drywetModIn". All four stages are prepared and keep their states while another is
    selected. Inputs that are not finite enter as 0; a stage whose circuit state goes non-finite
    anyway is set back to its starting point and that block's wet signal is silent.

    Threads: constructed on the message thread, where every buffer is sized for the longest
    sub-block (the constructor prepares once at 44100 Hz). prepare runs where the processor is
    prepared (the host's preparing thread, before audio starts, never inside the audio callback):
    it allocates nothing for blocks up to 64 samples and runs the stages' warm-ups on silence
    (Screamer 10000 samples, Fizz 12000, Dirty Tube 5000), about 5 ms at 48 kHz. reset and
    processing run on the audio thread; processing never allocates or locks.
*/
class TubeDistortion final : public AudioModule
{
public:
    TubeDistortion (const ModuleInfo& record, const ModuleContext& context);
    ~TubeDistortion() override;

    /** Inputs "in0", "in1", "amountModIn", "driveModIn", "blendModIn", "midsModIn", "drywetModIn";
        outputs "out0", "out1". */
    void createPorts() override;

    void prepare (double newSampleRate, int newBlockSize) override;

    /** The tone stack takes the current blend and mids. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;

    /** Clears "out0" and "out1". */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** The inactive step clears the outputs over the sub-block and nothing else. */
    bool inactiveStepClearsSubBlock() const noexcept override { return true; }

    /** The effective drive h (0..10) and mix (0..1) of the current parameters and modulation. */
    float getEffectiveDrive() const noexcept;
    float getEffectiveMix() const noexcept;

    brcdsp::tube::ToneStack& getToneStack() noexcept { return toneStack; }

private:
    ModuleParam<FloatParam> amount, drive, blend, mids;
    ModuleParam<ChoiceParam> type;
    ModuleParam<BoolParam> on;
    ModuleParam<FloatParam> drywet;

    Input* ins[2] {};
    Input* amountModIn = nullptr;
    Input* driveModIn = nullptr;
    Input* blendModIn = nullptr;
    Input* midsModIn = nullptr;
    Input* drywetModIn = nullptr;
    Output* outs[2] {};

    brcdsp::tube::ToneStack toneStack;
    brcdsp::tube::ScreamerStage screamer;
    brcdsp::tube::FizzStage fizz;
    brcdsp::tube::DirtyTubeStage dirtyTube;
    brcdsp::tube::DiodeStage diode;
    juce::dsp::DryWetMixer<float> mixer;
    juce::AudioBuffer<float> work { 2, Node::maxBlockSize };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TubeDistortion)
};
} // namespace brc
