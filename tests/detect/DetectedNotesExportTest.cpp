/*
 * Checks the way from detected notes to a MIDI file: events in seconds become notes in beats at a
 * given tempo, the notes become a sequence, and the sequence is written as a two-track file whose
 * path is handed back. The tests that look into a file write it to a fresh folder and parse it
 * again, through JUCE in readBack or through mido as a second reader. The sequence table stops
 * before the file and compares beats in memory. So the unit depends on the stage: seconds for
 * events, beats for notes and sequences, ticks at 960 per beat for what is read back. The last
 * tests cover name clashes, folder creation and a place that cannot be written.
 */
#include "detect/chords/DetectedNotesExport.h"

#include "DetectTestSupport.h"
#include "support/MidoReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace brc;
using orvelle::test::detect::CapturingLogger;
using orvelle::test::detect::event;
using orvelle::test::detect::note;

namespace
{
struct ReadBack
{
    // The defaults are values no exported file should give, so a parse that stops early fails the
    // comparisons instead of passing by chance.
    int type = -1;
    int ppq = -1;
    int tracks = 0;
    int tempo = -1;                 ///< microseconds per quarter note
    int numerator = 0, denominator = 0;
    struct Note
    {
        int number, velocity, channel;
        double on, off;             ///< ticks
    };
    std::vector<Note> notes;
    int noteTrackEvents = -1;
};

// Returns whatever was read up to the first problem: an unreadable file keeps all defaults, and
// one with a track count other than 2 keeps the header fields and the count but no tempo and no
// notes.
ReadBack readBack (const juce::File& f)
{
    ReadBack r;
    juce::MemoryBlock bytes;
    if (! f.loadFileAsData (bytes) || bytes.getSize() < 14)
        return r;
    // Format and ticks per quarter note come straight from the big-endian header: bytes 8 and 9,
    // and bytes 12 and 13. That is why at least 14 bytes are required above. For 960 the two bytes
    // are 3 and 192, as 3 * 256 + 192 = 960.
    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    r.type = (b[8] << 8) | b[9];
    r.ppq = (b[12] << 8) | b[13];

    // The stream refers to the bytes without copying them, so the block has to outlive it. The
    // false given to readFrom keeps JUCE from adding note-offs while it loads.
    juce::MemoryInputStream in (bytes, false);
    juce::MidiFile midi;
    if (! midi.readFrom (in, false))
        return r;
    r.tracks = midi.getNumTracks();
    if (r.tracks != 2)
        return r;

    const auto* meta = midi.getTrack (0);
    for (const auto* e : *meta)
    {
        // Rounding is needed because the tempo passes through seconds: 0.666666 * 1e6 may land
        // just below 666666, and a plain cast would then give 666665.
        if (e->message.isTempoMetaEvent())
            r.tempo = static_cast<int> (std::lround (e->message.getTempoSecondsPerQuarterNote() * 1e6));
        if (e->message.isTimeSignatureMetaEvent())
            e->message.getTimeSignatureInfo (r.numerator, r.denominator);
    }

    // Pairing changes the sequence, so it works on a copy of the track. Times stay in ticks, since
    // nothing converts the file's timestamps to seconds.
    juce::MidiMessageSequence notes (*midi.getTrack (1));
    notes.updateMatchedPairs();
    r.noteTrackEvents = notes.getNumEvents();
    // A note-on that found no partner gets an off time of -1, which no real tick can equal.
    for (const auto* e : notes)
        if (e->message.isNoteOn())
            r.notes.push_back ({ e->message.getNoteNumber(), e->message.getVelocity(), e->message.getChannel(), e->message.getTimeStamp(),
                                 e->noteOffObject != nullptr ? e->noteOffObject->message.getTimeStamp() : -1.0 });
    return r;
}
using orvelle::test::readWithMido;
} // namespace

TEST (DetectedNotesExport, FileLayoutReadsBack)
{
    CapturingLogger log;
    const auto folder = orvelle::test::makeFreshFolder ("export");

    struct Case
    {
        double bpm;
        int tempo;
    };
    // Microseconds per quarter note are 60000000 / bpm: exactly 500000 at 120, and 666666.67 cut
    // to 666666 at 90.
    for (const auto& c : { Case { 120.0, 500000 }, Case { 90.0, 666666 } })
    {
        SCOPED_TRACE (c.bpm);
        // A note from 1.5 s to 2.0 s and a quiet and a loud one.
        auto notes = DetectedNotesExport::notesFromEvents ({ event (64, 1.5, 2.0, 0.5), event (60, 0.5, 1.0, 0.004), event (67, 0.0, 0.5, 1.0) }, c.bpm);
        const auto written = DetectedNotesExport::exportMidiToFile (notes, folder.getChildFile ("Song_" + juce::String (c.bpm) + ".mid"), c.bpm);
        ASSERT_TRUE (written.existsAsFile());

        const auto r = readBack (written);
        EXPECT_EQ (r.type, 1);
        EXPECT_EQ (r.ppq, 960);
        EXPECT_EQ (r.tracks, 2);
        EXPECT_EQ (r.tempo, c.tempo);
        EXPECT_EQ (r.numerator, 4);
        EXPECT_EQ (r.denominator, 4);
        ASSERT_EQ (r.notes.size(), 3u);

        // 1920 ticks per second at 120 bpm and 1440 at 90, so the note at 1.5 s is expected at
        // tick 2880 or 2160. The events were passed in the order 64, 60, 67 and are expected back
        // by start time.
        const double ticksPerSecond = c.bpm / 60.0 * 960.0;
        EXPECT_EQ (r.notes[0].number, 67);
        EXPECT_EQ (r.notes[0].velocity, 127);
        EXPECT_EQ (r.notes[1].number, 60);
        // 0.004 * 127 is about 0.5, yet the velocity must be 1: a note-on with velocity 0 counts
        // as a note-off in MIDI, and the note would vanish.
        EXPECT_EQ (r.notes[1].velocity, 1);
        EXPECT_EQ (r.notes[2].number, 64);
        // 0.5 * 127 = 63.5 comes out as 63, so the fraction is dropped, not rounded up.
        EXPECT_EQ (r.notes[2].velocity, 63);
        EXPECT_NEAR (r.notes[2].on, 1.5 * ticksPerSecond, 0.5);
        EXPECT_NEAR (r.notes[2].off, 2.0 * ticksPerSecond, 0.5);
        for (const auto& n : r.notes)
            EXPECT_EQ (n.channel, 1);
    }
    EXPECT_TRUE (log.containsPrefix ("MIDI written: "));
}

// Exact ticks, where the layout test allows half a tick: 1.5 s at 2 beats per second is beat 3,
// and 3 * 960 = 2880; 2.0 s is beat 4, tick 3840.
TEST (DetectedNotesExport, OneSecondAtHundredTwentyLandsOnTheGivenTicks)
{
    const auto folder = orvelle::test::makeFreshFolder ("export-ticks");
    auto notes = DetectedNotesExport::notesFromEvents ({ event (64, 1.5, 2.0, 0.5) }, 120.0);
    const auto r = readBack (DetectedNotesExport::exportMidiToFile (notes, folder.getChildFile ("t.mid"), 120.0));
    ASSERT_EQ (r.notes.size(), 1u);
    EXPECT_DOUBLE_EQ (r.notes[0].on, 2880.0);
    EXPECT_DOUBLE_EQ (r.notes[0].off, 3840.0);
}

TEST (DetectedNotesExport, SequenceTable)
{
    struct Expected
    {
        int number;
        double on, off;   ///< beats; off -1 when the note-off comes from pair matching
    };
    struct Case
    {
        const char* name;
        DetectionNotes notes;
        std::vector<Expected> expected;
    };
    // In the first case the note from 0 to 2 is cut at beat 1, where the next note of the same
    // pitch starts. The second note's end at 3 is the telling value: JUCE's pairing closes the
    // first note at 1 by itself, but a leftover note-off at beat 2 would then end the second note
    // too early.
    const std::vector<Case> cases {
        { "overlapping notes of one pitch", { note (60, 0, 2), note (60, 1, 2) }, { { 60, 0, 1 }, { 60, 1, 3 } } },
        { "other pitches do not cut", { note (60, 0, 2), note (64, 1, 2) }, { { 60, 0, 2 }, { 64, 1, 3 } } },
        { "tiny notes are left out", { note (60, 0, 0.000001), note (62, 1, 1) }, { { 62, 1, 2 } } },
        { "empty", {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto seq = DetectedNotesExport::createNoteSequence (c.notes);
        seq.updateMatchedPairs();
        std::vector<Expected> got;
        for (const auto* e : seq)
            if (e->message.isNoteOn())
                got.push_back ({ e->message.getNoteNumber(), e->message.getTimeStamp(),
                                 e->noteOffObject != nullptr ? e->noteOffObject->message.getTimeStamp() : -1.0 });
        // Stops here on a wrong count, because the loop below indexes both lists with the same i.
        ASSERT_EQ (got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_EQ (got[i].number, c.expected[i].number);
            EXPECT_DOUBLE_EQ (got[i].on, c.expected[i].on);
            EXPECT_DOUBLE_EQ (got[i].off, c.expected[i].off);
        }
    }

    // A muted note leaves no events at all, neither a note-on nor a stray note-off.
    auto muted = note (60, 0, 1);
    muted.muted = true;
    EXPECT_EQ (DetectedNotesExport::createNoteSequence ({ muted }).getNumEvents(), 0);
}

TEST (DetectedNotesExport, EmptyListGivesTheTempoTrackAndAnEmptyNoteTrack)
{
    const auto folder = orvelle::test::makeFreshFolder ("export-empty");
    DetectionNotes none;
    // The tempo doubles as proof that the note track exists although it is empty, since readBack
    // reads it only from a file with exactly two tracks.
    const auto r = readBack (DetectedNotesExport::exportMidiToFile (none, folder.getChildFile ("empty.mid"), 120.0));
    EXPECT_EQ (r.tracks, 2);
    EXPECT_EQ (r.tempo, 500000);
    EXPECT_TRUE (r.notes.empty());
}

TEST (DetectedNotesExport, AnIndependentReaderSeesTheFileAsWritten)
{
    ORVELLE_REQUIRE_DEPENDENCY (juce::File ("/usr/bin/python3").existsAsFile(), "python3-mido (the independent MIDI reader)",
                                "install python3-mido (./scripts/setup.sh)", "ORVELLE_SKIP_PYTHON");
    CapturingLogger log;
    const auto folder = orvelle::test::makeFreshFolder ("export-mido");

    struct Note
    {
        int number, velocity;
        long long on, off;   ///< ticks
    };
    struct Case
    {
        const char* name;
        double bpm;
        std::vector<NoteEvent> events;   ///< seconds
        int tempo;
        std::vector<Note> expected;      ///< in the order of their note-ons
    };
    // Ticks are seconds * bpm / 60 * 960. At 60 bpm the first of the overlapping notes is cut from
    // tick 1920 to 960, and the second runs from 960 to 2880. Amplitude 0.8 gives 101.6, cut to
    // 101.
    const std::vector<Case> cases {
        // 1.5 s to 2.0 s at 120 bpm is beats 3 to 4; amplitudes 0.004 and 1.0 give 1 and 127.
        { "notes at 120 bpm", 120.0, { event (64, 1.5, 2.0, 0.5), event (60, 0.5, 1.0, 0.004), event (67, 0.0, 0.5, 1.0) }, 500000,
          { { 67, 127, 0, 960 }, { 60, 1, 960, 1920 }, { 64, 63, 2880, 3840 } } },
        // 60000000 / 90 truncated; one second is 1.5 beats.
        { "tempo of 90 bpm", 90.0, { event (48, 1.0, 2.0, 0.8) }, 666666, { { 48, 101, 1440, 2880 } } },
        // At 60 bpm seconds are beats: the first note sounds until the second one starts.
        { "overlapping notes of one pitch", 60.0, { event (60, 0.0, 2.0, 0.5), event (60, 1.0, 3.0, 0.5) }, 1000000,
          { { 60, 63, 0, 960 }, { 60, 63, 960, 2880 } } },
        { "no notes", 120.0, {}, 500000, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto notes = DetectedNotesExport::notesFromEvents (c.events, c.bpm);
        const auto written = DetectedNotesExport::exportMidiToFile (notes, folder.getChildFile (juce::String (c.name) + ".mid"), c.bpm);
        ASSERT_TRUE (written.existsAsFile());

        const auto view = readWithMido (written);
        ASSERT_TRUE (view.error.isEmpty()) << view.error;
        EXPECT_EQ (view.type, 1);
        EXPECT_EQ (view.ticksPerBeat, 960);
        ASSERT_EQ (view.tracks.size(), 2u);

        // Track 1: the tempo and 4/4, both at tick 0, and nothing else.
        const auto& meta = view.tracks[0];
        // Comparing whole lists of value and tick also catches a second tempo event or one placed
        // later in the track.
        EXPECT_EQ (meta.tempos, (std::vector<std::pair<int, long long>> { { c.tempo, 0 } }));
        EXPECT_EQ (meta.timeSignatures, (std::vector<std::pair<juce::String, long long>> { { "4/4", 0 } }));
        // Tempo and time signature make up the 2, so the end-of-track event that the format
        // requires is not part of this count.
        EXPECT_EQ (meta.messages, 2);
        EXPECT_TRUE (meta.notes.empty());

        // Track 2: the notes on MIDI channel 1 (mido counts channels from 0), each note-on closed.
        const auto& track = view.tracks[1];
        EXPECT_TRUE (track.tempos.empty());
        // One note-on and one note-off per note: 4 messages for the overlapping pair, 0 for the
        // empty case. A superfluous note-off would show here even if the pairs looked right.
        EXPECT_EQ (track.messages, static_cast<int> (2 * c.expected.size()));
        ASSERT_EQ (track.notes.size(), c.expected.size());
        for (size_t i = 0; i < track.notes.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (track.notes[i].number, c.expected[i].number);
            EXPECT_EQ (track.notes[i].velocity, c.expected[i].velocity);
            EXPECT_EQ (track.notes[i].channel, 0);
            EXPECT_EQ (track.notes[i].on, c.expected[i].on);
            EXPECT_EQ (track.notes[i].off, c.expected[i].off);
        }
    }
}

// When the requested name is taken, the export goes to another name in the same folder. The
// returned file is the only word of where it went, so callers have to use it and not the path they
// asked for.
TEST (DetectedNotesExport, ExistingFilesAreNeverReplaced)
{
    CapturingLogger log;
    const auto folder = orvelle::test::makeFreshFolder ("export-keep");
    const auto users = folder.getChildFile ("Song_raw.mid");
    ASSERT_TRUE (users.replaceWithText ("the user's own file"));

    DetectionNotes notes { note (60, 0, 1, 90) };
    const auto first = DetectedNotesExport::exportMidiToFile (notes, users, 120.0);
    EXPECT_EQ (users.loadFileAsString(), "the user's own file");
    EXPECT_EQ (first.getParentDirectory(), folder);
    EXPECT_NE (first, users);
    EXPECT_EQ (readBack (first).notes.size(), 1u);

    // A second export finds both names taken and takes a third.
    const auto second = DetectedNotesExport::exportMidiToFile (notes, users, 120.0);
    EXPECT_TRUE (second.existsAsFile());
    EXPECT_NE (second, first);
    EXPECT_EQ (readBack (first).notes.size(), 1u);

    // No temporary file is left behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.tmp"), 0);
    // The user's file and the two exports; a higher count would mean that something else was left
    // in the folder.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 3);
}

TEST (DetectedNotesExport, MissingFoldersAreMadeAndUnwritablePlacesReported)
{
    CapturingLogger log;
    const auto folder = orvelle::test::makeFreshFolder ("export-folders");
    DetectionNotes notes { note (60, 0, 1, 90) };

    // Neither a nor b exists yet. The name is free, so the returned path is the requested one.
    const auto nested = folder.getChildFile ("a").getChildFile ("b").getChildFile ("n.mid");
    EXPECT_EQ (DetectedNotesExport::exportMidiToFile (notes, nested, 120.0), nested);

    // A plain file stands where the parent folder would have to be, so creating the folder fails
    // whatever rights the test runs with. The failure is reported by an empty File and a log line,
    // not by an exception, and the blocking file keeps its content.
    const auto blocker = folder.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    EXPECT_EQ (DetectedNotesExport::exportMidiToFile (notes, blocker.getChildFile ("n.mid"), 120.0), juce::File());
    EXPECT_TRUE (log.contains ("ERROR: Could not write file"));
    EXPECT_EQ (blocker.loadFileAsString(), "x");
}
