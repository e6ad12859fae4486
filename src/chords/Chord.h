#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/*  The plain chord records of the chord model. None of them touches a ValueTree, so they can be
    built on the message thread or a worker and read by the audio thread. */
namespace brc
{
/**
    One chord as detection, text entry, MIDI import and the palette hand it around. The per-note
    arrays may be shorter than `notes` (or empty): readers fall back to onset 0, velocity 100 and
    length 0.25 beat for missing entries.
*/
struct Chord
{
    juce::Array<int> notes;                  ///< MIDI note numbers
    juce::String name;                       ///< chord symbol, may be empty
    double startBeat = 0.0;                  ///< position of the chord, beats
    double endBeat = 0.0;                    ///< end of the chord, beats
    juce::Array<double> noteStarts;          ///< onset of each note, beats from the chord start
    juce::Array<int> velocities;             ///< velocity of each note, 0..127
    juce::Array<double> noteLengths;         ///< length of each note, beats
    std::optional<int> root;                 ///< MIDI number of the root note
    juce::Array<juce::Array<int>> voicings;  ///< alternative voicings, MIDI numbers each

    /** The name when it is not empty; else, for a chord with notes, the name of its chord shape
        (the music-theory library's symbol for the notes, else the sharp name of the shape's root,
        the given root or the lowest note); else "?". Any thread; allocates. */
    juce::String getDisplayName() const;

    /** Whether the chord has notes: a parse or a detection that failed gives none. */
    bool hasNotes() const noexcept { return ! notes.isEmpty(); }

    /** Field by field. */
    bool operator== (const Chord& other) const;
    bool operator!= (const Chord& other) const { return !operator== (other); }
};

/**
    The playback record of one palette chord: the chord and, once more, its root (the transformer
    player reads this copy; transformations keep it while they may change the chord's own).
    The palette's chord cache holds one per chord item; the audio thread only reads them.
*/
struct ChordNoteData
{
    Chord chord;
    std::optional<int> root;

    bool operator== (const ChordNoteData& other) const { return chord == other.chord && root == other.root; }
    bool operator!= (const ChordNoteData& other) const { return !operator== (other); }
};

/** One note as the writers of "NOTE" trees take it. */
struct ChordNote
{
    int midi = 0;
    int velocity = 100;
    double startBeat = 0.0;    ///< beats from the chord start
    double lengthBeats = 0.25; ///< beats
    bool isRoot = false;
};

/** One note of a chord's rhythm. */
struct ChordNoteEvent
{
    int midi = 0;
    int velocity = 100;
    double startBeats = 0.0;   ///< beats from the chord start
    double lengthBeats = 0.25; ///< beats
};

/** The note numbers of a chord item's lists, for the editors. */
struct ChordNoteNumbers
{
    juce::Array<int> notes;
    juce::Array<int> transformedNotes;
    juce::Array<juce::Array<int>> voicings;
};

/** A note set reduced to root, intervals above it and the root's octave. */
struct ChordShape
{
    int rootNote = -1;          ///< MIDI number, -1 when none
    juce::Array<int> intervals; ///< semitones from the root, ascending, no repeats
    int octave = -1;            ///< octave of the root (middle C, 60, is in octave 4)
};

/** The distinct note numbers of a note list, ascending, and the chord's root (-1 when none). */
struct ChordNoteNumbersAndRoot
{
    juce::Array<int> notes;
    int root = -1;
};
} // namespace brc
