#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/**
    The base of the toolkit's own popup-menu items: a juce::PopupMenu::Item that can name a text
    to show beside its own text, and whose id and text can be set after it was made. A menu
    copies the item's juce::PopupMenu::Item part (juce::PopupMenu::addItem takes it by value),
    so what a kind adds must be ready before the item is added.

    Message thread only.
*/
class CustomPopItem : public juce::PopupMenu::Item
{
public:
    CustomPopItem() = default;
    explicit CustomPopItem (const juce::String& itemText);
    CustomPopItem (const CustomPopItem&) = default;
    CustomPopItem (CustomPopItem&&) = default;
    CustomPopItem& operator= (const CustomPopItem&) = default;
    CustomPopItem& operator= (CustomPopItem&&) = default;
    virtual ~CustomPopItem();

    /** The text shown beside the item's text; empty when the kind shows none. */
    virtual juce::String getExtraText() const = 0;

    /** Writes the item's itemID. */
    virtual void setItemId (int newItemId);

    /** Writes the item's text. */
    virtual void setText (const juce::String& newText);
};
} // namespace brc
