// The phase-vocoder time stretcher. There is no closed form for its output, so these tests check
// properties: a steady sine keeps its level and frequency through it, a pitch shift moves the
// frequency by the ratio, silence is copied through, a fixed seed gives a fixed output, a prime
// puts the note start right after the output latency, and nothing breaks on hostile input.
#include "SamplerTestSupport.h"

#include "dsp/sources/TimeStretcher.h"

#include <random>

namespace
{
using namespace orvelle::samplertest;

constexpr double rate = 44100.0;
constexpr int blockLength = 4096;
constexpr int interval = 1024;

/** A two-channel stretcher configured as the sampler configures it, with a fixed seed. */
struct Stretch
{
    explicit Stretch (std::uint32_t seed = 1)
    {
        stretcher.configure (2, blockLength, interval);
        stretcher.setSeed (seed);
        stretcher.reset();
    }

    /** Feeds the signal in calls of `outputBlock` output samples at the given speed (input
        samples per output sample), the same signal on both channels; returns channel 0. */
    std::vector<float> run (const std::vector<float>& input, double speed, int outputSamples, int outputBlock = 64)
    {
        std::vector<float> out;
        std::vector<float> left ((size_t) outputBlock), right ((size_t) outputBlock);
        double consumed = 0.0;
        size_t read = 0;

        while ((int) out.size() < outputSamples)
        {
            consumed += speed * outputBlock;
            const auto target = (size_t) std::llround (consumed);
            const int n = (int) (target - read);
            std::vector<float> chunk ((size_t) std::max (n, 1));

            for (int i = 0; i < n; ++i)
                chunk[(size_t) i] = read + (size_t) i < input.size() ? input[read + (size_t) i] : 0.0f;

            const float* in[] = { chunk.data(), chunk.data() };
            float* outs[] = { left.data(), right.data() };
            stretcher.process (in, n, outs, outputBlock);
            read = target;
            out.insert (out.end(), left.begin(), left.end());

            // The same input on both channels gives the same output, up to the weakest bands,
            // which take their phase from their own input.
            for (int i = 0; i < outputBlock; ++i)
                maxChannelDifference = std::max (maxChannelDifference, (double) std::abs (left[(size_t) i] - right[(size_t) i]));
        }

        return out;
    }

    brcdsp::TimeStretcher stretcher;
    double maxChannelDifference = 0.0;
};

std::vector<float> sineSignal (double frequency, int frames, float amplitude = 0.5f, int startAt = 0)
{
    std::vector<float> x ((size_t) frames, 0.0f);

    for (int i = startAt; i < frames; ++i)
        x[(size_t) i] = amplitude * (float) std::sin (2.0 * pi * frequency * (i - startAt) / rate);

    return x;
}

TEST (TimeStretcher, ASteadySineKeepsItsLevelAndFrequencyAtSpeedOne)
{
    for (const double frequency : { 440.0, 1234.5 })
    {
        Stretch s;
        const auto x = sineSignal (frequency, 60000);
        const auto y = s.run (x, 1.0, 44100);

        // Well past the latency and the first frames.
        const size_t from = 16384, to = 44100;
        const auto levelDb = gainToDb (rms (y, from, to) / rms (x, from, to));
        const auto f = dominantFrequency (y, rate, frequency * 0.95, frequency * 1.05, from, to);

        EXPECT_NEAR (levelDb, 0.0, 0.5) << frequency;
        EXPECT_NEAR (f, frequency, frequency * 0.005) << frequency;
        EXPECT_FALSE (s.stretcher.didLastBlockReanalyse());
        EXPECT_FALSE (s.stretcher.didLastBlockMapFrequencies());
    }
}

TEST (TimeStretcher, WithoutMultiplierTheBandMapIsTheIdentity)
{
    Stretch s;
    s.run (sineSignal (440.0, 20000), 1.0, 12000);

    for (int b : { 0, 1, 40, 1000, 2047 })
    {
        EXPECT_EQ (s.stretcher.getMapInputBand (b), (float) b);
        EXPECT_EQ (s.stretcher.getMapGradient (b), 1.0f);
    }
}

struct ShiftCase
{
    const char* label;
    double semitones;
    double frequency;
};

class PitchShift : public ::testing::TestWithParam<ShiftCase>
{
};

TEST_P (PitchShift, MovesTheFrequencyByTheRatio)
{
    const auto& c = GetParam();
    const double ratio = std::pow (2.0, c.semitones / 12.0);
    Stretch s;
    s.stretcher.setPitchRatio ((float) ratio, 1.0f);

    const auto y = s.run (sineSignal (c.frequency, 60000), 1.0, 44100);
    const double expected = c.frequency * ratio;
    const auto f = dominantFrequency (y, rate, expected * 0.9, expected * 1.1, 16384, 44100);

    EXPECT_NEAR (f, expected, expected * 0.005);
    EXPECT_TRUE (s.stretcher.didLastBlockMapFrequencies());
    EXPECT_GE (s.stretcher.getNumPeaks(), 1);

    // The level survives the shift within a few dB.
    EXPECT_NEAR (gainToDb (rms (y, 16384, 44100) / (0.5 / std::sqrt (2.0))), 0.0, 3.0);
}

INSTANTIATE_TEST_SUITE_P (Cases, PitchShift,
                          ::testing::Values (ShiftCase { "fifthUp", 7.0, 440.0 }, ShiftCase { "octaveDown", -12.0, 880.0 },
                                             ShiftCase { "toneUp", 2.0, 300.0 }),
                          [] (const auto& row) { return std::string (row.param.label); });

TEST (TimeStretcher, SlowerSpeedKeepsThePitch)
{
    for (const double speed : { 0.5, 2.0 })
    {
        Stretch s;
        const auto y = s.run (sineSignal (440.0, 120000), speed, 44100);
        const auto f = dominantFrequency (y, rate, 400.0, 480.0, 16384, 44100);
        EXPECT_NEAR (f, 440.0, 440.0 * 0.005) << "speed " << speed;
        EXPECT_GT (rms (y, 16384, 44100), 0.2) << "speed " << speed;
    }
}

TEST (TimeStretcher, ATonesDurationScalesByOneOverTheSpeed)
{
    // A 440 Hz burst of 30000 samples followed by silence: the stretched burst, from where its
    // level first reaches half the steady level to where it last does, lasts 30000 / speed
    // output samples (onset and end share the same latency).
    constexpr int burst = 30000;
    const auto tone = sineSignal (440.0, burst);

    for (const double speed : { 0.5, 0.75, 1.0, 1.5, 2.0 })
    {
        Stretch s;
        const auto expected = burst / speed;
        const auto y = s.run (tone, speed, (int) expected + 3 * blockLength);

        constexpr int window = 256;
        const double half = 0.5 * 0.5 / std::sqrt (2.0);
        long first = -1, last = -1;

        for (size_t i = 0; i + window <= y.size(); i += 64)
            if (rms (y, i, i + window) > half)
            {
                if (first < 0)
                    first = (long) i;

                last = (long) i;
            }

        ASSERT_GE (first, 0) << "speed " << speed;
        EXPECT_NEAR ((double) (last - first), expected, 0.02 * expected + 512.0) << "speed " << speed;
        EXPECT_NEAR (dominantFrequency (y, rate, 400.0, 480.0, (size_t) first + blockLength, (size_t) last - blockLength), 440.0, 440.0 * 0.005)
            << "speed " << speed;
    }
}

TEST (TimeStretcher, TheTonalityLimitFollowsTheMultiplier)
{
    brcdsp::TimeStretcher s;
    s.configure (1, 512, 128);

    s.setPitchRatio (4.0f, 0.5f);
    EXPECT_FLOAT_EQ (s.getTonalityLimit(), 0.25f);
    EXPECT_FLOAT_EQ (s.mapFrequency (0.1f), 0.4f);           // below the limit: multiplied
    EXPECT_FLOAT_EQ (s.mapFrequency (0.3f), 0.3f + 3.0f * 0.25f); // above: shifted

    s.setPitchRatio (2.0f, 0.0f);
    EXPECT_FLOAT_EQ (s.getTonalityLimit(), 1.0f);

    s.setPitchRatio (-1.0f, 1.0f);
    EXPECT_FLOAT_EQ (s.getFrequencyMultiplier(), 1.0f);
}

//==============================================================================
TEST (TimeStretcher, AfterLongSilenceSilentInputIsCopiedThrough)
{
    Stretch s;
    s.run (sineSignal (440.0, 8000), 1.0, 8000);

    // Silent input (energy below 1e-15 per call, but not zero, so a copy can be told apart).
    std::vector<float> quiet (64, 1.0e-9f);
    quiet[5] = -2.0e-9f;
    std::vector<float> left (128), right (128);
    const float* in[] = { quiet.data(), quiet.data() };
    float* outs[] = { left.data(), right.data() };

    int call = 0;

    for (; call < 200; ++call)
    {
        const int blocksBefore = s.stretcher.getSpectralBlockCount();
        s.stretcher.process (in, 64, outs, 64);

        if (s.stretcher.getSpectralBlockCount() == blocksBefore && left[5] == -2.0e-9f && left[6] == 1.0e-9f)
            break;
    }

    // 8192 silent samples are counted first.
    EXPECT_EQ (call, 8192 / 64);

    // Once copying, more output than input repeats the input, and no spectral block runs.
    const int blocksBefore = s.stretcher.getSpectralBlockCount();
    s.stretcher.process (in, 64, outs, 128);
    EXPECT_EQ (left[69], -2.0e-9f);
    EXPECT_EQ (left[127], 1.0e-9f);
    EXPECT_EQ (s.stretcher.getSpectralBlockCount(), blocksBefore);

    // No input at all gives zeros.
    s.stretcher.process (in, 0, outs, 16);
    EXPECT_EQ (left[3], 0.0f);

    // Sound again leaves the bypass at once.
    const auto tone = sineSignal (440.0, 64);
    const float* toneIn[] = { tone.data(), tone.data() };
    s.stretcher.process (toneIn, 64, outs, 64);
    EXPECT_EQ (s.stretcher.getSilenceCounter(), 0);
}

TEST (TimeStretcher, AFixedSeedGivesAFixedOutput)
{
    // Speed 1/4 makes time factors of 4, whose neighbour lookups are randomised.
    const auto x = sineSignal (440.0, 30000);

    Stretch a (42), b (42), c (43);
    const auto ya = a.run (x, 0.25, 12288);
    const auto yb = b.run (x, 0.25, 12288);
    const auto yc = c.run (x, 0.25, 12288);

    EXPECT_GT (a.stretcher.getLastTimeFactor(), 2.0f);
    EXPECT_EQ (ya, yb);
    EXPECT_NE (ya, yc);

    // The same object after a reset and the same seed repeats itself.
    a.stretcher.setSeed (42);
    a.stretcher.reset();
    EXPECT_EQ (a.run (x, 0.25, 12288), ya);
}

TEST (TimeStretcher, APrimeSeeksWithItsPlaybackRate)
{
    struct Case
    {
        float rate, expectedFactor;
    };

    const Case cases[] = { { 1.0f, 1.0f }, { 2.0f, 0.5f }, { 0.5f, 2.0f }, { 0.0005f, 1024.0f }, { 0.0f, 1024.0f } };

    for (const auto& c : cases)
    {
        Stretch s;
        std::vector<float> history (5120, 0.25f);
        const float* in[] = { history.data(), history.data() };
        s.stretcher.prime (in, 5120, c.rate);

        std::vector<float> chunk (64, 0.25f), left (64), right (64);
        const float* chunkIn[] = { chunk.data(), chunk.data() };
        float* outs[] = { left.data(), right.data() };
        s.stretcher.process (chunkIn, 64, outs, 64);

        EXPECT_FLOAT_EQ (s.stretcher.getLastTimeFactor(), c.expectedFactor) << c.rate;
        EXPECT_TRUE (s.stretcher.didLastBlockReanalyse()) << c.rate;
    }
}

TEST (TimeStretcher, AfterAPrimeTheNoteStartsRightAfterTheLatency)
{
    // The prime ends one input latency into the note (a sine starting at note time 0), and the
    // note continues from there: the output's first getOutputLatency() samples are the silence
    // before the note, after which the note plays at full level.
    Stretch s;
    const int inputLatency = s.stretcher.getInputLatency();
    const int outputLatency = s.stretcher.getOutputLatency();
    ASSERT_EQ (outputLatency, 2048);

    const int primeLength = blockLength + interval;
    const auto note = sineSignal (440.0, 60000, 0.5f, primeLength - inputLatency);
    const float* in[] = { note.data(), note.data() };
    s.stretcher.prime (in, primeLength, 1.0f);

    const std::vector<float> rest (note.begin() + primeLength, note.end());
    const auto y = s.run (rest, 1.0, 16384);

    const auto before = rms (y, 0, (size_t) outputLatency - 512);
    const auto after = rms (y, (size_t) outputLatency + 1024, 16384);
    EXPECT_LT (before, 0.05 * after);
    EXPECT_NEAR (gainToDb (after / (0.5 / std::sqrt (2.0))), 0.0, 0.5);
}

TEST (TimeStretcher, HostileInputNeverMakesNonFiniteOutput)
{
    Stretch s;
    std::mt19937 gen (5);
    std::uniform_real_distribution<float> amplitude (-1.0e4f, 1.0e4f);
    std::uniform_int_distribution<int> count (0, 300);
    std::uniform_real_distribution<float> ratio (0.05f, 8.0f);
    std::vector<float> in0 (400), in1 (400), out0 (64), out1 (64);

    for (int call = 0; call < 3000; ++call)
    {
        const int n = count (gen);

        for (int i = 0; i < n; ++i)
        {
            in0[(size_t) i] = amplitude (gen);
            in1[(size_t) i] = (call / 200) % 2 == 0 ? 0.0f : amplitude (gen);
        }

        if (call % 97 == 0)
            s.stretcher.setPitchRatio (ratio (gen), ratio (gen));

        const float* in[] = { in0.data(), in1.data() };
        float* outs[] = { out0.data(), out1.data() };
        s.stretcher.process (in, n, outs, 64);

        for (int i = 0; i < 64; ++i)
        {
            ASSERT_TRUE (std::isfinite (out0[(size_t) i])) << call;
            ASSERT_TRUE (std::isfinite (out1[(size_t) i])) << call;
        }
    }
}
} // namespace
