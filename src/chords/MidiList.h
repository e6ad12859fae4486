#pragma once

#include "core/ObjectList.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace brc
{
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

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiList)
};
} // namespace brc
