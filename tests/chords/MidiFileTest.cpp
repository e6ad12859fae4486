// Standard MIDI Files written by python3-mido (fixtures/make_midi_fixtures.py), read back.

#include "chords/MidiList.h"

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
