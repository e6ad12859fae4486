/*
 * Parses typed mapping values, formats notes and applies single edits to a Mapping without
 * changing the original. applyEdit chains the steps: parseValue reads the text, falling back to
 * parseNoteName in note fields, and withValue checks the range and the order of the bounds.
 * Failure at any step comes back as an empty optional, so a caller can keep the stored mapping.
 * The functions share no mutable state.
 */
#include "ui/sampler/MappingValues.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace brc::MappingValues
{
namespace
{
// propertyOf returns references to these, so they need static lifetime.
const juce::Identifier rootNoteId { "rootNote" }, loNoteId { "loNote" }, hiNoteId { "hiNote" }, loVelId { "loVel" }, hiVelId { "hiVel" };

// A whole text of decimal digits with an optional leading "+"; at most 4 digits (anything
// longer is out of range anyway and must not overflow).
std::optional<int> parseDecimal (const juce::String& t)
{
    // "+64" gives 64 and "0060" gives 60, while "-1" and "12.5" fail the digit test.
    auto s = t;
    if (s.startsWithChar ('+'))
        s = s.substring (1);
    if (s.isEmpty() || s.length() > 4 || ! s.containsOnly ("0123456789"))
        return std::nullopt;
    return s.getIntValue();
}
} // namespace

const juce::Identifier& propertyOf (Field f)
{
    switch (f)
    {
        case Field::rootNote: return rootNoteId;
        case Field::loNote: return loNoteId;
        case Field::hiNote: return hiNoteId;
        case Field::loVel: return loVelId;
        case Field::hiVel: return hiVelId;
    }
    return rootNoteId;
}

std::optional<int> parseNoteName (const juce::String& text)
{
    const auto t = text.trim();
    if (t.length() < 2)
        return std::nullopt;

    // Semitones above C for each letter, in alphabetical order from A, because the index is the
    // letter minus 'A'.
    static constexpr int letterClass[] = { 9, 11, 0, 2, 4, 5, 7 }; // A..G
    const auto letter = juce::CharacterFunctions::toUpperCase (t[0]);
    if (letter < 'A' || letter > 'G')
        return std::nullopt;
    int pitchClass = letterClass[letter - 'A'];

    int i = 1;
    // Only a lower-case b is a flat: "bb3" is B flat, while "DB3" fails below because "B3" is not
    // an octave. The pitch class may become -1 or 12 and is not wrapped, so "Cb3" is 59 and "B#3"
    // is 72.
    if (t[i] == '#')
        ++pitchClass, ++i;
    else if (t[i] == 'b')
        --pitchClass, ++i;

    auto octaveText = t.substring (i);
    bool negative = false;
    if (octaveText.startsWithChar ('-'))
        negative = true, octaveText = octaveText.substring (1);
    if (octaveText.isEmpty() || octaveText.length() > 2 || ! octaveText.containsOnly ("0123456789"))
        return std::nullopt;
    const int octave = negative ? -octaveText.getIntValue() : octaveText.getIntValue();

    // Octave -2 starts at note 0. "Db3" gives (3 + 2) * 12 + 1 = 61; "G8" gives 127, and "G#8"
    // gives 128 and is refused.
    const int note = (octave + 2) * 12 + pitchClass;
    if (! isInRange (note))
        return std::nullopt;
    return note;
}

std::optional<int> parseValue (const juce::String& text, bool noteNames)
{
    const auto t = text.trim();
    std::optional<int> v;

    if (noteNames && t.endsWithChar (')') && t.containsChar ('('))
    {
        // The cell's own text, "60 (C3)": accepted only when both halves agree.
        const auto number = parseDecimal (t.upToFirstOccurrenceOf ("(", false, false).trim());
        const auto name = parseNoteName (t.fromFirstOccurrenceOf ("(", false, false).dropLastCharacters (1));
        // On a mismatch such as "61 (C3)" v stays empty, so neither half wins.
        if (number && name && *number == *name)
            v = number;
    }
    else
    {
        v = parseDecimal (t);
        if (! v && noteNames)
            v = parseNoteName (t);
    }

    if (v && ! isInRange (*v))
        return std::nullopt;
    return v;
}

juce::String noteText (int note)
{
    if (! isInRange (note))
        return "Invalid";
    // The 3 puts middle C in octave 3, matching the + 2 in parseNoteName, so parseValue can read
    // this text back.
    return juce::String (note) + " (" + juce::MidiMessage::getMidiNoteName (note, true, true, 3) + ")";
}

bool isValid (const Mapping& m) noexcept
{
    return isInRange (m.rootNote) && isInRange (m.loNote) && isInRange (m.hiNote) && isInRange (m.loVel) && isInRange (m.hiVel)
           && m.loNote <= m.hiNote && m.loVel <= m.hiVel;
}

std::optional<Mapping> withValue (const Mapping& current, Field f, int v)
{
    if (! isInRange (v))
        return std::nullopt;
    auto m = current;
    switch (f)
    {
        case Field::rootNote: m.rootNote = v; break;
        case Field::loNote: m.loNote = v; break;
        case Field::hiNote: m.hiNote = v; break;
        case Field::loVel: m.loVel = v; break;
        case Field::hiVel: m.hiVel = v; break;
    }
    // A stored mapping that is already broken may still be mended one field at a time: only
    // the pair the edit touches must come out ordered.
    const bool notePair = f == Field::loNote || f == Field::hiNote;
    const bool velPair = f == Field::loVel || f == Field::hiVel;
    // Equal bounds pass. With notes 60 to 72, a low note of 72 is accepted and 73 is refused.
    if ((notePair && m.loNote > m.hiNote) || (velPair && m.loVel > m.hiVel))
        return std::nullopt;
    return m;
}

std::optional<Mapping> applyEdit (const Mapping& current, Field f, const juce::String& text)
{
    const auto v = parseValue (text, isNoteField (f));
    if (! v)
        return std::nullopt;
    return withValue (current, f, *v);
}
} // namespace brc::MappingValues
