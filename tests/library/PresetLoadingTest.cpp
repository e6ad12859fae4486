// Choosing presets of the catalogue: queued loads through the audio thread's start and the pool,
// synchronous loads, previous and next, loads that cannot happen, and shutdown with a load in
// flight.

#include "LibraryFixtures.h"

#include "../core/EngineTestRig.h"
#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "params/AudioParam.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
using namespace orvelle::librarytest;

class Loading : public testing::Test
{
protected:
    void SetUp() override
    {
        pack = writePack (data.presets(), "Starter", "Starter");

        for (const char* name : { "A", "B", "C" })
            writePreset (pack, presetTree (name, juce::String (name) == "C" ? "Odd" : "Even"));

        presets = std::make_unique<brc::PresetManager>();
        actions = std::make_unique<ActionLog> (*presets);
    }

    /** What the audio thread does after its fade-out block, then the message thread's part. */
    bool runQueuedLoad()
    {
        if (! presets->startQueuedPresetLoad())
            return false;

        return orvelle::test::pumpUntil ([this] { return ! presets->isPresetLoading(); });
    }

    juce::String current() const { return presets->getCurrentPreset()->getName(); }

    ScopedDataFolder data;
    juce::File pack;
    std::unique_ptr<brc::PresetManager> presets;
    std::unique_ptr<ActionLog> actions;
};

TEST_F (Loading, AQueuedChoiceWaitsForTheAudioThreadAndTheFirstChoiceWins)
{
    presets->loadPresetFromFilteredList (1, true);
    presets->loadPresetFromFilteredList (2, true); // dropped
    EXPECT_TRUE (presets->isPresetLoadQueued());

    orvelle::test::runTimersFor (30); // no audio thread: nothing loads
    EXPECT_TRUE (presets->isPresetLoadQueued());
    EXPECT_EQ (current(), "New Preset");

    ASSERT_TRUE (runQueuedLoad());
    EXPECT_EQ (current(), "B");
    EXPECT_EQ (presets->getCurrentIndex(), 1);
    EXPECT_EQ (presets->getPresetState(), presets->getCurrentPreset()->getTree());
    EXPECT_FALSE (presets->getUndoManager().canUndo());

    orvelle::test::runTimersFor (20);
    EXPECT_EQ (actions->count ("PresetManager::presetLoadStart"), 1);
    EXPECT_EQ (actions->count ("PresetManager::presetLoadFinished"), 1);

    // Choosing the loaded preset again does nothing but move the index.
    presets->loadPresetFromFilteredList (1, true);
    EXPECT_FALSE (presets->isPresetLoadQueued());
}

TEST_F (Loading, TheQueuedLoadTakesThePresetAtTheIndexWhenItStarts)
{
    presets->loadPresetFromFilteredList (1, true); // B, while every preset shows
    presets->selectOnlyTag ("Odd");                // only C shows: index 1 is out of the list
    EXPECT_TRUE (presets->startQueuedPresetLoad());
    ASSERT_TRUE (orvelle::test::pumpUntil ([this] { return ! presets->isPresetLoading(); }));
    EXPECT_EQ (current(), "New Preset"); // nothing at that index: the load ends, nothing changes

    presets->clearTagFilter();
    presets->loadPresetFromFilteredList (0, true);
    presets->selectOnlyTag ("Odd"); // index 0 now names C
    ASSERT_TRUE (runQueuedLoad());
    EXPECT_EQ (current(), "C");
}

TEST_F (Loading, AVanishedOrDamagedFileEndsTheLoadAndKeepsThePreset)
{
    presets->loadPresetFromFilteredList (0, false);
    ASSERT_EQ (current(), "A");

    pack.getChildFile ("B.preset").deleteFile();
    presets->loadPresetFromFilteredList (1, true);
    ASSERT_TRUE (runQueuedLoad());
    EXPECT_EQ (current(), "A");

    pack.getChildFile ("C.preset").replaceWithText ("<PRESET name=\"C\" broken");
    presets->loadPresetFromFilteredList (2, true);
    ASSERT_TRUE (runQueuedLoad());
    EXPECT_EQ (current(), "A");
    EXPECT_FALSE (presets->loadPresetSync (pack.getChildFile ("C.preset")));
    EXPECT_EQ (current(), "A");

    // Neither left the manager stuck: another load still works.
    presets->loadPresetFromFilteredList (0, true); // A is loaded: only the index moves
    writePreset (pack, presetTree ("B", "Even"));
    presets->loadPresetFromFilteredList (1, true);
    ASSERT_TRUE (runQueuedLoad());
    EXPECT_EQ (current(), "B");
}

TEST_F (Loading, PresetsWithoutAReadableUuidAreStillToldApart)
{
    // An empty or unreadable uuid text must not give every such preset one shared identity, or
    // choosing one while another is loaded would load nothing.
    writePreset (pack, presetTree ("D", "Even", ""));
    writePreset (pack, presetTree ("E", "Even", ""));
    presets->refreshPacks();
    ASSERT_EQ (presets->getNumFilteredPresets(), 5);

    presets->loadPresetFromFilteredList (3, false);
    ASSERT_EQ (current(), "D");
    presets->loadPresetFromFilteredList (4, false);
    EXPECT_EQ (current(), "E");
    EXPECT_NE (presets->getFilteredPresets()[3]->getUuidString(), presets->getFilteredPresets()[4]->getUuidString());
}

TEST_F (Loading, PreviousAndNextWrapAround)
{
    presets->loadPresetFromFilteredList (0, false);
    presets->loadPreviousPreset();
    ASSERT_TRUE (runQueuedLoad());
    EXPECT_EQ (current(), "C");

    presets->loadNextPreset();
    ASSERT_TRUE (runQueuedLoad());
    EXPECT_EQ (current(), "A");

    presets->selectOnlyTag ("Nothing");
    presets->loadNextPreset();
    presets->loadPreviousPreset();
    EXPECT_FALSE (presets->isPresetLoadQueued());
}

TEST_F (Loading, ALoadCannotStartWhileAnotherRunsAndTheStartIsOneStep)
{
    presets->loadPresetFromFilteredList (1, true);
    ASSERT_TRUE (presets->startQueuedPresetLoad());
    EXPECT_FALSE (presets->startQueuedPresetLoad());
    EXPECT_FALSE (presets->loadPresetSync (pack.getChildFile ("C.preset")));
    ASSERT_TRUE (orvelle::test::pumpUntil ([this] { return ! presets->isPresetLoading(); }));
    EXPECT_EQ (current(), "B");
}

TEST_F (Loading, ShutdownWithALoadInFlightDoesNotHang)
{
    for (int round = 0; round < 5; ++round)
    {
        auto doomed = std::make_unique<brc::PresetManager>();
        doomed->loadPresetThreadPool (pack.getChildFile ("A.preset"));

        const auto start = std::chrono::steady_clock::now();
        doomed = nullptr; // the job waits for a message thread that is busy right here
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (3));
    }

    orvelle::test::runTimersFor (30); // the abandoned hand-overs reach no manager
}

//==============================================================================
/** The processor over a fresh data folder with the pack "Starter", its signal path open and its
    master fed a drone at full level. */
class LoadingThroughTheProcessor : public testing::Test
{
protected:
    LoadingThroughTheProcessor()
    {
        rig.openSignalPath();
        orvelle::enginetest::masterDrone() = 1.0f;
    }

    /** The preset state as it is now, under the name and a new uuid. */
    juce::ValueTree stateNamed (const juce::String& name)
    {
        auto tree = presets.getPresetState().createCopy();
        tree.setProperty (brc::ids::name, name, nullptr);
        tree.setProperty (brc::ids::uuid, juce::Uuid().toString(), nullptr);
        return tree;
    }

    ScopedDataFolder data;
    juce::File pack = writePack (data.presets(), "Starter", "Starter");
    orvelle::enginetest::EngineRig rig;
    brc::PresetManager& presets = rig.presets();
};

TEST_F (LoadingThroughTheProcessor, AQueuedSwitchFadesOutIsSilentAndFadesInWithTheNewValuesBound)
{
    const juce::String panId ("Synth-VCA1-Pan");

    for (const auto& [name, pan] : { std::pair<const char*, double> { "First", -0.5 }, { "Second", 0.75 } })
    {
        auto tree = stateNamed (name);

        for (auto param : tree.getChildWithName (brc::ids::PARAMS))
            if (param.getProperty (brc::ids::id).toString() == panId)
                param.setProperty (brc::ids::value, pan, nullptr);

        writePreset (pack, tree);
    }

    presets.refreshPacks();
    ASSERT_EQ (presets.getNumFilteredPresets(), 2);

    constexpr int n = 128;
    juce::AudioBuffer<float> buffer (2, n);
    juce::MidiBuffer midi;
    const auto block = [&]
    {
        buffer.clear();
        rig.processor.processBlock (buffer, midi);
    };

    block();
    ASSERT_FLOAT_EQ (buffer.getSample (0, 0), 1.0f);

    presets.loadPresetFromFilteredList (1, true);
    block();
    EXPECT_NEAR (buffer.getSample (0, 0), 1.0f, 1.0e-5f);
    EXPECT_NEAR (buffer.getSample (1, n / 2), 0.5f, 1.0e-5f);
    EXPECT_TRUE (presets.isPresetLoading());

    block();
    EXPECT_EQ (buffer.getMagnitude (0, n), 0.0f);

    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! presets.isPresetLoading(); }));
    EXPECT_EQ (presets.getCurrentPreset()->getName(), "Second");
    EXPECT_FLOAT_EQ (rig.param (panId).get(), 0.75f);
    EXPECT_EQ (rig.param (panId).getParamChild().getParent().getParent(), presets.getPresetState());

    // Ten blocks back to full level, each ramping on from where the last one ended.
    for (int b = 1; b <= 10; ++b)
    {
        block();
        EXPECT_NEAR (buffer.getSample (0, 0), 0.1f * (float) (b - 1), 1.0e-4f) << "block " << b;
        EXPECT_NEAR (buffer.getSample (0, n - 1), 0.1f * (float) (b - 1) + 0.1f * (float) (n - 1) / (float) n, 1.0e-4f) << "block " << b;
    }

    block();
    EXPECT_EQ (buffer.getSample (0, n - 1), 1.0f);
}

// A synchronous load on the message thread falls between two blocks, and a host restore, "Save
// As" and the default preset never pass through the loading state: none of them silences a block
// or starts a fade-in.
TEST_F (LoadingThroughTheProcessor, OnlyAQueuedSwitchFadesTheOtherRoadsKeepFullLevel)
{
    writePreset (pack, stateNamed ("Copy"));
    presets.refreshPacks();
    ASSERT_EQ (presets.getNumFilteredPresets(), 1);

    constexpr int n = 64;
    juce::AudioBuffer<float> buffer (2, n);
    juce::MidiBuffer midi;
    const auto expectFullBlock = [&] (const char* road)
    {
        buffer.clear();
        rig.processor.processBlock (buffer, midi);
        EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 1.0f) << road;
        EXPECT_FLOAT_EQ (buffer.getSample (1, n - 1), 1.0f) << road;
        EXPECT_EQ (rig.processor.getFadeGain(), 1.0f) << road;
    };

    expectFullBlock ("before");

    presets.loadPresetFromFilteredList (0, false);
    ASSERT_EQ (presets.getCurrentPreset()->getName(), "Copy");
    expectFullBlock ("synchronous load");

    juce::MemoryBlock state;
    rig.processor.getStateInformation (state);
    rig.processor.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (presets.isRestoringHostState());
    expectFullBlock ("while a restore is pending");
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! presets.isRestoringHostState(); }));
    expectFullBlock ("after the restore");

    ASSERT_TRUE (presets.savePresetAs ("Saved", "Starter", "Default"));
    EXPECT_FALSE (presets.isPresetLoading());
    expectFullBlock ("save as");
}

// A first preset that cannot be read leaves no fresh instance silent and unexplained: the default
// preset plays, and the editor is told once it opens (the engine starts before any editor).
TEST (FirstPreset, AnUnreadableFirstPresetFallsBackToTheDefaultAndSaysSo)
{
    ScopedDataFolder data;
    const auto pack = writePack (data.presets(), "Starter", "Starter");
    ASSERT_TRUE (pack.getChildFile ("Broken.preset").replaceWithText ("this is no preset"));
    const auto extras = data.get().getChildFile ("Extras");
    ASSERT_TRUE (extras.createDirectory());
    ASSERT_TRUE (extras.getChildFile ("Default.preset").replaceWithText (presetTree ("Default").toXmlString()));

    orvelle::enginetest::EngineRig rig;
    ASSERT_EQ (rig.presets().getNumFilteredPresets(), 1);
    EXPECT_EQ (rig.presets().getPresetState()[brc::ids::name].toString(), "Default");
    EXPECT_FALSE (rig.presets().isPresetLoading());

    juce::StringArray told;
    rig.engine().setMissingSoundsNotifier ([&told] (const juce::String& title, const juce::String& text) { told.add (title + ": " + text); });
    // The catalogue has no name for a file it could not read.
    EXPECT_EQ (told, juce::StringArray ({ "Preset Not Loaded: The first preset could not be read, so the default preset plays instead." }));
    EXPECT_TRUE (rig.engine().getPendingLoadNotice().isEmpty());

    rig.engine().setMissingSoundsNotifier ([&told] (const juce::String& title, const juce::String& text) { told.add (title + ": " + text); });
    EXPECT_EQ (told.size(), 1) << "told once";
    rig.engine().setMissingSoundsNotifier ({});
}

// A readable first preset is simply played, with nothing to tell.
TEST (FirstPreset, AReadableFirstPresetPlaysWithNoNotice)
{
    ScopedDataFolder data;
    writePreset (writePack (data.presets(), "Starter", "Starter"), presetTree ("Lead"));
    orvelle::enginetest::EngineRig rig;
    EXPECT_EQ (rig.presets().getPresetState()[brc::ids::name].toString(), "Lead");
    EXPECT_TRUE (rig.engine().getPendingLoadNotice().isEmpty());
}
} // namespace
