#pragma once

#include "core/Message.h"
#include "library/instruments/Groups.h"

namespace brc
{
/**
    One multi-sample instrument: a folder holding "mapping.xml" (the instrument's tree in JUCE's
    XML form: "INSTRUMENT" with "name", "description", "primaryTag", "secondaryTag", "uuid", one
    "GROUPS" of "GROUP"s of "SAMPLE"s) and "Samples/" with its audio files.

    The record shares its tree (never copied, except by the copy constructor) and caches the
    name, description, tags and uuid; the instance id is new for every record, so two records
    read from one folder are told apart. Sample paths ("path") are relative to the instrument's
    folder; resolveSamplePath keeps them inside it.

    Threads: message thread.
*/
class Instrument : public juce::ReferenceCountedObject,
                   public juce::ActionBroadcaster,
                   public MessageListener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Instrument>;

    Instrument (juce::ValueTree tree, juce::File mappingFile, juce::UndoManager* undoManager);

    /** A copy for saving under a new name: a deep copy of the tree, the same fields, a new
        instance id, new groups over the copied tree. */
    Instrument (const Instrument& other);
    ~Instrument() override;

    /** Any message sends "Instrument update". */
    void messageReceived (const Message& message) override;

    const juce::String& getName() const noexcept { return name; }
    const juce::String& getDescription() const noexcept { return description; }
    const juce::String& getPrimaryTag() const noexcept { return primaryTag; }
    const juce::String& getSecondaryTag() const noexcept { return secondaryTag; }
    const juce::Uuid& getUuid() const noexcept { return uuid; }
    const juce::Uuid& getInstanceId() const noexcept { return instanceId; }
    juce::ValueTree getTree() const { return tree; }
    const juce::File& getMappingFile() const noexcept { return mappingFile; }
    const juce::File& getPath() const noexcept { return path; }

    /** The member and the tree's attribute, without undo. */
    void setName (const juce::String& newName);
    void setDescription (const juce::String& newDescription);
    void setUuid (const juce::Uuid& newUuid);

    /** The members only (the manager writes the attributes through its undo manager). */
    void setTags (const juce::String& primary, const juce::String& secondary);

    /** Sets the mapping file. */
    void setPath (const juce::File& newMappingFile) { mappingFile = newMappingFile; }

    /** The folder of the mapping file (empty when there is none). */
    juce::File getFolder() const;

    Groups& getGroups() noexcept { return *groups; }
    juce::ReferenceCountedArray<Group> getGroupArray() const { return groups->getGroupArray(); }

    /** The file a sample's "path" names, only when it lies inside the instrument's folder
        (relative paths, or absolute ones that point inside); an empty juce::File for anything
        else: absolute paths elsewhere, "..", links leading out, or no folder at all. */
    static juce::File resolveSamplePath (const juce::File& instrumentFolder, const juce::String& samplePath);

    //==============================================================================
    /** The tree of a mapping file: the parsed tree; an invalid tree for a damaged file (refused
        by the checked reader, or not XML); for a missing or empty file a new tree named after
        the file, with random tags. */
    static juce::ValueTree readMappingTree (const juce::File& mappingFile);

    /** A new "INSTRUMENT" with "name", "description", "primaryTag", "secondaryTag", "uuid" set in
        that order through the undo manager (may be null). */
    static juce::ValueTree createInstrumentTree (const juce::String& name, const juce::String& description, const juce::String& uuid,
                                                 const juce::String& primaryTag, const juce::String& secondaryTag,
                                                 juce::UndoManager* undoManager);

    /** A copy with every element type in upper case (properties unchanged). An invalid source
        gives an empty "INSTRUMENT". */
    static juce::ValueTree deepCopyTree (const juce::ValueTree& source);

    /** Writes the tree (XML or JUCE's binary form) through a temporary file beside the target and
        a rename; the old file is left whole when anything fails. True only when the new content
        was written, flushed and moved into place. */
    static bool writeValueTreeToFile (const juce::File& file, const juce::ValueTree& tree, bool asXml);

    /** The first loop of a WAV file's "smpl" chunk. */
    struct WavLoopInfo
    {
        int32_t start = 0, end = 0, type = 0, fraction = 0;
        bool found = false;
    };
    static WavLoopInfo readWavLoopPoints (const juce::File& file);

private:
    juce::ValueTree tree;
    juce::String name, description, primaryTag, secondaryTag;
    juce::File path;
    juce::Uuid uuid;
    juce::Uuid instanceId;
    juce::File mappingFile;
    juce::UndoManager* undoManager;
    Groups::Ptr groups;

    JUCE_LEAK_DETECTOR (Instrument)
};
} // namespace brc
