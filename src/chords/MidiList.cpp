#include "chords/MidiList.h"

#include "core/Identifiers.h"

namespace brc
{
namespace
{
std::uint8_t clampedByte (const juce::var& value)
{
    return static_cast<std::uint8_t> (juce::jlimit (0, 127, static_cast<int> (value)));
}
} // namespace

MidiNote::MidiNote (const juce::ValueTree& noteNode)
    : state (noteNode)
{
    startBeat = static_cast<double> (state.getProperty (ids::note_start_beat, 0.0));
    lengthBeats = juce::jmax (0.0, static_cast<double> (state.getProperty (ids::note_length_in_beats, 0.0)));
    noteNumber = clampedByte (state.getProperty (ids::note_number, 0));
    velocity = clampedByte (state.getProperty (ids::note_velocity, 0));
    muted = static_cast<bool> (state.getProperty (ids::note_mute, false));
}

bool MidiNote::isSuitableType (const juce::ValueTree& tree) const
{
    return tree.hasType (ids::MIDI_NOTE);
}

//==============================================================================
MidiList::MidiList()
    : MidiList (juce::ValueTree (ids::MIDI_LIST))
{
}

MidiList::MidiList (const juce::ValueTree& midiListNode)
    : ObjectList<MidiNote> (midiListNode)
{
    rebuildObjects();
}

MidiList::~MidiList()
{
    freeObjects();
}

juce::Identifier MidiList::getListTypeId() const
{
    return ids::MIDI_LIST;
}

bool MidiList::isSuitableType (const juce::ValueTree& child)
{
    return child.hasType (ids::MIDI_NOTE);
}

MidiNote* MidiList::createNewObject (const juce::ValueTree& child)
{
    return new MidiNote (child);
}

void MidiList::deleteObject (MidiNote* object)
{
    delete object;
}

MidiNote* MidiList::addNote (int noteNumber, double startBeat, double lengthBeats, int velocity)
{
    juce::ValueTree note (ids::MIDI_NOTE);
    note.setProperty (ids::note_number, noteNumber, nullptr);
    note.setProperty (ids::note_start_beat, startBeat, nullptr);
    note.setProperty (ids::note_length_in_beats, lengthBeats > 0.0 ? lengthBeats : 0.0, nullptr);
    note.setProperty (ids::note_velocity, velocity, nullptr);
    parent.appendChild (note, nullptr);
    return objects.getLast();
}
} // namespace brc
