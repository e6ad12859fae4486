/*
 * Checks that an object list keeps one object per accepted child of a juce::ValueTree, in child
 * order, and reports changes at the right moment. TestList leaves two traces: hook calls, recorded
 * at once in calls, and posted messages, which RecordingListener collects once the timers run. So
 * a test changes the tree, checks objects and hooks straight away, and calls deliver() before it
 * looks at messages. Static alive counters show when the list gives an object up. OwnedNote and
 * OwningList repeat the lifetime checks for a list that deletes its objects itself.
 */
#include "core/ObjectList.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
const juce::Identifier itemType ("TEST_ITEM");
const juce::Identifier listType ("TEST_LIST");
const juce::Identifier otherType ("OTHER_ITEM");
const juce::Identifier rejectProperty ("reject");
const juce::Identifier tagProperty ("tag");

/** A model item that counts the live instances, so tests can see when the list gives one up. */
class TestItem : public brc::Object
{
public:
    explicit TestItem (const juce::ValueTree& tree) :
        state (tree) { ++alive; }
    ~TestItem() override { --alive; }

    bool isSuitableType (const juce::ValueTree& tree) const override { return tree.hasType (itemType); }
    // Gives back the reference that TestList::createNewObject() took, so the item dies here unless
    // someone else still holds one.
    void release() override { releaseReference(); }

    // Read from the tree on each call, not cached; a child without the property reads as 0.
    int tag() const { return state[tagProperty]; }

    juce::ValueTree state;
    static inline int alive = 0;
};

struct HookCall
{
    juce::String hook;
    juce::String uuid;
    // Whether the list still contained the object while the hook ran. An OrderChanged entry
    // concerns no single object and has a fixed false here.
    bool inListAtCall = false;
    // Counted inside the hook. Compared with the count after the tree change, it shows whether the
    // object outlived its own announcement.
    int aliveAtCall = 0;
};

/**
    A list class as the model's lists are written: it accepts TEST_ITEM children, refuses those
    marked "reject", and announces through its broadcaster. withOrderMessage false stands for the
    lists that have no order announcement.
*/
class TestList : public brc::ObjectList<TestItem>, public brc::MessageBroadcaster
{
public:
    using brc::MessageBroadcaster::addListener;
    using brc::MessageBroadcaster::removeListener;

    TestList (const juce::ValueTree& tree, bool withOrderMessage) :
        ObjectList (tree), announcesOrder (withOrderMessage)
    {
        // The rebuild calls createNewObject(), an override of this class, so it has to run here:
        // during the base constructor the override is not yet in place.
        rebuildObjects();
    }

    // Freeing goes through deleteObject(), which writes to releaseLog. By the time the base
    // destructor runs, both the override and the vectors of this class are gone.
    ~TestList() override { freeObjects(); }

    juce::Identifier getListTypeId() const override { return listType; }
    bool isSuitableType (const juce::ValueTree& child) override { return child.hasType (itemType); }

    TestItem* createNewObject (const juce::ValueTree& child) override
    {
        // The type check has already accepted this child, so null is the second way to refuse one:
        // the child stays in the tree without an object. A missing property counts as false.
        if (child[rejectProperty])
            return nullptr;

        auto* item = new TestItem (child);
        // The list's own reference. With a count of 0, the first temporary
        // ReferenceCountedObjectPtr to let go of the item would delete it while the list still
        // pointed to it.
        item->incReferenceCount();
        return item;
    }

    void deleteObject (TestItem* item) override
    {
        // The tag is read first, because release() may destroy the item.
        releaseLog->push_back (item->tag());
        item->release();
    }

    void newObjectAdded (TestItem* item) override { announce ("ItemAdded", item); }
    void objectRemoved (TestItem* item) override { announce ("ItemRemoved", item); }

    void objectOrderChanged() override
    {
        // Recorded before the flag is looked at, so the hook leaves a trace even in a list that
        // posts nothing.
        calls.push_back ({"OrderChanged", {}, false, TestItem::alive});

        if (announcesOrder)
            postMessage (brc::makeMessage ("ItemOrderChanged"));
    }

    void listRebuilt() override { postMessage (brc::makeMessage ("ItemsRebuilt")); }

    std::vector<HookCall> calls;
    std::vector<int> released;
    // Where deleteObject() writes. A test that needs the order of releases during destruction
    // points this to a vector that outlives the list.
    std::vector<int>* releaseLog = &released;

private:
    void announce (const juce::String& id, TestItem* item)
    {
        bool inList = false;

        // Compares pointers, so the entry tells about this very object and not about another with
        // the same tag.
        for (auto* o : objects)
            inList = inList || o == item;

        // The message names the object by uuid and not by pointer, since it is delivered later and
        // a removed object may be gone by then.
        calls.push_back ({id, item->getUuidString(), inList, TestItem::alive});
        postMessage (new brc::Message (brc::makeTree (brc::ids::MESSAGE, brc::ids::messageID, id,
                                                      brc::ids::objectID, item->getUuidString())));
    }

    bool announcesOrder;
};

struct ReceivedMessage
{
    juce::String id, objectId;
    bool objectFoundInList;
};

class RecordingListener final : public brc::MessageListener
{
public:
    explicit RecordingListener (TestList& l) :
        list (l) { list.addListener (this, true); }
    // Uses the list, so a listener must be destroyed before its list; TearDown() keeps that order.
    ~RecordingListener() { list.removeListener (this); }

    void messageReceived (const brc::Message& message) override
    {
        const auto objectId = message.tree[brc::ids::objectID].toString();
        // The search runs at delivery, not at posting, so found describes the list as a listener
        // meets it: true after an addition, false after a removal.
        bool found = false;

        for (auto* o : list.getObjects())
            found = found || o->getUuidString() == objectId;

        received.push_back ({message.getMessageID(), objectId, found});
    }

    TestList& list;
    std::vector<ReceivedMessage> received;
};

juce::ValueTree makeItem (int tag, bool reject = false)
{
    juce::ValueTree item (itemType);
    item.setProperty (tagProperty, tag, nullptr);

    if (reject)
        item.setProperty (rejectProperty, true, nullptr);

    return item;
}

/** The tags of the accepted children, in tree order: what the list must mirror. */
std::vector<int> acceptedTags (const juce::ValueTree& tree)
{
    std::vector<int> tags;

    // Applies the same two conditions as TestList, the type and the reject mark, but reads only
    // the tree, so it gives an expected result independent of the list's own bookkeeping.
    for (const auto& child : tree)
        if (child.hasType (itemType) && !child[rejectProperty])
            tags.push_back (child[tagProperty]);

    return tags;
}

std::vector<int> listTags (const TestList& list)
{
    std::vector<int> tags;

    for (auto* o : list.getObjects())
        tags.push_back (o->tag());

    return tags;
}

class CapturingLogger : public juce::Logger
{
public:
    // Replaces the process-wide logger for the lifetime of this object. The destructor puts the
    // previous one back, so later log lines don't go to a dead logger.
    CapturingLogger() :
        previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::StringArray lines;

private:
    juce::Logger* previous;
};

//==============================================================================
class ObjectListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        tree = juce::ValueTree (listType);
        tree.appendChild (makeItem (1), nullptr);
        // A foreign child in the middle makes child and object indices differ: item 2 is child 2
        // but object 1.
        tree.appendChild (juce::ValueTree (otherType), nullptr);
        tree.appendChild (makeItem (2), nullptr);
        tree.appendChild (makeItem (3), nullptr);

        list = std::make_unique<TestList> (tree, true);
        listener = std::make_unique<RecordingListener> (*list);
    }

    void TearDown() override
    {
        // The listener goes first because its destructor unregisters from the list.
        listener.reset();
        list.reset();
        // The counter is shared by all tests in this program, so an item left over here would also
        // upset the counts of the next test.
        EXPECT_EQ (TestItem::alive, 0);
    }

    std::vector<ReceivedMessage> deliver()
    {
        orvelle::test::runTimersFor (20);
        // Leaves received empty, so each call returns just the messages since the previous one.
        return std::exchange (listener->received, {});
    }

    juce::ValueTree tree;
    std::unique_ptr<TestList> list;
    std::unique_ptr<RecordingListener> listener;
};

TEST_F (ObjectListTest, ANewListMirrorsTheSuitableChildrenSilently)
{
    EXPECT_EQ (listTags (*list), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE (list->calls.empty());
    EXPECT_TRUE (deliver().empty());
}

TEST_F (ObjectListTest, AdditionsInTheMiddleAndAtTheEndKeepChildOrder)
{
    // One object lies before child index 1, so the new item becomes object 1.
    tree.addChild (makeItem (10), 1, nullptr); // between 1 and the other-type child
    EXPECT_EQ (listTags (*list), acceptedTags (tree));

    tree.appendChild (makeItem (11), nullptr);
    EXPECT_EQ (listTags (*list), (std::vector<int>{1, 10, 2, 3, 11}));

    ASSERT_EQ (list->calls.size(), 2u);
    EXPECT_EQ (list->calls[0].hook, "ItemAdded");
    EXPECT_TRUE (list->calls[0].inListAtCall);

    // Delivered later on the message thread: the object is in the list by then.
    const auto messages = deliver();
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_EQ (messages[0].id, "ItemAdded");
    EXPECT_EQ (messages[0].objectId, list->getObject (1)->getUuidString());
    EXPECT_TRUE (messages[0].objectFoundInList);
    // With the tags 1, 10, 2, 3, 11 in the list, object 4 is the appended item 11.
    EXPECT_EQ (messages[1].objectId, list->getObject (4)->getUuidString());
}

TEST_F (ObjectListTest, RandomInsertionsAmongForeignAndRejectedChildrenStayInOrder)
{
    // The insertion point is found by bisection over child indices, which only works while the
    // objects stay in child order even with gaps of children that have no object.
    std::mt19937 random (99);

    for (int tag = 100; tag < 160; ++tag)
    {
        // The upper bound is inclusive, so an index equal to the child count, an append, also
        // occurs.
        const int index = std::uniform_int_distribution<int> (0, tree.getNumChildren()) (random);
        // 0 gives a foreign child, 1 a rejected item, 2 and 3 an accepted one, so about half of
        // the insertions leave a gap in the object indices.
        const int what = std::uniform_int_distribution<int> (0, 3) (random);

        if (what == 0)
            tree.addChild (juce::ValueTree (otherType), index, nullptr);
        else
            tree.addChild (makeItem (tag, what == 1), index, nullptr);

        // Checked after each insertion, so a failure names the first one that broke the order.
        ASSERT_EQ (listTags (*list), acceptedTags (tree)) << "after inserting " << tag << " at " << index;
    }
}

TEST_F (ObjectListTest, ARejectedChildHasNoObjectAndItsRemovalDoesNothing)
{
    tree.appendChild (makeItem (7, true), nullptr);
    EXPECT_EQ (listTags (*list), (std::vector<int>{1, 2, 3}));

    tree.removeChild (tree.getNumChildren() - 1, nullptr);
    EXPECT_TRUE (list->calls.empty());
    EXPECT_TRUE (deliver().empty());
}

TEST_F (ObjectListTest, AGrandchildIsIgnored)
{
    // The grandchild has an accepted type, so its depth alone keeps it out. A ValueTree listener
    // also hears of changes deeper in the tree, hence the list has to compare the parent.
    tree.getChild (0).appendChild (makeItem (50), nullptr);

    EXPECT_EQ (listTags (*list), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE (list->calls.empty());

    tree.getChild (0).removeChild (0, nullptr);
    EXPECT_TRUE (list->calls.empty());
    EXPECT_TRUE (deliver().empty());
}

TEST_F (ObjectListTest, MovingAChildReordersTheObjectsAndAnnouncesOnce)
{
    // The children 1, other, 2, 3 become 3, 1, other, 2; the objects follow without the foreign
    // child.
    tree.moveChild (3, 0, nullptr); // item 3 to the front

    EXPECT_EQ (listTags (*list), (std::vector<int>{3, 1, 2}));
    ASSERT_EQ (list->calls.size(), 1u);
    EXPECT_EQ (list->calls[0].hook, "OrderChanged");

    const auto messages = deliver();
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].id, "ItemOrderChanged");
}

TEST (ObjectListOrder, AListWithoutAnOrderAnnouncementPostsNothing)
{
    juce::ValueTree tree (listType);
    tree.appendChild (makeItem (1), nullptr);
    tree.appendChild (makeItem (2), nullptr);

    TestList list (tree, false);
    RecordingListener listener (list);

    tree.moveChild (0, 1, nullptr);
    orvelle::test::runTimersFor (20);

    EXPECT_EQ (listTags (list), (std::vector<int>{2, 1}));
    EXPECT_TRUE (listener.received.empty());
}

TEST_F (ObjectListTest, RemovalIsAnnouncedBeforeTheObjectIsGivenUp)
{
    // Adds a second reference to item 1, next to the one the list holds.
    const juce::ReferenceCountedObjectPtr<TestItem> heldByPanel (list->getObject (0));
    const auto heldUuid = heldByPanel->getUuidString();
    const auto otherUuid = list->getObject (1)->getUuidString();

    tree.removeChild (0, nullptr);

    ASSERT_EQ (list->calls.size(), 1u);
    EXPECT_EQ (list->calls[0].hook, "ItemRemoved");
    EXPECT_EQ (list->calls[0].uuid, heldUuid);
    EXPECT_FALSE (list->calls[0].inListAtCall);

    // A panel that still holds the object keeps it alive.
    EXPECT_EQ (heldByPanel->tag(), 1);
    // The list is down to items 2 and 3; the third living item is the one held here.
    EXPECT_EQ (TestItem::alive, 3);

    // Nobody else holds item 2: it is alive during the announcement, gone right after.
    const int aliveBefore = TestItem::alive;
    // The child index is looked up because it differs from the object index: the children are now
    // other, 2, 3, so object 0 is child 1.
    tree.removeChild (tree.indexOf (list->getObject (0)->state), nullptr);
    EXPECT_EQ (list->calls[1].uuid, otherUuid);
    EXPECT_EQ (list->calls[1].aliveAtCall, aliveBefore);
    EXPECT_EQ (TestItem::alive, aliveBefore - 1);

    const auto messages = deliver();
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_EQ (messages[0].objectId, heldUuid);
    EXPECT_FALSE (messages[0].objectFoundInList);
    EXPECT_EQ (messages[1].objectId, otherUuid);
}

TEST_F (ObjectListTest, RedirectingRebuildsWithNewUuidsAndNoMessage)
{
    std::vector<juce::String> oldUuids;

    for (auto* o : list->getObjects())
        oldUuids.push_back (o->getUuidString());

    // The same content under a new tree object, as a preset load gives it.
    auto replacement = tree.createCopy();
    replacement.appendChild (makeItem (4), nullptr);
    // Assigning parent is what triggers the rebuild; no further call is needed.
    list->parent = replacement;

    EXPECT_EQ (listTags (*list), (std::vector<int>{1, 2, 3, 4}));
    // Four new objects and none of the old three: the list gave them all up.
    EXPECT_EQ (TestItem::alive, 4);
    EXPECT_EQ (list->released, (std::vector<int>{3, 2, 1})); // given up last first

    for (auto* o : list->getObjects())
    {
        // A copied tree has children of its own, so this fails for an object that still refers to
        // the old tree.
        EXPECT_TRUE (o->state.isAChildOf (replacement));
        EXPECT_EQ (std::find (oldUuids.begin(), oldUuids.end(), o->getUuidString()), oldUuids.end());
    }

    EXPECT_TRUE (list->calls.empty());
    EXPECT_TRUE (deliver().empty());

    // The list now follows the new tree only.
    tree.appendChild (makeItem (9), nullptr);
    EXPECT_EQ (listTags (*list), (std::vector<int>{1, 2, 3, 4}));
    replacement.appendChild (makeItem (5), nullptr);
    EXPECT_EQ (listTags (*list), (std::vector<int>{1, 2, 3, 4, 5}));

    // An owner that announces rebuilds does so itself.
    list->listRebuilt();
    const auto messages = deliver();
    // The first message comes from adding item 5 above, the second from the explicit listRebuilt()
    // call.
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_EQ (messages[1].id, "ItemsRebuilt");
}

TEST_F (ObjectListTest, LookupByUuid)
{
    auto* second = list->getObject (1);

    {
        CapturingLogger log;
        EXPECT_EQ (list->getObjectWithUuid (second->uuid), second);
        // An unknown uuid in a filled list gives null and logs nothing; only the empty list below
        // writes a line.
        EXPECT_EQ (list->getObjectWithUuid (juce::Uuid()), nullptr);
        EXPECT_TRUE (log.lines.isEmpty());
    }

    tree.removeAllChildren (nullptr);
    ASSERT_EQ (list->size(), 0);

    CapturingLogger log;
    EXPECT_EQ (list->getObjectWithUuid (juce::Uuid()), nullptr);
    EXPECT_EQ (list->getObjectWithUuid (juce::Uuid()), nullptr);
    // One line per call: the message is not held back after the first time.
    EXPECT_EQ (log.lines, juce::StringArray ({"ObjectList::getObjectWithUuid no objects in list",
                                              "ObjectList::getObjectWithUuid no objects in list"}));
}

TEST_F (ObjectListTest, DestructionStopsListeningAndReleasesLastFirst)
{
    std::vector<int> order;
    // The list's own vector dies with it, so the releases are logged into a local one.
    list->releaseLog = &order;
    listener.reset();
    list.reset();

    EXPECT_EQ (order, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ (TestItem::alive, 0);

    // The tree outlives the list; later changes must not reach it.
    tree.appendChild (makeItem (8), nullptr);
    tree.removeAllChildren (nullptr);
}

//==============================================================================
/** A note that its list owns outright: release does nothing, the list deletes it. */
class OwnedNote : public brc::Object
{
public:
    explicit OwnedNote (const juce::ValueTree& tree) :
        state (tree) { ++alive; }
    ~OwnedNote() override { --alive; }

    bool isSuitableType (const juce::ValueTree& tree) const override { return tree.hasType (itemType); }
    void release() override {}

    juce::ValueTree state;
    static inline int alive = 0;
};

class OwningList : public brc::ObjectList<OwnedNote>
{
public:
    explicit OwningList (const juce::ValueTree& tree) :
        ObjectList (tree) { rebuildObjects(); }
    // Needed here for the same reason as in TestList: deleteObject() is overridden in this class.
    ~OwningList() override { freeObjects(); }

    juce::Identifier getListTypeId() const override { return listType; }
    bool isSuitableType (const juce::ValueTree& child) override { return child.hasType (itemType); }
    OwnedNote* createNewObject (const juce::ValueTree& child) override { return new OwnedNote (child); }
    void deleteObject (OwnedNote* note) override { delete note; }
    void newObjectAdded (OwnedNote*) override {}
    void objectRemoved (OwnedNote*) override {}
    void objectOrderChanged() override {}
    void listRebuilt() override {}
};

TEST (ObjectListOwning, NotesAreDeletedAsSoonAsTheirChildGoesOrTheListRebuilds)
{
    juce::ValueTree tree (listType);

    for (int i = 0; i < 4; ++i)
        tree.appendChild (makeItem (i), nullptr);

    {
        OwningList list (tree);
        EXPECT_EQ (OwnedNote::alive, 4);

        tree.removeChild (1, nullptr);
        EXPECT_EQ (OwnedNote::alive, 3);

        // An empty tree as the new parent leaves no objects, and the three old notes are deleted
        // during the assignment.
        list.parent = juce::ValueTree (listType);
        EXPECT_EQ (OwnedNote::alive, 0);

        // The first tree lost a child above, so going back creates three new notes, not four.
        list.parent = tree;
        EXPECT_EQ (OwnedNote::alive, 3);
    }

    EXPECT_EQ (OwnedNote::alive, 0);
}
} // namespace
