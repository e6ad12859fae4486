#pragma once

#include "ui/toolkit/looks/BRCPopupLNF.h"

#include <functional>

namespace brc
{
/**
    The preset button's options-menu look: the popup look with the item drawing replaced by the
    preset button's own (set as itemPainter by that button); without a painter the items are
    drawn as the popup look draws them. Message thread only.
*/
class PresetOptionsPopupMenuLNF : public BRCPopupLNF
{
public:
    explicit PresetOptionsPopupMenuLNF (PropertyStorage* settings = nullptr);

    using ItemPainter = std::function<void (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::Drawable* icon)>;
    ItemPainter itemPainter;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
};

/**
    The settings tabs: 140-pixel tabs with their text only, accent on the front tab and textDim
    otherwise, darker under the mouse; nothing behind the front tab. Message thread only.
*/
class TabbedLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TabbedLookAndFeel() = default;

    int getTabButtonBestWidth (juce::TabBarButton&, int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;
};

/**
    The outline of a value label's text editor: rounded, 1.2 pixels, in the focused colour under
    the mouse or with focus. Unlike the base look it also draws for disabled editors and inside
    alert windows. Every parameter value label sets one on itself. Message thread only.
*/
class ValueLabelEditorLAF : public juce::LookAndFeel_V4
{
public:
    ValueLabelEditorLAF() = default;

    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
};
} // namespace brc
