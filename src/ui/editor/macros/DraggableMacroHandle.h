#pragma once

#include "core/Message.h"
#include "ui/toolkit/controls/RoundedButton.h"

namespace brc
{
class Engine;

/**
    The round letter dot a macro drag carries under the mouse: a filled circle in the pack
    colour with the macro's letter. Message thread only.
*/
class DraggableMacroDot : public juce::Component
{
public:
    DraggableMacroDot (Engine& engine, const juce::String& macroParamId);

    void paint (juce::Graphics&) override;

    Engine& engine;
    juce::String letter; // "A" for "macroA", "B" for "macroB", else empty
};

/**
    The drag handle under a macro knob. Pressing it starts an in-editor drag (description: the
    macro's parameter id) inside the nearest juce::DragAndDropContainer, carrying the letter
    dot, and posts "MacroDragStart" through the macro manager; release or leaving the handle
    hides the dot and posts "MacroDragEnd". Without a container, or while a drag runs, a press
    is an ordinary button press. A disabled handle starts nothing. Message thread only.
*/
class DraggableMacroHandle : public RoundedButton,
                             public MessageListener
{
public:
    DraggableMacroHandle (Engine& engine, const juce::String& macroParamId);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void messageReceived (const Message&) override {}

    DraggableMacroDot dot;
    juce::String macroParamId;
    juce::DragAndDropContainer* dragContainer = nullptr;

private:
    void endDrag();
};
} // namespace brc
