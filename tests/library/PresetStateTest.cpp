/*
 * Checks how one live preset tree is shared between a manager and its listeners, which hear of
 * edits below the tree and of its replacement through two separate calls. A recording listener
 * keeps these calls in order with the tree handed over, so the tests can compare counts and
 * identity; == on trees asks for the same shared node. A replacement made on the message thread
 * takes effect at once, while one from another thread is posted and needs the message loop to run.
 * The last test does without the manager and feeds a listener straight from ValueTree callbacks.
 */
#include "core/Identifiers.h"
#include "core/StateListeners.h"
#include "library/PresetManager.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace
{
// One recorded callback. The tree is a handle to the shared node, not a copy, so a test can tell
// which node was passed and not merely what it contained.
struct Call
{
    juce::String what;
    juce::ValueTree tree;
};

/** A manager that follows the preset tree the way the engine's managers do. */
class FollowingManager : public brc::PresetStateListener
{
public:
    explicit FollowingManager (brc::PresetManager& pm) :
        presetManager (pm) { presetManager.addPresetStateListener (this); }
    // The manager is held by reference and has to outlive this listener, which must take itself
    // off the list before it goes.
    ~FollowingManager() override { presetManager.removePresetStateListener (this); }

    void presetStateChanged (juce::ValueTree& changedTree) override { calls.push_back ({"changed", changedTree}); }

    void presetStateReplaced (juce::ValueTree& newState) override
    {
        calls.push_back ({"replaced", newState});
        // A handle taken from inside the old tree stays with the old tree after a switch. Without
        // this lookup, params would go on showing the previous preset. If the new state has no
        // PARAMS child, the handle becomes invalid.
        params = newState.getChildWithName (brc::ids::PARAMS); // re-bind, as the parameter manager does
    }

    brc::PresetManager& presetManager;
    std::vector<Call> calls;
    juce::ValueTree params;
};

// Builds a new, separate tree on each call, with one PARAM under PARAMS and neither a uuid nor a
// tag.
juce::ValueTree makePreset (const juce::String& name)
{
    juce::ValueTree preset (brc::ids::PRESET);
    preset.setProperty (brc::ids::name, name, nullptr);

    juce::ValueTree params (brc::ids::PARAMS);
    juce::ValueTree param (brc::ids::PARAM);
    param.setProperty (brc::ids::id, "Synth-Voice0-Osc1-Level", nullptr);
    param.setProperty (brc::ids::value, 0.5, nullptr);
    params.appendChild (param, nullptr);
    preset.appendChild (params, nullptr);
    return preset;
}

class PresetStateTest : public testing::Test
{
protected:
    brc::PresetManager presetManager;
    // Declared after the manager, so both are destroyed before it and can still unregister.
    FollowingManager first{presetManager}, second{presetManager};
};

TEST_F (PresetStateTest, TheLiveTreeStartsAsAnEmptyPreset)
{
    EXPECT_TRUE (presetManager.getPresetState().isValid());
    EXPECT_EQ (presetManager.getPresetState().getType(), brc::ids::PRESET);
    EXPECT_EQ (presetManager.getPresetState()[brc::ids::name].toString(), "New Preset");
    EXPECT_EQ (presetManager.getPresetState()[brc::ids::uuid].toString().length(), 32);

    EXPECT_FALSE (presetManager.getUndoManager().canUndo());
}

TEST_F (PresetStateTest, ChangesBelowTheTreeReachEveryListenerWithTheTreeConcerned)
{
    // The tree a manager starts with has no PARAMS child to edit, so a filled one goes in first.
    presetManager.updatePresetState (makePreset ("A"));
    // Clears the first listener's record only. The second keeps the replacement, hence four calls
    // against five at the end.
    first.calls.clear();

    auto state = presetManager.getPresetState();
    auto params = state.getChildWithName (brc::ids::PARAMS);
    auto param = params.getChild (0);

    param.setProperty (brc::ids::value, 0.75, nullptr);
    params.appendChild (juce::ValueTree (brc::ids::PARAM), nullptr);
    // The children go from [original, added] to [added, original]. The removal at index 0 then
    // takes out the added one.
    params.moveChild (0, 1, nullptr);
    params.removeChild (0, nullptr);

    ASSERT_EQ (first.calls.size(), 4u);
    EXPECT_EQ (first.calls[0].tree, param);  // the tree whose property changed
    EXPECT_EQ (first.calls[1].tree, params); // the parent of the added child
    EXPECT_EQ (first.calls[2].tree, params); // the parent of the moved children
    EXPECT_EQ (first.calls[3].tree, params); // the parent of the removed child

    for (const auto& call : first.calls)
        EXPECT_EQ (call.what, "changed");

    EXPECT_EQ (second.calls.size(), 5u); // it also saw the replacement
}

TEST_F (PresetStateTest, ReplacementRedirectsEveryListenerOnceAndNothingElse)
{
    // Keeps the old tree alive and within reach after the switch, to show that editing it no
    // longer reaches the listeners.
    auto oldState = presetManager.getPresetState();
    auto newState = makePreset ("B");

    presetManager.updatePresetState (newState);

    for (auto* listener : {&first, &second})
    {
        // A single call also shows that registering announces nothing and that the switch is not
        // accompanied by "changed" calls.
        ASSERT_EQ (listener->calls.size(), 1u);
        EXPECT_EQ (listener->calls[0].what, "replaced");
        EXPECT_EQ (listener->calls[0].tree, newState); // the same shared tree, not a copy
        EXPECT_EQ (listener->params, newState.getChildWithName (brc::ids::PARAMS));
    }

    EXPECT_EQ (presetManager.getPresetState(), newState);

    // The old tree is no longer followed; edits of the new shared tree are.
    oldState.setProperty (brc::ids::name, "old", nullptr);
    EXPECT_EQ (first.calls.size(), 1u);
    newState.setProperty (brc::ids::name, "renamed", nullptr);
    EXPECT_EQ (first.calls.size(), 2u);
    EXPECT_EQ (presetManager.getPresetState()[brc::ids::name], juce::var ("renamed"));
}

TEST_F (PresetStateTest, ASwitchCannotBeUndone)
{
    auto& undo = presetManager.getUndoManager();
    // Passing the undo manager is what records the edit; edits made with nullptr leave no history.
    presetManager.getPresetState().setProperty (brc::ids::name, "edited", &undo);
    undo.beginNewTransaction();
    ASSERT_TRUE (undo.canUndo());

    presetManager.updatePresetState (makePreset ("C"));
    EXPECT_FALSE (undo.canUndo());

    // Edits of the new preset are undoable again, long histories included.
    for (int i = 0; i < 100; ++i)
    {
        // Opens a step of its own for each edit. Without it the edits would gather in one
        // transaction and a single undo would take them all back.
        undo.beginNewTransaction();
        presetManager.getPresetState().setProperty (brc::ids::tag, i, &undo);
    }

    int steps = 0;
    while (undo.undo())
        ++steps;

    EXPECT_EQ (steps, 100);
    // The first of the 100 edits added the tag, so undoing it removes the property altogether and
    // does not leave a value behind.
    EXPECT_FALSE (presetManager.getPresetState().hasProperty (brc::ids::tag));
}

TEST_F (PresetStateTest, AnInvalidStateIsRefused)
{
    const auto before = presetManager.getPresetState();
    presetManager.updatePresetState (juce::ValueTree());

    // The refusal is silent: the same node stays live and no listener is called.
    EXPECT_EQ (presetManager.getPresetState(), before);
    EXPECT_TRUE (first.calls.empty());
}

TEST_F (PresetStateTest, ARemovedListenerHearsNothing)
{
    presetManager.removePresetStateListener (&first);
    presetManager.updatePresetState (makePreset ("D"));
    presetManager.getPresetState().setProperty (brc::ids::name, "x", nullptr);

    EXPECT_TRUE (first.calls.empty());
    // The listener still registered hears both the replacement and the renaming.
    EXPECT_EQ (second.calls.size(), 2u);

    presetManager.addPresetStateListener (&first); // the fixture's listener unregisters itself
}

TEST_F (PresetStateTest, ASwitchFromAnotherThreadHappensLaterOnTheMessageThread)
{
    const auto newState = makePreset ("E");
    std::thread worker ([&]
                        { presetManager.updatePresetState (newState); });
    // The worker's call has returned by now, but this thread, which is the message thread, has not
    // run its loop since. The checks below therefore do not depend on timing.
    worker.join();

    EXPECT_TRUE (first.calls.empty());
    EXPECT_NE (presetManager.getPresetState(), newState);

    EXPECT_TRUE (orvelle::test::pumpUntil ([&]
                                           { return !first.calls.empty(); }));
    EXPECT_EQ (presetManager.getPresetState(), newState);
    EXPECT_EQ (first.calls[0].what, "replaced");
}

TEST (PresetManagerLifetime, APostedSwitchForADeletedManagerIsDropped)
{
    // The manager lives in storage of the test's own, which is scribbled over once the manager
    // is gone: a posted switch that still reached it would follow garbage pointers and crash
    // (and AddressSanitizer reports the same switch on a heap manager as a use after free).
    alignas (brc::PresetManager) static unsigned char storage[sizeof (brc::PresetManager)];
    auto* doomed = new (storage) brc::PresetManager();

    std::thread worker ([&]
                        { doomed->updatePresetState (makePreset ("F")); });
    // Joining makes sure the switch was posted before the manager is destroyed; otherwise the
    // worker could call into a dead object.
    worker.join();

    // An object made by placement new has to be destroyed by hand. The storage may be overwritten
    // only after that, as the destructor still needs its members.
    doomed->~PresetManager();
    std::memset (storage, 0xa5, sizeof (storage));

    // Runs the message loop, so that the posted switch gets its turn while the manager is already
    // gone.
    orvelle::test::runTimersFor (30);

    auto heapManager = std::make_unique<brc::PresetManager>();
    std::thread heapWorker ([&]
                            { heapManager->updatePresetState (makePreset ("G")); });
    heapWorker.join();
    heapManager.reset();
    orvelle::test::runTimersFor (30);
}

//==============================================================================
class ObjectFollower : public brc::ObjectStateListener
{
public:
    void objectStateChanged (juce::ValueTree& changedTree) override { trees.push_back (changedTree); }
    std::vector<juce::ValueTree> trees;
};

TEST (ObjectStateListener, EveryCallbackBecomesOneChangeWithItsFirstTree)
{
    juce::ValueTree module (brc::ids::FX);
    juce::ValueTree child (brc::ids::PARAM);
    ObjectFollower follower;
    // A listener on a tree also hears of changes in its subtree, which is how the child's property
    // edit below reaches the follower.
    module.addListener (&follower);

    module.setProperty (brc::ids::fx_name, brc::ids::Reverb, nullptr);
    module.appendChild (child, nullptr);
    child.setProperty (brc::ids::value, 1, nullptr);
    module.appendChild (juce::ValueTree (brc::ids::PARAM), nullptr);
    module.moveChild (0, 1, nullptr);
    module.removeChild (child, nullptr);

    juce::ValueTree elsewhere (brc::ids::FX);
    juce::ValueTree handle (module);
    // Listeners belong to the handle they were added to. Only this one is reassigned, so the
    // redirect is reported once, with the tree it now points to.
    handle.addListener (&follower);
    handle = elsewhere; // redirected

    // Seven calls: six edits and one redirect. Adding, moving and removing report the parent, and
    // a property edit reports the tree that holds the property.
    const std::vector<juce::ValueTree> expected{module, module, child, module, module, module, elsewhere};
    EXPECT_EQ (follower.trees, expected);

    // Taken off both handles, since each has its own list and would otherwise keep a pointer to
    // the follower.
    module.removeListener (&follower);
    handle.removeListener (&follower);
}
} // namespace
