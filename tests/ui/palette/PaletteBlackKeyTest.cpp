// Transformer keys of the palette keyboard pressed with synthetic mouse events on a real engine:
// the keys switch the chord manager's transformers (latched, momentary, held performance keys),
// light as the manager announces, and a played chord comes out strummed once strum is on.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "support/TestSupport.h"
#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/palette/Keyboard.h"

#include <gtest/gtest.h>

#include <set>

using namespace brc;
using namespace orvelle::enginetest;
using orvelle::uitest::mouseEventAt;

namespace
{
// Keeps the texts in order of arrival, so a test can compare the whole list and notice a repeated
// request.
struct ActionLog : juce::ActionListener
{
    juce::StringArray messages;
    void actionListenerCallback (const juce::String& message) override { messages.add (message); }
};

// Records which pitch the manager announces for editing. A message without a pitch is stored as -1
// rather than dropped, so it would show up in the comparison.
struct EditingLog : MessageListener
{
    juce::Array<int> pitches;

    void messageReceived (const Message& message) override
    {
        // The manager sends other messages too; filtering by type keeps them out of the list.
        if (message.is (messageIds::EditingTransformer))
            pitches.add (message.tree.getProperty (ids::pitch, -1));
    }
};

// The values are the indices passed to getBlackKey, counted from left to right: 0 is note 61 and 4
// is note 70.
enum Slot { playlistKey = 0, strumKey = 1, arpKey = 2, reverseKey = 3, keyRampKey = 4 };

// Builds a palette keyboard on a real engine with one chord on white key 0. Tests press keys by
// calling their mouse handlers directly, then call settle so that audio, messages and timers catch
// up before they check lights or the applied type.
struct BlackKeyFixture : ::testing::Test
{
    // Must stay the first member: manager and player are references fetched from its engine during
    // construction.
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    TransformerPlayer& player = manager.getTransformerPlayer();
    // Declared before the keyboard, which receives a raw pointer to it, and therefore destroyed
    // after it.
    std::unique_ptr<Keyboard> area; // the keyboard area the keys report to
    std::unique_ptr<ChordPaletteKeyboard> keyboard;

    void SetUp() override
    {
        // Starts from a known state: latched mode, no active transformer and an empty palette, so
        // the chord added below is the one on key 0.
        manager.setMomentaryMode (false);
        player.deactivate();
        manager.getPalette().clear();
        Chord chord;
        chord.notes = { 60, 64, 67, 72 };
        chord.root = 60;
        ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
        settle();

        area = std::make_unique<Keyboard> (rig.engine());
        keyboard = std::make_unique<ChordPaletteKeyboard> (rig.engine(), area.get());
        keyboard->setBounds (0, 0, 400, 170);
        settle();
    }

    void TearDown() override
    {
        // The keyboard goes before the area it points to, and both go before the player is
        // switched off.
        keyboard.reset();
        area.reset();
        player.deactivate();
        manager.setMomentaryMode (false);
        settle();
    }

    // Each round runs an audio block, delivers the queued notifications and lets timers fire. The
    // rounds repeat because one stage can leave work for another: a change made in the block is
    // announced afterwards, and its effects may need a further round.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
        {
            rig.processBlock (256);
            manager.handleQueuedNotifications();
            orvelle::test::runTimersFor (5);
        }
    }

    PaletteBlackKey& key (int slot) { return keyboard->getBlackKey (slot); }

    // The default height of 44 lands on the key's body; tests pass 10 to hit the drawer strip
    // above it.
    void press (int slot, float y = 44.0f) { key (slot).mouseDown (mouseEventAt (key (slot), { 20.0f, y }, true)); }
    void release (int slot, float y = 44.0f) { key (slot).mouseUp (mouseEventAt (key (slot), { 20.0f, y }, false)); }

    // The moments (in samples) at which the engine started the notes of one press of chord key 0.
    std::set<int> chordStartTimes()
    {
        auto& white = keyboard->getWhiteKey (0);
        // Drops earlier starts, so that only this press is counted.
        probeLog().clear();
        white.mouseDown (mouseEventAt (white, { 20.0f, 30.0f }, true));

        // Holds the key for 40 blocks of 256, or 10240 samples, so that delayed notes start before
        // the release.
        for (int i = 0; i < 40; ++i)
            rig.processBlock (256);

        white.mouseUp (mouseEventAt (white, { 20.0f, 30.0f }, false));
        // A set merges equal times, so its size is the number of distinct start moments, not the
        // number of notes.
        std::set<int> times;

        // The bound by capacity keeps the index inside the array if the count has run past it.
        for (int i = 0; i < std::min (probeLog().numStarts, ProbeLog::capacity); ++i)
        {
            const auto& start = probeLog().starts[(size_t) i];
            // A start is logged relative to its sub-block, so the sizes of the earlier sub-blocks
            // are added. With two earlier ones of 256 and a position of 10, the note started at
            // 256 + 256 + 10 = 522.
            int offset = 0;

            for (int b = 0; b < start.subBlock; ++b)
                offset += probeLog().subBlockSizes[(size_t) b];

            times.insert (offset + start.position);
        }

        settle();
        return times;
    }
};
} // namespace

TEST_F (BlackKeyFixture, KeysSitOnTheBlackNotesBetweenTheirWhiteKeysWithTheirTransformers)
{
    // whiteLeft is the index of the white key to the left. It skips 2 because no black key lies
    // between notes 64 and 65, so note 66 sits between white keys 3 and 4.
    struct Case { int note; int whiteLeft; int type; bool drawer; };
    const Case cases[] = { { 61, 0, 2, true }, { 63, 1, 0, true }, { 66, 3, 1, true }, { 68, 4, 3, false }, { 70, 5, 4, false } };

    for (int slot = 0; slot < ChordPaletteKeyboard::numBlackKeys; ++slot)
    {
        const auto& c = cases[slot];
        auto& k = key (slot);
        SCOPED_TRACE (c.note);
        EXPECT_EQ (k.getNote(), c.note);
        // Stops the test on null, since the next line dereferences the config.
        ASSERT_NE (k.getTransformerConfig(), nullptr);
        EXPECT_EQ (k.getTransformerConfig()->type.get(), c.type);
        EXPECT_EQ (k.isDrawerEnabled(), c.drawer);
        EXPECT_NE (k.getHelpText(), "Turn a Transformer on or off");

        const auto left = keyboard->getWhiteKey (c.whiteLeft).getBounds();
        const auto right = keyboard->getWhiteKey (c.whiteLeft + 1).getBounds();
        EXPECT_EQ (k.getWidth(), 40);
        EXPECT_EQ (k.getHeight(), 64);
        // The key is centred on the pair of white keys, taken from the outer edges of both; the
        // tolerance absorbs integer division.
        EXPECT_NEAR (k.getBounds().getCentreX(), (left.getX() + right.getRight()) / 2, 1);
        // The black keys form their own row, ending 2 pixels above the white keys instead of
        // overlapping them.
        EXPECT_EQ (k.getBottom(), left.getY() - 2);
    }

    EXPECT_EQ (key (strumKey).getHelpText(), "Strums the notes in the chords you play");
}

TEST_F (BlackKeyFixture, ALatchedKeyTurnsItsTransformerOnAndASecondClickOff)
{
    press (strumKey);
    release (strumKey);
    // Read before settle on purpose: the active key changes within the mouse call, while the
    // applied type and the light are checked only after blocks and messages have run.
    EXPECT_EQ (player.getActiveKey(), 63) << "latched: the release keeps it on";
    settle();
    EXPECT_TRUE (key (strumKey).isTransformerActive());
    EXPECT_EQ (player.getActiveType(), 0) << "strum applied at the block";

    // Another key takes over; the strum key's light follows the announcement.
    press (arpKey);
    release (arpKey);
    settle();
    EXPECT_EQ (player.getActiveKey(), 66);
    EXPECT_TRUE (key (arpKey).isTransformerActive());
    EXPECT_FALSE (key (strumKey).isTransformerActive());

    // Tapping the key that is already active clears it, and -1 stands for no active key.
    press (arpKey);
    release (arpKey);
    settle();
    EXPECT_EQ (player.getActiveKey(), -1);
    EXPECT_FALSE (key (arpKey).isTransformerActive());
}

TEST_F (BlackKeyFixture, InMomentaryModeAKeySoundsOnlyWhileHeld)
{
    manager.setMomentaryMode (true);
    press (strumKey);
    settle();
    EXPECT_EQ (player.getActiveKey(), 63);
    EXPECT_TRUE (key (strumKey).isTransformerActive());

    release (strumKey);
    settle();
    EXPECT_EQ (player.getActiveKey(), -1);
    EXPECT_FALSE (key (strumKey).isTransformerActive());

    // A release without a press (the press landed elsewhere) switches nothing off.
    press (arpKey);
    // The strum key was never pressed in this round, so its release must leave note 66 active.
    release (strumKey);
    EXPECT_EQ (player.getActiveKey(), 66);
    release (arpKey);
}

TEST_F (BlackKeyFixture, SwitchingToMomentaryModeEndsALatchedTransformerAndBackStartsNothing)
{
    // What the settings page's "DAW Edit Mode" switch does (its handler writes the instance
    // setting, then this).
    press (strumKey);
    release (strumKey);
    settle();
    // Makes sure there is a latched transformer to end; otherwise the checks below would pass
    // without proving anything.
    ASSERT_TRUE (key (strumKey).isTransformerActive());

    manager.setTransformerMomentaryMode (true, -1);
    settle();
    EXPECT_EQ (player.getActiveKey(), -1);
    EXPECT_FALSE (key (strumKey).isTransformerActive()) << "the key goes dark";

    manager.setTransformerMomentaryMode (false, -1);
    settle();
    EXPECT_EQ (player.getActiveKey(), -1) << "switching back starts nothing";

    press (arpKey);
    release (arpKey);
    EXPECT_EQ (player.getActiveKey(), 66) << "the next tap latches again";
}

TEST_F (BlackKeyFixture, PerformanceKeysHoldTheirTransformerOnlyWhilePressed)
{
    // The member function pointer lets one loop check both keys, each against its own state in the
    // player.
    struct Case { int slot; bool (TransformerPlayer::*isOn)() const noexcept; };

    for (const auto& c : { Case { reverseKey, &TransformerPlayer::isReverseOn }, Case { keyRampKey, &TransformerPlayer::isKeyRampOn } })
    {
        SCOPED_TRACE (c.slot);
        EXPECT_FALSE (key (c.slot).hitTest (20, 10)) << "no drawer: the strip above the body is not the key's";
        EXPECT_TRUE (key (c.slot).hitTest (20, 30));

        press (c.slot);
        settle();
        EXPECT_TRUE ((player.*c.isOn)());
        EXPECT_TRUE (key (c.slot).isTransformerActive());
        // Performance keys use separate on and off states, so holding one does not take the place
        // of the main transformer.
        EXPECT_EQ (player.getActiveKey(), -1) << "the main transformer is untouched";

        release (c.slot);
        settle();
        EXPECT_FALSE ((player.*c.isOn)()) << "never latched";
        EXPECT_FALSE (key (c.slot).isTransformerActive());
    }

    // A held performance key that goes away lets go of its transformer.
    press (reverseKey);
    // Destroys the keyboard with the key still down and no mouseUp. The next check comes without
    // settle, so the release has to happen during destruction.
    keyboard.reset();
    EXPECT_FALSE (player.isReverseOn());
}

TEST_F (BlackKeyFixture, TheDrawerStripAsksForTheTransformerDialogAndSelectsTheKey)
{
    ActionLog actions;
    EditingLog editing;
    keyboard->addActionListener (&actions);
    manager.addListener (&editing, true);

    // Unlike the performance keys, a key with a drawer accepts hits in the strip above its body.
    EXPECT_TRUE (key (strumKey).hitTest (20, 10));
    press (strumKey, 10.0f);
    release (strumKey, 10.0f);
    settle();

    EXPECT_EQ (player.getActiveKey(), -1) << "the drawer plays nothing";
    EXPECT_EQ (actions.messages, juce::StringArray ("show midi transformer dialog"));
    EXPECT_EQ (editing.pitches, juce::Array<int> { 63 });
    EXPECT_EQ (keyboard->getEditingTransformerPitch(), 63);
    EXPECT_TRUE (key (strumKey).isSelected());

    // Editing another transformer moves the selection; closing the editor clears it.
    press (arpKey, 10.0f);
    settle();
    EXPECT_TRUE (key (arpKey).isSelected());
    EXPECT_FALSE (key (strumKey).isSelected());

    // The message is posted, not delivered at once, so the selection clears only after settle.
    manager.sendMessage (makeMessage (messageIds::CloseTransformerEditor), MessageBroadcaster::sendPosted);
    settle();
    EXPECT_FALSE (key (arpKey).isSelected());

    // A disabled key ignores presses.
    key (playlistKey).setEnabled (false);
    // The handler is called directly here, so it is the key itself that has to turn the press
    // down.
    press (playlistKey);
    EXPECT_EQ (player.getActiveKey(), -1);

    // Both logs are locals that end before TearDown destroys the keyboard, so they must be
    // unregistered here.
    manager.removeListener (&editing);
    keyboard->removeActionListener (&actions);
}

TEST_F (BlackKeyFixture, WithStrumOnAChordKeyPlaysItsNotesOneAfterAnother)
{
    // The baseline comes before strum is latched. A size of 1 means that the chord's four notes
    // began on the same sample.
    const auto flat = chordStartTimes();
    EXPECT_EQ (flat.size(), 1u) << "without a transformer the chord starts at once";

    press (strumKey);
    release (strumKey);
    settle();
    const auto strummed = chordStartTimes();
    // Asks only for more than one moment, so the test does not depend on the strum's speed.
    EXPECT_GT (strummed.size(), 1u) << "strummed notes do not all start at once";
}

TEST_F (BlackKeyFixture, Screenshot)
{
    press (strumKey);
    release (strumKey);
    press (reverseKey);
    settle();
    // Rendered while reverse is still held, since its light goes out on release; strum is latched
    // and stays lit anyway.
    const auto image = orvelle::uitest::renderComponent (*keyboard, 400, 170, Palette::background);
    release (reverseKey);

    // Leaves out the drawer strip and an 8 pixel border, so that the counts cover the body's fill
    // and not its edges.
    const auto body = [&] (int slot) { return key (slot).getBounds().withTrimmedTop (PaletteBlackKey::drawerHeight).reduced (8); };
    EXPECT_GT (orvelle::uitest::countNear (image, body (strumKey), Palette::accent), 200) << "lit strum key";
    EXPECT_GT (orvelle::uitest::countNear (image, body (reverseKey), Palette::orange), 200) << "held reverse key";
    EXPECT_LT (orvelle::uitest::countNear (image, body (arpKey), Palette::accent), 20) << "unlit key";

    const auto dir = juce::File (ORVELLE_PALETTE_SHOTS_DIR);
    dir.createDirectory();
    juce::FileOutputStream out (dir.getChildFile ("keyboard-transformers.png"));
    // JUCE opens an existing file for appending, so the position is reset and the old content cut
    // off; otherwise a second run would add its image behind the first.
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
}

TEST_F (BlackKeyFixture, TheDrawerSlidesUpOnlyOnKeysWithADrawerAndStaysWhileSelected)
{
    juce::int64 now = 1000;
    // The time stays at 1000 throughout, so only the explicit steps below move the slides and the
    // result does not depend on the machine's speed.
    AnimationTimer::setClockForTesting ([&] { return now; }); // the keys' own timers make no progress
    const auto steps = [&] (int slot, int count) { for (int i = 0; i < count; ++i) key (slot).getDrawerSlide().step (0.01); };
    const auto amount = [&] (int slot) { return key (slot).getDrawerSlide().getAmount(); };
    const juce::Point<float> onBody (20.0f, 44.0f);

    // Pointed at, a key with a drawer waits 150 ms and slides the tab out over 150 ms; a
    // performance key (no drawer) never does.
    for (const int slot : { strumKey, reverseKey })
    {
        SCOPED_TRACE (slot);
        key (slot).mouseEnter (mouseEventAt (key (slot), onBody, false));
        // 14 steps of 0.01 s are 140 ms, still within the 150 ms delay.
        steps (slot, 14);
        EXPECT_EQ (amount (slot), 0.0f);
        // 20 more steps bring the total to 340 ms, past the 300 ms that delay and slide take
        // together.
        steps (slot, 20);
        EXPECT_EQ (amount (slot), key (slot).isDrawerEnabled() ? 1.0f : 0.0f);
    }

    // A 16 by 16 area, 256 pixels, above the body: over 100 must differ from the background with
    // the tab out, and none once it is closed.
    const auto strip = juce::Rectangle<int> (12, 4, 16, 16);
    const auto out = orvelle::uitest::renderComponent (key (strumKey), 40, 64, Palette::background);
    EXPECT_GT (orvelle::uitest::countNotNear (out, strip, Palette::background, 4), 100) << "the tab shows above the body";

    // Leaving closes it, unless the key was selected through its drawer (its dialog is open).
    key (reverseKey).mouseExit (mouseEventAt (key (reverseKey), onBody, false));
    key (strumKey).setSelected (true);
    key (strumKey).mouseExit (mouseEventAt (key (strumKey), onBody, false));
    steps (strumKey, 30);
    EXPECT_EQ (amount (strumKey), 1.0f) << "selected";
    key (strumKey).setSelected (false);
    // The pointer has already left, so losing the selection is enough to close the drawer, without
    // another mouseExit.
    steps (strumKey, 30);
    EXPECT_EQ (amount (strumKey), 0.0f);
    const auto closed = orvelle::uitest::renderComponent (key (strumKey), 40, 64, Palette::background);
    EXPECT_EQ (orvelle::uitest::countNotNear (closed, strip, Palette::background, 4), 0);

    // In and out within the delay: nothing opens.
    key (arpKey).mouseEnter (mouseEventAt (key (arpKey), onBody, false));
    // 100 ms is short of the delay. The 400 ms stepped after leaving show that the pending opening
    // was cancelled, not just postponed.
    steps (arpKey, 10);
    key (arpKey).mouseExit (mouseEventAt (key (arpKey), onBody, false));
    steps (arpKey, 40);
    EXPECT_EQ (amount (arpKey), 0.0f);

    // The test clock refers to the local variable now, so it must be removed before the test
    // returns.
    AnimationTimer::setClockForTesting (nullptr);
}
