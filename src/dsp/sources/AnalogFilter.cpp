#include "dsp/sources/AnalogFilter.h"

#include <cmath>

namespace brc
{
AnalogFilter::AnalogFilter (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    cutoff.resolve (info, context, "cutoff");
    res.resolve (info, context, "res");
    type.resolve (info, context, "type");
    model.resolve (info, context, "model");
    drive.resolve (info, context, "drive");
    keyfollow.resolve (info, context, "keyfollow");
    drywet.resolve (info, context, "drywet");

    setReadsInputsInPlace (true);
    declareActivity (ActivityRule::base);
    initialise();
    highestCutoff = getHighestCutoff();
}

void AnalogFilter::createPorts()
{
    in0 = addInput ("in0");
    in1 = addInput ("in1");
    keyfollowModIn = addInput ("keyfollow_mod_in");
    cutoffModIn = addInput ("cutoffModIn");
    driveModIn = addInput ("driveModIn");
    drywetModIn = addInput ("drywetModIn");
    jassert (inputs.indexOf (keyfollowModIn) == keyfollowModIndex && inputs.indexOf (cutoffModIn) == cutoffModIndex
             && inputs.indexOf (driveModIn) == driveModIndex && inputs.indexOf (drywetModIn) == drywetModIndex);
    out0 = addOutput ("out0");
    out1 = addOutput ("out1");
}

void AnalogFilter::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    highestCutoff = getHighestCutoff();
    reset();

    const int maxBlock = juce::jmax (Node::maxBlockSize, newBlockSize);
    ladder.prepare (newSampleRate, maxBlock);
    mixer.prepare ({ newSampleRate, static_cast<juce::uint32> (maxBlock), 2 });
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::sin3dB);

    // The mixer keeps the proportion it was last given (1 at first); preparing snapped its
    // gains there.
    mixerRampRemaining = 0;
}

void AnalogFilter::reset()
{
    ladder.reset();
}

float AnalogFilter::getHighestCutoff() const noexcept
{
    return juce::jmax (minimumCutoff, juce::jmin (maximumCutoff, brcdsp::LadderFilterProcessor::maximumCutoffRatio * static_cast<float> (sampleRate)));
}

void AnalogFilter::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);

    if (sumInputsTellingSingleCables (n) || ! modulationKept)
        keepModulationSamples();

    const float cutoffValue = cutoff.get();
    const float resValue = res.get();
    const int typeValue = type.getIndex();
    const float driveValue = drive.get();
    const bool followKeys = keyfollow.get() >= 0.5f;
    const float drywetValue = drywet.get();

    float modulation = modulationSample (cutoffModIndex, *cutoffModIn);
    if (followKeys)
        modulation += modulationSample (keyfollowModIndex, *keyfollowModIn);

    float fc = cutoffPower (semitoneRatio, 48.0f * modulation) * cutoffValue;
    fc = std::isnan (fc) ? minimumCutoff : juce::jlimit (minimumCutoff, highestCutoff, fc);

    // The ladder writes the two outputs (what getWritePointer does, from the kept samples).
    if (keptOut0 == nullptr)
    {
        keptOut0 = out0->buffer.getWritePointer (0);
        keptOut1 = out1->buffer.getWritePointer (0);
    }

    out0->buffer.setNotClear();
    out1->buffer.setNotClear();
    float* channels[2] { keptOut0, keptOut1 };

    const Node& port0 = in0->samplesPort();
    const Node& port1 = in1->samplesPort();

    if (&port0 != keptSource0)
    {
        keptSource0 = &port0;
        keptSamples0 = port0.buffer.getReadPointer (0);
    }

    if (&port1 != keptSource1)
    {
        keptSource1 = &port1;
        keptSamples1 = port1.buffer.getReadPointer (0);
    }

    const auto& source0 = port0.buffer;
    const auto& source1 = port1.buffer;

    // A fully wet mixer whose ramps have ended passes the filtered signal unchanged (times 1,
    // plus the dry signal times 0), so it is left out until the proportion moves again.
    const float wet = juce::jlimit (0.0f, 1.0f, (1.0f - modulationSample (drywetModIndex, *drywetModIn)) * drywetValue);

    if (! (wet == mixerWet))
    {
        mixer.setWetMixProportion (wet);
        mixerWet = wet;
        mixerRampRemaining = (int) std::ceil (mixerRampSeconds * sampleRate) + 1;
    }

    const bool mixerPasses = mixerWet == 1.0f && mixerRampRemaining == 0;

    // Without a mixer, the ladder reads two sounding inputs where they lie (a run that waits in
    // the lanes then needs no copy); otherwise the outputs take the inputs first, silence as
    // zeros, and the ladder works on them in place.
    const bool readsInputs = mixerPasses && ! source0.hasBeenCleared() && ! source1.hasBeenCleared();
    const float* inputSamples[2] { keptSamples0, keptSamples1 };

    if (! readsInputs)
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& source = channel == 0 ? source0 : source1;

            if (source.hasBeenCleared())
                juce::FloatVectorOperations::clear (channels[channel], n);
            else
                juce::FloatVectorOperations::copy (channels[channel], inputSamples[channel], n);
        }

    juce::dsp::AudioBlock<float> block (channels, 2, static_cast<size_t> (n));

    if (! mixerPasses)
        mixer.pushDrySamples (block);

    auto& parameters = ladder.getParameters();
    parameters.lowPassCutoff.store (fc, std::memory_order_relaxed);
    parameters.highPassCutoff.store (fc, std::memory_order_relaxed);
    parameters.lowPassResonance.store (resValue, std::memory_order_relaxed);
    parameters.highPassResonance.store (resValue, std::memory_order_relaxed);
    parameters.drive.store ((1.0f - modulationSample (driveModIndex, *driveModIn)) * driveValue, std::memory_order_relaxed);
    parameters.mode.store (typeValue, std::memory_order_relaxed);

    // A passing mixer leaves nothing to do after the ladder, so its run may wait in the lanes.
    ladder.process (channels, 2, n, mixerPasses, readsInputs ? inputSamples : nullptr);

    if (! mixerPasses)
        mixer.mixWetSamples (block);

    mixerRampRemaining = juce::jmax (0, mixerRampRemaining - n);
}

void AnalogFilter::keepModulationSamples() noexcept
{
    for (int i = 0; i < numModulationInputs; ++i)
    {
        const auto* input = inputs.getUnchecked (keyfollowModIndex + i);
        keptModulation[i] = input->cables.size() == 1 ? input->samplesPort().buffer.getReadPointer (0) : nullptr;
    }

    modulationKept = true;
}

void AnalogFilter::shareSteadyLanes (const std::vector<AudioModule*>& modules)
{
    brcdsp::LadderFilterProcessor::SteadyLanes* shared = nullptr;

    for (auto* module : modules)
        if (auto* filter = dynamic_cast<AnalogFilter*> (module))
        {
            if (shared == nullptr)
            {
                filter->ownedLanes = std::make_unique<brcdsp::LadderFilterProcessor::SteadyLanes>();
                shared = filter->ownedLanes.get();
            }

            filter->ladder.setSteadyLanes (shared);
        }
}

brcdsp::LadderFilterProcessor::SteadyLanes* AnalogFilter::steadyLanesOf (AudioModule* module) noexcept
{
    // The type's identity, not a dynamic cast: this runs for every step of the lockstep.
    if (module != nullptr && typeid (*module) == typeid (AnalogFilter))
        return static_cast<AnalogFilter*> (module)->ladder.getSteadyLanes();

    return nullptr;
}

void AnalogFilter::processInactive (int, juce::AudioBuffer<float>&)
{
    out0->buffer.clear();
    out1->buffer.clear();
}
} // namespace brc
