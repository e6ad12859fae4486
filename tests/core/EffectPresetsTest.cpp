// The effects' factory presets: the tables by type, and the engine writing one into one module's
// parameters with the unit conversions (room and grain times in seconds, feedback as a ratio),
// clamping what lies outside a range and leaving every other parameter alone.

#include "EngineTestRig.h"

#include "dsp/effects/EffectFactoryPresets.h"

#include <gtest/gtest.h>

namespace
{
using orvelle::enginetest::EngineRig;

// Keeps the table's order, so the joined strings compared below fix the order of the presets as
// well as their names.
juce::StringArray presetNames (const juce::String& type)
{
    juce::StringArray names;

    for (const auto& preset : brc::getEffectFactoryPresets (type))
        names.add (preset.name);

    return names;
}

// Gives a reference, not a copy, so it must not be used after the rig has gone. A caller that
// wants to alter the information has to copy it first.
const brc::ModuleInfo& infoOf (EngineRig& rig, const juce::String& moduleId)
{
    auto* module = rig.engine().getGraph().findModule (moduleId);
    EXPECT_NE (module, nullptr) << moduleId;
    return module->getInfo();
}

// A JUCE parameter holds its value normalised to 0..1. Converting it through the parameter's own
// range gives the unit the tests state, such as seconds or hertz.
float valueOf (EngineRig& rig, const juce::String& id)
{
    return rig.param (id).convertFrom0to1 (rig.param (id).getValue());
}

TEST (EffectPresets, TablesAreChosenByTheExactTypeName)
{
    EXPECT_EQ (presetNames ("Reverb").joinIntoString ("|"),
               "Intimate|Studio Room|Concert Hall|Cathedral|Plate|Ambient Wash|Dark Ambient|Drum Chamber");
    EXPECT_EQ (presetNames ("OTTCompressor").joinIntoString ("|"), "Subtle Bus Glue|Piano and Keys|Pads|Vocal");
    EXPECT_EQ (presetNames ("Grains").joinIntoString ("|"), "Default|Reverse Delay|Smooth Delay|Infinite Freeze");
    EXPECT_EQ (presetNames ("Shimmer").joinIntoString ("|"), "Default|Pitched Reverb|Lush Synths|Infinite Space");

    for (const auto* other : { "Delay", "reverb", "Crusher", "" })
        EXPECT_TRUE (brc::getEffectFactoryPresets (other).empty()) << other;
}

TEST (EffectPresets, ReverbPresetsWriteOneModuleInItsUnitsAndDifferInRoom)
{
    EngineRig rig;
    const juce::String target = "MasterFx-MasterFx0-Reverb3", other = "MasterFx-MasterFx0-Reverb1";
    // Taken before any preset is applied: the decay of a second reverb slot, and below it the
    // target's own mix. The first shows that a preset stays within its module, the second that it
    // leaves alone a parameter it does not list.
    const float otherDecay = valueOf (rig, other + "-Decay");
    const float mixBefore = valueOf (rig, target + "-DrywetA");

    ASSERT_TRUE (rig.engine().applyEffectPreset (infoOf (rig, target), "Plate"));
    EXPECT_NEAR (valueOf (rig, target + "-Decay"), 2.0f, 1.0e-3f);
    EXPECT_NEAR (valueOf (rig, target + "-High"), 16000.0f, 1.0f);
    EXPECT_NEAR (valueOf (rig, target + "-Early"), 250.0f, 1.0e-3f);
    EXPECT_NEAR (valueOf (rig, target + "-Lowdamp"), 10.0f, 1.0e-3f);  // 12 is beyond the range
    EXPECT_NEAR (valueOf (rig, target + "-Highdamp"), 1.0f, 1.0e-3f);  // 0.5 likewise
    EXPECT_FLOAT_EQ (valueOf (rig, target + "-DrywetA"), mixBefore);
    EXPECT_FLOAT_EQ (valueOf (rig, other + "-Decay"), otherDecay);

    // Room was written in milliseconds: as seconds the presets keep their different rooms
    // (those over the 0.2 s maximum end there).
    struct Case
    {
        const char* preset;
        float room;
    };

    for (const auto c : { Case { "Intimate", 0.08f }, Case { "Studio Room", 0.12f }, Case { "Plate", 0.18f },
                          Case { "Drum Chamber", 0.1f }, Case { "Cathedral", 0.2f } })
    {
        // All the presets go into the same module one after another, so each has to overwrite the
        // room left by the one before. Plate's 0.18 stands for 180 ms.
        ASSERT_TRUE (rig.engine().applyEffectPreset (infoOf (rig, target), c.preset));
        EXPECT_NEAR (valueOf (rig, target + "-Room"), c.room, 1.0e-4f) << c.preset;
    }
}

TEST (EffectPresets, ShimmerAndCompressorPresetsConvertAndClamp)
{
    EngineRig rig;
    const juce::String shimmer = "MasterFx-MasterFx0-Shimmer1", ott = "MasterFx-MasterFx0-OTTCompressor1";

    struct Case
    {
        const char* preset;
        float delaySeconds, feedback;
    };

    // A starting value unlike the 0.4 expected at the end, so that finding 0.4 there proves a
    // preset wrote it. The order of the rows matters too: "Pitched Reverb" has to come before the
    // two presets without an "Input".
    rig.set (shimmer + "-Input", 0.9f);

    for (const auto c : { Case { "Default", 0.05f, 0.5f }, Case { "Pitched Reverb", 0.15f, 0.3f },
                          Case { "Lush Synths", 0.01f, 2.0f }, Case { "Infinite Space", 0.03f, 1.0f } })
    {
        ASSERT_TRUE (rig.engine().applyEffectPreset (infoOf (rig, shimmer), c.preset));
        // Despite the "Ms" in its id, this parameter is in seconds: 0.05 is 50 ms.
        EXPECT_NEAR (valueOf (rig, shimmer + "-DelayMs"), c.delaySeconds, 1.0e-4f) << c.preset;
        EXPECT_NEAR (valueOf (rig, shimmer + "-Feedback"), c.feedback, 1.0e-4f) << c.preset;
    }

    // The last two presets have no "Input": the one "Pitched Reverb" set stays.
    EXPECT_NEAR (valueOf (rig, shimmer + "-Input"), 0.4f, 1.0e-4f);

    ASSERT_TRUE (rig.engine().applyEffectPreset (infoOf (rig, ott), "Pads"));
    EXPECT_NEAR (valueOf (rig, ott + "-XoverLow"), 150.0f, 0.5f);
    EXPECT_NEAR (valueOf (rig, ott + "-Attack"), 0.02f, 1.0e-5f); // 0.04 is beyond the range
    EXPECT_NEAR (valueOf (rig, ott + "-Threshold3"), -48.0f, 1.0e-3f);
}

TEST (EffectPresets, UnknownNamesAndOtherTypesChangeNothing)
{
    EngineRig rig;
    const juce::String shimmer = "MasterFx-MasterFx0-Shimmer1";
    const float decay = valueOf (rig, shimmer + "-Decay");

    EXPECT_FALSE (rig.engine().applyEffectPreset (infoOf (rig, shimmer), "Plate")); // a reverb preset
    EXPECT_FALSE (rig.engine().applyEffectPreset (infoOf (rig, shimmer), "plate"));
    // "Default" is a preset of other types, but Delay has no table at all, so the name cannot be
    // found for it.
    EXPECT_FALSE (rig.engine().applyEffectPreset (infoOf (rig, "MasterFx-MasterFx0-Delay1"), "Default"));
    EXPECT_FLOAT_EQ (valueOf (rig, shimmer + "-Decay"), decay);

    // This is a copy, so changing its id leaves the real module's information untouched. Type and
    // preset name are both valid, which leaves the unknown id as the sole ground for the refusal.
    auto missing = infoOf (rig, shimmer);
    missing.id = "MasterFx-MasterFx0-Shimmer9";
    EXPECT_FALSE (rig.engine().applyEffectPreset (missing, "Default"));
}

TEST (EffectPresets, GrainsPresetsLeaveAbsentKeysAlone)
{
    EngineRig rig;
    const juce::String grains = "MasterFx-MasterFx0-Grains1";
    const auto& info = infoOf (rig, grains);

    // Switched on beforehand because "Smooth Delay" has no entry for it: the value must survive
    // that preset.
    rig.set (grains + "-Freeze", 1.0f);
    ASSERT_TRUE (rig.engine().applyEffectPreset (info, "Smooth Delay"));
    EXPECT_EQ (valueOf (rig, grains + "-Freeze"), 1.0f);
    EXPECT_NEAR (valueOf (rig, grains + "-Density"), 0.35f, 1.0e-4f);

    ASSERT_TRUE (rig.engine().applyEffectPreset (info, "Default"));
    // "Default" does list the switch and turns it off. This shows that the value kept above was
    // left alone for want of an entry, not because presets cannot write it.
    EXPECT_EQ (valueOf (rig, grains + "-Freeze"), 0.0f);
    EXPECT_NEAR (valueOf (rig, grains + "-Pitch"), 12.0f, 1.0e-4f);
}
} // namespace
