/*
 * Adapts the toolkit's appearance in three places: popup rows that a callback can paint, tabs made
 * of text alone, and the outline of a value label's editor. The three looks share no state.
 */
#include "ui/toolkit/looks/MenuStyles.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
PresetOptionsPopupMenuLNF::PresetOptionsPopupMenuLNF (PropertyStorage* settings) : BRCPopupLNF (settings) {}

void PresetOptionsPopupMenuLNF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                   bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                                   bool hasSubMenu, const juce::String& text,
                                                   const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                                   const juce::Colour* textColour)
{
    // A painter that is set replaces the whole row, separators and highlight included. It receives
    // neither shortcutKeyText nor textColour; those reach only the base class.
    if (itemPainter)
        itemPainter (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, icon);
    else
        BRCPopupLNF::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                        shortcutKeyText, icon, textColour);
}

//==============================================================================
int TabbedLookAndFeel::getTabButtonBestWidth (juce::TabBarButton&, int)
{
    return 140;
}

void TabbedLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver, bool)
{
    auto colour = button.getToggleState() ? Palette::accent : Palette::textDim;

    // Hovering darkens whichever colour was chosen, so the front tab reacts too.
    if (isMouseOver)
        colour = colour.darker (0.4f);

    g.setColour (colour);
    g.setFont (getFont (9));
    // The text hangs from the top of a fixed 40-pixel strip, so its position does not depend on
    // the button's height.
    g.drawText (button.getButtonText(), juce::Rectangle<int> (0, 0, button.getWidth(), 40),
                juce::Justification::centredTop, false);
}

// Nothing is painted here, so the text colour alone marks the front tab.
void TabbedLookAndFeel::drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int, int) {}

//==============================================================================
void ValueLabelEditorLAF::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Unlike LookAndFeel's version, this has no early return, so disabled editors and those in
    // alert windows are outlined as well.
    const bool focused = editor.isMouseOver (false) || (editor.hasKeyboardFocus (true) && ! editor.isReadOnly());
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    const auto b = editor.getLocalBounds().toFloat();
    // The inset is half the 1.2 stroke, which keeps the whole line inside the editor: at width 100
    // the path runs from 0.6 to 99.4.
    g.drawRoundedRectangle (b.getX() + 0.6f, b.getY() + 0.6f, (float) width - 1.2f, (float) height - 1.2f, 4.0f, 1.2f);
}
} // namespace brc
