/*
 * Renders icons, slider thumbs and toggle buttons into small images and checks single pixels,
 * counts of similar pixels or the bounds of the drawn area. Colours are chosen far apart, so a
 * pixel tells which part of a drawing it came from. Tolerances absorb antialiasing and resampling.
 * The look objects are called directly where possible, which fixes the thumb position
 * independently of the slider's value.
 */
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/Drawable.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/SimpleToggleLNF.h"
#include "ui/toolkit/looks/SliderLooks.h"

namespace
{
using namespace orvelle::uitest;
namespace Palette = brc::Palette;
// The background that the pixel checks below treat as not drawn on.
const auto black = juce::Colours::black;

//==============================================================================
std::unique_ptr<brc::Drawable> twoSquares (juce::Colour left, juce::Colour right)
{
    // toDisplayString (false) leaves out the alpha, which gives the six hex digits that fit after
    // the # of an SVG fill.
    const auto svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">"
                     "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#"
                     + left.toDisplayString (false) + "\"/><rect x=\"10\" y=\"0\" width=\"10\" height=\"10\" fill=\"#"
                     + right.toDisplayString (false) + "\"/></svg>";
    return brc::Drawable::create (juce::Drawable::createFromImageData (svg.toRawUTF8(), svg.getNumBytesAsUTF8()));
}

juce::Image draw (brc::Drawable& d)
{
    // The image has the size of the SVG, so coordinates carry over one to one: (5, 5) is the
    // middle of the left square and (15, 5) of the right. The white background differs from the
    // tints, so a square that was not drawn fails the test.
    return paintImage (20, 10, [&] (juce::Graphics& g) { d.get()->drawWithin (g, { 0, 0, 20, 10 }, juce::RectanglePlacement::stretchToFit, 1.0f); },
                       juce::Colours::white);
}

TEST (RecolouredIcons, FirstTintReplacesBlackLaterTintsReplaceThePreviousColour)
{
    const auto red = juce::Colour (0xffff0000), blue = juce::Colour (0xff0000ff);
    auto icon = twoSquares (black, blue);

    // A tint replaces one colour value wherever it occurs, not one shape. The first call looks for
    // black, so only the left square changes.
    icon->setColour (red);
    auto image = draw (*icon);
    EXPECT_TRUE (isNear (image.getPixelAt (5, 5), red, 2));
    EXPECT_TRUE (isNear (image.getPixelAt (15, 5), blue, 2));

    // The second tint replaces red by blue, so the first square merges with the blue one and
    // the third tint turns both green.
    icon->setColour (blue);
    icon->setColour (juce::Colour (0xff00ff00));
    image = draw (*icon);
    EXPECT_TRUE (isNear (image.getPixelAt (5, 5), juce::Colour (0xff00ff00), 2));
    EXPECT_TRUE (isNear (image.getPixelAt (15, 5), juce::Colour (0xff00ff00), 2));
}

TEST (RecolouredIcons, AnIconWithoutItsOriginalColourNeverChanges)
{
    const auto blue = juce::Colour (0xff0000ff);
    auto icon = twoSquares (blue, blue);
    // The drawing holds no black, so the first tint finds nothing to replace. The second looks for
    // the red of the first tint, which never got into the drawing, and finds nothing either.
    icon->setColour (juce::Colour (0xffff0000));
    icon->setColour (juce::Colour (0xff00ff00));
    EXPECT_TRUE (isNear (draw (*icon).getPixelAt (5, 5), blue, 2));

    // An owner whose drawing is white says so before the first tint.
    auto white = brc::Drawable::create (brc::Icons::createDrawable (brc::Icons::Svg::triangleRight));
    // This has to come before the first setColour(), which would otherwise search for black and
    // leave the white triangle as it is.
    white->originalColour = juce::Colours::white;
    white->setColour (juce::Colour (0xffff0000));
    const auto image = paintImage (8, 10, [&] (juce::Graphics& g) { white->get()->drawWithin (g, { 0, 0, 8, 10 }, juce::RectanglePlacement::stretchToFit, 1.0f); });
    // The tolerance is wider than for the squares because the triangle has slanted edges at a very
    // small size.
    EXPECT_TRUE (isNear (image.getPixelAt (3, 5), juce::Colour (0xffff0000), 10));
}

//==============================================================================
/** A 60 x 12 strip: the left cap red, the middle green, the right cap blue, and the middle's own
    first and last columns marked, so the slices can be told apart after stretching. */
juce::Image makeStrip()
{
    // The caps are as wide as the strip is high, 12 each, which leaves 36 columns for the middle.
    juce::Image strip (juce::Image::ARGB, 60, 12, true);
    juce::Graphics g (strip);
    g.setColour (juce::Colour (0xffff0000));
    g.fillRect (0, 0, 12, 12);
    g.setColour (juce::Colour (0xff00ff00));
    g.fillRect (12, 0, 36, 12);
    g.setColour (juce::Colour (0xff0000ff));
    g.fillRect (48, 0, 12, 12);
    return strip;
}

TEST (ThreeSliceImage, CapsKeepTheirWidthAndTheMiddleStretches)
{
    const auto strip = makeStrip();
    const auto red = juce::Colour (0xffff0000), green = juce::Colour (0xff00ff00), blue = juce::Colour (0xff0000ff);

    // The three expected widths add up to the width of the area in each case, for example 24 + 52
    // + 24 = 100. A cap wants to be as wide as the area is high; the left one is served first,
    // then the right, and the middle gets the rest.
    struct Case { int width, height, left, middle, right; };
    const Case cases[] = {
        { 30, 12, 12, 6, 12 },   // the area of the example: caps 12, middle 6 (source x 12 to 48)
        { 100, 24, 24, 52, 24 }, // taller: caps as wide as the area is high
        { 8, 12, 8, 0, 0 },      // narrower than high: only the left cap
        { 18, 12, 12, 0, 6 },    // between: the right cap takes what is left
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.width) + " x " + std::to_string (c.height));
        // The image is 4 columns wider than the area, so drawing past the right edge becomes
        // visible; the last check in the loop expects those columns to stay black.
        const auto image = paintImage (c.width + 4, c.height, [&] (juce::Graphics& g)
        {
            // Low quality resampling avoids blending neighbouring colours across a slice boundary,
            // which would blur the column counts.
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            brc::drawThreeSliceImage (g, { 0, 0, c.width, c.height }, strip);
        });

        // One row through the middle is enough, since the colours of the strip do not vary from
        // top to bottom. A count may be off by one column at a boundary.
        const int y = c.height / 2;
        EXPECT_NEAR (countNear (image, { 0, y, c.width, 1 }, red, 60), c.left, 1);
        EXPECT_NEAR (countNear (image, { 0, y, c.width, 1 }, green, 60), c.middle, 1);
        EXPECT_NEAR (countNear (image, { 0, y, c.width, 1 }, blue, 60), c.right, 1);
        EXPECT_EQ (countNotNear (image, { c.width, 0, 4, c.height }, black, 2), 0);
    }
}

//==============================================================================
TEST (SliderLooks, MaximizerTrianglesSitAtBothEdgesInTheColourOfTheState)
{
    brc::MaximizerSliderStyle style;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setRange (0.0, 10.0);
    slider.setBounds (0, 0, 15, 100);

    // The thumb position is passed as 50 whatever the value is, so value and alpha can change the
    // colour but not the place.
    const auto thumbAt = [&] (double value, float alpha)
    {
        slider.setValue (value, juce::dontSendNotification);
        style.alpha = alpha;
        return paintImage (15, 100, [&] (juce::Graphics& g)
        { style.drawLinearSliderThumb (g, 0, 0, 15, 100, 50.0f, 0, 0, juce::Slider::LinearVertical, slider); });
    };

    auto image = thumbAt (2.1, 0.0f);
    // The triangles span 5 pixels above and below the position, rows 45 to 54, and reach both side
    // edges of the 15 pixel track.
    EXPECT_EQ (inkBounds (image, black), juce::Rectangle<int> (0, 45, 15, 10));
    EXPECT_GT (countNear (image, { 0, 45, 10, 10 }, Palette::textDim, 12), 10);
    EXPECT_GT (countNear (image, { 10, 45, 5, 10 }, Palette::textDim, 12), 5);

    // 2.1 is still dim and 2.2 is not, so the switch lies between them on this 0 to 10 range. Zero
    // dim pixels shows that both triangles changed.
    image = thumbAt (2.2, 0.0f);
    EXPECT_GT (countNear (image, { 0, 45, 15, 10 }, Palette::control, 6), 15);
    EXPECT_EQ (countNear (image, { 0, 45, 15, 10 }, Palette::textDim, 12), 0);

    // At full alpha the brighter colour is used even at the lowest value, so either condition is
    // enough.
    image = thumbAt (0.0, 1.0f);
    EXPECT_GT (countNear (image, { 0, 45, 15, 10 }, Palette::control, 6), 15);
    EXPECT_EQ (countNear (image, { 0, 45, 15, 10 }, Palette::textDim, 12), 0);
}

TEST (SliderLooks, VolumeThumbIsAFiftySixByTwentyBarWithThreeGripLines)
{
    // The 56 wide bar is centred in the track, (60 - 56) / 2 = 2, and the 20 high bar is centred
    // on the position, 100 - 10 = 90.
    EXPECT_EQ (brc::VolumeSliderStyle::thumbBounds (0, 60, 100.0f), juce::Rectangle<float> (2, 90, 56, 20));

    brc::VolumeSliderStyle style;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 60, 200);
    const auto image = paintImage (60, 200, [&] (juce::Graphics& g)
    { style.drawLinearSliderThumb (g, 0, 0, 60, 200, 100.0f, 0, 0, juce::Slider::LinearVertical, slider); });

    EXPECT_EQ (inkBounds (image, black, 20), juce::Rectangle<int> (2, 90, 56, 20));
    // Each grip line is compared with the row two pixels above it, which lies clear of the lines
    // because they are 5 apart. Comparing neighbours keeps the test independent of the actual
    // colours.
    EXPECT_FALSE (isNear (image.getPixelAt (30, 94), image.getPixelAt (30, 92), 10)); // grip lines at 94.5, 99.5, 104.5
    EXPECT_FALSE (isNear (image.getPixelAt (30, 99), image.getPixelAt (30, 97), 10));
    EXPECT_FALSE (isNear (image.getPixelAt (30, 104), image.getPixelAt (30, 102), 10));
    EXPECT_TRUE (isNear (image.getPixelAt (5, 94), image.getPixelAt (5, 92), 10)); // 4 pixels in: no line

    // The travel ends 10 pixels inside both edges; no text box.
    const auto layout = style.getSliderLayout (slider);
    // The slider is 200 high, so taking 10 off both ends leaves 180. That is half the thumb's
    // height, so the bar stays inside at either end of its travel.
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 10, 60, 180));
    EXPECT_TRUE (layout.textBoxBounds.isEmpty());
}

TEST (SliderLooks, ModulationRowSliderAreaNeverGoesNegative)
{
    brc::BRCSliderLookAndFeel look;
    juce::Slider slider;
    slider.setBounds (0, 0, 20, 10);
    // The area starts at 13 and gives up 26 in total. 100 - 26 leaves 74, while 20 - 26 would be
    // -6 and is held at 0.
    EXPECT_EQ (look.getSliderLayout (slider).sliderBounds, juce::Rectangle<int> (13, 0, 0, 10));
    slider.setBounds (0, 0, 100, 10);
    EXPECT_EQ (look.getSliderLayout (slider).sliderBounds, juce::Rectangle<int> (13, 0, 74, 10));
}

//==============================================================================
TEST (ToggleLook, TickOnlyBoxIsCentredAndSmallBoxesHideTheCheck)
{
    brc::SimpleToggleLNF look;
    look.tickOnly = true;
    juce::ToggleButton button;
    // The button does not take ownership of the look. The look is declared first, so it outlives
    // the button.
    button.setLookAndFeel (&look);
    button.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::white);
    // The check is red and the outline white, so a search for red pixels finds the check alone.
    button.setColour (juce::ToggleButton::tickColourId, juce::Colour (0xffff0000));
    button.setToggleState (true, juce::dontSendNotification);

    auto image = renderComponent (button, 60, 30);
    // Outline (21, 6, 18, 18); check fitted into (26, 11, 8, 8).
    EXPECT_EQ (inkBounds (image, black, 40), juce::Rectangle<int> (20, 5, 20, 20));
    // The 14 x 14 clip starts inside the outline so that only the check counts as ink. The bounds
    // are relative to the clip, and adding (23, 8) brings them back to image coordinates.
    EXPECT_TRUE (juce::Rectangle<int> (26, 11, 8, 8).contains (inkBounds (image.getClippedImage ({ 23, 8, 14, 14 }), black, 40) + juce::Point<int> (23, 8)));
    // A missing check would leave nothing to measure above, so this makes sure that something was
    // drawn there.
    EXPECT_GT (countNotNear (image, { 26, 11, 8, 8 }, black, 40), 4);

    image = renderComponent (button, 60, 20);
    EXPECT_EQ (countNear (image, { 0, 0, 60, 20 }, juce::Colour (0xffff0000), 100), 0); // box 14 x 14: no check
    button.setLookAndFeel (nullptr);
}

TEST (ToggleLook, DisabledTextIsHalfStrengthButTheBoxKeepsItsColour)
{
    brc::SimpleToggleLNF look;
    juce::ToggleButton button ("MMMMMM");
    button.setLookAndFeel (&look);
    // White text on black makes half strength easy to recognise: it turns into a grey of 0x80 per
    // channel.
    button.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    button.setColour (juce::ToggleButton::tickDisabledColourId, juce::Colours::white);

    auto image = renderComponent (button, 160, 24);
    // Columns from 30 on hold the text and the first 24 hold the box, so the two can be counted
    // separately. The row of wide letters supplies enough solid pixels for the threshold.
    EXPECT_GT (countNear (image, { 30, 0, 130, 24 }, juce::Colours::white, 40), 20);

    button.setEnabled (false);
    image = renderComponent (button, 160, 24);
    // No pixel may remain near full white, and the next count expects enough near mid grey, so
    // text that vanished altogether would fail as well.
    EXPECT_EQ (countNear (image, { 30, 0, 130, 24 }, juce::Colours::white, 40), 0);
    EXPECT_GT (countNear (image, { 30, 0, 130, 24 }, juce::Colour (0xff808080), 30), 20);
    EXPECT_GT (countNotNear (image, { 0, 0, 24, 24 }, black, 100), 20);
    button.setLookAndFeel (nullptr);
}
} // namespace
