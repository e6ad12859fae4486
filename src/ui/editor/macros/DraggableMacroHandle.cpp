/*
 * Runs the drag that carries a macro's parameter id from its handle to a drop target. The dot is a
 * hidden child of the handle: mouseDown shows it, has JUCE take the drag image from it and
 * announces the start through the macro manager. Release and exit both end in endDrag, which hides
 * the dot and announces the end.
 */
#include "ui/editor/macros/DraggableMacroHandle.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "params/MacroManager.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
DraggableMacroDot::DraggableMacroDot (Engine& e, const juce::String& macroParamId) : engine (e)
{
    letter = macroParamId == "macroA" ? "A" : macroParamId == "macroB" ? "B" : "";
    setAlwaysOnTop (true);
    // While shown on top of the handle, the dot lets clicks through to it.
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void DraggableMacroDot::paint (juce::Graphics& g)
{
    g.setColour (MacroDropTarget::packColourOrAccent (engine));
    g.fillEllipse (getLocalBounds().toFloat());
    g.setColour (Palette::background);
    g.setFont (getFont (6, false));
    g.drawFittedText (letter, getLocalBounds(), juce::Justification::centred, 1);
}

//==============================================================================
DraggableMacroHandle::DraggableMacroHandle (Engine& e, const juce::String& id)
    : RoundedButton (e, {}), dot (e, id), macroParamId (id)
{
    setButtonText ({});
    addChildComponent (dot);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void DraggableMacroHandle::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    RoundedButton::mouseDown (e);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);

    dragContainer = juce::DragAndDropContainer::findParentDragContainerFor (this);

    if (dragContainer == nullptr || dragContainer->isDragAndDropActive())
        return;

    const int w = getWidth(), h = getHeight();
    const int side = juce::jmin (w, h);
    // The largest centred square: a 60 x 40 handle gives side 40 at x = (60 - 40) / 2 = 10, y = 0.
    const juce::Rectangle<int> centred ((w - side) / 2, (h - side) / 2, side, side);

    // The dot's offset to the mouse carries into the drag image: the letter floats up and to
    // the left of the pointer.
    dot.setVisible (true);
    dot.setBounds (centred.translated (-24, -24));
    // With an empty image passed, JUCE snapshots the dot during this call, so the dot must already
    // be visible and shifted, and can go back to the centre afterwards.
    dragContainer->startDragging (juce::var (macroParamId), &dot, juce::ScaledImage(), false);
    engine.getMacroManager().sendMessage (makeMessage (messageIds::MacroDragStart), MessageBroadcaster::sendPosted);
    dot.setBounds (centred);
}

void DraggableMacroHandle::endDrag()
{
    // Runs on each release or exit, whether or not the press started a drag.
    dot.setVisible (false);
    engine.getMacroManager().sendMacroDragEnd();
}

void DraggableMacroHandle::mouseUp (const juce::MouseEvent& e)
{
    RoundedButton::mouseUp (e);
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    endDrag();
}

void DraggableMacroHandle::mouseExit (const juce::MouseEvent& e)
{
    RoundedButton::mouseExit (e);
    endDrag();
}
} // namespace brc
