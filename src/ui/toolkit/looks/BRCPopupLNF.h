#pragma once

#include "ui/toolkit/looks/Drawable.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class PropertyStorage;

/**
    The look of menus, combo-box lists, tooltips and JUCE's alert windows: dark rounded bodies
    with a faint outline, wide rows with room for a tinted icon, ticked items in the highlighted
    text colour, a chevron for sub-menus, and sizes that follow the scale field.

    Used directly on menus, as the base of other menu looks and as the member to which the
    combo-box looks forward their list drawing. The settings store (may be null) gives the
    interface zoom for combo lists sized to their items and for tooltips. Must outlive every menu
    shown with it. Message thread only.
*/
class BRCPopupLNF : public juce::LookAndFeel_V4
{
public:
    explicit BRCPopupLNF (PropertyStorage* storage);
    ~BRCPopupLNF() override;

    /** Sets juce::PopupMenu::highlightedTextColourId, the colour of ticked items. */
    void setHighlightedTextColour (juce::Colour colour);

    //==============================================================================
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void preparePopupMenuWindow (juce::Component& window) override;
    int getPopupMenuBorderSize() override;

    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;

    //==============================================================================
    /** The interface zoom ("zoomFactor"), 1 without a store or value. Message thread. */
    float getZoomFactor() const;

    PropertyStorage* getPropertyStorage() const noexcept { return storage; }

    juce::Colour backgroundColour;
    bool iconOnLeft = true;
    bool sizeComboPopupToItems = false;
    int widthPadding = 60;
    float iconSize = 18.0f;
    int itemHeight = 48;
    juce::Font itemFont;
    float scale = 1.0f;
    juce::Font tooltipFont;
    std::unique_ptr<brc::Drawable> submenuArrow;

private:
    juce::TextLayout layoutTooltip (const juce::String& text) const;

    PropertyStorage* storage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BRCPopupLNF)
};
} // namespace brc
