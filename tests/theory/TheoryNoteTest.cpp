/*
 * Checks how note names become records and how the records turn back into names. The tables fix
 * single results; the loops then test the rules that link the parts, such as a name made from a
 * number parsing back to that height. Height is the common measure: respelling must keep it,
 * coordinates must add up to it, and MIDI numbers equal it within 0 to 127. Parsing has two
 * stages, first splitting the text into tokens and then judging them, and the first stage is
 * compared with a regular expression.
 */
#include "theory/TheoryNote.h"
#include "theory/TheoryTables.h"
#include "theory/TheoryTestHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <regex>

using namespace brc::theory;

namespace
{
struct NoteCase
{
    std::string text;
    std::string name;               // empty: the empty note
    std::string accidentals;
    int alteration;
    // The pitch class from 0 to 11 after the accidentals are applied. It wraps, so Cb has 11 and
    // B# has 0.
    int chroma;
    // The octave as written, not the one where the pitch sounds: B#3 keeps 3 although its height
    // is that of C4.
    std::optional<int> octave;
    // Natural semitones plus alteration plus 12 * (octave + 1), so Dx4 is 2 + 2 + 60 = 64. A note
    // without an octave is placed far below the real ones, at -1188 plus its chroma: B## has
    // chroma 1 and gets -1187.
    int height;
    // The height where it lies within 0 to 127. Cb-1 at -1 and G#9 at 128 are valid notes without
    // a MIDI number.
    std::optional<int> midi;
    // Fifths and octaves, or the fifths alone when there is no octave. Dx4 gives 7 * 16 - 12 * 5 =
    // 52, which is 64 - 12.
    std::vector<int> coordinates;
};

// Heights and MIDI numbers from scientific pitch notation (C4 = 60, twelve per octave);
// coordinates satisfy 7 * fifths + 12 * octaves = height - 12 (C0 is the origin).
const std::vector<NoteCase> noteCases {
    { "c", "C", "", 0, 0, std::nullopt, -1188, std::nullopt, { 0 } },
    { "c4", "C4", "", 0, 0, 4, 60, 60, { 0, 4 } },
    { "A4", "A4", "", 0, 9, 4, 69, 69, { 3, 3 } },
    { "Dx4", "D##4", "##", 2, 4, 4, 64, 64, { 16, -5 } },
    { "bb4", "Bb4", "b", -1, 10, 4, 70, 70, { -2, 6 } },
    { "Ebbb", "Ebbb", "bbb", -3, 1, std::nullopt, -1187, std::nullopt, { -17 } },
    { "Cb-1", "Cb-1", "b", -1, 11, -1, -1, std::nullopt, { -7, 3 } },
    { "G9", "G9", "", 0, 7, 9, 127, 127, { 1, 9 } },
    { "G#9", "G#9", "#", 1, 8, 9, 128, std::nullopt, { 8, 5 } },
    { "C04", "C04", "", 0, 0, 4, 60, 60, { 0, 4 } },
    { "B#3", "B#3", "#", 1, 0, 3, 60, 60, { 12, -3 } },
    { "Fb4", "Fb4", "b", -1, 4, 4, 64, 64, { -8, 9 } },
    { "F4", "F4", "", 0, 5, 4, 65, 65, { -1, 5 } },
    { "Bx", "B##", "##", 2, 1, std::nullopt, -1187, std::nullopt, { 19 } },
    { "Exx4", "E####4", "####", 4, 8, 4, 68, 68, { 32, -14 } },
    { "C-2", "C-2", "", 0, 0, -2, -12, std::nullopt, { 0, -2 } },
    { "C4 ", "C4", "", 0, 0, 4, 60, 60, { 0, 4 } },       // white space after the octave belongs to no token
    { "C4\n", "C4", "", 0, 0, 4, 60, 60, { 0, 4 } },
    { "C1000000", "C1000000", "", 0, 0, 1000000, 12000012, std::nullopt, { 0, 1000000 } },
    // Not note names.
    { "", "", "", 0, 0, std::nullopt, 0, std::nullopt, {} },
    { "F#b4", "", "", 0, 0, std::nullopt, 0, std::nullopt, {} },
    { "C 4", "", "", 0, 0, std::nullopt, 0, std::nullopt, {} },
    { "H4", "", "", 0, 0, std::nullopt, 0, std::nullopt, {} },
    { " C4", "", "", 0, 0, std::nullopt, 0, std::nullopt, {} },
    { "#4", "", "", 0, 0, std::nullopt, 0, std::nullopt, {} },
    { "C4\nx", "", "", 0, 0, std::nullopt, 0, std::nullopt, {} },
    { "C4x", "", "", 0, 0, std::nullopt, 0, std::nullopt, {} },
    // Octave digits that do not fit in 32 bits, a lone sign, and octaves outside the note domain.
    { "C-", "", "", 0, 0, std::nullopt, 0, std::nullopt, {} },
    { "C99999999999", "", "", 0, 0, std::nullopt, 0, std::nullopt, {} },
    { "C2147483648", "", "", 0, 0, std::nullopt, 0, std::nullopt, {} },
    { "C-2147483649", "", "", 0, 0, std::nullopt, 0, std::nullopt, {} },
    { "C2147483647", "", "", 0, 0, std::nullopt, 0, std::nullopt, {} },
    { "C1000001", "", "", 0, 0, std::nullopt, 0, std::nullopt, {} },
};
} // namespace

TEST (TheoryNotes, ParseNoteTable)
{
    for (const auto& c : noteCases)
    {
        SCOPED_TRACE ("\"" + c.text + "\"");
        const auto note = parseNote (c.text);

        // Rows for texts that are no notes are compared on these properties and then left. The
        // zeros in their other columns are fillers that are not read.
        if (c.name.empty())
        {
            EXPECT_TRUE (note.isEmpty);
            EXPECT_TRUE (note.name.empty());
            EXPECT_TRUE (note.pitchClassName.empty());
            EXPECT_FALSE (note.midiNumber.has_value());
            EXPECT_TRUE (note.coordinates.empty());
            continue;
        }

        EXPECT_FALSE (note.isEmpty);
        EXPECT_EQ (note.name, c.name);
        EXPECT_EQ (note.letter, c.name.substr (0, 1));
        EXPECT_EQ (note.accidentals, c.accidentals);
        EXPECT_EQ (note.pitchClassName, note.letter + note.accidentals);
        EXPECT_EQ (note.alteration, c.alteration);
        EXPECT_EQ (note.chroma, c.chroma);
        EXPECT_EQ (note.octave, c.octave);
        EXPECT_EQ (note.height, c.height);
        EXPECT_EQ (note.midiNumber, c.midi);
        EXPECT_EQ (note.coordinates, c.coordinates);
        EXPECT_FALSE (note.direction.has_value());
        // A frequency needs an octave but no MIDI number, so Cb-1 still has one.
        EXPECT_EQ (note.frequency.has_value(), c.octave.has_value());
    }
}

TEST (TheoryNotes, FrequenciesFollowEqualTemperamentFromA440)
{
    EXPECT_DOUBLE_EQ (*parseNote ("A4").frequency, 440.0);
    EXPECT_NEAR (*parseNote ("c4").frequency, 261.6255653, 1e-6);
    EXPECT_NEAR (*parseNote ("A5").frequency, 880.0, 1e-9);
    EXPECT_NEAR (*parseNote ("C-1").frequency, 8.1757989, 1e-6);
    // One semitone is a factor of 2^(1/12), so this is the frequency of C-1 divided once by that
    // factor.
    EXPECT_NEAR (*parseNote ("Cb-1").frequency, 8.1757989 / std::pow (2.0, 1.0 / 12.0), 1e-6);
    EXPECT_FALSE (parseNote ("C").frequency.has_value());
}

TEST (TheoryNotes, RepeatedParsesGiveTheSameRecord)
{
    const auto first = parseNote ("F#4");
    // The same text again may be answered from the note cache, and the caller must not notice any
    // difference.
    const auto second = parseNote ("F#4");
    EXPECT_EQ (first.name, second.name);
    EXPECT_EQ (first.height, second.height);
    EXPECT_EQ (first.coordinates, second.coordinates);
    EXPECT_EQ (second.midiNumber, 66);
}

TEST (TheoryNotes, TokenizerMatchesTheNotePatternOnRandomShortTexts)
{
    // The tokenizer is a hand-written scanner for this ECMAScript pattern; on short texts the
    // standard matcher is a safe reference for where the groups fall and when nothing matches.
    const std::regex pattern (R"(^([a-gA-G]?)(#{1,}|b{1,}|x{1,}|)(-?\d*)\s*(.*)$)", std::regex::ECMAScript);
    // The fixed texts aim at places where the groups compete. In "bb" the first b is the letter
    // and the second an accidental, and "x" has an accidental but no letter.
    const auto texts = orvelle::test::theory::withRandomTexts (
        { "", "C", "bb", "b", "Cb-1", "C 4", "C4 \n", "C4 x\ny", "x", "xx3", "-", "C#-", "\n", "Ab\r" },
        "aAbBcCgGhHx#x#bb--0123456789  \t\n\rm/+7\xC3", 9, 4000, 1234);

    for (const auto& text : texts)
    {
        std::smatch match;
        const bool matched = std::regex_match (text, match, pattern);
        const auto tokens = tokenizeNoteName (text);
        SCOPED_TRACE ("\"" + text + "\"");

        // Every group may be empty, so a match fails only through the last one, whose dot does not
        // accept a line break. "C4 \n" matches because the white space part takes the break; "C4
        // x\ny" does not.
        ASSERT_EQ (tokens.matched, matched);

        if (! matched)
        {
            EXPECT_TRUE (tokens.letter.empty() && tokens.accidentals.empty() && tokens.octave.empty() && tokens.rest.empty());
            continue;
        }

        std::string letter = match[1].str();

        // Lower-case letters come after upper-case ones in ASCII, so this test picks out a to g
        // and leaves A to G alone.
        if (! letter.empty() && letter[0] >= 'a')
            letter[0] = static_cast<char> (letter[0] - 'a' + 'A');

        std::string accidentals;

        // The pattern returns the accidentals as written, while the tokenizer spells each x as two
        // sharps. The reference has to be rewritten before the two can be compared.
        for (const char c : match[2].str())
            accidentals += c == 'x' ? std::string ("##") : std::string (1, c);

        EXPECT_EQ (tokens.letter, letter);
        EXPECT_EQ (tokens.accidentals, accidentals);
        EXPECT_EQ (tokens.octave, match[3].str());
        EXPECT_EQ (tokens.rest, match[4].str());
    }
}

TEST (TheoryNotes, NoteOrNumberToMidi)
{
    // White space and a plus sign are accepted before a number, but nothing may follow it. A
    // number too large for an int gives no value rather than a wrapped one, and C has no octave
    // and so no MIDI number.
    const std::vector<std::pair<std::string, std::optional<int>>> cases {
        { "60", 60 }, { "0", 0 }, { "127", 127 }, { " 60", 60 }, { "+60", 60 }, { "-0", 0 },
        { "0060", 60 }, { "128", std::nullopt }, { "-1", std::nullopt }, { "60x", std::nullopt },
        { "60 ", std::nullopt }, { "", std::nullopt }, { "+", std::nullopt },
        { "99999999999999999999999999", std::nullopt }, { "C4", 60 }, { "G9", 127 }, { "C", std::nullopt },
    };

    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE ("\"" + text + "\"");
        EXPECT_EQ (noteOrNumberToMidi (text), expected);
    }
}

TEST (TheoryNotes, MidiToNoteName)
{
    EXPECT_EQ (midiToNoteName (60), "C4");
    EXPECT_EQ (midiToNoteName (66), "Gb4");
    // The first option leaves out the octave, the second chooses sharps instead of flats.
    EXPECT_EQ (midiToNoteName (66, { false, true }), "F#4");
    EXPECT_EQ (midiToNoteName (66, { true, false }), "Gb");
    EXPECT_EQ (midiToNoteName (66, { true, true }), "F#");
    EXPECT_EQ (midiToNoteName (0), "C-1");
    EXPECT_EQ (midiToNoteName (127), "G9");
    // The two extreme int values are refused, while their neighbours still get a name, as the next
    // test shows.
    EXPECT_EQ (midiToNoteName (INT_MAX), "");
    EXPECT_EQ (midiToNoteName (INT_MIN), "");
}

TEST (TheoryNotes, NegativeMidiNumbersAreNamedWithoutIndexingOutsideTheTables)
{
    // B-2 is 11 + 12 * (-2 + 1) = -1. Division in C++ rounds towards zero and leaves a negative
    // remainder, so plain / and % would give octave and table index wrongly below 0.
    EXPECT_EQ (midiToNoteName (-1), "B-2");
    EXPECT_EQ (midiToNoteName (-12), "C-2");
    EXPECT_EQ (midiToNoteName (-13, { false, true }), "B-3");
    EXPECT_EQ (midiToNoteName (-6, { true, false }), "Gb");
    EXPECT_FALSE (midiToNoteName (INT_MIN + 1).empty());
    EXPECT_FALSE (midiToNoteName (INT_MAX - 1).empty());
}

TEST (TheoryNotes, NamesOfMidiNumbersParseBackToTheSameHeight)
{
    for (int n = -300; n <= 300; ++n)
    {
        for (const bool sharps : { false, true })
        {
            const auto name = midiToNoteName (n, { false, sharps });
            SCOPED_TRACE (name);
            const auto note = parseNote (name);
            ASSERT_FALSE (note.isEmpty);
            EXPECT_EQ (note.height, n);
            // The range reaches beyond MIDI on both sides, so this also tests that 0 and 127 still
            // count while -1 and 128 do not.
            EXPECT_EQ (note.midiNumber.has_value(), n >= 0 && n <= 127);
        }
    }
}

TEST (TheoryNotes, EnharmonicNote)
{
    struct Case
    {
        std::string text, destination, result;
    };

    // Without a destination a sharp note turns to a flat name and a flat one to a sharp name;
    // naturals such as C4 stay. With a destination the octave may have to move: C4 as B# is B#3. A
    // destination of another pitch class, such as D for C4, gives an empty text.
    const std::vector<Case> cases {
        { "B#4", "", "C5" },
        { "Cb4", "", "B3" },
        { "F#4", "", "Gb4" },
        { "F#", "", "Gb" },
        { "Bb", "", "A#" },
        { "Bb3", "", "A#3" },
        { "C4", "", "C4" },
        { "E##4", "", "Gb4" },
        { "C4", "D", "" },
        { "C4", "B#", "B#3" },
        { "B3", "Cb", "Cb4" },
        { "Bb3", "A#", "A#3" },
        { "E", "Fb", "Fb" },
        { "C4", "Dbb", "Dbb4" },
        { "x", "C", "" },
        { "C4", "x", "" },
        { "", "", "" },
        // The same spelling as the source keeps the source's octave.
        { "Cb4", "Cb", "Cb4" },
        { "B#4", "B#", "B#4" },
        { "Cb4", "B", "B3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text + " -> " + c.destination);
        EXPECT_EQ (enharmonicNote (c.text, c.destination), c.result);
    }
}

TEST (TheoryNotes, EnharmonicRespellingKeepsTheHeight)
{
    // The seven letters with five alterations each, from double flat to double sharp, make 35
    // spellings. A pair of equal spellings is tried as well.
    const std::vector<std::string> spellings { "C", "B#", "Dbb", "C#", "Db", "Bx", "D", "Cx", "Ebb", "Eb", "D#", "Fbb",
                                               "E", "Fb", "Dx", "F", "E#", "Gbb", "F#", "Gb", "Ex", "G", "Fx", "Abb",
                                               "G#", "Ab", "A", "Gx", "Bbb", "Bb", "A#", "Cbb", "B", "Cb", "Ax" };

    for (const auto& from : spellings)
    {
        for (const auto& to : spellings)
        {
            for (const int octave : { -1, 3, 4, 9 })
            {
                const auto source = from + std::to_string (octave);
                const auto result = enharmonicNote (source, to);
                SCOPED_TRACE (source + " -> " + to);

                // Equal chroma is the condition for a respelling. Here noteChroma is asked about
                // the names without an octave.
                if (noteChroma (from) != noteChroma (to))
                {
                    EXPECT_EQ (result, "");
                    continue;
                }

                const auto respelled = parseNote (result);
                ASSERT_FALSE (respelled.isEmpty) << result;
                // The wanted name is parsed too, since "Bx" is written "B##" in a record and the
                // raw text would not be equal.
                EXPECT_EQ (respelled.pitchClassName, parseNote (to).pitchClassName);
                EXPECT_EQ (respelled.height, parseNote (source).height);
            }
        }
    }
}

TEST (TheoryNotes, CoordinatesCountFifthsAndOctavesAndRoundTrip)
{
    for (int step = 0; step < 7; ++step)
    {
        for (int alteration = -3; alteration <= 3; ++alteration)
        {
            for (int octave = -2; octave <= 9; ++octave)
            {
                const TheoryPitch pitch { step, alteration, octave, std::nullopt };
                const auto coordinates = pitchCoordinates (pitch);
                ASSERT_EQ (coordinates.size(), 2u);

                // A fifth is 7 semitones and an octave 12, counted from C0 (height 12).
                const int height = naturalSemitones[static_cast<std::size_t> (step)] + alteration + 12 * (octave + 1);
                // For F#4 the height is 5 + 1 + 60 = 66 and the coordinates are 6 and 1: 42 + 12 =
                // 54 = 66 - 12.
                EXPECT_EQ (7 * coordinates[0] + 12 * coordinates[1], height - 12);

                const auto back = pitchFromCoordinates (coordinates);
                EXPECT_EQ (back.step, step);
                EXPECT_EQ (back.alteration, alteration);
                EXPECT_EQ (back.octave, octave);
                EXPECT_FALSE (back.direction.has_value());

                // The number of fifths alone fixes letter and accidentals. The second value adds
                // the octave and nothing else.
                const auto pitchClass = pitchFromCoordinates ({ coordinates[0] });
                EXPECT_EQ (pitchClass.step, step);
                EXPECT_EQ (pitchClass.alteration, alteration);
                EXPECT_FALSE (pitchClass.octave.has_value());
            }
        }
    }

    // A third value turns the result into an interval with a direction. Its sign is what counts,
    // and 0 is taken as upwards.
    EXPECT_EQ (pitchFromCoordinates ({ 4, -2, -1 }).direction, -1);
    EXPECT_EQ (pitchFromCoordinates ({ 4, -2, 0 }).direction, 1);
    // Steps run from 0 to 6, so step 7 has no letter and gives no coordinates.
    EXPECT_TRUE (pitchCoordinates ({ 7, 0, 4, std::nullopt }).empty());
}

TEST (TheoryNotes, PitchNamesAndAccidentals)
{
    EXPECT_EQ (alterationToAccidentals (0), "");
    EXPECT_EQ (alterationToAccidentals (2), "##");
    EXPECT_EQ (alterationToAccidentals (-3), "bbb");
    EXPECT_EQ (pitchNoteName ({ 3, 1, 4, std::nullopt }), "F#4");
    // A direction has no effect on a note name, and a missing octave is left out of the text.
    EXPECT_EQ (pitchNoteName ({ 6, -2, std::nullopt, -1 }), "Bbb");
    EXPECT_EQ (pitchNoteName ({ 7, 0, 4, std::nullopt }), "");
    EXPECT_EQ (pitchNoteName ({ -1, 0, 4, std::nullopt }), "");
    EXPECT_EQ (noteFromCoordinates ({ 6, 1 }).name, "F#4");
    EXPECT_EQ (noteFromCoordinates ({ -2 }).name, "Bb");
}

TEST (TheoryNotes, MidiRangeOfNotesWalksFromNoteToNote)
{
    // A note where the walk turns is listed once: 64 appears a single time between the way up and
    // the way down.
    EXPECT_EQ (midiRangeOfNotes ({ "C4", "E4", "C4" }), (std::vector<int> { 60, 61, 62, 63, 64, 63, 62, 61, 60 }));
    EXPECT_EQ (midiRangeOfNotes ({ "C4", "C4" }), (std::vector<int> { 60 }));
    EXPECT_EQ (midiRangeOfNotes ({ "60", "D4" }), (std::vector<int> { 60, 61, 62 }));
    EXPECT_EQ (midiRangeOfNotes ({ "C4" }), (std::vector<int> { 60 }));
    EXPECT_TRUE (midiRangeOfNotes ({}).empty());
    // One entry without a MIDI number empties the whole result, so callers do not receive half a
    // walk. The plain C in the next line counts as such an entry.
    EXPECT_TRUE (midiRangeOfNotes ({ "C4", "X" }).empty());
    EXPECT_TRUE (midiRangeOfNotes ({ "C4", "C" }).empty());

    EXPECT_EQ (noteNamesOfRange ({ "C4", "D4" }, false), (std::vector<std::string> { "C4", "Db4", "D4" }));
    EXPECT_EQ (noteNamesOfRange ({ "C4", "D4" }, true), (std::vector<std::string> { "C4", "C#4", "D4" }));
    // C-1 and 0 are the same MIDI number written in two ways, so the walk has one step.
    EXPECT_EQ (noteNamesOfRange ({ "C-1", "0" }, false), (std::vector<std::string> { "C-1" }));
}
