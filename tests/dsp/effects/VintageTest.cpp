// The vintage effect: the level compensation and the saturation curve against their closed
// forms; a known-answer response (an impulse plus one tap) convolved once loaded equals a direct
// convolution; every named response loads, "Tunnel" included, without allocation on the audio
// thread while the type changes; the gate's open, hold, release and threshold glide; the
// modulation inputs; mix 0 passes the input.

#include "dsp/effects/Vintage.h"

#include "EffectHarness.h"
#include "core/Identifiers.h"
#include "core/ImpulseResponses.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using namespace orvelle::fxtest;
using brc::Vintage;

const juce::String vintageId ("InsertFx-InsertFx0-Vintage1");

/** Runs silent blocks until the convolution holds a response of `size` samples (or `accept`
    says so), then 0.1 s more for its crossfade. False after ten seconds. */
template <typename Accept>
bool waitForResponse (EffectRig& rig, Accept&& accept)
{
    const auto start = std::chrono::steady_clock::now();

    while (! accept (rig.as<Vintage>().getCurrentResponseSize()))
    {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds (orvelle::test::waitCeilingMilliseconds))
            return false;

        rig.run ({}, 64);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    rig.run ({}, (int) (rig.getSampleRate() * 0.1));
    return true;
}

TEST (Vintage, CompensationAndSaturationLaws)
{
    EXPECT_NEAR (Vintage::compensationFor (48000.0), 3.0103f, 1.0e-4f);
    EXPECT_NEAR (Vintage::compensationFor (44100.0), 10.0f * std::log10 (96000.0f / 44100.0f), 1.0e-4f); // 3.38
    EXPECT_NEAR (Vintage::compensationFor (96000.0), 0.0f, 1.0e-6f);

    struct Case
    {
        float x, drive, y;
    };

    for (const auto c : { Case { 0.3f, 0.0f, 0.3f }, Case { 1000.0f, 1.0f, 0.4f * 8000.0f / (1.0f + 2400.0f) },
                          Case { -1000.0f, 1.0f, -0.48f }, Case { -0.1f, 1.0f, 0.4f * (-0.8f / 1.64f) },
                          Case { 0.2f, 0.5f, 0.2f * 0.9f / 1.27f + 0.1f } })
        EXPECT_NEAR (Vintage::saturate (c.x, c.drive), c.y, 1.0e-5f) << c.x << " " << c.drive;
}

TEST (Vintage, KnownAnswerResponseConvolvesLikeTheDirectSum)
{
    // A 96 kHz stereo response: left an impulse and a tap of 0.5 at 37, right an impulse and a
    // tap of -0.25 at 100.
    juce::MemoryBlock wav;
    {
        juce::AudioBuffer<float> h (2, 101);
        h.clear();
        h.setSample (0, 0, 1.0f);
        h.setSample (0, 37, 0.5f);
        h.setSample (1, 0, 1.0f);
        h.setSample (1, 100, -0.25f);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::MemoryOutputStream (wav, false), 96000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (h, 0, 101);
    }

    // The response as it reads back, scaled as the convolution normalises it.
    juce::AudioBuffer<float> h (2, 101);
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (
            format.createReaderFor (new juce::MemoryInputStream (wav, false), true));
        ASSERT_NE (reader, nullptr);
        reader->read (&h, 0, 101, 0, true, true);
    }
    float largest = 0.0f;

    for (int c = 0; c < 2; ++c)
    {
        float energy = 0.0f;

        for (int i = 0; i < 101; ++i)
            energy += h.getSample (c, i) * h.getSample (c, i);

        largest = std::max (largest, energy);
    }

    h.applyGain (0.125f / std::sqrt (largest));

    EffectRig rig (vintageId);
    rig.set ("on", 1.0f);
    rig.set ("amount", 0.0f);
    rig.set ("drywet", 1.0f);
    rig.prepare (96000.0);
    rig.as<Vintage>().requestResponseData (wav.getData(), wav.getSize());
    ASSERT_TRUE (waitForResponse (rig, [] (int size) { return size == 101; }));

    const auto left = noise (4096, 21, 0.5f), right = noise (4096, 22, 0.5f);
    const auto out = rig.run ({ { "in0", left }, { "in1", right } }, 4096);

    for (int c = 0; c < 2; ++c)
    {
        const auto& x = c == 0 ? left : right;
        const auto& y = out.at (c == 0 ? "out0" : "out1");

        for (int i = 0; i < 4096; ++i)
        {
            double expected = 0.0;

            for (int k = 0; k <= std::min (i, 100); ++k)
                expected += (double) h.getSample (c, k) * x[(size_t) (i - k)];

            ASSERT_NEAR (y[(size_t) i], expected, 1.0e-5) << c << " " << i;
        }
    }
}

TEST (Vintage, EveryNamedResponseLoadsWithoutAllocatingOnTheAudioThread)
{
    EffectRig rig (vintageId);
    rig.set ("on", 1.0f);
    rig.prepare (48000.0);

    EXPECT_NEAR (rig.as<Vintage>().getLevelCompensation(), 3.0103f, 1.0e-4f);

    for (int index = 0; index < brc::ImpulseResponseNames.size(); ++index)
    {
        const auto name = brc::ImpulseResponseNames[index];
        const auto response = brc::ImpulseResponses::find (name);
        ASSERT_TRUE (rig.as<Vintage>().hasResponse (index)) << name;

        // 24-bit stereo frames at 96 kHz, resampled to 48 kHz; trimming takes off the silence
        // at both ends (most of the gated response's last 30 %).
        const int expected = (response.size - 44) / 6 / 2;
        const auto near = [expected] (int size) { return size <= expected + 2 && size > expected * 7 / 10; };

        if (index == 0)
        {
            EXPECT_TRUE (near (rig.as<Vintage>().getCurrentResponseSize())) << "in place after prepare";
            continue;
        }

        // As the host would: the change is notified (on this thread), the module only records it.
        auto* typeParam = rig.param ("type");
        typeParam->setValueWithSource (typeParam->convertTo0to1 ((float) index), brc::ParamChangeSource::host);
        EffectRig::RunStats stats;
        rig.run ({ { "in0", noise (256, 1) }, { "in1", noise (256, 2) } }, 256, 64, &stats);
        EXPECT_EQ (stats.allocations, 0) << name;
        ASSERT_TRUE (waitForResponse (rig, near)) << name << " " << rig.as<Vintage>().getCurrentResponseSize() << " " << expected;
    }
}

TEST (Vintage, TypeChangesFromAnotherThreadWhileBlocksRun)
{
    // The host may automate "type" from any thread: the changes only leave requests, the
    // audio thread hands the last one over, and the response it names ends up running.
    EffectRig rig (vintageId);
    rig.set ("on", 1.0f);
    rig.set ("drywet", 1.0f);
    rig.prepare (48000.0);
    auto* typeParam = rig.param ("type");
    std::atomic<bool> done { false };

    std::thread automation ([&] {
        for (int k = 0; k < 40; ++k)
        {
            typeParam->setValueWithSource (typeParam->convertTo0to1 ((float) (k % 9 + 1)), brc::ParamChangeSource::host);
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
        }

        typeParam->setValueWithSource (typeParam->convertTo0to1 (8.0f), brc::ParamChangeSource::host);
        done = true;
    });

    const auto x = noise (64, 9, 0.5f);

    while (! done)
    {
        const auto out = rig.run ({ { "in0", x }, { "in1", x } }, 64);

        for (float v : out.at ("out0"))
            ASSERT_TRUE (std::isfinite (v));
    }

    automation.join();

    // "Rainger": 0.31 s at 96 kHz, resampled to 48 kHz.
    const int expected = (brc::ImpulseResponses::find ("Rainger").size - 44) / 12;
    ASSERT_TRUE (waitForResponse (rig, [expected] (int size) { return size <= expected + 2 && size > expected * 7 / 10; }));
}

TEST (Vintage, GateOpensHoldsAndReleases)
{
    // A burst of 0.5 for 0.1 s, then a level far under the -35 dB threshold: the gate's gain
    // reads as output over input. The envelope falls with 40 ms to the threshold in about
    // 133 ms, then the gain releases with 400 ms.
    constexpr float rate = 48000.0f;
    brcdsp::EnvelopeGate gate;
    gate.prepare (rate, 64);

    const int total = (int) (3.0f * rate), burstEnd = (int) (0.1f * rate);
    std::vector<float> gain ((size_t) total);
    juce::AudioBuffer<float> block (2, 64);

    for (int start = 0; start < total; start += 64)
    {
        for (int i = 0; i < 64; ++i)
            for (int c = 0; c < 2; ++c)
                block.setSample (c, i, start + i < burstEnd ? 0.5f : 0.001f);

        gate.process (block);

        for (int i = 0; i < 64; ++i)
            gain[(size_t) (start + i)] = block.getSample (0, i) / (start + i < burstEnd ? 0.5f : 0.001f);
    }

    const auto at = [&] (float seconds) { return gain[(size_t) (seconds * rate)]; };
    EXPECT_LT (gain[0], 0.5f);                          // closed at the start, opening
    EXPECT_GT (at (0.09f), 0.99f);                      // open within the burst
    EXPECT_GT (at (0.1f + 0.1f), 0.99f);               // held: the envelope is still above
    EXPECT_GT (at (0.1f + 0.133f + 0.4f), 0.25f);      // one release time after closing
    EXPECT_LT (at (0.1f + 0.133f + 0.4f), 0.5f);
    EXPECT_LT (at (2.9f), 0.01f);
    EXPECT_EQ (gate.getState(), 2);
}

TEST (Vintage, TheGateThresholdGlidesFromItsStartOneStepPerBlock)
{
    // The threshold set to -10 dB starts at -35 dB and moves 25/480 dB per block at 48 kHz. A
    // steady -20 dB level (after one louder block, so the envelope falls once and the hold
    // starts) keeps the gate open until the threshold passes it after 288 blocks, then closes it.
    constexpr float rate = 48000.0f;
    brcdsp::EnvelopeGate gate;
    gate.prepare (rate, 64);
    gate.thresholdDb = -10.0f;
    juce::AudioBuffer<float> block (2, 64);
    std::vector<int> states;

    for (int b = 0; b < 400; ++b)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), b == 0 ? 0.2f : 0.1f, 64);

        gate.process (block);
        states.push_back (gate.getState());
    }

    const auto closedAt = (int) (std::find (states.begin(), states.end(), 2) - states.begin());
    EXPECT_NEAR (closedAt, 288, 2); // long after the 50 ms hold

    for (int b = closedAt; b < 400; ++b)
        ASSERT_EQ (states[(size_t) b], 2) << b;
}

TEST (Vintage, ModulationInputsAddTheirFirstSampleAndClamp)
{
    // "amountModIn" pushes the amount past 1 (clamped: the full saturation), "drywetModIn" the
    // mix below 0 (clamped: the dry input). Each port carries its value in the first sample of
    // a block only; once the response is in place and the mixer's own glide has passed, the
    // render equals the one with the parameter set where the sum lands.
    struct Case
    {
        const char* key;
        float value;
        const char* port;
        float modulation, landsAt;
    };

    const Case cases[] {
        { "amount", 0.3f, "amountModIn", 0.9f, 1.0f },
        { "drywet", 0.5f, "drywetModIn", -0.8f, 0.0f },
    };

    const auto x = noise (19200, 7, 0.5f);

    for (const auto& c : cases)
    {
        EffectRig modulated (vintageId), plain (vintageId);

        for (auto* rig : { &modulated, &plain })
        {
            rig->set ("on", 1.0f);
            rig->set ("type", 7.0f); // "Tascam", a short response
            rig->set ("drywet", 1.0f);
        }

        modulated.set (c.key, c.value);
        plain.set (c.key, c.landsAt);

        for (auto* rig : { &modulated, &plain })
        {
            rig->prepare (48000.0);
            ASSERT_TRUE (waitForResponse (*rig, [] (int size) { return size > 0; }));
        }

        Signal port (x.size());
        for (size_t n = 0; n < port.size(); ++n)
            port[n] = n % 64 == 0 ? c.modulation : 0.7f;

        const auto a = modulated.run ({ { "in0", x }, { "in1", x }, { c.port, port } }, (int) x.size()).at ("out0");
        const auto b = plain.run ({ { "in0", x }, { "in1", x } }, (int) x.size()).at ("out0");

        for (size_t n = 9600; n < a.size(); ++n)
            ASSERT_NEAR (a[n], b[n], 1.0e-5f) << c.port << " at " << n;
    }
}

TEST (Vintage, MixZeroPassesTheInputAndOffIsSilent)
{
    EffectRig rig (vintageId);
    rig.set ("on", 1.0f);
    rig.set ("drywet", 0.0f);
    rig.prepare (48000.0);

    const auto x = noise (9600, 5, 0.5f);
    const auto out = rig.run ({ { "in0", x }, { "in1", x } }, 9600);

    for (int i = 4800; i < 9600; ++i)
        ASSERT_NEAR (out.at ("out0")[(size_t) i], x[(size_t) i], 1.0e-6f) << i;

    EffectRig off (vintageId);
    off.prepare (48000.0);
    EXPECT_EQ (peak (off.run ({ { "in0", x }, { "in1", x } }, 9600).at ("out1")), 0.0);
}
} // namespace
