// The key follow: gate codes and note events at the exact sample, the pitch signal with tuning,
// legato glide (free and synced) and pitch bend, the velocity gain and the voice's note
// operations.

#include "dsp/sources/KeyFollow.h"
#include "ModulatorTestSupport.h"

#include <cmath>

namespace
{
using namespace orvelle::dsptest;

class KeyFollowFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        keyFollow = makeModule<brc::KeyFollow> ("Synth-Voice0-KeyFollow1", params.context());
        renderer.modules = { keyFollow.get() };
        renderer.prepare (44100.0, 64);
    }

    void set (const char* key, float value) { params.set (juce::String ("Synth-KeyFollow1-") + key, value); }

    /** One block; its outputs are appended to the recordings. */
    void block (int numSamples = 64)
    {
        renderer.renderBlock (numSamples);
        record (*keyFollow->getOutput ("trigger"), numSamples, trigger);
        record (*keyFollow->getOutput ("follow"), numSamples, follow);
        record (*keyFollow->getOutput ("velocity"), numSamples, velocity);
        record (*keyFollow->getOutput ("midinote"), numSamples, midiNote);
    }

    void blocks (int count)
    {
        for (int b = 0; b < count; ++b)
            block();
    }

    void clearRecordings()
    {
        trigger.clear();
        follow.clear();
        velocity.clear();
        midiNote.clear();
    }

    ParamSet params;
    BlockRenderer renderer;
    std::unique_ptr<brc::KeyFollow> keyFollow;
    std::vector<float> trigger, follow, velocity, midiNote;
};

//==============================================================================
class KeyFollowPositions : public KeyFollowFixture, public testing::WithParamInterface<int>
{
};

TEST_P (KeyFollowPositions, GateCodesAndEventsLandOnTheExactSample)
{
    const int position = GetParam();

    keyFollow->startNote (67, 100.0f / 127.0f, position);
    block();

    for (int i = 0; i < 64; ++i)
    {
        const float expected = i < position ? 0.0f : i == position ? 3.0f : 2.0f;
        ASSERT_EQ (trigger[(size_t) i], expected) << "sample " << i;
    }

    ASSERT_EQ (renderer.events.getNumEvents(), 1);
    const auto& on = renderer.events[0];
    EXPECT_EQ (on.kind, 1);
    EXPECT_EQ (on.channel, 1);
    EXPECT_EQ (on.getNoteNumber(), 67);
    EXPECT_EQ (on.getVelocity(), 100);
    EXPECT_EQ (on.getSamplePosition(), position);
    EXPECT_TRUE (keyFollow->isGateOn());
    EXPECT_EQ (midiNote[63], 67.0f);

    blocks (2);
    keyFollow->releaseNote (67, position);
    clearRecordings();
    block();

    for (int i = 0; i < 64; ++i)
    {
        const float expected = i < position ? 2.0f : i == position ? 1.0f : 0.0f;
        ASSERT_EQ (trigger[(size_t) i], expected) << "sample " << i;
    }

    ASSERT_EQ (renderer.events.getNumEvents(), 1);
    EXPECT_EQ (renderer.events[0].kind, 2);
    EXPECT_EQ (renderer.events[0].getNoteNumber(), 67);
    EXPECT_EQ (renderer.events[0].getSamplePosition(), position);
    EXPECT_EQ (midiNote[(size_t) position], -1.0f) << "the note is gone from the end sample on";
    EXPECT_FALSE (keyFollow->isGateOn());
    EXPECT_EQ (keyFollow->getCurrentNote(), -1);
}

INSTANTIATE_TEST_SUITE_P (KeyFollow, KeyFollowPositions, testing::Values (0, 10, 37, 63));

TEST_F (KeyFollowFixture, EventsJoinWhatTheVoiceBufferAlreadyHolds)
{
    keyFollow->startNote (60, 1.0f, 10);
    renderer.events.clear();
    auto early = brc::MidiEvent (3, 1, 64, 1); // a controller already in the voice's buffer
    early.setSamplePosition (5);
    renderer.events.addEvent (early);
    auto late = brc::MidiEvent (3, 1, 0, 1);
    late.setSamplePosition (30);
    renderer.events.addEvent (late);

    keyFollow->processBlock (renderer.events, renderer.levelBuffer, 64);

    ASSERT_EQ (renderer.events.getNumEvents(), 3);
    EXPECT_EQ (renderer.events[1].kind, 1);
    EXPECT_EQ (renderer.events[1].getSamplePosition(), 10);
}

//==============================================================================
// Several note operations of the voice before one sub-block is rendered: the allocator may
// start, take over and release a voice within the same sub-block, and the mono voice hears the
// release of keys it does not play.
struct NoteOp
{
    enum Kind
    {
        start,
        legato,
        release
    };

    Kind kind;
    int note;
    int position;
};

struct ExpectedEvent
{
    int kind; // 1 note-on, 2 note-off
    int note;
    int position;
};

struct SubBlockCase
{
    const char* label;
    bool startsWithNote60Sounding;
    std::vector<NoteOp> ops;
    std::vector<std::pair<int, float>> codes;     // sample, gate code in the sub-block
    std::vector<ExpectedEvent> events;
    std::vector<std::pair<int, float>> nextCodes; // sample, gate code in the sub-block after
    int currentNoteAfter;
};

void PrintTo (const SubBlockCase& c, std::ostream* os) { *os << c.label; }

class KeyFollowSubBlocks : public KeyFollowFixture, public testing::WithParamInterface<SubBlockCase>
{
};

TEST_P (KeyFollowSubBlocks, OperationsBeforeOneSubBlockRenderInOrder)
{
    const auto& c = GetParam();

    if (c.startsWithNote60Sounding)
    {
        keyFollow->startNote (60, 1.0f, 0);
        blocks (2);
    }

    for (const auto& op : c.ops)
    {
        switch (op.kind)
        {
            case NoteOp::start:   keyFollow->startNote (op.note, 1.0f, op.position); break;
            case NoteOp::legato:  keyFollow->startLegatoNote (op.note, op.position); break;
            case NoteOp::release: keyFollow->releaseNote (op.note, op.position); break;
        }
    }

    clearRecordings();
    block();

    for (const auto& [sample, code] : c.codes)
        EXPECT_EQ (trigger[(size_t) sample], code) << "sample " << sample;

    ASSERT_EQ (renderer.events.getNumEvents(), (int) c.events.size());

    for (size_t i = 0; i < c.events.size(); ++i)
    {
        EXPECT_EQ (renderer.events[(int) i].kind, c.events[i].kind) << "event " << i;
        EXPECT_EQ (renderer.events[(int) i].getNoteNumber(), c.events[i].note) << "event " << i;
        EXPECT_EQ (renderer.events[(int) i].getSamplePosition(), c.events[i].position) << "event " << i;
    }

    if (! c.nextCodes.empty())
    {
        clearRecordings();
        block();

        for (const auto& [sample, code] : c.nextCodes)
            EXPECT_EQ (trigger[(size_t) sample], code) << "next sub-block, sample " << sample;
    }

    EXPECT_EQ (keyFollow->getCurrentNote(), c.currentNoteAfter);
}

const SubBlockCase subBlockCases[] {
    // A note shorter than a sub-block keeps its start, its end and both events.
    { "ShortNoteInsideOneSubBlock", false,
      { { NoteOp::start, 64, 10 }, { NoteOp::release, 64, 20 } },
      { { 9, 0.0f }, { 10, 3.0f }, { 11, 2.0f }, { 19, 2.0f }, { 20, 1.0f }, { 21, 0.0f } },
      { { 1, 64, 10 }, { 2, 64, 20 } }, {}, -1 },
    // A voice released and taken over in one sub-block plays the new note through: the stale
    // end neither cuts it nor turns its note-on into one for note 0.
    { "RestartInTheSubBlockOfItsRelease", true,
      { { NoteOp::release, 60, 5 }, { NoteOp::start, 67, 10 } },
      { { 5, 2.0f }, { 9, 2.0f }, { 10, 3.0f }, { 11, 2.0f }, { 63, 2.0f } },
      { { 1, 67, 10 } }, { { 5, 2.0f }, { 63, 2.0f } }, 67 },
    // The mono voice hears releases of keys it does not play: they change nothing.
    { "ReleaseOfANoteNotHeld", true,
      { { NoteOp::release, 62, 20 } },
      { { 20, 2.0f }, { 63, 2.0f } },
      {}, {}, 60 },
    { "ReleaseOfANoteNotHeldWhileTheStartIsPending", false,
      { { NoteOp::start, 60, 10 }, { NoteOp::release, 62, 20 } },
      { { 10, 3.0f }, { 20, 2.0f }, { 63, 2.0f } },
      { { 1, 60, 10 } }, {}, 60 },
    // Gliding back to a remaining note keeps a start that was not rendered yet.
    { "LegatoReleaseKeepsThePendingStart", false,
      { { NoteOp::start, 60, 10 }, { NoteOp::legato, 67, 12 }, { NoteOp::release, 67, 30 } },
      { { 11, 0.0f }, { 12, 3.0f }, { 30, 2.0f }, { 63, 2.0f } },
      { { 1, 60, 12 } }, {}, 60 },
    // One sample cannot carry both codes: the end follows at that sample of the next sub-block.
    { "StartAndEndOnTheSameSample", false,
      { { NoteOp::start, 60, 10 }, { NoteOp::release, 60, 10 } },
      { { 10, 3.0f }, { 63, 2.0f } },
      { { 1, 60, 10 } }, { { 9, 2.0f }, { 10, 1.0f }, { 11, 0.0f } }, -1 },
};

INSTANTIATE_TEST_SUITE_P (KeyFollow, KeyFollowSubBlocks, testing::ValuesIn (subBlockCases),
                          [] (const testing::TestParamInfo<SubBlockCase>& p) { return std::string (p.param.label); });

//==============================================================================
TEST_F (KeyFollowFixture, FollowCountsFortyEightSemitonesPerUnitWithTuning)
{
    struct Case
    {
        int note;
        float globalTune;
        float fineTuneCents;
        float expected;
    };

    const Case cases[] = { { 60, 0, 0, 0.0f }, { 72, 0, 0, 0.25f }, { 72, 12, 0, 0.5f }, { 36, 0, 0, -0.5f },
                           { 0, 0, 0, -1.25f }, { 127, -24, 0, 67.0f / 48.0f - 0.5f }, { 60, 0, 50, 0.5f / 48.0f },
                           { 69, 1, -100, 9.0f / 48.0f } };

    for (const auto& c : cases)
    {
        set ("Global_tune", c.globalTune);
        set ("Global_fine_tune", c.fineTuneCents);
        keyFollow->startNote (c.note, 1.0f, 0);
        clearRecordings();
        block();

        EXPECT_NEAR (follow[0], c.expected, 1.0e-6f) << "note " << c.note;
        EXPECT_NEAR (follow[63], c.expected, 1.0e-6f) << "note " << c.note;
    }
}

TEST_F (KeyFollowFixture, SteadyBlocksFollowEveryChangeAndRefillWhatWasCleared)
{
    // Held, every output holds one value a block. A tuning change between such blocks shows in
    // the next one, a value of 0 clears the port, and a port cleared from outside is filled
    // again by the next steady block.
    keyFollow->startNote (72, 1.0f, 0);
    blocks (3);

    struct Step
    {
        float globalTune;
        bool clearedBefore;
        float expected;
    };

    const Step steps[] = { { 0, false, 0.25f }, { 12, false, 0.5f }, { 12, false, 0.5f }, { -12, false, 0.0f },
                           { 0, false, 0.25f }, { 0, true, 0.25f }, { 24, true, 0.75f }, { 24, false, 0.75f } };

    for (const auto& step : steps)
    {
        set ("Global_tune", step.globalTune);

        if (step.clearedBefore)
            for (const char* port : { "trigger", "follow", "velocity", "midinote" })
                keyFollow->getOutput (port)->buffer.clear();

        clearRecordings();
        block();

        for (const int i : { 0, 31, 63 })
        {
            EXPECT_EQ (follow[(size_t) i], step.expected) << step.globalTune << " sample " << i;
            EXPECT_EQ (trigger[(size_t) i], 2.0f);
            EXPECT_EQ (midiNote[(size_t) i], 72.0f);
        }

        EXPECT_EQ (keyFollow->getOutput ("follow")->buffer.hasBeenCleared(), step.expected == 0.0f);
    }
}

TEST_F (KeyFollowFixture, VelocityGainIsTwentyDecibelsOverTheVelocityRange)
{
    const std::pair<float, float> cases[] = { { 1.0f, 1.0f }, { 0.5f, 0.31622777f }, { 0.25f, 0.17782794f },
                                              { 0.0f, 0.1f } };

    for (const auto& [noteVelocity, gain] : cases)
    {
        keyFollow->startNote (60, noteVelocity, 4);
        clearRecordings();
        block();
        EXPECT_NEAR (velocity[63], gain, 1.0e-6f) << noteVelocity;
    }
}

//==============================================================================
TEST_F (KeyFollowFixture, LegatoGlidesLinearlyInGlideSeconds)
{
    set ("Glide_ms", 0.1f); // the parameter holds seconds
    keyFollow->startNote (60, 1.0f, 0);
    blocks (2);

    keyFollow->startLegatoNote (72, 0);
    clearRecordings();
    blocks (80);

    // 0.1 s = 4410 samples from pitch 0 to 0.25; progress grows before it is used.
    EXPECT_NEAR (follow[0], 0.25f / 4410.0f, 1.0e-6f);
    EXPECT_NEAR (follow[2204], 0.125f, 1.0e-4f);
    EXPECT_NEAR (follow[4409], 0.25f, 5.0e-5f); // progress adds up 4410 single-precision steps
    EXPECT_EQ (follow[5000], 0.25f);
    EXPECT_EQ (trigger[0], 3.0f) << "a legato note restarts the gate";
    EXPECT_EQ (keyFollow->getCurrentNote(), 72);
}

TEST_F (KeyFollowFixture, SyncedGlideLastsItsDivisionOfABar)
{
    set ("Glide_bpm_sync", 1.0f);
    set ("Glide_bpm", 5.0f); // "1/4": a quarter bar, 0.5 s at 120 bpm
    keyFollow->setTempo (120.0f);
    keyFollow->startNote (48, 1.0f, 0);
    blocks (1);

    keyFollow->startLegatoNote (60, 0);
    clearRecordings();
    blocks (400);

    EXPECT_NEAR (follow[11024], -0.125f, 1.0e-4f);
    EXPECT_LT (follow[21000], -0.01f);
    EXPECT_NEAR (follow[22049], 0.0f, 1.0e-5f);
    EXPECT_EQ (follow[23000], 0.0f);

    // "Instant" completes in one sample.
    set ("Glide_bpm", 0.0f);
    keyFollow->startLegatoNote (72, 0);
    clearRecordings();
    block();
    EXPECT_EQ (follow[0], 0.25f);
}

TEST_F (KeyFollowFixture, ReleasingOneOfHeldNotesGlidesBackWithoutAGate)
{
    set ("Glide_ms", 0.01f);
    keyFollow->startNote (60, 1.0f, 0);
    keyFollow->startLegatoNote (67, 0); // still pending: glide from the lowest to the highest held
    blocks (20);
    EXPECT_NEAR (follow.back(), 7.0f / 48.0f, 1.0e-6f);

    keyFollow->startLegatoNote (64, 0);
    blocks (20);
    keyFollow->releaseNote (64, 12);
    clearRecordings();
    blocks (20);

    for (float code : trigger)
        ASSERT_EQ (code, 2.0f);
    EXPECT_EQ (keyFollow->getCurrentNote(), 67);
    EXPECT_NEAR (follow.back(), 7.0f / 48.0f, 1.0e-6f);
    EXPECT_EQ (renderer.events.getNumEvents(), 0);
}

TEST_F (KeyFollowFixture, FullBendRisesByTheBendRangeInTenMilliseconds)
{
    set ("Bend", 2.0f);
    keyFollow->startNote (60, 1.0f, 0);
    blocks (1);

    keyFollow->setPitchWheel (1.0f);
    clearRecordings();
    blocks (20);

    // floor (0.01 * 44100) = 440 steps (the constant is 0.01 in single precision, a hair below).
    EXPECT_NEAR (follow[219], 2.0f / 48.0f * 220.0f / 440.0f, 1.0e-6f);
    EXPECT_LT (follow[438], 2.0f / 48.0f);
    EXPECT_FLOAT_EQ (follow[439], 2.0f / 48.0f);
    EXPECT_FLOAT_EQ (follow[1000], 2.0f / 48.0f);

    EXPECT_EQ (brc::KeyFollow::pitchWheelFromMidi (8192), 0.0f);
    EXPECT_EQ (brc::KeyFollow::pitchWheelFromMidi (0), -1.0f);
    EXPECT_NEAR (brc::KeyFollow::pitchWheelFromMidi (16383), 1.0f, 1.3e-4f);
}

/** After steady blocks with the bend at rest, a moved wheel or a new bend range (the wheel held
    off centre) starts the ramp in the very next block: its first sample is one step of 440 from
    where the bend rested, and the ramp ends on the new target. */
TEST_F (KeyFollowFixture, ABendMovedAfterSteadyBlocksRampsFromItsFirstSample)
{
    struct Case
    {
        const char* name;
        float wheelBefore, rangeBefore, wheelAfter, rangeAfter;
    };

    for (const auto& c : { Case { "wheel moved", 0.0f, 2.0f, 1.0f, 2.0f }, Case { "range moved", 0.5f, 2.0f, 0.5f, 12.0f },
                           Case { "wheel back to centre", -1.0f, 7.0f, 0.0f, 7.0f } })
    {
        SCOPED_TRACE (c.name);
        keyFollow->voiceReset();
        set ("Bend", c.rangeBefore);
        keyFollow->setPitchWheel (c.wheelBefore);
        keyFollow->startNote (60, 1.0f, 0);
        blocks (20); // the bend settles on its target

        const float rested = c.wheelBefore * (1.0f / 48.0f) * c.rangeBefore;
        const float target = c.wheelAfter * (1.0f / 48.0f) * c.rangeAfter;
        clearRecordings();
        block();
        ASSERT_EQ (follow[63], rested) << "steady before the move";

        set ("Bend", c.rangeAfter);
        keyFollow->setPitchWheel (c.wheelAfter);
        clearRecordings();
        blocks (10);

        // floor (0.01 * 44100) = 440 steps; note 60 follows at 0.
        EXPECT_EQ (follow[0], rested + (target - rested) / 440.0f);
        EXPECT_NE (follow[63], rested);
        EXPECT_EQ (follow[639], target);
    }
}

TEST_F (KeyFollowFixture, UnusedParametersChangeNothing)
{
    keyFollow->startNote (64, 0.7f, 3);
    blocks (4);
    const auto reference = follow;

    set ("A2TuneInHz", 430.0f);
    set ("Retrig_on", 1.0f);
    keyFollow->voiceReset();
    clearRecordings();
    keyFollow->startNote (64, 0.7f, 3);
    blocks (4);
    EXPECT_EQ (follow, reference);
}

TEST_F (KeyFollowFixture, VoiceResetForgetsTheNote)
{
    keyFollow->startNote (60, 1.0f, 0);
    keyFollow->startLegatoNote (62, 0);
    block();
    keyFollow->releaseNote (62, 5); // leaves 60 held
    keyFollow->voiceReset();

    EXPECT_TRUE (keyFollow->getHeldNotes().isEmpty());
    EXPECT_EQ (keyFollow->getCurrentNote(), -1);
    EXPECT_FALSE (keyFollow->isGateOn());

    clearRecordings();
    block();
    for (float code : trigger)
        ASSERT_EQ (code, 0.0f);
    EXPECT_EQ (renderer.events.getNumEvents(), 0);
}
} // namespace
