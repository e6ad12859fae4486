/*
 * Styles the browsers' list boxes and draws their folder rows. A row takes its name, selected and
 * loaded state at construction; resized() sets the icon and chevron areas, and paint() draws in
 * them and fits the name between them. A press goes first to deselectOnClick() when clickDeselects
 * is set, and on to the parent component unless that call used it up.
 */
#include "ui/sampler/BrowserRows.h"

#include "core/Colours.h"
#include "ui/sampler/SamplerIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
void setUpBrowserListBox (juce::ListBox& box, juce::ListBoxModel* model)
{
    box.setModel (model);
    box.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setOutlineThickness (0);
    box.setRowHeight (48);
    box.setMultipleSelectionEnabled (false);
    box.setClickingTogglesRowSelection (true);
    box.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha (0.2f));
}

// There is no value for an idle row, so the caller has to skip the fill itself. While hovered, a
// channel of 180 becomes 100.
juce::Colour browserRowFill (bool selectedRow)
{
    const auto c = Palette::text.withAlpha (0.1f);
    if (selectedRow)
        return c;
    // Darker by 0.8: each channel divided by 1.8, alpha kept.
    return juce::Colour ((juce::uint8) (c.getRed() / 1.8f), (juce::uint8) (c.getGreen() / 1.8f), (juce::uint8) (c.getBlue() / 1.8f),
                         c.getAlpha());
}

//==============================================================================
FolderRowComp::FolderRowComp (const juce::String& folderName, bool isSelected, bool isLoaded, juce::Colour accentColour)
    : name (folderName),
      selected (isSelected),
      loaded (isLoaded),
      closedFolder (SamplerIcons::create (SamplerIcons::Icon::folderClosed, 28.0f)),
      openFolder (SamplerIcons::create (SamplerIcons::Icon::folderOpen, 28.0f)),
      chevron (SamplerIcons::create (SamplerIcons::Icon::chevronRight, 28.0f)),
      accent (accentColour)
{
    // The icons are tinted once, here, while paint() reads loaded on each call: changing loaded on
    // a living row recolours the name but not the icons.
    const auto colour = loaded ? accent : Palette::textDim;
    for (auto* d : { closedFolder.get(), openFolder.get(), chevron.get() })
        d->replaceColour (juce::Colours::black, colour);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setRepaintsOnMouseActivity (true);
}

void FolderRowComp::resized()
{
    // Centres the 28 px icons between 12 px margins: in a 48 px row y is 12 + (24 - 28) / 2 = 10.
    const float y = 12.0f + (float) (juce::jmax (0, getHeight() - 24) - 28) / 2.0f;
    iconArea = { 12.0f, y, 28.0f, 28.0f };
    chevronArea = { (float) getWidth() - 40.0f, y, 28.0f, 28.0f };
}

void FolderRowComp::paint (juce::Graphics& g)
{
    if (isMouseOver (true) || selected)
    {
        g.setColour (browserRowFill (selected));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    }

    if (selected)
    {
        chevron->drawWithin (g, chevronArea.reduced (6.0f), juce::RectanglePlacement::centred, 1.0f);
        openFolder->drawWithin (g, iconArea.reduced (3.0f).translated (1.0f, 0.0f), juce::RectanglePlacement::centred, 1.0f);
    }
    else
    {
        closedFolder->drawWithin (g, iconArea.reduced (4.0f), juce::RectanglePlacement::centred, 1.0f);
    }

    g.setColour (loaded ? accent : Palette::textDim);
    g.setFont (getFont (23));
    const auto left = iconArea.getRight() + 6.0f;
    // The chevron's room is kept in unselected rows too, so the name does not change its place or
    // width on selection. In a 300 px row it runs from x 46 to 256.
    const auto right = chevronArea.getX() - 4.0f;
    g.drawText (name, juce::Rectangle<float> (left, 0.0f, juce::jmax (0.0f, right - left), (float) getHeight()),
                juce::Justification::centredLeft, true);
}

bool deselectOnClick (juce::Component& row, bool rowSelected, const juce::MouseEvent& e)
{
    // Right clicks and clicks with shift or command held keep their usual meaning, so they are not
    // used up here.
    if (! rowSelected || ! e.mods.isLeftButtonDown() || e.mods.isPopupMenu() || e.mods.isShiftDown() || e.mods.isCommandDown())
        return false;
    auto* box = row.findParentComponentOfClass<juce::ListBox>();
    if (box == nullptr)
        return false;
    box->deselectAllRows();
    return true;
}

void FolderRowComp::mouseDown (const juce::MouseEvent& e)
{
    // This has to come before the press is passed on, or the list box would handle the same click
    // as well.
    if (clickDeselects && deselectOnClick (*this, selected, e))
        return;
    if (auto* parent = getParentComponent())
        parent->mouseDown (e.getEventRelativeTo (parent));
}
} // namespace brc
