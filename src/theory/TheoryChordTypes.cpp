/*
 * Turns the table of spelled chord types into the dictionary that symbol lookup and the chord type
 * lists read. Each row is split into words, its intervals are reduced to a pitch-class set and a
 * quality code, and the finished record is copied into an index under its name, symbols and
 * chroma. Only after that are the records sorted by set number into the ordered list, because the
 * index depends on table order to settle shared keys. The result is built once, on first request,
 * and then shared as a constant by all callers.
 */
#include "theory/TheoryChordTypes.h"

#include "theory/TheoryText.h"

#include <algorithm>

namespace brc::theory
{
// The chord types, typed in as written: intervals above the root, full name, symbols (two
// adjacent spaces stand for an empty symbol: "M ^  maj" holds "M", "^", "" and "maj"), mood words.
const std::array<ChordDictionaryRow, chordDictionaryRowCount> ChordDictionary { {
    { "1P 3M 5P", "major", "M ^  maj", "bright, stable, uplifting" }, // 1
    { "1P 3M 5P 7M", "major seventh", "maj7 \xCE\x94 ma7 M7 Maj7 ^7", "warm, dreamy, sophisticated" }, // 2
    { "1P 3M 5P 7M 9M", "major ninth", "maj9 \xCE\x94" "9 ^9", "lush, expansive, jazzy" }, // 3
    { "1P 3M 5P 7M 9M 13M", "major thirteenth", "maj13 Maj13 ^13", "rich, vibrant, colorful" }, // 4
    { "1P 3M 5P 6M", "sixth", "6 add6 add13 M6", "nostalgic, playful, vintage" }, // 5
    { "1P 3M 5P 6M 9M", "sixth added ninth", "6add9 6/9 69 M69", "smooth, mellow, jazzy" }, // 6
    { "1P 3M 6m 7M", "major seventh flat sixth", "M7b6 ^7b6", "bittersweet, mysterious, enigmatic" }, // 7
    { "1P 3M 5P 7M 11A", "major seventh sharp eleventh", "maj#4 \xCE\x94#4 \xCE\x94#11 M7#11 ^7#11 maj7#11", "airy, ethereal, modern-jazz sound" }, // 8
    { "1P 3m 5P", "minor", "m min -", "melancholy, introspective, somber" }, // 9
    { "1P 3m 5P 7m", "minor seventh", "m7 min7 mi7 -7", "mellow, reflective, jazzy" }, // 10
    { "1P 3m 5P 7M", "minor/major seventh", "m/ma7 m/maj7 mM7 mMaj7 m/M7 -\xCE\x94" "7 m\xCE\x94 -^7 -maj7", "dark, haunting, enigmatic" }, // 11
    { "1P 3m 5P 6M", "minor sixth", "m6 -6", "moody, introspective, jazz-flavored" }, // 12
    { "1P 3m 5P 7m 9M", "minor ninth", "m9 -9", "moody, lush, smooth jazz" }, // 13
    { "1P 3m 5P 7M 9M", "minor/major ninth", "mM9 mMaj9 -^9", "mysterious, complex, emotionally ambiguous" }, // 14
    { "1P 3m 5P 7m 9M 11P", "minor eleventh", "m11 -11", "introspective, deep, sophisticated jazz" }, // 15
    { "1P 3m 5P 7m 9M 13M", "minor thirteenth", "m13 -13", "rich, lush, introspective jazz" }, // 16
    { "1P 3m 5d", "diminished", "dim \xC2\xB0 o", "tense, unstable, eerie" }, // 17
    { "1P 3m 5d 7d", "diminished seventh", "dim7 \xC2\xB0" "7 o7", "dramatic, anxious, suspenseful" }, // 18
    { "1P 3m 5d 7m", "half-diminished", "m7b5 \xC3\xB8 -7b5 h7 h", "reflective, unsettled, melancholic jazz" }, // 19
    { "1P 3M 5P 7m", "dominant seventh", "7 dom", "bluesy, energetic, tension-seeking" }, // 20
    { "1P 3M 5P 7m 9M", "dominant ninth", "9", "soulful, funky, energetic jazz" }, // 21
    { "1P 3M 5P 7m 9M 13M", "dominant thirteenth", "13", "vibrant, jazzy, energetic" }, // 22
    { "1P 3M 5P 7m 11A", "lydian dominant seventh", "7#11 7#4", "bright, colorful, sophisticated jazz fusion" }, // 23
    { "1P 3M 5P 7m 9m", "dominant flat ninth", "7b9", "tense, exotic, dramatic" }, // 24
    { "1P 3M 5P 7m 9A", "dominant sharp ninth", "7#9", "gritty, bluesy, intense" }, // 25
    { "1P 3M 7m 9m", "altered", "alt7", "dissonant, sophisticated, intense jazz tension" }, // 26
    { "1P 4P 5P", "suspended fourth", "sus4 sus", "open, ambiguous, spacious" }, // 27
    { "1P 2M 5P", "suspended second", "sus2", "dreamy, open, reflective" }, // 28
    { "1P 4P 5P 7m", "suspended fourth seventh", "7sus4 7sus", "unresolved, spacious, modern jazz feel" }, // 29
    { "1P 5P 7m 9M 11P", "eleventh", "11", "expansive, modern jazz, rich harmonic tension" }, // 30
    { "1P 4P 5P 7m 9m", "suspended fourth flat ninth", "b9sus phryg 7b9sus 7b9sus4", "dark, exotic, flamenco-inspired tension" }, // 31
    { "1P 5P", "fifth", "5", "" }, // 32
    { "1P 3M 5A", "augmented", "aug + +5 ^#5", "" }, // 33
    { "1P 3m 5A", "minor augmented", "m#5 -#5 m+", "" }, // 34
    { "1P 3M 5A 7M", "augmented seventh", "maj7#5 maj7+5 +maj7 ^7#5", "" }, // 35
    { "1P 3M 5P 7M 9M 11A", "major sharp eleventh (lydian)", "maj9#11 \xCE\x94" "9#11 ^9#11", "" }, // 36
    { "1P 2M 4P 5P", "", "sus24 sus4add9", "" }, // 37
    { "1P 3M 5A 7M 9M", "", "maj9#5 Maj9#5", "" }, // 38
    { "1P 3M 5A 7m", "", "7#5 +7 7+ 7aug aug7", "" }, // 39
    { "1P 3M 5A 7m 9A", "", "7#5#9 7#9#5 7alt", "" }, // 40
    { "1P 3M 5A 7m 9M", "", "9#5 9+", "" }, // 41
    { "1P 3M 5A 7m 9M 11A", "", "9#5#11", "" }, // 42
    { "1P 3M 5A 7m 9m", "", "7#5b9 7b9#5", "" }, // 43
    { "1P 3M 5A 7m 9m 11A", "", "7#5b9#11", "" }, // 44
    { "1P 3M 5A 9A", "", "+add#9", "" }, // 45
    { "1P 3M 5A 9M", "", "M#5add9 +add9", "" }, // 46
    { "1P 3M 5P 6M 11A", "", "M6#11 M6b5 6#11 6b5", "" }, // 47
    { "1P 3M 5P 6M 7M 9M", "", "M7add13", "" }, // 48
    { "1P 3M 5P 6M 9M 11A", "", "69#11", "" }, // 49
    { "1P 3m 5P 6M 9M", "", "m69 -69", "" }, // 50
    { "1P 3M 5P 6m 7m", "", "7b6", "" }, // 51
    { "1P 3M 5P 7M 9A 11A", "", "maj7#9#11", "" }, // 52
    { "1P 3M 5P 7M 9M 11A 13M", "", "M13#11 maj13#11 M13+4 M13#4", "" }, // 53
    { "1P 3M 5P 7M 9m", "", "M7b9", "" }, // 54
    { "1P 3M 5P 7m 11A 13m", "", "7#11b13 7b5b13", "" }, // 55
    { "1P 3M 5P 7m 13M", "", "7add6 67 7add13", "" }, // 56
    { "1P 3M 5P 7m 9A 11A", "", "7#9#11 7b5#9 7#9b5", "" }, // 57
    { "1P 3M 5P 7m 9A 11A 13M", "", "13#9#11", "" }, // 58
    { "1P 3M 5P 7m 9A 11A 13m", "", "7#9#11b13", "" }, // 59
    { "1P 3M 5P 7m 9A 13M", "", "13#9", "" }, // 60
    { "1P 3M 5P 7m 9A 13m", "", "7#9b13", "" }, // 61
    { "1P 3M 5P 7m 9M 11A", "", "9#11 9+4 9#4", "" }, // 62
    { "1P 3M 5P 7m 9M 11A 13M", "", "13#11 13+4 13#4", "" }, // 63
    { "1P 3M 5P 7m 9M 11A 13m", "", "9#11b13 9b5b13", "" }, // 64
    { "1P 3M 5P 7m 9m 11A", "", "7b9#11 7b5b9 7b9b5", "" }, // 65
    { "1P 3M 5P 7m 9m 11A 13M", "", "13b9#11", "" }, // 66
    { "1P 3M 5P 7m 9m 11A 13m", "", "7b9b13#11 7b9#11b13 7b5b9b13", "" }, // 67
    { "1P 3M 5P 7m 9m 13M", "", "13b9", "" }, // 68
    { "1P 3M 5P 7m 9m 13m", "", "7b9b13", "" }, // 69
    { "1P 3M 5P 7m 9m 9A", "", "7b9#9", "" }, // 70
    { "1P 3M 5P 9M", "", "Madd9 2 add9 add2", "" }, // 71
    { "1P 3M 5P 9m", "", "Maddb9", "" }, // 72
    { "1P 3M 5d", "", "Mb5", "" }, // 73
    { "1P 3M 5d 6M 7m 9M", "", "13b5", "" }, // 74
    { "1P 3M 5d 7M", "", "M7b5", "" }, // 75
    { "1P 3M 5d 7M 9M", "", "M9b5", "" }, // 76
    { "1P 3M 5d 7m", "", "7b5", "" }, // 77
    { "1P 3M 5d 7m 9M", "", "9b5", "" }, // 78
    { "1P 3M 7m", "", "7no5", "" }, // 79
    { "1P 3M 7m 13m", "", "7b13", "" }, // 80
    { "1P 3M 7m 9M", "", "9no5", "" }, // 81
    { "1P 3M 7m 9M 13M", "", "13no5", "" }, // 82
    { "1P 3M 7m 9M 13m", "", "9b13", "" }, // 83
    { "1P 3m 4P 5P", "", "madd4", "" }, // 84
    { "1P 3m 5P 6m 7M", "", "mMaj7b6", "" }, // 85
    { "1P 3m 5P 6m 7M 9M", "", "mMaj9b6", "" }, // 86
    { "1P 3m 5P 7m 11P", "", "m7add11 m7add4", "" }, // 87
    { "1P 3m 5P 9M", "", "madd9", "" }, // 88
    { "1P 3m 5d 6M 7M", "", "o7M7", "" }, // 89
    { "1P 3m 5d 7M", "", "oM7", "" }, // 90
    { "1P 3m 6m 7M", "", "mb6M7", "" }, // 91
    { "1P 3m 6m 7m", "", "m7#5", "" }, // 92
    { "1P 3m 6m 7m 9M", "", "m9#5", "" }, // 93
    { "1P 3m 5A 7m 9M 11P", "", "m11A", "" }, // 94
    { "1P 3m 6m 9m", "", "mb6b9", "" }, // 95
    { "1P 2M 3m 5d 7m", "", "m9b5", "" }, // 96
    { "1P 4P 5A 7M", "", "M7#5sus4", "" }, // 97
    { "1P 4P 5A 7M 9M", "", "M9#5sus4", "" }, // 98
    { "1P 4P 5A 7m", "", "7#5sus4", "" }, // 99
    { "1P 4P 5P 7M", "", "M7sus4", "" }, // 100
    { "1P 4P 5P 7M 9M", "", "M9sus4", "" }, // 101
    { "1P 4P 5P 7m 9M", "", "9sus4 9sus", "" }, // 102
    { "1P 4P 5P 7m 9M 13M", "", "13sus4 13sus", "" }, // 103
    { "1P 4P 5P 7m 9m 13m", "", "7sus4b9b13 7b9b13sus4", "" }, // 104
    { "1P 4P 7m 10m", "", "4 quartal", "" }, // 105
    { "1P 5P 7m 9m 11P", "", "11b9", "" }, // 106
} };

namespace
{
// Records that share a set number keep table order, except that these rows (1-based) come
// first among them. This order is visible: in the lists of all names and first symbols, and in
// the order in which chord detection offers candidates that share a pitch-class set.
constexpr std::array<std::size_t, 2> rowsFirstAmongEqualSets { 48, 83 };

// Compares whole names, so compound intervals do not count as their simple forms: "3m" is not
// found in a list that holds only "10m" or "13m".
bool contains (const std::vector<std::string>& items, std::string_view text)
{
    return std::find (items.begin(), items.end(), text) != items.end();
}
} // namespace

// Gives lookups something to return when a key is not found: findChordType copies this record on a
// miss, so its callers test set.empty instead of handling a null.
const ChordType& noChordType()
{
    static const ChordType empty;
    return empty;
}

// Works on the spelling, not on the sounding pitch classes, and looks at the fifth only after the
// third is known. "1P 3M 5A" is augmented, but "1P 3m 5A" stays minor and "1P 3M 5d" stays major,
// because each altered fifth counts with one kind of third only. "1P 4P 7m 10m" is other, since
// its tenth is not read as a third.
int chordQualityOfIntervals (const std::vector<std::string>& intervals)
{
    // The major third is tested first, so it would win in a list that held both thirds.
    if (contains (intervals, "3M"))
        return contains (intervals, "5A") ? chordQualityAugmented : chordQualityMajor;

    if (contains (intervals, "3m"))
        return contains (intervals, "5d") ? chordQualityDiminished : chordQualityMinor;

    return chordQualityOther;
}

// Runs in two passes: the first walks the table in written order, fills the index and collects the
// records, the second sorts the records and moves them into the list. Index and list hold separate
// copies, so a change to one after the build would not show in the other.
ChordTypeDictionary buildChordTypes()
{
    // Carries the tie-break flag beside the record, because the row number it comes from is no
    // longer known once the entries are being sorted.
    struct SortEntry
    {
        ChordType type;
        bool firstAmongEqualSets;
    };

    ChordTypeDictionary dictionary;
    std::vector<SortEntry> entries;
    entries.reserve (ChordDictionary.size());

    for (std::size_t row = 0; row < ChordDictionary.size(); ++row)
    {
        const auto& source = ChordDictionary[row];
        auto intervals = splitOnSpaces (source.intervals);

        ChordType type;
        // Only the set's pitch-class data is kept from this call; its interval list is replaced on
        // the next line.
        type.set = getPitchClassSet (listToChroma (intervals));
        type.set.intervals = intervals; // as written, so compound intervals stay above the octave
        type.name.assign (source.fullName);
        // Must use the written intervals, as equal sets can differ in quality: "1P 3M 6m 7M" is
        // major and "1P 3M 5A 7M" is augmented, though both cover semitones 0, 4, 8 and 11.
        type.quality = chordQualityOfIntervals (intervals);
        type.symbols = splitOnSpaces (source.symbols);

        // From here on the record is copied into the index, so all its fields have to be filled in
        // before this point. Rows without a name are skipped to keep them off the empty key, which
        // belongs to the major triad through its empty symbol; that is how a plain "C", whose type
        // text is empty, finds its chord.
        if (! type.name.empty())
            dictionary.chordTypeIndex.emplace (type.name, type);

        // emplace leaves an existing entry alone, so a key that occurs twice stays with the
        // earlier row.
        for (const auto& symbol : type.symbols)
            dictionary.chordTypeIndex.emplace (symbol, type);

        // Rows 4 and 48 both cover semitones 0, 2, 4, 7, 9 and 11, so this chroma stays with row
        // 4, "major thirteenth", even though row 48 comes before it in the sorted list.
        dictionary.chordTypeIndex.emplace (type.set.chroma, type);

        // The loop counts rows from 0 and the exception list from 1, hence the + 1.
        const bool first = std::find (rowsFirstAmongEqualSets.begin(), rowsFirstAmongEqualSets.end(), row + 1) != rowsFirstAmongEqualSets.end();
        // The record is moved away here, so this has to stay after the index copies.
        entries.push_back ({ std::move (type), first });
    }

    // The sort has to be stable: entries with the same set number and the same flag compare as
    // equal, and only stability then keeps them in table order.
    std::stable_sort (entries.begin(), entries.end(), [] (const SortEntry& a, const SortEntry& b) {
        if (a.type.set.setNum != b.type.set.setNum)
            return a.type.set.setNum < b.type.set.setNum;

        // True only when a is flagged and b is not, which keeps the ordering strict. Row 83 (9b13)
        // thus precedes row 41 (9#5), which has the same pitch classes.
        return a.firstAmongEqualSets && ! b.firstAmongEqualSets;
    });

    dictionary.chordTypes.reserve (entries.size());

    // Drops the flags and keeps the sorted order. Moving is fine because the index owns its copies
    // and entries ends with this function.
    for (auto& entry : entries)
        dictionary.chordTypes.push_back (std::move (entry.type));

    return dictionary;
}

// Returns a reference to the single instance, so lookups such as findChordType can search the
// index without copying the dictionary.
const ChordTypeDictionary& chordTypeDictionary()
{
    // The language guarantees that this initialisation runs once even when several threads arrive
    // together; the others wait for it. If the build throws, for instance when memory runs out,
    // the next call tries again.
    static const ChordTypeDictionary dictionary = buildChordTypes();
    return dictionary;
}
} // namespace brc::theory
