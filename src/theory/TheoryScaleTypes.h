#pragma once

#include "theory/TheoryPitchClassSet.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace brc::theory
{
/** One scale or mode: its pitch-class set (set.name is the scale's name, set.intervals the
    row's intervals as written) and its alternative names. */
struct ScaleType
{
    PitchClassSet set;
    std::vector<std::string> aliases;   ///< in written order; an alias may contain spaces
};

/** One source row: interval names separated by single spaces (ascending within one octave),
    the name and up to three aliases (unused alias slots are empty). */
struct ScaleDictionaryRow
{
    std::string_view intervals;
    std::string_view name;
    std::array<std::string_view, 3> aliases;
};

inline constexpr std::size_t scaleDictionaryRowCount = 92;

/** The source table of scale types, in table order. */
extern const std::array<ScaleDictionaryRow, scaleDictionaryRowCount> ScaleDictionary;

/** The built scale type dictionary: the records in table order, an index from every name,
    alias and chroma to the record's position, and an index from set number to position. */
struct ScaleTypeDictionary
{
    std::vector<ScaleType> scaleTypes;
    std::unordered_map<std::string, std::size_t> scaleTypeIndex;
    std::unordered_map<int, std::size_t> scaleTypeNumberIndex;
};

/** Builds a fresh dictionary from ScaleDictionary. Any thread; allocates. */
ScaleTypeDictionary buildScaleTypes();

/** The one dictionary of the library, built on first use and read-only afterwards. Any thread. */
const ScaleTypeDictionary& scaleTypeDictionary();
} // namespace brc::theory
