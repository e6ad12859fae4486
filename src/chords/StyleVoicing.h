#pragma once

#include "chords/Chord.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

/*  The chord-style transformation of a chord item ("applied_transformation_type" 1) and the
    triad reduction it uses. Message thread (tree reads); the functions allocate their results. */
namespace brc
{
class ChordStyleLoader;

/** The plain triad symbol of a chord symbol: the tonic followed by nothing (major or any other
    quality), "m", "aug" or "dim"; an empty text when the symbol is empty, not understood or has
    no tonic. "Cm7" gives "Cm", "G7" gives "G". Any thread. */
juce::String triadSymbolOf (const juce::String& symbol);

/** The notes of a chord symbol, tonic in the octave from 60, intervals upwards, in interval
    order; empty when the symbol is not understood or has no tonic. Any thread. */
juce::Array<int> chordNotesFromSymbol (const juce::String& symbol);

/** The chord reduced to the root-position triad of its symbol, placed on its root: the
    record's root when present and not negative, else the root of the chord's note shape, else
    the triad's own lowest note. Name = the triad symbol; no per-note onsets, velocities,
    lengths or voicings. A symbol without a triad comes back unchanged. Any thread. */
Chord chordTriadFromSymbol (const ChordNoteData& notes);

/** The source's rhythm (onsets, velocities, lengths by pitch row) laid onto the voiced chord's
    pitches without extension; name of the voiced chord, start and end 0, no voicings, the given
    root on the chord and the record. Without a rhythm or voiced notes, the voiced chord with
    the root. Any thread. */
ChordNoteData applyPatternToChord (const ChordNoteData& source, const Chord& voiced, std::optional<int> root);

/** Type 1 of the chord item whose tree is itemState: the palette's chords (stored notes of
    every "CHORD_ITEM" sibling, in order, reduced to triads when voiceFromTriad) re-voiced by the
    style, and the item's own chord of the result given the item's rhythm. A chord item outside
    a palette is a progression of one. An empty name returns the notes unchanged. */
ChordNoteData applyVoicingStyle (const juce::ValueTree& itemState, const ChordNoteData& notes,
                                 const juce::String& styleName, int variationIndex, const ChordStyleLoader& styles,
                                 bool voiceFromTriad);
} // namespace brc
