// Least form of the top bar's macro knob, until the macro knob itself exists: a knob with the
// macro's drag handle and its name beside it.

#pragma once

#include "ui/editor/macros/DraggableMacroHandle.h"
#include "ui/toolkit/controls/ParamSliders.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;
class EditorInterface;

/**
    The top bar's macro knob: the macro's drag handle, a knob on "macroA" or "macroB" and the
    macro's name beside it.
    dialArea is where the dial sits, in the knob's own coordinates. Message thread.
*/
class MacroParamKnob : public juce::Component
{
public:
    MacroParamKnob (Engine& engine, EditorInterface& editor, const juce::String& paramId);

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

    DraggableMacroHandle handle;
    juce::Label nameLabel;
    ParamKnob knob;
    juce::Rectangle<float> dialArea;
};
} // namespace brc
