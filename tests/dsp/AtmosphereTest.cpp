// The atmosphere source: it carries the sampler's parameters (less "reverse") and its own ports,
// keeps its own switch, and plays nothing whatever it is fed.
#include "SamplerTestSupport.h"

#include "dsp/sources/Atmosphere.h"

namespace
{
using namespace orvelle::samplertest;

// The names come back in the array's own order, so comparing the result with a list checks order
// and count as well as presence: an extra, missing or swapped port fails the test.
std::vector<juce::String> portNames (const juce::OwnedArray<brc::Input>& ports)
{
    std::vector<juce::String> names;

    for (const auto* p : ports)
        names.push_back (p->getPortName());

    return names;
}

std::vector<juce::String> portNames (const juce::OwnedArray<brc::Output>& ports)
{
    std::vector<juce::String> names;

    for (const auto* p : ports)
        names.push_back (p->getPortName());

    return names;
}

TEST (AtmosphereModule, HasItsPortsInOrderAndNoPitchModulation)
{
    ParamSet params;
    auto module = makeModule<brc::Atmosphere> ("Synth-Voice0-Atmosphere1", params.context());
    ASSERT_NE (module, nullptr);

    const std::vector<juce::String> inputs { "keyfollow_in", "trigger_in", "vol_mod_in", "tuneModIn" };
    const std::vector<juce::String> outputs { "out0", "out1" };
    EXPECT_EQ (portNames (module->getInputs()), inputs);
    EXPECT_EQ (portNames (module->getOutputs()), outputs);
    // The list comparison above already rules the port out; this also pins that looking it up by
    // name gives null.
    EXPECT_EQ (module->getInput ("pitch_mod_in"), nullptr);
}

TEST (AtmosphereModule, KeepsItsOwnSwitchAsTheEnableParameter)
{
    ParamSet params;

    for (const juce::String layer : { "1", "2" })
    {
        auto module = makeModule<brc::Atmosphere> ("Synth-Voice3-Atmosphere" + layer, params.context());
        ASSERT_NE (module, nullptr);
        // The module's name holds a voice part and the parameter's does not:
        // "Synth-Voice3-Atmosphere2" is paired with "Synth-Atmosphere2-On".
        auto* onSwitch = params.find ("Synth-Atmosphere" + layer + "-On");
        ASSERT_NE (onSwitch, nullptr);
        // Pointers are compared, so the module must hold this very parameter and not another with
        // an equal value.
        EXPECT_EQ (module->getEnableParam(), onSwitch) << layer;

        // The switch moves after the module is built, so isActive() must follow the current value;
        // one read once at construction would fail one of the two checks.
        params.set ("Synth-Atmosphere" + layer + "-On", 1.0f);
        EXPECT_TRUE (module->isActive()) << layer;
        params.set ("Synth-Atmosphere" + layer + "-On", 0.0f);
        EXPECT_FALSE (module->isActive()) << layer;
    }
}

TEST (AtmosphereModule, NothingItIsFedOrSetChangesItsOutputs)
{
    ParamSet params;
    const juce::String p = "Synth-Atmosphere1-";

    // Every parameter away from its default, as a producer might set them.
    for (const auto& [key, value] : std::vector<std::pair<const char*, float>> {
             { "Tune", 50.0f }, { "Vol", 6.0f }, { "Keyfollow", 1.0f }, { "UseDetectedPitch", 1.0f },
             { "Sustain_mode", 1.0f }, { "Snap_on", 1.0f }, { "Loop_fwdrev", 1.0f }, { "Bypass", 1.0f },
             { "Warp", 1.0f }, { "Warp_speed", 4.0f }, { "Xfade", 1.0f }, { "Attack", 0.0f }, { "Decay", 1.0f },
             { "Cross_fade_amt", 1.0f }, { "On", 1.0f } })
        params.set (p + key, value);

    // Built after the settings above, so construction and prepare() both run with them in place.
    auto module = makeModule<brc::Atmosphere> ("Synth-Voice0-Atmosphere1", params.context());
    ASSERT_NE (module, nullptr);
    module->prepare (48000.0, 64);

    // What the outputs hold before: a marker that any write would disturb.
    auto& left = module->getOutput ("out0")->buffer;
    auto& right = module->getOutput ("out1")->buffer;
    ASSERT_GT (left.getNumSamples(), 0); // else the check below would hold of nothing
    ASSERT_GT (right.getNumSamples(), 0);
    left.clear();
    right.clear();
    // The markers are set after prepare(), so nothing it writes counts. They are non-zero, so
    // overwriting with silence shows, and they differ, so copying one side to the other shows too.
    juce::FloatVectorOperations::fill (left.getWritePointer (0), 0.25f, left.getNumSamples());
    juce::FloatVectorOperations::fill (right.getWritePointer (0), -0.5f, right.getNumSamples());

    // Scans the full length of the left buffer, not just one block. The markers are never
    // refilled, so once a sample is disturbed every later check fails as well, and the first
    // failure message names the step that did it.
    const auto unchanged = [&]
    {
        for (int i = 0; i < left.getNumSamples(); ++i)
            if (left.getSample (0, i) != 0.25f || right.getSample (0, i) != -0.5f)
                return false;

        return true;
    };

    brc::EventBuffer events;
    juce::AudioBuffer<float> level (2, 64);

    for (int b = 0; b < 8; ++b)
    {
        // In block 0 trigger_in is filled with 3.0 and the other three ports with 0.5; from block
        // 1 on all four get 0.5. Wrapping the name in juce::String compares text, not pointers.
        for (const auto* name : { "keyfollow_in", "trigger_in", "vol_mod_in", "tuneModIn" })
            fillPort (*module->getInput (name), b == 0 && juce::String (name) == "trigger_in" ? 3.0f : 0.5f);

        // Without this the note-on from block 0 would be sent again in each later block.
        events.clear();

        if (b == 0)
            events.addEvent (noteOn (60, 100, 0));

        // Guards against a hollow pass: the loop has to exercise the module while it is switched
        // on.
        ASSERT_TRUE (module->isActive());
        module->processBlock (events, level, 64);
        EXPECT_TRUE (unchanged()) << "active block " << b;
    }

    params.set (p + "On", 0.0f);
    ASSERT_FALSE (module->isActive());
    module->processInactive (64, level);
    EXPECT_TRUE (unchanged()) << "inactive";

    // A reset that zeroed the output buffers would fail here.
    module->reset();
    EXPECT_TRUE (unchanged()) << "reset";
}
} // namespace
