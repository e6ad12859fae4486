// The voice amplifier (envelope times signal, added into the voice buffer) and the master output
// module (level ramp, silence below -60 dB, meters).

#include "dsp/sources/OutModule.h"
#include "dsp/sources/Vca.h"
#include "ModulatorTestSupport.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
using namespace orvelle::dsptest;

class VcaFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        vca = makeModule<brc::VCA> ("Synth-Voice3-VCA2", params.context());
        vca->setChannelOffset (2);

        for (const auto* port : { "in0", "in1", "adsr_in", "vel_in" })
            connect (source, juce::String ("out") + juce::String (portIndex (port)), *vca, port);

        for (int i = 0; i < 64; ++i)
        {
            source.signals[0].push_back (0.5f);
            source.signals[1].push_back (-1.0f + (float) i / 32.0f);
            source.signals[2].push_back ((float) i / 64.0f);
            source.signals[3].push_back (1.0f);
        }
    }

    static int portIndex (const char* port)
    {
        const juce::StringArray names { "in0", "in1", "adsr_in", "vel_in" };
        return names.indexOf (port);
    }

    /** Renders one block into a voice buffer whose channels already hold `existing`. */
    juce::AudioBuffer<float> renderInto (float existing)
    {
        juce::AudioBuffer<float> voice (4, 64);
        for (int c = 0; c < 4; ++c)
            juce::FloatVectorOperations::fill (voice.getWritePointer (c), existing, 64);

        EventBuffer events;
        source.position = 0;
        source.processBlock (events, voice, 64);
        vca->processBlock (events, voice, 64);
        return voice;
    }

    ParamSet params;
    SignalSource source { 4 };
    std::unique_ptr<brc::VCA> vca;
};

TEST_F (VcaFixture, MultipliesBySampleAndAddsAtItsChannelOffset)
{
    const auto voice = renderInto (0.1f);

    for (int i = 0; i < 64; ++i)
    {
        const float envelope = (float) i / 64.0f;
        EXPECT_FLOAT_EQ (voice.getSample (2, i), 0.1f + 0.5f * envelope) << i;
        EXPECT_FLOAT_EQ (voice.getSample (3, i), 0.1f + (-1.0f + (float) i / 32.0f) * envelope) << i;
        EXPECT_EQ (voice.getSample (0, i), 0.1f);
        EXPECT_EQ (voice.getSample (1, i), 0.1f);
    }

    EXPECT_EQ (outputOf (*vca, "out0").buffer.getMagnitude (0, 0, 64), 0.0f);
}

/** Every sample on its own, whatever the voice buffer's length (whole vectors, a part of one,
    a single sample): the port keeps signal times envelope over its whole buffer, and only the
    voice buffer's samples get it added, exactly. in1 sums two cables, so that its samples are
    its own buffer, which keeps that sum (only in0 keeps its product, for the oscilloscope); in0
    reads its one cable in place. */
TEST_F (VcaFixture, EverySampleIsItsProductAddedWhateverTheVoiceBufferLength)
{
    connect (source, "out3", *vca, "in1");
    std::vector<float> envelope;
    for (int i = 0; i < 64; ++i)
        envelope.push_back (0.3f + 0.7f * std::sin (0.37f * (float) i));
    source.signals[2] = envelope;

    for (const int length : { 64, 61, 16, 13, 8, 7, 1 })
    {
        SCOPED_TRACE (length);
        juce::AudioBuffer<float> voice (4, length);
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < length; ++i)
                voice.setSample (c, i, 0.01f * (float) (c + 1) + 0.001f * (float) i);

        EventBuffer events;
        juce::AudioBuffer<float> scratch (4, 64);
        source.position = 0;
        source.processBlock (events, scratch, 64);
        vca->processBlock (events, voice, 64);

        for (int i = 0; i < 64; ++i)
        {
            const float product0 = source.signals[0][(size_t) i] * envelope[(size_t) i];
            const float sum1 = source.signals[1][(size_t) i] + source.signals[3][(size_t) i];
            const float product1 = sum1 * envelope[(size_t) i];
            ASSERT_EQ (inputOf (*vca, "in0").buffer.getSample (0, i), product0) << i;
            ASSERT_EQ (inputOf (*vca, "in1").buffer.getSample (0, i), sum1) << i;

            if (i < length)
            {
                ASSERT_EQ (voice.getSample (2, i), (0.03f + 0.001f * (float) i) + product0) << i;
                ASSERT_EQ (voice.getSample (3, i), (0.04f + 0.001f * (float) i) + product1) << i;
                ASSERT_EQ (voice.getSample (0, i), 0.01f + 0.001f * (float) i);
            }
        }
    }
}

/** A channel offset at the voice buffer's last channel or past it: in0 still holds its product
    and in1's own buffer (it reads its cable in place) stays as it was, and only the channels
    inside the buffer get a port's product added, in0's at the offset and in1's at the channel
    after. */
TEST_F (VcaFixture, OnlyChannelsInsideTheVoiceBufferGetTheProducts)
{
    for (const int offset : { 0, 2, 3, 4 })
    {
        SCOPED_TRACE (offset);
        vca->setChannelOffset (offset);

        // No port keeps the products of the case before.
        inputOf (*vca, "in0").buffer.clear();
        inputOf (*vca, "in1").buffer.clear();
        const auto voice = renderInto (0.25f);

        for (int i = 0; i < 64; ++i)
        {
            const float envelope = source.signals[2][(size_t) i];
            const float product0 = source.signals[0][(size_t) i] * envelope;
            const float product1 = source.signals[1][(size_t) i] * envelope;
            ASSERT_EQ (inputOf (*vca, "in0").buffer.getSample (0, i), product0) << i;
            ASSERT_EQ (inputOf (*vca, "in1").buffer.getSample (0, i), 0.0f) << i;

            for (int c = 0; c < 4; ++c)
            {
                const float expected = c == offset ? 0.25f + product0 : (c == offset + 1 ? 0.25f + product1 : 0.25f);
                ASSERT_EQ (voice.getSample (c, i), expected) << "channel " << c << ", sample " << i;
            }
        }
    }
}

TEST_F (VcaFixture, AClosedEnvelopeAddsNothing)
{
    std::fill (source.signals[2].begin(), source.signals[2].end(), 0.0f);
    const auto voice = renderInto (0.0f);
    EXPECT_EQ (voice.getMagnitude (0, 64), 0.0f);
}

TEST_F (VcaFixture, PanAndVelocityDoNotChangeTheOutput)
{
    const auto reference = renderInto (0.0f);

    params.set ("Synth-VCA2-Pan", -1.0f);
    std::fill (source.signals[3].begin(), source.signals[3].end(), 0.0f);
    const auto changed = renderInto (0.0f);

    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (changed.getSample (c, i), reference.getSample (c, i));
}

TEST_F (VcaFixture, TheFirstInactiveBlockClearsThePortsOnce)
{
    renderInto (0.0f);
    ASSERT_NE (inputOf (*vca, "in0").buffer.getMagnitude (0, 0, 64), 0.0f);

    juce::AudioBuffer<float> voice (4, 64);
    vca->processInactive (64, voice);
    EXPECT_TRUE (inputOf (*vca, "in0").buffer.hasBeenCleared());
    EXPECT_TRUE (inputOf (*vca, "in1").buffer.hasBeenCleared());

    // Later inactive blocks leave the ports alone.
    fillPort (inputOf (*vca, "in0"), 0.75f);
    vca->processInactive (64, voice);
    EXPECT_EQ (inputOf (*vca, "in0").buffer.getSample (0, 5), 0.75f);
}

/** The amplifier keeps what its inputs deliver from the last block that summed them. Its cables
    change between blocks: the signal's source swapped and taken away (the input then plays its
    own buffer), the envelope's gain moved off 1 and back and its source swapped, a second cable
    on the second signal (summed), then at gain 0 (read in place again), a new plan made by the
    velocity's cable alone, every cable of an input taken away and laid again. Each block must
    add to the voice buffer, and show on the tap, to the bit what a twin adds and shows whose
    inputs have no cable and are filled by hand with what the cables deliver: the sum of each
    cable's source times its gain, in cable order. */
TEST_F (VcaFixture, EveryBlockMultipliesWhatItsCablesDeliverNow)
{
    SignalSource other { 3 };

    // Signals that differ from block to block, none of them -0.
    for (int i = 0; i < 64 * 20; ++i)
    {
        const auto t = (float) i;
        source.signals[0].push_back (0.25f + 0.5f * std::sin (0.05f * t));
        source.signals[1].push_back (-0.75f + std::fmod (0.013f * t, 1.5f));
        source.signals[2].push_back (0.1f + 0.8f * std::fabs (std::sin (0.003f * t)));
        other.signals[0].push_back (0.6f * std::cos (0.031f * t) + 0.01f);
        other.signals[1].push_back (0.3f + std::fmod (0.007f * t, 0.5f));
        other.signals[2].push_back (1.0f - std::fmod (0.002f * t, 0.9f));
    }

    auto twin = makeModule<brc::VCA> ("Synth-Voice4-VCA2", params.context());
    twin->setChannelOffset (2);

    auto& in0 = inputOf (*vca, "in0");
    auto& in1 = inputOf (*vca, "in1");
    auto& envelope = inputOf (*vca, "adsr_in");

    const auto lay = [] (brc::Input& input, brc::Output& from)
    { input.cables.add (new brc::AudioCable (&input, &from)); };

    const auto setGain = [this] (brc::Input& input, int index, float gain)
    {
        input.cables[index]->gain = gain;
        vca->cableGainChanged (*input.cables[index]);
    };

    struct Step
    {
        int block;
        const char* what;
        std::function<void()> change;
    };

    const std::vector<Step> script {
        { 2, "the signal from another source", [&] { in0.cables.clear(); lay (in0, outputOf (other, "out0")); } },
        { 4, "the envelope at gain 0.5", [&] { setGain (envelope, 0, 0.5f); } },
        { 5, "the envelope at gain 1 again", [&] { setGain (envelope, 0, 1.0f); } },
        { 6, "a second cable on the second signal", [&] { lay (in1, outputOf (other, "out1")); } },
        { 8, "that cable at gain 0", [&] { setGain (in1, 1, 0.0f); } },
        { 9, "the signal's cable taken away", [&] { in0.cables.clear(); } },
        { 11, "the signal's first source again", [&] { lay (in0, outputOf (source, "out0")); } },
        { 12, "the envelope from another source", [&] { envelope.cables.remove (0); lay (envelope, outputOf (other, "out2")); } },
        { 13, "the velocity's cable taken away", [&] { inputOf (*vca, "vel_in").cables.clear(); } },
        { 15, "the second signal's cables taken away", [&] { in1.cables.clear(); } },
        { 16, "the second signal from another source", [&] { lay (in1, outputOf (other, "out1")); } },
    };

    const auto delivered = [] (const brc::Input& input)
    {
        std::vector<float> samples (input.buffer.getReadPointer (0), input.buffer.getReadPointer (0) + 64);

        if (! input.cables.isEmpty())
            for (int i = 0; i < 64; ++i)
            {
                float sum = 0.0f;

                for (auto* cable : input.cables)
                    sum += cable->source->buffer.getSample (0, i) * cable->getGain();

                samples[(size_t) i] = sum;
            }

        return samples;
    };

    EventBuffer events;
    juce::AudioBuffer<float> scratch (4, 64);
    size_t next = 0;
    std::string what = "before the first change";

    for (int block = 0; block < 18; ++block)
    {
        for (; next < script.size() && script[next].block == block; ++next)
        {
            script[next].change();
            what = script[next].what;
        }

        source.processBlock (events, scratch, 64);
        other.processBlock (events, scratch, 64);

        for (const auto* port : { "in0", "in1", "adsr_in" })
        {
            const auto samples = delivered (inputOf (*vca, port));
            std::copy (samples.begin(), samples.end(), inputOf (*twin, port).buffer.getWritePointer (0));
        }

        juce::AudioBuffer<float> voice (4, 64), twinVoice (4, 64);

        for (auto* bus : { &voice, &twinVoice })
            for (int c = 0; c < 4; ++c)
                juce::FloatVectorOperations::fill (bus->getWritePointer (c), 0.05f * (float) (c + 1), 64);

        vca->processBlock (events, voice, 64);
        twin->processBlock (events, twinVoice, 64);

        const auto* tap = vca->getScopeSamples();
        const auto* twinTap = twin->getScopeSamples();

        for (int i = 0; i < 64; ++i)
        {
            ASSERT_EQ (voice.getSample (2, i), twinVoice.getSample (2, i)) << what << ": block " << block << ", sample " << i;
            ASSERT_EQ (voice.getSample (3, i), twinVoice.getSample (3, i)) << what << ": block " << block << ", sample " << i;
            ASSERT_EQ (tap[i], twinTap[i]) << what << ": block " << block << ", sample " << i;
        }
    }
}

//==============================================================================
class OutModuleFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        out = makeModule<brc::OutModule> ("MasterFx-MasterFx0-OutModule1", params.context());
        connect (source, "out0", *out, "in0");
        connect (source, "out1", *out, "in1");
        connect (source, "out2", *out, "levelModIn");
        renderer.modules = { &source, out.get() };
    }

    void setInput (float left, float right)
    {
        source.signals[0] = { left };
        source.signals[1] = { right };
    }

    /** Renders numSamples in blocks of blockSize and returns "out0" (and "out1" in right). */
    std::vector<float> render (int numSamples, int blockSize, std::vector<float>* right = nullptr)
    {
        std::vector<float> left;

        for (int done = 0; done < numSamples; done += blockSize)
        {
            const int n = juce::jmin (blockSize, numSamples - done);
            renderer.renderBlock (n);
            record (outputOf (*out, "out0"), n, left);

            if (right != nullptr)
                record (outputOf (*out, "out1"), n, *right);
        }

        return left;
    }

    ParamSet params;
    SignalSource source { 3 };
    BlockRenderer renderer;
    std::unique_ptr<brc::OutModule> out;
};

TEST_F (OutModuleFixture, FadesInOverItsRampAfterEveryReset)
{
    renderer.prepare (44100.0, 64);
    ASSERT_EQ (out->getRampLength(), 1033);
    params.set ("MasterFx-MasterFx0-OutModule1-Level", 0.0f);
    setInput (1.0f, -1.0f);

    std::vector<float> right;
    const auto left = render (1200, 64, &right);

    // The gain of sample i is the value before its step: 0 first, full after 1033 steps.
    EXPECT_EQ (left[0], 0.0f);
    EXPECT_NEAR (left[1], 1.0f / 1033.0f, 1.0e-6f);
    EXPECT_NEAR (left[500], 500.0f / 1033.0f, 1.0e-4f);
    EXPECT_LT (left[1032], 1.0f);
    EXPECT_FLOAT_EQ (left[1033], 1.0f);
    EXPECT_FLOAT_EQ (left[1199], 1.0f);
    EXPECT_FLOAT_EQ (right[1199], -1.0f);

    for (size_t i = 1; i < 1034; ++i)
        ASSERT_GT (left[i], left[i - 1]) << "the fade-in is not monotonic at " << i;

    out->reset();
    EXPECT_EQ (render (1, 64)[0], 0.0f);
}

struct RampCase
{
    double sampleRate;
    int blockSize;
    int expectedSteps;
};

TEST_F (OutModuleFixture, RampLengthFollowsRateAndBlockSize)
{
    // floor (1.5 / blockSize * rate): the ramp is counted in samples but sized in blocks.
    const RampCase cases[] = { { 44100.0, 64, 1033 }, { 48000.0, 64, 1125 }, { 96000.0, 64, 2250 },
                               { 44100.0, 32, 2067 }, { 44100.0, 16, 4134 } };

    for (const auto& c : cases)
    {
        renderer.prepare (c.sampleRate, c.blockSize);
        EXPECT_EQ (out->getRampLength(), c.expectedSteps) << c.sampleRate << " / " << c.blockSize;

        setInput (1.0f, 1.0f);
        const auto left = render (c.expectedSteps + 10, c.blockSize);
        EXPECT_LT (left[(size_t) c.expectedSteps - 1], 1.0f);
        EXPECT_FLOAT_EQ (left[(size_t) c.expectedSteps], 1.0f);
    }
}

TEST_F (OutModuleFixture, LevelInDecibelsWithSilenceFromMinus60)
{
    const std::pair<float, float> cases[] = { { 0.0f, 1.0f }, { -6.0f, 0.5011872f }, { 3.0f, 1.4125376f },
                                              { -59.9f, 0.0010116f }, { -60.0f, 0.0f } };

    for (const auto& [decibels, gain] : cases)
    {
        renderer.prepare (44100.0, 64);
        params.set ("MasterFx-MasterFx0-OutModule1-Level", decibels);
        setInput (0.5f, 0.5f);
        const auto left = render (1100, 64);
        EXPECT_NEAR (left.back(), 0.5f * gain, 1.0e-6f) << decibels << " dB";
    }
}

TEST_F (OutModuleFixture, ALevelChangeRampsLinearly)
{
    renderer.prepare (44100.0, 64);
    setInput (1.0f, 1.0f);
    render (1100, 64);

    params.set ("MasterFx-MasterFx0-OutModule1-Level", -60.0f);
    const auto left = render (1100, 64);
    EXPECT_FLOAT_EQ (left[0], 1.0f);
    EXPECT_NEAR (left[516], 1.0f - 516.0f / 1033.0f, 1.0e-4f);
    EXPECT_EQ (left[1033], 0.0f);
}

TEST_F (OutModuleFixture, LevelModulationChangesNothing)
{
    renderer.prepare (44100.0, 64);
    setInput (0.3f, 0.3f);
    const auto plain = render (2000, 64);

    renderer.prepare (44100.0, 64);
    source.signals[2] = { -1.0f };
    const auto modulated = render (2000, 64);
    EXPECT_EQ (plain, modulated);
}

TEST_F (OutModuleFixture, MetersMeasureTheOutputAndFallOverOneAndAHalfSeconds)
{
    for (int blockSize : { 64, 32 })
    {
        renderer.prepare (44100.0, blockSize);
        source.signals[0] = { 0.5f, -0.8f, 0.5f, 0.5f };
        source.signals[1] = { 0.25f };
        source.position = 0;
        render (blockSize, blockSize); // the first sample is still at gain 0

        const int blocksToFall = out->getRampLength();
        for (int i = 0; i < 2000; ++i)
            render (blockSize, blockSize);

        EXPECT_FLOAT_EQ (out->meterValue (brc::OutModule::peakLeft), 0.5f);
        EXPECT_FLOAT_EQ (out->meterValue (brc::OutModule::peakRight), 0.25f);
        // RMS covers the whole 64-sample port buffer; peaks only the block.
        if (blockSize == 64)
        {
            EXPECT_NEAR (out->meterValue (brc::OutModule::rmsRight), 0.25f, 1.0e-6f);
        }
        EXPECT_EQ (out->meterValue (4), 0.0f);
        EXPECT_EQ (out->meterValue (-1), 0.0f);

        // Silence: the meters fall to 0 in the ramp's step count of blocks, i.e. 1.5 s of
        // samples whatever the block size.
        setInput (0.0f, 0.0f);
        render ((blocksToFall - 1) * blockSize, blockSize);
        EXPECT_GT (out->meterValue (brc::OutModule::peakLeft), 0.0f) << blockSize;
        render (blockSize, blockSize);
        EXPECT_EQ (out->meterValue (brc::OutModule::peakLeft), 0.0f) << blockSize;
        EXPECT_NEAR ((double) (blocksToFall * blockSize) / 44100.0, 1.5, 0.002);
    }
}

TEST_F (OutModuleFixture, InactiveRmsMetersSettleWhilePeaksHold)
{
    renderer.prepare (44100.0, 64);
    setInput (0.5f, 0.5f);
    render (2000 * 64, 64);

    out->setDisabled (true);
    render (1100 * 64, 64);

    EXPECT_FLOAT_EQ (out->meterValue (brc::OutModule::rmsLeft), 0.001f);
    EXPECT_FLOAT_EQ (out->meterValue (brc::OutModule::rmsRight), 0.001f);
    EXPECT_FLOAT_EQ (out->meterValue (brc::OutModule::peakLeft), 0.5f);
    EXPECT_EQ (outputOf (*out, "out0").buffer.getMagnitude (0, 0, 64), 0.0f);
}
} // namespace
