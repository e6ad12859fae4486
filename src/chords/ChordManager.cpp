/*
 * Turns white keys of a three-octave MIDI range into palette chords, lets black keys switch the
 * transformers that reshape them, and keeps the palette, its grooves, its file link and the
 * preset's stored state consistent. The message thread works on value trees: preset switches, file
 * loads and edits end by refreshing atomics, the chord cache or the player. The audio thread
 * enters through processBlock and reads those copies, sending what must be stored back through the
 * notifications, which the timer delivers. After a tree is replaced, the lists and cached values
 * must be rebound before they are read, and refreshKeys must run before a transposition is
 * computed.
 */
#include "chords/ChordManager.h"
#include "core/CheckedSave.h"
#include "core/MessageThread.h"

#include "chords/ChordItem.h"
#include "chords/ChordNoteLists.h"
#include "chords/ChordTrees.h"
#include "chords/PaletteTriggerSequencer.h"
#include "chords/Scale.h"
#include "chords/ScaleModeNames.h"
#include "chords/TransformerEvents.h"
#include "core/BrcKeyboardState.h"
#include "core/Engine.h"
#include "core/FileAccess.h"
#include "core/PluginProcessor.h"
#include "core/PropertyStorage.h"
#include "core/TransformerPlaybackControl.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "theory/TheoryVoicings.h"

namespace brc
{
namespace
{
// Events of these kinds bypass the palette: processMidi never treats them as chord keys or as
// transformer keys, even when their note lies in the palette's range.
constexpr bool isDirectKind (int kind) noexcept
{
    return kind == 16 || kind == 17 || kind == 26 || kind == 27 || kind == 28;
}

// Expects a pitch class from 0 to 11, so callers reduce the note first; a raw note number such as
// 61 would be reported as not black.
constexpr bool isBlackPitchClass (int pitchClass) noexcept
{
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

// C D E F G A B play slots 0 to 6; a black key takes the slot of the white key below it.
constexpr int slotOfPitchClass[12] = { 0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6 };

// Brings a key difference into -5 to 6, so a palette moves by the shorter way round. A difference
// of -11 becomes 1 and 11 becomes -1; a tritone goes up, as both 6 and -6 end at 6.
int foldTransposition (int semitones) noexcept
{
    while (semitones > 6)
        semitones -= 12;

    while (semitones < -5)
        semitones += 12;

    return semitones;
}

// The remainder of a negative number is negative in C++, hence the added octave: -1 gives -1, then
// 11. The result is usable as an index from 0 to 11 for negative notes too.
int pitchClassOf (int note) noexcept
{
    return ((note % 12) + 12) % 12;
}
} // namespace

// Builds in order of dependence: trees and lists first, then the player that works on the
// configuration list, then the sequencer, listeners and timer.
ChordManager::ChordManager (juce::ValueTree& tree, Engine& ownerEngine)
    : presetTree (tree), engine (ownerEngine)
{
    // Read before bindTrees, because the black key pitches assigned there are derived from the
    // octave.
    readPaletteOctave();
    bindTrees();

    // The player is given the list object itself, so a preset switch must keep this object and
    // only exchange its tree; creating a new list would leave the player with a dangling
    // reference.
    player = std::make_unique<TransformerPlayer> (*transformerConfigs, engine.getKeyboardState(), notifications);

    // The key ramp rises in the "Up Time" of the "Key Ramp" modulator.
    if (auto* rampTime = engine.getParam ("Modulation-Modulation0-PerformMod1-Time"))
        player->setKeyRampTimeSource (rampTime->getValuePointer());

    previewSequencer = std::make_unique<PaletteTriggerSequencer> (*this, engine);
    notifications.onStoreActiveType = [this] (int type) { storeActiveType (type); };
    refreshPlaylistGrooves();

    // The setting lives in a value tree; the atomic copy is what processBlock reads.
    chordMode.store (static_cast<bool> (engine.getInstanceSettings().getProperty (ids::chord_mode, true)));
    engine.getPresetManager().addPresetStateListener (this);
    engine.getPresetManager().addActionListener (this);
    engine.getPropertyStorage().addActionListener (this);
    refreshKeys();
    refreshPaletteList();
    // Started last, since the callback already uses the player, the palette and the key state. It
    // runs every 10 milliseconds.
    startTimer (10);
}

// Stops the timer and the listeners before the objects they use go away. The sequencer was built
// on this manager, so it is destroyed while the player still exists.
ChordManager::~ChordManager()
{
    stopTimer();
    engine.getPropertyStorage().removeActionListener (this);
    engine.getPresetManager().removeActionListener (this);
    engine.getPresetManager().removePresetStateListener (this);
    previewSequencer.reset();
    player.reset();
}

// Creates the lists on the preset's nodes, adding nodes a preset does not have. Used at
// construction; presetStateReplaced later points the same list objects at the new nodes instead.
void ChordManager::bindTrees()
{
    managerTree = getOrCreateChild (presetTree, ids::CHORD_MANAGER);
    auto* undo = &engine.getUndoManager();

    auto paletteNode = getOrCreateChild (managerTree, ids::CHORD_PALETTE_LIST);
    auto configNode = getOrCreateChild (managerTree, ids::TRANSFORMER_CONFIG_LIST);
    auto groovesNode = getOrCreateChild (managerTree, ids::CHORD_GROOVES_LIST);

    palette = std::make_unique<ChordPalette> (undo, chordStyles, paletteNode);
    dirtTracker = std::make_unique<PaletteDirtTracker> (paletteNode);
    transformerConfigs = std::make_unique<TransformerConfigList> (configNode);
    grooves = std::make_unique<ChordGroovesList> (groovesNode, undo);

    // Mirrors the dirt state into the preset extras, so that a host restore can bring it back in
    // finishPaletteChoice. Written without undo, as it is a consequence of an edit and not an edit
    // of its own.
    dirtTracker->onDirtChanged = [this] (bool dirty)
    {
        if (auto extras = engine.getPresetManager().getPresetExtras())
            extras->getState().setProperty (ids::paletteHasUnsavedChanges, dirty, nullptr);
    };

    // A stored list that does not pass the check is replaced by the defaults before pitches are
    // assigned, so that the lookups by type and by black key have entries to work on.
    if (!TransformerConfigList::isValidStoredList (configNode))
        transformerConfigs->resetToDefaults();

    transformerConfigs->assignBlackKeyPitches (paletteBaseNote());
    bindStateValues();
}

// Points the cached values at the current manager node. It has to run again whenever that node may
// have been exchanged, or the values would go on reading and writing the old preset's node.
void ChordManager::bindStateValues()
{
    managerTree = getOrCreateChild (presetTree, ids::CHORD_MANAGER);

    // Missing properties are written out with their defaults, an empty path and -1 for no
    // transformer, so that they are present in the saved state and not only implied by the cached
    // values' defaults.
    if (!managerTree.hasProperty (ids::chord_palette_file_path))
        managerTree.setProperty (ids::chord_palette_file_path, juce::String(), nullptr);
    if (!managerTree.hasProperty (ids::active_transformer_type))
        managerTree.setProperty (ids::active_transformer_type, -1, nullptr);

    palettePath.referTo (managerTree, ids::chord_palette_file_path, nullptr, juce::String());
    activeTransformerType.referTo (managerTree, ids::active_transformer_type, nullptr, -1);
}

// Moves the manager onto the nodes of a newly loaded preset or a restored host state. What is kept
// is copied first, then the lists are rebound, the playlist settings are settled, the palette is
// chosen, the session key and scale follow, and finally the player is updated. The order matters,
// since each stage reads what the one before it wrote.
void ChordManager::presetStateReplaced (juce::ValueTree& newState)
{
    // Value trees compare by the node they refer to, not by content, so a replaced state that
    // belongs to another tree is ignored here.
    if (newState != presetTree)
        return;

    auto& presets = engine.getPresetManager();
    auto extras = presets.getPresetExtras();
    const bool chordLock = extras != nullptr && extras->getChordLock();
    const bool restoring = presets.isRestoringHostState();

    // Under the chord lock a preset switch keeps what plays: the palette, its grooves, its file
    // link and the transformer settings by type. They are copied into the new preset's trees,
    // so that what is saved with the preset is what the user hears.
    const bool keepPlaying = chordLock && !restoring;
    std::map<int, juce::ValueTree> keptConfigs;
    juce::ValueTree keptPalette, keptGrooves;
    juce::String keptPath;

    if (keepPlaying)
    {
        // Keyed by type and not by position, so that the settings find their counterparts even
        // when the new preset lists its transformers in another order.
        for (auto* config : transformerConfigs->getObjects())
            keptConfigs[config->type.get()] = config->state.createCopy();

        // Deep copies, taken while the lists still refer to the old nodes. From the rebinding
        // below onwards these members refer to the new preset's nodes.
        keptPalette = palette->parent.createCopy();
        keptGrooves = grooves->parent.createCopy();
        keptPath = getCurrentPalettePath();
    }

    managerTree = getOrCreateChild (presetTree, ids::CHORD_MANAGER);
    auto paletteNode = getOrCreateChild (managerTree, ids::CHORD_PALETTE_LIST);
    auto configNode = getOrCreateChild (managerTree, ids::TRANSFORMER_CONFIG_LIST);
    auto groovesNode = getOrCreateChild (managerTree, ids::CHORD_GROOVES_LIST);

    if (keepPlaying)
    {
        // The content is replaced while the nodes stay the new preset's own, so the tree keeps its
        // structure and the palette can be bound to paletteNode in choosePalette.
        paletteNode.copyPropertiesAndChildrenFrom (keptPalette, nullptr);
        groovesNode.copyPropertiesAndChildrenFrom (keptGrooves, nullptr);
    }

    // Only the tree is exchanged; the list object stays, because the player holds on to it.
    transformerConfigs->parent = configNode;

    if (!TransformerConfigList::isValidStoredList (configNode))
        transformerConfigs->resetToDefaults();

    // Repeated for the new nodes: the pitches follow the user's current octave setting, which may
    // differ from the one in force when the preset was saved.
    transformerConfigs->assignBlackKeyPitches (paletteBaseNote());

    grooves->parent = groovesNode;
    grooves->listRebuilt();

    player->setTransposition (getKeyTransposition());
    bindStateValues();

    if (extras != nullptr)
    {
        auto* playlist = findPlaylistConfig();

        if (chordLock && restoring)
        {
            // In a host restore under the chord lock the path in the extras is the one in use. It
            // is handed to the playlist here because choosePalette reads it back from there when
            // the palette is inline.
            if (playlist != nullptr)
                playlist->selectedPaletteRelativePath = extras->getCurrentPalettePath();
        }
        else if (keepPlaying)
        {
            for (auto* config : transformerConfigs->getObjects())
            {
                const auto kept = keptConfigs.find (config->type.get());

                // A type that was not in the previous list keeps the settings that came with the
                // new preset.
                if (kept != keptConfigs.end())
                    config->state.copyPropertiesAndChildrenFrom (kept->second, nullptr);
            }
        }
        else if (!restoring && playlist != nullptr && !playlist->state.hasProperty (ids::tc_selected_palette_relative_path))
        {
            // Fills in the path for a preset that has none stored. An existing property is
            // respected even when it is empty, as that records a choice.
            playlist->selectedPaletteRelativePath = palettePath.get();
        }
    }

    // Comes after the configurations are settled, because it may read the playlist's path.
    // keptPath is empty unless the playing palette is kept.
    choosePalette (paletteNode, keptPath, keepPlaying);

    // The session key and scale follow the palette (or are normalised under the key lock) on a
    // preset switch; a host restore brings them with the state as they were saved.
    if (extras != nullptr && !restoring)
    {
        // Rewritten through the mode number, so that an unknown scale name becomes "Major".
        if (presets.getLock())
        {
            presets.setSessionKey (presets.getSessionKeyRoot());
            presets.setSessionScale (presets.getSessionScale());
        }
        else
        {
            // Both values come from the palette chosen just above, so this cannot move before
            // choosePalette.
            presets.setSessionKey (getPaletteKeyRoot());
            presets.setSessionScale (getPaletteScaleMode());
        }
    }

    if (extras != nullptr)
    {
        presets.rebuildScaleTables();

        // A host restore brings back the transformer that was on.
        if (restoring)
        {
            // Three outcomes: a type that is found is switched on, -1 switches the transformer
            // off, and another value without a configuration leaves the player as it is.
            const int type = extras->getActiveTransformerType();
            auto* config = type >= 0 ? transformerConfigs->findByType (type) : nullptr;

            if (config != nullptr)
            {
                player->activate (config->getBlackKeyPitch());
                activeTransformerKey.store (config->getBlackKeyPitch());
            }
            else if (type == -1)
            {
                player->deactivate();
                activeTransformerKey.store (-1);
            }

            // Tells prepareToPlay that the transformer has been restored, so it does not apply its
            // own start-up choice over the host's.
            prepared = true;
        }
    }

    refreshKeys();
    // Set a second time, because the keys behind the value have changed since the first call:
    // choosePalette, the session key and refreshKeys all ran in between.
    player->setTransposition (getKeyTransposition());
    refreshPlaylistGrooves();

    auto* message = makeMessage (messageIds::PresetLoaded);
    message->tree.setProperty (ids::messageValue, isChordMode(), nullptr);
    sendMessage (message, MessageBroadcaster::sendPosted);
}

// Decides whether the chords come from the preset's node or from a palette file. Chords stored in
// the node take precedence: a linked file is read only when the node is empty, and otherwise the
// path is kept just as a link. The exits end in finishPaletteChoice, which settles the bindings
// and the dirt state.
void ChordManager::choosePalette (const juce::ValueTree& paletteNode, const juce::String& keptPath, bool keepPlaying)
{
    auto& presets = engine.getPresetManager();
    auto extras = presets.getPresetExtras();
    const bool restoring = presets.isRestoringHostState();

    // Comes first, since the size check and the groove rebuild below must see the new node's
    // chords.
    palette->rebindToTree (paletteNode);
    dirtTracker->setPalette (paletteNode);

    // A host restore brings the grooves with the state; rebuilding them would change what the
    // host saved (their uuids).
    auto rebuildGrooves = [this, restoring]
    {
        if (!restoring)
            rebuildGroovesFromPalette();
    };

    if (extras == nullptr)
    {
        rebuildGrooves();
        finishPaletteChoice();
        return;
    }

    if (keepPlaying)
    {
        // The grooves were copied together with the palette, so they are not rebuilt here; only
        // the link has to be carried over to the new manager node.
        setPaletteFilePath (keptPath);
        finishPaletteChoice();
        return;
    }

    const bool chordLock = extras->getChordLock();
    const auto chordsFolder = getChordsFolder();

    // Stored paths are outside input: an absolute one inside the Chords folder becomes
    // relative, and one that does not stay inside it is no link at all.
    auto usablePath = [&chordsFolder] (juce::String path)
    {
        if (path.isNotEmpty() && juce::File::isAbsolutePath (path))
            path = relativePalettePath (chordsFolder, juce::File (path));

        if (path.isNotEmpty() && resolvePalettePath (chordsFolder, path) == juce::File())
            path = {};

        return path;
    };

    auto path = extras->getCurrentPalettePath();
    bool isInline = extras->getIsInlinePalette();

    if (const auto usable = usablePath (path); usable != path)
    {
        // The corrected path is written back, so that later readers of the extras get the same
        // answer as this method.
        path = usable;
        extras->setCurrentPalettePath (path);
    }

    if (!restoring)
    {
        // The extras describe the palette of the previous preset; a preset loaded without the
        // chord lock brings its own palette and its own file link.
        path = usablePath (palettePath.get());
        isInline = path.isEmpty();
        setPaletteFilePath (path);
        extras->setCurrentPalettePath (path);
        extras->setIsInlinePalette (isInline);
    }

    // Taken before a file is loaded: it tells whether the preset itself brought chords.
    const bool empty = palette->size() == 0;

    if (isInline)
    {
        const auto playlistPath = [this]
        {
            auto* playlist = findPlaylistConfig();
            return playlist != nullptr ? playlist->selectedPaletteRelativePath.get() : juce::String();
        }();

        // In this one case the playlist's path may replace an inline palette. If the file cannot
        // be loaded, control falls through and the inline palette is used as it is.
        if (chordLock && restoring && playlistPath.isNotEmpty() && loadPaletteFromPath (playlistPath))
            return finishPaletteChoice();

        rebuildGrooves();
        setPaletteFilePath ({});
        return finishPaletteChoice();
    }

    // Reached only in a host restore, because on a plain preset switch an empty path makes the
    // palette inline above. Stored chords are used unless the chord lock is on; otherwise the
    // palette's own path is tried, and an inline palette is the last resort.
    if (path.isEmpty())
    {
        if (!chordLock && !empty)
        {
            rebuildGrooves();
            return finishPaletteChoice();
        }

        const auto ownPath = usablePath (palettePath.get());

        if (!chordLock && ownPath.isNotEmpty() && loadPaletteFromPath (ownPath))
            return finishPaletteChoice();

        loadInlinePalette();
        return finishPaletteChoice();
    }

    if (empty && loadPaletteFromPath (path))
        return finishPaletteChoice();

    // Also reached when the palette is empty and its file could not be loaded. The link is still
    // recorded, so the path is not lost from the state.
    rebuildGrooves();
    setPaletteFilePath (path);
    finishPaletteChoice();
}

// Ends each way through choosePalette. It must come after the last change to the palette, because
// the snapshot taken here is what later edits are compared with.
void ChordManager::finishPaletteChoice()
{
    bindStateValues();
    refreshKeys();

    auto& presets = engine.getPresetManager();
    auto extras = presets.getPresetExtras();

    // A host restore can bring chords with unsaved edits. Taking a new snapshot would declare them
    // saved, so the stored flag is used instead.
    if (extras != nullptr && presets.isRestoringHostState())
        dirtTracker->restoreDirtState (static_cast<bool> (extras->getState()[ids::paletteHasUnsavedChanges]));
    else
        dirtTracker->resetSnapshot();
}

// Makes the preset's own chord list the palette, without a file link. It fails only when the list
// node is invalid; nothing is changed in that case.
bool ChordManager::loadInlinePalette()
{
    managerTree = getOrCreateChild (presetTree, ids::CHORD_MANAGER);
    auto list = getOrCreateChild (managerTree, ids::CHORD_PALETTE_LIST);

    if (!list.isValid())
    {
        juce::Logger::writeToLog ("ChordManager::loadInlinePalette: Invalid chord palette value tree");
        return false;
    }

    // A comparison of nodes, not of content: rebinding is needed only when the palette still
    // refers to another preset's list.
    if (palette->parent != list)
    {
        palette->rebindToTree (list);
        dirtTracker->setPalette (list);
    }

    rebuildGroovesFromPalette();
    setPaletteFilePath ({});

    auto& presets = engine.getPresetManager();

    // A host restore brings the extras and the playlist's palette path with the state.
    if (auto extras = presets.isRestoringHostState() ? nullptr : presets.getPresetExtras())
    {
        // The lock protects only the playlist's path; the extras are marked as inline in either
        // case.
        if (extras->getChordLock())
        {
            juce::Logger::writeToLog ("ChordManager: Chord lock ON - not updating Playlist transformer palette path");
        }
        else
        {
            if (auto* playlist = findPlaylistConfig())
                playlist->selectedPaletteRelativePath = juce::String();

            juce::Logger::writeToLog ("ChordManager: Playlist transformer has no palette file origin (inline)");
        }

        extras->setCurrentPalettePath ({});
        extras->setIsInlinePalette (true);
        juce::Logger::writeToLog ("ChordManager: Loaded inline palette");
    }

    bindStateValues();
    refreshKeys();

    if (presets.getPresetExtras() != nullptr && !presets.getLock() && !presets.isRestoringHostState())
        followPaletteKey();

    dirtTracker->resetSnapshot();
    return true;
}

// Sets the session to the palette's own key and scale, which brings the transposition between them
// to 0, so the chords sound as they are stored. Callers check the key lock first.
void ChordManager::followPaletteKey()
{
    auto& presets = engine.getPresetManager();
    presets.setSessionKey (getPaletteKeyRoot());
    presets.setSessionScale (getPaletteScaleMode());
    refreshKeys();
}

// Exchanges the chords in place. It sets neither a file link nor a new snapshot, unlike
// loadPaletteFromPath. An invalid tree is ignored.
void ChordManager::replacePalette (const juce::ValueTree& paletteTree)
{
    if (!paletteTree.isValid())
        return;

    palette->rebuildFromTree (paletteTree);
    rebuildGroovesFromPalette();
    bindStateValues();
    refreshKeys();
}

// Replaces the chords, since the palette is cleared first.
void ChordManager::addChordsToPalette (const juce::Array<Chord>& chords)
{
    palette->clear();

    for (const auto& chord : chords)
    {
        ChordItem::createFromChord (*palette, chord, 120.0f);

        // A chord whose notes all start at 0 has no rhythm, so no groove is made from it. One
        // later onset is enough: starts of 0, 0 and 0.5 give a groove.
        if (std::any_of (chord.noteStarts.begin(), chord.noteStarts.end(), [] (double s) { return s > 0.0; }))
            grooves->addGrooveFromTimes (chord.noteStarts);
    }
}

bool ChordManager::isChordMode() const
{
    return static_cast<bool> (engine.getInstanceSettings().getProperty (ids::chord_mode, true));
}

void ChordManager::setChordMode (bool on)
{
    // The stored setting and the atomic are written together, so the audio thread follows at once
    // and does not wait for the next timer call.
    engine.getInstanceSettings().setProperty (ids::chord_mode, on, nullptr);
    chordMode.store (on);
}

// Walks from the changed node up to the root. A palette list on the way means the change is an
// edit of the chords, which must not cut off a playing clip. Otherwise only a flag is set, and the
// audio thread stops the clip at its next block.
void ChordManager::presetSubtreeChanged (const juce::ValueTree& tree)
{
    for (auto t = tree; t.isValid(); t = t.getParent())
        if (t.hasType (ids::CHORD_PALETTE_LIST))
            return;

    stopChordMidiRequested.store (true);
}

void ChordManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Tree listeners are also called for changes in child nodes, so the node is compared as well
    // as the property.
    if (property != ids::chord_palette_key || tree != palette->parent)
        return;

    // Refreshed first, because the transposition is computed from the atomics this writes. The
    // preview stops since its chords were started in the old key.
    refreshKeys();
    player->setTransposition (getKeyTransposition());
    stopPalettePreview();

    auto* message = makeMessage (messageIds::PaletteKeyChanged);
    message->tree.setProperty (ids::messageValue, getPaletteKeyRoot(), nullptr);
    sendMessage (message, MessageBroadcaster::sendPosted);
}

//==============================================================================
void ChordManager::actionListenerCallback (const juce::String& message)
{
    if (message == PropertyStorage::getKeyName (PropertyStorage::chordPaletteOctave))
    {
        // The octave moves the whole playable range, for example from 48-83 at octave 3 to 60-95
        // at octave 4. A key held across the change may lie outside the new range when released,
        // so the running transformer, the sounding notes and the remembered keys are all reset
        // here instead of waiting for their note offs.
        readPaletteOctave();
        transformerConfigs->assignBlackKeyPitches (paletteBaseNote());
        player->deactivate();
        player->requestFlush();
        activeTransformerKey.store (-1);
        activePaletteKey.store (-1);
        activeMiddleKey.store (-1);
        activePreviewKey.store (-1);
        activeOctaveOffset.store (0);

        // Kinds 3 and 4 are the ones processMidi starts from pitch classes 8 and 10. The pitch is
        // -1 because no key release causes this.
        if (player->isReverseOn())
            player->deactivatePerformanceTransformer (3, -1);
        if (player->isKeyRampOn())
            player->deactivatePerformanceTransformer (4, -1);

        sendMessage (makeMessage (messageIds::OctaveChanged), MessageBroadcaster::sendPosted);
        return;
    }

    if (message == "PresetManager::presetLoadFinished")
    {
        // The configurations may have changed during the load, so the player gets the grooves
        // first and then reads its active configuration again.
        refreshPlaylistGrooves();
        player->reloadActiveConfig();
        return;
    }

    // A new pack brings its own folder of palettes.
    if (message == "PresetManager::createNewPack")
    {
        refreshPaletteList();
        return;
    }

    // The cast gives null when there is no processor or when it does not offer these controls; the
    // two settings below then have nowhere to go.
    auto* control = dynamic_cast<TransformerPlaybackControl*> (engine.getProcessor());

    if (control == nullptr)
        return;

    auto& settings = engine.getPropertyStorage();

    if (message == PropertyStorage::getKeyName (PropertyStorage::disableTransformerOnPlayback))
        control->setDisableTransformerOnPlayback (static_cast<bool> (settings.getValue (PropertyStorage::disableTransformerOnPlayback, true)));
    else if (message == PropertyStorage::getKeyName (PropertyStorage::outputTransformerMidi))
        control->setOutputTransformerMidi (static_cast<bool> (settings.getValue (PropertyStorage::outputTransformerMidi, false)));
}

// Does the regular message thread work: stores what the audio thread announced, and copies keys
// and chord mode into the atomics, which also catches changes made elsewhere without a call to
// this class.
void ChordManager::timerCallback()
{
    handleQueuedNotifications();
    refreshKeys();

    // A new session key moves what the palette plays: the player takes the new transposition
    // and a running palette preview stops, as its chords were started in the old key.
    if (const int key = sessionKey.load(); key != lastSeenSessionKey)
    {
        // On the first pass there is no earlier key to compare with, so the key is only remembered
        // and a preview is not interrupted.
        const bool first = lastSeenSessionKey < 0;
        lastSeenSessionKey = key;

        if (!first)
        {
            player->setTransposition (getKeyTransposition());
            stopPalettePreview();
        }
    }
    chordMode.store (static_cast<bool> (engine.getInstanceSettings().getProperty (ids::chord_mode, true)));
}

void ChordManager::handleQueuedNotifications()
{
    notifications.handleQueued();
}

void ChordManager::readPaletteOctave()
{
    // With the default of 3 the middle octave of the palette starts at note 60.
    paletteOctave.store (static_cast<int> (engine.getPropertyStorage().getValue (PropertyStorage::chordPaletteOctave, 3)));
}

// Writes the type to the manager node and to the extras. It changes trees, so the audio thread
// reaches it only by way of the notifications.
void ChordManager::storeActiveType (int type)
{
    // The cached value reads as -1 while the property is missing, so comparing alone would leave a
    // type of -1 unwritten. An unchanged type is skipped to avoid a needless tree change.
    if (activeTransformerType.get() != type || !managerTree.hasProperty (ids::active_transformer_type))
        activeTransformerType = type;

    if (auto extras = engine.getPresetManager().getPresetExtras())
        extras->getState().setProperty (ids::activeTransformerType, type, nullptr);
}

// Copies the session key and the palette keys into atomics and gives the player the session scale.
// The audio thread computes its transposition from these copies, so they have to be renewed after
// a key change and before setTransposition.
void ChordManager::refreshKeys()
{
    auto& presets = engine.getPresetManager();
    sessionKey.store (presets.getSessionKeyRoot());
    paletteKeyRoot.store (getPaletteKeyRoot());

    if (auto* preview = previewPaletteSlot.load())
        previewPaletteKey.store (preview->getPaletteKeyPitchClass());

    const Scale scale (presets.getSessionScale());
    player->setScale (sessionKey.load() % 12, scale.getMask());
}

int ChordManager::getPaletteKeyRoot() const
{
    return palette->getPaletteKeyPitchClass();
}

// First note of the palette's middle octave, lowered by one octave for each step of octaveOffset:
// octave 3 gives 60, and 48 with an offset of 1.
int ChordManager::paletteBaseNote (int octaveOffset) const noexcept
{
    return (paletteOctave.load() + 2 - octaveOffset) * 12;
}

// Works on the atomics alone, so either thread can call it, but it is only as recent as the last
// refreshKeys. Session key 7 with palette key 0 gives 7, folded to -5: the chords go down a
// fourth, not up a fifth.
int ChordManager::getKeyTransposition() const noexcept
{
    return foldTransposition (sessionKey.load() - paletteKeyRoot.load());
}

void ChordManager::syncUnsavedPaletteFlag()
{
    auto extras = engine.getPresetManager().getPresetExtras();

    if (extras == nullptr)
        return;

    const bool unsaved = dirtTracker->hasUnsavedChanges();
    auto& state = extras->getState();

    // Written only when missing or different, so that repeated calls do not produce tree changes.
    if (!state.hasProperty (ids::paletteHasUnsavedChanges)
        || static_cast<bool> (state[ids::paletteHasUnsavedChanges]) != unsaved)
        state.setProperty (ids::paletteHasUnsavedChanges, unsaved, nullptr);
}

// Starts over with an empty list and adds one groove per chord that has notes. The playback notes
// are used, so an applied transformation shows in the groove. The player does not learn of this
// until refreshPlaylistGrooves hands it a new set.
void ChordManager::rebuildGroovesFromPalette()
{
    grooves->parent.removeAllChildren (&engine.getUndoManager());

    for (auto* item : palette->getObjects())
    {
        if (item == nullptr || item->notes.size() == 0)
            continue;

        const auto data = item->getPlaybackNotes();

        if (!data.chord.noteStarts.isEmpty())
            grooves->addGrooveFromTimes (data.chord.noteStarts);
    }
}

TransformerConfig* ChordManager::findPlaylistConfig() const
{
    return transformerConfigs->findByType (static_cast<int> (TransformerType::playlist));
}

double ChordManager::getPlaylistTimeMultiplier() const
{
    // A factor of 1 leaves the timing as it is when there is no playlist configuration.
    if (auto* config = findPlaylistConfig())
        return static_cast<double> (config->grooveTimeMultiplier.get());

    return 1.0;
}

// Builds a complete new set and passes its ownership to the player, instead of altering the set
// that may be in use. The selected groove is stored by uuid and turned into an index here.
void ChordManager::refreshPlaylistGrooves()
{
    auto set = std::make_unique<PlaylistGrooves>();
    const auto collected = grooves->collectGrooves();
    juce::String selected;

    if (auto* config = findPlaylistConfig())
        selected = config->selectedGrooveUuid.get();

    for (size_t i = 0; i < collected.size(); ++i)
    {
        set->times.push_back (collected[i].times);

        // The index is written only while it is still 0, so a second groove with the same uuid
        // does not displace a match found past the first position.
        if (selected.isNotEmpty() && collected[i].uuid == selected.toStdString() && set->selected == 0)
            set->selected = static_cast<int> (i);
    }

    player->setPlaylistGrooves (std::move (set));
}

// Brings the playlist back in line after the chords were changed: grooves from the new notes, the
// palette's current path (empty for an inline palette), then the player's copy.
void ChordManager::refreshActiveTransformer()
{
    rebuildGroovesFromPalette();

    if (auto* config = findPlaylistConfig())
        config->selectedPaletteRelativePath = palettePath.get();

    refreshPlaylistGrooves();
}

//==============================================================================
bool ChordManager::isBlackKeyInRange (int pitch) const noexcept
{
    // The range covers three octaves, one below and one above the middle one: at octave 3, notes
    // 48 to 83.
    const int oct = paletteOctave.load();
    return pitch >= (oct + 1) * 12 && pitch <= oct * 12 + 47 && isBlackPitchClass (pitchClassOf (pitch));
}

// Runs on both threads: from processMidi for a played black key, and from the message thread. The
// lookup is chosen by thread, and the change to the trees is left to the notifications.
void ChordManager::activateTransformer (int pitch)
{
    if (!isBlackKeyInRange (pitch))
        return;

    auto* config = brc::isMessageThread()
                       ? transformerConfigs->findByBlackKeyOnMessageThread (pitch, 1, 1)
                       : transformerConfigs->findByBlackKey (pitch, 1, 1);

    if (config == nullptr)
        return;

    const int type = config->type.get();
    // The three octaves share their transformers, so the key is mapped to the middle octave: at
    // octave 3, note 49 becomes 1 + 60 = 61. Later comparisons with the player's active key rely
    // on this form.
    const int middle = pitchClassOf (pitch) + (paletteOctave.load() + 2) * 12;

    // Collecting grooves reads trees and allocates, so it is done on the message thread only. When
    // the key is played, the player uses the set it was last given.
    if (type == 2 && brc::isMessageThread())
        refreshPlaylistGrooves();

    player->activate (middle);
    activeTransformerKey.store (middle);
    notifications.notify (ChordNotifications::Type::storeActiveType, type);
}

void ChordManager::deactivateTransformer (int pitch)
{
    if (!isBlackKeyInRange (pitch))
        return;

    // Uses the same mapping as activateTransformer, so a transformer can be switched off from
    // another octave than the one that started it.
    const int middle = pitchClassOf (pitch) + (paletteOctave.load() + 2) * 12;

    if (middle == player->getActiveKey())
        player->deactivate();

    activeTransformerKey.store (-1);
    notifications.notify (ChordNotifications::Type::storeActiveType, -1);
}

void ChordManager::activatePerformanceTransformer (int kind, int pitch, int velocity)
{
    player->activatePerformanceTransformer (kind, pitch, velocity);
}

void ChordManager::deactivatePerformanceTransformer (int kind, int pitch)
{
    player->deactivatePerformanceTransformer (kind, pitch);
}

// In momentary mode a transformer lasts as long as its key, so one that was latched is switched
// off on entering. On leaving, a black key passed in is latched; -1 means there is none.
void ChordManager::setTransformerMomentaryMode (bool momentary, int blackKey)
{
    if (momentary && activeTransformerKey.load() != -1)
        deactivateTransformer (activeTransformerKey.load());
    else if (!momentary && blackKey != -1)
        activateTransformer (blackKey);

    momentaryMode.store (momentary);
}

//==============================================================================
void ChordManager::prepareToPlay (int newSampleRate, int)
{
    sampleRate.store (static_cast<double> (newSampleRate));
    chordMidiPlayer.stop(); // a clip that was playing ends; its notes are released at the next block

    if (prepared || engine.getPresetManager().isRestoringHostState())
        return;

    // Set before the restore has run, because that may be posted: a host that prepares twice in a
    // row then does not start it twice.
    prepared = true;

    auto restore = [this]
    {
        auto extras = engine.getPresetManager().getPresetExtras();
        int type = extras != nullptr ? extras->getActiveTransformerType() : -999;

        // -999 stands for a type that was never stored; type 2 is then chosen and recorded. It
        // differs from -1, which means switched off and is respected below.
        if (type == -999)
        {
            type = 2;
            storeActiveType (2);
        }

        if (type == -1)
            return;

        if (auto* config = transformerConfigs->findByType (type))
        {
            player->activate (config->getBlackKeyPitch());
            activeTransformerKey.store (config->getBlackKeyPitch());
        }
    };

    if (brc::isMessageThread())
        restore();
    else
        juce::MessageManager::callAsync ([weak = std::weak_ptr<bool> (alive), restore]
                                         {
                                             // The posted call may run after this manager is gone.
                                             // The weak pointer has then expired, and the captured
                                             // pointer is not touched.
                                             if (!weak.expired())
                                                 restore();
                                         });
}

// Returns the buffer that holds the result: the block's own one when recording or idle, otherwise
// the one processMidi filled. The caller must go on with the returned pointer.
EventBuffer* ChordManager::processBlock (EventBuffer& blockEvents, int newSampleRate, int numSamples, double bpm)
{
    // The request comes from any structural change outside the palette, also while a palette
    // chord is held, so the held chord's root (which the mono voice follows) stays.
    if (stopChordMidiRequested.exchange (false))
        chordMidiPlayer.stop();

    // The reset is only requested elsewhere and carried out here, on the thread that fills the
    // capture.
    if (captureResetPending.exchange (false))
        midiCapture.reset();

    const bool recording = recordingMode.load();

    if (recording != recordingApplied)
    {
        // Keeps the state seen by the audio thread, so the clean-up below runs once per change and
        // not in each block.
        recordingApplied = recording;

        if (recording)
        {
            // What the palette sounds ends now: while recording, no chord key is held.
            player->endAllNotes (blockEvents);
            activePaletteKey.store (-1);
            activeMiddleKey.store (-1);
            activePreviewKey.store (-1);
            activeOctaveOffset.store (0);
            soundingChordRoot.store (-1);
        }
    }

    if (recording)
    {
        // Missing values get fallbacks, since both are divided by further on: 120 and 44100 give
        // 22050 samples per beat.
        const double safeTempo = bpm > 0.0 ? bpm : 120.0;
        const int safeRate = newSampleRate > 0 ? newSampleRate : 44100;
        const double start = startBlockBeat (safeRate, numSamples, safeTempo);
        chordRecorder.recordBlock (blockEvents, start, safeRate * 60.0 / safeTempo);
        return &blockEvents;
    }

    // Outside chord mode the palette is idle, but the chords editor's clip preview still plays.
    if (!chordMode.load() && activePaletteKey.load() == -1 && activePreviewKey.load() == -1)
    {
        // This shortcut waits until no chord key is held. A chord started before chord mode was
        // switched off therefore still gets its note off through processMidi.
        chordMidiPlayer.renderBlock (blockEvents, static_cast<double> (newSampleRate), numSamples, bpm);
        return &blockEvents;
    }

    auto& out = processMidi (blockEvents, newSampleRate, numSamples, bpm);
    // The clip is added after the palette has run, so its notes are not mistaken for chord keys.
    chordMidiPlayer.renderBlock (out, static_cast<double> (newSampleRate), numSamples, bpm);

    // The capture takes the block's transformer notes.
    for (const auto& event : out)
        if (event.kind == 20 || event.kind == 21)
            blockScratch.addEvent (event);

    // processMidi empties the scratch buffer at its start, so it does not carry notes over from
    // the block before.
    midiCapture.captureBlock (blockScratch, static_cast<double> (newSampleRate), numSamples, bpm);
    return &out;
}

// Gives the beat at the start of the block: the host's position while it plays, otherwise a
// counter of its own. It advances that counter, so it must be called once per block; the recording
// path returns before processMidi would call it again.
double ChordManager::startBlockBeat (int rate, int numSamples, double bpm) noexcept
{
    double start = freeRunningBeat;
    bool hostPlays = false;

    if (auto* processor = engine.getProcessor())
    {
        if (auto* head = processor->getPlayHead())
        {
            if (const auto position = head->getPosition())
            {
                if (position->getIsPlaying())
                {
                    if (const auto ppq = position->getPpqPosition())
                    {
                        start = static_cast<float> (*ppq);
                        // Keeps the counter at the host's last position, so the beat goes on from
                        // there and does not jump back when the host stops.
                        freeRunningBeat = start;
                        hostPlays = true;
                    }
                }
            }
        }
    }

    tempo.store (bpm);

    if (!hostPlays)
        freeRunningBeat += numSamples / (rate * 60.0 / bpm);

    // Copy for other threads; getRecordedNotes uses it as the current beat.
    blockStartBeat.store (start);
    return start;
}

void ChordManager::addOut (EventBuffer& out, const MidiEvent& event) noexcept
{
    addEventKeepingNoteOffs (out, event);
}

// Palette and preview remember their keys separately but share the octave offset, which is reset
// in both cases.
void ChordManager::clearHeldKey (bool preview) noexcept
{
    if (preview)
    {
        activePreviewKey.store (-1);
    }
    else
    {
        activePaletteKey.store (-1);
        activeMiddleKey.store (-1);
    }

    activeOctaveOffset.store (0);
}

bool ChordManager::isPaletteChordKey (const MidiEvent& event) const noexcept
{
    if (!(event.isNoteOn() || event.isNoteOff()) || isDirectKind (event.kind))
        return false;

    // At octave 3 these are the white keys from 48 to 83, the same span isBlackKeyInRange uses for
    // the black ones.
    const int oct = paletteOctave.load();
    const int note = event.data1;
    return note >= (oct + 1) * 12 && note <= oct * 12 + 47 && !isBlackPitchClass (note % 12);
}

// Goes through the events twice. The first pass handles all notes off and the black keys, the
// second plays chords, so a transformer switched in this block already applies to its chords
// wherever the two events lie within it. The two counters rise together on both ways out and
// differ only while a block is being processed.
EventBuffer& ChordManager::processMidi (EventBuffer& events, int rate, int numSamples, double bpm)
{
    ++blocksStarted;
    outputEvents.clear();
    blockScratch.clear();

    const double safeTempo = bpm > 0.0 ? bpm : 120.0;
    const int safeRate = rate > 0 ? rate : 44100;
    player->setTiming (safeRate, safeTempo);

    // Read once, so the whole block plays from the same set of chords even if the cache is
    // exchanged meanwhile.
    const auto* current = palette->getChordsCache();
    auto* previewPalette = previewPaletteSlot.load();
    const auto* preview = previewPalette != nullptr ? previewPalette->getChordsCache() : nullptr;
    const float start = static_cast<float> (startBlockBeat (safeRate, numSamples, safeTempo));

    const bool hasChords = (current != nullptr && !current->isEmpty()) || (preview != nullptr && !preview->isEmpty());
    // Written into whichever buffer this call will return; note offs put into the other one would
    // be lost.
    player->applyPendingChanges (hasChords ? outputEvents : events);

    if (!hasChords)
    {
        // Nothing to play, but what the transformers scheduled still ends.
        player->finishBlock (events, start, numSamples);
        ++blocksFinished;
        return events;
    }

    auto& out = outputEvents;
    const int oct = paletteOctave.load();
    const int middleStart = (oct + 2) * 12;
    const bool momentary = momentaryMode.load();

    // First pass: all notes off, and the black keys that switch transformers.
    for (const auto& event : events)
    {
        // Forwarded here and skipped in the second pass, so it appears once and ahead of the
        // block's chords. The held keys are forgotten, as their notes end with it.
        if (event.kind == 6)
        {
            activePaletteKey.store (-1);
            activeMiddleKey.store (-1);
            activePreviewKey.store (-1);
            activeOctaveOffset.store (0);
            addOut (out, event);
            continue;
        }

        const bool on = event.isNoteOn();

        if (!(on || event.isNoteOff()) || isDirectKind (event.kind) || !isBlackKeyInRange (event.data1))
            continue;

        const int note = event.data1;
        const int pitchClass = note % 12;

        // These two black keys work while held, with start and release passed on directly. The
        // other three pitch classes, 1, 3 and 6, select a transformer.
        if (pitchClass == 8 || pitchClass == 10)
        {
            const int kind = pitchClass == 8 ? 3 : 4;

            if (on)
                player->activatePerformanceTransformer (kind, note, event.data2);
            else
                player->deactivatePerformanceTransformer (kind, note);
        }
        else
        {
            if (transformerConfigs->findByBlackKey (note, 1, 1) == nullptr)
            {
                // A black key without a transformer leaves only events of kinds 14 and 15 in the
                // output. The rest end here, as the second pass skips black keys.
                if (event.kind == 14 || event.kind == 15)
                    addOut (out, event);

                continue;
            }

            const int middle = pitchClass + middleStart;
            const int active = player->getActiveKey();

            if (on)
            {
                // When latching, a press on another key switches over and a press on the active
                // key switches off, while releases do nothing. In momentary mode the release
                // switches off, and only for the key that is still active, so releasing an older
                // key does not stop a newer one.
                if (active != middle)
                    activateTransformer (middle);
                else if (!momentary)
                    deactivateTransformer (middle);
            }
            else if (active == middle && momentary)
            {
                deactivateTransformer (middle);
            }
        }

        if (event.kind == 14 || event.kind == 15)
        {
            // The copy leaves the incoming event unchanged: 14 goes out as 24 and 15 as 25, which
            // sets black keys apart from chord keys in the output.
            auto retagged = event;
            retagged.kind = static_cast<std::uint8_t> (event.kind == 14 ? 24 : 25);
            addOut (out, retagged);
        }
    }

    // Applies what the first pass has just requested, before the first chord is rendered.
    player->applyPendingChanges (out);

    // Second pass: chords.
    const double samplesPerBeat = safeRate * 60.0 / safeTempo;
    const int transposition = getKeyTransposition();
    // The preview palette may be in another key than the current one, so it needs a transposition
    // of its own.
    const int previewTransposition = foldTransposition (sessionKey.load() - previewPaletteKey.load());

    for (const auto& event : events)
    {
        if (event.kind == 6)
            continue;

        const bool on = event.isNoteOn();
        const bool off = event.isNoteOff();

        if (!on && !off)
        {
            addOut (out, event);
            continue;
        }

        const int note = event.data1;

        if (!isDirectKind (event.kind) && isBlackKeyInRange (note))
            continue;

        // With 22050 samples per beat, an event at sample 11025 lies half a beat after the block's
        // start.
        const float beat = static_cast<float> (event.getSamplePosition() / samplesPerBeat + start);
        const int slot = slotOfPitchClass[note % 12];
        const bool isPreview = event.kind == 33 || event.kind == 34;
        const auto* cache = isPreview ? preview : current;
        auto& held = isPreview ? activePreviewKey : activePaletteKey;

        if (cache == nullptr)
        {
            // Without a chord cache a played note passes through as it is. A preview event is
            // dropped, since its key only stands for a palette slot and is not meant to sound.
            if (!isPreview)
                addOut (out, event);

            continue;
        }

        const bool chordKey = isPaletteChordKey (event);

        if (chordKey && on)
        {
            // Only one chord key counts as held. Sounding notes end before the new chord begins,
            // and the old key's later note off no longer matches the held key, so it cannot end
            // the new chord.
            if (held.load() != -1 && held.load() != note)
                player->flushNotes (out);

            held.store (note);

            if (!isPreview)
                activeMiddleKey.store (note % 12 + middleStart);

            lastChordBeat.store (beat);
            // At octave 3, keys 48 to 59 give -1, 60 to 71 give 0 and 72 to 83 give 1. The value
            // stays until release, because the note off must be rendered with the same shift.
            activeOctaveOffset.store (note < middleStart ? -1 : (note > oct * 12 + 35 ? 1 : 0));

            if (event.kind == 14)
                engine.getKeyboardState().markPaletteKey (note);
        }

        // Slots beyond the palette's size fall through to the plain forwarding below: with four
        // chords, a white key for slot 4 sounds as an ordinary note.
        if (!isDirectKind (event.kind) && slot < cache->size() && note >= (oct + 1) * 12 && note <= (oct + 1) * 12 + 35)
        {
            const auto& snapshot = cache->getReference (slot);

            // A slot without notes behaves like an ordinary key, but its release must still clear
            // the held key set above.
            if (snapshot.chord.notes.isEmpty())
            {
                addOut (out, event);

                if (off)
                {
                    soundingChordRoot.store (-1);

                    if (held.load() == -1 || held.load() == note)
                        clearHeldKey (isPreview);
                }

                continue;
            }

            const int t = isPreview ? previewTransposition : transposition;
            const int mode = isPreview ? previewMode.load() : 0;
            // A chord without a marked root uses the first note of its list; that list is not
            // empty, as checked above. The transposition is included, so this is the sounding root
            // before the octave shift.
            const int root = (snapshot.root.has_value() ? *snapshot.root : snapshot.chord.notes.getFirst()) + t;

            player->notePaletteSlot (slot, on);

            if (on)
            {
                soundingChordRoot.store (root);
                playChord (event, snapshot, root, t, activeOctaveOffset.load(), beat, out, mode);
            }
            else if (note == held.load())
            {
                // The release is rendered only for the key that is held now. One that was replaced
                // had its notes flushed already, so its note off is merely passed on.
                playChord (event, snapshot, root, t, activeOctaveOffset.load(), beat, out, mode);
            }
            else
            {
                addOut (out, event);
            }

            if (off && (held.load() == -1 || held.load() == note))
            {
                // Done after playChord, since clearing resets the octave offset that the release
                // still needs.
                clearHeldKey (isPreview);
                soundingChordRoot.store (-1);
            }

            continue;
        }

        addOut (out, event);

        if (off)
        {
            soundingChordRoot.store (-1);

            if (chordKey && (held.load() == -1 || held.load() == note))
                clearHeldKey (isPreview);
        }
    }

    player->finishBlock (out, start, numSamples);
    ++blocksFinished;
    return out;
}

// Puts out a marker that carries the chord's root, then lets the player render the chord. Press
// and release take the same path, so both must come with the same root, transposition and octave
// shift for the notes to match.
void ChordManager::playChord (const MidiEvent& keyEvent, const ChordNoteData& chord, int root, int keyTransposition,
                              int octaveShift, double beat, EventBuffer& out, int mode) noexcept
{
    const bool on = keyEvent.isNoteOn();
    auto mark = keyEvent;
    mark.kind = static_cast<std::uint8_t> (on ? 31 : 32);
    // A root that leaves the MIDI range through transposition is sent as 127, as a data byte
    // cannot hold it. The player still gets the true value.
    mark.data1 = static_cast<std::uint8_t> (root < 0 || root > 127 ? 127 : root);
    addOut (out, mark);

    // The octave is added after folding, so the sum may exceed the folded range: -5 with an upper
    // octave key gives 7.
    player->setTransposition (keyTransposition + 12 * octaveShift);
    player->renderChord (chord, root, keyEvent.data1, static_cast<float> (beat), on, keyEvent.data2, out, mode);
}

//==============================================================================
namespace
{
// Writes through CheckedSave, so success is reported only after the commit. A failed write returns
// without committing.
bool writeMidiFileSafely (const juce::MidiFile& midi, const juce::File& target)
{
    CheckedSave save (target);
    auto out = save.createStream();

    if (!midi.writeTo (*out, 1))
        return false;

    // The stream is closed before the commit, so that buffered data has been written out by then.
    out.reset();
    return save.commit();
}
} // namespace

bool ChordManager::writeCapturedMidiFile (const juce::File& file) const
{
    juce::MidiFile midi;
    return midiCapture.writeTo (midi) && writeMidiFileSafely (midi, file);
}

void ChordManager::setRecordingMode (bool shouldRecord)
{
    // Cleared only on the change from off to on, and before the flag is set, so the audio thread
    // does not record into a list that is being emptied. Switching on twice keeps the notes.
    if (shouldRecord && !recordingMode.load())
        chordRecorder.clear();

    recordingMode.store (shouldRecord);
}

std::vector<ChordRecorder::Note> ChordManager::getRecordedNotes() const
{
    // The free-running counter belongs to the audio thread; the block start beat is its copy.
    return chordRecorder.getNotes (blockStartBeat.load());
}

bool ChordManager::writeRecordedMidiFile (const juce::File& file) const
{
    juce::MidiFile midi;
    return ChordRecorder::writeTo (getRecordedNotes(), tempo.load(), midi) && writeMidiFileSafely (midi, file);
}

//==============================================================================
void ChordManager::previewPalette (std::unique_ptr<ChordPalette> paletteToPreview)
{
    previewSequencer->preview (std::move (paletteToPreview));
}

// Gives the audio thread a palette to preview, or takes it away with null. Only when called with
// null does it return the palette that was in the slot; setting one returns null. The slot holds a
// bare pointer, so the palette must outlive its use there.
ChordPalette* ChordManager::setPreviewPalette (ChordPalette* paletteToPlay, int mode)
{
    if (paletteToPlay != nullptr)
        previewPaletteKey.store (paletteToPlay->getPaletteKeyPitchClass());

    // Key and mode are stored before the palette becomes visible, so the audio thread does not
    // play it with the previous preview's values.
    previewMode.store (paletteToPlay != nullptr ? mode : 0);
    auto* previous = previewPaletteSlot.exchange (paletteToPlay);
    return paletteToPlay == nullptr ? previous : nullptr;
}

// Ends both forms of preview, the sequencer's and the clip player's. The message goes out even
// when nothing was playing, so receivers must accept it at rest.
void ChordManager::stopPalettePreview()
{
    previewSequencer->stop();

    if (chordMidiPlayer.isPlaying())
        chordMidiPlayer.stop();

    sendMessage (makeMessage (messageIds::PalettePreviewStopped), MessageBroadcaster::sendPosted);
}

//==============================================================================
juce::File ChordManager::getChordsFolder() const
{
    if (chordsFolderOverride != juce::File())
        return chordsFolderOverride;

    return FileManager::getInstance()->getChordsFolder();
}

void ChordManager::setPaletteFilePath (const juce::String& path)
{
    // Written on the node and not through palettePath, so it reaches the current manager node even
    // while the cached value is still bound to an older one.
    managerTree.setProperty (ids::chord_palette_file_path, path, nullptr);
}

juce::String ChordManager::getCurrentPalettePath()
{
    palettePath.forceUpdateOfCachedValue();
    return palettePath.get();
}

// Writes the palette node to a file, which must lie below the Chords folder. The link and the
// snapshot change only after a successful write, so after a failure the palette still counts as
// unsaved and keeps its old link.
bool ChordManager::writePaletteFile (const juce::File& file)
{
    const auto paletteNode = managerTree.getChildWithName (ids::CHORD_PALETTE_LIST);
    const auto chordsFolder = getChordsFolder();

    if (! paletteNode.isValid() || ! FileAccess::liesBelow (file, chordsFolder))
        return false;

    if (! writePaletteTree (paletteNode, file))
    {
        juce::Logger::writeToLog ("ChordManager::writePaletteFile: Could not write " + file.getFullPathName());
        return false;
    }

    setPaletteFilePath (relativePalettePath (chordsFolder, file));
    dirtTracker->resetSnapshot();
    return true;
}

// Checks name and group before it touches the palette, then renames it, moves it into the session
// key and writes it.
bool ChordManager::saveCurrentPaletteWithName (const juce::String& name, const juce::String& group)
{
    if (name.trim().isEmpty())
        return false;

    auto paletteNode = managerTree.getChildWithName (ids::CHORD_PALETTE_LIST);

    if (! paletteNode.isValid())
        return false;

    const auto chordsFolder = getChordsFolder();
    const bool intoMyChords = group.isEmpty() || group == MyChordsFolderName;

    // The group becomes one folder name under the Chords folder, never a path.
    if (! intoMyChords && (! FileManager::isPlainFolderName (group) || group != group.trim()))
    {
        juce::Logger::writeToLog ("ChordManager::saveCurrentPaletteWithName - Refused group name: " + group);
        return false;
    }

    const auto folder = chordsFolder.getChildFile (intoMyChords ? MyChordsFolderName : group);

    auto stem = makeSafeFileName (name);

    // A name can consist entirely of characters a file name may not have. The palette still keeps
    // the name as it was typed.
    if (stem.isEmpty())
        stem = "palette";

    const auto current = getCurrentPalettePath();
    const auto linkedFile = current.isNotEmpty() ? resolvePalettePath (chordsFolder, current) : juce::File();
    const auto target = choosePaletteFile (folder, stem, linkedFile);

    // Name, notes and key are changed before the write, because the file is made from this node.
    paletteNode.setProperty (ids::chord_palette_name, name, nullptr);
    moveIntoSessionKey();

    if (! writePaletteFile (target))
        return false;

    // The list is read again before the message is sent, so a receiver already finds the new file
    // in it.
    listPalettes();

    auto* message = makeMessage (messageIds::PaletteSaved);
    // The announced value is the saved file's path from the Chords folder, so a save without a
    // group (into "My Chords") is found in the palette list by it like any other.
    message->tree.setProperty (ids::messageValue, (intoMyChords ? juce::String (MyChordsFolderName) : group) + "/" + target.getFileName(), nullptr);
    sendMessage (message, MessageBroadcaster::sendPosted);
    return true;
}

// Replaces the palette with the content of a file and brings grooves, link, extras, key and timing
// in line with it. The file is read and checked first, so a false result leaves the current
// palette as it was.
bool ChordManager::loadPaletteFromPath (const juce::String& path)
{
    if (path.isEmpty())
    {
        juce::Logger::writeToLog ("ChordManager::loadPaletteFromPath: Empty path provided");
        return false;
    }

    const auto file = resolvePalettePath (getChordsFolder(), path);

    if (file == juce::File())
        return false;

    juce::String error;
    const auto tree = readPaletteFile (file, error);

    if (! tree.isValid())
    {
        juce::Logger::writeToLog ("ChordManager::loadPaletteFromPath: " + error);
        return false;
    }

    palette->rebuildFromTree (tree);
    rebuildGroovesFromPalette();
    setPaletteFilePath (path);

    auto& presets = engine.getPresetManager();
    auto extras = presets.getPresetExtras();

    // Under the chord lock a palette loaded while a preset is restored or loaded keeps the
    // playlist's path and time multiplier as the preset brought them.
    const bool lockedLoad = extras != nullptr && extras->getChordLock()
                            && (presets.isRestoringHostState() || presets.isPresetLoading());

    if (extras != nullptr)
    {
        if (lockedLoad)
        {
            juce::Logger::writeToLog ("ChordManager: Skipping Playlist transformer update - chord lock ON during preset restoration/loading");
        }
        else if (auto* playlist = findPlaylistConfig())
        {
            playlist->selectedPaletteRelativePath = path;
            juce::Logger::writeToLog ("ChordManager: Updated Playlist transformer palette path to: " + path);
        }

        extras->setCurrentPalettePath (path);
        extras->setIsInlinePalette (false);
        juce::Logger::writeToLog ("ChordManager: Saved file-based palette path: " + path);
    }

    refreshKeys();

    // With the key lock off the session takes the palette's key. With it on the session keeps its
    // own, and the transposition set next bridges the difference.
    if (! presets.getLock())
        followPaletteKey();

    player->setTransposition (getKeyTransposition());
    refreshPlaylistGrooves();

    if (lockedLoad)
    {
        juce::Logger::writeToLog ("ChordManager: Skipped auto time multiplier - chord lock ON during preset restoration/loading");
    }
    else
    {
        matchPlaylistTimeToTempo();
        juce::Logger::writeToLog ("ChordManager: Applied auto time multiplier");
    }

    logLoadedPaletteState (path);
    // Comes last, so the palette as loaded is the state that later edits are compared with.
    dirtTracker->resetSnapshot();
    return true;
}

std::map<juce::String, std::vector<PaletteEntry>> ChordManager::listPalettes()
{
    refreshPaletteList();
    return paletteLibrary;
}

// Both lists are built in one scan and then swapped in, so palettes and rhythms describe the same
// state of the folder.
void ChordManager::refreshPaletteList()
{
    std::vector<PaletteRhythm> rhythms;
    auto library = listPaletteFolders (getChordsFolder(), &rhythms);
    paletteLibrary.swap (library);
    paletteRhythms.swap (rhythms);
}

// Searches by name, not by path, in the list as last scanned. When two groups hold a palette of
// the same name, the group that sorts first wins. An unnamed palette has no entry.
std::optional<PaletteEntry> ChordManager::findCurrentPaletteEntry() const
{
    const auto name = palette->parent[ids::chord_palette_name].toString();

    if (name.isEmpty())
        return std::nullopt;

    for (const auto& [group, entries] : paletteLibrary)
        for (const auto& entry : entries)
            if (entry.name == name)
                return entry;

    return std::nullopt;
}

void ChordManager::appendPaletteEntriesForGroup (const juce::String& group, std::vector<PaletteEntry>& list) const
{
    const auto found = paletteLibrary.find (group);

    if (found != paletteLibrary.end())
        list.insert (list.end(), found->second.begin(), found->second.end());
}

void ChordManager::newChords()
{
    // Chords, link and name are dealt with in turn; without the unlinking, the emptied palette
    // would still point at the file it came from.
    palette->clear();
    unlinkPalette();
    setPaletteName ("New Chords");
}

// Makes the playlist run at half or double time when the host's tempo is about twice or half the
// tempo the palette was made for. The first chord's tempo speaks for the whole palette.
void ChordManager::matchPlaylistTimeToTempo()
{
    const double host = tempo.load() > 0.0 ? tempo.load() : 120.0;
    double made = 120.0;

    if (palette->size() > 0)
    {
        const auto first = palette->getObjects().getFirst()->tempo.get();
        made = first > 0.0f ? static_cast<double> (first) : 120.0;
    }

    const double ratio = host / made;
    // A host at 140 with chords made at 70 gives a ratio of 2 and a multiplier of 0.5; 70 against
    // 140 gives 0.5 and a multiplier of 2. Ratios outside both bands, such as 1.4, leave the
    // multiplier at 1.
    const float multiplier = (ratio >= 1.5 && ratio <= 2.2) ? 0.5f : (ratio >= 0.45 && ratio <= 0.55) ? 2.0f : 1.0f;

    for (auto* config : transformerConfigs->getObjects())
        if (config->type.get() == static_cast<int> (TransformerType::playlist)
            && (!config->state.hasProperty (ids::tc_groove_time_multiplier) || config->grooveTimeMultiplier.get() != multiplier))
            config->state.setProperty (ids::tc_groove_time_multiplier, multiplier, nullptr);

    player->reloadActiveConfig();
}

// Gathers rhythms from the palette files in the same group folder as the linked palette. The given
// palette is used only when that yields none, for instance when there is no link.
std::vector<NotePattern> ChordManager::collectNotePatterns (const juce::ValueTree& fallbackPalette)
{
    std::vector<NotePattern> patterns;

    auto addPatternsOf = [&] (const juce::ValueTree& paletteTree)
    {
        for (const auto& item : paletteTree)
        {
            const auto noteList = item.getChildWithName (ids::NOTE_LIST);

            if (!item.hasType (ids::CHORD_ITEM) || !noteList.isValid())
                continue;

            const auto events = readNoteEvents (noteList);

            // Chords whose notes all start at 0 are block chords without a rhythm to borrow. The
            // small threshold absorbs rounding in stored onsets.
            if (std::none_of (events.begin(), events.end(), [] (const ChordNoteEvent& e) { return e.startBeats > 1.0e-6; }))
                continue;

            auto pattern = extractNotePattern (events);

            if (pattern.rowCount >= 1 && !pattern.events.empty())
                patterns.push_back (std::move (pattern));
        }
    };

    const auto path = getCurrentPalettePath();

    if (path.containsChar ('/'))
    {
        // The link has the form group/file, so the part before the first slash names the folder;
        // it is checked as a plain folder name before the folder is read.
        const auto group = path.upToFirstOccurrenceOf ("/", false, false);
        const auto chordsFolder = getChordsFolder();
        const auto folder = FileManager::childFolderNamed (chordsFolder, group);

        if (FileManager::isPlainFolderName (group) && folder != juce::File() && folder.isDirectory())
        {
            auto files = FileAccess::listFolder (folder, juce::File::findFiles, false, "*.palette");
            // Directory order depends on the file system. Sorting keeps the patterns in a fixed
            // order, which a seeded choice among them needs to be repeatable.
            files.sort();

            for (const auto& file : files)
            {
                juce::String error;
                const auto tree = readPaletteFile (file, error);

                if (tree.isValid())
                    addPatternsOf (tree);
            }
        }
    }

    if (patterns.empty())
        addPatternsOf (fallbackPalette);

    return patterns;
}

// Draws one number per chord, in palette order, as the seed of its variation. With a given seed
// and the same patterns the result repeats; without one the system generator is used.
void ChordManager::randomizeChordRhythms (std::optional<juce::int64> seed)
{
    if (palette->size() == 0)
        return;

    const auto patterns = collectNotePatterns (palette->parent);
    juce::Random seeded (seed.value_or (0));
    auto& random = seed.has_value() ? seeded : juce::Random::getSystemRandom();

    for (auto* item : palette->getObjects())
        item->applyStyleVariation (random.nextInt(), patterns);

    // The audio thread plays from the cache, so the new notes are heard only after this. The
    // grooves then follow from the same notes.
    palette->rebuildChordsCache();
    refreshActiveTransformer();
}

void ChordManager::logLoadedPaletteState (const juce::String& path)
{
    juce::Logger::writeToLog ("=== AFTER loadPaletteFromPath COMPLETE STATE ===");
    juce::Logger::writeToLog ("Loaded palette file: " + path);
    juce::Logger::writeToLog ("Current palette path (getPaletteFilePath): " + getCurrentPalettePath());

    if (auto extras = engine.getPresetManager().getPresetExtras())
    {
        juce::Logger::writeToLog ("PresetExtras currentPalettePath: " + extras->getCurrentPalettePath());
        juce::Logger::writeToLog (juce::String ("PresetExtras isInlinePalette: ") + (extras->getIsInlinePalette() ? "YES" : "NO"));
        juce::Logger::writeToLog (juce::String ("PresetExtras chordLock: ") + (extras->getChordLock() ? "ON" : "OFF"));

        auto* playlist = findPlaylistConfig();
        juce::Logger::writeToLog ("Playlist transformer selectedPaletteRelativePath: "
                                  + (playlist != nullptr ? playlist->selectedPaletteRelativePath.get() : juce::String()));
    }

    juce::Logger::writeToLog ("=== END AFTER loadPaletteFromPath ===");
}

// Turns a palette linked to a file into an inline one, leaving its chords alone. Without a link it
// returns false and sends no message. The playlist keeps its path, as the record of where the
// chords came from.
bool ChordManager::unlinkPalette()
{
    const auto oldPath = getCurrentPalettePath();

    if (oldPath.isEmpty())
        return false;

    setPaletteFilePath ({});

    if (auto* playlist = findPlaylistConfig())
        juce::Logger::writeToLog ("ChordManager: Playlist transformer preserving origin path: "
                                  + playlist->selectedPaletteRelativePath.get());

    if (auto extras = engine.getPresetManager().getPresetExtras())
    {
        extras->setCurrentPalettePath ({});
        extras->setIsInlinePalette (true);
        juce::Logger::writeToLog ("ChordManager: Palette unlinked, marked as inline");
    }

    auto* message = makeMessage (messageIds::PaletteUnlinked);
    message->tree.setProperty (ids::messageValue, oldPath, nullptr);
    sendMessage (message, MessageBroadcaster::sendPosted);
    juce::Logger::writeToLog ("ChordManager: Palette unlinked: " + oldPath);
    return true;
}

void ChordManager::setPaletteKey (int pitchClass)
{
    palette->setPaletteKey (pitchClass);
    refreshKeys();
    player->setTransposition (getKeyTransposition());
    stopPalettePreview();
}

void ChordManager::setPaletteName (const juce::String& name)
{
    auto node = managerTree.getChildWithName (ids::CHORD_PALETTE_LIST);

    if (node.isValid())
        node.setProperty (ids::chord_palette_name, name, nullptr);
}

int ChordManager::getPaletteScaleMode() const
{
    // A missing node or property reads as an empty name, so scaleModeFromName decides the result
    // then too.
    return scaleModeFromName (managerTree.getChildWithName (ids::CHORD_PALETTE_LIST)[ids::chord_palette_mode].toString());
}

// Writes the current transposition into the stored notes and then gives the palette the session
// key, so the chords sound as before while the transposition becomes 0. With palette key 0 and
// session key 2, note 60 is stored as 62.
void ChordManager::moveIntoSessionKey()
{
    auto& presets = engine.getPresetManager();
    auto* undo = &presets.getUndoManager();
    refreshKeys();
    const int t = getKeyTransposition();

    if (t != 0)
    {
        for (auto* item : palette->getObjects())
        {
            transposeNoteList (item->state.getChildWithName (ids::NOTE_LIST), t, undo);
            transposeNoteList (item->state.getChildWithName (ids::TRANSFORMED_NOTE_LIST), t, undo);

            // Transposed along with the notes, so that entries which are not regenerated below are
            // in the new key as well.
            for (auto entry : item->state.getChildWithName (ids::VOICINGS_LIST))
                transposeNoteList (entry.getChildWithName (ids::NOTE_LIST), t, undo);

            auto notes = collectNoteListMidi (item->state.getChildWithName (ids::NOTE_LIST));

            if (notes.isEmpty())
                continue;

            notes.sort();
            auto symbol = detectChordSymbol (notes);

            // Without a recognised chord the name falls back to the lowest note's; the notes were
            // sorted just before.
            if (symbol.isEmpty())
                symbol = pitchClassName (notes.getFirst());

            juce::Logger::writeToLog ("ChordManager::saveCurrentPaletteWithName - Re-detected symbol for item '"
                                      + item->chordName.get() + "' after transposition: " + symbol);
            item->chordName = symbol;
            // Must follow the new name, because the voicings are looked up by it.
            item->generateAndStoreVoicings (theory::defaultVoicingDictionary());
        }

        palette->rebuildChordsCache();
    }

    // Done even when nothing had to be transposed, so a saved palette carries the session's key
    // and scale in each case.
    palette->setPaletteKey (sessionKey.load());
    managerTree.getChildWithName (ids::CHORD_PALETTE_LIST)
        .setProperty (ids::chord_palette_mode, scaleModeName (presets.getSessionScale()), nullptr);
    refreshKeys();
    player->setTransposition (getKeyTransposition());
}
} // namespace brc
