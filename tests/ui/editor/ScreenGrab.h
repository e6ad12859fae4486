#pragma once

// Pictures of the X screen for the tests that look at what OpenGL drew.

#include <juce_graphics/juce_graphics.h>

namespace orvelle::edtest
{
/** The screen's pixels in the area (root window), opaque; invalid without a display. */
juce::Image grabScreen (juce::Rectangle<int> area);

/** How many distinct colours (4 bits a channel) a grid of every second pixel of the area
    holds, counting up to the limit. */
int distinctColours (const juce::Image& image, juce::Rectangle<int> area, int limit = 400);

/** Writes the image as PNG, replacing the file; false when it could not be written. */
bool writePng (const juce::Image& image, const juce::File& file);
} // namespace orvelle::edtest
