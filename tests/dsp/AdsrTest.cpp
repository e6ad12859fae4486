// The envelope against the closed forms of its one-pole curves: attack, decay and release times,
// the silent tail and its end, the fast release, retriggering, and the inputs that must not
// matter.

#include "dsp/sources/Adsr.h"
#include "dsp/sources/KeyFollow.h"
#include "ModulatorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
using namespace orvelle::dsptest;

/** Gate codes: each pair is (code, number of samples). */
std::vector<float> gates (std::initializer_list<std::pair<int, int>> runs)
{
    std::vector<float> codes;
    for (const auto& [code, count] : runs)
        codes.insert (codes.end(), (size_t) count, (float) code);
    return codes;
}

class AdsrFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        adsr = makeModule<brc::ADSR> ("Synth-Voice0-ADSR1", params.context());
        connect (source, "out0", *adsr, "trigger_in");
        connect (source, "out1", *adsr, "velocity_in");
        renderer.modules = { &source, adsr.get() };
        setTimes (0.01f, 0.1f, 0.5f, 0.1f);
        set ("Level", 1.0f);
    }

    void set (const char* key, float value) { params.set (juce::String ("Synth-ADSR1-") + key, value); }

    void setTimes (float attack, float decay, float sustain, float release)
    {
        set ("Attack", attack);
        set ("Decay", decay);
        set ("Sustain", sustain);
        set ("Release", release);
    }

    /** Renders the gate codes one sample per block, so that the stage is seen at every sample. */
    void renderBySample (const std::vector<float>& codes, double sampleRate = 44100.0)
    {
        if (! prepared)
        {
            renderer.prepare (sampleRate, 64);
            prepared = true;
        }

        source.signals[0] = codes;
        source.position = 0;
        output.clear();
        stages.clear();

        for (size_t i = 0; i < codes.size(); ++i)
        {
            renderer.renderBlock (1);
            output.push_back (adsr->getOutput ("adsr_out")->buffer.getSample (0, 0));
            stages.push_back (adsr->getStage());
        }
    }

    /** The first index at or after `from` whose stage is `stage`, or -1. */
    int firstStage (int stage, size_t from = 0) const
    {
        for (size_t i = from; i < stages.size(); ++i)
            if (stages[i] == stage)
                return (int) i;
        return -1;
    }

    ParamSet params;
    SignalSource source { 2 };
    BlockRenderer renderer;
    std::unique_ptr<brc::ADSR> adsr;
    bool prepared = false;
    std::vector<float> output;
    std::vector<int> stages;
};

//==============================================================================
struct AttackCase
{
    double sampleRate;
    float attackSeconds;
};

void PrintTo (const AttackCase& c, std::ostream* os) { *os << c.attackSeconds << " s at " << c.sampleRate << " Hz"; }

class AdsrAttack : public AdsrFixture, public testing::WithParamInterface<AttackCase>
{
};

TEST_P (AdsrAttack, CrossesTheLevelAfterAttackTimesRateSamples)
{
    const auto& c = GetParam();
    setTimes (c.attackSeconds, 1.0f, 0.5f, 0.1f);
    set ("Level", 0.8f);

    const int expected = (int) std::lround (c.attackSeconds * c.sampleRate);
    renderBySample (gates ({ { 3, 1 }, { 2, expected + 100 } }), c.sampleRate);

    EXPECT_EQ (output[0], 0.0f) << "the start sample itself does not move";
    EXPECT_EQ (stages[0], brc::ADSR::attack);

    int crossing = -1;
    for (size_t i = 0; i < output.size() && crossing < 0; ++i)
        if (output[i] >= 0.8f)
            crossing = (int) i;

    // Sample k holds the envelope after k held samples: 1.2 (1 - aMul^k) crosses 1 at k = A * rate.
    // aMul is stored in single precision, which moves its time constant by up to half an ulp of
    // 1 relative to 1 - aMul: about 1.7e-8 (A * rate)^2 samples at the crossing (8 at 22050).
    const double samples = c.attackSeconds * c.sampleRate;
    EXPECT_NEAR (crossing, expected, 2.0 + 1.7e-8 * samples * samples) << c.attackSeconds << " s at " << c.sampleRate;
    EXPECT_EQ (output[(size_t) crossing], 0.8f);
    EXPECT_EQ (stages[(size_t) crossing], brc::ADSR::decay);

    // Halfway through, the curve is where its closed form puts it.
    const auto aMul = std::exp (-std::log (6.0) / (c.attackSeconds * c.sampleRate));
    const auto half = (size_t) expected / 2;
    EXPECT_NEAR (output[half], 0.8 * 1.2 * (1.0 - std::pow (aMul, (double) half)), 1.0e-3);
}

INSTANTIATE_TEST_SUITE_P (Adsr, AdsrAttack,
                          testing::Values (AttackCase { 44100.0, 0.5f }, AttackCase { 44100.0, 0.01f },
                                           AttackCase { 48000.0, 0.25f }, AttackCase { 96000.0, 0.1f },
                                           AttackCase { 22050.0, 2.0f }),
                          [] (const testing::TestParamInfo<AttackCase>& row)
                          {
                              return "Rate" + std::to_string ((int) row.param.sampleRate) + "Attack"
                                     + std::to_string ((int) std::lround (row.param.attackSeconds * 1000.0f)) + "ms";
                          });

//==============================================================================
TEST_F (AdsrFixture, DecayReachesAZeroSustainAfterDecayTimesRateSamples)
{
    setTimes (0.001f, 0.2f, 0.0f, 0.1f);
    renderBySample (gates ({ { 3, 1 }, { 2, 12000 } }));

    const int decayStart = firstStage (brc::ADSR::decay);
    const int sustainStart = firstStage (brc::ADSR::sustain);
    ASSERT_GT (decayStart, 0);
    EXPECT_NEAR (sustainStart - decayStart, 8820, 2);
    EXPECT_EQ (output.back(), 0.0f);
}

TEST_F (AdsrFixture, DecayHeadsForJustBelowTheSustainLevel)
{
    setTimes (0.001f, 0.5f, 0.6f, 0.1f);
    renderBySample (gates ({ { 3, 1 }, { 2, 40000 } }));

    // The curve aims at sustain - 0.02 with dMul = exp (-ln 51 / (D * rate)).
    const int decayStart = firstStage (brc::ADSR::decay);
    const auto dMul = std::exp (-std::log (51.0) / (0.5 * 44100.0));
    const int k = 3000;
    EXPECT_NEAR (output[(size_t) (decayStart + k)], 0.58 + (1.0 - 0.58) * std::pow (dMul, (double) k), 2.0e-4);

    // Then it holds the sustain level exactly.
    EXPECT_EQ (stages.back(), brc::ADSR::sustain);
    EXPECT_EQ (output.back(), 0.6f);
}

TEST_F (AdsrFixture, FullSustainEndsTheDecayAtItsFirstSample)
{
    setTimes (0.001f, 2.0f, 1.0f, 0.1f);
    renderBySample (gates ({ { 3, 1 }, { 2, 200 } }));

    const int decayStart = firstStage (brc::ADSR::decay);
    EXPECT_EQ (firstStage (brc::ADSR::sustain), decayStart + 1);
    EXPECT_EQ (output.back(), 1.0f);
}

//==============================================================================
TEST_F (AdsrFixture, ReleaseFollowsItsCurveFromTheSustainLevel)
{
    setTimes (0.001f, 0.01f, 0.5f, 0.3f);
    renderBySample (gates ({ { 3, 1 }, { 2, 2000 }, { 1, 1 }, { 0, 20000 } }));

    const size_t end = 2001;
    EXPECT_EQ (stages[end], brc::ADSR::release);
    EXPECT_EQ (output[end], 0.5f) << "the end sample itself does not move";

    // e(k) = -0.02 + 0.52 rMul^k with rMul = exp (-ln 51 / (R * rate)); it stops at 1e-4.
    const auto rMul = std::exp (-std::log (51.0) / (0.3 * 44100.0));
    EXPECT_NEAR (output[end + 1000], -0.02 + 0.52 * std::pow (rMul, 1000.0), 2.0e-5);

    const auto expectedSilence = std::log (0.52 / 0.0201) / -std::log (rMul);
    const int silence = firstStage (brc::ADSR::tail, end);
    EXPECT_NEAR (silence - (int) end, expectedSilence, 3.0);
    EXPECT_EQ (output[(size_t) silence], 0.0f);
    EXPECT_GT (output[(size_t) silence - 1], 0.0f);
}

/** Whole blocks in which the envelope stands still (sustain) or rests at 0 do not run its
    curves; times set during them must still give the next curve its new length. Each case
    changes one time in such a block and measures the curve that follows against its closed
    form (the old time would put it a factor of 3 or more away). */
TEST_F (AdsrFixture, TimesSetWhileTheEnvelopeStandsStillOrRestsShapeItsNextCurve)
{
    struct Case
    {
        const char* name;
        const char* key;
        float before, after;
        double expectedSamples; // from the start of the changed curve to its end
        int endStage;           // the stage its end enters
    };

    // Attack A: 1.2 (1 - aMul^k) crosses 1 at k = A * rate. Release R from the sustain 0.5:
    // -0.02 + 0.52 rMul^k falls below 1e-4 at k = ln (0.52 / 0.0201) / -ln rMul.
    const auto releaseSamples = [] (double seconds)
    { return std::log (0.52 / 0.0201) / (std::log (51.0) / (seconds * 44100.0)); };

    for (const auto& c : { Case { "attack set at rest", "Attack", 0.01f, 0.04f, 0.04 * 44100.0, brc::ADSR::decay },
                           Case { "release set in the sustain", "Release", 0.1f, 0.3f, releaseSamples (0.3), brc::ADSR::tail },
                           Case { "release set in the silent tail", "Release", 0.05f, 0.3f, releaseSamples (0.3), brc::ADSR::tail } })
    {
        SCOPED_TRACE (c.name);
        setTimes (0.01f, 0.01f, 0.5f, 0.1f);
        set (c.key, c.before);
        adsr->voiceReset();

        const bool inRelease = juce::String (c.key) == "Release";
        const bool afterANote = juce::String (c.name).contains ("tail");

        // Blocks at rest (idle, or in the tail after a short note) or of a held sustain, the
        // change 30 blocks before their end, then the curve (for the tail case the release of a
        // second note).
        std::vector<float> codes;
        if (afterANote)
            codes = gates ({ { 3, 1 }, { 2, 64 * 20 - 1 }, { 1, 1 }, { 0, 64 * 80 - 1 } });
        else if (inRelease)
            codes = gates ({ { 3, 1 }, { 2, 64 * 100 - 1 } });
        else
            codes = gates ({ { 0, 64 * 100 } });

        const size_t changeAt = codes.size() - 64 * 30, curveStart = codes.size();
        const auto tail = inRelease && ! afterANote ? gates ({ { 1, 1 }, { 0, 64 * 400 } })
                                                    : (inRelease ? gates ({ { 3, 1 }, { 2, 64 * 40 - 1 }, { 1, 1 }, { 0, 64 * 400 } })
                                                                 : gates ({ { 3, 1 }, { 2, 64 * 400 } }));
        const size_t measuredFrom = inRelease && afterANote ? curveStart + 64 * 40 : curveStart;
        codes.insert (codes.end(), tail.begin(), tail.end());

        if (! prepared)
        {
            renderer.prepare (44100.0, 64);
            prepared = true;
        }

        source.signals[0] = codes;
        source.position = 0;
        int end = -1;

        for (size_t start = 0; start < codes.size() && end < 0; start += 64)
        {
            if (start == changeAt)
            {
                ASSERT_EQ (adsr->getStage(), afterANote ? brc::ADSR::tail : (inRelease ? brc::ADSR::sustain : brc::ADSR::idle));
                set (c.key, c.after);
            }

            renderer.renderBlock (64);

            if (start + 64 > measuredFrom && adsr->getStage() == c.endStage)
                end = (int) start; // the block in which the curve ended
        }

        ASSERT_GE (end, 0);
        EXPECT_NEAR ((double) end - (double) measuredFrom, c.expectedSamples, 64.0 + 3.0);
    }
}

TEST_F (AdsrFixture, SilentTailLastsThreeSecondsAndTheCountdownStopsAtZero)
{
    setTimes (0.001f, 0.01f, 0.5f, 0.05f);
    renderBySample (gates ({ { 3, 1 }, { 2, 1000 }, { 1, 1 }, { 0, 44100 * 3 + 5000 } }));

    const int tailStart = firstStage (brc::ADSR::tail);
    const int idleAgain = firstStage (brc::ADSR::idle, (size_t) tailStart);
    ASSERT_GT (tailStart, 0);

    // Three seconds of samples below the threshold, the first one included.
    EXPECT_EQ (idleAgain - tailStart + 1, 3 * 44100);
    for (int i = tailStart; i < (int) output.size(); ++i)
        ASSERT_EQ (output[(size_t) i], 0.0f);

    // Staying idle for long never brings the countdown below 0 (the voice reads the stage).
    renderBySample (gates ({ { 0, 20 * 44100 } }));
    EXPECT_EQ (adsr->getTailSamplesRemaining(), 0);
    EXPECT_EQ (adsr->getStage(), brc::ADSR::idle);
}

TEST_F (AdsrFixture, FastReleaseSilencesInTwentyMilliseconds)
{
    setTimes (0.001f, 0.01f, 1.0f, 5.0f);
    renderBySample (gates ({ { 3, 1 }, { 2, 500 } }));
    ASSERT_EQ (output.back(), 1.0f);

    adsr->setFastRelease (true);
    renderBySample (gates ({ { 1, 1 }, { 0, 2000 } }));

    // From 1, the 20 ms curve aimed at -0.02 reaches 0 after 0.02 * rate = 882 samples and
    // passes 1e-4 just before.
    const int silence = firstStage (brc::ADSR::tail);
    EXPECT_GE (silence, 875);
    EXPECT_LE (silence, 883);

    // The next note start clears the flag: its release is the slow one again.
    renderBySample (gates ({ { 3, 1 }, { 2, 500 }, { 1, 1 }, { 0, 2000 } }));
    EXPECT_FALSE (adsr->isFastReleasing());
    EXPECT_EQ (firstStage (brc::ADSR::tail), -1);
}

/** What follows from the rate alone (the 20 ms fast release, the 3 s tail) follows the rate of the
    latest prepare, also when the envelope ran at another rate before. */
TEST_F (AdsrFixture, FastReleaseAndTailFollowTheRateOfTheLatestPrepare)
{
    setTimes (0.001f, 0.01f, 1.0f, 5.0f);
    renderBySample (gates ({ { 3, 1 }, { 2, 500 }, { 1, 1 }, { 0, 100 } }));

    for (const double rate : { 96000.0, 22050.0, 48000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        renderer.prepare (rate, 64);

        renderBySample (gates ({ { 3, 1 }, { 2, 500 } }));
        adsr->setFastRelease (true);
        renderBySample (gates ({ { 1, 1 }, { 0, (int) (3.2 * rate) } }));

        // From 1 the 20 ms curve passes 1e-4 a few samples before 0.02 * rate; the tail then
        // lasts 3 * rate samples, the first one included.
        const int silence = firstStage (brc::ADSR::tail);
        const int idleAgain = firstStage (brc::ADSR::idle, (size_t) juce::jmax (0, silence));
        EXPECT_GE (silence, (int) (0.02 * rate * 0.99));
        EXPECT_LE (silence, (int) (0.02 * rate) + 1);
        EXPECT_EQ (idleAgain - silence + 1, (int) (3.0 * rate));
    }
}

//==============================================================================
TEST_F (AdsrFixture, RetriggerAtFullLevelRestartsFromJustBelowOne)
{
    setTimes (0.05f, 0.01f, 1.0f, 0.1f);
    renderBySample (gates ({ { 3, 1 }, { 2, 3000 }, { 3, 1 }, { 2, 3 } }));

    EXPECT_EQ (output[3000], 1.0f);
    EXPECT_FLOAT_EQ (output[3001], 0.9999f);
    EXPECT_EQ (stages[3001], brc::ADSR::attack);
    EXPECT_EQ (output[3002], 1.0f);
}

TEST_F (AdsrFixture, RetriggerDuringReleaseContinuesFromTheCurrentValue)
{
    setTimes (0.2f, 0.01f, 0.8f, 0.5f);
    renderBySample (gates ({ { 3, 1 }, { 2, 12000 }, { 1, 1 }, { 0, 3000 }, { 3, 1 }, { 2, 100 } }));

    const size_t restart = 12001 + 1 + 3000;
    EXPECT_EQ (output[restart], output[restart - 1]);
    EXPECT_GT (output[restart], 0.1f);
    EXPECT_GT (output[restart + 1], output[restart]);
}

TEST_F (AdsrFixture, WithoutANoteItStaysIdleAndSilent)
{
    renderBySample (gates ({ { 0, 5000 } }));

    for (size_t i = 0; i < output.size(); ++i)
    {
        ASSERT_EQ (output[i], 0.0f) << i;
        ASSERT_EQ (stages[i], brc::ADSR::idle) << i;
    }
}

TEST_F (AdsrFixture, ZeroResetAttackDecaySwitchAndVelocityChangeNothing)
{
    const auto codes = gates ({ { 3, 1 }, { 2, 3000 }, { 1, 1 }, { 0, 3000 } });
    renderBySample (codes);
    const auto reference = output;

    set ("ZeroReset", 1.0f);
    set ("Ad_on", 1.0f);
    source.signals[1] = { 0.3f };
    adsr->voiceReset();
    renderBySample (codes);
    EXPECT_EQ (output, reference);
}

TEST_F (AdsrFixture, InactiveStepAndVoiceResetSilenceTheEnvelope)
{
    setTimes (0.001f, 0.01f, 1.0f, 0.1f);
    renderBySample (gates ({ { 3, 1 }, { 2, 100 } }));
    EXPECT_EQ (adsr->meterValue (1), 1.0f);
    EXPECT_EQ (adsr->meterValue (0), (float) brc::ADSR::sustain);

    adsr->setDisabled (true);
    renderBySample (gates ({ { 2, 1 } }));
    EXPECT_EQ (adsr->getEnvelopeValue(), 0.0f);
    EXPECT_EQ (adsr->getOutput ("adsr_out")->buffer.getMagnitude (0, 0, 64), 0.0f);
    adsr->setDisabled (false);

    renderBySample (gates ({ { 3, 1 }, { 2, 100 }, { 1, 1 }, { 0, 10 } }));
    adsr->setFastRelease (true);
    adsr->voiceReset();
    EXPECT_EQ (adsr->getStage(), brc::ADSR::idle);
    EXPECT_EQ (adsr->getEnvelopeValue(), 0.0f);
    EXPECT_EQ (adsr->getTailSamplesRemaining(), 0);
    EXPECT_FALSE (adsr->isFastReleasing());
}

TEST_F (AdsrFixture, NonCodesOnTheGateChangeNothing)
{
    setTimes (0.001f, 0.01f, 0.5f, 0.1f);
    renderBySample (gates ({ { 3, 1 }, { 2, 500 } }));

    auto codes = gates ({ { 2, 10 } });
    codes[3] = std::numeric_limits<float>::quiet_NaN();
    codes[4] = 7.0f;
    codes[5] = -3.0f;
    renderBySample (codes);

    for (float value : output)
        EXPECT_EQ (value, 0.5f);
    EXPECT_EQ (adsr->getStage(), brc::ADSR::sustain);
}

/** Whole blocks whose gate holds one code take a shortcut; it must give exactly what the same
    gates give one sample at a time, from every stage: attack and decay (which the shortcut
    leaves alone), sustain, a long release into the tail, the tail's countdown and idle, with a
    fast release and with an envelope amount of 0 too. */
TEST_F (AdsrFixture, WholeBlocksMatchSampleBySampleRendering)
{
    struct Case
    {
        const char* name;
        float level;
        float release;
    };

    for (const auto& c : { Case { "plain", 0.8f, 0.1f }, Case { "long release", 1.0f, 0.9f },
                           Case { "amount 0", 0.0f, 0.1f }, Case { "instant release", 1.0f, 0.001f } })
    {
        SCOPED_TRACE (c.name);
        setTimes (0.02f, 0.05f, 0.4f, c.release);
        set ("Level", c.level);

        // 64-sample blocks of the same gate code: a start, a hold through attack, decay and
        // sustain, a release and 4.3 s to the end of the tail. The length is a whole number of blocks.
        const auto codes = gates ({ { 3, 1 }, { 2, 64 * 200 - 1 }, { 1, 1 }, { 0, 64 * 3000 - 1 } });

        adsr->voiceReset();
        renderBySample (codes);
        const auto bySample = output;
        const auto stagesBySample = stages;

        adsr->voiceReset();
        source.signals[0] = codes;
        source.position = 0;

        for (size_t start = 0; start < codes.size(); start += 64)
        {
            renderer.renderBlock (64);
            const auto& port = adsr->getOutput ("adsr_out")->buffer;

            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (port.getSample (0, i), bySample[start + (size_t) i]) << "sample " << start + (size_t) i;

            ASSERT_EQ (adsr->getStage(), stagesBySample[start + 63]) << "block at " << start;
        }

        EXPECT_EQ (adsr->getStage(), brc::ADSR::idle);
    }
}
} // namespace

namespace
{
using namespace orvelle::dsptest;

/** The voices in lockstep gather the held attacks and decays of the same envelope of every
    voice and run them side by side in vector lanes (eight or four to a vector, several vectors
    at once). Each envelope must come out exactly as its own block renders it alone: 37
    envelopes (so that every number of vectors and a part-filled one occur) of three parameter
    sets, each gate starting at its own sample so that the lanes sit in different stages and
    change stage at different samples (attack to decay and decay to sustain inside a block, an
    instant attack, a full sustain, an amount of 0), with releases, a retrigger and short blocks
    among whole ones; the times change in the middle of held attacks and decays, and the rate
    changes once. */
TEST (AdsrHeldLanes, RenderEachEnvelopeAsItsOwnBlockDoes)
{
    ParamSet params;
    const auto setTimes = [&params] (int number, float attack, float decay, float sustain, float release, float level)
    {
        const auto prefix = "Synth-ADSR" + juce::String (number) + "-";
        params.set (prefix + "Attack", attack);
        params.set (prefix + "Decay", decay);
        params.set (prefix + "Sustain", sustain);
        params.set (prefix + "Release", release);
        params.set (prefix + "Level", level);
    };

    setTimes (1, 0.004f, 0.03f, 0.5f, 0.02f, 0.8f);
    setTimes (2, 0.0f, 0.01f, 1.0f, 0.01f, 0.0f); // instant attack, full sustain, amount 0
    setTimes (3, 0.001f, 0.005f, 0.2f, 0.05f, 1.0f);

    constexpr int numEnvelopes = 37;
    SignalSource source { numEnvelopes };
    std::vector<std::unique_ptr<brc::ADSR>> alone, together;

    for (int k = 0; k < numEnvelopes; ++k)
    {
        const auto id = "Synth-Voice" + juce::String (k % 32) + "-ADSR" + juce::String (1 + k % 3);

        for (auto* list : { &alone, &together })
        {
            list->push_back (makeModule<brc::ADSR> (id, params.context()));
            connect (source, "out" + juce::String (k), *list->back(), "trigger_in");
            list->back()->prepare (44100.0, 64);
        }

        // A start at its own sample, held, released, a retrigger during the release, held
        // again and released into the tail.
        const int offset = 23 * (k % 11) + (k % 2) * 64 + (k / 11) * 5;
        source.signals[(size_t) k] = gates ({ { 0, offset }, { 3, 1 }, { 2, 1800 + 40 * k }, { 1, 1 }, { 0, 300 },
                                               { 3, 1 }, { 2, 900 }, { 1, 1 }, { 0, 64 } });
    }

    const int blockSizes[] = { 64, 64, 37, 64, 1, 64, 64, 64, 13, 64 };
    juce::AudioBuffer<float> bus (4, brc::Node::maxBlockSize);
    EventBuffer events;
    std::vector<brc::AudioModule*> list;

    for (auto& envelope : together)
        list.push_back (envelope.get());

    brc::ADSR::shareHeldLanes (list);
    auto* lanes = brc::ADSR::heldLanesOf (together[5].get());
    ASSERT_NE (lanes, nullptr);
    ASSERT_EQ (brc::ADSR::heldLanesOf (together[0].get()), lanes) << "one set of lanes for all";
    ASSERT_EQ (brc::ADSR::heldLanesOf (&source), nullptr);

    size_t rendered = 0;

    for (int block = 0; rendered < 8000; ++block)
    {
        const int n = blockSizes[(size_t) block % std::size (blockSizes)];

        // New times while envelopes are held in their attacks and decays, then a new rate.
        if (block == 9)
            setTimes (1, 0.004f, 0.012f, 0.3f, 0.02f, 0.8f);

        if (block == 14)
            setTimes (3, 0.003f, 0.02f, 0.25f, 0.05f, 0.7f);

        if (block == 40)
            for (auto* envelopes : { &alone, &together })
                for (auto& envelope : *envelopes)
                    envelope->prepare (48000.0, 64);

        source.processBlock (events, bus, n);

        for (auto& envelope : alone)
            envelope->processBlock (events, bus, n);

        lanes->begin();

        for (auto& envelope : together)
            envelope->processBlock (events, bus, n);

        lanes->finish();

        for (int k = 0; k < numEnvelopes; ++k)
        {
            const auto& expected = alone[(size_t) k]->getOutput ("adsr_out")->buffer;
            const auto& actual = together[(size_t) k]->getOutput ("adsr_out")->buffer;

            ASSERT_EQ (actual.hasBeenCleared(), expected.hasBeenCleared()) << "envelope " << k << ", block at " << rendered;

            for (int i = 0; i < brc::Node::maxBlockSize; ++i)
                ASSERT_EQ (actual.getSample (0, i), expected.getSample (0, i))
                    << "envelope " << k << ", sample " << rendered + (size_t) i;

            ASSERT_EQ (together[(size_t) k]->getStage(), alone[(size_t) k]->getStage()) << "envelope " << k;
            ASSERT_EQ (together[(size_t) k]->getEnvelopeValue(), alone[(size_t) k]->getEnvelopeValue()) << "envelope " << k;
        }

        rendered += (size_t) n;
    }

    // The gates took every envelope through attack, decay and sustain into its tail.
    for (auto& envelope : alone)
        EXPECT_EQ (envelope->getStage(), brc::ADSR::tail);
}
} // namespace

namespace
{
using namespace orvelle::dsptest;

/** The notes of a chord start their envelopes at one sample: their held runs start at the same
    point of the same curves, and one of them runs for all. Each envelope must still come out
    exactly as its own block renders it alone, also where runs start together but differ in one
    thing only: the amount ("ADSR1" and "ADSR2" differ only in it), the sustain ("ADSR1" and
    "ADSR3"), or where they stand (a note of the chord released and played again, a note held
    longer, notes started apart), and when the times move under a shared run. */
TEST (AdsrHeldLanes, EnvelopesOfAChordStartedTogetherEachEndAsAlone)
{
    ParamSet params;
    const auto setTimes = [&params] (int number, float attack, float decay, float sustain, float level)
    {
        const auto prefix = "Synth-ADSR" + juce::String (number) + "-";
        params.set (prefix + "Attack", attack);
        params.set (prefix + "Decay", decay);
        params.set (prefix + "Sustain", sustain);
        params.set (prefix + "Release", 0.02f);
        params.set (prefix + "Level", level);
    };

    setTimes (1, 0.01f, 0.05f, 0.5f, 0.8f);
    setTimes (2, 0.01f, 0.05f, 0.5f, 0.6f);
    setTimes (3, 0.01f, 0.05f, 0.25f, 0.8f);

    constexpr int numEnvelopes = 30;
    SignalSource source { numEnvelopes };
    std::vector<std::unique_ptr<brc::ADSR>> alone, together;

    for (int k = 0; k < numEnvelopes; ++k)
    {
        const auto id = "Synth-Voice" + juce::String (k) + "-ADSR" + juce::String (1 + k % 3);

        for (auto* list : { &alone, &together })
        {
            list->push_back (makeModule<brc::ADSR> (id, params.context()));
            connect (source, "out" + juce::String (k), *list->back(), "trigger_in");
            list->back()->prepare (44100.0, 64);
        }

        // The first 21 start together (a chord); of those, one is released and played again
        // during its attack and one is held longer; the rest start apart in pairs.
        const int offset = k < 21 ? 10 : 40 * ((k - 19) / 2);
        const int held = k == 13 ? 200 : (k == 8 ? 4000 : 3000);
        const int replayed = k == 13 ? 20 : 0;
        source.signals[(size_t) k] = gates ({ { 0, offset }, { 3, 1 }, { 2, held }, { 1, 1 }, { 0, replayed },
                                               { 3, replayed > 0 ? 1 : 0 }, { 2, replayed > 0 ? 2000 : 0 },
                                               { 1, 1 }, { 0, 200 } });
    }

    const int blockSizes[] = { 64, 64, 64, 37, 64, 1, 64, 64, 13, 64 };
    juce::AudioBuffer<float> bus (4, brc::Node::maxBlockSize);
    EventBuffer events;
    std::vector<brc::AudioModule*> list;

    for (auto& envelope : together)
        list.push_back (envelope.get());

    brc::ADSR::shareHeldLanes (list);
    auto* lanes = brc::ADSR::heldLanesOf (together[0].get());
    ASSERT_NE (lanes, nullptr);

    size_t rendered = 0;

    for (int block = 0; rendered < 5000; ++block)
    {
        const int n = blockSizes[(size_t) block % std::size (blockSizes)];

        // New times for every envelope of one set in the middle of its shared decay.
        if (block == 12)
            setTimes (1, 0.01f, 0.03f, 0.4f, 0.8f);

        source.processBlock (events, bus, n);

        for (auto& envelope : alone)
            envelope->processBlock (events, bus, n);

        lanes->begin();

        for (auto& envelope : together)
            envelope->processBlock (events, bus, n);

        lanes->finish();

        for (int k = 0; k < numEnvelopes; ++k)
        {
            const auto& expected = alone[(size_t) k]->getOutput ("adsr_out")->buffer;
            const auto& actual = together[(size_t) k]->getOutput ("adsr_out")->buffer;

            for (int i = 0; i < brc::Node::maxBlockSize; ++i)
                ASSERT_EQ (actual.getSample (0, i), expected.getSample (0, i))
                    << "envelope " << k << ", sample " << rendered + (size_t) i;

            ASSERT_EQ (together[(size_t) k]->getStage(), alone[(size_t) k]->getStage()) << "envelope " << k;
            ASSERT_EQ (together[(size_t) k]->getEnvelopeValue(), alone[(size_t) k]->getEnvelopeValue()) << "envelope " << k;
        }

        rendered += (size_t) n;
    }
}
} // namespace

namespace
{
using namespace orvelle::dsptest;

/** An envelope reads its gate through a source it keeps from the last block that summed its
    inputs. Its gate's cables change between the blocks of held notes: a source swapped for
    another (a key follow, whose trigger carries the one-value mark and the cleared mark when no
    note plays), a gain moved off 1 and back, a second cable beside the first (both sounding,
    then one of gain 0), every cable taken away (the input then plays what was put into its own
    buffer), a new plan made by a cable on the other input while the gate's stands, and a short
    block. Each block must come out to the bit as a twin's whose gate has no cable and is filled
    by hand with what the cables deliver: the sum of each cable's source times its gain. */
TEST (AdsrGateCables, EveryBlockReadsTheGateItsCablesDeliverNow)
{
    ParamSet params;
    params.set ("Synth-ADSR1-Attack", 0.003f);
    params.set ("Synth-ADSR1-Decay", 0.004f);
    params.set ("Synth-ADSR1-Sustain", 0.6f);
    params.set ("Synth-ADSR1-Release", 0.01f);
    params.set ("Synth-ADSR1-Level", 0.9f);

    // out0 and out1 play gates, out2 the velocity.
    SignalSource source { 3 };
    source.signals[0] = gates ({ { 0, 10 }, { 3, 1 }, { 2, 64 * 7 }, { 1, 1 }, { 0, 64 * 2 }, { 3, 1 }, { 2, 64 * 30 } });
    source.signals[1] = gates ({ { 0, 64 * 2 + 5 }, { 3, 1 }, { 2, 64 * 9 }, { 1, 1 }, { 0, 64 * 6 + 20 }, { 3, 1 },
                                 { 2, 64 * 30 } });
    source.signals[2] = { 1.0f };

    auto keyFollow = makeModule<brc::KeyFollow> ("Synth-Voice0-KeyFollow1", params.context());
    auto envelope = makeModule<brc::ADSR> ("Synth-Voice0-ADSR1", params.context());
    auto twin = makeModule<brc::ADSR> ("Synth-Voice1-ADSR1", params.context());

    BlockRenderer renderer;
    renderer.modules = { &source, keyFollow.get(), envelope.get(), twin.get() };
    renderer.prepare (44100.0, 64);

    auto& gate = inputOf (*envelope, "trigger_in");
    auto& twinGate = inputOf (*twin, "trigger_in");
    auto& gateA = outputOf (source, "out0");
    auto& gateC = outputOf (source, "out1");
    auto& gateB = outputOf (*keyFollow, "trigger");

    const auto lay = [&gate] (brc::Output& from, float gain = 1.0f)
    {
        auto* cable = new brc::AudioCable (&gate, &from);
        cable->gain = gain;
        gate.cables.add (cable);
    };

    const auto setGain = [&gate, &envelope] (int index, float gain)
    {
        gate.cables[index]->gain = gain;
        envelope->cableGainChanged (*gate.cables[index]);
    };

    const auto fillOwn = [&gate] (std::initializer_list<std::pair<int, int>> runs)
    {
        const auto codes = gates (runs);
        std::copy (codes.begin(), codes.end(), gate.buffer.getWritePointer (0));
    };

    struct Step
    {
        int block;
        const char* what;
        std::function<void()> change;
    };

    const std::vector<Step> script {
        { 0, "one cable from the first gate", [&] { lay (gateA); } },
        { 1, "the key follow's note starts", [&] { keyFollow->startNote (60, 0.8f, 20); } },
        { 3, "swapped for the key follow", [&] { gate.cables.clear(); lay (gateB); } },
        { 5, "its note ends", [&] { keyFollow->releaseNote (60, 7); } },
        { 6, "its note starts again", [&] { keyFollow->startNote (62, 0.8f, 3); } },
        { 7, "gain 0.5", [&] { setGain (0, 0.5f); } },
        { 9, "gain 1 again", [&] { setGain (0, 1.0f); } },
        { 10, "a second cable beside it", [&] { lay (gateC); } },
        { 12, "the second at gain 0", [&] { setGain (1, 0.0f); } },
        { 13, "the key follow's note ends", [&] { keyFollow->releaseNote (62, 40); } },
        { 15, "every cable taken away, a start put into the input",
          [&] { gate.cables.clear(); fillOwn ({ { 0, 30 }, { 3, 1 }, { 2, 33 } }); } },
        { 16, "the input's own held code", [&] { fillOwn ({ { 2, 64 } }); } },
        { 18, "the first gate again", [&] { lay (gateA); } },
        { 20, "a cable on the velocity input", [&] { connect (source, "out2", *envelope, "velocity_in"); } },
        { 21, "the second gate for the first", [&] { gate.cables.remove (0); lay (gateC); } },
        { 24, "the key follow beside it, its note starting", [&] { lay (gateB); keyFollow->startNote (64, 0.8f, 50); } },
        { 26, "the second gate's cable taken away", [&] { gate.cables.remove (0); } },
    };

    size_t next = 0;
    std::string what = "before the first change";

    for (int block = 0; block < 32; ++block)
    {
        for (; next < script.size() && script[next].block == block; ++next)
        {
            script[next].change();
            what = script[next].what;
        }

        const int n = block == 22 ? 40 : 64;

        // The twin's gate: what the cables deliver, or the input's own samples without a cable.
        renderer.events.clear();
        source.processBlock (renderer.events, renderer.levelBuffer, n);
        keyFollow->processBlock (renderer.events, renderer.levelBuffer, n);

        std::vector<float> delivered ((size_t) brc::Node::maxBlockSize, 0.0f);

        for (int i = 0; i < brc::Node::maxBlockSize; ++i)
        {
            float sum = gate.buffer.getSample (0, i);

            if (! gate.cables.isEmpty())
            {
                sum = 0.0f;

                for (auto* cable : gate.cables)
                    sum += cable->source->buffer.getSample (0, i) * cable->getGain();
            }

            delivered[(size_t) i] = sum;
        }

        envelope->processBlock (renderer.events, renderer.levelBuffer, n);
        std::copy (delivered.begin(), delivered.end(), twinGate.buffer.getWritePointer (0));
        twin->processBlock (renderer.events, renderer.levelBuffer, n);

        const auto& expected = twin->getOutput ("adsr_out")->buffer;
        const auto& actual = envelope->getOutput ("adsr_out")->buffer;

        for (int i = 0; i < brc::Node::maxBlockSize; ++i)
            ASSERT_EQ (actual.getSample (0, i), expected.getSample (0, i)) << what << ": block " << block << ", sample " << i;

        ASSERT_EQ (envelope->getStage(), twin->getStage()) << what << ": block " << block;
        ASSERT_EQ (envelope->getEnvelopeValue(), twin->getEnvelopeValue()) << what << ": block " << block;
        ASSERT_EQ (envelope->getTailSamplesRemaining(), twin->getTailSamplesRemaining()) << what << ": block " << block;
    }
}
} // namespace
