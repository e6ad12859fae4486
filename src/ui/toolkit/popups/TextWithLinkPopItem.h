#pragma once

#include "ui/toolkit/popups/CustomPopItem.h"

namespace brc
{
/**
    A popup-menu entry that leads outside the program (a web page, a forum): its text with a
    small outward-arrow icon as the item's image. What the chosen id opens is the menu owner's
    business. Copied into the menu like any juce::PopupMenu::Item; its id and text can be set
    again before that (CustomPopItem::setItemId, CustomPopItem::setText).

    Message thread only.
*/
class TextWithLinkPopItem : public CustomPopItem
{
public:
    TextWithLinkPopItem (int id, const juce::String& itemText);

    /** The text shown beside the item's text: always empty. */
    juce::String getExtraText() const override { return {}; }
};
} // namespace brc
