#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
/** The form in which the editor shows a chord symbol: "maj" and "min" written out ("C" is
    "Cmaj", "CmM7" "Cmin maj7"), "add", "sus", "aug", "dim", "omit" and "noN" as spaced words,
    alterations gathered in parentheses in the order they appear ("C7#9b13" is "C7(#9,b13)"),
    the six-nine chord as "(6,9)" and a bass after " / " ("Am7/G" is "Amin7 / G"). A slash at
    the start is no bass separator. The empty text stays empty. Pure: any thread; allocates. */
juce::String normalizeChordDisplayName (const juce::String& symbol);
} // namespace brc
