#pragma once

#include "core/CompressorBandMeters.h"
#include "ui/toolkit/controls/ParamSliders.h"
#include "ui/toolkit/looks/Drawable.h"

#include <utility>

namespace brc
{
/** The linear slider without a parameter: ParamSlider's bar, fill and handle over a plain
    value its owner binds (the modulation table binds a connection's amount). It listens to the
    macro manager's messages (and ignores them). An owner may give it a parameter menu, which a
    right-click or Ctrl-click then rebuilds and shows inside the window; without one such a press
    is an ordinary press. */
class SimpleSlider : public juce::Slider,
                     private juce::Slider::Listener,
                     public FadingComp,
                     public MessageListener
{
public:
    SimpleSlider (Engine& engine, const juce::Colour& accent);
    ~SimpleSlider() override;

    void updateHandle();
    juce::Rectangle<float> getFillBounds() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void onAlphaChanged() override;
    void messageReceived (const Message&) override {}

    std::string_view helpText;
    juce::String caption { "Name" };
    Engine& engine;
    ControlHandle handle;
    juce::Colour accent;
    bool hideCaption = false;
    juce::Rectangle<float> captionArea, trackArea;
    std::unique_ptr<ParamPopMenu> paramMenu;

private:
    void sliderValueChanged (juce::Slider*) override { updateHandle(); }
    juce::MouseEvent fromHandle (const juce::MouseEvent&) const;
};

/** A self-drawn rotary knob in four sizes (56, 56, 72, 104 pixels), no parameter. */
class SimpleKnob : public juce::Slider,
                   public FadingComp
{
public:
    explicit SimpleKnob (int size);

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void onAlphaChanged() override { repaint(); }

    int size;
    juce::Image shadowImage;
    std::function<void()> onMouseUp;
};

/**
    The number field without a parameter: a caption (captionFont, text style 14) above a large
    value text that the user drags up and down (120 pixels for the range in variant 0, 150 in the
    others; upward raises), types after a Shift-click, or double-clicks back to the owner's
    default. The size variant picks the value font and layout: 0 one line (number, a space, unit)
    in text style 32; 1 split (the number in text style 30, the unit in an 18 px Book face beside
    it, raised 4 px); any other variant paints no number, only the caption and icon. The caption
    is in the text colour while a mouse button is down on the field, dim otherwise; the number in
    the field's colour. While pressed (no modifier) the cursor is a thin line. Message thread.
*/
class NumberSlider : public juce::Slider,
                     private juce::Slider::Listener,
                     public FadingComp
{
public:
    NumberSlider (Engine& engine, juce::uint32 colour, int style);
    ~NumberSlider() override;

    /** The unit shown whatever the value text says; also the slider's value suffix
        (" " + text). */
    void setSuffix (const juce::String& text);

    /** Sets the caption, lays out and repaints. */
    void setCaption (const juce::String& text);

    /** The value font of a size variant: 0 text style 32, 1 text style 30, else the default. */
    static juce::Font getValueFont (int sizeVariant, bool flag);

    /** (number, unit) of the value text; the unit is the suffix when one is set. */
    std::pair<juce::String, juce::String> getNumberAndUnit() const;

    /** Opens the text field over the value, holding the value's text. */
    void showTextEntry();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void onAlphaChanged() override;

    std::function<void (bool)> onHoverChanged;
    std::string_view helpText;
    Engine& engine;
    bool showText = true;
    ValueLabel valueLabel;
    juce::Colour colour;
    int style;
    juce::String caption;
    juce::Font font; // the caption font
    bool hasSuffix = false;
    juce::String suffix;
    bool showIcon = false;
    std::unique_ptr<Drawable> icon;
    juce::Rectangle<float> captionArea, iconArea, valueArea;
    bool compactFonts = false;

private:
    void sliderValueChanged (juce::Slider*) override;
};

/** A plain slider on a parameter, marking its own writes with source 14 (the EQ display's
    band sliders). Parameter changes reach it on the message thread only. A drag is one undo
    step and one host gesture; a reset to the default is one of each too. */
class ReverseSlider : public juce::Slider,
                      private juce::Slider::Listener
{
public:
    ReverseSlider (Engine& engine, const juce::String& paramId);
    ~ReverseSlider() override;

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;
    void resetToDefault();

    Engine& engine;
    AudioParam* getParam() const noexcept { return param; }

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    AudioParam* param;
    std::unique_ptr<ParamUiBridge> bridge;
    bool dragging = false;
};

/** The compressor band bar: accent left of a 10-pixel handle block, green right of it, and a
    meter bar and level marker that follow the band live, read through atomics. */
class OTTCompParamSlider : public ParamControlBase,
                           public AnimationTimer
{
public:
    OTTCompParamSlider (Engine& engine, EditorInterface& editor, const juce::String& paramId, const juce::Colour& accent);
    ~OTTCompParamSlider() override;

    /** The band's readings (owned by the compressor; null detaches). Message thread. */
    void setMeters (const CompressorBandMeters* meters, int band);

    void advanceAnimation() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    float meterBar = 1.0f;
    float meterMarker = 0.0f;
    int handleWidth = 10;

private:
    const CompressorBandMeters* meters = nullptr;
    int bandIndex = -1;
};
} // namespace brc
