#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class Component;
}

namespace brc
{
/**
    Least form of the editor's services to its panels, until the editor exists: the help bar.
    The editor's top component implements it; toolkit controls find it as an ancestor with
    dynamic_cast and do nothing when there is none (a control shown outside an editor, a test,
    the gallery).

    Message thread only.
*/
class EditorInterface
{
public:
    virtual ~EditorInterface() = default;

    /** Shows the text in the help bar (fading it in when fade is set). */
    virtual void showHelpText (const juce::String& text, bool fade) = 0;

    /** Hides the help bar's text. */
    virtual void hideHelpText (bool fade) = 0;

    /** The main window over which the controls' macro dots and menus are laid (may be null). */
    virtual juce::Component* getMainWindow() { return nullptr; }
};
} // namespace brc
