#include "core/PluginProcessor.h"

#include "core/Identifiers.h"
#include "core/OutputGuard.h"
#include "core/PropertyStorage.h"
#include "core/SettingsManager.h"
#include "library/previews/AudioPreviewManager.h"
#include "chords/ChordManager.h"
#include "library/PresetManager.h"
#include "library/factory/FactoryInstaller.h"
#include "ui/editor/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace
{
bool loadedAsStandalone()
{
    return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone;
}

// The engine renders at most this many samples at a time.
constexpr int subBlockSize = 64;

// The gain a preset switch's fade-in adds per block: full level ten blocks after the load.
constexpr float fadeInStep = 0.1f;

/** A plug-in on Linux runs its own message thread beside the host's, and a host calls from its
    own threads. Where the caller is not the message thread, that thread is held still for as
    long as the lock lives, so that no timer, async update or preset switch runs against what
    the caller is building or reading. */
void holdTheMessageThreadIfElsewhere (std::optional<juce::MessageManagerLock>& lock)
{
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        if (! messageManager->isThisTheMessageThread())
            lock.emplace();
}

} // namespace

juce::AudioProcessor::BusesProperties PluginProcessor::makeBuses (bool standaloneInstance)
{
    auto buses = BusesProperties();

    if (standaloneInstance)
        buses = buses.withInput ("Input", juce::AudioChannelSet::stereo(), true);

    return buses.withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

PluginProcessor::PluginProcessor() : PluginProcessor (loadedAsStandalone(), brc::EngineOptions {})
{
}

PluginProcessor::PluginProcessor (bool isStandaloneInstance)
    : juce::AudioProcessor (makeBuses (isStandaloneInstance)),
      standalone (isStandaloneInstance),
      scratch (2, subBlockSize)
{
    scratch.clear();
}

PluginProcessor::PluginProcessor (bool isStandaloneInstance, brc::EngineOptions engineOptions)
    : PluginProcessor (isStandaloneInstance)
{
    engine = std::make_unique<brc::Engine> (*this, std::move (engineOptions));

    auto& settings = engine->getPropertyStorage();
    disableTransformerOnPlayback = static_cast<bool> (settings.getValue (brc::PropertyStorage::disableTransformerOnPlayback, true));
    outputTransformerMidi = static_cast<bool> (settings.getValue (brc::PropertyStorage::outputTransformerMidi, false));

    auto& instanceSettings = engine->getInstanceSettings();
    currentBpm = brc::SettingsManager::standaloneBpmOf (instanceSettings);
    instanceSettings.addListener (this);
}

PluginProcessor::~PluginProcessor()
{
    juce::Logger::writeToLog ("Releasing PluginProcessor");

    if (engine != nullptr)
        engine->getInstanceSettings().removeListener (this);
}

const juce::String PluginProcessor::getName() const { return "Orvelle"; }

void PluginProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    currentSampleRate = static_cast<int> (sampleRate);
    engine->prepare (sampleRate, subBlockSize);
    engine->getChordManager().prepareToPlay (currentSampleRate, maximumExpectedSamplesPerBlock);

    scratch.setSize (juce::jlimit (1, 2, getTotalNumOutputChannels()), subBlockSize);
    scratch.clear();
}

void PluginProcessor::releaseResources() {}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& out = layouts.getMainOutputChannelSet();

    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;

    if (standalone && layouts.getMainInputChannelSet() != out)
        return false;

    return true;
}

//==============================================================================
void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();

    wakeOnInput (buffer, n);

    for (int channel = getTotalNumInputChannels(); channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, n);

    double tempo = currentBpm.load();
    followTransport (tempo);
    engine->setTempo (tempo);

    blockEvents.fromMidiBuffer (midi);

    {
        auto& queue = engine->getUiEventQueue();
        const juce::ScopedTryLock queueLock (queue.lock);

        if (queueLock.isLocked())
        {
            blockEvents.appendAll (queue.events);
            queue.events.clear();
        }
    }

    if (engine->getPresetManager().shouldQuantizeNotesToScale())
        quantiseHostNotes();

    auto& keyboard = engine->getKeyboardState();
    keyboard.processNextEventBuffer (blockEvents, 0, n, true);

    auto* outputEvents = engine->getChordManager().processBlock (blockEvents, currentSampleRate, n, tempo);

    if (outputEvents == nullptr)
        outputEvents = &blockEvents;

    keyboard.processNextEventBuffer (*outputEvents, 0, n, false);

    renderSubBlocks (buffer, *outputEvents, n);
    applyPresetFades (buffer, n);

    auto& previews = engine->getAudioPreviewManager();

    if (previews.isPreviewPlaying())
        previews.renderNextBlock (buffer, n);

    // Last: whatever went wrong upstream, the host never gets a sample that is not a number.
    if (brc::silenceNonFiniteSamples (buffer, n) > 0)
        silencedBlocks.fetch_add (1, std::memory_order_relaxed);

    writeTransformerMidi (midi, *outputEvents);
}

void PluginProcessor::wakeOnInput (const juce::AudioBuffer<float>& buffer, int n) noexcept
{
    const int inputs = juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels());

    for (int channel = 0; channel < inputs; ++channel)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (channel), n);

        if (range.getStart() != 0.0f || range.getEnd() != 0.0f)
        {
            engine->wakeForInput();
            return;
        }
    }
}

void PluginProcessor::followTransport (double& tempo) noexcept
{
    auto* hostPlayHead = getPlayHead();

    if (hostPlayHead == nullptr)
        return;

    const auto position = hostPlayHead->getPosition();

    if (! position.hasValue())
        return;

    // A host that reports a position but no tempo plays at 120 bpm; a tempo of 0 is no tempo.
    const double reportedBpm = position->getBpm().orFallback (120.0);

    if (! standalone && reportedBpm > 0.0)
        tempo = reportedBpm;

    const double ppq = position->getPpqPosition().orFallback (0.0);
    const bool playing = position->getIsPlaying();

    if (playing)
    {
        auto& player = engine->getChordManager().getTransformerPlayer();

        if (! wasPlaying)
        {
            lastPpqPosition = ppq;

            if (disableTransformerOnPlayback.load())
                player.deactivate();
        }

        if (lastPpqPosition - 0.001 > ppq && disableTransformerOnPlayback.load())
            player.deactivate();
    }

    lastPpqPosition = ppq;
    wasPlaying = playing;
}

void PluginProcessor::quantiseHostNotes() noexcept
{
    auto& presets = engine->getPresetManager();
    quantizedEvents.clear();

    for (auto& event : blockEvents)
    {
        if (event.kind < 14 || event.kind > 17)
            continue;

        const int note = event.getNoteNumber();
        const int scaleNote = presets.getScaleNote (note);

        if (scaleNote == note)
            continue;

        auto moved = event;
        moved.setNoteNumber (juce::jmin (scaleNote, 127));
        quantizedEvents.addEvent (moved);

        // The incoming note stays in the block, inert, so that the keyboard still shows the key
        // that was pressed.
        if (event.kind == 14 || event.kind == 16)
        {
            event.kind = 29;
            engine->getKeyboardState().markScaleMovedKey (note);
        }
        else
        {
            event.kind = 30;
        }
    }

    if (! quantizedEvents.isEmpty())
        blockEvents.appendAll (quantizedEvents);
}

void PluginProcessor::renderSubBlocks (juce::AudioBuffer<float>& buffer, const EventBuffer& outputEvents, int n) noexcept
{
    auto* synth = engine->getSynthHandle().synth;
    const int outs = juce::jlimit (1, scratch.getNumChannels(), getTotalNumOutputChannels());
    const int hostChannels = buffer.getNumChannels();

    for (int pos = 0; pos < n;)
    {
        const int len = juce::jmin (n - pos, subBlockSize);

        scratch.setSize (outs, len, false, false, true);
        scratch.clear();

        if (! outputEvents.isEmpty())
        {
            EventBuffer::Iterator events (outputEvents);
            events.setStartPosition (pos);

            brc::MidiEvent event;
            int position = 0;

            while (events.getNextEvent (event, position))
            {
                const int offset = position - pos;

                if (offset >= len)
                    break;

                const float velocity = static_cast<float> (event.getVelocity()) / 127.0f;

                if (event.isNoteOn())
                    synth->noteOn (event.channel, event.getNoteNumber(), velocity, offset, event.kind);
                else if (event.isNoteOff())
                    synth->noteOff (event.channel, event.getNoteNumber(), velocity, offset, true, event.kind);
                else if (event.kind == 4)
                    synth->handlePitchWheel (event.channel, event.data2 * 128 + event.data1);
                else if (event.kind == 6)
                    synth->allNotesOff (event.channel, offset);
            }
        }

        engine->renderSubBlock (outputEvents, scratch);

        if (hostChannels > 0)
            buffer.copyFrom (0, pos, scratch, 0, 0, len);

        if (outs == 2 && hostChannels > 1)
            buffer.copyFrom (1, pos, scratch, 1, 0, len);

        pos += len;
    }
}

void PluginProcessor::applyPresetFades (juce::AudioBuffer<float>& buffer, int n) noexcept
{
    auto& presets = engine->getPresetManager();
    const int channels = juce::jmin (buffer.getNumChannels(), getTotalNumOutputChannels() == 1 ? 1 : 2);

    if (presets.isPresetLoadQueued())
    {
        for (int channel = 0; channel < channels; ++channel)
            buffer.applyGainRamp (channel, 0, n, 1.0f, 0.0f);

        presets.startQueuedPresetLoad();
        fadeGain = 0.0f;
    }
    else if (presets.isPresetLoading())
    {
        for (int channel = 0; channel < channels; ++channel)
            buffer.clear (channel, 0, n);
    }
    else if (fadeGain < 1.0f)
    {
        // Each block ramps on from where the last one ended, so the gain never jumps; ten steps
        // of 0.1 in single precision land a hair off 1, so the last step snaps.
        float target = fadeGain + fadeInStep;

        if (target > 1.0f - 1.0e-4f)
            target = 1.0f;

        for (int channel = 0; channel < channels; ++channel)
            buffer.applyGainRamp (channel, 0, n, fadeGain, target);

        fadeGain = target;
    }
}

void PluginProcessor::writeTransformerMidi (juce::MidiBuffer& midi, const EventBuffer& outputEvents) noexcept
{
    midi.clear();

    if (! outputTransformerMidi.load())
        return;

    // Notes whose offset moves them out of the MIDI range are dropped rather than wrapped. The
    // key ramp's mod wheel (controller events marked as the transformers') goes with the notes.
    for (const auto& event : outputEvents)
        if ((event.kind == 20 || event.kind == 21 || (event.kind == 3 && event.hasHighFlag())) && brc::hasMidiMessage (event))
            midi.addEvent (brc::eventToMidiMessage (event), event.getSamplePosition());
}

//==============================================================================
juce::pointer_sized_int PluginProcessor::handleVstManufacturerSpecific (juce::int32 index, juce::pointer_sized_int value,
                                                                        void*, float)
{
    if (index != voiceCountsOpcode || engine == nullptr)
        return 0;

    const auto count = value == 0 ? engine->getRenderedSubBlocks() : value == 1 ? engine->getSoundedVoiceSubBlocks() : 0u;
    return static_cast<juce::pointer_sized_int> (count);
}

double PluginProcessor::getTailLengthSeconds() const { return 0.0; }
bool PluginProcessor::acceptsMidi() const { return ! standalone; }
bool PluginProcessor::producesMidi() const { return ! standalone; }

bool PluginProcessor::hasEditor() const { return true; }

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    auto* editor = new brc::PluginEditor (*this);
    editorCreated = true;

    if (standalone && juce::TopLevelWindow::getNumTopLevelWindows() == 1)
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (juce::TopLevelWindow::getTopLevelWindow (0)))
            window->setUsingNativeTitleBar (true);

    return editor;
}

int PluginProcessor::getNumPrograms() { return 1; }
int PluginProcessor::getCurrentProgram() { return 0; }
void PluginProcessor::setCurrentProgram (int) {}
const juce::String PluginProcessor::getProgramName (int) { return {}; }
void PluginProcessor::changeProgramName (int, const juce::String&) {}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The state belongs to the message thread, but a host may ask from another thread: no
    // preset switch or restore may change the tree halfway through the copy.
    std::optional<juce::MessageManagerLock> messageThreadLock;
    holdTheMessageThreadIfElsewhere (messageThreadLock);

    engine->getChordManager().syncUnsavedPaletteFlag();
    engine->getPresetManager().getStateInformation (destData);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data != nullptr && sizeInBytes > 0)
        engine->getPresetManager().loadPresetFromMemory (data, sizeInBytes);
}

//==============================================================================
void PluginProcessor::setDisableTransformerOnPlayback (bool shouldDisable)
{
    disableTransformerOnPlayback.exchange (shouldDisable);
}

void PluginProcessor::setOutputTransformerMidi (bool shouldOutput)
{
    outputTransformerMidi.exchange (shouldOutput);
}

void PluginProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (engine != nullptr && tree == engine->getInstanceSettings() && property == brc::ids::standaloneBpm)
        currentBpm = brc::SettingsManager::standaloneBpmOf (tree);
}

namespace
{
/** The installer builds an instrument of its own, which must happen on the message thread. A
    Linux plug-in is made on the host's thread while its message loop runs on a thread of its
    own: the installation is handed there and waited for (never longer than two minutes, so a
    host whose loop is blocked still gets its instance, just without a first installation). */
void installFactoryContentOnMessageThread()
{
    auto* messages = juce::MessageManager::getInstanceWithoutCreating();

    if (messages == nullptr || messages->isThisTheMessageThread())
    {
        brc::factory::FactoryInstaller::installIfNeeded();
        return;
    }

    auto done = std::make_shared<juce::WaitableEvent>();

    if (! juce::MessageManager::callAsync ([done]
                                           {
                                               brc::factory::FactoryInstaller::installIfNeeded();
                                               done->signal();
                                           })
        || ! done->wait (120000))
        juce::Logger::writeToLog ("FactoryInstaller: the message thread did not run the installation; starting without it");
}
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // Every deliverable starts here: the first start in a data folder installs the factory
    // content (and a newer build adds what it brings) before the engine reads the folder.
    installFactoryContentOnMessageThread();

    // The engine starts its timers and async updates while it is built; on a host's thread they
    // would run on the message thread against a half-built instance (reading the preset's extras
    // and the palette as the constructor writes them). The message thread waits until the
    // instance stands. The installation above is not under the lock: it runs on that thread.
    std::optional<juce::MessageManagerLock> messageThreadLock;
    holdTheMessageThreadIfElsewhere (messageThreadLock);

    return new PluginProcessor();
}
