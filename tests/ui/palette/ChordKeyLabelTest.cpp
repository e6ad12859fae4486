// The chord names palette keys show under the key lock, transposed into the session key.

#include "EngineTestRig.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/palette/ChordKeyLabel.h"

#include <gtest/gtest.h>

using namespace brc;
using orvelle::enginetest::EngineRig;

// Checks the text on palette keys at two levels. transposeChordLabel is tried alone, with plain
// strings and a semitone count; the later tests go through chordKeyLabel, which takes the engine
// and a ChordItem, so palette key, session key and key lock have to be set on the rig before the
// label is read.
TEST (ChordKeyLabel, TransposesRootsWithEveryAccidentalAndTheBass)
{
    // The strings hold UTF-8 bytes, hence the CharPointer_UTF8 wrapping: a juce::String built from
    // a bare char pointer expects ASCII.
    struct Case { const char* name; int semitones; const char* expected; };

    // Text without a root comes back unchanged. After a slash only the bass root survives: "C/Eb7"
    // up 3 loses the 7, and "C/x" loses the whole bass.
    for (const auto& c : {
             Case { "C", 2, "D" },
             Case { "F#m7", 2, "G\xe2\x99\xafm7" },
             Case { "Bbmaj7", 2, "Cmaj7" },
             Case { "E\xe2\x99\xad sus4", 1, "Esus4" },
             Case { "A\xe2\x99\xafm/C\xe2\x99\xaf", 1, "Bm/D" },
             Case { "C/Eb7", 3, "D\xe2\x99\xaf/F\xe2\x99\xaf" },
             Case { "C/x", 2, "D" },
             Case { "G", -1, "F\xe2\x99\xaf" },
             Case { "Cb", 1, "C" },
             Case { "Am", 12, "Am" },
             Case { "?", 3, "?" },
             Case { "maj7", 3, "maj7" },
             Case { "", 5, "" },
         })
        EXPECT_EQ (transposeChordLabel (juce::CharPointer_UTF8 (c.name), c.semitones), juce::String (juce::CharPointer_UTF8 (c.expected)))
            << c.name << " by " << c.semitones;
}

TEST (ChordKeyLabel, FollowsTheKeyLockAndThePalettesKey)
{
    EngineRig rig;
    auto& palette = rig.engine().getChordManager().getPalette();
    palette.clear();
    palette.setPaletteKey (9); // A

    Chord chord;
    chord.name = "Am";
    chord.notes = { 57, 60, 64 };
    auto* item = ChordItem::createFromChord (palette, chord, 120.0f);
    ASSERT_NE (item, nullptr);

    // Labels are in the display form of chord symbols ("m" reads "min").
    rig.presets().setSessionKey (0);
    rig.presets().setKeyLock (false);
    EXPECT_EQ (chordKeyLabel (rig.engine(), *item), "Amin");

    // Palette key 9 to session key 0 is -9, or 3 modulo 12, so A (9) lands on C.
    rig.presets().setKeyLock (true);
    EXPECT_EQ (chordKeyLabel (rig.engine(), *item), "Cmin");

    // Equal keys give a shift of zero, so the stored root returns with the lock still on.
    rig.presets().setSessionKey (9);
    EXPECT_EQ (chordKeyLabel (rig.engine(), *item), "Amin");
}

TEST (ChordKeyLabel, MovedRootsAndBassesKeepTheirSignsInTheDisplayForm)
{
    // Session key D, palette in C: everything moves up two semitones.
    EngineRig rig;
    auto& palette = rig.engine().getChordManager().getPalette();
    palette.clear();
    palette.setPaletteKey (0);
    rig.presets().setSessionKey (2);
    rig.presets().setKeyLock (true);

    struct Case { const char* name; const char* label; };

    // In "A7#9/E" root and bass move to B and F sharp, but the #9 is an interval above the root
    // and must stay.
    for (const auto& c : { Case { "Cm7/G", "Dmin7 / A" }, Case { "E", "F\xe2\x99\xafmaj" }, Case { "F#m", "G\xe2\x99\xafmin" },
                           Case { "A7#9/E", "B7(#9) / F\xe2\x99\xaf" } })
    {
        Chord chord;
        chord.name = juce::CharPointer_UTF8 (c.name);
        // The same notes serve every case, so the expected labels can only follow the name.
        chord.notes = { 60, 64, 67 };
        auto* item = ChordItem::createFromChord (palette, chord, 120.0f);
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (chordKeyLabel (rig.engine(), *item), juce::String (juce::CharPointer_UTF8 (c.label))) << c.name;
    }
}
