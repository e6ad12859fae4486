// Working memory on demand: with the product's own modules, the large memory of an effect or a
// sampler is there only while the module is in use, and what every instance reads the same (the
// noise recordings) is decoded once for the process.

#include "EngineTestRig.h"

#include "dsp/effects/FXList.h"
#include "dsp/effects/FXManager.h"
#include "dsp/sources/Noise.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using orvelle::enginetest::EngineRig;

struct SlotCase
{
    const char* chain;  // the effect list
    const char* effect; // its type, which lands in the list's first slot
};

void PrintTo (const SlotCase& c, std::ostream* os) { *os << c.effect; }

class WorkingMemoryOfEffects : public testing::TestWithParam<SlotCase> {};

TEST_P (WorkingMemoryOfEffects, IsHeldOnlyWhileTheEffectIsInASlot)
{
    const auto& c = GetParam();
    EngineRig rig (false, brc::EngineOptions {});
    auto& list = *rig.engine().getFXManager().getFXList (c.chain);
    auto* module = rig.engine().getGraph().findModule (juce::String (c.chain) + "-" + c.effect + "1");
    ASSERT_NE (module, nullptr);
    ASSERT_TRUE (module->hasOnDemandMemory());

    // A fresh instance has nothing in its slots, so the module holds nothing, before and after
    // the processor is prepared again.
    EXPECT_FALSE (module->hasWorkingMemory());
    rig.processor.prepareToPlay (44100.0, 256);
    EXPECT_FALSE (module->hasWorkingMemory());

    list.insertFx (c.effect, -1);
    list.flushPendingResync();
    EXPECT_TRUE (orvelle::test::pumpUntil ([module] { return module->hasWorkingMemory(); })) << "never came";

    // A prepare at another rate keeps what is in use.
    rig.processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (module->hasWorkingMemory());

    // A slot switched off, then the effect taken out: the memory goes back.
    list.getFXs()[0]->setOn (false);
    list.flushPendingResync();
    EXPECT_TRUE (orvelle::test::pumpUntil ([module] { return ! module->hasWorkingMemory(); })) << "kept while switched off";

    list.getFXs()[0]->setOn (true);
    list.flushPendingResync();
    EXPECT_TRUE (orvelle::test::pumpUntil ([module] { return module->hasWorkingMemory(); }));

    list.removeFx (0);
    list.flushPendingResync();
    EXPECT_TRUE (orvelle::test::pumpUntil ([module] { return ! module->hasWorkingMemory(); })) << "kept after removal";
}

INSTANTIATE_TEST_SUITE_P (Effects, WorkingMemoryOfEffects,
                          testing::Values (SlotCase { "MasterFx-MasterFx0", "Reverb" }, SlotCase { "MasterFx-MasterFx0", "Shimmer" },
                                           SlotCase { "MasterFx-MasterFx0", "Delay" }, SlotCase { "MasterFx-MasterFx0", "Grains" }, SlotCase { "InsertFx-InsertFx0", "Vintage" },
                                           SlotCase { "InsertFx-InsertFx1", "Noise" }),
                          [] (const auto& testCase) { return std::string (testCase.param.effect); });

TEST (WorkingMemory, ASamplerHoldsItsStretcherOnlyWhileItPlaysInWarpMode)
{
    EngineRig rig (false, brc::EngineOptions {});
    auto& graph = rig.engine().getGraph();
    auto* voice0 = graph.findModule ("Synth-Voice0-Sampler1");
    auto* voice31 = graph.findModule ("Synth-Voice31-Sampler1");
    auto* otherLayer = graph.findModule ("Synth-Voice0-Sampler2");
    ASSERT_TRUE (voice0 != nullptr && voice31 != nullptr && otherLayer != nullptr);

    const auto held = [&] { return voice0->hasWorkingMemory() && voice31->hasWorkingMemory(); };
    const auto none = [&] { return ! voice0->hasWorkingMemory() && ! voice31->hasWorkingMemory(); };

    EXPECT_TRUE (none());

    // Layer 1 plays its sampler; warp mode brings the stretchers.
    rig.set ("Synth-Engines1-Selected", 1.0f);
    rig.set ("Synth-Engines1-On", 1.0f);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return rig.param ("Synth-Sampler1-On").get() == 1.0f; }));

    rig.set ("Synth-Sampler1-Warp", 1.0f);
    EXPECT_TRUE (orvelle::test::pumpUntil (held)) << "warp mode got no stretcher";
    EXPECT_FALSE (otherLayer->hasWorkingMemory()) << "the other layer's sampler plays nothing";

    // The layer switched off, then warp off (the sampler still selected): gone either way.
    rig.set ("Synth-Engines1-On", 0.0f);
    EXPECT_TRUE (orvelle::test::pumpUntil (none)) << "kept with the layer off";
    rig.set ("Synth-Engines1-On", 1.0f);
    EXPECT_TRUE (orvelle::test::pumpUntil (held));
    rig.set ("Synth-Sampler1-Warp", 0.0f);
    EXPECT_TRUE (orvelle::test::pumpUntil (none)) << "kept after warp went off";
}

TEST (WorkingMemory, InstancesShareOneDecodingOfTheNoiseRecordings)
{
    EngineRig first (false, brc::EngineOptions {}), second (false, brc::EngineOptions {});
    brc::Noise* noises[2] {};
    int i = 0;

    for (auto* rig : { &first, &second })
    {
        auto& list = *rig->engine().getFXManager().getFXList ("InsertFx-InsertFx0");
        list.insertFx ("Noise", -1);
        list.flushPendingResync();
        noises[i] = rig->module<brc::Noise> ("InsertFx-InsertFx0-Noise1");
        ASSERT_NE (noises[i], nullptr);
        auto* noise = noises[i++];
        ASSERT_TRUE (orvelle::test::pumpUntil ([noise] { return noise->hasWorkingMemory(); }));
    }

    EXPECT_EQ (noises[0]->getPlayer().getRecordings(), noises[1]->getPlayer().getRecordings());

    // The other slots' noise modules hold none.
    EXPECT_FALSE (first.engine().getGraph().findModule ("InsertFx-InsertFx0-Noise2")->hasWorkingMemory());
    EXPECT_FALSE (first.engine().getGraph().findModule ("InsertFx-InsertFx1-Noise1")->hasWorkingMemory());
}
} // namespace
