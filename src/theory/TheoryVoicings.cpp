/*
 * Finds playable voicings of a chord symbol inside a note range. The symbol is cut into tonic and
 * type, the type selects interval stacks from a dictionary, and each stack is tried from each key
 * of the range that has the right pitch class. Limits are compared as MIDI numbers, while the
 * results are built by transposing note names, so they keep the chord's spelling.
 */
#include "theory/TheoryVoicings.h"

#include "theory/TheoryChordSymbol.h"
#include "theory/TheoryInterval.h"
#include "theory/TheoryNote.h"
#include "theory/TheoryTables.h"
#include "theory/TheoryText.h"

namespace brc::theory
{
const VoicingDictionary& defaultVoicingDictionary()
{
    static const VoicingDictionary dictionary {
        { "M", { "1P 3M 5P", "3M 5P 8P", "5P 8P 10M" } },
        { "m", { "1P 3m 5P", "3m 5P 8P", "5P 8P 10m" } },
        { "o", { "1P 3m 5d", "3m 5d 8P", "5d 8P 10m" } },
        { "aug", { "1P 3m 5A", "3m 5A 8P", "5A 8P 10m" } },
        { "m7", { "3m 5P 7m 9M", "7m 9M 10m 12P" } },
        { "7", { "3M 6M 7m 9M", "7m 9M 10M 13M" } },
        { "^7", { "3M 5P 7M 9M", "7M 9M 10M 12P" } },
        { "69", { "3M 5P 6A 9M" } },
        { "m7b5", { "3m 5d 7m 8P", "7m 8P 10m 12d" } },
        { "7b9", { "3M 6m 7m 9m", "7m 9m 10M 13m" } },
        { "7b13", { "3M 6m 7m 9m", "7m 9m 10M 13m" } },
        { "o7", { "1P 3m 5d 6M", "5d 6M 8P 10m" } },
        { "7#11", { "7m 9M 11A 13A" } },
        { "7#9", { "3M 7m 9A" } },
        { "mM7", { "3m 5P 7M 9M", "7M 9M 10m 12P" } },
        { "m6", { "3m 5P 6M 9M", "6M 9M 10m 12P" } },
    };

    return dictionary;
}

std::optional<std::vector<std::string>> lookupVoicingStacks (std::string_view type, const VoicingDictionary& dictionary)
{
    // The map's transparent comparator lets a string_view be looked up without building a string
    // first.
    if (const auto found = dictionary.find (type); found != dictionary.end())
        return found->second;

    // The parser takes a whole chord symbol, so a tonic is put in front; just the resulting type
    // symbols are used.
    const auto chord = parseChordSymbol ("C" + std::string (type));

    // The order of the symbols matters, as the first one with an entry wins.
    for (const auto& symbol : chord.symbols)
        if (const auto found = dictionary.find (symbol); found != dictionary.end())
            return found->second;

    if (type.empty())
        if (const auto found = dictionary.find (std::string_view ("M")); found != dictionary.end())
            return found->second;

    return std::nullopt;
}

std::vector<Voicing> searchVoicings (std::string_view symbol, const std::vector<std::string>& range, const VoicingDictionary& dictionary)
{
    const auto tokens = tokenizeChordSymbol (symbol);

    if (tokens.tonic.empty())
        return {};

    const auto stacks = lookupVoicingStacks (tokens.type, dictionary);

    // The range must be known to hold a note before its last element is read below.
    if (! stacks.has_value() || range.empty())
        return {};

    const auto highest = noteNameToMidi (range.back());

    if (! highest.has_value())
        return {};

    // Every key of the range, named once; its pitch class is its MIDI number modulo 12.
    struct Key
    {
        std::string name;
        int chroma;
    };

    std::vector<Key> keys;

    for (const auto number : midiRangeOfNotes (range))
        keys.push_back ({ midiToNoteName (number), positiveMod (number, 12) });

    std::vector<Voicing> voicings;

    for (const auto& stack : *stacks)
    {
        const auto intervals = splitOnSpaces (stack);

        // An empty stack has no first or last interval, which the following steps read.
        if (intervals.empty())
            continue;

        std::vector<std::string> shape;
        shape.reserve (intervals.size());

        // Measures each tone from the bottom tone instead of the tonic: 3M 5P 7M 9M becomes 1P 3m
        // 5P 7m.
        for (const auto& interval : intervals)
            shape.push_back (subtractIntervals (interval, intervals.front()));

        // The bottom tone need not be the tonic; for C and a stack starting with 3M it is E.
        const auto bottom = transposeNote (tokens.tonic, intervals.front());

        if (bottom.empty())
            continue;

        const auto bottomChroma = noteChroma (bottom);

        for (const auto& key : keys)
        {
            if (key.chroma != bottomChroma)
                continue;

            // Testing the last tone is enough because stacks are written in ascending order, and
            // the bottom tone is itself a key of the range.
            const auto top = noteNameToMidi (transposeNote (key.name, shape.back()));

            if (! top.has_value() || *top > *highest)
                continue;

            // Spelled like the bottom tone ("A#3" rather than "Bb3"), octave kept across B and C.
            const auto start = enharmonicNote (key.name, bottom);
            Voicing voicing;
            voicing.reserve (shape.size());

            for (const auto& interval : shape)
                voicing.push_back (transposeNote (start, interval));

            voicings.push_back (std::move (voicing));
        }
    }

    return voicings;
}
} // namespace brc::theory
