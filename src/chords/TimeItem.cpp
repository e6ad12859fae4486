/*
 * Wraps the TIME_ITEM children of a TIME_LIST node in reference-counted objects, whose onset is
 * bound to the node's property.
 */
#include "chords/TimeItem.h"

#include "core/Identifiers.h"

namespace brc
{
TimeItem::TimeItem (const juce::ValueTree& timeNode)
    : state (timeNode)
{
    timeInBeats.referTo (state, ids::ti_time_in_beats, nullptr, 0.0);
}

bool TimeItem::isSuitableType (const juce::ValueTree& tree) const
{
    return tree.hasType (ids::TIME_ITEM);
}

//==============================================================================
TimeList::TimeList (const juce::ValueTree& timeListNode)
    : ObjectList<TimeItem> (timeListNode)
{
    // Called here, not in the base constructor, where virtual calls would not yet reach this
    // class's overrides.
    rebuildObjects();
}

TimeList::~TimeList()
{
    freeObjects();
}

juce::Identifier TimeList::getListTypeId() const
{
    return ids::TIME_LIST;
}

bool TimeList::isSuitableType (const juce::ValueTree& child)
{
    return child.hasType (ids::TIME_ITEM);
}

TimeItem* TimeList::createNewObject (const juce::ValueTree& child)
{
    auto* item = new TimeItem (child);
    // This reference is the list's own; deleteObject gives it back.
    item->incReferenceCount();
    return item;
}

void TimeList::deleteObject (TimeItem* object)
{
    object->release();
}
} // namespace brc
