/*
 * Carries changes of the preset's CONNECTIONS tree over to the graph's cables. Edits touch only
 * the tree; the connection list mirrors its children as objects and posts a message for each
 * change, and messageReceived later lays or removes the cables through the CableRouter base. Undo
 * and redo therefore need no cable code of their own here. Between an edit and its message the
 * list is ahead of the cables, which the handlers have to allow for.
 */
#include "graph/NodeManager.h"

#include "core/Identifiers.h"
#include "library/PresetManager.h"

namespace brc
{
//==============================================================================
NodeManager::ConnectionList::ConnectionList (const juce::ValueTree& connectionsTree, juce::UndoManager* undoManagerToUse)
    : ObjectList<Connection> (connectionsTree), undoManager (undoManagerToUse)
{
    // Called here and not left to the base constructor, where the overrides of this class are not
    // yet in effect. createNewObject also needs undoManager, which is set by now.
    rebuildObjects();
}

NodeManager::ConnectionList::~ConnectionList()
{
    // Has to happen in this destructor: once it ends, deleteObject no longer resolves to this
    // class.
    freeObjects();
}

juce::Identifier NodeManager::ConnectionList::getListTypeId() const
{
    return ids::CONNECTIONS;
}

bool NodeManager::ConnectionList::isSuitableType (const juce::ValueTree& child)
{
    return child.hasType (ids::CONNECTION);
}

// The list holds one reference to each connection, taken here and given back in deleteObject.
Connection* NodeManager::ConnectionList::createNewObject (const juce::ValueTree& child)
{
    auto* connection = new Connection (child, undoManager);
    connection->incReferenceCount();
    return connection;
}

void NodeManager::ConnectionList::deleteObject (Connection* object)
{
    object->release();
}

void NodeManager::ConnectionList::newObjectAdded (Connection* object)
{
    post (messageIds::ConnectionAdded, object);
}

void NodeManager::ConnectionList::objectRemoved (Connection* object)
{
    post (messageIds::ConnectionRemoved, object);
}

// The order of the connections does not affect which cables exist, so a move posts nothing.
void NodeManager::ConnectionList::objectOrderChanged() {}

// One message without ids stands for the whole list; its handler reads the connections afresh.
void NodeManager::ConnectionList::listRebuilt()
{
    sendMessage (makeMessage (messageIds::ConnectionsRebuilt), MessageBroadcaster::sendPosted);
}

// Copies uuid and end ids into the message as values, because it is handled later, when a removed
// connection object may be gone.
void NodeManager::ConnectionList::post (const juce::String& messageId, Connection* object)
{
    sendMessage (new Message (makeTree (ids::MESSAGE, ids::messageID, messageId, ids::objectID, object->getUuidString(),
                                        ids::sourceID, object->sourceID.get(), ids::destID, object->destID.get())),
                 MessageBroadcaster::sendPosted);
}

//==============================================================================
NodeManager::NodeManager (AudioGraph& graphToUse, const juce::CriticalSection& lockForCables, PresetManager& manager)
    : CableRouter (graphToUse, lockForCables), presetManager (manager)
{
    auto& presetState = presetManager.getPresetState();
    auto connectionsTree = presetState.getOrCreateChildWithName (ids::CONNECTIONS, nullptr);

    // The objects are built before the listener is added, so the connections already in the preset
    // cause no message here.
    connections = std::make_unique<ConnectionList> (connectionsTree, &presetManager.getUndoManager());
    connections->addListener (this, true);
    presetManager.addPresetStateListener (this);
}

NodeManager::~NodeManager()
{
    // The list must still exist for its listener to be removed, so it is destroyed last.
    // findConnectionState reads it too and cannot be called after that.
    connections->removeListener (this);
    presetManager.removePresetStateListener (this);
    connections.reset();
}

// The directories hold plain pointers to ports that the graph owns, so they have to be rebuilt or
// emptied when those ports go. They are multimaps: ports that share a key are all kept.
void NodeManager::buildMaps (const AudioGraph* graphToMap)
{
    inputDirectory.clear();
    outputDirectory.clear();

    if (graphToMap == nullptr)
        return;

    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (auto* level : graphToMap->getLevels())
    {
        for (auto& entry : level->getInputMap())
            inputDirectory.insert (entry);

        for (auto& entry : level->getOutputMap())
            outputDirectory.insert (entry);
    }

    juce::Logger::writeToLog ("Building maps took " + juce::String (juce::Time::getMillisecondCounterHiRes() - start) + "ms");
}

Connection* NodeManager::getConnection (const juce::String& uuidText)
{
    return connections->getObjectWithUuid (juce::Uuid (uuidText));
}

int NodeManager::addConnection (const juce::String& sourceId, const juce::String& destinationId, float amount)
{
    auto connectionsTree = presetManager.getPresetState().getChildWithName (ids::CONNECTIONS);

    if (! connectionsTree.isValid())
        return -1;

    auto refuse = [&] (const juce::String& reason)
    {
        juce::Logger::writeToLog ("Connections: not adding connection " + sourceId + " -> " + destinationId + ": " + reason);
        return -1;
    };

    // Source and destination alone make two connections equal, and direction counts. A second A ->
    // B is refused even with another amount, while B -> A passes this test.
    for (auto* existing : connections->getObjects())
        if (existing->sourceID.get() == sourceId && existing->destID.get() == destinationId)
            return refuse ("an equal connection exists");

    // Checked before the tree is touched, so a refused connection leaves no entry in the undo
    // history.
    const auto check = checkConnection (sourceId, destinationId, static_cast<double> (amount));

    if (check != Check::ok)
        return refuse (describe (check));

    juce::ValueTree connection (ids::CONNECTION);
    // Set without undo while the tree is still detached; the append below is then the one undoable
    // action and brings the complete connection.
    connection.setProperty (ids::sourceID, sourceId, nullptr);
    connection.setProperty (ids::destID, destinationId, nullptr);
    connection.setProperty (ids::amount, static_cast<double> (amount), nullptr);

    connectionsTree.appendChild (connection, &presetManager.getUndoManager());
    // The child was appended last, so with four children before the call the result is 4. Its
    // cables do not exist yet; they follow with the posted message.
    return connectionsTree.getNumChildren() - 1;
}

// Only the tree changes here; the cables stay until "ConnectionRemoved" is handled.
void NodeManager::removeConnection (const juce::String& uuidText)
{
    if (auto* connection = getConnection (uuidText))
    {
        auto connectionsTree = presetManager.getPresetState().getChildWithName (ids::CONNECTIONS);
        connectionsTree.removeChild (connection->state, &presetManager.getUndoManager());
    }
}

// A juce::ValueTree is a handle to shared data, so what the router writes through this state lands
// in the preset itself.
std::optional<CableRouter::ConnectionState> NodeManager::findConnectionState (const juce::String& uuid) const
{
    if (auto* connection = connections->getObjectWithUuid (juce::Uuid (uuid)))
        return ConnectionState { connection->state, connection->undoManager };

    return std::nullopt;
}

void NodeManager::messageReceived (const Message& message)
{
    const auto id = message.getMessageID();
    const auto& tree = message.tree;

    if (id == messageIds::ConnectionAdded)
    {
        // Suppose a rebuild is posted and a connection is added before it is handled: the rebuild
        // already lays the new connection from the current list, and this later message must not
        // lay it twice.
        const auto uuid = tree[ids::objectID].toString();

        // A rebuild handled in between may have laid this connection already.
        if (getNumCablesOf (uuid) == 0)
            connect (uuid, tree[ids::sourceID].toString(), tree[ids::destID].toString());
    }
    else if (id == messageIds::ConnectionRemoved)
    {
        disconnect (tree[ids::objectID].toString());
    }
    else if (id == messageIds::ConnectionsRebuilt)
    {
        rebuildConnectionCables();
    }

    sendChangeMessage();
}

void NodeManager::rebuildConnectionCables()
{
    // The old connection cables go and the new ones come in one exchange, so the audio thread
    // never renders a half-made set.
    CableEdit edit (*this);
    removeAllCablesInto (edit);

    for (auto* connection : connections->getObjects())
    {
        const auto uuid = connection->getUuidString();
        juce::Logger::writeToLog ("Connections: making connection with objectID: " + uuid);

        // A refused connection is only logged and the loop goes on. It keeps its object and its
        // place in the preset and merely has no cables.
        const auto check = connectInto (edit, uuid, connection->sourceID.get(), connection->destID.get());

        if (check != Check::ok)
            juce::Logger::writeToLog ("Connections: skipping connection " + uuid + " (" + connection->sourceID.get()
                                      + " -> " + connection->destID.get() + "): " + describe (check));
    }

    edit.commit();
}

// The tree is swapped before the rebuild is posted, so the handler finds the new preset's
// connections. One message then replaces all connection cables, with no separate removals for the
// old ones.
void NodeManager::presetStateReplaced (juce::ValueTree&)
{
    connections->parent = presetManager.getPresetState().getOrCreateChildWithName (ids::CONNECTIONS, nullptr);
    connections->listRebuilt();
}
} // namespace brc
