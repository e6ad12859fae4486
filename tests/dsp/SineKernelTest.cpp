// The oscillator's sine kernel against the double-precision sine rounded to single precision,
// which is what it promises (the correctly rounded sine), over the phases an oscillator reaches
// and the extremes it must survive. Lengths that are not multiples of four run the kernel's
// narrower paths on their last values, so every path meets the same reference.
//
// Then its short road against its long road, float for float to the bit: the short road's
// floats must be the long road's wherever it vouches for them, so its bound is tried on random
// arguments, on the hardest arguments the comparison of every float found for it, and on the
// edges of the quadrants and the values outside the reduction.

#include "dsp/ProcessorFeatures.h"
#include "dsp/sources/SineKernel.h"
#include "support/FloatBits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using orvelle::test::bitsOf;
using orvelle::test::floatOf;
float reference (float x)
{
    return (float) std::sin ((double) x);
}

bool same (float a, float b)
{
    return a == b || (std::isnan (a) && std::isnan (b));
}

TEST (SineKernel, IsTheCorrectlyRoundedSineOverAnOscillatorsPhases)
{
    std::mt19937 random (11);

    // A block's phases run from 0 past 2 pi by up to 64 steps of almost pi.
    for (const float range : { 6.3f, 200.0f, 1.0e5f })
        for (const int length : { 64, 63, 62, 61, 1 })
        {
            std::uniform_real_distribution<float> phase (-range, range);
            std::vector<float> x ((size_t) length), y ((size_t) length);
            int differing = 0;

            for (int round = 0; round < 2000; ++round)
            {
                for (auto& v : x)
                    v = phase (random);

                brcdsp::sinOfFloats (x.data(), y.data(), length);

                for (size_t i = 0; i < x.size(); ++i)
                    differing += same (y[i], reference (x[i])) ? 0 : 1;
            }

            EXPECT_EQ (differing, 0) << "phases up to " << range << ", " << length << " at a time";
        }
}

TEST (SineKernel, IsTheCorrectlyRoundedSineAlongAVoicesRampOfPhases)
{
    // A steady voice's phases climb by one step a sample, so four at a time mostly share a
    // quadrant (all sines, or all cosines) and now and then straddle a quadrant's edge.
    for (const float step : { 0.0005f, 0.013f, 0.14f, 0.23f, 0.7f, 1.5707964f, 3.1f })
        for (const int length : { 64, 62, 3 })
        {
            std::vector<float> x ((size_t) length), y ((size_t) length);
            int differing = 0;
            float phase = 0.0f;

            for (int block = 0; block < 3000; ++block)
            {
                for (auto& v : x)
                {
                    v = phase;
                    phase += step;
                }

                if (phase > 6.28318f)
                    phase -= 6.28318f * std::floor (phase / 6.28318f);

                brcdsp::sinOfFloats (x.data(), y.data(), length);

                for (size_t i = 0; i < x.size(); ++i)
                    differing += same (y[i], reference (x[i])) ? 0 : 1;
            }

            EXPECT_EQ (differing, 0) << "steps of " << step << ", " << length << " at a time";
        }
}

TEST (SineKernel, HugeArgumentsInfinitiesAndNaNStayInRangeAndInPlaceIsTheSame)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> x { 0.0f, 1.0f, 3.14159265f, 1048575.9f, 1048577.0f, 2.0e6f, -3.0e7f, 1.0e30f, -1.0e38f, inf, -inf,
                           std::numeric_limits<float>::quiet_NaN(), 0.5f };
    std::vector<float> y (x.size()), inPlace = x;

    brcdsp::sinOfFloats (x.data(), y.data(), (int) x.size());
    brcdsp::sinOfFloats (inPlace.data(), inPlace.data(), (int) inPlace.size());

    for (size_t i = 0; i < x.size(); ++i)
    {
        EXPECT_TRUE (same (y[i], reference (x[i]))) << x[i];
        EXPECT_TRUE (same (inPlace[i], y[i])) << x[i];

        if (std::isfinite (x[i]))
        {
            EXPECT_LE (std::abs (y[i]), 1.0f) << x[i];
        }
    }
}

using ShortRoad = int (*) (const float*, float*, int, double) noexcept;

struct Road
{
    const char* name;
    ShortRoad run; // null: the kernel itself
    bool withinLimit = false; // takes only finite arguments within the reduction limit
};

/** The kernel and each short road this processor runs, each also in its form for arguments
    within the reduction limit. */
std::vector<Road> roadsHere()
{
    std::vector<Road> roads { { "sinOfFloats", nullptr }, { "sinOfFloatsWithinLimit", nullptr, true } };

    if (brcdsp::processorHasAvx())
    {
        roads.push_back ({ "the short road in AVX", brcdsp::sineRoads::shortRoadAvx });
        roads.push_back ({ "the short road in AVX within the limit", brcdsp::sineRoads::shortRoadAvxWithinLimit, true });
    }

    if (brcdsp::processorHasAvx2AndFma())
    {
        roads.push_back ({ "the short road in AVX2 and FMA", brcdsp::sineRoads::shortRoadAvx2Fma });
        roads.push_back ({ "the short road in AVX2 and FMA within the limit", brcdsp::sineRoads::shortRoadAvx2FmaWithinLimit, true });
    }

    return roads;
}

/** Whether a road may be given x. */
bool takes (const Road& road, float x)
{
    return ! road.withinLimit || std::abs (x) <= brcdsp::sineReductionLimit;
}

/** The road over x, what a short road leaves (the last values short of a group) on the long. */
void runRoad (const Road& road, const float* x, float* y, int numValues, double bound = brcdsp::sineRoads::shortRoadBound)
{
    if (road.run == nullptr)
    {
        (road.withinLimit ? brcdsp::sinOfFloatsWithinLimit : brcdsp::sinOfFloats) (x, y, numValues);
        return;
    }

    const int done = road.run (x, y, numValues, bound);
    brcdsp::sineRoads::longRoad (x + done, y + done, numValues - done);
}

/** How many of the values differ in their bits from the long road's; the first in `first`. */
int differencesFromTheLongRoad (const Road& road, const std::vector<float>& x, float& first)
{
    std::vector<float> expected (x.size()), y (x.size());
    brcdsp::sineRoads::longRoad (x.data(), expected.data(), (int) x.size());

    // In blocks of an oscillator's size, as the kernel is called.
    for (size_t start = 0; start < x.size(); start += 64)
    {
        const int count = (int) std::min<size_t> (64, x.size() - start);
        runRoad (road, x.data() + start, y.data() + start, count);
    }

    int differing = 0;

    for (size_t i = 0; i < x.size(); ++i)
        if (bitsOf (y[i]) != bitsOf (expected[i]) && differing++ == 0)
            first = x[i];

    return differing;
}

constexpr std::uint32_t reductionLimitBits = 0x49800000; // 2^20

TEST (SineRoads, EveryRoadGivesTheLongRoadsFloatsOnRandomArguments)
{
    std::mt19937 random (23);
    std::vector<float> x;

    // Every binade up to the reduction limit alike (bit patterns drawn evenly), then the phases
    // of oscillators, then steady ramps of phases as a voice makes them.
    std::uniform_int_distribution<std::uint32_t> pattern (0, reductionLimitBits);
    std::uniform_real_distribution<float> phase (-8.0f, 8.0f);

    for (int i = 0; i < 3000000; ++i)
        x.push_back (floatOf (pattern (random) | (random() & 0x80000000u)));

    for (int i = 0; i < 3000000; ++i)
        x.push_back (phase (random));

    for (const float step : { 1.0e-4f, 0.0131f, 0.29f, 1.5707964f })
        for (float p = 0.0f; p < 2000.0f * step && p < 7.0e5f; p += step)
            x.push_back (p);

    for (const auto& road : roadsHere())
    {
        float first = 0.0f;
        EXPECT_EQ (differencesFromTheLongRoad (road, x, first), 0) << road.name << ", first at " << first;
    }
}

// The arguments whose short-road doubles lie closest to a halfway point between two floats
// while the long road's lies on its other side, found by comparing every float up to the
// reduction limit (SineRoads.DISABLED_EveryFloatUpToTheReductionLimit prints them; both short
// roads have the same hardest), with the distance from the halfway point, relative to the
// value, that only a bound above it catches. They lie where the cosine's polynomial is farthest
// from the cosine.
struct HardCase
{
    std::uint32_t bits;
    double distance;
};

const HardCase hardCases[] = {
    { 0xc24e7a93, 6.363e-11 }, // -51.6197014
    { 0x424e7a93, 6.363e-11 }, // 51.6197014
    { 0xc2eab307, 6.361e-11 }, // -117.349663
    { 0x42eab307, 6.361e-11 }, // 117.349663
    { 0xc422ea65, 6.359e-11 }, // -651.662415
    { 0x4422ea65, 6.359e-11 }, // 651.662415
    { 0xc638a28f, 6.357e-11 }, // -11816.6396
    { 0x4638a28f, 6.357e-11 }, // 11816.6396
    { 0xc2ec8863, 6.356e-11 }, // -118.26638
    { 0x42ec8863, 6.356e-11 }, // 118.26638
    { 0xc8719360, 6.355e-11 }, // -247373.5
    { 0x48719360, 6.355e-11 }, // 247373.5
    { 0x415ad3d9, 6.354e-11 }, // 13.6767206
    { 0xc15ad3d9, 6.354e-11 }, // -13.6767206
    { 0xc7c43476, 6.353e-11 }, // -100456.922
    { 0x47c43476, 6.353e-11 }, // 100456.922
    { 0x3fe53dde, 6.353e-11 }, // 1.79095054
    { 0xbfe53dde, 6.353e-11 }, // -1.79095054
    { 0x3fadffc7, 6.352e-11 }, // 1.35936821
    { 0xbfadffc7, 6.352e-11 }, // -1.35936821
    { 0x43d685c3, 6.351e-11 }, // 429.045013
    { 0xc3d685c3, 6.351e-11 }, // -429.045013
    { 0xbf524c80, 6.350e-11 }, // -0.821479797
    { 0x3f524c80, 6.350e-11 }, // 0.821479797
};

TEST (SineRoads, TheHardestArgumentsOfTheShortRoadsTakeTheLongRoad)
{
    std::vector<float> all;

    for (const auto& hard : hardCases)
        all.push_back (floatOf (hard.bits));

    for (const auto& road : roadsHere())
    {
        float first = 0.0f;
        EXPECT_EQ (differencesFromTheLongRoad (road, all, first), 0) << road.name << ", first at " << first;

        if (road.run == nullptr)
            continue;

        // Each case alone in a group of four (the short road vouches for whole groups).
        for (const auto& hard : hardCases)
        {
            const std::vector<float> group (4, floatOf (hard.bits));
            EXPECT_EQ (differencesFromTheLongRoad (road, group, first), 0) << road.name << ", " << group[0];

            // The case is still hard: a bound a little under its distance lets the short
            // road's own float through, and that is not the long road's.
            std::vector<float> loose (4), expected (4);
            road.run (group.data(), loose.data(), 4, hard.distance * 0.9);
            brcdsp::sineRoads::longRoad (group.data(), expected.data(), 4);
            EXPECT_NE (bitsOf (loose[0]), bitsOf (expected[0])) << road.name << ", " << group[0] << " is no longer a hard case";
        }
    }
}

TEST (SineRoads, QuadrantEdgesSpecialValuesAndEveryLengthInPlace)
{
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> special { 0.0f, -0.0f, 1.0e-45f, -1.0e-45f, 1.0e-38f, 1.17549435e-38f, 1.0e-20f, 3.0e-8f,
                                 1048575.9f, 1048576.0f, -1048576.0f, std::nextafter (1048576.0f, 2.0e6f), 2.0e6f, -3.0e7f,
                                 1.0e30f, -1.0e38f, 3.4028235e38f, inf, -inf, std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::signaling_NaN() };

    // The floats around each multiple of pi / 4 (where the quadrant count's rounding turns, and
    // where the sine or cosine passes zero), near zero and near the reduction limit.
    std::vector<float> edges;

    for (const double k : { 1.0, 2.0, 3.0, 4.0, 5.0, 7.0, 8.0, 63.0, 64.0, 1001.0, 1.3e6, 1334960.0 })
        for (const double sign : { 1.0, -1.0 })
        {
            float x = (float) (sign * k * 0.78539816339744830962);

            for (int step = 0; step < 3; ++step)
                x = std::nextafter (x, 0.0f);

            for (int step = 0; step < 7; ++step, x = std::nextafter (x, sign * inf))
                edges.push_back (x);
        }

    for (const auto& road : roadsHere())
    {
        float first = 0.0f;
        EXPECT_EQ (differencesFromTheLongRoad (road, edges, first), 0) << road.name << ", first at " << first;

        // Each special value at each place of a group of ordinary phases, so that the group's
        // other lanes must survive its fallback.
        for (const float value : special)
            for (int place = 0; place < 4 && takes (road, value); ++place)
            {
                std::vector<float> group { 0.3f, 2.1f, -5.0f, 4.4f };
                group[(size_t) place] = value;
                EXPECT_EQ (differencesFromTheLongRoad (road, group, first), 0) << road.name << ", " << value << " at " << place;
            }
    }

    // Every length through four groups and a remainder, out of place and in place, writing
    // nothing past the end; a NaN (the limit itself for the form within it) in the second group.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> phase (-7.0f, 7.0f);
    constexpr float untouched = 123.0f;

    for (const bool withinLimit : { false, true })
        for (int length = 0; length <= 17; ++length)
        {
            SCOPED_TRACE (withinLimit ? "sinOfFloatsWithinLimit" : "sinOfFloats");
            const auto sine = withinLimit ? brcdsp::sinOfFloatsWithinLimit : brcdsp::sinOfFloats;
            std::vector<float> x ((size_t) length);

            for (auto& v : x)
                v = phase (random);

            if (length > 5)
                x[5] = withinLimit ? -brcdsp::sineReductionLimit : std::numeric_limits<float>::quiet_NaN();

            std::vector<float> expected ((size_t) length), y ((size_t) length + 1, untouched), inPlace = x;
            inPlace.push_back (untouched);

            brcdsp::sineRoads::longRoad (x.data(), expected.data(), length);
            sine (x.data(), y.data(), length);
            sine (inPlace.data(), inPlace.data(), length);

            for (int i = 0; i < length; ++i)
            {
                EXPECT_EQ (bitsOf (y[(size_t) i]), bitsOf (expected[(size_t) i])) << "length " << length << ", " << x[(size_t) i];
                EXPECT_EQ (bitsOf (inPlace[(size_t) i]), bitsOf (expected[(size_t) i])) << "in place, length " << length;
            }

            EXPECT_EQ (y.back(), untouched) << "length " << length;
            EXPECT_EQ (inPlace.back(), untouched) << "in place, length " << length;
        }
}

// Every float up to the reduction limit, both signs, on every short road this processor runs,
// against the long road; run by hand (--gtest_also_run_disabled_tests), it takes some seconds on
// a few threads. It prints the hardest arguments of each short road for the table above: those
// whose float with no bound at all is not the long road's, ranked by the smallest bound that
// sends them to the long road.
TEST (SineRoads, DISABLED_EveryFloatUpToTheReductionLimit)
{
    const auto started = std::chrono::steady_clock::now();
    const std::vector<Road> roads = roadsHere();
    constexpr std::uint64_t perSign = (std::uint64_t) reductionLimitBits + 1;
    constexpr std::uint64_t total = 2 * perSign;
    constexpr std::uint64_t chunk = 1 << 16;
    constexpr size_t kept = 24;

    std::atomic<std::uint64_t> next { 0 };
    std::mutex merging;
    std::vector<std::uint64_t> differing (roads.size(), 0), unboundDiffering (roads.size(), 0);
    std::vector<std::vector<HardCase>> hardest (roads.size());

    // The smallest bound (within a few per cent) with which the short road gives x the long
    // road's float.
    const auto hardness = [] (ShortRoad run, float x, float expected)
    {
        double low = 1.0e-16, high = 1.0e-8;
        const float group[4] { x, x, x, x };
        float y[4];

        for (int step = 0; step < 40; ++step)
        {
            const double middle = std::sqrt (low * high);
            run (group, y, 4, middle);
            (bitsOf (y[0]) == bitsOf (expected) ? high : low) = middle;
        }

        return high;
    };

    const auto work = [&]
    {
        std::vector<float> x (chunk), expected (chunk), y (chunk);
        std::vector<std::uint64_t> myDiffering (roads.size(), 0), myUnbound (roads.size(), 0);
        std::vector<std::vector<HardCase>> mine (roads.size());

        for (std::uint64_t start; (start = next.fetch_add (chunk)) < total;)
        {
            const std::uint64_t end = std::min (total, start + chunk);
            const int count = (int) (end - start);

            for (std::uint64_t i = start; i < end; ++i)
                x[i - start] = floatOf (i < perSign ? (std::uint32_t) i : (std::uint32_t) (i - perSign) | 0x80000000u);

            brcdsp::sineRoads::longRoad (x.data(), expected.data(), count);

            for (size_t r = 0; r < roads.size(); ++r)
            {
                runRoad (roads[r], x.data(), y.data(), count);

                for (int i = 0; i < count; ++i)
                    myDiffering[r] += bitsOf (y[(size_t) i]) != bitsOf (expected[(size_t) i]) ? 1u : 0u;

                if (roads[r].run == nullptr)
                    continue;

                runRoad (roads[r], x.data(), y.data(), count, 0.0);

                for (int i = 0; i < count; ++i)
                    if (bitsOf (y[(size_t) i]) != bitsOf (expected[(size_t) i]) && ! std::isnan (x[(size_t) i]))
                    {
                        ++myUnbound[r];
                        auto& list = mine[r];
                        const double distance = hardness (roads[r].run, x[(size_t) i], expected[(size_t) i]);

                        if (list.size() < kept || distance > list.back().distance)
                        {
                            list.push_back ({ bitsOf (x[(size_t) i]), distance });
                            std::sort (list.begin(), list.end(), [] (auto& a, auto& b) { return a.distance > b.distance; });

                            if (list.size() > kept)
                                list.pop_back();
                        }
                    }
            }
        }

        const std::lock_guard<std::mutex> lock (merging);

        for (size_t r = 0; r < roads.size(); ++r)
        {
            differing[r] += myDiffering[r];
            unboundDiffering[r] += myUnbound[r];
            hardest[r].insert (hardest[r].end(), mine[r].begin(), mine[r].end());
        }
    };

    const unsigned threads = std::max (1u, std::min (8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;

    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back (work);

    for (auto& thread : pool)
        thread.join();

    const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    std::printf ("%llu floats, %u threads, %.1f s\n", (unsigned long long) total, threads, seconds);

    for (size_t r = 0; r < roads.size(); ++r)
    {
        auto& list = hardest[r];
        std::sort (list.begin(), list.end(), [] (auto& a, auto& b) { return a.distance > b.distance; });
        list.resize (std::min (list.size(), kept));

        std::printf ("%s: %llu differ from the long road; with no bound %llu would\n", roads[r].name,
                     (unsigned long long) differing[r], (unsigned long long) unboundDiffering[r]);

        for (const auto& hard : list)
            std::printf ("    { 0x%08x, %.3e }, // %.9g\n", (unsigned) hard.bits, hard.distance, (double) floatOf (hard.bits));

        EXPECT_EQ (differing[r], 0u) << roads[r].name;
    }
}
} // namespace
