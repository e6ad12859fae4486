/*
 * Searches a lower-cased file name for whole words that spell a tempo, a key and a mode.
 * parseMidiFileName reads the tempo first, then tries key and mode written together, which settles
 * both at once; if that finds nothing, the two are looked for separately. Letter case matters just
 * for a lone M or m, which is looked up in the original spelling.
 */
#include "chords/MidiFileName.h"

namespace brc
{
namespace
{
bool isWordCharacter (juce::juce_wchar c) noexcept { return juce::CharacterFunctions::isLetterOrDigit (c); }

bool hasWholeWord (const juce::String& text, const juce::String& word)
{
    // Each search resumes one character after the last hit: in "abc c" the c inside "abc" is
    // refused and the final one accepted.
    for (int at = text.indexOf (word); at >= 0; at = text.indexOf (at + 1, word))
    {
        const int end = at + word.length();

        if ((at == 0 || ! isWordCharacter (text[at - 1])) && (end >= text.length() || ! isWordCharacter (text[end])))
            return true;
    }

    return false;
}

struct Named
{
    const char* name;
    int value;
};

// The first match wins, and "#" is no word character, so "c" counts as a whole word inside "c#".
// Each sharp must therefore stand before its natural.
constexpr Named keyNames[] = { { "c#", 1 }, { "db", 1 }, { "c", 0 },   { "d#", 3 }, { "eb", 3 }, { "d", 2 },  { "e", 4 },
                               { "fb", 4 }, { "f#", 6 }, { "gb", 6 },  { "f", 5 },  { "g#", 8 }, { "ab", 8 }, { "g", 7 },
                               { "a#", 10 }, { "bb", 10 }, { "a", 9 }, { "b", 11 }, { "cb", 11 } };

constexpr Named modeNames[] = { { "major", 1 },       { "maj", 1 },       { "minor", 2 },          { "min", 2 },
                                { "ionian", 3 },      { "dorian", 4 },    { "phrygian", 5 },       { "lydian", 6 },
                                { "mixolydian", 7 },  { "aeolian", 8 },   { "locrian", 9 },        { "melodicminor", 10 },
                                { "melodic", 10 },    { "harmonicminor", 11 }, { "harmonic", 11 } };

std::optional<int> readTempo (const juce::String& lower)
{
    const int p = lower.indexOf ("bpm");

    if (p <= 0)
        return {};

    int q = p;

    // Walks backwards from "bpm": in "groove 90 bpm" this steps over the space, and the next loop
    // collects "90".
    while (q > 0 && juce::CharacterFunctions::isWhitespace (lower[q - 1]))
        --q;

    const int digitsEnd = q;

    while (q > 0 && juce::CharacterFunctions::isDigit (lower[q - 1]))
        --q;

    const int after = p + 3;

    // Digits are required and must not touch other letters: "v120bpm" and "120bpms" both give no
    // tempo.
    if (q == digitsEnd || (q > 0 && isWordCharacter (lower[q - 1]))
        || (after < lower.length() && isWordCharacter (lower[after])))
        return {};

    const auto digits = lower.substring (q, digitsEnd);

    // Four digits at most keeps the conversion below within int; "0120" still reads as 120.
    if (digits.length() > 4)
        return {};

    const int value = digits.getIntValue();

    if (value < 30 || value > 300)
        return {};

    return value;
}
} // namespace

MidiFileNameInfo parseMidiFileName (const juce::String& fileName)
{
    // Without a slash the index is -1, so the whole name is kept.
    auto base = fileName.substring (fileName.lastIndexOfChar ('/') + 1);

    if (base.containsChar ('.'))
        base = base.upToLastOccurrenceOf (".", false, false);

    const auto lower = base.toLowerCase();

    MidiFileNameInfo info;
    info.tempo = readTempo (lower);

    for (const auto& k : keyNames)
    {
        const juce::String key (k.name);

        // Tried before the mode names: "Am" gives key 9 and mode 2.
        if (hasWholeWord (lower, key + "m"))
        {
            info.key = k.value;
            info.mode = 2;
            return info;
        }

        for (const auto& m : modeNames)
        {
            // "Db-Major" matches here as "db" + "-" + "major", giving key 1 and mode 1.
            for (const auto* separator : { "", " ", "_", "-" })
            {
                if (hasWholeWord (lower, key + separator + m.name))
                {
                    info.key = k.value;
                    info.mode = m.value;
                    return info;
                }
            }
        }
    }

    // Reached when key and mode are not adjacent: "minor groove in G" gives key 7 here and mode 2
    // in the next loop.
    for (const auto& k : keyNames)
    {
        if (hasWholeWord (lower, k.name))
        {
            info.key = k.value;
            break;
        }
    }

    for (const auto& m : modeNames)
    {
        if (hasWholeWord (lower, m.name))
        {
            info.mode = m.value;
            break;
        }
    }

    if (! info.mode.has_value())
    {
        // Uses base, since lower no longer tells M for major from m for minor.
        if (hasWholeWord (base, "M"))
            info.mode = 1;
        else if (hasWholeWord (base, "m"))
            info.mode = 2;
    }

    return info;
}
} // namespace brc
