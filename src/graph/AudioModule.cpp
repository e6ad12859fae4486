#include "graph/AudioModule.h"

#include "graph/AudioCable.h"

#include <cstring>

namespace brc
{
namespace
{
// What a plan reads for a source outside any group: its port is always asked.
constexpr std::uint8_t neverLeftClear = 0;
} // namespace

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
    endOfSingleCables = endOfInPlaceInputs = nullptr;
    int total = 0;

    for (auto* input : inputs)
        total += input->cables.size();

    summedCables.reset (total > 0 ? new SummedCable[(size_t) total] : nullptr);
    numSummedCables = total;
    int next = 0;

    // Every input's in-place pointer is set to null here, and the sums point only the plan's
    // inputs (those with cables) at their sources again: an input without a cable reads its own
    // buffer until the next plan, which is what inputsWithoutCables tells.
    std::uint32_t withoutCables = 0;

    for (int i = 0; i < inputs.size(); ++i)
    {
        auto* input = inputs.getUnchecked (i);
        input->inPlace = nullptr;

        if (i < maxInputsKnownUncabled && input->cables.isEmpty())
            withoutCables |= 1u << i;

        for (auto* cable : input->cables)
        {
            auto& entry = summedCables[(size_t) next++];
            entry.gain.store (cable->getGain(), std::memory_order_relaxed);
            entry.source = cable->source;
            entry.unitySource.store (entry.gain.load (std::memory_order_relaxed) == 1.0f ? entry.source : nullptr,
                                     std::memory_order_relaxed);
            entry.sourceSamples = cable->source->buffer.getReadPointer (0);
            const auto* sourceModule = cable->source->owner;
            entry.sourceLeftClear = sourceModule != nullptr && sourceModule->outputsLeftClear != nullptr
                                        ? sourceModule->outputsLeftClear
                                        : &neverLeftClear;
        }
    }

    inputsWithoutCables = withoutCables;

    // The inputs read in place with one cable first, then those read in place with several,
    // then the rest, each part in input order.
    std::size_t numSingles = 0, numInPlace = 0;

    for (const int part : { 0, 1, 2 })
    {
        const SummedCable* cables = summedCables.get();

        for (auto* input : inputs)
        {
            const int numCables = input->cables.size();
            const int inputPart = ! inputsInPlace ? 2 : (numCables == 1 ? 0 : 1);

            if (numCables > 0 && inputPart == part)
                summedInputs.push_back ({ input, cables, numCables, inputsInPlace });

            cables += numCables;
        }

        if (part == 0)
            numSingles = summedInputs.size();
        else if (part == 1)
            numInPlace = summedInputs.size();
    }

    endOfSingleCables = summedInputs.data() + numSingles;
    endOfInPlaceInputs = summedInputs.data() + numInPlace;
    endOfPlan = summedInputs.data() + summedInputs.size();
    firstUntoldInput = summedInputs.data();
    planAllTold = firstUntoldInput == endOfPlan;
    planChanges.fetch_add (1, std::memory_order_release);
}

void AudioModule::cableGainChanged (const AudioCable& cable) noexcept
{
    // The plan copies the inputs' cable lists in order (every change of a list makes it again),
    // so a cable's entry is its place in them.
    int next = 0;

    for (auto* input : inputs)
    {
        for (auto* listed : input->cables)
        {
            if (listed == &cable && next < numSummedCables)
            {
                auto& entry = summedCables[(size_t) next];
                jassert (entry.source == cable.source);
                const float gain = cable.getGain();
                entry.gain.store (gain, std::memory_order_relaxed);
                entry.unitySource.store (gain == 1.0f ? entry.source : nullptr, std::memory_order_relaxed);
            }

            ++next;
        }
    }

    planChanges.fetch_add (1, std::memory_order_release);
}

namespace
{
/** Whether a cable's source carries the cleared mark: said by its module's group while the
    module's outputs lie as its inactive step left them (no line of the port is read), else asked
    of the port. */
template <typename SummedCable>
bool sourceIsClear (const SummedCable& cable) noexcept
{
    return *cable.sourceLeftClear != 0 || cable.source->buffer.hasBeenCleared();
}

// Sums one input of a summing plan over its cables (see AudioModule::sumInputs).
template <typename SummedInput, typename SummedCable>
void sumCables (const SummedInput& input, int numSamples) noexcept
{
    const auto bytes = (size_t) juce::jmax (0, numSamples) * sizeof (float);
    const auto* cable = input.cables;
    const auto* const end = cable + input.numCables;
    auto& target = input.input->buffer;
    float* dest = nullptr;

    // For a module that reads in place, the first sounding cable of gain 1 is held back: when no
    // other cable sounds the module reads its source, otherwise it is copied first.
    const SummedCable* held = nullptr;

    for (; cable != end; ++cable)
    {
        // A silent source (a port carrying the cleared mark holds zeros) or a gain of 0 adds
        // nothing: most cables of a voice come from modules of the layer's other engines, so the
        // mark is asked first.
        if (sourceIsClear (*cable))
            continue;

        const float g = cable->gain.load (std::memory_order_relaxed);

        if (g == 0.0f)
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

/** The one cable of an input whose source sounds (its buffer not cleared), or null when none
    or several do. Only the cleared marks are read. */
template <typename Summed, typename Cable>
const Cable* loneSoundingCable (const Summed& input) noexcept
{
    const Cable* sounding = nullptr;

    for (const auto *cable = input.cables, *last = cable + input.numCables; cable != last; ++cable)
    {
        if (sourceIsClear (*cable))
            continue;

        if (sounding != nullptr)
            return nullptr;

        sounding = cable;
    }

    return sounding;
}
} // namespace

bool AudioModule::sumPlannedInputs (int numSamples) noexcept
{
    jassert (numSamples <= Node::maxBlockSize);

    // One cable at gain 1: the module reads the source port itself (cleared mark included). Such
    // an input's source changes only with the plan or its gain, so the inputs are told again only
    // when planChanges has moved since (read before the gains, so that a gain stored meanwhile is
    // told next time); the first input that needs more is kept as where the sum goes on. The
    // loop keeps to a leaf's registers.
    const auto* input = firstUntoldInput;
    const unsigned changes = planChanges.load (std::memory_order_acquire);
    const bool tellsAgain = changes != toldPlanChanges;

    if (tellsAgain)
    {
        for (input = summedInputs.data(); input != endOfSingleCables; ++input)
        {
            const auto* source = input->cables->unitySource.load (std::memory_order_relaxed);

            if (source == nullptr)
                break;

            input->input->inPlace = source;
        }

        firstUntoldInput = input;
        toldPlanChanges = changes;
        planAllTold = input == endOfPlan;
    }

    // An input of one cable left untold is summed (or told from its gain read now) below.
    const bool singleCablesMayMove = tellsAgain || input != endOfSingleCables;
    const auto* const end = endOfPlan;

    if (input == end)
        return singleCablesMayMove;

    // Several cables (an engine's sources into its filter): when exactly one source sounds,
    // through gain 1, the module reads it. Only the cleared marks are read to find it; every
    // other shape goes to sumPlanFrom, which treats it the same way.
    if (input == endOfSingleCables)
    {
        for (; input != endOfInPlaceInputs; ++input)
        {
            const auto* sounding = loneSoundingCable<SummedInput, SummedCable> (*input);

            if (sounding == nullptr)
                break;

            const auto* source = sounding->unitySource.load (std::memory_order_relaxed);

            if (source == nullptr)
                break;

            input->input->inPlace = source;
        }
    }

    if (input != end)
        sumPlanFrom (input, numSamples);

    return singleCablesMayMove;
}

void AudioModule::sumPlanFrom (const SummedInput* input, int numSamples) noexcept
{
    for (const auto* const end = summedInputs.data() + summedInputs.size(); input != end; ++input)
    {
        if (input->inPlace && input->numCables == 1)
        {
            if (const auto* source = input->cables->unitySource.load (std::memory_order_relaxed))
            {
                input->input->inPlace = source;
                continue;
            }
        }
        else if (input->inPlace)
        {
            // The commonest input read in place with several cables (an engine's sources into
            // its filter): exactly one source sounds, through gain 1. Only the cleared marks are
            // read to find it; anything else goes on to the sum, which treats it the same way.
            if (const auto* sounding = loneSoundingCable<SummedInput, SummedCable> (*input))
            {
                if (const auto* source = sounding->unitySource.load (std::memory_order_relaxed))
                {
                    input->input->inPlace = source;
                    continue;
                }
            }
        }

        sumCables<SummedInput, SummedCable> (*input, numSamples);
    }
}

Input* AudioModule::addInput (const juce::String& portName, const juce::String& typeText)
{
    // A new input has no cable yet.
    if (inputs.size() < maxInputsKnownUncabled)
        inputsWithoutCables |= 1u << inputs.size();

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
