// Reading the notes of a standard MIDI file, one note list per track and channel.

#pragma once

#include "detect/DetectionTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace brc
{
/** The notes of one track and MIDI channel, times in quarter notes from the file start. */
struct MidiTrackNotes
{
    juce::String name;       ///< the track's name, "Drums" on channel 10, else "channel " + number
    int channel = 1;         ///< 1 to 16
    DetectionNotes notes;    ///< in file order
};

/** Tempo and time-signature changes, one entry per distinct timestamp. */
struct MidiFileChanges
{
    juce::Array<double> positions;   ///< quarter notes
    juce::Array<double> tempi;       ///< quarter notes per minute in 4/4 (240 / (denominator x seconds per quarter))
    juce::Array<int> numerators;
    juce::Array<int> denominators;
};

/**
    Reads a standard MIDI file through the shared MidiFileReader (in time linear in its events):
    every track and channel that holds notes gives one note list (note-ons matched with their
    note-offs as JUCE pairs them; a note-on never closed has length 0), and the tempo and
    time-signature changes are collected.

    Thread: any. Allocates; blocks on disk.
*/
struct MidiFileNotes
{
    /** False when the file cannot be opened or is no valid MIDI file (outputs untouched). */
    static bool read (const juce::File& file, std::vector<MidiTrackNotes>& tracks, MidiFileChanges& changes);

    /** The same from a parsed file (its note-offs need not be matched); false, outputs
        untouched, when shouldExit (asked between tracks; may be empty) says so. */
    static bool read (const juce::MidiFile& midi, std::vector<MidiTrackNotes>& tracks, MidiFileChanges& changes,
                      const std::function<bool()>& shouldExit = {});
};
} // namespace brc
