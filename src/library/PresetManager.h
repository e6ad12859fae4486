#pragma once

#include "core/Identifiers.h"
#include "core/Message.h"
#include "core/StateListeners.h"
#include "library/packs/PresetPack.h"
#include "library/presets/Preset.h"
#include "library/presets/PresetExtras.h"
#include "library/samples/SampleDescriptor.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <memory>
#include <unordered_set>
#include <vector>

namespace brc
{
class GuardedCopy;

/** Copies the source's properties onto the destination (no undo), then recurses into every pair
    of children at equal positions, from the destination's last child down to its first. Children
    are never added or removed. Message thread. */
void copyPropertiesRecursively (const juce::ValueTree& source, juce::ValueTree& destination);

/** Follows a host restore on the host's thread, before the restore is posted to the message
    thread: the parameter manager puts the restored values in place there, so that the host reads
    them as soon as its call returns. */
class PresetManagerHostRestoreListener
{
public:
    virtual ~PresetManagerHostRestoreListener() = default;

    /** A valid saved preset tree is about to replace the live one. The host's thread (any thread
        but the audio thread); must not touch the live tree. */
    virtual void hostStateArriving (const juce::ValueTree& restoredPresetTree) = 0;
};

//==============================================================================
/**
    Owns the sound state of one instance: the live preset tree (type "PRESET") that every manager
    binds to, the undo manager for edits of it, the current preset record, the preset extras with
    the session scale tables, the catalogue of packs and presets with its filters, and the flags
    that carry a preset switch through the audio thread.

    Managers and panels follow the live tree as brc::PresetStateListeners registered on the
    manager's own tree object. When a new preset becomes current (updatePresetState), that object
    is redirected to the preset's own shared tree and every listener's presetStateReplaced runs at
    once, with the new tree, before updatePresetState returns. Afterwards the live tree and the
    current preset's tree are one tree: saving the preset writes exactly what plays.

    A switch takes one of these roads, all ending in updatePresetState on the message thread:
    - queued: loadPresetFromFilteredList (queue true) or queuePresetLoad marks a preset as queued;
      the audio thread fades the output out and calls startQueuedPresetLoad, which only enters the
      loading state (the output stays silent and the synth drops notes). The message thread then
      takes the filtered preset at the current index, reads its file on the pool and applies it;
      a file that vanished or does not parse ends the load with a log line, the current preset
      stays and the audio fades back in;
    - synchronous: loadPresetSync reads and applies a file (or applies a tree) at once, inside the
      loading state;
    - host restore: loadPresetFromMemory reads the plug-in state; the restored parameter values
      are in place when it returns, the rest follows on the message thread; while that runs no
      other load can start and the engine's start-up skips its first preset;
    - direct: savePresetAs and loadDefaultPreset hand a preset to updatePresetState.

    Every action string of the manager ("PresetManager::presetLoadStart",
    "PresetManager::presetLoadFinished", "PresetManager::presetSaved", the catalogue's) reaches
    the registered juce::ActionListeners later, on the message thread. "SessionKeyChanged" and
    "KeyLockChanged" are posted brc::Messages of the manager's own broadcaster.

    Threads: message thread unless a member says otherwise.
*/
class PresetManager : public MessageBroadcaster,
                      public juce::ActionBroadcaster,
                      private juce::Timer
{
public:
    using HostRestoreListener = PresetManagerHostRestoreListener;

    /** What the manager asks of the palette side when it writes the plug-in state or saves a
        preset: the path of the palette file in use (empty when the palette lives only inside the
        preset). The chord manager provides it. */
    class PaletteStateSource
    {
    public:
        virtual ~PaletteStateSource() = default;

        /** Message thread (the state write holds the message thread still when it runs on
            another one). */
        virtual juce::String getCurrentPaletteFilePath() const = 0;
    };

    /** The sample library as pack export and import use it. The sample manager provides it. */
    class SampleLibrary
    {
    public:
        virtual ~SampleLibrary() = default;

        /** A copy of the library's descriptor with that uuid, if any. Message thread. */
        virtual std::optional<SampleDescriptor> findSample (const juce::String& uuid) const = 0;

        /** The audio file a descriptor names. Message thread. */
        virtual juce::File getSampleFile (const SampleDescriptor& descriptor) const = 0;

        /** Brings a sample that travelled with a pack into the library (sourceFile lies in the
            pack's "samples" folder); true when the sample is in the library afterwards. */
        virtual bool addPackSample (const SampleDescriptor& descriptor, const juce::File& sourceFile,
                                    const juce::String& packTitle) = 0;

        /** Re-reads the library after an import. */
        virtual void refreshAvailableSamples() = 0;
    };

    /** The instrument library as pack export and import use it. */
    class InstrumentLibrary
    {
    public:
        virtual ~InstrumentLibrary() = default;

        /** The uuids of the factory instruments (recorded as dependencies, never bundled). */
        virtual std::set<juce::String> getFactoryInstrumentUuids() const = 0;

        /** Both instrument slots rescan the library after an import. */
        virtual void refreshInstruments() = 0;
    };

    /** What one gathering step of an export did: how many entries it wrote, and what failed. */
    struct ExportResult
    {
        int count = 0;
        juce::StringArray failures;
    };

    /** Scans the catalogue, builds the extras and a fresh "New Preset" tree (its properties set
        through the undo manager). No preset file is read. Message thread; allocates. */
    PresetManager();
    ~PresetManager() override;

    /** The live preset tree. Listeners must register through addPresetStateListener, which uses
        this very object: a copy of the tree would not be redirected. */
    juce::ValueTree& getPresetState() noexcept { return presetState; }

    /** The undo manager for every undoable edit of the live tree. */
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    /** Registers a listener on the live tree; one already registered is not added twice. */
    void addPresetStateListener (PresetStateListener* listener);
    void removePresetStateListener (PresetStateListener* listener);

    void addHostRestoreListener (HostRestoreListener* listener);
    void removeHostRestoreListener (HostRestoreListener* listener);

    /** The palette side (null: none; the state then records no palette bookkeeping). */
    void setPaletteStateSource (PaletteStateSource* source) { paletteSource = source; }

    /** Makes the preset current: the live tree is redirected to the preset's shared tree, every
        listener re-binds, the undo history is cleared, the loading state ends and
        "PresetManager::presetLoadFinished" is sent. A preset on an invalid tree (a damaged file)
        is refused with a log line: the current preset stays and the loading state ends. Called on
        another thread, the switch is posted to the message thread and happens there later. */
    void updatePresetState (Preset::Ptr preset);

    /** updatePresetState with a new record over the tree (pack "My Sounds"). */
    void updatePresetState (const juce::ValueTree& newState);

    Preset::Ptr getCurrentPreset() const noexcept { return currentPreset; }

    //==============================================================================
    /** The engine's per-instance settings tree ("INSTANCESETTINGS"), saved and restored with the
        plug-in state. Before any state call. */
    void setInstanceSettings (const juce::ValueTree& instanceSettingsTree) { instanceSettings = instanceSettingsTree; }

    /** Writes the plug-in state into the block, replacing its content: a "PLUGINSTATE" tree of
        copies of the live preset, the preset extras and the instance settings, as single-line XML
        in JUCE's binary framing. The palette bookkeeping of the extras goes into the copy; the
        live extras take it on the message thread (at once when called there). Any thread, with
        the message thread held still when called from another one; allocates. */
    void getStateInformation (juce::MemoryBlock& destination);

    /** Reads a block written by getStateInformation. Valid state: the host-restore listeners run
        on this thread (the restored parameter values are in place when this returns), then the
        instance settings, the extras and the preset are applied later on the message thread. A
        block that holds no state is logged and changes nothing. Host thread; allocates. */
    void loadPresetFromMemory (const void* data, int sizeInBytes);

    /** True from a host restore's start until the last pending restore is in place. Any thread. */
    bool isRestoringHostState() const noexcept { return pendingRestores.load() > 0; }

    //==============================================================================
    /** Chooses filtered preset index (ignored outside the list): queued for the audio thread's
        fade, or at once through loadPresetSync. Choosing the loaded preset again only moves the
        current index. While a choice is queued, later ones are dropped (logged). False when
        nothing was chosen: the index lies outside the list, a choice is already queued, or the
        preset's file could not be read (loaded at once). */
    bool loadPresetFromFilteredList (int index, bool queue);

    /** The preset button's previous and next: queued, wrapping; nothing with an empty list. */
    void loadPreviousPreset();
    void loadNextPreset();

    /** Queues a preset tree for a switch through the audio thread's fade-out (tools and tests;
        the browser queues filtered presets). Dropped (logged) while another load is queued. */
    void queuePresetLoad (const juce::ValueTree& presetStateToLoad);

    /** Reads the file and applies it at once, inside the loading state. False when a host restore
        or another load runs, or when the file does not hold a preset (logged; nothing changes). */
    bool loadPresetSync (const juce::File& presetFile);

    /** Applies a preset tree at once, inside the loading state; false as above. */
    bool loadPresetSync (const juce::ValueTree& presetStateToLoad);

    /** Reads the file on the pool and applies it on the message thread; nothing for a missing
        file. The loading state must have been entered. */
    void loadPresetThreadPool (const juce::File& presetFile);

    bool isPresetLoadQueued() const noexcept { return presetLoadQueued.load(); }
    bool isPresetLoading() const noexcept { return presetLoading.load(); }

    /** Called by the audio thread after its fade-out: enters the loading state in one atomic
        step and leaves the rest to the message thread. False, leaving the preset queued, while a
        host restore or another load runs. Audio thread: no lock, no allocation, no log. */
    bool startQueuedPresetLoad() noexcept;

    int getCurrentIndex() const noexcept { return currentIndex; }

    //==============================================================================
    /** Writes the preset's file (through a temporary file and a rename). On success sends
        "PresetManager::presetSaved" and returns true; a failure is logged and returns false. */
    bool savePreset (Preset::Ptr preset);

    /** Saves a copy of the current preset under a new name, pack and tag (new uuid, user preset,
        favourite carried over), makes it current and rescans. False when it could not be
        written; the current preset then stays. */
    bool savePresetAs (const juce::String& name, const juce::String& packTitle, const juce::String& tag);

    /** Removes the current preset's simpler "SAMPLE" entries of that sample and saves the preset
        when any was removed. */
    void removeSampleReferences (const juce::String& sampleUuid);

    /** Makes Extras/Default.preset current (a fresh tree named "Default" when there is none),
        without fade or silence. */
    void loadDefaultPreset();

    //==============================================================================
    /** Rescans the disk; sends "PresetManager::refreshPacks" and then rebuilds the filter. */
    void refreshPacks();
    void updateFilteredPresets();
    void selectPack (const juce::String& packTitle);
    void unselectPack (const juce::String& packTitle);
    void addNewTag (const juce::String& tag);
    std::unordered_set<juce::String> getAvailableTags() const;
    const std::unordered_set<juce::String>& getAllTags() const noexcept { return allTags; }

    /** The tag cloud's filter: "All" (clearTagFilter), "Favorites" (showFavoritesOnly) or one
        tag. Each rebuilds the filtered list. */
    void clearTagFilter();
    void showFavoritesOnly();
    void selectOnlyTag (const juce::String& tag);
    const std::unordered_set<juce::String>& getSelectedTags() const noexcept { return selectedTags; }
    bool isFavoritesOnly() const noexcept { return favoritesOnly; }

    void setPresetFavorite (Preset::Ptr preset, bool favorite);
    void setPresetTag (Preset::Ptr preset, const juce::String& tag);

    /** Writes the preset under the new name first and removes the old file only after that
        succeeded; false (nothing lost) otherwise. */
    bool editPresetName (Preset::Ptr preset, const juce::String& newName);
    void deletePreset (Preset::Ptr preset);

    std::vector<PresetPack::Ptr> getPacks() const { return packs; }
    juce::StringArray getPackNames() const;
    PresetPack::Ptr getPackWithName (const juce::String& title) const;
    std::unordered_set<juce::String> getSelectedPackNames() const { return selectedPacks; }
    const std::vector<Preset::Ptr>& getFilteredPresets() const noexcept { return filteredPresets; }
    const std::vector<Preset::Ptr>& getAllPresets() const noexcept { return allPresets; }
    int getNumFilteredPresets() const noexcept { return (int) filteredPresets.size(); }
    PresetPack::Ptr getCurrentPack() const;
    juce::Image getCurrentPackSmallImage() const;
    juce::String getPackYear (const juce::String& packTitle) const;
    juce::String getPackDate (const juce::String& packTitle) const;

    /** Writes the pack's pack.xml; false when its folder does not exist or the write failed. */
    bool savePackFile (PresetPack& pack);

    //==============================================================================
    /** Makes Presets/<name> with its pack.xml (user pack, blob settings from "My Sounds" or the
        defaults) and Chords/<name>, rescans, sends "PresetManager::createNewPack". A name that is
        not a plain folder name (or is "Presets") is refused; false then, or when pack.xml could
        not be written. */
    bool createNewPack (const juce::String& name);

    /** Moves the pack's folder and its chords folder to the new name and re-points the
        catalogue's presets. Refused for unsafe old or new names; warns (and refuses) when the
        name is taken. */
    bool renamePack (PresetPack::Ptr pack, const juce::String& newName);

    /** Deletes the pack's folder and its chords folder, rescans. Refused for unsafe titles. */
    bool deletePack (PresetPack::Ptr pack);

    /** The instruments and samples the pack's preset files use: unique, ascending. */
    std::vector<juce::String> getPackInstrumentUuids (PresetPack::Ptr pack) const;
    std::vector<juce::String> getPackSampleUuids (PresetPack::Ptr pack) const;

    /** Export: asks for a destination folder (modal chooser), then exportPackTo. */
    void exportPack (PresetPack::Ptr pack, const juce::String& exportName);

    /** Copies the pack to destination / exportName, retitles it and gathers its samples,
        palettes and instruments. "Export Successful" only when every part was written; true then. */
    bool exportPackTo (PresetPack::Ptr pack, const juce::String& exportName, const juce::File& destination);

    ExportResult exportInstruments (PresetPack::Ptr pack, const juce::File& exportFolder);
    ExportResult exportSamples (PresetPack::Ptr pack, const juce::File& exportFolder);
    ExportResult exportChords (PresetPack::Ptr pack, const juce::File& exportFolder);

    /** Gathers the palettes the exported presets name (only from below "Chords", links not
        followed out of it) and re-points the presets to exportName/<palette>. Different palettes
        of one file name get names of their own ("pad.palette", "pad (2).palette"); a preset whose
        palette is refused or missing keeps its path and is reported in the failures. */
    ExportResult exportPalettes (PresetPack::Ptr pack, const juce::File& exportFolder);

    /** Imports a pack folder: its files into Presets/<title>, then its palettes, instruments and
        samples. The whole folder is surveyed first: a pipe, socket or device in it, a link that
        leads out of it, or too little free space refuses the import ("Import Failed") before
        anything is written. A copy that fails later takes back everything the import wrote
        ("Import Failed"). "Import Successful" only when everything arrived. True on full
        success. */
    bool importPack (const juce::File& folder);
    bool importSamples (const juce::File& folder, const juce::String& title);
    bool importChords (const juce::File& folder, const juce::String& title);
    bool importInstruments (const juce::File& folder, const juce::String& title);

    /** The two steps as importPack runs them: their copies are part of the import's one copy,
        which importPack takes back as a whole when any of it fails. */
    bool importChords (const juce::File& folder, const juce::String& title, GuardedCopy& copy);
    bool importInstruments (const juce::File& folder, const juce::String& title, GuardedCopy& copy);

    void setSampleLibrary (SampleLibrary* library) { sampleLibrary = library; }
    void setInstrumentLibrary (InstrumentLibrary* library) { instrumentLibrary = library; }

    /** Where the pack operations' message boxes go (isWarning, title, text). Empty: the system's
        native boxes, shown asynchronously. */
    using Notifier = std::function<void (bool isWarning, const juce::String& title, const juce::String& text)>;
    void setNotifier (Notifier newNotifier) { notifier = std::move (newNotifier); }

    //==============================================================================
    PresetExtras::Ptr getPresetExtras() const noexcept { return presetExtras; }

    /** The extras' "quantizeNotesToScale". Any thread (the audio thread reads it every block). */
    bool shouldQuantizeNotesToScale() const noexcept { return presetExtras->shouldQuantizeNotesToScale(); }

    bool getChordLock() const { return presetExtras->getChordLock(); }
    bool getLock() const { return presetExtras->getLock(); }
    int getActiveTransformerType() const { return presetExtras->getActiveTransformerType(); }
    void setActiveTransformerType (int type) { presetExtras->setActiveTransformerType (type); }

    /** The session key as a pitch class 0..11 ("C" = 0 ... "B" = 11; any other text 0) and the
        session scale as a mode 1..11 (Major, Minor, Ionian, Dorian, Phrygian, Lydian, Mixolydian,
        Aeolian, Locrian, Melodic Minor, Harmonic Minor; any other text 1). */
    int getSessionKeyRoot() const;
    int getSessionScale() const;

    /** Writes the key ("C" for values outside 1..11) and rebuilds the scale tables; while the
        key lock is on, posts "SessionKeyChanged". */
    void setSessionKey (int pitchClass);

    /** Writes the scale name (empty outside 1..11) and rebuilds the scale tables. */
    void setSessionScale (int mode);

    /** Writes the key lock and posts "KeyLockChanged". */
    void setKeyLock (bool shouldLock);

    /** Rebuilds the nearest-note and in-scale tables from the current key and scale; the audio
        thread may read the tables meanwhile. */
    void rebuildScaleTables();

    /** The nearest note of the session scale (below 0 reads note 0, above 127 note 127), within
        the note's octave and the octave below, the lower on a tie. Audio thread; lock-free. */
    int getScaleNote (int note) const noexcept;

    /** Whether the note's pitch class belongs to the session scale. Any thread. */
    bool isNoteInScale (int note) const noexcept;

    /** The names of the session scales, mode 1 first. */
    static const juce::StringArray& getScaleModeNames();

    /** The factory instruments' uuids: the default piano's always, and every non-empty "uuid" of
        the root's children in "factory.xml" of the instruments folder (read afresh each call; a
        missing or damaged file leaves the default piano alone, with a log line). Message thread. */
    static std::set<juce::String> getFactoryInstrumentUuids();

private:
    struct LoadJob;

    void applyPresetState (Preset::Ptr preset);
    bool notifyPresetLoadStart();
    void endLoadWithoutSwitch (const juce::String& reason);
    void applyHostState (Preset::Ptr preset, const juce::ValueTree& extrasTree,
                         const juce::ValueTree& instanceSettingsTree, juce::uint32 sequence);
    void runQueuedLoad();
    void applyPaletteBookkeeping (juce::ValueTree& extrasCopy, juce::ValueTree& presetCopy, bool writeLive);
    void timerCallback() override;
    juce::ThreadPool& getPool();
    void notifyUser (bool isWarning, const juce::String& title, const juce::String& text);

    std::vector<PresetPack::Ptr> packs;
    std::vector<Preset::Ptr> allPresets;
    std::unordered_set<juce::String> selectedPacks, selectedTags, allTags;
    std::vector<Preset::Ptr> filteredPresets;
    int currentIndex = 0;

    juce::ValueTree presetState { ids::PRESET };
    juce::UndoManager undoManager { 30000, 30 };
    juce::ValueTree instanceSettings;

    bool favoritesOnly = false;
    std::atomic<bool> presetLoadQueued { false };
    std::atomic<bool> presetLoading { false };
    std::atomic<bool> queuedLoadStarted { false };
    std::atomic<int> pendingRestores { 0 };
    std::atomic<juce::uint32> restoreSequence { 0 };
    juce::ValueTree queuedTree;

    Preset::Ptr currentPreset;
    PresetExtras::Ptr presetExtras;

    std::array<std::atomic<int>, 128> nearestScaleNote {};
    std::array<std::atomic<bool>, 128> inScale {};

    PaletteStateSource* paletteSource = nullptr;
    SampleLibrary* sampleLibrary = nullptr;
    InstrumentLibrary* instrumentLibrary = nullptr;
    Notifier notifier;
    juce::CriticalSection restoreListenerLock;
    juce::Array<HostRestoreListener*> restoreListeners;

    // Shared with posted calls and pool jobs: false once the manager is going, so that nothing
    // posted reaches it afterwards and a job waiting for the message thread gives up.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace brc
