// The one reader of standard MIDI files from outside, shared by chord detection and the
// palette's MIDI import.

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <vector>

namespace brc
{
/**
    What a standard MIDI file holds for the chord readers: its notes, one list per track and MIDI
    channel that holds any, and its tempo and time-signature changes.

    JUCE's own matching of note-offs (MidiMessageSequence::updateMatchedPairs, which
    MidiFile::readFrom runs when asked) inserts each note-off it makes into the middle of the
    track and searches forward from every note-on, so a million repeated note-ons (3 MB) took
    minutes; its tempo collection sorts by insertion. This reader parses the file with JUCE
    (without matching), then walks each track once: a note-on is closed by the next event of the
    same note and channel that is a note-off or another note-on (at that one's time), exactly as
    JUCE pairs them, and a note-on never closed has length 0. The changes are gathered and sorted
    once. Work and memory grow with the file's events, never with their square.

    Thread: any. Allocates; blocks on disk.
*/
struct MidiFileReader
{
    struct Note
    {
        int noteNumber = 0;
        int velocity = 0;
        double startBeat = 0.0;  ///< quarter notes from the start of the file
        double lengthBeats = 0.0; ///< 0 or more
    };

    struct Channel
    {
        int track = 0;           ///< 0-based
        int channel = 1;         ///< 1 to 16
        juce::String name;       ///< the track's (last) name, "Drums" on channel 10, else "channel N"
        std::vector<Note> notes; ///< in file order
    };

    /** The tempo and time-signature state at each timestamp that changes it, in order. */
    struct Change
    {
        double position = 0.0;          ///< quarter notes
        double secondsPerQuarter = 0.5; ///< the tempo then in force
        int numerator = 4, denominator = 4;
    };

    struct Contents
    {
        std::vector<Channel> channels; ///< by track, then channel 1..16; only those with notes
        std::vector<Change> changes;
        int noteOns = 0;               ///< every note-on of the file, on any channel
    };

    /** Reads the file (a regular file of at most FileAccess::maxMidiFileBytes). False, with the
        reason in words, when it cannot be opened, is no standard MIDI file, its events cannot be
        held in memory, or shouldExit (asked between tracks; may be empty) says so. */
    static bool read (const juce::File& file, Contents& contents, juce::String* error = nullptr,
                      const std::function<bool()>& shouldExit = {});

    /** The same from a file JUCE parsed without matching its note-offs. */
    static bool read (const juce::MidiFile& midi, Contents& contents, const std::function<bool()>& shouldExit = {});
};
} // namespace brc
