#pragma once

#include "core/ObjectList.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

#include <cstdint>

namespace brc
{
struct ChordInfo;
struct RootNoteExtractionResult;

/**
    One "MIDI_NOTE" node, read once when the object is made: later edits of the node do not
    reach it. Note number and velocity are clamped to 0..127, lengths of 0 or less read as 0,
    missing values as 0 (and a missing "note_mute" as false).

    The list owns its notes outright: release does nothing, the list deletes them.
*/
class MidiNote : public Object
{
public:
    explicit MidiNote (const juce::ValueTree& noteNode);
    ~MidiNote() override = default;

    bool isSuitableType (const juce::ValueTree& tree) const override;
    void release() override {}

    juce::ValueTree state;
    double startBeat = 0.0;   ///< beats from the start of the list
    double lengthBeats = 0.0; ///< beats, never negative
    std::uint8_t noteNumber = 0;
    std::uint8_t velocity = 0;
    bool muted = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiNote)
};

/**
    A flat list of MIDI notes over a free-standing "MIDI_LIST" node (read from a MIDI file or
    built by the piano roll; not part of the preset tree). Announces nothing.

    Threads: one thread at a time, the one that builds and uses it (a chord-extraction worker
    hands its list over complete with its results; the piano roll uses its own on the message
    thread).
*/
class MidiList : public ObjectList<MidiNote>
{
public:
    /** Over a fresh, empty "MIDI_LIST" node. */
    MidiList();

    /** Over the given node, with one note per "MIDI_NOTE" child. */
    explicit MidiList (const juce::ValueTree& midiListNode);
    ~MidiList() override;

    juce::Identifier getListTypeId() const override;
    bool isSuitableType (const juce::ValueTree& child) override;
    MidiNote* createNewObject (const juce::ValueTree& child) override;
    void deleteObject (MidiNote* object) override;
    void newObjectAdded (MidiNote*) override {}
    void objectRemoved (MidiNote*) override {}
    void objectOrderChanged() override {}
    void listRebuilt() override {}

    /** Appends a "MIDI_NOTE" node without undo (a length of 0 or less is stored as 0;
        "note_mute" is not written) and returns the new note, the last of the list. Allocates. */
    MidiNote* addNote (int noteNumber, double startBeat, double lengthBeats, int velocity);

    /** Fills the list from one channel's events, times in quarter notes (note-offs matched):
        a track-name meta event sets the name, an event of channel 10 names the list "Drums",
        every note-on of the list's channel becomes a note (length: its note-off's time minus its
        start). A list left without a name is called "channel" and its channel number. */
    void readTrack (const juce::MidiMessageSequence& events);

    /** The palette import's entry: the first track and channel of the file that holds notes, as
        a new list; the tempo is set to the file's first tempo when that lies in 30..300 bpm (and
        left alone otherwise). Null when the file cannot be read or holds no notes. */
    static std::unique_ptr<MidiList> fromMidiFile (const juce::File& file, std::optional<double>& tempo, juce::String* error = nullptr);

    /** The most notes a MIDI file may hold to be read into lists: far more than a palette is ever
        made from, and few enough that reading and grouping them stays well under a second. */
    static constexpr int maxNotesRead = 100000;

    juce::String name;   ///< track name, "Drums", or "channel N"
    int channel = 1;     ///< MIDI channel 1..16 the notes came from
    /** Sorts the note array by start beat (the tree keeps its order) and returns it. */
    juce::Array<MidiNote*>& getSortedNotes();

    // Chord groupings of the notes (chord detection and the MIDI imports); they work on a sorted
    // copy and leave the list alone. Defined with chord detection, in MidiListChords.cpp.

    /** Notes starting close together, by a tolerance 0 to 1. */
    juce::Array<ChordInfo> extractChordsFuzzy (float tolerance) const;

    /** Chord sheets: notes at or below MIDI 24 are roots; overlapping roots give a message. */
    RootNoteExtractionResult extractChordsByRootNotes() const;

    /** Runs of notes that start before the run's first note has ended. */
    juce::Array<ChordInfo> extractChordsByOverlap() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiList)
};
/**
    Reads a Standard MIDI File into one MIDI list per track and channel that holds notes (note
    times in quarter notes, whatever the file's ticks per quarter note) and the file's tempo and
    time-signature changes: one entry per distinct timestamp, its position (quarter notes), tempo
    (240 / (denominator * seconds per quarter note)), numerator and denominator. False, and every
    output untouched, when the file cannot be opened (only a regular file of at most
    FileAccess::maxMidiFileBytes is), is no MIDI file, or holds more than MidiList::maxNotesRead
    notes; error (when given) then says which in words for the user.

    Any thread (chord detection reads on its workers); allocates; the caller owns the lists.
*/
bool readMidiFile (const juce::File& file, juce::OwnedArray<MidiList>& lists, juce::Array<double>& positions,
                   juce::Array<double>& tempi, juce::Array<int>& numerators, juce::Array<int>& denominators,
                   juce::String* error = nullptr);
} // namespace brc
