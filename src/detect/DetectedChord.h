// The conversion of the extractors' raw chord records into the chord model's chords, and the
// small chord helpers that the extractors share.

#pragma once

#include "chords/Chord.h"
#include "chords/ChordNoteLists.h"
#include "detect/DetectionTypes.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace brc
{
/** One Chord per record that holds at least one readable pitch, in input order: pitches parsed
    from the pitch text, per-note arrays repaired when their counts do not match, the symbol from
    the music-theory library or, when it names nothing, the fallback (see fallbackName; "Unknown"
    when there is no root), which is logged. Expects noteStarts and noteEnds relative to the chord start. Any thread; allocates;
    never fails. */
juce::Array<Chord> convertDetectedChords (const juce::Array<ChordInfo>& detected);

/** The best chord symbol the music-theory library finds for the pitches (sharp spelling), or an
    empty text. Writes trace lines to the log: this is the form chord detection uses; the chord
    model's quiet form takes a juce::Array (chords/ChordNoteLists.h). Any thread; allocates. */
juce::String detectChordSymbol (const std::vector<int>& midiPitches);

/** The lowest given pitch whose pitch class is the tonic of the best detected chord; nothing
    when the library names no chord, its name does not parse, or no pitch has the tonic's class.
    Any thread; allocates. */
std::optional<int> detectChordRootPitch (const juce::Array<int>& midiPitches);

/** Which recipe list of a voicing style a symbol uses: 0 minor, 1 major, 2 dominant, 3 sus,
    4 diminished, 5 other. The suffix after the tonic decides, case-sensitively for "m" and "M":
    "sus" sus; "dim", the degree sign, the half-diminished sign or "m7b5" diminished; "maj",
    "M", "ma" + number or the triangle major; "m", "min" or "-" minor; a 7, 9, 11 or 13 that is
    not an added tone dominant; no suffix, "add..", "6" or "2" major; anything else (aug, 5, "?", an empty text) other.
    Any thread. */
int classifyChordSymbol (const juce::String& symbol);

/** The pitches of a pitch text: pieces between commas, trimmed, read as leading base-10
    integers; empty and unreadable pieces are skipped. Any thread; allocates. */
juce::Array<int> parsePitchList (const juce::String& pitchText);

/** The text form of a pitch set: the numbers ascending, joined with ", ". Any thread. */
/** The name of a chord the library cannot name: the root's note name (sharps, no octave; empty
    outside 0..127) followed by the chord's other pitch classes in brackets, upwards from the
    root: "C(E F# G)" for C E F# G over C; the root's name alone when no other class sounds. */
juce::String fallbackName (const juce::Array<int>& pitches, int root);

juce::String pitchSetKey (const juce::Array<int>& pitches);
} // namespace brc
