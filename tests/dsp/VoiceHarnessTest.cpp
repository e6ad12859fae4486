// One voice layer's control path rendered offline: the key follow's gate drives the amplitude
// envelope, whose output drives the amplifier over a steady signal, into the voice buffer. The
// note's timing is checked where it is heard: in the voice buffer.

#include "dsp/sources/Adsr.h"
#include "dsp/sources/KeyFollow.h"
#include "dsp/sources/Vca.h"
#include "ModulatorTestSupport.h"

#include <cmath>

namespace
{
using namespace orvelle::dsptest;

class VoiceHarness : public testing::Test
{
protected:
    void SetUp() override
    {
        keyFollow = makeModule<brc::KeyFollow> ("Synth-Voice0-KeyFollow1", params.context());
        adsr = makeModule<brc::ADSR> ("Synth-Voice0-ADSR1", params.context());
        vca = makeModule<brc::VCA> ("Synth-Voice0-VCA1", params.context());

        // As the default wiring lays them; the source stands in for the layer's filter output.
        connect (*keyFollow, "trigger", *adsr, "trigger_in");
        connect (*keyFollow, "velocity", *vca, "vel_in");
        connect (*adsr, "adsr_out", *vca, "adsr_in");
        connect (signal, "out0", *vca, "in0");
        connect (signal, "out1", *vca, "in1");
        signal.signals[0] = { 0.5f };
        signal.signals[1] = { -0.5f };

        renderer.modules = { &signal, keyFollow.get(), adsr.get(), vca.get() };
        renderer.prepare (44100.0, 64);

        set ("Attack", 0.5f);
        set ("Decay", 0.3f);
        set ("Sustain", 0.6f);
        set ("Release", 0.4f);
        set ("Level", 1.0f);
    }

    void set (const char* key, float value) { params.set (juce::String ("Synth-ADSR1-") + key, value); }

    /** Renders 64-sample blocks; records the voice buffer's left channel, the gate and the
        envelope stage at the end of each block. */
    void blocks (int count)
    {
        for (int b = 0; b < count; ++b)
        {
            renderer.renderBlock (64);
            const auto* left = renderer.levelBuffer.getReadPointer (0);
            voiceLeft.insert (voiceLeft.end(), left, left + 64);
            record (*keyFollow->getOutput ("trigger"), 64, gate);
            stagesByBlock.push_back (adsr->getStage());

            for (const auto& event : renderer.events)
                events.emplace_back ((int) (voiceLeft.size() - 64) + event.getSamplePosition(), event.kind);
        }
    }

    int firstSampleAtOrAbove (float level, size_t from = 0) const
    {
        for (size_t i = from; i < voiceLeft.size(); ++i)
            if (voiceLeft[i] >= level)
                return (int) i;
        return -1;
    }

    int firstSilentSample (size_t from) const
    {
        for (size_t i = from; i < voiceLeft.size(); ++i)
            if (voiceLeft[i] == 0.0f)
                return (int) i;
        return -1;
    }

    int firstBlockWithStage (int stage, size_t fromBlock) const
    {
        for (size_t b = fromBlock; b < stagesByBlock.size(); ++b)
            if (stagesByBlock[b] == stage)
                return (int) b;
        return -1;
    }

    ParamSet params;
    SignalSource signal { 2 };
    BlockRenderer renderer;
    std::unique_ptr<brc::KeyFollow> keyFollow;
    std::unique_ptr<brc::ADSR> adsr;
    std::unique_ptr<brc::VCA> vca;

    std::vector<float> voiceLeft, gate;
    std::vector<int> stagesByBlock;
    std::vector<std::pair<int, int>> events; // (sample, kind)
};

TEST_F (VoiceHarness, ANoteFromGateToSilence)
{
    blocks (2);
    keyFollow->startNote (60, 1.0f, 10);
    const int start = 128 + 10;
    blocks (600); // about 0.87 s held

    // Gate and note-on event at the exact sample; the envelope stays closed until it.
    EXPECT_EQ (gate[(size_t) start - 1], 0.0f);
    EXPECT_EQ (gate[(size_t) start], 3.0f);
    EXPECT_EQ (gate[(size_t) start + 1], 2.0f);
    ASSERT_FALSE (events.empty());
    EXPECT_EQ (events.front(), std::make_pair (start, 1));
    for (int i = 0; i <= start; ++i)
        ASSERT_EQ (voiceLeft[(size_t) i], 0.0f) << i;
    EXPECT_GT (voiceLeft[(size_t) start + 1], 0.0f);

    // The 0.5 s attack reaches the full level (0.5 here) after about 22050 held samples.
    const int peak = firstSampleAtOrAbove (0.5f);
    EXPECT_NEAR (peak - start, 22050, 10);

    // Then the decay settles on the sustain level.
    EXPECT_FLOAT_EQ (voiceLeft.back(), 0.5f * 0.6f);
    EXPECT_FLOAT_EQ (renderer.levelBuffer.getSample (1, 63), -0.5f * 0.6f);

    // Release at sample 30 of the next block: a code 1 and a note-off there, then the release
    // curve from 0.6 heads for -0.02 and passes 1e-4 after ln (0.62 / 0.0201) / ln 51 of 0.4 s.
    keyFollow->releaseNote (60, 30);
    const int end = (int) voiceLeft.size() + 30;
    blocks (1000);

    EXPECT_EQ (gate[(size_t) end], 1.0f);
    EXPECT_EQ (gate[(size_t) end + 1], 0.0f);
    EXPECT_EQ (events.back(), std::make_pair (end, 2));

    const int silent = firstSilentSample ((size_t) end);
    const double expectedRelease = 0.4 * 44100.0 * std::log (0.62 / 0.0201) / std::log (51.0);
    EXPECT_NEAR (silent - end, expectedRelease, 4.0);

    // After silence the envelope keeps the voice busy for three seconds of tail, then idles.
    const auto silentBlock = (size_t) silent / 64;
    EXPECT_EQ (stagesByBlock[silentBlock + 1], brc::ADSR::tail);
    blocks (2200);
    const int idleBlock = firstBlockWithStage (brc::ADSR::idle, silentBlock);
    ASSERT_GT (idleBlock, 0);
    EXPECT_NEAR ((idleBlock - (int) silentBlock) * 64, 3 * 44100, 64);

    for (size_t i = (size_t) silent; i < voiceLeft.size(); ++i)
        ASSERT_EQ (voiceLeft[i], 0.0f) << i;
}

TEST_F (VoiceHarness, FastReleaseSilencesTheVoiceInTwentyMilliseconds)
{
    set ("Sustain", 1.0f);
    set ("Attack", 0.01f);
    set ("Release", 5.0f);

    keyFollow->startNote (64, 1.0f, 0);
    blocks (100);
    ASSERT_FLOAT_EQ (voiceLeft.back(), 0.5f);

    // A stolen voice: both flags set, the note ended at sample 0 of the next block.
    adsr->setFastRelease (true);
    keyFollow->releaseNote (64, 0);
    const int end = (int) voiceLeft.size();
    blocks (40);

    // From 1 the 20 ms curve passes 1e-4 about one sample before 882 samples.
    const int silent = firstSilentSample ((size_t) end);
    EXPECT_GE (silent - end, 875);
    EXPECT_LE (silent - end, 884);
}

TEST_F (VoiceHarness, ASwitchedOffLayerAddsNothing)
{
    vca->setEnableParam (&params.get ("Synth-Engines1-On"));
    params.set ("Synth-Engines1-On", 0.0f);

    keyFollow->startNote (60, 1.0f, 0);
    blocks (50);

    for (float sample : voiceLeft)
        ASSERT_EQ (sample, 0.0f);
    EXPECT_GT (adsr->getEnvelopeValue(), 0.0f) << "the envelope runs on; only the amplifier is off";
}
} // namespace
