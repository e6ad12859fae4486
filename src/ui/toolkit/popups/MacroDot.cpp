#include "ui/toolkit/popups/MacroDot.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "params/MacroManager.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
MacroDot::MacroDot (Engine& engineToUse, const juce::String& id, juce::Component* ownerToUse)
    : PopupComponentBetter (ownerToUse), engine (engineToUse), parameterId (id)
{
    setInterceptsMouseClicks (false, false);
    setSize (32, 32);
}

void MacroDot::refreshMacroLetter()
{
    mapped = false;
    letter = {};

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
        hide (true, true);
}

void MacroDot::updateForMacro (const juce::String& macroLetter)
{
    refreshMacroLetter();

    if (mapped && letter == macroLetter)
        show (true);
    else
        hide (true, true);
}

void MacroDot::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat().withSizeKeepingCentre (16.0f, 16.0f);
    g.setColour (Palette::accent);
    g.fillEllipse (b);
    g.setColour (Palette::background);
    g.setFont (getFont (29));
    g.drawText (letter, b, juce::Justification::centred, false);
}
} // namespace brc
