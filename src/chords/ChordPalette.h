#pragma once

#include "chords/Chord.h"
#include "chords/ChordItem.h"
#include "chords/RealtimeHandOver.h"
#include "core/Message.h"
#include "core/ObjectList.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace brc
{
class ChordStyleLoader;

/** The chord cache of a palette: one playback record per chord item, in palette order. The
    audio thread reads records by reference (getReference, range-for): juce::Array's operator[]
    returns a copy, which allocates. */
using ChordsCache = juce::Array<ChordNoteData>;

/**
    The ordered chords that the palette keys play: a view over a "CHORD_PALETTE_LIST" node (a
    child of the chord manager's node, and the root node of a palette file) with its name
    ("chord_palette_name"), key ("chord_palette_key", a sharp note name, default "C") and mode
    ("chord_palette_mode", default "Maj"). It puts no limit on the number of chords.

    Announcements, posted on the palette's broadcaster with only "messageID" set:
    "ChordItemAdded", "ChordItemRemoved", "ChordPaletteOrderChanged", "ChordPaletteRebuilt" and,
    after clear, "ChordPaletteCleared".

    The chord cache. The audio thread plays chords without touching trees: the palette keeps a
    ready-made array of records, rebuilt on the message thread and handed over through a
    RealtimeHandOver, so the audio thread neither allocates nor frees and never meets a half-made
    or freed array. Structural changes (chords added, removed, reordered, the palette rebuilt or
    re-bound, key or mode set) rebuild at once; property changes anywhere below the node (a note
    moved, a name typed) schedule one asynchronous rebuild, so a burst of edits in one pass of
    the message loop costs one rebuild. Adding or removing a "NOTE" or "VOICING_ENTRY" inside a
    chord is no property change: the editors call rebuildChordsCache after such edits.

    Threads: everything on the message thread except getChordsCache (audio thread).
*/
class ChordPalette : public ObjectList<ChordItem>,
                     public MessageBroadcaster
{
public:
    /** Builds the chord items of the node's "CHORD_ITEM" children (generating voicings for
        chords that have notes but none stored) and writes the missing name, key and mode
        without undo. The undo manager (the engine's) takes every undoable edit of the palette
        and its chords. */
    ChordPalette (juce::UndoManager* undoManager, ChordStyleLoader& styleLoader, juce::ValueTree paletteNode);
    ~ChordPalette() override;

    //==============================================================================
    juce::Identifier getListTypeId() const override;
    bool isSuitableType (const juce::ValueTree& child) override;
    ChordItem* createNewObject (const juce::ValueTree& chordNode) override;
    void deleteObject (ChordItem* object) override;
    void newObjectAdded (ChordItem* object) override;
    void objectRemoved (ChordItem* object) override;
    void objectOrderChanged() override;
    void listRebuilt() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    //==============================================================================
    /** Key from a pitch class: 1 "C#" ... 11 "B", anything else "C". Written only when it
        differs; rebuilds the cache either way. */
    void setPaletteKey (int pitchClass);

    /** Mode from a number: 1 "Major", 2 "Minor", 3 "Ionian" ... 9 "Locrian", 10 "Melodic
        Minor", 11 "Harmonic Minor", anything else the empty text. Same rules as setPaletteKey. */
    void setMode (int mode);

    /** The key's pitch class (0..11; an unknown text gives 0). */
    int getPaletteKeyPitchClass() const;

    /** Removes every chord through the undo manager, then posts "ChordPaletteCleared". */
    void clear();

    /** Replaces the palette's content (properties and children) with a copy of another palette
        node, through the undo manager, and rebuilds every chord item in one pass. */
    void rebuildFromTree (const juce::ValueTree& newPalette);

    /** Binds the palette to another "CHORD_PALETTE_LIST" node (after a preset replaced the
        tree): rebuilds the items, writes missing defaults without undo, rebuilds the cache and
        announces "ChordPaletteRebuilt". */
    void rebindToTree (juce::ValueTree newPaletteNode);

    /** Appends a chord built from the notes and returns it (null when the palette is empty).
        Every write goes through the undo manager. */
    ChordItem* createChordItem (juce::String name, juce::Array<ChordNote> notes, float tempo);

    /** Removes the item's chord from the palette through the undo manager (the list then
        announces "ChordItemRemoved"); an item not in this palette, or null, is ignored.
        Message thread. */
    void removeChordItem (ChordItem* item);

    /** Builds a new chord cache from the items and hands it to the audio thread, freeing a
        cache the audio thread never took and one it gave back. Message thread; allocates. */
    void rebuildChordsCache();

    /** The current chord cache after taking a newly built one; null before the first hand-over.
        The array stays valid until the next call. Audio thread (one reader); lock-free, never
        allocates or frees. */
    const ChordsCache* getChordsCache() noexcept { return chordsCache.acquire(); }

    /** True while a rebuild waits for the audio thread. Any thread. */
    bool isChordsCachePending() const noexcept { return chordsCache.isPending(); }

    /** How many caches were built since construction (for tests and benchmarks). */
    int getNumCacheRebuilds() const noexcept { return numCacheRebuilds; }

    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }

    /** The undo manager the palette's own edits and those of its chords go through from now on,
        for the chords it holds and those it makes later (null: none). Message thread. */
    void setUndoManager (juce::UndoManager* undoManagerToUse);

    using MessageBroadcaster::addListener;
    using MessageBroadcaster::removeListener;

    //==============================================================================
    juce::CachedValue<juce::String> paletteName; ///< "chord_palette_name", default empty
    juce::CachedValue<juce::String> paletteKey;  ///< "chord_palette_key", default "C"
    juce::CachedValue<juce::String> paletteMode; ///< "chord_palette_mode", default "Maj"

private:
    class ChordsCacheInvalidator : public juce::AsyncUpdater
    {
    public:
        explicit ChordsCacheInvalidator (ChordPalette& owner) :
            palette (owner) {}
        ~ChordsCacheInvalidator() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { palette.rebuildChordsCache(); }

    private:
        ChordPalette& palette;
    };

    void writeMissingDefaults();
    void bindCachedValues();
    void post (const juce::String& messageId);

    juce::UndoManager* undoManager;
    ChordStyleLoader& styleLoader;
    RealtimeHandOver<ChordsCache> chordsCache;
    ChordsCacheInvalidator cacheInvalidator { *this };
    int numCacheRebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordPalette)
};
} // namespace brc
