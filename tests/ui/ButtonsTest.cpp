/*
 * Checks the toolkit's buttons by their measurements, their rendered pixels and their animated
 * state. Size tests work out the expected numbers from paddings, font height and icon size, while
 * look tests render a button into an image and sample points or count pixels near a colour. Hover
 * and toggle each have a position that either snaps or moves on the button's timer, so tests of
 * them snap the value, flush messages or pump until the timer stops. Buttons that need the engine
 * take it from the shared suite.
 */
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace
{
using namespace orvelle::uitest;
namespace Palette = brc::Palette;

class Buttons : public EngineSuite
{
};

TEST_F (Buttons, IdealSizesAddPaddingsToTextAndIcon)
{
    brc::RoundedButton button (engine(), "Save");
    // The font is changed on a copy and assigned back. A fixed height of 16 makes the sums below
    // whole numbers, apart from the measured text width.
    auto font = button.font;
    font.setHeight (16.0f);
    button.font = font;
    const auto w = font.getStringWidthFloat ("Save");

    // Horizontal padding is 16 on each side, and the height is 16 + 2 * 8 = 32.
    EXPECT_EQ (button.getIdealWidth(), juce::roundToInt (32.0f + w));
    EXPECT_EQ (button.getIdealHeight(), 32);

    auto icon = brc::Icons::createDrawable (brc::Icons::Svg::tick);
    button.setIcon (icon.get());
    // Beside the text an icon adds a gap of 5 and its own 16. The height stays at 32 because the
    // icon is no taller than the text.
    EXPECT_EQ (button.getIdealWidth(), juce::roundToInt (32.0f + w + 5.0f + 16.0f));
    EXPECT_EQ (button.getIdealHeight(), 32);

    button.iconSize = 24.0f;
    // The taller of icon and text decides the height: 24 + 16 = 40.
    EXPECT_EQ (button.getIdealHeight(), 40);
    button.iconLayout = 1;
    // Layout 1 stacks icon and text, so padding, text, gap and icon add up to 61.
    EXPECT_EQ (button.getIdealHeight(), juce::roundToInt (16.0f + 16.0f + 5.0f + 24.0f));
    button.iconLayout = 2;
    EXPECT_EQ (button.getIdealWidth(), 0);
}

TEST_F (Buttons, IconSitsBesideOrAboveTheTextInTheContentArea)
{
    brc::RoundedButton button (engine(), "Text");
    button.setBounds (0, 0, 120, 40);
    // The paddings leave 120 - 32 = 88 by 40 - 16 = 24.
    EXPECT_EQ (button.getContentArea(), juce::Rectangle<float> (16, 8, 88, 24));
    EXPECT_EQ (button.getIconBounds(), juce::Rectangle<float> (16, 8, 16, 24));
    button.iconOnRight = true;
    // On the right the icon ends where the content ends: 16 + 88 - 16 = 88.
    EXPECT_EQ (button.getIconBounds(), juce::Rectangle<float> (88, 8, 16, 24));
    button.iconLayout = 1;
    // Above the text the icon is centred across the content, 16 + (88 - 16) / 2 = 52, and is only
    // 16 high instead of the full 24.
    EXPECT_EQ (button.getIconBounds(), juce::Rectangle<float> (52, 8, 16, 16));

    brc::RoundedButton iconOnly (engine(), {});
    iconOnly.setButtonText ({});
    iconOnly.setBounds (0, 0, 40, 40);
    // With no text to share the space, the icon gets the whole content area.
    EXPECT_EQ (iconOnly.getIconBounds(), iconOnly.getContentArea());

    // A null second icon clears both.
    auto a = brc::Icons::createDrawable (brc::Icons::Svg::tick);
    iconOnly.setIcons (a.get(), 0, a.get(), 0);
    EXPECT_TRUE (iconOnly.icon1.present && iconOnly.icon2.present);
    EXPECT_EQ (iconOnly.getNumChildComponents(), 2);
    // The first icon is valid here and is dropped all the same. Both child components must go too,
    // or an old drawable would stay on the button.
    iconOnly.setIcons (a.get(), 0, nullptr, 0);
    EXPECT_FALSE (iconOnly.icon1.present || iconOnly.icon2.present);
    EXPECT_EQ (iconOnly.getNumChildComponents(), 0);
}

TEST_F (Buttons, FilledAndOutlinedStylesAsTheDialogsUseThem)
{
    brc::RoundedButton ok (engine(), "OK");
    ok.buttonStyle = 0;
    ok.mainColour = Palette::accent;
    ok.secondColour = Palette::background;
    ok.pillShape = true;

    auto image = renderComponent (ok, 92, 36);
    // The point lies in the body to the left of the word, so it shows the fill and not the text.
    EXPECT_TRUE (isNear (image.getPixelAt (10, 18), Palette::accent, 2));
    EXPECT_TRUE (isNear (image.getPixelAt (1, 1), juce::Colours::black, 2)); // pill corner
    EXPECT_GT (countNear (image, { 30, 8, 32, 20 }, Palette::background, 20), 10);

    brc::RoundedButton cancel (engine(), "Cancel");
    cancel.buttonStyle = 1;
    cancel.mainColour = Palette::slate;
    image = renderComponent (cancel, 92, 36);
    // The tolerance is wide because the outline on the top row is blended at its edge.
    EXPECT_TRUE (isNear (image.getPixelAt (46, 0), Palette::slate, 30));
    EXPECT_TRUE (isNear (image.getPixelAt (8, 18), juce::Colours::black, 2)); // no fill while not hovered

    cancel.setEnabled (false);
    image = renderComponent (cancel, 92, 36);
    // Disabled: the outline turns white at alpha 0.6 (over black: 153).
    EXPECT_TRUE (isNear (image.getPixelAt (46, 0), juce::Colour (0xff999999), 60));
    EXPECT_FALSE (isNear (image.getPixelAt (46, 0), Palette::slate, 10));

    // Hovered style 0 fades towards its colour at alpha 0.2.
    ok.hover.snap (true);
    image = renderComponent (ok, 92, 36);
    EXPECT_TRUE (isNear (image.getPixelAt (10, 18), juce::Colours::black.interpolatedWith (Palette::accent, 0.2f), 3));

    // Full fade: the content goes to control, the disabled fill to control.
    ok.alpha = 1.0f;
    EXPECT_EQ (ok.getContentColour(), Palette::control);
}

TEST_F (Buttons, TheFirstToggleChangeSnapsLaterOnesAnimate)
{
    brc::RoundedButton button (engine(), "T");
    button.setClickingTogglesState (true);

    // The toggle state's value tells its listeners asynchronously.
    button.setToggleState (true, juce::sendNotificationSync);
    orvelle::test::flushMessages();
    // The first change lands on the end value with no timer, so a button that is switched on while
    // being set up does not play an animation.
    EXPECT_EQ (button.toggle.position, 1.0f);
    EXPECT_FALSE (button.isTimerRunning());

    button.setToggleState (false, juce::sendNotificationSync);
    orvelle::test::flushMessages();
    // Just after the second change the value is still on its way down. The timer must stop itself
    // once the value reaches 0, or the pump below would run out.
    EXPECT_GT (button.toggle.position, 0.0f);
    EXPECT_FALSE (button.toggle.rising);
    EXPECT_TRUE (button.isTimerRunning());
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! button.isTimerRunning(); }));
    EXPECT_EQ (button.toggle.position, 0.0f);

    // No messages are flushed here: the position must be right as soon as the call returns, even
    // though a later change would normally animate.
    button.setToggleStateInstantly (true, juce::dontSendNotification);
    EXPECT_EQ (button.toggle.position, 1.0f);
    EXPECT_TRUE (button.toggle.rising);
    EXPECT_TRUE (button.getToggleState());
}

TEST_F (Buttons, TextOnlyStyleHasNoBodyBrightensOnHoverAndKeepsItsOnLookUnderThePointer)
{
    brc::RoundedButton button (engine(), "Go");
    button.buttonStyle = 4;
    button.mainColour = Palette::accent;
    button.secondColour = Palette::textDim;
    button.setClickingTogglesState (true);
    button.setBounds (0, 0, 80, 32);

    // Nothing but the word: the corners and the space around the text stay clear even hovered.
    button.hover.snap (true);
    const auto image = renderComponent (button, 80, 32);
    // The three points are a corner, the space above the word and the space to its left, all
    // outside the content area of 16 to 64 by 8 to 24.
    for (const auto p : { juce::Point<int> (2, 2), juce::Point<int> (40, 2), juce::Point<int> (4, 16) })
        EXPECT_TRUE (isNear (image.getPixelAt (p.x, p.y), juce::Colours::black, 2)) << p.toString();

    const auto hovered = button.getContentColour();
    button.hover.snap (false);
    // Only the order of the two brightnesses is checked, so the strength of the hover effect can
    // be tuned freely.
    EXPECT_GT (hovered.getBrightness(), button.getContentColour().getBrightness());

    // Switched on at once, then entered and left: the toggle value stays at rest at the on end.
    button.setToggleStateInstantly (true, juce::dontSendNotification);
    button.setState (juce::Button::buttonOver);
    EXPECT_TRUE (button.hover.rising);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return button.hover.isResting(); }));
    // The timer that moves hover also serves the toggle. Its ticks must leave a toggle that is
    // already at 1 alone, both on entering and on leaving.
    EXPECT_EQ (button.toggle.position, 1.0f);
    EXPECT_TRUE (button.toggle.rising);
    button.setState (juce::Button::buttonNormal);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! button.isTimerRunning(); }));
    EXPECT_EQ (button.toggle.position, 1.0f);
    EXPECT_TRUE (button.getToggleState());
}

TEST_F (Buttons, IconTextContentIsCentredAndItsColourFollowsTheState)
{
    brc::IconTextButton button ("Tab", brc::getFont (27), 0);
    button.setBounds (0, 0, 100, 40);
    button.textColour = juce::Colours::white;
    button.toggledTextColour = juce::Colour (0xffff0000);

    const auto w = button.font.getStringWidthFloat ("Tab");
    EXPECT_FLOAT_EQ (button.getContentWidth(), w);
    // The text is centred in both directions: half of 100 less half the text width, and (40 - 16)
    // / 2 = 12.
    EXPECT_EQ (button.getContentBounds(), juce::Rectangle<float> (50.0f - w / 2.0f, 12.0f, w, 16.0f));

    button.showIcon = true;
    EXPECT_FLOAT_EQ (button.getContentWidth(), w + button.font.getHeight() + 1.0f + 4.0f);

    EXPECT_EQ (button.getCurrentTextColour(), juce::Colours::white);
    // The colour is worked out from the present toggle state, so it is right even when no listener
    // is told.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (button.getCurrentTextColour(), juce::Colour (0xffff0000));
}
} // namespace
