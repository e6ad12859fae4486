#pragma once

#include <juce_graphics/juce_graphics.h>

namespace brc
{
class Engine;

/**
    The pack colours as the editor draws them. A pack names two colours of its own (its main and
    secondary colour, chosen by its maker or by the user in the blob settings) and the editor
    paints its window in the secondary one, under the held chord keys, the lit transformer keys
    and every white label, which are drawn in the accent and the text colour. A pack colour at or
    near the accent, or any light one, would hide them, so the colours drawn are derived from the
    stored ones: the window colour is toned down towards the editor background until the accent
    keeps a contrast of 4.5 to 1 on it (the text colour then keeps more), and the main colour is
    lifted towards white until it keeps 3 to 1 against that window colour and against the
    panels' colour. Colours that already keep it (every factory pack's) are drawn as stored; the
    stored pack files are never changed.

    All functions are pure except those taking the engine, which read the current pack's colours
    (message thread; they wait for the colours' short mutexes).
*/
namespace PackColours
{
/** The relative luminance of the colour's red, green and blue (sRGB, 0 to 1; alpha ignored). */
float luminance (juce::Colour colour);

/** The contrast ratio of two colours' luminances, 1 to 21 (alpha ignored). */
float contrast (juce::Colour a, juce::Colour b);

/** The highest window luminance on which the accent keeps a contrast of 4.5 to 1. */
float maximumBackdropLuminance();

/** The window colour drawn for a secondary colour: the editor background overlaid with it,
    toned towards the background as far as needed (opaque). */
juce::Colour backdrop (juce::Colour secondary);

/** The main colour drawn on that window colour: lifted towards white as far as needed (a
    transparent main colour is the accent's place, so the caller passes the accent). */
juce::Colour main (juce::Colour mainColour, juce::Colour backdropColour);

/** The current preset's window colour (the editor background when it has no pack). */
juce::Colour backdrop (const Engine& engine);

/** The current preset's main colour as drawn (the accent when it has none). */
juce::Colour main (const Engine& engine);

/** The current preset's secondary colour as drawn on tracks and range bars: its window colour,
    or, without a pack, the accent at 60 % brightness toned the same way. */
juce::Colour secondary (const Engine& engine);
} // namespace PackColours
} // namespace brc
