/*
 * Supplies the object list with groove objects and tells listeners about changes to the set. The
 * list callbacks create and release the objects, and the change callbacks hand their message id to
 * post, which adds the object's uuid when there is one. Lookup by identity is a plain search in
 * list order.
 */
#include "chords/ChordGroovesList.h"

#include "core/Identifiers.h"

namespace brc
{
ChordGroovesList::ChordGroovesList (const juce::ValueTree& groovesNode, juce::UndoManager* undoManagerToUse)
    : ObjectList<ChordGroovesItem> (groovesNode), undoManager (undoManagerToUse)
{
    rebuildObjects();
}

ChordGroovesList::~ChordGroovesList()
{
    // Has to happen in this destructor: once the base destructor runs, virtual calls no longer
    // reach this class's deleteObject.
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
    // The list's own reference; release() in deleteObject gives it back.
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

    // Order and rebuild messages concern the whole list and carry no objectID.
    if (object != nullptr)
        message->tree.setProperty (ids::objectID, object->getUuidString(), nullptr);

    sendMessage (message, MessageBroadcaster::sendPosted);
}
} // namespace brc
