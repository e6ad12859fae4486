// Least forms of the macro parts that the editor shell hosts, until the macro page and its
// controls exist: the top bar's macro knob and the drop-target mixin.

#pragma once

#include "ui/toolkit/controls/ParamSliders.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;
class EditorInterface;

/**
    A control that accepts a macro: it names the area its highlight covers, in the coordinates
    of the given component. Message thread.
*/
class MacroDropTarget
{
public:
    virtual ~MacroDropTarget() = default;

    /** The component the highlight frames. */
    virtual juce::Component& getDropTargetComponent() = 0;

    /** The highlight area relative to other (the target's bounds there by default). */
    virtual juce::Rectangle<int> getHighlightArea (juce::Component& other);
};

/**
    The top bar's macro knob: a knob on "macroA" or "macroB" with the macro's name beside it.
    dialArea is where the dial sits, in the knob's own coordinates. Message thread.
*/
class MacroParamKnob : public juce::Component
{
public:
    MacroParamKnob (Engine& engine, EditorInterface& editor, const juce::String& paramId);

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

    juce::Label nameLabel;
    ParamKnob knob;
    juce::Rectangle<float> dialArea;
};
} // namespace brc
