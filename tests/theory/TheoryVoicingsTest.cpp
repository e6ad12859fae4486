/*
 * The tests pin how a chord symbol and a two-note range become voicings, lists of note names with
 * octaves. A table covers exact results and the inputs that yield nothing, two smaller tests cover
 * slash basses and chord type aliases, and the last test runs through the whole default
 * dictionary. That last one takes its interval sizes from the plain table in the test helpers, so
 * a mistake in the library's interval arithmetic does not shift the expected semitones as well.
 */
#include "theory/TheoryChordSymbol.h"
#include "theory/TheoryInterval.h"
#include "theory/TheoryNote.h"
#include "theory/TheoryText.h"
#include "theory/TheoryTables.h"
#include "theory/TheoryTestHelpers.h"
#include "theory/TheoryVoicings.h"

#include <gtest/gtest.h>

using namespace brc::theory;
using namespace orvelle::test::theory;

namespace
{
// Each voicing becomes one line such as "Eb3 G3 Bb3 D4", so a comparison covers the order of the
// voicings as well as their notes.
Strings joinedVoicings (const std::vector<Voicing>& voicings)
{
    Strings lines;

    for (const auto& voicing : voicings)
        lines.push_back (joined (voicing));

    return lines;
}

// Both ends count as playable: "C" yields a voicing that starts on C3 and one that ends on C5.
const Strings twoOctaves { "C3", "C5" };
} // namespace

TEST (TheoryVoicings, SearchTable)
{
    struct Case
    {
        std::string symbol;
        Strings range;
        Strings voicings;
    };

    // Voicings come stack by stack and, within a stack, from the lowest bottom note up: "C" lists
    // its E3 and E4 starts before the G3 one. G4 C5 E5 is absent because E5 lies above the range.
    // The rows with no voicings expect an empty list, not an error.
    const std::vector<Case> cases {
        { "Cm7", twoOctaves, { "Eb3 G3 Bb3 D4", "Bb3 D4 Eb4 G4" } },
        { "F#7", twoOctaves, { "A#3 D#4 E4 G#4", "E3 G#3 A#3 D#4" } },
        { "C", twoOctaves, { "C3 E3 G3", "C4 E4 G4", "E3 G3 C4", "E4 G4 C5", "G3 C4 E4" } },
        { "Cmaj7", twoOctaves, { "E3 G3 B3 D4", "B3 D4 E4 G4" } },
        // The bottom tone of Abm7's first stack is "Cb": the key below C4 is named B3 in the
        // range, so the start is respelled with the octave carried across B and C.
        { "Abm7", twoOctaves, { "Cb4 Eb4 Gb4 Bb4", "Gb3 Bb3 Cb4 Eb4" } },
        { "Cm7", { "C4", "D4" }, {} },
        { "Cm7", { "C3", "C" }, {} },
        { "Cm7", {}, {} },
        { "m7", twoOctaves, {} },
        { "Cfoo", twoOctaves, {} },
        { "C13", twoOctaves, {} },
        { "", twoOctaves, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.symbol + " in " + joined (c.range));
        EXPECT_EQ (joinedVoicings (searchVoicings (c.symbol, c.range)), c.voicings);
    }
}

TEST (TheoryVoicings, TheBassOfASlashChordIsIgnored)
{
    const auto withBass = searchVoicings ("Cm7b5/Gb", twoOctaves);
    // Two empty lists would also compare equal, so the next check means something only if this one
    // holds.
    EXPECT_FALSE (withBass.empty());
    EXPECT_EQ (withBass, searchVoicings ("Cm7b5", twoOctaves));
}

TEST (TheoryVoicings, LookupFindsStacksThroughTheChordTypesSymbols)
{
    const auto& dictionary = defaultVoicingDictionary();
    ASSERT_EQ (dictionary.size(), 16u);

    // Each pair holds the type to look up and the dictionary key whose stacks it must give. The
    // empty type stands for the major triad, stored under "M".
    const std::vector<std::pair<std::string, std::string>> aliases {
        { "maj7", "^7" }, { "dim", "o" }, { "-7", "m7" }, { "", "M" }, { "M", "M" }, { "min", "m" },
        { "dim7", "o7" }, { oSlash, "m7b5" }, { "+", "aug" }, { "69", "69" }, { "6/9", "69" }, { "mMaj7", "mM7" },
    };

    for (const auto& [type, key] : aliases)
    {
        SCOPED_TRACE ("\"" + type + "\"");
        const auto stacks = lookupVoicingStacks (type, dictionary);
        ASSERT_TRUE (stacks.has_value());
        EXPECT_EQ (*stacks, dictionary.at (key));
    }

    EXPECT_FALSE (lookupVoicingStacks ("13", dictionary).has_value());
    EXPECT_FALSE (lookupVoicingStacks ("foo", dictionary).has_value());
    // The empty type is found in the default dictionary, so here it is the empty dictionary that
    // leaves nothing to find.
    EXPECT_FALSE (lookupVoicingStacks ("", VoicingDictionary {}).has_value());
}

TEST (TheoryVoicings, EveryVoicingHasItsStacksShapeAndFitsTheRange)
{
    const Strings range { "A2", "E5" };
    const int lowest = *noteNameToMidi (range.front());
    const int highest = *noteNameToMidi (range.back());

    for (const auto& [key, stacks] : defaultVoicingDictionary())
    {
        for (const std::string tonic : { "C", "F#", "Bb", "Ab", "E", "Db" })
        {
            const auto symbol = tonic + key;
            SCOPED_TRACE (symbol);

            // The voicings expected from MIDI arithmetic alone: for each stack in order, every
            // bottom key in the range that lies the stack's first interval above the tonic and
            // leaves room for the stack's span below the top of the range.
            struct Expected
            {
                Strings intervals;
                int bottom;
            };

            std::vector<Expected> expected;

            for (const auto& stack : stacks)
            {
                const auto intervals = splitOnSpaces (stack);
                const int first = semitonesOfDictionaryInterval (intervals.front());
                // A stack from 3m to 9M starts 3 semitones above the tonic and spans 14 - 3 = 11,
                // so its highest possible bottom key lies 11 below the top of the range.
                const int span = semitonesOfDictionaryInterval (intervals.back()) - first;

                for (int bottom = lowest; bottom + span <= highest; ++bottom)
                    if (positiveMod (bottom - noteChroma (tonic) - first, 12) == 0)
                        expected.push_back ({ intervals, bottom });
            }

            const auto voicings = searchVoicings (symbol, range);
            // Both lists run stack by stack with rising bottom keys, so entry v of one belongs to
            // entry v of the other. The sizes must match before the loop indexes expected.
            ASSERT_EQ (voicings.size(), expected.size());

            for (std::size_t v = 0; v < voicings.size(); ++v)
            {
                const auto& voicing = voicings[v];
                const auto& intervals = expected[v].intervals;
                SCOPED_TRACE (joined (voicing));
                ASSERT_EQ (voicing.size(), intervals.size());

                const int first = semitonesOfDictionaryInterval (intervals.front());

                for (std::size_t i = 0; i < voicing.size(); ++i)
                {
                    const auto midi = noteNameToMidi (voicing[i]);
                    ASSERT_TRUE (midi.has_value());
                    // Distances are taken from the expected bottom key. For the first tone the
                    // distance must be 0, which pins the bottom key itself; a 7m above a 3m bottom
                    // must lie 10 - 3 = 7 higher.
                    EXPECT_EQ (*midi - expected[v].bottom, semitonesOfDictionaryInterval (intervals[i]) - first);
                }

                // Spelled from the bottom tone's own name above the tonic.
                EXPECT_EQ (parseNote (voicing.front()).pitchClassName, transposeNote (tonic, intervals.front()));
            }
        }
    }
}
