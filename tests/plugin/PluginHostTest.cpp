// Loads the built VST3 bundle and VST2 library the way a host does and checks what every host
// relies on: instantiation, buses, MIDI flags, silent rendering and the state round trip.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "support/TestSupport.h"

#include <set>
#include <vector>

namespace
{
struct Deliverable
{
    const char* label;
    const char* path;
    bool vst3;
};

void PrintTo (const Deliverable& d, std::ostream* os) { *os << d.label; }

std::unique_ptr<juce::AudioPluginFormat> makeFormat (bool vst3)
{
    if (vst3)
        return std::make_unique<juce::VST3PluginFormat>();

    return std::make_unique<juce::VSTPluginFormat>();
}

class PluginHostTest : public testing::TestWithParam<Deliverable>
{
protected:
    void SetUp() override
    {
        const auto& d = GetParam();
        ASSERT_TRUE (juce::File (d.path).exists()) << d.path;

        format = makeFormat (d.vst3);
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, d.path);
        ASSERT_EQ (found.size(), 1) << "no plug-in type found in " << d.path;
        description = *found[0];

        juce::String error;
        instance = format->createInstanceFromDescription (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override
    {
        instance = nullptr;
        orvelle::test::pumpMessages (20);
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_P (PluginHostTest, IdentifiesItself)
{
    EXPECT_EQ (instance->getName(), "Orvelle");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.manufacturerName, "BRC");
    EXPECT_TRUE (description.version.startsWith ("1.1.0")) << description.version;
}

TEST_P (PluginHostTest, HasOneStereoOutputAndNoInput)
{
    EXPECT_EQ (instance->getBusCount (true), 0);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);

    // A VST2 host groups output pins into buses from the pins' speaker flags, which the fst
    // headers leave at zero, so there the two channels arrive as pins rather than one bus.
    if (GetParam().vst3)
    {
        ASSERT_EQ (instance->getBusCount (false), 1);
        EXPECT_EQ (instance->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    }
}

TEST_P (PluginHostTest, AcceptsAndProducesMidi)
{
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());
}

TEST_P (PluginHostTest, RendersSilentFiniteBlocksOfTwoHundredSamples)
{
    instance->prepareToPlay (48000.0, 200);

    juce::AudioBuffer<float> buffer (2, 200);
    juce::MidiBuffer midi;

    for (int block = 0; block < 50; ++block)
    {
        buffer.clear();
        midi.clear();
        instance->processBlock (buffer, midi);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
    instance->releaseResources();
}

TEST_P (PluginHostTest, StateSurvivesARoundTrip)
{
    juce::MemoryBlock first;
    instance->getStateInformation (first);
    ASSERT_GT (first.getSize(), 0u);

    instance->setStateInformation (first.getData(), (int) first.getSize());

    juce::MemoryBlock second;
    instance->getStateInformation (second);
    EXPECT_EQ (first, second);
}

/** The host order, ids and host names of the parameters, as the parameter tables list them. */
std::vector<std::pair<juce::String, juce::String>> readParameterListing()
{
    std::vector<std::pair<juce::String, juce::String>> rows;
    juce::StringArray lines;
    juce::File (ORVELLE_SOURCE_DIR "/tests/params/ParameterListing.tsv").readLines (lines);

    for (const auto& line : lines)
    {
        if (line.startsWith ("#") || line.trim().isEmpty())
            continue;

        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        rows.emplace_back (fields[2], fields[3]);
    }

    return rows;
}

TEST_P (PluginHostTest, ShowsEveryParameterWithItsIdAndName)
{
    const auto listing = readParameterListing();
    ASSERT_EQ (listing.size(), 919u);

    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), 919);

    // A VST2 host knows parameters by index only and shows short names; a VST3 host knows them
    // by the 31-bit hash of the parameter's id, which must therefore be unique. The VST3 adds
    // its bypass and MIDI controller parameters after ours.
    std::set<juce::String> vst3Ids;

    for (int i = 0; i < 919; ++i)
    {
        const auto& [id, name] = listing[(size_t) i];
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (hosted, nullptr);

        if (GetParam().vst3)
        {
            const auto expectedId = juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
            EXPECT_EQ (hosted->getParameterID(), expectedId) << id;
            EXPECT_EQ (hosted->getName (1024), name) << id;
            vst3Ids.insert (hosted->getParameterID());
        }
        else
        {
            EXPECT_EQ (hosted->getParameterID(), juce::String (i));
            EXPECT_TRUE (name.startsWith (hosted->getName (1024))) << name << " / " << hosted->getName (1024);
        }
    }

    if (GetParam().vst3)
        EXPECT_EQ (vst3Ids.size(), 919u);
    else
        EXPECT_EQ (params.size(), 919);
}

const Deliverable deliverables[] {
    { "VST3", ORVELLE_VST3_PATH, true },
    { "VST2", ORVELLE_VST2_PATH, false },
};

INSTANTIATE_TEST_SUITE_P (Deliverables, PluginHostTest, testing::ValuesIn (deliverables),
                          [] (const testing::TestParamInfo<Deliverable>& p) { return std::string (p.param.label); });
} // namespace
