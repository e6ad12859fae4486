/*
 * Turns a fixed table of scale rows into a dictionary that can be searched by name, alias, chroma
 * or set number. Each row's interval text is split at its spaces, turned into a chroma and then
 * into a pitch-class set, and the finished record is appended to one vector. Both indexes store
 * positions in that vector, so its order must stay as built. The shared dictionary is built on the
 * first request and handed out by const reference afterwards.
 */
#include "theory/TheoryScaleTypes.h"

#include "theory/TheoryText.h"

namespace brc::theory
{
// The scales and modes, typed in as written: intervals above the tonic, name, aliases.
const std::array<ScaleDictionaryRow, scaleDictionaryRowCount> ScaleDictionary { {
    { "1P 2M 3M 5P 6M", "major pentatonic", { "pentatonic" } }, // 1
    { "1P 2M 3M 4P 5P 6M 7M", "major", { "ionian" } }, // 2
    { "1P 2M 3m 4P 5P 6m 7m", "minor", { "aeolian" } }, // 3
    { "1P 2M 3m 3M 5P 6M", "major blues", {} }, // 4
    { "1P 3m 4P 5d 5P 7m", "minor blues", { "blues" } }, // 5
    { "1P 2M 3m 4P 5P 6M 7M", "melodic minor", {} }, // 6
    { "1P 2M 3m 4P 5P 6m 7M", "harmonic minor", {} }, // 7
    { "1P 2M 3M 4P 5P 6M 7m 7M", "bebop", {} }, // 8
    { "1P 2M 3m 4P 5d 6m 6M 7M", "diminished", { "whole-half diminished" } }, // 9
    { "1P 2M 3m 4P 5P 6M 7m", "dorian", {} }, // 10
    { "1P 2M 3M 4A 5P 6M 7M", "lydian", {} }, // 11
    { "1P 2M 3M 4P 5P 6M 7m", "mixolydian", { "dominant" } }, // 12
    { "1P 2m 3m 4P 5P 6m 7m", "phrygian", {} }, // 13
    { "1P 2m 3m 4P 5d 6m 7m", "locrian", {} }, // 14
    { "1P 3M 4P 5P 7M", "ionian pentatonic", {} }, // 15
    { "1P 3M 4P 5P 7m", "mixolydian pentatonic", { "indian" } }, // 16
    { "1P 2M 4P 5P 6M", "ritusen", {} }, // 17
    { "1P 2M 4P 5P 7m", "egyptian", {} }, // 18
    { "1P 3M 4P 5d 7m", "neopolitan major pentatonic", {} }, // 19
    { "1P 3m 4P 5P 6m", "vietnamese 1", {} }, // 20
    { "1P 2m 3m 5P 6m", "pelog", {} }, // 21
    { "1P 2m 4P 5P 6m", "kumoijoshi", {} }, // 22
    { "1P 2M 3m 5P 6m", "hirajoshi", {} }, // 23
    { "1P 2m 4P 5d 7m", "iwato", {} }, // 24
    { "1P 2m 4P 5P 7m", "in-sen", {} }, // 25
    { "1P 3M 4A 5P 7M", "lydian pentatonic", { "chinese" } }, // 26
    { "1P 3m 4P 6m 7m", "malkos raga", {} }, // 27
    { "1P 3m 4P 5d 7m", "locrian pentatonic", { "minor seven flat five pentatonic" } }, // 28
    { "1P 3m 4P 5P 7m", "minor pentatonic", { "vietnamese 2" } }, // 29
    { "1P 3m 4P 5P 6M", "minor six pentatonic", {} }, // 30
    { "1P 2M 3m 5P 6M", "flat three pentatonic", { "kumoi" } }, // 31
    { "1P 2M 3M 5P 6m", "flat six pentatonic", {} }, // 32
    { "1P 2m 3M 5P 6M", "scriabin", {} }, // 33
    { "1P 3M 5d 6m 7m", "whole tone pentatonic", {} }, // 34
    { "1P 3M 4A 5A 7M", "lydian #5P pentatonic", {} }, // 35
    { "1P 3M 4A 5P 7m", "lydian dominant pentatonic", {} }, // 36
    { "1P 3m 4P 5P 7M", "minor #7M pentatonic", {} }, // 37
    { "1P 3m 4d 5d 7m", "super locrian pentatonic", {} }, // 38
    { "1P 2M 3m 4P 5P 7M", "minor hexatonic", {} }, // 39
    { "1P 2A 3M 5P 5A 7M", "augmented", {} }, // 40
    { "1P 2M 4P 5P 6M 7m", "piongio", {} }, // 41
    { "1P 2m 3M 4A 6M 7m", "prometheus neopolitan", {} }, // 42
    { "1P 2M 3M 4A 6M 7m", "prometheus", {} }, // 43
    { "1P 2m 3M 5d 6m 7m", "mystery #1", {} }, // 44
    { "1P 2m 3M 4P 5A 6M", "six tone symmetric", {} }, // 45
    { "1P 2M 3M 4A 5A 6A", "whole tone", { "messiaen's mode #1" } }, // 46
    { "1P 2m 4P 4A 5P 7M", "messiaen's mode #5", {} }, // 47
    { "1P 2M 3M 4P 5d 6m 7m", "locrian major", { "arabian" } }, // 48
    { "1P 2m 3M 4A 5P 6m 7M", "double harmonic lydian", {} }, // 49
    { "1P 2m 2A 3M 4A 6m 7m", "altered", { "super locrian", "diminished whole tone", "pomeroy" } }, // 50
    { "1P 2M 3m 4P 5d 6m 7m", "locrian #2", { "half-diminished", "aeolian b5" } }, // 51
    { "1P 2M 3M 4P 5P 6m 7m", "mixolydian b6", { "melodic minor fifth mode", "hindu" } }, // 52
    { "1P 2M 3M 4A 5P 6M 7m", "lydian dominant", { "lydian b7", "overtone" } }, // 53
    { "1P 2M 3M 4A 5A 6M 7M", "lydian augmented", {} }, // 54
    { "1P 2m 3m 4P 5P 6M 7m", "dorian b2", { "phrygian #6", "melodic minor second mode" } }, // 55
    { "1P 2m 3m 4d 5d 6m 7d", "ultralocrian", { "superlocrian bb7", "superlocrian diminished" } }, // 56
    { "1P 2m 3m 4P 5d 6M 7m", "locrian 6", { "locrian natural 6", "locrian sharp 6" } }, // 57
    { "1P 2A 3M 4P 5P 5A 7M", "augmented heptatonic", {} }, // 58
    { "1P 2M 3m 4A 5P 6M 7m", "dorian #4", { "ukrainian dorian", "romanian minor", "altered dorian" } }, // 59
    { "1P 2M 3m 4A 5P 6M 7M", "lydian diminished", {} }, // 60
    { "1P 2M 3M 4A 5A 7m 7M", "leading whole tone", {} }, // 61
    { "1P 2M 3M 4A 5P 6m 7m", "lydian minor", {} }, // 62
    { "1P 2m 3M 4P 5P 6m 7m", "phrygian dominant", { "spanish", "phrygian major" } }, // 63
    { "1P 2m 3m 4P 5P 6m 7M", "balinese", {} }, // 64
    { "1P 2m 3m 4P 5P 6M 7M", "neopolitan major", {} }, // 65
    { "1P 2M 3M 4P 5P 6m 7M", "harmonic major", {} }, // 66
    { "1P 2m 3M 4P 5P 6m 7M", "double harmonic major", { "gypsy" } }, // 67
    { "1P 2M 3m 4A 5P 6m 7M", "hungarian minor", {} }, // 68
    { "1P 2A 3M 4A 5P 6M 7m", "hungarian major", {} }, // 69
    { "1P 2m 3M 4P 5d 6M 7m", "oriental", {} }, // 70
    { "1P 2m 3m 3M 4A 5P 7m", "flamenco", {} }, // 71
    { "1P 2m 3m 4A 5P 6m 7M", "todi raga", {} }, // 72
    { "1P 2m 3M 4P 5d 6m 7M", "persian", {} }, // 73
    { "1P 2m 3M 5d 6m 7m 7M", "enigmatic", {} }, // 74
    { "1P 2M 3M 4P 5A 6M 7M", "major augmented", { "major #5", "ionian augmented", "ionian #5" } }, // 75
    { "1P 2A 3M 4A 5P 6M 7M", "lydian #9", {} }, // 76
    { "1P 2m 2M 4P 4A 5P 6m 7M", "messiaen's mode #4", {} }, // 77
    { "1P 2m 3M 4P 4A 5P 6m 7M", "purvi raga", {} }, // 78
    { "1P 2m 3m 3M 4P 5P 6m 7m", "spanish heptatonic", {} }, // 79
    { "1P 2M 3m 3M 4P 5P 6M 7m", "bebop minor", {} }, // 80
    { "1P 2M 3M 4P 5P 5A 6M 7M", "bebop major", {} }, // 81
    { "1P 2m 3m 4P 5d 5P 6m 7m", "bebop locrian", {} }, // 82
    { "1P 2M 3m 4P 5P 6m 7m 7M", "minor bebop", {} }, // 83
    { "1P 2M 3M 4P 5d 5P 6M 7M", "ichikosucho", {} }, // 84
    { "1P 2M 3m 4P 5P 6m 6M 7M", "minor six diminished", {} }, // 85
    { "1P 2m 3m 3M 4A 5P 6M 7m", "half-whole diminished", { "dominant diminished", "messiaen's mode #2" } }, // 86
    { "1P 3m 3M 4P 5P 6M 7m 7M", "kafi raga", {} }, // 87
    { "1P 2M 3M 4P 4A 5A 6A 7M", "messiaen's mode #6", {} }, // 88
    { "1P 2M 3m 3M 4P 5d 5P 6M 7m", "composite blues", {} }, // 89
    { "1P 2M 3m 3M 4A 5P 6m 7m 7M", "messiaen's mode #3", {} }, // 90
    { "1P 2m 2M 3m 4P 4A 5P 6m 6M 7M", "messiaen's mode #7", {} }, // 91
    { "1P 2m 2M 3m 3M 4P 5d 5P 6m 6M 7m 7M", "chromatic", {} }, // 92
} };

// Works through the rows in table order, so record i comes from row i. In the first row, 1P 2M 3M
// 5P 6M lies at semitones 0, 2, 4, 7 and 9, which gives the chroma 101010010100 and the set number
// 2048 + 512 + 128 + 16 + 4 = 2708. The name, the alias "pentatonic", the chroma and 2708 then
// lead to position 0.
ScaleTypeDictionary buildScaleTypes()
{
    ScaleTypeDictionary dictionary;
    // One record is added per row, so this single allocation lasts for the whole loop.
    dictionary.scaleTypes.reserve (ScaleDictionary.size());

    // Table order decides ties: emplace leaves an existing key alone, so if two rows share a key
    // the earlier row keeps it.
    for (const auto& source : ScaleDictionary)
    {
        ScaleType scale;
        // Rows need exactly one space between intervals, because a doubled space would put an
        // empty item into this list.
        const auto intervals = splitOnSpaces (source.intervals);
        // The set arrives by value, so the name and intervals written next change this record and
        // not the cached set.
        scale.set = getPitchClassSet (listToChroma (intervals));
        scale.set.name.assign (source.name);
        // Replaces the intervals computed from the chroma, whose names come from a fixed list of
        // twelve. The lydian row writes 4A for six semitones, which that list names 5d, so without
        // this line the row's own spelling would be lost.
        scale.set.intervals = intervals;

        // Rows with fewer than three aliases leave blank slots. Skipping them keeps the empty text
        // out of both the record and the name index.
        for (const auto alias : source.aliases)
            if (! alias.empty())
                scale.aliases.emplace_back (alias);

        // The size before the append is the position this record will get, so it must be read
        // ahead of push_back.
        const auto position = dictionary.scaleTypes.size();
        dictionary.scaleTypeNumberIndex.emplace (scale.set.setNum, position);
        dictionary.scaleTypeIndex.emplace (scale.set.name, position);

        // Aliases share one index with names and chromas, so an alias equal to an earlier key is
        // still listed in the record but leads to the earlier record.
        for (const auto& alias : scale.aliases)
            dictionary.scaleTypeIndex.emplace (alias, position);

        // The chroma must be indexed before the record is moved into the vector, since the move
        // may leave its strings empty.
        dictionary.scaleTypeIndex.emplace (scale.set.chroma, position);
        dictionary.scaleTypes.push_back (std::move (scale));
    }

    return dictionary;
}

const ScaleTypeDictionary& scaleTypeDictionary()
{
    // The language runs this initialiser once even when several threads arrive together; the
    // others wait until the build is done. The reference stays valid until the program shuts down.
    static const ScaleTypeDictionary dictionary = buildScaleTypes();
    return dictionary;
}
} // namespace brc::theory
