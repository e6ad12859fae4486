// Filled effect chains travel with the instance's state: a saved and restored instance has the
// same chains, the same slot parameters and switches, and sounds the same.

#include "EngineTestRig.h"

#include "dsp/effects/FXManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using orvelle::enginetest::EngineRig;

juce::StringArray chainNames (EngineRig& rig)
{
    juce::StringArray names;

    for (int chain = 0; chain < brc::FXManager::numChains; ++chain)
    {
        juce::StringArray slots;

        for (const auto& slot : rig.engine().getFXManager().getFXList (chain)->getFXs())
            slots.add (slot->getModuleId());

        names.add (slots.joinIntoString (","));
    }

    return names;
}

/** Every parameter of the effect levels, "id=value". */
juce::StringArray effectParameters (EngineRig& rig)
{
    juce::StringArray values;

    for (const auto* level : { "InsertFx-", "MasterFx-" })
        for (const auto& [value, id] : rig.engine().getParameterManager().getValuesContaining (level))
            values.add (id + "=" + juce::String (value));

    return values;
}

juce::AudioBuffer<float> render (EngineRig& rig, int n)
{
    juce::AudioBuffer<float> buffer (rig.processor.getTotalNumOutputChannels(), n);
    buffer.clear();
    juce::MidiBuffer midi;
    rig.processor.processBlock (buffer, midi);
    return buffer;
}

TEST (EffectChainState, ASavedInstanceWithFilledChainsRestoresTheSameChainsAndSound)
{
    juce::MemoryBlock state;
    juce::StringArray names, parameters;

    EngineRig source;
    auto& fx = source.engine().getFXManager();
    fx.getFXList ("InsertFx-InsertFx0")->insertFx ("Crusher", -1);
    fx.getFXList ("InsertFx-InsertFx1")->insertFx ("Chorus", -1);
    fx.getFXList ("InsertFx-InsertFx1")->insertFx ("Lazer", -1);
    auto& master = *fx.getFXList ("MasterFx-MasterFx0");
    master.insertFx ("Reverb", -1);
    master.insertFx ("Delay", -1);
    master.insertFx ("Eq", -1);
    master.getFXs()[1]->setOn (false); // a switched-off slot travels too
    master.flushPendingResync();
    source.set ("MasterFx-MasterFx0-Reverb1-DrywetA", 0.375f);

    names = chainNames (source);
    parameters = effectParameters (source);
    source.processor.getStateInformation (state);

    orvelle::enginetest::masterDrone() = 0.5f; // a rig starts without it
    const auto expected = render (source, 256);
    EXPECT_GT (expected.getMagnitude (0, 256), 0.0f);

    EngineRig restored;
    restored.processor.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! restored.presets().isRestoringHostState(); }));
    restored.engine().getFXManager().getFXList (2)->flushPendingResync();

    EXPECT_EQ (chainNames (restored), names);
    EXPECT_EQ (chainNames (restored)[2], "MasterFx-MasterFx0-Reverb1,MasterFx-MasterFx0-Delay2,MasterFx-MasterFx0-Eq3");
    EXPECT_EQ (effectParameters (restored), parameters);
    EXPECT_EQ (restored.param ("MasterFx-MasterFx0-Bypass2-On").get(), 1.0f);

    // The restored instance fades in after its preset load; compare once it has.
    orvelle::enginetest::masterDrone() = 0.5f;

    for (int b = 0; b < 100 && restored.processor.getFadeGain() < 1.0f; ++b)
        render (restored, 256);

    ASSERT_EQ (restored.processor.getFadeGain(), 1.0f);

    // The effects keep state (delay lines, reverb tails, modulation phases) that depends on how
    // long each instance has run: both start again from a fresh prepare and play the same block.
    for (auto* instance : { &source, &restored })
        instance->processor.prepareToPlay (48000.0, 512);

    const auto again = render (source, 256);
    const auto out = render (restored, 256);
    EXPECT_GT (again.getMagnitude (0, 256), 0.0f);

    for (int ch = 0; ch < out.getNumChannels(); ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (out.getSample (ch, i), again.getSample (ch, i)) << ch << ":" << i;
}
} // namespace
