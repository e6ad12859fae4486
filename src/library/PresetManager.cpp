/*
 * Owns the live preset and carries out the switch to another one, saves and restores the host's
 * state, and keeps the note tables of the session key and scale. Loads from the list, a file, a
 * tree or the host meet in applyPresetState, which replaces currentPreset and presetState and ends
 * the loading state. A queued load is requested on the message thread, claimed by the audio thread
 * in startQueuedPresetLoad and then carried out from the timer. Calls posted to the message thread
 * share the alive flag, so that they do nothing once the manager is gone.
 */
#include "library/PresetManager.h"
#include "core/FileAccess.h"
#include "core/MessageThread.h"
#include "core/SettingsManager.h"

#include "library/presets/StateFraming.h"

#include <limits>

namespace brc
{
namespace
{
const juce::Identifier pluginStateType ("PLUGINSTATE");
const juce::Identifier chordManagerType ("CHORD_MANAGER");
const juce::Identifier chordPaletteListType ("CHORD_PALETTE_LIST");
const juce::Identifier chordPaletteFilePath ("chord_palette_file_path");

// Semitone steps of the eleven session scales, in mode order (1 = Major).
constexpr int scaleSteps[11][7] {
    { 2, 2, 1, 2, 2, 2, 1 }, // Major
    { 2, 1, 2, 2, 1, 2, 2 }, // Minor
    { 2, 2, 1, 2, 2, 2, 1 }, // Ionian
    { 2, 1, 2, 2, 2, 1, 2 }, // Dorian
    { 1, 2, 2, 2, 1, 2, 2 }, // Phrygian
    { 2, 2, 2, 1, 2, 2, 1 }, // Lydian
    { 2, 2, 1, 2, 2, 1, 2 }, // Mixolydian
    { 2, 1, 2, 2, 1, 2, 2 }, // Aeolian
    { 1, 2, 2, 1, 2, 2, 2 }, // Locrian
    { 2, 1, 2, 2, 2, 2, 1 }, // Melodic Minor
    { 2, 1, 2, 2, 1, 3, 1 }, // Harmonic Minor
};

// How often the message thread looks for a queued load that the audio thread has started.
constexpr int queuedLoadPollMs = 5;

// How long a pool job waits for the message thread between looks at whether it should give up.
constexpr int handOverWaitSliceMs = 50;

// How long the destructor waits for a running load job to give up.
constexpr int poolShutdownTimeoutMs = 5000;

void postOwnMessage (MessageBroadcaster& broadcaster, const juce::String& messageId)
{
    broadcaster.sendMessage (new Message (makeTree (ids::MESSAGE, ids::messageID, messageId)), 1);
}
} // namespace

//==============================================================================
void copyPropertiesRecursively (const juce::ValueTree& source, juce::ValueTree& destination)
{
    // Properties that the source lacks are removed from the destination. Children are paired by
    // position, not by type, and none are added or removed: with three in the source and two in
    // the destination, the third is ignored.
    destination.copyPropertiesFrom (source, nullptr);

    for (int i = destination.getNumChildren(); --i >= 0;)
    {
        auto destinationChild = destination.getChild (i);
        const auto sourceChild = source.getChild (i);

        if (destinationChild.isValid() && sourceChild.isValid())
            copyPropertiesRecursively (sourceChild, destinationChild);
    }
}

//==============================================================================
/** Reads one preset file on the pool and hands it to the message thread, waiting until it is in
    place (or the manager is going away). */
struct PresetManager::LoadJob : public juce::ThreadPoolJob
{
    // The job holds its own share of the alive flag, so it can read the flag without going through
    // the manager.
    LoadJob (PresetManager& ownerToUse, const juce::File& fileToRead)
        : juce::ThreadPoolJob ("Sample Loader"),
          owner (ownerToUse),
          alive (ownerToUse.alive),
          file (fileToRead)
    {
    }

    JobStatus runJob() override
    {
        if (shouldExit())
            return jobHasFinished;

        auto preset = readPresetFile (file);

        // Asked again because reading the file may take a while and cannot be interrupted from
        // here.
        if (shouldExit())
            return jobHasFinished;

        // Shared between the job and the posted call. The job may give up and return first, and an
        // event on its stack would be gone when the call signals it.
        auto done = std::make_shared<juce::WaitableEvent>();
        auto* manager = &owner;

        juce::MessageManager::callAsync ([manager, stillAlive = alive, preset, done]
                                         {
                                             if (stillAlive->load())
                                                 manager->updatePresetState (preset);

                                             // Signalled even if the manager is gone, so that a
                                             // waiting job ends at once and not at its next look.
                                             done->signal(); });

        // Never an endless wait: the manager's destructor stops the pool, which asks this job
        // to exit, and the message thread may be the one that waits for the pool.
        while (! done->wait (handOverWaitSliceMs))
            if (shouldExit() || ! alive->load())
                break;

        return jobHasFinished;
    }

    PresetManager& owner;
    std::shared_ptr<std::atomic<bool>> alive;
    juce::File file;
};

//==============================================================================
PresetManager::PresetManager()
{
    // Old transactions are in practice never dropped: the limits only guard against runaway
    // memory use, not against a long editing session.
    undoManager.setMaxNumberOfStoredUnits (std::numeric_limits<int>::max(), 10000);

    refreshPacks();

    // Has to exist before rebuildScaleTables below, which reads the session key and scale from it
    // without a null check.
    presetExtras = new PresetExtras (PresetExtras::createDefaultTree());
    undoManager.clearUndoHistory();

    // Made without undo steps: an undo before the first switch would take the fresh preset's
    // name and identity away, and the engine clears the history after its start-up anyway.
    presetState = makeFreshPresetTree ("New Preset");
    currentPreset = new Preset (presetState);

    rebuildScaleTables();
}

PresetManager::~PresetManager()
{
    stopTimer();
    // Cleared before the pool is stopped: calls already posted then do nothing, and a job waiting
    // for the message thread leaves at its next 50 ms look instead of using up the 5000 ms
    // timeout.
    alive->store (false);

    if (pool != nullptr)
        pool->removeAllJobs (true, poolShutdownTimeoutMs);

    presetExtras = nullptr;
    currentPreset = nullptr;
    pool = nullptr;
}

juce::ThreadPool& PresetManager::getPool()
{
    // Made on first use, so a session without pool loads starts no threads. Creation is not
    // locked, so first calls must not come from two threads at once.
    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool> (juce::jmax (1, juce::SystemStats::getNumCpus()));

    return *pool;
}

void PresetManager::addPresetStateListener (PresetStateListener* listener)
{
    // The listener hangs on the presetState object and not on the tree data behind it, so it stays
    // attached when applyPresetState assigns another tree.
    if (listener != nullptr)
        presetState.addListener (listener);
}

void PresetManager::removePresetStateListener (PresetStateListener* listener)
{
    presetState.removeListener (listener);
}

void PresetManager::addHostRestoreListener (HostRestoreListener* listener)
{
    const juce::ScopedLock sl (restoreListenerLock);
    restoreListeners.addIfNotAlreadyThere (listener);
}

void PresetManager::removeHostRestoreListener (HostRestoreListener* listener)
{
    // loadPresetFromMemory holds the same lock while it calls the listeners. Once this returns, no
    // other thread is still inside a call to the removed listener.
    const juce::ScopedLock sl (restoreListenerLock);
    restoreListeners.removeFirstMatchingValue (listener);
}

//==============================================================================
void PresetManager::updatePresetState (const juce::ValueTree& newState)
{
    updatePresetState (Preset::Ptr (new Preset (newState)));
}

void PresetManager::updatePresetState (Preset::Ptr preset)
{
    if (preset == nullptr)
        return;

    if (! brc::isMessageThread())
    {
        // The posted call keeps its own reference to the preset. Off the message thread this
        // method returns before the switch has happened.
        juce::MessageManager::callAsync ([this, stillAlive = alive, preset]
                                         {
                                             if (stillAlive->load())
                                                 applyPresetState (preset); });
        return;
    }

    applyPresetState (preset);
}

void PresetManager::applyPresetState (Preset::Ptr preset)
{
    // A refused preset still has to end the loading state. Otherwise presetLoading would stay set
    // and block the loads that come after it.
    if (! preset->getTree().isValid())
    {
        endLoadWithoutSwitch ("PresetManager::updatePresetState refused a preset without a valid state: " + preset->getName());
        return;
    }

    currentPreset = preset;
    // Assigning to the existing ValueTree keeps its listeners and tells them that it was
    // redirected. From here currentPreset and presetState refer to the same data, so an edit
    // through one shows in the other.
    presetState = currentPreset->getTree();
    // The stored steps belong to the previous tree and would change a preset that is no longer
    // loaded.
    undoManager.clearUndoHistory();
    // Cleared after the new tree is in place, so the listeners told of the redirection run while
    // the loading state is still on.
    presetLoading.exchange (false);

    juce::Logger::writeToLog ("notifyPresetLoadFinished: " + currentPreset->getName());
    sendActionMessage ("PresetManager::presetLoadFinished");
}

void PresetManager::endLoadWithoutSwitch (const juce::String& reason)
{
    // Sends no presetLoadFinished message, since the old preset stays in place.
    juce::Logger::writeToLog (reason);
    presetLoading.exchange (false);
}

//==============================================================================
bool PresetManager::notifyPresetLoadStart()
{
    if (isRestoringHostState())
    {
        juce::Logger::writeToLog ("PresetManager::notifyPresetLoadStart blocked - DAW restoration in progress");
        return false;
    }

    bool expected = false;

    // Changes false to true in one step, so of two callers at the same moment only one gets the
    // load. The one that gets true must see to it that applyPresetState or endLoadWithoutSwitch
    // follows.
    if (! presetLoading.compare_exchange_strong (expected, true))
        return false;

    juce::Logger::writeToLog ("PresetManager::notifyPresetLoadStart");
    sendActionMessage ("PresetManager::presetLoadStart");
    return true;
}

bool PresetManager::loadPresetFromFilteredList (int index, bool queue)
{
    // Two flags cover the two stages of a queued load, waiting for the audio thread and waiting
    // for the timer. A second request in either stage is refused, not stored.
    if (presetLoadQueued.load() || queuedLoadStarted.load())
    {
        juce::Logger::writeToLog ("loadPresetFromFilteredList: preset already in queue: " + juce::String (index));
        return false;
    }

    if (filteredPresets.empty() || ! juce::isPositiveAndBelow (index, (int) filteredPresets.size()))
        return false;

    // Set before the UUID check, so that previous and next count from the chosen entry even when
    // it is already loaded.
    currentIndex = index;
    const auto chosen = filteredPresets[(size_t) index];

    if (currentPreset != nullptr && chosen->getUuidString() == currentPreset->getUuidString())
        return true;

    if (queue)
    {
        juce::Logger::writeToLog ("addingPresetToQueue: " + chosen->getName());
        // An empty tree tells runQueuedLoad to take the preset from the list at currentIndex. It
        // is set before presetLoadQueued, because from that flag on the audio thread may start the
        // load.
        queuedTree = {};
        presetLoadQueued.exchange (true);
        startTimer (queuedLoadPollMs);
        return true;
    }

    return loadPresetSync (getPresetFile (*chosen));
}

void PresetManager::loadPreviousPreset()
{
    if (filteredPresets.empty())
        return;

    const int size = (int) filteredPresets.size();
    // Wraps at the front and copes with a list that has shrunk. With 5 presets, index 3 gives 2,
    // index 0 gives 4, and an old index of 7 also gives 4.
    const int index = currentIndex <= 0 || currentIndex > size ? size - 1 : currentIndex - 1;
    loadPresetFromFilteredList (index, true);
}

void PresetManager::loadNextPreset()
{
    if (filteredPresets.empty())
        return;

    const int size = (int) filteredPresets.size();
    // The remainder wraps at the end and keeps an old index in range: with 5 presets, 4 gives 0
    // and 7 gives 3.
    loadPresetFromFilteredList ((juce::jmax (0, currentIndex) + 1) % size, true);
}

void PresetManager::queuePresetLoad (const juce::ValueTree& presetStateToLoad)
{
    // An invalid tree in queuedTree means that the list entry is wanted, so it must not get into
    // the queue as a request of its own.
    if (! presetStateToLoad.isValid())
        return;

    if (presetLoadQueued.load() || queuedLoadStarted.load())
    {
        juce::Logger::writeToLog ("loadPresetFromFilteredList: preset already in queue: "
                                  + presetStateToLoad.getProperty (ids::name).toString());
        return;
    }

    juce::Logger::writeToLog ("addingPresetToQueue: " + presetStateToLoad.getProperty (ids::name).toString());
    queuedTree = presetStateToLoad;
    presetLoadQueued.exchange (true);
    startTimer (queuedLoadPollMs);
}

bool PresetManager::loadPresetSync (const juce::File& presetFile)
{
    // Only a file that holds something is read: reading no file or an empty one gives a fresh
    // preset (what "New Preset" wants), which would play silence in place of the chosen one. A
    // preset listed from a file that could not be read has no name, and so no file.
    if (const auto why = FileAccess::findProblem (presetFile); why.isNotEmpty() || presetFile.getSize() == 0)
    {
        juce::Logger::writeToLog ("loadPresetSync refused "
                                  + (presetFile == juce::File() ? juce::String ("a preset without a file") : presetFile.getFullPathName())
                                  + ": it " + (why.isNotEmpty() ? why : juce::String ("is empty")));
        return false;
    }

    // Comes after the file checks, so that a refused file does not enter the loading state. From
    // here on, each way out has to end it again.
    if (! notifyPresetLoadStart())
        return false;

    auto preset = readPresetFile (presetFile);

    if (! preset->getTree().isValid())
    {
        endLoadWithoutSwitch ("loadPresetSync failed with path: " + presetFile.getFullPathName());
        return false;
    }

    juce::Logger::writeToLog ("loadPresetSync readPresetFile: " + preset->getName() + " " + presetFile.getFullPathName());
    applyPresetState (preset);
    return true;
}

bool PresetManager::loadPresetSync (const juce::ValueTree& presetStateToLoad)
{
    // The order matters: an invalid tree stops the test before notifyPresetLoadStart can enter a
    // loading state that nothing would end.
    if (! presetStateToLoad.isValid() || ! notifyPresetLoadStart())
        return false;

    juce::Logger::writeToLog ("loadPresetSync: " + presetStateToLoad.getProperty (ids::name).toString());
    applyPresetState (Preset::Ptr (new Preset (presetStateToLoad)));
    return true;
}

void PresetManager::loadPresetThreadPool (const juce::File& presetFile)
{
    if (! presetFile.existsAsFile())
        return;

    // The pool deletes the job when it is done. The loading state is not entered here; on the
    // queued path startQueuedPresetLoad has already done so.
    getPool().addJob (new LoadJob (*this, presetFile), true);
}

bool PresetManager::startQueuedPresetLoad() noexcept
{
    // The audio thread's half of the start: the loading state is entered here, in one atomic
    // step, so that the next block is already silent; reading the catalogue, the log line, the
    // announcement and the job itself follow on the message thread.
    if (! presetLoadQueued.load() || isRestoringHostState())
        return false;

    // If another load is still running, the exchange fails and presetLoadQueued stays set, so a
    // later call can try again.
    bool expected = false;

    if (! presetLoading.compare_exchange_strong (expected, true))
        return false;

    // Raised before presetLoadQueued falls, so that at least one of the two is set throughout. If
    // both were clear for a moment, the timer could stop and leave the loading state on with no
    // one to carry out the load.
    queuedLoadStarted.exchange (true);
    presetLoadQueued.exchange (false);
    return true;
}

void PresetManager::timerCallback()
{
    if (queuedLoadStarted.load())
        runQueuedLoad();

    // The poll only runs while a queued load waits for the audio thread to start it.
    if (! presetLoadQueued.load() && ! queuedLoadStarted.load())
        stopTimer();
}

void PresetManager::runQueuedLoad()
{
    // Taken out before queuedLoadStarted falls, since that opens the queue for the next request.
    // Emptying queuedTree also lets go of the tree.
    const auto tree = std::exchange (queuedTree, {});
    queuedLoadStarted.exchange (false);

    // Stands in for notifyPresetLoadStart, which would return false here because the audio thread
    // has already set presetLoading.
    juce::Logger::writeToLog ("PresetManager::notifyPresetLoadStart");
    sendActionMessage ("PresetManager::presetLoadStart");

    if (tree.isValid())
    {
        applyPresetState (Preset::Ptr (new Preset (tree)));
        return;
    }

    // The list may have been rebuilt since the request, so the index is checked again. The loading
    // state is already on, so the failures here have to go through endLoadWithoutSwitch.
    if (! juce::isPositiveAndBelow (currentIndex, (int) filteredPresets.size()))
    {
        endLoadWithoutSwitch ("PresetManager: the queued preset is no longer in the list");
        return;
    }

    const auto file = getPresetFile (*filteredPresets[(size_t) currentIndex]);

    if (! file.existsAsFile())
    {
        endLoadWithoutSwitch ("PresetManager: the queued preset file does not exist: " + file.getFullPathName());
        return;
    }

    loadPresetThreadPool (file);
}

//==============================================================================
void PresetManager::applyPaletteBookkeeping (juce::ValueTree& extrasCopy, juce::ValueTree& presetCopy, bool writeLive)
{
    if (paletteSource == nullptr || presetExtras == nullptr)
        return;

    const bool chordLock = presetExtras->getChordLock();
    const auto path = paletteSource->getCurrentPaletteFilePath();

    juce::Logger::writeToLog (juce::String ("Chord lock: ") + (chordLock ? "ON" : "OFF"));
    juce::Logger::writeToLog ("File path: " + (path.isEmpty() ? juce::String ("[EMPTY]") : path));

    auto chordManagerCopy = presetCopy.getChildWithName (chordManagerType);
    // The preset gets the path only if a palette file is in use, the chord lock is on and the
    // preset has a chord manager. The extras get the path in any case.
    const bool writePresetPath = path.isNotEmpty() && chordLock && chordManagerCopy.isValid();

    extrasCopy.setProperty (ids::currentPalettePath, path, nullptr);
    // An empty path means that the palette data lies in the preset itself.
    extrasCopy.setProperty (ids::isInlinePalette, path.isEmpty(), nullptr);

    if (writePresetPath)
    {
        chordManagerCopy.setProperty (chordPaletteFilePath, path, nullptr);
        juce::Logger::writeToLog ("Updated preset's chord_palette_file_path to: " + path);
    }

    juce::Logger::writeToLog (path.isNotEmpty() ? "Saving file-based palette: " + path
                                                : juce::String ("Saving inline palette state (data in preset)"));

    // Holds the path and the decision by value, because it may run after this method has returned.
    const auto writeToLiveState = [this, path, writePresetPath]
    {
        presetExtras->setCurrentPalettePath (path);
        presetExtras->setIsInlinePalette (path.isEmpty());

        if (writePresetPath)
        {
            auto chordManager = presetState.getChildWithName (chordManagerType);

            if (chordManager.isValid() && chordManager.getProperty (chordPaletteFilePath).toString() != path)
                chordManager.setProperty (chordPaletteFilePath, path, nullptr);
        }
    };

    // On the message thread the live state is written at once; from another thread the write is
    // posted and skipped if the manager has gone by then.
    if (writeLive)
        writeToLiveState();
    else
        juce::MessageManager::callAsync ([stillAlive = alive, writeToLiveState]
                                         {
                                             if (stillAlive->load())
                                                 writeToLiveState(); });
}

void PresetManager::getStateInformation (juce::MemoryBlock& destination)
{
    // A reference of its own keeps this preset alive if the message thread switches to another one
    // while the state is being written.
    const auto preset = currentPreset;

    if (preset == nullptr)
        return;

    const auto& tree = preset->getTree();
    const auto chordManager = tree.getChildWithName (chordManagerType);

    if (chordManager.isValid())
    {
        juce::Logger::writeToLog ("=== SAVING PRESET ===");
        juce::Logger::writeToLog ("Preset name: " + preset->getName());
        juce::Logger::writeToLog ("Palette data children: "
                                  + juce::String (chordManager.getChildWithName (chordPaletteListType).getNumChildren()));
    }

    juce::ValueTree state (pluginStateType);
    // A ValueTree has one parent at most. Appending the live tree itself would tie it to the
    // temporary document, so a deep copy goes in.
    auto presetCopy = tree.createCopy();
    auto extrasCopy = presetExtras != nullptr ? presetExtras->getState().createCopy() : juce::ValueTree();

    // The bookkeeping goes into the copies, which are what the host keeps; the live tree is only
    // ever written on the message thread, where its listeners expect their calls.
    applyPaletteBookkeeping (extrasCopy, presetCopy, brc::isMessageThread());

    state.appendChild (presetCopy, nullptr);

    if (extrasCopy.isValid())
        state.appendChild (extrasCopy, nullptr);

    if (instanceSettings.isValid())
        state.appendChild (instanceSettings.createCopy(), nullptr);

    // loadPresetFromMemory reads this framing back with readFramedXml and finds the parts by type,
    // so their order in the document does not matter.
    if (auto xml = state.createXml())
        content::writeFramedXml (*xml, destination);

    juce::Logger::writeToLog ("Saving DAW Preset: " + preset->getName());
}

void PresetManager::loadPresetFromMemory (const void* data, int sizeInBytes)
{
    // Raised before the data is parsed and lowered once for each restore, either by refuse or at
    // the end of applyHostState. A new early return has to go through refuse, or the count would
    // stay up.
    ++pendingRestores;
    // Each restore remembers its own number. If restores 7 and 8 are both waiting, applyHostState
    // finds restoreSequence at 8 when it handles 7 and skips it.
    const auto sequence = ++restoreSequence;

    const auto refuse = [this] (const char* line)
    {
        --pendingRestores;
        juce::Logger::writeToLog (line);
    };

    const auto xml = content::readFramedXml (data, sizeInBytes);

    if (xml == nullptr)
        return refuse ("PresetManager::loadPresetFromMemory: nullptr root element");

    const auto state = juce::ValueTree::fromXml (*xml);

    if (! state.isValid())
        return refuse ("PresetManager::loadPresetFromMemory invalid pluginState!");

    // The preset is taken out of the saved document, so that the live tree has no parent.
    const auto presetTree = state.getChildWithName (ids::PRESET).createCopy();

    if (! presetTree.isValid())
        return refuse ("PresetManager::loadPresetFromMemory invalid PRESET state!");

    Preset::Ptr preset = new Preset (presetTree);

    juce::Logger::writeToLog ("PresetManager::loadPresetFromMemory name: " + preset->getName());

    {
        // The listeners run on the calling thread with the lock held, before the switch has been
        // posted, so at this point currentPreset is still the old preset.
        const juce::ScopedLock sl (restoreListenerLock);

        for (auto* listener : restoreListeners)
            listener->hostStateArriving (presetTree);
    }

    // A missing part gives an invalid tree here, which applyHostState recognises and leaves out.
    const auto extras = state.getChildWithName (ids::PRESETEXTRAS).createCopy();
    const auto settings = state.getChildWithName (ids::INSTANCESETTINGS).createCopy();

    juce::MessageManager::callAsync ([this, stillAlive = alive, preset, extras, settings, sequence]
                                     {
                                         if (stillAlive->load())
                                             applyHostState (preset, extras, settings, sequence); });
}

void PresetManager::applyHostState (Preset::Ptr preset, const juce::ValueTree& extrasTree,
                                    const juce::ValueTree& instanceSettingsTree, juce::uint32 sequence)
{
    // A host that restores twice in a row gets the later state: the earlier one, still waiting
    // here, would undo what the later one already put in place for the host to read.
    if (sequence == restoreSequence.load())
    {
        // The catalogue belongs to the message thread, so the pack is looked up here.
        for (const auto& known : allPresets)
        {
            // If no catalogue entry has this UUID, the preset keeps the pack it was saved with.
            if (known->getUuidString() == preset->getUuidString())
            {
                preset->setPack (known->getPack());
                break;
            }
        }

        if (instanceSettingsTree.isValid() && instanceSettings.isValid())
        {
            // The values are sanitised in a copy first, so the live settings do not hold unchecked
            // ones in between.
            auto restored = instanceSettingsTree.createCopy();
            SettingsManager::sanitiseInstanceSettings (restored);
            instanceSettings.copyPropertiesAndChildrenFrom (restored, nullptr);
        }

        if (extrasTree.isValid())
        {
            // Copied into the existing tree, so whatever already refers to the extras sees the
            // restored values.
            if (presetExtras != nullptr)
                presetExtras->getState().copyPropertiesAndChildrenFrom (extrasTree, nullptr);
            else
                presetExtras = new PresetExtras (extrasTree);
        }
        else
        {
            juce::Logger::writeToLog ("PresetManager::loadPresetFromMemory missing PRESETEXTRAS state!");
        }

        // Comes last, so that listeners told of the new preset already find its extras and
        // settings in place.
        applyPresetState (preset);
    }

    // Also lowered for a restore that was skipped, since each one raised the count.
    --pendingRestores;
}

//==============================================================================
const juce::StringArray& PresetManager::getScaleModeNames()
{
    // The order must match the rows of scaleSteps, because the position in this list becomes the
    // mode: Dorian is at index 3, so it is mode 4 and uses scaleSteps[3].
    static const juce::StringArray names { "Major", "Minor", "Ionian", "Dorian", "Phrygian", "Lydian",
                                           "Mixolydian", "Aeolian", "Locrian", "Melodic Minor", "Harmonic Minor" };
    return names;
}

int PresetManager::getSessionKeyRoot() const
{
    const int index = SharpNoteNames.indexOf (presetExtras->getSessionKeyName());
    return index >= 0 ? index : 0;
}

int PresetManager::getSessionScale() const
{
    const int index = getScaleModeNames().indexOf (presetExtras->getSessionScaleName());
    // An unknown name counts as mode 1, which keeps the row index in rebuildScaleTables valid.
    return index >= 0 ? index + 1 : 1;
}

void PresetManager::setSessionKey (int pitchClass)
{
    const auto name = juce::isPositiveAndBelow (pitchClass, 12) ? SharpNoteNames[pitchClass] : SharpNoteNames[0];
    presetExtras->setSessionKeyName (name);
    // The tables are ready before the message goes out, so a receiver that looks up notes gets the
    // new key.
    rebuildScaleTables();

    if (presetExtras->getLock())
        postOwnMessage (*this, "SessionKeyChanged");
}

void PresetManager::setSessionScale (int mode)
{
    // A mode outside 1 to 11 stores an empty name, which getSessionScale reads back as mode 1.
    const auto name = (mode >= 1 && mode <= 11) ? getScaleModeNames()[mode - 1] : juce::String();
    presetExtras->setSessionScaleName (name);
    rebuildScaleTables();
}

void PresetManager::setKeyLock (bool shouldLock)
{
    presetExtras->setLock (shouldLock);
    postOwnMessage (*this, "KeyLockChanged");
}

void PresetManager::rebuildScaleTables()
{
    const int mode = getSessionScale();
    const int root = getSessionKeyRoot() % 12;

    juce::Array<int> pitchClasses;
    pitchClasses.add (root);
    int offset = 0;

    for (int step : scaleSteps[mode - 1])
    {
        offset += step;

        // The seven steps of each row add up to 12, so the last one lands on the root again and is
        // left out. For A minor (root 9, mode 2) the offsets 2, 3, 5, 7, 8, 10 give the pitch
        // classes 11, 0, 2, 4, 5, 7 after the 9.
        if (offset < 12)
            pitchClasses.add ((root + offset) % 12);
    }

    for (int n = 0; n < 128; ++n)
    {
        inScale[(size_t) n] = pitchClasses.contains (n % 12);

        const int octaveStart = 12 * (n / 12);
        int best = n;
        int bestDistance = std::numeric_limits<int>::max();

        for (int p : pitchClasses)
        {
            // The octave below is needed at the bottom of an octave. In B major, note 60 has 59
            // and 61 at distance 1, and 59 lies in the octave below.
            for (int candidate : { p + octaveStart - 12, p + octaveStart })
            {
                // Drops candidates that are not MIDI notes: those below 0 in the lowest octave,
                // and those above 127 in the highest, which ends at pitch class 7.
                if (candidate < 0 || candidate > 127)
                    continue;

                const int distance = std::abs (candidate - n);

                // On a tie the lower note wins, whatever the order of pitchClasses: in C major,
                // note 61 goes to 60 and not to 62.
                if (distance < bestDistance || (distance == bestDistance && candidate < best))
                {
                    best = candidate;
                    bestDistance = distance;
                }
            }
        }

        // Stored once, after the search is done, so a reader does not see a half-found result.
        // During a rebuild it may still meet old and new entries side by side.
        nearestScaleNote[(size_t) n] = best;
    }
}

int PresetManager::getScaleNote (int note) const noexcept
{
    // Notes outside the range are clamped, so -5 reads entry 0 and 200 reads entry 127. Relaxed
    // order is enough because a lookup needs one entry and no other data with it.
    return nearestScaleNote[(size_t) juce::jlimit (0, 127, note)].load (std::memory_order_relaxed);
}

bool PresetManager::isNoteInScale (int note) const noexcept
{
    return inScale[(size_t) juce::jlimit (0, 127, note)].load (std::memory_order_relaxed);
}
} // namespace brc
