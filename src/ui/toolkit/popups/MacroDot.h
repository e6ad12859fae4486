#pragma once

#include "ui/toolkit/popups/PopupComponentBetter.h"

#include <functional>
#include <memory>

namespace brc
{
class EditorInterface;
class Engine;
class MacroConfigPopup;

/**
    The small round badge that shows which macro drives a parameter ("A" or "B"), laid over the
    editor's main window at its control. It shows only while its parameter is mapped (or, during
    a macro knob hover, mapped to the hovered macro). A parameter id containing "macro" is the
    macro's own parameter: its letter is the id's last character. A click on it opens the
    mapping popup of its parameter over the editor's main window (given an editor), kept inside
    the window.

    Message thread only.
*/
class MacroDot : public PopupComponentBetter
{
public:
    MacroDot (Engine& engine, const juce::String& parameterId, juce::Component* owner,
              EditorInterface* editor = nullptr);
    ~MacroDot() override;

    /** Re-reads the letter from the macro mappings (or the id). */
    void refreshMacroLetter();

    /** Shown (faded in) when the parameter is mapped, else hidden at once. */
    void updateVisibility();

    /** Shown when the parameter is mapped to the macro of that letter, else hidden at once. */
    void updateForMacro (const juce::String& letter);

    /** Makes owner the component the dot shows in and asks for the delayed hide, so a dot
        that is not shown again within the delay leaves its old place. */
    void attachTo (juce::Component* owner);

    /** Opens the mapping popup of the parameter (replacing the last one) over the main window,
        its top-left at the dot's (+4, -1) kept inside the window. Needs the dot on screen and
        an editor with a main window; otherwise nothing. True when a popup opened. */
    bool showConfigPopup();

    /** The popup last opened from this dot (null before). */
    MacroConfigPopup* getConfigPopup() const noexcept { return configPopup.get(); }

    /** Handed to every new popup: it runs when the popup closes. */
    std::function<void()> onConfigPopupClosed;

    void mouseDown (const juce::MouseEvent&) override;

    /** The pointer on the dot keeps it (a pending hide is dropped); leaving it starts the
        delayed, fading hide. */
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    const juce::String& getLetter() const noexcept { return letter; }
    bool showsMacro() const noexcept { return mapped; }

    void paint (juce::Graphics&) override;

private:
    Engine& engine;
    EditorInterface* editor;
    std::unique_ptr<MacroConfigPopup> configPopup;
    juce::String parameterId;
    juce::String letter;
    bool mapped = false;
};
} // namespace brc
