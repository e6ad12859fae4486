/*
 * Convolves the summed stereo input with a stored impulse response, then applies level
 * compensation, an optional gate and saturation, and blends the result with the dry input.
 * Parameter changes, memory changes and prepare() do not load a response directly but post a
 * pointer in pending. handOverRequest() takes that pointer at the start of a block, active or not,
 * or during prepare(), and passes it to the convolution. The level compensation travels beside it
 * in its own atomic.
 */
#include "dsp/effects/Vintage.h"

#include "core/Identifiers.h"
#include "core/ImpulseResponses.h"

#include <cmath>

namespace brc
{
Vintage::Vintage (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    amount.resolve (info, context, "amount");
    type.resolve (info, context, "type");
    release.resolve (info, context, "release");
    threshold.resolve (info, context, "threshold");
    gateon.resolve (info, context, "gateon");
    on.resolve (info, context, "on");
    drywet.resolve (info, context, "drywet");
    setEnableParam (on.getParam());
    setMemoryOnDemand (context.engine != nullptr);
    // Without on-demand memory the response counts as held from the start; otherwise type changes
    // are ignored until setWorkingMemory (true).
    responseHeld = ! isMemoryOnDemand();

    for (int i = 0; i < ImpulseResponseNames.size() && i < (int) responses.size(); ++i)
    {
        const auto found = ImpulseResponses::find (ImpulseResponseNames[i]);

        // A name that is not found leaves its slot's data null, which hasResponse() later reports
        // as absent, so the other responses keep their indices.
        if (found.data != nullptr)
            responses[(size_t) i] = { found.data, (size_t) found.size };
        else
            juce::Logger::writeToLog ("Failed to Load IR: " + ImpulseResponseNames[i]);
    }

    if (auto* p = type.getParam())
        p->addListener (this);

    // Ready to run (with an empty response) before the first prepare.
    const juce::dsp::ProcessSpec spec { sampleRate, 64, 2 };
    convolution.prepare (spec);
    irGain.setRampDurationSeconds (0.01);
    irGain.prepare (spec);
    mixer.prepare (spec);
    gate.prepare ((float) sampleRate, 64);
    workBuffer.setSize (2, 64);
    declareActivity (ActivityRule::base);
    initialise();
}

Vintage::~Vintage()
{
    stopListeningToAllParams();
}

void Vintage::createPorts()
{
    // A repeated call must not add the ports a second time.
    if (! inputs.isEmpty())
        return;

    addStereoAmountPorts (*this);
}

// Equals 10 log10 (96000 / rate) dB: about +3.01 at 48 kHz, 0 at 96 kHz and -3.01 at 192 kHz. The
// negated test also sends NaN to 0 dB.
float Vintage::compensationFor (double rate) noexcept
{
    if (! (rate > 0.0))
        return 0.0f;

    return juce::jmax (-100.0f, (float) (20.0 * std::log10 (std::sqrt (96000.0 / rate))));
}

float Vintage::saturate (float x, float drive) noexcept
{
    const float e = x * (1.0f + 7.0f * drive);
    const float s = e > 0.0f ? e / (1.0f + 0.3f * e) : juce::jlimit (-1.2f, 1.2f, e / (1.0f - 0.8f * e));
    return 0.4f * drive * s + (1.0f - drive) * x;
}

bool Vintage::hasResponse (int index) const noexcept
{
    return index >= 0 && index < (int) responses.size() && responses[(size_t) index].data != nullptr;
}

void Vintage::requestResponse (int index) noexcept
{
    if (! hasResponse (index))
        return;

    // Stored before the release store of the pointer, so whoever takes the pointer also sees the
    // matching level. An index without a response changes nothing.
    levelCompensation.store (compensationFor (sampleRate));
    pending.store (&responses[(size_t) index], std::memory_order_release);
}

void Vintage::requestResponseData (const void* wavData, size_t numBytes) noexcept
{
    // Only the address and size are kept, so the caller's bytes must stay in place after this
    // returns.
    custom = { wavData, numBytes };
    levelCompensation.store (compensationFor (sampleRate));
    pending.store (&custom, std::memory_order_release);
}

void Vintage::audioParamChanged (const juce::String& parameterID, int, float value, int)
{
    // Without its memory the module holds no response; the current one comes with the memory.
    if (auto* p = type.getParam(); p != nullptr && parameterID == p->paramID && responseHeld.load())
        requestResponse (juce::roundToInt (value));
}

void Vintage::setWorkingMemory (bool allocated)
{
    // Cleared before anything else on release, so that a type change no longer posts a request.
    // Emptying pending below then drops one that was already waiting, which would otherwise
    // replace the pass-through.
    responseHeld = allocated;

    if (allocated)
    {
        requestResponse (type.getIndex());
        return;
    }

    // The one-sample pass-through takes the response's place, and the convolution's thread
    // frees the response.
    pending.store (nullptr, std::memory_order_release);
    juce::AudioBuffer<float> passThrough (1, 1);
    passThrough.setSample (0, 0, 1.0f);
    convolution.loadImpulseResponse (std::move (passThrough), sampleRate, juce::dsp::Convolution::Stereo::no,
                                     juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
}

void Vintage::handOverRequest() noexcept
{
    // Swapping in null makes each request load once; if several arrive between blocks, the last
    // one wins. The size argument 0 keeps the response's full length.
    if (const auto* response = pending.exchange (nullptr, std::memory_order_acquire))
        convolution.loadImpulseResponse (response->data, response->size, juce::dsp::Convolution::Stereo::yes,
                                         juce::dsp::Convolution::Trim::yes, 0, juce::dsp::Convolution::Normalise::yes);
}

void Vintage::prepare (double newSampleRate, int newBlockSize)
{
    // Goes first because requestResponse() below computes the level from the sampleRate member,
    // not from newSampleRate.
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();

    const int block = juce::jmax (1, newBlockSize);
    const juce::dsp::ProcessSpec spec { newSampleRate, (juce::uint32) block, 2 };

    // The current response is requested first so that preparing the convolution decodes it
    // here, and it is in place when prepare returns.
    if (responseHeld.load())
        requestResponse (type.getIndex());

    handOverRequest();
    convolution.prepare (spec);

    irGain.prepare (spec);
    irGain.setRampDurationSeconds (0.01);
    mixer.prepare (spec);
    gate.prepare ((float) newSampleRate, block);
    workBuffer.setSize (2, block, false, false, true);
}

void Vintage::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = juce::jmin (clampBlockLength (numSamples), workBuffer.getNumSamples());
    sumInputs (n);
    handOverRequest();

    // Knob plus the first modulation sample, clamped, gives one drive value for the whole block;
    // the mix below works the same way.
    const float drive = juce::jlimit (0.0f, 1.0f, amount.get() + firstSample (*amountModIn));
    const float w = juce::jlimit (0.0f, 1.0f, drywet.get() + firstSample (*drywetModIn));

    workBuffer.copyFrom (0, 0, in0->buffer, 0, 0, n);
    workBuffer.copyFrom (1, 0, in1->buffer, 0, 0, n);

    juce::dsp::AudioBlock<float> block (workBuffer.getArrayOfWritePointers(), 2, (size_t) n);
    mixer.setWetMixProportion (w);
    // The dry signal has to be stored here, since every later step overwrites workBuffer in place.
    mixer.pushDrySamples (block);

    const float compensation = levelCompensation.load();
    // The floor of -100 dB is treated as silence; +3.01 dB becomes a gain of about 1.414.
    irGain.setGainLinear (compensation > -100.0f ? std::pow (10.0f, compensation / 20.0f) : 0.0f);

    juce::dsp::ProcessContextReplacing<float> context (block);
    convolution.process (context);
    irGain.process (context);

    if (gateon.get() > 0.5f)
    {
        gate.thresholdDb = threshold.get();
        gate.attackMs = 10.0f;
        gate.holdMs = 50.0f;
        gate.releaseMs = release.get() * 1000.0f;
        // Refers to workBuffer's own samples, so the gate's result is already in place for the
        // saturation and the mix.
        juce::AudioBuffer<float> view (workBuffer.getArrayOfWritePointers(), 2, n);
        gate.process (view);
    }

    if (drive > 0.0f)
        for (int c = 0; c < 2; ++c)
        {
            float* x = workBuffer.getWritePointer (c);

            for (int i = 0; i < n; ++i)
                x[i] = saturate (x[i], drive);
        }

    mixer.mixWetSamples (block);

    out0->buffer.copyFrom (0, 0, workBuffer, 0, 0, n);
    out1->buffer.copyFrom (0, 0, workBuffer, 1, 0, n);
}

void Vintage::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    // Requests are taken while inactive too, so a response chosen in that time is already handed
    // over when processing resumes.
    handOverRequest();
    const int n = clampBlockLength (numSamples);
    out0->buffer.clear (0, n);
    out1->buffer.clear (0, n);
}
} // namespace brc
