#pragma once

#include <random>
#include <string>
#include <vector>

namespace orvelle::test::theory
{
using Strings = std::vector<std::string>;

// The three non-ASCII characters of the chord symbols, spelled as their UTF-8 bytes.
inline const std::string delta { "\xCE\x94" };    // U+0394 GREEK CAPITAL LETTER DELTA
inline const std::string degree { "\xC2\xB0" };   // U+00B0 DEGREE SIGN
inline const std::string oSlash { "\xC3\xB8" };   // U+00F8 LATIN SMALL LETTER O WITH STROKE

/** Items joined by single spaces, for readable expectations and failure messages. */
inline std::string joined (const Strings& items)
{
    std::string text;

    for (const auto& item : items)
    {
        if (! text.empty())
            text += ' ';

        text += item;
    }

    return text;
}

/** Semitones of the interval names that the dictionaries use, from the sizes of the major scale
    (2M = 2, 3M = 4, 6M = 9, 7M = 11; perfect 4 = 5, 5 = 7), minor one below major, augmented
    one above, diminished one below minor or perfect, compound numbers an octave higher. Kept as
    a plain table, independent of the library's interval arithmetic. */
inline int semitonesOfDictionaryInterval (const std::string& name)
{
    static const std::vector<std::pair<std::string, int>> sizes {
        { "1P", 0 }, { "2m", 1 }, { "2M", 2 }, { "2A", 3 }, { "3m", 3 }, { "3M", 4 }, { "4d", 4 },
        { "4P", 5 }, { "4A", 6 }, { "5d", 6 }, { "5P", 7 }, { "5A", 8 }, { "6m", 8 }, { "6M", 9 },
        { "6A", 10 }, { "7d", 9 }, { "7m", 10 }, { "7M", 11 }, { "8P", 12 }, { "9m", 13 }, { "9M", 14 },
        { "9A", 15 }, { "10m", 15 }, { "10M", 16 }, { "11P", 17 }, { "11A", 18 }, { "12d", 18 }, { "12P", 19 },
        { "13m", 20 }, { "13M", 21 }, { "13A", 22 },
    };

    for (const auto& [interval, semitones] : sizes)
        if (interval == name)
            return semitones;

    return -1000;
}

/** The given texts followed by count texts of 0 to maxLength characters drawn from the alphabet
    by a generator with the given seed (the same seed gives the same texts). */
inline Strings withRandomTexts (Strings texts, const std::string& alphabet, std::size_t maxLength, int count, unsigned int seed)
{
    std::mt19937 random (seed);
    std::uniform_int_distribution<std::size_t> length (0, maxLength);
    std::uniform_int_distribution<std::size_t> pick (0, alphabet.size() - 1);

    for (int i = 0; i < count; ++i)
    {
        std::string text;
        const auto n = length (random);

        for (std::size_t k = 0; k < n; ++k)
            text += alphabet[pick (random)];

        texts.push_back (std::move (text));
    }

    return texts;
}

/** The chroma of a list of semitone counts above a root. */
inline std::string chromaOfSemitones (const std::vector<int>& semitones)
{
    std::string chroma (12, '0');

    for (const auto s : semitones)
        chroma[static_cast<std::size_t> (((s % 12) + 12) % 12)] = '1';

    return chroma;
}
} // namespace orvelle::test::theory
