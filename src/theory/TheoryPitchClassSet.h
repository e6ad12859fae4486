#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brc::theory
{
/** Which of the twelve pitch classes above a root are present, written as a chroma: twelve
    characters "0"/"1", character k standing for k semitones above the root. A default-
    constructed record is the empty set. */
struct PitchClassSet
{
    std::string name;                           ///< empty for computed sets; a scale's name in the scale dictionary
    bool empty = true;                          ///< true only for the empty set record
    int setNum = 0;                             ///< chroma as a base-2 number, character 0 worth 2048
    std::string chroma { "000000000000" };
    std::string normalized { "000000000000" };  ///< rotation starting with "1" that has the smallest set number
    std::vector<std::string> intervals;         ///< one interval name per "1", ascending
};

/** The interval name of each semitone 0..11 above the root. */
inline constexpr std::array<std::string_view, 12> chromaIntervalNames { "1P", "2m", "2M", "3m", "3M", "4P", "5d", "5P", "6m", "6M", "7m", "7M" };

/** The pitch-class-set cache holds at most one record per chroma, so it never needs to drop one. */
inline constexpr std::size_t pitchClassSetCacheCapacity = 4096;

/** The shared empty set: empty true, set number 0, both chromas all zero, no intervals. */
const PitchClassSet& emptyPitchClassSet();

/** True when the text is exactly twelve characters, each "0" or "1" (the pattern ^[01]{12}$),
    checked by hand. Any thread. */
bool isChroma (std::string_view text) noexcept;

/** A chroma read as a base-2 number, leading character most significant (0..4095); 0 for a text
    that is not a chroma. Any thread. */
int chromaToNumber (std::string_view chroma) noexcept;

/** Twelve characters; character k is "1" when bit 11 - k of n is set. Higher bits are ignored.
    Any thread; allocates. */
std::string numberToChroma (int n);

/** The twelve rotations of a text: rotation i starts at character i (modulo the text's length);
    an empty text gives twelve empty texts. Any thread; allocates. */
std::vector<std::string> chromaRotations (std::string_view chroma);

/** The interval name of every "1" among the first twelve characters, ascending. Any thread;
    allocates. */
std::vector<std::string> chromaToIntervals (std::string_view chroma);

/** Computes the set of a chroma (set number, normalized chroma, intervals), without the cache;
    meant for chroma texts. Any thread; allocates. */
PitchClassSet chromaToPitchClassSet (std::string_view chroma);

/** The set of a chroma from the cache (computed once per chroma); a copy of the empty set for
    "000000000000" and for any text that is not a chroma. Any thread; allocates; briefly locks
    the cache. */
PitchClassSet getPitchClassSet (std::string_view text);

/** The chroma of a list of note names and interval names, which may be mixed ("C", "E", "5P");
    "000000000000" when the list holds no valid note or interval. Any thread; allocates. */
std::string listToChroma (const std::vector<std::string>& notesOrIntervals);

/** The rotations of a set's chroma (a text that is not a chroma counts as the empty set), all
    twelve, or with normalize only those starting with "1". Any thread; allocates. */
std::vector<std::string> chromaModes (std::string_view text, bool normalize);

/** chromaModes of the chroma of a list of note and interval names. Any thread; allocates. */
std::vector<std::string> listModes (const std::vector<std::string>& notesOrIntervals, bool normalize);

/** The number of sets cached now (diagnostics and tests). Any thread. */
std::size_t pitchClassSetCacheSize();
} // namespace brc::theory
