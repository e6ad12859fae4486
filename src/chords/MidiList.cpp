/*
 * Keeps MIDI notes as tree nodes with a MidiNote object for each, and fills such lists from MIDI
 * files. readMidiFile has MidiFileReader parse the file, then builds one list per channel through
 * addNote, which appends a node and returns the object made for it. fromMidiFile builds on that
 * and keeps a copy of the first list. readTrack is another way in, for an event sequence whose
 * note-offs are already paired.
 */
#include "chords/MidiList.h"

#include "chords/MidiFileReader.h"

#include "core/FileAccess.h"
#include "core/Identifiers.h"

namespace brc
{
namespace
{
std::uint8_t clampedByte (const juce::var& value)
{
    // Clamped while still an int: 300 becomes 127, where narrowing first would wrap it to 44.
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
    // Done in this constructor because virtual calls made while the base is being built would not
    // reach MidiList's overrides, such as createNewObject.
    rebuildObjects();
}

MidiList::~MidiList()
{
    // Must happen here: once the base destructor runs, deleteObject no longer resolves to this
    // class.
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
    // Allocated with plain new to match the delete in deleteObject.
    return new MidiNote (child);
}

void MidiList::deleteObject (MidiNote* object)
{
    delete object;
}

MidiNote* MidiList::addNote (int noteNumber, double startBeat, double lengthBeats, int velocity)
{
    // The node gets its properties before it is appended, because MidiNote reads them once in its
    // constructor; values set afterwards would not reach the object.
    juce::ValueTree note (ids::MIDI_NOTE);
    note.setProperty (ids::note_number, noteNumber, nullptr);
    note.setProperty (ids::note_start_beat, startBeat, nullptr);
    // A NaN length fails the comparison and is stored as 0 as well.
    note.setProperty (ids::note_length_in_beats, lengthBeats > 0.0 ? lengthBeats : 0.0, nullptr);
    note.setProperty (ids::note_velocity, velocity, nullptr);
    parent.appendChild (note, nullptr);
    // Relies on the append above having already made the object and put it last.
    return objects.getLast();
}
void MidiList::readTrack (const juce::MidiMessageSequence& events)
{
    for (int i = 0; i < events.getNumEvents(); ++i)
    {
        const auto* holder = events.getEventPointer (i);
        const auto& message = holder->message;

        // Handled before the channel test, since a meta event has channel 0 and would be dropped
        // there.
        if (message.isTrackNameEvent())
        {
            name = FileAccess::validText (message.getTextFromTextMetaEvent());
            continue;
        }

        if (message.getChannel() != channel)
            continue;

        // Any event of the channel sets this, not just notes, and a later track-name event
        // replaces it again.
        if (channel == 10)
            name = "Drums";

        if (message.isNoteOn())
        {
            const double start = message.getTimeStamp();
            // A note-on without a matched note-off gets its own start as its end, so its length is
            // 0.
            const double end = holder->noteOffObject != nullptr ? holder->noteOffObject->message.getTimeStamp() : start;
            addNote (message.getNoteNumber(), start, end - start, message.getVelocity());
        }
    }

    if (name.isEmpty())
        name = "channel " + juce::String (channel);
}

std::unique_ptr<MidiList> MidiList::fromMidiFile (const juce::File& file, std::optional<double>& tempo, juce::String* error)
{
    juce::OwnedArray<MidiList> lists;
    juce::Array<double> positions, tempi;
    juce::Array<int> numerators, denominators;

    // A readable file without notes gives null too, but then error is left unset.
    if (!readMidiFile (file, lists, positions, tempi, numerators, denominators, error) || lists.isEmpty())
        return nullptr;

    // Judges the first change alone; a later tempo inside the range is not considered.
    if (!tempi.isEmpty() && tempi.getFirst() >= 30.0 && tempi.getFirst() <= 300.0)
        tempo = tempi.getFirst();

    // The array deletes its lists on return, so the result is built over a deep copy of the first
    // list's node. Name and channel are plain members outside the tree and have to be copied by
    // hand.
    auto first = std::make_unique<MidiList> (lists.getFirst()->parent.createCopy());
    first->name = lists.getFirst()->name;
    first->channel = lists.getFirst()->channel;
    return first;
}

bool readMidiFile (const juce::File& file, juce::OwnedArray<MidiList>& lists, juce::Array<double>& positions,
                   juce::Array<double>& tempi, juce::Array<int>& numerators, juce::Array<int>& denominators, juce::String* error)
{
    auto fail = [error] (const juce::String& why)
    {
        if (error != nullptr)
            *error = why;

        return false;
    };

    // A dropped file is outside content, read by the one reader detection shares (regular files
    // only, without waiting; in time linear in its events).
    MidiFileReader::Contents contents;

    if (! MidiFileReader::read (file, contents, error))
        return false;

    // The palette import runs on the message thread: a file of a whole concert's notes is
    // refused before any list is built from it.
    if (contents.noteOns > MidiList::maxNotesRead)
        return fail ("The MIDI file holds " + juce::String (contents.noteOns) + " notes, more than the "
                     + juce::String (MidiList::maxNotesRead) + " chords are read from.");

    // Cleared after both refusals above, so a failed read leaves the caller's arrays as they were.
    // The lists array is not cleared; new lists are added behind what it holds.
    positions.clearQuick();
    tempi.clearQuick();
    numerators.clearQuick();
    denominators.clearQuick();

    for (const auto& c : contents.changes)
    {
        positions.add (c.position);
        // At 0.5 seconds per quarter note, 4/4 gives 240 / (4 * 0.5) = 120 and 6/8 gives 240 / (8
        // * 0.5) = 60. A divisor part of 0 or less falls back to 120.
        tempi.add (c.secondsPerQuarter > 0.0 && c.denominator > 0 ? 240.0 / (c.denominator * c.secondsPerQuarter) : 120.0);
        numerators.add (c.numerator);
        denominators.add (c.denominator);
    }

    for (const auto& channel : contents.channels)
    {
        auto list = std::make_unique<MidiList>();
        list->channel = channel.channel;
        list->name = channel.name;

        for (const auto& n : channel.notes)
            list->addNote (n.noteNumber, n.startBeat, n.lengthBeats, n.velocity);

        // Ownership passes to the caller's array, which deletes the list later.
        lists.add (list.release());
    }

    return true;
}
} // namespace brc
