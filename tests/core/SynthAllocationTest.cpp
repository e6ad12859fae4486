// Which voice plays each note: free voices, the two stealing rules, the kinds that steal and
// those that do not, mono follow and the release rules, as one table of played sequences.

#include "EngineTestRig.h"

#include "chords/ChordManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using orvelle::enginetest::EngineRig;

// One played event. The same pair serves for presses and releases: the test body asks isNoteOnKind
// about the kind and calls noteOn or noteOff accordingly.
struct Played
{
    // The kind decides what a note may do. In the rows below, 14 and 15 press and release a host
    // note, 20 and 21 a transformer note, 22 is a palette key, 24 and 25 belong to the modulation
    // voice, 26 and 28 to chord previews, and 31 and 32 to the mono voice alone.
    int kind;
    int note;
};

// The rows fill this aggregate by position, so reordering or inserting a field silently shifts the
// meaning of the neighbouring ints.
struct AllocationCase
{
    // Also becomes the last part of the GoogleTest name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char* label;
    int numVoices;
    // Mode 1 steals the voice started first, released or not: with four voices playing 60, 62, 64,
    // 65, note 67 takes voice 0. Mode 2 takes a released voice first, then spares the lowest and
    // highest notes: with 60, 72, 64, 67 held, note 62 takes voice 2, the older of the two middle
    // ones.
    int voiceMode;
    int monoLayer;  // -1: mono mode off; 0 or 1: that layer's Monopoly switch on
    int chordNote;  // the held palette chord's note, -1 for none
    std::vector<Played> played;
    const char* expected; // "voice:note" of every voice with a note, "m:" the mono voice, "mod:" the modulation voice
    // Starts of the mono voice over the whole sequence; -1 skips the check. It tells a retrigger
    // from a note that just kept sounding: pressing 60, then 64, then releasing 64 gives 3,
    // because the return to 60 is a start of its own. It stays last so that rows can omit it.
    int expectedMonoStarts = -1;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label in failure
// messages instead of the raw bytes of the struct.
void PrintTo (const AllocationCase& c, std::ostream* os) { *os << c.label; }

juce::String describe (EngineRig& rig)
{
    auto text = rig.describeVoices();

    // The modulation voice is appended here, after the text from describeVoices. When no other
    // voice has a note that text is empty, and the trim removes the leading space, leaving
    // "mod:70" rather than " mod:70".
    if (auto* mod = rig.engine().getModVoice(); mod->getNote().isValid())
        text = (text + " mod:" + juce::String (mod->getCurrentNoteNumber())).trim();

    return text;
}

// The polyphonic voices are numbered 0 to 31 and the mono voice is 32, so counting the log entries
// with that index leaves out chord notes started by the same key.
int monoStarts()
{
    const auto& log = orvelle::enginetest::probeLog();
    int n = 0;

    for (int i = 0; i < log.numStarts; ++i)
        if (log.starts[(size_t) i].voice == 32)
            ++n;

    return n;
}

// The fixture holds no state: the test body builds its own rig, so each row begins with a new
// engine.
class SynthAllocation : public testing::TestWithParam<AllocationCase>
{
};

TEST_P (SynthAllocation, PlaysTheSequence)
{
    const auto& c = GetParam();
    EngineRig rig;
    rig.openSignalPath();
    rig.setVoiceSettings (c.numVoices, c.voiceMode);

    // Layers count from 0 in the table but from 1 in parameter names: monoLayer 1 switches on
    // "Synth-Engines2-Monopoly".
    if (c.monoLayer >= 0)
        rig.set ("Synth-Engines" + juce::String (c.monoLayer + 1) + "-Monopoly", 1.0f);

    rig.engine().getChordManager().setCurrentChordNote (c.chordNote);
    // The log is reached without going through the rig, so it is cleared after the setup and just
    // before the first event. Otherwise starts logged earlier would add to the mono count of this
    // row.
    orvelle::enginetest::probeLog().clear();

    // Each event is followed by one rendered sub-block, so that the envelopes see the gates.
    for (const auto& p : c.played)
    {
        if (brc::MidiEvent::isNoteOnKind (p.kind))
            rig.engine().noteOn (1, p.note, 0.8f, 0, static_cast<std::uint8_t> (p.kind));
        else
            rig.engine().noteOff (1, p.note, 0.0f, 0, true, static_cast<std::uint8_t> (p.kind));

        rig.renderSubBlock();
    }

    EXPECT_EQ (describe (rig), c.expected);

    if (c.expectedMonoStarts >= 0)
    {
        EXPECT_EQ (monoStarts(), c.expectedMonoStarts);
    }
}

// Only voices that still have a note appear in the expected text, so a released voice is simply
// absent. In aKeyPressedAgainGetsAFreshVoice the second 60 goes to voice 1 and the first one is
// let go, hence "1:60" alone. With a chord held, the mono voice plays the chord note and not the
// key: key 60 with chord 48 gives "0:60 m:48".
const AllocationCase allocationCases[] {
    { "count4Mode1StealsTheOldest", 4, 1, -1, -1, { { 14, 60 }, { 14, 62 }, { 14, 64 }, { 14, 65 }, { 14, 67 } }, "0:67 1:62 2:64 3:65" },
    { "count4Mode2SparesLowestAndHighest", 4, 2, -1, -1, { { 14, 60 }, { 14, 72 }, { 14, 64 }, { 14, 67 }, { 14, 62 } }, "0:60 1:72 2:62 3:67" },
    { "count4Mode2TakesAReleasedVoiceFirst", 4, 2, -1, -1,
      { { 14, 60 }, { 14, 72 }, { 14, 64 }, { 14, 67 }, { 15, 67 }, { 14, 62 } }, "0:60 1:72 2:64 3:62" },
    { "count4Mode1IgnoresTheRelease", 4, 1, -1, -1,
      { { 14, 60 }, { 14, 72 }, { 14, 64 }, { 14, 67 }, { 15, 67 }, { 14, 62 } }, "0:62 1:72 2:64" },
    { "count2Mode2TakesTheHighestWhenAllAreProtected", 2, 2, -1, -1, { { 14, 60 }, { 14, 72 }, { 14, 65 } }, "0:60 1:65" },
    { "count1ReusesVoiceZero", 1, 1, -1, -1, { { 14, 60 }, { 14, 64 } }, "0:64" },
    { "count1Mode2ReusesVoiceZero", 1, 2, -1, -1, { { 14, 60 }, { 14, 64 }, { 14, 67 } }, "0:67" },
    { "aKeyPressedAgainGetsAFreshVoice", 4, 1, -1, -1, { { 14, 60 }, { 14, 60 } }, "1:60" },
    { "aFullSynthStealsForHostNotes", 2, 1, -1, -1, { { 14, 60 }, { 14, 64 }, { 14, 67 } }, "0:67 1:64" },
    { "paletteKeysNeverTakeAPolyVoice", 2, 1, -1, -1, { { 14, 60 }, { 14, 64 }, { 22, 67 } }, "0:60 1:64" },
    { "monoOnlyKindsNeverTakeAPolyVoice", 2, 1, -1, -1, { { 14, 60 }, { 31, 67 }, { 32, 67 } }, "0:60" },
    { "kind24GoesToTheModulationVoice", 2, 1, -1, -1, { { 14, 60 }, { 14, 64 }, { 24, 70 } }, "0:60 1:64 mod:70" },
    { "kind24IgnoresOtherNotes", 2, 1, -1, -1, { { 24, 60 } }, "" },
    { "kind25ReleasesTheModulationVoice", 2, 1, -1, -1, { { 24, 58 }, { 25, 58 } }, "" },
    { "aTransformerReleaseFreesOnlyTransformerNotes", 4, 1, -1, -1, { { 14, 60 }, { 21, 60 } }, "0:60" },
    { "aTransformerReleaseFreesItsNote", 4, 1, -1, -1, { { 20, 60 }, { 14, 62 }, { 21, 60 } }, "1:62" },
    { "kind17FallsBackToTheFirstVoiceOfTheNote", 4, 1, -1, -1, { { 14, 60 }, { 17, 60 } }, "" },
    { "kind17ReleasesItsOwnKindFirst", 4, 1, -1, -1, { { 16, 60 }, { 17, 60 } }, "" },
    { "kind27NeverFallsBack", 4, 1, -1, -1, { { 14, 60 }, { 27, 60 } }, "0:60" },
    { "kind28ReleasesChordPreviews", 4, 1, -1, -1, { { 26, 60 }, { 26, 64 }, { 28, 60 } }, "1:64" },
    { "monoFollowsEveryHostNote", 4, 1, 0, -1, { { 14, 60 } }, "0:60 m:60", 1 },
    { "monoFollowsTheHeldChord", 4, 1, 0, 48, { { 14, 60 } }, "0:60 m:48", 1 },
    { "paletteKeysMoveOnlyTheMonoVoice", 4, 1, 1, 48, { { 22, 62 } }, "m:48", 1 },
    { "paletteKeysPlayTheirOwnNoteWithoutAChord", 4, 1, 1, -1, { { 22, 62 } }, "m:62", 1 },
    { "transformerNotesNeverMoveTheMonoVoice", 4, 1, 0, -1, { { 14, 60 }, { 20, 64 } }, "0:60 1:64 m:60", 1 },
    { "theHeldMonoNoteIsNotRetriggered", 4, 1, 0, -1, { { 14, 60 }, { 14, 60 } }, "1:60 m:60", 1 },
    { "anotherNoteRetriggersTheMonoVoice", 4, 1, 0, -1, { { 14, 60 }, { 14, 64 } }, "0:60 1:64 m:64", 2 },
    { "monoReleasesWithTheHostNote", 4, 1, 0, -1, { { 14, 60 }, { 15, 60 } }, "" },
    { "aHeldChordKeepsTheMonoVoice", 4, 1, 0, 48, { { 14, 60 }, { 15, 60 } }, "m:48" },
    { "aTransformerReleaseKeepsTheMonoVoice", 4, 1, 0, -1, { { 14, 60 }, { 20, 64 }, { 21, 64 } }, "0:60 m:60" },
    { "monoOnlyKindsPlayTheMonoVoice", 4, 1, 1, -1, { { 31, 62 } }, "m:62", 1 },
    { "kind32ReleasesTheMonoVoice", 4, 1, 1, -1, { { 31, 62 }, { 32, 62 } }, "" },
    { "releasingAnotherKeyLeavesTheMonoVoice", 4, 1, 0, -1, { { 14, 60 }, { 14, 64 }, { 15, 60 } }, "1:64 m:64" },
    // Last-note priority: releasing the key the mono voice plays returns it to the newest key
    // still held, started afresh; the last release ends the line.
    { "releasingTheNewestKeyReturnsToTheHeldKey", 4, 1, 0, -1, { { 14, 60 }, { 14, 64 }, { 15, 64 } }, "0:60 m:60", 3 },
    { "theReturnSkipsKeysAlreadyReleased", 4, 1, 0, -1, { { 14, 60 }, { 14, 62 }, { 14, 64 }, { 15, 62 }, { 15, 64 } },
      "0:60 m:60", 4 },
    { "theReturnGoesToTheNewestHeldKey", 4, 1, 1, -1, { { 14, 60 }, { 14, 62 }, { 14, 64 }, { 15, 64 } }, "0:60 1:62 m:62", 4 },
    { "releasingEveryKeyEndsTheMonoLine", 4, 1, 0, -1, { { 14, 60 }, { 14, 64 }, { 15, 64 }, { 15, 60 } }, "", 3 },
    { "aTransformerNoteIsNoKeyToReturnTo", 4, 1, 0, -1, { { 20, 60 }, { 14, 64 }, { 15, 64 } }, "0:60", 1 },
    { "aHeldChordKeepsTheMonoVoiceOnItsNote", 4, 1, 0, 48, { { 14, 60 }, { 14, 64 }, { 15, 64 } }, "0:60 m:48", 1 },
};

// The generator replaces the default numeric suffix with the label, so one row can be picked with
// a test filter.
INSTANTIATE_TEST_SUITE_P (Table, SynthAllocation, testing::ValuesIn (allocationCases),
                          [] (const testing::TestParamInfo<AllocationCase>& p) { return std::string (p.param.label); });

//==============================================================================
class SynthRules : public testing::Test
{
protected:
    void SetUp() override { rig.openSignalPath(); }

    // Kind 14, a plain host note, is the default. Each call renders one sub-block, so tests that
    // need the state before rendering must call the engine directly.
    void play (int note, int kind = 14)
    {
        rig.engine().noteOn (1, note, 0.8f, 0, static_cast<std::uint8_t> (kind));
        rig.renderSubBlock();
    }

    // GoogleTest builds a new fixture for each test, so voices and start stamps never carry over
    // from one test to the next.
    EngineRig rig;
};

TEST_F (SynthRules, StealingKeepsTheVoiceThatPlaysTheNewNote)
{
    rig.setVoiceSettings (4, 2);

    // The notes land on voices 0 to 3 in this order, which makes voice 0 (60) the lowest and voice
    // 1 (72) the highest, the two that mode 2 protects.
    for (const int note : { 60, 72, 64, 67 })
        play (note);

    // A candidate already playing the note wins over every other rule, protected or not.
    juce::MPENote record;
    record.midiChannel = 1;
    record.initialNote = 72;
    record.keyState = juce::MPENote::keyDown;

    // The lookup is called directly rather than through noteOn, so the test takes the voice lock
    // itself and keeps it for both queries.
    const juce::ScopedLock lock (rig.engine().getVoiceLock());
    EXPECT_EQ (rig.engine().findVoiceSparingLowAndHigh (record), rig.engine().getPolyVoice (1));

    record.initialNote = 64;
    EXPECT_EQ (rig.engine().findVoiceSparingLowAndHigh (record), rig.engine().getPolyVoice (2));
}

TEST_F (SynthRules, AChordEditorReleaseIsAFastRelease)
{
    play (60, 26);
    play (64, 14);

    rig.engine().noteOff (1, 60, 0.0f, 0, true, 28);
    rig.engine().noteOff (1, 64, 0.0f, 0, true, 15);

    auto* fast = rig.module<orvelle::enginetest::ProbeEnvelope> ("Synth-Voice0-ADSR1");
    // The second layer has envelopes of its own within the same voice; the fast release has to
    // reach them too.
    auto* fastLayerTwo = rig.module<orvelle::enginetest::ProbeEnvelope> ("Synth-Voice0-ADSR4");
    auto* normal = rig.module<orvelle::enginetest::ProbeEnvelope> ("Synth-Voice1-ADSR1");
    // Read before any rendering: noteOff itself must mark the envelopes, not the next sub-block.
    EXPECT_TRUE (fast->isFastReleasing());
    EXPECT_TRUE (fastLayerTwo->isFastReleasing());
    EXPECT_FALSE (normal->isFastReleasing());

    // One sub-block later the short release is over, the normal one is not.
    rig.renderSubBlock();
    EXPECT_EQ (fast->getStage(), brc::VoiceEnvelope::tailStage);
    EXPECT_EQ (normal->getStage(), brc::VoiceEnvelope::releaseStage);
}

TEST_F (SynthRules, AReleasedVoiceSoundsUntilItsEnvelopeIsIdle)
{
    play (60);
    auto& voice = *rig.engine().getPolyVoice (0);
    EXPECT_TRUE (voice.isSounding());
    EXPECT_FALSE (voice.isPlayingButReleased());

    rig.engine().noteOff (1, 60, 0.0f, 0, true, 15);
    EXPECT_TRUE (voice.isSounding()); // the envelope has not seen the gate end yet

    rig.renderSubBlock();
    EXPECT_TRUE (voice.isSounding());
    EXPECT_TRUE (voice.isPlayingButReleased());

    // Release and silent tail, then idle.
    const int samples = orvelle::enginetest::probeReleaseSamples + orvelle::enginetest::probeTailSamples;

    // The bound is inclusive, so at least one sub-block more than the release and tail need is
    // rendered. With 128 samples, for example, the loop would run at 0, 64 and 128, three times
    // instead of two.
    for (int rendered = 0; rendered <= samples; rendered += 64)
        rig.renderSubBlock();

    EXPECT_FALSE (voice.isSounding());

    // Without tail-off a stop is immediate.
    play (62);
    rig.engine().stopVoice (&voice, voice.getNote(), 0.0f, 0, false);
    EXPECT_FALSE (voice.isSounding());
}

TEST_F (SynthRules, TheMostRecentSoundingVoiceFeedsTheScopes)
{
    play (60);
    play (64);
    play (67);
    const juce::ScopedLock lock (rig.engine().getVoiceLock());
    EXPECT_EQ (rig.engine().getMostRecentVoice(), rig.engine().getPolyVoice (2));
}

TEST_F (SynthRules, NotesAreDroppedWhileAPresetLoads)
{
    rig.presets().queuePresetLoad (juce::ValueTree (brc::ids::PRESET));
    ASSERT_TRUE (rig.presets().startQueuedPresetLoad());
    ASSERT_TRUE (rig.presets().isPresetLoading());

    play (60);
    EXPECT_EQ (rig.describeVoices(), "");
    EXPECT_EQ (rig.engine().getPolyVoice (0)->getStartStamp(), 0u);

    // The load finishes only as messages are pumped. Playing the same note again afterwards shows
    // that the loading state alone caused the drop and that it leaves nothing blocked.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! rig.presets().isPresetLoading(); }));
    play (60);
    EXPECT_EQ (rig.describeVoices(), "0:60");
}

// The lock is a re-entrant JUCE critical section, so a second thread has to hold it; the test
// thread would pass straight through a lock of its own.
TEST_F (SynthRules, NotesAreDroppedWhileTheMessageThreadHoldsTheVoiceLock)
{
    std::atomic<bool> locked { false }, release { false };
    std::thread holder ([&]
                        {
                            const juce::ScopedLock lock (rig.engine().getVoiceLock());
                            locked = true;
                            while (! release)
                                std::this_thread::yield(); });

    // Waiting for the flag ensures that the lock is really taken before noteOn runs.
    while (! locked)
        std::this_thread::yield();

    // The call must give up instead of waiting for the lock. The holder lets go only after the
    // next line, so a blocking noteOn would hang the test here.
    rig.engine().noteOn (1, 60, 0.8f, 0, 14);
    release = true;
    // Joined before the checks, so the lock is free again, and before the flags that the thread
    // captured by reference go out of scope.
    holder.join();

    EXPECT_EQ (rig.describeVoices(), "");
    EXPECT_EQ (rig.engine().getPolyVoice (0)->getStartStamp(), 0u);
}

TEST_F (SynthRules, AVoiceCountReadBeforeTheActiveListIsRebuiltNeverMakesTheMonoVoicePolyphonic)
{
    // Mono mode on layer 2 with four polyphonic voices: the active list is four voices and the
    // mono voice. The mono voice alone feeds layer 2's insert chain, at the probe's 0.5.
    rig.set ("Synth-Engines2-Monopoly", 1.0f);
    rig.setVoiceSettings (4, 1);
    ASSERT_EQ (rig.engine().getNumVoices(), 5);

    play (60);
    ASSERT_EQ (rig.describeVoices(), "0:60 m:60");

    // One edit raises the count and changes the mode; the mode's callback reads both values
    // before the count's callback has rebuilt the list.
    auto settings = rig.presets().getPresetState().getChildWithName (brc::ids::SETTINGS);
    settings.setProperty (brc::ids::numVoice, 8, nullptr);
    // Called by hand to fix the order: the mode's callback runs while the count already reads 8
    // and the list still has 5 entries. A loop trusting the count would run on into the mono voice
    // and render it as a polyphonic one too, doubling 0.5 to 1.0.
    rig.engine().valueChanged (rig.engine().getVoiceModeValue());
    ASSERT_EQ (rig.engine().getVoiceCount(), 8);
    ASSERT_EQ (rig.engine().getNumVoices(), 5);

    rig.renderSubBlock();
    const auto* layerTwo = rig.engine().getGraph().findOutput ("InsertFx-InsertFx1-InNode1-out0");
    EXPECT_FLOAT_EQ (layerTwo->buffer.getSample (0, 10), 0.5f); // rendered once, not twice

    // Pumping messages lets the count's own callback run, which rebuilds the list to eight voices
    // plus the mono voice.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return rig.engine().getNumVoices() == 9; }));
}

TEST_F (SynthRules, ThePitchWheelReachesEveryPolyphonicVoiceAndTheMonoVoice)
{
    struct Case
    {
        int wheel;
        float bend;
    };

    // The 14-bit wheel maps to (wheel - 8192) / 8192. The range is lopsided: 0 gives exactly -1,
    // while the top value 16383 gives 8191 / 8192, just short of 1.
    for (const auto& c : { Case { 0, -1.0f }, Case { 8192, 0.0f }, Case { 16383, 0.99987793f } })
    {
        rig.engine().handlePitchWheel (1, c.wheel);

        for (int v = 0; v < 32; ++v)
            EXPECT_FLOAT_EQ (rig.module<orvelle::enginetest::ProbeKeyFollow> ("Synth-Voice" + juce::String (v) + "-KeyFollow1")->getPitchWheel(), c.bend)
                << c.wheel;

        // A mono line bends with the chords.
        EXPECT_FLOAT_EQ (rig.module<orvelle::enginetest::ProbeKeyFollow> ("Synth-Voice32-KeyFollow1")->getPitchWheel(), c.bend)
            << c.wheel;
    }
}

TEST_F (SynthRules, ResetAllVoicesRestartsTheStamps)
{
    play (60);
    play (62);
    // Shows that the stamps had moved on from 0 before the reset; without it the last check would
    // prove nothing.
    EXPECT_GT (rig.engine().getPolyVoice (1)->getStartStamp(), 0u);

    rig.engine().resetAllVoices();
    EXPECT_EQ (rig.describeVoices(), "");

    play (64);
    // Stamps count from 0, so the first note after a reset gets stamp 0 again.
    EXPECT_EQ (rig.engine().getPolyVoice (0)->getStartStamp(), 0u);
}
} // namespace
