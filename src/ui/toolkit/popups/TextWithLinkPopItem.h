#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/**
    A popup-menu entry that leads outside the program (a web page, a forum): its text with a
    small outward-arrow icon as the item's image. What the chosen id opens is the menu owner's
    business. Copied into the menu like any juce::PopupMenu::Item.

    Message thread only.
*/
class TextWithLinkPopItem : public juce::PopupMenu::Item
{
public:
    TextWithLinkPopItem (int id, const juce::String& itemText);
    virtual ~TextWithLinkPopItem() = default;

    /** The text shown beside the item's text: always empty. */
    virtual juce::String getExtraText() const { return {}; }
};
} // namespace brc
