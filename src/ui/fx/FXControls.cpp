/*
 * Gives an effect panel its slot colour for combo boxes and divides its area for layoutControls.
 */
#include "ui/fx/FXControls.h"

#include "core/Engine.h"

namespace brc
{
FXControls::FXControls (Engine& e, EditorInterface& ed, ModuleInfo module, juce::Colour c) :
    engine (e), editor (ed), moduleInfo (std::move (module)), colour (c), comboLookAndFeel (&e.getPropertyStorage())
{
    comboLookAndFeel.setColour (juce::ComboBox::focusedOutlineColourId, colour);
    comboLookAndFeel.setColour (juce::PopupMenu::highlightedTextColourId, colour);
    comboLookAndFeel.popupLook.setHighlightedTextColour (colour);
}

FXControls::~FXControls()
{
    onAmountEnabledChanged = nullptr;
}

void FXControls::resized()
{
    const auto b = getLocalBounds().toFloat();
    const auto o = (float) backgroundOffset;
    // With an offset of -40 and a height of 200, the strip is 40 high and the grid gets the 160
    // below it; at 0 the strip is empty.
    topStrip = { b.getX(), b.getY(), b.getWidth(), juce::jmax (0.0f, -o) };
    gridArea = { b.getX(), b.getY() - o, b.getWidth(), juce::jmax (0.0f, b.getHeight() + o) };
    layoutControls();
}
} // namespace brc
