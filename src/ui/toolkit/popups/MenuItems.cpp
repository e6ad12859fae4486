/*
 * Sizes and paints the custom rows of the popup menus: icon rows with a text and, for two preset
 * texts, a badge, and plain section titles. The menu asks a row for its ideal size first and
 * paints it later at the bounds it settled on, so the widths added up for the size have to agree
 * with the areas worked out for painting. Both kinds of row keep their content 8 pixels in from
 * the sides.
 */
#include "ui/toolkit/popups/MenuItems.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// The preset items' badges, drawn black so that they can be recoloured: a "+" in a stroked
// 44 x 19 frame for the item that makes a new preset, a downward arrow onto a tray in a 43 x 19
// frame for the item that saves one.
constexpr const char* newPresetBadgeSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"44\" height=\"19\" viewBox=\"0 0 44 19\">"
    "<rect x=\"0.5\" y=\"0.5\" width=\"43\" height=\"18\" rx=\"4\" fill=\"none\" stroke=\"#000000\"/>"
    "<path d=\"M21 5h2v3.5h3.5v2H23V14h-2v-3.5h-3.5v-2H21z\" fill=\"#000000\"/></svg>";

constexpr const char* savePresetBadgeSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"43\" height=\"19\" viewBox=\"0 0 43 19\">"
    "<rect x=\"0.5\" y=\"0.5\" width=\"42\" height=\"18\" rx=\"4\" fill=\"none\" stroke=\"#000000\"/>"
    "<path d=\"M20.5 4h2v5.6l1.8-1.8 1.4 1.4-4.2 4.2-4.2-4.2 1.4-1.4 1.8 1.8zM16 14.4h11v1.6H16z\" fill=\"#000000\"/></svg>";

} // namespace

std::unique_ptr<brc::Drawable> AdjustableIconItem::createPresetBadge (const juce::String& itemText)
{
    const char* svg = itemText == "Save Preset" ? savePresetBadgeSvg
                      : itemText == "New Preset" ? newPresetBadgeSvg
                                                 : nullptr;
    // Leaves before strlen, which must not be given a null pointer.
    if (svg == nullptr)
        return {};

    return Drawable::create (juce::Drawable::createFromImageData (svg, strlen (svg)));
}

// The true handed to the base lets a click on the row choose the item and close the menu. The icon
// may be null: the column keeps its width, so the text still lines up with that of rows that have
// an icon.
AdjustableIconItem::AdjustableIconItem (const juce::Drawable* iconToCopy, const juce::String& itemText,
                                        float columnWidth, float drawSize, int extra, int offsetX, int offsetY)
    : juce::PopupMenu::CustomComponent (true),
      text (itemText),
      iconColumnWidth (columnWidth),
      iconDrawSize (drawSize),
      extraWidth (extra),
      iconOffsetX ((float) offsetX),
      iconOffsetY ((float) offsetY),
      font (getFont (23))
{
    if (iconToCopy != nullptr)
        icon = Drawable::create (iconToCopy->createCopy());

    setRepaintsOnMouseActivity (true);
}

void AdjustableIconItem::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealHeight = 48;
    // With a 24 pixel column, no extra width and a 100 pixel text: 0 + 24 + 12 + 100 + 16 + 58 =
    // 210. The 12 is the gap after the column and the 16 the two side insets; the 58 holds the 28
    // pixel badge and leaves 30 pixels between it and the text.
    idealWidth = (int) ((float) extraWidth + iconColumnWidth + 12.0f + font.getStringWidthFloat (text) + 16.0f + 58.0f);
}

juce::Rectangle<float> AdjustableIconItem::getIconArea() const
{
    const auto b = getLocalBounds().toFloat();
    const auto left = b.getX() + 8.0f;
    const auto column = juce::Rectangle<float> (left, b.getY(), iconColumnWidth, b.getHeight());
    // The icon is centred in its column, then shifted. A 20 pixel icon in a 24 pixel column of a
    // 48 pixel row lands at (10, 14); offsets of 1 and -2 move it to (11, 12).
    return column.withSizeKeepingCentre (iconDrawSize, iconDrawSize).translated (iconOffsetX, iconOffsetY);
}

juce::Rectangle<float> AdjustableIconItem::getTextArea() const
{
    const auto b = getLocalBounds().toFloat();
    const auto cw = juce::jmax (0.0f, b.getWidth() - 16.0f);
    const auto left = b.getX() + 8.0f;
    const auto from = left + iconColumnWidth + 12.0f;
    const auto to = left + cw;
    // In the 210 pixel row of the getIdealSize example the text area runs from 44 to 202. A row
    // narrower than the insets and the icon column gets a width of zero, not a negative one.
    return { from, b.getY(), juce::jmax (0.0f, to - from), b.getHeight() };
}

void AdjustableIconItem::paint (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();

    if (isItemHighlighted())
    {
        g.setColour (Palette::text.withAlpha (0.1f));
        g.fillRoundedRectangle (b, 8.0f);
    }

    // Chosen anew on each paint, so a changed custom colour shows at the next repaint, on icon and
    // text alike.
    const auto c = useCustomColour ? customColour : Palette::textDim;

    if (icon != nullptr && icon->get() != nullptr)
    {
        icon->setColour (c);
        icon->get()->drawWithin (g, getIconArea(), juce::RectanglePlacement::centred, 1.0f);
    }

    g.setColour (c);
    g.setFont (font);
    g.drawText (text, getTextArea(), juce::Justification::centredLeft, true);

    if (text == "Save Preset" || text == "New Preset")
    {
        // Parsed on the first paint and kept, so later paints do not read the SVG again.
        if (badge == nullptr)
            badge = createPresetBadge (text);

        if (badge != nullptr && badge->get() != nullptr)
        {
            badge->setColour (Palette::textDim);
            const auto left = b.getX() + 8.0f;
            const auto cw = juce::jmax (0.0f, b.getWidth() - 16.0f);
            // The badge is scaled to fit with its proportions kept: 43 x 19 in a 28 pixel wide box
            // comes out about 28 x 12, centred in the row's height.
            badge->get()->drawWithin (g, { left + cw - 28.0f, b.getY(), 28.0f, b.getHeight() },
                                      juce::RectanglePlacement::centred, 1.0f);
        }
    }
}

//==============================================================================
SectionHeaderComponent::SectionHeaderComponent (const juce::String& headerText, juce::Colour headerColour)
    : juce::PopupMenu::CustomComponent (false),
      text (headerText),
      font (getFont (26)),
      colour (headerColour)
{
}

void SectionHeaderComponent::getIdealSize (int& idealWidth, int& idealHeight)
{
    // As wide as the menu makes it; one row of the menu's height.
    idealWidth = 0;
    // The same height as AdjustableIconItem, so titles and items share one row grid.
    idealHeight = 48;
}

void SectionHeaderComponent::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.setFont (font);
    const auto b = getLocalBounds();
    g.drawText (text, juce::Rectangle<int> (b.getX() + 8, b.getY(), juce::jmax (0, b.getWidth() - 16), b.getHeight()),
                juce::Justification::centredLeft, true);
}
} // namespace brc
