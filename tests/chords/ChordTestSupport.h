#pragma once

#include "chords/Chord.h"
#include "core/Identifiers.h"
#include "core/Message.h"

#include <juce_data_structures/juce_data_structures.h>

#include <initializer_list>

namespace orvelle::test
{
/** Collects the ids of the messages a broadcaster posts (registered asynchronously). */
class MessageRecorder : public brc::MessageListener
{
public:
    void messageReceived (const brc::Message& message) override { ids.add (message.getMessageID()); }

    int count (const juce::String& id) const
    {
        int n = 0;

        for (const auto& each : ids)
            n += each == id ? 1 : 0;

        return n;
    }

    juce::StringArray ids;
};

/** Every file and folder below the folder with its size and modification time, sorted: equal
    before and after means nothing there was written. */
inline juce::StringArray listTree (const juce::File& folder)
{
    juce::StringArray lines;

    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        lines.add (f.getRelativePathFrom (folder) + " " + juce::String (f.getSize()) + " "
                   + juce::String (f.getLastModificationTime().toMilliseconds()));

    lines.sort (false);
    return lines;
}

/** A "NOTE" node as palette files hold it. */
inline juce::ValueTree noteNode (int midi, int velocity = 100, double start = 0.0, double length = 0.25,
                                 bool isRoot = false)
{
    return brc::makeTree (brc::ids::NOTE, brc::ids::midi, midi, brc::ids::start_time_in_beats, start,
                          brc::ids::velocity, velocity, brc::ids::duration_in_beats, length, brc::ids::is_root,
                          isRoot);
}

/** A "CHORD_ITEM" node as an older palette file holds it: a name and a note list only. */
inline juce::ValueTree oldChordNode (const juce::String& name, std::initializer_list<int> midi)
{
    auto chord = brc::makeTree (brc::ids::CHORD_ITEM, brc::ids::chord_name, name, brc::ids::tempo, 120.0);
    juce::ValueTree notes (brc::ids::NOTE_LIST);

    for (const int m : midi)
        notes.appendChild (brc::makeTree (brc::ids::NOTE, brc::ids::midi, m, brc::ids::velocity, 100), nullptr);

    chord.appendChild (notes, nullptr);
    return chord;
}

/** The notes as the writers take them. */
inline juce::Array<brc::ChordNote> chordNotes (std::initializer_list<brc::ChordNote> notes)
{
    juce::Array<brc::ChordNote> array;

    for (const auto& note : notes)
        array.add (note);

    return array;
}

/** The "midi" values of a note list's children. */
inline juce::Array<int> midiOf (const juce::ValueTree& noteList)
{
    juce::Array<int> notes;

    for (const auto& note : noteList)
        notes.add (note[brc::ids::midi]);

    return notes;
}

/** The "is_root" flags of a note list's children. */
inline juce::Array<bool> rootsOf (const juce::ValueTree& noteList)
{
    juce::Array<bool> roots;

    for (const auto& note : noteList)
        roots.add (static_cast<bool> (note[brc::ids::is_root]));

    return roots;
}
} // namespace orvelle::test
