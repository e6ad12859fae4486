// The chords editor's slot row: its hit tests, the callbacks a press, a drag and a typed name
// send (drag steps of 34 px up and 48 px across, rounded), the sounding slot read from the chord
// manager, and the colours it paints.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/EventBuffer.h"
#include "support/TestSupport.h"
#include "ui/palette/PaletteSlotRow.h"

#include <gtest/gtest.h>

using namespace brc;
using namespace orvelle::enginetest;

namespace
{
juce::MouseEvent rowEvent (juce::Component& c, juce::Point<int> at, int clicks = 1, bool alt = false)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | (alt ? juce::ModifierKeys::altModifier : 0));
    return juce::MouseEvent (source, at.toFloat(), mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, at.toFloat(), now, clicks, false);
}

// A 700 x 100 row: slots 100 px wide, the pill band from y 14 to 86.
struct SlotRowFixture : ::testing::Test
{
    EngineRig rig;
    PaletteSlotRow row { rig.engine() };
    juce::StringArray log;

    void SetUp() override
    {
        row.setBounds (0, 0, 700, 100);
        row.setSlotNames ({ "C", "", "Dm" });
        row.onSlotPressed = [this] (int s) { log.add ("pressed " + juce::String (s)); };
        row.onPlayPressed = [this] (int s) { log.add ("play " + juce::String (s)); };
        row.onPlayReleased = [this] { log.add ("released"); };
        row.onNamePressed = [this] (int s) { log.add ("name " + juce::String (s)); };
        row.onDragStarted = [this] (int s) { log.add ("started " + juce::String (s)); };
        row.onDrag = [this] (int s, int steps, int inv, bool semi)
        { log.add ("drag " + juce::String (s) + " " + juce::String (steps) + " " + juce::String (inv) + (semi ? " alt" : "")); };
        row.onDragEnded = [this] (int s) { log.add ("ended " + juce::String (s)); };
        row.onNameEntered = [this] (int s, const juce::String& t) { log.add ("entered " + juce::String (s) + " " + t); };
    }

    juce::StringArray take()
    {
        auto out = log;
        log.clear();
        return out;
    }
};
} // namespace

TEST_F (SlotRowFixture, HitTestsFindPillsNameAreasAndTheAddSlot)
{
    struct Case
    {
        int x, y;
        bool wide;
        int slot;
    } const cases[] = {
        { 10, 50, false, 0 },  // pill
        { 39, 85, false, 0 },  // pill's last pixel
        { 40, 50, false, -1 }, // name area, narrow test
        { 40, 50, true, 0 },   // name area, wide test
        { 60, 2, true, 0 },    // name area spans the full height
        { 10, 5, true, -1 },   // above the pill band
        { 10, 86, false, -1 }, // below it
        { 110, 50, true, -1 }, // empty name: empty slot
        { 210, 50, false, 2 },
        { 310, 50, true, -1 }, // past the chords
        { -1, 50, true, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (row.hitTestSlot ({ c.x, c.y }, c.wide), c.slot) << c.x << "," << c.y << (c.wide ? " wide" : "");

    EXPECT_TRUE (row.isOverAddSlot ({ 300, 50 }));
    EXPECT_TRUE (row.isOverAddSlot ({ 391, 14 }));
    EXPECT_FALSE (row.isOverAddSlot ({ 392, 50 })) << "the last 8 px are a gap";
    EXPECT_FALSE (row.isOverAddSlot ({ 300, 13 }));
    EXPECT_FALSE (row.isOverAddSlot ({ 250, 50 })) << "the add slot is the first after the chords";

    row.setSlotNames ({ "C", "D", "E", "F", "G", "A", "B" });
    for (int x = 0; x < 700; x += 50)
        EXPECT_FALSE (row.isOverAddSlot ({ x, 50 })) << "seven chords leave no add slot";

    // Narrower than seven pixels: slots one pixel wide (no division by zero).
    row.setBounds (0, 0, 5, 100);
    EXPECT_EQ (row.hitTestSlot ({ 3, 50 }, false), 3);
}

TEST_F (SlotRowFixture, APillPlaysWhileHeldAndNeverStartsADrag)
{
    row.mouseDown (rowEvent (row, { 20, 50 }));
    EXPECT_EQ (take(), juce::StringArray ({ "pressed 0", "play 0" }));

    row.mouseDrag (rowEvent (row, { 200, -200 }));
    EXPECT_TRUE (take().isEmpty());

    row.mouseUp (rowEvent (row, { 200, -200 }));
    EXPECT_EQ (take(), juce::StringArray ({ "released" }));

    // Presses on empty slots and outside the band send nothing.
    for (auto p : { juce::Point<int> { 120, 50 }, juce::Point<int> { 20, 4 }, juce::Point<int> { 650, 50 } })
    {
        row.mouseDown (rowEvent (row, p));
        row.mouseUp (rowEvent (row, p));
    }

    EXPECT_TRUE (take().isEmpty());
}

TEST_F (SlotRowFixture, ANameDragSendsRoundedStepsOnlyWhenTheyChange)
{
    const juce::Point<int> press { 260, 50 };
    row.mouseDown (rowEvent (row, press));
    EXPECT_EQ (take(), juce::StringArray ({ "pressed 2", "name 2" }));

    // Within half a step both ways: no drag yet.
    row.mouseDrag (rowEvent (row, press + juce::Point<int> { 23, -16 }));
    row.mouseDrag (rowEvent (row, press + juce::Point<int> { -23, 16 }));
    EXPECT_TRUE (take().isEmpty());

    struct Step
    {
        int dx, dy;
        bool alt;
        const char* expected; // nullptr: nothing sent
    } const steps[] = {
        { 0, -18, false, "drag 2 1 0" },   // first step up starts the drag
        { 0, -30, false, nullptr },        // still one step
        { 0, -16, false, "drag 2 0 0" },   // back across the boundary
        { 0, -18, false, "drag 2 1 0" },
        { 0, -18, true, "drag 2 1 0 alt" }, // only Alt changed
        { 25, -18, true, "drag 2 1 1 alt" },
        { -73, 70, false, "drag 2 -2 -2" },
    };

    bool first = true;

    for (const auto& s : steps)
    {
        row.mouseDrag (rowEvent (row, press + juce::Point<int> { s.dx, s.dy }, 1, s.alt));
        juce::StringArray expected;

        if (first)
            expected.add ("started 2");

        if (s.expected != nullptr)
            expected.add (s.expected);

        EXPECT_EQ (take(), expected) << s.dx << "," << s.dy << (s.alt ? " alt" : "");
        first = false;
    }

    row.mouseUp (rowEvent (row, press));
    EXPECT_EQ (take(), juce::StringArray ({ "ended 2" }));

    // A second click of a double click on the name is left to the double-click handler.
    row.mouseDown (rowEvent (row, press, 2));
    EXPECT_TRUE (take().isEmpty());
}

TEST_F (SlotRowFixture, TypedNamesAreSentTrimmedAndOnlyWhenNew)
{
    auto& editor = row.getNameEditor();
    const auto type = [&] (int slotX, const juce::String& text, const juce::KeyPress& key)
    {
        row.mouseDoubleClick (rowEvent (row, { slotX, 50 }, 2));
        editor.setText (text, false);
        editor.keyPressed (key);
        orvelle::test::runTimersFor (20); // the editor delivers Return and Escape asynchronously
    };
    const juce::KeyPress enter (juce::KeyPress::returnKey), escape (juce::KeyPress::escapeKey);

    row.mouseDoubleClick (rowEvent (row, { 260, 50 }, 2));
    EXPECT_EQ (row.getEditingSlot(), 2);
    EXPECT_TRUE (editor.isVisible());
    EXPECT_EQ (editor.getText(), "Dm") << "starts from the slot's name";
    editor.keyPressed (enter);
    orvelle::test::runTimersFor (20);
    EXPECT_EQ (row.getEditingSlot(), -1);
    EXPECT_FALSE (editor.isVisible());

    type (260, "   ", enter);
    type (260, " Dm ", enter);
    type (260, "Em", escape);
    EXPECT_TRUE (take().isEmpty()) << "blank, unchanged and escaped names send nothing";

    type (260, "  Em7 ", enter);
    EXPECT_EQ (take(), juce::StringArray ({ "entered 2 Em7" }));

    // A double click on an empty slot types into the first empty slot after the chords.
    row.mouseDoubleClick (rowEvent (row, { 550, 50 }, 2));
    EXPECT_EQ (row.getEditingSlot(), 3);
    EXPECT_EQ (editor.getText(), "");
    editor.setText ("G7", false);

    // A press ends the edit with its text first; a press on the add slot opens it again.
    row.mouseDown (rowEvent (row, { 20, 50 }));
    row.mouseUp (rowEvent (row, { 20, 50 }));
    EXPECT_EQ (take(), juce::StringArray ({ "entered 3 G7", "pressed 0", "play 0", "released" }));

    row.mouseDown (rowEvent (row, { 320, 50 }));
    EXPECT_EQ (row.getEditingSlot(), 3);
    editor.setText ("A", false);
    row.setSlotNames ({ "C", "", "Dm" });
    EXPECT_EQ (row.getEditingSlot(), -1) << "new names close the edit without sending it";
    EXPECT_TRUE (take().isEmpty());

    // A double click on a pill types nothing; seven chords leave nowhere to add one.
    row.mouseDoubleClick (rowEvent (row, { 20, 50 }, 2));
    EXPECT_EQ (row.getEditingSlot(), -1);
    row.setSlotNames ({ "C", "D", "E", "F", "G", "A", "B" });
    row.mouseDoubleClick (rowEvent (row, { 20, 4 }, 2));
    EXPECT_EQ (row.getEditingSlot(), -1);
}

TEST (SlotRowKeys, BlackKeysTakeTheWhiteKeyBelow)
{
    const int expected[] = { 0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6 };

    for (int semitone = 0; semitone < 12; ++semitone)
        EXPECT_EQ (PaletteSlotRow::slotForSemitone (semitone), expected[semitone]) << semitone;
}

TEST_F (SlotRowFixture, TheSoundingPreviewKeyLightsItsSlotInTheAccentColour)
{
    auto& manager = rig.engine().getChordManager();
    auto& palette = manager.getPalette();
    palette.clear();

    for (const auto& notes : { juce::Array<int> { 60, 64, 67 }, juce::Array<int> { 62, 65, 69 }, juce::Array<int> { 64, 67, 71 } })
    {
        Chord chord;
        chord.notes = notes;
        chord.root = notes[0];
        ChordItem::createFromChord (palette, chord, 120.0f);
    }

    manager.setChordMode (true);
    manager.setPreviewPalette (&palette, 0);
    row.setSlotNames ({ "C", "Dm", "Em" });
    row.setSelectedSlot (1);
    row.addToDesktop (0);
    row.setVisible (true);

    const auto press = [&] (int key, int kind)
    {
        EventBuffer events;
        queueEngineNoteOnEvent (rig.engine().getUiEventQueue(), key, 0.8f, 0, kind);
        {
            auto& queue = rig.engine().getUiEventQueue();
            const juce::ScopedLock sl (queue.lock);
            events.appendAll (queue.events);
            queue.events.clear();
        }
        manager.processBlock (events, 48000, 512, 120.0);
        row.pollSoundingSlot();
    };

    row.pollSoundingSlot();
    EXPECT_EQ (row.getSoundingSlot(), -1);

    press (64, 33); // E: slot 2
    ASSERT_EQ (manager.getActivePreviewKey(), 64);
    EXPECT_EQ (row.getSoundingSlot(), 2);

    const auto image = row.createComponentSnapshot (row.getLocalBounds(), false);
    EXPECT_EQ (image.getPixelAt (220, 20), Palette::accent) << "sounding pill";
    EXPECT_EQ (image.getPixelAt (120, 20), Palette::text) << "selected pill";
    EXPECT_EQ (image.getPixelAt (20, 20), Palette::slate) << "named pill";
    EXPECT_EQ (image.getPixelAt (20, 4), Palette::panel);

    // A key whose slot has no chord lights nothing.
    press (64, 34);
    press (65, 33); // F: slot 3, empty
    EXPECT_EQ (row.getSoundingSlot(), -1);
    press (65, 34);

    row.removeFromDesktop();
    row.pollSoundingSlot();
    EXPECT_EQ (row.getSoundingSlot(), -1) << "only while showing";
    manager.setPreviewPalette (nullptr, 0);
}
