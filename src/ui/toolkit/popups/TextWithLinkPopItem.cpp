/*
 * Builds a menu entry from an id and a text and gives it the link-arrow icon.
 */
#include "ui/toolkit/popups/TextWithLinkPopItem.h"

#include "ui/sampler/SamplerIcons.h"

namespace brc
{
TextWithLinkPopItem::TextWithLinkPopItem (int id, const juce::String& itemText) : CustomPopItem (itemText)
{
    itemID = id;
    image = SamplerIcons::create (SamplerIcons::Icon::linkArrow, 32.0f);
}
} // namespace brc
