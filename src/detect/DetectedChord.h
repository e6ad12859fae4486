// The detected-chord record that chord detection delivers, and the conversion of the
// extractors' raw chord records into it.

#pragma once

#include "detect/DetectionTypes.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace brc
{
/**
    A chord as chord detection and the MIDI import deliver it: notes, a symbol and timing, all
    in beats. A plain value: copyable and movable.

    The three per-note arrays hold one entry per pitch; start offsets are relative to startBeat.
    Detected and parsed chords carry no voicings.
*/
class Chord
{
public:
    Chord() = default;
    Chord (juce::Array<int> pitches, juce::String name, double startBeat, double endBeat,
           juce::Array<double> startOffsets, juce::Array<int> velocities, juce::Array<double> lengths,
           std::optional<int> rootPitch, juce::Array<juce::Array<int>> voicings);

    juce::Array<int> pitches;                 ///< MIDI note numbers in the order delivered
    juce::String name;                        ///< chord symbol; may be empty
    double startBeat = 0.0;
    double endBeat = 0.0;
    juce::Array<double> startOffsets;         ///< per note, beats after startBeat
    juce::Array<int> velocities;              ///< per note, MIDI velocity
    juce::Array<double> lengths;              ///< per note, beats
    std::optional<int> rootPitch;             ///< MIDI note number of the root, when known
    juce::Array<juce::Array<int>> voicings;   ///< alternative voicings (MIDI notes each)
};

/** One Chord per record that holds at least one readable pitch, in input order: pitches parsed
    from the pitch text, per-note arrays repaired when their counts do not match, the symbol from
    the music-theory library or the root's note name ("Unknown" when there is no root), which is
    logged. Expects noteStarts and noteEnds relative to the chord start. Any thread; allocates;
    never fails. */
juce::Array<Chord> convertDetectedChords (const juce::Array<ChordInfo>& detected);

/** The best chord symbol the music-theory library finds for the pitches (sharp spelling), or an
    empty text. Writes trace lines to the log. Any thread; allocates. */
juce::String detectChordSymbol (const std::vector<int>& midiPitches);

/** The lowest given pitch whose pitch class is the tonic of the best detected chord; nothing
    when the library names no chord, its name does not parse, or no pitch has the tonic's class.
    Any thread; allocates. */
std::optional<int> detectChordRootPitch (const juce::Array<int>& midiPitches);

/** Every pitch minus root, ascending, without repeats. Any thread; allocates. */
juce::Array<int> getIntervalsFromRoot (const juce::Array<int>& pitches, int root);

/** Which recipe list of a voicing style a symbol uses: 0 minor, 1 major, 2 dominant, 3 sus,
    4 diminished, 5 other. Any thread. */
int classifyChordSymbol (const juce::String& symbol);

/** The pitches of a pitch text: pieces between commas, trimmed, read as leading base-10
    integers; empty and unreadable pieces are skipped. Any thread; allocates. */
juce::Array<int> parsePitchList (const juce::String& pitchText);

/** The text form of a pitch set: the numbers ascending, joined with ", ". Any thread. */
juce::String pitchSetKey (const juce::Array<int>& pitches);
} // namespace brc
