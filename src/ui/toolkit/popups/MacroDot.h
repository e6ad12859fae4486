#pragma once

#include "ui/toolkit/popups/PopupComponentBetter.h"

namespace brc
{
class Engine;

/**
    The small round badge that shows which macro drives a parameter ("A" or "B"), laid over the
    editor's main window at its control. It shows only while its parameter is mapped (or, during
    a macro knob hover, mapped to the hovered macro). A parameter id containing "macro" is the
    macro's own parameter: its letter is the id's last character.

    Message thread only.
*/
class MacroDot : public PopupComponentBetter
{
public:
    MacroDot (Engine& engine, const juce::String& parameterId, juce::Component* owner);

    /** Re-reads the letter from the macro mappings (or the id). */
    void refreshMacroLetter();

    /** Shown when the parameter is mapped, else hidden (with the delayed fade). */
    void updateVisibility();

    /** Shown when the parameter is mapped to the macro of that letter. */
    void updateForMacro (const juce::String& letter);

    const juce::String& getLetter() const noexcept { return letter; }
    bool showsMacro() const noexcept { return mapped; }

    void paint (juce::Graphics&) override;

private:
    Engine& engine;
    juce::String parameterId;
    juce::String letter;
    bool mapped = false;
};
} // namespace brc
