#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brc::theory
{
/** A pitch before it has a name: a letter step, the semitones its accidentals add, and an
    optional octave (absent for a pitch class). The direction is used by intervals only. */
struct TheoryPitch
{
    int step = 0;                   ///< 0 = C, 1 = D, 2 = E, 3 = F, 4 = G, 5 = A, 6 = B
    int alteration = 0;             ///< +1 per "#", -1 per "b"
    std::optional<int> octave;      ///< scientific octave (middle C is in octave 4)
    std::optional<int> direction;   ///< +1 or -1; absent for notes
};

/** A parsed note name such as "F#4", "eb" or "Dx4". A default-constructed record is the empty
    note: every text empty, isEmpty true, no octave, MIDI number or frequency. */
struct TheoryNote
{
    std::string name;               ///< letter, accidentals ("x" written "##") and octave digits as written
    int step = 0;
    int alteration = 0;
    std::optional<int> octave;
    std::optional<int> direction;   ///< always absent for notes
    bool isEmpty = true;
    std::string letter;             ///< upper case
    std::string accidentals;        ///< "x" written as "##"
    std::string pitchClassName;     ///< letter followed by accidentals, e.g. "Db"
    int chroma = 0;                 ///< pitch class 0..11, C = 0
    int height = 0;                 ///< semitones; equals the MIDI number when there is an octave
    std::vector<int> coordinates;   ///< fifths (and octaves when there is an octave)
    std::optional<int> midiNumber;  ///< the height when it lies in 0..127
    std::optional<double> frequency; ///< Hz (A4 = 440), only with an octave

    TheoryPitch pitch() const { return { step, alteration, octave, direction }; }
};

/** The four tokens of a note name; all empty when the text does not fit the note pattern. */
struct NoteNameTokens
{
    std::string letter;         ///< upper case, or empty
    std::string accidentals;    ///< a run of "#", "b" or "x", each "x" written "##"
    std::string octave;         ///< "-?" followed by digits, as written
    std::string rest;           ///< what follows after optional white space
    bool matched = false;       ///< false when the text fits no note pattern (a line break in the rest)
};

/** Options of midiToNoteName. */
struct MidiNoteNameOptions
{
    bool pitchClassOnly = false;
    bool useSharps = false;
};

/** Limits of the note domain. Octave numbers and accidental counts beyond them are far outside
    music; refusing them keeps every height, coordinate and transposition within 32 bits. */
inline constexpr long long maxNoteOctave = 1000000;
inline constexpr long long maxNoteAlteration = 1000000;

/** Bounds of the note cache: its number of records and the longest text it stores. */
inline constexpr std::size_t noteCacheCapacity = 4096;
inline constexpr std::size_t noteCacheMaxKeyLength = 24;

/** The shared empty note that every failed parse copies. Any thread. */
const TheoryNote& emptyNote();

/** Splits a text into letter, accidentals, octave digits and rest, exactly as the ECMAScript
    pattern ^([a-gA-G]?)(#{1,}|b{1,}|x{1,}|)(-?\d*)\s*(.*)$ would (white space after the octave
    digits belongs to no token). A text whose rest runs over a line break fits no pattern and
    gives four empty tokens. Scanned by hand, so any length is safe. Any thread; allocates. */
NoteNameTokens tokenizeNoteName (std::string_view text);

/** Parses a note name. Texts that are no note name, and names whose octave does not fit in
    32 bits or lies outside the note domain, give a copy of emptyNote(). Valid results are
    cached (bounded; failures are never stored). Any thread; allocates; briefly locks the cache. */
TheoryNote parseNote (std::string_view text);

/** The pitch class of a note name; 0 for a text that is no note name. Any thread. */
int noteChroma (std::string_view text);

/** The MIDI number of a note name; absent for pitch classes, notes outside 0..127 and texts that
    are no note name. Any thread. */
std::optional<int> noteNameToMidi (std::string_view text);

/** The number itself when the whole text is a decimal integer 0..127 (leading white space and a
    sign allowed), else noteNameToMidi of the text. Any thread. */
std::optional<int> noteOrNumberToMidi (std::string_view text);

/** The name of a MIDI number: "C4" for 60, "Gb4" (or "F#4" with useSharps) for 66, "C-1" for 0.
    Negative numbers are named by floor division ("B-2" for -1), so the name parses back to the
    same height. The smallest and largest int stand for no number and give an empty text.
    Any thread; allocates. */
std::string midiToNoteName (int midiNumber, MidiNoteNameOptions options = {});

/** Respells a note as the destination pitch class, keeping its height: "B#4" towards "C" gives
    "C5", "F#4" towards "Gb" gives "Gb4". With an empty destination, flats become sharps and
    everything else flats. Gives an empty text when either text is no note or their pitch
    classes differ. Any thread; allocates. */
std::string enharmonicNote (std::string_view text, std::string_view destination = {});

/** Letter, accidentals and decimal octave of a pitch; an empty text when the step is outside
    0..6 or the pitch lies outside the note domain. Any thread; allocates. */
std::string pitchNoteName (const TheoryPitch& pitch);

/** "#" repeated n times for n >= 0, "b" repeated -n times for n < 0. Any thread; allocates |n|
    characters. */
std::string alterationToAccidentals (int alteration);

/** Pitch coordinates: [fifths] for a pitch class, [fifths, octaves] with an octave, counted from
    C in octave 0 and multiplied by the direction when present. Empty for a step outside 0..6.
    Any thread; allocates. */
std::vector<int> pitchCoordinates (const TheoryPitch& pitch);

/** The pitch of zero to three coordinates (fifths, octaves, direction); extra values are ignored.
    Any thread. */
TheoryPitch pitchFromCoordinates (const std::vector<int>& coordinates);

/** parseNote of the name of the pitch of the coordinates. Any thread; allocates. */
TheoryNote noteFromCoordinates (const std::vector<int>& coordinates);

/** Every MIDI number from note to note of a list of note names or numbers, one per semitone
    (["C4", "E4", "C4"] gives 60 .. 64 .. 60). Empty when the list is empty or any text gives no
    MIDI number. Any thread; allocates. */
std::vector<int> midiRangeOfNotes (const std::vector<std::string>& notes);

/** midiToNoteName (with octave) of every number of midiRangeOfNotes. Any thread; allocates. */
std::vector<std::string> noteNamesOfRange (const std::vector<std::string>& notes, bool useSharps);

/** The number of note records cached now (diagnostics and tests). Any thread. */
std::size_t noteCacheSize();

/** Drops every cached note record (tests that need a known starting point). Any thread. */
void clearNoteCache();
} // namespace brc::theory
