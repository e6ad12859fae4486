#pragma once

#include "ui/toolkit/controls/ParamSliders.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;
class EditorInterface;

/**
    The "Key Ramp" box of the "Modulation" tab: the performance modulator's rise time, amount
    and velocity scaling as three number fields sharing the width. Message thread only.
*/
class ModRampControls : public juce::Component
{
public:
    ModRampControls (Engine& engine, EditorInterface& editor, const juce::String& moduleId, const juce::Colour& accent);
    ~ModRampControls() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    Engine& engine;
    const juce::Colour accent;
    ParamNumberSlider rampTime, rampAmount, velocityAmount;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModRampControls)
};
} // namespace brc
