#include "chords/ChordGroovesList.h"

#include "core/Identifiers.h"

#include <algorithm>

namespace brc
{
ChordGroovesList::ChordGroovesList (const juce::ValueTree& groovesNode, juce::UndoManager* undoManagerToUse)
    : ObjectList<ChordGroovesItem> (groovesNode), undoManager (undoManagerToUse)
{
    rebuildObjects();
}

ChordGroovesList::~ChordGroovesList()
{
    freeObjects();
}

juce::Identifier ChordGroovesList::getListTypeId() const
{
    return ids::CHORD_GROOVES_LIST;
}

bool ChordGroovesList::isSuitableType (const juce::ValueTree& child)
{
    return child.hasType (ids::CHORD_GROOVES_ITEM);
}

ChordGroovesItem* ChordGroovesList::createNewObject (const juce::ValueTree& child)
{
    auto* groove = new ChordGroovesItem (child, undoManager);
    groove->incReferenceCount();
    return groove;
}

void ChordGroovesList::deleteObject (ChordGroovesItem* object)
{
    object->release();
}

void ChordGroovesList::newObjectAdded (ChordGroovesItem* object)
{
    post (messageIds::ChordGroovesItemAdded, object);
}

void ChordGroovesList::objectRemoved (ChordGroovesItem* object)
{
    post (messageIds::ChordGroovesItemRemoved, object);
}

void ChordGroovesList::objectOrderChanged()
{
    post (messageIds::ChordGroovesListOrderChanged, nullptr);
}

void ChordGroovesList::listRebuilt()
{
    post (messageIds::ChordGroovesListRebuilt, nullptr);
}

ChordGroovesItem* ChordGroovesList::addGrooveFromTimes (const juce::Array<double>& times)
{
    if (std::none_of (times.begin(), times.end(), [] (double t) { return t > 0.0; }))
        return nullptr;

    parent.appendChild (juce::ValueTree (ids::CHORD_GROOVES_ITEM), undoManager);
    auto* groove = objects.getLast();

    if (groove == nullptr)
        return nullptr;

    for (const double time : times)
        groove->times.parent.appendChild (makeTree (ids::TIME_ITEM, ids::ti_time_in_beats, time), undoManager);

    return groove;
}

std::vector<GrooveTimes> ChordGroovesList::collectGrooves() const
{
    std::vector<GrooveTimes> grooves;

    for (auto* groove : objects)
    {
        GrooveTimes entry { groove->grooveId.get().toStdString(), {} };

        for (auto* time : groove->times.getObjects())
            entry.times.push_back (static_cast<float> (time->timeInBeats.get()));

        grooves.push_back (std::move (entry));
    }

    return grooves;
}

ChordGroovesItem* ChordGroovesList::findGroove (const juce::String& grooveUuid) const
{
    for (auto* groove : objects)
        if (groove->grooveId.get() == grooveUuid)
            return groove;

    return nullptr;
}

void ChordGroovesList::post (const juce::String& messageId, ChordGroovesItem* object)
{
    auto* message = makeMessage (messageId);

    if (object != nullptr)
        message->tree.setProperty (ids::objectID, object->getUuidString(), nullptr);

    sendMessage (message, MessageBroadcaster::sendPosted);
}
} // namespace brc
