// Standard MIDI Files written by python3-mido (fixtures/make_midi_fixtures.py), read back; random
// files made byte by byte, paired as JUCE's own matching pairs them; a million repeated
// note-ons, read in bounded time and memory.

#include "chords/MidiFileReader.h"
#include "chords/MidiList.h"
#include "core/FileAccess.h"
#include "support/HostileAudio.h"
#include "support/HostileFiles.h"
#include "support/HostileMidi.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

using namespace brc;

namespace
{
// Checks MIDI reading against fixtures with known contents, against files built in memory, and
// against JUCE's own parser as a reference. readMidiFile fills one list per track and channel that
// has notes, plus parallel arrays of tempo and time signature changes; MidiList::fromMidiFile
// returns a single list or null and hands the tempo back through an optional. Times are in beats
// throughout, so the tests convert ticks by the file's division before they compare.
juce::File fixture (const char* name)
{
    return juce::File (ORVELLE_SOURCE_DIR).getChildFile ("tests/chords/fixtures").getChildFile (name);
}

// Reads a fixture in its constructor and keeps all the outputs, so a test checks ok first and then
// looks at the rest. The four arrays run in parallel: one index describes one change.
struct Read
{
    bool ok = false;
    juce::OwnedArray<MidiList> lists;
    juce::Array<double> positions, tempi;
    juce::Array<int> numerators, denominators;

    explicit Read (const char* name)
    {
        ok = readMidiFile (fixture (name), lists, positions, tempi, numerators, denominators);
    }
};
} // namespace

TEST (MidiFiles, ATempoTrackAndAPianoTrack)
{
    Read file ("piano_type1.mid");
    ASSERT_TRUE (file.ok);
    // ASSERT, not EXPECT: OwnedArray gives null for an index out of range, and the element is
    // dereferenced next.
    ASSERT_EQ (file.lists.size(), 1);

    const auto& piano = *file.lists[0];
    EXPECT_EQ (piano.name, "Piano");
    EXPECT_EQ (piano.channel, 1);
    ASSERT_EQ (piano.size(), 2);

    // 960 ticks per quarter: tick 1440 is beat 1.5, 480 ticks half a beat.
    EXPECT_DOUBLE_EQ (piano.getObjects()[0]->startBeat, 0.0);
    EXPECT_DOUBLE_EQ (piano.getObjects()[0]->lengthBeats, 1.0);
    EXPECT_EQ (piano.getObjects()[1]->noteNumber, 64);
    EXPECT_EQ (piano.getObjects()[1]->velocity, 90);
    EXPECT_DOUBLE_EQ (piano.getObjects()[1]->startBeat, 1.5);
    EXPECT_DOUBLE_EQ (piano.getObjects()[1]->lengthBeats, 0.5);

    ASSERT_EQ (file.positions.size(), 2) << "one entry per timestamp with changes";
    EXPECT_DOUBLE_EQ (file.positions[0], 0.0);
    EXPECT_NEAR (file.tempi[0], 120.0, 1e-9);
    EXPECT_EQ (file.numerators[0], 4);
    // Beat 8 is two bars of 4/4 after the start, where the metre turns to 3/4.
    EXPECT_DOUBLE_EQ (file.positions[1], 8.0);
    // The tolerance is wider than for 120 bpm because MIDI stores whole microseconds per quarter
    // note: 120 bpm is exactly 500000, but 90 bpm is 666666.67 and has to be rounded.
    EXPECT_NEAR (file.tempi[1], 90.0, 1e-3);
    EXPECT_EQ (file.numerators[1], 3);
    EXPECT_EQ (file.denominators[1], 4);

    std::optional<double> tempo;
    const auto imported = MidiList::fromMidiFile (fixture ("piano_type1.mid"), tempo);
    ASSERT_NE (imported, nullptr);
    EXPECT_EQ (imported->size(), 2);
    EXPECT_EQ (imported->name, "Piano");
    ASSERT_TRUE (tempo.has_value());
    // Of the two tempos in the file, 120 at beat 0 and 90 at beat 8, the import reports the first.
    EXPECT_NEAR (*tempo, 120.0, 1e-9);
}

TEST (MidiFiles, ChannelsBecomeListsWithTheirNames)
{
    Read two ("two_channels.mid");
    ASSERT_TRUE (two.ok);
    ASSERT_EQ (two.lists.size(), 2);
    EXPECT_EQ (two.lists[0]->name, "Keys");
    EXPECT_EQ (two.lists[0]->channel, 1);
    // Channels count from 1 here, and channel 10 is the percussion channel of General MIDI. The
    // reference reader below takes this name from the channel alone.
    EXPECT_EQ (two.lists[1]->name, "Drums");
    EXPECT_EQ (two.lists[1]->channel, 10);
    EXPECT_DOUBLE_EQ (two.lists[1]->getObjects()[0]->startBeat, 0.5);
    // A file without changes gives no entries; no default of 120 bpm in 4/4 is filled in.
    EXPECT_TRUE (two.positions.isEmpty());

    Read unnamed ("unnamed_channel3.mid");
    ASSERT_TRUE (unnamed.ok);
    ASSERT_EQ (unnamed.lists.size(), 1);
    // With no track name to use, the name is made from the channel number.
    EXPECT_EQ (unnamed.lists[0]->name, "channel 3");
    EXPECT_DOUBLE_EQ (unnamed.lists[0]->getObjects()[0]->startBeat, 1.0);
    EXPECT_DOUBLE_EQ (unnamed.lists[0]->getObjects()[0]->lengthBeats, 0.5);

    std::optional<double> tempo;
    EXPECT_NE (MidiList::fromMidiFile (fixture ("unnamed_channel3.mid"), tempo), nullptr);
    EXPECT_FALSE (tempo.has_value()) << "no tempo in the file: left unset";
}

TEST (MidiFiles, TemposOutsideTheRangeAndBadFilesAreRefused)
{
    std::optional<double> tempo;
    // The notes still arrive: a tempo that is not taken leaves the optional empty but does not
    // refuse the file.
    ASSERT_NE (MidiList::fromMidiFile (fixture ("slow_tempo.mid"), tempo), nullptr);
    EXPECT_FALSE (tempo.has_value()) << "20 bpm is not taken";

    juce::OwnedArray<MidiList> lists;
    // The 9.0 is a marker. A reader that cleared or filled its outputs before it knew the file was
    // good would change it.
    juce::Array<double> positions { 9.0 }, tempi;
    juce::Array<int> numerators, denominators;

    for (const auto* name : { "not_midi.mid", "missing.mid" })
    {
        EXPECT_FALSE (readMidiFile (fixture (name), lists, positions, tempi, numerators, denominators)) << name;
        EXPECT_EQ (positions, juce::Array<double> { 9.0 }) << "outputs untouched";
        EXPECT_EQ (MidiList::fromMidiFile (fixture (name), tempo), nullptr);
    }
}

namespace
{
/** A format-0 Standard MIDI File of `chords` three-note chords, one per quarter note, written
    byte by byte from the file format (running status, note-off as a zero-velocity note-on). */
juce::MemoryBlock chordFile (int chords)
{
    // The track is built in a stream of its own because its chunk header, written first, has to
    // state its length in bytes.
    juce::MemoryOutputStream track;
    // Writes a variable-length number: seven bits per byte, highest group first, the top bit set
    // on all bytes but the last. The loop collects the lowest group first, so the bytes are
    // written out backwards. 480 is 3 * 128 + 96, collected as 60 83 and written as 83 60 in hex;
    // 0 gives the single byte 00. Five bytes are enough for 32 bits.
    auto deltaTime = [&track] (juce::uint32 ticks)
    {
        juce::uint8 bytes[5];
        int n = 0;
        bytes[n++] = (juce::uint8) (ticks & 0x7f);
        while ((ticks >>= 7) != 0)
            bytes[n++] = (juce::uint8) (0x80 | (ticks & 0x7f));
        while (n > 0)
            track.writeByte ((char) bytes[--n]);
    };

    for (int c = 0; c < chords; ++c)
    {
        // Roots run from 48 to 59 and the top note is at most 59 + 8 = 67. Data bytes must stay
        // below 0x80, or running status would break: a reader would take such a byte for a new
        // status.
        const int root = 48 + (c % 12);
        for (int i = 0; i < 3; ++i)
        {
            deltaTime (0);
            if (c == 0 && i == 0)
                track.writeByte ((char) 0x90); // the status once; running status after it
            track.writeByte ((char) (root + 4 * i));
            track.writeByte (100);
        }
        for (int i = 0; i < 3; ++i)
        {
            // Only the first release waits the 480 ticks, one quarter note at this file's
            // division. The other two follow at once, so the three notes end together and the next
            // chord starts on that same tick.
            deltaTime (i == 0 ? 480 : 0);
            track.writeByte ((char) (root + 4 * i));
            track.writeByte (0);
        }
    }
    deltaTime (0);
    // The end-of-track meta event, which the format requires as the last event of a track.
    for (const int b : { 0xff, 0x2f, 0x00 })
        track.writeByte ((char) b);

    juce::MemoryOutputStream file;
    // The header chunk: a length of 6, then format 0, one track and 480 ticks per quarter note.
    // Numbers in the file are big-endian.
    file.write ("MThd", 4);
    file.writeIntBigEndian (6);
    file.writeShortBigEndian (0);
    file.writeShortBigEndian (1);
    file.writeShortBigEndian (480);
    file.write ("MTrk", 4);
    file.writeIntBigEndian ((int) track.getDataSize());
    file.write (track.getData(), track.getDataSize());
    return file.getMemoryBlock();
}
} // namespace

// The palette import reads on the message thread: a file of far more notes than a palette is
// made from is refused once it is read, before any list is built, and a pipe or a device is
// never read at all.
TEST (MidiFiles, HugeFilesPipesAndDevicesAreRefusedWithoutWaiting)
{
    const auto folder = orvelle::test::makeFreshFolder ("midi-hostile");
    const auto atLimit = folder.getChildFile ("limit.mid");
    const auto huge = folder.getChildFile ("huge.mid");
    // Whole chords only, so the counts fall beside the limit of 100000: 33333 chords make 99999
    // notes, which are read, and 66667 chords make 200001, which are not.
    const auto big = chordFile (MidiList::maxNotesRead / 3), tooBig = chordFile (200000 / 3 + 1);
    ASSERT_TRUE (atLimit.replaceWithData (big.getData(), big.getSize()));
    ASSERT_TRUE (huge.replaceWithData (tooBig.getData(), tooBig.getSize()));
    // A plain open of a pipe that nobody writes to blocks, and /dev/zero never comes to an end, so
    // both have to be recognised before any reading starts.
    ASSERT_TRUE (orvelle::test::makeNamedPipe (folder.getChildFile ("pipe.mid")));
    ASSERT_TRUE (orvelle::test::makeLink (folder.getChildFile ("zero.mid"), juce::File ("/dev/zero")));

    struct Case
    {
        const char* name;
        const char* error; // empty: read
    };

    const Case cases[] = {
        { "limit.mid", "" },
        { "huge.mid", "The MIDI file holds 200001 notes, more than the 100000 chords are read from." },
        { "pipe.mid", "The MIDI file cannot be read: it is a named pipe." },
        { "zero.mid", "The MIDI file cannot be read: it is a device." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::unique_ptr<MidiList> list;
        juce::String error;
        std::optional<double> tempo;
        ASSERT_TRUE (orvelle::test::returnsWithoutWaiting ([&] { list = MidiList::fromMidiFile (folder.getChildFile (c.name), tempo, &error); },
                                                           { folder.getChildFile ("pipe.mid") }));
        EXPECT_EQ (error, juce::String (c.error));
        // A list comes back exactly when there is no error text, so a caller may test either one.
        EXPECT_EQ (list != nullptr, juce::String (c.error).isEmpty());

        if (list != nullptr)
        {
            EXPECT_EQ (list->size(), 99999);
        }
    }
}

namespace
{
/** JUCE's own reading, as both readers did it: parsed with matching note-offs created, each
    channel's events extracted with the meta events, sorted and paired again, then walked. */
struct ReferenceList
{
    juce::String name;
    int channel = 0;
    std::vector<std::array<double, 4>> notes; // number, velocity, start, length
};

// Gives the lists in track order and, within a track, in channel order. The comparison pairs lists
// by index and depends on this. A file that JUCE cannot parse gives an empty result.
std::vector<ReferenceList> readAsJuceDoes (const juce::File& file)
{
    std::vector<ReferenceList> lists;
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    if (! midi.readFrom (in, true))
        return lists;

    const int format = midi.getTimeFormat();
    int ticks = format > 0 ? format : ((((format >> 8) & 0x7f) * (format & 0xff)) & 0x7fff);
    // A division of zero would make the scaling below divide by zero, so 960 takes its place.
    if (ticks <= 0)
        ticks = 960;

    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        juce::MidiMessageSequence track (*midi.getTrack (t));
        // Multiplies by the reciprocal instead of dividing. The two can differ in the last bit,
        // and the results are compared for exact equality, so the form of this expression matters.
        for (int i = 0; i < track.getNumEvents(); ++i)
            track.getEventPointer (i)->message.setTimeStamp (track.getEventPointer (i)->message.getTimeStamp() * (1.0 / ticks));

        for (int c = 1; c <= 16; ++c)
        {
            juce::MidiMessageSequence events;
            // The true brings the track's meta events along, so its name reaches each channel. A
            // channel without any events of its own can therefore still yield a sequence; the
            // check for notes at the end drops it.
            track.extractMidiChannelMessages (c, events, true);
            if (events.getNumEvents() == 0)
                continue;
            events.sort();
            // Extraction copies the messages without their links, so the pairs are made again
            // here. Without this noteOffObject would be null and every length zero. Sorting has to
            // come first, since pairing searches forward from each note-on.
            events.updateMatchedPairs();

            ReferenceList list;
            list.channel = c;
            for (int i = 0; i < events.getNumEvents(); ++i)
            {
                const auto* holder = events.getEventPointer (i);
                const auto& m = holder->message;
                if (m.isTrackNameEvent())
                {
                    list.name = brc::FileAccess::validText (m.getTextFromTextMetaEvent());
                    continue;
                }
                // Meta events that are not names belong to no channel and report 0, so they stop
                // here.
                if (m.getChannel() != c)
                    continue;
                // Set again at each channel 10 event, so a track name lasts on this channel only
                // if no such event follows it.
                if (c == 10)
                    list.name = "Drums";
                if (m.isNoteOn())
                {
                    // A note that is never released ends where it starts and gets length zero.
                    const double end = holder->noteOffObject != nullptr ? holder->noteOffObject->message.getTimeStamp() : m.getTimeStamp();
                    list.notes.push_back ({ (double) m.getNoteNumber(), (double) m.getVelocity(), m.getTimeStamp(),
                                            std::max (0.0, end - m.getTimeStamp()) });
                }
            }
            if (list.name.isEmpty())
                list.name = "channel " + juce::String (c);
            if (! list.notes.empty())
                lists.push_back (std::move (list));
        }
    }
    return lists;
}

/** A random file: a few tracks of note-ons (some of velocity 0), note-offs, controllers,
    program changes, names, tempos, time signatures and system-exclusive messages on a few
    notes and channels, many at equal times, with and without running status. */
std::string randomMidiFile (std::mt19937& random)
{
    // Takes the remainder of the raw engine output and not a standard distribution. The engine's
    // sequence is fixed by the C++ standard while the distributions' results are not, so each
    // library builds the same files. n must be above zero.
    auto pick = [&random] (int n) { return (int) (random() % (unsigned) n); };
    std::vector<std::string> tracks;
    const int trackCount = 1 + pick (3);
    for (int t = 0; t < trackCount; ++t)
    {
        std::string events;
        int last = -1;
        const int count = pick (120);
        for (int e = 0; e < count; ++e)
        {
            // Three times in four the gap is only 0 to 2 ticks, which puts many events on the same
            // tick, where the order of pairing matters.
            const auto delta = (std::uint32_t) (pick (4) == 0 ? pick (500) : pick (3));
            // Zero-based status values, read back as channels 1, 2, 10 and 16: the percussion
            // channel and both ends of the range are covered.
            const int channel = std::array<int, 4> { 0, 1, 9, 15 }[(size_t) pick (4)];
            // Only five pitches, 58 to 62, so notes are often struck again before their release.
            const int note = 58 + pick (5);
            int status = 0;
            std::vector<int> data;
            switch (pick (9))
            {
                case 0: case 1: case 2: status = 0x90 | channel; data = { note, pick (3) == 0 ? 0 : 1 + pick (127) }; break;
                case 3: case 4: status = 0x80 | channel; data = { note, pick (128) }; break;
                case 5: status = 0xb0 | channel; data = { note, pick (128) }; break;
                case 6: status = 0xc0 | channel; data = { pick (128) }; break;
                case 7:
                {
                    const int kind = pick (4);
                    // The meta events are the name "Keys", a tempo of 0x07a120 = 500000
                    // microseconds per quarter note (120 bpm), and a time signature of 3 over 2 to
                    // the power 2, which is 3/4. The last kind is a system-exclusive message.
                    std::string meta = kind == 0 ? std::string ("\xff\x03\x04Keys", 7)
                                     : kind == 1 ? std::string ("\xff\x51\x03\x07\xa1\x20", 6)
                                     : kind == 2 ? std::string ("\xff\x58\x04\x03\x02\x18\x08", 7)
                                                 : std::string ("\xf0\x03\x7e\x01\xf7", 5);
                    events += orvelle::test::vlq (delta) + meta;
                    // These messages cancel running status. The -1 equals no status byte, so the
                    // next channel event has to write its own.
                    last = -1;
                    continue;
                }
                default: status = 0x90 | channel; data = { note, 0 }; break;
            }
            events += orvelle::test::vlq (delta);
            // The status may be left out only when it repeats the last one; even then it is
            // written about half the time, so both forms occur.
            if (status != last || pick (2) == 0)
                events.push_back ((char) status);
            last = status;
            for (const int d : data)
                events.push_back ((char) d);
        }
        tracks.push_back (events);
    }
    // With 7 ticks per beat, positions such as 1/7 have no exact binary value, so a different
    // order of arithmetic shows up in the exact comparison.
    return orvelle::test::midiFile (std::array<int, 3> { 96, 480, 7 }[(size_t) pick (3)], tracks);
}
} // namespace

TEST (MidiFiles, NotesArePairedExactlyAsJucePairsThemInOnePass)
{
    // JUCE's matching inserts each note-off it makes into the middle of the track and searches
    // forward from every note-on; the shared reader walks each track once. Both readers (the
    // palette's lists and detection's note records) must give what JUCE's matching gives.
    const auto folder = orvelle::test::makeFreshFolder ("midi-pairs");
    // A fixed seed makes a failure repeatable. The engine runs on through all 300 rounds, so the
    // file of a later round can be rebuilt only by generating the earlier ones first.
    std::mt19937 random (20261230u);

    for (int seed = 0; seed < 300; ++seed)
    {
        SCOPED_TRACE (seed);
        const auto file = folder.getChildFile ("random.mid");
        const auto bytes = randomMidiFile (random);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
        const auto expected = readAsJuceDoes (file);

        juce::OwnedArray<MidiList> lists;
        juce::Array<double> positions, tempi;
        juce::Array<int> numerators, denominators;
        ASSERT_TRUE (readMidiFile (file, lists, positions, tempi, numerators, denominators));
        ASSERT_EQ ((size_t) lists.size(), expected.size());

        for (size_t l = 0; l < expected.size(); ++l)
        {
            const auto& list = *lists[(int) l];
            EXPECT_EQ (list.name, expected[l].name);
            EXPECT_EQ (list.channel, expected[l].channel);
            ASSERT_EQ ((size_t) list.size(), expected[l].notes.size());
            for (size_t n = 0; n < expected[l].notes.size(); ++n)
            {
                const auto* note = list.getObjects()[(int) n];
                EXPECT_EQ (note->noteNumber, (int) expected[l].notes[n][0]);
                EXPECT_EQ (note->velocity, (int) expected[l].notes[n][1]);
                // Exact equality of doubles is intended: the reader has to do the same arithmetic
                // as the reference, not merely come close.
                EXPECT_EQ (note->startBeat, expected[l].notes[n][2]);
                EXPECT_EQ (note->lengthBeats, expected[l].notes[n][3]);
            }
        }

        // The tempo changes, as JUCE's own collection of them orders them.
        juce::FileInputStream in (file);
        juce::MidiFile midi;
        ASSERT_TRUE (midi.readFrom (in));
        juce::MidiMessageSequence changes;
        midi.findAllTempoEvents (changes);
        midi.findAllTimeSigEvents (changes);
        // Tempos and time signatures were gathered in two passes, so they need sorting before
        // equal times can be recognised as neighbours.
        changes.sort();
        juce::Array<double> stamps;
        // Changes at the same time count once: a tempo and a time signature both at tick 0 give
        // one position.
        for (int i = 0; i < changes.getNumEvents(); ++i)
            if (stamps.isEmpty() || stamps.getLast() != changes.getEventTime (i))
                stamps.add (changes.getEventTime (i));
        ASSERT_EQ (positions.size(), stamps.size());
        for (int i = 0; i < stamps.size(); ++i)
            EXPECT_EQ (positions[i], stamps[i] * (1.0 / midi.getTimeFormat()));
    }
}

TEST (MidiFiles, AMillionRepeatedNoteOnsAreReadInTimeThatGrowsWithTheirNumber)
{
    // 3 MB, well under the size limit: JUCE's pairing of their note-offs took two minutes, on
    // the message thread for the palette's import.
    const auto folder = orvelle::test::makeFreshFolder ("midi-repeated");
    const auto file = folder.getChildFile ("repeated.mid");
    const auto bytes = orvelle::test::repeatedNoteOns (1000000);
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

    // Held by shared pointers that the lambda copies, so the work keeps its outputs alive however
    // long it runs.
    auto read = std::make_shared<MidiFileReader::Contents>();
    auto refused = std::make_shared<juce::String>();
    const auto run = orvelle::test::runBounded (
        [read, refused, file]
        {
            // Reads the same file at both levels: this call hands back all the notes for the
            // checks below, while readMidiFile refuses them by number and fills in the message.
            MidiFileReader::read (file, *read);
            juce::OwnedArray<MidiList> lists;
            juce::Array<double> positions, tempi;
            juce::Array<int> numerators, denominators;
            readMidiFile (file, lists, positions, tempi, numerators, denominators, refused.get());
        },
        60.0);
    ASSERT_TRUE (run.finished);
    EXPECT_LT (run.peakGrowth, 1024ll * 1024 * 1024);

    ASSERT_EQ (read->channels.size(), 1u);
    ASSERT_EQ (read->channels[0].notes.size(), 1000000u);
    // Each note-on closes the one before it, a tick (1/96 beat) later; the last stays open.
    EXPECT_DOUBLE_EQ (read->channels[0].notes[10].lengthBeats, 1.0 / 96.0);
    EXPECT_EQ (read->channels[0].notes.back().lengthBeats, 0.0);
    EXPECT_EQ (*refused, "The MIDI file holds 1000000 notes, more than the 100000 chords are read from.");
}
