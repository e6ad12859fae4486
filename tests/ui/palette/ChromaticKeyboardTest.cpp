// The chromatic keyboard on a real engine: a key plays its own note through the engine, the
// glissando's exact event sequence, sounding keys light, the session scale and a shown chord
// mark their keys.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/BrcKeyboardState.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/EventBuffer.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"
#include "ui/palette/ChromaticKeyboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace brc;
using namespace orvelle::enginetest;

namespace
{
// Builds a one-click left-button event with c as both the event's and the original component, so
// position is in c's own coordinates. The same point and time also serve as the mouse-down point
// and time. The tests pass it straight to a handler, so no window or JUCE dispatch is involved.
juce::MouseEvent at (juce::Component& c, juce::Point<float> position)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, position, now, 1, false);
}

// The comparable part of a queued UI event: its kind, data1 as the note, and its sample position.
// Position takes part in equality because the glissando test tells the pressed key's events (0)
// from the glide's (1) by it.
struct Queued
{
    int kind, note, position;
    bool operator== (const Queued& o) const { return kind == o.kind && note == o.note && position == o.position; }
};

// Lets GoogleTest print readable events when two sequences differ.
std::ostream& operator<< (std::ostream& os, const Queued& q) { return os << "{" << q.kind << " " << q.note << " @" << q.position << "}"; }

struct ChromaticFixture : ::testing::Test
{
    // Declared first, so the engine exists before the references below bind to it and is destroyed
    // after the other members.
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    PresetManager& presets = rig.engine().getPresetManager();
    std::unique_ptr<ChromaticKeyboard> keyboard;

    void SetUp() override
    {
        // Chord mode goes off before the keyboard is built, so each test starts in plain note
        // mode. Tests that need chords switch it on themselves.
        manager.setChordMode (false);
        keyboard = std::make_unique<ChromaticKeyboard> (rig.engine());
        // Seven octaves hold 49 white keys, and 1960 / 49 gives 40 px for each. The pixel
        // positions used in the tests depend on this size.
        keyboard->setBounds (0, 0, 1960, 170);
    }

    void TearDown() override
    {
        // The keyboard goes first, while the engine it was built on is still alive.
        keyboard.reset();
        manager.setChordMode (true);
    }

    // Drains the queue under its lock and returns the events in order. Clearing means that each
    // call reports only what was queued since the last one, and that the engine no longer gets
    // those events.
    std::vector<Queued> takeQueued()
    {
        auto& queue = rig.engine().getUiEventQueue();
        const juce::ScopedLock lock (queue.lock);
        std::vector<Queued> out;

        for (const auto& e : queue.events)
            out.push_back ({ e.kind, e.data1, e.getSamplePosition() });

        queue.events.clear();
        return out;
    }

    // Calls the given ChromaticKey getter on each key, both end notes included, and collects the
    // notes that answer true. An empty set means that no key carries the flag.
    std::set<int> markedNotes (bool (ChromaticKey::*flag)() const noexcept)
    {
        std::set<int> notes;

        for (int n = ChromaticKeyboard::lowestNote; n <= ChromaticKeyboard::highestNote; ++n)
            if ((keyboard->getKey (n).*flag)())
                notes.insert (n);

        return notes;
    }

    // Drags are reported relative to the pressed key, as JUCE sends them.
    void dragTo (ChromaticKey& pressed, int note)
    {
        // Both positions are in the keyboard's coordinates, so the difference is the target's
        // centre as seen from the pressed key. It lies outside that key's bounds when the target
        // is another key, and its x is negative for a key far enough to the left.
        const auto target = keyboard->getKey (note).getBounds().getCentre() - pressed.getPosition();
        keyboard->mouseDrag (at (pressed, target.toFloat()));
    }
};
} // namespace

TEST_F (ChromaticFixture, APressedKeyPlaysItsNoteThroughTheEngineAndLights)
{
    auto& key = keyboard->getKey (60);
    // With no JUCE dispatch here, the test calls both handlers itself: the key's, which queues the
    // note, and the keyboard's, which also follows the pointer.
    key.mouseDown (at (key, { 20.0f, 40.0f }));
    keyboard->mouseDown (at (key, { 20.0f, 40.0f }));

    // The press has only queued an event so far. Clearing now drops earlier starts from the log
    // without losing this note's, which comes with the blocks below.
    probeLog().clear();

    for (int i = 0; i < 4; ++i)
        rig.processBlock (256);

    // A multiset keeps duplicates, so a note started twice would fail the comparison.
    std::multiset<int> started;

    // The min keeps the loop inside the starts array if more starts were counted than it can hold.
    for (int i = 0; i < std::min (probeLog().numStarts, ProbeLog::capacity); ++i)
        started.insert (probeLog().starts[(size_t) i].note);

    EXPECT_EQ (started, std::multiset<int> { 60 });
    // The key's lit state is brought up to date by hand here, after the blocks have run.
    keyboard->refreshDisplay();
    EXPECT_TRUE (key.isNoteOn());
    EXPECT_FALSE (keyboard->getKey (62).isNoteOn());

    key.mouseUp (at (key, { 20.0f, 40.0f }));
    keyboard->mouseUp (at (key, { 20.0f, 40.0f }));

    for (int i = 0; i < 4; ++i)
        rig.processBlock (256);

    keyboard->refreshDisplay();
    EXPECT_FALSE (key.isNoteOn());
}

TEST_F (ChromaticFixture, GlissandoQueuesEachKeyInTurnAndEndsEveryNote)
{
    // Empties the queue so that the expected list starts at the press.
    takeQueued();
    auto& first = keyboard->getKey (60);
    first.mouseDown (at (first, { 20.0f, 40.0f }));
    keyboard->mouseDown (at (first, { 20.0f, 40.0f }));

    dragTo (first, 62);
    keyboard->mouseDrag (at (first, { -30.0f, -200.0f })); // off every key: 62 keeps sounding
    dragTo (first, 64);
    dragTo (first, 60); // back onto the first key: a glide note again

    keyboard->mouseUp (at (first, { 20.0f, 40.0f }));
    first.mouseUp (at (first, { 20.0f, 40.0f }));

    // Kind 16 starts a note and 17 ends it. The press gives 16 60 at 0. Reaching 62 ends that with
    // 17 60, still at 0, and starts 62 at 1. The drag off the keys adds nothing. 64 and then 60
    // follow the same way, each old note ending before the new one starts. The release adds one
    // last 17 60 at 1, so the pressed key's own mouseUp must not end the note a second time.
    const std::vector<Queued> expected { { 16, 60, 0 }, { 17, 60, 0 }, { 16, 62, 1 }, { 17, 62, 1 }, { 16, 64, 1 },
                                         { 17, 64, 1 }, { 16, 60, 1 }, { 17, 60, 1 } };
    EXPECT_EQ (takeQueued(), expected);
}

TEST_F (ChromaticFixture, ScaleMarksFollowQuantizeAndTheSessionScale)
{
    EXPECT_TRUE (markedNotes (&ChromaticKey::isInScale).empty()) << "quantize off";

    presets.getPresetExtras()->setQuantizeNotesToScale (true);
    orvelle::test::runTimersFor (10); // value changes arrive asynchronously
    auto inScale = markedNotes (&ChromaticKey::isInScale);
    // Each count is 0 or 1, so a sum of 4 means that C, D, E and F are all marked.
    EXPECT_EQ (inScale.count (60) + inScale.count (62) + inScale.count (64) + inScale.count (65), 4u);
    EXPECT_EQ (inScale.count (61) + inScale.count (63) + inScale.count (66), 0u) << "C major";

    presets.setSessionKey (2); // D major: F# and C# in, F and C out
    orvelle::test::runTimersFor (10);
    inScale = markedNotes (&ChromaticKey::isInScale);
    EXPECT_EQ (inScale.count (66) + inScale.count (61), 2u);
    EXPECT_EQ (inScale.count (65) + inScale.count (60), 0u);
    EXPECT_EQ (inScale.size(), 7u * 7u) << "seven notes in each of seven octaves";

    presets.getPresetExtras()->setQuantizeNotesToScale (false);
    orvelle::test::runTimersFor (10);
    EXPECT_TRUE (markedNotes (&ChromaticKey::isInScale).empty());
}

TEST_F (ChromaticFixture, AShownChordIsMarkedInTheSessionKeyInChordModeOnly)
{
    auto& palette = manager.getPalette();
    palette.clear();
    manager.setPaletteKey (0);
    Chord chord;
    chord.notes = { 60, 64, 67 };
    // The chord is made with palette key 0 and the session key moves to 2 afterwards, so its
    // stored and its transposed notes differ by two semitones.
    auto* item = ChordItem::createFromChord (palette, chord, 120.0f);
    ASSERT_NE (item, nullptr);
    presets.setSessionKey (2);
    manager.refreshKeys();

    keyboard->showChord (item, true);
    keyboard->refreshDisplay();
    // The keyboard still remembers the chord: once chord mode is on, a refresh alone marks it,
    // with no second showChord.
    EXPECT_TRUE (markedNotes (&ChromaticKey::isMarked).empty()) << "chord mode off";

    manager.setChordMode (true);
    keyboard->refreshDisplay();
    // With true the notes are shown in the session key: 60, 64, 67 plus 2 gives 62, 66, 69. With
    // false, below, they appear as stored.
    EXPECT_EQ (markedNotes (&ChromaticKey::isMarked), (std::set<int> { 62, 66, 69 }));

    keyboard->showChord (item, false);
    keyboard->refreshDisplay();
    EXPECT_EQ (markedNotes (&ChromaticKey::isMarked), (std::set<int> { 60, 64, 67 }));

    keyboard->showChord (nullptr, true);
    keyboard->refreshDisplay();
    EXPECT_TRUE (markedNotes (&ChromaticKey::isMarked).empty());
}

TEST_F (ChromaticFixture, BlackKeysSitOverTheGapOfTheirWhiteNeighbours)
{
    // A black key near the low end, one in the middle and the highest one. The notes on either
    // side of a black key are always white.
    for (int note : { 25, 61, 106 })
    {
        const auto black = keyboard->getKey (note).getBounds();
        const auto left = keyboard->getKey (note - 1).getBounds();
        const auto right = keyboard->getKey (note + 1).getBounds();
        EXPECT_EQ (black.getWidth(), 40);
        EXPECT_EQ (black.getHeight(), 64);
        // Integer halving may round, hence the tolerance of one pixel.
        EXPECT_NEAR (black.getCentreX(), (left.getX() + right.getRight()) / 2, 1) << note;
        // Black keys form a row of their own that ends 2 px above the white keys, so the two never
        // overlap.
        EXPECT_EQ (black.getBottom(), left.getY() - 2);
    }

    EXPECT_EQ (keyboard->getKey (107).getRight(), 1960);
}

TEST_F (ChromaticFixture, OnlyTheBarOfAWhiteKeyAndTheCircleOfABlackKeyPlay)
{
    // Points are local to the key. The black key's circle is centred at (20, 44): (20, 63) is 19
    // px away and plays, (20, 5) is 39 px away and does not, and (2, 26) is about 25.5 px away,
    // inside the key's bounds but outside the circle. On a white key y = 71 still hits the 72 px
    // bar and y = 80 misses it.
    struct Case
    {
        int note;
        juce::Point<float> at;
        bool plays;
    };

    // White keys: the 72 px bar. Black keys (40 x 64): the circle of radius 20 at the bottom.
    for (const auto& c : { Case { 60, { 20.0f, 40.0f }, true }, Case { 60, { 20.0f, 71.0f }, true }, Case { 60, { 20.0f, 80.0f }, false },
                           Case { 61, { 20.0f, 44.0f }, true }, Case { 61, { 20.0f, 5.0f }, false }, Case { 61, { 2.0f, 26.0f }, false },
                           Case { 61, { 20.0f, 63.0f }, true } })
    {
        takeQueued();
        auto& key = keyboard->getKey (c.note);
        key.mouseDown (at (key, c.at));
        key.mouseUp (at (key, c.at));
        const auto queued = takeQueued();
        // A press that misses must leave the queue empty, so its release may not queue an end
        // event either.
        const auto expected = c.plays ? std::vector<Queued> { { 16, c.note, 0 }, { 17, c.note, 0 } } : std::vector<Queued> {};
        EXPECT_EQ (queued, expected) << c.note << " at " << c.at.toString();
    }
}

TEST_F (ChromaticFixture, KeysLightByTheSourceOfTheirNoteAndDimOutsideTheScale)
{
    // Notes are written straight into the engine's keyboard state, so the colours can be checked
    // without processing audio.
    auto& state = rig.engine().getKeyboardState();
    auto& key = keyboard->getKey (64);

    struct Case
    {
        // The colour depends on the kind and, for kind 14, on the flag as well: accent without it,
        // cyan with it.
        int kind;
        bool flag;
        juce::Colour colour;
    };

    // Notes the palette keys play (kinds 18, 22, 24) leave the key dark: transparent at rest.
    for (const auto& c : { Case { 16, false, Palette::accent }, Case { 14, false, Palette::accent }, Case { 14, true, Palette::cyan },
                           Case { 26, false, Palette::cyan }, Case { 29, false, Palette::slate }, Case { 18, false, juce::Colours::transparentBlack },
                           Case { 22, false, juce::Colours::transparentBlack } })
    {
        state.noteOn (3, 64, 0.8f, c.flag, static_cast<std::uint8_t> (c.kind));
        keyboard->refreshDisplay();
        EXPECT_EQ (key.getBodyColour(), c.colour) << "kind " << c.kind << " flag " << c.flag;
        // The note ends and the display refreshes before the next case, so no colour carries over.
        state.noteOff (3, 64, 0.0f, c.flag);
        keyboard->refreshDisplay();
    }

    EXPECT_EQ (key.getBodyColour(), juce::Colours::transparentBlack);

    // A shown chord marks its notes in grey teal.
    Chord chord;
    chord.notes = { 60, 64, 67 };
    auto* item = ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
    manager.setChordMode (true);
    manager.setPaletteKey (0);
    presets.setSessionKey (0);
    manager.refreshKeys();
    keyboard->showChord (item, false);
    keyboard->refreshDisplay();
    EXPECT_EQ (key.getBodyColour(), Palette::greyTeal.withAlpha (0.8f));
    // The chord is taken off again so that its mark can't affect the hover colours checked next.
    keyboard->showChord (nullptr, false);
    keyboard->refreshDisplay();

    // Pointed at, a white key glows to the text colour; with quantize on, a key outside the
    // session scale (C major: F# is out) only to 30 %, while its sounding colour stays full.
    auto& out = keyboard->getKey (66);
    out.mouseEnter (at (out, { 20.0f, 44.0f }));
    key.mouseEnter (at (key, { 20.0f, 40.0f }));
    // The glow is animated, so the colours are compared only once both keys have reached full
    // hover.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return key.getHoverValue() == 1.0f && out.getHoverValue() == 1.0f; }));
    EXPECT_EQ (key.getBodyColour(), Palette::text);

    presets.getPresetExtras()->setQuantizeNotesToScale (true);
    orvelle::test::runTimersFor (10); // value changes arrive asynchronously
    EXPECT_FALSE (out.isInScale());
    EXPECT_TRUE (key.isInScale());
    EXPECT_EQ (key.getBodyColour(), Palette::text);
    // The black key's hover colour is control rather than text, here dimmed to 30 % because F# is
    // outside C major.
    EXPECT_EQ (out.getBodyColour(), Palette::control.withMultipliedAlpha (0.3f));

    state.noteOn (3, 66, 0.8f, false, 16);
    keyboard->refreshDisplay();
    EXPECT_EQ (out.getBodyColour(), Palette::accent);
    state.noteOff (3, 66, 0.0f, false);
    presets.getPresetExtras()->setQuantizeNotesToScale (false);
}

TEST_F (ChromaticFixture, EveryCNamesItsOctaveUnderTheKey)
{
    // The octave is note / 12 - 2, so 24 gives C0 and 60 gives C3. Other notes, white or black,
    // have an empty label.
    for (const auto& [note, label] : std::vector<std::pair<int, juce::String>> { { 24, "C0" }, { 48, "C2" }, { 60, "C3" }, { 72, "C4" },
                                                                                 { 96, "C6" }, { 62, "" }, { 61, "" } })
        EXPECT_EQ (keyboard->getKey (note).getOctaveLabel(), label) << note;

    // The label is drawn in the key's bottom 16 px, below the bar.
    auto& c3 = keyboard->getKey (60);
    const auto image = orvelle::uitest::renderComponent (c3, 40, 96, Palette::background);
    // Counts pixels that clearly differ from the background. A low threshold is enough to prove
    // that text is there without depending on exact glyph shapes, and the D key below must give 0.
    EXPECT_GT (orvelle::uitest::countNotNear (image, { 0, 80, 40, 16 }, Palette::background, 30), 10);
    const auto d = orvelle::uitest::renderComponent (keyboard->getKey (62), 40, 96, Palette::background);
    EXPECT_EQ (orvelle::uitest::countNotNear (d, { 0, 80, 40, 16 }, Palette::background, 30), 0);
}

TEST_F (ChromaticFixture, AKeysGlowTakesThreeTicksEachWayAndFollowsItsHighlight)
{
    // The animation clock is the test's: each 20 ms step is one tick of the 50 Hz glow.
    juce::int64 now = 5000;
    // The clock reads the local variable now by reference, so it has to be unset before the test
    // returns.
    AnimationTimer::setClockForTesting ([&] { return now; });
    auto& key = keyboard->getKey (64);
    std::vector<bool> hovers;
    key.onHoverChanged = [&] (bool over) { hovers.push_back (over); };

    // Advances the clock one tick per value and waits for the glow to arrive there. A failed
    // ASSERT leaves only this lambda, so the test still runs on to reset the clock.
    const auto steps = [&] (std::initializer_list<float> values)
    {
        for (const float v : values)
        {
            now += 20;
            ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return std::abs (key.getHoverValue() - v) < 1.0e-4f; })) << v;
        }
    };

    key.mouseEnter (at (key, { 20.0f, 30.0f }));
    // The glow moves by 0.4 a tick and is held within 0 and 1: 0.4, 0.8, then 1.0 instead of 1.2.
    // On the way back it gives 0.6, 0.2 and 0.0.
    steps ({ 0.4f, 0.8f, 1.0f });
    key.mouseExit (at (key, { 20.0f, 30.0f }));
    steps ({ 0.6f, 0.2f, 0.0f });
    EXPECT_EQ (hovers, (std::vector<bool> { true, false }));

    // Marked by the transformer dialog: the same glow; a page dragging across its keys keeps
    // the glow through the pointer's exit.
    key.setHighlighted (true);
    steps ({ 0.4f, 0.8f, 1.0f });
    key.heldByDrag = true;
    key.mouseExit (at (key, { 20.0f, 30.0f }));
    // Still two entries: neither the highlight nor the exit during a held drag reports a hover
    // change.
    EXPECT_EQ (hovers.size(), 2u);
    EXPECT_EQ (key.getHoverValue(), 1.0f);
    // The hold is lifted before the highlight is removed, and the glow then fades at the usual
    // rate.
    key.heldByDrag = false;
    key.setHighlighted (false);
    steps ({ 0.6f, 0.2f, 0.0f });

    AnimationTimer::setClockForTesting (nullptr);
}
