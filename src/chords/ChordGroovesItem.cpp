/*
 * Binds one groove node to its time list and its identity, filling in whichever of the two the
 * node lacks.
 */
#include "chords/ChordGroovesItem.h"

#include "chords/ChordTrees.h"
#include "core/Identifiers.h"

namespace brc
{
namespace
{
juce::ValueTree timeListOf (juce::ValueTree groove)
{
    // The parameter is a handle to the same node, so the child is added to the groove itself.
    return getOrCreateChild (groove, ids::TIME_LIST);
}
} // namespace

ChordGroovesItem::ChordGroovesItem (const juce::ValueTree& node, juce::UndoManager* undoManager)
    : state (node), times (timeListOf (node))
{
    grooveId.referTo (state, ids::cgi_uuid, undoManager, juce::String());

    if (grooveId.get().isEmpty())
        state.setProperty (ids::cgi_uuid, juce::Uuid().toString(), nullptr);
}

bool ChordGroovesItem::isSuitableType (const juce::ValueTree& tree) const
{
    return tree.hasType (ids::CHORD_GROOVES_ITEM);
}
} // namespace brc
