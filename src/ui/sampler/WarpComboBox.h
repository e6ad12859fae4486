#pragma once

#include "params/AudioParam.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;

/**
    The captioned drop-down that switches a sampler's time-stretching: "Off", then one item per
    speed choice ("x 1/4" ... "x 4"). Choosing an item writes the warp switch and the speed
    choice; changes of either parameter from elsewhere (host, preset, macro) move the item.

    Message thread, except audioParamChanged (any thread; the item moves on the message thread).
*/
class WarpComboBox : public juce::Component,
                     public AudioParam::Listener,
                     private juce::ComboBox::Listener,
                     public FadingComp
{
public:
    WarpComboBox (Engine& engine, const juce::String& speedParamId, const juce::String& onParamId);
    ~WarpComboBox() override;

    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void onAlphaChanged() override;

    /** The item index the two parameters call for. */
    int indexForParameters (float speedProportion) const;

    juce::ComboBox combo;
    juce::String helpText, caption;
    bool showCaption = true;
    juce::Colour accent;
    juce::Rectangle<float> captionArea;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    void follow (int index);

    Engine& engine;
    AudioParam* speedParam = nullptr;
    AudioParam* onParam = nullptr;
    juce::Font font;
    bool updating = false;
};
} // namespace brc
