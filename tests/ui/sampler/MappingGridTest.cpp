// The mapping grid: zones for the samples, selection by click, and the header's checked edits.

#include "support/TestSupport.h"
#include "ui/sampler/MappingGrid.h"

#include <gtest/gtest.h>

namespace
{
using brc::MappingValues::Field;

juce::ValueTree zoneTree (int lo, int hi, int loVel, int hiVel)
{
    juce::ValueTree t ("SAMPLE");
    t.setProperty ("rootNote", 60, nullptr).setProperty ("loNote", lo, nullptr).setProperty ("hiNote", hi, nullptr);
    t.setProperty ("loVel", loVel, nullptr).setProperty ("hiVel", hiVel, nullptr);
    return t;
}

struct GridFixture : juce::ActionListener
{
    GridFixture()
    {
        grid.setSize (900, 688); // header 40, plane 576, keyboard 64, scroll bar 8
        grid.setSamples ({ a, b });
        grid.addActionListener (this);
    }
    ~GridFixture() override { grid.removeActionListener (this); }

    void actionListenerCallback (const juce::String& m) override { messages.add (m); }

    void click (int index)
    {
        auto& box = *grid.getBox (index);
        const auto now = juce::Time::getCurrentTime();
        const juce::Point<float> p { box.getWidth() / 2.0f, box.getHeight() / 2.0f };
        juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &box, &box, now, p, now, 1, false);
        box.mouseDown (e);
        box.mouseUp (e);
        orvelle::test::runTimersFor (30);
    }

    juce::String type (Field f, const juce::String& text)
    {
        grid.getValueLabel (f).setText (text, juce::sendNotificationSync);
        return grid.getValueLabel (f).getText();
    }

    juce::UndoManager undo;
    brc::Sample::Ptr a { new brc::Sample (zoneTree (60, 60, 0, 127), &undo) };
    brc::Sample::Ptr b { new brc::Sample (zoneTree (48, 59, 64, 127), &undo) };
    brc::MappingGrid grid { &undo };
    juce::StringArray messages;
};

TEST (MappingGrid, ZonesSitOnThePlaneAndAClickSelectsOne)
{
    GridFixture f;
    EXPECT_EQ (f.grid.getPlane().getBounds().getHeight(), 576);
    EXPECT_EQ (f.grid.getBox (0)->getBounds(), juce::Rectangle<int> (1054, 0, 17, 576));

    f.click (1);
    f.click (0);
    EXPECT_TRUE (f.grid.getBox (0)->isSelected());
    EXPECT_FALSE (f.grid.getBox (1)->isSelected());
    EXPECT_EQ (f.grid.getSelectedSample(), f.a);
    EXPECT_EQ (f.messages, (juce::StringArray { "SampleSelected:1", "SampleSelected:0" }));
    EXPECT_EQ (f.grid.getValueLabel (Field::loNote).getText(), "60 (C3)");
    EXPECT_EQ (f.grid.getValueLabel (Field::hiVel).getText(), "127");
}

// Each caption holds its text on one line (a label too narrow for it wraps it letter by
// letter), left of its value field, and the header's fields follow one another without overlap.
TEST (MappingGrid, HeaderCaptionsFitTheirTextOnOneLine)
{
    GridFixture f;
    int right = 0;

    for (const auto field : { Field::loNote, Field::hiNote, Field::loVel, Field::hiVel })
    {
        auto& caption = f.grid.getCaption (field);
        auto& value = f.grid.getValueLabel (field);
        SCOPED_TRACE (caption.getText());
        const auto textArea = caption.getBorderSize().subtractedFrom (caption.getLocalBounds());
        EXPECT_LE (caption.getFont().getStringWidthFloat (caption.getText()), (float) textArea.getWidth());
        EXPECT_GE (caption.getX(), right);
        EXPECT_LE (caption.getRight(), value.getX());
        right = value.getRight();
    }

    EXPECT_LE (right, f.grid.getWidth());
}

TEST (MappingGrid, HeaderEditsAreCheckedAndMoveTheZone)
{
    GridFixture f;
    f.click (1);
    struct Case
    {
        Field field;
        const char* text;
        const char* shown;
        int stored;
    };
    const Case cases[] = {
        { Field::hiNote, "C4", "72 (C4)", 72 },
        { Field::hiNote, "B1", "72 (C4)", 72 },  // below the low note: refused
        { Field::loVel, "200", "64", 64 },
        { Field::loVel, "-3", "64", 64 },
        { Field::loVel, "E2", "64", 64 },        // no note names for velocities
        { Field::loVel, "10", "10", 10 },
        { Field::loNote, "0", "0 (C-2)", 0 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (f.type (c.field, c.text), c.shown) << c.text;
        EXPECT_EQ ((int) f.b->state[brc::MappingValues::propertyOf (c.field)], c.stored) << c.text;
    }
    EXPECT_EQ (f.grid.getBox (1)->getBounds(), brc::SampleBox::placeZone (0, 72, 10, 127, 2250, 576));
    EXPECT_EQ ((int) f.a->state["hiNote"], 60); // the other zone untouched
}

TEST (MappingGrid, TheScrollBarFollowsTheViewHoweverItMoves)
{
    GridFixture f;
    auto& view = f.grid.getViewport();
    auto& bar = f.grid.getScrollBar();
    ASSERT_GT (f.grid.getKeyboardArea().getWidth(), view.getViewWidth());
    EXPECT_EQ (bar.getCurrentRangeStart(), 0.0);

    // A sideways wheel moves the view; the bar shows where it went.
    const auto centre = view.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              &view, &view, now, centre, now, 1, false);
    juce::MouseWheelDetails wheel {};
    wheel.deltaX = -0.5f;
    view.mouseWheelMove (e, wheel);
    const int moved = view.getViewPositionX();
    ASSERT_GT (moved, 0);
    EXPECT_EQ ((int) bar.getCurrentRangeStart(), moved);
    EXPECT_EQ ((int) bar.getCurrentRange().getLength(), view.getViewWidth());

    // The next move of the bar starts from there instead of jumping back (the bar tells its
    // listeners through a posted message).
    bar.setCurrentRangeStart (bar.getCurrentRangeStart() + 40.0);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return view.getViewPositionX() != moved; }, 20000));
    EXPECT_EQ (view.getViewPositionX(), moved + 40);

    // Moving the bar to the end shows the right edge of the plane.
    const int end = f.grid.getKeyboardArea().getWidth() - view.getViewWidth();
    bar.setCurrentRangeStart (bar.getMaximumRangeLimit());
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return view.getViewPositionX() == end; }, 20000));
    EXPECT_EQ ((int) bar.getCurrentRangeStart(), view.getViewPositionX());
}
} // namespace
