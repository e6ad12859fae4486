/*
 * Runs the whole MIDI chord extraction on files and checks what it hands back: chords, notes, key,
 * error text, progress calls and log lines. Three endings are told apart: a result, a failure that
 * still counts as finished and carries an error text, and a cancelled run that is not finished.
 * Fixture files cover the usual cases, while the files without notes and with extreme content are
 * written to fresh folders first. The logger is created before each extraction whose log is read,
 * so that it catches the lines.
 */
#include "detect/MidiChordExtractor.h"
#include "theory/TheoryChordDetection.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include "DetectTestSupport.h"
#include "support/HostileAudio.h"
#include "support/HostileMidi.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace brc;
using orvelle::test::detect::CapturingLogger;

namespace
{
juce::File fixture (const char* name)
{
    return juce::File (ORVELLE_MIDI_FIXTURES).getChildFile (name);
}

struct Run
{
    MidiChordExtractor::Outcome outcome;
    std::vector<std::pair<float, juce::String>> progress;
};

// Runs one extraction and keeps its progress calls in order. The callback writes to r by
// reference, so it must not be called after extract returns. The default shouldExit never asks for
// a stop.
Run extract (const juce::File& file, std::function<bool()> shouldExit = [] { return false; })
{
    Run r;
    r.outcome = MidiChordExtractor::extract (
        file, [&r] (float v, const juce::String& s) { r.progress.emplace_back (v, s); }, shouldExit);
    return r;
}

// Expected names come from the theory library itself, so the tests fix which notes make up a chord
// and not how its name is spelled. The first name is taken, so the list must not be empty.
juce::String libraryName (std::vector<std::string> noteNames)
{
    return juce::String (theory::detectChordNames (noteNames).front());
}

juce::StringArray names (const juce::Array<Chord>& chords)
{
    juce::StringArray out;
    for (const auto& c : chords)
        out.add (c.name);
    return out;
}

const juce::StringArray& progressionNames()
{
    static const juce::StringArray n { libraryName ({ "C", "E", "G" }), libraryName ({ "A", "C", "E" }),
                                       libraryName ({ "F", "A", "C" }), libraryName ({ "G", "B", "D" }) };
    return n;
}
} // namespace

TEST (MidiChordRun, FixtureTable)
{
    struct Case
    {
        const char* file;
        juce::StringArray chords;
        std::vector<double> starts;  // beats of the delivered chords
        size_t notes;
        DetectedKey key;
        // Note offsets must stay below this. Rows that leave it out get 0.5; the
        // one-note-at-a-time arpeggio spreads a chord over its bar and needs 3.5.
        double latestNoteStart = 0.5; // beats after the chord's start
    };
    const auto& cfag = progressionNames();
    // In overlapping_voices.mid the chords are expected 2 / 60 of a beat, about 0.033, after the
    // even beats.
    const std::vector<Case> cases {
        { "block_chords.mid", cfag, { 0, 2, 4, 6 }, 24, { 0, 0 } },
        { "tempo_changes.mid", cfag, { 0, 2, 4, 6 }, 24, { 0, 0 } },
        { "drum_channel.mid", cfag, { 0, 2, 4, 6 }, 24, { 0, 0 } },
        { "overlapping_voices.mid", cfag, { 2.0 / 60, 2 + 2.0 / 60, 4 + 2.0 / 60, 6 + 2.0 / 60 }, 24, { 0, 0 } },
        { "arpeggiated.mid",
          { libraryName ({ "D", "F", "A" }), libraryName ({ "G", "B", "D" }), libraryName ({ "C", "E", "G" }) },
          { 1, 5, 9 }, 12, { 0, 0 } },
        // One note at a time: the notes of each bar are its chord.
        { "dry_arpeggio.mid", cfag, { 0, 4, 8, 12 }, 16, { 0, 0 }, 3.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        CapturingLogger log;
        const auto r = extract (fixture (c.file));
        // These checks are fatal because the optional is dereferenced right after them.
        ASSERT_TRUE (r.outcome.finished);
        ASSERT_TRUE (r.outcome.errorText.isEmpty()) << r.outcome.errorText;
        ASSERT_TRUE (r.outcome.chords.has_value());
        const auto& chords = *r.outcome.chords;
        EXPECT_EQ (names (chords).joinIntoString (" "), c.chords.joinIntoString (" "));
        ASSERT_EQ (static_cast<size_t> (chords.size()), c.starts.size());
        for (int i = 0; i < chords.size(); ++i)
        {
            EXPECT_NEAR (chords[i].startBeat, c.starts[static_cast<size_t> (i)], 1e-9);
            // Per-note starts are relative to the chord, whatever the extractor produced (a
            // note may start up to a tenth of a beat before its region).
            for (auto offset : chords[i].noteStarts)
            {
                EXPECT_GE (offset, -0.1);
                EXPECT_LT (offset, c.latestNoteStart);
            }
            EXPECT_EQ (chords[i].noteStarts.size(), chords[i].notes.size());
        }
        ASSERT_NE (r.outcome.notes, nullptr);
        EXPECT_EQ (static_cast<size_t> (r.outcome.notes->size()), c.notes);
        EXPECT_EQ (r.outcome.key, c.key);
        EXPECT_TRUE (log.contains ("=== MidiChordExtractor::run END ==="));
    }
}

TEST (MidiChordRun, ProgressAndTempo)
{
    CapturingLogger log;
    const auto r = extract (fixture ("tempo_changes.mid"));
    std::vector<std::pair<float, juce::String>> expected {
        { 0.0f, "Starting" }, { 0.1f, "Reading MIDI file" }, { 0.2f, "Parsing tracks" }, { 0.4f, "Detecting chords" },
        { 0.6f, "Processing chords" }, { 0.8f, "Building chords" }, { 1.0f, "Done" },
    };
    // Compares values and texts exactly and in order, so a missing, repeated or extra stage fails.
    EXPECT_EQ (r.progress, expected);
    EXPECT_TRUE (log.contains ("Using BPM from MIDI file: " + juce::String (120.0)));
    EXPECT_TRUE (log.contains ("BPM: " + juce::String (120.0)));

    // A tempo in the name is logged, and the file's own first tempo wins.
    const auto folder = orvelle::test::makeFreshFolder ("midi-run");
    const auto named = folder.getChildFile ("Intro 95.mid");
    ASSERT_TRUE (fixture ("block_chords.mid").copyFileTo (named));
    // Drops the lines of the first run, so the checks below can be met by the second run alone.
    log.clear();
    extract (named);
    EXPECT_TRUE (log.contains ("Detected BPM from filename: " + juce::String (95.0)));
    EXPECT_TRUE (log.contains ("Using BPM from MIDI file: " + juce::String (100.0)));
}

TEST (MidiChordRun, TempoFromFileNames)
{
    struct Case
    {
        const char* name;
        const char* breaks;
        std::optional<double> bpm;
    };
    // A number is looked for between the break characters and may carry a bpm suffix. 2024 is
    // passed over for 140, 200 is taken but 201 is not, and in beat_200_60 the earlier number is
    // returned. "Intro 95" gives 95 just when the space is among the breaks.
    const std::vector<Case> cases {
        { "My Song_92_Am.wav", "_-", 92.0 },
        { "Track-2024-140bpm.mp3", "_-", 140.0 },
        { "Loop_45.wav", "_-", std::nullopt },
        { "Intro 95.mid", "_- ", 95.0 },
        { "Intro 95.wav", "_-", std::nullopt },
        { "beat_200_60.mid", "_- ", 200.0 },
        { "beat_201.mid", "_- ", std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (ChordExtractorThread::tempoFromFileName (juce::File ("/tmp").getChildFile (c.name), c.breaks), c.bpm);
    }
}

TEST (MidiChordRun, AtMostSevenUniqueChords)
{
    CapturingLogger log;
    const auto r = extract (fixture ("nine_chords.mid"));
    ASSERT_TRUE (r.outcome.chords.has_value());
    const auto delivered = names (*r.outcome.chords);
    // The test goes on if this fails; juce::StringArray returns an empty string for an index out
    // of range, so the reads below stay valid with too few names.
    EXPECT_EQ (delivered.size(), MidiChordExtractor::maxUniqueChords);
    EXPECT_EQ (delivered[0], progressionNames()[0]);
    EXPECT_EQ (delivered[6], libraryName ({ "G", "B", "D", "F" }));
    ASSERT_NE (r.outcome.notes, nullptr);
    EXPECT_EQ (r.outcome.notes->size(), 28);
}

TEST (MidiChordRun, FailuresTable)
{
    const auto folder = orvelle::test::makeFreshFolder ("midi-fail");
    const auto noNotes = folder.getChildFile ("tempo_only.mid");
    {
        // A well-formed file with a tempo, 500000 microseconds a quarter note or 120 bpm, and no
        // notes. The stream closes at the end of this scope, before the file is read.
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (480);
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 0);
        midi.addTrack (track);
        juce::FileOutputStream out (noNotes);
        ASSERT_TRUE (midi.writeTo (out, 1));
    }

    struct Case
    {
        juce::File file;
        const char* error;
    };
    const std::vector<Case> cases {
        { folder.getChildFile ("missing.mid"), "Error: Could not open MIDI file for reading." },
        { fixture ("truncated.mid"), "Error: Could not parse MIDI file data." },
        { fixture ("not_midi.mid"), "Error: Could not parse MIDI file data." },
        { noNotes, "Error: No MIDI tracks with notes found in the file." },
        { fixture ("single_notes.mid"), "No valid chords were detected in the MIDI file." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        CapturingLogger log;
        const auto r = extract (c.file);
        // A failure still counts as a finished run, with the error text set and the results left
        // at their empty values.
        EXPECT_TRUE (r.outcome.finished);
        EXPECT_EQ (r.outcome.errorText, c.error);
        EXPECT_FALSE (r.outcome.chords.has_value());
        EXPECT_EQ (r.outcome.notes, nullptr);
        EXPECT_EQ (r.outcome.key, DetectedKey {});
        EXPECT_TRUE (log.contains (c.error));
    }

    // The loggers of the loop are gone by now, so the single-note file is run again to look for
    // the line about the second attempt.
    CapturingLogger log;
    extract (fixture ("single_notes.mid"));
    EXPECT_TRUE (log.contains ("Hybrid extraction found no chords, trying fuzzy..."));
}

TEST (MidiChordRun, AnExitRequestEndsTheRunWithoutAResult)
{
    for (int allowedChecks = 0; allowedChecks < 5; ++allowedChecks)
    {
        SCOPED_TRACE (allowedChecks);
        CapturingLogger log;
        int checks = 0;
        // Answers no to the first allowedChecks calls and yes from then on: with 4, the fifth call
        // is the first yes. Every run here has to end early, so the extraction must ask at least
        // five times before it is done.
        const auto r = extract (fixture ("block_chords.mid"), [&] { return checks++ >= allowedChecks; });
        EXPECT_FALSE (r.outcome.finished);
        EXPECT_FALSE (r.outcome.chords.has_value());
        EXPECT_FALSE (log.contains ("=== MidiChordExtractor::run END ==="));
    }
}

TEST (MidiChordRun, HostileFilesEndWithinBoundsAndACancelStopsTheWork)
{
    // A chord held for 268 million beats in about sixty bytes kept a run busy for a quarter of
    // an hour; a million repeated note-ons in 3 MB took minutes to read. Both now end at once,
    // and a run asked to stop stops, whatever stage it is in.
    struct Case
    {
        const char* name;
        std::string bytes;
        bool chords;
    };
    const Case cases[] = {
        { "held.mid", orvelle::test::chordHeldForEver(), true },
        { "repeated.mid", orvelle::test::repeatedNoteOns (1000000), false },
    };

    const auto folder = orvelle::test::makeFreshFolder ("midi-hostile-runs");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));

        for (const bool cancel : { false, true })
        {
            SCOPED_TRACE (cancel ? "cancelled in the chord stage" : "to its end");
            // The lambda holds copies of these shared pointers, so the outcome and the flag live
            // as long as it does, even if the test returns early on a failed assertion.
            auto outcome = std::make_shared<MidiChordExtractor::Outcome>();
            // True just while the latest reported stage is "Detecting chords", so a cancel takes
            // effect there and not while the file is being read.
            auto detecting = std::make_shared<std::atomic<bool>> (false);
            const auto run = orvelle::test::runBounded (
                [outcome, detecting, file, cancel]
                {
                    CapturingLogger quiet;
                    *outcome = MidiChordExtractor::extract (
                        file, [detecting] (float, const juce::String& stage) { detecting->store (stage == "Detecting chords"); },
                        [detecting, cancel] { return cancel && detecting->load(); });
                },
                60.0);
            ASSERT_TRUE (run.finished);
            EXPECT_LT (run.peakGrowth, 1536ll * 1024 * 1024);
            // If the chord stage never asked whether to stop, a cancelled run would finish and
            // fail here.
            EXPECT_EQ (outcome->finished, ! cancel);
            if (! cancel)
            {
                EXPECT_EQ (outcome->chords.has_value() && ! outcome->chords->isEmpty(), c.chords) << outcome->errorText;
            }
        }
    }
}
