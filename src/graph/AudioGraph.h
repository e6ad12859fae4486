#pragma once

#include "graph/AudioModule.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace brc
{
/** The fixed network of DSP modules that produces all sound: four levels ("Modulation",
    "Synth", "InsertFx", "MasterFx"), each with its groups, each group with its modules in
    catalogue order. Built once at start-up (buildAudioGraph) and never changed afterwards, so
    its containers and maps are read without a lock by every thread.

    The graph owns its levels, each level its groups, each group its modules, each module its
    ports. Beside that tree it keeps plain lookups: every module by id (ordered by the id's
    UTF-8 bytes) and in build order, and every port by id and by voice-free id.
*/
class AudioGraph
{
public:
    /** A group of modules rendered together: "Modulation0", "Voice0" to "Voice32",
        "InsertFx0", "InsertFx1" or "MasterFx0". */
    class Group
    {
    public:
        explicit Group (const juce::String& groupName);
        virtual ~Group();

        const juce::String& getName() const noexcept { return name; }

        /** Appends a module, which the group then owns. Construction thread. */
        AudioModule* addModule (std::unique_ptr<AudioModule> module);

        const juce::OwnedArray<AudioModule>& getModules() const noexcept { return modules; }

        /** The first module of this group whose catalogue instance name equals instanceName
            exactly ("VCA2"), or null. Any thread; linear search; no allocation. */
        AudioModule* getModule (const juce::String& instanceName) const noexcept;

        /** Renders one sub-block of the group: each module in order gets processInactive when
            isActive answers false or its disabled flag is set, else processBlock. A module whose
            inactive step is repeatable and whose last step was that one is passed over: its
            outputs are clear already; so is one whose inactive step only clears the sub-block,
            while its last step was that one over at least as many samples. A voice renders its own group with this. Audio thread; no
            lock, no allocation. */
        void process (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples);

        /** A sub-block rendered one module at a time (voices in lockstep): beginSteps does what
            process does before its first module, then processStep renders the module at that
            index as process would (an index outside the group renders nothing). Called for every
            index in ascending order, the two render exactly what process renders. Audio thread;
            no lock, no allocation. */
        void beginSteps() noexcept;
        void processStep (int index, EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples);

        /** processStep (index, *events[g], buffer, numSamples) on each of count groups in turn:
            one call for the same step of every voice that renders in lockstep. Audio thread; no
            lock, no allocation. */
        static void processSteps (int index, Group* const* groups, EventBuffer* const* events, int count,
                                  juce::AudioBuffer<float>& buffer, int numSamples, bool activityShared = false);

        /** Whether count groups (each after its beginSteps) have the same number of modules and,
            slot by slot, the same activity entries (declared rule, enable and switch parameters),
            so that processSteps may tell a step's activity once for all of them (its
            activityShared). Each group keeps the answer while neither it nor the first group
            looks at its modules again (a new activity generation, a module added), so a run of
            sub-blocks with the same first group pays one comparison of stamps per group. Audio
            thread; no lock, no allocation. */
        static bool shareActivity (Group* const* groups, int count) noexcept;

        /** Renders only the modules at the given indices (ascending), each as process would;
            the others are left as they are. Audio thread; no lock, no allocation. */
        void processOnly (const int* moduleIndices, int count, EventBuffer& events, juce::AudioBuffer<float>& buffer,
                          int numSamples);

        /** processInactive on every module in order (a level that is skipped this sub-block).
            When every module's inactive step is repeatable, a group whose last step was this one
            skips it: its outputs are clear already. Audio thread. */
        void processInactive (int numSamples, juce::AudioBuffer<float>& buffer);

        /** Makes the next processInactive run in full (after something outside the render wrote
            a module's outputs). Audio thread, or while the render lock is held. */
        void forgetInactiveStep() noexcept
        {
            inactiveStepDone = false;

            for (int i = 0; i < numSlots; ++i)
            {
                slots[(size_t) i].inactiveCover = 0;
                slots[(size_t) i].outputsLeftClear = 0;
            }
        }

    private:
        /** What the group keeps of each module, in module order, so that a sub-block reaches only
            the modules that run: the module, its disabled flag itself, how its activity is told
            (read from its parameters, or asked), how far a repeat of its inactive step reaches
            and how far the last step it took reaches. A step over numSamples is passed over while
            numSamples < inactiveCover, so that a step asks one number: after a repeatable inactive
            step the cover is everyLength (repeatCover), after an inactive step that only clears
            the sub-block it is that sub-block's length plus one (a longer sub-block runs the step
            again), after any other step 0. outputsLeftClear is 1 from a repeatable inactive step
            after which every output of the module carries the cleared mark up to the module's
            next step that is not passed over (the module's outputsLeftClear: the sums of its
            cables take its ports as silent without reading them, on the slot's line that the
            block's pass has just read). The slots lie in one array, two to a cache line, in
            the order a sub-block reads them. */
        struct ModuleSlot
        {
            /** Beyond the longest sub-block (Node::maxBlockSize). */
            static constexpr std::uint8_t everyLength = 255;

            AudioModule* module = nullptr;
            const AudioParam* enable = nullptr;
            const AudioParam* onSwitch = nullptr;
            std::atomic<bool> disabled { false };
            AudioModule::ActivityRule activity = AudioModule::ActivityRule::asked;
            std::uint8_t repeatCover = 0;
            bool clearsSubBlock = false;
            std::uint8_t inactiveCover = 0;
            std::uint8_t outputsLeftClear = 0;
        };

        static_assert (sizeof (ModuleSlot) <= 32, "two slots to a cache line");

        /** Whether the slot's module is active, from the slot where the module declared how,
            else by asking it. */
        static bool isModuleActive (const ModuleSlot& slot) noexcept;

        /** The slots' activity entries, read again from the modules. */
        void refreshActivity() noexcept;

        static void run (ModuleSlot& slot, EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples);

        /** The slot's inactive step (its module's processInactive), leaving that cover and
            the outputsLeftClear it gives (leaveInactive). */
        static void runInactiveStep (ModuleSlot& slot, juce::AudioBuffer<float>& buffer, int numSamples,
                                     std::uint8_t cover);

        /** Sets the cover an inactive step left, and outputsLeftClear from it. */
        static void leaveInactive (ModuleSlot& slot, std::uint8_t cover) noexcept;

        /** The slot's module's processBlock; drops the cover and outputsLeftClear. */
        static void runActiveStep (ModuleSlot& slot, EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples);

        /** Takes a stamp no group has held: the slots' activity entries or their number changed. */
        void renewActivityStamp() noexcept;

        const juce::String name;
        // The modules keep their disabled flags in the slots: a larger array, when a module
        // joins, takes the flags over (their values kept) before the old one goes.
        std::unique_ptr<ModuleSlot[]> slots;
        // Arrays the slots have left, kept with outputsLeftClear 0: plans made before a move read
        // them and ask the ports.
        std::vector<std::unique_ptr<ModuleSlot[]>> formerSlots;
        int numSlots = 0, slotCapacity = 0;
        juce::OwnedArray<AudioModule> modules;
        unsigned activityGeneration = ~0u;
        // What shareActivity last found against sharedWith, valid while both stamps stay.
        std::uint64_t activityStamp = 0, sharedStamp = 0, sharedWithStamp = 0;
        const Group* sharedWith = nullptr;
        bool sharesActivity = false;
        bool allInactiveStepsRepeatable = true;
        bool inactiveStepDone = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Group)
    };

    /** An ordered multimap of the ports of one level by port id, ordered by character code;
        entries of equal id stay in insertion order. Plain pointers into the graph. */
    using InputMap = std::multimap<juce::String, Input*>;
    using OutputMap = std::multimap<juce::String, Output*>;

    /** A graph level: its name and its groups, in build order. */
    class Level
    {
    public:
        explicit Level (const juce::String& levelName);
        virtual ~Level();

        const juce::String& getName() const noexcept { return name; }

        /** Appends a group, which the level then owns. Construction thread. */
        Group* addGroup (std::unique_ptr<Group> group);

        const juce::OwnedArray<Group>& getGroups() const noexcept { return groups; }

        /** Renders one sub-block of the whole level, group by group (Group::process). Audio
            thread; no lock, no allocation. */
        void process (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples);

        /** processInactive on every module of the level, in group and module order. */
        void processInactive (int numSamples, juce::AudioBuffer<float>& buffer);

        /** A new map of every input (getInputMap) or output (getOutputMap) of the level: group
            by group, module by module, each module's ports in creation order. Message thread;
            allocates. */
        InputMap getInputMap() const;
        OutputMap getOutputMap() const;

    private:
        const juce::String name;
        juce::OwnedArray<Group> groups;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Level)
    };

    /** Makes the module for one catalogue record, or null for a type it does not know. */
    using ModuleFactory = std::function<std::unique_ptr<AudioModule> (const ModuleInfo&)>;

    AudioGraph();

    /** Empties every lookup first, then destroys the levels, so that no lookup ever points at a
        destroyed module or port. */
    virtual ~AudioGraph();

    /** Builds the whole graph from the module catalogue on an empty graph: every index from 0 to
        825 in ascending order, one module each from createModule, into "Modulation0", "Voice0"
        to "Voice32", "InsertFx0", "InsertFx1" and "MasterFx0" of the four levels. Runs once at
        start-up, before any audio; allocates. A record whose type the factory does not know is
        left out (the fixed catalogue holds none). */
    void buildAudioGraph (const ModuleFactory& createModule);

    /** Takes ownership of a finished level: registers its modules, indexes its ports, then
        appends it. Construction thread; allocates. */
    void addLevel (std::unique_ptr<Level> level);

    /** Enters every module of the level in the module map (the first module of an id keeps it)
        and appends it to the list of all modules. */
    void registerModules (const Level& level);

    /** Enters every port of the level in the port maps, group by group: first the group's
        inputs, then its outputs, module by module in port order. By id a later port replaces an
        earlier one of the same id; by voice-free id ports are appended to the id's list. */
    void indexLevel (const Level& level);

    /** Empties the four port maps and indexes every level again, in level order. */
    void reindexPorts();

    /** The first level, or the first group over all levels, whose name equals name exactly
        (case-sensitive), or null. Any thread; no allocation. */
    Level* getLevel (const juce::String& levelName) const noexcept;
    Group* getGroup (const juce::String& groupName) const noexcept;

    /** The module of that id, or null. Any thread; allocates a UTF-8 copy of the key. */
    AudioModule* findModule (const juce::String& moduleId) const;

    const juce::OwnedArray<Level>& getLevels() const noexcept { return levels; }

    /** Every module, level by level, group by group, in creation order. */
    const std::vector<AudioModule*>& getAllModules() const noexcept { return allModules; }

    /** Every input and every output port in index order (level, group, module, port order);
        wildcard patterns are matched over these lists. */
    const std::vector<Input*>& getAllInputs() const noexcept { return allInputs; }
    const std::vector<Output*>& getAllOutputs() const noexcept { return allOutputs; }

    /** The port of exactly that id, or null. Any thread. */
    Input* findInput (const juce::String& portId) const;
    Output* findOutput (const juce::String& portId) const;

    /** The ports stored under a voice-free id, in group order ("Voice0" first), or null. */
    const std::vector<Input*>* findInputsByVoiceFreeId (const juce::String& voiceFreeId) const;
    const std::vector<Output*>* findOutputsByVoiceFreeId (const juce::String& voiceFreeId) const;

    /** The four levels, cached when they join the graph so that the audio thread never looks a
        level up by name; null until that level is added. */
    Level* getModulationLevel() const noexcept { return modulationLevel; }
    Level* getSynthLevel() const noexcept { return synthLevel; }
    Level* getInsertFxLevel() const noexcept { return insertFxLevel; }
    Level* getMasterFxLevel() const noexcept { return masterFxLevel; }

    /** Renders the effect levels of one sub-block: "InsertFx" when at least one voice sounded,
        otherwise the inactive step of every insert module (the insert chains then output
        silence), then always "MasterFx". Audio thread; no lock, no allocation. */
    void renderEffectLevels (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples,
                             bool anyVoiceSounded);

    /** Prepares every module, level by level, group by group, module by module, with the sample
        rate passed through single precision and the block size limited to 64. Never during a
        render. */
    void prepare (double newSampleRate, int newBlockSize);

    /** Hands the host tempo (beats per minute) to every module when it differs from the tempo
        last handed on; cheap to call every block. Audio thread; no allocation. */
    void setTempo (float bpm) noexcept;

    /** Hands a reference pitch (Hz) to every module when it changed. Audio thread. */
    void setTuning (float referenceHz) noexcept;

private:
    juce::OwnedArray<Level> levels;

    std::unordered_map<juce::String, Input*> inputsById;
    std::unordered_map<juce::String, Output*> outputsById;
    std::unordered_map<juce::String, std::vector<Input*>> inputsByVoiceFreeId;
    std::unordered_map<juce::String, std::vector<Output*>> outputsByVoiceFreeId;
    std::map<std::string, AudioModule*> modulesById;
    std::vector<AudioModule*> allModules;
    std::vector<Input*> allInputs;
    std::vector<Output*> allOutputs;

    Level* modulationLevel = nullptr;
    Level* synthLevel = nullptr;
    Level* insertFxLevel = nullptr;
    Level* masterFxLevel = nullptr;

    float lastTempo = 120.0f;
    float lastTuning = 440.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioGraph)
};
} // namespace brc
