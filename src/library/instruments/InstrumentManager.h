#pragma once

#include "core/StateListeners.h"
#include "library/InstrumentMapping.h"
#include "library/SamplerInterface.h"
#include "library/instruments/Instrument.h"
#include "library/instruments/MappingLoader.h"

#include <atomic>
#include <functional>
#include <vector>

namespace brc
{
class AudioModule;
class Engine;
class MultiSampler;

/** One instrument as the browser lists it under a tag. */
struct InstrumentTagEntry
{
    juce::String displayText, name, kind { "Instrument" }, title, description, uuid, spare;
};

/** A tag and its instruments, sorted by display text ignoring case. */
class TagWithInstruments : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TagWithInstruments>;

    explicit TagWithInstruments (const juce::String& tagName) : name (tagName) {}
    ~TagWithInstruments() override = default;

    juce::String name;
    juce::OwnedArray<InstrumentTagEntry> entries;
};

/**
    The multi-sample instrument of one layer ("INSTRUMENTA" or "INSTRUMENTB"): the list of every
    instrument under the instruments folder, its tag groups, the current instrument (its uuid
    kept in the layer's child of the preset tree), the background load of its samples and the
    installation of its playback mapping into every multi-sampler of the layer (the mono
    voice's included).

    Loading state. instrumentLoading is raised by a browser or preset load and always dropped
    again ("InstrumentManager::instrumentLoadFinished"): when the mapping is installed, and also
    when the load finds no instrument, is cancelled without a newer load, times out or fails.
    Only the most recently started mapping load may install its mapping.

    Saving writes mapping.xml through a temporary file and a rename and reports the result: a
    failed write leaves the old file, and so the old mapping, whole.

    Outside input: sample paths of a mapping.xml resolve only inside the instrument's folder;
    names and tags that become folders must be plain folder names.

    Threads: every public operation on the message thread, except where a comment says so.
*/
class InstrumentManager : public PresetStateListener,
                          public MessageBroadcaster,
                          public MessageListener,
                          public juce::ActionBroadcaster,
                          public SamplerInterface,
                          public juce::ActionListener
{
public:
    InstrumentManager (Engine& engine, const juce::Identifier& stateId, juce::ValueTree& liveStateTree);

    /** Without an engine: the live tree and the undo manager of its edits. */
    InstrumentManager (const juce::Identifier& stateId, juce::ValueTree& liveStateTree, juce::UndoManager& presetUndoManager);
    ~InstrumentManager() override;

    /** Registers one voice's multi-sampler module (not owned; it lives as long as the engine's
        graph). Only brc::MultiSampler modules are given mappings. */
    void addSampler (AudioModule& module);
    const std::vector<AudioModule*>& getMultiSamplers() const noexcept { return multiSamplers; }

    //==============================================================================
    /** Rescans the instruments folder, rebuilds the tags, reloads the current instrument and
        sends "InstrumentManager update". */
    void refreshInstruments();

    void presetStateChanged (juce::ValueTree&) override {}
    void presetStateReplaced (juce::ValueTree& newState) override;

    /** Makes the instrument current (null: none) and loads its mapping. */
    virtual void updateInstrumentState (Instrument::Ptr instrument);
    virtual void loadInstrumentAtIndex (int index);
    virtual void loadInstrumentWithUuid (const juce::String& uuid, bool unused = false);
    virtual void loadNewInstrument();
    void reloadCurrentInstrument();

    /** Starts the background load (cancelling a running one). */
    void loadInstrumentMapping (Instrument::Ptr instrument);

    /** Gives the mapping to every multi-sampler. Message thread. */
    void installMapping (InstrumentMapping::Ptr mapping);

    virtual bool notifyInstrumentLoadStart();
    virtual void notifyInstrumentLoadFinished();
    virtual bool isInstrumentLoading() const noexcept { return instrumentLoading.load(); }
    virtual bool isMappingLoading() const noexcept { return mappingIsLoading.load(); }

    /** How long a mapping load waits for its samples (ms, 60 s by default). Message thread. */
    void setLoadTimeoutMs (int ms) noexcept { loadTimeoutMs = ms; }

    /** Waits (serving the message loop) until no mapping load runs and none is pending. Tests. */
    bool waitUntilIdle (int timeoutMs);

    /** Whether a mapping load runs, is queued or has posted its ending. Message thread. */
    bool isBusy() const noexcept;

    /** What the layer's preset asks for that cannot be played, one line: the instrument it
        named when the library has no instrument of that uuid (by the name the preset recorded,
        else its uuid; the layer then falls back to the default instrument), or else the sample
        files of the current instrument that are not there. Empty when nothing is missing.
        Message thread; reads the file system. */
    juce::StringArray findMissingSounds() const;

    //==============================================================================
    Instrument::Ptr getInstrumentWithUuid (const juce::Uuid& uuid) const;
    Instrument::Ptr getDefaultInstrument() const;
    Instrument::Ptr getCurrentInstrument() const { return currentInstrument; }
    InstrumentMapping::Ptr getCurrentMapping() const { return currentMapping; }
    const std::vector<Instrument::Ptr>& getInstrumentList() const noexcept { return instruments; }
    std::vector<TagWithInstruments::Ptr> getInstruments (bool primary) const;
    juce::StringArray getPrimaryTags() const;
    juce::StringArray getSecondaryTags() const;
    void rebuildTags();

    /** "preview.aif" in the folder of the entry's instrument; empty when none matches. */
    juce::File getPreviewFile (const InstrumentTagEntry& entry) const;

    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    const juce::ValueTree& getStateTree() const noexcept { return stateTree; }

    /** Appends an empty round-robin group to the current instrument (preset undo manager). */
    void addGroup();

    /** A file that did not join a group, and why ("the file does not exist", the copy's
        problem, or why nothing could be added at all). */
    struct FailedSample
    {
        juce::File file;
        juce::String reason;
    };

    /** Copies the files into the instrument's "Samples" (never replacing one: "name (2).ext"),
        appends one "SAMPLE" per copy to the group (undoable) and reloads the mapping. A file
        that cannot be copied is logged, skipped and returned with its reason, the others are
        still added; without a group, an instrument or its "Samples" folder every file is
        returned. */
    virtual std::vector<FailedSample> addSamplesToGroup (Group* group, juce::Array<juce::File> files);

    /** One line per failed file for a message: "name: reason". */
    static juce::StringArray describeFailures (const std::vector<FailedSample>& failed);

    //==============================================================================
    /** Gives the current instrument a folder <primary tag>/<name> with one group per file;
        returns the files that could not be added (see addSamplesToGroup). */
    std::vector<FailedSample> createNewInstrument (const juce::String& name, const juce::String& primaryTag, const juce::String& secondaryTag,
                              const juce::StringArray& files);

    /** Writes mapping.xml (checked) and rescans; false, with a log line, when nothing was saved. */
    virtual bool saveCurrentInstrument();
    bool saveInstrument (Instrument::Ptr instrument);

    /** Copies the current instrument into <primary tag>/<newName> with its files, a new uuid,
        and makes the copy current. An existing folder of that name saves in place instead. */
    bool saveCurrentInstrumentWithName (const juce::String& newName);

    /** Copies the audio files of the source's "Samples" into the destination's. */
    virtual void copySamplesFromInstrument (const Instrument& destination, const Instrument& source);

    //==============================================================================
    /** Makes an instrument of an .sfz file and its samples in <primary tag>/<name> of the
        instruments folder (defaults: the file's name before " - ", "Imported", "Default"; a
        folder of that name already there gives "<name> (2)"). Every sample is checked first; the
        instrument is assembled in a hidden folder beside its final place and moved there only
        when mapping.xml and every copy were written, so a failed import leaves nothing behind.
        Copies go to "Samples/" by file name only. The outcome is told through the notifier.
        True only when the instrument was created with all its samples. Message thread. */
    bool importSfzPreset (const juce::File& sfzFile, const juce::String& name, const juce::String& primaryTag,
                          const juce::String& secondaryTag);

    /** Makes an instrument of a DecentSampler preset in <primary tag>/<name> (defaults: the
        file's whole name, "Imported", "Default"), assembled and moved into place like an SFZ
        import. Samples that are not found leave the instrument in the library with the message
        "Import Warning"; a failed copy or folder leaves nothing. Message thread. */
    void importDSPreset (const juce::File& presetFile, const juce::String& name, const juce::String& primaryTag,
                         const juce::String& secondaryTag);

    /** One preset of a ".dsbundle" folder: the instrument <primary tag>/<folderName>/<presetName>
        with its own "Samples" (sources that the preset's path does not find are looked for by
        name in the bundle). No message is shown; missing samples are logged. False when the
        arguments are invalid (also names that are no plain folder names), the preset does not
        parse, or a folder or copy failed (nothing is then left behind). Message thread. */
    bool importDSPresetFromBundle (const juce::File& bundleFolder, const juce::File& presetFile, const juce::String& folderName,
                                   const juce::String& presetName, const juce::String& primaryTag, const juce::String& secondaryTag);

    /** Replaces the current instrument with a new one in <primary tag>/<name> (a folder that
        already holds an instrument gives "<name> (2)", never replacing it) with one round-robin
        group per existing file, each holding one sample over the whole keyboard and velocity
        range with root note 60; copies never replace a file ("name (2).ext"). Saves mapping.xml,
        rescans and starts the sample load. Problems go to the log only; a name or tag that is
        no plain folder name creates nothing. Message thread. */
    void createInstrumentFromFiles (const juce::String& name, const juce::String& primaryTag, const juce::String& secondaryTag,
                                    const juce::Array<juce::File>& files);

    /** Writes "factory.xml" in the instruments folder: one "INSTRUMENT" (name, primaryTag,
        secondaryTag, uuid) per instrument on disk, after a rescan. Sends
        "InstrumentManager::factoryManifestBuilt". Message thread. */
    void buildFactoryManifest();

    /** Writes "preview.aif" beside every listed instrument's mapping.xml: its sample for note 60
        (see findSampleForNote) copied whole into 16-bit AIFF at the source's rate and channel
        count. Failures are logged and counted; sends "InstrumentManager::previewGenerationComplete".
        Message thread; blocks on disk. */
    void generateInstrumentPreviews();

    /** The first sample (groups, then samples, in order) whose key range holds the note, else the
        first sample of the first group that has one; null without samples. Message thread. */
    static Sample* findSampleForNote (const Instrument::Ptr& instrument, int midiNote);

    /** Converts one audio file into a 16-bit AIFF (through a temporary file and a rename, so a
        failed write leaves no partial preview and an older preview whole). Any thread; blocks. */
    static bool writePreviewFile (const juce::File& source, const juce::File& destination);

    /** Where the imports' message boxes go: icon type (1 success, 2 warning, 3 failure), title,
        text. Empty: nothing is shown (no editor). */
    using Notifier = std::function<void (int iconType, const juce::String& title, const juce::String& text)>;
    void setNotifier (Notifier newNotifier) { notifier = std::move (newNotifier); }

    /** "N sample(s) <what>:\n" and the first five names, then "  ... and M more\n". */
    static juce::String listOfNames (const juce::StringArray& names, const juce::String& what);

    static const juce::String defaultInstrumentUuid;

    //==============================================================================
    // SamplerInterface: an instrument has no single sample; empty answers.
    Sample* getSample (const juce::String&) override { return nullptr; }
    juce::Array<Sample*> getSamples() override { return {}; }
    void setSample (const juce::String&) override {}
    void removeAllSamples() override {}
    int getSampleStatus() override { return statusEmpty; }
    float getPlayPosition() override { return 0.0f; }
    void addListener (brc::MessageListener* listener, bool posted) override { MessageBroadcaster::addListener (listener, posted); }
    void removeListener (brc::MessageListener* listener) override { MessageBroadcaster::removeListener (listener); }
    SampleDescriptor getMissingSampleDescriptor() override { return {}; }
    void sampleLoaded (Sample::Ptr) override {}

    void messageReceived (const Message&) override {}
    void actionListenerCallback (const juce::String& message) override;

private:
    void loadEnded (int generation, const juce::String& reason);
    void completionCheck (int generation, const juce::String& id, InstrumentMapping::Ptr mapping);
    juce::ValueTree childOfLiveTree();
    void notify (int iconType, const juce::String& title, const juce::String& text);

    /** Copies the definition file and every found source into a hidden folder in parent, writes
        mapping.xml there and moves it to parent/name (or the next free "name (n)"; name is set
        to the folder's name). Sources that are not there are listed in notFound. False, with
        nothing left behind and failure set, when a folder, a copy, the write or the move fails. */
    bool assembleImport (Instrument::Ptr instrument, const juce::File& definition, const juce::File& parent, juce::String& name,
                         const juce::String& primary, const juce::String& secondary, juce::StringArray& notFound,
                         juce::String& failure);

    juce::ValueTree& liveTree;
    juce::UndoManager& presetUndo;
    juce::ValueTree stateTree;
    const juce::Identifier stateId;
    juce::String missingInstrument; // what the last preset wanted and the library lacks
    std::atomic<bool> instrumentLoading { false };
    std::atomic<bool> mappingIsLoading { false };
    std::atomic<int> loadGeneration { 0 };
    std::atomic<int> pendingCalls { 0 };
    // Mapping loaders not yet destroyed, on the pool or being deleted by one of its workers.
    std::shared_ptr<std::atomic<int>> liveLoaders = std::make_shared<std::atomic<int>> (0);
    int loadTimeoutMs = 60000;
    juce::UndoManager undoManager { 30000, 30 };
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    // Kept while the manager lives, so that each load finds the shared decode threads made.
    juce::SharedResourcePointer<SampleDecodePool> decodePool;
    juce::ThreadPool pool;
    Instrument::Ptr currentInstrument;
    InstrumentMapping::Ptr currentMapping;
    std::vector<Instrument::Ptr> instruments;
    juce::ReferenceCountedArray<TagWithInstruments> primaryGroups, secondaryGroups;
    std::vector<AudioModule*> multiSamplers;
    Notifier notifier;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentManager)
};
} // namespace brc
