/*
 * Flattens the folder map of the palette library into one step order and looks entries up by name,
 * by path or by their place next to the current palette. The two lookups scan the map folder by
 * folder, while stepping builds the flat list, finds the manager's current palette in it and moves
 * one place. Results are copies, and an empty optional stands for no match.
 */
#include "ui/palette/PaletteLibraryOrder.h"

#include "chords/ChordManager.h"

namespace brc
{
namespace
{
const juce::String myChords ("My Chords");
const juce::String factory ("Factory");
} // namespace

std::vector<PaletteEntry> palettesInStepOrder (const PaletteLibrary& library)
{
    std::vector<PaletteEntry> list;

    auto append = [&] (const juce::String& group)
    {
        // A folder that is missing from the library adds nothing; looking it up with find leaves
        // the map unchanged.
        if (auto it = library.find (group); it != library.end())
            list.insert (list.end(), it->second.begin(), it->second.end());
    };

    append (myChords);
    append (factory);

    for (const auto& [group, entries] : library)
        if (group != myChords && group != factory)
            list.insert (list.end(), entries.begin(), entries.end());

    return list;
}

std::optional<PaletteEntry> findPaletteByName (const PaletteLibrary& library, const juce::String& name)
{
    if (name.isEmpty())
        return std::nullopt;

    // The scan follows the map's sorted keys, not the step order: a name found in both "Factory"
    // and "My Chords" gives the "Factory" entry.
    for (const auto& [group, entries] : library)
        for (const auto& entry : entries)
            if (entry.name == name)
                return entry;

    return std::nullopt;
}

std::optional<PaletteEntry> findPaletteByPath (const PaletteLibrary& library, const juce::String& path)
{
    const auto wanted = path.replaceCharacter ('\\', '/');

    if (wanted.isEmpty())
        return std::nullopt;

    for (const auto& [group, entries] : library)
        for (const auto& entry : entries)
            if (entry.relativePath.replaceCharacter ('\\', '/') == wanted)
                return entry;

    return std::nullopt;
}

std::optional<PaletteEntry> adjacentPalette (ChordManager& manager, int direction)
{
    const auto list = palettesInStepOrder (manager.getPaletteLibrary());

    if (list.empty())
        return std::nullopt;

    const auto current = manager.findCurrentPaletteEntry();
    int position = -1;

    if (current.has_value())
    {
        for (size_t i = 0; i < list.size(); ++i)
        {
            const auto& e = list[i];

            // Two empty paths do not count as a match, so entries without a path are compared by
            // name alone.
            if ((e.relativePath.isNotEmpty() && e.relativePath == current->relativePath) || e.name == current->name)
            {
                position = static_cast<int> (i);
                break;
            }
        }
    }

    const int count = static_cast<int> (list.size());
    int next;

    // Position -1 means that the current palette was not found. With 5 entries, backwards from 0
    // or -1 gives 4, and forwards from 4 or -1 gives 0.
    if (direction < 0)
        next = position <= 0 ? count - 1 : position - 1;
    else
        next = (position < 0 || position == count - 1) ? 0 : position + 1;

    return list[static_cast<size_t> (next)];
}
} // namespace brc
