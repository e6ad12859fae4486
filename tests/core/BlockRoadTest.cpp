// One host block through the processor: transport and tempo, the events of the block, scale
// quantisation, the sub-blocks, the engine's render into the mix bus and the effect levels,
// the fades of a preset switch, previews and the MIDI sent back to the host.

#include "EngineTestRig.h"

#include "core/Identifiers.h"
#include "library/previews/AudioPreviewManager.h"
#include "chords/ChordManager.h"
#include "ui/visual/VisualizerPrograms.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <thread>

namespace
{
using orvelle::enginetest::CountingInNode;
using orvelle::enginetest::EngineRig;
using orvelle::enginetest::probeLog;

// Plain fields suffice here: the tests set them and call processBlock on one and the same thread.
struct FakePlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        // An empty result means that the host has no position at all, which is a different case
        // from a position without a tempo.
        if (! hasPosition)
            return {};

        PositionInfo info;
        info.setIsPlaying (playing);
        info.setPpqPosition (ppq);

        // Without a value the tempo is left out of the position; a value of 0.0 is passed on as a
        // tempo. The tempo cases below rely on this difference.
        if (bpm.has_value())
            info.setBpm (*bpm);

        return info;
    }

    bool hasPosition = true;
    bool playing = false;
    double ppq = 0.0;
    std::optional<double> bpm;
};

// A buffer with a single event; a note-on has velocity 100. The position counts samples from the
// start of the host block.
juce::MidiBuffer hostNote (bool on, int note, int position, int channel = 1)
{
    juce::MidiBuffer midi;
    midi.addEvent (on ? juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100) : juce::MidiMessage::noteOff (channel, note), position);
    return midi;
}

// Drives the processor on the test's own thread, one block per call. Since no message loop runs
// between blocks unless a test pumps it, a test decides when a preset load may complete.
class BlockRoad : public testing::Test
{
protected:
    void SetUp() override { rig.openSignalPath(); }

    /** One block of n samples with the given host MIDI; returns the host buffer. */
    juce::AudioBuffer<float> block (int n, juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (rig.processor.getTotalNumOutputChannels(), n);
        buffer.clear();
        rig.processor.processBlock (buffer, midi);
        // processBlock rewrites the buffer in place, so this now holds what the host would get
        // back, not what it sent.
        lastMidi = midi;
        return buffer;
    }

    // Gives the held voices as index:note, with m for the mono voice, as in "0:60 m:64". A voice
    // in its release is left out, although it may still sound.
    juce::String voices() { return rig.describeVoices(); }

    EngineRig rig;
    juce::MidiBuffer lastMidi;
};

TEST_F (BlockRoad, ABlockIsRenderedInSubBlocksOfAtMostSixtyFourSamples)
{
    // The log is shared and keeps growing, so it is cleared before each block that is measured.
    probeLog().clear();
    block (200, hostNote (true, 60, 130));

    const auto& log = probeLog();
    ASSERT_EQ (log.numSubBlocks, 4);
    // 200 samples are three full sub-blocks, 192 samples, and a rest of 8.
    EXPECT_EQ (std::vector<int> (log.subBlockSizes.begin(), log.subBlockSizes.begin() + 4), (std::vector<int> { 64, 64, 64, 8 }));

    // The note at 130 starts in the third sub-block (128..191), two samples in.
    ASSERT_EQ (log.numStarts, 1);
    EXPECT_EQ (log.starts[0].subBlock, 2);
    EXPECT_EQ (log.starts[0].position, 2);
    EXPECT_EQ (log.starts[0].note, 60);
    EXPECT_EQ (log.starts[0].voice, 0);

    for (const int n : { 1, 63, 64, 65, 512 })
    {
        probeLog().clear();
        block (n);
        int total = 0;

        for (int i = 0; i < probeLog().numSubBlocks; ++i)
        {
            EXPECT_LE (probeLog().subBlockSizes[(size_t) i], 64);
            total += probeLog().subBlockSizes[(size_t) i];
        }

        EXPECT_EQ (total, n);
        // Division rounded up: 65 samples give 128 / 64 = 2 sub-blocks, 64 give 127 / 64 = 1.
        EXPECT_EQ (probeLog().numSubBlocks, (n + 63) / 64);
    }
}

TEST_F (BlockRoad, QuantisationPlaysTheScaleNoteAndKeepsAnInertCopy)
{
    rig.presets().getPresetExtras()->setQuantizeNotesToScale (true); // C major
    auto& keyboard = rig.engine().getKeyboardState();

    // Reads the events of the latest block as kind/note@position, so it has to be called before
    // the next block.
    auto kindsAndNotes = [&]
    {
        juce::StringArray events;

        for (const auto& e : rig.processor.getBlockEvents())
            events.add (juce::String (e.kind) + "/" + juce::String (e.getNoteNumber()) + "@" + juce::String (e.getSamplePosition()));

        return events.joinIntoString (" ");
    };

    // 61 lies one semitone from both 60 and 62, and the lower one is taken.
    block (64, hostNote (true, 61, 10));
    EXPECT_EQ (kindsAndNotes(), "29/61@10 14/60@10"); // the pressed note inert, the scale note playing
    EXPECT_EQ (voices(), "0:60");
    EXPECT_EQ (keyboard.getKeyEntry (61).sourceKind, 29); // the key that was pressed, inert
    EXPECT_EQ (keyboard.getKeyEntry (61).hostFlag, 0);
    EXPECT_EQ (keyboard.getKeyEntry (60).sourceKind, 14); // the note that plays
    EXPECT_EQ (keyboard.getKeyEntry (60).hostFlag, 1);

    // A note of the scale passes as it is.
    block (64, hostNote (true, 62, 0));
    EXPECT_EQ (kindsAndNotes(), "14/62@0");
    EXPECT_EQ (voices(), "0:60 1:62");

    // The release goes through the same mapping as the press, 61 to 60; otherwise voice 0 would go
    // on holding a note that no key ends.
    block (64, hostNote (false, 61, 3));
    EXPECT_EQ (kindsAndNotes(), "30/61@3 15/60@3");
    EXPECT_EQ (voices(), "1:62");
    EXPECT_FALSE (keyboard.isNoteOnForChannels (-1, 61));
    EXPECT_FALSE (keyboard.isNoteOnForChannels (-1, 60));

    // Without quantisation the same note plays itself (voice 0 is still in its release).
    rig.presets().getPresetExtras()->setQuantizeNotesToScale (false);
    // Voice 0 is passed over while it releases and voice 1 holds 62, so the new note gets voice 2.
    block (64, hostNote (true, 61, 0));
    EXPECT_EQ (voices(), "1:62 2:61");
}

TEST_F (BlockRoad, QuantisationFollowsTheSessionScale)
{
    // The key counts semitones from C, so 9 is A.
    rig.presets().setSessionKey (9); // A major: A B C# D E F# G#
    rig.presets().getPresetExtras()->setQuantizeNotesToScale (true);

    // Note 0 would be as near to -1 as to 1, but -1 is no MIDI note, so the upper neighbour is
    // played.
    block (64, hostNote (true, 0, 0)); // C -> C#: no B below the lowest C
    block (64, hostNote (true, 60, 0)); // C -> B: B and C# are both one away, the lower wins
    EXPECT_EQ (voices(), "0:1 1:59");
}

// The number of deactivations is the measure here, because it also shows that a block switched
// nothing off. Each expected switch needs the player to be active again, hence the repeated
// activate calls.
TEST_F (BlockRoad, PlaybackStartAndJumpsBackSwitchTheTransformerOff)
{
    FakePlayHead head;
    rig.processor.setPlayHead (&head);
    auto& player = rig.engine().getChordManager().getTransformerPlayer();
    player.activate (70);

    block (64);
    EXPECT_EQ (player.getNumDeactivations(), 0); // stopped

    // The change from stopped to playing is what counts; the position is still 0.0.
    head.playing = true;
    block (64);
    EXPECT_EQ (player.getNumDeactivations(), 1); // playback starts
    player.activate (70);

    // The position moves forward from 0.1 to 1.0 in ten blocks, and none of them may count as a
    // start or a jump.
    for (int i = 1; i <= 10; ++i)
    {
        head.ppq = 0.1 * i;
        block (64);
    }

    EXPECT_EQ (player.getNumDeactivations(), 1); // steady playback

    head.ppq = 0.5; // back by half a beat
    block (64);
    EXPECT_EQ (player.getNumDeactivations(), 2);
    player.activate (70);

    // From 0.5 this is a step of 0.0005 beats, small enough to pass as rounding in the host's
    // position.
    head.ppq = 0.4995; // back by less than a thousandth of a beat
    block (64);
    EXPECT_EQ (player.getNumDeactivations(), 2);

    // Stopping and starting again at an unchanged position: the third deactivation can only come
    // from the start.
    head.playing = false;
    block (64);
    head.playing = true;
    block (64);
    EXPECT_EQ (player.getNumDeactivations(), 3);

    // With the setting off, nothing is switched off.
    player.activate (70);
    rig.processor.setDisableTransformerOnPlayback (false);
    head.playing = false;
    block (64);
    head.playing = true;
    block (64);
    // From 0.4995 back to 0.0 would be a jump if the setting were on, so both triggers are
    // covered.
    head.ppq = 0.0;
    block (64);
    EXPECT_TRUE (player.isActive());

    // The play head is a local object and goes before the fixture's rig does, so the processor
    // must let go of its pointer.
    rig.processor.setPlayHead (nullptr);
}

struct TempoCase
{
    const char* label;
    bool standalone;
    bool playHead;
    bool position;
    std::optional<double> hostBpm;
    float expected;
};

// googletest finds this by argument-dependent lookup and prints the label where it would otherwise
// dump the bytes of the struct.
void PrintTo (const TempoCase& c, std::ostream* os) { *os << c.label; }

class BlockRoadTempo : public testing::TestWithParam<TempoCase>
{
};

TEST_P (BlockRoadTempo, TheBlockTempoReachesTheModules)
{
    const auto& c = GetParam();
    // A rig of its own for every case, because standalone or plugin is settled when it is
    // constructed.
    EngineRig rig (c.standalone);
    // The instance's own tempo of 100 differs from the host's 140 and from the 120 used for a
    // position without tempo, so the result tells which source was used.
    rig.engine().getInstanceSettings().setProperty (brc::ids::standaloneBpm, 100.0, nullptr);
    EXPECT_EQ (rig.processor.getStandaloneBpm(), 100.0);

    FakePlayHead head;
    head.hasPosition = c.position;
    head.bpm = c.hostBpm;
    // Three levels can be absent: the play head, its position, and the tempo in the position. Only
    // the last leads to 120; the first two leave the instance's own tempo in force.
    rig.processor.setPlayHead (c.playHead ? &head : nullptr);

    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    rig.processor.processBlock (buffer, midi);

    EXPECT_FLOAT_EQ (rig.engine().getMasterOutModule()->getTempo(), c.expected);
    rig.processor.setPlayHead (nullptr);
}

const TempoCase tempoCases[] {
    { "standaloneKeepsItsOwnTempo", true, true, true, 140.0, 100.0f },
    { "pluginFollowsTheHost", false, true, true, 140.0, 140.0f },
    { "pluginKeepsItsTempoForAHostTempoOfZero", false, true, true, 0.0, 100.0f },
    { "pluginPlaysAPositionWithoutTempoAt120", false, true, true, std::nullopt, 120.0f },
    { "pluginKeepsItsTempoWithoutAPosition", false, true, false, 140.0, 100.0f },
    { "pluginKeepsItsTempoWithoutAPlayHead", false, false, false, 140.0, 100.0f },
};

// The labels become parts of test names, where googletest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P (Rules, BlockRoadTempo, testing::ValuesIn (tempoCases),
                          [] (const testing::TestParamInfo<TempoCase>& p) { return std::string (p.param.label); });

TEST_F (BlockRoad, TheHostReceivesOnlyTransformerNotesAndOnlyWhenAskedTo)
{
    // Puts one event straight into the UI queue. Kinds 20 and 21 are the transformer's note-on and
    // note-off, which may go to the host; kind 16 is a UI note that may not.
    auto queue = [&] (int kind, int note, int position, int offset = 0)
    {
        auto& q = rig.engine().getUiEventQueue();
        // The audio side reads this queue under the same lock, so an event is added only while
        // holding it.
        const juce::ScopedLock lock (q.lock);
        brc::MidiEvent event (kind, note, kind == 21 ? 0 : 90, 16);
        event.setSamplePosition (position);
        // The offset is stored in eight signed bits; 100 still fits, as the largest value is 127.
        event.noteOffset = static_cast<std::int8_t> (offset);
        q.events.addEvent (event);
    };

    // Off: the host's MIDI is consumed and nothing goes back, not even what came in.
    queue (20, 60, 5);
    block (128, hostNote (true, 64, 0));
    EXPECT_TRUE (lastMidi.isEmpty());

    rig.processor.setOutputTransformerMidi (true);
    queue (20, 67, 5);
    // Played by the engine but never sent, because it does not come from the transformer.
    queue (16, 69, 7);
    queue (21, 67, 100);
    // 60 + 100 = 160 is above 127, the highest MIDI note.
    queue (20, 60, 9, 100); // would leave the MIDI range: dropped, not wrapped
    block (128, hostNote (true, 71, 0));

    std::vector<juce::String> sent;

    for (const auto metadata : lastMidi)
        sent.push_back (metadata.getMessage().getDescription() + " @" + juce::String (metadata.samplePosition));

    // The notes leave on channel 16 at their own sample positions. Neither the host's 71 nor the
    // UI's 69 may appear.
    const std::vector<juce::String> expected {
        juce::MidiMessage::noteOn (16, 67, (juce::uint8) 90).getDescription() + " @5",
        juce::MidiMessage::noteOff (16, 67, (juce::uint8) 0).getDescription() + " @100",
    };
    EXPECT_EQ (sent, expected);
}

//==============================================================================
TEST_F (BlockRoad, APresetSwitchFadesOutIsSilentWhileLoadingAndFadesBackIn)
{
    // A constant 1.0 at the master makes every output sample equal to the fade gain at that
    // moment.
    orvelle::enginetest::masterDrone() = 1.0f;
    constexpr int n = 256;

    auto steady = block (n);
    ASSERT_FLOAT_EQ (steady.getSample (0, 0), 1.0f);
    ASSERT_FLOAT_EQ (steady.getSample (1, n - 1), 1.0f);

    // The new preset keeps the bypass slots open, so the drone passes after the switch too.
    rig.presets().queuePresetLoad (rig.presets().getPresetState().createCopy());

    auto out = block (n);

    // The gain falls in a straight line over the whole block: 1.0 at sample 0, 0.5 at 128 and 1 /
    // 256 at the last, so that 0 is reached just as the block ends.
    for (int i : { 0, 1, n / 2, n - 1 })
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (out.getSample (ch, i), 1.0f - (float) i / (float) n, 1.0e-5f) << i;

    EXPECT_EQ (rig.processor.getFadeGain(), 0.0f);
    EXPECT_TRUE (rig.presets().isPresetLoading());

    // Nothing pumps the message loop here, so the load cannot complete and the silence has to last
    // for as many blocks as come.
    for (int b = 0; b < 3; ++b)
    {
        out = block (n);
        EXPECT_EQ (out.getMagnitude (0, n), 0.0f);
        EXPECT_EQ (out.getMagnitude (1, 0, n), 0.0f);
    }

    // The message thread finishes the load; only after that do blocks begin to fade in.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! rig.presets().isPresetLoading(); }));

    for (int b = 1; b <= 10; ++b)
    {
        out = block (n);
        // Each block adds a tenth: block 3 starts at 0.2 and rises to just under 0.3, where block
        // 4 takes over without a step.
        const float from = 0.1f * (float) (b - 1);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (out.getSample (ch, 0), from, 1.0e-4f) << "block " << b;
            EXPECT_NEAR (out.getSample (ch, n - 1), from + 0.1f * (float) (n - 1) / (float) n, 1.0e-4f) << "block " << b;
        }
    }

    // Compared exactly: ten additions of 0.1f need not sum to 1, so the gain has to be set to 1 at
    // the end for later samples to pass unchanged.
    EXPECT_EQ (rig.processor.getFadeGain(), 1.0f);
    out = block (n);

    for (int i = 0; i < n; ++i)
        ASSERT_EQ (out.getSample (0, i), 1.0f) << i;
}

TEST_F (BlockRoad, AnAudioPreviewIsMixedInAfterTheFades)
{
    orvelle::enginetest::masterDrone() = 1.0f;
    rig.presets().queuePresetLoad (rig.presets().getPresetState().createCopy());
    // One block of any length is enough for the fade-out, so the instrument is silent from the
    // next one.
    block (64);
    ASSERT_TRUE (rig.presets().isPresetLoading());

    // One channel only; the checks below find it in both the left and the right output.
    juce::AudioBuffer<float> preview (1, 100);

    for (int i = 0; i < 100; ++i)
        preview.setSample (0, i, 0.3f);

    auto& previews = rig.engine().getAudioPreviewManager();
    // Made at the device's own sample rate, so 100 samples of preview last exactly 100 samples of
    // output.
    previews.startPreview (new brc::AudioPreview ("p", preview, 0, 100, previews.getDeviceSampleRate(), 1.0f));

    auto out = block (64);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 0.3f); // the instrument is silent while loading
    EXPECT_FLOAT_EQ (out.getSample (1, 63), 0.3f);

    // 64 of the 100 samples were used by the first block, which leaves 36, at the positions 0 to
    // 35.
    out = block (64);
    EXPECT_FLOAT_EQ (out.getSample (0, 35), 0.3f);
    EXPECT_FLOAT_EQ (out.getSample (0, 36), 0.0f); // the preview has ended
    EXPECT_FALSE (previews.isPreviewPlaying());
}

TEST_F (BlockRoad, NoSampleThatIsNotANumberReachesTheHostAndEveryOtherPassesUntouched)
{
    // The master drone stands for anything upstream (a voice, an effect) going wrong.
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[] = { std::numeric_limits<float>::quiet_NaN(), inf, -inf, 0.75f, -2.5f, 3.0e38f, 1.0e-30f };

    for (const float drone : cases)
    {
        SCOPED_TRACE (drone);
        // The counter runs on through all cases, so each one looks at the difference only.
        const int before = rig.processor.getSilencedBlocks();
        orvelle::enginetest::masterDrone() = drone;

        for (int b = 0; b < 2; ++b)
        {
            const auto out = block (64);

            // The comparison is exact: -2.5 must not be clipped, nor 1.0e-30 flushed to zero. The
            // two infinities and the NaN come out as 0.
            for (int ch = 0; ch < out.getNumChannels(); ++ch)
                for (int i = 0; i < 64; ++i)
                    ASSERT_EQ (out.getSample (ch, i), std::isfinite (drone) ? drone : 0.0f) << ch << " " << i;
        }

        // Counted once for each block, not for each channel or sample, so two blocks give 2.
        EXPECT_EQ (rig.processor.getSilencedBlocks() - before, std::isfinite (drone) ? 0 : 2);
    }

    orvelle::enginetest::masterDrone() = 0.0f;
}

TEST_F (BlockRoad, ANoteOffLostDuringALoadLeavesNoVoiceSounding)
{
    block (64, hostNote (true, 60, 0));
    ASSERT_EQ (voices(), "0:60");

    rig.presets().queuePresetLoad (rig.presets().getPresetState().createCopy());
    // This block fades out and leaves the processor in its loading state, in which host events are
    // dropped.
    block (64);
    block (64, hostNote (false, 60, 0)); // dropped: the preset is loading
    EXPECT_EQ (voices(), "0:60");

    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! rig.presets().isPresetLoading(); }));
    EXPECT_EQ (voices(), "");

    // An empty voices() would still allow release tails, so every voice is asked whether it sounds
    // at all.
    for (int i = 0; i < 32; ++i)
        EXPECT_FALSE (rig.engine().getPolyVoice (i)->isSounding()) << i;
}

TEST_F (BlockRoad, AllNotesOffFromTheHostReleasesTheVoicesOfItsChannel)
{
    // A host's panic or transport stop ends notes whose note-off it will never send.
    for (const auto& message : { juce::MidiMessage::allNotesOff (1), juce::MidiMessage::allSoundOff (1) })
    {
        juce::MidiBuffer notes;
        notes.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        notes.addEvent (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100), 0);
        // A note on another channel, which must survive a message that is meant for channel 1.
        notes.addEvent (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 100), 0);
        block (64, notes);
        ASSERT_EQ (voices(), "0:60 1:64 2:67");

        juce::MidiBuffer panic;
        panic.addEvent (message, 10);
        block (64, panic);
        EXPECT_EQ (voices(), "2:67") << message.getDescription();

        // Released with their tails, not cut.
        EXPECT_TRUE (rig.engine().getPolyVoice (0)->isPlayingButReleased());
        EXPECT_TRUE (rig.engine().getPolyVoice (1)->isPlayingButReleased());
        EXPECT_FALSE (rig.engine().getKeyboardState().isNoteOnForChannels (1, 60));

        // Clears the second channel's note and all tails, so that the next message again finds the
        // voices free from 0 on; otherwise the notes would land on other indices.
        block (64, hostNote (false, 67, 0, 2));
        rig.engine().resetEveryVoice();
    }
}

TEST_F (BlockRoad, UiEventsWaitWhileTheirQueueIsBusy)
{
    auto& queue = rig.engine().getUiEventQueue();
    std::atomic<bool> holding { false }, release { false };

    // Stands for a UI thread that keeps the queue locked during a whole block. The lock is
    // released only after that block has returned, so a processBlock that waited for it would hang
    // the test.
    std::thread ui ([&]
                    {
                        const juce::ScopedLock lock (queue.lock);
                        brc::MidiEvent event (16, 65, 100, 16);
                        queue.events.addEvent (event);
                        // Set after the event is in the queue, so the block below runs with both
                        // the lock taken and an event waiting.
                        holding = true;
                        while (! release)
                            std::this_thread::yield(); });

    while (! holding)
        std::this_thread::yield();

    block (64);
    EXPECT_EQ (voices(), "");

    release = true;
    ui.join();

    // The event was left in place, not lost, and plays one block later.
    block (64);
    EXPECT_EQ (voices(), "0:65");
    EXPECT_TRUE (queue.events.isEmpty());
}

//==============================================================================
struct LayerCase
{
    const char* label;
    float layerOne, layerTwo;
    // Expected values for the left side: the insert chain of layer one, that of layer two, and the
    // output as their sum. The right side carries the same values negated, so swapped channels
    // would be noticed.
    float bus0, bus2, left;
};

void PrintTo (const LayerCase& c, std::ostream* os) { *os << c.label; }

class BlockRoadLayers : public testing::TestWithParam<LayerCase>
{
};

TEST_P (BlockRoadLayers, EachLayerMixesIntoItsOwnPairOfBusChannels)
{
    const auto& c = GetParam();
    EngineRig rig;
    rig.openSignalPath();
    rig.set ("Synth-Engines1-On", c.layerOne);
    rig.set ("Synth-Engines2-On", c.layerTwo);

    juce::AudioBuffer<float> buffer (2, 64);
    auto midi = hostNote (true, 60, 0);
    rig.processor.processBlock (buffer, midi);

    // Reads sample 10 of a port's buffer. With a block of 64 there is a single sub-block, so the
    // buffer still holds what the block produced.
    auto port = [&] (const char* id) { return rig.engine().getGraph().findOutput (id)->buffer.getSample (0, 10); };

    EXPECT_FLOAT_EQ (port ("InsertFx-InsertFx0-InNode1-out0"), c.bus0);
    EXPECT_FLOAT_EQ (port ("InsertFx-InsertFx0-InNode1-out1"), -c.bus0);
    EXPECT_FLOAT_EQ (port ("InsertFx-InsertFx1-InNode1-out0"), c.bus2);
    EXPECT_FLOAT_EQ (port ("InsertFx-InsertFx1-InNode1-out1"), -c.bus2);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), c.left);
    EXPECT_FLOAT_EQ (buffer.getSample (1, 10), -c.left);
}

const LayerCase layerCases[] {
    { "bothLayers", 1.0f, 1.0f, 0.25f, 0.5f, 0.75f },
    { "layerOneOnly", 1.0f, 0.0f, 0.25f, 0.0f, 0.25f },
    { "layerTwoOnly", 0.0f, 1.0f, 0.0f, 0.5f, 0.5f },
};

INSTANTIATE_TEST_SUITE_P (Bus, BlockRoadLayers, testing::ValuesIn (layerCases),
                          [] (const testing::TestParamInfo<LayerCase>& p) { return std::string (p.param.label); });

TEST_F (BlockRoad, InMonoModeEachVoicePlaysItsOneLayer)
{
    rig.set ("Synth-Engines2-Monopoly", 1.0f); // the mono voice plays layer 2
    block (64, hostNote (true, 60, 0));
    block (64, hostNote (true, 64, 0));
    // Both notes keep a polyphonic voice, while the one mono voice has moved on from 60 to 64.
    ASSERT_EQ (voices(), "0:60 1:64 m:64");

    auto port = [&] (const char* id) { return rig.engine().getGraph().findOutput (id)->buffer.getSample (0, 10); };

    // Two polyphonic voices on layer 1; layer 2 only from the mono voice.
    EXPECT_FLOAT_EQ (port ("InsertFx-InsertFx0-InNode1-out0"), 0.5f);
    // Layer 2 gives 0.5 per voice, so this is the mono voice alone; had the two polyphonic voices
    // played it too, the sum would be higher.
    EXPECT_FLOAT_EQ (port ("InsertFx-InsertFx1-InNode1-out0"), 0.5f);
}

TEST_F (BlockRoad, TheScopesShowTheNewestVoicesLayers)
{
    auto& scope1 = rig.engine().getVisualizerPrograms().getOscilloscope (0);
    auto& scope2 = rig.engine().getVisualizerPrograms().getOscilloscope (1);

    // Empties a scope's queue, so that the next read returns only audio pushed afterwards.
    auto drain = [] (brc::AudioVisualizerRenderProgram& scope)
    {
        std::array<float, 8192> l {}, r {};
        while (scope.readAudio (l.data(), r.data(), (int) l.size()) > 0) {}
    };

    // Expects exactly one sub-block of 64 samples; any shorter read gives -99, which matches no
    // expected value.
    auto last = [] (brc::AudioVisualizerRenderProgram& scope)
    {
        std::array<float, 64> l {}, r {};
        const int n = scope.readAudio (l.data(), r.data(), 64);
        return std::make_pair (n == 64 ? l[10] : -99.0f, n == 64 ? r[10] : -99.0f);
    };

    // Silence while nothing sounds, one sub-block per push.
    drain (scope1);
    drain (scope2);
    const int pushes = scope1.getNumPushes();
    block (64);
    EXPECT_EQ (scope1.getNumPushes(), pushes + 1);
    EXPECT_EQ (last (scope1), std::make_pair (0.0f, 0.0f));

    // A note: layer 1's amplifier input and oscillator, then layer 2's.
    block (64, hostNote (true, 60, 0));
    drain (scope1);
    drain (scope2);
    block (64);
    EXPECT_EQ (last (scope1), std::make_pair (0.25f, 0.25f));
    EXPECT_EQ (last (scope2), std::make_pair (0.5f, 0.5f));

    // In mono mode on layer 2 the second scope shows the mono voice: the polyphonic voice's
    // layer 2 is switched off.
    rig.set ("Synth-Engines2-Monopoly", 1.0f);
    // The block with the note-on is drained away, and only the following one, with the voices
    // already running, is measured.
    block (64, hostNote (true, 62, 0));
    drain (scope1);
    drain (scope2);
    block (64);
    EXPECT_EQ (last (scope1), std::make_pair (0.25f, 0.25f));
    EXPECT_EQ (last (scope2), std::make_pair (0.5f, 0.5f));
    EXPECT_EQ (rig.engine().getGraph().findOutput ("Synth-Voice0-AnalogOscillator2-out0")->buffer.getSample (0, 10), 0.0f);
}

// The scopes follow the newest voice that still sounds: once the newer of two voices has
// ended, the older one, still playing, is shown again.
TEST_F (BlockRoad, TheScopesFollowTheNewestVoiceThatStillSounds)
{
    block (64, hostNote (true, 60, 0));
    block (64, hostNote (true, 64, 0));
    block (64);
    ASSERT_EQ (voices(), "0:60 1:64");
    EXPECT_EQ (rig.engine().getCurrentVoiceNote(), 64);

    block (64, hostNote (false, 64, 0));
    auto* newer = rig.engine().getPolyVoice (1);

    // The release takes many blocks. The limit keeps the test from running for ever if the voice
    // does not end, and the assertion after the loop reports that case.
    for (int i = 0; i < 5000 && newer->isSounding(); ++i)
        block (64);

    ASSERT_FALSE (newer->isSounding());
    // One more block, because the newest voice is chosen anew while a block is rendered.
    block (64);
    EXPECT_EQ (rig.engine().getCurrentVoiceNote(), 60);
}

TEST_F (BlockRoad, TheInsertChainsRunOnlyWhenAVoiceSoundedAndTheMasterChainAlways)
{
    orvelle::enginetest::masterDrone() = 0.5f;
    auto* inNode = rig.module<CountingInNode> ("InsertFx-InsertFx0-InNode1");

    // 128 samples are two sub-blocks, and the node counts each one either as processed or as
    // inactive, hence the steps of 2.
    const int processedBefore = inNode->processed.load(), inactiveBefore = inNode->inactive.load();
    auto out = block (128);
    EXPECT_EQ (inNode->processed.load(), processedBefore);
    EXPECT_EQ (inNode->inactive.load(), inactiveBefore + 2);
    EXPECT_FLOAT_EQ (out.getSample (0, 100), 0.5f); // the master chain still runs

    block (128, hostNote (true, 60, 0));
    EXPECT_EQ (inNode->processed.load(), processedBefore + 2);
}

TEST_F (BlockRoad, ABusyRenderLockGivesSilenceAndFeedsNothing)
{
    orvelle::enginetest::masterDrone() = 0.5f;
    auto& scope = rig.engine().getVisualizerPrograms().getOscilloscope (0);
    std::atomic<bool> holding { false }, release { false };

    // Holds the voice lock as the message thread might, until the block below has returned. The
    // audio side may only try this lock, or the test would never get to release it.
    std::thread messageThread ([&]
                               {
                                   const juce::ScopedLock lock (rig.engine().getVoiceLock());
                                   holding = true;
                                   while (! release)
                                       std::this_thread::yield(); });

    while (! holding)
        std::this_thread::yield();

    const int pushes = scope.getNumPushes();
    // The master drone is on, so zero output shows that the whole render was skipped, master chain
    // included.
    auto out = block (128);
    EXPECT_EQ (out.getMagnitude (0, 0, 128), 0.0f);
    EXPECT_EQ (scope.getNumPushes(), pushes);

    release = true;
    messageThread.join();

    out = block (128);
    EXPECT_FLOAT_EQ (out.getSample (0, 5), 0.5f);
    // The scope resumes at its normal rate: 128 samples give two pushes, with none made up for the
    // skipped block.
    EXPECT_EQ (scope.getNumPushes(), pushes + 2);
}

TEST (BlockRoadMono, AMonoOutputReceivesTheRightChannel)
{
    EngineRig rig;
    rig.openSignalPath();

    juce::AudioProcessor::BusesLayout layout;
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (rig.processor.setBusesLayout (layout));
    // Prepared again after the layout change, so that the processor runs with one output channel.
    rig.processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (1, 64);
    auto midi = hostNote (true, 60, 0);
    rig.processor.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (buffer.getSample (0, 10), -0.75f); // "out1": both layers' right channels

    // The fades touch the one channel only.
    rig.presets().queuePresetLoad (rig.presets().getPresetState().createCopy());
    // The first call consumed the note-on, so no new note starts here; the held one keeps giving
    // -0.75 under the fade.
    rig.processor.processBlock (buffer, midi);
    // Sample 32 of 64 is the middle of the fade, where the gain is 0.5.
    EXPECT_NEAR (buffer.getSample (0, 32), -0.75f * 0.5f, 1.0e-5f);
}
} // namespace
