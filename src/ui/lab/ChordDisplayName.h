#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace brc
{
/** The form in which the editor shows a chord symbol: "maj" and "min" written out ("C" is
    "Cmaj", "CmM7" "Cmin maj7"), "add", "sus", "aug", "dim", "omit" and "noN" as spaced words,
    alterations gathered in parentheses in the order they appear ("C7#9b13" is "C7(#9,b13)"),
    the six-nine chord as "(6,9)" and a bass after " / " ("Am7/G" is "Amin7 / G"). A slash at
    the start is no bass separator. The empty text stays empty. Pure: any thread; allocates. */
juce::String normalizeChordDisplayName (const juce::String& symbol);

/** A chord's display name broken into at most maxLines lines where it reads best: before the
    bass (" / G" becomes the line "/ G"), then before its parentheses ("(b5)"), then at spaces
    ("sus4"); what is left goes on the last line. One line for a name without such places. Pure:
    any thread; allocates. */
juce::StringArray splitChordDisplayName (const juce::String& displayName, int maxLines);

/** Draws a chord's display name inside an area (centred): on one line at the font's height when
    it fits there at no less than 85 % of its width, else on up to maxLines lines
    (splitChordDisplayName) with the font made small enough for them to stand in the area, each
    line squeezed to fit (at most to 60 %). Message thread (a graphics context). */
void drawChordDisplayName (juce::Graphics& g, const juce::String& displayName, juce::Rectangle<float> area,
                           const juce::Font& font, int maxLines);
} // namespace brc
