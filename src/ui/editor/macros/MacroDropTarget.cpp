/*
 * Turns a macro dropped on a control into a mapping and keeps the control framed for as long as
 * that takes. The highlight changes through setHighlighted, which repaints the control or hands it
 * to the editor's overlay. A drop asks the macro manager for the mapping and then opens the popup
 * at the dot; from there the popup's closing callback is responsible for ending the highlight.
 */
#include "ui/editor/macros/MacroDropTarget.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "params/MacroManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/macros/MacroConfigPopup.h"
#include "ui/toolkit/looks/PackColours.h"
#include "ui/toolkit/popups/MacroDot.h"

namespace brc
{
MacroDropTarget::MacroDropTarget (Engine& e, EditorInterface& ed, const juce::String& id)
    : engine (e), editor (ed), paramID (id)
{
}

MacroDropTarget::~MacroDropTarget()
{
    // The editor was given this pointer and must let go of it. It is told directly because
    // setHighlighted would not work here: during this destructor the dynamic cast no longer finds
    // a juce::Component.
    if (highlighted && highlightOnEditorOverlay)
        editor.clearHighlightedDropTarget();
}

juce::Colour MacroDropTarget::packColourOrAccent (const Engine& engine)
{
    return PackColours::main (engine);
}

juce::Colour MacroDropTarget::packSecondaryColourOrAccent (const Engine& engine)
{
    return PackColours::secondary (engine);
}

juce::Rectangle<int> MacroDropTarget::getDropHighlightArea (juce::Component*)
{
    return {};
}

void MacroDropTarget::setHighlighted (bool shouldBeHighlighted)
{
    highlighted = shouldBeHighlighted;
    auto* comp = dynamic_cast<juce::Component*> (this);

    if (comp == nullptr)
        return;

    if (! highlightOnEditorOverlay)
        comp->repaint();
    else if (highlighted)
        editor.setHighlightedDropTarget (this);
    else
        editor.clearHighlightedDropTarget();
}

void MacroDropTarget::endHighlight()
{
    setHighlighted (false);
}

void MacroDropTarget::itemDragEnter (const SourceDetails&)
{
    setHighlighted (true);
}

void MacroDropTarget::itemDragExit (const SourceDetails&)
{
    endHighlight();
}

void MacroDropTarget::itemDropped (const SourceDetails& details)
{
    const auto text = details.description.toString();

    // isInterestedInDragSource accepts every drag, so the filtering happens here: "macroA" passes,
    // while a description without "macro" maps nothing.
    if (! text.contains ("macro"))
    {
        // juce sends no drag exit for a drop: the highlight ends here too.
        endHighlight();
        return;
    }

    // One undo step: the new mapping, and the other macro's mapping it replaces.
    auto& undo = engine.getUndoManager();
    undo.beginNewTransaction ("Map to " + text);
    auto* mapping = engine.getMacroManager().addMapping (paramID, text, &undo);

    // With a popup open the highlight stays on until its callback ends it. Without a mapping or a
    // popup no callback will come, so the highlight ends below.
    if (mapping != nullptr && openPopupAtDot())
        return;

    endHighlight();
}

bool MacroDropTarget::openPopupAtDot()
{
    if (macroDot == nullptr || macroDot->getOwner() == nullptr)
        return false;

    auto* dot = macroDot;
    dot->show (false);
    // Installed before the popup opens, so its closing cannot be missed. An expired token means
    // the target is gone and must not be touched.
    dot->onConfigPopupClosed = [this, token = std::weak_ptr<bool> (alive)]
    {
        if (! token.expired())
            endHighlight();
    };
    const bool opened = dot->showConfigPopup();
    dot->hide (false, false);
    return opened;
}

MacroConfigPopup* MacroDropTarget::getMappingPopup() const noexcept
{
    return macroDot != nullptr ? macroDot->getConfigPopup() : nullptr;
}

void MacroDropTarget::paintDropHighlight (juce::Graphics& g, juce::Rectangle<int> area, int a) const
{
    // An empty area (the default of targets that do not name one) frames nothing.
    if (! highlighted || area.isEmpty())
        return;

    // Two bars per corner, measured inwards from the edges: for a 100 x 50 area at the origin with
    // a = 10, the top right corner gets x 90 to 100 along the top and x 98 to 100 down the side.
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour (packColourOrAccent (engine));
    g.fillRect (x, y, a, 2);
    g.fillRect (x, y, 2, a);
    g.fillRect (x + w - a, y, a, 2);
    g.fillRect (x + w - 2, y, 2, a);
    g.fillRect (x, y + h - 2, a, 2);
    g.fillRect (x, y + h - a, 2, a);
    g.fillRect (x + w - a, y + h - 2, a, 2);
    g.fillRect (x + w - 2, y + h - a, 2, a);
}
} // namespace brc
