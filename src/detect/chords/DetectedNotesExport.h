// Export of detected notes as standard MIDI files.

#pragma once

#include "chords/MidiList.h"
#include "detect/DetectionTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace brc
{
/**
    Writes detected notes as a type-1 MIDI file at 960 ticks per quarter note: track 1 holds the
    tempo and a 4/4 time signature at tick 0, track 2 the notes on channel 1.

    An existing file is never replaced: when the wanted name is taken (by a user's file or by an
    earlier export), the notes go to the first free sibling name ("Song_raw (2).mid"), and the
    caller learns the file actually written. The file is written to a temporary sibling and then
    renamed, so a failed write leaves no partial file.

    Thread: the extractor's worker thread (any). Allocates; blocks on disk.
*/
struct DetectedNotesExport
{
    static constexpr int ticksPerQuarterNote = 960;

    /** The file written, or a default juce::File when nothing could be written (logged). bpm
        above 0 (anything else is written as 120). The notes are sorted by start beat. */
    static juce::File exportMidiToFile (DetectionNotes& notes, const juce::File& wantedFile, double bpm);

    /** The same for a MIDI list (its array is sorted by start beat). */
    static juce::File exportMidiToFile (MidiList& list, const juce::File& wantedFile, double bpm);

    /** Note-ons and note-offs of the notes (sorted by start beat), timestamps in beats; a note
        overlapped by a later note of its pitch gets only its note-on. */
    static juce::MidiMessageSequence createNoteSequence (const DetectionNotes& notes);

    /** The notes of transcribed events at a tempo: beats = seconds x bpm / 60, velocity =
        amplitude x 127 truncated and limited to 1 to 127. */
    static DetectionNotes notesFromEvents (const std::vector<NoteEvent>& events, double bpm);
};
} // namespace brc
