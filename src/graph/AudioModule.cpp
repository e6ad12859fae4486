#include "graph/AudioModule.h"

#include "graph/AudioCable.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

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
    freeSummingPlan();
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

// The summing plan in one block, in the order a sum reads it: where its parts end and where the
// telling of the one-cable inputs stopped, then the inputs with cables, each (16 bytes) followed
// by its cables as the sums read them (16 bytes each: the source, and the source again while the
// gain is exactly 1, else null), then what only a full sum or a gain change reads (the gain, the
// source's samples, the cable), cable by cable in the same order. A filter's two inputs of three
// cables take 160 bytes, walked front to back: a block's lookups touch two or three lines instead
// of a line of the module's own and two heap blocks. Each cable's gain is copied here (when the
// plan is made and whenever the cable's gain changes), so that summing reads no cable object.
//
// The inputs with cables: those read in place with exactly one cable first, then those read in
// place with several, then the others, each part in input order (each input is filled from
// outputs only, so their order changes no sample).
struct ModuleStepState::SummingPlan
{
    struct PlannedInput
    {
        Input* input;
        std::uint32_t firstCable; // of the plan's cables, counted over the inputs before it
        std::uint16_t numCables;
        bool inPlace; // read in place while one sounding cable of gain 1 feeds it
    };

    struct PlannedCable
    {
        const Node* source;
        std::atomic<const Node*> unitySource;
    };

    struct CableExtras
    {
        std::atomic<float> gain;
        const float* sourceSamples;
        const AudioCable* cable;
    };

    // The one-cable inputs read in place point at their sources up to the first whose gain is
    // not 1: told when planChanges stood at toldPlanChanges (see sumPlannedInputs).
    const PlannedInput* firstUntold;
    const PlannedInput* endOfSingleCables;
    const PlannedInput* endOfInPlaceInputs;
    const PlannedInput* end; // where the extras begin

    PlannedInput* first() noexcept { return reinterpret_cast<PlannedInput*> (this + 1); }
    const PlannedInput* first() const noexcept { return reinterpret_cast<const PlannedInput*> (this + 1); }
    CableExtras* extras() noexcept { return reinterpret_cast<CableExtras*> (const_cast<PlannedInput*> (end)); }
    const CableExtras* extras() const noexcept { return reinterpret_cast<const CableExtras*> (end); }

    static const PlannedCable* cablesOf (const PlannedInput* input) noexcept
    {
        return reinterpret_cast<const PlannedCable*> (input + 1);
    }

    static const PlannedInput* nextOf (const PlannedInput* input) noexcept
    {
        return reinterpret_cast<const PlannedInput*> (cablesOf (input) + input->numCables);
    }

    static std::size_t bytesFor (std::size_t inputCount, std::size_t cableCount) noexcept
    {
        return sizeof (SummingPlan) + inputCount * sizeof (PlannedInput)
               + cableCount * (sizeof (PlannedCable) + sizeof (CableExtras));
    }

    static void destroy (SummingPlan* plan) noexcept { delete[] reinterpret_cast<std::byte*> (plan); }
};

namespace
{
using SummingPlan = ModuleStepState::SummingPlan;
using PlannedInput = SummingPlan::PlannedInput;
using PlannedCable = SummingPlan::PlannedCable;
using CableExtras = SummingPlan::CableExtras;

static_assert (sizeof (SummingPlan) == 32 && sizeof (PlannedInput) == 16 && sizeof (PlannedCable) == 16
                   && alignof (PlannedInput) == alignof (PlannedCable),
               "an input and its cables lie back to back, each aligned");
static_assert (std::is_trivially_destructible_v<SummingPlan> && std::is_trivially_destructible_v<PlannedInput>
                   && std::is_trivially_destructible_v<PlannedCable> && std::is_trivially_destructible_v<CableExtras>,
               "a plan is freed as bytes");
} // namespace

void AudioModule::freeSummingPlan() noexcept
{
    SummingPlan::destroy (plan);
    plan = nullptr;
}

void AudioModule::rebuildSummingPlan()
{
    int total = 0, numWithCables = 0;

    for (auto* input : inputs)
    {
        total += input->cables.size();
        numWithCables += input->cables.isEmpty() ? 0 : 1;
    }

    freeSummingPlan();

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
    }

    inputsWithoutCables = withoutCables;
    SummingPlan* made = nullptr;

    if (total > 0)
    {
        auto* bytes = new std::byte[SummingPlan::bytesFor ((size_t) numWithCables, (size_t) total)];
        made = new (bytes) SummingPlan {};
        auto* entries = reinterpret_cast<std::byte*> (made->first());
        made->end = reinterpret_cast<const PlannedInput*> (entries + (size_t) numWithCables * sizeof (PlannedInput)
                                                           + (size_t) total * sizeof (PlannedCable));
        auto* extras = made->extras();
        std::uint32_t next = 0;
        auto* at = made->first();

        // The inputs read in place with one cable first, then those read in place with several,
        // then the rest, each part in input order.
        for (const int part : { 0, 1, 2 })
        {
            for (auto* input : inputs)
            {
                const int numCables = input->cables.size();
                const int inputPart = ! inputsInPlace ? 2 : (numCables == 1 ? 0 : 1);

                if (numCables == 0 || inputPart != part)
                    continue;

                auto* entry = new (at) PlannedInput { input, next, (std::uint16_t) numCables, inputsInPlace };
                auto* cables = reinterpret_cast<PlannedCable*> (entry + 1);

                for (auto* cable : input->cables)
                {
                    const float gain = cable->getGain();
                    const Node* source = cable->source;
                    new (cables++) PlannedCable { source, { gain == 1.0f ? source : nullptr } };
                    new (extras + next++) CableExtras { { gain }, source->buffer.getReadPointer (0), cable };
                }

                at = reinterpret_cast<PlannedInput*> (cables);
            }

            if (part == 0)
                made->endOfSingleCables = at;
            else if (part == 1)
                made->endOfInPlaceInputs = at;
        }

        jassert (at == made->end && next == (std::uint32_t) total);
        made->firstUntold = made->first();
    }

    plan = made;
    planAllTold = made == nullptr;
    planChanges.fetch_add (1, std::memory_order_release);
}

void AudioModule::cableGainChanged (const AudioCable& cable) noexcept
{
    if (plan != nullptr)
    {
        auto* extras = plan->extras();

        for (const PlannedInput* input = plan->first(); input != plan->end; input = SummingPlan::nextOf (input))
        {
            auto* cables = const_cast<PlannedCable*> (SummingPlan::cablesOf (input));

            for (std::uint32_t k = 0; k < input->numCables; ++k)
            {
                auto& extra = extras[input->firstCable + k];

                if (extra.cable == &cable)
                {
                    const float gain = cable.getGain();
                    extra.gain.store (gain, std::memory_order_relaxed);
                    cables[k].unitySource.store (gain == 1.0f ? cables[k].source : nullptr, std::memory_order_relaxed);
                }
            }
        }
    }

    planChanges.fetch_add (1, std::memory_order_release);
}

namespace
{
// Sums one input of a summing plan over its cables (see AudioModule::sumInputs).
void sumCables (const SummingPlan& plan, const PlannedInput& input, int numSamples) noexcept
{
    const auto bytes = (size_t) juce::jmax (0, numSamples) * sizeof (float);
    const auto* const cables = SummingPlan::cablesOf (&input);
    const auto* const extras = plan.extras() + input.firstCable;
    auto& target = input.input->buffer;
    float* dest = nullptr;

    // For a module that reads in place, the first sounding cable of gain 1 is held back: when no
    // other cable sounds the module reads its source, otherwise it is copied first.
    const int none = -1;
    int held = none;

    for (int c = 0; c != (int) input.numCables; ++c)
    {
        // A silent source (a port carrying the cleared mark holds zeros) or a gain of 0 adds
        // nothing: most cables of a voice come from modules of the layer's other engines, so the
        // mark is asked first.
        if (cables[c].source->buffer.hasBeenCleared())
            continue;

        const float g = extras[c].gain.load (std::memory_order_relaxed);

        if (g == 0.0f)
            continue;

        const float* from = extras[c].sourceSamples;

        if (dest == nullptr)
        {
            if (input.inPlace && held == none && g == 1.0f)
            {
                held = c;
                continue;
            }

            dest = target.getWritePointer (0);

            if (held == none)
            {
                if (g == 1.0f)
                    std::memcpy (dest, from, bytes);
                else
                    juce::FloatVectorOperations::copyWithMultiply (dest, from, g, numSamples);

                continue;
            }

            std::memcpy (dest, extras[held].sourceSamples, bytes);
        }

        if (g == 1.0f)
            juce::FloatVectorOperations::add (dest, from, numSamples);
        else
            juce::FloatVectorOperations::addWithMultiply (dest, from, g, numSamples);
    }

    if (input.inPlace)
        input.input->inPlace = dest == nullptr && held != none ? cables[held].source : nullptr;

    // Nothing sounded: the input is zeroed (unless it already was) and carries the mark, so it
    // never keeps last block's samples.
    if (dest == nullptr && held == none)
        target.clear();
}

/** The one cable of an input whose source sounds (its buffer not cleared), or null when none
    or several do. Only the cleared marks are read. */
const PlannedCable* loneSoundingCable (const PlannedInput& input) noexcept
{
    const PlannedCable* sounding = nullptr;

    for (const auto *cable = SummingPlan::cablesOf (&input), *last = cable + input.numCables; cable != last; ++cable)
    {
        if (cable->source->buffer.hasBeenCleared())
            continue;

        if (sounding != nullptr)
            return nullptr;

        sounding = cable;
    }

    return sounding;
}

// The plan from input on, in order: what sumPlannedInputs leaves to the general road.
[[gnu::noinline]] void sumPlanFrom (const SummingPlan& plan, const PlannedInput* input, int numSamples) noexcept
{
    for (const auto* const end = plan.end; input != end; input = SummingPlan::nextOf (input))
    {
        if (input->inPlace && input->numCables == 1)
        {
            if (const auto* source = SummingPlan::cablesOf (input)->unitySource.load (std::memory_order_relaxed))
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
            if (const auto* sounding = loneSoundingCable (*input))
            {
                if (const auto* source = sounding->unitySource.load (std::memory_order_relaxed))
                {
                    input->input->inPlace = source;
                    continue;
                }
            }
        }

        sumCables (plan, *input, numSamples);
    }
}
} // namespace

void AudioModule::sumPlannedInputs (int numSamples) noexcept
{
    jassert (numSamples <= Node::maxBlockSize);

    // A plan made without cables, or a gain told after the last cable went: nothing to tell.
    if (plan == nullptr)
    {
        toldPlanChanges = planChanges.load (std::memory_order_acquire);
        return;
    }

    auto& summing = *plan;

    // One cable at gain 1: the module reads the source port itself (cleared mark included). Such
    // an input's source changes only with the plan or its gain, so the inputs are told again only
    // when planChanges has moved since (read before the gains, so that a gain stored meanwhile is
    // told next time); the first input that needs more is kept as where the sum goes on. The
    // loop keeps to a leaf's registers.
    const auto* input = summing.firstUntold;
    const unsigned changes = planChanges.load (std::memory_order_acquire);
    const auto* const endOfSingleCables = summing.endOfSingleCables;
    const auto* const end = summing.end;

    if (changes != toldPlanChanges)
    {
        for (input = summing.first(); input != endOfSingleCables; input = SummingPlan::nextOf (input))
        {
            const auto* source = SummingPlan::cablesOf (input)->unitySource.load (std::memory_order_relaxed);

            if (source == nullptr)
                break;

            input->input->inPlace = source;
        }

        summing.firstUntold = input;
        toldPlanChanges = changes;
        planAllTold = input == end;
    }

    if (input == end)
        return;

    // Several cables (an engine's sources into its filter): when exactly one source sounds,
    // through gain 1, the module reads it. Only the cleared marks are read to find it; every
    // other shape goes to sumPlanFrom, which treats it the same way.
    if (input == endOfSingleCables)
    {
        for (const auto* const endOfInPlaceInputs = summing.endOfInPlaceInputs; input != endOfInPlaceInputs;
             input = SummingPlan::nextOf (input))
        {
            const auto* sounding = loneSoundingCable (*input);

            if (sounding == nullptr)
                break;

            const auto* source = sounding->unitySource.load (std::memory_order_relaxed);

            if (source == nullptr)
                break;

            input->input->inPlace = source;
        }
    }

    if (input != end)
        sumPlanFrom (summing, input, numSamples);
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
