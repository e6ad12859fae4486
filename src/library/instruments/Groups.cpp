/*
 * Keeps Group and Sample objects in step with an instrument's value tree and reports changes as
 * messages. Groups owns a list bound to the "GROUPS" element, and each Group in it owns a list
 * bound to its own element. Both lists hold raw pointers with one counted reference per object,
 * taken on creation and given back in deleteObject. Groups listens to the group list alone, so
 * changes to samples are heard only by listeners of the sample list concerned.
 */
#include "library/instruments/Groups.h"

#include "core/Identifiers.h"

namespace brc
{
namespace
{
// The message carries the object's uuid and not a pointer, since it is delivered later, when a
// removed object may be gone. Rebuild messages have no objectID.
void post (MessageBroadcaster& to, const char* id, const juce::String& objectId = {})
{
    auto tree = makeTree ("MESSAGE", ids::messageID, juce::String (id));

    if (objectId.isNotEmpty())
        tree.setProperty (ids::objectID, objectId, nullptr);

    to.sendMessage (new Message (tree), MessageBroadcaster::sendPosted);
}
} // namespace

Group::SampleList::SampleList (const juce::ValueTree& groupTree, juce::UndoManager* undo)
    : ObjectList<Sample> (groupTree),
      undoManager (undo)
{
    // Done here and not in the base constructor, where this class's overrides and undoManager
    // would not exist yet.
    rebuildObjects();
}

Group::SampleList::~SampleList()
{
    // Has to run while deleteObject still resolves to this class; in the base destructor it would
    // be too late.
    freeObjects();
}

Sample* Group::SampleList::createNewObject (const juce::ValueTree& child)
{
    auto* sample = new Sample (child, undoManager);
    // A new object starts with a count of zero. This is the list's own reference, and deleteObject
    // releases it.
    sample->incReferenceCount();
    return sample;
}

void Group::SampleList::newObjectAdded (Sample* object) { post (*this, "SampleAdded", object->getUuidString()); }
void Group::SampleList::objectRemoved (Sample* object) { post (*this, "SampleRemoved", object->getUuidString()); }
void Group::SampleList::listRebuilt() { post (*this, "SamplesRebuilt"); }

void Group::SampleList::valueTreeRedirected (juce::ValueTree&)
{
    // Rebuilt before the announcement, so that listeners find the objects of the new tree.
    rebuildObjects();
    listRebuilt();
}

// "seqPosition" is read once, 0 when absent; later changes to the property do not reach
// sequencePosition.
Group::Group (juce::ValueTree groupTree, juce::UndoManager* undoManager)
    : state (groupTree),
      samples (std::make_unique<SampleList> (groupTree, undoManager)),
      sequencePosition ((int) groupTree.getProperty ("seqPosition", 0))
{
}

Group::~Group() = default;

// The array holds its own references, so a sample removed from the list lives on as long as the
// caller keeps the array.
juce::ReferenceCountedArray<Sample> Group::getSampleArray() const
{
    juce::ReferenceCountedArray<Sample> result;

    for (auto* s : samples->getObjects())
        result.add (s);

    return result;
}

//==============================================================================
Groups::GroupList::GroupList (const juce::ValueTree& groupsTree, juce::UndoManager* undo)
    : ObjectList<Group> (groupsTree),
      undoManager (undo)
{
    rebuildObjects();
}

Groups::GroupList::~GroupList()
{
    freeObjects();
}

Group* Groups::GroupList::createNewObject (const juce::ValueTree& child)
{
    // The undo manager is handed down, so the group's samples are created with the same one.
    auto* group = new Group (child, undoManager);
    group->incReferenceCount();
    return group;
}

void Groups::GroupList::newObjectAdded (Group* object) { post (*this, "GroupAdded", object->getUuidString()); }
void Groups::GroupList::objectRemoved (Group* object) { post (*this, "GroupRemoved", object->getUuidString()); }
void Groups::GroupList::listRebuilt() { post (*this, "GroupsRebuilt"); }

void Groups::GroupList::valueTreeRedirected (juce::ValueTree&)
{
    rebuildObjects();
    listRebuilt();
}

Groups::Groups (juce::ValueTree tree, juce::UndoManager* undoManager)
    : instrumentTree (tree)
{
    auto groupsTree = instrumentTree.getChildWithName ("GROUPS");

    if (! groupsTree.isValid())
    {
        groupsTree = juce::ValueTree ("GROUPS");
        // The list must be bound to an element inside the instrument, or groups added to it would
        // not be part of the instrument's tree. ValueTree is a shared handle, so the caller's tree
        // gains the element too.
        instrumentTree.appendChild (groupsTree, undoManager);
    }

    list = std::make_unique<GroupList> (groupsTree, undoManager);
    list->addListener (this, true);
}

Groups::~Groups()
{
    // Unregistered first, while the list still exists.
    list->removeListener (this);
    list.reset();
}

void Groups::messageReceived (const Message&)
{
    // The message's content is dropped: listeners learn that something changed and have to read
    // the groups again.
    sendActionMessage ("Groups Updated");
}

juce::ReferenceCountedArray<Group> Groups::getGroupArray() const
{
    juce::ReferenceCountedArray<Group> result;

    for (auto* g : list->getObjects())
        result.add (g);

    return result;
}
} // namespace brc
