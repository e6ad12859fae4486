/*
 * Exercises message delivery: a broadcaster that serves one set of listeners at once and another
 * by posting, an updater that merges triggers into the latest message, and the trees and ids that
 * messages are made of. Recording listeners note what arrives and on which thread, and can run an
 * action from inside the call to change the registrations mid-delivery. Synchronous sends can be
 * checked as soon as they return; posted ones need the message loop to run first, through pump()
 * or pumpUntil(). The test thread is the message thread, so nothing posted arrives while a test is
 * busy with its own statements.
 */
#include "core/Message.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace
{
/** Records what it receives; optionally runs an action while it is being called. */
class Recorder : public brc::MessageListener
{
public:
    // The call is recorded before the action runs, so a listener that removes itself in onReceive
    // still shows this call.
    void messageReceived (const brc::Message& message) override
    {
        received.add (message.getMessageID());
        threads.push_back (std::this_thread::get_id());

        if (onReceive)
            onReceive (message);
    }

    juce::StringArray received;
    std::vector<std::thread::id> threads;
    std::function<void (const brc::Message&)> onReceive;
};

/** A message that reports its own deletion. */
class TrackedMessage : public brc::Message
{
public:
    // Keeps a reference to the caller's flag, which therefore has to outlive the message, even one
    // that is still waiting in the queue.
    TrackedMessage (const juce::String& id, bool& deletedFlag) :
        brc::Message (brc::makeTree (brc::ids::MESSAGE, brc::ids::messageID, id)), deleted (deletedFlag)
    {
    }

    ~TrackedMessage() override { deleted = true; }

private:
    bool& deleted;
};

// Gives the message loop a turn, since posted deliveries run on this same thread and cannot happen
// until the test lets go of it.
void pump()
{
    orvelle::test::runTimersFor (20);
}

//==============================================================================
TEST (MessageBroadcaster, EachSetIsServedByItsOwnMode)
{
    brc::MessageBroadcaster broadcaster;
    Recorder syncOnly, asyncOnly, both;

    broadcaster.addListener (&syncOnly, false);
    broadcaster.addListener (&asyncOnly, true);
    // Registered once in each set. A send serves only the set of its own mode, so this listener
    // gets each message once and not twice.
    broadcaster.addListener (&both, false);
    broadcaster.addListener (&both, true);

    broadcaster.sendMessage (brc::makeMessage ("Now"), brc::MessageBroadcaster::sendNow);

    // Served before sendMessage returned.
    EXPECT_EQ (syncOnly.received, juce::StringArray ("Now"));
    EXPECT_EQ (both.received, juce::StringArray ("Now"));
    EXPECT_TRUE (asyncOnly.received.isEmpty());

    broadcaster.sendMessage (brc::makeMessage ("Later"), brc::MessageBroadcaster::sendPosted);
    EXPECT_TRUE (asyncOnly.received.isEmpty());

    pump();
    // The posted message must not reach the synchronous set, not even late.
    EXPECT_EQ (syncOnly.received, juce::StringArray ("Now"));
    EXPECT_EQ (asyncOnly.received, juce::StringArray ("Later"));
    EXPECT_EQ (both.received, juce::StringArray ({"Now", "Later"}));
}

TEST (MessageBroadcaster, RegistrationIgnoresNullAndDuplicates)
{
    brc::MessageBroadcaster broadcaster;
    Recorder listener, stranger;

    broadcaster.addListener (nullptr, false);
    broadcaster.addListener (nullptr, true);
    broadcaster.addListener (&listener, false);
    broadcaster.addListener (&listener, false);
    // Removing a listener that was never added, or null, must have no effect on the one that is
    // registered.
    broadcaster.removeListener (&stranger);
    broadcaster.removeListener (nullptr);

    broadcaster.sendMessage (brc::makeMessage ("Once"), brc::MessageBroadcaster::sendNow);
    EXPECT_EQ (listener.received, juce::StringArray ("Once"));

    // One removal is enough after two additions, because the second addition made no second entry.
    broadcaster.removeListener (&listener);
    broadcaster.sendMessage (brc::makeMessage ("Never"), brc::MessageBroadcaster::sendNow);
    EXPECT_EQ (listener.received, juce::StringArray ("Once"));
}

TEST (MessageBroadcaster, SynchronousSendDeletesTheMessageAfterTheLastListener)
{
    brc::MessageBroadcaster broadcaster;
    std::array<Recorder, 3> listeners;
    bool deleted = false;
    std::vector<bool> deletedDuringCall;

    for (auto& l : listeners)
    {
        // Samples the flag during each call, as the message must still be alive for the last
        // listener as much as for the first.
        l.onReceive = [&] (const brc::Message&)
        { deletedDuringCall.push_back (deleted); };
        broadcaster.addListener (&l, false);
    }

    // The broadcaster takes ownership of the message, so the test must not delete it. By the time
    // a synchronous send returns, the message is gone.
    broadcaster.sendMessage (new TrackedMessage ("Tracked", deleted), brc::MessageBroadcaster::sendNow);

    EXPECT_EQ (deletedDuringCall, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE (deleted);
}

TEST (MessageBroadcaster, SynchronousDeliveryRunsOnTheSendersThread)
{
    brc::MessageBroadcaster broadcaster;
    Recorder listener;
    broadcaster.addListener (&listener, false);

    std::thread::id sender;
    std::thread worker ([&]
                        {
                            // Written by the worker and read after join(), which orders the two
                            // accesses. There is no pump, so the message can only have been
                            // delivered inside sendMessage on the worker.
                            sender = std::this_thread::get_id();
                            broadcaster.sendMessage (brc::makeMessage ("FromWorker"), brc::MessageBroadcaster::sendNow); });
    worker.join();

    ASSERT_EQ (listener.threads.size(), 1u);
    EXPECT_EQ (listener.threads[0], sender);
}

//==============================================================================
/**
    Listeners served in address order: the elements of one array have ascending addresses, so
    the test knows who comes before whom. Run for both the synchronous and the posted path.
*/
class ListenerChangesDuringDelivery : public testing::TestWithParam<bool>
{
protected:
    // Delivery is finished on return in both modes: the synchronous send does it itself and the
    // posted one is pumped through. The tests below can then check the same results for both.
    void send (const juce::String& id)
    {
        const bool posted = GetParam();
        broadcaster.sendMessage (brc::makeMessage (id), posted ? brc::MessageBroadcaster::sendPosted
                                                               : brc::MessageBroadcaster::sendNow);
        if (posted)
            pump();
    }

    // Registers the first listeners in the set that send() will serve. The array has six, so a
    // test that adds four still has spare ones to bring in during a delivery.
    void addAll (int count)
    {
        for (int i = 0; i < count; ++i)
            broadcaster.addListener (&listeners[static_cast<size_t> (i)], GetParam());
    }

    Recorder& at (int i) { return listeners[static_cast<size_t> (i)]; }

    brc::MessageBroadcaster broadcaster;
    std::array<Recorder, 6> listeners;
};

TEST_P (ListenerChangesDuringDelivery, AListenerRemovedBeforeItsTurnIsNotCalled)
{
    addAll (4);
    // Listener 2 is removed while listener 0 is being called, two places ahead of its turn.
    // Listener 3 must still be reached although the set has shrunk in front of it.
    at (0).onReceive = [this] (const brc::Message&)
    { broadcaster.removeListener (&at (2)); };

    send ("First");

    EXPECT_EQ (at (0).received.size(), 1);
    EXPECT_EQ (at (1).received.size(), 1);
    EXPECT_TRUE (at (2).received.isEmpty());
    EXPECT_EQ (at (3).received.size(), 1);
}

TEST_P (ListenerChangesDuringDelivery, AListenerMayRemoveItselfAndNobodyIsCalledTwice)
{
    addAll (4);
    // Changes the set on both sides of the current position: an entry already served is added
    // again, the current one goes and comes back, and a new one appears further on. A delivery
    // that kept its place by index alone could repeat or miss someone.
    at (1).onReceive = [this] (const brc::Message&)
    {
        broadcaster.removeListener (&at (1));
        broadcaster.addListener (&at (0), GetParam()); // already served: not again
        broadcaster.addListener (&at (1), GetParam()); // itself, back again: not again
        broadcaster.addListener (&at (5), GetParam()); // not yet served: at most once
    };

    send ("First");

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (at (i).received.size(), 1) << "listener " << i;

    // Zero and one are both accepted: whether a listener added during a delivery hears the current
    // message is left open.
    EXPECT_LE (at (5).received.size(), 1);

    at (1).onReceive = nullptr;
    // Listener 1 put itself back during the first delivery, so it has to be removed again before
    // the second send. It then stays at 1, while listener 0, whose repeated addition made no
    // second entry, goes from 1 to 2.
    broadcaster.removeListener (&at (1));
    send ("Second");
    EXPECT_EQ (at (1).received.size(), 1);
    EXPECT_EQ (at (0).received.size(), 2);
}

TEST_P (ListenerChangesDuringDelivery, AllListenersRemovedByTheFirstStopTheDelivery)
{
    addAll (3);
    at (0).onReceive = [this] (const brc::Message&)
    {
        // Runs over all six, so it also removes the listener being called and three that were
        // never registered.
        for (auto& l : listeners)
            broadcaster.removeListener (&l);
    };

    send ("Only");

    EXPECT_EQ (at (0).received.size(), 1);
    EXPECT_TRUE (at (1).received.isEmpty());
    EXPECT_TRUE (at (2).received.isEmpty());
}

// Runs every test of the fixture twice; the parameter serves both as the flag for addListener and
// as the choice of send mode.
INSTANTIATE_TEST_SUITE_P (Modes, ListenerChangesDuringDelivery, testing::Values (false, true),
                          [] (const testing::TestParamInfo<bool>& row)
                          { return row.param ? "Posted" : "Synchronous"; });

//==============================================================================
TEST (MessageBroadcaster, AListenerRemovedAfterPostingReceivesNothing)
{
    brc::MessageBroadcaster broadcaster;
    Recorder leaving, staying;
    broadcaster.addListener (&leaving, true);
    broadcaster.addListener (&staying, true);

    broadcaster.sendMessage (brc::makeMessage ("Posted"), brc::MessageBroadcaster::sendPosted);
    // Removed between the posting and the delivery: who receives a posted message is settled when
    // it is delivered, not when it is sent.
    broadcaster.removeListener (&leaving);
    pump();

    EXPECT_TRUE (leaving.received.isEmpty());
    EXPECT_EQ (staying.received, juce::StringArray ("Posted"));
}

TEST (MessageBroadcaster, AMessageForADestroyedBroadcasterIsDropped)
{
    // The listener and the flag stand outside the inner block, so they still exist when the queued
    // message is handled after its broadcaster has gone.
    Recorder listener;
    bool deleted = false;

    {
        brc::MessageBroadcaster broadcaster;
        broadcaster.addListener (&listener, true);
        broadcaster.sendMessage (new TrackedMessage ("Orphan", deleted), brc::MessageBroadcaster::sendPosted);
    }

    pump();
    EXPECT_TRUE (listener.received.isEmpty());
    EXPECT_TRUE (deleted); // JUCE frees it once the queue has passed it on to nobody
}

TEST (MessageBroadcaster, PostedMessagesArriveOnTheMessageThreadInOrder)
{
    brc::MessageBroadcaster broadcaster;
    Recorder listener;
    broadcaster.addListener (&listener, true);

    std::thread worker ([&]
                        {
                            for (int i = 0; i < 5; ++i)
                                broadcaster.sendMessage (brc::makeMessage ("M" + juce::String (i)),
                                                         brc::MessageBroadcaster::sendPosted); });
    // All five are queued before this thread dispatches any of them. Unlike the updater below, the
    // broadcaster merges nothing, so five separate deliveries are expected, in the order of
    // sending.
    worker.join();

    EXPECT_TRUE (orvelle::test::pumpUntil ([&]
                                           { return listener.received.size() == 5; }));
    EXPECT_EQ (listener.received, juce::StringArray ({"M0", "M1", "M2", "M3", "M4"}));

    for (auto id : listener.threads)
        EXPECT_EQ (id, std::this_thread::get_id()); // the test thread is the message thread
}

//==============================================================================
class UpdaterListener : public brc::AsyncUpdaterWithMessage::Listener
{
public:
    void handleAsyncMessage (const brc::Message& message) override
    {
        received.add (message.getMessageID());
        // Once false, it stays false, so a single call on another thread is enough to fail the
        // check at the end.
        onThreadOfMessageManager = onThreadOfMessageManager && juce::MessageManager::getInstance()->isThisTheMessageThread();

        if (onReceive)
            onReceive();
    }

    juce::StringArray received;
    bool onThreadOfMessageManager = true;
    std::function<void()> onReceive;
};

TEST (AsyncUpdaterWithMessage, MessagesBeforeTheUpdateCoalesceIntoTheLatest)
{
    brc::AsyncUpdaterWithMessage updater;
    UpdaterListener a, b;
    updater.addListener (&a);
    updater.addListener (&b);

    // Plain locals passed by reference: the updater does not take them over, and the first one is
    // triggered again further down.
    const brc::Message first (brc::makeTree (brc::ids::MESSAGE, brc::ids::messageID, "First"));
    const brc::Message second (brc::makeTree (brc::ids::MESSAGE, brc::ids::messageID, "Second"));
    updater.triggerAsyncUpdateWithMessage (first);
    updater.triggerAsyncUpdateWithMessage (second);

    // A trigger only schedules the update, even when it is made on the message thread.
    EXPECT_TRUE (a.received.isEmpty());
    pump();

    // Two triggers before the loop runs give one delivery, and the older message is lost. Use the
    // broadcaster where each message counts.
    EXPECT_EQ (a.received, juce::StringArray ("Second"));
    EXPECT_EQ (b.received, juce::StringArray ("Second"));

    // Nothing is delivered again until the next trigger.
    pump();
    EXPECT_EQ (a.received.size(), 1);

    updater.triggerAsyncUpdateWithMessage (first);
    pump();
    // Merging covers only the triggers since the last delivery, so a new trigger is delivered even
    // with a message that was used before.
    EXPECT_EQ (a.received, juce::StringArray ({"Second", "First"}));
}

TEST (AsyncUpdaterWithMessage, TriggersFromAnotherThreadAreDeliveredOnTheMessageThread)
{
    brc::AsyncUpdaterWithMessage updater;
    UpdaterListener listener;
    updater.addListener (&listener);

    std::thread worker ([&]
                        {
                            for (int i = 0; i < 100; ++i)
                            {
                                const brc::Message m (brc::makeTree (brc::ids::MESSAGE, brc::ids::messageID,
                                                                     "N" + juce::String (i)));
                                updater.triggerAsyncUpdateWithMessage (m);
                            } });
    worker.join();

    // How many of the 100 triggers are delivered depends on the merging, so the test waits for the
    // last one, which must never be dropped.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&]
                                           { return listener.received.contains ("N99"); }));
    // Another turn of the loop, so that a stray older message arriving after N99 would show up as
    // the last entry.
    pump();

    EXPECT_TRUE (listener.onThreadOfMessageManager);
    EXPECT_EQ (listener.received.strings.getLast(), "N99");
    EXPECT_LE (listener.received.size(), 100);
}

TEST (AsyncUpdaterWithMessage, AListenerMayRemoveItselfWhileCalled)
{
    brc::AsyncUpdaterWithMessage updater;
    UpdaterListener leaving, staying;
    // Removes itself during the first delivery. The other listener must still get that message,
    // and both messages in all.
    leaving.onReceive = [&]
    { updater.removeListener (&leaving); };
    updater.addListener (&leaving);
    updater.addListener (&staying);

    for (const auto* id : {"One", "Two"})
    {
        // The message is a temporary that is gone before pump() runs, so the updater has to hold
        // on to its content itself.
        updater.triggerAsyncUpdateWithMessage (brc::Message (brc::makeTree (brc::ids::MESSAGE, brc::ids::messageID, id)));
        pump();
    }

    EXPECT_EQ (leaving.received, juce::StringArray ("One"));
    EXPECT_EQ (staying.received, juce::StringArray ({"One", "Two"}));
}

//==============================================================================
TEST (MakeTree, PropertiesStandInArgumentOrderWithTheirTypes)
{
    // The arguments after the type are read in pairs of name and value. A literal and a
    // juce::String both end up as strings, and the float is held as a double; 0.25 is exact in
    // binary, so the comparison below needs no tolerance.
    const auto connection = brc::makeTree (brc::ids::CONNECTION, brc::ids::sourceID, "a-out0", brc::ids::destID,
                                           juce::String ("b-in1"), brc::ids::amount, 0.25f);

    EXPECT_EQ (connection.getType(), brc::ids::CONNECTION);
    ASSERT_EQ (connection.getNumProperties(), 3);
    EXPECT_EQ (connection.getPropertyName (0), brc::ids::sourceID);
    EXPECT_EQ (connection.getPropertyName (1), brc::ids::destID);
    EXPECT_EQ (connection.getPropertyName (2), brc::ids::amount);
    EXPECT_TRUE (connection[brc::ids::sourceID].isString());
    EXPECT_TRUE (connection[brc::ids::destID].isString());
    EXPECT_TRUE (connection[brc::ids::amount].isDouble());
    EXPECT_DOUBLE_EQ (static_cast<double> (connection[brc::ids::amount]), 0.25);

    const auto sample = brc::makeTree (brc::ids::SAMPLE, brc::ids::sampleUuid, "u", brc::ids::start, 0.0,
                                       brc::ids::end, 1.0, brc::ids::loopStart, 0.1, brc::ids::loopEnd, 0.9);
    // Spelled out separately from the call, so that the order is checked by position and not only
    // by the presence of each name.
    const juce::Identifier sampleOrder[] = {brc::ids::sampleUuid, brc::ids::start, brc::ids::end, brc::ids::loopStart,
                                            brc::ids::loopEnd};

    ASSERT_EQ (sample.getNumProperties(), 5);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (sample.getPropertyName (i), sampleOrder[i]);

    // The id of a message is simply the messageID property of its tree.
    const auto message = brc::makeTree (brc::ids::MESSAGE, brc::ids::messageID, brc::messageIds::PresetLoaded);
    EXPECT_EQ (brc::Message (message).getMessageID(), "PresetLoaded");
    EXPECT_TRUE (brc::Message (message).is (brc::messageIds::PresetLoaded));
    EXPECT_FALSE (brc::Message (message).is ("presetloaded")); // ids compare case-sensitively
}

// Pairs the constant with its own spelling, since #name turns the argument into a string literal.
// MSG (FXRebuilt) gives the constant brc::messageIds::FXRebuilt and the text "FXRebuilt".
#define MSG(name)                               \
    std::pair<const juce::String&, const char*> \
    {                                           \
        brc::messageIds::name, #name            \
    }

TEST (MessageIds, EveryIdIsItsOwnNameAndUnique)
{
    // Filled in by hand: a new id is checked only once it has been added here. The first member is
    // a reference, so the constants are not copied.
    const std::pair<const juce::String&, const char*> ids[] = {
        MSG (ChordItemAdded), MSG (ChordItemRemoved), MSG (ChordPaletteOrderChanged), MSG (ChordPaletteRebuilt),
        MSG (ChordGroovesItemAdded), MSG (ChordGroovesItemRemoved), MSG (ChordGroovesListOrderChanged),
        MSG (ChordGroovesListRebuilt), MSG (TransformerConfigAdded), MSG (TransformerConfigRemoved),
        MSG (TransformerConfigOrderChanged), MSG (TransformerConfigListRebuilt), MSG (GroupAdded),
        MSG (GroupRemoved), MSG (GroupsRebuilt), MSG (SampleAdded), MSG (SampleRemoved), MSG (SamplesRebuilt),
        MSG (ConnectionAdded), MSG (ConnectionRemoved), MSG (ConnectionsRebuilt), MSG (MacroMappingAdded),
        MSG (MacroMappingRemoved), MSG (MacroMappingsRebuilt), MSG (ChordPaletteCleared), MSG (OctaveChanged),
        MSG (PaletteKeyChanged), MSG (SessionKeyChanged), MSG (KeyLockChanged), MSG (PaletteSaved),
        MSG (PaletteUnlinked), MSG (PalettePreviewEnded), MSG (PalettePreviewStopped),
        MSG (PlaylistGroovesUpdated), MSG (TransformerActivated), MSG (TransformerDeactivated),
        MSG (TransformerUpdated), MSG (PerformanceTransformerActivated), MSG (PerformanceTransformerDeactivated),
        MSG (EditingTransformer), MSG (CloseTransformerEditor), MSG (PresetLoaded), MSG (PresetPreviewStart),
        MSG (PresetPreviewStop), MSG (SampleLoaded), MSG (AvailableSamplesUpdated),
        MSG (AvailableInstrumentsUpdated), MSG (ZoomLevelUpdated), MSG (FXRebuilt), MSG (FXPresetChanged),
        MSG (MacroKnobHovered), MSG (MacroKnobLeft), MSG (MacroDragStart), MSG (MacroDragEnd)};

    // insert() returns false in .second when an equal string is already there, which catches two
    // ids with the same text.
    std::set<juce::String> seen;

    for (const auto& [id, name] : ids)
    {
        EXPECT_EQ (id, juce::String (name));
        EXPECT_TRUE (seen.insert (id).second) << name;
    }
}

#undef MSG
} // namespace
