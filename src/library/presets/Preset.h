#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "library/previews/PresetPreview.h"

namespace brc
{
/**
    One preset: its "PRESET" tree (shared with whoever built the record, never copied) and the
    fields that mirror the tree's attributes ("name", "tag", "uuid", "favorite", "userPreset"),
    plus where it lies: the title of its pack ("My Sounds" until set) and the folder the file was
    read from. The pack and the folder are not stored in the file.

    The file of a preset is data folder / "Presets" / pack title / name + ".preset"
    (getPresetFile); its format is the tree in JUCE's XML form.

    Threads: records are made on any thread (the load job reads files on the pool) and used on
    the message thread afterwards; a record is not changed by two threads at once.
*/
class Preset : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Preset>;

    /** Shares the tree and reads the fields from it, with these values when absent: name (empty),
        tag ("Default"), uuid (a new random one, not written back; also for an empty or unreadable
        text), favorite and userPreset (false); pack "My Sounds". */
    explicit Preset (const juce::ValueTree& presetTree);
    ~Preset() override;

    /** A new record over a deep copy of this one's whole tree (getFullTree) with the same fields
        (no preview). */
    Ptr duplicate() const;

    /** Set the field and the tree's attribute, without undo. */
    void setName (const juce::String& newName);
    void setTag (const juce::String& newTag);
    void setFavorite (bool shouldBeFavorite);
    void setUuid (const juce::Uuid& newUuid);
    void setUserPreset (bool isUserPreset);

    /** The record only: a preset's pack is where its file lies. */
    void setPack (const juce::String& packTitle) { pack = packTitle; }
    void setPackFolder (const juce::File& folder) { packFolder = folder; }

    juce::ValueTree& getTree() noexcept { return tree; }
    const juce::ValueTree& getTree() const noexcept { return tree; }
    const juce::String& getName() const noexcept { return name; }
    const juce::String& getPack() const noexcept { return pack; }
    const juce::String& getTag() const noexcept { return tag; }
    const juce::File& getPackFolder() const noexcept { return packFolder; }
    const juce::Uuid& getUuid() const noexcept { return uuid; }
    juce::String getUuidString() const { return uuid.toString(); }
    bool isFavorite() const noexcept { return favorite; }
    bool isUserPreset() const noexcept { return userPreset; }

    /** Makes this record a catalogue entry: the tree keeps the root's attributes (the fields
        above and whatever else the root holds) and lets its children go; the file it was read
        from is kept, so that the whole tree can be read again when it is needed (getFullTree).
        A catalogue lists every preset of every pack in every instance, and the children (the
        parts' states) are nearly all of a preset's memory. */
    void keepOnlySummary (const juce::File& sourceFile);

    /** Whether keepOnlySummary made this a catalogue entry. */
    bool isSummary() const noexcept { return sourceOfSummary != juce::File(); }

    /** The whole tree: this record's own for a full record; for a catalogue entry, the tree
        read again from its file with the entry's root attributes (a changed name, tag or
        favourite flag) written over the file's. Invalid when the file no longer reads as a
        preset. Reads the file; any thread that owns the record. */
    juce::ValueTree getFullTree() const;

    /** The preview audio file: the pack folder's "Previews" / name + ".mp3"; when that does not
        exist, the first of name + ".ogg", ".flac", ".wav" that does (else the ".mp3" name). */
    juce::File getPreviewFile() const;

    /** The waveform summary of the preview, made and read by the catalogue scan; null before. */
    PresetPreview::Ptr preview;

    /** The pack title of records that belong to no pack of the catalogue. */
    static const juce::String defaultPackTitle;

private:
    juce::ValueTree tree;
    juce::String name;
    juce::String pack { defaultPackTitle };
    juce::String tag { "Default" };
    juce::File packFolder;
    juce::File sourceOfSummary;
    juce::Uuid uuid;
    bool favorite = false;
    bool userPreset = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Preset)
};

/** A fresh "PRESET" tree: "name", "tag" "Default", a new random "uuid", "userPreset" false; no
    children. The properties are set through the undo manager when one is given. */
juce::ValueTree makeFreshPresetTree (const juce::String& name, juce::UndoManager* undoManager = nullptr);

/** The tree of a preset file. A file that parses to a "PRESET" tree gives that tree; a missing or
    empty file gives a fresh tree named after the file; a file that exists but is damaged (not
    XML, or another root than "PRESET") gives an invalid tree. Any thread; reads the file. */
juce::ValueTree readPresetTree (const juce::File& file);

/** A record over readPresetTree(file), its pack the name of the file's parent folder and its
    pack folder that folder. Never null (a damaged file gives a record on an invalid tree). */
Preset::Ptr readPresetFile (const juce::File& file);

/** data folder / "Presets" / pack title / name + ".preset". An empty juce::File when the pack
    title or the name is not a plain file name (empty, "." or "..", or holding a separator), so
    that no preset record can name a file outside its pack folder. Any thread. */
juce::File getPresetFile (const Preset& preset);
} // namespace brc
