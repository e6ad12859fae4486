// Palette chord keys pressed with synthetic mouse events on a real engine: the chord manager
// plays the key's chord (the voices the engine starts have the chord's pitches), the release
// ends it, and presses that should not sound post nothing.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "support/TestSupport.h"
#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/palette/PaletteWhiteKey.h"
#include "ui/palette/Keyboard.h"
#include "ui/palette/PreviewPaletteKey.h"
#include "core/BrcKeyboardState.h"

#include <gtest/gtest.h>

#include <set>

using namespace brc;
using namespace orvelle::enginetest;
using orvelle::uitest::mouseEventAt;

namespace
{
// Holds an engine with three palette chords that the tests address by index: 0 is a three-note
// chord, 1 a four-note chord, and 2 a chord item without notes. Index 2 is there to tell "a chord
// with nothing to play" apart from "no chord", which the keys report as -1.
struct PaletteKeyFixture : ::testing::Test
{
    // Declared first because the members below are initialised from it in declaration order. It is
    // also destroyed last, so the keyboard area goes away while the engine still exists.
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    ChordPalette& palette = manager.getPalette();
    // The keyboard area the keys report to (keys outside one play nothing).
    std::unique_ptr<Keyboard> area = std::make_unique<Keyboard> (rig.engine());

    void SetUp() override
    {
        orvelle::uitest::ignoreXErrors(); // a press in a key's drawer opens its popup menu
        manager.getTransformerPlayer().deactivate();
        // Starts from an empty palette so that the chords added below get the indices 0, 1 and 2.
        palette.clear();

        for (const auto& notes : { juce::Array<int> { 60, 64, 67 }, juce::Array<int> { 62, 65, 69, 72 }, juce::Array<int> {} })
        {
            Chord chord;
            chord.notes = notes;

            // The third chord has no first note. juce::Array would answer 0 for the missing
            // element, so without the check its root would be overwritten with 0 instead of
            // keeping the default of Chord.
            if (!notes.isEmpty())
                chord.root = notes[0];

            ChordItem::createFromChord (palette, chord, 120.0f);
        }

        settle();
    }

    // Alternates the message loop with audio blocks, because work posted on one side may need the
    // other to run before it finishes. Four rounds leave room for a few such hand-overs.
    void settle()
    {
        for (int i = 0; i < 4; ++i)
        {
            orvelle::test::runTimersFor (5);
            rig.processBlock (256);
        }

        // Cleared last, so that voices started while settling do not count in the next
        // measurement.
        probeLog().clear();
    }

    // The notes of the voices the engine started over a few blocks.
    std::multiset<int> startedNotes()
    {
        // Empties the log first, so the result covers just the four blocks run here. A chord that
        // started earlier and still sounds is not reported: an empty result means that no new
        // voice started, not that the engine is silent.
        probeLog().clear();

        for (int i = 0; i < 4; ++i)
            rig.processBlock (256);

        // A multiset ignores the order in which the voices start but keeps duplicates, so a note
        // started twice fails the comparison with the chord.
        std::multiset<int> notes;

        // The start counter can run past the size of the log array, so the smaller of the two
        // bounds the loop. Starts beyond the capacity are left out of the result.
        for (int i = 0; i < std::min (probeLog().numStarts, ProbeLog::capacity); ++i)
            notes.insert (probeLog().starts[(size_t) i].note);

        return notes;
    }

    // Counts without removing, so repeated calls add up over a test until a processed block or
    // takePosted() empties the queue. Call it before startedNotes(), which runs blocks. In these
    // tests a key press is expected to post kind 22 and its release kind 23.
    int queuedEvents (int kind)
    {
        auto& queue = rig.engine().getUiEventQueue();
        const juce::ScopedLock lock (queue.lock);
        int n = 0;

        for (const auto& e : queue.events)
            n += e.kind == kind ? 1 : 0;

        return n;
    }
};
} // namespace

TEST_F (PaletteKeyFixture, PressingAKeyPlaysItsChordAndReleasingEndsIt)
{
    struct Case { int note; int chordIndex; std::multiset<int> expected; };

    // The two cases differ in key, chord index and number of notes, so a key that played a fixed
    // chord or just its own note would fail one of them.
    for (const auto& c : { Case { 60, 0, { 60, 64, 67 } }, Case { 62, 1, { 62, 65, 69, 72 } } })
    {
        PaletteWhiteKey key (rig.engine(), area.get(), c.note);
        // In a key 90 px high, the press at y 30 falls on the body; the next test uses y 80 for a
        // point below it.
        key.setBounds (0, 0, 48, 90);
        key.setChordIndex (c.chordIndex);
        EXPECT_EQ (key.getHelpText().isNotEmpty(), true);

        key.mouseDown (mouseEventAt (key, { 20.0f, 30.0f }, true));
        EXPECT_TRUE (key.isPressed());
        // Read before startedNotes(), whose blocks take the event out of the queue.
        EXPECT_EQ (queuedEvents (22), 1);
        EXPECT_EQ (startedNotes(), c.expected) << "key " << c.note;

        key.mouseUp (mouseEventAt (key, { 20.0f, 30.0f }, false));
        EXPECT_FALSE (key.isPressed());
        EXPECT_EQ (queuedEvents (23), 1);
        // The release must not start anything; this also runs the blocks that consume the queued
        // release.
        EXPECT_TRUE (startedNotes().empty());
        // Lets the first chord finish its business before the second key is pressed, so the next
        // case counts its own voices alone.
        settle();
    }
}

TEST_F (PaletteKeyFixture, PressesThatMustNotSoundPostNothing)
{
    struct Case { const char* what; int chordIndex; float y; };

    // Each case breaks one condition. The first has a playable chord but the wrong place; the
    // others press the body with index -1, with the chord item that has no notes, and with index 7
    // in a palette of three, which must be handled as out of range.
    for (const auto& c : { Case { "below the body", 0, 80.0f }, Case { "without a chord", -1, 30.0f },
                           Case { "an empty chord", 2, 30.0f }, Case { "past the palette", 7, 30.0f } })
    {
        PaletteWhiteKey key (rig.engine(), area.get(), 64);
        key.setBounds (0, 0, 48, 90);
        key.setChordIndex (c.chordIndex);

        key.mouseDown (mouseEventAt (key, { 20.0f, c.y }, true));
        key.mouseUp (mouseEventAt (key, { 20.0f, c.y }, false));
        // A press below the body can open the popup menu. It is closed here so that it does not
        // stay up during the next case.
        juce::PopupMenu::dismissAllActiveMenus();
        EXPECT_EQ (queuedEvents (22), 0) << c.what;
        EXPECT_EQ (queuedEvents (23), 0) << c.what << ": a release without a press must not end another key's chord";
        EXPECT_TRUE (startedNotes().empty()) << c.what;
    }
}

TEST_F (PaletteKeyFixture, AKeyLosingItsChordOrItsLifeWhileHeldReleasesOnce)
{
    // Held by pointer so the key can be destroyed in the middle of a press. No audio block runs in
    // this test, so the queue is never drained and the counts below are running totals.
    auto key = std::make_unique<PaletteWhiteKey> (rig.engine(), area.get(), 60);
    key->setChordIndex (0);
    key->mouseDown (mouseEventAt (*key, { 20.0f, 30.0f }, true));
    key->mouseDown (mouseEventAt (*key, { 20.0f, 30.0f }, true)); // a second press without release
    // The repeated press is ignored. Posting a second start would leave one without a matching
    // release, since a key releases once.
    EXPECT_EQ (queuedEvents (22), 1);

    // Changing from chord 0 to chord 1 while held ends the old chord at once, taking the release
    // count from 0 to 1.
    key->setChordIndex (1);
    EXPECT_EQ (queuedEvents (23), 1);
    key->mouseUp (mouseEventAt (*key, { 20.0f, 30.0f }, false));
    // The key no longer counts as held, so the real mouse release adds nothing and the total stays
    // 1.
    EXPECT_EQ (queuedEvents (23), 1);

    key->mouseDown (mouseEventAt (*key, { 20.0f, 30.0f }, true));
    // Destroying the held key must post its release, the second in total; otherwise the chord
    // would sound on with no key left to end it.
    key.reset();
    EXPECT_EQ (queuedEvents (23), 2);
}

TEST_F (PaletteKeyFixture, Screenshot)
{
    PaletteWhiteKey played (rig.engine(), area.get(), 60), idle (rig.engine(), area.get(), 62), empty (rig.engine(), area.get(), 64);
    played.setChordIndex (0);
    idle.setChordIndex (1);
    // Pressed before the image is taken and released only after it, because the accent colour
    // shows while the key is held.
    played.mouseDown (mouseEventAt (played, { 20.0f, 30.0f }, true));

    const auto pressed = orvelle::uitest::renderComponent (played, 48, 90, Palette::background);
    const auto shown = orvelle::uitest::renderComponent (idle, 48, 90, Palette::background);
    const auto none = orvelle::uitest::renderComponent (empty, 48, 90, Palette::background);
    played.mouseUp (mouseEventAt (played, { 20.0f, 30.0f }, false));

    // Pointed at, the idle key glows up to the text colour within 50 ms, and back down when left.
    idle.mouseEnter (mouseEventAt (idle, { 20.0f, 30.0f }, false));
    // Waits for the end value instead of a fixed time. The exact comparison relies on the
    // animation landing on 1.0 itself, not merely close to it; the way back does the same with
    // 0.0.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return idle.getHoverValue() == 1.0f; }));
    const auto glowing = orvelle::uitest::renderComponent (idle, 48, 90, Palette::background);
    idle.mouseExit (mouseEventAt (idle, { 20.0f, 30.0f }, false));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return idle.getHoverValue() == 0.0f; }));

    // The area has 20 x 10 = 200 pixels, so the threshold of 150 asks for about three quarters in
    // the expected colour and tolerates some edge or text pixels.
    const juce::Rectangle<int> body (14, 50, 20, 10); // inside the body, under the slot number
    EXPECT_GT (orvelle::uitest::countNear (pressed, body, Palette::accent), 150);
    // An idle key with a chord is 40 percent of the way from the background to the text colour,
    // and one without a chord 10 percent. The tolerance of 8 absorbs rounding in the blend.
    EXPECT_GT (orvelle::uitest::countNear (shown, body, Palette::background.interpolatedWith (Palette::text, 0.4f), 8), 150);
    EXPECT_GT (orvelle::uitest::countNear (glowing, body, Palette::text, 8), 150);
    EXPECT_GT (orvelle::uitest::countNear (none, body, Palette::background.interpolatedWith (Palette::text, 0.1f), 8), 150);
    EXPECT_EQ (orvelle::uitest::countNear (pressed, { 0, 80, 48, 10 }, Palette::accent), 0) << "below the body";

    const auto dir = juce::File (ORVELLE_PALETTE_SHOTS_DIR);
    dir.createDirectory();
    juce::PNGImageFormat png;

    for (const auto& [image, name] : { std::pair { pressed, "key-pressed" }, std::pair { shown, "key-idle" }, std::pair { glowing, "key-hovered" },
                                        std::pair { none, "key-empty" } })
    {
        juce::FileOutputStream out (dir.getChildFile (juce::String (name) + ".png"));
        // juce::FileOutputStream opens an existing file at its end. Going back to the start and
        // truncating replaces the old picture; without this, each run would append another one
        // behind it.
        out.setPosition (0);
        out.truncate();
        png.writeImageToStream (image, out);
    }
}

//==============================================================================
namespace
{
// The parts of a queued event that the glissando test compares. The field order matters, as the
// expected lists are written as kind, note, position: { 18, 62, 1 } is kind 18 on note 62 at
// position 1.
struct Posted
{
    int kind, note, position;
    bool operator== (const Posted& o) const { return kind == o.kind && note == o.note && position == o.position; }
};

// Lets GoogleTest print readable events when a comparison fails. It is found through the type of
// its argument, so it has to stay in the same namespace as Posted.
std::ostream& operator<< (std::ostream& os, const Posted& p)
{
    return os << "kind " << p.kind << " note " << p.note << " @" << p.position;
}

// Copies and empties the queue under a single lock, so an event posted from another thread cannot
// slip in between the two and be lost. Unlike queuedEvents() it consumes what it reads, and it
// must run before an audio block does.
std::vector<Posted> takePosted (Engine& engine)
{
    auto& queue = engine.getUiEventQueue();
    const juce::ScopedLock lock (queue.lock);
    std::vector<Posted> out;

    for (const auto& e : queue.events)
        out.push_back ({ e.kind, e.data1, e.getSamplePosition() });

    queue.events.clear();
    return out;
}

// A mouse event on a key as the keyboard (listening to its children) receives it.
juce::MouseEvent keyEvent (juce::Component& key, bool down)
{
    // The position is relative to the key, not to the keyboard. Height 30 lies on the body, above
    // the drawer.
    return mouseEventAt (key, { 20.0f, 30.0f }, down);
}
} // namespace

TEST_F (PaletteKeyFixture, KeyboardKeysHoldThePalettesChordsOnThePaletteOctave)
{
    ChordPaletteKeyboard keyboard (rig.engine(), area.get());
    keyboard.setBounds (0, 0, 400, 120);

    // With palette octave 3 the first key is (3 + 2) x 12 = 60, and the white semitones 0, 2, 4,
    // 5, 7, 9 and 11 are added to it.
    const int expectedNotes[] = { 60, 62, 64, 65, 67, 69, 71 };

    for (int i = 0; i < ChordPaletteKeyboard::numWhiteKeys; ++i)
    {
        EXPECT_EQ (keyboard.getWhiteKey (i).getNote(), expectedNotes[i]);
        // The three chords fill the first three keys, including the one without notes, which still
        // takes up a key.
        EXPECT_EQ (keyboard.getWhiteKey (i).getChordIndex(), i < 3 ? i : -1) << i;
        // Keys start 24 px down and are 96 px high, which together fill the keyboard's 120 px.
        EXPECT_EQ (keyboard.getWhiteKey (i).getBounds().getY(), 24);
        EXPECT_EQ (keyboard.getWhiteKey (i).getHeight(), 96);
    }

    EXPECT_EQ (keyboard.getWhiteKey (0).getX(), 0);
    // 400 does not divide evenly by seven keys (about 57.14 px each), so this checks that rounding
    // leaves no gap at the right edge.
    EXPECT_EQ (keyboard.getWhiteKey (6).getRight(), 400);

    // A chord added to the palette reaches the next free key (posted message).
    Chord chord;
    chord.notes = { 65, 69, 72 };
    ChordItem::createFromChord (palette, chord, 120.0f);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return keyboard.getWhiteKey (3).getChordIndex() == 3; }));
    // Repeats the condition so that a timeout reports the index actually found, not just a false
    // result.
    EXPECT_EQ (keyboard.getWhiteKey (3).getChordIndex(), 3);

    palette.clear();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return keyboard.getWhiteKey (0).getChordIndex() == -1; }));
    EXPECT_EQ (keyboard.getWhiteKey (0).getChordIndex(), -1);
}

TEST_F (PaletteKeyFixture, ClickingAKeyboardKeyPlaysItsChordThroughTheEngine)
{
    ChordPaletteKeyboard keyboard (rig.engine(), area.get());
    keyboard.setBounds (0, 0, 400, 120);
    auto& key = keyboard.getWhiteKey (1);

    // Calling mouseDown() directly does not notify a component's mouse listeners, so the test
    // passes the same event to the key and then to the keyboard, in the order JUCE would.
    key.mouseDown (keyEvent (key, true));
    keyboard.mouseDown (keyEvent (key, true));
    EXPECT_EQ (startedNotes(), (std::multiset<int> { 62, 65, 69, 72 }));

    key.mouseUp (keyEvent (key, false));
    keyboard.mouseUp (keyEvent (key, false));
    EXPECT_TRUE (startedNotes().empty());
}

// A new palette octave renumbers the keys: each key then carries its white note of the new
// octave, (octave + 2) x 12 + its semitone, and a click still plays its chord as stored (the
// chord manager plays a key of the palette octave at the chord's own pitches; a key numbered an
// octave off would play it an octave away).
TEST_F (PaletteKeyFixture, AfterAnOctaveChangeTheKeysCarryTheNewOctaveAndPlayTheChordAsStored)
{
    ChordPaletteKeyboard keyboard (rig.engine(), area.get());
    keyboard.setBounds (0, 0, 400, 120);
    const int whites[] = { 0, 2, 4, 5, 7, 9, 11 };
    const int blacks[] = { 1, 3, 6, 8, 10 };

    auto& settings = rig.engine().getPropertyStorage();
    // A failing ASSERT returns from the test at once. The guard puts octave 3 back even then.
    const juce::ScopeGuard restore { [&settings] { settings.setValue (PropertyStorage::chordPaletteOctave, 3); } };

    // Coming from 3, each value differs from the one before it, so each round waits for a real
    // change; the last returns to the starting octave.
    for (const int octave : { 4, 1, 3 })
    {
        SCOPED_TRACE ("octave " + std::to_string (octave));
        settings.setValue (PropertyStorage::chordPaletteOctave, octave);
        // Octave 4 gives 72, octave 1 gives 36 and octave 3 gives 60.
        const int base = (octave + 2) * 12;
        // The setting reaches the manager later, not within setValue(). The order matters: first
        // wait for the manager, then deliver its message to the keyboard, and only then read the
        // key numbers.
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return manager.getPaletteOctave() == octave; }));
        orvelle::test::flushMessages(); // the keyboard hears "OctaveChanged"
        settle();

        for (int i = 0; i < ChordPaletteKeyboard::numWhiteKeys; ++i)
            EXPECT_EQ (keyboard.getWhiteKey (i).getNote(), base + whites[i]) << "white key " << i;

        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (keyboard.getBlackKey (i).getNote(), base + blacks[i]) << "black key " << i;

        auto& key = keyboard.getWhiteKey (1);
        key.mouseDown (keyEvent (key, true));
        keyboard.mouseDown (keyEvent (key, true));
        // The key is numbered 74, 38 and 62 in the three rounds, yet the pitches expected are the
        // same each time.
        EXPECT_EQ (startedNotes(), (std::multiset<int> { 62, 65, 69, 72 }));
        key.mouseUp (keyEvent (key, false));
        keyboard.mouseUp (keyEvent (key, false));
        EXPECT_TRUE (startedNotes().empty());
        settle();
    }
}

TEST_F (PaletteKeyFixture, GlissandoPairsEveryNoteItStarts)
{
    ChordPaletteKeyboard keyboard (rig.engine(), area.get());
    keyboard.setBounds (0, 0, 400, 120);
    auto& first = keyboard.getWhiteKey (0);
    // Throws away whatever is already queued, so the list compared below holds the events of the
    // glide alone.
    takePosted (rig.engine());

    first.mouseDown (keyEvent (first, true));
    keyboard.mouseDown (keyEvent (first, true));

    // Drags are reported relative to the pressed key, as JUCE sends them.
    auto dragTo = [&] (int slot)
    {
        // Turns the target's centre from keyboard coordinates into those of the pressed key by
        // subtracting that key's position.
        const auto target = keyboard.getWhiteKey (slot).getBounds().getCentre() - first.getPosition();
        keyboard.mouseDrag (mouseEventAt (first, target.toFloat(), true));
    };

    dragTo (0); // still on the pressed key: nothing
    dragTo (1);
    dragTo (1); // the same glide key: nothing
    dragTo (2);

    // Outside every key: nothing, the glide key keeps sounding.
    keyboard.mouseDrag (mouseEventAt (first, { 20.0f, -40.0f }, true));

    first.mouseUp (keyEvent (first, false));
    keyboard.mouseUp (keyEvent (first, false));

    // Leaving the pressed key ends its 22 with a 23 straight away. Each key glided onto then gets
    // an 18, and its 19 comes before the next key's 18. The last 19 comes from letting go, and the
    // pressed key's own mouse release adds no second 23.
    const std::vector<Posted> expected { { 22, 60, 1 }, { 23, 60, 1 }, { 18, 62, 1 }, { 19, 62, 1 }, { 18, 64, 1 }, { 19, 64, 1 } };
    EXPECT_EQ (takePosted (rig.engine()), expected);

    // A glide still sounding when the keyboard goes away is ended.
    {
        ChordPaletteKeyboard other (rig.engine(), area.get());
        other.setBounds (0, 0, 400, 120);
        auto& k = other.getWhiteKey (0);
        k.mouseDown (keyEvent (k, true));
        other.mouseDown (keyEvent (k, true));
        // Jumps from the first key straight to the third. No mouse release follows, so the closing
        // 19 on note 64 can come only from the keyboard's destruction at the end of this block.
        other.mouseDrag (mouseEventAt (k, (other.getWhiteKey (2).getBounds().getCentre() - k.getPosition()).toFloat(), true));
    }

    const std::vector<Posted> ended { { 22, 60, 1 }, { 23, 60, 1 }, { 18, 64, 1 }, { 19, 64, 1 } };
    EXPECT_EQ (takePosted (rig.engine()), ended);
}

TEST_F (PaletteKeyFixture, GlidingOntoAKeySoundsItsChord)
{
    ChordPaletteKeyboard keyboard (rig.engine(), area.get());
    keyboard.setBounds (0, 0, 400, 120);
    auto& first = keyboard.getWhiteKey (0);

    first.mouseDown (keyEvent (first, true));
    keyboard.mouseDown (keyEvent (first, true));
    // The result is dropped on purpose: these blocks play the pressed key's chord, so its voices
    // are not mixed with those of the glide measured next.
    startedNotes();
    keyboard.mouseDrag (mouseEventAt (first, (keyboard.getWhiteKey (1).getBounds().getCentre() - first.getPosition()).toFloat(), true));
    EXPECT_EQ (startedNotes(), (std::multiset<int> { 62, 65, 69, 72 }));

    first.mouseUp (keyEvent (first, false));
    keyboard.mouseUp (keyEvent (first, false));
}

TEST_F (PaletteKeyFixture, KeyboardScreenshot)
{
    ChordPaletteKeyboard keyboard (rig.engine(), area.get());
    auto& key = keyboard.getWhiteKey (1);
    keyboard.setBounds (0, 0, 400, 120);
    // Only the key receives the press. Its colour comes from its own state, so the keyboard need
    // not take part.
    key.mouseDown (keyEvent (key, true));
    const auto image = orvelle::uitest::renderComponent (keyboard, 400, 120, Palette::background);
    key.mouseUp (keyEvent (key, false));

    // A strip 10 px high starting 46 px below the key's top, which is y 70 in the image, and inset
    // by 10 px on both sides. On a key about 57 px wide that is some 370 pixels, well above the
    // 150 asked for.
    const auto centre = [&] (int slot) { return keyboard.getWhiteKey (slot).getBounds().withTrimmedTop (46).withHeight (10).reduced (10, 0); };
    EXPECT_GT (orvelle::uitest::countNear (image, centre (1), Palette::accent), 150) << "the pressed key";
    EXPECT_EQ (orvelle::uitest::countNear (image, centre (0), Palette::accent), 0);

    const auto dir = juce::File (ORVELLE_PALETTE_SHOTS_DIR);
    dir.createDirectory();
    juce::FileOutputStream out (dir.getChildFile ("keyboard.png"));
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
}

TEST_F (PaletteKeyFixture, TheKeyWhoseChordTheEnginePlaysLightsWhateverOctaveStartedIt)
{
    ChordPaletteKeyboard keyboard (rig.engine(), area.get());
    keyboard.setBounds (0, 0, 400, 120);
    juce::AudioBuffer<float> bus (2, 256);

    // Sends one message at the first sample of a block. The buffer is cleared each time because
    // the previous call leaves its output in it.
    auto host = [&] (const juce::MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        bus.clear();
        rig.processBlock (bus, midi);
    };

    // Collects all lit white keys instead of testing one, so a second key lit by mistake is
    // noticed.
    auto litKeys = [&]
    {
        std::vector<int> lit;

        for (int i = 0; i < ChordPaletteKeyboard::numWhiteKeys; ++i)
            if (keyboard.getWhiteKey (i).isNoteOn())
                lit.push_back (i);

        return lit;
    };

    struct Case
    {
        int hostNote; // palette octave 3: the keys are 60..71, chords play from 48 to 83
        int slot;
    };

    // The slot follows from the note within its octave: 50 is 62 an octave down, so it lights the
    // second key, while 72 and 74 are 60 and 62 an octave up and light the first and second.
    for (const auto& c : { Case { 60, 0 }, Case { 50, 1 }, Case { 72, 0 }, Case { 74, 1 } })
    {
        host (juce::MidiMessage::noteOn (1, c.hostNote, (juce::uint8) 100));
        EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return keyboard.getWhiteKey (c.slot).isNoteOn(); }))
            << "note " << c.hostNote;
        EXPECT_EQ (litKeys(), std::vector<int> { c.slot }) << "note " << c.hostNote;

        // Lit keys are drawn in the accent colour, as a pressed key is.
        auto& key = keyboard.getWhiteKey (c.slot);
        const auto image = key.createComponentSnapshot (key.getLocalBounds());
        // Both colours are made opaque first, so the comparison concerns the hue and not how the
        // snapshot blends its edges.
        EXPECT_EQ (image.getPixelAt (key.getWidth() / 2, 8).withAlpha (1.0f), Palette::accent.withAlpha (1.0f))
            << "note " << c.hostNote;

        host (juce::MidiMessage::noteOff (1, c.hostNote));
        // Waits until all keys are dark, so a key still lit from this note cannot satisfy the wait
        // of the next case.
        EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return litKeys().empty(); })) << "note " << c.hostNote;
    }
}

TEST_F (PaletteKeyFixture, TheDrawerMenuDeletesEditsAndCreatesChords)
{
    orvelle::uitest::ignoreXErrors();
    ChordPaletteKeyboard keyboard (rig.engine(), area.get());
    keyboard.setBounds (0, 0, 400, 120);
    juce::Array<int> edited;
    keyboard.onEditChord = [&] (int index) { edited.add (index); };
    using Items = juce::Array<int>;

    // Three chords: the fourth key is the empty slot, the keys after it offer nothing.
    struct Case
    {
        int slot;
        Items items;
    };

    // The arrays compare in order, so delete has to come before edit. Slot 2 shows that a chord
    // without notes can still be deleted and edited.
    for (const auto& c : { Case { 0, { PaletteWhiteKey::deleteItem, PaletteWhiteKey::editItem } },
                           Case { 2, { PaletteWhiteKey::deleteItem, PaletteWhiteKey::editItem } },
                           Case { 3, { PaletteWhiteKey::newItem } }, Case { 4, {} } })
        EXPECT_EQ (keyboard.getWhiteKey (c.slot).getMenuItems(), c.items) << "slot " << c.slot;

    // A press in the drawer opens the menu and plays nothing; a press on a bare key opens none.
    auto& first = keyboard.getWhiteKey (0);
    first.mouseDown (mouseEventAt (first, { 20.0f, 90.0f }, true));
    EXPECT_TRUE (first.isMenuOpen());
    EXPECT_FALSE (first.isPressed());
    EXPECT_EQ (queuedEvents (22), 0);
    juce::PopupMenu::dismissAllActiveMenus();
    // The menu closes asynchronously, so its end is awaited before another key is pressed.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! first.isMenuOpen(); }));
    keyboard.getWhiteKey (4).mouseDown (mouseEventAt (keyboard.getWhiteKey (4), { 20.0f, 90.0f }, true));
    EXPECT_FALSE (keyboard.getWhiteKey (4).isMenuOpen());

    // Ctrl on the body edits instead of playing.
    auto& second = keyboard.getWhiteKey (1);
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> onBody (20.0f, 30.0f);
    // Built in full so that it can carry Ctrl together with the left button.
    second.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), onBody,
                                        juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier),
                                        1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &second, &second, now, onBody, now, 1, false));
    EXPECT_EQ (edited, Items { 1 });
    EXPECT_EQ (queuedEvents (22), 0);
    EXPECT_FALSE (second.isPressed());

    // Hands the key a menu choice directly, as if the item had been picked, without opening a
    // menu.
    second.handleMenuResult (PaletteWhiteKey::editItem);
    EXPECT_EQ (edited, (Items { 1, 1 }));

    // "Delete" removes the key's own chord, undoably, and the keys move up.
    auto& undo = rig.engine().getUndoManager();
    // Opens a transaction of its own, so that undo() below takes back the deletion and nothing
    // done earlier.
    undo.beginNewTransaction();
    second.handleMenuResult (PaletteWhiteKey::deleteItem);
    // An ASSERT, because the lines below index the palette and would be meaningless with another
    // size.
    ASSERT_EQ (palette.size(), 2);
    EXPECT_EQ (palette.getObject (0)->getNotes().chord.notes, (juce::Array<int> { 60, 64, 67 }));
    EXPECT_TRUE (palette.getObject (1)->getNotes().chord.notes.isEmpty()) << "the third chord is now the second";
    // With two chords left, the third key becomes the empty slot, but only once the palette's
    // message has reached the keyboard.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return keyboard.getWhiteKey (2).isEmptySlot(); }));
    EXPECT_EQ (keyboard.getWhiteKey (2).getMenuItems(), Items { PaletteWhiteKey::newItem });
    undo.undo();
    ASSERT_EQ (palette.size(), 3);
    EXPECT_EQ (palette.getObject (1)->getNotes().chord.notes, (juce::Array<int> { 62, 65, 69, 72 }));
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return keyboard.getWhiteKey (3).isEmptySlot(); }));

    // "New" on the empty slot appends an empty "unknown" chord there and opens the editor on it.
    auto& empty = keyboard.getWhiteKey (3);
    edited.clear();
    empty.handleMenuResult (PaletteWhiteKey::newItem);
    ASSERT_EQ (palette.size(), 4);
    EXPECT_EQ (palette.getObject (3)->chordName.get(), "unknown");
    EXPECT_FLOAT_EQ (palette.getObject (3)->tempo.get(), 120.0f);
    EXPECT_TRUE (palette.getObject (3)->getNotes().chord.notes.isEmpty());
    // Checked without waiting: the key takes index 3 and asks for the editor within the call
    // itself, while the next empty slot appears later by message.
    EXPECT_EQ (empty.getChordIndex(), 3);
    EXPECT_EQ (edited, Items { 3 });
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return keyboard.getWhiteKey (4).isEmptySlot(); }));

    // A stale pick on a key that is no longer the empty slot adds nothing.
    empty.handleMenuResult (PaletteWhiteKey::newItem);
    EXPECT_EQ (palette.size(), 4);
}

TEST_F (PaletteKeyFixture, APreviewKeyPlaysIntoItsOwnKeyboardStateOnlyOnceLinked)
{
    // Declared before the key, which releases held notes into it when destroyed, so it must
    // outlive the key.
    BrcKeyboardState previewState;
    PreviewPaletteKey key (rig.engine(), 60, previewState);
    key.setBounds (0, 0, 40, 96);
    Chord chord;
    chord.notes = { 60, 63, 67 };
    chord.root = 60;
    // createFromChord() also puts the item into the palette. The counted pointer keeps it alive
    // once the next line takes it out again.
    juce::ReferenceCountedObjectPtr<ChordItem> item (ChordItem::createFromChord (palette, chord, 120.0f));
    palette.removeChordItem (item.get()); // the chord of a result page, not of the palette
    orvelle::test::runTimersFor (5);
    key.setChord (item.get());
    int edits = 0;
    key.onEdit = [&] (int) { ++edits; };

    EXPECT_TRUE (key.getMenuItems().isEmpty());
    EXPECT_TRUE (key.getHelpText().startsWith ("Play: "));
    EXPECT_FALSE (key.getHelpText().contains ("drawer")) << key.getHelpText();

    // Unlinked, a press plays nothing anywhere.
    key.mouseDown (mouseEventAt (key, { 20.0f, 30.0f }, true));
    key.mouseUp (mouseEventAt (key, { 20.0f, 30.0f }, false));
    EXPECT_FALSE (previewState.isNoteOnForChannels (-1, 60));
    EXPECT_EQ (queuedEvents (22), 0);

    // The same press as before now sounds; the link to a keyboard area is the one thing that
    // changed.
    key.setKeyboard (area.get());
    key.mouseDown (mouseEventAt (key, { 20.0f, 30.0f }, true));
    EXPECT_TRUE (previewState.isNoteOnForChannels (-1, 60));
    EXPECT_EQ (previewState.getKeyEntry (60).sourceKind, 22);
    EXPECT_NE (previewState.getKeyEntry (60).transformerFlag, 0);
    EXPECT_EQ (queuedEvents (22), 0) << "nothing reaches the engine's queue";
    key.mouseUp (mouseEventAt (key, { 20.0f, 30.0f }, false));
    EXPECT_FALSE (previewState.isNoteOnForChannels (-1, 60));

    // Ctrl-press plays (no editor), the drawer area opens nothing; playing lights it.
    auto ctrl = mouseEventAt (key, { 20.0f, 30.0f }, true).withNewPosition (juce::Point<float> (20.0f, 30.0f));
    // The palette's own keys open the editor on Ctrl, whereas this one must leave the edit count
    // at 0.
    key.mouseDown (juce::MouseEvent (ctrl.source, ctrl.position, ctrl.mods.withFlags (juce::ModifierKeys::ctrlModifier), 1.0f, 0.0f, 0.0f,
                                     0.0f, 0.0f, &key, &key, ctrl.eventTime, ctrl.position, ctrl.eventTime, 1, false));
    EXPECT_EQ (edits, 0);
    key.mouseUp (mouseEventAt (key, { 20.0f, 30.0f }, false));
    key.mouseDown (mouseEventAt (key, { 20.0f, 90.0f }, true));
    EXPECT_FALSE (key.isMenuOpen());
    key.mouseUp (mouseEventAt (key, { 20.0f, 90.0f }, false));

    EXPECT_FALSE (key.isActive());
    // Lights the key without a press, as the preceding check shows that it was not active before.
    key.setPlaying (true);
    EXPECT_TRUE (key.isActive());
    const auto image = orvelle::uitest::renderComponent (key, 40, 96, Palette::background);
    EXPECT_GT (orvelle::uitest::countNear (image, { 10, 50, 20, 10 }, Palette::accent), 150);

    // Destroyed while held, it releases its note.
    {
        // Note 62 differs from the 60 used above, so the state checked after the block can only
        // come from this key.
        PreviewPaletteKey held (rig.engine(), 62, previewState);
        held.setChord (item.get());
        held.setKeyboard (area.get());
        held.mouseDown (mouseEventAt (held, { 20.0f, 30.0f }, true));
        EXPECT_TRUE (previewState.isNoteOnForChannels (-1, 62));
    }

    EXPECT_FALSE (previewState.isNoteOnForChannels (-1, 62));
}

//==============================================================================
TEST_F (PaletteKeyFixture, TooltipAndCursorFollowTheKeyAndThePointersPlace)
{
    ChordPaletteKeyboard keyboard (rig.engine(), area.get());
    keyboard.setBounds (0, 0, 400, 120);
    BrcKeyboardState state;
    PreviewPaletteKey preview (rig.engine(), 60, state);
    preview.setBounds (0, 0, 40, 96);
    preview.setChordIndex (0);

    // Slots 0 and 2 hold chords (2 without notes), 3 is the empty slot, 4 holds nothing.
    struct Case { const char* name; PaletteWhiteKey& key; bool inDrawer; const char* tooltip; bool hand; };
    const Case cases[] = {
        { "chord, body", keyboard.getWhiteKey (0), false, "", true },
        { "chord, drawer", keyboard.getWhiteKey (0), true, "Edit chord", true },
        { "chord without notes, drawer", keyboard.getWhiteKey (2), true, "Edit chord", true },
        { "empty slot, body", keyboard.getWhiteKey (3), false, "", false },
        { "empty slot, drawer", keyboard.getWhiteKey (3), true, "", true },
        { "no chord, drawer", keyboard.getWhiteKey (4), true, "", false },
        { "preview key, drawer", preview, true, "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // All these keys are 96 px high, so the drawer point is at y 86 and the body point at y
        // 30.
        const juce::Point<int> at (20, c.inDrawer ? c.key.getHeight() - 10 : 30);
        EXPECT_EQ (c.key.getTooltipAt (at), juce::String (c.tooltip));
        EXPECT_EQ (c.key.getCursorAt (at), c.hand ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }

    // A dimmed (disabled) key shows the normal cursor everywhere.
    auto& first = keyboard.getWhiteKey (0);
    // The same point on this key showed the pointing hand in the table above, so the change comes
    // from the fade alone.
    first.setFade (1.0f);
    EXPECT_EQ (first.getCursorAt ({ 20, 30 }), juce::MouseCursor::NormalCursor);
}

TEST_F (PaletteKeyFixture, TheDrawerSlidesOutAfterTheDelayAndBackWhenThePointerLeaves)
{
    juce::int64 now = 1000;
    // The clock captures a local variable by reference, so it must be taken out again before the
    // test returns. The test uses only EXPECT checks, which do not leave early, so the reset at
    // the end is reached.
    AnimationTimer::setClockForTesting ([&] { return now; }); // the keys' own timers make no progress
    ChordPaletteKeyboard keyboard (rig.engine(), area.get());
    keyboard.setBounds (0, 0, 400, 120);
    auto& key = keyboard.getWhiteKey (0);
    auto& slide = key.getDrawerSlide();
    // Each step advances the slide by 0.01 s, so a count of 14 stands for 140 ms.
    const auto steps = [&] (PaletteWhiteKey& k, int count) { for (int i = 0; i < count; ++i) k.getDrawerSlide().step (0.01); };
    const juce::Point<float> onBody (20.0f, 30.0f);

    // Nothing moves for 150 ms, then the drawer is out 150 ms later.
    key.mouseEnter (mouseEventAt (key, onBody, false));
    steps (key, 14);
    EXPECT_EQ (slide.getAmount(), 0.0f) << "still waiting";
    // 22 steps make 220 ms, between the end of the delay at 150 ms and the end of the slide at 300
    // ms. The next 15 bring it to 370 ms, past the end with a margin.
    steps (key, 8);
    EXPECT_GT (slide.getAmount(), 0.0f);
    EXPECT_LT (slide.getAmount(), 1.0f) << "sliding";
    steps (key, 15);
    EXPECT_EQ (slide.getAmount(), 1.0f);

    // A patch of 16 x 14 = 224 pixels near the key's lower edge, where the drawer appears. The
    // same patch must be pure background again once the drawer is in.
    const auto drawer = juce::Rectangle<int> (12, key.getHeight() - 20, 16, 14);
    const auto shown = orvelle::uitest::renderComponent (key, key.getWidth(), key.getHeight(), Palette::background);
    EXPECT_GT (orvelle::uitest::countNotNear (shown, drawer, Palette::background, 4), 100) << "the tab shows under the body";

    key.mouseExit (mouseEventAt (key, onBody, false));
    // Closing has no delay: after 80 ms the drawer is already on its way, and after 160 ms it is
    // fully in.
    steps (key, 8);
    EXPECT_GT (slide.getAmount(), 0.0f);
    EXPECT_LT (slide.getAmount(), 1.0f);
    steps (key, 8);
    EXPECT_EQ (slide.getAmount(), 0.0f);
    EXPECT_FALSE (slide.isMoving());
    const auto hidden = orvelle::uitest::renderComponent (key, key.getWidth(), key.getHeight(), Palette::background);
    EXPECT_EQ (orvelle::uitest::countNotNear (hidden, drawer, Palette::background, 4), 0);

    // In and out within the delay: the drawer never opens.
    key.mouseEnter (mouseEventAt (key, onBody, false));
    // 100 ms is short of the delay. The 400 ms that follow would be enough to open the drawer if
    // leaving did not cancel the wait.
    steps (key, 10);
    key.mouseExit (mouseEventAt (key, onBody, false));
    steps (key, 40);
    EXPECT_EQ (slide.getAmount(), 0.0f);

    // The empty slot opens its drawer; a key with nothing to offer and a dimmed key do not.
    struct Case { int slot; bool dimmed; bool opens; };

    // Slot 1 holds a chord and would open its drawer if it were not dimmed; slot 4 is not dimmed
    // but has no menu items. 40 steps are more than the 300 ms a full opening takes.
    for (const auto& c : { Case { 3, false, true }, Case { 4, false, false }, Case { 1, true, false } })
    {
        auto& k = keyboard.getWhiteKey (c.slot);
        k.setFade (c.dimmed ? 1.0f : 0.0f);
        k.mouseEnter (mouseEventAt (k, onBody, false));
        steps (k, 40);
        EXPECT_EQ (k.getDrawerSlide().getAmount(), c.opens ? 1.0f : 0.0f) << "slot " << c.slot;
        k.mouseExit (mouseEventAt (k, onBody, false));
    }

    // Removes the test clock while the variable it reads still exists, so later tests do not call
    // into a dead one.
    AnimationTimer::setClockForTesting (nullptr);
}
