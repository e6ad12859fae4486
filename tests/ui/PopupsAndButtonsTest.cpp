/*
 * Exercises popups, a parameter list, a stereo width control and two buttons against an 800 x 600
 * host window, checking layout numbers, colours and visibility. Mouse events are built by hand and
 * passed straight to the handlers, so no real pointer is needed. A popup that closes after a delay
 * passes through two states: isShown() turns false at once, while its parent stays set until the
 * timer callback removes it. Tests either call that callback themselves or pump the message loop
 * until the real timer has done it.
 */
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "params/MacroManager.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/toolkit/controls/MoreButtons.h"
#include "ui/toolkit/controls/ParamSliders.h"
#include "ui/toolkit/popups/PopupComponent.h"
#include "ui/toolkit/popups/PopupComponentBetter.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace
{
using namespace orvelle::uitest;
namespace Palette = brc::Palette;

// Serves both as the parent component of the popups and as the editor interface that the controls
// ask for. The help text calls do nothing here.
struct Window : juce::Component, brc::DetachedEditorInterface
{
    // The placement cases depend on this size: a target from x 370 to 430 has 370 px free on its
    // left and 800 - 430 = 370 on its right.
    Window() { setSize (800, 600); }
    void showHelpText (std::string_view, bool) override {}
    void hideHelpText (bool) override {}
    juce::Component* getMainWindow() override { return this; }
};

// Gives the popup a fixed 60 x 30 content with nothing painted, so expected bounds can be worked
// out by hand. Making timerCallback public lets a test end the hide delay without waiting for it.
struct Bubble : brc::PopupComponent
{
    using PopupComponent::PopupComponent;
    juce::Point<int> getContentSize() override { return { 60, 30 }; }
    void paintContent (juce::Graphics&, int, int) override {}
    using PopupComponent::timerCallback;
};

// Makes the press handler and the timer callback callable from tests, and counts how often the
// popup reports that it was hidden.
struct LeanBubble : brc::PopupComponentBetter
{
    using PopupComponentBetter::PopupComponentBetter;
    using PopupComponentBetter::pressSeen;
    using PopupComponentBetter::timerCallback;
    void popupHidden() override { ++hiddenCalls; }
    int hiddenCalls = 0;
};

/** A synthetic mouse event from one component (at a position in its own coordinates). */
juce::MouseEvent mouseEventFrom (juce::Component& c, juce::Point<float> at = {})
{
    // One time and one position serve for both the event and its mouse-down, so the event reads as
    // a single click without a drag. The component is also both the event's target and its
    // originator, which keeps the position in that component's own coordinates.
    const auto t = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0, 0, 0, 0, &c, &c, t, at, t, 1, false };
}

class PopupsAndButtons : public EngineSuite
{
protected:
    // As a fixture member the window is built anew for each test and outlives the test's local
    // popups, which can therefore detach from a parent that still exists.
    Window window;
};

TEST_F (PopupsAndButtons, PopupsGoWhereThereIsMostRoom)
{
    Bubble bubble (&window);
    window.addChildComponent (bubble);

    // placement is a set of side flags: 2 allows below, 4 left and 8 right, and 15 allows all four
    // sides. First case with a gap of 6: x = 100 + 20 + 6 = 126, and y = 200 + 50 - 15 = 235
    // centres the 30 px height on the target.
    struct Case { juce::Rectangle<int> target; int placement; juce::Rectangle<int> expected; };
    const Case cases[] = {
        { { 100, 200, 20, 100 }, 15, { 126, 235, 60, 30 } },   // tall and narrow, more room right: right, centred
        { { 370, 200, 60, 100 }, 4 | 8, { 436, 235, 60, 30 } }, // equal room left and right: right
        { { 300, 500, 200, 20 }, 15, { 370, 464, 60, 30 } },   // wide, more room above: above, centred
        { { 300, 20, 200, 20 }, 2, { 370, 46, 60, 30 } },      // below only
    };

    for (const auto& c : cases)
    {
        bubble.placement = c.placement;
        bubble.placeAround (c.target, 6);
        EXPECT_EQ (bubble.getBounds(), c.expected) << c.target.toString();
    }
}

TEST_F (PopupsAndButtons, LeavingAndComingBackWithinTheDelayKeepsThePopup)
{
    Bubble bubble (&window);
    bubble.show();
    EXPECT_EQ (bubble.getParentComponent(), &window);

    juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1, 0, 0, 0, 0, &bubble, &bubble,
                        juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    // Leaving only marks the popup as not shown; it stays a child of the window until the timer
    // fires. Coming back has to cancel that, so the callback run by hand afterwards must leave the
    // parent in place.
    bubble.mouseExit (e);
    EXPECT_FALSE (bubble.isShown());
    bubble.mouseEnter (e);
    bubble.timerCallback();
    EXPECT_EQ (bubble.getParentComponent(), &window);

    bubble.mouseExit (e);
    bubble.timerCallback();
    EXPECT_EQ (bubble.getParentComponent(), nullptr);
}

TEST_F (PopupsAndButtons, ParamListRowsAreRightAlignedWithTheirDots)
{
    auto& params = engine().getParameterManager();
    auto* cutoff = params.getParam ("Synth-AnalogFilter1-Cutoff");
    auto* attack = params.getParam ("Synth-ADSR1-Attack");
    ASSERT_TRUE (cutoff != nullptr && attack != nullptr);

    brc::PopupParamList list (engine(), window, &window, Palette::accent);
    // The returned reference is to the row the list itself holds, and it is still used after the
    // second row has been added.
    auto& freq = list.addParam (cutoff, "Freq.");
    list.addParam (attack, {});
    const auto f = brc::getFont (14).getHeight();
    // The row height is cut to a whole pixel, while the list height is rounded from the exact sum
    // of two rows plus 6 px above and below. With a font height of 14.5, a row is 22 px and the
    // list 22.5 * 2 + 12 = 57 px.
    const int rowHeight = (int) (f + 8.0f);
    EXPECT_EQ (list.preferredHeight, juce::roundToInt ((f + 8.0f) * 2.0f + 12.0f));

    // Each row is a parameter row with its own dot, which lives in the list.
    ASSERT_EQ (list.rows.size(), 2u);
    EXPECT_EQ (&freq, list.rows[0].get());
    EXPECT_EQ (freq.getCaptionText(), "Freq.");
    EXPECT_EQ (freq.captionColour, Palette::accent);
    EXPECT_EQ (freq.paramID, "Synth-AnalogFilter1-Cutoff");
    // An empty caption makes the row fall back on the short form of the parameter's own name.
    EXPECT_EQ (list.rows[1]->getCaptionText(), brc::shortNameFromParamName (attack->getName (128)));
    for (auto& row : list.rows)
    {
        ASSERT_NE (row->dot, nullptr);
        EXPECT_EQ (row->macroDot, row->dot.get());
        EXPECT_EQ (row->dot->getOwner(), &list);
    }

    // Placed: the body is exactly the preferred width, rows take the whole inner width.
    list.preferredWidth = 150;
    list.placeAround ({ 100, 100, 20, 100 }, 6);
    list.resized();
    auto inner = list.bodyArea.reduced (6);
    // The row width of 138 is the preferred 150 less the 6 px margin on both sides.
    EXPECT_EQ (freq.getBounds(), juce::Rectangle<int> (inner.getX(), inner.getY(), 138, rowHeight));
    EXPECT_EQ (list.rows[1]->getY(), inner.getY() + rowHeight);
    // With no gap beside the row, the 32 px dot straddles the row's left edge, 16 px to either
    // side, and is centred on the row's height. Its bounds are in the list's coordinates, as the
    // list is its owner.
    EXPECT_EQ (freq.dot->getBounds(), juce::Rectangle<int> (inner.getX() - 16, inner.getY() + rowHeight / 2 - 16, 32, 32));

    // A body wider than the preferred width: the rows keep their width and sit on the right,
    // the dots in the gap on their left.
    list.bodyArea = { 0, 0, 200, list.preferredHeight };
    list.resized();
    inner = list.bodyArea.reduced (6);
    // The inner width is 200 - 12 = 188, so rows of 138 px leave a gap of 50 px on their left and
    // start at 6 + 50 = 56.
    EXPECT_EQ (freq.getBounds(), juce::Rectangle<int> (6 + 50, inner.getY(), 138, rowHeight));
    EXPECT_EQ (freq.dot->getX(), 6); // min (gap, 32) - 32 = 0

    // Letters: none while unmapped; a mapped second row is found.
    EXPECT_FALSE (list.refreshMacroDots());
    EXPECT_EQ (list.getContentSize(), juce::Point<int> (150, list.preferredHeight));
    ASSERT_NE (engine().getMacroManager().addMapping (attack->getParameterID(), "macroB"), nullptr);
    EXPECT_TRUE (list.refreshMacroDots());
    EXPECT_EQ (list.rows[1]->dot->getLetter(), "B");
    EXPECT_EQ (list.getContentSize(), juce::Point<int> (170, list.preferredHeight)) << "20 px more for the dot";
    // Takes the mapping out again so that it does not stay behind in the engine.
    engine().getMacroManager().removeAllMappingsOfTarget (attack->getParameterID());

    // A list row without a parameter shows its caption and takes no drops.
    auto& empty = list.addParam (nullptr, "Res.");
    EXPECT_EQ (empty.getCaptionText(), "Res.");
    EXPECT_FALSE (empty.isInterestedInDragSource ({ juce::var ("macroA"), nullptr, {} }));
}

TEST_F (PopupsAndButtons, StereoWidthFillsAWedgeFromTheCentreAndDraggingDownWidens)
{
    brc::StereoParamControl width (engine(), window, "Synth-ADSR1-Sustain"); // a 0..1 parameter
    window.addAndMakeVisible (width);
    width.setBounds (0, 0, 100, 50);
    // Sets the value without notifying listeners, then renders, so each picture depends on the
    // control's value alone.
    const auto probe = [&] (double v)
    {
        width.setValue (v, juce::dontSendNotification);
        return renderComponent (width, 100, 50);
    };

    auto image = probe (0.0);
    EXPECT_TRUE (isNear (image.getPixelAt (20, 45), Palette::control, 4));
    EXPECT_FALSE (isNear (image.getPixelAt (50, 20), Palette::accent, 60));

    image = probe (0.5); // a 90-degree wedge around 12 o'clock
    EXPECT_TRUE (isNear (image.getPixelAt (50, 20), Palette::accent, 10));
    // Seen from the bottom centre, this pixel lies about 85 degrees left of 12 o'clock. The
    // half-open wedge reaches 45 degrees to each side and misses it; the full one covers it.
    EXPECT_TRUE (isNear (image.getPixelAt (8, 46), Palette::control, 4));

    image = probe (1.0);
    EXPECT_TRUE (isNear (image.getPixelAt (8, 46), Palette::accent, 10));

    // The mapping is reversed: the bottom of the travel is the widest.
    EXPECT_NEAR (width.proportionOfLengthToValue (0.0), 1.0, 1.0e-6);
    EXPECT_NEAR (width.valueToProportionOfLength (1.0), 0.0, 1.0e-6);
    EXPECT_EQ (width.getMouseDragSensitivity(), 90);
    EXPECT_EQ (brc::StereoParamControl::widthText (0.37f), "37 %");
}

TEST_F (PopupsAndButtons, PlainButtonPressedBrightensAndRecordButtonPulses)
{
    brc::Button button ("Go", 0.0f, 1);
    button.setColour (brc::Button::fillOnColourId, juce::Colour (0xff404040));
    button.setBounds (0, 0, 80, 32);
    const auto image = paintImage (80, 32, [&] (juce::Graphics& g) { button.paintButton (g, false, true); });
    EXPECT_TRUE (isNear (image.getPixelAt (40, 4), juce::Colour (0xff404040).brighter (0.13f), 3));
    // A corner radius of 16 is half the 32 px height, so the button ends in half circles and this
    // pixel, about 20 px from the arc's centre, stays unpainted.
    EXPECT_TRUE (isNear (image.getPixelAt (1, 1), juce::Colours::black, 3)); // corner 16

    brc::RecordButton record (engine(), "Record");
    record.setBounds (0, 0, 120, 32);
    EXPECT_EQ (record.label.getText(), "Sample");
    EXPECT_EQ (record.background.colour, juce::Colour (0xffe63226).withAlpha (0.2f));
    record.setRecordState (3);
    EXPECT_EQ (record.background.colour.getAlpha(), 0);
    record.setRecordState (1);
    EXPECT_EQ (record.label.getText(), "Waiting...");
    // Waiting pulses a faint accent: the pulse is the layer's alpha over a colour at 0.2.
    EXPECT_EQ (record.background.colour, juce::Colour (0xfffcc400).withAlpha (0.2f));
    EXPECT_FLOAT_EQ (record.pulse, 0.7f);

    // Each starts at the opposite end of the range, so the first sample replaces both.
    float low = 1.0f, high = 0.0f;

    for (int i = 0; i < 200; ++i)
    {
        // Setting the frame time by hand makes the pulse independent of the real clock: 200 steps
        // of 0.02 s cover 4 s, in which it has to come close to both 0.2 and 1.0.
        record.deltaSeconds = 0.02;
        record.advanceAnimation();
        low = juce::jmin (low, record.pulse);
        high = juce::jmax (high, record.pulse);
    }

    EXPECT_NEAR (low, 0.2f, 0.031f);
    EXPECT_NEAR (high, 1.0f, 0.031f);

    record.setRecordState (2);
    EXPECT_EQ (record.label.getText(), "Recording...");
    record.setState (true);
    EXPECT_EQ (record.label.getText(), "Cancel");
}
TEST_F (PopupsAndButtons, LeanPopupsFollowThePointerAndItsReturnWithinTheDelay)
{
    LeanBubble bubble (&window);
    bubble.setBounds (10, 10, 60, 30);
    int hides = 0;
    bubble.onHide = [&hides] { ++hides; };

    bubble.mouseEnter (mouseEventFrom (bubble));
    EXPECT_TRUE (bubble.isShown());
    EXPECT_EQ (bubble.getParentComponent(), &window);

    // Leaving starts the delayed hide; coming back before it ends keeps the bubble.
    bubble.mouseExit (mouseEventFrom (bubble));
    EXPECT_FALSE (bubble.isShown());
    bubble.mouseEnter (mouseEventFrom (bubble));
    bubble.timerCallback();
    EXPECT_EQ (bubble.getParentComponent(), &window);
    EXPECT_EQ (hides, 0);

    // Leaving for good: removed when the delay has passed, popupHidden before onHide.
    bubble.mouseExit (mouseEventFrom (bubble));
    // Here the real timer has to fire, so the message loop runs until the parent is gone; the two
    // counters then show that one hide was reported once to each listener.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return bubble.getParentComponent() == nullptr; }));
    EXPECT_EQ (bubble.hiddenCalls, 1);
    EXPECT_EQ (hides, 1);

    // A popup that opens and closes on clicks of its own stays when the pointer leaves.
    bubble.hideOnMouseExit = false;
    bubble.show (false);
    bubble.mouseExit (mouseEventFrom (bubble));
    EXPECT_TRUE (bubble.isShown());
    bubble.hideNow();
}

TEST_F (PopupsAndButtons, AWatchingPopupClosesOnPressesOutsideItOnly)
{
    window.setBounds (0, 0, 800, 600);
    LeanBubble bubble (&window);
    bubble.setBounds (100, 100, 60, 30);
    juce::Component elsewhere;
    window.addAndMakeVisible (elsewhere);
    elsewhere.setBounds (400, 400, 50, 50);
    juce::Component child;
    bubble.addAndMakeVisible (child);
    child.setBounds (0, 0, 60, 30);

    bubble.setWatchingClicks (true);
    EXPECT_TRUE (bubble.isWatchingClicks());
    bubble.show (false);

    bubble.pressSeen (mouseEventFrom (bubble, { 5, 5 }));
    // The position is outside the 60 x 30 popup, so what keeps it open is that the press came from
    // one of its children.
    bubble.pressSeen (mouseEventFrom (child, { 200, 200 })); // from the popup's own child
    // Converts the popup's centre into the other component's coordinates: (130, 115) - (400, 400)
    // = (-270, -285). The window's own screen position cancels out. The press must count as inside
    // although its component is not part of the popup.
    const auto inside = bubble.getScreenBounds().getCentre() - elsewhere.getScreenPosition();
    bubble.pressSeen (mouseEventFrom (elsewhere, inside.toFloat())); // another component, over the popup
    EXPECT_TRUE (bubble.isShown());
    EXPECT_EQ (bubble.getParentComponent(), &window);

    // This is (410, 410) in the window, well clear of the popup, which ends at (160, 130).
    bubble.pressSeen (mouseEventFrom (elsewhere, { 10, 10 }));
    EXPECT_FALSE (bubble.isShown());
    EXPECT_EQ (bubble.getParentComponent(), nullptr) << "hidden at once, not after the delay";

    // Going away stops the desktop-wide watch.
    auto watching = std::make_unique<LeanBubble> (&window);
    watching->setWatchingClicks (true);
    watching->show (false);
    // Destroyed while still shown and watching, without being hidden first.
    watching.reset();
    EXPECT_EQ (window.getNumChildComponents(), 1); // only "elsewhere"
}

TEST_F (PopupsAndButtons, DesktopPopupsTakeTheZoomOfTheirReference)
{
    juce::Component zoomed;
    zoomed.setTransform (juce::AffineTransform::scale (1.5f));
    // For a plain scaling, the first matrix element is the zoom factor.
    const auto scaleOf = [] (const juce::Component& c) { return c.getTransform().mat00; };

    Bubble onDesktop (nullptr, &zoomed);
    LeanBubble leanOnDesktop (nullptr, &zoomed);
    // Transforms of parent and child multiply, so a popup that also took the reference's zoom
    // inside an editor zoomed by 1.5 would appear at 1.5 * 1.5 = 2.25.
    Bubble inParent (&window, &zoomed);
    LeanBubble leanInParent (&window, &zoomed);

    EXPECT_NEAR (scaleOf (onDesktop), 1.5f, 1.0e-4f);
    EXPECT_NEAR (scaleOf (leanOnDesktop), 1.5f, 1.0e-4f);
    EXPECT_FLOAT_EQ (scaleOf (inParent), 1.0f) << "a popup inside the editor takes its zoom from there";
    EXPECT_FLOAT_EQ (scaleOf (leanInParent), 1.0f);
}

TEST_F (PopupsAndButtons, AValuePopupStaysWhileTypingAndGoesAfterTheEditorCloses)
{
    const juce::String sustainId { "Synth-ADSR1-Sustain" };
    brc::PopupValueLabel popup (engine(), sustainId, &window);
    EXPECT_EQ (popup.getContentSize(), juce::Point<int> (68, 32));
    EXPECT_TRUE (popup.isAlwaysOnTop());
    EXPECT_EQ (popup.label.getFont().getHeight(), brc::getFont (25).getHeight());
    EXPECT_EQ (popup.label.findColour (juce::Label::textColourId), Palette::text);
    EXPECT_EQ (popup.label.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    popup.placeAround ({ 300, 300, 40, 40 }, 4);
    popup.show();
    popup.label.showEditor();
    auto* field = popup.label.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    EXPECT_EQ (field->getBorder(), juce::BorderSize<int> (0, 0, 4, 0));

    // The pointer leaving while the value is typed keeps the bubble.
    popup.mouseExit (mouseEventFrom (popup));
    EXPECT_TRUE (popup.isShown());

    // The typed value reaches the parameter; closing the editor away from the bubble hides it.
    field->setText ("25", false);
    // Passing false keeps the typed text instead of discarding it. The text counts as a
    // percentage, so "25" sets the parameter to 0.25.
    popup.label.hideEditor (false);
    EXPECT_NEAR (engine().getParam (sustainId)->getValue(), 0.25f, 0.01f);
    EXPECT_FALSE (popup.isShown());
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return popup.getParentComponent() == nullptr; }));
}

TEST_F (PopupsAndButtons, AParamListGoesAfterItsValueEditorClosesAwayFromIt)
{
    brc::PopupParamList list (engine(), window, &window, Palette::accent);
    auto& row = list.addParam (engine().getParam ("Synth-ADSR1-Attack"), "Att.");
    list.placeAround ({ 300, 300, 40, 40 }, 4);
    list.show();

    row.valueLabel.showEditor();
    ASSERT_NE (row.valueLabel.getCurrentTextEditor(), nullptr);
    list.mouseExit (mouseEventFrom (list));
    EXPECT_TRUE (list.isShown()) << "kept while a value is typed";

    // Passing true discards the text, so the list has to close because the editor closed, not
    // because a value changed.
    row.valueLabel.hideEditor (true);
    EXPECT_FALSE (list.isShown());
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return list.getParentComponent() == nullptr; }));
}
} // namespace
