// The content records the samplers play: the sample (its properties, audio, direction and loop
// cross-fade) and the instrument mapping (ranges, round robin, pan side, lookups).
#include "SamplerTestSupport.h"

#include "core/Identifiers.h"

#include <limits>

namespace
{
using namespace orvelle::samplertest;
namespace ids = brc::ids;

TEST (SampleRecord, MissingPropertiesAreWrittenWithDefaultsAndPresentOnesKept)
{
    juce::ValueTree tree ("SAMPLE");
    tree.setProperty (ids::rootNote, 48, nullptr);
    tree.setProperty (ids::loopEnd, 0.5f, nullptr);
    brc::Sample sample (tree);

    EXPECT_EQ (sample.getRootNote(), 48);
    EXPECT_FLOAT_EQ (sample.getLoopEnd(), 0.5f);

    const std::pair<juce::Identifier, double> defaults[] = {
        { ids::pitch, 1.0 }, { ids::start, 0.0 },  { ids::end, 1.0 },      { ids::loopStart, 0.0 }, { ids::hiNote, 127 },
        { ids::loNote, 0 },  { ids::bpm, 120.0 },  { ids::loVel, 0 },      { ids::hiVel, 127 },     { ids::attack, 0.0 },
        { ids::decay, 0.0 }, { ids::fineTune, 0 }, { ids::loopCrossFade, 0 },
    };

    for (const auto& [key, value] : defaults)
    {
        ASSERT_TRUE (tree.hasProperty (key)) << key.toString();
        EXPECT_DOUBLE_EQ ((double) tree.getProperty (key), value) << key.toString();
    }

    EXPECT_FALSE ((bool) tree.getProperty (ids::loopEnabled));
    EXPECT_FALSE ((bool) tree.getProperty (ids::reversed));
}

TEST (SampleRecord, AnotherTreeTypeGivesAFreshSampleTree)
{
    brc::Sample sample (juce::ValueTree ("PRESET"));
    EXPECT_TRUE (sample.state.hasType (ids::SAMPLE));
    EXPECT_EQ (sample.getRootNote(), 60);
}

TEST (SampleRecord, AudioKeepsTwoChannelsAndFourSilentExtraFrames)
{
    const auto six = makeSignal (6, 100, [] (int c, int i) { return (float) (c * 1000 + i + 1); });
    auto sample = makeSample (six, 0.0);

    EXPECT_EQ (sample->getNumSamples(), 100);
    EXPECT_EQ (sample->getAudio().getNumChannels(), 2);
    EXPECT_EQ (sample->getAudio().getNumSamples(), 104);
    EXPECT_DOUBLE_EQ (sample->getSampleRate(), 44100.0); // a missing rate counts as 44100
    EXPECT_FLOAT_EQ (sample->getAudio().getSample (1, 99), 1100.0f);

    for (int i = 100; i < 104; ++i)
        EXPECT_EQ (sample->getAudio().getSample (0, i), 0.0f);

    EXPECT_TRUE (sample->isLoaded());
    EXPECT_FALSE (makeSample (juce::AudioBuffer<float> (2, 0), 48000.0)->isLoaded());
}

TEST (SampleRecord, ReversingMirrorsAudioAndMarkersAndBack)
{
    auto sample = rampSample (10, 1, { { ids::start, 0.1f }, { ids::end, 0.5f }, { ids::loopStart, 0.2f }, { ids::loopEnd, 0.3f } });
    sample->rebuildLoopCrossfadeIfStale();
    ASSERT_FALSE (sample->isLoopCrossfadeStale());

    sample->state.setProperty (ids::reversed, true, nullptr);

    EXPECT_TRUE (sample->isAudioReversed());
    EXPECT_EQ (sample->getAudio().getSample (0, 0), 9.0f);
    EXPECT_EQ (sample->getAudio().getSample (0, 9), 0.0f);
    EXPECT_EQ (sample->getAudio().getSample (0, 10), 0.0f); // the extra frames stay where they are
    EXPECT_NEAR (sample->getStart(), 0.5f, 1.0e-6f);
    EXPECT_NEAR (sample->getEnd(), 0.9f, 1.0e-6f);
    EXPECT_NEAR (sample->getLoopStart(), 0.7f, 1.0e-6f);
    EXPECT_NEAR (sample->getLoopEnd(), 0.8f, 1.0e-6f);
    EXPECT_TRUE (sample->isLoopCrossfadeStale());

    // The same direction again changes nothing.
    sample->setReversed (true);
    EXPECT_EQ (sample->getAudio().getSample (0, 0), 9.0f);

    sample->state.setProperty (ids::reversed, false, nullptr);
    EXPECT_EQ (sample->getAudio().getSample (0, 0), 0.0f);
    EXPECT_NEAR (sample->getStart(), 0.1f, 1.0e-6f);
    EXPECT_NEAR (sample->getEnd(), 0.5f, 1.0e-6f);
}

TEST (SampleRecord, AudioOfAReversedSamplePlaysBackwardsWithItsStoredMarkers)
{
    auto sample = rampSample (10, 1, { { ids::reversed, true }, { ids::start, 0.1f }, { ids::end, 0.5f } });

    EXPECT_EQ (sample->getAudio().getSample (0, 0), 9.0f);
    EXPECT_FLOAT_EQ (sample->getStart(), 0.1f);
    EXPECT_FLOAT_EQ (sample->getEnd(), 0.5f);
}

struct CrossfadeCase
{
    const char* label;
    float loopStart, loopEnd, amount;
    int first, end, fadeLength;
};

class LoopCrossfadeRegion : public ::testing::TestWithParam<CrossfadeCase>
{
};

TEST_P (LoopCrossfadeRegion, FollowsTheLoopPoints)
{
    const auto& c = GetParam();
    auto sample = rampSample (1000, 1, { { ids::loopStart, c.loopStart }, { ids::loopEnd, c.loopEnd }, { ids::loopCrossFade, c.amount } });

    ASSERT_TRUE (sample->rebuildLoopCrossfadeIfStale());
    EXPECT_FALSE (sample->rebuildLoopCrossfadeIfStale()); // only once per change

    const auto x = sample->getLoopCrossfade();
    EXPECT_EQ (x.first, c.first);
    EXPECT_EQ (x.end, c.end);
    EXPECT_EQ (x.fadeLength, c.fadeLength);
}

INSTANTIATE_TEST_SUITE_P (Cases, LoopCrossfadeRegion,
                          ::testing::Values (CrossfadeCase { "fifth", 0.25f, 0.75f, 0.2f, 650, 750, 100 },
                                             CrossfadeCase { "none", 0.25f, 0.75f, 0.0f, 0, 0, 0 },
                                             CrossfadeCase { "loopAtZero", 0.0f, 0.75f, 0.5f, 0, 0, 0 },
                                             CrossfadeCase { "limitedByLoopStart", 0.05f, 0.95f, 0.5f, 900, 950, 50 },
                                             CrossfadeCase { "emptyLoop", 0.5f, 0.5f, 0.5f, 0, 0, 0 },
                                             CrossfadeCase { "markerBeyondEnd", 0.5f, 1.5f, 0.2f, 900, 1000, 100 }),
                          [] (const auto& row) { return std::string (row.param.label); });

TEST (SampleRecord, CrossfadeFramesJoinTheLoopEndToTheLoopStart)
{
    // Loop [250, 750), fade over 100 frames: frame k of [650, 750) fades the material before
    // the loop start (150 + k) in over the material before the loop end (650 + k).
    auto sample = rampSample (1000, 1, { { ids::loopStart, 0.25f }, { ids::loopEnd, 0.75f }, { ids::loopCrossFade, 0.2f } });
    sample->rebuildLoopCrossfadeIfStale();

    for (int k : { 0, 1, 50, 99 })
    {
        const float fadeIn = (float) k / 100.0f;
        const float expected = (float) (150 + k) * fadeIn + (float) (650 + k) * (1.0f - fadeIn);
        EXPECT_TRUE (sample->isInLoopCrossfade (650 + k));
        EXPECT_NEAR (sample->getLoopCrossfadeFrame (0, 650 + k), expected, 1.0e-3f) << k;
    }

    EXPECT_FALSE (sample->isInLoopCrossfade (649));
    EXPECT_FALSE (sample->isInLoopCrossfade (750));

    // The join: the region starts on the raw frame before it and heads for the loop start.
    EXPECT_NEAR (sample->getLoopCrossfadeFrame (0, 650), 650.0f, 1.0e-3f);
}

TEST (SampleRecord, LoopEditsMarkTheCrossfadeStale)
{
    auto sample = rampSample (1000);
    sample->rebuildLoopCrossfadeIfStale();

    for (const auto& key : { ids::loopStart, ids::loopEnd, ids::loopEnabled, ids::loopCrossFade })
    {
        ASSERT_FALSE (sample->isLoopCrossfadeStale());
        sample->state.setProperty (key, 0.4f, nullptr);
        EXPECT_TRUE (sample->isLoopCrossfadeStale()) << key.toString();
        sample->rebuildLoopCrossfadeIfStale();
    }

    sample->state.setProperty (ids::rootNote, 50, nullptr);
    EXPECT_FALSE (sample->isLoopCrossfadeStale());
}

//==============================================================================
struct RangeCase
{
    int lo, hi, start, end;
};

TEST (InstrumentMappingRecord, InclusiveBoundsBecomeHalfOpenRanges)
{
    constexpr int most = std::numeric_limits<int>::max(), least = std::numeric_limits<int>::min();

    // The last rows are bounds a damaged or hostile mapping file can hold: they are held to
    // MIDI numbers (an unchecked "hi + 1" of the largest int overflows).
    const RangeCase cases[] = { { 0, 127, 0, 128 }, { 60, 60, 60, 61 }, { 70, 50, 50, 51 }, { 36, 48, 36, 49 },
                                { 0, most, 0, 128 }, { most, most, 127, 128 }, { least, -5, 0, 1 }, { -10, 60, 0, 61 },
                                { 200, 300, 127, 128 } };

    for (const auto& c : cases)
    {
        const auto r = brc::InstrumentMapping::rangeFromBounds (c.lo, c.hi);
        EXPECT_EQ (r.getStart(), c.start) << c.lo << ".." << c.hi;
        EXPECT_EQ (r.getEnd(), c.end) << c.lo << ".." << c.hi;
    }
}

/** A mapping of two groups: group 0 holds a full-range sample and one for notes 40..50, group 1
    a sample for notes 60..72 only. */
struct TwoGroupMapping
{
    TwoGroupMapping()
    {
        mapping = new brc::InstrumentMapping ("Test Keys", "instance-1");
        mapping->addGroup();
        mapping->addGroup();
        full = mapping->addSample (0, rampSample (100));
        low = mapping->addSample (0, rampSample (100, 2, { { ids::loNote, 40 }, { ids::hiNote, 50 } }));
        high = mapping->addSample (1, rampSample (100, 2, { { ids::loNote, 60 }, { ids::hiNote, 72 }, { ids::loVel, 10 } }));
    }

    brc::InstrumentMapping::Ptr mapping;
    brc::InstrumentMapping::SampleData* full = nullptr;
    brc::InstrumentMapping::SampleData* low = nullptr;
    brc::InstrumentMapping::SampleData* high = nullptr;
};

TEST (InstrumentMappingRecord, StoredBoundsOutsideMidiNumbersAreHeldAndLogged)
{
    LogCapture log;
    brc::InstrumentMapping::Ptr mapping = new brc::InstrumentMapping ("Hostile", "instance-2");
    mapping->addGroup();
    auto* wide = mapping->addSample (0, rampSample (100, 1, { { ids::loNote, 100 }, { ids::hiNote, std::numeric_limits<int>::max() },
                                                              { ids::hiVel, std::numeric_limits<int>::max() } }));
    ASSERT_NE (wide, nullptr);

    EXPECT_EQ (mapping->getSampleForMidi (127, 127, 0), wide);
    EXPECT_EQ (mapping->getSampleForMidi (100, 1, 0), wide);
    EXPECT_EQ (mapping->getSampleForMidi (99, 100, 0), nullptr);
    EXPECT_TRUE (log.contains ("are held to 0..127"));
}

TEST (InstrumentMappingRecord, LookupTakesTheFirstMatchOfTheGroup)
{
    TwoGroupMapping m;
    LogCapture log;

    EXPECT_EQ (m.mapping->getSampleForMidi (45, 100, 0), m.full); // overlapping: the earlier wins
    EXPECT_EQ (m.mapping->getSampleForMidi (64, 100, 1), m.high);
    EXPECT_EQ (m.mapping->getSampleForMidi (64, 5, 1), nullptr); // below the velocity range
    EXPECT_EQ (m.mapping->getSampleForMidi (40, 100, 1), nullptr);
    EXPECT_TRUE (log.contains ("InstrumentMapping::getSampleForMidi - No match found for MIDI note: 64, velocity: 5 in instrument: Test Keys"));
    EXPECT_EQ (m.full->audio, &m.full->sample->getAudio());
}

TEST (InstrumentMappingRecord, InvalidGroupIndexAnswersNullWithAWarning)
{
    TwoGroupMapping m;
    LogCapture log;

    EXPECT_EQ (m.mapping->getSampleForMidi (60, 100, 2), nullptr);
    EXPECT_EQ (m.mapping->getSampleForMidi (60, 100, -1), nullptr);
    EXPECT_TRUE (log.contains ("InstrumentMapping::getSampleForMidi - Invalid group index: 2 (total groups: 2)"));
}

TEST (InstrumentMappingRecord, RoundRobinCyclesThroughTheGroups)
{
    TwoGroupMapping m;
    std::vector<int> order;

    for (int i = 0; i < 5; ++i)
        order.push_back (m.mapping->getNextRoundRobinIndex());

    EXPECT_EQ (order, (std::vector<int> { 0, 1, 0, 1, 0 }));
}

TEST (InstrumentMappingRecord, WithoutGroupsThereIsNoRoundRobinIndex)
{
    brc::InstrumentMapping::Ptr empty (new brc::InstrumentMapping ("Empty"));
    LogCapture log;

    EXPECT_EQ (empty->getNextRoundRobinIndex(), -1);
    EXPECT_TRUE (log.contains ("InstrumentMapping::getNextRoundRobinIndex - No groups available"));
    EXPECT_EQ (empty->getSampleForNoteOn (60, 100), nullptr);
}

TEST (InstrumentMappingRecord, SamplesWithoutAudioAreLeftOut)
{
    brc::InstrumentMapping::Ptr mapping (new brc::InstrumentMapping ("Keys"));
    mapping->addGroup();
    LogCapture log;

    brc::Sample::Ptr unloaded (new brc::Sample());
    unloaded->file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("Quiet Pad.wav");
    EXPECT_EQ (mapping->addSample (0, unloaded), nullptr);
    EXPECT_EQ (mapping->addSample (0, nullptr), nullptr);
    EXPECT_EQ (mapping->addSample (3, rampSample (10)), nullptr);
    EXPECT_EQ (mapping->getNumSamplesInGroup (0), 0);
    EXPECT_TRUE (log.contains ("InstrumentMapping::Constructor - Sample audio buffer is empty: Quiet Pad.wav"));
    EXPECT_TRUE (log.contains ("InstrumentMapping::Constructor - Warning: null sample in group"));
}

TEST (InstrumentMappingRecord, PanSideAlternates)
{
    brc::InstrumentMapping::Ptr mapping (new brc::InstrumentMapping ("Keys"));
    EXPECT_FALSE (mapping->getPanSide());
    EXPECT_TRUE (mapping->flipPanSide());
    EXPECT_FALSE (mapping->flipPanSide());
    EXPECT_TRUE (mapping->flipPanSide());
    EXPECT_TRUE (mapping->getPanSide());
}

namespace
{
std::atomic<juce::uint32> logClockMs { 5000 };
juce::uint32 logClock() { return logClockMs.load(); }
} // namespace

TEST (SamplerAudioLogPath, RepeatedLinesAreRateLimitedAndCounted)
{
    // The limits count on a clock the test steps.
    brc::SamplerAudioLog::setClock (logClock);
    LogCapture log;

    for (int i = 0; i < 500; ++i)
        brc::SamplerAudioLog::post (brc::SamplerAudioLog::Topic::noMapping,
                                    brc::SamplerAudioLog::Line() << "repeated line " << 7 << " at " << 0.25f);

    EXPECT_EQ (log.count ("repeated line 7 at 0.25"), 1);

    // Other topics have limits of their own.
    brc::SamplerAudioLog::post (brc::SamplerAudioLog::Topic::mappingBusy, brc::SamplerAudioLog::Line() << "another topic");
    EXPECT_TRUE (log.contains ("another topic"));

    // A millisecond before the interval ends the line is still held back; at its end the next
    // line passes and reports what was held back.
    logClockMs += brc::SamplerAudioLog::topicIntervalMs - 1;
    brc::SamplerAudioLog::post (brc::SamplerAudioLog::Topic::noMapping, brc::SamplerAudioLog::Line() << "repeated line " << 7 << " at " << 0.25f);
    EXPECT_EQ (log.count ("repeated line 7 at 0.25"), 1);
    logClockMs += 1;
    brc::SamplerAudioLog::post (brc::SamplerAudioLog::Topic::noMapping, brc::SamplerAudioLog::Line() << "repeated line " << 7 << " at " << 0.25f);
    EXPECT_TRUE (log.contains ("repeated line 7 at 0.25 (500 similar lines suppressed)"));
    brc::SamplerAudioLog::setClock (nullptr);
}

TEST (SamplerAudioLogPath, NumbersAreWrittenWithoutAllocatingFormatters)
{
    struct Case
    {
        float value;
        const char* text;
    };

    const Case cases[] = { { 0.0f, "0" }, { -3.5f, "-3.5" }, { 1.0f / 3.0f, "0.333333" }, { 1.0e10f, "10000e6" },
                           { std::numeric_limits<float>::quiet_NaN(), "nan" }, { -std::numeric_limits<float>::infinity(), "-inf" } };

    for (const auto& c : cases)
    {
        brc::SamplerAudioLog::Line line;
        line << c.value;
        EXPECT_STREQ (line.c_str(), c.text);
    }

    brc::SamplerAudioLog::Line ints;
    ints << 0 << " " << -42 << " " << std::numeric_limits<int>::min();
    EXPECT_STREQ (ints.c_str(), "0 -42 -2147483648");

    brc::SamplerAudioLog::Line longLine;

    for (int i = 0; i < 100; ++i)
        longLine << "abcdef";

    EXPECT_EQ (longLine.length(), brc::SamplerAudioLog::maxLineLength);
}
} // namespace
