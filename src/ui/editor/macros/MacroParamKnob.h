#pragma once

#include "core/Message.h"
#include "params/AudioParam.h"
#include "ui/editor/macros/DraggableMacroHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

namespace brc
{
class Engine;
class EditorInterface;

/** The macro's name field. It remembers the name it showed when it took the keyboard focus, so
    that Escape can put that name back. */
class MacroNameEditor : public juce::TextEditor
{
public:
    void focusGained (FocusChangeType cause) override;

    /** The name shown when typing began (the text at the last focus gain). */
    juce::String nameBeforeTyping;
};

/**
    A top-bar macro knob: the macro's drag handle, a ring dial on "macroA" or "macroB" and the
    macro's editable name. The dial is drawn in the pack's colours while the macro drives at
    least one parameter and in translucent grey while it drives none; the name is white or dimmed
    to match. Hovering any part of it posts "MacroKnobHovered" (leaving it "MacroKnobLeft") with
    the macro's letter, so that the controls mapped to the macro show their dots.

    A drag of the dial is one undo transaction ("MacroKnob Slider Drag") and one host gesture,
    writing with source 1; changes from elsewhere (host, preset, undo) move the dial without
    writing back. Presses and drags on the handle or the name never move the dial. An unknown
    parameter id gives a dial that moves but writes and posts nothing. Return ends typing in the
    name and keeps it; Escape ends it and puts back the name it had when typing began. Either
    way the keyboard focus goes, so keys play notes again. Message thread only.
*/
class MacroParamKnob : public juce::Slider,
                       private juce::Slider::Listener,
                       public MessageListener,
                       private juce::TextEditor::Listener,
                       public AudioParam::Listener
{
public:
    MacroParamKnob (Engine& engine, EditorInterface& editor, const juce::String& paramID);
    ~MacroParamKnob() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void audioParamChanged (const juce::String&, int, float value, int source) override;
    void messageReceived (const Message&) override;

    /** True while the macro drives at least one parameter (counted from the mapping list). */
    bool hasMappings() const noexcept { return mapped; }

    /** The colours the dial and the name take now. */
    juce::Colour getTrackColour() const;
    juce::Colour getValueColour() const;
    juce::Colour getNameColour() const;

    Engine& engine;
    EditorInterface& editor;
    AudioParam* param;
    juce::String paramID;
    juce::String letter; // "A" for "macroA", "B" for "macroB", else empty
    std::string_view helpText;
    MacroNameEditor nameEditor;
    DraggableMacroHandle handle;
    juce::Rectangle<float> dialArea;

    const juce::Colour idleValueColour;
    const juce::Colour idleTrackColour;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;

    void refreshMappings();
    void post (const juce::String& messageId);

    bool mapped = false;
    bool updatingFromParameter = false;
};
} // namespace brc
