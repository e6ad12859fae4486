#pragma once

#include "graph/AudioGraph.h"
#include "graph/AudioCable.h"

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace brc
{
/** Lays and removes the runtime cables of an audio graph.

    Ports are named by id patterns: an exact port id, a voice-free id (the port in every voice
    group) or a text with "*" matched against every port id (IdPattern). connect joins every
    matched output to every matched input, except that an output and an input are joined only
    inside the same group when the destination pattern holds a "*" or when both ports belong to
    per-voice modules, and that a pair already joined by a cable gets no second one.

    Cables of a connection carry the connection's uuid and are recorded under it
    (cablesByUuid), so disconnect and removeAllCables find them again; fixed cables (empty uuid)
    are recorded nowhere and live as long as the graph.

    Connection ends come from presets, packs and restored host state, which are outside input;
    a connection is laid only when its source names modulation outputs only (outputs of the
    modulation modules: LFOs, ramp, envelopes, key follow), its destination names modulation
    inputs only (names ending in "ModIn" or "_mod_in"), none of its pairs is joined already, it
    makes at most maxCablesPerConnection cables and its amount is a finite number. Otherwise it
    lays nothing and the reason goes to the log. Fixed wiring is the program's own and is not
    checked that way.

    The cable lock is the processor's callback lock, which the host holds around every audio
    callback. Every change is prepared outside it: new cables are made, new cable lists are
    built; under the lock the prepared lists are only swapped in (and inputs left without
    cables cleared); removed cables are deleted after the lock is released. So the audio thread
    never waits for more than a few pointer swaps, and it sees each connection (and a whole
    rebuild) appear or go at once.

    Thread: message thread (the thread that builds the graph at start-up).
*/
class CableRouter
{
public:
    /** The most cables one connection may make: a per-voice source and destination give 33,
        a few ports of every voice a small multiple of that. */
    static constexpr int maxCablesPerConnection = 264;

    /** The graph must outlive the router; cableLock is the processor's callback lock. */
    CableRouter (AudioGraph& graph, const juce::CriticalSection& cableLock);
    virtual ~CableRouter();

    /** Ports named by a destination and a source pattern. No port is listed twice. */
    struct PortMatch
    {
        std::vector<Input*> inputs;
        std::vector<Output*> outputs;
    };

    /** Resolves both patterns: a wildcard pattern against every port id of its kind (index
        order), an exact pattern by id, else by its voice-free id (every voice's port, "Voice0"
        first), else nothing. Message thread; allocates. */
    PortMatch findPorts (const juce::String& sourcePattern, const juce::String& destinationPattern) const;

    /** True when input is an Input, output an Output, and one of the input's cables reads
        exactly that output. Message thread. */
    static bool cableExists (const Node& input, const Node& output);

    /** Lays the cables of one connection (non-empty uuid) or fixed cables (empty uuid). Returns
        true when cables were made; false when there was nothing to make or the connection was
        refused (logged). Message thread; allocates; takes the cable lock briefly. */
    bool connect (const juce::String& uuid, const juce::String& sourcePattern, const juce::String& destinationPattern);

    /** Removes every cable recorded under the uuid, whatever happened to the others, and forgets
        them. True when at least one cable was removed. Message thread. */
    bool disconnect (const juce::String& uuid);

    /** Removes every connection cable and empties the record; fixed cables stay. */
    void removeAllCables();

    /** Number of cables recorded under a uuid. Message thread. */
    int getNumCablesOf (const juce::String& uuid) const;

    /** How long the last change held the cable lock (seconds), for measurements. Message thread. */
    double getLastLockHoldSeconds() const noexcept;

    /** Number of connection cables recorded in all. Message thread. */
    int getNumConnectionCables() const noexcept { return (int) cablesByUuid.size(); }

    /** Why a connection was or was not laid. */
    enum class Check
    {
        ok,
        noPorts,               // a pattern names no port, or no pair remains
        notModulationSource,   // the source names an output that is no modulation source
        notModulationInput,    // the destination names an input that is no modulation input
        tooManyCables,         // more than maxCablesPerConnection pairs
        alreadyConnected,      // a pair is already joined by a cable
        invalidAmount,         // the amount is not a finite number
        connectionGone         // no connection of that uuid exists any more
    };

    /** A short text for the log. */
    static juce::String describe (Check check);

    /** Whether a connection from sourcePattern to destinationPattern with that amount could be
        laid now, without laying it. Message thread. */
    Check checkConnection (const juce::String& sourcePattern, const juce::String& destinationPattern,
                           const juce::var& amount) const;

    /** True for outputs of modulation modules, the only ones a connection may read. */
    static bool isModulationSource (const Output& output);

    AudioGraph& getGraph() const noexcept { return graph; }

    /** A record of one connection cable: the cable and the input that owns it. */
    struct CableAndInput : public juce::ReferenceCountedObject
    {
        CableAndInput (AudioCable* c, Input* i) : cable (c), input (i) {}

        AudioCable* cable;
        Input* input;

        using Ptr = juce::ReferenceCountedObjectPtr<CableAndInput>;
    };

protected:
    /** The tree and undo manager of the connection with that uuid, if it still exists. The
        router itself knows no connections; the node manager answers from its connection list. */
    struct ConnectionState
    {
        juce::ValueTree state;
        juce::UndoManager* undoManager = nullptr;
    };

    virtual std::optional<ConnectionState> findConnectionState (const juce::String& uuid) const;

    /** Changes to cable lists, prepared outside the cable lock and swapped in by commit. */
    class CableEdit
    {
    public:
        explicit CableEdit (CableRouter& owner);
        ~CableEdit();

        /** The list the input will hold after the commit (built on first use). */
        juce::OwnedArray<AudioCable>& listFor (Input& input);

        /** The list the input will hold after the commit: the prepared one, or its current one. */
        const juce::OwnedArray<AudioCable>& futureListOf (Input& input) const;

        /** Takes a cable out of the input's future list; it is deleted after the commit. */
        void removeCable (Input& input, int indexInFutureList);

        /** Swaps every prepared list in under the cable lock, then deletes the removed cables
            and gives the old lists' storage back. */
        void commit();

        bool isEmpty() const noexcept { return entries.empty(); }

    private:
        struct Entry
        {
            Input* input;
            std::unique_ptr<juce::OwnedArray<AudioCable>> list;
        };

        CableRouter& router;
        std::vector<Entry> entries;
        std::unordered_map<Input*, size_t> entryIndex;
        std::vector<std::unique_ptr<AudioCable>> removed;
        bool committed = false;

        JUCE_DECLARE_NON_COPYABLE (CableEdit)
    };

    /** connect into a prepared edit; the cables and their records take effect on commit. */
    Check connectInto (CableEdit& edit, const juce::String& uuid, const juce::String& sourcePattern,
                       const juce::String& destinationPattern);

    /** disconnect and removeAllCables into a prepared edit. */
    bool disconnectInto (CableEdit& edit, const juce::String& uuid);
    void removeAllCablesInto (CableEdit& edit);

private:
    struct Pair
    {
        Input* input;
        Output* output;
    };

    Check collectPairs (const juce::String& sourcePattern, const juce::String& destinationPattern,
                        bool checkAsConnection, const CableEdit* edit, std::vector<Pair>& pairs) const;

    AudioGraph& graph;
    const juce::CriticalSection& cableLock;
    std::multimap<juce::String, CableAndInput::Ptr> cablesByUuid;
    juce::int64 lastLockHoldTicks = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CableRouter)
};
} // namespace brc
