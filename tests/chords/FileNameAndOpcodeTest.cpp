// Reading tempo, key and mode out of MIDI file names, and opcode values out of SFZ lines.

#include "chords/MidiFileName.h"
#include "chords/SfzOpcodes.h"

#include <gtest/gtest.h>

#include <optional>

using namespace brc;

namespace
{
// Both tests push a table of inputs through one parser and compare each result with the expected
// columns. They use EXPECT, so a bad row does not hide the rows after it, and print the row's
// input on failure. The first flattens optional results to plain ints; the second compares text,
// where an empty string also means that the key was not found.
TEST (MidiFileName, ReadsTempoKeyAndModeFromWholeWords)
{
    // Free to mean "not found": the expected keys run from 0 to 11, modes start at 1 and tempos at
    // 30.
    constexpr int none = -1;

    struct Case
    {
        const char* name;
        int tempo, key, mode;
    };

    // Many rows sit on either side of a rule. Tempos of 30 and 300 are read while 20 and 301 are
    // not, and a lone "M" gives mode 1 but a lone "m" mode 2. Flats wrap around the octave: "Cb"
    // is 11 and "fb" is 4.
    const Case cases[] = {
        { "Verse 120bpm C minor.mid", 120, 0, 2 },
        { "loop_Am_90bpm.mid", 90, 9, 2 },
        { "Song_120 bpm.mid", 120, none, none },
        { "Song120bpm.mid", none, none, none },
        { "Song 20bpm.mid", none, none, none },
        { "Song 301bpm.mid", none, none, none },
        { "Song 30bpm.mid", 30, none, none },
        { "Song 300bpm.mid", 300, none, none },
        { "Song 120bpms.mid", none, none, none },
        { "bpm only.mid", none, none, none },
        { "F# dorian idea.mid", none, 6, 4 },
        { "Db-Major.mid", none, 1, 1 },
        { "Idea in Bb.mid", none, 10, none },
        { "A Night.mid", none, 9, none },
        { "Groove M.mid", none, none, 1 },
        { "Groove m.mid", none, none, 2 },
        { "Cmaj7 voicings.mid", none, none, none },
        { "Song 100bpm Em", 100, 4, 2 },
        { "C#m pad.mid", none, 1, 2 },
        { "Gb_lydian.mid", none, 6, 6 },
        { "eb harmonicminor.mid", none, 3, 11 },
        { "dminor.mid", none, 2, 2 },
        { "dorian groove.mid", none, none, 4 },
        { "Cb major.mid", none, 11, 1 },
        { "idea fb.mid", none, 4, none },
        { "Ab_min 140 BPM.mid", 140, 8, 2 },
        { "A# melodic.mid", none, 10, 10 },
        { "g mixolydian.mid", none, 7, 7 },
        { "E-locrian.mid", none, 4, 9 },
        { "Bb aeolian.mid", none, 10, 8 },
        { "d# phrygian.mid", none, 3, 5 },
        { "f ionian.mid", none, 5, 3 },
        { "G#maj.mid", none, 8, 1 },
        { "Mixolydian lead.mid", none, none, 7 },
        { "folder.with.dots/Am.mid", none, 9, 2 },
        { "99999999999999bpm.mid", none, none, none },
        { "", none, none, none },
    };

    auto value = [] (const std::optional<int>& v) { return v.has_value() ? *v : none; };

    for (const auto& c : cases)
    {
        const auto info = parseMidiFileName (c.name);
        EXPECT_EQ (value (info.tempo), c.tempo) << c.name;
        EXPECT_EQ (value (info.key), c.key) << c.name;
        EXPECT_EQ (value (info.mode), c.mode) << c.name;
    }
}

TEST (SfzOpcodes, ValuesEndAtTheNextOpcodeAndKeysMatchWholeOpcodes)
{
    struct Case
    {
        const char* line;
        const char* key;
        const char* value;
    };

    // A value may hold spaces and ends before the next word that is joined to an equals sign, so
    // "Piano C4.wav lokey=60" yields "Piano C4.wav". In "name=a = b" the second equals sign stands
    // alone and stays in the value. "end" must not match inside "loop_end".
    const Case cases[] = {
        { "sample=Piano C4.wav lokey=60", "sample", "Piano C4.wav" },
        { "sample=Piano C4.wav lokey=60", "lokey", "60" },
        { "sample=Piano C4.wav lokey=60", "hikey", "" },
        { "sample=Piano C4.wav lokey=60", "key", "" },
        { "lokey=60 key=62", "key", "62" },
        { "loop_end=100 end=200", "end", "200" },
        { "loop_end=100", "end", "" },
        { "sample = x.wav", "sample", "" },
        { "  pitch_keycenter=60   ", "pitch_keycenter", "60" },
        { "sample=a b  c.wav   lovel=1 hivel=127", "sample", "a b  c.wav" },
        { "sample=x.wav\tlokey=3", "lokey", "3" },
        { "name=a = b", "name", "a = b" },
        { "", "key", "" },
        { "key=1", "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (findKeyValue (c.line, c.key), juce::String (c.value)) << c.line << " / " << c.key;
}
} // namespace
