/*
 * Works with sets of pitch classes written as chromas, texts of twelve "0" or "1" characters with
 * one position per semitone. Lists of notes or intervals become a chroma in listToChroma, and
 * getPitchClassSet turns a chroma into a full record, kept in a shared cache. Modes are rotations
 * of that chroma.
 */
#include "theory/TheoryPitchClassSet.h"

#include "theory/TheoryCache.h"
#include "theory/TheoryInterval.h"
#include "theory/TheoryNote.h"

#include <algorithm>

namespace brc::theory
{
namespace
{
constexpr std::string_view zeroChroma { "000000000000" };

TheoryCache<PitchClassSet>& pitchClassSetCache()
{
    // The seed record is inserted inside the initialiser, so it goes in once and before any caller
    // can see the cache.
    static TheoryCache<PitchClassSet>& cache = []() -> TheoryCache<PitchClassSet>& {
        static TheoryCache<PitchClassSet> created (pitchClassSetCacheCapacity, zeroChroma.size());
        created.insert (zeroChroma, emptyPitchClassSet());
        return created;
    }();

    return cache;
}
} // namespace

const PitchClassSet& emptyPitchClassSet()
{
    static const PitchClassSet empty;
    return empty;
}

bool isChroma (std::string_view text) noexcept
{
    return text.size() == 12 && text.find_first_not_of ("01") == std::string_view::npos;
}

int chromaToNumber (std::string_view chroma) noexcept
{
    if (! isChroma (chroma))
        return 0;

    int number = 0;

    // The first character is the highest bit, so a chroma starting with "1" is at least 2048.
    // "101011010101" gives 2773.
    for (const char c : chroma)
        number = number * 2 + (c == '1' ? 1 : 0);

    return number;
}

std::string numberToChroma (int n)
{
    std::string chroma (12, '0');

    for (std::size_t k = 0; k < 12; ++k)
        if ((static_cast<unsigned int> (n) >> (11 - k)) & 1u)
            chroma[k] = '1';

    return chroma;
}

std::vector<std::string> chromaRotations (std::string_view chroma)
{
    std::vector<std::string> rotations;
    rotations.reserve (12);

    for (std::size_t i = 0; i < 12; ++i)
    {
        // Avoids a remainder by zero below and still gives twelve entries.
        if (chroma.empty())
        {
            rotations.emplace_back();
            continue;
        }

        const auto shift = i % chroma.size();
        std::string rotated (chroma.substr (shift));
        rotated += chroma.substr (0, shift);
        rotations.push_back (std::move (rotated));
    }

    return rotations;
}

std::vector<std::string> chromaToIntervals (std::string_view chroma)
{
    std::vector<std::string> intervals;

    // Stops at twelve so that k stays within one octave of interval names, however long the text
    // is.
    for (std::size_t k = 0; k < std::min<std::size_t> (chroma.size(), 12); ++k)
        if (chroma[k] == '1')
            intervals.emplace_back (chromaIntervalNames[k]);

    return intervals;
}

PitchClassSet chromaToPitchClassSet (std::string_view chroma)
{
    PitchClassSet set;
    set.empty = false;
    set.setNum = chromaToNumber (chroma);
    set.chroma.assign (chroma);

    int smallest = -1;

    for (const auto& rotation : chromaRotations (chroma))
    {
        const auto number = chromaToNumber (rotation);

        // At least 2048 means the rotation starts on a member of the set. The smallest such number
        // is the same for every transposition: "100010010000" has the candidates 2192, 2312 and
        // 2116, so its normalized form is "100001000100".
        if (number >= 2048 && (smallest < 0 || number < smallest))
            smallest = number;
    }

    // With no candidate, as for a text that is no chroma, the text itself is kept.
    set.normalized = smallest >= 0 ? numberToChroma (smallest) : std::string (chroma);
    set.intervals = chromaToIntervals (chroma);
    return set;
}

PitchClassSet getPitchClassSet (std::string_view text)
{
    // Filtering here means that only valid chromas with at least one member are computed and
    // cached.
    if (! isChroma (text) || text == zeroChroma)
        return emptyPitchClassSet();

    auto& cache = pitchClassSetCache();

    if (auto cached = cache.find (text))
        return std::move (*cached);

    auto set = chromaToPitchClassSet (text);
    cache.insert (text, set);
    return set;
}

std::string listToChroma (const std::vector<std::string>& notesOrIntervals)
{
    std::string digits (zeroChroma);
    bool found = false;

    for (const auto& text : notesOrIntervals)
    {
        // Notes are tried before intervals, so "A4" sets position 9 as the note A, while "4A" sets
        // position 6 as an interval. Texts that are neither are skipped.
        const auto note = parseNote (text);

        if (! note.isEmpty)
        {
            found = true;

            if (note.chroma >= 0 && note.chroma <= 11)
                digits[static_cast<std::size_t> (note.chroma)] = '1';

            continue;
        }

        const auto interval = parseInterval (text);

        if (! interval.name.empty())
        {
            found = true;

            if (interval.chroma >= 0 && interval.chroma <= 11)
                digits[static_cast<std::size_t> (interval.chroma)] = '1';
        }
    }

    return found ? digits : std::string (zeroChroma);
}

std::vector<std::string> chromaModes (std::string_view text, bool normalize)
{
    std::vector<std::string> modes;

    // Normalizing keeps the rotations that start on a member, so a triad gives three modes instead
    // of twelve. The rotations own their characters, so the temporary set may be gone before the
    // loop body runs.
    for (auto& rotation : chromaRotations (getPitchClassSet (text).chroma))
        if (! normalize || (! rotation.empty() && rotation.front() == '1'))
            modes.push_back (std::move (rotation));

    return modes;
}

std::vector<std::string> listModes (const std::vector<std::string>& notesOrIntervals, bool normalize)
{
    return chromaModes (listToChroma (notesOrIntervals), normalize);
}

std::size_t pitchClassSetCacheSize()
{
    return pitchClassSetCache().size();
}
} // namespace brc::theory
