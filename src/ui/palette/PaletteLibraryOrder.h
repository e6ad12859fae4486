#pragma once

#include "chords/PaletteFiles.h"

#include <map>
#include <optional>
#include <vector>

namespace brc
{
class ChordManager;

using PaletteLibrary = std::map<juce::String, std::vector<PaletteEntry>>;

/** The order in which previous / next step through the library: every palette of "My Chords",
    then of "Factory", then of the other folders in library order, each folder's palettes in
    their own order. Any thread (works on the given map). */
std::vector<PaletteEntry> palettesInStepOrder (const PaletteLibrary& library);

/** The first entry (folders in library order) with exactly that name; none for an empty name. */
std::optional<PaletteEntry> findPaletteByName (const PaletteLibrary& library, const juce::String& name);

/** The first entry whose path equals the given one once every backslash of both is a forward
    slash; none for an empty path. */
std::optional<PaletteEntry> findPaletteByPath (const PaletteLibrary& library, const juce::String& path);

/** The palette before (direction < 0) or after the current one in step order, wrapping at both
    ends; from a palette that is not in the library, backwards gives the last and forwards the
    first. None for an empty library. Message thread (reads the manager's current palette). */
std::optional<PaletteEntry> adjacentPalette (ChordManager& manager, int direction);
} // namespace brc
