/*
 * Supplies slider geometry and thumb painting for three linear-slider looks. JUCE asks
 * getSliderLayout for the travel area, turns the value into a pixel position inside it, and passes
 * that position to the thumb painters as pos. The two vertical looks share makeInsetSliderLayout
 * and paint no track, so the thumb is their whole picture.
 */
#include "ui/toolkit/looks/SliderLooks.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/LookAndFeel.h"

namespace brc
{
juce::Slider::SliderLayout makeInsetSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    const auto b = slider.getLocalBounds();
    // A slider 200 pixels high gets a travel of 180 starting at y 10; below 20 pixels the height
    // stops at zero instead of going negative. The layout's text box rectangle stays empty, so no
    // text box gets any room.
    layout.sliderBounds = { b.getX(), b.getY() + 10, juce::jmax (0, b.getWidth()), juce::jmax (0, b.getHeight() - 20) };
    return layout;
}

//==============================================================================
int BRCSliderLookAndFeel::getSliderThumbRadius (juce::Slider&)
{
    return 8;
}

juce::Slider::SliderLayout BRCSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const auto r = getSliderThumbRadius (slider);
    const auto b = slider.getLocalBounds();
    juce::Slider::SliderLayout layout;
    // The inset is the thumb radius plus 5, on both sides: with r = 8 a slider 100 pixels wide
    // gets an area from x 13 that is 74 wide. Changing the radius moves the ends of the travel
    // too.
    layout.sliderBounds = { b.getX() + r + 5, b.getY(), juce::jmax (0, b.getWidth() - 2 * r - 10),
                            juce::jmax (0, b.getHeight()) };
    return layout;
}

//==============================================================================
MaximizerSliderStyle::MaximizerSliderStyle()
{
    rightTriangle = Drawable::create (Icons::createDrawable (Icons::Svg::triangleRight));
    leftTriangle = Drawable::create (Icons::createDrawable (Icons::Svg::triangleLeft));

    for (auto* triangle : { rightTriangle.get(), leftTriangle.get() })
    {
        triangle->originalColour = juce::Colour (0xffffffff);
        triangle->setColour (Palette::textDim);
    }
}

MaximizerSliderStyle::~MaximizerSliderStyle() = default;

// Empty on purpose: the inherited version would paint a track.
void MaximizerSliderStyle::drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                                       juce::Slider::SliderStyle, juce::Slider&)
{
}

void MaximizerSliderStyle::drawLinearSliderThumb (juce::Graphics& g, int x, int, int width, int, float pos, float,
                                                  float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // Either icon may have failed to load, and both are dereferenced below, so the thumb is drawn
    // with both triangles or not at all.
    if (rightTriangle == nullptr || leftTriangle == nullptr || rightTriangle->get() == nullptr
        || leftTriangle->get() == nullptr)
        return;

    const auto a = juce::jmin (width, triangleSize);
    // The left-pointing triangle takes only what the first one leaves, so they never overlap: a
    // width of 14 gives 10 and 4, a width of 10 or less gives the second one nothing.
    const auto b = juce::jmin (width - a, triangleSize);
    const auto top = pos - (float) triangleSize * 0.5f;

    juce::Colour colour;

    // A press takes precedence over the value, so the dragged colour shows on both sides of 2.1.
    if (slider.isMouseButtonDown (false))
        colour = Palette::text;
    else
        colour = slider.getValue() > 2.1 ? Palette::control : Palette::textDim;

    // Applied last, so the fade acts on whichever colour was chosen, the pressed one included.
    colour = fade (colour);
    rightTriangle->setColour (colour);
    leftTriangle->setColour (colour);

    rightTriangle->get()->drawWithin (g, { (float) x, top, (float) a, (float) triangleSize },
                                      juce::RectanglePlacement::stretchToFit, 1.0f);
    leftTriangle->get()->drawWithin (g, { (float) (x + width - b), top, (float) b, (float) triangleSize },
                                     juce::RectanglePlacement::stretchToFit, 1.0f);
}

juce::Slider::SliderLayout MaximizerSliderStyle::getSliderLayout (juce::Slider& slider)
{
    return makeInsetSliderLayout (slider);
}

//==============================================================================
void VolumeSliderStyle::drawLinearSliderBackground (juce::Graphics&, int, int, int, int, float, float, float,
                                                    juce::Slider::SliderStyle, juce::Slider&)
{
}

// Centres the thumb across the slider and on pos: x 0, width 80 and pos 100 give a rectangle at
// 12, 90. A slider narrower than 56 pixels gets a thumb that sticks out on both sides.
juce::Rectangle<float> VolumeSliderStyle::thumbBounds (int x, int width, float pos)
{
    return { (float) x + (float) width * 0.5f - (float) thumbWidth * 0.5f, pos - (float) thumbHeight * 0.5f,
             (float) thumbWidth, (float) thumbHeight };
}

void VolumeSliderStyle::drawLinearSliderThumb (juce::Graphics& g, int x, int, int width, int, float pos, float, float,
                                               juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto thumb = thumbBounds (x, width, pos);
    const bool over = isMouseOverItself (slider);

    g.setColour (over ? Palette::text : Palette::text.withAlpha (0.7f));
    g.fillRoundedRectangle (thumb, 2.0f);

    g.setColour (over ? Palette::background : Palette::control.withAlpha (0.75f));
    // The grip lines are 48 pixels wide, leaving 4 pixels of the bar at each end.
    const auto gripWidth = (float) (thumbWidth - 8);
    const auto left = thumb.getX() + (float) thumbWidth * 0.5f - gripWidth * 0.5f;

    // The lines are centred on the quarters of the height, at 5, 10 and 15 of 20; the half pixel
    // taken off centres each one-pixel line there.
    for (int i = 1; i <= 3; ++i)
        g.fillRect (juce::Rectangle<float> (left, thumb.getY() + (float) i * (float) thumbHeight * 0.25f - 0.5f,
                                            gripWidth, 1.0f));
}

juce::Slider::SliderLayout VolumeSliderStyle::getSliderLayout (juce::Slider& slider)
{
    return makeInsetSliderLayout (slider);
}
} // namespace brc
