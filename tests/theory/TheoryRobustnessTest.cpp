#include "theory/TheoryLibrary.h"
#include "theory/TheoryTestHelpers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#if defined(__linux__)
 #include <unistd.h>
#endif

using namespace brc::theory;
using namespace orvelle::test::theory;

/*  Text reaches the theory library from the chord-entry page, from file names and from chord
    detection, so every parser must take any text: no exception, no crash, no unbounded growth
    of the caches. These tests feed random and very long texts to everything that reads text and
    check the invariants that hold for every answer. */

namespace
{
// Checks what holds for any answer: an empty record, or one that agrees with itself.
void checkInvariants (const std::string& text)
{
    const auto note = parseNote (text);

    if (! note.isEmpty)
    {
        ASSERT_FALSE (note.name.empty());
        ASSERT_GE (note.chroma, 0);
        ASSERT_LT (note.chroma, 12);

        if (note.name.size() <= 64)
        {
            ASSERT_EQ (parseNote (note.name).height, note.height);
        }
    }

    const auto interval = parseInterval (text);

    if (! interval.isEmpty)
    {
        ASSERT_EQ (7LL * interval.coordinates[0] + 12LL * interval.coordinates[1], interval.semitones);
        ASSERT_GE (interval.chroma, 0);
        ASSERT_LT (interval.chroma, 12);
    }

    const auto chord = parseChordSymbol (text);
    ASSERT_EQ (chord.set.empty, chord.set.intervals.empty());
    ASSERT_TRUE (chord.set.empty || chord.notes.empty() || chord.notes.size() == chord.set.intervals.size());
}

// Hands one text to every operation of the library that reads text, in every argument position.
void feedEverywhere (const std::string& text)
{
    checkInvariants (text);

    tokenizeNoteName (text);
    noteChroma (text);
    noteNameToMidi (text);
    noteOrNumberToMidi (text);
    enharmonicNote (text);
    enharmonicNote ("C4", text);
    enharmonicNote (text, "C");
    midiRangeOfNotes ({ text, "C4" });
    noteNamesOfRange ({ "C4", text }, true);

    splitIntervalName (text);
    subtractIntervals (text, "3M");
    subtractIntervals ("3M", text);
    transposeNote (text, "3M");
    transposeNote ("C4", text);
    noteDistance (text, "C4");
    noteDistance ("C4", text);

    isChroma (text);
    getPitchClassSet (text);
    chromaModes (text, true);
    chromaToIntervals (text);
    listToChroma ({ text, "C", text });
    listModes ({ text }, false);

    tokenizeChordSymbol (text);
    buildChord (text, "C", "");
    buildChord ("m7", text, "");
    buildChord ("", "C", text);
    findChordType (text);
    detectChordNames ({ text, "E", "G" });
    detectChordNames ({ "C", text });

    lookupVoicingStacks (text, defaultVoicingDictionary());
    searchVoicings (text, { "C3", "C5" });
    searchVoicings ("Cm7", { text, "C5" });
    searchVoicings ("Cm7", { "C3", text });

    splitOnSpaces (text);
    escapeRegex (text);
}

std::string randomText (std::mt19937& random)
{
    static const std::string alphabet = "CDEFGABcdefgabHhx##bb--0123456789  /mMPAdd^+ujsio7\n\r\t" + delta + degree + oSlash;
    static const std::vector<std::string> pieces { "C", "F#", "Bb", "Dx", "4", "-1", "99999999999", "maj7", "m7b5", "/",
                                                   "/E", "6/9", "3M", "M3", "AA", "dddd", "P", "13", "sus4", delta,
                                                   oSlash, degree, "Aug", " ", "\n", "100010010000", "x" };

    std::uniform_int_distribution<int> kind (0, 2);
    std::uniform_int_distribution<std::size_t> length (0, 40);
    const auto n = length (random);
    std::string text;

    switch (kind (random))
    {
        case 0: // any bytes
            for (std::size_t i = 0; i < n; ++i)
                text += static_cast<char> (std::uniform_int_distribution<int> (0, 255) (random));
            break;

        case 1: // characters that mean something to the parsers
            for (std::size_t i = 0; i < n; ++i)
                text += alphabet[std::uniform_int_distribution<std::size_t> (0, alphabet.size() - 1) (random)];
            break;

        default: // runs of meaningful pieces, so that the deeper paths are reached
            for (std::size_t i = 0; i < n / 4; ++i)
                text += pieces[std::uniform_int_distribution<std::size_t> (0, pieces.size() - 1) (random)];
            break;
    }

    return text;
}

std::vector<std::string> longTexts()
{
    constexpr std::size_t megabyte = 1 << 20;
    std::mt19937 random (7);
    std::string noise;

    for (std::size_t i = 0; i < megabyte; ++i)
        noise += static_cast<char> (std::uniform_int_distribution<int> (0, 255) (random));

    std::string slashes;

    for (std::size_t i = 0; i < megabyte / 2; ++i)
        slashes += "C/";

    return {
        std::string (megabyte, '#'),
        "C" + std::string (1000000, '#') + "4",     // the most accidentals a note may have
        "C" + std::string (1000001, '#') + "4",     // one more
        "C" + std::string (500000, 'x'),
        "C" + std::string (megabyte, 'b'),
        "C" + std::string (megabyte, '9'),
        "C-" + std::string (megabyte, '9'),
        "C" + std::string (megabyte, '0') + "4",
        std::string (megabyte, '9') + "M",
        "M" + std::string (megabyte, '9'),
        "-" + std::string (megabyte, '0') + "3M",
        std::string (megabyte, '('),
        std::string (megabyte, ' '),
        "C" + std::string (megabyte, ' '),
        "C" + std::string (megabyte / 8, '\n'),
        "Cmaj7/" + std::string (megabyte, 'E'),
        slashes,
        std::string (megabyte, '1'),
        noise,
    };
}

bool runningUnderASanitizer()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
 #else
    return false;
 #endif
#else
    return false;
#endif
}

// Resident memory of the process in bytes (Linux), or 0 when unknown.
long long residentBytes()
{
#if defined(__linux__)
    std::ifstream statm ("/proc/self/statm");
    long long pages = 0;
    long long resident = 0;

    if (! (statm >> pages >> resident))
        return 0;

    return resident * static_cast<long long> (sysconf (_SC_PAGESIZE));
#else
    return 0;
#endif
}
} // namespace

TEST (TheoryRobustness, RandomTextsReachEveryParserWithoutHarm)
{
    std::mt19937 random (20240601);

    for (int i = 0; i < 3000; ++i)
    {
        const auto text = randomText (random);
        SCOPED_TRACE (::testing::PrintToString (text));
        ASSERT_NO_THROW (feedEverywhere (text));

        if (HasFatalFailure())
            return;
    }

    EXPECT_LE (noteCacheSize(), noteCacheCapacity);
    EXPECT_LE (intervalCacheSize(), intervalCacheCapacity);
    EXPECT_LE (pitchClassSetCacheSize(), pitchClassSetCacheCapacity);
}

TEST (TheoryRobustness, VeryLongTextsAreHandledWithoutHarm)
{
    for (const auto& text : longTexts())
    {
        SCOPED_TRACE (::testing::PrintToString (text.substr (0, 24)) + " (" + std::to_string (text.size()) + " bytes)");
        ASSERT_NO_THROW (feedEverywhere (text));

        if (HasFatalFailure())
            return;
    }

    // The note at the accidental limit is a note; one accidental more is not.
    EXPECT_FALSE (parseNote ("C" + std::string (1000000, '#') + "4").isEmpty);
    EXPECT_TRUE (parseNote ("C" + std::string (1000001, '#') + "4").isEmpty);
    EXPECT_TRUE (parseChordSymbol (std::string (1 << 20, '(')).set.empty);

    EXPECT_LE (noteCacheSize(), noteCacheCapacity);
    EXPECT_LE (intervalCacheSize(), intervalCacheCapacity);
}

TEST (TheoryRobustness, LongListsOfNotesAreHandledWithoutHarm)
{
    Strings notes;

    for (int i = 0; i < 20000; ++i)
        notes.push_back (i % 2 == 0 ? "0" : "127");

    EXPECT_EQ (midiRangeOfNotes (notes).size(), 19999u * 127u + 1u);

    Strings chordTones;

    for (int i = 0; i < 100000; ++i)
        chordTones.push_back (i % 3 == 0 ? "C" : (i % 3 == 1 ? "E4" : "G" + std::to_string (i % 9)));

    EXPECT_EQ (detectChordNames (chordTones), (Strings { "CM", "Em#5/C" }));
}

TEST (TheoryRobustness, FailedParsesAreNeverCached)
{
    // Other tests of the process may have filled the caches; a full cache drops a record for
    // each one it stores, which would hide stored failures from the sizes.
    clearNoteCache();
    clearIntervalCache();
    const auto notesBefore = noteCacheSize();
    const auto intervalsBefore = intervalCacheSize();

    for (int i = 0; i < 1000; ++i)
    {
        const auto n = std::to_string (i);
        EXPECT_TRUE (parseNote ("H" + n).isEmpty);
        EXPECT_TRUE (parseNote ("C" + n + "x").isEmpty);
        EXPECT_TRUE (parseNote ("C99999999999" + n).isEmpty);
        EXPECT_TRUE (parseInterval (n + "MM").isEmpty);
        EXPECT_TRUE (parseInterval ("99999999999" + n + "P").isEmpty);
    }

    EXPECT_EQ (noteCacheSize(), notesBefore);
    EXPECT_EQ (intervalCacheSize(), intervalsBefore);

    // Valid texts longer than a cache key are answered but not stored.
    const auto longName = "C" + std::string (40, '#') + "4";
    EXPECT_EQ (parseNote (longName).alteration, 40);
    EXPECT_EQ (noteCacheSize(), notesBefore);

    // A valid short text is stored once.
    parseNote ("Ebbb3");
    parseNote ("Ebbb3");
    EXPECT_EQ (noteCacheSize(), notesBefore + 1);
}

TEST (TheoryRobustness, CachesStayBoundedUnderManyDistinctValidTexts)
{
    for (int i = 0; i < 60000; ++i)
    {
        const auto note = parseNote ("C" + std::to_string (i));
        ASSERT_EQ (note.height, 12 * (i + 1));

        const auto interval = parseInterval (std::to_string (i + 1) + "A");
        ASSERT_FALSE (interval.isEmpty);
    }

    EXPECT_LE (noteCacheSize(), noteCacheCapacity);
    EXPECT_LE (intervalCacheSize(), intervalCacheCapacity);

    // Records parsed after many evictions are still right.
    EXPECT_EQ (parseNote ("F#4").midiNumber, 66);
    EXPECT_EQ (parseInterval ("3M").semitones, 4);
}

TEST (TheoryRobustness, ResidentMemoryStaysFlatWhileDistinctTextsArrive)
{
    if (runningUnderASanitizer())
        GTEST_SKIP() << "sanitizers keep freed memory in quarantine";

    const auto batch = [] (int offset) {
        for (int i = 0; i < 100000; ++i)
        {
            parseNote ("C" + std::to_string (offset + i));
            parseNote ("Db" + std::to_string (offset + i));
            parseInterval (std::to_string (offset + i + 1) + "A");
        }
    };

    batch (0);
    const auto before = residentBytes();

    if (before == 0)
        GTEST_SKIP() << "no resident size available";

    for (int round = 1; round <= 4; ++round)
        batch (round * 100000);

    // 1.2 million more distinct texts; caches that kept them all would need well over 100 MB.
    EXPECT_LT (residentBytes() - before, 16LL << 20);
}
