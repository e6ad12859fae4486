#pragma once

#include "core/BrcKeyboardState.h"
#include "core/EventBuffer.h"
#include "core/StateListeners.h"
#include "core/Synth.h"
#include "dsp/ModuleFactory.h"
#include "graph/AudioGraph.h"
#include "params/AudioParam.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class PluginProcessor;

namespace brc
{
class AudioPreviewManager;
class ChordExtraction;
class ChordManager;
class FXManager;
class FXManagerEffects;
class WorkingMemorySteward;
class FilterResponseManager;
class InstrumentManager;
class InstrumentLibraryLink;
class MacroManager;
class ModManager;
class NodeManager;
class ParameterManager;
class PresetManager;
class PropertyStorage;
class Randomiser;
class SampleManager;
class SettingsManager;
class SimplerManager;
class VisualizerPrograms;
class BoolParam;

/** What a tool or a test may change in how the engine is built. The processor a host creates
    uses the defaults. */
struct EngineOptions
{
    using ModuleMaker = std::function<std::unique_ptr<AudioModule> (const ModuleInfo&, const ModuleContext&)>;

    /** Makes each module of the graph; empty: brc::createModule (the module of the type, null
        for a type it does not know). */
    ModuleMaker moduleFactory;

    /** Runs right after the preset manager exists, before anything binds to it. */
    std::function<void (PresetManager&)> presetManagerCreated;
};

/** The record through which the processor reaches the voice allocator. */
struct SynthHandle
{
    Synth* synth = nullptr;
};

/**
    The one central object of an instance. It creates every manager in a fixed order, builds the
    audio graph from the module catalogue, creates and wires the voices, loads the first preset
    unless a host restore is running, and follows the preset state. It is also the voice
    allocator (its base brc::Synth) and renders each sub-block (renderSubBlock).

    Managers are created in this order: the application settings store and the instance
    settings, the log, the preset manager, the audio previews, the parameters (919 host
    parameters, handed to the processor), the node manager, the sample library, the chord
    manager, the visualisers, the macros, the effect chains with the randomiser that rolls them,
    chord detection, the two simple samplers and the two instrument players, the preset's voice
    settings; then the graph, the modulation sources, the voices, the fixed cables, the EQ band
    responses and the first preset. They are destroyed in the reverse order (the randomiser before
    the effect chains it reaches, the macros before the parameters they drive), the preset manager
    (whose tree the others follow) and the settings store last. The start-up leaves the undo
    history empty: nothing it stores is a step the user can undo.

    The engine reacts to a few parameters that change the voice structure: the two layer engine
    selectors (one engine switch of the layer on, the others off), the two Monopoly switches
    (mono mode on one layer) and the layer on-switches under mono mode.

    Threads. Construction, teardown, the listeners and the accessors run on the message thread;
    renderSubBlock on the audio thread (it only tries the voice lock: busy gives a silent
    sub-block, and no allocation, log or wait happens there); prepare on the thread that prepares
    the processor.
*/
class Engine : public Synth,
               public LiveValueProvider,
               public PresetStateListener,
               public AudioParam::Listener,
               public juce::Value::Listener
{
public:
    /** Builds the whole engine; the first preset is loaded when the constructor returns. The
        processor must outlive the engine. Message thread; allocates. */
    explicit Engine (PluginProcessor& processor, EngineOptions options = {});
    ~Engine() override;

    //==============================================================================
    /** Resets every voice, sizes the mix bus to min(blockSize, 64) samples, prepares every
        module with the sample rate (Hz) and that size, and prepares both oscilloscopes under
        their mutexes. Not during a render; allocates. */
    void prepare (double sampleRate, int blockSize);

    /** Renders output.getNumSamples() (at most 64) samples into output (1 or 2 channels, clear on
        entry). With one channel it receives the master output's right channel. The events are
        the block's output events. Audio thread; try-lock, no allocation. */
    void renderSubBlock (const EventBuffer& events, juce::AudioBuffer<float>& output);

    /** Hands the tempo (beats per minute) of the block to the modules. Audio thread. */
    void setTempo (double bpm) noexcept;

    //==============================================================================
    /** The engine rests while no voice sounds and the master output has stayed below
        restThreshold for restHoldSeconds plus the longest silent gap the master chain's active
        modules may hold (a delay line): renderSubBlock then renders nothing at all (modulation,
        voices, chains, oscilloscopes) and leaves its output clear. A started voice, or audio at
        the processor's input, wakes it for that very sub-block; the modulation sources then
        catch up with the time that passed. Every prepare starts it rendering. Any thread. */
    bool isResting() const noexcept { return resting.load (std::memory_order_relaxed); }

    /** Audio arrived at the processor's input: the next sub-block renders. Audio thread. */
    void wakeForInput() noexcept { inputWake.store (true, std::memory_order_relaxed); }

    /** Whether the engine may rest (on by default). Off, every sub-block renders, as a
        comparison that never rests needs. Any thread. */
    void setRestingAllowed (bool allowed) noexcept { restingAllowed.store (allowed, std::memory_order_relaxed); }

    /** -120 dBFS: a master output whose peak stays below it counts as silent. */
    static constexpr float restThreshold = 1.0e-6f;

    /** How long the master output stays silent before the engine rests, beyond the chain's
        gaps: long enough for the meters to fall and the limiter to recover. */
    static constexpr double restHoldSeconds = 2.0;

    //==============================================================================
    PropertyStorage& getPropertyStorage() noexcept { return *propertyStorage; }
    PresetManager& getPresetManager() noexcept { return *presetManager; }
    ParameterManager& getParameterManager() noexcept { return *parameterManager; }
    AudioPreviewManager& getAudioPreviewManager() noexcept { return *audioPreviewManager; }
    NodeManager& getNodeManager() noexcept { return *nodeManager; }
    ChordManager& getChordManager() noexcept { return *chordManager; }
    SampleManager& getSampleManager() noexcept { return *sampleManager; }
    VisualizerPrograms& getVisualizerPrograms() noexcept { return *visualizerPrograms; }

    /** The MIDI note (0..127) of the newest voice that sounded in a render, -1 until one did.
        Written by the audio thread; any thread reads it. */
    int getCurrentVoiceNote() const noexcept { return currentVoiceNote.load (std::memory_order_relaxed); }

    /** What the renders did since the engine was made: the sub-blocks that rendered (a rest, a
        busy lock or an empty sub-block count none) and, summed over them, the voices that
        sounded in each (polyphonic and mono; a voice resting in its silent tail does not sound).
        Read before and after a stretch of blocks, the difference of the second over that of the
        first is the number of voices that played it. Written by the audio thread; any thread. */
    std::uint64_t getRenderedSubBlocks() const noexcept { return renderedSubBlocks.load (std::memory_order_relaxed); }
    std::uint64_t getSoundedVoiceSubBlocks() const noexcept { return soundedVoiceSubBlocks.load (std::memory_order_relaxed); }
    SettingsManager& getSettingsManager() noexcept { return *settingsManager; }
    FXManager& getFXManager() noexcept { return *fxManager; }
    MacroManager& getMacroManager() noexcept { return *macroManager; }
    ModManager& getModManager() noexcept { return *modManager; }
    Randomiser& getRandomiser() noexcept { return *randomiser; }
    ChordExtraction& getChordExtraction() noexcept { return *chordExtraction; }
    FilterResponseManager* getEqResponseManager (int band) const noexcept;

    /** "Simpler-A" / "Simpler-B", "Instrument-A" / "Instrument-B"; null for any other name. */
    SimplerManager* getSimplerManager (const juce::String& name) const;
    InstrumentManager* getInstrumentManager (const juce::String& name) const;

    /** Whether a sound of the current preset is still on its way: a mapping load of either
        instrument layer, or a single sample that the sample manager decodes or hands over.
        Message thread. */
    bool areSoundsLoading() const;

    /** What the current preset plays and cannot, one line each, naming it: the instrument or the
        samples of each layer that is on and plays that source. Ask once areSoundsLoading is
        false. Empty when nothing is missing. Message thread; reads the file system. */
    juce::StringArray findMissingSounds() const;

    /** Where a preset's missing sounds are told (title, text): once per preset, when its loads
        have ended and findMissingSounds named something. The log gets one line either way;
        empty: the log only (no editor). Message thread. */
    using MissingSoundsNotifier = std::function<void (const juce::String& title, const juce::String& text)>;
    void setMissingSoundsNotifier (MissingSoundsNotifier notifier);

    /** When the first preset could not be read at start-up (the default preset then plays), what
        is told about it: "Preset Not Loaded" and a text naming the preset. It waits here until a
        notifier is set (the editor opens after the engine), which then gets it once; empty when
        nothing is waiting. Message thread. */
    const juce::String& getPendingLoadNotice() const noexcept { return pendingLoadNotice; }

    /** What the last preset's check found (empty until a check found something, and after a
        preset whose sounds all loaded). Message thread. */
    const juce::StringArray& getLastMissingSounds() const noexcept { return lastMissingSounds; }

    /** The parameter of that id, or null. Message thread. */
    AudioParam* getParam (const juce::String& parameterId) const;

    /** The preset's undo manager. Message thread. */
    juce::UndoManager& getUndoManager();

    /** The per-instance settings ("INSTANCESETTINGS": "chord_mode", "standaloneBpm",
        "transformerMomentaryMode"), saved with the plug-in state. Message thread. */
    juce::ValueTree& getInstanceSettings() noexcept { return instanceSettings; }

    /** Events the user interface posts for the audio thread. */
    UIEventQueue& getUiEventQueue() noexcept { return uiEventQueue; }

    BrcKeyboardState& getKeyboardState() noexcept { return keyboardState; }
    AudioGraph& getGraph() noexcept { return graph; }
    const SynthHandle& getSynthHandle() const noexcept { return *synthHandle; }
    PluginProcessor* getProcessor() const noexcept { return processor; }
    Engine& getEngine() noexcept { return *this; }

    /** "MasterFx-MasterFx0-OutModule1", whose outputs are the instance's sound. */
    AudioModule* getMasterOutModule() const noexcept { return masterOutModule; }

    //==============================================================================
    /** The address of a live meter value ("MasterFx_MasterFx0_Crossfader1_rmsOut1B"): the module
        of the first three parts, asked for the value named by the fourth; null when either is
        unknown. Message thread. */
    float* resolveLiveValue (const juce::String& name) const;

    /** The live values resolved at start-up, in the name map's order (nulls included). */
    const std::vector<float*>& getLiveValuePointers() const noexcept { return liveValuePointers; }

    /** The current pack's "foregroundColor" and "backgroundColor"; transparent black without a
        pack. Message thread; waits for the colour's short mutex. */
    juce::Colour getCurrentPackColour() const;
    juce::Colour getCurrentPackSecondaryColour() const;

    /** The last values of the master crossfader's A and B gains (dB). Any thread. */
    float getCrossfaderGainA() const noexcept { return crossfaderGainA.load(); }
    float getCrossfaderGainB() const noexcept { return crossfaderGainB.load(); }

    //==============================================================================
    /** The dice (brc::Randomiser), each roll one undo step: the envelopes of a layer (-1 both,
        0 layer 1, 1 layer 2; a layer takes part while its "Synth-EnginesN-On" is on), and the
        three effect chains with their parameters. amount 0 to 1. Message thread. */
    void randomizeEnvelopes (float amount, int layer);
    void randomizeEffects (float amount);

    /** The dice's sounds (engineSelector 0 layer A, 1 layer B, -1 both; a layer takes part while
        its "Synth-EnginesN-On" is on or absent): rolls the layer's oscillator, sampler,
        multi-sampler and EQ parameters and the crossfader level (one undo step), then loads a
        random instrument (type "Instruments") or library sample (type "Sampler") into it,
        preferring the category of the sound it had ("Imported" and "Default" are no category),
        and turns mono playing off for layers playing instruments. Message thread. */
    void randomizeSounds (float amount, int engineSelector);

    /** The layer's selected type text, trimmed, and the category of its sound: the current
        instrument's primary tag, or the primary tag of the first sample of its simple sampler.
        Empty texts for a layer outside 0..1. Message thread. */
    struct SoundInfo
    {
        juce::String type, category;
    };
    SoundInfo getEngineSoundInfo (int engineIndex) const;
    bool isEngineInInstrumentMode (int engineIndex) const;

    /** Loads a random sound of the layer's type (see randomizeSounds). Message thread. */
    void pickRandomSoundForEngine (int engineIndex, const juce::String& previousType, const juce::String& previousCategory);

    /** Writes the factory preset of that name (getEffectFactoryPresets of the module's type)
        into the module's parameters, as a program change (source 7, told to the host), each value
        held to its range and stored in the preset's state through the undo manager (inside the
        caller's transaction), so it is saved and undone like any edit; keys the module has no
        parameter for are skipped, every other parameter keeps its value. False,
        changing nothing, when the type has no such preset or the graph has no such module.
        Message thread. */
    bool applyEffectPreset (const ModuleInfo& module, const juce::String& presetName);

    //==============================================================================
    /** The layer and Monopoly switches, the engine selectors and the crossfader gains (see the
        class comment). Message thread. */
    void audioParamChanged (const juce::String& parameterId, int parameterIndex, float value, int source) override;

    /** A change of the voice count rebuilds the active voices; a change of the voice mode is
        taken over by the allocator. Message thread. */
    void valueChanged (juce::Value& value) override;

    /** A new preset replaced the state: the voice settings are bound again, the effect chains
        re-synchronise their slot switches with the new preset, every module is reset and every
        voice released (under the render lock, so no render overlaps), and LFO 1's retrigger takes
        LFO 2's. Message thread. */
    void presetStateReplaced (juce::ValueTree& newState) override;
    void presetStateChanged (juce::ValueTree&) override {}

    /** Binds the voice count and voice mode to the preset's "SETTINGS" child (created without
        undo when missing). Message thread. */
    void bindVoiceSettings();

    /** The three EQ band responses of "MasterFx-MasterFx0-Eq1" .. "Eq3". Message thread. */
    void createEqResponseManagers();

    /** Finds the parameters the engine reacts to and listens to them; switches LFO 1 on. */
    void cacheKeyParameters();

protected:
    bool isLoadingPreset() const noexcept override;
    int getCurrentChordNote() const noexcept override;
    bool isLayerSwitchOn (int layer) const noexcept override;

private:
    void init (PluginProcessor& processorToUse);
    void buildGraph();
    void registerVoiceSamplers();
    void loadFirstPreset();
    void resetModulesAndVoices();
    void pushScopes (int numSamples, bool anyVoiceSounded) noexcept;
    bool keepResting (int numSamples) noexcept;
    void followQuiet (int numSamples, bool anyVoiceSounded) noexcept;
    juce::int64 quietSamplesBeforeRest() const noexcept;
    void onEngineSelected (int layer, AudioParam& selector, int source);
    void checkMissingSounds();
    void onMonopolyChanged (int layer, int source);

    struct StepLanes;

    // The settings store is made first and destroyed last: the chord manager listens to it.
    std::unique_ptr<PropertyStorage> propertyStorage;
    std::unique_ptr<PresetManager> presetManager;
    std::unique_ptr<ParameterManager> parameterManager;
    std::unique_ptr<AudioPreviewManager> audioPreviewManager;
    std::unique_ptr<NodeManager> nodeManager;
    std::unique_ptr<ChordManager> chordManager;
    std::unique_ptr<MacroManager> macroManager;
    std::unique_ptr<SampleManager> sampleManager;
    std::unique_ptr<VisualizerPrograms> visualizerPrograms;
    std::atomic<int> currentVoiceNote { -1 };
    std::atomic<std::uint64_t> renderedSubBlocks { 0 };
    std::atomic<std::uint64_t> soundedVoiceSubBlocks { 0 };
    std::unique_ptr<SynthHandle> synthHandle;
    std::unique_ptr<SimplerManager> simplerManagerA, simplerManagerB;
    std::unique_ptr<InstrumentManager> instrumentManagerA, instrumentManagerB;
    std::unique_ptr<InstrumentLibraryLink> instrumentLibrary; // what pack export and import see of both
    std::array<std::unique_ptr<FilterResponseManager>, 3> eqResponseManagers;
    std::unique_ptr<SettingsManager> settingsManager;
    std::unique_ptr<FXManager> fxManager;
    std::unique_ptr<FXManagerEffects> fxManagerEffects; // the randomiser's view of the chains
    std::unique_ptr<Randomiser> randomiser;
    std::unique_ptr<ModManager> modManager;
    std::unique_ptr<ChordExtraction> chordExtraction;
    juce::ValueTree instanceSettings;
    UIEventQueue uiEventQueue;
    AudioModule* masterOutModule = nullptr;
    Output* masterOutLeft = nullptr;
    Output* masterOutRight = nullptr;
    AudioGraph graph;
    std::unique_ptr<WorkingMemorySteward> workingMemory; // goes before the graph it follows
    std::unique_ptr<StepLanes> stepLanes; // the lockstep's lanes, step index by step index
    PluginProcessor* const processor;
    BrcKeyboardState keyboardState;
    juce::AudioBuffer<float> renderBuffer;
    EventBuffer renderEvents;
    AudioParam* lfo1RetriggParam = nullptr;
    AudioParam* lfo2RetriggParam = nullptr;
    std::array<BoolParam*, 2> engineOnParams {};
    std::atomic<bool> resting { true };
    std::atomic<bool> restingAllowed { true };
    std::atomic<bool> inputWake { false };
    juce::int64 quietSamples = 0;
    juce::int64 restedSamples = 0;
    juce::int64 restHoldSamples = (juce::int64) (44100.0 * restHoldSeconds);
    std::atomic<float> crossfaderGainA { 1.0f };
    std::atomic<float> crossfaderGainB { 1.0f };
    std::vector<float*> liveValuePointers;
    std::array<AudioParam*, 2> selectedEngineParams {};
    std::array<AudioParam*, 2> monopolyParams {};
    std::array<std::array<AudioParam*, 4>, 2> layerEngineOnParams {};
    const EngineOptions options;

    // Waits for a new preset's loads to end, then says once what it lacks. Last member: it
    // stops before anything it asks goes.
    struct CallbackTimer : juce::Timer
    {
        std::function<void()> callback;
        void timerCallback() override { callback(); }
    };
    MissingSoundsNotifier missingSoundsNotifier;
    juce::StringArray lastMissingSounds;
    juce::String pendingLoadNotice;
    int quietChecks = 0;
    CallbackTimer missingSoundsTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Engine)
};
} // namespace brc
