#pragma once

#include "chords/Chord.h"
#include "chords/NoteItem.h"
#include "chords/VoicingEntry.h"
#include "chords/VoicingTransforms.h"
#include "theory/TheoryVoicings.h"

#include <juce_data_structures/juce_data_structures.h>

namespace brc
{
class ChordPalette;
class ChordStyleLoader;

/**
    One chord of a palette, a view over its "CHORD_ITEM" node: name and tempo, the applied
    voicing transformation (0 none, 1 chord style, 2 inversion, 3 random voicing) with its
    settings, the notes ("NOTE_LIST"), the notes as first stored ("ORIGINAL_NOTE_LIST"), the
    notes after the transformation ("TRANSFORMED_NOTE_LIST", present only while one applies) and
    the alternative voicings ("VOICINGS_LIST").

    Construction completes the node as older files may lack parts of it (without undo): the two
    lists are created empty, a root is marked (the first note) when none is, the five applied-
    transformation properties are written when "applied_transformation_type" is missing, the
    original notes are copied once, and the transformed notes are built when a transformation
    is stored without them.

    Edits the user can undo (clearAppliedStyle, setChord, the transformed-notes update, voicing
    generation) go through the engine's undo manager; the cached values are bound without one.

    Message thread only. The audio thread never sees a chord item, only the records the
    palette's chord cache builds from it.
*/
class ChordItem : public Object
{
public:
    /** Called by the palette's createNewObject. */
    ChordItem (juce::ValueTree state, ChordStyleLoader& styleLoader, juce::UndoManager* undoManager);
    ~ChordItem() override = default;

    bool isSuitableType (const juce::ValueTree& tree) const override;
    void release() override { releaseReference(); }

    //==============================================================================
    /** Appends a chord item built from a detected or parsed chord to the palette and returns it
        (null when none was made). Velocities default to 100, onsets to 0, lengths to 0.25;
        only the first note equal to the chord's root is the root; an unnamed chord with notes
        gets an empty name, one without notes "?". Undoable. */
    static ChordItem* createFromChord (ChordPalette& palette, const Chord& chord, float tempo);

    /** The notes as played without a transformation: per note object midi, onset, velocity and
        length in list order, name "chord_name", root the last note flagged "is_root", and one
        voicing per voicing entry that has notes. */
    ChordNoteData getNotes() const;

    /** The transformed notes (read with chordFromNoteList and the item's name) when a
        transformation applies and "TRANSFORMED_NOTE_LIST" exists; otherwise getNotes(). */
    ChordNoteData getPlaybackNotes() const;

    /** The note numbers of the note list, of the transformed list (empty when missing) and of
        every voicing entry. */
    ChordNoteNumbers copyNoteList() const;

    /** The cached "applied_transformation_type". */
    int getAppliedTransformationType() const { return appliedTransformationType.get(); }

    /** Moves the root mark to the note at that index (without undo); an index outside the list
        does nothing. */
    void setRootNote (int index);

    /** Rebuilds "TRANSFORMED_NOTE_LIST" from the notes and the applied transformation, or
        removes it when none applies. Undoable. */
    void updateTransformedNotes();

    /** Removes the applied transformation and the transformed notes. Undoable. */
    void clearAppliedStyle();

    /** The three transformations. Each writes all five applied properties (the others to empty
        text or 0) and rebuilds the transformed notes. Undoable. applyStyle with a variation
        index sets the voice-from-triad choice first; the stepping form takes the next variation
        (the current one + 1) when this style is already applied, else variation 0. */
    void applyInversion (int amount);
    void applyRandomVoicing (int seed);
    void applyStyle (const juce::String& styleName, int variationIndex, bool voiceFromTriad);
    void applyStyle (const juce::String& styleName, bool voiceFromTriad);

    /** Whether the last applied style voices the palette's triads (true until a style is set;
        not stored). */
    bool isVoicingFromTriad() const noexcept { return voiceFromTriad; }

    /** New notes from the chord as it was last set ("ORIGINAL_NOTE_LIST", else the notes): an
        inversion of -3..3 steps (never 0) drawn from juce::Random with the seed, then a rhythm:
        one of the patterns, chosen with the same generator and weighted by how closely its row
        count matches the chord's note count, else the chord's own. Written into the note list;
        the transformation is cleared. The same seed and patterns always give the same notes.
        Undoable. */
    void applyStyleVariation (int seed, const std::vector<NotePattern>& patterns);

    /** Replaces the chord, keeping the item's rhythm (onsets, velocities and lengths by pitch
        row) when it has notes; clears the transformation, refreshes the original notes, takes
        the chord's name and regenerates the voicings. A chord without notes changes nothing.
        Undoable. */
    void setChord (const Chord& chord);

    /** Replaces the voicing entries with the voicings of the chord's name found in the
        dictionary between one octave below the lowest and one above the highest note. An item
        without notes, or whose name is empty, "Unknown" or "?", keeps its entries (logged).
        Undoable. */
    void generateAndStoreVoicings (const theory::VoicingDictionary& dictionary);

    /** Appends one voicing entry with these notes and returns it (null when the list is still
        empty). Undoable. */
    VoicingEntry* addVoicingEntry (const juce::Array<ChordNote>& notes);

    //==============================================================================
    juce::ValueTree state;
    juce::CachedValue<juce::String> chordName;          ///< "chord_name", default empty
    juce::CachedValue<float> tempo;                     ///< "tempo", beats per minute, default 120
    juce::CachedValue<int> appliedTransformationType;   ///< "applied_transformation_type", default 0
    juce::CachedValue<juce::String> appliedStyleName;   ///< "applied_style_name"
    juce::CachedValue<int> appliedStyleVariationIndex;  ///< "applied_style_variation_index"
    juce::CachedValue<int> appliedInversionAmount;      ///< "applied_inversion_amount"
    juce::CachedValue<int> appliedRandomSeed;           ///< "applied_random_seed"
    NoteList notes;
    VoicingsList voicings;
    ChordStyleLoader& styleLoader;
    juce::UndoManager* undoManager;

private:
    bool voiceFromTriad = true;

    void writeApplied (int type, const juce::String& styleName, int variation, int inversion, int seed);
    void rebuildTransformedNotes (juce::UndoManager* undo);
    ChordNoteData transformedNotes() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordItem)
};
} // namespace brc
