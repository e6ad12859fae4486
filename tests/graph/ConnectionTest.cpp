/*
 * Checks how the connections stored in a preset's value tree become cables in the module graph,
 * follow edits, and disappear again. Tests add connections through the node manager or swap the
 * whole preset; the connection list changes at once, while announcements and cables follow through
 * posted messages, so a test calls settle() before it looks at them. The fixture observes three
 * things side by side: the list, the cables really attached to the graph's inputs, and the
 * recorded messages. Default wiring is laid first and counted, so later totals are that baseline
 * plus the cables of connections. A connection into a per-voice input lays 33 cables, one for each
 * voice.
 */
#include "core/Identifiers.h"
#include "graph/GraphTestSupport.h"
#include "graph/NodeManager.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using namespace orvelle::graphtest;
using orvelle::test::runTimersFor;
using orvelle::test::pumpUntil;

/** Records the connection list's messages as they are delivered. */
struct MessageRecorder : public brc::MessageListener
{
    // Stores a deep copy, because a ValueTree is only a handle to shared data and a later change
    // to the message would otherwise alter the record.
    void messageReceived (const brc::Message& message) override { trees.push_back (message.tree.createCopy()); }

    int count (const juce::String& id) const
    {
        int n = 0;
        for (const auto& tree : trees)
            n += tree[brc::ids::messageID].toString() == id ? 1 : 0;
        return n;
    }

    // Kept in order of delivery; tests index it to match a message with the step that caused it.
    std::vector<juce::ValueTree> trees;
};

struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

/** The catalogue graph with its default wiring laid through a node manager bound to a preset
    manager, as the engine sets them up. */
struct Connections : public testing::Test
{
    // The recorder joins only after the default wiring is laid, and the baseline count comes last
    // so that it includes both wiring calls.
    Connections()
    {
        nodes = std::make_unique<brc::NodeManager> (g.graph, g.lock, presets);
        nodes->buildMaps (&g.graph);
        brc::wiring::createDefaultConnections (*nodes);
        brc::wiring::wireNoiseEnvelopes (*nodes);
        nodes->getConnectionList().addListener (&recorder, true);
        nodes->addChangeListener (&changes);
        fixedCables = g.countAllCables();
    }

    // Both listeners must be taken off here: recorder and changes are declared after nodes, so
    // they are destroyed first and would leave the manager with dangling pointers.
    ~Connections() override
    {
        nodes->removeChangeListener (&changes);
        nodes->getConnectionList().removeListener (&recorder);
    }

    /** Delivers everything posted so far (messages, value notifications, change messages). */
    void settle() { runTimersFor (30); }

    // Fetched anew on each call, since a preset load can bring in another CONNECTIONS child.
    juce::ValueTree connectionsTree() { return presets.getPresetState().getChildWithName (brc::ids::CONNECTIONS); }

    // New connections are appended, so the last object is the one just added. Gives null on an
    // empty list.
    brc::Connection* lastConnection()
    {
        auto& objects = nodes->getConnectionList().getObjects();
        return objects.isEmpty() ? nullptr : objects.getLast();
    }

    /** A new preset tree holding the given connections. */
    static juce::ValueTree makePreset (std::initializer_list<juce::ValueTree> connections, bool withConnectionsChild = true)
    {
        // Without the child the preset has no CONNECTIONS at all, which is a different case from
        // an empty list.
        juce::ValueTree preset (brc::ids::PRESET);
        if (withConnectionsChild)
        {
            juce::ValueTree list (brc::ids::CONNECTIONS);
            for (const auto& c : connections)
                list.appendChild (c, nullptr);
            preset.appendChild (list, nullptr);
        }
        return preset;
    }

    // Walks the graph's inputs rather than asking the manager, so it shows the cables really
    // attached. Gains come in the order of the inputs; an unknown uuid gives an empty array.
    juce::Array<float> gainsOf (const juce::String& uuid)
    {
        juce::Array<float> gains;
        for (auto* in : g.graph.getAllInputs())
            for (auto* cable : in->cables)
                if (cable->uuid == uuid)
                    gains.add (cable->getGain());
        return gains;
    }

    LogCapture log;
    brc::PresetManager presets;
    CatalogueGraph g { {}, false };
    // Built from g and presets and declared after them, so it is destroyed while both still exist.
    std::unique_ptr<brc::NodeManager> nodes;
    MessageRecorder recorder;
    ChangeCounter changes;
    int fixedCables = 0;
};

const juce::String lfo1 = "Modulation-Modulation0-Lfo1-out";
const juce::String everyFilterCutoff = "Synth-AnalogFilter1-cutoffModIn"; // voice-free: every voice

TEST_F (Connections, AddUndoAndRedo)
{
    ASSERT_TRUE (connectionsTree().isValid()) << "the node manager creates CONNECTIONS";
    // Separates the add from the setup, so that undo() below takes back the connection alone.
    presets.getUndoManager().beginNewTransaction();

    // The return value is the new connection's index in the list, 0 for the first; a refusal gives
    // -1.
    EXPECT_EQ (nodes->addConnection (lfo1, everyFilterCutoff, 0.5f), 0);
    auto* added = lastConnection();
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (added->amount.get(), 0.5f);
    EXPECT_FALSE (added->invert.get());
    // The value false comes from the default; the tree holds no invert property until somebody
    // sets one.
    EXPECT_FALSE (connectionsTree().getChild (0).hasProperty (brc::ids::invert));
    // Copied as text, because the connection object itself does not survive the undo.
    const auto firstUuid = added->getUuidString();

    EXPECT_EQ (recorder.count ("ConnectionAdded"), 0) << "announcements are posted, never delivered at once";
    settle();
    ASSERT_EQ (recorder.count ("ConnectionAdded"), 1);
    EXPECT_EQ (recorder.trees[0][brc::ids::objectID].toString(), firstUuid);
    EXPECT_EQ (recorder.trees[0][brc::ids::sourceID].toString(), lfo1);
    EXPECT_EQ (recorder.trees[0][brc::ids::destID].toString(), everyFilterCutoff);

    EXPECT_EQ (nodes->getNumCablesOf (firstUuid), 33);
    // All 33 cables, one per voice, carry the amount as their gain.
    EXPECT_EQ (gainsOf (firstUuid), juce::Array<float> (std::vector<float> (33, 0.5f).data(), 33));
    // The input already had a fixed cable from its own voice's ADSR3; the new one is added behind
    // it and replaces nothing.
    EXPECT_EQ (g.sourcesOf ("Synth-Voice7-AnalogFilter1-cutoffModIn"),
               juce::StringArray ("Synth-Voice7-ADSR3-adsr_out", lfo1));
    // At least one, not an exact number: JUCE merges change messages that are posted before the
    // first is delivered.
    EXPECT_GE (changes.changes, 1);

    presets.getUndoManager().undo();
    settle();
    ASSERT_EQ (recorder.count ("ConnectionRemoved"), 1);
    // Entry 0 is the add and entry 1 the removal; the redo further down makes entry 2.
    EXPECT_EQ (recorder.trees[1][brc::ids::objectID].toString(), firstUuid);
    EXPECT_EQ (nodes->getNumConnectionCables(), 0);
    EXPECT_EQ (g.countAllCables(), fixedCables);
    EXPECT_EQ (g.sourcesOf ("Synth-Voice7-AnalogFilter1-cutoffModIn"), juce::StringArray ("Synth-Voice7-ADSR3-adsr_out"));

    presets.getUndoManager().redo();
    settle();
    ASSERT_EQ (recorder.count ("ConnectionAdded"), 2);
    const auto redoneUuid = recorder.trees[2][brc::ids::objectID].toString();
    // A redo restores the data but builds a new Connection with a fresh uuid. A uuid names an
    // object of this session, so one kept from before the undo finds nothing.
    EXPECT_NE (redoneUuid, firstUuid);
    EXPECT_EQ (nodes->getNumCablesOf (redoneUuid), 33);
    EXPECT_EQ (nodes->getConnection (firstUuid), nullptr);
}

TEST_F (Connections, PresetReplacementRebuildsOnceWithNewUuids)
{
    nodes->addConnection (lfo1, everyFilterCutoff, 0.5f);
    settle();
    const auto oldUuid = lastConnection()->getUuidString();
    recorder.trees.clear();
    log.clear();

    // The first connection reaches the filter of every voice, the second a single effect input,
    // and an empty amount leaves the property out.
    presets.updatePresetState (makePreset ({ makeConnection ("Modulation-Modulation0-Lfo2-out", "Synth-AnalogFilter2-driveModIn", 0.25),
                                             makeConnection (lfo1, "MasterFx-MasterFx0-Crossfader1-levelModIn", {}) }));
    EXPECT_EQ (nodes->getConnectionList().size(), 2) << "the list is rebuilt at once";
    // Until the message is handled, list and graph disagree on purpose: two new connections are
    // listed while the old 33 cables still play.
    EXPECT_EQ (nodes->getNumCablesOf (oldUuid), 33) << "the cables follow only when the message is handled";
    settle();

    // A preset load is announced by a single message, not by one removal and one addition for each
    // connection.
    EXPECT_EQ (recorder.count ("ConnectionsRebuilt"), 1);
    EXPECT_EQ (recorder.count ("ConnectionAdded"), 0);
    EXPECT_EQ (recorder.count ("ConnectionRemoved"), 0);
    EXPECT_EQ (nodes->getConnection (oldUuid), nullptr);
    EXPECT_EQ (nodes->getNumCablesOf (oldUuid), 0);

    auto& objects = nodes->getConnectionList().getObjects();
    const auto first = objects[0]->getUuidString(), second = objects[1]->getUuidString();
    EXPECT_EQ (nodes->getNumCablesOf (first), 33);
    EXPECT_EQ (nodes->getNumCablesOf (second), 1);
    EXPECT_EQ (gainsOf (first)[0], 0.25f);
    EXPECT_EQ (gainsOf (second), juce::Array<float> (1.0f)) << "a connection without amount plays at 1";
    EXPECT_EQ (objects[1]->amount.get(), 1.0f);
    // The two connections lay 33 + 1 = 34 cables, and none of the old ones remain.
    EXPECT_EQ (g.countAllCables(), fixedCables + 34);
    EXPECT_EQ (log.countStartingWith ("Connections: making connection with objectID: "), 2);
}

TEST_F (Connections, PresetWithoutConnectionsGetsAnEmptyList)
{
    nodes->addConnection (lfo1, everyFilterCutoff, 1.0f);
    settle();

    presets.updatePresetState (makePreset ({}, false));
    settle();

    // The manager puts in the missing child itself, so later additions have a place to go.
    EXPECT_TRUE (presets.getPresetState().getChildWithName (brc::ids::CONNECTIONS).isValid());
    EXPECT_EQ (nodes->getConnectionList().size(), 0);
    EXPECT_EQ (nodes->getNumConnectionCables(), 0);
    EXPECT_EQ (g.countAllCables(), fixedCables);

    EXPECT_EQ (nodes->addConnection (lfo1, everyFilterCutoff, 1.0f), 0) << "and connections can be added to it";
}

TEST_F (Connections, AnAddUndoneBeforeItsMessageMakesNoCable)
{
    // No settle() between add and undo, so the add's message is still waiting when its connection
    // is already gone.
    presets.getUndoManager().beginNewTransaction();
    nodes->addConnection (lfo1, everyFilterCutoff, 0.5f);
    presets.getUndoManager().undo();
    settle();

    // Both messages are delivered even so. The handler has to look the uuid up and lay nothing
    // when no connection answers to it; cables laid from the message alone would have no owner to
    // remove them.
    EXPECT_EQ (recorder.count ("ConnectionAdded"), 1);
    EXPECT_EQ (recorder.count ("ConnectionRemoved"), 1);
    EXPECT_EQ (nodes->getNumConnectionCables(), 0);
    EXPECT_EQ (g.countAllCables(), fixedCables) << "no orphaned cable at full gain";

    // The same pair is still free for a later connection.
    EXPECT_EQ (nodes->addConnection (lfo1, everyFilterCutoff, 0.5f), 0);
    settle();
    EXPECT_EQ (nodes->getNumCablesOf (lastConnection()->getUuidString()), 33);
}

TEST_F (Connections, AnAddOverlappedByAPresetLoadMakesNoStrayCable)
{
    nodes->addConnection (lfo1, everyFilterCutoff, 0.5f);
    // The list is emptied while the add's message is still queued, so that message arrives for a
    // connection that no longer exists.
    presets.updatePresetState (makePreset ({}));
    settle();

    EXPECT_EQ (nodes->getNumConnectionCables(), 0);
    EXPECT_EQ (g.countAllCables(), fixedCables);
}

TEST_F (Connections, EqualConnectionsAndTakenPairsAreRefused)
{
    // Joins the LFO with the cutoff of all 33 voices; the attempts below collide with these pairs
    // or with fixed wiring.
    EXPECT_EQ (nodes->addConnection (lfo1, everyFilterCutoff, 1.0f), 0);
    settle();

    // The amount plays no part in the comparison: 0.3 against 1.0 is still the same connection.
    EXPECT_EQ (nodes->addConnection (lfo1, everyFilterCutoff, 0.3f), -1) << "an equal connection";
    EXPECT_EQ (nodes->addConnection (lfo1, "Synth-Voice*-AnalogFilter1-cutoffModIn", 0.3f), -1)
        << "the destination pattern pairs by group, so it names no joinable pair here";
    EXPECT_EQ (nodes->addConnection (lfo1, "Synth-Voice4-AnalogFilter1-cutoffModIn", 0.3f), -1)
        << "a pair the first connection already joins";
    EXPECT_EQ (nodes->addConnection ("Synth-Voice*-ADSR3-adsr_out", "Synth-Voice*-AnalogFilter1-cutoffModIn", 0.5f), -1)
        << "a pair joined by a fixed cable";
    EXPECT_EQ (nodes->getConnectionList().size(), 1);
    // One line in the log for each of the four refusals.
    EXPECT_EQ (log.countStartingWith ("Connections: not adding connection"), 4);

    // This input holds a fixed cable and one from the LFO. The refused attempt at 0.5 must not
    // have changed the fixed cable's gain.
    for (auto* cable : g.input ("Synth-Voice4-AnalogFilter1-cutoffModIn").cables)
    {
        if (cable->uuid.isEmpty())
        {
            EXPECT_EQ (cable->getGain(), 1.0f);
        }
    }
}

TEST_F (Connections, EqualConnectionsInAPresetAreAnnouncedButOnlyTheFirstIsLaid)
{
    log.clear();
    // The second entry repeats the first with another amount, and the third names pairs that the
    // fixed wiring already joins.
    presets.updatePresetState (makePreset ({ makeConnection (lfo1, everyFilterCutoff, 0.5),
                                             makeConnection (lfo1, everyFilterCutoff, 0.7),
                                             makeConnection ("Synth-Voice*-ADSR3-adsr_out", "Synth-Voice*-AnalogFilter1-cutoffModIn", 0.2) }));
    settle();

    auto& objects = nodes->getConnectionList().getObjects();
    // Loading keeps all three entries, unlike addConnection(), which refuses them; only the cables
    // are held back.
    ASSERT_EQ (objects.size(), 3);
    EXPECT_EQ (nodes->getNumCablesOf (objects[0]->getUuidString()), 33);
    EXPECT_EQ (nodes->getNumCablesOf (objects[1]->getUuidString()), 0);
    EXPECT_EQ (nodes->getNumCablesOf (objects[2]->getUuidString()), 0);
    EXPECT_EQ (log.countStartingWith ("Connections: skipping connection"), 2);

    // Two equal children added straight to the tree: both are announced, one is laid.
    connectionsTree().appendChild (makeConnection ("Modulation-Modulation0-Lfo2-out", "Synth-AnalogFilter2-driveModIn"), nullptr);
    connectionsTree().appendChild (makeConnection ("Modulation-Modulation0-Lfo2-out", "Synth-AnalogFilter2-driveModIn"), nullptr);
    settle();
    // These two come from the children appended above, as the preset load itself announces no
    // single additions.
    EXPECT_EQ (recorder.count ("ConnectionAdded"), 2);
    // objects refers to the live list, so the appended children now show up as entries 3 and 4.
    EXPECT_EQ (nodes->getNumCablesOf (objects[3]->getUuidString()), 33);
    EXPECT_EQ (nodes->getNumCablesOf (objects[4]->getUuidString()), 0);
}

struct RefusalCase
{
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // in the table.
    const char* name;
    const char* source;
    const char* destination;
    // Kept as a double, as the preset stores it; the cast to float for addConnection() preserves
    // NaN and infinity.
    double amount;
    brc::CableRouter::Check expected;
};

// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the struct.
void PrintTo (const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Each row expects one particular reason. "*" to "*" would also join a huge number of ports, yet
// the answer concerns its sources, so the kind of port is judged before the number of cables.
const RefusalCase refusalCases[] = {
    { "EverythingToEverything", "*", "*", 1.0, brc::CableRouter::Check::notModulationSource },
    { "AudioSource", "Synth-Voice*-AnalogFilter1-out0", "Synth-Voice*-AnalogFilter2-cutoffModIn", 1.0, brc::CableRouter::Check::notModulationSource },
    { "TriggerIsNoModulationSource", "Modulation-Modulation0-Trigger1-trigger", "Synth-AnalogFilter1-driveModIn", 1.0, brc::CableRouter::Check::notModulationSource },
    { "AudioDestination", "Modulation-Modulation0-Lfo1-out", "Synth-VCA1-in0", 1.0, brc::CableRouter::Check::notModulationInput },
    { "EnvelopeInput", "Modulation-Modulation0-Lfo1-out", "Synth-ADSR1-trigger_in", 1.0, brc::CableRouter::Check::notModulationInput },
    { "SidechainInput", "Modulation-Modulation0-Lfo1-out", "MasterFx-MasterFx0-Limiter1-sidechainIn0", 1.0, brc::CableRouter::Check::notModulationInput },
    { "UnknownSource", "Nothing-Here-out", "Synth-AnalogFilter1-driveModIn", 1.0, brc::CableRouter::Check::noPorts },
    { "EmptyEnds", "", "", 1.0, brc::CableRouter::Check::noPorts },
    { "NaNAmount", "Modulation-Modulation0-Lfo1-out", "Synth-AnalogFilter1-driveModIn", std::numeric_limits<double>::quiet_NaN(), brc::CableRouter::Check::invalidAmount },
    { "InfiniteAmount", "Modulation-Modulation0-Lfo1-out", "Synth-AnalogFilter1-driveModIn", std::numeric_limits<double>::infinity(), brc::CableRouter::Check::invalidAmount },
    { "TooManyCables", "*KeyFollow1-*", "Synth-AnalogFilter1-driveModIn", 1.0, brc::CableRouter::Check::tooManyCables },
};

class ConnectionRefusal : public Connections, public testing::WithParamInterface<RefusalCase> {};

TEST_P (ConnectionRefusal, IsRefusedWhenAddedAndSkippedWhenLoaded)
{
    const auto& c = GetParam();
    // The check gives the reason without changing anything; the add that follows must refuse on
    // the same grounds and leave the list empty.
    EXPECT_EQ (nodes->checkConnection (c.source, c.destination, c.amount), c.expected);
    EXPECT_EQ (nodes->addConnection (c.source, c.destination, (float) c.amount), -1);
    EXPECT_EQ (nodes->getConnectionList().size(), 0);

    // The same ends now arrive in a preset. The entry stays in the list, so saving again loses
    // nothing, but it lays no cable and is logged once as skipped.
    presets.updatePresetState (makePreset ({ makeConnection (c.source, c.destination, c.amount) }));
    settle();
    EXPECT_EQ (nodes->getConnectionList().size(), 1) << "the preset keeps its data";
    EXPECT_EQ (nodes->getNumConnectionCables(), 0);
    EXPECT_EQ (g.countAllCables(), fixedCables);
    EXPECT_EQ (log.countStartingWith ("Connections: skipping connection"), 1);
}

INSTANTIATE_TEST_SUITE_P (Connections, ConnectionRefusal, testing::ValuesIn (refusalCases),
                          [] (const testing::TestParamInfo<RefusalCase>& caseInfo) { return std::string (caseInfo.param.name); });

TEST_F (Connections, PerVoiceEndsArePairedByVoice)
{
    // Both ends exist once per voice and are joined voice by voice: 33 cables, not the 33 * 33 =
    // 1089 of every source with every destination.
    EXPECT_EQ (nodes->addConnection ("Synth-ADSR2-adsr_out", "Synth-AnalogFilter1-driveModIn", 1.0f), 0);
    settle();
    const auto uuid = lastConnection()->getUuidString();
    EXPECT_EQ (nodes->getNumCablesOf (uuid), 33);

    // Each filter must hear the envelope of its own voice and no other, the mono voice at index 32
    // included.
    for (int v = 0; v < 33; ++v)
        EXPECT_EQ (g.sourcesOf ("Synth-Voice" + juce::String (v) + "-AnalogFilter1-driveModIn"),
                   juce::StringArray ("Synth-Voice" + juce::String (v) + "-ADSR2-adsr_out"));

    // A per-voice source into one non-voice input sums every voice.
    EXPECT_EQ (nodes->addConnection ("Synth-Voice*-ADSR5-adsr_out", "InsertFx-InsertFx1-Chorus2-amountModIn", 1.0f), 1);
    settle();
    // With no voice on the destination side there is nothing to pair, so all 33 envelopes meet at
    // one input.
    EXPECT_EQ (g.sourcesOf ("InsertFx-InsertFx1-Chorus2-amountModIn").size(), 33);
}

TEST_F (Connections, CablesFollowAmountAndInvert)
{
    nodes->addConnection (lfo1, "MasterFx-MasterFx0-Crossfader1-levelModIn", 0.25f);
    settle();
    auto* connection = lastConnection();
    const auto uuid = connection->getUuidString();
    EXPECT_EQ (gainsOf (uuid), juce::Array<float> (0.25f));

    // Inverting flips the sign of the gain and leaves the amount as it was: 0.25 becomes -0.25.
    connection->invert = true;
    settle();
    EXPECT_EQ (gainsOf (uuid), juce::Array<float> (-0.25f));

    // Begun after the inversion, so the undo below takes back only the new amount: -0.75 returns
    // to -0.25 and the connection stays inverted.
    presets.getUndoManager().beginNewTransaction();
    connection->amount = 0.75f;
    settle();
    EXPECT_EQ (gainsOf (uuid), juce::Array<float> (-0.75f));

    presets.getUndoManager().undo();
    settle();
    EXPECT_EQ (gainsOf (uuid), juce::Array<float> (-0.25f));

    // A connection that is already inverted starts negated; inverted amount 0 is a silent -0.
    presets.updatePresetState (makePreset ({ makeConnection (lfo1, "Synth-AnalogFilter1-driveModIn", 0.25, true),
                                             makeConnection ("Modulation-Modulation0-Lfo2-out", "Synth-AnalogFilter2-driveModIn", 0.0, true) }));
    settle();
    auto& objects = nodes->getConnectionList().getObjects();
    EXPECT_EQ (gainsOf (objects[0]->getUuidString())[0], -0.25f);
    // -0 compares equal to 0, so the sign has to be read with signbit().
    const float negativeZero = gainsOf (objects[1]->getUuidString())[0];
    EXPECT_EQ (negativeZero, 0.0f);
    EXPECT_TRUE (std::signbit (negativeZero));

    // No message announces edits of a connection or a new order.
    recorder.trees.clear();
    // Cables follow a new amount through the value itself, not through a message to the list's
    // listeners, and moving a child changes the order only.
    objects[0]->amount = 0.5f;
    connectionsTree().moveChild (0, 1, nullptr);
    settle();
    EXPECT_TRUE (recorder.trees.empty());
}

TEST_F (Connections, AnAmountTurnedIntoNonsenseSilencesTheCable)
{
    nodes->addConnection (lfo1, "MasterFx-MasterFx0-Crossfader1-levelModIn", 0.5f);
    settle();
    auto* connection = lastConnection();
    // Written straight into the tree, past the check that addConnection() makes. The gain must
    // drop to 0, because an infinite one would spread through everything downstream.
    connection->state.setProperty (brc::ids::amount, std::numeric_limits<double>::infinity(), nullptr);
    settle();
    EXPECT_EQ (gainsOf (connection->getUuidString()), juce::Array<float> (0.0f));

    // The connection recovers as soon as a usable amount arrives, here as text that has to be
    // converted to 0.125.
    connection->state.setProperty (brc::ids::amount, "0.125", nullptr); // text, as read back from XML
    settle();
    EXPECT_EQ (gainsOf (connection->getUuidString()), juce::Array<float> (0.125f));
}

TEST_F (Connections, DisconnectRemovesEveryCableEvenPastAMissingOne)
{
    nodes->addConnection (lfo1, everyFilterCutoff, 1.0f);
    settle();
    const auto uuid = lastConnection()->getUuidString();

    // One cable of the run vanished behind the record's back (an inconsistency the removal
    // must survive): the cables recorded after it must still go.
    auto& middle = g.input ("Synth-Voice16-AnalogFilter1-cutoffModIn");
    {
        // Cable arrays are changed under the manager's lock, in the test as well.
        const juce::ScopedLock sl (g.lock);
        // Index 0 is the fixed cable from ADSR3, index 1 the connection's own.
        middle.cables.remove (1);
    }

    EXPECT_TRUE (nodes->disconnect (uuid));
    // The record must be emptied too, including the entry whose cable was already missing;
    // otherwise the manager would go on counting cables that do not exist.
    EXPECT_EQ (nodes->getNumCablesOf (uuid), 0);
    EXPECT_TRUE (gainsOf (uuid).isEmpty());
    // The 32 remaining cables are gone and the fixed ones are untouched, Voice16's included.
    EXPECT_EQ (g.countAllCables(), fixedCables);
    EXPECT_FALSE (nodes->disconnect (uuid)) << "nothing left to remove";
}

TEST_F (Connections, AnInputThatLosesItsLastCableReadsSilence)
{
    // The filter reads a lone cable at full amount straight from its source; at any other
    // amount the cable is summed into the input's own buffer. Either way, silence once it goes.
    const juce::String target = "Synth-Voice0-AnalogFilter1-driveModIn";
    auto* filter = g.graph.findModule ("Synth-Voice0-AnalogFilter1");

    // Amount 1 takes the direct path and 0.5 the summing path.
    for (float amount : { 1.0f, 0.5f })
    {
        SCOPED_TRACE (amount);
        nodes->addConnection (lfo1, target, amount);
        settle();
        // No default wiring reaches this input, so the new cable is alone; the ASSERT guards the
        // use of cables[0] below.
        ASSERT_EQ (g.input (target).cables.size(), 1);

        auto& source = g.output (lfo1);
        // A ramp that starts at 0.5 with step 0 is a constant 0.5, so sample 10 reads 0.5 at
        // amount 1 and 0.25 at amount 0.5.
        fillRamp (source.buffer, 0, 0.5f, 0.0f, 64);
        filter->sumInputs (64);
        EXPECT_EQ (g.input (target).samples().getSample (0, 10), 0.5f * g.input (target).cables[0]->getGain());
        // Rules out a silent input before the removal, which would make the silence checked
        // afterwards meaningless.
        EXPECT_NE (g.input (target).samples().getSample (0, 10), 0.0f);

        nodes->removeConnection (lastConnection()->getUuidString());
        settle();
        EXPECT_TRUE (g.input (target).cables.isEmpty());
        // The removal alone is not enough to judge by: the inputs are gathered again, and neither
        // the old sum nor the source's samples may show through.
        filter->sumInputs (64);
        EXPECT_TRUE (g.input (target).samples().hasBeenCleared());
        EXPECT_EQ (g.input (target).samples().getMagnitude (0, 0, 64), 0.0f);
    }
}

TEST_F (Connections, GetConnectionByUuidText)
{
    // Searching an empty list is logged; an unknown uuid in a filled list, checked further down,
    // is not.
    EXPECT_EQ (nodes->getConnection ("0123456789abcdef0123456789abcdef"), nullptr);
    EXPECT_EQ (log.countStartingWith ("ObjectList::getObjectWithUuid no objects in list"), 1);

    nodes->addConnection (lfo1, everyFilterCutoff, 1.0f);
    auto* connection = lastConnection();
    const auto text = connection->getUuidString();
    // The text is 32 hex digits without dashes, which the substring positions below depend on.
    ASSERT_EQ (text.length(), 32);

    EXPECT_EQ (nodes->getConnection (text), connection);
    EXPECT_EQ (nodes->getConnection (text.toUpperCase()), connection);
    // Neither capitals nor dashes matter: the text is compared as a uuid, not letter by letter.
    EXPECT_EQ (nodes->getConnection (text.substring (0, 8) + "-" + text.substring (8, 12) + "-" + text.substring (12)), connection);

    log.clear();
    EXPECT_EQ (nodes->getConnection (""), nullptr);
    EXPECT_EQ (nodes->getConnection ("ffffffffffffffffffffffffffffffff"), nullptr);
    EXPECT_EQ (log.countStartingWith ("ObjectList"), 0);

    // Text that matches no connection removes nothing.
    nodes->removeConnection ("not a uuid");
    EXPECT_EQ (nodes->getConnectionList().size(), 1);
}

TEST_F (Connections, DirectoriesHoldEveryPortAndTheirBuildIsTimed)
{
    log.clear();
    nodes->buildMaps (&g.graph);

    // Equal sizes, with every port found under its own id, rule out both missing and surplus
    // entries. equal_range() looks through all entries that share an id, so ports with the same id
    // would each be found.
    const auto listsUnderItsId = [] (const auto& directory, const auto& ports)
    {
        if (directory.size() != ports.size())
            return false;
        for (auto* port : ports)
        {
            const auto range = directory.equal_range (port->id);
            if (std::find_if (range.first, range.second, [port] (const auto& e) { return e.second == port; }) == range.second)
                return false;
        }
        return true;
    };
    EXPECT_TRUE (listsUnderItsId (nodes->getInputDirectory(), g.graph.getAllInputs()));
    EXPECT_TRUE (listsUnderItsId (nodes->getOutputDirectory(), g.graph.getAllOutputs()));

    const auto timings = log.linesStartingWith ("Building maps took ");
    ASSERT_EQ (timings.size(), 1);
    // Cuts out the number alone: "Building maps took 0.42ms" gives "0.42".
    const auto figure = timings[0].fromFirstOccurrenceOf ("took ", false, false).upToLastOccurrenceOf ("ms", false, false);
    EXPECT_TRUE (timings[0].endsWith ("ms")) << timings[0];
    // The letter e and both signs are allowed, because a very small time may be printed with an
    // exponent.
    EXPECT_TRUE (figure.isNotEmpty() && figure.containsOnly ("0123456789.e-+") && figure.getDoubleValue() >= 0.0) << timings[0];

    // Without a graph the directories are emptied and nothing is timed; the cables stay.
    const auto cables = g.countAllCables();
    log.clear();
    // The directories only point at ports, so emptying them leaves the graph and its cables alone.
    nodes->buildMaps (nullptr);
    EXPECT_TRUE (nodes->getInputDirectory().empty());
    EXPECT_TRUE (nodes->getOutputDirectory().empty());
    EXPECT_EQ (log.countStartingWith ("Building maps took "), 0);
    EXPECT_EQ (g.countAllCables(), cables);
}

TEST_F (Connections, CablesStayOnTheirPortsAndOtherChildrenAreIgnored)
{
    const juce::String drive = "Synth-AnalogFilter1-driveModIn";
    auto preset = makePreset ({ makeConnection (lfo1, drive, 0.5) });
    // Has the properties of a valid connection and differs only in its type, so nothing but the
    // type can be the reason for ignoring it.
    juce::ValueTree stranger ("MODULATION");
    stranger.setProperty (brc::ids::sourceID, lfo1, nullptr);
    stranger.setProperty (brc::ids::destID, "MasterFx-MasterFx0-Crossfader1-levelModIn", nullptr);
    preset.getChildWithName (brc::ids::CONNECTIONS).appendChild (stranger, nullptr);
    presets.updatePresetState (preset);
    settle();

    auto& objects = nodes->getConnectionList().getObjects();
    ASSERT_EQ (objects.size(), 1) << "a child of another type is no connection";
    auto* connection = objects[0];
    const auto uuid = connection->getUuidString();
    EXPECT_EQ (nodes->getNumCablesOf (uuid), 33);
    // Only 33 more cables; the stranger would have added a 34th at the crossfader.
    EXPECT_EQ (g.countAllCables(), fixedCables + 33);

    // Identifies the cables by uuid and checks both ends of each, the source by address and the
    // input by the end of its id. The count of 33 makes sure that none has vanished.
    const auto cablesStayPut = [&]
    {
        int found = 0;
        for (auto* in : g.graph.getAllInputs())
            for (auto* cable : in->cables)
                if (cable->uuid == uuid)
                {
                    ++found;
                    if (cable->source != &g.output (lfo1) || ! in->id.endsWith ("-AnalogFilter1-driveModIn"))
                        return false;
                }
        return found == 33;
    };

    // New ends written into a live connection move none of its cables; its amount still counts.
    connection->sourceID = "Modulation-Modulation0-Lfo2-out";
    // Both ends now name other ports, yet cables are laid only when a connection is announced or
    // the list is rebuilt.
    connection->destID = "MasterFx-MasterFx0-Crossfader1-levelModIn";
    settle();
    EXPECT_TRUE (cablesStayPut());
    // Cables are found by uuid rather than by their ends, so the amount still reaches all 33.
    connection->amount = 0.75f;
    settle();
    EXPECT_TRUE (cablesStayPut());
    for (auto gain : gainsOf (uuid))
        EXPECT_EQ (gain, 0.75f);
}

TEST_F (Connections, AnyOtherMessageOnlySendsTheChangeNotification)
{
    // Drains the change messages left over from the fixture's setup, so that exactly one more can
    // be expected below.
    settle();
    const int before = changes.changes;
    brc::Message other (brc::makeTree (brc::ids::MESSAGE, brc::ids::messageID, juce::String ("SomethingElse")));
    // Handed directly to the manager, bypassing the list. An unknown messageID must not touch any
    // cable.
    nodes->messageReceived (other);
    settle();
    EXPECT_EQ (changes.changes, before + 1);
    EXPECT_EQ (g.countAllCables(), fixedCables);
}

TEST_F (Connections, ConnectionsSurviveAnXmlRoundTrip)
{
    nodes->addConnection (lfo1, everyFilterCutoff, 0.5f);
    lastConnection()->invert = true;
    settle();

    const auto xml = presets.getPresetState().toXmlString();
    EXPECT_TRUE (xml.contains ("<CONNECTION"));

    // Values read from XML are text, so the amount and the inversion must survive the conversion
    // back.
    presets.updatePresetState (juce::ValueTree::fromXml (xml));
    settle();

    auto* restored = lastConnection();
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->amount.get(), 0.5f);
    EXPECT_TRUE (restored->invert.get());
    // Amount 0.5 with the inversion kept gives a gain of -0.5, which shows that the cables were
    // laid again from the restored data.
    EXPECT_EQ (gainsOf (restored->getUuidString())[0], -0.5f);
}

TEST (ConnectionComponent, PaintsAPurpleDotInsetByThreePixels)
{
    juce::ValueTree tree (brc::ids::CONNECTION);
    brc::Connection::Ptr connection (new brc::Connection (tree, nullptr));
    EXPECT_EQ (connection->getWidth(), 40);
    EXPECT_EQ (connection->getHeight(), 40);

    // A software image gives the same readable pixels on every platform.
    juce::Image image (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
    {
        // The inner scope ends the Graphics object, so drawing is finished before the pixels are
        // read.
        juce::Graphics g (image);
        connection->paint (g);
    }

    // With an inset of 3 the ellipse spans 3 to 37 in both directions: (20, 6) lies inside it,
    // while (20, 1) and the corner stay transparent.
    EXPECT_EQ (image.getPixelAt (20, 6).getARGB(), 0xff800080u);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (20, 1).getAlpha(), 0) << "above the inset ellipse";

    auto popup = connection->createAmountPopup();
    EXPECT_EQ (popup->getWidth(), 200);
    EXPECT_EQ (popup->slider.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (popup->slider.getMinimum(), 0.0);
    EXPECT_EQ (popup->slider.getMaximum(), 1.0);
    EXPECT_EQ (popup->slider.getBounds(), juce::Rectangle<int> (2, 2, 50, 100));

    // No settle() is needed, as the new value reaches the tree within this call.
    popup->slider.setValue (0.3);
    EXPECT_DOUBLE_EQ ((double) tree[brc::ids::amount], 0.3) << "the slider writes the connection's amount";
}
TEST (ConnectionComponent, OnlyARightButtonPressOpensTheAmountPopup)
{
    juce::ValueTree tree (brc::ids::CONNECTION);
    brc::Connection::Ptr connection (new brc::Connection (tree, nullptr));
    int launched = 0;
    // Takes the place of the real launch, so no window opens in the test; the popup is owned by
    // the lambda's argument and destroyed when it goes.
    connection->launchPopup = [&launched] (std::unique_ptr<brc::Connection::WireAmountPop> popup)
    {
        EXPECT_EQ (popup->getWidth(), 200);
        ++launched;
    };

    // Builds a single click at the centre of the 40 by 40 component; only the modifiers, which
    // tell the mouse button, differ between calls.
    auto press = [&] (juce::ModifierKeys mods)
    {
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 20.0f }, mods, 1.0f,
                                      0.0f, 0.0f, 0.0f, 0.0f, connection.get(), connection.get(), juce::Time::getCurrentTime(),
                                      { 20.0f, 20.0f }, juce::Time::getCurrentTime(), 1, false);
        connection->mouseDown (event);
    };

    press (juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (launched, 0);
    press (juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (launched, 1);
}
} // namespace
