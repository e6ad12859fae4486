#pragma once

#include "ui/toolkit/controls/TimerWhileShowing.h"

#include "ui/editor/sound/CrossfaderSlider.h"
#include "ui/toolkit/controls/ParamSliders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace brc
{
class AudioModule;
class EditorInterface;
class Engine;

/**
    The two engines' level meters over the crossfader: engine A's left and right bars grow up
    from the centre in teal, engine B's down in orange, on the fixed meter scale (-60 to +3 dB,
    0 dB at 7/8 of a column). Read from the crossfader module at 40 Hz; a missing module or a
    silent engine shows no bars. Message thread only.
*/
class CrossfaderVuMeters : public juce::Component,
                           private juce::Timer
{
public:
    explicit CrossfaderVuMeters (Engine& engine);
    ~CrossfaderVuMeters() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    /** A meter value (linear) as a position on the meter scale, 0 to 1. */
    float levelFor (float meterValue) const;

    Engine& engine;
    AudioModule* module;
    juce::NormalisableRange<float> meterRange;
    std::array<float, 4> levels {}; // A left, A right, B left, B right
    TimerWhileShowing meterTicks { *this, *this, TimerWhileShowing::sharedPulse };
    juce::Rectangle<float> meterArea, columnUpperLeft, columnUpperRight, columnLowerLeft, columnLowerRight;
};

/**
    The crossfader module's strip, engine A at the top and B at the bottom: A's gain knob and
    balance slider, the crossfader with both engines' meters, B's balance slider and gain knob.
    The captions "A" and "B" show the value of the control under the mouse (or being dragged)
    and return when the mouse leaves. The bars beside the crossfader run from its centre to its
    thumb. Two panels on the same module follow each other. Message thread only.
*/
class CrossfaderPanel : public juce::Component,
                        private juce::Slider::Listener
{
public:
    CrossfaderPanel (Engine& engine, EditorInterface& editor, const juce::String& moduleID);
    ~CrossfaderPanel() override;

    void resetCaptions();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** The two crossfade bars (right and left of the crossfader) for its value; empty at 0.5. */
    std::array<juce::Rectangle<int>, 2> getCrossfadeBars() const;

    Engine& engine;
    EditorInterface& editor;
    juce::Font captionFont;
    juce::String captionA { "A" }, captionB { "B" };
    CrossfaderVuMeters vuMeters;
    CrossfaderSlider crossfader;
    std::unique_ptr<ParamKnob> gainKnobA, gainKnobB;
    std::unique_ptr<ParamSlider> balanceSliderA, balanceSliderB;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}
    void captionFromHover (const juce::MouseEvent&);
    std::array<juce::Slider*, 4> controls() const;
};
} // namespace brc
