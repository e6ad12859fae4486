#pragma once

#include "params/AudioParam.h"
#include "ui/editor/macros/MacroDropTarget.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
/**
    A plain juce::Slider bound to one parameter that takes macro drops (10 px brackets over its
    bounds); the master volume control is built around one. User moves are undoable writes with
    source 1, one transaction and one host gesture per drag; its own writes are not echoed
    back, every other change (another control's too) moves it without notification and runs onValueChange (and,
    after a re-binding from the preset state, onDragEnd). It never goes below lowerLimit. An
    unknown parameter id gives a slider that moves but writes nothing. Message thread only.
*/
class MacroDropTargetSlider : public juce::Slider,
                              private juce::Slider::Listener,
                              public MacroDropTarget,
                              public AudioParam::Listener
{
public:
    MacroDropTargetSlider (Engine& engine, EditorInterface& editor, const juce::String& paramID, MacroDot* macroDot,
                           juce::Slider::SliderStyle style, juce::Slider::TextEntryBoxPosition textBox);
    ~MacroDropTargetSlider() override;

    double snapValue (double attemptedValue, juce::Slider::DragMode) override;
    void paint (juce::Graphics&) override;
    void audioParamChanged (const juce::String&, int, float value, int source) override;

    AudioParam* param;
    /** The parameter's lower limit (its macro minimum) when it has one, else -100. */
    float lowerLimit = -100.0f;

private:
    bool writing = false;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
};
} // namespace brc
