#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

/*  The music theory library: notes, intervals, pitch-class sets, the chord and scale
    dictionaries, chord symbols, chord naming from notes and the voicing search.

    Everything works on std::string and plain integers and needs no JUCE message loop. A failed
    parse or lookup answers a shared empty record or an empty list and never throws; results are
    returned by value; texts are compared byte for byte (UTF-8, case-sensitive).

    Threads: every function may be called from any thread (the message thread and the chord
    detection workers use the library at once). The shared state is created on first use with
    thread-safe one-time initialisation and is read-only afterwards, except for three parse
    caches (notes, intervals, pitch-class sets). Each cache has a mutex of its own that is held
    for one lookup or one insertion, never around a parse, and each cache is bounded. Nothing
    here is meant for the audio thread: the functions allocate and may wait on a cache mutex. */

namespace brc::theory
{
/** Semitones above C of the letter steps C, D, E, F, G, A, B; also the sizes of the major and
    perfect intervals by step. */
inline constexpr std::array<int, 7> naturalSemitones { 0, 2, 4, 5, 7, 9, 11 };

/** Character n - 1 gives the quality class of the simple interval number n (1 to 7):
    'P' for the perfect-type numbers 1, 4, 5 and 'M' for the major-type numbers 2, 3, 6, 7. */
inline constexpr std::string_view intervalQualityClasses { "PMMPPMM" };

/** Pitch-class names by chroma (C = 0), spelled with flats. */
inline constexpr std::array<std::string_view, 12> flatNoteNames { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

/** Pitch-class names by chroma (C = 0), spelled with sharps. */
inline constexpr std::array<std::string_view, 12> sharpNoteNames { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

/** Position of each letter C..B on the circle of fifths (F = -1). */
inline constexpr std::array<int, 7> letterFifths { 0, 2, 4, -1, 1, 3, 5 };

/** floor (n / d) for d > 0, rounding towards minus infinity. */
constexpr long long floorDiv (long long n, long long d) noexcept
{
    const auto q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

/** n reduced into 0 .. m - 1 for m > 0, also for negative n. */
constexpr int positiveMod (long long n, int m) noexcept
{
    const auto r = n % m;
    return static_cast<int> (r < 0 ? r + m : r);
}

namespace detail
{
constexpr std::array<int, 7> makeLetterOctaves() noexcept
{
    std::array<int, 7> octaves {};
    for (std::size_t i = 0; i < octaves.size(); ++i)
        octaves[i] = static_cast<int> (floorDiv (letterFifths[i] * 7, 12));
    return octaves;
}
} // namespace detail

/** Octave correction of the letters C..B for pitch coordinates: floor (fifths * 7 / 12), which
    gives 0, 1, 2, -1, 0, 1, 2 (F is -1, not 0). */
inline constexpr std::array<int, 7> letterOctaves = detail::makeLetterOctaves();

/** The longest list intRange hands out; a longer range gives an empty list, so that a stray
    argument cannot ask for gigabytes. Ranges of MIDI numbers are far below it. */
inline constexpr long long maxIntRangeLength = 1 << 20;

/** Every integer from a to b inclusive: ascending when a < b, otherwise descending from a down
    to b; a == b gives the single value. Any thread; allocates. */
std::vector<int> intRange (int a, int b);

/** Creates the library's shared state in dependency order (constant tables, empty records,
    caches, then the chord, scale and voicing dictionaries). Every function of the library does
    this itself on first use; calling it once at start-up only moves that cost out of the first
    call. Any thread; allocates; safe to call more than once. */
void initialiseTheoryLibrary();
} // namespace brc::theory
