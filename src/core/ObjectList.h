#pragma once

#include "core/Message.h"
#include "core/Object.h"

#include <juce_data_structures/juce_data_structures.h>

namespace brc
{
/**
    A list that holds exactly one object for every child of its tree that it accepts, in the
    children's order. It creates and gives up objects as children come and go and lets the list
    class announce each change through its hooks. The list never writes its tree: code that edits
    the model edits the tree, and the list follows.

    T is the item class (a brc::Object with a juce::ValueTree member `state`); LockType guards the
    object array (juce::DummyCriticalSection in practice: the list takes no lock).

    A list class derives from one instantiation and supplies the type checks, object creation and
    release, and the announcement hooks. Its constructor ends with rebuildObjects(), so a new list
    already holds the objects of the current children and has announced nothing; its destructor
    starts with freeObjects(), which stops listening and gives the objects up, last first (the
    template cannot do this itself, deleteObject is the list class's).

    Re-binding: the owner assigns another tree to `parent` (a plain juce::ValueTree assignment).
    JUCE then calls valueTreeRedirected and the list rebuilds its objects silently; owners that
    announce rebuilds call listRebuilt() afterwards.

    List classes that announce also derive from brc::MessageBroadcaster and post through it.
    Both bases then offer addListener and removeListener, so such a class adds
    `using brc::MessageBroadcaster::addListener;` and `using brc::MessageBroadcaster::removeListener;`.

    Threads: tree callbacks run on the thread that changed the tree, so changes to a list's tree
    must not overlap with each other or with readers of the list (in practice the message thread
    does both). Announcements are delivered later on the message thread, so a listener that gets
    an added message finds the object already in the list, and one that gets a removed message
    no longer finds it.
*/
template <typename T, typename LockType = juce::DummyCriticalSection>
class ObjectList : public juce::ValueTree::Listener, public AsyncUpdaterWithMessage
{
public:
    /** Keeps a shared reference to the tree and listens to it. */
    explicit ObjectList (const juce::ValueTree& parentTree) :
        parent (parentTree) { parent.addListener (this); }

    /** Frees the array and the bases only; the list class has given its objects up already. */
    ~ObjectList() override
    {
        parent.removeListener (this);
        jassert (objects.isEmpty()); // a list class must call freeObjects() in its destructor
    }

    //==============================================================================
    /** The node type the list class answers for its own tree. */
    virtual juce::Identifier getListTypeId() const = 0;

    /** Whether a child gets an object. */
    virtual bool isSuitableType (const juce::ValueTree& child) = 0;

    /** A new object for the child, holding the list's reference (or none, for lists that own
        their items outright); null leaves the child without an object. */
    virtual T* createNewObject (const juce::ValueTree& child) = 0;

    /** The list gives the object up (usually object->release()). */
    virtual void deleteObject (T* object) = 0;

    /** Announcement hooks. newObjectAdded runs after the object went into the list;
        objectRemoved after it left the list but before it is given up. */
    virtual void newObjectAdded (T* object) = 0;
    virtual void objectRemoved (T* object) = 0;
    virtual void objectOrderChanged() = 0;

    /** Announces a rebuild; the template never calls it, the owner of a list does after
        re-binding or refilling it. */
    virtual void listRebuilt() = 0;

    //==============================================================================
    /** The objects in child order. Same thread as the tree's changes. */
    virtual const juce::Array<T*, LockType>& getObjects() const noexcept { return objects; }

    int size() const noexcept { return objects.size(); }
    T* getObject (int index) const noexcept { return objects[index]; }

    /** The first object with that uuid, or null. An empty list also writes
        "ObjectList::getObjectWithUuid no objects in list" to the log. */
    virtual T* getObjectWithUuid (const juce::Uuid& id)
    {
        if (objects.isEmpty())
        {
            juce::Logger::writeToLog ("ObjectList::getObjectWithUuid no objects in list");
            return nullptr;
        }

        for (auto* object : objects)
            if (object->uuid == id)
                return object;

        return nullptr;
    }

    /** Gives up every object (last first), then makes one for each accepted child in order.
        Announces nothing. */
    void rebuildObjects()
    {
        releaseAllObjects();

        for (const auto& child : parent)
            if (isSuitableType (child))
                if (auto* object = createNewObject (child))
                    objects.add (object);
    }

    /** Ordering of `objects`: the difference of the two objects' child indices in `parent`. */
    int compareElements (T* first, T* second) const
    {
        return parent.indexOf (first->state) - parent.indexOf (second->state);
    }

    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override {}

    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child) override
    {
        // JUCE reports additions anywhere below the tree: only direct children count.
        if (!isSuitableType (child) || child.getParent() != parent)
            return;

        // An append (the common case: a list read from a file) is recognised without searching
        // the children, so that building a list of n items takes time in proportion to n.
        const bool appended = parent.getChild (parent.getNumChildren() - 1) == child;
        auto* object = createNewObject (child);

        if (object == nullptr)
            return;

        if (appended)
            objects.add (object);
        else
            objects.addSorted (*this, object);

        newObjectAdded (object);
    }

    void valueTreeChildRemoved (juce::ValueTree& parentTree, juce::ValueTree& child, int) override
    {
        if (parentTree != parent || !isSuitableType (child))
            return;

        for (int i = 0; i < objects.size(); ++i)
        {
            auto* object = objects.getUnchecked (i);

            if (object->state == child)
            {
                objects.remove (i);
                objectRemoved (object);
                deleteObject (object);
                return;
            }
        }
    }

    void valueTreeChildOrderChanged (juce::ValueTree& parentTree, int, int) override
    {
        if (parentTree != parent)
            return;

        if (objects.size() > 1)
            objects.sort (*this);

        objectOrderChanged();
    }

    void valueTreeParentChanged (juce::ValueTree&) override {}

    void valueTreeRedirected (juce::ValueTree&) override { rebuildObjects(); }

    //==============================================================================
    /** The tree whose children the list mirrors. Assign another tree to re-bind (see above). */
    juce::ValueTree parent;

protected:
    /** For the list class's destructor: stops listening, then gives the objects up last first. */
    void freeObjects()
    {
        parent.removeListener (this);
        releaseAllObjects();
    }

    juce::Array<T*, LockType> objects;

private:
    void releaseAllObjects()
    {
        while (!objects.isEmpty())
            deleteObject (objects.removeAndReturn (objects.size() - 1));
    }

    JUCE_DECLARE_NON_COPYABLE (ObjectList)
};
} // namespace brc
