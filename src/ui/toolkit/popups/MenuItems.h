#pragma once

#include "ui/toolkit/looks/Drawable.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/**
    A popup-menu item with a tinted icon in a column of its own, then its text; "Save Preset" and
    "New Preset" also carry a small badge at the right. 48 pixels high. Message thread only.
*/
class AdjustableIconItem : public juce::PopupMenu::CustomComponent
{
public:
    /** The icon is copied. extraWidth widens the item beyond its icon column and text. */
    AdjustableIconItem (const juce::Drawable* icon, const juce::String& text, float iconColumnWidth, float iconDrawSize,
                        int extraWidth, int iconOffsetX, int iconOffsetY);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;

    /** The icon's square and the text's area for an item of that size. */
    juce::Rectangle<float> getIconArea() const;
    juce::Rectangle<float> getTextArea() const;

    /** The badge of the "Save Preset" (43 x 19) or "New Preset" (44 x 19) item, drawn black;
        null for any other text. */
    static std::unique_ptr<brc::Drawable> createPresetBadge (const juce::String& itemText);

    std::unique_ptr<brc::Drawable> icon;
    std::unique_ptr<brc::Drawable> badge;
    juce::String text;
    float iconColumnWidth;
    float iconDrawSize;
    int extraWidth;
    float iconOffsetX, iconOffsetY;
    bool useCustomColour = false;
    juce::Colour customColour;
    juce::Font font;
};

/** A section title inside a popup menu: its text in its colour, 8 pixels in from the sides. */
class SectionHeaderComponent : public juce::PopupMenu::CustomComponent
{
public:
    SectionHeaderComponent (const juce::String& text, juce::Colour colour);

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics&) override;

    juce::String text;
    juce::Font font;
    juce::Colour colour;
};
} // namespace brc
