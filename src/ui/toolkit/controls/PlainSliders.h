#pragma once

#include "core/CompressorBandMeters.h"
#include "ui/toolkit/controls/ParamSliders.h"

namespace brc
{
/** The linear slider without a parameter: ParamSlider's bar, fill and handle over a plain
    value its owner binds (the modulation table binds a connection's amount). */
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

/** A vertical-drag number field with an editable value label, no parameter. */
class NumberSlider : public juce::Slider,
                     private juce::Slider::Listener,
                     public FadingComp
{
public:
    NumberSlider (Engine& engine, juce::uint32 colour, int style);
    ~NumberSlider() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;
    void onAlphaChanged() override;

    Engine& engine;
    bool showText = true;
    ValueLabel valueLabel;
    juce::Colour colour;
    int style;
    juce::Font font;
    bool compactFonts = false;

private:
    void sliderValueChanged (juce::Slider*) override;
};

/** A plain slider on a parameter, marking its own writes with source 14 (the EQ display's
    band sliders). Parameter changes reach it on the message thread only. */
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
