#pragma once

#include "chords/ChordStyle.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace brc
{
/**
    The chord-style library: the styles read from the "*.json" files directly in the data
    folder's "ChordStyles" folder, in the order of their sorted full paths, and the application
    of a style by name to a chord progression (chord items with "applied_transformation_type" 1).

    A style file is one JSON object: "name" (required, not empty), "description", "recipes"
    (an object of arrays "minor", "major", "dominant", "sus", "diminished", "other" holding
    recipe objects) and "progressionPatterns" (an array of arrays of step names). Damaged files
    (not JSON, not an object, nested deeper than 64 levels, larger than 4 MiB, no name) are
    logged and skipped; unknown step names and empty patterns are dropped. When no style
    results, the built-in style "Default" (one default recipe per family) is the only one, so
    the list is never empty.

    Message thread: the list is read and replaced there only.
*/
class ChordStyleLoader
{
public:
    /** Reads the styles of the data folder's "ChordStyles" folder. Touches the disk; allocates. */
    ChordStyleLoader();

    /** Reads the styles of that folder instead (tests). */
    explicit ChordStyleLoader (const juce::File& stylesFolder);

    /** Reads every style file again and replaces the list. Never fails. */
    void loadStyles();
    void reloadStyles() { loadStyles(); }

    const std::vector<ChordStyle>& getStyles() const noexcept { return styles; }

    /** The first style of that name, or null. */
    const ChordStyle* findStyle (const juce::String& name) const;

    /** One chord per input chord, in the same order: the style of that name applied with the
        variation index. An empty progression, an empty name or a name no style carries give
        the progression itself. Allocates. */
    juce::Array<Chord> applyStyle (const juce::Array<Chord>& progression, const juce::String& styleName,
                                   int variationIndex) const;

    /** One style file, or nothing (logged) when it is damaged or has no name. */
    static std::optional<ChordStyle> readStyleFile (const juce::File& file);

    /** The built-in fallback style. */
    static ChordStyle makeDefaultStyle();

    /** The 17 note spellings "C", "C#", "Db", ... "Bb", "B" and the chord dictionary's names and
        symbols, for the chord-text pages. */
    static const juce::StringArray& getNoteSpellings();
    const juce::StringArray& getChordNames() const noexcept { return chordNames; }
    const juce::StringArray& getChordSymbols() const noexcept { return chordSymbols; }

    juce::File getStylesFolder() const { return folder; }

private:
    juce::File folder;
    juce::StringArray chordNames, chordSymbols;
    std::vector<ChordStyle> styles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordStyleLoader)
};
} // namespace brc
