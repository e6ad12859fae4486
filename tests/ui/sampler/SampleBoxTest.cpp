// Sample zones on the key-by-velocity plane: placing, the nine drag zones with snapping, and
// what a drag writes (and does not write) to the sample, driven with synthetic mouse events.

#include "ui/sampler/SampleBox.h"

#include <gtest/gtest.h>

namespace
{
using brc::SampleBox;

constexpr int planeW = 2250, planeH = 640; // 75 white keys of 30 px; 5 px per velocity step

// Both points are given in plane coordinates and converted to the source's own space on each call.
// A box moves under the pointer during a drag, so a local position worked out once would be wrong
// for the next event.
juce::MouseEvent mouseAt (juce::Component& source, juce::Component& plane, juce::Point<int> p, juce::Point<int> downAt, bool dragged,
                          juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             source.getLocalPoint (&plane, p).toFloat(),
             mods,
             1.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             &source,
             &source,
             now,
             source.getLocalPoint (&plane, downAt).toFloat(),
             now,
             1,
             dragged };
}

// The null undo manager keeps these starting values out of the history, so a test's canUndo()
// speaks only of later edits.
juce::ValueTree zoneTree (int lo, int hi, int loVel, int hiVel)
{
    juce::ValueTree t ("SAMPLE");
    t.setProperty ("loNote", lo, nullptr).setProperty ("hiNote", hi, nullptr).setProperty ("loVel", loVel, nullptr).setProperty ("hiVel", hiVel, nullptr);
    return t;
}

// Member order matters: the samples take the address of `undo`, the references bind to the
// pointers above them, and `boxes` comes last so that the boxes are destroyed before the samples,
// plane and history they were given.
struct Plane
{
    Plane()
    {
        // The size is set before any box is placed. A box is handed only a sample and the history,
        // so it needs a sized parent by the time updateBounds() runs.
        plane.setSize (planeW, planeH);
        for (auto* s : { &a, &b })
        {
            boxes.push_back (std::make_unique<SampleBox> (*s, &undo));
            plane.addAndMakeVisible (*boxes.back());
            boxes.back()->updateBounds();
        }
    }

    /** Left-drags box i from plane point `from` to `to`, one drag event per step. */
    void drag (size_t i, juce::Point<int> from, juce::Point<int> to, int steps = 4,
               juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        auto& box = *boxes[i];
        // Each drag opens its own transaction, so a single undo() cannot reach back into an
        // earlier drag.
        undo.beginNewTransaction();
        box.mouseDown (mouseAt (box, plane, from, from, false, mods));
        // Multiplying before the integer division makes the last step land exactly on `to`. From x
        // 950 to 1003 in four steps the events fall at 963, 976, 989 and 1003.
        for (int k = 1; k <= steps; ++k)
            box.mouseDrag (mouseAt (box, plane, from + (to - from) * k / steps, from, true, mods));
        box.mouseUp (mouseAt (box, plane, to, from, true, mods));
    }

    // Reads the sample's state rather than the box, so the tests compare what was really written
    // with what is drawn.
    SampleBox::Zone zoneOf (const brc::Sample& s) const
    {
        return { (int) s.state["loNote"], (int) s.state["hiNote"], (int) s.state["loVel"], (int) s.state["hiVel"] };
    }

    juce::UndoManager undo;
    juce::Component plane;
    brc::Sample::Ptr aPtr { new brc::Sample (zoneTree (60, 60, 0, 127), &undo) };
    brc::Sample::Ptr bPtr { new brc::Sample (zoneTree (48, 59, 64, 127), &undo) };
    brc::Sample& a = *aPtr;
    brc::Sample& b = *bPtr;
    std::vector<std::unique_ptr<SampleBox>> boxes;
};

TEST (SampleBox, PlacesAZoneFromItsFourValues)
{
    Plane p;
    // The figures fit 128 equal columns of 2250 / 128 = 17.578 px, with x and width each cut to
    // whole pixels: 60 * 17.578 = 1054.69 gives 1054, and one column gives 17. White and black
    // keys take the same width here.
    EXPECT_EQ (p.boxes[0]->getBounds(), juce::Rectangle<int> (1054, 0, 17, 640)); // one key, every velocity
    // Velocity 127 is at the top: 64..127 is 64 steps of 5 px, so the box runs from y 0 down to
    // 320.
    EXPECT_EQ (p.boxes[1]->getBounds(), juce::Rectangle<int> (843, 0, 210, 320));
    // A broken zone (low above high) takes no room rather than a negative size.
    EXPECT_TRUE (SampleBox::placeZone (70, 60, 0, 127, planeW, planeH).isEmpty());

    // Edits made elsewhere (table, header, undo) move the box.
    p.a.state.setProperty ("loNote", 0, nullptr);
    // No updateBounds() call comes before this, so the box has to react to the property change
    // itself. Notes 0..60 are 61 columns: 61 * 17.578 = 1072.27, cut to 1072.
    EXPECT_EQ (p.boxes[0]->getX(), 0);
    EXPECT_EQ (p.boxes[0]->getWidth(), 1072);
}

TEST (SampleBox, TheNineZonesOfABox)
{
    struct Case
    {
        int x, y, zone;
    };
    // 0 is the middle, 1 to 4 are top, bottom, left and right, and 5 to 8 are the corners from
    // top-left to bottom-right. Points 3 px from an edge still grip it, while (6, 6) already
    // belongs to the middle.
    const Case cases[] = {
        { 50, 20, 0 }, { 50, 0, 1 }, { 50, 39, 2 }, { 0, 20, 3 }, { 99, 20, 4 },
        { 2, 2, 5 },   { 97, 3, 6 }, { 3, 37, 7 },  { 99, 39, 8 }, { 6, 6, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (SampleBox::dragZoneAt (c.x, c.y, 100, 40), c.zone) << c.x << "," << c.y;
}

TEST (SampleBox, DragsMoveAndResizeWithSnappingAndStayOnThePlane)
{
    // Box b starts at notes 48..59, velocities 64..127: x 843, width 210, y 0, height 320.
    struct Case
    {
        const char* what;
        juce::Point<int> from, to;
        SampleBox::Zone expected;
    };
    // Pixel distances become whole notes or velocities by rounding: 53 px / 17.578 = 3.02 moves 3
    // notes, 7 px is 0.4 and moves none, 35 px is 1.99 and gives 2, and 80 px / 5 is 16
    // velocities. A move stopped by the plane's edge keeps its span, as in 116..127 for twelve
    // notes, while a resize changes only the gripped side and stops at the opposite one.
    const Case cases[] = {
        { "move right by 3 notes", { 950, 160 }, { 1003, 160 }, { 51, 62, 64, 127 } },
        { "move by less than half a note", { 950, 160 }, { 957, 160 }, { 48, 59, 64, 127 } },
        { "move down by 16 velocities", { 950, 160 }, { 950, 240 }, { 48, 59, 48, 111 } },
        { "move past the right edge", { 950, 160 }, { 4000, 160 }, { 116, 127, 64, 127 } },
        { "move past the left and top", { 950, 160 }, { -500, -500 }, { 0, 11, 64, 127 } },
        { "right edge two notes wider", { 1052, 160 }, { 1087, 160 }, { 48, 61, 64, 127 } },
        { "left edge two notes narrower", { 844, 160 }, { 879, 160 }, { 50, 59, 64, 127 } },
        { "bottom edge down to velocity 0", { 950, 318 }, { 950, 900 }, { 48, 59, 0, 127 } },
        { "top edge down 32 velocities", { 950, 1 }, { 950, 161 }, { 48, 59, 64, 95 } },
        { "shrink below one note keeps one", { 1052, 160 }, { 500, 160 }, { 48, 48, 64, 127 } },
        { "shrink below one velocity keeps one", { 950, 318 }, { 950, -300 }, { 48, 59, 127, 127 } },
        { "bottom-right corner", { 1051, 318 }, { 1086, 398 }, { 48, 61, 48, 127 } },
        { "top-left corner past the plane", { 844, 1 }, { -900, -900 }, { 0, 59, 64, 127 } },
    };
    for (const auto& c : cases)
    {
        // A fresh plane for each case, so every drag starts from the same zone and no result
        // carries over.
        Plane p;
        p.drag (1, c.from, c.to);
        const auto z = p.zoneOf (p.b);
        EXPECT_EQ (z.loNote, c.expected.loNote) << c.what;
        EXPECT_EQ (z.hiNote, c.expected.hiNote) << c.what;
        EXPECT_EQ (z.loVel, c.expected.loVel) << c.what;
        EXPECT_EQ (z.hiVel, c.expected.hiVel) << c.what;
        EXPECT_TRUE (p.plane.getLocalBounds().contains (p.boxes[1]->getBounds())) << c.what;
        EXPECT_EQ (p.zoneOf (p.a).loNote, 60) << c.what; // the other zone is untouched
        // The box agrees with what it wrote.
        EXPECT_EQ (p.boxes[1]->getBounds(), SampleBox::placeZone (z.loNote, z.hiNote, z.loVel, z.hiVel, planeW, planeH)) << c.what;
    }
}

TEST (SampleBox, ADragIsOneUndoStepAndAnUnchangedDragNone)
{
    Plane p;
    p.drag (1, { 950, 160 }, { 957, 160 }); // rounds back to where it was
    EXPECT_FALSE (p.undo.canUndo());

    // 53 px right and 80 px down change notes and velocities together over four drag events, yet
    // the single undo() below has to bring back all four values.
    p.drag (1, { 950, 160 }, { 1003, 240 });
    EXPECT_EQ (p.zoneOf (p.b).loNote, 51);
    ASSERT_TRUE (p.undo.undo());
    const auto z = p.zoneOf (p.b);
    EXPECT_EQ (z.loNote, 48);
    EXPECT_EQ (z.hiNote, 59);
    EXPECT_EQ (z.loVel, 64);
    EXPECT_EQ (p.boxes[1]->getBounds(), juce::Rectangle<int> (843, 0, 210, 320)); // the box followed the undo
}

TEST (SampleBox, SelectionIsOneBoxAndTheRightButtonDoesNothing)
{
    Plane p;
    std::vector<brc::Sample*> selected;
    for (auto& box : p.boxes)
        box->onSelected = [&] (SampleBox& s) { selected.push_back (&s.getSample()); };

    // Equal end points with one step make a click that still sends a drag event of zero distance.
    p.drag (0, { 1060, 300 }, { 1060, 300 }, 1);
    p.drag (1, { 950, 160 }, { 950, 160 }, 1);
    // The callback only records, and nothing in the test deselects the first box, so selecting the
    // second one must have cleared it.
    EXPECT_FALSE (p.boxes[0]->isSelected());
    EXPECT_TRUE (p.boxes[1]->isSelected());
    EXPECT_EQ (selected, (std::vector<brc::Sample*> { &p.a, &p.b }));

    // With the left button this distance would move the zone by about 20 notes. State, bounds and
    // the number of callbacks must all stay as they were.
    p.drag (1, { 950, 160 }, { 1300, 400 }, 4, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (p.zoneOf (p.b).loNote, 48);
    EXPECT_EQ (p.boxes[1]->getX(), 843);
    EXPECT_EQ (selected.size(), 2u);
}

TEST (SampleBox, PaintsTheSelectedZoneInTheAccent)
{
    Plane p;
    p.boxes[1]->setSelected (true);
    const auto image = p.plane.createComponentSnapshot (p.plane.getLocalBounds(), true, 1.0f);
    // The first point lies in box b, the second in box a below b's velocities, and the third in
    // neither. The plane itself paints nothing, so a pixel outside the boxes stays fully
    // transparent.
    const auto inSelected = image.getPixelAt (950, 200), inOther = image.getPixelAt (1062, 500), outside = image.getPixelAt (2000, 600);
    EXPECT_NE (inSelected, inOther);
    EXPECT_GT (inSelected.getAlpha(), inOther.getAlpha());
    EXPECT_EQ (outside.getAlpha(), 0);
}
} // namespace
