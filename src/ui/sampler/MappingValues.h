#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace brc::MappingValues
{
/** The five mapping values of one sample zone, as stored on its "SAMPLE" tree. */
struct Mapping
{
    int rootNote = 60;
    int loNote = 0, hiNote = 127;
    int loVel = 0, hiVel = 127;

    bool operator== (const Mapping& o) const noexcept
    {
        return rootNote == o.rootNote && loNote == o.loNote && hiNote == o.hiNote && loVel == o.loVel && hiVel == o.hiVel;
    }
};

/** Which of the five values an edit targets. Note fields read note names; velocity fields
    read numbers only. */
enum class Field
{
    rootNote,
    loNote,
    hiNote,
    loVel,
    hiVel
};

/** True for the note fields (root, low and high note). */
inline bool isNoteField (Field f) noexcept { return f == Field::rootNote || f == Field::loNote || f == Field::hiNote; }

/** The sample tree's property name of the field ("rootNote", "loNote", ...). */
const juce::Identifier& propertyOf (Field f);

/** True when v lies in 0..127. */
inline bool isInRange (int v) noexcept { return v >= 0 && v <= 127; }

/** A note name with sharps or flats and an octave, middle C (60) being "C3": "C3" is 60,
    "c#3" and "Db3" are 61, "C-2" is 0, "G8" is 127. Case of the letter is ignored; blanks around
    are trimmed. Nothing for any other text or a note outside 0..127. Any thread; allocates. */
std::optional<int> parseNoteName (const juce::String& text);

/** One typed value: a plain decimal number (blanks around allowed, an optional "+"), or, when
    noteNames is true, a note name (parseNoteName), or the table's own cell text "60 (C3)" when
    its name agrees with its number. Nothing for anything else, for fractions, exponents, signs
    other than "+" and for values outside 0..127 (so "-1" and "128" are refused, never wrapped).
    Any thread; allocates. */
std::optional<int> parseValue (const juce::String& text, bool noteNames);

/** The cell text of a note: "60 (C3)"; "Invalid" outside 0..127. Any thread. */
juce::String noteText (int note);

/** True when every value is in 0..127, loNote <= hiNote and loVel <= hiVel. */
bool isValid (const Mapping& m) noexcept;

/** The mapping after typing text into field f, or nothing when the text is refused (unreadable,
    out of range, a note name in a velocity field) or when the edit would put a low bound above
    its high bound. The root note may lie outside the key range. Any thread; allocates. */
std::optional<Mapping> applyEdit (const Mapping& current, Field f, const juce::String& text);

/** The mapping with field f set to v, or nothing under the same rules as applyEdit. */
std::optional<Mapping> withValue (const Mapping& current, Field f, int v);
} // namespace brc::MappingValues
