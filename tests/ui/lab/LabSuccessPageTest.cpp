// The detection success page on a real engine: its keys play the found chords flat, or as
// recorded while its chords editor is open with the "Timing" switch on, heard in an offline
// render (the voices' note starts, 48 kHz, 120 bpm); the check mark fades out over 0.1 s while
// the editor opens from the pencil beside the keys and back in when it closes, stepped by the
// page's 30 ms ticks and seen in the painted page.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "support/TestSupport.h"
#include "ui/editor/EditorInterface.h"
#include "ui/lab/ChordDetectionComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace brc;
using namespace orvelle::enginetest;
using State = ChordDetectionStateId;

namespace
{
struct SuccessPageFixture : ::testing::Test
{
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    DetachedEditorInterface editor;
    std::unique_ptr<ChordDetectionComponent> detection;
    ChordDetectionFinishedSuccessState* success = nullptr;

    void SetUp() override
    {
        manager.getTransformerPlayer().deactivate();

        // A detected chord whose notes come in one beat apart, as a played arpeggio does.
        Chord chord;
        chord.notes = { 60, 64, 67 };
        chord.noteStarts = { 0.0, 1.0, 2.0 };
        chord.noteLengths = { 3.0, 2.0, 1.0 };
        chord.velocities = { 100, 100, 100 };
        chord.startBeat = 0.0;
        chord.endBeat = 3.0;
        chord.name = "C";
        manager.saveDetectedChordsCache ({ chord }, "/music/Arpeggio.mid");

        detection = std::make_unique<ChordDetectionComponent> (rig.engine(), editor);
        detection->setBounds (0, 0, 720, 800);
        success = dynamic_cast<ChordDetectionFinishedSuccessState*> (detection->getState (State::FinishedSuccess));
        ASSERT_NE (success, nullptr);
        ASSERT_EQ (success->previewKeys.getPalette().size(), 1);
    }

    /** The samples (from the press) at which the voices start the key's notes. */
    std::vector<int> playKeyZero()
    {
        for (int i = 0; i < 4; ++i)
            rig.processBlock (512);

        probeLog().clear();
        success->previewKeys.getKeyboardState().noteOn (1, 0, 0.8f, false, 26);

        for (int i = 0; i < 120; ++i) // 1.28 s
            rig.processBlock (512);

        std::vector<int> starts;
        const auto& log = probeLog();

        for (int i = 0; i < std::min (log.numStarts, ProbeLog::capacity); ++i)
        {
            const auto& start = log.starts[(size_t) i];
            int sample = start.position;

            for (int b = 0; b < start.subBlock && b < ProbeLog::capacity; ++b)
                sample += log.subBlockSizes[(size_t) b];

            starts.push_back (sample);
        }

        success->previewKeys.getKeyboardState().noteOff (1, 0, 0.0f, false);

        for (int i = 0; i < 4; ++i)
            rig.processBlock (512);

        std::sort (starts.begin(), starts.end());
        return starts;
    }

    static void expectFlat (const std::vector<int>& starts)
    {
        ASSERT_EQ (starts.size(), 3u);
        EXPECT_LE (starts.back() - starts.front(), 64) << "flat: one block chord";
    }

    static void expectAsRecorded (const std::vector<int>& starts)
    {
        ASSERT_EQ (starts.size(), 3u);
        constexpr int beat = 24000; // 0.5 s at 48 kHz
        EXPECT_NEAR (starts[1] - starts[0], beat, 64);
        EXPECT_NEAR (starts[2] - starts[0], 2 * beat, 64);
    }

    /** Ink of the check mark in its 132-pixel square above the title. */
    bool checkMarkShows()
    {
        const auto image = orvelle::uitest::renderComponent (*success, success->getWidth(), success->getHeight());
        const juce::Rectangle<int> icon (success->getWidth() / 2 - 66, success->titleLabel.getY() - 16 - 132, 132, 132);
        return orvelle::uitest::countNear (image, icon, Palette::text, 40) > 50;
    }
};
} // namespace

TEST_F (SuccessPageFixture, TheTimingSwitchDecidesWhetherTheKeysPlayFlatOrAsRecorded)
{
    // Without the editor the keys play the found chord flat.
    EXPECT_EQ (success->getKeysPreviewMode(), 1);
    expectFlat (playKeyZero());

    // The editor opens with its timing on: the keys (and the editor's own audition) play the
    // notes where they were played.
    success->editButton.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return success->getChordsEditor() != nullptr; }));
    auto& dialog = *success->getChordsEditor();
    ASSERT_TRUE (dialog.isTimingOn());
    EXPECT_EQ (dialog.previewMode, 2);
    EXPECT_TRUE (success->dragSource.keepTiming);
    dialog.stopPreviewNote();
    expectAsRecorded (playKeyZero());

    // Timing off: flat again, for the keys, the editor's audition and the MIDI drag.
    dialog.getTimingButton().triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! dialog.isTimingOn(); }));
    EXPECT_EQ (dialog.previewMode, 1);
    EXPECT_FALSE (success->dragSource.keepTiming);
    expectFlat (playKeyZero());

    // Closed with the timing on, the keys keep following the switch.
    dialog.getTimingButton().triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return dialog.isTimingOn(); }));
    dialog.onClose();
    expectAsRecorded (playKeyZero());
}

TEST_F (SuccessPageFixture, TheCheckMarkFadesOutWhileTheEditorIsOpenAndBackWhenItCloses)
{
    ASSERT_TRUE (success->getIconOpacity().isResting());
    EXPECT_FLOAT_EQ (success->getIconOpacity().position, 1.0f);
    EXPECT_TRUE (checkMarkShows());

    success->openChordsEditor();

    // 0.1 s in ticks of 1/30 s: two thirds, one third, gone.
    for (const float expected : { 2.0f / 3.0f, 1.0f / 3.0f, 0.0f })
    {
        success->timerCallback();
        EXPECT_NEAR (success->getIconOpacity().position, expected, 1.0e-4f);
    }

    EXPECT_TRUE (success->getIconOpacity().isResting());
    EXPECT_FALSE (checkMarkShows()) << "the check mark is gone while the editor is open";

    success->getChordsEditor()->onClose();

    for (const float expected : { 1.0f / 3.0f, 2.0f / 3.0f, 1.0f })
    {
        success->timerCallback();
        EXPECT_NEAR (success->getIconOpacity().position, expected, 1.0e-4f);
    }

    EXPECT_TRUE (checkMarkShows());

    // Its own "Add Chords" closes the editor too, and the check mark returns.
    success->openChordsEditor();

    for (int i = 0; i < 3; ++i)
        success->timerCallback();

    success->getChordsEditor()->onAddChords();
    EXPECT_FALSE (success->getChordsEditor()->isVisible());
    EXPECT_EQ (success->titleLabel.getText(), "Chords added!");

    for (int i = 0; i < 3; ++i)
        success->timerCallback();

    EXPECT_FLOAT_EQ (success->getIconOpacity().position, 1.0f);
}
