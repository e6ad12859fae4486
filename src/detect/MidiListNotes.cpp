/*
 * Copies notes between a MidiList and plain DetectionNote records field by field, so later changes
 * to one side do not reach the other.
 */
#include "detect/MidiListNotes.h"

namespace brc
{
DetectionNotes MidiListNotes::notesOf (const MidiList& list)
{
    DetectionNotes notes;
    notes.reserve (static_cast<size_t> (list.size()));
    for (const auto* n : list.getObjects())
    {
        DetectionNote d;
        d.noteNumber = n->noteNumber;
        d.startBeat = n->startBeat;
        d.lengthInBeats = n->lengthBeats;
        d.velocity = n->velocity;
        d.muted = n->muted;
        notes.push_back (d);
    }
    return notes;
}

std::unique_ptr<MidiList> MidiListNotes::makeList (const DetectionNotes& notes)
{
    auto list = std::make_unique<MidiList>();
    // addNote is given no muted flag here, so a mark that notesOf copied into a record is not
    // passed on.
    for (const auto& n : notes)
        list->addNote (n.noteNumber, n.startBeat, n.lengthInBeats, n.velocity);
    return list;
}
} // namespace brc
