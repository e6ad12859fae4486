// Typed mapping values: range, ordering of the bounds and note names.

#include "ui/sampler/MappingValues.h"

#include <gtest/gtest.h>

namespace
{
using namespace brc::MappingValues;

// Covers both modes of the parser: plain numbers alone, as for velocities, and numbers or note
// names, as for keys.
TEST (MappingValues, ParsesNumbersAndNoteNamesAndRefusesTheRest)
{
    struct Case
    {
        const char* text;
        bool noteNames;
        int expected; // -1: refused
    };
    // Octaves start at -2, so a name's number is (octave + 2) * 12 plus its place in the octave:
    // C3 is 5 * 12 = 60 and G8 is 10 * 12 + 7 = 127. G#8 and Cb-2 are well formed but fall one
    // step outside 0 to 127.
    const Case cases[] = {
        { "64", false, 64 },
        { "  64  ", false, 64 },
        { "+5", false, 5 },
        { "0", false, 0 },
        { "127", false, 127 },
        { "128", false, -1 },
        { "-1", false, -1 },     // never wrapped to a large unsigned value
        { "4294967295", false, -1 },
        { "99999999999999", false, -1 },
        { "", false, -1 },
        { "   ", false, -1 },
        { "64.5", false, -1 },
        { "1e2", false, -1 },
        { "0x10", false, -1 },
        { "12abc", false, -1 },  // no silent reading of the leading digits
        { "C3", false, -1 },     // velocities take numbers only
        { "C3", true, 60 },
        { "c3", true, 60 },
        { " C#3 ", true, 61 },
        { "Db3", true, 61 },
        { "A3", true, 69 },
        { "C-2", true, 0 },
        { "G8", true, 127 },
        { "G#8", true, -1 },     // 128
        { "Cb-2", true, -1 },    // -1
        { "H3", true, -1 },
        { "C", true, -1 },
        { "C#", true, -1 },
        { "C3x", true, -1 },
        { "C--2", true, -1 },
        { "60 (C3)", true, 60 }, // the cell's own text, confirmed unchanged
        { "61 (C#3)", true, 61 },
        { "60 (D3)", true, -1 }, // halves disagree
        { "Invalid", true, -1 },
        { "130", true, -1 },
    };
    for (const auto& c : cases)
    {
        // An empty result means refused. The fallback -999 below matches no expected value, so a
        // refusal cannot pass for a parsed number.
        const auto v = parseValue (c.text, c.noteNames);
        if (c.expected < 0)
            EXPECT_FALSE (v.has_value()) << '"' << c.text << "\" gave " << v.value_or (-999);
        else
            EXPECT_EQ (v.value_or (-999), c.expected) << '"' << c.text << '"';
    }
}

TEST (MappingValues, NoteTextRoundTripsThroughTheParser)
{
    EXPECT_EQ (noteText (60), "60 (C3)");
    EXPECT_EQ (noteText (62), "62 (D3)");
    EXPECT_EQ (noteText (128), "Invalid");
    EXPECT_EQ (noteText (-1), "Invalid");
    // Goes through all 128 notes, so each text a cell can show for a valid note is also accepted
    // when it is typed back.
    for (int n = 0; n < 128; ++n)
    {
        EXPECT_EQ (parseValue (noteText (n), true).value_or (-1), n) << n;
        // Cuts the bare name out of the cell text, "60 (C3)" to "C3", to check the name parser
        // without the number beside it.
        const auto name = noteText (n).fromFirstOccurrenceOf ("(", false, false).dropLastCharacters (1);
        EXPECT_EQ (parseNoteName (name).value_or (-1), n) << name;
    }
}

TEST (MappingValues, EditsKeepBoundsOrderedAndInRange)
{
    // Root 60, keys 48 to 72, velocities 20 to 100. Each case edits this same constant zone, so
    // the order of the cases does not matter.
    const Mapping zone { 60, 48, 72, 20, 100 };
    struct Case
    {
        Field field;
        const char* text;
        bool accepted;
        int stored; // the field's value after an accepted edit
    };
    // A bound may meet its partner but not cross it: 72 is accepted as the low note, 73 is not.
    // The stored 0 in refused cases is a filler that is never compared.
    const Case cases[] = {
        { Field::loNote, "50", true, 50 },
        { Field::loNote, "72", true, 72 },   // lo == hi is one key
        { Field::loNote, "73", false, 0 },   // above hi
        { Field::hiNote, "47", false, 0 },   // below lo
        { Field::hiNote, "C4", true, 72 },
        { Field::hiNote, "G8", true, 127 },
        { Field::loVel, "100", true, 100 },
        { Field::loVel, "101", false, 0 },
        { Field::hiVel, "19", false, 0 },
        { Field::hiVel, "127", true, 127 },
        { Field::hiVel, "128", false, 0 },
        { Field::hiVel, "-1", false, 0 },
        { Field::loVel, "C3", false, 0 },
        { Field::rootNote, "C7", true, 108 }, // the root may lie outside the key range
        { Field::rootNote, "abc", false, 0 },
    };
    for (const auto& c : cases)
    {
        const auto m = applyEdit (zone, c.field, c.text);
        // Fatal on a mismatch, because the lines below dereference the result.
        ASSERT_EQ (m.has_value(), c.accepted) << c.text;
        if (! m)
            continue;
        EXPECT_TRUE (isValid (*m)) << c.text;
        auto expected = zone;
        // Only the edited field is replaced in the expected zone, so comparing whole mappings also
        // proves that the other four values were kept.
        expected = *withValue (expected, c.field, c.stored);
        EXPECT_EQ (*m, expected) << c.text;
    }
}

TEST (MappingValues, ABrokenStoredZoneCanBeMendedOneFieldAtATime)
{
    // The low note 80 lies above the high note 60, while the velocities are in order.
    const Mapping broken { 60, 80, 60, 0, 127 };
    EXPECT_FALSE (isValid (broken));
    EXPECT_FALSE (applyEdit (broken, Field::hiNote, "70")); // still lo 80 > hi 70
    // 50 is below the stored high note 60, so this one edit puts the pair back in order.
    const auto mended = applyEdit (broken, Field::loNote, "50");
    ASSERT_TRUE (mended);
    EXPECT_TRUE (isValid (*mended));
    // Accepted although the keys are still crossed: an edit is checked against its own pair of
    // bounds, whereas isValid judges the whole zone.
    EXPECT_TRUE (applyEdit (broken, Field::loVel, "10")); // the other pair is untouched by it
}
} // namespace
