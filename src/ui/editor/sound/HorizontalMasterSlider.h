#pragma once

#include "ui/toolkit/controls/TimerWhileShowing.h"

#include "params/AudioParam.h"
#include "ui/toolkit/controls/ParamSliders.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
class AudioModule;
class AudioParam;
class EditorInterface;
class Engine;

/**
    The handle of the top bar's master slider: a 28 x 47 rounded body with three grip lines that
    light up with the hover, over a soft shadow. The shadow is blurred once per resize into a
    single-channel image (nothing is stored when it would be 2 pixels or less across) and every
    paint draws that image. Message thread only.
*/
class HorizontalMasterSliderHandle : public ControlHandle
{
public:
    explicit HorizontalMasterSliderHandle (Engine& engine);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** The rounded outline (corner 2) around the body. */
    juce::Path getShadowPath() const;

    /** The 28 x 47 body centred in the bounds. */
    juce::Rectangle<int> getBody() const;

    /** Blurs the outline into the cached shadow image: grown by shadowSpread on every side
        (proportions kept), or, when shadowInverted, the outside of the outline (an inner shadow,
        drawn clipped to the outline). */
    void renderShadow (const juce::Path& outline);

    /** Draws the cached shadow at the area's top-left plus the image's offset. */
    void drawShadowImage (juce::Graphics&, juce::Rectangle<float> area) const;

    /** One juce::DropShadow style pass over a line of n bytes with the given stride. */
    static void blurLine (juce::uint8* data, int n, int stride) noexcept;

    juce::Colour bodyColour { 0xb2f1f1f1 }, gripColour { 0xbf3f3f41 };
    juce::Colour shadowColour { 0x40000000 };
    juce::Point<int> shadowOffset { 0, 4 };
    int shadowRadius = 10;
    int shadowSpread = 0;
    bool shadowInverted = false;
    bool shadowNonZeroWinding = false; // the inverted shape's fill rule: even-odd leaves the outline a hole
    juce::Path shadowOutline;          // the outline last rendered, moved to the origin

    juce::Image cachedShadow;
    juce::Point<int> shadowPosition;
};

/**
    The top bar's master level: a horizontal slider on the output module's level (-60 to +3 dB)
    drawn as two thin meters of the output's left and right RMS (red beyond 0 dB) under a large
    handle. JUCE's attachment binds it to the parameter both ways (gestures, double-click to the
    default); changes the host is not told of (a preset's values, the host's own automation,
    the editor's resend) reach it as a parameter listener, since the attachment only hears what
    the host hears. Without the parameter or the output module it shows and moves but binds and
    meters nothing. Message thread only; the meters are read from atomics at 50 Hz.
*/
class HorizontalMasterSlider : public juce::Slider,
                               private juce::Timer,
                               public AudioParam::Listener
{
public:
    HorizontalMasterSlider (Engine& engine, EditorInterface& editor);
    ~HorizontalMasterSlider() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    void audioParamChanged (const juce::String&, int, float value, int source) override;

    /** Places the handle on the value. */
    void updateHandle();

    /** Reads the meters (dB, at least -100) and repaints. */
    void timerCallback() override;

    /** A meter value (linear RMS) in dB: 20 log10, at least -100, -100 for 0 or below. */
    static float meterToDb (float value) noexcept;

    Engine& engine;
    EditorInterface& editor;
    AudioParam* levelParam;
    AudioModule* outModule;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::NormalisableRange<double> levelRange { -60.0, 3.0 };
    HorizontalMasterSliderHandle handle;
    float rmsLeftDb = 0.0f, rmsRightDb = 0.0f;
    TimerWhileShowing meterTicks { *this, *this, 20 };
    juce::Rectangle<float> trackArea, meterBarTop, meterBarBottom;
};
} // namespace brc
