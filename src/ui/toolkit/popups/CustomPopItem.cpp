/*
 * Lets an item's id and text change after construction by writing the public fields inherited from
 * juce::PopupMenu::Item.
 */
#include "ui/toolkit/popups/CustomPopItem.h"

namespace brc
{
CustomPopItem::CustomPopItem (const juce::String& itemText) : juce::PopupMenu::Item (itemText) {}

CustomPopItem::~CustomPopItem() = default;

void CustomPopItem::setItemId (int newItemId)
{
    itemID = newItemId;
}

void CustomPopItem::setText (const juce::String& newText)
{
    text = newText;
}
} // namespace brc
