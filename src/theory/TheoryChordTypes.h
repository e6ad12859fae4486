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
/** Quality codes of a chord type. The chord model shortens a chord to its tonic for major and
    other, and to "m", "aug" or "dim" for the rest. */
enum ChordQuality : int
{
    chordQualityMajor = 0,
    chordQualityMinor = 1,
    chordQualityAugmented = 2,
    chordQualityDiminished = 3,
    chordQualityOther = 4
};

/** One chord type of the dictionary: its pitch-class set (whose interval list is the row's own,
    compound intervals kept above the octave), its full name and its symbols. A default-
    constructed record is the empty chord type. */
struct ChordType
{
    PitchClassSet set;                  ///< set.name is always empty for chord types
    std::string name;                   ///< full name, lower case; empty for many rows
    int quality = chordQualityOther;
    std::vector<std::string> symbols;   ///< in written order; row 1 holds an empty symbol
};

/** One source row: interval names, full name and symbols separated by single spaces, and the
    row's mood words, which the build does not read. Non-ASCII symbol characters ("Δ", "°",
    "ø") are stored as UTF-8. */
struct ChordDictionaryRow
{
    std::string_view intervals;
    std::string_view fullName;
    std::string_view symbols;
    std::string_view moodWords;
};

inline constexpr std::size_t chordDictionaryRowCount = 106;

/** The source table of chord types, in table order. */
extern const std::array<ChordDictionaryRow, chordDictionaryRowCount> ChordDictionary;

/** The built chord type dictionary: the records sorted by set number, and an index from every
    full name, symbol (the empty one included) and chroma to a copy of its record. Where two
    rows share a chroma, the chroma finds the earlier row of the source table. */
struct ChordTypeDictionary
{
    std::vector<ChordType> chordTypes;
    std::unordered_map<std::string, ChordType> chordTypeIndex;
};

/** The shared empty chord type: empty set, no names or symbols, quality 4. Any thread. */
const ChordType& noChordType();

/** Builds a fresh dictionary from ChordDictionary. Any thread; allocates. */
ChordTypeDictionary buildChordTypes();

/** The one dictionary of the library, built on first use and read-only afterwards. Any thread. */
const ChordTypeDictionary& chordTypeDictionary();

/** The quality code of a chord type's interval list: a major third with an augmented fifth is
    augmented, a minor third with a diminished fifth diminished, otherwise the simple third
    decides (major or minor), and a type without one is "other". */
int chordQualityOfIntervals (const std::vector<std::string>& intervals);
} // namespace brc::theory
