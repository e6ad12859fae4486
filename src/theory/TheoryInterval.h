#pragma once

#include "theory/TheoryNote.h"

#include <array>
#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brc::theory
{
/** The value that the number fields of the empty interval hold: no value. */
inline constexpr int noIntervalValue = INT_MIN;

/** A parsed interval name such as "3M", "-7m", "11A" or "M3" (named "3M"). A default-constructed
    record is the empty interval: empty name, isEmpty true, kind 2 and noIntervalValue in the
    four number fields. */
struct TheoryInterval
{
    std::string name;               ///< number token as written, then the quality token
    int step = 0;                   ///< (|number| - 1) mod 7: 0 unison class .. 6 seventh
    int alteration = 0;             ///< semitones away from the major or perfect interval
    std::optional<int> octave;      ///< octaves spanned: floor ((|number| - 1) / 7)
    std::optional<int> direction;   ///< +1, or -1 for a negative number
    bool isEmpty = true;
    int number = noIntervalValue;   ///< as read, with its sign
    std::string quality;            ///< as written
    int kind = 2;                   ///< 0 perfect class, 1 major class, 2 none
    int simpleNumber = noIntervalValue; ///< reduced into one octave with the direction; 8 and -8 stay
    int semitones = noIntervalValue;    ///< signed size
    int chroma = noIntervalValue;       ///< semitones reduced into 0..11
    std::array<int, 3> coordinates { 0, 0, 0 }; ///< fifths, octaves (direction applied), direction

    TheoryPitch pitch() const { return { step, alteration, octave, direction }; }
};

/** The number token and the quality token of an interval name; both empty when the text is no
    interval name. */
struct IntervalNameTokens
{
    std::string number;     ///< [-+]?\d+
    std::string quality;    ///< d, dd, ddd, dddd, m, M, P, A .. AAAA after a number; AA, A, P, M, m, d, dd before one
};

/** The largest interval number accepted. Larger numbers, 0 and numbers that do not fit in 32 bits
    give the empty interval; below it every size and coordinate stays within 32 bits. */
inline constexpr long long maxIntervalNumber = 100000000;

/** Bounds of the interval cache: its number of records and the longest text it stores. */
inline constexpr std::size_t intervalCacheCapacity = 4096;
inline constexpr std::size_t intervalCacheMaxKeyLength = 16;

/** The shared empty interval that every failed parse copies. Any thread. */
const TheoryInterval& emptyInterval();

/** Splits an interval name written number first ("3M", "-7m", "9AA") or quality first ("M3",
    "dd5") exactly as the ECMAScript pattern
    ^([-+]?\d+)(d{1,4}|m|M|P|A{1,4})|(AA|A|P|M|m|d|dd)([-+]?\d+)$ matched against the whole text
    would. Scanned by hand, so any length is safe. Any thread; allocates. */
IntervalNameTokens splitIntervalName (std::string_view text);

/** Parses an interval name; texts that are no interval name give a copy of emptyInterval().
    Valid results are cached (bounded). Any thread; allocates; briefly locks the cache. */
TheoryInterval parseInterval (std::string_view text);

/** The interval of the coordinates (fifths, octaves): descending when forced or when
    7 * fifths + 12 * octaves is negative. Any thread; allocates. */
TheoryInterval intervalFromCoordinates (const std::vector<int>& coordinates, bool forceDescending);

/** The interval name of a pitch that carries a direction ("-3M", "8P"); empty without one.
    Any thread; allocates. */
std::string intervalNameOfPitch (const TheoryPitch& pitch);

/** The name of a minus b: "5P" minus "3M" is "3m", "3M" minus "8P" is "-6m". The result always
    has the difference of the sizes; its direction follows the letters ("4A" minus "5d" is "-2d":
    from Gb to F# the letters go down). A text that is no interval counts as the unison. Any thread; allocates. */
std::string subtractIntervals (std::string_view a, std::string_view b);

/** The note a given interval above (or below, for a negative interval) a note: "F#4" up "3M"
    is "A#4", "C" up "3M" is "E". Empty when either text is invalid or the result leaves the
    note domain. Any thread; allocates. */
std::string transposeNote (std::string_view note, std::string_view interval);

/** The interval name from one note to another: "C" to "E" is "3M", "E" to "C" is "6m" (between
    pitch classes always upwards within an octave), "C5" to "C4" is "-8P". Between notes with
    octaves the letters give the direction and the name has the size of the distance ("C4" to
    "B#3" is "-2d"). Empty when either text is no note. Any thread; allocates. */
std::string noteDistance (std::string_view from, std::string_view to);

/** Semitones a quality adds to the major (kind 1) or perfect (kind 0) interval. Any thread. */
int qualityToAlteration (int kind, std::string_view quality);

/** The quality text of an alteration for kind 1 (major class) or kind 0 (perfect class).
    Any thread; allocates about |alteration| characters. */
std::string alterationToQuality (int kind, int alteration);

/** The number of interval records cached now (diagnostics and tests). Any thread. */
std::size_t intervalCacheSize();

/** Drops every cached interval record (tests that need a known starting point). Any thread. */
void clearIntervalCache();
} // namespace brc::theory
