// The effects' output gains at the bottom of their -60..+3 dB travel, where the knob's text
// reads "-inf dB": the processed signal is silent there, and one step (0.01 dB) above it keeps
// its closed-form gain 10^(dB / 20), so a stored value above the bottom plays as before.

#include "EffectHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace
{
using namespace orvelle::fxtest;

constexpr double rate = 48000.0;
constexpr int length = 19200;
const char* const outputs[] { "out0", "out1", "out2", "out3" };

struct Case
{
    const char* id;
    std::vector<std::pair<const char*, float>> settings; // besides "on", the mixes and the gain
};

/** One effect switched on, both pairs fully processed, with the output gain at `dB`, on noise
    in both stereo pairs. A fresh rig each time, so the generators of two runs draw alike. */
std::map<juce::String, Signal> renderAt (const Case& c, float dB)
{
    EffectRig rig (c.id);
    rig.set ("on", 1.0f);
    for (const auto& [key, value] : c.settings)
        rig.set (key, value);
    rig.set ("drywetA", 1.0f);
    rig.set ("drywetB", 1.0f);
    rig.set ("outGain", dB);
    rig.prepare (rate);
    return rig.runPairs (noise (length, 21, 0.5f), noise (length, 22, 0.5f));
}
} // namespace

TEST (OutputGainBottom, EveryEffectIsSilentAtTheBottomAndKeepsItsGainOneStepAbove)
{
    const Case cases[] {
        { "MasterFx-MasterFx0-Delay1", { { "temposync", 0.0f }, { "pingpong", 0.0f }, { "delayTimeMs", 0.05f }, { "feedback", 0.0f } } },
        { "MasterFx-MasterFx0-Reverb1", {} },
        { "MasterFx-MasterFx0-Shimmer2", {} },
        { "MasterFx-MasterFx0-Grains1", {} },
        { "MasterFx-MasterFx0-Eq1", {} },
        { "MasterFx-MasterFx0-OTTCompressor1", {} },
    };
    const float oneStepAbove = -59.99f;

    for (const auto& c : cases)
    {
        const auto* id = c.id;
        const auto reference = renderAt (c, 0.0f);
        const auto bottom = renderAt (c, -60.0f);
        const auto above = renderAt (c, oneStepAbove);

        // Measured over the second half, where every smoother has long settled.
        for (const auto* out : outputs)
        {
            const double full = rms (reference.at (out), length / 2);
            ASSERT_GT (full, 1.0e-3) << id << " " << out;
            EXPECT_EQ (rms (bottom.at (out), length / 2), 0.0) << id << " " << out;
            EXPECT_NEAR (rms (above.at (out), length / 2) / full, std::pow (10.0, oneStepAbove / 20.0), 1.0e-6)
                << id << " " << out;
        }
    }
}
