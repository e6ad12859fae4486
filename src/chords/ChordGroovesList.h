#pragma once

#include "chords/ChordGroovesItem.h"
#include "core/Message.h"

namespace brc
{
/**
    The grooves of the chord manager's "CHORD_GROOVES_LIST" node. Posts "ChordGroovesItemAdded",
    "ChordGroovesItemRemoved" (both with "objectID", the groove object's uuid text),
    "ChordGroovesListOrderChanged" and "ChordGroovesListRebuilt". Message thread.
*/
class ChordGroovesList : public ObjectList<ChordGroovesItem>,
                         public MessageBroadcaster
{
public:
    /** The undo manager is the one grooves bind their identity with (the engine's). */
    ChordGroovesList (const juce::ValueTree& groovesNode, juce::UndoManager* undoManager);
    ~ChordGroovesList() override;

    juce::Identifier getListTypeId() const override;
    bool isSuitableType (const juce::ValueTree& child) override;
    ChordGroovesItem* createNewObject (const juce::ValueTree& child) override;
    void deleteObject (ChordGroovesItem* object) override;
    void newObjectAdded (ChordGroovesItem* object) override;
    void objectRemoved (ChordGroovesItem* object) override;
    void objectOrderChanged() override;
    void listRebuilt() override;

    /** The groove whose "cgi_uuid" is that text, or null. */
    ChordGroovesItem* findGroove (const juce::String& grooveUuid) const;

    using MessageBroadcaster::addListener;
    using MessageBroadcaster::removeListener;

private:
    void post (const juce::String& messageId, ChordGroovesItem* object);

    juce::UndoManager* undoManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordGroovesList)
};
} // namespace brc
