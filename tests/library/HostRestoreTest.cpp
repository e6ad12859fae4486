// The host's view of a restored state: every parameter reads the restored value as soon as the
// host's call returns, on whichever thread it calls; host changes made before the call never land
// after it; and a saved instance restored into a fresh one sounds and looks the same.

#include "LibraryFixtures.h"

#include "../core/EngineTestRig.h"
#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "params/AudioParam.h"
#include "params/ParameterManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
using orvelle::enginetest::EngineRig;

// Reads the normalised values in the processor's parameter order, so two results can be compared
// by index, even when they come from two instances.
std::vector<float> hostValues (PluginProcessor& processor)
{
    std::vector<float> values;

    for (auto* param : processor.getParameters())
        values.push_back (param->getValue());

    return values;
}

// Compares by position and returns how many entries differ. It runs over the length of a, so b
// must be at least as long. Passing a processor also reports each difference as a test failure by
// name, so do that only where no difference is expected.
int countDifferent (const std::vector<float>& a, const std::vector<float>& b, PluginProcessor* names = nullptr)
{
    int n = 0;

    for (size_t i = 0; i < a.size(); ++i)
    {
        const bool differs = std::abs (a[i] - b[i]) > 1.0e-6f;
        n += differs ? 1 : 0;

        if (differs && names != nullptr)
            ADD_FAILURE() << names->getParameters()[(int) i]->getName (100) << ": " << a[i] << " / " << b[i];
    }

    return n;
}

/** Moves every parameter to a random value as a host does, from a thread that is not the message
    thread, so that the changes wait in the parameter manager's parking slots. */
void randomiseFromHostThread (PluginProcessor& processor, juce::Random& random)
{
    // The lambda holds references to the caller's objects, which is sound because the thread is
    // joined before this function returns. After the join all the changes have been sent, though
    // not necessarily applied to the tree.
    std::thread host ([&]
                      {
                          for (auto* param : processor.getParameters())
                              param->setValueNotifyingHost (random.nextFloat()); });
    host.join();
}

struct RestoreCase
{
    const char* label;
    bool restoreFromHostThread;
    // How long timers run between the random changes and the restore, which decides whether some
    // changes may have landed in the tree by then.
    int messagePumpBeforeRestoreMs;
};

class HostRestore : public testing::TestWithParam<RestoreCase>
{
};

// Saves a state, scrambles the parameters, restores, and compares twice: at once, and again after
// the deferred part of the restore has run.
TEST_P (HostRestore, EveryParameterReadsTheRestoredValueWhenTheCallReturns)
{
    const auto& c = GetParam();
    EngineRig rig;
    rig.set ("Synth-VCA1-Pan", -0.25f);
    rig.set ("Synth-Engines1-On", 1.0f);

    juce::MemoryBlock saved;
    rig.processor.getStateInformation (saved);
    const auto expected = hostValues (rig.processor);

    // A fixed seed keeps the random values the same in each run.
    juce::Random random (1234);
    randomiseFromHostThread (rig.processor, random);
    // Proves the scrambling took effect; without it, the checks for zero differences could pass
    // with a restore that does nothing.
    ASSERT_GT (countDifferent (hostValues (rig.processor), expected), 700);

    // Some of the random changes may already have reached the tree before the restore.
    orvelle::test::runTimersFor (c.messagePumpBeforeRestoreMs);

    if (c.restoreFromHostThread)
    {
        // Joined at once, so the check below sees the moment the host's call has returned.
        std::thread host ([&] { rig.processor.setStateInformation (saved.getData(), (int) saved.getSize()); });
        host.join();
    }
    else
    {
        rig.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    }

    // No messages are pumped between the restore and this check, so the values must already be
    // right without help from the message loop.
    EXPECT_EQ (countDifferent (hostValues (rig.processor), expected, &rig.processor), 0) << "right after the call";

    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! rig.presets().isRestoringHostState(); }));
    // Gives timers a chance to deliver host changes still waiting from before the restore; one
    // that landed now would overwrite a restored value and show up below.
    orvelle::test::runTimersFor (50);
    EXPECT_EQ (countDifferent (hostValues (rig.processor), expected, &rig.processor), 0) << "after the restore was applied";

    juce::MemoryBlock again;
    rig.processor.getStateInformation (again);
    // Compares the saved bytes, which also covers state that is not a host parameter.
    EXPECT_EQ (again, saved);
}

INSTANTIATE_TEST_SUITE_P (Threads, HostRestore,
                          testing::Values (RestoreCase { "MessageThread", false, 0 },
                                           RestoreCase { "HostThread", true, 0 },
                                           RestoreCase { "HostThreadAfterSomeChangesLanded", true, 15 }),
                          [] (const testing::TestParamInfo<RestoreCase>& p) { return std::string (p.param.label); });

// The counterpart of the test above: a change sent after the restore call must survive, even
// though the restore has not been fully applied when it arrives.
TEST (HostRestoreOrder, ChangesAfterTheCallAreKeptAndApplyOnTheRestoredState)
{
    EngineRig rig;
    juce::MemoryBlock saved;
    rig.processor.getStateInformation (saved);

    auto& pan = rig.param ("Synth-VCA1-Pan");
    const int index = pan.getParameterIndex();

    rig.processor.setStateInformation (saved.getData(), (int) saved.getSize());

    // Sent before any messages are pumped, so it falls between the return of the call and the
    // deferred work awaited below.
    std::thread host ([&] { rig.processor.getParameters()[index]->setValueNotifyingHost (0.9f); });
    host.join();

    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! rig.presets().isRestoringHostState(); }));
    orvelle::test::runTimersFor (50);

    EXPECT_NEAR (pan.getValue(), 0.9f, 1.0e-6f);
    // The tree holds the value in the parameter's own range, so it is compared with get(), not
    // with the normalised getValue() used above.
    EXPECT_NEAR ((float) pan.getParamChild()[brc::ids::value], pan.get(), 1.0e-6f);
    // Comparing two ValueTrees with == asks whether they are the same node, not whether they look
    // alike. The parameter must be attached to the tree now in use, not to one left over from
    // before the restore.
    EXPECT_EQ (pan.getParamChild().getParent().getParent(), rig.presets().getPresetState());
}

TEST (HostRestoreOrder, TwoRestoresInARowLeaveTheLaterOne)
{
    EngineRig rig;
    rig.set ("Synth-VCA1-Pan", 0.5f);
    juce::MemoryBlock first;
    rig.processor.getStateInformation (first);

    rig.set ("Synth-VCA1-Pan", -0.5f);
    juce::MemoryBlock second;
    rig.processor.getStateInformation (second);

    // The state saved last is restored first, so the expected 0.5 can only come from the order of
    // the restore calls, not from the order of saving.
    rig.processor.setStateInformation (second.getData(), (int) second.getSize());
    rig.processor.setStateInformation (first.getData(), (int) first.getSize());
    // Checked before pumping and again after it, so that neither the immediate nor the deferred
    // part may let the earlier restore win.
    EXPECT_FLOAT_EQ (rig.param ("Synth-VCA1-Pan").get(), 0.5f);

    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! rig.presets().isRestoringHostState(); }));
    EXPECT_FLOAT_EQ (rig.param ("Synth-VCA1-Pan").get(), 0.5f);

    juce::MemoryBlock now;
    rig.processor.getStateInformation (now);
    EXPECT_EQ (now, first);
}

//==============================================================================
/** The init patch of the tone tests, a cable and a palette tree, on the shipped modules. */
void shapeASound (EngineRig& rig)
{
    rig.set ("Synth-Engines1-Selected", 2.0f);
    rig.set ("Synth-Engines1-On", 1.0f);
    rig.set ("Synth-AnalogFilter1-Cutoff", 20000.0f);
    rig.set ("Synth-ADSR2-Level", 0.0f);
    rig.set ("Synth-VCA1-Pan", 0.3f);

    auto& tree = rig.presets().getPresetState();
    auto connections = tree.getOrCreateChildWithName (brc::ids::CONNECTIONS, nullptr);
    // Filled in before it is appended, so anything listening to the tree meets a complete cable.
    juce::ValueTree cable (brc::ids::CONNECTION);
    cable.setProperty (brc::ids::sourceID, "Modulation-Modulation0-Lfo2-out", nullptr);
    cable.setProperty (brc::ids::destID, "Synth-AnalogFilter1-driveModIn", nullptr);
    cable.setProperty (brc::ids::amount, 0.25, nullptr);
    connections.appendChild (cable, nullptr);

    auto chords = tree.getOrCreateChildWithName ("CHORD_MANAGER", nullptr);
    auto palette = chords.getOrCreateChildWithName ("CHORD_PALETTE_LIST", nullptr);
    juce::ValueTree item ("CHORD_ITEM");
    item.setProperty ("chord_symbol", "Cmaj7", nullptr);
    palette.appendChild (item, nullptr);

    // The key name is kept in the preset extras, whose state the sound test compares separately
    // from the preset tree.
    rig.presets().getPresetExtras()->setSessionKeyName ("E");
}

// Renders 60 blocks of 256 frames, 15,360 in all or 0.32 s at 48 kHz, and returns the left channel
// only. The note starts at the first frame and is never released.
std::vector<float> playANote (EngineRig& rig)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 256);

    for (int b = 0; b < 60; ++b)
    {
        juce::MidiBuffer midi;

        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 57, (juce::uint8) 100), 0);

        // processBlock writes its output into this same buffer, so without clearing, the last
        // block's sound would be handed back as input.
        buffer.clear();
        rig.processor.processBlock (buffer, midi);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
    }

    return out;
}

// Root mean square from the given index to the end. That index must be below the size, or the
// division has no samples to count.
double rms (const std::vector<float>& x, size_t from)
{
    double sum = 0.0;

    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];

    return std::sqrt (sum / (double) (x.size() - from));
}

TEST (HostRestoreSound, AFreshInstanceRestoredFromASavedOneHasItsTreeAndItsSound)
{
    EngineRig source (false, brc::EngineOptions {});
    shapeASound (source);
    orvelle::test::runTimersFor (30);

    juce::MemoryBlock saved;
    source.processor.getStateInformation (saved);

    EngineRig target (false, brc::EngineOptions {});
    target.processor.setStateInformation (saved.getData(), (int) saved.getSize());
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! target.presets().isRestoringHostState(); }));
    orvelle::test::runTimersFor (30);

    // Compares content, since the two instances own separate trees.
    EXPECT_TRUE (target.presets().getPresetState().isEquivalentTo (source.presets().getPresetState()));
    EXPECT_TRUE (target.presets().getPresetExtras()->getState().isEquivalentTo (source.presets().getPresetExtras()->getState()));
    EXPECT_EQ (countDifferent (hostValues (target.processor), hostValues (source.processor), &target.processor), 0);

    // Both rigs get the same rate, block size and timer run before playing, so a difference in
    // sound can only come from their state.
    for (auto* rig : { &source, &target })
    {
        rig->processor.prepareToPlay (48000.0, 256);
        orvelle::test::runTimersFor (10);
    }

    const auto a = playANote (source);
    const auto b = playANote (target);
    // Leaves out the first 4,800 samples, 0.1 s at 48 kHz, so the level is measured after the
    // start of the note.
    const auto level = rms (a, 4800);
    // Rules out silence, since two silent instances would pass the comparisons that follow.
    EXPECT_GT (level, 0.005);
    EXPECT_NEAR (rms (b, 4800), level, level * 0.02);

    double maxDifference = 0.0;

    for (size_t i = 0; i < a.size(); ++i)
        maxDifference = std::max (maxDifference, (double) std::abs (a[i] - b[i]));

    // Stricter than the level check: equal loudness is not enough, the waveforms must agree sample
    // by sample from the first frame.
    EXPECT_LT (maxDifference, 1.0e-4) << "the two instances play one sound";
}
} // namespace
