// Palette MIDI files on a real engine: the export read back by an independent reader
// (python3-mido), the import of files the test writes, and the two round trips between them.

#include "EngineTestRig.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "support/FullDisk.h"
#include "support/MidoReader.h"
#include "support/TestSupport.h"
#include "chords/PaletteFiles.h"
#include "ui/editor/EditorInterface.h"
#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/palette/KeyboardHeader.h"
#include "ui/palette/MidiImportDialog.h"
#include "ui/palette/MidiPaletteImporter.h"
#include "ui/palette/PaletteImport.h"
#include "ui/palette/PaletteMidiFile.h"
#include "ui/lab/LabMidiDragSource.h"
#include "core/Colours.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

using namespace brc;
using orvelle::enginetest::EngineRig;

namespace
{
// One note handed to addChord. Start and length are in quarter-note beats, and the defaults give a
// note on the first beat, one beat long, at velocity 100, so a list such as { 48, 0.0, 1.0 }
// leaves the velocity out.
struct Note
{
    int midi;
    double start = 0.0;
    double length = 1.0;
    int velocity = 100;
};

// One note event as read back from a written file, with its tick counted from the start of the
// track. A note-off takes part in comparisons with its velocity too, so expected lists have to
// spell out the 0.
struct Event
{
    bool on;
    int note;
    int velocity;
    long tick;

    // Exact comparison on the four fields, ticks included, so a vector of events can be checked
    // with one EXPECT_EQ and a note that is one tick late fails it.
    bool operator== (const Event& o) const { return on == o.on && note == o.note && velocity == o.velocity && tick == o.tick; }
};

// Lets gtest print a failing event in readable form: { true, 62, 90, 0 } becomes "on 62 v90 @0".
// It has to stay in the namespace of Event, where argument-dependent lookup finds it.
std::ostream& operator<< (std::ostream& os, const Event& e)
{
    return os << (e.on ? "on " : "off ") << e.note << " v" << e.velocity << " @" << e.tick;
}

// What mido reads from a file: ticks per beat, track count, time signature, tempo events and the
// notes of track 0 in file order with absolute ticks.
struct MidoView
{
    int ticksPerBeat = 0;
    int tracks = 0;
    // Starts at -1, which is no MIDI file type, so a view that was not filled in cannot pass for a
    // type 0 file.
    int type = -1;
    juce::String timeSignature;
    int tempoEvents = 0;
    std::vector<Event> events;
};

// Reads the file with mido and flattens the result for the checks. The header values are copied
// before the tracks are looked at, so a file with no track still reports its type and resolution,
// with an empty time signature and no events.
MidoView readFirstTrack (const juce::File& file)
{
    const auto read = orvelle::test::readWithMido (file);
    MidoView view;
    view.ticksPerBeat = read.ticksPerBeat;
    view.tracks = static_cast<int> (read.tracks.size());
    view.type = read.type;
    if (read.tracks.empty())
        return view;

    const auto& track = read.tracks[0];
    // Only a signature on tick 0 counts. One that comes later leaves the string empty, which fails
    // a comparison with "4/4"; with several on tick 0 the last one wins.
    for (const auto& [text, tick] : track.timeSignatures)
        if (tick == 0)
            view.timeSignature = text;
    view.tempoEvents = static_cast<int> (track.tempos.size());
    for (const auto& e : track.events)
        view.events.push_back ({ e.on, e.note, e.velocity, e.tick });
    return view;
}

// An engine with an emptied palette and a scratch folder of its own. The references are
// initialised from the rig, so the rig has to stay declared above them, and they point into the
// engine: what a test adds to the palette is what the exporter and the importer work on.
struct PaletteMidiFixture : ::testing::Test
{
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    ChordPalette& palette = manager.getPalette();
    // createTempFile only picks an unused name in the temp directory and creates nothing, which is
    // why SetUp makes the directory before a file is written into it.
    juce::File folder = juce::File::createTempFile ("palette-midi");

    void SetUp() override
    {
        folder.createDirectory();
        palette.clear();
        palette.paletteName.setValue ("My Song", nullptr);
        // Palette key and session key both start at 0, so an export is not transposed unless a
        // test moves one of them. The round trip relies on that: it expects the very pitches it
        // put in.
        palette.setPaletteKey (0);
        rig.presets().setSessionKey (0);
    }

    void TearDown() override { folder.deleteRecursively(); }

    // Builds a chord from the list and appends it to the palette. The chord keeps starts, lengths
    // and velocities in arrays parallel to its notes, so they are filled in one pass. Without
    // velocities that array stays empty, which is how a chord with no stored velocities is made.
    ChordItem* addChord (std::vector<Note> notes, const juce::String& name = {}, int rootIndex = 0,
                         bool withVelocities = true)
    {
        Chord chord;
        chord.name = name;

        for (const auto& n : notes)
        {
            chord.notes.add (n.midi);
            chord.noteStarts.add (n.start);
            chord.noteLengths.add (n.length);

            if (withVelocities)
                chord.velocities.add (n.velocity);
        }

        // The root is stored as a pitch, not as an index: root index 1 of { 62, 65 } gives 65. The
        // list must hold at least one note and the index must lie inside it, since nothing checks
        // the range.
        chord.root = notes[(size_t) rootIndex].midi;
        return ChordItem::createFromChord (palette, chord, 120.0f);
    }

    // Takes the palette through the exporter, a real file on disk and mido, so the checks see what
    // another program would read rather than JUCE's own view of the sequence.
    MidoView exportAndRead (bool quantize, bool uniform, int maxChords)
    {
        juce::MidiFile midi;
        buildPaletteMidiFile (rig.engine(), midi, palette, quantize, uniform, maxChords);
        const auto file = folder.getChildFile ("out.mid");
        // A FileOutputStream opened on an existing file appends to it. Without this a second
        // export in the same test would land behind the first, and the reader would meet the old
        // header and notes again.
        file.deleteFile();
        {
            // The stream lives in a scope of its own so that it is flushed and closed before the
            // reader opens the file.
            juce::FileOutputStream stream (file);
            EXPECT_TRUE (midi.writeTo (stream, 1));
        }
        return readFirstTrack (file);
    }

    // A file of block chords (one per bar), each chord a list of pitches, written by JUCE.
    juce::File writeChordFile (const juce::String& name, const std::vector<std::vector<int>>& chords)
    {
        // Chords start four beats apart and last 3.5 beats, which leaves half a beat of silence
        // between them. At 480 ticks per beat the second chord runs from 1920 to 3600. An empty
        // chord list still gives a well-formed file, with a track that holds no notes.
        juce::MidiMessageSequence seq;
        double beat = 0.0;

        for (const auto& chord : chords)
        {
            for (const int n : chord)
            {
                seq.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) 90), beat * 480);
                seq.addEvent (juce::MidiMessage::noteOff (1, n), (beat + 3.5) * 480);
            }

            beat += 4.0;
        }

        seq.updateMatchedPairs();
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        midi.addTrack (seq);
        const auto file = folder.getChildFile (name);
        // The stream appends if the file is already there, so a name may be used once per folder
        // unless the earlier file has been moved away.
        juce::FileOutputStream stream (file);
        midi.writeTo (stream, 1);
        return file;
    }

    // The pitches of the palette, chord by chord in palette order. Notes are sorted inside a chord
    // because their stored order is not the point: an export writes the root first, and a chord
    // read back from it may hold the same notes in another order.
    std::vector<std::vector<int>> paletteNotes()
    {
        std::vector<std::vector<int>> out;

        for (auto* item : palette.getObjects())
        {
            auto notes = item->getNotes().chord.notes;
            notes.sort();
            out.emplace_back (notes.begin(), notes.end());
        }

        return out;
    }
};
} // namespace

// The step is session key minus palette key, moved by an octave where it leaves -5 to 6. C from A
// is 0 - 9 = -9 and becomes 3; G from C is 7 and becomes -5. The tritone is the edge: both 6 and
// -6 come out as 6, so the range is not symmetrical.
TEST (PaletteMidiKeys, TranspositionFoldsIntoMinusFiveToSix)
{
    struct Case { const char* session; const char* palette; int expected; };

    for (const auto& c : { Case { "D", "C", 2 }, Case { "C", "A", 3 }, Case { "A", "C", -3 }, Case { "F#", "C", 6 },
                           Case { "C", "F#", 6 }, Case { "G", "C", -5 }, Case { "C", "G", 5 }, Case { "C", "C", 0 },
                           Case { "B", "C", -1 }, Case { "C", "B", 1 } })
        EXPECT_EQ (paletteTransposition (pitchClassForNoteName (c.session), pitchClassForNoteName (c.palette)), c.expected)
            << c.session << " from " << c.palette;
}

// The pitch class wraps round the octave at both ends, so Cb is 11 and B# is 0. Lower case and
// surrounding spaces are accepted. A name that is no note, or an empty one, gives 0, the same
// answer as C, so the result alone does not tell the two apart.
TEST (PaletteMidiKeys, NoteNamesWithEveryAccidentalSpelling)
{
    struct Case { const char* name; int pitchClass; };

    // The escaped bytes are the UTF-8 forms of the sharp and flat signs. They go through
    // CharPointer_UTF8 below because a juce::String made from a plain char pointer expects ASCII.
    for (const auto& c : { Case { "C", 0 }, Case { "C#", 1 }, Case { "Db", 1 }, Case { "D\xe2\x99\xaf", 3 },
                           Case { "E\xe2\x99\xad", 3 }, Case { "Cb", 11 }, Case { "B#", 0 }, Case { "a", 9 },
                           Case { "H", 0 }, Case { "", 0 }, Case { " F# ", 6 } })
        EXPECT_EQ (pitchClassForNoteName (juce::CharPointer_UTF8 (c.name)), c.pitchClass) << c.name;
}

TEST_F (PaletteMidiFixture, ExportKeepsTimingTransposesAndEndsEachChordInItsBars)
{
    // Chord 1 spans exactly 4 beats (one bar), chord 2 spans 4.01 (two bars), chord 3 has no
    // stored velocities. Session key D, palette key C: everything sounds 2 semitones up.
    rig.presets().setSessionKey (2);
    // Velocity 0 is here on purpose: in MIDI a note-on with velocity 0 means note-off, so the
    // exporter has to raise it to 1 or the note would vanish from the file.
    addChord ({ { 60, 0.0, 4.0, 90 }, { 64, 1.0, 1.0, 0 }, { 67, 3.0, 1.0, 127 } }, "C", 0);
    // Both notes start half a beat into the chord, and the second one is the root. At 960 ticks
    // per beat 4.01 beats are 3849.6 ticks, rounded to the 3850 in the expected list, and just
    // long enough to need a second bar.
    addChord ({ { 62, 0.5, 0.5 }, { 65, 0.5, 4.01 } }, "Dm", 1);
    // Two semitones up would make 126 into 128, one above the highest MIDI note, so the pitch has
    // to be held at 127. The last argument leaves the velocities out altogether.
    addChord ({ { 126, 0.0, 1.0 } }, "", 0, false);

    const auto view = exportAndRead (false, false, 7);

    EXPECT_EQ (view.ticksPerBeat, 960);
    EXPECT_EQ (view.tracks, 1);
    EXPECT_EQ (view.type, 1);
    EXPECT_EQ (view.timeSignature, "4/4");
    EXPECT_EQ (view.tempoEvents, 0);

    // Chord 1: root first, common length = the longest note (4 beats), others their own.
    // Chord 2 (root 65 first) starts at 3840 and its notes start at its earliest onset; the
    // root lasts the longest length 4.01 beats, within its two bars.
    // Chord 3 starts after chord 2's two bars (3840 + 7680); 126 + 2 is written as 127,
    // a missing velocity as 100; the stored velocity 0 as 1.
    const std::vector<Event> expected {
        { true, 62, 90, 0 }, { true, 66, 1, 960 }, { false, 66, 0, 1920 }, { true, 69, 127, 2880 },
        { false, 62, 0, 3840 }, { false, 69, 0, 3840 }, { true, 67, 100, 3840 }, { true, 64, 100, 3840 },
        { false, 64, 0, 4320 }, { false, 67, 0, 3840 + 3850 }, { true, 127, 100, 11520 }, { false, 127, 0, 12480 },
    };

    // Orders by tick alone. The sort must be stable, because the order within a tick is part of
    // what is checked: on tick 3840 the first chord's note-offs come before the second chord's
    // note-ons, and the root comes before the other note.
    auto sorted = [] (std::vector<Event> e)
    {
        std::stable_sort (e.begin(), e.end(), [] (const Event& a, const Event& b) { return a.tick < b.tick; });
        return e;
    };

    EXPECT_EQ (view.events, sorted (expected));
}

// Onsets and lengths in these chords are uneven, and the first one reaches to beat 8. With both
// switches on that timing is dropped, so events fall on bar lines only, and a bar of 4/4 is 4 *
// 960 = 3840 ticks.
TEST_F (PaletteMidiFixture, QuantizedUniformExportGivesEveryChordOneBarFromItsStart)
{
    addChord ({ { 60, 0.0, 0.5 }, { 64, 2.0, 0.5 }, { 67, 7.0, 1.0 } });
    addChord ({ { 57, 1.0, 0.25 }, { 60, 1.5, 0.25 } });

    const auto view = exportAndRead (true, true, 7);
    // Five notes, an on and an off for each. It is an ASSERT because the loops below would pass on
    // an empty list without checking anything.
    ASSERT_EQ (view.events.size(), 10u);

    for (const auto& e : view.events)
    {
        EXPECT_EQ (e.tick % 3840, 0) << e;
    }

    // Every note sounds for exactly one bar.
    for (const auto& on : view.events)
    {
        if (!on.on)
            continue;

        // Pitch 60 is in both chords, so the search wants an off strictly later than the on. Were
        // the second 60 struck on the tick where the first one ends, a search with >= would pair
        // it with the earlier note's off and measure a length of 0.
        const auto off = std::find_if (view.events.begin(), view.events.end(), [&] (const Event& e)
                                       { return !e.on && e.note == on.note && e.tick > on.tick; });
        ASSERT_NE (off, view.events.end()) << on;
        EXPECT_EQ (off->tick - on.tick, 3840) << on;
    }
}

TEST_F (PaletteMidiFixture, ExportTakesAtMostTheGivenNumberOfChordsAndSkipsEmptyOnes)
{
    for (int i = 0; i < 9; ++i)
        addChord ({ { 48 + i, 0.0, 1.0 } });

    // One-note chords make the count easy to follow: 7 chords give 14 events and 9 give 18. The
    // limit is the caller's argument, so passing the palette's size exports the whole palette.
    EXPECT_EQ (exportAndRead (false, false, 7).events.size(), 14u);
    EXPECT_EQ (exportAndRead (false, false, palette.size()).events.size(), 18u);

    palette.clear();
    // An empty palette still gives a file that can be opened, with one track and its time
    // signature but no notes.
    const auto empty = exportAndRead (false, false, 7);
    EXPECT_EQ (empty.tracks, 1);
    EXPECT_EQ (empty.timeSignature, "4/4");
    EXPECT_TRUE (empty.events.empty());
}

TEST_F (PaletteMidiFixture, DragFileIsNamedAfterThePaletteAndReplacesAnOlderOne)
{
    addChord ({ { 60, 0.0, 1.0 }, { 64, 0.0, 1.0 } });

    struct Case { const char* paletteName; const char* fileName; };

    for (const auto& c : { Case { "My Song", "my-song.mid" }, Case { "", "exported_chords.mid" },
                           Case { "???", "exported_chords.mid" } })
    {
        palette.paletteName.setValue (c.paletteName, nullptr);
        const auto target = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (c.fileName);
        // The old content is there to show up if the writer appended to the file instead of
        // replacing it.
        target.replaceWithText ("an older, longer file that must not survive in the new one .....");

        const auto file = writePaletteDragMidiFile (rig.engine());
        EXPECT_EQ (file, target) << c.paletteName;
        // Two notes, so four events; the count comes from the file on disk, not from the sequence
        // in memory.
        EXPECT_EQ (readFirstTrack (file).events.size(), 4u) << c.paletteName;
        file.deleteFile();
    }
}

// The name strings the chord names together with "#" written as "s". A chord whose name is only
// blanks adds nothing, and when no name is left the separator goes too, which gives "Chords.mid".
TEST_F (PaletteMidiFixture, DragNamesSpellSharpsWithS)
{
    addChord ({ { 61, 0.0, 1.0 } }, "C#m");
    addChord ({ { 66, 0.0, 1.0 } }, "F#");
    addChord ({ { 71, 0.0, 1.0 } }, "B");
    EXPECT_EQ (paletteDragFileName (palette), "Chords - Csm Fs B.mid");

    palette.clear();
    addChord ({ { 61, 0.0, 1.0 } }, "  ");
    EXPECT_EQ (paletteDragFileName (palette), "Chords.mid");
}

//==============================================================================
TEST_F (PaletteMidiFixture, ImportFillsThePaletteWithTheFirstSevenChordsAndTheNameHints)
{
    std::vector<std::vector<int>> chords;

    for (int i = 0; i < 9; ++i)
        chords.push_back ({ 57 + i, 60 + i, 64 + i });

    const auto file = writeChordFile ("Night Drive 90bpm A minor.mid", chords);
    const auto result = MidiPaletteImporter (file.getFullPathName()).importInto (palette, manager.getGrooves());

    EXPECT_EQ (result.chordsAdded, 7);
    EXPECT_EQ (result.paletteName, "Night Drive 90bpm A minor");
    EXPECT_TRUE (result.error.isEmpty());
    EXPECT_EQ (palette.paletteName.get(), "Night Drive 90bpm A minor");
    EXPECT_EQ (palette.paletteKey.get(), "A");
    EXPECT_EQ (palette.paletteMode.get(), "Minor");

    const std::vector<std::vector<int>> firstSeven (chords.begin(), chords.begin() + 7);
    EXPECT_EQ (paletteNotes(), firstSeven);

    for (auto* item : palette.getObjects())
        EXPECT_FLOAT_EQ (item->tempo.get(), 90.0f);
}

// With nothing to read from the name, the key has to come from the notes. The 66 in the third
// chord decides it: F sharp belongs to G major and not to C major, which the other chords would
// also fit.
TEST_F (PaletteMidiFixture, ImportWithoutHintsDetectsTheKeyAndTakes120Bpm)
{
    // I - IV - V - I in G major.
    const auto file = writeChordFile ("take.mid", { { 55, 59, 62 }, { 60, 64, 67 }, { 62, 66, 69 }, { 55, 59, 62 } });
    const auto result = MidiPaletteImporter (file.getFullPathName()).importInto (palette, manager.getGrooves());

    ASSERT_EQ (result.chordsAdded, 4);
    EXPECT_EQ (palette.paletteKey.get(), "G");
    EXPECT_EQ (palette.paletteMode.get(), "Major");

    for (auto* item : palette.getObjects())
        EXPECT_FLOAT_EQ (item->tempo.get(), 120.0f);
}

TEST_F (PaletteMidiFixture, FailedImportsLeaveThePaletteAsItWas)
{
    addChord ({ { 60, 0.0, 1.0 }, { 64, 0.0, 1.0 }, { 67, 0.0, 1.0 } }, "C");
    // A ValueTree is a reference to shared data, so the snapshot must be a deep copy; a plain
    // assignment would change along with the palette and compare equal whatever the import did.
    const auto before = palette.parent.createCopy();

    const auto garbage = folder.getChildFile ("broken.mid");
    garbage.replaceWithText ("MThd but not really a MIDI file");
    // A well-formed file without notes, next to one that is not MIDI and one that does not exist.
    // The three must end the same way: no chords added, an error text, and the palette untouched.
    const auto empty = writeChordFile ("empty.mid", {});

    struct Case { juce::File file; bool expectError; };

    for (const auto& c : { Case { garbage, true }, Case { empty, true }, Case { folder.getChildFile ("missing.mid"), true } })
    {
        const auto result = MidiPaletteImporter (c.file.getFullPathName()).importInto (palette, manager.getGrooves());
        EXPECT_EQ (result.chordsAdded, 0) << c.file.getFileName();
        EXPECT_EQ (result.error.isNotEmpty(), c.expectError) << c.file.getFileName() << ": " << result.error;
        EXPECT_TRUE (palette.parent.isEquivalentTo (before)) << c.file.getFileName();
    }
}

// Export and import are checked against each other. The three chords stay below the limit of seven
// and the keys are equal, so neither the cut nor a transposition can alter the result, and the
// pitches must match exactly.
TEST_F (PaletteMidiFixture, ExportedPaletteImportsBackToTheSameChords)
{
    addChord ({ { 60, 0.0, 2.0 }, { 64, 0.0, 2.0 }, { 67, 0.0, 2.0 } }, "C");
    addChord ({ { 57, 0.0, 2.0 }, { 60, 0.0, 2.0 }, { 64, 0.0, 2.0 } }, "Am");
    addChord ({ { 53, 0.0, 2.0 }, { 57, 0.0, 2.0 }, { 60, 0.0, 2.0 } }, "F");
    const auto original = paletteNotes();

    juce::MidiFile midi;
    buildPaletteMidiFile (rig.engine(), midi, palette, false, false, 7);
    const auto file = folder.getChildFile ("round trip.mid");
    {
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (midi.writeTo (stream, 1));
    }

    palette.clear();
    const auto result = MidiPaletteImporter (file.getFullPathName()).importInto (palette, manager.getGrooves());
    EXPECT_EQ (result.chordsAdded, 3);
    EXPECT_EQ (paletteNotes(), original);
}

//==============================================================================
namespace
{
// Fingerprint of a folder: a line per entry with its relative path and a hash of its text. A new,
// removed, renamed or rewritten file therefore changes the list. Directories have no text to hash,
// so they count by name alone. Sorting makes two listings comparable whatever order the file
// system returns.
juce::StringArray listTree (const juce::File& folder)
{
    juce::StringArray lines;

    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        lines.add (f.getRelativePathFrom (folder).replaceCharacter ('\\', '/') + " " + juce::String (f.loadFileAsString().hashCode64()));

    lines.sort (false);
    return lines;
}

// Reads a saved palette and reports a failure together with the reader's own message. The check is
// an EXPECT because gtest's ASSERT cannot be used in a function that returns a value; an
// unreadable file therefore hands back an invalid tree, whose properties read as empty.
juce::ValueTree readPalette (const juce::File& file)
{
    juce::String error;
    auto tree = readPaletteFile (file, error);
    EXPECT_TRUE (tree.isValid()) << file.getFullPathName() << ": " << error;
    return tree;
}
} // namespace

struct PaletteImportFixture : PaletteMidiFixture
{
    juce::File chords = manager.getChordsFolder();

    void SetUp() override
    {
        // The base set-up runs first so that the palette is empty and the scratch folder exists;
        // then the palette's file link is cleared as well, so a test starts unlinked.
        PaletteMidiFixture::SetUp();

        for (const auto& f : chords.findChildFiles (juce::File::findDirectories, false, "*"))
            f.deleteRecursively();

        chords.getChildFile ("My Chords").createDirectory();
        manager.setPaletteFilePath ({});
    }

    // Imports three chords and returns how many arrived, so the save tests can begin with an
    // assertion that there is something to save.
    int importOne (const juce::String& fileName)
    {
        const auto file = writeChordFile (fileName, { { 57, 60, 64 }, { 53, 57, 60 }, { 55, 59, 62 } });
        return MidiPaletteImporter (file.getFullPathName()).importInto (palette, manager.getGrooves()).chordsAdded;
    }
};

TEST_F (PaletteImportFixture, SaveWritesKeyModeTempoAndNameIntoMyChordsAndRelinks)
{
    ASSERT_EQ (importOne ("Night Drive 90bpm Dorian.mid"), 3);

    // Key and mode are passed as indices, 9 for A and 1 for Minor. They and the 96 BPM differ from
    // the "90bpm" and "Dorian" of the file name on purpose: what is given here must win over what
    // the import guessed.
    const auto message = finishSingleImport (rig.engine(), "Night Drive", 9, 1, 96.0, 3);

    EXPECT_TRUE (message.ok);
    EXPECT_EQ (message.title, "Import Successful");
    EXPECT_EQ (message.text, "Successfully imported 3 chords and saved as 'Night Drive'.");
    EXPECT_EQ (message.iconType, 1);
    // The link is relative to the chords folder and uses the file stem made from the name, not the
    // name itself.
    EXPECT_EQ (manager.getCurrentPalettePath(), "My Chords/night-drive.palette");

    const auto saved = readPalette (chords.getChildFile ("My Chords/night-drive.palette"));
    EXPECT_EQ (saved.getProperty (ids::chord_palette_name).toString(), "Night Drive");
    EXPECT_EQ (saved.getProperty (ids::chord_palette_key).toString(), "A");
    EXPECT_EQ (saved.getProperty (ids::chord_palette_mode).toString(), "Minor"); // not the hinted "Dorian"
    ASSERT_EQ (saved.getNumChildren(), 3);

    // Tempo is stored on the chords and not on the palette, so it is read from the children one by
    // one.
    for (const auto& chord : saved)
        EXPECT_DOUBLE_EQ (static_cast<double> (chord.getProperty (ids::tempo)), 96.0);

    // The palette on the keys is the saved one.
    EXPECT_EQ (palette.paletteName.get(), "Night Drive");
    EXPECT_EQ (palette.size(), 3);
}

TEST_F (PaletteImportFixture, NamesOfOneStemNeverOverwriteAndAnEmptyStemIsRefused)
{
    ASSERT_EQ (importOne ("first.mid"), 3);
    ASSERT_TRUE (finishSingleImport (rig.engine(), "Night Drive", 0, 0, 120.0, 3).ok);
    const auto first = chords.getChildFile ("My Chords/night-drive.palette");
    const auto firstText = first.loadFileAsString();

    ASSERT_EQ (importOne ("second.mid"), 3);
    // "Night Drive!" differs from the first name but is reduced to the same stem, night-drive. The
    // save has to pick the next free file, night-drive-2, and leave the first one's content as it
    // was.
    ASSERT_TRUE (finishSingleImport (rig.engine(), "Night Drive!", 2, 0, 120.0, 3).ok);
    EXPECT_EQ (first.loadFileAsString(), firstText);
    EXPECT_EQ (manager.getCurrentPalettePath(), "My Chords/night-drive-2.palette");
    EXPECT_EQ (readPalette (chords.getChildFile ("My Chords/night-drive-2.palette")).getProperty (ids::chord_palette_key).toString(),
               "D");

    ASSERT_EQ (importOne ("third.mid"), 3);
    const auto before = listTree (chords);
    const auto refused = finishSingleImport (rig.engine(), "???", 0, 0, 120.0, 3);
    EXPECT_FALSE (refused.ok);
    EXPECT_EQ (refused.title, "Save Failed");
    EXPECT_EQ (refused.text, "Chords were imported but could not be saved.");
    EXPECT_EQ (listTree (chords), before);
}

TEST_F (PaletteImportFixture, BatchWritesNewPalettesAndLeavesTheLinkedFileAlone)
{
    // The current palette is linked to a file of the same stem as one of the imports.
    addChord ({ { 60, 0.0, 1.0 }, { 64, 0.0, 1.0 } }, "C");
    const auto linked = chords.getChildFile ("My Chords/verse.palette");
    ASSERT_TRUE (manager.writePaletteFile (linked));
    const auto linkedText = linked.loadFileAsString();

    // The batch names its target group after the folder the files lie in. Calling this folder "My
    // Chords" sends the imports into the same group as the linked palette, so verse.mid meets the
    // existing verse.palette and has to become verse-2.
    const auto sessions = folder.getChildFile ("My Chords");
    sessions.createDirectory();

    auto write = [&] (const juce::String& name, std::vector<std::vector<int>> chordNotes)
    {
        const auto file = writeChordFile (name, chordNotes);
        const auto target = sessions.getChildFile (name);
        file.moveFileTo (target);
        return target;
    };

    const auto verse = write ("verse.mid", { { 60, 64, 67 }, { 65, 69, 72 } });
    const auto broken = sessions.getChildFile ("broken.mid");
    broken.replaceWithText ("not midi");
    const auto chorus = write ("chorus E minor.mid", { { 52, 55, 59 }, { 57, 60, 64 }, { 59, 63, 66 } });

    // The broken file sits between two good ones to show that a failure does not stop the batch.
    // The totals add up from the rest: 2 chords from verse and 3 from chorus make 5.
    const auto report = importMidiFiles (rig.engine(), { verse, broken, chorus });

    EXPECT_EQ (report.processed, 3);
    EXPECT_EQ (report.imported, 2);
    EXPECT_EQ (report.totalChords, 5);
    EXPECT_EQ (report.failures, juce::StringArray ("broken.mid"));
    EXPECT_EQ (report.message.title, "Batch Import Complete");
    EXPECT_EQ (report.message.iconType, 1);
    EXPECT_EQ (report.message.text, "Processed 3 MIDI files.\n\nSuccessfully imported: 2 files (5 total chords)\n"
                                    "Failed: 1 files\nSaved to folder: 'My Chords'\n\nFailed files:\n- broken.mid\n");

    EXPECT_EQ (linked.loadFileAsString(), linkedText);
    EXPECT_EQ (readPalette (chords.getChildFile ("My Chords/verse-2.palette")).getNumChildren(), 2);
    const auto chorusFile = readPalette (chords.getChildFile ("My Chords/chorus-e-minor.palette"));
    EXPECT_EQ (chorusFile.getProperty (ids::chord_palette_key).toString(), "E");
    EXPECT_EQ (chorusFile.getProperty (ids::chord_palette_mode).toString(), "Minor");

    // The last import is current, linked to its new file, and set the session key.
    EXPECT_EQ (manager.getCurrentPalettePath(), "My Chords/chorus-e-minor.palette");
    EXPECT_EQ (palette.size(), 3);
    EXPECT_EQ (rig.presets().getSessionKeyRoot(), 4);
    // A minor import leaves 2 here, although the import form counts Minor as item 1. The two
    // numberings are different, so an index from one must not be handed to the other.
    EXPECT_EQ (rig.presets().getSessionScale(), 2);
}

TEST_F (PaletteImportFixture, BatchIntoAFolderGroupAndAFailedBatchChangesNothing)
{
    const auto group = folder.getChildFile ("Sessions");
    group.createDirectory();
    const auto a = group.getChildFile ("a.mid");
    writeChordFile ("a.mid", { { 60, 64, 67 } }).moveFileTo (a);

    EXPECT_EQ (importMidiFiles (rig.engine(), { a }).imported, 1);
    EXPECT_TRUE (chords.getChildFile ("Sessions/a.palette").existsAsFile());

    // The extra chord makes the palette differ from what the first import left, so an unwanted
    // reset to that file would show. Both snapshots are taken after it and before the failing
    // batch.
    addChord ({ { 62, 0.0, 1.0 } }, "D");
    const auto paletteBefore = palette.parent.createCopy();
    const auto filesBefore = listTree (chords);
    const auto bad = group.getChildFile ("bad.mid");
    bad.replaceWithText ("x");

    // When no file yields a chord the outcome is an error with icon 2 instead of a report, and
    // neither the palette nor the files on disk change.
    const auto report = importMidiFiles (rig.engine(), { bad, bad });
    EXPECT_EQ (report.message.title, "Batch Import Failed");
    EXPECT_EQ (report.message.iconType, 2);
    EXPECT_TRUE (palette.parent.isEquivalentTo (paletteBefore));
    EXPECT_EQ (listTree (chords), filesBefore);
}

TEST (PaletteImportReport, ListsUpToTenFailures)
{
    // The two sides of the limit: ten failures are listed by name, while eleven are replaced by a
    // single line instead of a shortened list. The counts at the top stay exact in both cases.
    for (const int failures : { 10, 11 })
    {
        BatchImportReport report;
        report.processed = failures;

        for (int i = 0; i < failures; ++i)
            report.failures.add ("f" + juce::String (i) + ".mid");

        const auto text = batchImportReportText (report, "Sessions");
        EXPECT_TRUE (text.startsWith ("Processed " + juce::String (failures) + " MIDI files.\n\nSuccessfully imported: 0 files "
                                      "(0 total chords)\nFailed: " + juce::String (failures) + " files\nSaved to folder: 'Sessions'"));

        if (failures == 10)
            EXPECT_TRUE (text.endsWith ("\n\nFailed files:\n- f0.mid\n- f1.mid\n- f2.mid\n- f3.mid\n- f4.mid\n- f5.mid\n- f6.mid\n"
                                        "- f7.mid\n- f8.mid\n- f9.mid\n")) << text;
        else
            EXPECT_TRUE (text.endsWith ("'Sessions'\n\n(Too many failures to list)")) << text;
    }
}

namespace
{
// The header inside a stand-in editor that records the dialogs it is asked to show and hide.
struct ImportHost : juce::Component, DetachedEditorInterface
{
    // The host is its own main window, so a dialog meant to cover the window can be compared with
    // the host's bounds.
    juce::Component* getMainWindow() override { return this; }

    void showDialog (juce::Component* dialog) override
    {
        // A dialog may be shown again while it is still a child, since hiding it does not remove
        // it. addChildComponent does not take ownership; the import dialog stays the header's.
        if (dialog->getParentComponent() != this)
            addChildComponent (dialog);

        dialog->setVisible (true);
        shown.add (dialog);
    }

    void hideDialog (juce::Component* dialog) override
    {
        dialog->setVisible (false);
        hidden.add (dialog);
    }

    // Flattens a message to one string, such as "1 Import Successful: ...", so that icon, title
    // and text are compared together. The callback is dropped without being called, so nothing
    // that waits for the user's answer runs here.
    void showMessageDialog (int icon, const juce::String& title, const juce::String& text, std::function<void()>) override
    {
        messages.add (juce::String (icon) + " " + title + ": " + text);
    }

    juce::Array<juce::Component*> shown, hidden;
    juce::StringArray messages;
};

// Places a real keyboard header inside the recording host. The header has to be a child of the
// host for its dialogs and messages to arrive there.
struct HeaderImportFixture : PaletteImportFixture
{
    ImportHost host;
    std::unique_ptr<ChordPaletteKeyboard> keys;
    std::unique_ptr<KeyboardHeader> header;

    void SetUp() override
    {
        PaletteImportFixture::SetUp();
        keys = std::make_unique<ChordPaletteKeyboard> (rig.engine());
        header = std::make_unique<KeyboardHeader> (rig.engine(), *keys);
        host.setBounds (0, 0, 1520, 1024);
        header->setBounds (0, 0, 1408, 84);
        host.addAndMakeVisible (*header);
    }

    void TearDown() override
    {
        // The header was built on a reference to the keyboard, so it goes first, and both go
        // before the base class cleans up.
        header.reset();
        keys.reset();
        PaletteImportFixture::TearDown();
    }

    MidiImportDialog& dialog() { return header->getImportDialog(); }
};
} // namespace

TEST_F (HeaderImportFixture, OneFileFillsThePaletteAndOpensTheImportFormWithItsKeyModeAndTempo)
{
    struct Case
    {
        const char* file;
        std::vector<std::vector<int>> chords;
        int key, mode;
        double bpm;
    };

    const Case cases[] = {
        { "Rain 90bpm E minor.mid", { { 52, 55, 59 }, { 57, 60, 64 }, { 59, 63, 66 } }, 4, 1, 90.0 },
        { "Sun.mid", { { 60, 64, 67 }, { 65, 69, 72 }, { 67, 71, 74 }, { 60, 64, 67 } }, 0, 0, 120.0 },
    };

    // The second import starts while the form from the first is still open, so its fields must be
    // filled anew. Key and mode are item indices: E minor is 4 and 1, taken from the file name,
    // while "Sun.mid" gives no hints and gets C major from its chords and the default 120.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // Only the list of shown dialogs is cleared between cases. The messages are left to pile
        // up, because neither import may produce one.
        host.shown.clear();
        header->importChosenMidiFiles ({ writeChordFile (c.file, c.chords) });

        ASSERT_EQ (host.shown, juce::Array<juce::Component*> ({ &dialog() }));
        EXPECT_TRUE (host.messages.isEmpty()) << host.messages.joinIntoString ("|");
        EXPECT_EQ (dialog().getBounds(), host.getLocalBounds());
        EXPECT_EQ (dialog().descriptionLabel.getText(), "Found " + juce::String ((int) c.chords.size()) + " chords.");
        EXPECT_EQ (dialog().editor.getText(), palette.paletteName.get()) << "the imported name is proposed";
        EXPECT_FALSE (dialog().editor.getText().isEmpty());
        EXPECT_EQ (dialog().comboBox.getNumItems(), 12);
        EXPECT_EQ (dialog().comboBox.getItemText (1), "C#/Db");
        EXPECT_EQ (dialog().comboBox.getSelectedItemIndex(), c.key);
        EXPECT_EQ (dialog().modeBox.getSelectedItemIndex(), c.mode);
        EXPECT_DOUBLE_EQ (dialog().tempoField.getValue(), c.bpm);
        EXPECT_EQ (paletteNotes(), c.chords) << "the chords are on the keys while the form is open";
    }
}

TEST_F (HeaderImportFixture, SaveWritesTheAnswersIntoMyChordsAndClosesTheForm)
{
    header->importChosenMidiFiles ({ writeChordFile ("Rain 90bpm E minor.mid", { { 52, 55, 59 }, { 57, 60, 64 } }) });
    ASSERT_TRUE (dialog().isVisible());

    // The answers contradict the hints in the file name, A major at 100 against E minor at 90, so
    // the saved file shows whether the form's values were used.
    dialog().editor.setText ("Wet Streets", false);
    dialog().comboBox.setSelectedItemIndex (9, juce::dontSendNotification);
    dialog().modeBox.setSelectedItemIndex (0, juce::dontSendNotification);
    dialog().tempoField.setValue (100.0);
    dialog().saveButton.triggerClick();
    // triggerClick only posts the click, so the message loop has to run before its effects can be
    // checked.
    orvelle::test::runTimersFor (30);

    EXPECT_FALSE (dialog().isVisible());
    EXPECT_EQ (host.hidden, juce::Array<juce::Component*> ({ &dialog() }));
    EXPECT_EQ (host.messages, juce::StringArray ("1 Import Successful: Successfully imported 2 chords and saved as 'Wet Streets'."));
    EXPECT_EQ (manager.getCurrentPalettePath(), "My Chords/wet-streets.palette");

    const auto saved = readPalette (chords.getChildFile ("My Chords/wet-streets.palette"));
    EXPECT_EQ (saved.getProperty (ids::chord_palette_name).toString(), "Wet Streets");
    EXPECT_EQ (saved.getProperty (ids::chord_palette_key).toString(), "A");
    EXPECT_EQ (saved.getProperty (ids::chord_palette_mode).toString(), "Major");
    ASSERT_EQ (saved.getNumChildren(), 2);
    EXPECT_DOUBLE_EQ (static_cast<double> (saved.getChild (0).getProperty (ids::tempo)), 100.0);
}

TEST_F (HeaderImportFixture, ABlankNameKeepsTheFormOpenAndDismissingItUnlinksThePalette)
{
    // The palette starts out as the content of a saved file, and the import then replaces its
    // chords. The link to that file must not outlive the import, or the palette would claim to be
    // old.palette while holding other chords.
    addChord ({ { 60, 0.0, 1.0 }, { 64, 0.0, 1.0 } }, "C");
    const auto linked = chords.getChildFile ("My Chords/old.palette");
    ASSERT_TRUE (manager.writePaletteFile (linked));
    manager.setPaletteFilePath ("My Chords/old.palette");
    const auto linkedText = linked.loadFileAsString();

    header->importChosenMidiFiles ({ writeChordFile ("old.mid", { { 62, 65, 69 }, { 67, 71, 74 } }) });
    ASSERT_TRUE (dialog().isVisible());

    // A name made only of blanks counts as empty. The form stays open with the reason in its own
    // label, and no message dialog appears.
    dialog().editor.setText ("   ", false);
    dialog().saveButton.triggerClick();
    orvelle::test::runTimersFor (30);
    EXPECT_TRUE (dialog().isVisible());
    EXPECT_EQ (dialog().errorLabel.getText(), "Please enter a palette name");
    EXPECT_TRUE (host.messages.isEmpty());

    dialog().cancelButton.triggerClick();
    orvelle::test::runTimersFor (30);

    EXPECT_FALSE (dialog().isVisible());
    EXPECT_EQ (manager.getCurrentPalettePath(), "") << "the imported chords are no longer the old file's";
    EXPECT_EQ (paletteNotes(), (std::vector<std::vector<int>> { { 62, 65, 69 }, { 67, 71, 74 } }));
    EXPECT_EQ (linked.loadFileAsString(), linkedText);
    // Still one file in the group: dismissing the form saved nothing, while the imported chords
    // remain on the keys.
    EXPECT_EQ (chords.getChildFile ("My Chords").getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (HeaderImportFixture, AFileWithoutChordsIsReportedAndOpensNoForm)
{
    const auto bad = folder.getChildFile ("broken.mid");
    bad.replaceWithText ("not midi");
    const auto before = palette.parent.createCopy();

    header->importChosenMidiFiles ({ bad });

    EXPECT_TRUE (host.shown.isEmpty());
    ASSERT_EQ (host.messages.size(), 1);
    // Only the beginning is compared, which pins the icon, the title and the file's name and
    // leaves the rest of the text open.
    EXPECT_TRUE (host.messages[0].startsWith ("2 Import Failed: No valid chords were imported from broken.mid")) << host.messages[0];
    EXPECT_TRUE (palette.parent.isEquivalentTo (before));
}

// Two files are enough to make a batch: the form is skipped and one message covers them both, even
// though each of them would have opened the form on its own.
TEST_F (HeaderImportFixture, SeveralFilesAreABatchWithoutTheForm)
{
    const auto a = writeChordFile ("a.mid", { { 60, 64, 67 } });
    const auto b = writeChordFile ("b.mid", { { 62, 65, 69 } });

    header->importChosenMidiFiles ({ a, b });

    EXPECT_TRUE (host.shown.isEmpty());
    ASSERT_EQ (host.messages.size(), 1);
    EXPECT_TRUE (host.messages[0].startsWith ("1 Batch Import Complete: Processed 2 MIDI files.")) << host.messages[0];
}

TEST_F (PaletteMidiFixture, ExportToMidiWritesTheFirstSevenChordsOrSaysWhyNot)
{
    for (int i = 0; i < 9; ++i)
        addChord ({ { 48 + i, 0.0, 1.0 } });

    ChordPaletteKeyboard keys (rig.engine());
    KeyboardHeader header (rig.engine(), keys);

    struct Case { const char* chosen; const char* written; };

    // A name typed without its extension gets ".mid"; ".mid" and ".midi" stay as chosen.
    for (const auto& c : { Case { "song", "song.mid" }, Case { "song.mid", "song.mid" }, Case { "take.midi", "take.midi" } })
    {
        const auto target = folder.getChildFile (c.written);
        target.replaceWithText ("an older file of that name, replaced whole ..........................................");
        // The argument is the name as typed and the check is on the file that results. The message
        // must name the written file, so choosing "song" reports a path ending in "song.mid".
        const auto message = header.writeMidiExport (folder.getChildFile (c.chosen));
        EXPECT_EQ (message.iconType, 1) << c.chosen;
        EXPECT_EQ (message.title, "Export Successful");
        EXPECT_EQ (message.text, "Chords successfully exported to:\n" + target.getFullPathName());

        const auto view = readFirstTrack (target);
        EXPECT_EQ (view.type, 1);
        EXPECT_EQ (view.ticksPerBeat, 960);
        EXPECT_EQ (view.events.size(), 14u) << "seven one-note chords, on and off";
        target.deleteFile();
    }

    // The parent folder does not exist. The export must report that it could not open the file and
    // must not create the folder or the file on the way.
    const auto nowhere = folder.getChildFile ("no such folder").getChildFile ("song.mid");
    const auto failed = header.writeMidiExport (nowhere);
    EXPECT_EQ (failed.iconType, 2);
    EXPECT_EQ (failed.title, "Export Error");
    EXPECT_EQ (failed.text, "Could not open the selected file for writing.");
    EXPECT_FALSE (nowhere.exists());
}

TEST_F (PaletteMidiFixture, AnExportOnAFullDiskSaysSoAndKeepsTheOlderFileByteForByte)
{
    for (int i = 0; i < 9; ++i)
        addChord ({ { 48 + i, 0.0, 1.0 } });

    ChordPaletteKeyboard keys (rig.engine());
    KeyboardHeader header (rig.engine(), keys);

    // The same export where there is room gives the size of the complete file.
    ASSERT_EQ (header.writeMidiExport (folder.getChildFile ("roomy.mid")).iconType, 1);
    // The size of a complete export, taken from a run with enough room, tells the disk helper how
    // many bytes the failing save is going to want. This file is written before the snapshot so
    // that it belongs to the expected state.
    const auto bytesMeant = folder.getChildFile ("roomy.mid").getSize();

    const auto target = folder.getChildFile ("song.mid");
    ASSERT_TRUE (target.replaceWithText ("an older file of that name"));
    // Covers the whole folder and not just the target, so a temporary file left behind by the
    // failed export would be noticed as well.
    const auto before = orvelle::test::snapshotBelow (folder);

    for (const auto kind : { orvelle::test::FullDisk::shortWrite, orvelle::test::FullDisk::fileSizeLimit })
    {
        SCOPED_TRACE (orvelle::test::describe (kind));
        // Icon 0 is neither success nor error. If the export were never called, the check for 2
        // below would fail instead of passing on a leftover value.
        KeyboardHeader::ExportMessage message { 0, {}, {} };
        orvelle::test::saveOnFullDisk (kind, bytesMeant, [&]
                                       {
                                           message = header.writeMidiExport (target);
                                           // Tells the helper whether the export claimed success,
                                           // which here is icon 1.
                                           return message.iconType == 1;
                                       });
        EXPECT_EQ (message.iconType, 2);
        EXPECT_EQ (message.title, "Export Error");
        EXPECT_EQ (message.text, "Could not write MIDI data to the selected file.");
        EXPECT_TRUE (orvelle::test::snapshotBelow (folder) == before) << orvelle::test::namesIn (orvelle::test::snapshotBelow (folder));
    }
}

TEST_F (PaletteMidiFixture, TheDragSourceDragsEveryChordAfterFourPixelsAndDimsWithNothingToDrag)
{
    LabMidiDragSource source (rig.engine());
    source.setBounds (0, 0, 160, 42);
    juce::Array<juce::File> dragged;
    // Replaces the real drag with a recorder, so no drag session of the operating system starts
    // and the files offered can be counted.
    source.startDrag = [&] (const juce::File& f) { dragged.add (f); };

    // Sends a drag with the button held, or a release, dx pixels to the right of the press point.
    // No mouseDown is sent: the press point travels inside the event, and the distance is measured
    // from there.
    const auto drag = [&] (float dx, bool down)
    {
        auto mouse = juce::Desktop::getInstance().getMainMouseSource();
        const auto t = juce::Time::getCurrentTime();
        const juce::Point<float> from (20.0f, 20.0f);
        const juce::MouseEvent e (mouse, from.translated (dx, 0.0f), down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                  1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &source, &source, t, from, t, 1, dx != 0.0f);

        if (down)
            source.mouseDrag (e);
        else
            source.mouseUp (e);
    };

    // Nothing to drag: drawn at 30 %, and a drag starts nothing.
    const auto dim = orvelle::uitest::renderComponent (source, 160, 42, Palette::background);
    drag (10.0f, true);
    EXPECT_TRUE (dragged.isEmpty());
    // The release ends this press, so the drags below count as a new one.
    drag (10.0f, false);

    // The palette is handed over while it is still empty. The chords added afterwards must be
    // picked up without a second call, so the source has to look at the palette when it draws and
    // when it drags.
    source.setPalette (&palette);

    for (int i = 0; i < 9; ++i)
        addChord ({ { 48 + i, 0.0, 1.0 } }, "C");

    const auto bright = orvelle::uitest::renderComponent (source, 160, 42, Palette::background);
    const auto fullInk = orvelle::uitest::countNear (bright, bright.getBounds(), Palette::textDim, 12);
    EXPECT_GT (fullInk, 40);
    // The dimmed picture may hold no pixel of the full text colour. Its ink is looked for at 30 %
    // of the way from the background to that colour, within a tolerance of 12.
    EXPECT_EQ (orvelle::uitest::countNear (dim, dim.getBounds(), Palette::textDim, 12), 0);
    EXPECT_GT (orvelle::uitest::countNear (dim, dim.getBounds(), Palette::background.interpolatedWith (Palette::textDim, 0.3f), 12), 20);

    // The threshold is strict: 4 pixels start nothing and 5 start the drag. Further movement
    // within the same press adds no second file, and the release restores the hand cursor.
    drag (4.0f, true);
    EXPECT_TRUE (dragged.isEmpty()) << "four pixels are still a click";
    drag (5.0f, true);
    ASSERT_EQ (dragged.size(), 1);
    EXPECT_TRUE (source.isDragging());
    EXPECT_EQ (source.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CopyingCursor));
    drag (30.0f, true);
    EXPECT_EQ (dragged.size(), 1) << "one drag per press";
    drag (30.0f, false);
    EXPECT_FALSE (source.isDragging());
    EXPECT_EQ (source.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));

    // Without the timing every chord is a one-bar block; all nine are there (the header's drag
    // button takes seven).
    const auto view = readFirstTrack (dragged[0]);
    // Nine chords of one note, on and off, make 18 events, where a cut at seven would give 14.
    EXPECT_EQ (view.events.size(), 18u);
    EXPECT_EQ (dragged[0].getFileName(), paletteDragFileName (palette));
    dragged[0].deleteFile();
}
