#pragma once

#include "core/Message.h"
#include "params/AudioParam.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

namespace brc
{
class MacroDot;
class ParamPopMenu;

/**
    The crossfader panel's vertical crossfade (engine A up, B down) on one parameter, with the
    macro support of the parameter controls: a macro dot, macro drops and the right-click
    parameter menu. It draws only its handle (a 56 x 20 grip) and the drop highlight; the panel
    draws the track behind it. Drags are one undo transaction ("Param Slider Drag") and one host
    gesture writing with source 1; every change but its own write (another control's with
    source 1 included) moves it without writing back.
    Double-click or Alt-click returns to the default. An unknown parameter id gives a slider that
    moves but writes nothing. Message thread only.
*/
class CrossfaderSlider : public juce::Slider,
                         public FadingComp,
                         private juce::Slider::Listener,
                         public AudioParam::Listener,
                         public MacroDropTarget,
                         public MessageListener
{
public:
    CrossfaderSlider (Engine& engine, EditorInterface& editor, const juce::String& paramID);
    ~CrossfaderSlider() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;

    void audioParamChanged (const juce::String& id, int, float value, int source) override;
    void messageReceived (const Message&) override;

    /** Places the handle on the value. */
    void updateHandle();

    /** Rebuilds and opens the parameter menu over the main window. */
    void showParamPopMenu();

    /** The nearest ancestor of c in which a 32 x 32 dot centred on c's top-right corner fits
        wholly; null when none does. */
    static juce::Component* findMacroDotHost (juce::Component& c);

    class SliderHandle : public juce::Component
    {
    public:
        SliderHandle();
        void paint (juce::Graphics&) override;
        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }
    };

    struct CustomLAF : juce::LookAndFeel_V4
    {
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    };

    std::string_view helpText { "Blend Engine A (up) and B (down)" };
    AudioParam* param;
    std::unique_ptr<ParamPopMenu> paramMenu;
    std::unique_ptr<MacroDot> ownDot;
    SliderHandle handle;
    CustomLAF lookAndFeel;
    juce::Rectangle<float> trackArea;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    /** The dot's top-left on the slider's top-right corner, in its owner. */
    void placeDot();

    /** True while the slider writes its own value to the parameter. */
    bool writingOwnValue = false;
};
} // namespace brc
