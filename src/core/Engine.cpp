#include "core/Engine.h"
#include "core/MessageThread.h"

#include "core/GlobalLogger.h"
#include "core/Identifiers.h"
#include "core/LiveValues.h"
#include "core/PluginProcessor.h"
#include "core/PropertyStorage.h"
#include "core/SettingsManager.h"
#include "core/WorkingMemory.h"
#include "dsp/effects/EffectFactoryPresets.h"
#include "dsp/sources/Adsr.h"
#include "dsp/sources/AnalogFilter.h"
#include "dsp/sources/AnalogOscillator.h"
#include "library/previews/AudioPreviewManager.h"
#include "chords/ChordManager.h"
#include "ui/visual/FilterResponseManager.h"
#include "library/instruments/InstrumentLibraryLink.h"
#include "library/instruments/InstrumentManager.h"
#include "library/packs/PresetPack.h"
#include "library/SampleManager.h"
#include "library/SimplerManager.h"
#include "ui/visual/VisualizerPrograms.h"
#include "detect/ChordExtraction.h"
#include "dsp/effects/FXManager.h"
#include "graph/DefaultWiring.h"
#include "graph/GraphBindings.h"
#include "graph/NodeManager.h"
#include "library/PresetManager.h"
#include "params/FXManagerEffects.h"
#include "params/MacroManager.h"
#include "params/ModManager.h"
#include "params/ParameterManager.h"
#include "params/Randomiser.h"
#include "theory/TheoryTables.h"

#include <cmath>
#include <utility>

namespace brc
{
namespace
{
constexpr int maxSubBlock = Node::maxBlockSize;

const char* const layerEngineOnIds[2][4] {
    { "Synth-MultiSampler1-On", "Synth-Sampler1-On", "Synth-AnalogOscillator1-On", "Synth-Atmosphere1-On" },
    { "Synth-MultiSampler2-On", "Synth-Sampler2-On", "Synth-AnalogOscillator2-On", "Synth-Atmosphere2-On" },
};

const juce::String engineOnIds[2] { "Synth-Engines1-On", "Synth-Engines2-On" };
const juce::String crossfaderGainAId ("MasterFx-MasterFx0-Crossfader1-ChAGain");
const juce::String crossfaderGainBId ("MasterFx-MasterFx0-Crossfader1-ChBGain");

// What the oscilloscopes receive for a sub-block in which no voice sounded; never written.
const std::array<float, maxSubBlock> silence {};
} // namespace

// The shared lanes the lockstep opens around each step index (envelopes, filters, saws), told
// from the module at that index of the first stepping voice's group. The type tests are made
// again only when that group or its number of modules changes (a group only ever gains
// modules), so a block reads one entry a step instead of making up to three type tests.
struct Engine::StepLanes
{
    struct Entry
    {
        ADSR::HeldLanes* held = nullptr;
        brcdsp::LadderFilterProcessor::SteadyLanes* filter = nullptr;
        brcdsp::MultiOscil::SawLanes* saw = nullptr;
    };

    // Steps past the table are told one by one, as before.
    static constexpr int maxSteps = 64;

    static Entry tell (AudioModule* module) noexcept
    {
        Entry entry;
        entry.held = ADSR::heldLanesOf (module);
        entry.filter = entry.held == nullptr ? AnalogFilter::steadyLanesOf (module) : nullptr;
        entry.saw = entry.held == nullptr && entry.filter == nullptr ? AnalogOscillator::sawLanesOf (module) : nullptr;
        return entry;
    }

    const Entry& at (const AudioGraph::Group& group, int index) noexcept
    {
        const auto& modules = group.getModules();

        if (&group != toldGroup || modules.size() != toldModules)
        {
            toldGroup = &group;
            toldModules = modules.size();

            for (int m = 0; m < juce::jmin (maxSteps, toldModules); ++m)
                entries[(size_t) m] = tell (modules[m]);
        }

        if (index < maxSteps)
            return entries[(size_t) index];

        spare = tell (modules[index]);
        return spare;
    }

    void forget() noexcept { toldGroup = nullptr; }

    std::array<Entry, maxSteps> entries {};
    Entry spare;
    const AudioGraph::Group* toldGroup = nullptr;
    int toldModules = -1;
};

Engine::Engine (PluginProcessor& processorToUse, EngineOptions engineOptions)
    : processor (&processorToUse),
      options (std::move (engineOptions))
{
    // The music theory library's tables, caches and dictionaries exist before any chord is read.
    theory::initialiseTheoryLibrary();
    init (processorToUse);
}

Engine::~Engine()
{
    // Nothing may reach the engine while its members go: the preset tree, the voice settings
    // and the parameters hold plain pointers to it.
    missingSoundsTimer.stopTimer();
    stopListeningToAllParams();

    if (presetManager != nullptr)
    {
        presetManager->removePresetStateListener (this);
        presetManager->setSampleLibrary (nullptr);
        presetManager->setInstrumentLibrary (nullptr);
    }

    getVoiceCountValue().removeListener (this);
    getVoiceModeValue().removeListener (this);
}

//==============================================================================
void Engine::init (PluginProcessor& processorToUse)
{
    propertyStorage = std::make_unique<PropertyStorage> ("Orvelle");
    instanceSettings = SettingsManager::createInstanceSettings();

    if (auto* logger = GlobalLogger::getInstance())
        logger->configureFromSettings (*propertyStorage);

    juce::Logger::writeToLog ("Engine::init");

    synthHandle = std::make_unique<SynthHandle> (SynthHandle { this });

    presetManager = std::make_unique<PresetManager>();
    presetManager->setInstanceSettings (instanceSettings);

    // The engine follows preset replacements from here on. JUCE calls the listeners of a tree
    // newest first, so the engine, registered before every manager, hears of a new preset last,
    // when the parameters, connections and settings are already bound to it.
    presetManager->addPresetStateListener (this);

    if (options.presetManagerCreated != nullptr)
        options.presetManagerCreated (*presetManager);

    auto& presetTree = presetManager->getPresetState();

    audioPreviewManager = std::make_unique<AudioPreviewManager> (*this);
    parameterManager = std::make_unique<ParameterManager> (processorToUse, *presetManager);
    nodeManager = std::make_unique<NodeManager> (graph, processorToUse.getCallbackLock(), *presetManager);
    sampleManager = std::make_unique<SampleManager> (*this);
    presetManager->setSampleLibrary (sampleManager.get());

    chordManager = std::make_unique<ChordManager> (presetTree, *this);
    const bool momentary = static_cast<bool> (instanceSettings.getProperty (ids::transformerMomentaryMode, false));

    if (momentary && chordManager->getActiveTransformerKey() != -1)
        chordManager->deactivateTransformer (chordManager->getActiveTransformerKey());

    chordManager->setMomentaryMode (momentary);

    visualizerPrograms = std::make_unique<VisualizerPrograms> (*this);
    macroManager = std::make_unique<MacroManager> (*parameterManager, *presetManager);
    fxManager = std::make_unique<FXManager> (*this, presetTree);
    fxManagerEffects = std::make_unique<FXManagerEffects> (*this, *fxManager);
    randomiser = std::make_unique<Randomiser> (*parameterManager, *macroManager, presetManager->getUndoManager());
    randomiser->setEffects (fxManagerEffects.get());
    chordExtraction = std::make_unique<ChordExtraction> (*this);
    simplerManagerA = std::make_unique<SimplerManager> (*this, ids::SIMPLERA, presetTree);
    simplerManagerB = std::make_unique<SimplerManager> (*this, ids::SIMPLERB, presetTree);
    instrumentManagerA = std::make_unique<InstrumentManager> (*this, ids::INSTRUMENTA, presetTree);
    instrumentManagerB = std::make_unique<InstrumentManager> (*this, ids::INSTRUMENTB, presetTree);
    instrumentLibrary = std::make_unique<InstrumentLibraryLink> (*instrumentManagerA, *instrumentManagerB);
    presetManager->setInstrumentLibrary (instrumentLibrary.get());
    settingsManager = std::make_unique<SettingsManager> (*presetManager);

    buildGraph();
    fxManager->presetStateReplaced (presetTree); // the slots bind to the graph's modules
    modManager = std::make_unique<ModManager> (graph);
    createVoices (*this, graph);

    wiring::createDefaultConnections (*nodeManager);
    wiring::wireNoiseEnvelopes (*nodeManager);
    registerVoiceSamplers();
    createEqResponseManagers();

    loadFirstPreset();

    masterOutModule = graph.findModule ("MasterFx-MasterFx0-OutModule1");

    if (masterOutModule != nullptr)
    {
        masterOutLeft = masterOutModule->getOutput ("out0");
        masterOutRight = masterOutModule->getOutput ("out1");
    }

    getVoiceCountValue().addListener (this);
    getVoiceModeValue().addListener (this);

    bindVoiceSettings();
    bindings::bindLayerEnableParams (graph, [this] (const juce::String& id) { return getParam (id); });

    for (const auto& entry : liveValueNames())
        liveValuePointers.push_back (resolveLiveValue (entry.first));

    cacheKeyParameters();
    wiring::setDefaultChannelOffsets (graph);

    // After the layer switches became the voice modules' enable parameters: they tell which
    // modules are in use.
    workingMemory = std::make_unique<WorkingMemorySteward> (graph, processorToUse.getCallbackLock());
    workingMemory->prepare();

    // Until the processor prepares the engine, a render still finds a bus of the usual size.
    renderBuffer.setSize (4, maxSubBlock);

    if (getNumVoices() == 0)
        rebuildActiveVoices();

    // What the start-up stored (the effect chains' slot switches among it) belongs to the
    // initial state: an undo right after it must not take the instrument apart.
    presetManager->getUndoManager().clearUndoHistory();
}

void Engine::buildGraph()
{
    const ModuleContext context { [this] (const juce::String& id) { return getParam (id); }, this };
    const auto& make = options.moduleFactory;

    graph.buildAudioGraph ([&] (const ModuleInfo& record)
                           { return make != nullptr ? make (record, context) : createModule (record, context); });
    graph.reindexPorts();
    nodeManager->buildMaps (&graph);

    // The voices in lockstep run the envelopes' held attacks and decays side by side.
    ADSR::shareHeldLanes (graph.getAllModules());
    AnalogFilter::shareSteadyLanes (graph.getAllModules());
    AnalogOscillator::shareSawLanes (graph.getAllModules());
    stepLanes = std::make_unique<StepLanes>();
}

void Engine::registerVoiceSamplers()
{
    bindings::SamplerRegistry registry;
    registry.simplerA = [this] (AudioModule& m) { simplerManagerA->addSampler (m); };
    registry.simplerB = [this] (AudioModule& m) { simplerManagerB->addSampler (m); };
    registry.instrumentA = [this] (AudioModule& m) { instrumentManagerA->addSampler (m); };
    registry.instrumentB = [this] (AudioModule& m) { instrumentManagerB->addSampler (m); };
    bindings::registerVoiceSamplers (graph, registry);
}

void Engine::loadFirstPreset()
{
    if (presetManager->isRestoringHostState())
    {
        juce::Logger::writeToLog ("Skipping loadFirstPreset - DAW state restoration in progress");
        return;
    }

    if (presetManager->getNumFilteredPresets() == 0 || presetManager->loadPresetFromFilteredList (0, false))
        return;

    // A first preset that cannot be read would leave the fresh instance silent: the default
    // preset plays instead, and the user is told.
    // A preset file that cannot be read has no name in the catalogue either.
    const auto name = presetManager->getFilteredPresets().front()->getName();
    const auto which = name.isNotEmpty() ? "preset \"" + name + "\"" : juce::String ("first preset");
    juce::Logger::writeToLog ("Engine: the " + which + " could not be read; the default preset plays instead");
    presetManager->loadDefaultPreset();
    pendingLoadNotice = "The " + which + " could not be read, so the default preset plays instead.";

    if (missingSoundsNotifier != nullptr)
        missingSoundsNotifier ("Preset Not Loaded", std::exchange (pendingLoadNotice, {}));
}

void Engine::setMissingSoundsNotifier (MissingSoundsNotifier notifier)
{
    missingSoundsNotifier = std::move (notifier);

    if (missingSoundsNotifier != nullptr && pendingLoadNotice.isNotEmpty())
        missingSoundsNotifier ("Preset Not Loaded", std::exchange (pendingLoadNotice, {}));
}

void Engine::createEqResponseManagers()
{
    for (int band = 0; band < 3; ++band)
    {
        eqResponseManagers[(size_t) band].reset();

        if (auto* module = graph.findModule ("MasterFx-MasterFx0-Eq" + juce::String (band + 1)))
            eqResponseManagers[(size_t) band] = std::make_unique<FilterResponseManager> (*this, module->getInfo());
    }
}

void Engine::bindVoiceSettings()
{
    auto settings = presetManager->getPresetState().getOrCreateChildWithName (ids::SETTINGS, nullptr);
    auto* undo = &presetManager->getUndoManager();

    getVoiceCountValue().referTo (settings.getPropertyAsValue (ids::numVoice, undo, false));
    getVoiceModeValue().referTo (settings.getPropertyAsValue (ids::voiceMode, undo, false));
    refreshVoiceSettings();
}

void Engine::cacheKeyParameters()
{
    const auto listenTo = [this] (auto* param)
    {
        if (param != nullptr)
            param->addListener (this);

        return param;
    };

    for (const auto* id : { &crossfaderGainAId, &crossfaderGainBId })
        listenTo (dynamic_cast<FloatParam*> (getParam (*id)));

    for (int layer = 0; layer < 2; ++layer)
    {
        const auto l = (size_t) layer;
        const auto prefix = "Synth-Engines" + juce::String (layer + 1);

        selectedEngineParams[l] = listenTo (dynamic_cast<ChoiceParam*> (getParam (prefix + "-Selected")));
        engineOnParams[l] = listenTo (dynamic_cast<BoolParam*> (getParam (engineOnIds[layer])));
        monopolyParams[l] = listenTo (dynamic_cast<BoolParam*> (getParam (prefix + "-Monopoly")));

        for (size_t j = 0; j < 4; ++j)
            layerEngineOnParams[l][j] = listenTo (dynamic_cast<BoolParam*> (getParam (layerEngineOnIds[layer][j])));
    }

    // LFO 1 runs from every start of the engine. The value is stored in the preset too: were it
    // only the running value, a saved state would hold the switch off, and the instrument would
    // sound different (and show the host other values) after the project is reopened.
    if (auto* lfo1On = getParam ("Modulation-Modulation0-Lfo1-On"))
        lfo1On->setValueAndStore (1.0f, ParamChangeSource::presetBinding);

    lfo1RetriggParam = getParam ("Modulation-Modulation0-Lfo1-Retrigg");
    lfo2RetriggParam = listenTo (getParam ("Modulation-Modulation0-Lfo2-Retrigg"));
}

//==============================================================================
void Engine::prepare (double sampleRate, int blockSize)
{
    audioPreviewManager->setDeviceSampleRate (sampleRate);
    resetAllVoices();

    const int n = juce::jlimit (1, maxSubBlock, blockSize);

    if (renderBuffer.getNumChannels() != 4 || renderBuffer.getNumSamples() != n)
        renderBuffer.setSize (4, n);

    graph.prepare (sampleRate, n);

    if (stepLanes != nullptr)
        stepLanes->forget();

    if (workingMemory != nullptr)
        workingMemory->prepare();

    // The engine renders again from here and rests once the hold has passed in silence.
    restHoldSamples = (juce::int64) (sampleRate * restHoldSeconds);
    quietSamples = restedSamples = 0;
    resting.store (false, std::memory_order_relaxed);

    for (int i = 0; i < VisualizerPrograms::numOscilloscopes; ++i)
    {
        auto& scope = visualizerPrograms->getOscilloscope (i);
        const std::lock_guard<std::mutex> lock (scope.getProgramLock());
        scope.setSampleRate (sampleRate);
        scope.resetFifo();
        scope.prepare();
    }
}

void Engine::setTempo (double bpm) noexcept
{
    graph.setTempo (static_cast<float> (bpm));
}

void Engine::renderSubBlock (const EventBuffer& events, juce::AudioBuffer<float>& output)
{
    const int len = juce::jmin (output.getNumSamples(), renderBuffer.getNumSamples());
    const juce::ScopedTryLock renderLock (getVoiceLock());

    if (! renderLock.isLocked() || len <= 0)
        return;

    if (keepResting (len))
        return;

    renderBuffer.clear();
    renderEvents.clear();
    renderEvents.appendAll (events);

    if (auto* modulation = getModVoice())
        modulation->render (renderEvents, renderBuffer, len);

    // The voices that play their whole group run in lockstep: module by module, each module
    // over all of them, in voice order (the code and the branches of a module stay warm over
    // the voices). The others (idle, or counting a silent tail down) render alone; they add
    // nothing to the mix bus, and every voice adds into the bus in voice order as before.
    const int k = getNumActivePolyVoices();
    bool sounding = false;
    std::uint64_t voicesSounded = 0;
    std::array<SynthVoice*, maxActiveVoices> stepping {};
    int numStepping = 0, numSteps = 0;

    const auto begin = [&] (SynthVoice* voice)
    {
        bool rendered = false;

        if (voice->beginLockstep (renderEvents, renderBuffer, len, rendered))
        {
            stepping[(size_t) numStepping++] = voice;
            numSteps = juce::jmax (numSteps, voice->getGroup()->getModules().size());
        }
        else if (rendered)
        {
            sounding = true;
            voicesSounded += voice->restsInSilentTail() ? 0u : 1u;
        }
    };

    for (int i = 0; i < k; ++i)
        if (auto* voice = getActiveSynthVoice (i))
            begin (voice);

    if (isMonoEnabled())
        if (auto* mono = getMonoVoice())
            begin (mono);

    // Each step reaches every voice's group in one call.
    std::array<AudioGraph::Group*, maxActiveVoices> steppingGroups {};
    std::array<EventBuffer*, maxActiveVoices> steppingEvents {};

    for (int v = 0; v < numStepping; ++v)
    {
        steppingGroups[(size_t) v] = stepping[(size_t) v]->getGroup();
        steppingEvents[(size_t) v] = &stepping[(size_t) v]->getLockstepEvents();
    }

    // The same envelope of every voice gathers its held attack or decay in the envelopes'
    // lanes, the same filter its steady ladder in the filters' lanes, the same oscillator its
    // steady saw in the saws' lanes; each set runs them side by side once the step has passed
    // every voice.
    const auto* firstGroup = numStepping > 0 ? stepping[0]->getGroup() : nullptr;

    // The voices' groups share their modules' activity rules and parameters (the same layout,
    // bound alike): each step's activity is told once for all of them.
    const bool activityShared = AudioGraph::Group::shareActivity (steppingGroups.data(), numStepping);

    for (int m = 0; m < numSteps; ++m)
    {
        // A step index past the first voice's modules opens no lanes, as a null module tells.
        const auto told = m < firstGroup->getModules().size() ? stepLanes->at (*firstGroup, m) : StepLanes::Entry {};
        auto* lanes = told.held;
        auto* filterLanes = told.filter;
        auto* sawLanes = told.saw;

        if (lanes != nullptr)
            lanes->begin();

        if (filterLanes != nullptr)
            filterLanes->begin();

        if (sawLanes != nullptr)
            sawLanes->begin();

        AudioGraph::Group::processSteps (m, steppingGroups.data(), steppingEvents.data(), numStepping, renderBuffer, len,
                                          activityShared);

        if (lanes != nullptr)
            lanes->finish();

        if (filterLanes != nullptr)
            filterLanes->finish();

        if (sawLanes != nullptr)
            sawLanes->finish();
    }

    for (int v = 0; v < numStepping; ++v)
    {
        stepping[(size_t) v]->finishLockstep (renderBuffer, len);
        sounding = true;
        voicesSounded += stepping[(size_t) v]->restsInSilentTail() ? 0u : 1u;
    }

    // Plain stores: only this thread writes the counts.
    renderedSubBlocks.store (renderedSubBlocks.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    soundedVoiceSubBlocks.store (soundedVoiceSubBlocks.load (std::memory_order_relaxed) + voicesSounded, std::memory_order_relaxed);

    pushScopes (len, sounding);
    graph.renderEffectLevels (renderEvents, renderBuffer, len, sounding);
    followQuiet (len, sounding);

    if (output.getNumChannels() == 1)
    {
        if (masterOutRight != nullptr)
            output.copyFrom (0, 0, masterOutRight->buffer, 0, 0, len);
    }
    else if (output.getNumChannels() == 2)
    {
        if (masterOutLeft != nullptr)
            output.copyFrom (0, 0, masterOutLeft->buffer, 0, 0, len);

        if (masterOutRight != nullptr)
            output.copyFrom (1, 0, masterOutRight->buffer, 0, 0, len);
    }
}

bool Engine::keepResting (int numSamples) noexcept
{
    // Both flags are cleared whatever happens next: what they announced is served now.
    const bool aVoiceStarted = takeVoiceStarted();
    const bool inputArrived = inputWake.load (std::memory_order_relaxed);

    if (inputArrived)
        inputWake.store (false, std::memory_order_relaxed);

    if (! resting.load (std::memory_order_relaxed))
        return false;

    if (! aVoiceStarted && ! inputArrived && restingAllowed.load (std::memory_order_relaxed))
    {
        restedSamples += numSamples;
        return true;
    }

    // Waking: the modulation sources catch up with the time that passed, so that a free LFO
    // stands where it would have stood.
    if (auto* modulation = graph.getModulationLevel())
        for (auto* group : modulation->getGroups())
            for (auto* module : group->getModules())
                module->catchUpRestedSamples (restedSamples);

    restedSamples = quietSamples = 0;
    resting.store (false, std::memory_order_relaxed);
    return false;
}

void Engine::followQuiet (int numSamples, bool anyVoiceSounded) noexcept
{
    float peak = restThreshold;

    if (! anyVoiceSounded && masterOutLeft != nullptr && masterOutRight != nullptr)
    {
        const auto left = juce::FloatVectorOperations::findMinAndMax (masterOutLeft->buffer.getReadPointer (0), numSamples);
        const auto right = juce::FloatVectorOperations::findMinAndMax (masterOutRight->buffer.getReadPointer (0), numSamples);
        peak = juce::jmax (-left.getStart(), left.getEnd(), -right.getStart(), right.getEnd());
    }

    // NaN counts as sound.
    if (! (peak < restThreshold) || ! restingAllowed.load (std::memory_order_relaxed))
    {
        quietSamples = 0;
        return;
    }

    quietSamples += numSamples;

    if (quietSamples >= quietSamplesBeforeRest())
    {
        restedSamples = 0;
        resting.store (true, std::memory_order_relaxed);
    }
}

juce::int64 Engine::quietSamplesBeforeRest() const noexcept
{
    // The master slots run in series, so their silent gaps add up.
    juce::int64 needed = restHoldSamples;

    if (auto* master = graph.getMasterFxLevel())
        for (auto* group : master->getGroups())
            for (auto* module : group->getModules())
                if (! module->isDisabled() && module->isActive())
                    needed += module->getTailGapSamples();

    return needed;
}

void Engine::pushScopes (int numSamples, bool anyVoiceSounded) noexcept
{
    auto& scope1 = visualizerPrograms->getOscilloscope (0);
    auto& scope2 = visualizerPrograms->getOscilloscope (1);

    if (! anyVoiceSounded)
    {
        scope1.pushAudio (silence.data(), silence.data(), numSamples);
        scope2.pushAudio (silence.data(), silence.data(), numSamples);
        return;
    }

    auto* newest = getMostRecentVoice();

    if (newest == nullptr)
        return;

    if (const int note = newest->getCurrentNoteNumber(); note >= 0 && note <= 127)
        currentVoiceNote.store (note, std::memory_order_relaxed);

    std::array<const float*, SynthVoice::numScopeTaps> taps {};

    for (int i = 0; i < SynthVoice::numScopeTaps; ++i)
        taps[(size_t) i] = newest->getScopeTap (i);

    // In mono mode the oscilloscope of the mono voice's layer shows the mono voice.
    if (isMonoEnabled())
    {
        if (auto* mono = getMonoVoice())
        {
            const int first = mono->getMonoLayer() == 0 ? 0 : 2;
            taps[(size_t) first] = mono->getScopeTap (first);
            taps[(size_t) first + 1] = mono->getScopeTap (first + 1);
        }
    }

    scope1.pushAudio (taps[0], taps[1], numSamples);
    scope2.pushAudio (taps[2], taps[3], numSamples);
}

//==============================================================================
void Engine::audioParamChanged (const juce::String& parameterId, int, float value, int source)
{
    // A layer switched off while the mono voice plays it: the mono note is released.
    for (int layer = 0; layer < 2; ++layer)
    {
        if (parameterId != engineOnIds[layer])
            continue;

        if (isMonoEnabled() && value == 0.0f && layer == getMonoLayer())
        {
            const juce::ScopedLock lock (getVoiceLock());

            if (auto* mono = getMonoVoice(); mono != nullptr && mono->isSounding())
            {
                const auto playing = mono->getNote();
                stopVoice (mono, playing, 0.0f, 0, true);
                mono->setKeyHeld (false);
            }
        }
    }

    for (int layer = 0; layer < 2; ++layer)
    {
        if (auto* selector = selectedEngineParams[(size_t) layer]; selector != nullptr && parameterId == selector->getParameterID())
        {
            onEngineSelected (layer, *selector, source);
            break;
        }

        if (auto* monopoly = monopolyParams[(size_t) layer]; monopoly != nullptr && parameterId == monopoly->getParameterID())
        {
            onMonopolyChanged (layer, source);
            break;
        }
    }

    if (parameterId == crossfaderGainAId)
        crossfaderGainA = value;
    else if (parameterId == crossfaderGainBId)
        crossfaderGainB = value;
}

void Engine::onEngineSelected (int layer, AudioParam& selector, int source)
{
    const auto k = static_cast<int> (std::nearbyint (selector.get()));

    if (k >= 0 && k < 4)
        for (int j = 0; j < 4; ++j)
            if (auto* engineOn = layerEngineOnParams[(size_t) layer][(size_t) j])
                engineOn->setValueAndStore (j == k ? 1.0f : 0.0f, source);

    // Instruments cannot play monophonically: choosing them from the editor ends mono mode for
    // the layer. The host and automation leave it as it is.
    if (source != ParamChangeSource::control)
        return;

    auto* choice = dynamic_cast<ChoiceParam*> (&selector);
    auto* monopoly = monopolyParams[(size_t) layer];

    if (choice == nullptr || monopoly == nullptr)
        return;

    const auto text = choice->getChoices()[static_cast<int> (choice->get())].trim();

    if (text == "Instruments" && monopoly->get() == 1.0f)
        monopoly->setValueAndStore (0.0f, source);
}

void Engine::onMonopolyChanged (int layer, int source)
{
    auto isOn = [this] (int l)
    {
        auto* param = monopolyParams[(size_t) l];
        return param != nullptr && param->get() == 1.0f;
    };

    const bool a = isOn (0);
    const bool b = isOn (1);

    if (a && b)
    {
        if (auto* other = monopolyParams[(size_t) (1 - layer)])
            other->setValueAndStore (0.0f, source);

        setMonoMode (layer, true);
    }
    else if (a || b)
    {
        setMonoMode (a ? 0 : 1, true);
    }
    else
    {
        setMonoMode (-1, false);
    }

    // Mono mode disables the modules of a layer in some voices: their memory follows.
    if (workingMemory != nullptr && brc::isMessageThread())
        workingMemory->scheduleReconcile();
}

void Engine::valueChanged (juce::Value& value)
{
    if (value.refersToSameSourceAs (getVoiceCountValue()))
        rebuildActiveVoices();
    else if (value.refersToSameSourceAs (getVoiceModeValue()))
        refreshVoiceSettings();
}

void Engine::presetStateReplaced (juce::ValueTree& newState)
{
    bindVoiceSettings();

    // The engine hears of a new preset after every manager, when the parameters already hold
    // the new preset's values: the effect chains' slot switches written now are the ones that
    // stay (written before the parameters re-bind, they would land in the old preset's tree).
    fxManager->presetStateReplaced (newState);
    resetModulesAndVoices();

    if (lfo1RetriggParam != nullptr && lfo2RetriggParam != nullptr)
        lfo1RetriggParam->setValueAndStore (lfo2RetriggParam->get(), ParamChangeSource::effectPreset);

    // The instruments and samples load in the background: what they lack is known once the
    // loads have ended.
    quietChecks = 0;
    missingSoundsTimer.callback = [this] { checkMissingSounds(); };
    missingSoundsTimer.startTimer (50);
}

void Engine::resetModulesAndVoices()
{
    // The render lock keeps the audio thread out while the modules are reset: its try-lock then
    // gives silent sub-blocks, which a preset load mutes anyway. Every voice is released as
    // well, so a note-off dropped during the load cannot leave a voice sounding.
    const juce::ScopedLock lock (getVoiceLock());

    for (auto* module : graph.getAllModules())
        module->reset();

    resetEveryVoice();
}

//==============================================================================
void Engine::randomizeEnvelopes (float amount, int layer)
{
    randomiser->randomizeEnvelopes (amount, layer);
}

void Engine::randomizeEffects (float amount)
{
    randomiser->randomizeEffects (amount);
}

//==============================================================================
bool Engine::isLoadingPreset() const noexcept
{
    return presetManager->isPresetLoading();
}

int Engine::getCurrentChordNote() const noexcept
{
    return chordManager->getCurrentChordNote();
}

bool Engine::isLayerSwitchOn (int layer) const noexcept
{
    if (layer != 0 && layer != 1)
        return false;

    auto* param = engineOnParams[(size_t) layer];
    return param != nullptr && param->get() == 1.0f;
}

//==============================================================================
FilterResponseManager* Engine::getEqResponseManager (int band) const noexcept
{
    return juce::isPositiveAndBelow (band, 3) ? eqResponseManagers[(size_t) band].get() : nullptr;
}

SimplerManager* Engine::getSimplerManager (const juce::String& name) const
{
    if (name == "Simpler-A")
        return simplerManagerA.get();

    if (name == "Simpler-B")
        return simplerManagerB.get();

    return nullptr;
}

InstrumentManager* Engine::getInstrumentManager (const juce::String& name) const
{
    if (name == "Instrument-A")
        return instrumentManagerA.get();

    if (name == "Instrument-B")
        return instrumentManagerB.get();

    return nullptr;
}

AudioParam* Engine::getParam (const juce::String& parameterId) const
{
    return parameterManager != nullptr ? parameterManager->getParam (parameterId) : nullptr;
}

bool Engine::applyEffectPreset (const ModuleInfo& module, const juce::String& presetName)
{
    if (graph.findModule (module.id) == nullptr)
        return false;

    for (const auto& preset : getEffectFactoryPresets (module.type))
    {
        if (preset.name != presetName)
            continue;

        for (const auto& [key, value] : preset.values)
            if (auto* param = getParam (module.id + "-" + key))
                param->setValueAndStore (param->convertFrom0to1 (param->convertTo0to1 (value)), ParamChangeSource::effectPreset);

        return true;
    }

    return false;
}

juce::UndoManager& Engine::getUndoManager()
{
    return presetManager->getUndoManager();
}

float* Engine::resolveLiveValue (const juce::String& name) const
{
    juce::StringArray tokens;
    tokens.addTokens (name, "_", "");

    auto* module = graph.findModule (tokens[0] + "-" + tokens[1] + "-" + tokens[2]);
    return module != nullptr ? module->valuePointer (tokens[3]) : nullptr;
}

juce::Colour Engine::getCurrentPackColour() const
{
    const auto pack = presetManager->getCurrentPack();
    return pack != nullptr ? pack->getForegroundColour() : juce::Colour();
}

juce::Colour Engine::getCurrentPackSecondaryColour() const
{
    const auto pack = presetManager->getCurrentPack();
    return pack != nullptr ? pack->getBackgroundColour() : juce::Colour();
}
} // namespace brc
