#include "chords/ChordMidiPlayer.h"
#include "support/AllocationCounting.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace brc;
using namespace orvelle::test;

namespace
{
// One note from tick 0, a quarter long, at 960 ticks per quarter.
juce::MidiFile oneNoteFile (int note)
{
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (90)), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, note), 960.0);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);
    return file;
}
} // namespace

/*  The editor hands a new chord clip to the player while the audio thread renders the previous
    one. The audio thread must never see a half-built clip nor allocate, every note it starts
    must end, and the newest clip must be the one that plays once the starts stop. Run under
    ThreadSanitizer and AddressSanitizer this also shows that the message thread alone frees
    the clips it replaces. */
TEST (ChordMidiPlayerThreads, StartsRacingTheAudioThreadNeverTearAClipOrLeaveANoteHanging)
{
    ChordMidiPlayer player;
    std::atomic<bool> stop { false };
    std::atomic<int> audioAllocations { -1 };
    std::atomic<bool> sawForeignNote { false };
    std::array<std::atomic<int>, 128> balance {}, starts {};
    std::atomic<int> blocks { 0 };

    std::thread audio ([&] {
        ScopedAllocationCount count;
        EventBuffer out;

        while (!stop.load())
        {
            out.clear();
            player.renderBlock (out, 48000.0, 64, 120.0);
            ++blocks;

            for (const auto& e : out)
            {
                const int note = e.getNoteNumber();

                if (note < 39 || note >= 80)
                    sawForeignNote.store (true);
                else if (e.kind == 26)
                {
                    balance[static_cast<size_t> (note)].fetch_add (1);
                    starts[static_cast<size_t> (note)].fetch_add (1);
                }
                else if (e.kind == 27)
                    balance[static_cast<size_t> (note)].fetch_sub (1);
            }
        }

        audioAllocations.store (count.count());
    });

    for (int i = 0; i < 2000; ++i)
    {
        player.start (oneNoteFile (40 + i % 40), 120.0);

        if (i % 7 == 0)
            std::this_thread::yield();
    }

    // A last clip of a note no earlier clip had starts playing.
    player.start (oneNoteFile (39), 120.0);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) orvelle::test::waitCeilingMilliseconds;

    while (starts[39].load() == 0 && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::yield();

    EXPECT_EQ (starts[39].load(), 1) << "the newest clip plays";
    player.stop();

    while (player.isPlaying() && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::yield();

    // One more block after the stop releases what still sounds (two, as one may have been under
    // way when the player stopped).
    const auto blocksAtStop = blocks.load();

    while (blocks.load() < blocksAtStop + 2 && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::yield();

    stop.store (true);
    audio.join();

    EXPECT_EQ (audioAllocations.load(), 0);
    EXPECT_FALSE (sawForeignNote.load());
    EXPECT_FALSE (player.isPlaying());

    for (int note = 0; note < 128; ++note)
        EXPECT_LE (balance[static_cast<size_t> (note)].load(), 0) << "note " << note << " left sounding";
}
