#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
class Engine;
class ChordItem;

/**
    A chord key's label moved by semitones: its root (a letter A-G with one optional accidental
    "#", "b", "♯" or "♭") and its bass after a "/" are transposed and written with "♯"; the
    quality is kept (one leading space dropped); anything after the bass's root is dropped, and a
    bass that is no note name is dropped. A symbol without a recognisable root, or a move of 0
    (mod 12), comes back as it was. Any thread; allocates.
*/
juce::String transposeChordLabel (const juce::String& name, int semitones);

/**
    A chord name as the chord editor writes it in another key: the parts before and after the
    first "/" are moved separately (transposeNoteName) and joined with "/" again. Any thread.
*/
juce::String transposeChordName (const juce::String& name, int semitones);

/**
    A name that starts with an upper-case letter A-G, moved by semitones: the letter and every
    "#" (+1) and "b" (-1) right after it become the name of the moved pitch class, with flats
    ("Db" .. "Bb") when the accidentals lowered the letter, else with sharps ("C#" .. "A#"); the
    rest of the name is kept ("Bbm7" by 2 is "Cm7", "Ebmaj7" by -2 "Dbmaj7", "F#" by 1 "G").
    Any other name comes back unchanged. Any thread.
*/
juce::String transposeNoteName (const juce::String& name, int semitones);

/** The label a palette key shows for its chord, in the chord symbols' display form
    (normalizeChordDisplayName): the name as stored, or, while the key lock is on, transposed from
    the palette's key ("chord_palette_key" of the chord's palette) into the session key, its new
    root and bass written with "♯". Message thread. */
juce::String chordKeyLabel (Engine& engine, const ChordItem& item);
} // namespace brc
