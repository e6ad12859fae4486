// The text page's two widgets: the chord field with its clear button and the wrapping row of
// style buttons with single selection and hover reports, driven with synthetic clicks.

#include "UiTestSupport.h"

#include "ui/lab/ChordTextEditor.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <gtest/gtest.h>

using namespace brc;
using orvelle::uitest::EngineSuite;

namespace
{
using LabWidgets = EngineSuite;

// Builds an event with c as both the receiving and the original component, at its origin, with no
// buttons held and zero clicks. What varies between two such events is the component and the time,
// so a handler fed with them can tell which button was entered or left, but learns nothing of the
// pointer.
juce::MouseEvent eventFor (juce::Component& c)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, {}, now, 0, false);
}
} // namespace

TEST_F (LabWidgets, TheClearButtonFollowsTheTextAndClearsThroughTheField)
{
    ChordTextEditor field (engine());
    field.setBounds (0, 0, 500, 48);
    int changes = 0;
    field.onTextChange = [&] { ++changes; };

    EXPECT_FALSE (field.clearButton->isVisible());
    field.textEditor.insertTextAtCaret ("Cmaj7");     // typing: the field announces it later
    orvelle::test::runTimersFor (20);
    EXPECT_TRUE (field.clearButton->isVisible());
    // At least one call is asked for, not exactly one: how often the field announces a single
    // insertion is left open.
    EXPECT_GE (changes, 1);

    // The button sits centred in the right-hand 56 pixels; the field takes the rest.
    EXPECT_EQ (field.clearButton->getBounds(), juce::Rectangle<int> (444 + 16, 12, 24, 24));
    // The field is 500 wide, so 500 - 56 = 444 is where the button's strip starts. A 24 pixel
    // button leaves (56 - 24) / 2 = 16 on either side of it and (48 - 24) / 2 = 12 above and
    // below.
    EXPECT_EQ (field.textEditor.getBounds(), juce::Rectangle<int> (0, 0, 444, 48));

    // Reset so that the count below belongs to the clearing and not to the typing.
    changes = 0;
    orvelle::uitest::click (*field.clearButton, { 12.0f, 12.0f });
    EXPECT_TRUE (field.getText().isEmpty());
    EXPECT_FALSE (field.clearButton->isVisible());
    EXPECT_GE (changes, 1) << "the owner hears of the clearing at once";

    // The button has to follow text set from code too, even with false as the second argument. No
    // timers are run here, so its visibility must change within the call.
    field.setText ("Am, F", false);
    EXPECT_TRUE (field.clearButton->isVisible());
    field.setText ({}, false);
    EXPECT_FALSE (field.clearButton->isVisible());
}

// Three clicks walk the selection through 1, 2 and back to -1; the same walk must appear in the
// reported list.
TEST_F (LabWidgets, StyleButtonsSelectOneAtATimeAndReportOnlyClicks)
{
    StyleButtonsPanel panel (engine(), { "LoFi", "Pelanti", "RnB" });
    panel.setBounds (0, 0, 600, 100);
    std::vector<int> reported;
    panel.onStyleSelected = [&] (int index) { reported.push_back (index); };

    orvelle::uitest::click (*panel.getButton (1), { 5.0f, 5.0f });
    EXPECT_EQ (panel.getSelectedIndex(), 1);
    EXPECT_TRUE (panel.getButton (1)->getToggleState());

    orvelle::uitest::click (*panel.getButton (2), { 5.0f, 5.0f });
    EXPECT_EQ (panel.getSelectedIndex(), 2);
    EXPECT_FALSE (panel.getButton (1)->getToggleState());
    EXPECT_TRUE (panel.getButton (2)->getToggleState());

    // A click on the button already selected switches it off again. That is reported as index -1,
    // so an owner must expect a negative index in the callback.
    orvelle::uitest::click (*panel.getButton (2), { 5.0f, 5.0f });
    EXPECT_EQ (panel.getSelectedIndex(), -1);
    EXPECT_FALSE (panel.getButton (2)->getToggleState());
    EXPECT_EQ (reported, (std::vector<int> { 1, 2, -1 }));

    // Both ways of dropping a selection from code, index -1 and clearSelection, must untoggle the
    // button without adding to the three reports made so far.
    panel.setSelectedIndex (0);
    EXPECT_TRUE (panel.getButton (0)->getToggleState());
    panel.setSelectedIndex (-1);
    EXPECT_FALSE (panel.getButton (0)->getToggleState());
    panel.setSelectedIndex (2);
    panel.clearSelection();
    EXPECT_FALSE (panel.getButton (2)->getToggleState());
    EXPECT_EQ (reported.size(), 3u) << "programmatic changes never report";
}

TEST_F (LabWidgets, StyleButtonsWrapAndMeasure)
{
    StyleButtonsPanel panel (engine(), { "a", "LoFi", "Gospel" });
    EXPECT_EQ (StyleButtonsPanel::buttonWidthFor ("a"), 60) << "a narrow name still gets 60 pixels";
    // The width at which the three buttons just fit in one row: both measured widths, the 60 of
    // "a", and two gaps of 12 between them.
    const int wide = StyleButtonsPanel::buttonWidthFor ("LoFi") + StyleButtonsPanel::buttonWidthFor ("Gospel") + 60 + 24;
    EXPECT_EQ (panel.getRequiredHeight (wide), 28);
    EXPECT_EQ (panel.getRequiredHeight (wide - 1), 28 + 12 + 28) << "the last button wraps";
    // Two buttons side by side need at least 60 + 12 + 60 = 132 pixels, so at 70 each takes a row:
    // three rows of 28 and two gaps of 12 make 108.
    EXPECT_EQ (panel.getRequiredHeight (70), 3 * 28 + 2 * 12);

    panel.setBounds (0, 0, wide - 1, 68);
    // The second row starts below one row and one gap, at 28 + 12 = 40. In the first row the
    // second button follows "a" at 60 + 12 = 72.
    EXPECT_EQ (panel.getButton (2)->getBounds().getPosition(), juce::Point<int> (0, 40));
    EXPECT_EQ (panel.getButton (1)->getX(), 72);

    panel.setStyles ({});
    EXPECT_EQ (panel.getNumButtons(), 0);
    // Without buttons the height is zero, not that of one empty row.
    EXPECT_EQ (panel.getRequiredHeight (500), 0);
}

TEST_F (LabWidgets, HoverReportsEnterAtOnceAndTheEndOnlyAfterLeavingAll)
{
    StyleButtonsPanel panel (engine(), { "LoFi", "RnB" });
    panel.setBounds (0, 0, 400, 40);
    std::vector<int> hovered;
    int ended = 0;
    panel.onStyleHovered = [&] (int index) { hovered.push_back (index); };
    panel.onStyleHoverEnded = [&] { ++ended; };
    // Synthetic events do not move the real pointer, so the panel's two questions about its
    // position are answered from this flag, which must be set before the event it belongs to.
    bool overButton = true;
    panel.isPointerOverAnyButton = [&] { return overButton; };
    panel.isPointerOverRow = [&] { return overButton; };

    // SafeAsyncCall::after needs the panel in a window.
    juce::Component window;
    window.setBounds (0, 0, 400, 40);
    window.addAndMakeVisible (panel);
    orvelle::uitest::ignoreXErrors();
    window.addToDesktop (0);

    panel.mouseEnter (eventFor (*panel.getButton (0)));
    panel.mouseExit (eventFor (*panel.getButton (0)));
    panel.mouseEnter (eventFor (*panel.getButton (1)));
    // Waits long enough for an end of hovering left pending by the exit above to show itself;
    // without the wait, a count of zero would prove nothing.
    orvelle::test::runTimersFor (250);
    EXPECT_EQ (hovered, (std::vector<int> { 0, 1 }));
    EXPECT_EQ (ended, 0) << "moving straight to the next button is no end of hovering";
    EXPECT_EQ (panel.getHoveredIndex(), 1);

    overButton = false;
    panel.mouseExit (eventFor (*panel.getButton (1)));
    // The exit alone does not end the hovering, even with the pointer gone; the end arrives later,
    // from a timer, which is why the same count is checked again after the wait.
    EXPECT_EQ (ended, 0);
    orvelle::test::runTimersFor (250);
    EXPECT_EQ (ended, 1);
    EXPECT_EQ (panel.getHoveredIndex(), -1);
    window.removeFromDesktop();
}
