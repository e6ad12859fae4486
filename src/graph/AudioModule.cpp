#include "graph/AudioModule.h"

#include "graph/AudioCable.h"

#include <cstring>

namespace brc
{
AudioModule::AudioModule (const ModuleInfo& record)
    : info (record)
{
}

AudioModule::~AudioModule()
{
    stopListeningToAllParams();
    outputs.clear (true);
    inputs.clear (true);
}

void AudioModule::audioParamChanged (const juce::String&, int, float, int) {}
void AudioModule::valueChanged (juce::Value&) {}
void AudioModule::objectStateChanged (juce::ValueTree&) {}

void AudioModule::initialise()
{
    createPorts();
    reset();
}

void AudioModule::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    inverseSampleRate = 1.0 / newSampleRate;
    blockSize = newBlockSize;
}

bool AudioModule::isActive()
{
    const auto* param = getEnableParam();

    if (param == nullptr)
        return true;

    // An exact comparison: -0.0 counts as off, NaN as on.
    return readParamValue (*param) != 0.0f;
}

void AudioModule::setTuning (float referenceHz)
{
    tuningRatio = referenceHz / 440.0f;
}

float AudioModule::getTempo()
{
    return tempo;
}

void AudioModule::setTempo (float bpm)
{
    tempo = bpm;
}

float AudioModule::meterValue (int)
{
    return 0.0f;
}

float* AudioModule::valuePointer (const juce::String&)
{
    return nullptr;
}

std::atomic<unsigned> AudioModule::activityGeneration { 0 };

void AudioModule::setEnableParam (AudioParam* newEnableParam) noexcept
{
    enableParam.store (newEnableParam, std::memory_order_relaxed);
    activityGeneration.fetch_add (1, std::memory_order_relaxed);
}

void AudioModule::declareActivity (ActivityRule how, AudioParam* switchParam) noexcept
{
    declaredActivity = how == ActivityRule::switched && switchParam == nullptr ? ActivityRule::asked : how;
    activitySwitch = declaredActivity == ActivityRule::switched ? switchParam : nullptr;
    activityGeneration.fetch_add (1, std::memory_order_relaxed);
}

void AudioModule::keepDisabledFlagIn (std::atomic<bool>& flag) noexcept
{
    flag.store (isDisabled(), std::memory_order_relaxed);
    disabledFlag = &flag;
}

void AudioModule::rebuildSummingPlan()
{
    summedInputs.clear();
    int total = 0;

    for (auto* input : inputs)
        total += input->cables.size();

    summedCables.reset (total > 0 ? new SummedCable[(size_t) total] : nullptr);
    numSummedCables = total;
    int next = 0;

    for (auto* input : inputs)
    {
        const int numCables = input->cables.size();
        input->inPlace = nullptr;

        if (numCables == 0)
            continue;

        summedInputs.push_back ({ input, next, numCables, inputsInPlace });

        for (auto* cable : input->cables)
        {
            auto& entry = summedCables[(size_t) next++];
            entry.gain.store (cable->getGain(), std::memory_order_relaxed);
            entry.cable = cable;
            entry.source = &cable->source->buffer;
            entry.sourceSamples = cable->source->buffer.getReadPointer (0);
        }
    }
}

void AudioModule::cableGainChanged (const AudioCable& cable) noexcept
{
    for (int i = 0; i < numSummedCables; ++i)
        if (summedCables[(size_t) i].cable == &cable)
            summedCables[(size_t) i].gain.store (cable.getGain(), std::memory_order_relaxed);
}

namespace
{
// Sums one input of a summing plan over its cables (see AudioModule::sumInputs). Out of line, so
// that the loop over the inputs, where most inputs are read in place, keeps to few registers.
template <typename SummedInput, typename SummedCable>
[[gnu::noinline]] void sumCables (const SummedInput& input, const SummedCable* cables, int numSamples) noexcept
{
    const auto bytes = (size_t) juce::jmax (0, numSamples) * sizeof (float);
    const auto* cable = cables + input.firstCable;
    const auto* const end = cable + input.numCables;
    auto& target = input.input->buffer;
    float* dest = nullptr;

    // For a module that reads in place, the first sounding cable of gain 1 is held back: when no
    // other cable sounds the module reads its source, otherwise it is copied first.
    const SummedCable* held = nullptr;

    for (; cable != end; ++cable)
    {
        const float g = cable->gain.load (std::memory_order_relaxed);

        // A silent source (a port carrying the cleared mark holds zeros) or a gain of 0 adds
        // nothing: most cables of a voice come from modules of the layer's other engines.
        if (g == 0.0f || cable->source->hasBeenCleared())
            continue;

        const float* from = cable->sourceSamples;

        if (dest == nullptr)
        {
            if (input.inPlace && held == nullptr && g == 1.0f)
            {
                held = cable;
                continue;
            }

            dest = target.getWritePointer (0);

            if (held == nullptr)
            {
                if (g == 1.0f)
                    std::memcpy (dest, from, bytes);
                else
                    juce::FloatVectorOperations::copyWithMultiply (dest, from, g, numSamples);

                continue;
            }

            std::memcpy (dest, held->sourceSamples, bytes);
        }

        if (g == 1.0f)
            juce::FloatVectorOperations::add (dest, from, numSamples);
        else
            juce::FloatVectorOperations::addWithMultiply (dest, from, g, numSamples);
    }

    if (input.inPlace)
        input.input->inPlace = dest == nullptr && held != nullptr ? held->source : nullptr;

    // Nothing sounded: the input is zeroed (unless it already was) and carries the mark, so it
    // never keeps last block's samples.
    if (dest == nullptr && held == nullptr)
        target.clear();
}
} // namespace

void AudioModule::sumPlannedInputs (int numSamples) noexcept
{
    jassert (numSamples <= Node::maxBlockSize);

    const auto* cables = summedCables.get();

    for (const auto& input : summedInputs)
    {
        // One cable at gain 1: the module reads the source port itself (cleared mark included).
        if (input.inPlace && input.numCables == 1)
        {
            const auto& cable = cables[input.firstCable];

            if (cable.gain.load (std::memory_order_relaxed) == 1.0f)
            {
                input.input->inPlace = cable.source;
                continue;
            }
        }

        sumCables (input, cables, numSamples);
    }
}

Input* AudioModule::addInput (const juce::String& portName, const juce::String& typeText)
{
    return inputs.add (new Input (info.id + "-" + portName, typeText, this));
}

Output* AudioModule::addOutput (const juce::String& portName, const juce::String& typeText)
{
    return outputs.add (new Output (info.id + "-" + portName, typeText, this));
}

Input* AudioModule::getInput (const juce::String& portName) const
{
    for (auto* input : inputs)
        if (input->getPortName() == portName)
            return input;

    return nullptr;
}

Output* AudioModule::getOutput (const juce::String& portName) const
{
    for (auto* output : outputs)
        if (output->getPortName() == portName)
            return output;

    return nullptr;
}
} // namespace brc
