#pragma once

#include <utility>

#include "ui/toolkit/controls/ParamControl.h"
#include "ui/toolkit/popups/PopupComponent.h"

namespace brc
{
/** The number fields' cursor while pressed: a thin vertical line (hot spot 14, 5), drawn once.
    Message thread. */
juce::MouseCursor getNumberFieldPressCursor();

/**
    The round drag handle (24 x 24) of the sliders, the envelope control and the sampler editor:
    an optional soft shadow, a ring, and a centre dot that shrinks while pressed; hover and press
    animate over 0.16 s. Message thread only.
*/
class ControlHandle : public juce::Component,
                      public AnimationTimer,
                      public FadingComp
{
public:
    explicit ControlHandle (Engine& engine, int id = -1);

    void startHoverIn();
    void startHoverOut();
    void setPressed (bool pressed);
    void advanceAnimation() override;
    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void onAlphaChanged() override { repaint(); }

    /** Where the handle draws: its bounds, or in fixed-size mode a box of the fixed size centred
        in them (a larger component then only gives its shadow and the pointer more room). */
    juce::Rectangle<float> getArea() const;

    /** The box the body fills: the area less 4 px all round. */
    juce::Rectangle<float> getDrawBox() const;

    static constexpr int size = 24;

    Engine& engine;
    bool fixedSizeMode = false;
    juce::Point<float> fixedSize { (float) size, (float) size };
    juce::String helpText;
    juce::Colour centreColour, ringColour;
    bool drawShadow = false;
    juce::Image shadowImage;
    AnimatedValue hover, press;
    int id;
};

/** The rotary knob: a track arc and an accent value arc, and (styles other than 0) a shaded
    cap with a pointer dot and the caption under it. */
class ParamKnob : public ParamControlBase
{
public:
    ParamKnob (Engine& engine, EditorInterface& editor, const juce::String& paramId, const juce::Colour& accent,
               Style style);

    /** Diameter and ring thickness for a component of that width. */
    float getDiameter() const;
    float getRingThickness() const;
    juce::Rectangle<float> getKnobSquare() const;

    /** The angle (radians, 0 at 12 o'clock, clockwise) of the current value. */
    float getValueAngle() const;

    void paint (juce::Graphics&) override;
    void resized() override;

    Style style;
    juce::Image shadowImage;

protected:
    juce::String getDragTransactionName() const override { return "ParamKnob Slider Drag"; }
    void beforeForwardingUserChange() override;

private:
    void paintKnob (juce::Graphics&);
};

/** The linear slider: a rounded bar with an accent fill (from the start, or from the centre
    when fillFromCentre), a round handle and the caption and value label above it. */
class ParamSlider : public ParamControlBase
{
public:
    ParamSlider (Engine& engine, EditorInterface& editor, const juce::String& paramId, const juce::Colour& accent);
    ~ParamSlider() override;

    /** The fill's horizontal extent (horizontal style) for the current value. */
    juce::Rectangle<float> getFillBounds() const;
    juce::Rectangle<float> getBarBounds() const;

    void valueUpdatedFromParameter() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    float proportion() const { return (float) const_cast<ParamSlider*> (this)->valueToProportionOfLength (getValue()); }
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** For a slider whose owner shows its value nowhere (hideLabel leaves the value label no
        room): while hovered or dragged, a value bubble beside it shows the value, editable as
        the stereo width's is, on the given sides (PopupComponent's placement flags). The bubble
        is made at the first hover, in the editor's main window; without one there is none. */
    void showValueBubbleOnHover (int placement);

    /** True while a mouse button is down on the slider, or the pointer is over its bubble or
        its bubble's value is being typed. */
    bool isHoveredOrEditing() const override;

    bool fillFromCentre = false;
    std::unique_ptr<PopupValueLabel> valueBubble;

private:
    void makeValueBubble();
    int bubblePlacement = 0;

public:
    ControlHandle handle;
    juce::Rectangle<float> trackArea;
    juce::Image shadowImage;

    struct CustomLAF : public juce::LookAndFeel_V4
    {
        explicit CustomLAF (ParamSlider& s) : owner (s) {}
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
        ParamSlider& owner;
    };

protected:
    juce::String getDragTransactionName() const override { return "Param Slider Drag"; }
    void beforeForwardingUserChange() override { valueUpdatedFromParameter(); }

private:
    juce::MouseEvent fromHandle (const juce::MouseEvent&) const;
    CustomLAF look { *this };
};

/**
    The number field: a caption above a large value text, dragged up and down (120 or 150 pixels
    for the range); a Shift-click types a value (not in variant 3), a right-click (not in
    variant 3) or Ctrl-click opens the parameter menu, a double-click returns to the default, and
    a plain press shows the thin line cursor until release. The style (size variant) picks the value font and its
    layout: 0 one line (number, a space, unit) in text style 32; 1 and 2 split (the number, then
    the unit in an 18 px Book face beside it, raised 1 and 4 px) in text styles 31 and 30; 3 the
    number centred in text style 17 with the unit in a 48 px SemiBold face beside it, without a
    caption. The caption (text style 33) is the label text, else the parameter's short name, in
    the text colour while highlighted (a mouse button down on the field, or alwaysHighlighted)
    and dim otherwise; the number and unit are in the accent colour.

    An owner that labels the field itself turns the caption off (setCaptionLayout (false)): the
    value text then fills the field.
*/
class ParamNumberSlider : public ParamControlBase
{
public:
    ParamNumberSlider (Engine& engine, EditorInterface& editor, const juce::String& paramId, juce::Colour accent,
                       Style style);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Opens the value label's text field over the number (the painted number hides). */
    void showTextEntry();

    /** Turns the caption layout on or off (lays out and repaints). */
    void setCaptionLayout (bool shouldDrawCaption);
    bool hasCaptionLayout() const noexcept { return captionLayout; }

    /** The number font of the caption layout (the variant's value font at full height). */
    juce::Font getNumberFont() const;

    /** The caption layout's areas, computed by resized. */
    juce::Rectangle<float> captionArea, iconArea, valueArea;

    /** The pixels at the field's right edge that a long caption leaves free. */
    static constexpr float captionClearance = 6.0f;

    /** The main window's overlay frames the field 4 px wider on each side and 2 px taller at top
        and bottom; empty without a component. */
    juce::Rectangle<int> getDropHighlightArea (juce::Component* relativeTo) override;

    /** The value font of a size variant: 0 text style 32, 1 style 31, 2 style 30, 3 style 17;
        any other variant the default font. */
    static juce::Font getValueFont (int sizeVariant, bool flag);

    /** The unit font of the split layouts (variants 1 and 2) and of variant 3. */
    static juce::Font getUnitFont (int sizeVariant, bool flag);

    /** (number, unit): the first two words of a value text split at spaces, each empty when
        missing; further words are dropped. */
    static std::pair<juce::String, juce::String> splitValueText (const juce::String& text);

    bool showText = true;
    Style style;
    bool useCustomText = false;
    bool alwaysHighlighted = false;
    juce::String customText;

protected:
    juce::String getDragTransactionName() const override { return "NumberParam Slider Drag"; }
    juce::Point<int> getMacroDotAnchor() const override;

private:
    bool captionLayout = true;
};

/** The stereo width strip: dragged up and down (90 pixels for the range). */
class StereoParamControl : public ParamControlBase
{
public:
    StereoParamControl (Engine& engine, EditorInterface& editor, const juce::String& paramId);

    /** "Off" for 0, "100 %" for 1, else the rounded percentage and " %". */
    ~StereoParamControl() override;

    static juce::String widthText (float value);

    /** The plain proportion of the value (the inverted mapping undone). */
    float proportion() const { return 1.0f - (float) const_cast<StereoParamControl*> (this)->valueToProportionOfLength (getValue()); }

    /** Reversed mapping: dragging down widens. */
    double proportionOfLengthToValue (double proportion) override;
    double valueToProportionOfLength (double value) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** True while a mouse button is down on the control itself, the pointer is over the popup,
        or the popup's value is being typed: the label, dot and help text then stay. */
    bool isHoveredOrEditing() const override;

    /** The accent; also the popup field's focused-outline, caret and editing-outline colours. */
    void setAccentColour (juce::Colour colour);

    bool showTitle = false;
    juce::String title { "Width" };
    int gap = 9;
    std::unique_ptr<PopupValueLabel> popupLabel;
    juce::Path discPath;

protected:
    juce::String getDragTransactionName() const override { return "Stereo Width Drag"; }

    /** After a re-bind to a new preset's state (source 2) the popup reads the value again. */
    void parameterChanged (float plainValue, int source) override;
};
} // namespace brc
