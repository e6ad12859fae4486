#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/effects/LimiterProcessor.h"
#include "dsp/effects/Widener.h"
#include "dsp/sources/ModuleConventions.h"
#include "graph/AudioModule.h"

#include <array>

namespace brc
{
/**
    The master limiter, "MasterFx-MasterFx0-Limiter1": the last module of the master chain. It
    adds the chain's two stereo streams (A on "in0"/"in1", B on "in2"/"in3") into one stereo
    signal, limits each side with a 5 ms look-ahead peak limiter (brcdsp::LimiterProcessor)
    whose threshold also sets the make-up, and widens the result (brcdsp::Widener, width x 0.9,
    only above 0.01). A threshold from 2.1 dB up fades the limiting out over 0.1 s (a linear,
    equal-sum crossfade) and passes the delayed dry sum. "out2", "out3" and "sidechainIn0" are never used.

    It has no enable parameter, so it always runs. The threshold's macro and slider minimum is
    -20 dB. "bypass", "bypassCh0/1" and "drywetCh0/1" exist as host parameters but nothing reads
    them (no meaning is given to them; the host list stays as it is).

    Threads: constructed on the message thread; prepare, reset and the processing on the audio
    thread's road without allocation (prepare allocates); meterValue from any thread.
*/
class Limiter final : public AudioModule
{
public:
    Limiter (const ModuleInfo& record, const ModuleContext& context);
    ~Limiter() override;

    /** Inputs "in0".."in3", "sidechainIn0"; outputs "out0".."out3". */
    void createPorts() override;

    void initialise() override;
    void prepare (double newSampleRate, int newBlockSize) override;

    /** Clears both processors' look-ahead rings; smoothers, gain states and widener stay. */
    void reset() override;

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;

    /** Clears the outputs, then as reset. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** 0: the left side's gain change in dB (0 or negative), 1: the right side's; else 0. */
    float meterValue (int index) override;

    const brcdsp::LimiterProcessor& getProcessor (int side) const { return processors[(size_t) side]; }

    static constexpr float thresholdMacroMinimum = -20.0f;

private:
    void setThresholdMinimum();

    ModuleParam<FloatParam> threshold, width, drywetCh0, drywetCh1;
    ModuleParam<BoolParam> bypass, bypassCh0, bypassCh1;

    std::array<brcdsp::LimiterProcessor, 2> processors;
    brcdsp::Widener widener;
    juce::AudioBuffer<float> leftSum { 1, 64 }, leftResult { 1, 64 }, rightSum { 1, 64 }, rightResult { 1, 64 };
    juce::AudioBuffer<float> widenerInLeft { 1, 64 }, widenerInRight { 1, 64 }, widenerOutLeft { 1, 64 }, widenerOutRight { 1, 64 };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> limitingMix;

    Input* ins[4] {};
    Output* outs[4] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Limiter)
};
} // namespace brc
