#include "graph/AudioGraph.h"

#include "graph/IdPattern.h"
#include "graph/ModuleCatalogue.h"

#include <mutex>

namespace brc
{
namespace
{
// Inputs and outputs are mapped and indexed alike; `ports` picks the kind.
template <typename Port>
using PortsOf = const juce::OwnedArray<Port>& (AudioModule::*) () const noexcept;

template <typename Port>
std::multimap<juce::String, Port*> mapPorts (const juce::OwnedArray<AudioGraph::Group>& groups, PortsOf<Port> ports)
{
    std::multimap<juce::String, Port*> map;

    for (auto* group : groups)
        for (auto* module : group->getModules())
            for (auto* port : (module->*ports)())
                map.emplace (port->id, port);

    return map;
}

template <typename Port>
void indexPorts (const AudioGraph::Group& group, PortsOf<Port> ports, std::unordered_map<juce::String, Port*>& byId,
                 std::unordered_map<juce::String, std::vector<Port*>>& byVoiceFreeId, std::vector<Port*>& all)
{
    for (auto* module : group.getModules())
        for (auto* port : (module->*ports)())
        {
            byId[port->id] = port;
            byVoiceFreeId[getVoiceFreeId (port->id)].push_back (port);
            all.push_back (port);
        }
}

// The samples of a gathered group's ports: one block per group, each port's 64 samples on cache
// lines of their own, module by module in group order, each module's inputs before its outputs.
// Kept beside the groups rather than in them (a group's layout is read by most of the engine's
// code); a group's block goes once its modules and their ports have gone.
struct alignas (64) PortSamples
{
    float samples[Node::maxBlockSize];
};

struct GatheredPorts
{
    std::mutex lock;
    std::unordered_map<const AudioGraph::Group*, std::unique_ptr<PortSamples[]>> blocks;
};

// Never destroyed: a graph that outlives the other statics (one held by a static of its own)
// still finds the table when it goes.
GatheredPorts& gatheredPorts()
{
    static auto* gathered = new GatheredPorts();
    return *gathered;
}

// Moves a port's samples into place, keeping them and the cleared mark.
void moveSamples (Node& port, float* place) noexcept
{
    auto& buffer = port.buffer;
    jassert (buffer.getNumChannels() == 1 && buffer.getNumSamples() == Node::maxBlockSize);
    const bool cleared = buffer.hasBeenCleared();
    std::copy_n (buffer.getReadPointer (0), Node::maxBlockSize, place);

    float* channels[] = { place };
    buffer.setDataToReferTo (channels, 1, Node::maxBlockSize);

    // Referring to memory drops the mark: a port that carried it holds zeros and keeps it.
    if (cleared)
        buffer.clear();
}
} // namespace

//==============================================================================
AudioGraph::Group::Group (const juce::String& groupName)
    : name (groupName)
{
}

AudioGraph::Group::~Group()
{
    // The ports refer to the gathered block until they go.
    modules.clear (true);

    auto& gathered = gatheredPorts();
    const std::lock_guard<std::mutex> guard (gathered.lock);
    gathered.blocks.erase (this);
}

namespace
{
// Moves the samples of every port of a complete group into one block of its own, so that a
// sub-block of the group reads one contiguous run of port samples instead of a heap allocation
// per port. The samples and the cleared marks stay as they were. Done once, before any cable
// reads the ports; a module added to the group later keeps its ports' own buffers.
void gatherPortSamples (const AudioGraph::Group& group)
{
    const auto& modules = group.getModules();
    size_t count = 0;

    for (auto* module : modules)
        count += (size_t) (module->getInputs().size() + module->getOutputs().size());

    if (count == 0)
        return;

    auto block = std::make_unique<PortSamples[]> (count);
    size_t next = 0;

    for (auto* module : modules)
    {
        // Modules may keep where their ports' samples lie from their first step on.
        jassert (module->getStepCount() == 0);

        for (auto* input : module->getInputs())
        {
            // A summing plan keeps the address of its sources' samples: nothing may read the
            // ports yet.
            jassert (input->cables.isEmpty());
            moveSamples (*input, block[next++].samples);
        }

        for (auto* output : module->getOutputs())
            moveSamples (*output, block[next++].samples);
    }

    auto& gathered = gatheredPorts();
    const std::lock_guard<std::mutex> guard (gathered.lock);
    jassert (gathered.blocks.count (&group) == 0);
    gathered.blocks[&group] = std::move (block);
}
} // namespace

AudioModule* AudioGraph::Group::addModule (std::unique_ptr<AudioModule> module)
{
    allInactiveStepsRepeatable = allInactiveStepsRepeatable && module->inactiveStepIsRepeatable();
    inactiveStepDone = false;

    if (numSlots == slotCapacity)
    {
        // The modules' flags move to the larger array, each with its value.
        const int capacity = juce::jmax (8, slotCapacity * 2);
        auto larger = std::make_unique<ModuleSlot[]> ((size_t) capacity);

        for (int i = 0; i < numSlots; ++i)
        {
            auto& from = slots[(size_t) i];
            auto& to = larger[(size_t) i];
            to.module = from.module;
            to.enable = from.enable;
            to.onSwitch = from.onSwitch;
            to.activity = from.activity;
            to.repeatCover = from.repeatCover;
            to.clearsSubBlock = from.clearsSubBlock;
            to.inactiveCover = from.inactiveCover;
            to.outputsLeftClear = from.outputsLeftClear;
            from.outputsLeftClear = 0;
            to.module->keepDisabledFlagIn (to.disabled);
            to.module->keepOutputsLeftClearIn (to.outputsLeftClear);
        }

        if (slots != nullptr)
            formerSlots.push_back (std::move (slots));

        slots = std::move (larger);
        slotCapacity = capacity;
    }

    auto& slot = slots[(size_t) numSlots++];
    slot.module = module.get();
    slot.repeatCover = module->inactiveStepIsRepeatable() ? ModuleSlot::everyLength : std::uint8_t { 0 };
    slot.clearsSubBlock = module->inactiveStepClearsSubBlock();
    module->keepDisabledFlagIn (slot.disabled);
    module->keepOutputsLeftClearIn (slot.outputsLeftClear);
    activityGeneration = ~0u;
    renewActivityStamp();
    return modules.add (module.release());
}

void AudioGraph::Group::renewActivityStamp() noexcept
{
    // One count for every group, so that a group made where another one was never repeats the
    // stamp that a verdict kept.
    static std::atomic<std::uint64_t> lastStamp { 0 };
    activityStamp = lastStamp.fetch_add (1, std::memory_order_relaxed) + 1;
}

void AudioGraph::Group::refreshActivity() noexcept
{
    activityGeneration = AudioModule::getActivityGeneration();
    renewActivityStamp();

    for (int i = 0; i < numSlots; ++i)
    {
        auto& slot = slots[(size_t) i];
        slot.activity = slot.module->getDeclaredActivity();
        slot.enable = slot.module->getEnableParam();
        slot.onSwitch = slot.module->getActivitySwitch();
    }
}

inline bool AudioGraph::Group::isModuleActive (const ModuleSlot& slot) noexcept
{
    // The rules in the order a voice's slots use them most: an engine's modules follow their
    // enable parameter, its sources a switch as well.
    const auto activity = slot.activity;

    if (activity == AudioModule::ActivityRule::base)
        return slot.enable == nullptr || AudioModule::readParamValue (*slot.enable) != 0.0f;

    if (activity == AudioModule::ActivityRule::switched)
        return (slot.enable == nullptr || AudioModule::readParamValue (*slot.enable) != 0.0f)
               && AudioModule::readParamValue (*slot.onSwitch) == 1.0f;

    if (activity == AudioModule::ActivityRule::always)
        return true;

    return slot.module->isActive();
}

namespace
{
/** 1 when every output of the module carries the cleared mark, else 0. */
std::uint8_t outputsCarryClearedMarks (const AudioModule& module) noexcept
{
    for (const auto* output : module.getOutputs())
        if (! output->buffer.hasBeenCleared())
            return 0;

    return 1;
}
} // namespace

void AudioGraph::Group::leaveInactive (ModuleSlot& slot, std::uint8_t cover) noexcept
{
    slot.inactiveCover = cover;

    // Passed over from now on while it stays inactive: nothing writes the outputs until the
    // module's next step that runs, which drops the byte again.
    slot.outputsLeftClear = cover == ModuleSlot::everyLength ? outputsCarryClearedMarks (*slot.module)
                                                             : std::uint8_t { 0 };
}

void AudioGraph::Group::runInactiveStep (ModuleSlot& slot, juce::AudioBuffer<float>& buffer, int numSamples,
                                         std::uint8_t cover)
{
    slot.outputsLeftClear = 0;
    slot.module->noteStep();
    slot.module->processInactive (numSamples, buffer);
    leaveInactive (slot, cover);
}

inline void AudioGraph::Group::runActiveStep (ModuleSlot& slot, EventBuffer& events, juce::AudioBuffer<float>& buffer,
                                              int numSamples)
{
    // The byte falls after the step, with the cover (one store): the module's own sums, which
    // run before it writes its outputs, are the only ones that could read it meanwhile.
    slot.module->processBlock (events, buffer, numSamples);
    slot.inactiveCover = 0;
    slot.outputsLeftClear = 0;
}

inline void AudioGraph::Group::run (ModuleSlot& slot, EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (! isModuleActive (slot) || slot.disabled.load (std::memory_order_relaxed))
    {
        // A repeatable inactive step that already ran is not run again: the module is not even
        // reached. Nor is one that only clears its outputs over the sub-block, while the step
        // before it cleared at least as many samples.
        if (numSamples < slot.inactiveCover)
            return;

        runInactiveStep (slot, buffer, numSamples,
                         slot.clearsSubBlock ? (std::uint8_t) (numSamples + 1) : slot.repeatCover);
    }
    else
    {
        runActiveStep (slot, events, buffer, numSamples);
    }
}

AudioModule* AudioGraph::Group::getModule (const juce::String& instanceName) const noexcept
{
    for (auto* module : modules)
        if (module->getInfo().instance == instanceName)
            return module;

    return nullptr;
}

void AudioGraph::Group::process (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples)
{
    inactiveStepDone = false;

    if (activityGeneration != AudioModule::getActivityGeneration())
        refreshActivity();

    for (int i = 0; i < numSlots; ++i)
        run (slots[(size_t) i], events, buffer, numSamples);
}

void AudioGraph::Group::beginSteps() noexcept
{
    inactiveStepDone = false;

    if (activityGeneration != AudioModule::getActivityGeneration())
        refreshActivity();
}

void AudioGraph::Group::processStep (int index, EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (juce::isPositiveAndBelow (index, numSlots))
        run (slots[(size_t) index], events, buffer, numSamples);
}

bool AudioGraph::Group::shareActivity (Group* const* groups, int count) noexcept
{
    if (count <= 0)
        return false;

    const auto& first = *groups[0];

    for (int g = 1; g < count; ++g)
    {
        auto& group = *groups[g];

        if (group.sharedWith != &first || group.sharedStamp != group.activityStamp
            || group.sharedWithStamp != first.activityStamp)
        {
            group.sharedWith = &first;
            group.sharedStamp = group.activityStamp;
            group.sharedWithStamp = first.activityStamp;
            group.sharesActivity = group.numSlots == first.numSlots;

            for (int i = 0; i < first.numSlots && group.sharesActivity; ++i)
            {
                const auto& a = first.slots[(size_t) i];
                const auto& b = group.slots[(size_t) i];
                group.sharesActivity = a.activity == b.activity && a.enable == b.enable && a.onSwitch == b.onSwitch;
            }
        }

        if (! group.sharesActivity)
            return false;
    }

    return true;
}

void AudioGraph::Group::processSteps (int index, Group* const* groups, EventBuffer* const* events, int count,
                                      juce::AudioBuffer<float>& buffer, int numSamples, bool activityShared)
{
    // Every group's slot at the index follows one rule and the same parameters: the activity is
    // told once, and each voice's slot adds only its disabled flag and its inactive-step marks.
    // A module that is asked answers for itself, voice by voice, below.
    if (activityShared && count > 0 && juce::isPositiveAndBelow (index, groups[0]->numSlots)
        && groups[0]->slots[(size_t) index].activity != AudioModule::ActivityRule::asked)
    {
        if (isModuleActive (groups[0]->slots[(size_t) index]))
        {
            for (int g = 0; g < count; ++g)
            {
                auto& slot = groups[g]->slots[(size_t) index];

                if (! slot.disabled.load (std::memory_order_relaxed))
                {
                    runActiveStep (slot, *events[g], buffer, numSamples);
                }
                else if (numSamples >= slot.inactiveCover)
                {
                    runInactiveStep (slot, buffer, numSamples, slot.repeatCover);
                }
            }
        }
        else
        {
            for (int g = 0; g < count; ++g)
            {
                auto& slot = groups[g]->slots[(size_t) index];

                if (numSamples < slot.inactiveCover)
                    continue;

                runInactiveStep (slot, buffer, numSamples, slot.repeatCover);
            }
        }

        return;
    }

    // The run of a slot, written out so that a voice's events are reached only by a module that
    // renders: most steps of a voice are modules of an engine that is off, which pass.
    for (int g = 0; g < count; ++g)
    {
        auto& group = *groups[g];

        if (! juce::isPositiveAndBelow (index, group.numSlots))
            continue;

        auto& slot = group.slots[(size_t) index];

        if (! isModuleActive (slot) || slot.disabled.load (std::memory_order_relaxed))
        {
            if (numSamples < slot.inactiveCover)
                continue;

            runInactiveStep (slot, buffer, numSamples, slot.repeatCover);
        }
        else
        {
            runActiveStep (slot, *events[g], buffer, numSamples);
        }
    }
}

void AudioGraph::Group::processOnly (const int* moduleIndices, int count, EventBuffer& events,
                                     juce::AudioBuffer<float>& buffer, int numSamples)
{
    inactiveStepDone = false;

    if (activityGeneration != AudioModule::getActivityGeneration())
        refreshActivity();

    for (int k = 0; k < count; ++k)
        if (juce::isPositiveAndBelow (moduleIndices[k], numSlots))
            run (slots[(size_t) moduleIndices[k]], events, buffer, numSamples);
}

void AudioGraph::Group::processInactive (int numSamples, juce::AudioBuffer<float>& buffer)
{
    if (inactiveStepDone && allInactiveStepsRepeatable)
        return;

    for (auto* module : modules)
    {
        module->noteStep();
        module->processInactive (numSamples, buffer);
    }

    for (int i = 0; i < numSlots; ++i)
    {
        auto& slot = slots[(size_t) i];
        leaveInactive (slot, slot.clearsSubBlock ? (std::uint8_t) (numSamples + 1) : slot.repeatCover);
    }

    inactiveStepDone = true;
}

//==============================================================================
AudioGraph::Level::Level (const juce::String& levelName)
    : name (levelName)
{
}

AudioGraph::Level::~Level() = default;

AudioGraph::Group* AudioGraph::Level::addGroup (std::unique_ptr<Group> group)
{
    return groups.add (group.release());
}

void AudioGraph::Level::process (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples)
{
    for (auto* group : groups)
        group->process (events, buffer, numSamples);
}

void AudioGraph::Level::processInactive (int numSamples, juce::AudioBuffer<float>& buffer)
{
    for (auto* group : groups)
        group->processInactive (numSamples, buffer);
}

AudioGraph::InputMap AudioGraph::Level::getInputMap() const
{
    return mapPorts (groups, &AudioModule::getInputs);
}

AudioGraph::OutputMap AudioGraph::Level::getOutputMap() const
{
    return mapPorts (groups, &AudioModule::getOutputs);
}

//==============================================================================
AudioGraph::AudioGraph() = default;

AudioGraph::~AudioGraph()
{
    allModules.clear();
    modulesById.clear();
    inputsById.clear();
    outputsById.clear();
    inputsByVoiceFreeId.clear();
    outputsByVoiceFreeId.clear();
    allInputs.clear();
    allOutputs.clear();
    modulationLevel = synthLevel = insertFxLevel = masterFxLevel = nullptr;
    levels.clear (true);
}

void AudioGraph::buildAudioGraph (const ModuleFactory& createModule)
{
    jassert (levels.isEmpty());
    int index = 0;

    auto fillGroup = [&] (Level& level, const juce::String& groupName, int count)
    {
        auto group = std::make_unique<Group> (groupName);

        for (int i = 0; i < count; ++i, ++index)
        {
            if (auto module = createModule (getModuleInfo (index)))
                group->addModule (std::move (module));
            else
                jassertfalse;
        }

        gatherPortSamples (*group);
        level.addGroup (std::move (group));
    };

    auto modulation = std::make_unique<Level> ("Modulation");
    fillGroup (*modulation, "Modulation0", catalogue::firstVoiceIndex);
    addLevel (std::move (modulation));

    auto synth = std::make_unique<Level> ("Synth");
    for (int v = 0; v < catalogue::numVoiceGroups; ++v)
        fillGroup (*synth, "Voice" + juce::String (v), catalogue::modulesPerVoice);
    addLevel (std::move (synth));

    auto insertFx = std::make_unique<Level> ("InsertFx");
    fillGroup (*insertFx, "InsertFx0", catalogue::modulesPerInsertChain);
    fillGroup (*insertFx, "InsertFx1", catalogue::modulesPerInsertChain);
    addLevel (std::move (insertFx));

    auto masterFx = std::make_unique<Level> ("MasterFx");
    fillGroup (*masterFx, "MasterFx0", catalogue::modulesInMasterChain);
    addLevel (std::move (masterFx));

    jassert (index == numCatalogueModules);
}

void AudioGraph::addLevel (std::unique_ptr<Level> level)
{
    registerModules (*level);
    indexLevel (*level);

    auto* added = levels.add (level.release());
    const auto& name = added->getName();

    if (name == "Modulation" && modulationLevel == nullptr)
        modulationLevel = added;
    else if (name == "Synth" && synthLevel == nullptr)
        synthLevel = added;
    else if (name == "InsertFx" && insertFxLevel == nullptr)
        insertFxLevel = added;
    else if (name == "MasterFx" && masterFxLevel == nullptr)
        masterFxLevel = added;
}

void AudioGraph::registerModules (const Level& level)
{
    for (auto* group : level.getGroups())
        for (auto* module : group->getModules())
        {
            modulesById.emplace (module->getId().toStdString(), module);
            allModules.push_back (module);
        }
}

void AudioGraph::indexLevel (const Level& level)
{
    for (auto* group : level.getGroups())
    {
        indexPorts (*group, &AudioModule::getInputs, inputsById, inputsByVoiceFreeId, allInputs);
        indexPorts (*group, &AudioModule::getOutputs, outputsById, outputsByVoiceFreeId, allOutputs);
    }
}

void AudioGraph::reindexPorts()
{
    inputsById.clear();
    outputsById.clear();
    inputsByVoiceFreeId.clear();
    outputsByVoiceFreeId.clear();
    allInputs.clear();
    allOutputs.clear();

    for (auto* level : levels)
        indexLevel (*level);
}

AudioGraph::Level* AudioGraph::getLevel (const juce::String& levelName) const noexcept
{
    for (auto* level : levels)
        if (level->getName() == levelName)
            return level;

    return nullptr;
}

AudioGraph::Group* AudioGraph::getGroup (const juce::String& groupName) const noexcept
{
    for (auto* level : levels)
        for (auto* group : level->getGroups())
            if (group->getName() == groupName)
                return group;

    return nullptr;
}

AudioModule* AudioGraph::findModule (const juce::String& moduleId) const
{
    const auto found = modulesById.find (moduleId.toStdString());
    return found != modulesById.end() ? found->second : nullptr;
}

Input* AudioGraph::findInput (const juce::String& portId) const
{
    const auto found = inputsById.find (portId);
    return found != inputsById.end() ? found->second : nullptr;
}

Output* AudioGraph::findOutput (const juce::String& portId) const
{
    const auto found = outputsById.find (portId);
    return found != outputsById.end() ? found->second : nullptr;
}

const std::vector<Input*>* AudioGraph::findInputsByVoiceFreeId (const juce::String& voiceFreeId) const
{
    const auto found = inputsByVoiceFreeId.find (voiceFreeId);
    return found != inputsByVoiceFreeId.end() ? &found->second : nullptr;
}

const std::vector<Output*>* AudioGraph::findOutputsByVoiceFreeId (const juce::String& voiceFreeId) const
{
    const auto found = outputsByVoiceFreeId.find (voiceFreeId);
    return found != outputsByVoiceFreeId.end() ? &found->second : nullptr;
}

void AudioGraph::renderEffectLevels (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples,
                                     bool anyVoiceSounded)
{
    if (insertFxLevel != nullptr)
    {
        if (anyVoiceSounded)
            insertFxLevel->process (events, buffer, numSamples);
        else
            insertFxLevel->processInactive (numSamples, buffer);
    }

    if (masterFxLevel != nullptr)
        masterFxLevel->process (events, buffer, numSamples);
}

void AudioGraph::prepare (double newSampleRate, int newBlockSize)
{
    const auto rate = static_cast<double> (static_cast<float> (newSampleRate));
    const auto size = juce::jmin (newBlockSize, Node::maxBlockSize);

    for (auto* module : allModules)
        module->prepare (rate, size);
}

void AudioGraph::setTempo (float bpm) noexcept
{
    if (bpm == lastTempo)
        return;

    lastTempo = bpm;

    for (auto* module : allModules)
        module->setTempo (bpm);
}

void AudioGraph::setTuning (float referenceHz) noexcept
{
    if (referenceHz == lastTuning)
        return;

    lastTuning = referenceHz;

    for (auto* module : allModules)
        module->setTuning (referenceHz);
}
} // namespace brc
