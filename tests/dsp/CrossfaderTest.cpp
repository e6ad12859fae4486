// The master crossfader: equal-power weights, the balance law, gains moved in the parameter's
// normalised space, block-rate modulation, ramps and the eight meters.

#include "dsp/sources/Crossfader.h"
#include "ModulatorTestSupport.h"

#include <cmath>
#include <tuple>

namespace
{
using namespace orvelle::dsptest;

constexpr double pi = juce::MathConstants<double>::pi;

class CrossfaderFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        fader = makeModule<brc::Crossfader> ("MasterFx-MasterFx0-Crossfader1", params.context());

        const char* ports[] = { "in0", "in1", "in2", "in3", "levelModIn", "chAGainModIn", "chBGainModIn",
                                "chABalModIn", "chBBalModIn" };
        for (int k = 0; k < 9; ++k)
            connect (source, "out" + juce::String (k), *fader, ports[k]);

        setInputs (1.0f, 1.0f, 1.0f, 1.0f);
        renderer.modules = { &source, fader.get() };

        // Unity gains and centred balances unless a test says otherwise.
        set ("ChAGain", 0.0f);
        set ("ChBGain", 0.0f);
        set ("ChABal", 0.5f);
        set ("ChBBal", 0.5f);
        set ("Level", 0.5f);
        renderer.prepare (44100.0, 64);
    }

    void set (const char* key, float value) { params.set (juce::String ("MasterFx-MasterFx0-Crossfader1-") + key, value); }

    void setInputs (float a0, float a1, float b0, float b1)
    {
        source.signals[0] = { a0 };
        source.signals[1] = { a1 };
        source.signals[2] = { b0 };
        source.signals[3] = { b1 };
    }

    /** Modulation port k (0 level, 1 A gain, 2 B gain, 3 A balance, 4 B balance) gets a value
        at every sample from now on. */
    void setModulation (int k, float value) { source.signals[(size_t) (4 + k)] = { value }; }

    void renderBlocks (int numBlocks)
    {
        for (int b = 0; b < numBlocks; ++b)
            renderer.renderBlock (64);
    }

    float outSample (int channel, int index = 10) const
    {
        return fader->getOutput ("out" + juce::String (channel))->buffer.getSample (0, index);
    }

    ParamSet params;
    SignalSource source { 9 };
    BlockRenderer renderer;
    std::unique_ptr<brc::Crossfader> fader;
};

TEST_F (CrossfaderFixture, CentrePositionGivesBothPairsMinus3Decibels)
{
    renderBlocks (1);

    for (int channel = 0; channel < 4; ++channel)
        EXPECT_NEAR (outSample (channel), 0.70710678f, 2.0e-6f) << channel;
}

TEST_F (CrossfaderFixture, EqualPowerLawOverThePositions)
{
    for (float p : { 0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f })
    {
        set ("Level", p);
        renderBlocks (40); // past the 50 ms weight ramp (34 blocks)

        const double wA = outSample (0), wB = outSample (2);
        EXPECT_NEAR (wA, std::sin (p * pi / 2.0), 2.0e-6) << p;
        EXPECT_NEAR (wB, std::cos (p * pi / 2.0), 2.0e-6) << p;
        EXPECT_NEAR (wA * wA + wB * wB, 1.0, 5.0e-6) << "constant power at " << p;
        EXPECT_EQ (outSample (0), outSample (1));
        EXPECT_EQ (outSample (2), outSample (3));
    }
}

// The parameter's text is what a producer reads: it must name the layer that is heard. Both
// layers get the same signal; the text's side is the louder one, "100%" leaves the other side
// silent, "Equal Mix" plays both alike, and the text typed back gives the position again.
TEST_F (CrossfaderFixture, TheValueTextNamesTheLayerThatIsHeard)
{
    auto& level = params.get ("MasterFx-MasterFx0-Crossfader1-Level");

    for (float p : { 0.0f, 0.2f, 0.5f, 0.75f, 1.0f })
    {
        set ("Level", p);
        renderBlocks (40); // past the 50 ms weight ramp
        const auto text = level.getText (level.getValue(), 64);
        const double a = outSample (0), b = outSample (2);
        SCOPED_TRACE (text + " at " + juce::String (p));

        if (text == "Equal Mix")
        {
            EXPECT_NEAR (a, b, 1.0e-6);
        }
        else
        {
            ASSERT_TRUE (text.endsWith ("% A") || text.endsWith ("% B"));
            const bool saysA = text.endsWith ("% A");
            const auto heard = saysA ? a : b, other = saysA ? b : a;
            EXPECT_GT (heard, other);

            if (text.getIntValue() == 100)
            {
                EXPECT_NEAR (heard, 1.0, 1.0e-6);
                EXPECT_NEAR (other, 0.0, 1.0e-6);
            }
        }

        EXPECT_NEAR (level.getValueForText (text), level.getValue(), 0.011f) << "the text reads back";
    }
}

TEST_F (CrossfaderFixture, PositionChangesRampOverFiftyMilliseconds)
{
    renderBlocks (1);
    set ("Level", 1.0f);

    const int steps = (int) std::floor (0.05 * 44100.0 / 64.0);
    ASSERT_EQ (steps, 34);

    renderBlocks (steps - 1);
    EXPECT_GT (outSample (2), 0.0f);
    EXPECT_LT (outSample (0), 1.0f);

    renderBlocks (1);
    EXPECT_FLOAT_EQ (outSample (0), 1.0f);
    EXPECT_NEAR (outSample (2), 0.0f, 1.0e-7f);
}

TEST_F (CrossfaderFixture, BalanceLawKeepsThePowerOfBothSides)
{
    for (float b : { 0.0f, 0.2f, 0.5f, 0.7f, 1.0f })
    {
        set ("ChABal", b);
        set ("Level", 1.0f);
        renderBlocks (80); // past the 100 ms balance ramp (68 blocks)

        const double left = outSample (0), right = outSample (1);
        EXPECT_NEAR (left, std::sqrt (2.0) * std::cos (b * pi / 2.0), 1.0e-5) << b;
        EXPECT_NEAR (right, std::sqrt (2.0) * std::sin (b * pi / 2.0), 1.0e-5) << b;
        EXPECT_NEAR (left * left + right * right, 2.0, 1.0e-5) << b;
    }
}

TEST_F (CrossfaderFixture, GainsAndBalancesTakeTheirFirstTargetsAtOnce)
{
    set ("ChABal", 0.0f);
    set ("ChBGain", -6.0f);
    renderer.prepare (44100.0, 64);
    renderBlocks (1);

    EXPECT_NEAR (outSample (0), 0.70710678f * 1.41421356f, 2.0e-6f);
    EXPECT_NEAR (outSample (1), 0.0f, 1.0e-6f);
    EXPECT_NEAR (outSample (2), 0.70710678f * std::pow (10.0f, -6.0f / 20.0f), 2.0e-6f);
}

TEST_F (CrossfaderFixture, GainChangesRampOverAHundredMilliseconds)
{
    set ("Level", 1.0f);
    renderBlocks (40);
    set ("ChAGain", -60.0f);

    const int steps = (int) std::floor (0.1 * 44100.0 / 64.0);
    renderBlocks (steps / 2);
    EXPECT_NEAR (outSample (0), 1.0f - (float) (steps / 2) / (float) steps, 1.0e-4f);

    renderBlocks (steps - steps / 2);
    EXPECT_EQ (outSample (0), 0.0f);
}

TEST_F (CrossfaderFixture, GainModulationMovesTheNormalisedValue)
{
    // The gain range puts -12 dB in the middle of its travel, so half a unit of modulation
    // reaches either end of the range: +3 dB or -60 dB.
    set ("Level", 1.0f);
    set ("ChAGain", -12.0f);
    renderBlocks (80);
    EXPECT_NEAR (outSample (0), std::pow (10.0f, -12.0f / 20.0f), 1.0e-5f);

    setModulation (1, 0.5f);
    renderBlocks (80);
    EXPECT_NEAR (outSample (0), std::pow (10.0f, 3.0f / 20.0f), 1.0e-5f);

    setModulation (1, -0.7f); // beyond the end: limited to the range, whose bottom is silence
    renderBlocks (80);
    EXPECT_EQ (outSample (0), 0.0f);
}

TEST_F (CrossfaderFixture, EitherEndSilencesTheOtherSideAndTheGainsBottomIsSilence)
{
    const auto peakOf = [this] (int channel)
    {
        return fader->getOutput ("out" + juce::String (channel))->buffer.getMagnitude (0, 0, 64);
    };

    // The position's ends: the far side is silent over whole blocks, on both channels.
    for (const auto& [position, silentFirst, soundingFirst] : { std::tuple { 1.0f, 2, 0 }, std::tuple { 0.0f, 0, 2 } })
    {
        set ("Level", position);
        renderBlocks (40);
        EXPECT_EQ (peakOf (silentFirst), 0.0f) << position;
        EXPECT_EQ (peakOf (silentFirst + 1), 0.0f) << position;
        EXPECT_NEAR (peakOf (soundingFirst), 1.0f, 1.0e-6f) << position;
    }

    // The gain knob at the bottom of its travel reads "-inf dB" and silences its channel; a
    // step above it the channel is 60 dB down. Measured against the other channel at 0 dB.
    set ("Level", 0.5f);
    set ("ChBGain", 0.0f);

    for (const auto& [dB, expected] : { std::pair { -59.9f, 0.70710678f * std::pow (10.0f, -59.9f / 20.0f) },
                                        std::pair { -60.0f, 0.0f }, std::pair { -12.0f, 0.70710678f * std::pow (10.0f, -12.0f / 20.0f) } })
    {
        set ("ChAGain", dB);
        renderBlocks (80);
        EXPECT_NEAR (peakOf (0), expected, 1.0e-6f) << dB;
        EXPECT_NEAR (peakOf (2), 0.70710678f, 2.0e-6f) << dB;
    }

    set ("ChAGain", -60.0f);
    renderBlocks (80);
    EXPECT_EQ (peakOf (0), 0.0f);
    EXPECT_EQ (peakOf (1), 0.0f);
}

TEST_F (CrossfaderFixture, PositionAndBalanceModulationAddAndAreLimited)
{
    set ("Level", 0.5f);
    setModulation (0, -0.9f);   // -0.4, limited to 0: all B
    setModulation (4, -0.5f);   // B balance 0: all left
    renderBlocks (80);

    EXPECT_NEAR (outSample (0), 0.0f, 1.0e-7f);
    EXPECT_NEAR (outSample (2), 1.41421356f, 2.0e-6f);
    EXPECT_NEAR (outSample (3), 0.0f, 1.0e-6f);

    setModulation (0, 0.9f);    // 1.4, limited to 1: all A
    setModulation (3, 0.8f);    // A balance 1.3, limited to 1: all right
    renderBlocks (80);

    EXPECT_NEAR (outSample (1), 1.41421356f, 2.0e-6f);
    EXPECT_NEAR (outSample (0), 0.0f, 1.0e-6f);
    EXPECT_NEAR (outSample (2), 0.0f, 1.0e-7f);
}

TEST_F (CrossfaderFixture, ModulationIsReadAtTheFirstSampleOnly)
{
    // Zero at sample 0 of every block, a full unit everywhere else.
    std::vector<float> mostlyOne (64 * 200, 1.0f);
    for (size_t i = 0; i < mostlyOne.size(); i += 64)
        mostlyOne[i] = 0.0f;

    for (int k = 0; k < 5; ++k)
        source.signals[(size_t) (4 + k)] = mostlyOne;

    renderBlocks (100);

    for (int channel = 0; channel < 4; ++channel)
        EXPECT_NEAR (outSample (channel), 0.70710678f, 2.0e-6f) << channel;
}

TEST_F (CrossfaderFixture, MetersReportPeakAndRmsPerChannelAndSide)
{
    // Distinct sines per input, 64 samples per block = two whole cycles each.
    const float amplitudes[] = { 0.8f, 0.4f, 0.2f, 0.1f };
    for (int k = 0; k < 4; ++k)
    {
        source.signals[(size_t) k].clear();
        for (int i = 0; i < 64 * 4; ++i)
            source.signals[(size_t) k].push_back (amplitudes[k] * std::sin (juce::MathConstants<float>::twoPi * ((float) i + 0.25f) / 32.0f));
    }

    renderBlocks (3);
    const float w = 0.70710678f;

    for (int k = 0; k < 4; ++k)
    {
        const auto& in = fader->getInput ("in" + juce::String (k))->buffer;
        EXPECT_NEAR (fader->meterValue (k), in.getMagnitude (0, 0, 64) * w, 1.0e-5f) << "peak " << k;
        EXPECT_NEAR (fader->meterValue (4 + k), amplitudes[k] / std::sqrt (2.0f) * w, 1.0e-5f) << "rms " << k;
    }

    // The live-value names address the peak meters: the digit is the pair, the letter the side.
    const std::pair<const char*, int> names[] = { { "rmsOut0A", 0 }, { "rmsOut0B", 1 }, { "rmsOut1A", 2 }, { "rmsOut1B", 3 } };
    for (const auto& [name, meter] : names)
    {
        const auto* address = fader->valuePointer (name);
        ASSERT_NE (address, nullptr) << name;
        EXPECT_EQ (*address, fader->meterValue (meter)) << name;
    }

    EXPECT_EQ (fader->valuePointer ("rmsOut2A"), nullptr);
    EXPECT_EQ (fader->meterValue (8), 0.0f);
}

TEST_F (CrossfaderFixture, InactiveOutputsAreSilentAndMetersDecayToAThousandth)
{
    renderBlocks (2);
    ASSERT_GT (fader->meterValue (0), 0.5f);

    fader->setDisabled (true);
    renderBlocks (1);
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ (fader->getOutput ("out" + juce::String (channel))->buffer.getMagnitude (0, 0, 64), 0.0f);

    // Peaks fall over floor (rate * 0.0078125) blocks, RMS over floor (rate * 0.001).
    EXPECT_GT (fader->meterValue (0), 0.5f);
    renderBlocks (400);
    for (int m = 0; m < 8; ++m)
        EXPECT_FLOAT_EQ (fader->meterValue (m), 0.001f) << m;
}
} // namespace
