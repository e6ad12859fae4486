// What the chord road keeps of a performance: the capture of the transformer notes (read back as
// a MIDI file by Debian's python3-mido), the chord recorder, and the key ramp's automatic mod
// wheel; block by block on a real engine's chord manager with events made by hand.

#include "ChordTestSupport.h"
#include "EngineTestRig.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/MidiCapture.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "support/MidoReader.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace brc;
using namespace orvelle::test;
using orvelle::enginetest::EngineRig;

namespace
{
constexpr int rate = 48000;
constexpr int blockSize = 512;
constexpr double samplesPerBeat = rate * 60.0 / 120.0; // 24000 at 120 bpm
constexpr double samplesPerTick = 60.0 / 120.0 / 960.0 * rate; // 25

MidiEvent note (int kind, int pitch, int position, int velocity = 100, int channel = 1)
{
    MidiEvent event (kind, pitch, velocity, channel);
    event.setSamplePosition (position);
    return event;
}

/** What python3-mido reads of a MIDI file: the header, the meta events at tick 0 and every note
    with its absolute tick. */
struct MidoView
{
    int ticksPerBeat = 0, tracks = 0, type = -1;
    juce::String timeSignature;
    int tempo = 0;

    struct Event
    {
        bool on;
        int note, velocity, channel;
        juce::int64 tick;
    };

    std::vector<Event> events;
};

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
    for (const auto& [text, tick] : track.timeSignatures)
        if (tick == 0)
            view.timeSignature = text;
    for (const auto& [tempo, tick] : track.tempos)
        if (tick == 0)
            view.tempo = tempo;
    for (const auto& e : track.events)
        view.events.push_back ({ e.on, e.note, e.velocity, e.channel, e.tick });
    return view;
}

struct CaptureFixture : ::testing::Test
{
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    TransformerPlayer& player = manager.getTransformerPlayer();
    juce::TemporaryFile midiFile { ".mid" };
    int blocksRun = 0;

    void SetUp() override
    {
        player.deactivate(); // flat, as these cases want unless they switch
        run ({});

        Chord chord;
        chord.notes = { 60, 64, 67 };
        chord.root = 60;
        ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
        manager.getPalette().rebuildChordsCache(); // what the palette's async update does
        manager.handleQueuedNotifications();
    }

    /** One block with these events; returns a copy of the output. */
    EventBuffer run (std::initializer_list<MidiEvent> events, int numSamples = blockSize)
    {
        EventBuffer in;

        for (const auto& e : events)
            in.addEvent (e);

        ++blocksRun;
        return *manager.processBlock (in, rate, numSamples, 120.0);
    }

    static std::vector<int> pitchesOf (const EventBuffer& buffer, int kind)
    {
        std::vector<int> pitches;

        for (const auto& e : buffer)
            if (e.kind == kind)
                pitches.push_back (e.data1);

        return pitches;
    }

    /** The automatic mod wheel values (controller 1, marked) of a block, in order. */
    static std::vector<int> wheelOf (const EventBuffer& buffer)
    {
        std::vector<int> values;

        for (const auto& e : buffer)
            if (e.kind == 3 && e.data1 == 1 && e.hasHighFlag())
                values.push_back (e.data2);

        return values;
    }
};
} // namespace

//==============================================================================
TEST (MidiCaptureClock, StartsAt44100And120AndFollowsTheBlocks)
{
    MidiCapture capture;
    EXPECT_DOUBLE_EQ (capture.getSampleRate(), 44100.0);
    EXPECT_DOUBLE_EQ (capture.getTempo(), 120.0);
    EXPECT_DOUBLE_EQ (capture.getSamplesPerTick(), 60.0 / 120.0 / 960.0 * 44100.0);

    EventBuffer none;
    capture.captureBlock (none, 48000.0, 600, 90.0);
    EXPECT_DOUBLE_EQ (capture.getSamplesPerTick(), 60.0 / 90.0 / 960.0 * 48000.0);
    EXPECT_NEAR (capture.getClockTick(), 600.0 / (60.0 / 90.0 / 960.0 * 48000.0), 1.0e-9);
    EXPECT_FALSE (capture.hasNotes());
}

TEST (MidiCaptureClock, KeepsTheLatestNotesWhenFullAndPairsWhatIsLeft)
{
    MidiCapture capture;
    const int blocks = 80; // 80 x 128 events: more than the capture holds

    for (int b = 0; b < blocks; ++b)
    {
        EventBuffer block;

        for (int k = 0; k < 64; ++k)
        {
            block.addEvent (note (20, 60 + k % 12, 4 * k, 90, 16));
            block.addEvent (note (21, 60 + k % 12, 4 * k + 2, 0, 16));
        }

        capture.captureBlock (block, rate, blockSize, 120.0);
    }

    const auto notes = capture.getNotes();
    ASSERT_EQ (notes.size(), static_cast<size_t> (MidiCapture::capacity / 2));

    // The oldest 2048 events (16 blocks) made room; the first kept note starts at tick 0.
    EXPECT_DOUBLE_EQ (notes.front().startTick, 0.0);
    EXPECT_EQ (notes.front().pitch, 60);
    const double lastStart = std::llround (((blocks - 1) * blockSize + 4 * 63) / samplesPerTick)
                             - std::llround (16 * blockSize / samplesPerTick);
    EXPECT_DOUBLE_EQ (notes.back().startTick, lastStart);
    EXPECT_DOUBLE_EQ (notes.back().endTick - notes.back().startTick,
                      std::llround (((blocks - 1) * blockSize + 4 * 63 + 2) / samplesPerTick)
                          - std::llround (((blocks - 1) * blockSize + 4 * 63) / samplesPerTick));

    // A note still sounding ends at the clock; a lone note-off is no note.
    MidiCapture open;
    EventBuffer block;
    block.addEvent (note (21, 50, 0, 0, 16));
    block.addEvent (note (20, 62, 100, 100, 16));
    open.captureBlock (block, rate, blockSize, 120.0);
    const auto held = open.getNotes();
    ASSERT_EQ (held.size(), 1u);
    EXPECT_EQ (held[0].pitch, 62);
    EXPECT_NEAR (held[0].endTick, (blockSize - 100) / samplesPerTick, 0.5);
}

TEST_F (CaptureFixture, TheTransformerNotesBecomeAMidiFileThatMidoReads)
{
    EXPECT_FALSE (manager.getMidiCapture().hasNotes());
    EXPECT_FALSE (manager.writeCapturedMidiFile (midiFile.getFile())) << "nothing captured, nothing written";

    // The chord C E G, pressed at sample 100 of one block and released at sample 300 ten
    // blocks later; a plain note outside the palette is no transformer note.
    run ({});
    run ({ note (14, 60, 100), note (14, 90, 10) });

    for (int i = 0; i < 9; ++i)
        run ({});

    run ({ note (15, 60, 300), note (15, 90, 10) });
    run ({});
    EXPECT_DOUBLE_EQ (manager.getMidiCapture().getSamplesPerTick(), samplesPerTick);

    ASSERT_TRUE (manager.writeCapturedMidiFile (midiFile.getFile()));
    const auto view = readFirstTrack (midiFile.getFile());
    EXPECT_EQ (view.type, 1);
    EXPECT_EQ (view.tracks, 1);
    EXPECT_EQ (view.ticksPerBeat, 960);
    EXPECT_EQ (view.timeSignature, "4/4");
    EXPECT_EQ (view.tempo, 500000) << "120 bpm";

    // A flat chord ends at the start of the block its key is released in: 10 blocks less 100
    // samples after the press, 200.8 ticks of 25 samples (each end rounded to a whole tick).
    const double releaseTick = (10 * blockSize - 100) / samplesPerTick;
    std::vector<std::tuple<bool, int, double>> seen;

    for (const auto& e : view.events)
    {
        EXPECT_EQ (e.channel, 0) << "channel 1";
        seen.emplace_back (e.on, e.note, static_cast<double> (e.tick));

        if (e.on)
        {
            EXPECT_EQ (e.velocity, 100);
        }
    }

    std::sort (seen.begin(), seen.end(), [] (const auto& a, const auto& b) { return std::get<2> (a) < std::get<2> (b); });
    const std::vector<std::tuple<bool, int, double>> expected {
        { true, 60, 0 }, { true, 64, 0 }, { true, 67, 0 },
        { false, 60, releaseTick }, { false, 64, releaseTick }, { false, 67, releaseTick }
    };
    ASSERT_EQ (seen.size(), expected.size());

    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ (std::get<0> (seen[i]), std::get<0> (expected[i])) << i;
        EXPECT_NEAR (std::get<2> (seen[i]), std::get<2> (expected[i]), 1.0) << i;
    }

    // A reset asked for from the message thread takes effect at the next block.
    manager.resetMidiCapture();
    EXPECT_TRUE (manager.getMidiCapture().hasNotes());
    run ({});
    EXPECT_FALSE (manager.getMidiCapture().hasNotes());
}

TEST_F (CaptureFixture, AnArpeggioIsCapturedStepByStep)
{
    auto* arp = manager.getTransformerConfigs().findByType (1);
    ASSERT_NE (arp, nullptr);
    run ({ note (14, 66, 0) }); // F#: the arpeggiator, quarter-beat steps
    ASSERT_EQ (player.getActiveType(), 1);
    manager.resetMidiCapture();
    run ({ note (15, 66, 0), note (14, 60, 0) });

    for (int i = 0; i < 60; ++i) // 30720 samples: 1.28 beats, six steps
        run ({});

    const auto notes = manager.getMidiCapture().getNotes();
    ASSERT_GE (notes.size(), 5u);

    for (size_t i = 0; i + 1 < notes.size(); ++i)
        EXPECT_NEAR (notes[i + 1].startTick - notes[i].startTick, 240.0, 1.0) << "a quarter beat is 240 ticks";

    EXPECT_EQ (notes[0].pitch, 60);
    EXPECT_EQ (notes[1].pitch, 64);
    EXPECT_EQ (notes[2].pitch, 67);
    EXPECT_EQ (notes[3].pitch, 60);
}

//==============================================================================
TEST_F (CaptureFixture, RecordingKeepsThePlayedNotesAndPlaysNoChords)
{
    EXPECT_EQ (manager.getActiveOctaveOffset(), -1) << "as the manager starts";

    // A chord sounds when recording starts: it ends in the next block.
    auto out = run ({ note (14, 60, 0) });
    EXPECT_EQ (pitchesOf (out, 20), (std::vector<int> { 60, 64, 67 }));
    manager.setRecordingMode (true);
    out = run ({});
    EXPECT_EQ (pitchesOf (out, 2), (std::vector<int> { 60, 64, 67 }));
    EXPECT_EQ (manager.getActivePaletteKey(), -1);
    EXPECT_EQ (manager.getActiveOctaveOffset(), 0);

    // While recording the palette plays nothing: every event passes as it came.
    const double startBeat = manager.getBlockStartBeat() + blockSize / samplesPerBeat;
    out = run ({ note (14, 60, 0, 90), note (14, 64, 240, 80), note (16, 71, 480, 70) });
    ASSERT_EQ (out.getNumEvents(), 3);
    EXPECT_EQ (out[0].kind, 14);
    EXPECT_TRUE (pitchesOf (out, 31).empty());

    for (int i = 0; i < 46; ++i)
        run ({});

    run ({ note (15, 60, 0), note (17, 71, 0) }); // 47 blocks after the presses
    run ({ note (14, 67, 0, 100) });              // still held at the end

    const auto notes = manager.getRecordedNotes();
    ASSERT_EQ (notes.size(), 4u);
    const double block = blockSize / samplesPerBeat;
    EXPECT_EQ (notes[0].pitch, 60);
    EXPECT_EQ (notes[0].velocity, 90);
    EXPECT_NEAR (notes[0].startBeat, startBeat, 1.0e-6);
    EXPECT_NEAR (notes[0].lengthBeats, 47 * block, 1.0e-6);
    EXPECT_EQ (notes[1].pitch, 64);
    EXPECT_NEAR (notes[1].startBeat - notes[0].startBeat, 240 / samplesPerBeat, 1.0e-6);
    EXPECT_NEAR (notes[1].lengthBeats, 48 * block - 240 / samplesPerBeat, 1.0e-6) << "held: until the last block's start";
    EXPECT_EQ (notes[2].pitch, 71);
    EXPECT_NEAR (notes[2].lengthBeats, 47 * block - 480 / samplesPerBeat, 1.0e-6);
    EXPECT_EQ (notes[3].pitch, 67);

    // The recording as a MIDI file: the first note at tick 0, 960 ticks per beat.
    ASSERT_TRUE (manager.writeRecordedMidiFile (midiFile.getFile()));
    const auto view = readFirstTrack (midiFile.getFile());
    EXPECT_EQ (view.ticksPerBeat, 960);
    EXPECT_EQ (view.tempo, 500000);
    ASSERT_EQ (view.events.size(), 8u);
    EXPECT_TRUE (view.events[0].on);
    EXPECT_EQ (view.events[0].note, 60);
    EXPECT_EQ (view.events[0].tick, 0);
    EXPECT_EQ (view.events[1].note, 64);
    EXPECT_EQ (view.events[1].tick, std::llround (240 / samplesPerBeat * 960));

    // Recording off: chords play again; the next recording starts empty.
    manager.setRecordingMode (false);
    out = run ({ note (15, 64, 0), note (15, 67, 0), note (14, 60, 0) });
    EXPECT_FALSE (pitchesOf (out, 31).empty());
    manager.setRecordingMode (true);
    EXPECT_TRUE (manager.getRecordedNotes().empty());
    manager.setRecordingMode (false);
}

TEST_F (CaptureFixture, NotesPlayedWhileTheRecorderIsBusyWaitForTheNextBlock)
{
    manager.setRecordingMode (true);
    run ({});

    {
        const juce::SpinLock::ScopedLockType busy (manager.getChordRecorder().getLock());
        run ({ note (14, 70, 0, 99) });
    }

    run ({ note (15, 70, 0) });
    const auto notes = manager.getRecordedNotes();
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].pitch, 70);
    EXPECT_EQ (notes[0].velocity, 99);
    EXPECT_NEAR (notes[0].lengthBeats, blockSize / samplesPerBeat, 1.0e-9);
    manager.setRecordingMode (false);
}

//==============================================================================
TEST_F (CaptureFixture, KeyRampRaisesTheModWheelWhileHeldAndGivesItBack)
{
    rig.set ("Modulation-Modulation0-PerformMod1-Time", 0.5f); // the "Key Ramp" box's "Up Time"

    // The host's own wheel sits at 64.
    MidiEvent wheel (3, 1, 64, 1);
    run ({ wheel });
    EXPECT_FLOAT_EQ (player.getModWheel(), 64.0f / 127.0f);

    // A#: key ramp. The wheel starts from 0 and rises straight to 127 in 0.5 s, one value per
    // block (the value at the block's start), marked as the transformers' on channel 16.
    std::vector<int> values;
    auto out = run ({ note (14, 70, 0, 100) });
    EXPECT_TRUE (player.isKeyRampOn());
    EXPECT_DOUBLE_EQ (player.getKeyRampRiseSeconds(), 0.5);

    for (const int v : wheelOf (out))
        values.push_back (v);

    for (int b = 1; b < 60; ++b)
    {
        out = run ({});

        for (const auto& e : out)
        {
            if (e.kind == 3)
            {
                EXPECT_EQ (e.channel, 16);
            }
        }

        const auto sent = wheelOf (out);
        const int expected = juce::roundToInt (127.0 * juce::jmin (1.0, b * blockSize / (0.5 * rate)));

        if (sent.empty())
        {
            EXPECT_EQ (expected, values.back()) << "block " << b << ": nothing sent while the value stands";
        }
        else
        {
            EXPECT_EQ (sent.back(), expected) << "block " << b;
        }

        for (const int v : sent)
            values.push_back (v);
    }

    EXPECT_EQ (values.front(), 0);
    EXPECT_EQ (values.back(), 127);
    EXPECT_TRUE (std::is_sorted (values.begin(), values.end()));
    EXPECT_FLOAT_EQ (player.getModWheel(), 1.0f);

    // Let go: the wheel is the host's again, at once.
    out = run ({ note (15, 70, 0) });
    EXPECT_FALSE (player.isKeyRampOn());
    EXPECT_EQ (wheelOf (out), (std::vector<int> { 64 }));
    EXPECT_FLOAT_EQ (player.getModWheel(), 64.0f / 127.0f);
    EXPECT_TRUE (wheelOf (run ({})).empty());
}

TEST (KeyRampTime, ModulatedByVelocityWheelOrBend)
{
    struct Case
    {
        int source;
        float amount;
        int velocity;
        float wheel, bend;
        double seconds;
    };

    // Base 0.5 s; a full modulation rises in 20 ms.
    const Case cases[] = {
        { 0, 1.0f, 127, 1.0f, 1.0f, 0.5 },
        { 1, 1.0f, 127, 0.0f, 0.0f, 0.02 },
        { 1, 1.0f, 0, 0.0f, 0.0f, 0.5 },
        { 1, 0.5f, 127, 0.0f, 0.0f, 0.26 },
        { 2, 0.5f, 0, 0.5f, 0.0f, 0.25 + 0.5 * (0.02 + 0.48 * 0.5) },
        { 3, 1.0f, 0, 0.0f, 1.0f, 0.02 },
        { 3, 1.0f, 0, 0.0f, -1.0f, 0.5 },
        { 9, 1.0f, 127, 1.0f, 1.0f, 0.5 },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (TransformerPlayer::keyRampSeconds (0.5, c.source, c.amount, c.velocity, c.wheel, c.bend), c.seconds, 1.0e-9)
            << "source " << c.source << " amount " << c.amount;
}

TEST_F (CaptureFixture, KeyRampByVelocityAndAHeldStrumKeepsItsSchedule)
{
    auto* ramp = manager.getTransformerConfigs().findByType (4);
    ASSERT_NE (ramp, nullptr);
    ramp->state.setProperty (ids::tc_mr_ramp_time_mod_source, 1, nullptr); // velocity, amount 1
    auto* strum = manager.getTransformerConfigs().findByType (0);
    strum->state.setProperty (ids::tc_strum_randomness, 0.0, nullptr);

    run ({ note (14, 63, 0) }); // D#: strum, 0.3 beat (7200 samples) between notes
    ASSERT_EQ (player.getActiveType(), 0);
    run ({ note (15, 63, 0), note (14, 60, 0) });
    EXPECT_TRUE (player.isSounding (60));

    // A hard press of A#: 20 ms, so the wheel is full from the third block on. The strum's
    // later notes still come: key ramp empties no schedule.
    std::vector<int> strummed;
    std::vector<int> values;

    for (int b = 0; b < 40; ++b)
    {
        const auto out = run (b == 0 ? std::initializer_list<MidiEvent> { note (14, 70, 0, 127) }
                                     : std::initializer_list<MidiEvent> {});

        for (const int p : pitchesOf (out, 20))
            strummed.push_back (p);

        for (const int v : wheelOf (out))
            values.push_back (v);
    }

    EXPECT_DOUBLE_EQ (player.getKeyRampRiseSeconds(), 0.02);
    EXPECT_EQ (values, (std::vector<int> { 0, 68, 127 })) << "512 samples are 0.533 of 20 ms";
    EXPECT_EQ (strummed, (std::vector<int> { 64, 67 }));
}

//==============================================================================
TEST_F (CaptureFixture, ANewPackRefreshesThePaletteLibraryWithoutTheHeader)
{
    const auto folder = manager.getChordsFolder().getChildFile ("Beats");
    ASSERT_TRUE (folder.createDirectory());
    auto xml = manager.getPalette().parent.createCopy();
    xml.setProperty (ids::chord_palette_name, "Groove", nullptr);
    ASSERT_TRUE (xml.createXml()->writeTo (folder.getChildFile ("Groove.palette")));
    EXPECT_EQ (manager.getPaletteLibrary().count ("Beats"), 0u);

    ASSERT_TRUE (rig.presets().createNewPack ("Beats"));
    ASSERT_TRUE (pumpUntil ([this] { return manager.getPaletteLibrary().count ("Beats") == 1; }, 20000));
    EXPECT_EQ (manager.getPaletteLibrary().at ("Beats").size(), 1u);
}
