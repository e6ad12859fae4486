/*
 * Turns note names into records, and MIDI numbers or pitch coordinates back into names. Text is
 * split by tokenizeNoteName, checked and measured by parseValidNote, and kept by parseNote in one
 * process-wide cache, the only state here that changes. Name lookups, MIDI conversion and
 * respelling all go through parseNote, so they agree on what counts as a note. The coordinate
 * functions take the other route: coordinates become a TheoryPitch, the pitch becomes a name, and
 * the name is parsed again.
 */
#include "theory/TheoryNote.h"

#include "theory/TheoryCache.h"
#include "theory/TheoryTables.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace brc::theory
{
namespace
{
constexpr std::string_view letters { "CDEFGAB" };

// The letter of each class on the circle of fifths, indexed by (fifths + 1) mod 7, F first.
constexpr std::array<int, 7> letterOfFifthsClass { 3, 0, 4, 1, 5, 2, 6 };

// The classic-locale character classes the note pattern is defined with.
constexpr bool isAsciiSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool isAsciiDigit (char c) noexcept { return c >= '0' && c <= '9'; }

constexpr bool isNoteLetter (char c) noexcept
{
    return (c >= 'a' && c <= 'g') || (c >= 'A' && c <= 'G');
}

TheoryCache<TheoryNote>& noteCache()
{
    // Built on the first call, so static initialisers elsewhere can already parse notes; the
    // language makes this first construction thread-safe.
    static TheoryCache<TheoryNote> cache (noteCacheCapacity, noteCacheMaxKeyLength);
    return cache;
}

// A whole token of the form -?\d* read as a 32-bit integer; absent for "-" or an overflow.
std::optional<int> readOctaveToken (std::string_view token)
{
    int value = 0;
    const auto* first = token.data();
    const auto* last = first + token.size();
    const auto [end, error] = std::from_chars (first, last, value);

    // Requiring the end of the token rejects partial reads. The tokenizer accepts a lone "-" as an
    // octave, and from_chars fails on it, so "C-" is no note.
    if (error != std::errc() || end != last)
        return std::nullopt;

    return value;
}

bool withinDomain (long long value, long long limit) noexcept
{
    return value >= -limit && value <= limit;
}

// The note of a text, or nothing when the text is no note name inside the note domain.
std::optional<TheoryNote> parseValidNote (std::string_view text)
{
    auto tokens = tokenizeNoteName (text);

    // The tokenizer accepts nearly any text, so validity is decided here. "C4 " passes because
    // trailing white space belongs to no token, while "C 4" leaves "4" in the rest and "Cx#"
    // leaves "#".
    if (tokens.letter.empty() || ! tokens.rest.empty())
        return std::nullopt;

    const auto accidentalCount = static_cast<long long> (tokens.accidentals.size());

    // Counts semitones, not typed characters, since each "x" has already become "##".
    if (accidentalCount > maxNoteAlteration)
        return std::nullopt;

    const auto alteration = static_cast<int> (tokens.accidentals.empty() || tokens.accidentals.front() != 'b'
                                                  ? accidentalCount
                                                  : -accidentalCount);

    std::optional<int> octave;

    if (! tokens.octave.empty())
    {
        octave = readOctaveToken (tokens.octave);

        if (! octave.has_value() || ! withinDomain (*octave, maxNoteOctave))
            return std::nullopt;
    }

    TheoryNote note;
    // The character codes of C to G are 67 to 71, and those of A and B are 65 and 66. Subtracting
    // 60 and reducing mod 7 puts C at 0 and wraps A to 5 and B to 6.
    note.step = positiveMod (tokens.letter.front() - 60, 7);
    note.alteration = alteration;
    note.octave = octave;
    note.isEmpty = false;
    note.pitchClassName = tokens.letter + tokens.accidentals;
    // Uses the octave as typed, not the parsed number: "C007" keeps that name although its octave
    // is 7.
    note.name = note.pitchClassName + tokens.octave;
    // Letter and accidentals are moved out last, because the step and both names above still read
    // them.
    note.letter = std::move (tokens.letter);
    note.accidentals = std::move (tokens.accidentals);

    // Not reduced to one octave: "B#" gives 12 and "Cb" gives -1. The height needs this raw value,
    // so that "B#4" is 12 + 60 = 72, the same as "C5"; only the chroma is wrapped.
    const long long pitchInOctave = naturalSemitones[static_cast<std::size_t> (note.step)] + static_cast<long long> (alteration);
    note.chroma = positiveMod (pitchInOctave, 12);

    if (octave.has_value())
    {
        note.height = static_cast<int> (pitchInOctave + 12LL * (*octave + 1LL));
        note.frequency = 440.0 * std::pow (2.0, (note.height - 69) / 12.0);
    }
    else
    {
        // A pitch class lies 99 octaves below its own octave -1, so it never has a MIDI number.
        note.height = note.chroma - 1188;
    }

    // Pitch classes, with heights from -1188 to -1177, fail this test and so get no MIDI number.
    if (note.height >= 0 && note.height <= 127)
        note.midiNumber = note.height;

    // Must follow the assignments of step, alteration and octave, which pitch() reads. With no
    // direction set, the coordinates keep their sign.
    note.coordinates = pitchCoordinates (note.pitch());
    return note;
}

// A whole text that reads as a decimal integer (leading white space and a sign allowed).
std::optional<long long> readWholeInteger (std::string_view text)
{
    std::size_t pos = 0;

    while (pos < text.size() && isAsciiSpace (text[pos]))
        ++pos;

    bool negative = false;

    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';

    const auto digits = text.substr (pos);

    if (digits.empty())
        return std::nullopt;

    long long value = 0;
    const auto* first = digits.data();
    const auto* last = first + digits.size();
    const auto [end, error] = std::from_chars (first, last, value);

    // The whole text must be used up, so "60a" is not read as 60 and goes on to be tried as a note
    // name.
    if (error != std::errc() || end != last)
        return std::nullopt;

    return negative ? -value : value;
}
} // namespace

const TheoryNote& emptyNote()
{
    static const TheoryNote empty;
    return empty;
}

NoteNameTokens tokenizeNoteName (std::string_view text)
{
    // Each group of the pattern is greedy and its alternatives start with distinct characters,
    // so the first successful path of a backtracking matcher is the greedy scan below; the
    // match fails only when the final ".*" would have to cross a line break.
    const auto size = text.size();
    std::size_t pos = 0;
    NoteNameTokens tokens;

    // The letter is taken before any accidental, so "b" is the note B and "bb" is B flat.
    if (pos < size && isNoteLetter (text[pos]))
    {
        const char c = text[pos++];
        tokens.letter.assign (1, c >= 'a' ? static_cast<char> (c - 'a' + 'A') : c);
    }

    if (pos < size && (text[pos] == '#' || text[pos] == 'b' || text[pos] == 'x'))
    {
        const char mark = text[pos];
        const auto start = pos;

        // Only a run of one mark is taken: "C#b" stops after "#", and "b" ends up in the rest.
        while (pos < size && text[pos] == mark)
            ++pos;

        const auto count = pos - start;

        if (mark == 'x')
            tokens.accidentals.assign (count * 2, '#');
        else
            tokens.accidentals.assign (count, mark);
    }

    const auto octaveStart = pos;

    if (pos < size && text[pos] == '-')
        ++pos;

    while (pos < size && isAsciiDigit (text[pos]))
        ++pos;

    tokens.octave.assign (text.substr (octaveStart, pos - octaveStart));

    // This also skips line breaks, so "C4\n" still matches with an empty rest. Only a line break
    // after further text, as in "C4 a\nb", makes the match fail.
    while (pos < size && isAsciiSpace (text[pos]))
        ++pos;

    const auto rest = text.substr (pos);

    if (rest.find_first_of ("\n\r") != std::string_view::npos)
        return {};

    tokens.rest.assign (rest);
    tokens.matched = true;
    return tokens;
}

TheoryNote parseNote (std::string_view text)
{
    auto& cache = noteCache();

    if (auto cached = cache.find (text))
        return std::move (*cached);

    // Texts that fail are scanned again on every call.
    if (auto note = parseValidNote (text))
    {
        cache.insert (text, *note);
        return std::move (*note);
    }

    return emptyNote();
}

int noteChroma (std::string_view text)
{
    // An invalid text and "C" both give 0; a caller that must tell them apart has to check isEmpty
    // of parseNote instead.
    return parseNote (text).chroma;
}

std::optional<int> noteNameToMidi (std::string_view text)
{
    return parseNote (text).midiNumber;
}

std::optional<int> noteOrNumberToMidi (std::string_view text)
{
    // A number out of range, such as "128", falls through to the note parser, which finds no
    // letter and gives no value.
    if (const auto number = readWholeInteger (text))
        if (*number >= 0 && *number <= 127)
            return static_cast<int> (*number);

    return noteNameToMidi (text);
}

std::string midiToNoteName (int midiNumber, MidiNoteNameOptions options)
{
    if (midiNumber == INT_MAX || midiNumber == INT_MIN)
        return {};

    const auto& names = options.useSharps ? sharpNoteNames : flatNoteNames;
    // The remainder and the floored quotient must round the same way for name and octave to agree.
    // 66 gives index 6 and octave 5 - 1 = 4, hence "Gb4"; -1 gives index 11 and octave -1 - 1 =
    // -2.
    std::string name (names[static_cast<std::size_t> (positiveMod (midiNumber, 12))]);

    if (! options.pitchClassOnly)
        name += std::to_string (floorDiv (midiNumber, 12) - 1);

    return name;
}

std::string enharmonicNote (std::string_view text, std::string_view destination)
{
    const auto source = parseNote (text);

    if (source.isEmpty)
        return {};

    std::string destinationText (destination);

    // The name is chosen by chroma, so "Db" turns into "C#" and "C#" into "Db", while "Dbb"
    // becomes plain "C".
    if (destinationText.empty())
        destinationText = midiToNoteName (source.chroma, { true, source.alteration < 0 });

    const auto target = parseNote (destinationText);

    // Only the spelling of the destination matters from here on; an octave written in it is
    // ignored.
    if (target.isEmpty || target.chroma != source.chroma)
        return {};

    if (! source.octave.has_value())
        return target.pitchClassName;

    // The octave in which the destination spelling has the source's height. The two spellings
    // lie a whole number of octaves apart within their letters' octave, since their pitch
    // classes agree.
    const long long sourcePitch = naturalSemitones[static_cast<std::size_t> (source.step)] + static_cast<long long> (source.alteration);
    const long long targetPitch = naturalSemitones[static_cast<std::size_t> (target.step)] + static_cast<long long> (target.alteration);
    // Equal chromas make the difference a multiple of 12, so the division is exact for negative
    // values too. "B#4" towards "C" gives 4 + (12 - 0) / 12 = 5, and "Cb4" towards "B" gives 4 +
    // (-1 - 11) / 12 = 3.
    const long long octave = *source.octave + (sourcePitch - targetPitch) / 12;

    return target.pitchClassName + std::to_string (octave);
}

std::string alterationToAccidentals (int alteration)
{
    if (alteration >= 0)
        return std::string (static_cast<std::size_t> (alteration), '#');

    // Widened before negation, because negating INT_MIN as an int would overflow.
    return std::string (static_cast<std::size_t> (-static_cast<long long> (alteration)), 'b');
}

std::string pitchNoteName (const TheoryPitch& pitch)
{
    if (pitch.step < 0 || pitch.step > 6)
        return {};

    // Checked before the name is built, which also caps the length of the accidental string.
    if (! withinDomain (pitch.alteration, maxNoteAlteration)
        || (pitch.octave.has_value() && ! withinDomain (*pitch.octave, maxNoteOctave)))
        return {};

    std::string name (1, letters[static_cast<std::size_t> (pitch.step)]);
    name += alterationToAccidentals (pitch.alteration);

    if (pitch.octave.has_value())
        name += std::to_string (*pitch.octave);

    return name;
}

std::vector<int> pitchCoordinates (const TheoryPitch& pitch)
{
    if (pitch.step < 0 || pitch.step > 6)
        return {};

    const auto step = static_cast<std::size_t> (pitch.step);
    const long long direction = pitch.direction.value_or (1);
    const long long fifths = direction * (letterFifths[step] + 7LL * pitch.alteration);

    if (! pitch.octave.has_value())
        return { static_cast<int> (fifths) };

    // A sharp adds seven fifths, which is 49 semitones, or four octaves and one semitone. Taking
    // away four octaves per alteration leaves just the semitone: C#4 has fifths 7 and octaves 4 -
    // 4 = 0.
    const long long octaves = direction * (*pitch.octave - static_cast<long long> (letterOctaves[step]) - 4LL * pitch.alteration);
    return { static_cast<int> (fifths), static_cast<int> (octaves) };
}

TheoryPitch pitchFromCoordinates (const std::vector<int>& coordinates)
{
    TheoryPitch pitch;

    // No coordinates give the default pitch, so noteFromCoordinates of an empty vector is the note
    // C, not the empty note.
    if (coordinates.empty())
        return pitch;

    // Counting from F puts the seven natural letters in one block of 0 to 6, so the remainder
    // picks the letter and the floored quotient the alteration. Fifths 6 gives 7, which is F with
    // one sharp; fifths -2 gives -1, which is B with one flat.
    const long long fifthsFromF = coordinates[0] + 1LL;
    const auto step = static_cast<std::size_t> (letterOfFifthsClass[static_cast<std::size_t> (positiveMod (fifthsFromF, 7))]);
    const long long alteration = floorDiv (fifthsFromF, 7);

    pitch.step = static_cast<int> (step);
    pitch.alteration = static_cast<int> (alteration);

    // Undoes the octave formula of pitchCoordinates; the two must change together.
    if (coordinates.size() > 1)
        pitch.octave = static_cast<int> (coordinates[1] + 4 * alteration + letterOctaves[step]);

    if (coordinates.size() > 2)
        pitch.direction = coordinates[2] < 0 ? -1 : 1;

    return pitch;
}

TheoryNote noteFromCoordinates (const std::vector<int>& coordinates)
{
    return parseNote (pitchNoteName (pitchFromCoordinates (coordinates)));
}

std::vector<int> midiRangeOfNotes (const std::vector<std::string>& notes)
{
    std::vector<int> numbers;
    numbers.reserve (notes.size());

    for (const auto& text : notes)
    {
        const auto number = noteOrNumberToMidi (text);

        // One unusable text discards the whole range, not just its own part.
        if (! number.has_value())
            return {};

        numbers.push_back (*number);
    }

    std::vector<int> range;

    if (numbers.empty())
        return range;

    range.push_back (numbers.front());

    for (std::size_t i = 1; i < numbers.size(); ++i)
    {
        const auto step = intRange (range.back(), numbers[i]);

        // The first number of each stretch is already the last one in the range, so it is skipped.
        // Repeated notes add nothing: "C4", "C4" gives a single 60.
        if (step.size() > 1)
            range.insert (range.end(), step.begin() + 1, step.end());
    }

    return range;
}

std::vector<std::string> noteNamesOfRange (const std::vector<std::string>& notes, bool useSharps)
{
    std::vector<std::string> names;

    for (const auto number : midiRangeOfNotes (notes))
        names.push_back (midiToNoteName (number, { false, useSharps }));

    return names;
}

std::size_t noteCacheSize()
{
    return noteCache().size();
}

void clearNoteCache()
{
    noteCache().clear();
}
} // namespace brc::theory
