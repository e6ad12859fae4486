/*
 * Draws a small round badge with the letter of the macro that drives a parameter, and opens the
 * mapping popup when pressed. refreshMacroLetter derives letter and mapped from the engine's
 * mapping list; the two update methods call it first and then show or hide the dot by the result.
 * The letter is a cached copy, so a mapping change appears only after another refresh.
 */
#include "ui/toolkit/popups/MacroDot.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "params/MacroManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/macros/MacroConfigPopup.h"
#include "ui/editor/macros/MacroDropTarget.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
MacroDot::MacroDot (Engine& engineToUse, const juce::String& id, juce::Component* ownerToUse, EditorInterface* editorToUse)
    : PopupComponentBetter (ownerToUse), engine (engineToUse), editor (editorToUse), parameterId (id)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setAlwaysOnTop (true);
    setSize (32, 32);
    refreshMacroLetter();
}

MacroDot::~MacroDot()
{
    // Destroys the popup first, while the dot's other members still exist.
    configPopup = nullptr;
}

void MacroDot::attachTo (juce::Component* newOwner)
{
    setOwner (newOwner);
    hide (true, true);
}

void MacroDot::mouseDown (const juce::MouseEvent&)
{
    showConfigPopup();
}

void MacroDot::mouseEnter (const juce::MouseEvent&)
{
    show (true);
}

void MacroDot::mouseExit (const juce::MouseEvent&)
{
    hide (true, true);
}

bool MacroDot::showConfigPopup()
{
    auto* window = editor != nullptr ? editor->getMainWindow() : nullptr;

    // Without a main window, or while the dot has no parent, nothing opens and an earlier popup is
    // left as it was.
    if (window == nullptr || getParentComponent() == nullptr)
        return false;

    juce::String macroId;

    // The first mapping that targets this parameter decides. With none, macroId stays empty and
    // the popup opens all the same.
    for (auto* mapping : engine.getMacroManager().getMappingList().getObjects())
        if (mapping != nullptr && mapping->targetParameterId.get() == parameterId)
        {
            macroId = mapping->sourceMacroId.get();
            break;
        }

    // Cleared separately so that the old popup is gone before the new one is constructed; the
    // assignment alone would let both exist for a moment.
    configPopup = nullptr;
    configPopup = std::make_unique<MacroConfigPopup> (engine, *editor, parameterId, macroId, onConfigPopupClosed, window);

    const auto r = window->getLocalArea (this, getLocalBounds());
    const int w = configPopup->getWidth(), h = configPopup->getHeight();
    // Opens 4 pixels right of the dot's left edge, moved back to fit: in a window 800 wide, a
    // popup 200 wide for a dot at 700 lands at 600, not 704. The inner jmax keeps the upper limit
    // from going below zero when the popup is larger than the window.
    const int x = juce::jlimit (0, juce::jmax (0, window->getWidth() - w), r.getX() + 4);
    const int y = juce::jlimit (0, juce::jmax (0, window->getHeight() - h), r.getY() - 1);
    configPopup->setBounds (x, y, w, h);
    configPopup->open();
    return true;
}

void MacroDot::refreshMacroLetter()
{
    mapped = false;
    letter = {};

    // A macro's own parameter needs no mapping: its letter is the last character of the id, so
    // macroA shows A.
    if (parameterId.contains ("macro"))
    {
        letter = parameterId.getLastCharacters (1);
        mapped = true;
    }
    else
    {
        for (auto* mapping : engine.getMacroManager().getMappingList().getObjects())
            if (mapping != nullptr && mapping->targetParameterId.get() == parameterId)
            {
                const juce::String macro = mapping->sourceMacroId.get();

                // Any other source leaves the dot unmapped, and the search still ends at this
                // first match.
                if (macro == "macroA" || macro == "macroB")
                {
                    letter = macro == "macroA" ? "A" : "B";
                    mapped = true;
                }

                break;
            }
    }

    repaint();
}

void MacroDot::updateVisibility()
{
    refreshMacroLetter();

    if (mapped)
        show (true);
    else
        hide (false, false);
}

// Shows the dot only if its parameter belongs to the given macro, so calling this on a group of
// dots picks out one macro's targets.
void MacroDot::updateForMacro (const juce::String& macroLetter)
{
    refreshMacroLetter();

    if (mapped && letter == macroLetter)
        show (true);
    else
        hide (false, false);
}

void MacroDot::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    juce::Path circle;
    // A 20-pixel circle centred in the 32-pixel component leaves 6 pixels around it, where the
    // shadow can show.
    circle.addEllipse (b.getX() + (b.getWidth() - 20.0f) * 0.5f, b.getY() + (b.getHeight() - 20.0f) * 0.5f, 20.0f, 20.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 10, { 0, 4 }).drawForPath (g, circle);
    g.setColour (MacroDropTarget::packColourOrAccent (engine));
    g.fillPath (circle);
    g.setColour (Palette::panel);
    g.setFont (getFont (14, false));
    g.drawFittedText (letter, getLocalBounds(), juce::Justification::centred, 1);
}
} // namespace brc
