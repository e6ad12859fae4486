#pragma once

#include "library/factory/FactoryContent.h"

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace brc::factory
{
/** The three pictures of a pack ("pack_square", "pack_rectangle", "pack_square_small") and
    their sizes in pixels. */
const std::vector<std::pair<juce::String, juce::Point<int>>>& packPictureSizes();

/** A pack's picture: generated art of our own in the pack's colours (a gradient, rings and a
    band of bars drawn from a seed made of the title), the same for the same title and size.
    Any thread; allocates. */
juce::Image drawPackPicture (const PackLook& look, juce::Point<int> size);
} // namespace brc::factory
