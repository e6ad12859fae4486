/*
 * Checks which parameter switches a graph module on or off, and that the sample players of all
 * voices reach the right managers. The EnableParameter tests build single modules from the
 * catalogue and flip their parameters, while the Bindings tests run the binding functions over a
 * whole catalogue graph and read the modules back by voice and instance name. Both draw parameters
 * from a ParamStore, which hands out one object per id, so comparing pointers shows exactly which
 * switch a module was given. Voices 0 to 31 are the polyphonic ones and voice 32 is the mono
 * voice, which the layer switches leave alone.
 */
#include "graph/GraphBindings.h"
#include "graph/GraphTestSupport.h"
#include "graph/ModuleCatalogue.h"
#include "params/AudioParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace
{
using namespace orvelle::graphtest;

/** Host parameters made on demand: every id a module or the engine asks for becomes an on/off
    parameter that starts on. */
struct ParamStore
{
    // Gives the same object for the same id on every call, because the map owns it; comparisons
    // such as getEnableParam() == lookup (id) rely on that. An unknown id is created rather than
    // refused, so the result is never null.
    brc::AudioParam* lookup (const juce::String& id)
    {
        // A new id gets an empty entry from operator[]; the reference lets the code below fill
        // that entry in place.
        auto& param = params[id];
        if (param == nullptr)
            param = std::make_unique<brc::BoolParam> (tree, nullptr, id, id, 1, true, juce::String(), nullptr, nullptr, false);
        return param.get();
    }

    // Goes through lookup(), so a switch can be set before any module has asked for it.
    void set (const juce::String& id, bool on) { lookup (id)->setValue (on ? 1.0f : 0.0f); }

    // The function keeps a pointer to this store, so the store must outlive whatever calls it.
    brc::ParamLookup lookupFunction()
    {
        return [this] (const juce::String& id) { return lookup (id); };
    }

    // Declared before the map, so it is destroyed after the parameters that were built with it.
    juce::ValueTree tree { "PARAMS" };
    std::map<juce::String, std::unique_ptr<brc::AudioParam>> params;
};

//==============================================================================
// The base activity rule, with a parameter whose plain values include -0 and NaN.
TEST (EnableParameter, ZeroAndOnlyZeroMakesAModuleInactive)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    juce::NormalisableRange<float> oddValues (
        0.0f, 1.0f,
        [nan] (float, float, float normalised)
        {
            // Each fifth of the normalised range yields one plain value: 0.1 gives 0, 0.3 gives
            // -0, 0.5 gives 0.5, 0.7 gives NaN and 0.9 gives 1. The cases below sit mid-band, so
            // rounding cannot push them into a neighbour.
            if (normalised < 0.2f) return 0.0f;
            if (normalised < 0.4f) return -0.0f;
            if (normalised < 0.6f) return 0.5f;
            if (normalised < 0.8f) return nan;
            return 1.0f;
        },
        [] (float, float, float plain) { return plain; });

    juce::ValueTree paramsTree ("PARAMS");
    brc::FloatParam param (paramsTree, nullptr, "Test-Enable", "Enable", oddValues, 1, 1.0f, {}, nullptr, nullptr, false);

    auto module = brc::createModule (brc::getModuleInfo (4 + 12), {}); // an AnalogFilter: base rule
    EXPECT_TRUE (module->isActive()) << "no enable parameter";
    module->setEnableParam (&param);

    struct Case
    {
        float normalised;
        bool active;
    };
    // -0 compares equal to 0 and must switch the module off; NaN compares equal to nothing, so it
    // has to leave the module on.
    for (const auto& c : { Case { 0.1f, false }, Case { 0.3f, false }, Case { 0.5f, true }, Case { 0.7f, true }, Case { 0.9f, true } })
    {
        param.setValue (c.normalised);
        EXPECT_EQ (module->isActive(), c.active) << "plain value " << param.get();
    }
}

TEST (EnableParameter, EachTypeKeepsItsActivityRule)
{
    ParamStore store;
    auto make = [&store] (int index) { return brc::createModule (brc::getModuleInfo (index), { store.lookupFunction(), nullptr }); };

    auto sampler = make (4 + 9);          // Synth-Voice0-Sampler1
    auto atmosphere = make (4 + 11);      // Synth-Voice0-Atmosphere1
    auto filter = make (4 + 12);          // Synth-Voice0-AnalogFilter1
    auto slotNode = make (742);           // InsertFx-InsertFx0-SlotNode1
    auto bypass = make (733);             // InsertFx-InsertFx0-Bypass1
    auto chorus = make (733 + 6);         // InsertFx-InsertFx0-Chorus1
    auto lfo = make (1);                  // Modulation-Modulation0-Lfo1

    // A voice module's switch drops the voice from its id ("Synth-Sampler1-On" for a module of
    // Voice0), whereas an effect keeps its full group name.
    EXPECT_EQ (sampler->getEnableParam(), store.lookup ("Synth-Sampler1-On"));
    EXPECT_EQ (chorus->getEnableParam(), store.lookup ("InsertFx-InsertFx0-Chorus1-On"));
    EXPECT_EQ (bypass->getEnableParam(), store.lookup ("InsertFx-InsertFx0-Bypass1-On"));
    EXPECT_EQ (filter->getEnableParam(), nullptr);
    EXPECT_EQ (slotNode->getEnableParam(), nullptr);

    EXPECT_TRUE (sampler->isActive());
    store.set ("Synth-Sampler1-On", false);
    EXPECT_FALSE (sampler->isActive());

    // With a layer switch as enable parameter, the sampler's own "on" still has to read 1.
    ParamStore layer;
    layer.set ("Layer", false);
    // The layer switch lives in a second store, so both conditions can be set apart: layer off
    // with own "on" is inactive, both on is active, layer on with own "on" cleared is inactive
    // again.
    sampler->setEnableParam (layer.lookup ("Layer"));
    store.set ("Synth-Sampler1-On", true);
    EXPECT_FALSE (sampler->isActive());
    layer.set ("Layer", true);
    EXPECT_TRUE (sampler->isActive());
    store.set ("Synth-Sampler1-On", false);
    EXPECT_FALSE (sampler->isActive());

    store.set ("Synth-Atmosphere1-On", false);
    EXPECT_FALSE (atmosphere->isActive());
    store.set ("InsertFx-InsertFx0-Chorus1-On", false);
    EXPECT_FALSE (chorus->isActive());
    store.set ("InsertFx-InsertFx0-Bypass1-On", false);
    EXPECT_FALSE (bypass->isActive());

    slotNode->setEnableParam (layer.lookup ("Layer"));
    layer.set ("Layer", false);
    EXPECT_TRUE (slotNode->isActive()) << "a slot node always passes its slot on";
    EXPECT_TRUE (lfo->isActive());
}

//==============================================================================
struct Bindings : public testing::Test
{
    Bindings() : g (store.lookupFunction()) {}

    // Must stay ahead of g: the constructor passes g a lookup into this store, and members are
    // built in declaration order.
    ParamStore store;
    CatalogueGraph g;

    // Both lookups are dereferenced, so voice has to lie in 0 to 32 and the instance has to exist
    // in that group.
    brc::AudioModule& module (int voice, const char* instance)
    {
        return *g.graph.getGroup ("Voice" + juce::String (voice))->getModule (instance);
    }
};

TEST_F (Bindings, LayerSwitchesGateThePolyphonicVoicesOnly)
{
    brc::bindings::bindLayerEnableParams (g.graph, store.lookupFunction());
    // Looked up after binding, yet these are the very objects the binding received, as the store
    // creates each id once.
    auto* layerOne = store.lookup ("Synth-Engines1-On");
    auto* layerTwo = store.lookup ("Synth-Engines2-On");

    for (int v = 0; v < 32; ++v)
        for (const auto* name : { "Sampler1", "MultiSampler1", "AnalogOscillator1", "AnalogFilter1", "VCA1" })
            EXPECT_EQ (module (v, name).getEnableParam(), layerOne) << v << name;

    EXPECT_EQ (module (9, "VCA2").getEnableParam(), layerTwo);
    EXPECT_EQ (module (9, "Engines1").getEnableParam(), layerOne) << "the switch's own module";
    EXPECT_EQ (module (9, "Atmosphere1").getEnableParam(), store.lookup ("Synth-Atmosphere1-On"));
    EXPECT_EQ (module (32, "Sampler1").getEnableParam(), store.lookup ("Synth-Sampler1-On"));
    for (const auto* name : { "AnalogFilter1", "AnalogFilter2", "VCA1", "VCA2" })
        EXPECT_EQ (module (32, name).getEnableParam(), nullptr) << name;

    // Switching layer one off must silence its five modules in all 32 voices and leave layer two
    // and the atmosphere running.
    store.set ("Synth-Engines1-On", false);
    for (int v = 0; v < 32; ++v)
    {
        for (const auto* name : { "Sampler1", "MultiSampler1", "AnalogOscillator1", "AnalogFilter1", "VCA1" })
            EXPECT_FALSE (module (v, name).isActive()) << v << name;
        for (const auto* name : { "Sampler2", "MultiSampler2", "AnalogOscillator2", "AnalogFilter2", "VCA2" })
            EXPECT_TRUE (module (v, name).isActive()) << v << name;
        EXPECT_TRUE (module (v, "Atmosphere1").isActive());
    }
    EXPECT_TRUE (module (32, "Sampler1").isActive()) << "the layer switch does not gate the mono voice";
    EXPECT_TRUE (module (32, "VCA1").isActive());

    // With the layer on again, a module's own switch still counts: only MultiSampler1 and
    // Atmosphere1 go inactive, while their neighbours in the layer stay on.
    store.set ("Synth-Engines1-On", true);
    store.set ("Synth-MultiSampler1-On", false);
    store.set ("Synth-Atmosphere1-On", false);
    for (int v = 0; v < 32; ++v)
    {
        EXPECT_TRUE (module (v, "AnalogFilter1").isActive());
        EXPECT_TRUE (module (v, "Sampler1").isActive());
        EXPECT_FALSE (module (v, "MultiSampler1").isActive());
        EXPECT_FALSE (module (v, "Atmosphere1").isActive());
    }
}

TEST_F (Bindings, AMissingLayerSwitchLeavesTheLayerUngated)
{
    brc::bindings::bindLayerEnableParams (g.graph, [this] (const juce::String& id) -> brc::AudioParam*
                                          { return id == "Synth-Engines1-On" ? nullptr : store.lookup (id); });

    // The failed lookup replaces the sampler's own enable parameter with null instead of leaving
    // the old one in place.
    EXPECT_EQ (module (3, "Sampler1").getEnableParam(), nullptr);
    EXPECT_EQ (module (3, "VCA1").getEnableParam(), nullptr);
    EXPECT_TRUE (module (3, "VCA1").isActive());
    EXPECT_TRUE (module (3, "Sampler1").isActive()) << "its own \"on\" alone decides";
    EXPECT_EQ (module (3, "VCA2").getEnableParam(), store.lookup ("Synth-Engines2-On"));
}

TEST_F (Bindings, EveryVoiceHandsItsSamplePlayersToTheManagers)
{
    std::vector<brc::AudioModule*> simplerA, simplerB, instrumentA, instrumentB;
    brc::bindings::SamplerRegistry registry {
        [&] (brc::AudioModule& m) { simplerA.push_back (&m); }, [&] (brc::AudioModule& m) { simplerB.push_back (&m); },
        [&] (brc::AudioModule& m) { instrumentA.push_back (&m); }, [&] (brc::AudioModule& m) { instrumentB.push_back (&m); }
    };
    brc::bindings::registerVoiceSamplers (g.graph, registry);

    struct List
    {
        std::vector<brc::AudioModule*>* modules;
        const char* instance;
    };
    for (const auto& list : { List { &simplerA, "Sampler1" }, List { &simplerB, "Sampler2" },
                              List { &instrumentA, "MultiSampler1" }, List { &instrumentB, "MultiSampler2" } })
    {
        // An ASSERT, because the loop below indexes 33 entries.
        ASSERT_EQ (list.modules->size(), 33u) << list.instance << ": the 32 polyphonic voices and the mono voice";
        // Registration order matters as well as the count: entry v belongs to voice v, so entry 5
        // of simplerB must be "Synth-Voice5-Sampler2" and the mono voice comes last.
        for (int v = 0; v < 33; ++v)
            EXPECT_EQ ((*list.modules)[(size_t) v]->getId(), "Synth-Voice" + juce::String (v) + "-" + list.instance);
    }
}
} // namespace
