#pragma once

#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/looks/Drawable.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/**
    Linear-slider looks on JUCE's second-generation look (everything not overridden is JUCE's).
    Message thread only; each is a member of the component that owns its slider.
*/

/** Thumb radius 8 and a slider area inset by 13 pixels left and right (modulation rows). */
class BRCSliderLookAndFeel : public juce::LookAndFeel_V2
{
public:
    BRCSliderLookAndFeel() = default;

    int getSliderThumbRadius (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
};

/** The limiter threshold: no track; two small triangles at the edges pointing inwards, textDim,
    control above 2.1, text while dragged, blended towards control by the fade amount. */
class MaximizerSliderStyle : public juce::LookAndFeel_V2,
                             public FadingComp
{
public:
    MaximizerSliderStyle();
    ~MaximizerSliderStyle() override;

    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                     juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    static constexpr int triangleSize = 10;

    std::unique_ptr<brc::Drawable> rightTriangle;
    std::unique_ptr<brc::Drawable> leftTriangle;
};

/** The output level: no track; a 56 x 20 rounded bar with three grip lines. */
class VolumeSliderStyle : public juce::LookAndFeel_V2,
                          public FadingComp
{
public:
    VolumeSliderStyle() = default;

    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                     juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    static constexpr int thumbWidth = 56;
    static constexpr int thumbHeight = 20;

    /** The thumb's rectangle for a slider at x of that width, thumb centre at sliderPos. */
    static juce::Rectangle<float> thumbBounds (int x, int width, float sliderPos);
};

/** The travel of the two master sliders: 10 pixels in from the top and bottom, no text box. */
juce::Slider::SliderLayout makeInsetSliderLayout (juce::Slider&);
} // namespace brc
