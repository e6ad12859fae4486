// The LFO: its stored waves, free and synced periods, phase offset, delay and fade-in,
// retriggering with and without "retrigg", the noise generator, and a sample clock that keeps
// its phase in sessions longer than 2^31 samples.

#include "dsp/sources/Lfo.h"
#include "ModulatorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using namespace orvelle::dsptest;

enum ShapeChoice
{
    sine = 0,
    triangle = 1,
    saw = 2,
    square = 3,
    noise = 4
};

class LfoFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        lfo = makeModule<brc::Lfo> ("Modulation-Modulation0-Lfo1", params.context());
        connect (source, "out0", *lfo, "trigIn");
        renderer.modules = { &source, lfo.get() };
    }

    void set (const char* key, float value) { params.set (juce::String ("Modulation-Modulation0-Lfo1-") + key, value); }

    void sync (float bpm, int divisionChoice)
    {
        set ("Hostsync", 1.0f);
        set ("Speed_bpm", (float) divisionChoice);
        lfo->setTempo (bpm);
    }

    /** Renders numSamples in 64-sample blocks with the given gate codes on "trigIn" (0 after
        they run out) and returns "out". */
    std::vector<float> render (int numSamples, std::vector<float> codes = {})
    {
        codes.push_back (0.0f);
        source.signals[0] = std::move (codes);
        source.position = 0;

        std::vector<float> out;
        for (int done = 0; done < numSamples; done += 64)
        {
            const int n = juce::jmin (64, numSamples - done);
            renderer.renderBlock (n);
            record (*lfo->getOutput ("out"), n, out);
        }
        return out;
    }

    /** Renders one sample per block and returns the table position after each sample. */
    std::vector<float> positions (int numSamples, std::vector<float> codes = {})
    {
        codes.push_back (0.0f);
        source.signals[0] = std::move (codes);
        source.position = 0;

        std::vector<float> at;
        for (int i = 0; i < numSamples; ++i)
        {
            renderer.renderBlock (1);
            at.push_back (lfo->meterValue (0));
        }
        return at;
    }

    /** Indexes where the table position wraps from the end of the wave to its start. */
    static std::vector<int> wraps (const std::vector<float>& tablePositions)
    {
        std::vector<int> at;
        for (size_t i = 1; i < tablePositions.size(); ++i)
            if (tablePositions[i] < tablePositions[i - 1])
                at.push_back ((int) i);
        return at;
    }

    ParamSet params;
    SignalSource source { 1 };
    BlockRenderer renderer;
    std::unique_ptr<brc::Lfo> lfo;
};

//==============================================================================
TEST (LfoShapes, EmbeddedWavesHoldTheirValuesAndQuirks)
{
    const auto table = [] (int shape) { return brcdsp::parseLfoShapeText (brcdsp::getLfoShapeText (shape)); };
    const auto sineTable = table (sine);
    const auto triangleTable = table (triangle);
    const auto sawTable = table (saw);
    const auto squareTable = table (square);
    const auto noiseTable = table (noise);

    for (int i = 0; i < brcdsp::lfoShapePoints; ++i)
    {
        const auto expected = std::round (std::sin (2.0 * juce::MathConstants<double>::pi * i / 256.0) * 10000.0) / 10000.0;
        ASSERT_NEAR (sineTable[(size_t) i], expected, 1.0e-6) << "sine " << i;
    }

    EXPECT_FLOAT_EQ (triangleTable[64], 1.0f);
    EXPECT_FLOAT_EQ (triangleTable[128], 0.0f);
    EXPECT_FLOAT_EQ (triangleTable[129], -0.0469f);   // the falling half skips two steps after 0
    EXPECT_FLOAT_EQ (triangleTable[192], -1.0312f);   // and dips below -1
    EXPECT_FLOAT_EQ (triangleTable[193], -1.0f);
    EXPECT_FLOAT_EQ (triangleTable[256], 0.0f);

    EXPECT_FLOAT_EQ (sawTable[0], -1.0f);
    EXPECT_FLOAT_EQ (sawTable[1], -0.9922f);
    EXPECT_FLOAT_EQ (sawTable[255], 1.0f);
    EXPECT_FLOAT_EQ (sawTable[256], -1.0f);

    EXPECT_EQ (squareTable[126], 1.0f);
    EXPECT_EQ (squareTable[127], 0.0f);
    EXPECT_EQ (squareTable[128], -1.0f);
    EXPECT_EQ (squareTable[255], -1.0f);
    EXPECT_EQ (squareTable[256], 1.0f);

    EXPECT_FLOAT_EQ (noiseTable[0], -0.4485f);
    EXPECT_FLOAT_EQ (noiseTable[15], -0.4485f);
    EXPECT_FLOAT_EQ (noiseTable[16], -0.566f);
    EXPECT_FLOAT_EQ (noiseTable[255], 0.5164f);
    EXPECT_EQ (noiseTable[256], 0.0f) << "the final separator gives an empty last entry";
}

TEST (LfoShapes, TextReaderTakesEmptyTokensAsZeroAndStopsAtTheTableEnd)
{
    const auto parsed = brcdsp::parseLfoShapeText (" 1.5,\n -2 ,, 0.25,");
    EXPECT_EQ (parsed[0], 1.5f);
    EXPECT_EQ (parsed[1], -2.0f);
    EXPECT_EQ (parsed[2], 0.0f);
    EXPECT_EQ (parsed[3], 0.25f);
    EXPECT_EQ (parsed[4], 0.0f);
    EXPECT_EQ (parsed[256], 0.0f);

    std::string many;
    for (int i = 0; i < 300; ++i)
        many += std::to_string (i) + ",";
    EXPECT_EQ (brcdsp::parseLfoShapeText (many.c_str())[256], 256.0f);
}

//==============================================================================
TEST_F (LfoFixture, FreeRateOfOneHertzWrapsOncePerSecond)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        renderer.prepare (rate, 64);
        set ("Shape", saw);
        set ("Speed", 1.0f);
        set ("Hostsync", 0.0f);

        const auto at = wraps (positions ((int) rate * 4 + 100, { 3.0f }));
        ASSERT_GE (at.size(), 3u) << rate;

        // The phase grows by 256 / rate per sample in single precision, so a period may drift
        // by rounding; a tenth of a percent covers it.
        for (size_t k = 1; k < at.size(); ++k)
            EXPECT_NEAR (at[k] - at[k - 1], rate, rate * 0.001) << rate;
    }
}

struct SyncCase
{
    const char* label;
    float bpm;
    int divisionChoice;
    double sampleRate;
    int expectedPeriod;
};

void PrintTo (const SyncCase& c, std::ostream* os) { *os << c.label; }

class LfoSync : public LfoFixture, public testing::WithParamInterface<SyncCase>
{
};

TEST_P (LfoSync, PeriodIsTheBarDividedByTheDivision)
{
    const auto& c = GetParam();
    renderer.prepare (c.sampleRate, 64);
    set ("Shape", saw);
    sync (c.bpm, c.divisionChoice);

    const auto at = wraps (positions (c.expectedPeriod * 5 + 10));
    ASSERT_GE (at.size(), 4u);

    // The synced phase follows the sample clock from prepare: wraps land on its multiples.
    for (size_t k = 0; k < at.size(); ++k)
        EXPECT_EQ (at[k], c.expectedPeriod * (int) (k + 1)) << k;
}

// The divisions are choice indexes of "1/64,1/32,1/16,1/8,1/4,1/2,full bar".
INSTANTIATE_TEST_SUITE_P (Lfo, LfoSync,
                          testing::Values (SyncCase { "Quarter120At44k", 120.0f, 4, 44100.0, 22050 },
                                           SyncCase { "Eighth90At48k", 90.0f, 3, 48000.0, 16000 },
                                           SyncCase { "Bar120At44k", 120.0f, 6, 44100.0, 88200 },
                                           SyncCase { "Sixteenth140At44k", 140.0f, 2, 44100.0, 4725 },
                                           SyncCase { "Half60At96k", 60.0f, 5, 96000.0, 192000 }),
                          [] (const testing::TestParamInfo<SyncCase>& row) { return std::string (row.param.label); });

TEST_F (LfoFixture, ARestartDoesNotMoveTheSyncedPhase)
{
    renderer.prepare (44100.0, 64);
    set ("Shape", saw);
    set ("Delay", 0.0f);
    sync (120.0f, 4);

    std::vector<float> codes (30000, 0.0f);
    codes[5000] = 3.0f;
    codes[16000] = 3.0f;
    const auto at = wraps (positions (50000, codes));

    ASSERT_GE (at.size(), 2u);
    EXPECT_EQ (at[0], 22050);
    EXPECT_EQ (at[1], 44100);
}

TEST_F (LfoFixture, HalfAPhaseOffsetStartsTheSineAtZeroGoingNegative)
{
    renderer.prepare (44100.0, 64);
    set ("Shape", sine);
    set ("Phase", 0.5f);
    sync (120.0f, 6); // a slow synced phase that starts at 0 from prepare

    const auto out = render (2000);
    EXPECT_NEAR (out[1], 0.0f, 1.0e-3f);
    EXPECT_LT (out[1], 0.0f);
    EXPECT_LT (out[1000], out[500]);
    EXPECT_LT (out[500], 0.0f);
}

TEST_F (LfoFixture, ReadingLimitsTheTrianglesDipToMinusOne)
{
    renderer.prepare (44100.0, 64);
    set ("Shape", triangle);
    set ("Phase", 0.75f);
    set ("FadeIn", 0.0f); // full gain from the second sample
    sync (120.0f, 6);

    const auto out = render (10);
    EXPECT_EQ (out[1], -1.0f);
}

//==============================================================================
TEST_F (LfoFixture, DelayThenLinearFadeInAfterARestart)
{
    renderer.prepare (44100.0, 64);
    set ("Shape", square);   // 1 over the first half of the cycle
    set ("Speed", 0.15f);    // a cycle of 6.7 s, so the fade is seen on a constant
    set ("Delay", 0.1f);
    set ("FadeIn", 0.2f);
    set ("Retrigg", 1.0f);

    render (30000);          // the fade-in that follows prepare
    const auto out = render (15000, { 3.0f });

    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[4400], 0.0f);

    // 4410 samples of delay (within float rounding of the elapsed time), then a linear ramp of
    // 8820 samples.
    int fadeStart = -1;
    for (size_t i = 0; i < out.size() && fadeStart < 0; ++i)
        if (out[i] > 0.0f)
            fadeStart = (int) i;

    EXPECT_NEAR (fadeStart, 4410, 2);
    EXPECT_NEAR (out[(size_t) fadeStart + 4410], 0.5f, 0.002f);
    EXPECT_NEAR (out[(size_t) fadeStart + 2205], 0.25f, 0.002f);
    EXPECT_EQ (out[(size_t) fadeStart + 8830], 1.0f);
}

TEST_F (LfoFixture, ShortestDelayAndFadeReachFullGainAtOnce)
{
    renderer.prepare (44100.0, 64);
    set ("Shape", square);
    set ("Speed", 0.15f);
    set ("Delay", 0.0f);
    set ("FadeIn", 0.0f);

    const auto out = render (10, { 3.0f });
    EXPECT_EQ (out[2], 1.0f);
}

TEST_F (LfoFixture, RetriggOnRestartsAtEveryNoteStart)
{
    renderer.prepare (44100.0, 64);
    set ("Shape", square);
    set ("Speed", 0.15f);
    set ("Delay", 0.05f);
    set ("Retrigg", 1.0f);
    render (10000);

    std::vector<float> codes (12000, 2.0f);
    codes[0] = 3.0f;
    codes[6000] = 3.0f; // a second note while the first is held
    const auto out = render (12000, codes);

    EXPECT_EQ (out[5990], 1.0f);
    EXPECT_EQ (out[6100], 0.0f) << "the second note restarted the delay";
}

TEST_F (LfoFixture, RetriggOffRestartsOnlyAtThePhrasesFirstNote)
{
    renderer.prepare (44100.0, 64);
    set ("Shape", square);
    set ("Speed", 0.15f);
    set ("Delay", 0.05f);
    set ("Retrigg", 0.0f);
    render (10000);

    // A stray note end with nothing held must not make the count negative, or the next
    // phrase would not restart.
    std::vector<float> codes (30000, 0.0f);
    codes[0] = 1.0f;
    codes[100] = 3.0f;   // first note: restart
    codes[6000] = 3.0f;  // second, overlapping: no restart
    codes[9000] = 1.0f;
    codes[10000] = 1.0f; // both released
    codes[20000] = 3.0f; // a new phrase: restart
    const auto out = render (30000, codes);

    EXPECT_EQ (out[200], 0.0f);
    EXPECT_EQ (out[5900], 1.0f);
    EXPECT_EQ (out[6100], 1.0f) << "an overlapping note must not restart";
    EXPECT_EQ (out[19900], 1.0f);
    EXPECT_EQ (out[20100], 0.0f) << "the next phrase restarts";
}

//==============================================================================
/** The generator the noise wave holds: seed * 196314165 + 907633515 in 32 bits, read as a
    signed number over 2^31. */
std::vector<float> noiseDraws (int count)
{
    std::vector<float> values;
    std::uint64_t seed = 10000000u;

    for (int i = 0; i < count; ++i)
    {
        seed = (seed * 196314165u + 907633515u) & 0xffffffffu;
        const auto signedSeed = seed >= 0x80000000u ? (std::int64_t) seed - 0x100000000LL : (std::int64_t) seed;
        values.push_back ((float) ((double) signedSeed / 2147483648.0));
    }

    return values;
}

TEST_F (LfoFixture, NoiseHoldsOneGeneratorValuePerCycle)
{
    renderer.prepare (44100.0, 64);
    set ("Shape", noise);
    set ("Level", 0.5f);
    sync (120.0f, 4);

    const auto out = render (22050 * 4);
    const auto draws = noiseDraws (3);

    // Nothing is drawn before the first wrap.
    EXPECT_EQ (out[100], 0.0f);
    EXPECT_EQ (out[22049], 0.0f);

    for (int cycle = 1; cycle <= 3; ++cycle)
        for (int i : { 0, 1000, 22049 })
            ASSERT_FLOAT_EQ (out[(size_t) (cycle * 22050 + i)], draws[(size_t) cycle - 1] * 0.5f) << cycle << ", " << i;

    // Every LFO starts from the same seed.
    auto second = makeModule<brc::Lfo> ("Modulation-Modulation0-Lfo1", params.context());
    BlockRenderer other;
    other.modules = { second.get() };
    other.prepare (44100.0, 64);
    second->setTempo (120.0f);
    std::vector<float> secondOut;
    for (int b = 0; b < 400; ++b)
    {
        other.renderBlock (64);
        record (*second->getOutput ("out"), 64, secondOut);
    }
    EXPECT_FLOAT_EQ (secondOut[22100], draws[0] * 0.5f);
}

//==============================================================================
TEST_F (LfoFixture, SyncedPhaseIsUnchangedPastTwoToTheThirtyOneSamples)
{
    renderer.prepare (44100.0, 64);
    set ("Shape", saw);
    sync (120.0f, 4);
    render (1000);

    // Thirteen and a half hours in: the clock crosses 2^31 during this render.
    const std::int64_t start = (std::int64_t (1) << 31) - 30000;
    lfo->setSampleClock (start);
    const auto tablePositions = positions (60000);

    const auto at = wraps (tablePositions);
    ASSERT_GE (at.size(), 2u);
    for (int w : at)
        EXPECT_EQ ((start + w) % 22050, 0) << "wrap at clock " << start + w;

    EXPECT_EQ (lfo->getSampleClock(), start + 60000);

    // Every position is the one the clock gives, on both sides of 2^31.
    for (size_t i : { (size_t) 10, (size_t) 29999, (size_t) 30000, (size_t) 59999 })
    {
        const auto expected = 256.0 * (double) ((start + (std::int64_t) i) % 22050) / 22050.0;
        EXPECT_NEAR (tablePositions[i], expected, 1.0e-3) << i;
    }
}

TEST_F (LfoFixture, BipolarAndOnDoNotChangeTheOutput)
{
    renderer.prepare (44100.0, 64);
    set ("Shape", sine);
    set ("Speed", 3.0f);
    const auto reference = render (20000, { 3.0f });

    renderer.prepare (44100.0, 64);
    set ("Bipolar", 1.0f);
    set ("On", 0.0f);
    lfo->voiceReset();
    EXPECT_TRUE (lfo->isActive());
    EXPECT_EQ (render (20000, { 3.0f }), reference);
}

//==============================================================================
/** A steady block (a finished fade, a free phase, one gate value, no played note) skips the
    per-sample checks for restarts and the fade. A twin LFO whose gate flips between two codes
    that change nothing never takes that road, so the two must agree to the bit on every sample,
    through restarts, delays and fades that end inside a block. */
struct SteadyCase
{
    const char* label;
    int shape;
    float speed, phase, delay, fadeIn;
    bool retrigg;
    float heldCode; // the gate between restarts
    int blockSize;
};

void PrintTo (const SteadyCase& c, std::ostream* os) { *os << c.label; }

class LfoSteadyBlocks : public testing::TestWithParam<SteadyCase>
{
};

TEST_P (LfoSteadyBlocks, GiveTheSamplesOfThePerSampleRoad)
{
    const auto& c = GetParam();
    ParamSet params;
    const juce::String prefix ("Modulation-Modulation0-Lfo1-");
    params.set (prefix + "Shape", (float) c.shape);
    params.set (prefix + "Speed", c.speed);
    params.set (prefix + "Phase", c.phase);
    params.set (prefix + "Delay", c.delay);
    params.set (prefix + "FadeIn", c.fadeIn);
    params.set (prefix + "Retrigg", c.retrigg ? 1.0f : 0.0f);
    params.set (prefix + "Level", 0.7f);

    auto steady = makeModule<brc::Lfo> ("Modulation-Modulation0-Lfo1", params.context());
    auto flipping = makeModule<brc::Lfo> ("Modulation-Modulation0-Lfo1", params.context());
    SignalSource source { 2 };
    connect (source, "out0", *steady, "trigIn");
    connect (source, "out1", *flipping, "trigIn");
    BlockRenderer renderer;
    renderer.modules = { &source, steady.get(), flipping.get() };
    renderer.prepare (48000.0, 64);

    // Note starts now and then (with "retrigg" off, a release and a new phrase between them),
    // and a played note later;
    // the twin's gate alternates the held code with 0, which changes nothing either.
    const int total = 48000 * 3;
    std::vector<float> gate ((size_t) total, c.heldCode), flipped;

    for (int start : { 0, 20011, 70003 })
        gate[(size_t) start] = 3.0f;

    if (! c.retrigg)
        gate[70000] = 1.0f;

    flipped = gate;

    for (size_t i = 1; i < flipped.size(); i += 2)
        if (flipped[i] == c.heldCode)
            flipped[i] = 0.0f;

    source.signals = { gate, flipped };

    std::vector<float> a, b;

    for (int done = 0; done < total; done += c.blockSize)
    {
        const int n = juce::jmin (c.blockSize, total - done);

        // A played note, as the engine tells of one, restarts both from the middle of a block.
        if (done >= 100000 && done - c.blockSize < 100000)
            for (auto* lfo : { steady.get(), flipping.get() })
                lfo->playedNoteStarted (n / 2, true);

        renderer.renderBlock (n);
        record (*steady->getOutput ("out"), n, a);
        record (*flipping->getOutput ("out"), n, b);
        ASSERT_EQ (steady->meterValue (0), flipping->meterValue (0)) << "block at " << done;
    }

    size_t differing = 0, first = a.size();

    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
        {
            ++differing;
            first = std::min (first, i);
        }

    EXPECT_EQ (differing, 0u) << "first at sample " << first;
    EXPECT_NE (*std::max_element (a.begin(), a.end()), 0.0f) << "the LFO sounded";
}

INSTANTIATE_TEST_SUITE_P (
    Lfo, LfoSteadyBlocks,
    testing::Values (SteadyCase { "sine", sine, 3.7f, 0.0f, 0.0f, 0.0f, true, 2.0f, 64 },
                     SteadyCase { "triangleOffsetOddBlocks", triangle, 11.3f, 0.3f, 0.0f, 0.0f, true, 2.0f, 37 },
                     SteadyCase { "sawDelayAndFade", saw, 5.0f, 0.75f, 0.1f, 0.27f, true, 2.0f, 64 },
                     SteadyCase { "squareRetriggOffHeldAtEnd", square, 0.9f, 0.1f, 0.05f, 0.01f, false, 2.0f, 64 },
                     SteadyCase { "noiseFast", noise, 40.0f, 0.5f, 0.0f, 0.02f, true, 2.0f, 64 },
                     SteadyCase { "sineGateHeldAtOneWithRetrigg", sine, 2.2f, 0.0f, 0.0f, 0.0f, true, 1.0f, 64 },
                     SteadyCase { "sawThreeSampleBlocks", saw, 17.0f, 0.2f, 0.01f, 0.01f, true, 2.0f, 3 }),
    [] (const testing::TestParamInfo<SteadyCase>& row) { return caseName (row.index, row.param.label); });
} // namespace
