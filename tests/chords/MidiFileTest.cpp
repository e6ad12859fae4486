// Standard MIDI Files written by python3-mido (fixtures/make_midi_fixtures.py), read back.

#include "chords/MidiList.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace brc;

namespace
{
juce::File fixture (const char* name)
{
    return juce::File (ORVELLE_SOURCE_DIR).getChildFile ("tests/chords/fixtures").getChildFile (name);
}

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
    EXPECT_DOUBLE_EQ (file.positions[1], 8.0);
    EXPECT_NEAR (file.tempi[1], 90.0, 1e-3);
    EXPECT_EQ (file.numerators[1], 3);
    EXPECT_EQ (file.denominators[1], 4);

    std::optional<double> tempo;
    const auto imported = MidiList::fromMidiFile (fixture ("piano_type1.mid"), tempo);
    ASSERT_NE (imported, nullptr);
    EXPECT_EQ (imported->size(), 2);
    EXPECT_EQ (imported->name, "Piano");
    ASSERT_TRUE (tempo.has_value());
    EXPECT_NEAR (*tempo, 120.0, 1e-9);
}

TEST (MidiFiles, ChannelsBecomeListsWithTheirNames)
{
    Read two ("two_channels.mid");
    ASSERT_TRUE (two.ok);
    ASSERT_EQ (two.lists.size(), 2);
    EXPECT_EQ (two.lists[0]->name, "Keys");
    EXPECT_EQ (two.lists[0]->channel, 1);
    EXPECT_EQ (two.lists[1]->name, "Drums");
    EXPECT_EQ (two.lists[1]->channel, 10);
    EXPECT_DOUBLE_EQ (two.lists[1]->getObjects()[0]->startBeat, 0.5);
    EXPECT_TRUE (two.positions.isEmpty());

    Read unnamed ("unnamed_channel3.mid");
    ASSERT_TRUE (unnamed.ok);
    ASSERT_EQ (unnamed.lists.size(), 1);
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
    ASSERT_NE (MidiList::fromMidiFile (fixture ("slow_tempo.mid"), tempo), nullptr);
    EXPECT_FALSE (tempo.has_value()) << "20 bpm is not taken";

    juce::OwnedArray<MidiList> lists;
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
    juce::MemoryOutputStream track;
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
            deltaTime (i == 0 ? 480 : 0);
            track.writeByte ((char) (root + 4 * i));
            track.writeByte (0);
        }
    }
    deltaTime (0);
    for (const int b : { 0xff, 0x2f, 0x00 })
        track.writeByte ((char) b);

    juce::MemoryOutputStream file;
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
    const auto big = chordFile (MidiList::maxNotesRead / 3), tooBig = chordFile (200000 / 3 + 1);
    ASSERT_TRUE (atLimit.replaceWithData (big.getData(), big.getSize()));
    ASSERT_TRUE (huge.replaceWithData (tooBig.getData(), tooBig.getSize()));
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
        EXPECT_EQ (list != nullptr, juce::String (c.error).isEmpty());

        if (list != nullptr)
        {
            EXPECT_EQ (list->size(), 99999);
        }
    }
}
