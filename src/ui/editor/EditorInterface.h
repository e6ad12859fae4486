#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <string_view>

namespace brc
{
class HelpComponent;
class MacroDropTarget;
class MacroParamKnob;

namespace OpenGLUtil
{
class ContextManager;
}

/**
    The editor's services to every panel, dialog and control. The editor (PluginEditor)
    implements it; components find it as an ancestor with dynamic_cast, or take it at
    construction. getMainWindow and getEditor return the editor's own types in the editor
    (covariant returns).

    Message thread only. No operation reports errors: those that need the main window return
    null or an empty rectangle without one.
*/
class EditorInterface
{
public:
    /** The root of the interface (1520 x 1024 design pixels); parent of popups and call-outs. */
    virtual juce::Component* getMainWindow() = 0;

    /** The editor component itself. */
    virtual juce::AudioProcessorEditor* getEditor() = 0;

    /** Adds the dialog to the main window (hidden, whole area) and shows it on the dialog
        stack with a 100 ms fade. A dialog already on the stack moves to its top. */
    virtual void showDialog (juce::Component* dialog) = 0;

    /** Takes the dialog off the stack and fades it out; null is ignored. */
    virtual void hideDialog (juce::Component* dialog) = 0;

    /** Replaces the edit-sample dialog with one for this sample and shows it. */
    virtual void showEditSampleDialog (juce::String sampleId) = 0;

    /** Pops the newest dialog and fades it out; nothing when the stack is empty. */
    virtual void hideTopDialog() = 0;

    /** Fills the editor's one message dialog and shows it (icon 1 done, 2 failed, 3 invalid
        input); onClose runs after it closes, by OK or by dismissal. */
    virtual void showMessageDialog (int iconType, const juce::String& title, const juce::String& message,
                                    std::function<void()> onClose) = 0;

    virtual bool isOpenGLEnabled() = 0;

    /** The editor's one OpenGL context manager; null when there is none. */
    virtual OpenGLUtil::ContextManager* getOpenGLContextManager() = 0;

    /** The top bar's macro knobs (null without a main window). */
    virtual MacroParamKnob* getMacroKnobA() = 0;
    virtual MacroParamKnob* getMacroKnobB() = 0;

    /** The knob's dial area in the knob's own coordinates, rounded; empty without one. */
    virtual juce::Rectangle<int> getMacroKnobAPosition() = 0;
    virtual juce::Rectangle<int> getMacroKnobBPosition() = 0;

    /** The macro drop target whose highlight the main window's overlay paints. */
    virtual void setHighlightedDropTarget (MacroDropTarget* target) = 0;
    virtual void clearHighlightedDropTarget() = 0;

    /** The help bar: the override's while a dialog has set one, else the main window's. */
    virtual void showHelpText (std::string_view text, bool animate) = 0;
    virtual void hideHelpText (bool animate) = 0;
    virtual void hideHelpTextAfter (int milliseconds, bool animate) = 0;

    /** Sends help texts to a dialog's own help bar (null restores the main one); setting one
        hides the main bar's text at once. */
    virtual void setHelpComponentOverride (HelpComponent*) {}

    virtual ~EditorInterface() = default;
};

/**
    The interface with nothing behind it: for components shown outside an editor (tests, the
    gallery). Derived classes override what they need.
*/
class DetachedEditorInterface : public EditorInterface
{
public:
    juce::Component* getMainWindow() override { return nullptr; }
    juce::AudioProcessorEditor* getEditor() override { return nullptr; }
    void showDialog (juce::Component*) override {}
    void hideDialog (juce::Component*) override {}
    void showEditSampleDialog (juce::String) override {}
    void hideTopDialog() override {}
    void showMessageDialog (int, const juce::String&, const juce::String&, std::function<void()>) override {}
    bool isOpenGLEnabled() override { return false; }
    OpenGLUtil::ContextManager* getOpenGLContextManager() override { return nullptr; }
    MacroParamKnob* getMacroKnobA() override { return nullptr; }
    MacroParamKnob* getMacroKnobB() override { return nullptr; }
    juce::Rectangle<int> getMacroKnobAPosition() override { return {}; }
    juce::Rectangle<int> getMacroKnobBPosition() override { return {}; }
    void setHighlightedDropTarget (MacroDropTarget*) override {}
    void clearHighlightedDropTarget() override {}
    void showHelpText (std::string_view, bool) override {}
    void hideHelpText (bool) override {}
    void hideHelpTextAfter (int, bool) override {}
};
} // namespace brc
