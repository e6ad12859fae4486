#pragma once

#include "chords/Chord.h"

#include <juce_core/juce_core.h>

/*  The text side of the "Type in chords" page: separators, slash-chord repair, the expansion of
    the typed chords into the expansion style's progression, the status line, the suggestions
    and the style descriptions. Pure functions of their arguments (the trace lines aside, which
    go to juce::Logger as "[ChordsViaText] ..."); message thread in practice, any thread safe;
    they allocate. */
namespace brc
{
class ChordStyleLoader;

namespace chordtext
{
/** The style that expands the typed chords into a progression before it voices them. */
inline constexpr const char* expansionStyleName = "Pelanti";

/** Writes "[ChordsViaText] " + message to the current logger. */
void trace (const juce::String& message);

/** En and em dashes, " - ", "- ", " -", "|" and ";" become ","; runs of spaces become one.
    A "-" with no space beside it (as in "C-7") stays. */
juce::String unifySeparators (const juce::String& text);

/** Comma-separated pieces that hold several words, each of which is a chord on its own
    ("Cmaj7 Am7 Dm7 G7"), become one piece per word; any other piece stays as it is ("C over E",
    or a word that is no chord). The text comes back with "," between the pieces. */
juce::String splitSpacedChords (ChordStyleLoader& styles, const juce::String& text);

/** Root text (first character, with a following "#" or "b") and the rest of the trimmed text.
    No check that the root is a note letter; empty text gives two empty parts. */
std::pair<juce::String, juce::String> splitChordSymbol (const juce::String& text);

/** The first note onset when the chord has onsets, else its start beat. */
double seedStartBeat (const Chord& chord);

/** Re-parses every chord whose display name holds a bass ("X/Y", both sides not empty) and, when
    its lowest note is not of the bass's pitch class, lowers that note (at most 24 semitones)
    until it is. Chords that do not re-parse stay as they were. */
void normalizeSlashChords (ChordStyleLoader& styles, juce::Array<Chord>& chords);

/** "C" unless the first chord's display name has a root text. */
juce::String inferKeyRootFromFirstChord (const juce::Array<Chord>& seeds);

/** The seed's root with the template chord's quality, parsed at the template's position; the
    seed itself when that fails. */
Chord mergeSeedChordWithTemplate (ChordStyleLoader& styles, const Chord& seed, const Chord& templateChord);

/** The expansion style's progression in the first chord's key and mode, its first chords
    taking the seeds' roots; the seeds themselves when there is no progression. */
juce::Array<Chord> expandSeedChords (ChordStyleLoader& styles, const juce::Array<Chord>& seeds,
                                     const juce::String& styleName, int variation);

/** Leading "b" lower and "#" raise by a semitone; "i" .. "vii" (any case) give 0, 2, 4, 5, 7,
    9, 11, anything else 0. Result 0..11. */
int romanNumeralToSemitones (const juce::String& text);

/** Pitch class of a note name's first letter and an optional "#" or "b"; -1 when the text does
    not start with a note letter. */
int pitchClassOfNoteName (const juce::String& text);

/** The expansion style's template (major table for that style in a major key, the minor table
    otherwise; variations outside 0..2 read as 0) in the key, one bar per entry. A key root that
    names no pitch class gives nothing; entries that do not parse are skipped but keep their bar. */
juce::Array<Chord> buildStyleProgression (ChordStyleLoader& styles, const juce::String& keyRoot, bool minor,
                                          const juce::String& styleName, int variation);

/** The fixed description of a style name, empty for names outside the table. */
juce::String getStyleDescription (const juce::String& styleName);

/** "✓ Parsed n chord(s): names [style style applied]" with the names normalised for display,
    or "✗ No valid chords parsed"; the typed pieces that are no chord follow, named
    ("  ✗ Not a chord: "Xyz"", alone when nothing parsed). */
juce::String statusText (const juce::Array<Chord>& seeds, const juce::String& selectedStyle,
                         const juce::StringArray& refused = {});

/** Chord names that start with the prefix: eight common chords for an empty prefix, the
    note's common qualities or the dictionary's symbols after a note (of the typed quality:
    "m" minor, "M" major, "maj"/"min" in any case; the shortest first; a typed "/bass" kept),
    else note names that start with the prefix, each plain, minor and seventh. */
juce::StringArray suggestChordNames (const ChordStyleLoader& styles, const juce::String& prefix, int maxCount);

/** The suggestion line for the editor text: the chord after the last separator ("," or any
    that unifySeparators knows, or a space). */
juce::String suggestionsText (const ChordStyleLoader& styles, const juce::String& editorText);
} // namespace chordtext
} // namespace brc
