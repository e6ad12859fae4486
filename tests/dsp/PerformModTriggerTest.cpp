// The modulation level's gate source (one gate per phrase) and the performance modulator's
// velocity-timed rise.

#include "dsp/sources/PerformMod.h"
#include "dsp/sources/Trigger.h"
#include "ModulatorTestSupport.h"

#include <cmath>

namespace
{
using namespace orvelle::dsptest;

class TriggerFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        trigger = makeModule<brc::Trigger> ("Modulation-Modulation0-Trigger1", params.context());
        renderer.modules = { trigger.get() };
        renderer.prepare (44100.0, 64);
    }

    void block()
    {
        renderer.renderBlock (64);
        record (*trigger->getOutput ("trigger"), 64, codes);
        record (*trigger->getOutput ("velocity"), 64, velocities);
    }

    /** The (sample, code) pairs where the code is 3 or 1. */
    std::vector<std::pair<int, int>> edges() const
    {
        std::vector<std::pair<int, int>> found;
        for (size_t i = 0; i < codes.size(); ++i)
            if (codes[i] == 3.0f || codes[i] == 1.0f)
                found.emplace_back ((int) i, (int) codes[i]);
        return found;
    }

    ParamSet params;
    BlockRenderer renderer;
    std::unique_ptr<brc::Trigger> trigger;
    std::vector<float> codes, velocities;
};

TEST_F (TriggerFixture, OverlappingNotesMakeOneGate)
{
    trigger->noteOn (60, 0.8f, 5);
    block();                          // 0..63
    trigger->noteOn (64, 0.3f, 20);   // while 60 is held: no new start
    block();                          // 64..127
    trigger->noteOff (60, 3);         // 64 still held: no end
    block();                          // 128..191
    trigger->noteOff (64, 40);
    block();                          // 192..255

    const std::vector<std::pair<int, int>> expected { { 5, 3 }, { 192 + 40, 1 } };
    EXPECT_EQ (edges(), expected);

    for (int i = 6; i < 232; ++i)
    {
        ASSERT_EQ (codes[(size_t) i], 2.0f) << i;
        ASSERT_EQ (velocities[(size_t) i], 0.8f) << "the phrase keeps its first velocity at " << i;
    }

    EXPECT_EQ (velocities[5], 0.8f);
    EXPECT_EQ (velocities[232], 0.0f);
    EXPECT_EQ (codes[255], 0.0f);
    EXPECT_EQ (velocities[255], 0.0f);
}

TEST_F (TriggerFixture, PositionsBeyondTheSubBlockAreLimitedTo63)
{
    trigger->noteOn (60, 1.0f, 200);
    block();
    trigger->noteOff (60, 64);
    block();

    const std::vector<std::pair<int, int>> expected { { 63, 3 }, { 64 + 63, 1 } };
    EXPECT_EQ (edges(), expected);
}

TEST_F (TriggerFixture, ReleasingANoteThatIsNotHeldChangesNothing)
{
    trigger->noteOff (61, 0);
    block();
    trigger->noteOn (60, 1.0f, 0);
    trigger->noteOff (61, 10);
    block();

    const std::vector<std::pair<int, int>> expected { { 64, 3 } };
    EXPECT_EQ (edges(), expected);
    EXPECT_TRUE (trigger->isGateOn());
}

TEST_F (TriggerFixture, APhraseEndingWhereTheNextStartsClosesThenReopens)
{
    // The last held note is released and new ones are pressed on the same sample. The gate
    // closes there and opens on the next sample; it stays open while the new notes are held
    // instead of closing a sub-block later.
    for (const int p : { 0, 10, 63 })
    {
        SCOPED_TRACE (p);
        trigger->voiceReset();
        codes.clear();
        velocities.clear();

        trigger->noteOn (60, 0.8f, 0);
        block();
        trigger->noteOff (60, p);
        trigger->noteOn (64, 0.5f, p);
        trigger->noteOn (67, 0.4f, p);
        block();
        block();

        const int end = 64 + juce::jmin (p, 62);
        const std::vector<std::pair<int, int>> expected { { 0, 3 }, { end, 1 }, { end + 1, 3 } };
        EXPECT_EQ (edges(), expected);
        EXPECT_EQ (velocities[(size_t) end + 1], 0.5f);
        EXPECT_EQ (codes[191], 2.0f);
        EXPECT_TRUE (trigger->isGateOn());
    }
}

TEST_F (TriggerFixture, VoiceResetEndsEverythingSilently)
{
    trigger->noteOn (60, 1.0f, 0);
    block();
    trigger->noteOff (60, 30);
    trigger->voiceReset();
    codes.clear();
    block();

    EXPECT_TRUE (edges().empty());
    EXPECT_FALSE (trigger->isGateOn());
    EXPECT_TRUE (trigger->getHeldNotes().isEmpty());

    // The mode changes nothing either.
    params.set ("Modulation-Modulation0-Trigger1-Mode", 2.0f);
    trigger->noteOn (62, 0.5f, 7);
    block();
    EXPECT_EQ (codes[64 + 7], 3.0f);
}

// Blocks with no start or end waiting hold the gate as it stands: open with the phrase's
// velocity, closed with zeros, whatever came before them.
TEST_F (TriggerFixture, BlocksWithNothingWaitingHoldTheGateAsItStands)
{
    trigger->noteOn (60, 0.7f, 10);
    block(); // 0..63: the start
    block(); // 64..127: held
    trigger->noteOff (60, 20);
    block(); // 128..191: the end
    block(); // 192..255: closed

    for (int i = 64; i < 128; ++i)
    {
        ASSERT_EQ (codes[(size_t) i], 2.0f) << i;
        ASSERT_EQ (velocities[(size_t) i], 0.7f) << i;
    }

    for (int i = 192; i < 256; ++i)
    {
        ASSERT_EQ (codes[(size_t) i], 0.0f) << i;
        ASSERT_EQ (velocities[(size_t) i], 0.0f) << i;
    }
}

//==============================================================================
class PerformModFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        mod = makeModule<brc::PerformMod> ("Modulation-Modulation0-PerformMod1", params.context());
        connect (source, "out0", *mod, "trigIn");
        connect (source, "out1", *mod, "velIn");
        connect (source, "out2", *mod, "amountModIn");
        connect (source, "out3", *mod, "velSenseModIn");
        renderer.modules = { &source, mod.get() };
        renderer.prepare (44100.0, 64);
        set ("Amount", 12.0f);
    }

    void set (const char* key, float value) { params.set (juce::String ("Modulation-Modulation0-PerformMod1-") + key, value); }

    /** A gate start at sample 0 with the velocity, held for numSamples; returns "out". */
    std::vector<float> rise (float velocity, int numSamples)
    {
        std::vector<float> gate ((size_t) numSamples, 2.0f);
        gate[0] = 3.0f;
        source.signals[0] = gate;
        source.signals[1] = { velocity };
        source.position = 0;

        std::vector<float> out;
        for (int done = 0; done < numSamples; done += 64)
        {
            renderer.renderBlock (64);
            record (*mod->getOutput ("out"), 64, out);
        }
        out.resize ((size_t) numSamples);
        return out;
    }

    static int firstFull (const std::vector<float>& out, float full)
    {
        for (size_t i = 0; i < out.size(); ++i)
            if (out[i] == full)
                return (int) i;
        return -1;
    }

    ParamSet params;
    SignalSource source { 4 };
    BlockRenderer renderer;
    std::unique_ptr<brc::PerformMod> mod;
};

struct RiseCase
{
    const char* label;
    float time;
    float velocity;
};

void PrintTo (const RiseCase& c, std::ostream* os) { *os << c.label; }

class PerformModRise : public PerformModFixture, public testing::WithParamInterface<RiseCase>
{
};

TEST_P (PerformModRise, RisesAlongOneMinusKToTheNInVelocityTimedSeconds)
{
    const auto& c = GetParam();
    set ("Time", c.time);

    const auto full = 12.0f * 0.042f;
    const auto out = rise (c.velocity, 60000);

    // T = (time - 0.02) (1 - v) + 0.02; the rise covers all but 1/10001 of the way in T.
    const double seconds = juce::jmax (0.02, (c.time - 0.02) * (1.0 - c.velocity) + 0.02);
    const double k = std::exp (-std::log (10001.0) / (seconds * 44100.0));

    for (int n : { 0, 10, 300 })
        EXPECT_NEAR (out[(size_t) n], full * (1.0 - std::pow (k, n + 1)), 2.0e-4) << n;

    // It snaps to the full value on reaching 0.999: after ln 1000 / ln 10001 of T.
    const double snapSamples = seconds * 44100.0 * std::log (1000.0) / std::log (10001.0);
    EXPECT_NEAR (firstFull (out, full), snapSamples, 2.0 + snapSamples * 1.0e-3) << c.label;
    EXPECT_EQ (out.back(), full);
}

INSTANTIATE_TEST_SUITE_P (PerformMod, PerformModRise,
                          testing::Values (RiseCase { "OneSecondAtVelocityZero", 1.0f, 0.0f },
                                           RiseCase { "OneSecondAtFullVelocity", 1.0f, 1.0f },
                                           RiseCase { "HalfwayVelocity", 0.6f, 0.5f },
                                           RiseCase { "VelocityAboveOneIsLimited", 0.3f, 1.7f }),
                          [] (const testing::TestParamInfo<RiseCase>& row) { return std::string (row.param.label); });

TEST_F (PerformModFixture, ShortestTimeJumpsAtTheGateStart)
{
    set ("Time", 0.001f);
    const auto out = rise (0.0f, 64);
    EXPECT_FLOAT_EQ (out[0], 12.0f * 0.042f);
}

TEST_F (PerformModFixture, AGateEndDropsToZeroUntilTheNextStart)
{
    set ("Time", 0.1f);
    std::vector<float> gate (4000, 2.0f);
    gate[0] = 3.0f;
    gate[3000] = 1.0f;
    std::fill (gate.begin() + 3001, gate.end(), 0.0f);
    gate[3500] = 3.0f;
    std::fill (gate.begin() + 3501, gate.end(), 2.0f);
    source.signals[0] = gate;
    source.signals[1] = { 0.0f };

    std::vector<float> out;
    for (int b = 0; b < 4000 / 64 + 1; ++b)
    {
        renderer.renderBlock (64);
        record (*mod->getOutput ("out"), 64, out);
    }

    EXPECT_GT (out[2999], 0.3f);
    EXPECT_EQ (out[3000], 0.0f);
    EXPECT_EQ (out[3499], 0.0f);
    EXPECT_GT (out[3500], 0.0f);
    EXPECT_LT (out[3500], 0.01f) << "a new start rises from 0 again";
}

TEST_F (PerformModFixture, NegativeAmountFallsAndUnusedInputsChangeNothing)
{
    set ("Time", 0.2f);
    set ("Amount", -24.0f);
    const auto reference = rise (0.4f, 6400);
    EXPECT_FLOAT_EQ (reference.back(), -24.0f * 0.042f);

    set ("VelSense", 0.0f);
    source.signals[2] = { 1.0f };
    source.signals[3] = { -1.0f };
    EXPECT_EQ (rise (0.4f, 6400), reference);
}
// After a finished rise, a block of one gate value through and through: the codes that start
// or end a note act on every sample as the per-sample rule says (an end drops to 0, a start
// restarts the rise, sample after sample), the others hold the full value; a rise still under
// way goes on rising through a held block.
TEST_F (PerformModFixture, BlocksOfOneGateValueFollowTheCodeOfEverySample)
{
    set ("Time", 0.01f); // at most 20 ms: 882 samples
    const float full = 12.0f * 0.042f;
    const double k = std::exp (-std::log (10001.0f) / (0.02f * 44100.0f));

    struct Case
    {
        float gate;
        float first, last; // expected "out" at samples 0 and 63 of the block
    };

    for (const auto c : { Case { 2.0f, full, full }, Case { 2.5f, full, full }, Case { 0.0f, full, full },
                          Case { std::nanf (""), full, full }, Case { 1.0f, 0.0f, 0.0f },
                          Case { 3.0f, (float) (full * (1.0 - k)), (float) (full * (1.0 - k)) } })
    {
        SCOPED_TRACE (c.gate);
        ASSERT_EQ (rise (1.0f, 1024).back(), full);
        source.signals[0] = std::vector<float> (64, c.gate);
        source.position = 0;
        renderer.renderBlock (64);
        std::vector<float> out;
        record (*mod->getOutput ("out"), 64, out);
        EXPECT_NEAR (out[0], c.first, 1.0e-6f);
        EXPECT_NEAR (out[63], c.last, 1.0e-6f);
    }

    // Mid-rise, a held block keeps rising.
    set ("Time", 1.0f);
    auto started = rise (0.0f, 64);
    source.signals[0] = std::vector<float> (64, 2.0f);
    source.position = 0;
    renderer.renderBlock (64);
    std::vector<float> out;
    record (*mod->getOutput ("out"), 64, out);
    EXPECT_GT (out[0], started.back());
    EXPECT_GT (out[63], out[0]);
}
} // namespace
