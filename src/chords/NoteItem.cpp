/*
 * Binds a note object's fields to the properties of its tree node, and lets a list own such
 * objects through a reference count.
 */
#include "chords/NoteItem.h"

#include "core/Identifiers.h"

namespace brc
{
NoteItem::NoteItem (const juce::ValueTree& noteNode)
    : state (noteNode)
{
    midi.referTo (state, ids::midi, nullptr, 0);
    velocity.referTo (state, ids::velocity, nullptr, 0);
    startTimeInBeats.referTo (state, ids::start_time_in_beats, nullptr, 0.0);
    durationInBeats.referTo (state, ids::duration_in_beats, nullptr, 0.25);
    isRoot.referTo (state, ids::is_root, nullptr, false);
}

bool NoteItem::isSuitableType (const juce::ValueTree& tree) const
{
    return tree.hasType (ids::NOTE);
}

//==============================================================================
NoteList::NoteList (const juce::ValueTree& noteListNode)
    : ObjectList<NoteItem> (noteListNode)
{
    // Called from this constructor because virtual calls made while the base constructor runs
    // would not reach the overrides below.
    rebuildObjects();
}

NoteList::~NoteList()
{
    freeObjects();
}

juce::Identifier NoteList::getListTypeId() const
{
    return ids::NOTE_LIST;
}

bool NoteList::isSuitableType (const juce::ValueTree& child)
{
    return child.hasType (ids::NOTE);
}

NoteItem* NoteList::createNewObject (const juce::ValueTree& child)
{
    auto* note = new NoteItem (child);
    // The list's own reference; deleteObject gives it back, so the two must stay paired.
    note->incReferenceCount();
    return note;
}

void NoteList::deleteObject (NoteItem* object)
{
    object->release();
}
} // namespace brc
