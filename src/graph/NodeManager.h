#pragma once

#include "core/Message.h"
#include "core/ObjectList.h"
#include "core/StateListeners.h"
#include "graph/CableRouter.h"
#include "graph/Connection.h"

#include <map>
#include <memory>

namespace brc
{
class PresetManager;

/** Keeps the runtime cables of the audio graph in step with the CONNECTIONS list of the current
    preset.

    Every CONNECTION child is mirrored by a brc::Connection in the connection list, which posts
    "ConnectionAdded", "ConnectionRemoved" and "ConnectionsRebuilt". When such a message arrives
    (later, on the message thread) the node manager makes the connection's cables, removes them,
    or replaces every connection cable at once, and then sends a change message that the
    editor's connection panels follow. A new preset replaces the list's tree (its objects are
    rebuilt silently, then "ConnectionsRebuilt" is posted); the fixed cables of start-up stay.

    Connections come from outside input (preset files, packs, host state). One whose ends do not
    name modulation sources and modulation inputs, that would join a pair already joined, that
    makes too many cables, or whose amount is not a finite number is refused by addConnection and
    skipped, with a log line, when a preset brings it (see CableRouter). A second connection equal
    to an existing one is refused too.

    The cable lock is the processor's callback lock (juce::AudioProcessor::getCallbackLock); the
    graph and the preset manager must outlive the node manager.

    Thread: message thread, except construction, which runs where the engine is built.
*/
class NodeManager : public CableRouter,
                    public MessageListener,
                    public PresetStateListener,
                    public juce::ChangeBroadcaster
{
public:
    /** The connections of the current preset, in the order of their CONNECTION children. Posts
        its announcements to its asynchronous listeners. */
    class ConnectionList : public ObjectList<Connection>,
                           public MessageBroadcaster
    {
    public:
        ConnectionList (const juce::ValueTree& connectionsTree, juce::UndoManager* undoManagerToUse);
        ~ConnectionList() override;

        juce::Identifier getListTypeId() const override;
        bool isSuitableType (const juce::ValueTree& child) override;
        Connection* createNewObject (const juce::ValueTree& child) override;
        void deleteObject (Connection* object) override;
        void newObjectAdded (Connection* object) override;
        void objectRemoved (Connection* object) override;
        void objectOrderChanged() override;
        void listRebuilt() override;

        using MessageBroadcaster::addListener;
        using MessageBroadcaster::removeListener;

    private:
        void post (const juce::String& messageId, Connection* object);

        juce::UndoManager* const undoManager;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectionList)
    };

    /** Binds to the preset manager's live tree (creating its CONNECTIONS child without undo when
        absent) and builds the connection objects at once, posting nothing and making no cable. */
    NodeManager (AudioGraph& graph, const juce::CriticalSection& cableLock, PresetManager& presetManager);
    ~NodeManager() override;

    /** Rebuilds the input and output directories from every level of the graph (both emptied
        first; a null graph leaves them empty) and logs how long it took. */
    void buildMaps (const AudioGraph* graphToMap);

    /** The connection whose uuid the text gives (upper case and dashes accepted), or null. The
        pointer adds no reference. */
    Connection* getConnection (const juce::String& uuidText);

    /** Appends a CONNECTION ("sourceID", "destID", "amount") through the preset's undo manager,
        inside whatever transaction the caller has open, and returns its index among the
        children of CONNECTIONS. Refuses (returns -1, logs why) a connection equal to an existing
        one, one that could not be laid (CableRouter::checkConnection), and any when the preset
        tree has no CONNECTIONS child. */
    int addConnection (const juce::String& sourceId, const juce::String& destinationId, float amount);

    /** Removes the connection's tree from CONNECTIONS through the undo manager; an unknown uuid
        does nothing. */
    void removeConnection (const juce::String& uuidText);

    /** Handles the connection list's messages (see the class comment); every message, whatever
        its id, ends with a change message. */
    void messageReceived (const Message& message) override;

    void presetStateChanged (juce::ValueTree&) override {}

    /** Gives the connection list the new preset's CONNECTIONS child (created without undo when
        missing) and announces the rebuild; the cables follow when that message is handled. */
    void presetStateReplaced (juce::ValueTree& newState) override;

    ConnectionList& getConnectionList() noexcept { return *connections; }

    const std::multimap<juce::String, Input*>& getInputDirectory() const noexcept { return inputDirectory; }
    const std::multimap<juce::String, Output*>& getOutputDirectory() const noexcept { return outputDirectory; }

protected:
    std::optional<ConnectionState> findConnectionState (const juce::String& uuid) const override;

private:
    void rebuildConnectionCables();

    PresetManager& presetManager;
    std::multimap<juce::String, Input*> inputDirectory;
    std::multimap<juce::String, Output*> outputDirectory;
    std::unique_ptr<ConnectionList> connections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeManager)
};
} // namespace brc
