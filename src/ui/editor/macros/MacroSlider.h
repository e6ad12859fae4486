#pragma once

#include "params/AudioParam.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/ParamSliders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

namespace brc
{
class Engine;
class EditorInterface;

/**
    The two-thumb range slider of a macro mapping: the thumbs are the range start (minimum) and
    end (maximum), 0..1; dragging the bar between them moves both (each end clamped on its own,
    so the range shrinks at an edge). A marker on the track shows the target parameter's current
    normalised value; the macro's changes move it. A null macro or target parameter leaves the
    slider drawing and dragging, without marker or listening. Message thread only.
*/
class MacroSlider : public juce::Slider,
                    public FadingComp,
                    public AudioParam::Listener,
                    private juce::AsyncUpdater
{
public:
    MacroSlider (Engine& engine, EditorInterface& editor, AudioParam* macroParam, AudioParam* targetParam);
    ~MacroSlider() override;

    /** Sizes, places and colours the thumbs from the slider's minimum and maximum. */
    void placeThumbs();

    /** The thumb centre x for a proportion, for a width: 12 + p * (w - 24). */
    static float thumbX (double proportion, int width) { return 12.0f + (float) proportion * (float) (width - 24); }

    /** Paints through drawLinearSlider, with the range ends as proportions, the target's
        normalised value as the thumb line, the track image and the current pack colours. */
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The macro slider drawing: the slider's background colour over everything; then, for the
        horizontal styles only, a name and value row (linear style only: the value while a mouse
        button is down), the rounded track (8, 12, width - 16, 12) with the track image over it,
        a value bar 4 px high at y 16 in packSecondary (linear: from the left edge to
        (width - 24) * position + 12; two- and three-value: between the two proportions, the
        smaller first) and a 4 x 12 thumb line at (width - 16) * thumbValue + 6 in packColour.
        Positions are proportions 0..1; the geometry is fixed in pixels from the top-left. */
    static void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float position,
                                  float minPosition, float maxPosition, juce::Slider::SliderStyle, juce::Slider&,
                                  const juce::Image& trackImage, float thumbValue, juce::Colour packColour,
                                  juce::Colour packSecondary);
    void valueChanged() override { placeThumbs(); }
    void onAlphaChanged() override { placeThumbs(); }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Macro changes, on the changing thread: the marker is redrawn on the message thread. */
    void audioParamChanged (const juce::String&, int, float, int) override { triggerAsyncUpdate(); }

    std::string_view helpText;
    Engine& engine;
    EditorInterface& editor;
    int hoverState = 3; // 0 start thumb, 1 end thumb, 2 bar drag, 3 none
    ControlHandle startThumb, endThumb;
    juce::NormalisableRange<double> range { 0.0, 1.0 };
    double dragStartProportions[2] { 0.0, 1.0 };
    AudioParam* macroParam;
    AudioParam* targetParam;
    juce::Image shadowImage;
    float drawnMaxPosition = 1.0f; // the maximum proportion of the last drawing

private:
    void handleAsyncUpdate() override;
    double proportion (double value) const { return range.convertTo0to1 (juce::jlimit (range.start, range.end, value)); }
};
} // namespace brc
