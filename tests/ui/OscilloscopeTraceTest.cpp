// The oscilloscope's picture logic and its FIFO, without GL: points, rings, the trigger and its
// queue, and the audio thread's writes racing the reader.

#include "ui/visual/OscilloscopeRenderProgram.h"
#include "ui/visual/OscilloscopeTrace.h"
#include "ui/visual/VisualizerPrograms.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
using brc::OscilloscopeTrace;

constexpr double twoPi = 6.283185307179586;

// Both channels must have the same length: size() looks at display alone, and feed() passes that
// count for the two.
struct Signal
{
    std::vector<float> display, trigger;

    int size() const { return (int) display.size(); }
};

/** A sine of the period (in samples) on both channels, starting at the phase (samples). */
Signal sine (int numSamples, double period, double amplitude = 0.5, double phase = 0.0)
{
    Signal s;

    for (int i = 0; i < numSamples; ++i)
    {
        // The phase counts in samples, like the period: with period 576 and phase 144 the signal
        // starts a quarter cycle in, at its crest.
        const auto v = (float) (amplitude * std::sin (twoPi * (i + phase) / period));
        s.display.push_back (v);
        s.trigger.push_back (v);
    }

    return s;
}

Signal constant (int numSamples, float display, float trigger)
{
    return { std::vector<float> ((size_t) numSamples, display), std::vector<float> ((size_t) numSamples, trigger) };
}

// Hands over the whole signal in one process() call, so one feed stands for one frame.
void feed (OscilloscopeTrace& trace, const Signal& s) { trace.process (s.display.data(), s.trigger.data(), s.size()); }

TEST (OscilloscopeTrace, PointsAreNineSamplesPerWholeMultipleOf44100)
{
    // The factor is how many whole times 44100 fits into the rate, but at least 1: 96000 / 44100
    // is 2.18, giving 2 * 9 = 18, while 22050 still gives 9.
    const std::pair<double, int> cases[] = { { 44100.0, 9 }, { 88200.0, 18 }, { 48000.0, 9 }, { 96000.0, 18 }, { 176400.0, 36 }, { 22050.0, 9 } };

    for (const auto& [rate, expected] : cases)
    {
        OscilloscopeTrace trace;
        trace.prepare (rate);
        EXPECT_EQ (trace.getSamplesPerPoint(), expected) << rate;
    }
}

TEST (OscilloscopeTrace, NothingIsFoldedBeforeThePreparation)
{
    OscilloscopeTrace trace;
    feed (trace, sine (900, 90.0));
    EXPECT_EQ (trace.getDisplayRing().writeIndex, 0);
    EXPECT_EQ (trace.getWindow()[10], 0.0f);
}

TEST (OscilloscopeTrace, APointHoldsTheMaximumOfItsSamples)
{
    OscilloscopeTrace trace;
    trace.prepare (44100.0);
    // 27 samples make three points of 9. The base values are negative, so a maximum that wrongly
    // started from 0 would show up in points 1 and 2.
    Signal s = constant (27, -0.2f, -0.5f);
    s.display[3] = 0.7f;   // point 0
    s.display[12] = -0.1f; // point 1
    feed (trace, s);

    const auto& ring = trace.getDisplayRing();
    EXPECT_EQ (ring.writeIndex, 3);
    EXPECT_FLOAT_EQ (ring.values[0], 0.7f);
    EXPECT_FLOAT_EQ (ring.values[1], -0.1f);
    EXPECT_FLOAT_EQ (ring.values[2], -0.2f);
    // The trigger ring also keeps the minimum of the last point, here the constant -0.5.
    EXPECT_FLOAT_EQ (trace.getTriggerRing().lastMinimum, -0.5f);
}

TEST (OscilloscopeTrace, ASineGivesAStableWindowStartingAtARisingCrossing)
{
    OscilloscopeTrace trace;
    trace.prepare (44100.0);
    // 576 samples per cycle. A window of 256 points therefore shows four cycles.
    const double period = 9.0 * 64.0; // 64 points per cycle
    const auto s = sine (44100, period, 0.5, 17.0);

    // Frames of uneven sizes, as the GL thread sees them.
    std::vector<std::array<float, OscilloscopeTrace::windowSize>> windows;
    int position = 0;

    for (int frame = 0; position < s.size(); ++frame)
    {
        // Frame sizes run through 700, 737, 774, 811 and 848. 700 samples are 77 points and 7
        // samples over, so a point begun in one frame has to be finished in the next.
        const int n = std::min (s.size() - position, 700 + 37 * (frame % 5));
        trace.process (s.display.data() + position, s.trigger.data() + position, n);
        position += n;

        // Skips the first 600 points, so that a crossing with 256 points after it has been
        // available before windows are compared.
        if (position > 9 * 600)
            windows.push_back (trace.getWindow());
    }

    ASSERT_GT (windows.size(), 10u);

    // Both the point holding the crossing and the one after it pass the rising test, so a
    // window starts at one of these two; apart from that it does not move.
    const auto& first = windows.front();

    for (const auto& w : windows)
    {
        // One of the three shifts must fit the whole window: none, one point later or one point
        // earlier. The loop stops a point short because it reads k + 1.
        bool same = true, later = true, earlier = true;

        for (int k = 0; k + 1 < OscilloscopeTrace::windowSize; ++k)
        {
            same = same && std::abs (w[(size_t) k] - first[(size_t) k]) < 1.0e-6f;
            later = later && std::abs (w[(size_t) k] - first[(size_t) k + 1]) < 1.0e-6f;
            earlier = earlier && std::abs (w[(size_t) k + 1] - first[(size_t) k]) < 1.0e-6f;
        }

        ASSERT_TRUE (same || later || earlier);
    }

    // The first point holds the crossing (or follows it): near zero, and the trace rises after
    // it for a quarter cycle.
    for (const auto& w : { windows.front(), windows.back() })
    {
        // Near the crossing one point rises by about 0.5 * sin(2 pi / 64) = 0.049, so a start up
        // to two steps above zero stays below 0.1.
        EXPECT_LT (std::abs (w[0]), 0.1f);

        for (int k = 1; k < 14; ++k)
            EXPECT_GT (w[(size_t) k], w[(size_t) k - 1]) << k;

        // A quarter cycle is 16 points, so the crest is at 16 and the trough at 48.
        EXPECT_NEAR (w[16], 0.5f, 0.02f);
        EXPECT_NEAR (w[48], -0.5f, 0.02f);
    }
}

TEST (OscilloscopeTrace, SilenceOnTheTriggerKeepsTheWindowsRingPosition)
{
    OscilloscopeTrace trace;
    trace.prepare (44100.0);
    feed (trace, sine (9 * 600, 9.0 * 64.0));
    feed (trace, constant (9 * 300, 0.3f, 0.0f)); // the crossings still waiting are used here
    // The 300 points just fed put more than 256 points behind the sine's last crossing, so the
    // queue is empty and this index is the one to hold.
    const int index = trace.getTriggerIndex();
    EXPECT_EQ (trace.getNumQueued(), 0);

    feed (trace, constant (9 * 100, 0.3f, 0.0f));
    EXPECT_EQ (trace.getTriggerIndex(), index);

    // The trigger falls from 0 to -0.4 and stays there, so there is no rising crossing to move the
    // window.
    feed (trace, constant (9 * 2000, 0.3f, -0.4f));
    EXPECT_EQ (trace.getTriggerIndex(), index);
    EXPECT_FLOAT_EQ (trace.getWindow()[0], 0.3f); // new points stream through the window
}

TEST (OscilloscopeTrace, ARecentCrossingWaitsUntil256LaterPointsExist)
{
    OscilloscopeTrace trace;
    trace.prepare (44100.0);
    feed (trace, constant (9 * 400, 0.0f, -0.5f));
    ASSERT_EQ (trace.getTriggerIndex(), 0);

    // One rising step among the newest points: queued, not used.
    Signal step = constant (9 * 10, 0.0f, -0.5f);
    // The trigger rises at the sixth of these ten points. With 400 points before it, that is ring
    // index 405.
    std::fill (step.trigger.begin() + 9 * 5, step.trigger.end(), 0.5f);
    feed (trace, step);
    EXPECT_EQ (trace.getTriggerIndex(), 0);
    EXPECT_EQ (trace.getNumQueued(), 1);

    // 200 later points: still too recent.
    feed (trace, constant (9 * 200, 0.0f, 0.5f));
    // 610 points are written now, 205 of them from the step on, which is short of 256.
    EXPECT_EQ (trace.getTriggerIndex(), 0);

    // Once 256 points follow it, the next frame starts the window there.
    feed (trace, constant (9 * 100, 0.0f, 0.5f));
    // With 710 points written, 305 lie from the step on, so the waiting crossing is taken from the
    // queue and becomes the window's start.
    EXPECT_EQ (trace.getTriggerIndex(), 405);
    EXPECT_EQ (trace.getNumQueued(), 0);
}

TEST (OscilloscopeTrace, ALongPauseUsesOnlyTheNewestSamplesAndDropsWaitingCrossings)
{
    OscilloscopeTrace trace;
    trace.prepare (44100.0);
    feed (trace, constant (9 * 400, 0.0f, -0.5f));
    Signal step = constant (9 * 10, 0.0f, -0.5f);
    std::fill (step.trigger.begin() + 9 * 5, step.trigger.end(), 0.5f);
    feed (trace, step);
    ASSERT_EQ (trace.getNumQueued(), 1);

    // More than 9000 samples at once: the first ones are never folded.
    Signal pause = constant (9 * 1000 + 9 * 50, 0.9f, -0.5f);
    // The first 50 points hold 0.9, so any of them being folded would show in the ring. The
    // remaining 1000 points are the 9000 newest samples.
    std::fill (pause.display.begin() + 9 * 50, pause.display.end(), -0.25f);
    feed (trace, pause);

    EXPECT_EQ (trace.getNumQueued(), 0);
    // Still 0 and not 405: the waiting crossing was discarded, not used.
    EXPECT_EQ (trace.getTriggerIndex(), 0);
    // The index was 410 before the pause and is 410 again after 1000 more points, so the ring has
    // come round to the same place.
    EXPECT_EQ (trace.getDisplayRing().writeIndex, 410);

    for (float v : trace.getDisplayRing().values)
        ASSERT_FLOAT_EQ (v, -0.25f);
}

TEST (OscilloscopeTrace, WindowValuesAreClampedToTheUnitRange)
{
    OscilloscopeTrace trace;
    trace.prepare (44100.0);
    Signal s = constant (9 * 4, 3.0f, -0.5f);
    // Sample 18 begins point 2. The trigger never rises, so the window starts at ring index 0 and
    // its points 0 and 2 are those of the ring.
    std::fill (s.display.begin() + 18, s.display.end(), -7.0f);
    feed (trace, s);
    EXPECT_FLOAT_EQ (trace.getWindow()[0], 1.0f);
    EXPECT_FLOAT_EQ (trace.getWindow()[2], -1.0f);
    // The clamp applies to the window alone; the ring keeps the raw 3.0.
    EXPECT_FLOAT_EQ (trace.getDisplayRing().values[0], 3.0f);
}

//==============================================================================
TEST (OscilloscopeFifo, AFullFifoDropsTheNewBlockAndKeepsTheOldest)
{
    brc::OscilloscopeRenderProgram scope (1024, 44100.0, juce::Colours::blue);
    std::vector<float> ramp (1023);

    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i;

    scope.pushAudio (ramp.data(), ramp.data(), 1000);
    scope.pushAudio (ramp.data() + 1000, ramp.data() + 1000, 23);
    // A FIFO of size 1024 holds 1023 samples, as one slot stays free to tell full from empty.
    ASSERT_EQ (scope.getNumReady(), 1023);

    const std::vector<float> later (64, -1.0f);
    scope.pushAudio (later.data(), later.data(), 64);
    EXPECT_EQ (scope.getNumReady(), 1023);
    // Drops are counted in samples, not in blocks.
    EXPECT_EQ (scope.getNumSamplesDropped(), 64);

    std::vector<float> a (1023), b (1023);
    ASSERT_EQ (scope.readAudio (a.data(), b.data(), 1023), 1023);
    EXPECT_EQ (a, ramp);

    // A block larger than the free space is dropped whole, and an invalid one is ignored.
    scope.pushAudio (later.data(), later.data(), 10);
    scope.pushAudio (nullptr, later.data(), 10);
    // The first push fits because the read emptied the FIFO. The one with a null channel adds
    // nothing, so the count stays at 10.
    EXPECT_EQ (scope.getNumReady(), 10);
}

TEST (OscilloscopeFifo, TheReaderNeverSeesATornOrReorderedBlock)
{
    brc::OscilloscopeRenderProgram scope (2048, 44100.0, juce::Colours::blue);
    // 64 * 20000 is 1,280,000 samples, below 2^24, so a float holds each sample number exactly and
    // the comparisons below can be exact.
    constexpr int block = 64, blocks = 20000;
    std::atomic<bool> done { false };

    std::thread writer ([&]
                        {
                            std::vector<float> a (block), b (block);

                            for (int n = 0; n < blocks; ++n)
                            {
                                for (int i = 0; i < block; ++i)
                                {
                                    // A sample's value is its own number, and the other channel
                                    // carries the negative, so a lost, repeated or mismatched
                                    // sample can be recognised from the values alone.
                                    a[(size_t) i] = (float) (n * block + i);
                                    b[(size_t) i] = -a[(size_t) i];
                                }

                                scope.pushAudio (a.data(), b.data(), block);
                            }

                            done = true; });

    std::vector<float> a (2048), b (2048);
    // Makes sample 0 count as following on, so the first read is not taken for a gap.
    float last = -1.0f;
    juce::int64 read = 0;

    // done is tested before the FIFO's count: once it is true the last block has been pushed, so
    // an empty FIFO then really is the end.
    while (! done || scope.getNumReady() > 0)
    {
        // 300 is not a multiple of 64, so reads can end inside a block.
        const int n = scope.readAudio (a.data(), b.data(), 300);

        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (b[(size_t) i], -a[(size_t) i]);
            ASSERT_GT (a[(size_t) i], last);

            // A gap may only open at a block boundary (a dropped block).
            if (a[(size_t) i] != last + 1.0f)
            {
                ASSERT_EQ (std::fmod (a[(size_t) i], (float) block), 0.0f);
            }

            last = a[(size_t) i];
        }

        read += n;
    }

    writer.join();
    // The drop count is read after the join, when the writer can no longer change it. Read and
    // dropped samples must add up to the 1,280,000 written.
    EXPECT_EQ (read + scope.getNumSamplesDropped(), (juce::int64) block * blocks);
}

class OscilloscopePrepare : public orvelle::uitest::EngineSuite
{
};

TEST_F (OscilloscopePrepare, TheEnginesPrepareSetsTheRateEmptiesTheFifoAndSizesThePoints)
{
    auto& programs = engine().getVisualizerPrograms();
    const std::vector<float> ones (64, 1.0f);
    // Leaves samples waiting, so that the empty FIFO after the prepare shows that it was cleared.
    programs.getOscilloscope (0).pushAudio (ones.data(), ones.data(), 64);

    // Twice 44100, so the points must grow from 9 to 18 samples, while the FIFO's size must not
    // follow the rate.
    engine().prepare (88200.0, 64);

    for (int i = 0; i < 2; ++i)
    {
        auto& scope = programs.getOscilloscope (i);
        EXPECT_EQ (scope.getSampleRate(), 88200.0);
        EXPECT_EQ (scope.getNumReady(), 0);
        EXPECT_EQ (scope.getTrace().getSamplesPerPoint(), 18);
        EXPECT_EQ (scope.getFifoSize(), 20480);
    }

    // Puts the rate back, so the engine is not left at 88200.
    engine().prepare (44100.0, 64);
}
} // namespace
