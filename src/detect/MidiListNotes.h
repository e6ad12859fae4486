// Between the chord model's MIDI lists and the plain note records the detection stages use.

#pragma once

#include "chords/MidiList.h"
#include "detect/DetectionTypes.h"

#include <memory>

namespace brc
{
/** Thread: the one that owns the list (see MidiList). Allocates. */
struct MidiListNotes
{
    /** The list's notes in array order. */
    static DetectionNotes notesOf (const MidiList& list);

    /** A new list with one note per record, in order (addNote rules: lengths of 0 or less are
        stored as 0). */
    static std::unique_ptr<MidiList> makeList (const DetectionNotes& notes);
};
} // namespace brc
