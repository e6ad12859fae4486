#pragma once

#include "core/StateListeners.h"
#include "graph/ModuleInfo.h"
#include "graph/Node.h"
#include "params/AudioParam.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class EventBuffer;

namespace brc
{
/** What every step of a module reads of the module object itself (its step count, whether its
    summing plan is all told and which of its inputs have no cable), in a first base of its own
    so that it lies right behind the vtable pointer: the call of the step reads that pointer's
    cache line anyway. Only AudioModule uses it. */
class ModuleStepState
{
public:
    virtual ~ModuleStepState() = default;

private:
    friend class AudioModule;

    std::uint64_t stepCount = 0;
    // See AudioModule::sumInputs: planAllTold while firstUntoldInput is the plan's end.
    std::atomic<unsigned> planChanges { 0 };
    unsigned toldPlanChanges = 0;
    bool planAllTold = true;
    // Bit i set while inputs[i] has no cable (see AudioModule::inputHasNoCable).
    std::uint32_t inputsWithoutCables = 0;
};

/** The base of every DSP module of the audio graph.

    A module keeps a copy of its catalogue record for its whole life, owns its input and output
    ports (in the order its createPorts added them) and holds the processing context: sample
    rate, block size, tuning ratio and tempo. An optional enable parameter (not owned) makes the
    module inactive while it reads 0, and the disabled flag, set by the engine's layer switching,
    forces the inactive step whatever the parameter says.

    Each sub-block the graph calls isActive and then exactly one of processBlock or
    processInactive. Every processBlock starts with sumInputs, which fills the input ports from
    their cables; processInactive leaves the inputs alone and clears the module's outputs.

    Threads: the constructor, createPorts and the port lookups run on the thread that builds the
    graph; prepare runs while the processor is being prepared; processing, isActive, sumInputs,
    the tempo and tuning run on the audio thread and never allocate, lock or log.
*/
class AudioModule : public ModuleStepState,
                    public AudioParam::Listener,
                    public juce::Value::Listener,
                    public ObjectStateListener
{
public:
    /** Copies the record; sets 44100 Hz, block size 64, tuning ratio 1, 120 bpm, no enable
        parameter, not disabled, channel offset 0, two channels, no ports. */
    explicit AudioModule (const ModuleInfo& record);

    /** Deletes the outputs, then the inputs with their cables. */
    ~AudioModule() override;

    /** Parameter, value and tree notifications a module may follow; empty in the base. They
        arrive on the thread that made the change (the message thread for values and trees). */
    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;
    void valueChanged (juce::Value& value) override;
    void objectStateChanged (juce::ValueTree& changedTree) override;

    /** Clears the module's processing state. Base: nothing. Audio or message thread, never
        during a render of the module; must not allocate. */
    virtual void reset() {}

    /** The common set-up a module constructor ends with: createPorts, then reset. */
    virtual void initialise();

    /** Stores the sample rate (Hz), its inverse (seconds per sample, in double precision) and the
        longest sub-block (samples). Overrides store these first, then reset, then prepare their
        own processing. Called before audio starts and whenever the processor is prepared. */
    virtual void prepare (double newSampleRate, int newBlockSize);

    /** Base test of the enable parameter: true without one; false while its value is 0
        (negative zero included); true for every other value, NaN included. Audio thread, one
        atomic load. */
    virtual bool isActive();

    /** Tuning ratio = referenceHz / 440 in single precision, unclamped. Audio thread. */
    virtual void setTuning (float referenceHz);

    /** The tempo in beats per minute that tempo-following modules read. Audio thread. */
    virtual float getTempo();

    /** Stores bpm unchanged. Audio thread. */
    virtual void setTempo (float bpm);

    /** Declares the module's ports with addInput and addOutput, once. */
    virtual void createPorts() = 0;

    /** Renders one sub-block of numSamples (at most 64) samples; begins with sumInputs. */
    virtual void processBlock (EventBuffer& events, juce::AudioBuffer<float>& buffer, int numSamples) = 0;

    /** The step of an inactive or disabled module: clears its outputs. */
    virtual void processInactive (int numSamples, juce::AudioBuffer<float>& buffer) = 0;

    /** True when a second processInactive right after the first changes nothing: the outputs
        are clear already and no meter or other state moves. A group whose modules all answer
        true runs its inactive step once and skips it while it stays inactive. Base: false, so
        a module that says nothing is always called. Any thread; constant for the module's
        life. */
    virtual bool inactiveStepIsRepeatable() const noexcept { return false; }

    /** True when processInactive clears the outputs over the sub-block's first samples and does
        nothing else: a repeat over no more samples than the step before it changes nothing, so
        a group skips it while the module stays inactive. Base: false. Any thread; constant for
        the module's life. */
    virtual bool inactiveStepClearsSubBlock() const noexcept { return false; }

    /** The longest stretch, in samples, for which the module's output may stay silent after its
        input fell silent while it still holds sound that comes out later (a delay line's
        length, a grain buffer's). The engine stops rendering only after its output has been
        silent for its hold plus what the master chain's modules answer here. Base: 0. Any
        thread; never allocates. */
    virtual int getTailGapSamples() const noexcept { return 0; }

    /** The engine rested (rendered nothing) for numSamples samples and renders again: a module
        whose state follows the clock (an LFO's phase and sample count) moves on by that much, as
        if it had run. Called for the modules of the "Modulation" level before the first
        sub-block after a rest. Base: nothing. Audio thread; no allocation. */
    virtual void catchUpRestedSamples (juce::int64 numSamples) noexcept { juce::ignoreUnused (numSamples); }

    //==============================================================================
    /** Working memory on demand. A module whose large memory (delay lines, reverb rings, a
        stretcher's buffers, an impulse response) is needed only while it is in use answers
        true here. Made for an engine (see setMemoryOnDemand), such a module then sizes nothing
        for itself: the engine gives it the memory while wantsWorkingMemory is true and takes it
        back afterwards through setWorkingMemory, from its prepare or on the message thread
        under the processor's callback lock, never while the module renders. Until its memory
        has come, an active module passes its input through (or stays silent, as its class
        tells). Made without an engine (tests, tools) it holds its memory from its first
        prepare, as before. Base: false. */
    virtual bool hasOnDemandMemory() const noexcept { return false; }

    /** Whether the module is in use and wants its memory now. Base: active and not disabled.
        Message thread. */
    virtual bool wantsWorkingMemory() { return isActive() && ! isDisabled(); }

    /** Whether the memory is there. Base: true. Any thread. */
    virtual bool hasWorkingMemory() const noexcept { return true; }

    /** Work that giving the memory needs and that may run while the module renders (decoding
        shared data): done first, without the lock, whenever the memory is about to come.
        Message thread. Base: nothing. */
    virtual void stageWorkingMemory() {}

    /** Allocates (true) or frees (false) the memory for the prepared rate and block size; the
        memory starts cleared. Never while the module renders; allocates. Base: nothing. */
    virtual void setWorkingMemory (bool allocated) { juce::ignoreUnused (allocated); }

    /** Adds the parameters whose changes can change wantsWorkingMemory. Base: the enable
        parameter. Message thread. */
    virtual void addWorkingMemoryParams (juce::Array<AudioParam*>& params) const
    {
        if (auto* param = getEnableParam())
            params.addIfNotAlreadyThere (param);
    }

    /** Resets per-voice state when a voice starts. Base: nothing. */
    virtual void voiceReset() {}

    /** A level meter value for the editor. Base: 0. Any thread. */
    virtual float meterValue (int index);

    /** The address of a named live value, or null. Base: null. Message thread. */
    virtual float* valuePointer (const juce::String& name);

    /** Fills every input that has cables from them: the input becomes the sum of each cable's
        source times its gain (exactly 1 copies or adds without multiplying). Cables of gain 0
        and cables whose source carries the cleared mark add nothing; when nothing is added the
        input is cleared and carries the mark itself. Inputs without cables keep their samples
        and mark. A module therefore writes its outputs through getWritePointer (which drops
        the mark) or clears them, never through a pointer kept from an earlier block. For a
        module that reads its inputs in place (readsInputsInPlace), an input whose only
        sounding cable has gain 1 is that cable's source port itself, whatever the silent
        cables beside it. Such an input with one cable is pointed at its source once, then again
        only after a new plan or a gain change: a module whose inputs are all of that kind, like
        a module without cables, pays no call while nothing changes. Audio thread; no lock, no
        allocation. */
    void sumInputs (int numSamples) noexcept { (void) sumInputsTellingPlan (numSamples); }

    /** sumInputs, answering whether this step went through the summing plan. Every input's
        in-place pointer is as the last step that went through it left it unless this answers
        true (only those steps set it; a new plan clears it and moves planChanges, so the next
        step goes through): a module that keeps where an input reads (Input::samplesPort) looks
        again when this answers true and may use what it kept otherwise. Audio thread; no lock,
        no allocation. */
    bool sumInputsTellingPlan (int numSamples) noexcept
    {
        ++stepCount;

        if (planAllTold && planChanges.load (std::memory_order_acquire) == toldPlanChanges)
            return false;

        (void) sumPlannedInputs (numSamples);
        return true;
    }

    /** sumInputs, answering whether an input with exactly one cable may deliver another port
        than it did at the module's last step that summed: true when this step went through the
        summing plan and either told the plan again (a new plan, a gain change) or found an input
        of one cable whose gain is not 1 (such an input is summed, or told, every step). A new
        plan clears every in-place pointer and moves planChanges, so the next step answers true.
        A module that keeps the port a one-cable input delivers looks again when this answers
        true and may use what it kept otherwise, even while inputs of several cables are summed
        every step. Audio thread; no lock, no allocation. */
    bool sumInputsTellingSingleCables (int numSamples) noexcept
    {
        ++stepCount;

        if (planAllTold && planChanges.load (std::memory_order_acquire) == toldPlanChanges)
            return false;

        return sumPlannedInputs (numSamples);
    }

    /** How many steps the module has begun: moved by every sumInputs (so by every processBlock)
        and by every inactive step a group runs. A one-value mark on one of the module's ports
        holds only while this count stays where the mark was made. Audio thread. */
    std::uint64_t getStepCount() const noexcept { return stepCount; }

    /** Moves the step count: an inactive step, or a write of the ports outside processBlock. */
    void noteStep() noexcept { ++stepCount; }

    /** Whether the port's owner marked it, in the owner's current step, as holding one value for
        the whole block. False for a port without an owner. Audio thread. */
    static bool isMarkedHoldingOneValue (const Node& port) noexcept
    {
        return port.owner != nullptr && port.oneValueStep == port.owner->stepCount;
    }

    /** Whether the input at inputIndex (its place in getInputs) has no cable as of the module's
        last summing plan (every told change of a cable list makes a new one); false for an index
        outside 0 .. maxInputsKnownUncabled - 1. Such an input is in no plan, so it is never read
        in place (its in-place pointer is null) and delivers its own buffer, whatever was put
        there last: a block-rate read of it can ask its own buffer without looking at the
        in-place pointer, a line fewer. Audio thread (the word changes with the plan, under the
        callback lock). */
    bool inputHasNoCable (int inputIndex) const noexcept
    {
        return inputIndex >= 0 && inputIndex < maxInputsKnownUncabled && ((inputsWithoutCables >> inputIndex) & 1u) != 0;
    }

    /** How many of a module's first inputs inputHasNoCable can answer for. */
    static constexpr int maxInputsKnownUncabled = 32;

    /** Whether the module reads its inputs through Input::samples, so that an input fed by one
        cable of gain 1 reads its source in place. Set by the module's constructor; a module that
        writes into an input buffer or reads an input's buffer member must not set it. */
    bool readsInputsInPlace() const noexcept { return inputsInPlace; }

    /** Lists, input by input, the cables sumInputs reads. Called by an input's cable list when
        it changes (on the thread that changes it, under the callback lock in a running
        instance). Allocates. */
    void rebuildSummingPlan();

    /** Creates an input named moduleId + "-" + portName, appends and returns it. Construction
        thread; allocates. */
    Input* addInput (const juce::String& portName, const juce::String& typeText = "Audio");

    /** Creates an output named moduleId + "-" + portName, appends and returns it. */
    Output* addOutput (const juce::String& portName, const juce::String& typeText = "Audio");

    /** The input or output of that port name, or null. Any thread; linear search. */
    Input* getInput (const juce::String& portName) const;
    Output* getOutput (const juce::String& portName) const;

    const juce::OwnedArray<Input>& getInputs() const noexcept { return inputs; }
    const juce::OwnedArray<Output>& getOutputs() const noexcept { return outputs; }

    const ModuleInfo& getInfo() const noexcept { return info; }
    const juce::String& getId() const noexcept { return info.id; }

    /** The enable parameter (not owned), or null. Set during start-up only; read by isActive. */
    AudioParam* getEnableParam() const noexcept { return enableParam.load (std::memory_order_relaxed); }
    void setEnableParam (AudioParam* newEnableParam) noexcept;

    /** The layer switch's flag that forces processInactive. Any thread. */
    bool isDisabled() const noexcept { return disabledFlag->load (std::memory_order_relaxed); }
    void setDisabled (bool shouldBeDisabled) noexcept { disabledFlag->store (shouldBeDisabled, std::memory_order_relaxed); }

    /** Moves the disabled flag (its value kept) to where the owning group keeps its modules'
        state, so that the group reads it without reaching the module. The flag must outlive the
        module. Construction thread. */
    void keepDisabledFlagIn (std::atomic<bool>& flag) noexcept;

    /** Where the owning group tells whether the module's outputs lie as its inactive step left
        them: the byte reads nonzero only while every output carries the cleared mark and nothing
        but that step has run since, so that a sum may take such a source as silent without
        reading its port. A plan made afterwards reads the new place; one made before reads the
        old place, which then stays 0 (its sums ask the ports, as without a group). Construction
        thread. */
    void keepOutputsLeftClearIn (const std::uint8_t& mark) noexcept { outputsLeftClear = &mark; }

    //==============================================================================
    /** How a group may tell whether the module is active without asking it (isActive must then
        answer exactly that): asked (it always asks isActive), base (the enable parameter's rule),
        switched (that rule, and the switch parameter reads exactly 1) or always. Declared by the
        module's constructor; the group then reads the parameters directly. */
    enum class ActivityRule : std::uint8_t
    {
        asked,
        base,
        switched,
        always
    };

    ActivityRule getDeclaredActivity() const noexcept { return declaredActivity; }
    AudioParam* getActivitySwitch() const noexcept { return activitySwitch; }

    /** Goes up whenever any module's enable parameter or declared activity changes: groups read
        it to know when to look at their modules again. Any thread. */
    static unsigned getActivityGeneration() noexcept { return activityGeneration.load (std::memory_order_relaxed); }

    /** Called by an input's cable when its gain changes: the summing plan takes the new gain.
        Message thread. */
    void cableGainChanged (const AudioCable& cable) noexcept;

    /** First channel of the engine's work buffer that the module writes or reads. */
    int getChannelOffset() const noexcept { return channelOffset; }
    void setChannelOffset (int newOffset) noexcept { channelOffset = newOffset; }

    /** Number of work-buffer channels the module handles (2 unless a module says otherwise). */
    int getNumChannels() const noexcept { return numChannels; }
    void setNumChannels (int newNumChannels) noexcept { numChannels = newNumChannels; }

    double getSampleRate() const noexcept { return sampleRate; }
    double getInverseSampleRate() const noexcept { return inverseSampleRate; }
    int getBlockSize() const noexcept { return blockSize; }
    float getTuningRatio() const noexcept { return tuningRatio; }

    /** The value of an enable parameter in real units (one atomic load). Any thread. */
    static float readParamValue (const AudioParam& param) noexcept { return param.get(); }

protected:
    /** Marks one of the module's own ports as holding one value (the same bits in every sample
        of the block just written, or cleared), so that readers asking holdsOneValue of it need
        not read its samples. Called in processBlock after sumInputs, once the port holds the
        block; the mark lasts until the module's next step. A writer that knows nothing marks
        nothing: readers then read the samples. Audio thread. */
    void markHoldsOneValue (Node& port) noexcept
    {
        jassert (port.owner == this);
        port.oneValueStep = stepCount;
    }

    /** See getDeclaredActivity. A switched activity without a switch parameter is asked. */
    void declareActivity (ActivityRule how, AudioParam* switchParam = nullptr) noexcept;

    /** See readsInputsInPlace. Construction only. */
    void setReadsInputsInPlace (bool inPlace) noexcept { inputsInPlace = inPlace; }

    /** Whether the working memory comes on demand (see hasOnDemandMemory): set by a
        constructor that was given an engine. */
    void setMemoryOnDemand (bool onDemand) noexcept { memoryOnDemand = onDemand; }
    bool isMemoryOnDemand() const noexcept { return memoryOnDemand; }

    juce::OwnedArray<Input> inputs;
    juce::OwnedArray<Output> outputs;

    double sampleRate = 44100.0;
    double inverseSampleRate = static_cast<double> (1.0f / 44100.0f);
    int blockSize = 64;
    // The ratio of a semitone the modules' pitch and cutoff powers take as their base, never
    // changed: a constant, so that a block reads no line of the module for it.
    static constexpr float semitoneRatio = 1.0594631f;
    float tuningRatio = 1.0f;
    float tempo = 120.0f;
    int numChannels = 2;
    int channelOffset = 0;

private:
    // Each cable's gain is copied here (when the plan is made and whenever the cable's gain
    // changes), so that summing reads no cable object. unitySource is the source while the gain
    // is exactly 1, else null: an input read in place tests that one word.
    // sourceLeftClear is the source module's outputsLeftClear (a byte reading 0 when it has
    // none): nonzero, the source carries the cleared mark and its port is not read. The cable an
    // entry copies is found by its place in the inputs' cable lists (cableGainChanged), so that
    // an entry keeps to 40 bytes.
    struct SummedCable
    {
        std::atomic<float> gain { 1.0f };
        std::atomic<const Node*> unitySource { nullptr };
        const Node* source = nullptr;
        const float* sourceSamples = nullptr;
        const std::uint8_t* sourceLeftClear = nullptr;
    };

    // The summing plan: the inputs with cables, each with its run of cables. The inputs that
    // are read in place and have exactly one cable come first, then those read in place with
    // several cables, then the others, each part in input order (each input is filled from
    // outputs only, so their order changes no sample).
    struct SummedInput
    {
        Input* input;
        const SummedCable* cables;
        int numCables;
        bool inPlace; // read in place while one sounding cable of gain 1 feeds it
    };

    bool inputsInPlace = false;
    bool memoryOnDemand = false;
    std::vector<SummedInput> summedInputs;
    const SummedInput* endOfSingleCables = nullptr;
    const SummedInput* endOfInPlaceInputs = nullptr;
    const SummedInput* endOfPlan = nullptr;

    // The one-cable inputs read in place point at their sources until the first whose gain is
    // not 1 (firstUntoldInput): told when planChanges stood at toldPlanChanges. A new plan and
    // every gain change move planChanges (after the new gain is stored), so that the next sum
    // tells them again. planAllTold (beside the step count) says firstUntoldInput == endOfPlan.
    const SummedInput* firstUntoldInput = nullptr;
    std::unique_ptr<SummedCable[]> summedCables;
    int numSummedCables = 0;

    // Answers as sumInputsTellingSingleCables.
    bool sumPlannedInputs (int numSamples) noexcept;
    [[gnu::noinline]] void sumPlanFrom (const SummedInput* input, int numSamples) noexcept;

    std::atomic<AudioParam*> enableParam { nullptr };
    std::atomic<bool> ownDisabled { false };
    std::atomic<bool>* disabledFlag = &ownDisabled;
    const std::uint8_t* outputsLeftClear = nullptr;
    ActivityRule declaredActivity = ActivityRule::asked;
    AudioParam* activitySwitch = nullptr;
    static std::atomic<unsigned> activityGeneration;

protected:
    // The catalogue record (eight strings) lies behind every field a block reads, so that those
    // share the object's first lines with its vtable.
    const ModuleInfo info;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioModule)
};
} // namespace brc
