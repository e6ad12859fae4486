#pragma once

#include "dsp/ModuleFactory.h"
#include "dsp/effects/EffectModuleParts.h"
#include "dsp/effects/EnvelopeGate.h"
#include "dsp/sources/ModuleConventions.h"
#include "graph/AudioModule.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

namespace brc
{
/**
    The insert "Vintage": the stereo signal through one of ten embedded impulse responses
    (non-uniform partitioned convolution without latency: a head of 4096 samples in 64-sample
    partitions, the tail in 4096-sample partitions), a level compensation of
    20 log10 (sqrt (96000 / rate)) dB for responses recorded at 96 kHz, an optional envelope
    gate, an asymmetric soft saturation scaled by "amount", and a linear dry/wet mix.

    All ten responses load, "Tunnel" included; one missing from the program's resources is
    written to the log as "Failed to Load IR: " + name when the module is made, and choosing it
    later keeps the response in place.

    Loading. A "type" change may come on any thread: it only records the request. The next
    block (active or not) hands the response's location to the convolution, which is wait-free
    and allocates nothing; the convolution's own background thread decodes, resamples and
    partitions it and swaps it in, crossfaded, once it is ready. prepare loads the current
    response at once, so it is in place when prepare returns. Every Vintage of the process
    shares one background thread and queue.

    The partitioned response (several megabytes) comes on demand: made for an engine, the
    module holds no response (the convolution passes the signal) until the engine gives it its
    memory, then requests the current "type" and follows its changes; taken back, the
    convolution returns to the pass-through and frees the response.

    Threads: constructed on the message thread; prepare allocates and decodes; processing on
    the audio thread without allocation or locks.
*/
class Vintage final : public AudioModule, private StereoAmountPorts
{
public:
    Vintage (const ModuleInfo& record, const ModuleContext& context);
    ~Vintage() override;

    /** Inputs "in0", "in1", "amountModIn", "drywetModIn"; outputs "out0", "out1". */
    void createPorts() override;

    void prepare (double newSampleRate, int newBlockSize) override;

    /** Changes nothing: the convolution, the gate and the mixer carry over. */
    void reset() override {}

    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) override;

    /** Clears "out0" and "out1"; a pending response request is still handed over. */
    void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) override;

    /** A "type" change: records the request (any thread; no allocation, no lock). */
    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;

    bool hasOnDemandMemory() const noexcept override { return true; }
    bool hasWorkingMemory() const noexcept override { return responseHeld.load(); }
    void setWorkingMemory (bool allocated) override;

    /** Requests the response of a choice index (0 .. 9); others and missing ones are ignored. */
    void requestResponse (int index) noexcept;

    /** Requests a response from WAV bytes of the caller's (tests, tools), kept alive by the
        caller while the module lives. Message thread, one caller at a time. */
    void requestResponseData (const void* wavData, size_t numBytes) noexcept;

    /** The compensation in dB in force for the current rate. */
    float getLevelCompensation() const noexcept { return levelCompensation.load(); }

    /** The samples of the response the convolution runs now (0 before any). Audio thread. */
    int getCurrentResponseSize() const noexcept { return convolution.getCurrentIRSize(); }

    /** True when the response of that index was found among the program's resources. */
    bool hasResponse (int index) const noexcept;

    /** The compensation for a rate (dB, floored at -100). */
    static float compensationFor (double rate) noexcept;

    /** The saturation of one sample at drive 0 .. 1. */
    static float saturate (float x, float drive) noexcept;

private:
    struct Response
    {
        const void* data = nullptr;
        size_t size = 0;
    };

    void handOverRequest() noexcept;

    ModuleParam<FloatParam> amount;
    ModuleParam<ChoiceParam> type;
    ModuleParam<FloatParam> release, threshold;
    ModuleParam<BoolParam> gateon, on;
    ModuleParam<FloatParam> drywet;

    // One loading thread for every Vintage of the process (each convolution would otherwise
    // keep a thread of its own waking 100 times a second); it lives as long as any Vintage.
    juce::SharedResourcePointer<juce::dsp::ConvolutionMessageQueue> loadQueue;
    juce::dsp::Convolution convolution { juce::dsp::Convolution::NonUniform { 4096 }, *loadQueue };
    std::atomic<bool> responseHeld { false };
    std::array<Response, 10> responses {};
    Response custom;
    std::atomic<const Response*> pending { nullptr };
    juce::dsp::Gain<float> irGain;
    juce::dsp::DryWetMixer<float> mixer;
    juce::AudioBuffer<float> workBuffer;
    std::atomic<float> levelCompensation { 0.0f };
    brcdsp::EnvelopeGate gate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vintage)
};
} // namespace brc
