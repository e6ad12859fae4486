#pragma once

#include "core/Message.h"
#include "core/ObjectList.h"
#include "library/Sample.h"

namespace brc
{
/**
    One sample group of an instrument: a "GROUP" element and one brc::Sample per "SAMPLE" child,
    in child order. The sample list follows the tree and posts "SampleAdded", "SampleRemoved"
    (objectID: the sample's object uuid) and "SamplesRebuilt" to its posted listeners.

    Threads: the tree and the list on the message thread; getSampleArray on any thread while the
    tree is not being changed (the mapping loader copies it).
*/
class Group : public Object,
              public juce::ActionBroadcaster
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Group>;

    class SampleList : public ObjectList<Sample>,
                       public MessageBroadcaster
    {
    public:
        SampleList (const juce::ValueTree& groupTree, juce::UndoManager* undoManager);
        ~SampleList() override;

        using MessageBroadcaster::addListener;
        using MessageBroadcaster::removeListener;

        juce::Identifier getListTypeId() const override { return "SIMPLER"; }
        bool isSuitableType (const juce::ValueTree& child) override { return child.hasType ("SAMPLE"); }
        Sample* createNewObject (const juce::ValueTree& child) override;
        void deleteObject (Sample* object) override { object->release(); }
        void newObjectAdded (Sample* object) override;
        void objectRemoved (Sample* object) override;
        void objectOrderChanged() override {}
        void listRebuilt() override;

        /** Re-bound to another tree: rebuilt, and the rebuild announced (nobody else announces it). */
        void valueTreeRedirected (juce::ValueTree&) override;

    private:
        juce::UndoManager* undoManager;
    };

    Group (juce::ValueTree groupTree, juce::UndoManager* undoManager);
    ~Group() override;

    bool isSuitableType (const juce::ValueTree& tree) const override { return tree.hasType ("GROUP"); }
    void release() override { releaseReference(); }

    /** The samples in list order, one reference each. */
    juce::ReferenceCountedArray<Sample> getSampleArray() const;

    SampleList& getSampleList() noexcept { return *samples; }
    int getSequencePosition() const noexcept { return sequencePosition; }

    /** The "GROUP" element. */
    juce::ValueTree state;

private:
    std::unique_ptr<SampleList> samples;
    int sequencePosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Group)
};

/**
    The groups of one instrument: one brc::Group per "GROUP" child of the instrument's "GROUPS"
    element (created, through the undo manager, when the instrument has none). Every message of
    the group list ("GroupAdded", "GroupRemoved", "GroupsRebuilt", delivered on the message
    thread) becomes the action string "Groups Updated".
*/
class Groups : public juce::ReferenceCountedObject,
               public MessageListener,
               public juce::ActionBroadcaster
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Groups>;

    class GroupList : public ObjectList<Group>,
                      public MessageBroadcaster
    {
    public:
        GroupList (const juce::ValueTree& groupsTree, juce::UndoManager* undoManager);
        ~GroupList() override;

        using MessageBroadcaster::addListener;
        using MessageBroadcaster::removeListener;

        juce::Identifier getListTypeId() const override { return "GROUPS"; }
        bool isSuitableType (const juce::ValueTree& child) override { return child.hasType ("GROUP"); }
        Group* createNewObject (const juce::ValueTree& child) override;
        void deleteObject (Group* object) override { object->release(); }
        void newObjectAdded (Group* object) override;
        void objectRemoved (Group* object) override;
        void objectOrderChanged() override {}
        void listRebuilt() override;

        /** Re-bound to another tree: rebuilt, and the rebuild announced (nobody else announces it). */
        void valueTreeRedirected (juce::ValueTree&) override;

    private:
        juce::UndoManager* undoManager;
    };

    Groups (juce::ValueTree instrumentTree, juce::UndoManager* undoManager);
    ~Groups() override;

    void messageReceived (const Message& message) override;

    /** The groups in list order, one reference each. */
    juce::ReferenceCountedArray<Group> getGroupArray() const;

    GroupList& getGroupList() noexcept { return *list; }

private:
    juce::ValueTree instrumentTree;
    std::unique_ptr<GroupList> list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Groups)
};
} // namespace brc
