#pragma once

#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"
#include "ui/toolkit/looks/LookAndFeel.h"

namespace brc
{
/**
    The looks of the editor's drop-down selectors. Each owns a popup look (BRCPopupLNF) to which
    it forwards the drawing of its list, so every list looks like the toolkit's menus. The first
    three are fade mixins: the owning brc::ComboBox copies its fade amount into them, and their
    "faded" colours are blended towards Palette::control by it.

    A look is a member of the panel or dialog that owns the combo box and must outlive the box's
    use of it. Message thread only.
*/

/** A thin rounded outline, the text, and a caret 12 pixels inside the right edge. */
class MinimalComboBoxLAF : public LookAndFeel,
                           public FadingComp
{
public:
    explicit MinimalComboBoxLAF (PropertyStorage* storage);
    ~MinimalComboBoxLAF() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::BorderSize<int> getLabelBorderSize (juce::Label&) override;

    /** The square the caret is drawn in, for a box of that size. */
    static juce::Rectangle<float> caretSquare (juce::Rectangle<float> box);

    BRCPopupLNF popupLook;
    std::unique_ptr<brc::Drawable> arrow;
};

/** No box: the text in accent followed by a caret. */
class SimpleComboBoxLAF : public LookAndFeel,
                          public FadingComp
{
public:
    explicit SimpleComboBoxLAF (PropertyStorage* storage);
    ~SimpleComboBoxLAF() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::BorderSize<int> getLabelBorderSize (juce::Label&) override;

    BRCPopupLNF popupLook;
    juce::Font font;
    bool showArrow = true;
    std::unique_ptr<brc::Drawable> arrow;

private:
    void drawTextAndCaret (juce::Graphics&, juce::Label&, const juce::String& text, bool caretForEmptyText);
};

/** No box: the text followed by a small caret; the list opens downwards, 24-pixel rows. */
class FilterComboBoxLNF : public LookAndFeel,
                          public FadingComp
{
public:
    explicit FilterComboBoxLNF (PropertyStorage* storage);
    ~FilterComboBoxLNF() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader (juce::Graphics&, const juce::Rectangle<int>& area,
                                     const juce::String& sectionName) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;
    juce::Font getPopupMenuFont() override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    /** Where the caret goes for a box whose current text is textWidth pixels wide. */
    static juce::Rectangle<float> caretArea (juce::Rectangle<int> box, int textWidth);

    BRCPopupLNF popupLook;
    std::unique_ptr<juce::Drawable> arrow;
};

/** Draws nothing: the owning control paints the box; the text label covers it. */
class BRCParamComboBoxLNF : public juce::LookAndFeel_V4
{
public:
    explicit BRCParamComboBoxLNF (PropertyStorage* storage);
    ~BRCParamComboBoxLNF() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    int getPopupMenuBorderSize() override;
    juce::Font getPopupMenuFont() override;
    void preparePopupMenuWindow (juce::Component& window) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;

    BRCPopupLNF popupLook;
    std::unique_ptr<juce::Drawable> arrow;
};

/** Text box A of the combo looks: no border, the look's combo font, centred-left, never squeezed,
    no mouse clicks (they reach the box). withBorder keeps JUCE's default label border. */
juce::Label* createComboTextLabel (juce::LookAndFeel& look, juce::ComboBox& box, bool withBorder);
} // namespace brc
