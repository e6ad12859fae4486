#include "theory/TheoryInterval.h"

#include "theory/TheoryCache.h"
#include "theory/TheoryTables.h"

#include <charconv>

namespace brc::theory
{
namespace
{
constexpr bool isAsciiDigit (char c) noexcept { return c >= '0' && c <= '9'; }

TheoryCache<TheoryInterval>& intervalCache()
{
    static TheoryCache<TheoryInterval> cache (intervalCacheCapacity, intervalCacheMaxKeyLength);
    return cache;
}

// True when the whole text is [-+]?\d+.
bool isNumberToken (std::string_view text) noexcept
{
    std::size_t pos = 0;

    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;

    if (pos == text.size())
        return false;

    for (; pos < text.size(); ++pos)
        if (! isAsciiDigit (text[pos]))
            return false;

    return true;
}

// True when the text is a run of between 1 and maxCount copies of c.
bool isRunOf (std::string_view text, char c, std::size_t maxCount) noexcept
{
    return ! text.empty() && text.size() <= maxCount && text.find_first_not_of (c) == std::string_view::npos;
}

bool isQualityAfterNumber (std::string_view quality) noexcept
{
    return quality == "m" || quality == "M" || quality == "P" || isRunOf (quality, 'd', 4) || isRunOf (quality, 'A', 4);
}

bool isQualityBeforeNumber (std::string_view quality) noexcept
{
    return quality == "m" || quality == "M" || quality == "P" || isRunOf (quality, 'd', 2) || isRunOf (quality, 'A', 2);
}

int kindOfStep (std::size_t step) noexcept
{
    return intervalQualityClasses[step] == 'M' ? 1 : 0;
}

// The character repeated |count| times.
std::string repeated (char c, long long count)
{
    return std::string (static_cast<std::size_t> (count < 0 ? -count : count), c);
}

std::optional<TheoryInterval> parseValidInterval (std::string_view text)
{
    auto tokens = splitIntervalName (text);

    if (tokens.number.empty())
        return std::nullopt;

    // from_chars takes a leading "-" but not a "+".
    std::string_view digits (tokens.number);

    if (digits.front() == '+')
        digits.remove_prefix (1);

    int number = 0;
    const auto [end, error] = std::from_chars (digits.data(), digits.data() + digits.size(), number);

    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;

    const long long magnitude = number < 0 ? -static_cast<long long> (number) : number;

    // There is no interval number 0, and sizes beyond the bound would leave 32 bits downstream.
    if (magnitude == 0 || magnitude > maxIntervalNumber)
        return std::nullopt;

    const auto index = magnitude - 1;
    const auto step = static_cast<std::size_t> (index % 7);
    const int kind = kindOfStep (step);

    if (kind == 1 && tokens.quality == "P")
        return std::nullopt;

    TheoryInterval interval;
    interval.name = tokens.number + tokens.quality;
    interval.step = static_cast<int> (step);
    interval.isEmpty = false;
    interval.number = number;
    interval.kind = kind;

    const int direction = number < 0 ? -1 : 1;
    interval.direction = direction;
    interval.simpleNumber = (number == 8 || number == -8) ? number : direction * static_cast<int> (step + 1);
    interval.alteration = qualityToAlteration (kind, tokens.quality);
    interval.octave = static_cast<int> (index / 7);
    interval.quality = std::move (tokens.quality);

    const long long simpleSize = naturalSemitones[step] + static_cast<long long> (interval.alteration);
    interval.semitones = static_cast<int> (direction * (simpleSize + 12LL * *interval.octave));
    interval.chroma = positiveMod (direction * simpleSize, 12);

    const auto coordinates = pitchCoordinates (interval.pitch());
    interval.coordinates = { coordinates[0], coordinates[1], direction };
    return interval;
}

// The interval of the coordinates (fifths, octaves) taken upwards, or downwards when descending:
// the coordinates are mirrored so that the name carries the direction.
TheoryInterval directedInterval (long long fifths, long long octaves, bool descending)
{
    const long long sign = descending ? -1 : 1;
    const std::vector<int> directed { static_cast<int> (sign * fifths), static_cast<int> (sign * octaves), static_cast<int> (sign) };
    return parseInterval (intervalNameOfPitch (pitchFromCoordinates (directed)));
}

// The interval that moves by the coordinates (fifths, octaves), named so that its size is
// exactly 7 * fifths + 12 * octaves semitones. The letters decide the direction: a fifth moves
// four letter steps and an octave seven, so the letters move 4 * fifths + 7 * octaves steps;
// only when they stay on the same letter does the size decide. ("4A" minus "5d" is a diminished
// second, 0 semitones: F# lies a letter below Gb.)
TheoryInterval intervalOfMotion (long long fifths, long long octaves)
{
    const long long letters = 4 * fifths + 7 * octaves;
    return directedInterval (fifths, octaves, letters < 0 || (letters == 0 && 7 * fifths + 12 * octaves < 0));
}
} // namespace

const TheoryInterval& emptyInterval()
{
    static const TheoryInterval empty;
    return empty;
}

IntervalNameTokens splitIntervalName (std::string_view text)
{
    if (text.empty())
        return {};

    const char first = text.front();

    if (isAsciiDigit (first) || first == '+' || first == '-')
    {
        // Number first: the quality is whatever follows the digits and must be one of its forms.
        std::size_t pos = 1;

        while (pos < text.size() && isAsciiDigit (text[pos]))
            ++pos;

        const auto number = text.substr (0, pos);
        const auto quality = text.substr (pos);

        if (! isNumberToken (number) || ! isQualityAfterNumber (quality))
            return {};

        return { std::string (number), std::string (quality) };
    }

    // Quality first: a quality is a run of one character, and the number must follow at once.
    std::size_t pos = 0;

    while (pos < text.size() && text[pos] == first)
        ++pos;

    const auto quality = text.substr (0, pos);
    const auto number = text.substr (pos);

    if (! isQualityBeforeNumber (quality) || ! isNumberToken (number))
        return {};

    return { std::string (number), std::string (quality) };
}

TheoryInterval parseInterval (std::string_view text)
{
    if (text.empty())
        return emptyInterval();

    auto& cache = intervalCache();

    if (auto cached = cache.find (text))
        return std::move (*cached);

    if (auto interval = parseValidInterval (text))
    {
        cache.insert (text, *interval);
        return std::move (*interval);
    }

    return emptyInterval();
}

int qualityToAlteration (int kind, std::string_view quality)
{
    if ((quality == "M" && kind == 1) || (quality == "P" && kind == 0))
        return 0;

    if (quality == "m" && kind == 1)
        return -1;

    if (quality.empty())
        return 0;

    const auto count = static_cast<int> (quality.size());

    if (quality.find_first_not_of ('A') == std::string_view::npos)
        return count;

    if (quality.find_first_not_of ('d') == std::string_view::npos)
        return kind == 1 ? -count - 1 : -count;

    return 0;
}

std::string alterationToQuality (int kind, int alteration)
{
    if (alteration == 0)
        return kind == 1 ? "M" : "P";

    if (alteration == -1 && kind == 1)
        return "m";

    if (alteration > 0)
        return repeated ('A', alteration);

    return repeated ('d', kind == 1 ? alteration + 1LL : static_cast<long long> (alteration));
}

std::string intervalNameOfPitch (const TheoryPitch& pitch)
{
    if (! pitch.direction.has_value() || pitch.step < 0 || pitch.step > 6)
        return {};

    long long index = pitch.step + 7LL * pitch.octave.value_or (0);

    if (index == -1)
        index = pitch.step;

    std::string name (*pitch.direction == -1 ? "-" : "");
    name += std::to_string (index + 1);
    name += alterationToQuality (kindOfStep (static_cast<std::size_t> (pitch.step)), pitch.alteration);
    return name;
}

TheoryInterval intervalFromCoordinates (const std::vector<int>& coordinates, bool forceDescending)
{
    if (coordinates.empty())
        return emptyInterval();

    const long long fifths = coordinates[0];
    const long long octaves = coordinates.size() > 1 ? coordinates[1] : 0;
    return directedInterval (fifths, octaves, forceDescending || 7 * fifths + 12 * octaves < 0);
}

std::string subtractIntervals (std::string_view a, std::string_view b)
{
    const auto first = parseInterval (a);
    const auto second = parseInterval (b);

    return intervalOfMotion (static_cast<long long> (first.coordinates[0]) - second.coordinates[0],
                             static_cast<long long> (first.coordinates[1]) - second.coordinates[1])
        .name;
}

std::string transposeNote (std::string_view note, std::string_view interval)
{
    const auto start = parseNote (note);
    const auto distance = parseInterval (interval);

    if (start.isEmpty || distance.name.empty() || start.coordinates.empty())
        return {};

    std::vector<int> moved { static_cast<int> (start.coordinates[0] + static_cast<long long> (distance.coordinates[0])) };

    if (start.coordinates.size() > 1)
        moved.push_back (static_cast<int> (start.coordinates[1] + static_cast<long long> (distance.coordinates[1])));

    return noteFromCoordinates (moved).name;
}

std::string noteDistance (std::string_view from, std::string_view to)
{
    const auto low = parseNote (from);
    const auto high = parseNote (to);

    if (low.isEmpty || high.isEmpty || low.coordinates.empty() || high.coordinates.empty())
        return {};

    const long long fifths = high.coordinates[0] - static_cast<long long> (low.coordinates[0]);

    if (low.coordinates.size() == 2 && high.coordinates.size() == 2)
    {
        // Between notes with octaves the letters decide the direction, so that "C4" to "B#3" is
        // a diminished second down (0 semitones) and "E4" to "Fb4" one up.
        return intervalOfMotion (fifths, high.coordinates[1] - static_cast<long long> (low.coordinates[1])).name;
    }

    // Between pitch classes the interval always goes up, within one octave.
    const long long octaves = -floorDiv (fifths * 7, 12);
    return intervalFromCoordinates ({ static_cast<int> (fifths), static_cast<int> (octaves) }, false).name;
}

std::size_t intervalCacheSize()
{
    return intervalCache().size();
}

void clearIntervalCache()
{
    intervalCache().clear();
}
} // namespace brc::theory
