// The dice over the real parameters and macros: values rolled within their ranges, excluded
// parameters and choices, the removal of macro mappings, the layers of the envelope roll, the
// effect-chain roll against a small effect chain of its own, and one undo step per roll.

#include "params/Randomiser.h"

#include "core/Identifiers.h"
#include "MacrosTestSupport.h"
#include "params/ParameterIds.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

namespace
{
using orvelle::macrostest::MacroRig;
using orvelle::macrostest::SourceRecorder;
namespace ids = brc::ids;
namespace sources = brc::ParamChangeSource;

const juce::String macroA = brc::MacroParamIds::macroA;
const juce::String macroB = brc::MacroParamIds::macroB;

/** Three effect chains kept in the preset tree as "FX" children of one child per chain, each
    slot addressing the catalogue module of its type and slot number, as the effect manager's
    chains do. Every edit goes through the preset's undo manager. */
class TestEffectChains : public brc::RandomisableEffects
{
public:
    // The child trees are created without the undo manager, so setting up the fixture leaves no
    // step to undo. They live inside the preset state, which is why copies of that state also
    // capture the chains.
    TestEffectChains (brc::PresetManager& presetManager, brc::ParameterManager& parameterManager)
        : presets (presetManager), parameters (parameterManager)
    {
        auto root = presets.getPresetState().getOrCreateChildWithName ("TESTFXS", nullptr);

        // "InsertFx-InsertFx0" is stored as "InsertFx_InsertFx0". The lookup in chainTree makes
        // the same replacement; if the two differed, it would find no child.
        for (const auto& name : chainNames)
            root.getOrCreateChildWithName (name.replaceCharacter ('-', '_'), nullptr);
    }

    // Returns a handle that shares its data with the preset, so edits through it change the preset
    // itself. It is looked up afresh on each call rather than kept.
    juce::ValueTree chainTree (int chain)
    {
        return presets.getPresetState().getChildWithName ("TESTFXS").getChildWithName (chainNames[chain].replaceCharacter ('-', '_'));
    }

    /** Fills a chain without undo, as a loaded preset would. */
    void fill (int chain, const juce::StringArray& types)
    {
        // The undo manager knows nothing of this replacement, so a test must not undo a roll made
        // before a fill: the recorded slot edits would be played back against different children.
        chainTree (chain).removeAllChildren (nullptr);
        for (const auto& type : types)
            chainTree (chain).appendChild (brc::makeTree (ids::FX, ids::fx_name, type), nullptr);
    }

    juce::StringArray typesIn (int chain)
    {
        juce::StringArray types;
        for (const auto& slot : getSlots (chain))
            types.add (slot.type);
        return types;
    }

    int getNumChains() override { return chainNames.size(); }
    juce::String getChainName (int chain) override { return chainNames[chain]; }

    // Relies on the order of chainNames: chains 0 and 1 are the insert chains and 2 is the master
    // chain.
    juce::StringArray getEffectTypes (int chain) override
    {
        return chain < 2 ? brc::InsertEffectTypes : brc::MasterEffectTypes;
    }

    // Rebuilt from the tree on each call, so it is current after every edit. The state in a slot
    // is a shared handle, but moduleId is text worked out now and goes stale when an earlier slot
    // is removed.
    std::vector<Slot> getSlots (int chain) override
    {
        std::vector<Slot> slots;
        auto tree = chainTree (chain);

        for (int i = 0; i < tree.getNumChildren(); ++i)
        {
            const auto type = tree.getChild (i)[ids::fx_name].toString();
            // The number in the module id is the position counted from 1, not a count per type.
            // With Chorus and Waveshaper in chain 0, the second slot is
            // "InsertFx-InsertFx0-Waveshaper2"; remove the Chorus and the same effect becomes
            // "InsertFx-InsertFx0-Waveshaper1", with other parameters behind it.
            slots.push_back ({ type, chainNames[chain] + "-" + type + juce::String (i + 1), tree.getChild (i) });
        }

        return slots;
    }

    // The removal is recorded in the preset's undo manager, so it joins the transaction open at
    // the time. The counter lets a test tell a chain that was kept from one that had a slot
    // replaced.
    void removeFx (int chain, int slot) override
    {
        ++removals[(size_t) chain];
        chainTree (chain).removeChild (slot, &presets.getUndoManager());
    }

    void appendFxState (int chain, const juce::String& type, juce::UndoManager* undoManager) override
    {
        // Checked before the child is added: three slots are a full chain, so an append that finds
        // three there is one the randomiser should not have asked for.
        if (getSlots (chain).size() >= 3)
            ++appendsToFullChains;

        // Noted before the refusal below, so a test can see that an append was attempted even when
        // nothing was added.
        appended.push_back ({ chain, type });

        if (refuseAppends)
            return;

        // Uses the undo manager it was handed, not the preset's own, so the caller decides whether
        // the new slot can be undone.
        chainTree (chain).appendChild (brc::makeTree (ids::FX, ids::fx_name, type), undoManager);
    }

    // Sets the whole module back to its defaults, since the catalogue's parameters exist whether
    // or not a slot uses them and may still hold values from an earlier effect. The slot must
    // already be in the chain, because the index is not checked.
    void resetParameters (int chain, int slot, bool on, int source) override
    {
        const auto moduleId = getSlots (chain)[(size_t) slot].moduleId;

        for (auto* p : parameters.getAllParams())
        {
            // The trailing dash ends the module id, so a module numbered 1 would not also match
            // one numbered 10.
            if (! p->getParameterID().startsWith (moduleId + "-"))
                continue;

            // The switch follows the argument and not its default. The other defaults are
            // normalised, while setValueAndStore takes the parameter's own units, hence the
            // conversion.
            if (p->getParameterID() == moduleId + "-On")
                p->setValueAndStore (on ? 1.0f : 0.0f, source);
            else
                p->setValueAndStore (p->convertFrom0to1 (p->getDefaultValue()), source);
        }
    }

    void updateModuleOnParams (int, int source) override { onParamUpdates.push_back (source); }
    void sendFXRebuilt (int chain) override { rebuilt.push_back (chain); }

    juce::StringArray getFactoryPresetNames (const juce::String& type) override
    {
        // "Default" is offered along with the two real choices so that a test can prove it is
        // passed over. Types not listed here have no presets, which covers the case where there is
        // nothing to choose.
        if (type == ids::Reverb || type == ids::Grains || type == ids::Shimmer || type == ids::OTTCompressor)
            return { "Default", "Small", "Large" };

        return {};
    }

    bool applyEffectPreset (int chain, int slot, const juce::String& presetName) override
    {
        // "Default" is refused too, so a roll that picked it would get false and leave the slot
        // unchanged.
        if (presetName != "Small" && presetName != "Large")
            return false;

        // A preset sets one known value of the slot's module: its first parameter's range end.
        const auto moduleId = getSlots (chain)[(size_t) slot].moduleId;

        for (auto* p : parameters.getAllParams())
        {
            if (p->getParameterID().startsWith (moduleId + "-"))
            {
                // "Large" sets the top of the range and "Small" the bottom. The change carries the
                // preset source, not the randomiser's, so it can be told apart from a rolled
                // value.
                p->setValueAndStore (p->convertFrom0to1 (presetName == "Large" ? 1.0f : 0.0f), sources::effectPreset);
                break;
            }
        }

        ++presetsApplied;
        return true;
    }

    // The position in this list is the chain index used throughout, and removals holds one counter
    // for each name. Adding or reordering chains means changing both, as well as the test for
    // insert chains in getEffectTypes.
    const juce::StringArray chainNames { "InsertFx-InsertFx0", "InsertFx-InsertFx1", "MasterFx-MasterFx0" };

    std::array<int, 3> removals {};
    int appendsToFullChains = 0;
    int presetsApplied = 0;
    bool refuseAppends = false;
    std::vector<std::pair<int, juce::String>> appended;
    std::vector<int> onParamUpdates;
    std::vector<int> rebuilt;

private:
    brc::PresetManager& presets;
    brc::ParameterManager& parameters;
};

//==============================================================================
class RandomiserTest : public testing::Test
{
protected:
    // The fixed seed makes tests that set none of their own repeatable. The recorder is attached
    // to all parameters, so a change outside the modules a test asked for is noticed as well.
    RandomiserTest()
    {
        randomiser.setSeed (1234);
        rolled.listenTo (rig.parameters->getAllParams());
    }

    brc::AudioParam& param (const juce::String& id) { return rig.param (id); }

    /** Every parameter id that received a change with source 11 since the last call. */
    std::set<juce::String> takeRolled()
    {
        // Copies and then clears, so each call reports only the rolls since the one before. Some
        // tests call it just to drop what the setup recorded.
        auto ids = rolled.ids;
        rolled.ids.clear();
        return ids;
    }

    // This is the live tree. A test that wants to compare before and after must take createCopy,
    // because a plain handle would change along with the state.
    juce::ValueTree state() { return rig.presets.getPresetState(); }

    // Declaration order matters: the randomiser is built from members of the rig, so the rig has
    // to come first. Being first, it is also destroyed last.
    MacroRig rig;
    brc::Randomiser randomiser { *rig.parameters, *rig.macros, rig.presets.getUndoManager() };
    SourceRecorder rolled { sources::randomiser };
};

TEST_F (RandomiserTest, AnInsertMixIsDrawnAroundItsDefaultWithinItsRange)
{
    const juce::String id ("InsertFx-InsertFx0-Chorus1-Drywet");
    auto& mix = param (id);
    ASSERT_FLOAT_EQ (mix.getDefaultValue(), 0.5f);

    // Default 0.5, amount 0.3, spread 1: 0.2 to 0.8, clamped to the insert mix range 0.1 to 0.5.
    float lowest = 1.0f, highest = 0.0f;

    // Many seeds explore the spread of the draw. The value is not put back between rolls, so
    // staying within the limits also shows that each draw starts from the default and does not
    // wander from the last result.
    for (int seed = 0; seed < 300; ++seed)
    {
        randomiser.setSeed (seed);
        randomiser.randomizeLevelParameters ({ "InsertFx-InsertFx0-Chorus1" }, 0.3f);

        const auto v = mix.getValue();
        // Each limit comes from a different rule: 0.2 is the default minus the amount, as the
        // range alone would allow 0.1, and 0.5 is the top of the range, as the amount alone would
        // allow 0.8.
        ASSERT_GE (v, 0.2f - 1.0e-6f);
        ASSERT_LE (v, 0.5f + 1.0e-6f);
        EXPECT_FLOAT_EQ ((float) mix.getParamChild()[ids::value], mix.get()) << "stored with the preset";
        lowest = juce::jmin (lowest, v);
        highest = juce::jmax (highest, v);
    }

    EXPECT_LT (lowest, 0.22f);
    // Draws above 0.5 are clamped to it, so the maximum is met exactly and not just approached.
    // The lower end is not clamped, so the check above it leaves a small margin.
    EXPECT_FLOAT_EQ (highest, 0.5f);
    EXPECT_EQ (takeRolled().count (id), 1u);
}

TEST_F (RandomiserTest, NothingIsDrawnWithoutAnAmountOrIds)
{
    const auto before = state().createCopy();

    randomiser.randomizeLevelParameters ({ "InsertFx-InsertFx0-Chorus1" }, 0.0f);
    randomiser.randomizeLevelParameters ({ "InsertFx-InsertFx0-Chorus1" }, -0.5f);
    randomiser.randomizeLevelParameters ({}, 0.3f, {});
    // Every id starts with the empty string, so an empty text must be skipped or it would roll the
    // whole instrument.
    randomiser.randomizeLevelParameters ({ "" }, 0.3f);

    EXPECT_TRUE (takeRolled().empty());
    EXPECT_TRUE (state().isEquivalentTo (before));
    // A roll that changes nothing must not leave an empty step in the undo history either.
    EXPECT_FALSE (rig.presets.getUndoManager().canUndo());
}

TEST_F (RandomiserTest, APitchEnvelopeSustainEndsAtZeroOrOne)
{
    std::set<float> seen;

    // The third argument names exact ids. Sixty seeds are plenty for both ends to turn up, and the
    // comparison of whole sets rejects any value between them.
    for (int seed = 0; seed < 60; ++seed)
    {
        randomiser.setSeed (seed);
        randomiser.randomizeLevelParameters ({}, 0.3f, { "Synth-ADSR2-Sustain" });
        seen.insert (param ("Synth-ADSR2-Sustain").get());
    }

    EXPECT_EQ (seen, (std::set<float> { 0.0f, 1.0f }));
}

TEST_F (RandomiserTest, OnlyTheSamplersKeyFollowIsSwitchedOn)
{
    ASSERT_EQ (param ("Synth-Sampler1-Keyfollow").get(), 0.0f);

    // The sampler's key follow has a fixed value of 1, so a single roll is enough and the seed
    // does not matter. The other two modules are asked for as well, to show that their key follow
    // is refused by rule and not merely left out.
    randomiser.randomizeLevelParameters ({ "Synth-Sampler1", "Synth-Atmosphere1", "Synth-AnalogFilter1" }, 0.3f);
    const auto ids = takeRolled();

    EXPECT_EQ (param ("Synth-Sampler1-Keyfollow").get(), 1.0f);
    EXPECT_EQ (ids.count ("Synth-Sampler1-Keyfollow"), 1u);
    EXPECT_EQ (ids.count ("Synth-Atmosphere1-Keyfollow"), 0u);
    EXPECT_EQ (ids.count ("Synth-AnalogFilter1-Keyfollow"), 0u);
}

TEST_F (RandomiserTest, AnEqRollsItsFrequenciesAndGainsOnly)
{
    randomiser.randomizeLevelParameters ({ "MasterFx-MasterFx0-Eq1" }, 0.3f);

    // Comparing the complete set proves both halves at once: all six band values are rolled, and
    // the Q, type, mix and output gain are not.
    const std::set<juce::String> expected { "MasterFx-MasterFx0-Eq1-Freq_1", "MasterFx-MasterFx0-Eq1-Gain_1",
                                            "MasterFx-MasterFx0-Eq1-Freq_2", "MasterFx-MasterFx0-Eq1-Gain_2",
                                            "MasterFx-MasterFx0-Eq1-Freq_3", "MasterFx-MasterFx0-Eq1-Gain_3" };
    EXPECT_EQ (takeRolled(), expected);
}

TEST_F (RandomiserTest, FiltersAndTheTuningOfTheLayersNeverChange)
{
    const juce::StringArray layerModules { "Synth-AnalogFilter1", "Synth-AnalogFilter2", "Synth-AnalogOscillator1",
                                           "Synth-AnalogOscillator2", "Synth-Sampler1", "Synth-Sampler2" };
    std::set<juce::String> all;

    for (int seed = 0; seed < 20; ++seed)
    {
        randomiser.setSeed (seed);
        // The full amount of 1 and several seeds give a forbidden parameter the best chance to
        // show up.
        randomiser.randomizeLevelParameters (layerModules, 1.0f);
        const auto ids = takeRolled();
        all.insert (ids.begin(), ids.end());
    }

    ASSERT_FALSE (all.empty());

    for (const auto& id : all)
    {
        const auto key = brc::getRandomiseKey (id);
        EXPECT_FALSE (id.contains ("AnalogFilter")) << id;
        EXPECT_FALSE (key == "Pitch" || key == "Tune" || key == "Detune") << id;
        EXPECT_FALSE (key == "On" || key == "Vol" || key == "Bypass" || key == "Mix") << id;
    }

    // Without these two, the loop above would also pass if the oscillators and samplers were
    // hardly rolled. They prove that allowed parameters of the same modules do change.
    EXPECT_EQ (all.count ("Synth-AnalogOscillator1-Glide"), 1u);
    EXPECT_EQ (all.count ("Synth-Sampler2-Attack"), 1u);
}

TEST_F (RandomiserTest, ExactIdsAreRolledEvenWhenNotRandomisableAndUnknownOnesSkipped)
{
    // Module texts go through the rules, exact ids do not: the cutoff is refused in the rules
    // table and still rolls here. The second id belongs to no parameter and must be passed over
    // without disturbing the first.
    randomiser.randomizeLevelParameters ({}, 0.3f, { "Synth-AnalogFilter1-Cutoff", "Synth-Nothing1-Cutoff" });
    EXPECT_EQ (takeRolled(), (std::set<juce::String> { "Synth-AnalogFilter1-Cutoff" }));
}

TEST_F (RandomiserTest, CrazyIsNeverDrawn)
{
    const juce::String id ("InsertFx-InsertFx0-Waveshaper1-Shape");
    auto* shape = dynamic_cast<brc::ChoiceParam*> (&param (id));
    ASSERT_NE (shape, nullptr);
    // Pins the position of the excluded choice, with its leading space, so that the set of indexes
    // expected below keeps its meaning if the list is reordered.
    ASSERT_EQ (shape->getChoices()[3], " Crazy");

    std::set<int> seen;

    for (int seed = 0; seed < 200; ++seed)
    {
        randomiser.setSeed (seed);
        randomiser.randomizeLevelParameters ({ "InsertFx-InsertFx0-Waveshaper1" }, 0.3f);
        seen.insert (shape->getIndex());
    }

    EXPECT_EQ (seen, (std::set<int> { 0, 1, 2 }));
}

TEST_F (RandomiserTest, ACappedUniformGainStaysBelowItsCap)
{
    auto& gain = param ("InsertFx-InsertFx0-Waveshaper1-Gain");
    // The starting values lie outside the possible results, so the first draw replaces both.
    float lowest = 100.0f, highest = -100.0f;

    for (int seed = 0; seed < 200; ++seed)
    {
        randomiser.setSeed (seed);
        randomiser.randomizeLevelParameters ({}, 0.3f, { "InsertFx-InsertFx0-Waveshaper1-Gain" });
        lowest = juce::jmin (lowest, gain.get());
        highest = juce::jmax (highest, gain.get());
    }

    // Drawn over the whole of 0 to 10 dB whatever the amount, never above the cap.
    EXPECT_GE (lowest, 0.0f);
    // With the amount at 0.3, a draw around the default would not be expected to reach both ends.
    // Coming within 1 dB of each shows that the amount is ignored for a uniform parameter.
    EXPECT_LT (lowest, 1.0f);
    EXPECT_LE (highest, 10.0f + 1.0e-4f);
    EXPECT_GT (highest, 9.0f);
}

TEST_F (RandomiserTest, ARolledParameterLosesItsMacroMappings)
{
    // Two mappings should go and two should stay. The chorus switch is the telling one: its module
    // is rolled, but the rules exclude the switch itself, so its mapping must survive.
    ASSERT_NE (rig.macros->addMapping ("InsertFx-InsertFx0-Chorus1-Drywet", macroA), nullptr);
    ASSERT_NE (rig.macros->addMapping ("InsertFx-InsertFx0-Chorus1-On", macroB), nullptr);
    ASSERT_NE (rig.macros->addMapping ("Synth-AnalogFilter1-Cutoff", macroB), nullptr);
    ASSERT_NE (rig.macros->addMapping ("Synth-ADSR1-Attack", macroA), nullptr);

    randomiser.randomizeLevelParameters ({ "InsertFx-InsertFx0-Chorus1" }, 0.3f, { "Synth-AnalogFilter1-Cutoff" });

    EXPECT_FALSE (rig.macros->hasMapping ("InsertFx-InsertFx0-Chorus1-Drywet", macroA));
    EXPECT_FALSE (rig.macros->hasMapping ("Synth-AnalogFilter1-Cutoff", macroB));
    EXPECT_TRUE (rig.macros->hasMapping ("InsertFx-InsertFx0-Chorus1-On", macroB)) << "not rolled, so kept";
    EXPECT_TRUE (rig.macros->hasMapping ("Synth-ADSR1-Attack", macroA));
}

TEST_F (RandomiserTest, TheEnvelopesOfTheLayersThatPlayAreRolled)
{
    struct Case
    {
        const char* label;
        bool layerOneOn;
        bool layerTwoOn;
        // -1 asks for both layers, 0 for the first and 1 for the second. A layer is rolled only if
        // it is both asked for and switched on.
        int layer;
        bool rollsLayerOne;
        bool rollsLayerTwo;
    };

    // In the fourth row the layer asked for is off and the one that is on was not asked for, so
    // nothing rolls: the request does not fall over to the other layer.
    const Case cases[] { { "both layers on, both asked", true, true, -1, true, true },
                         { "layer 1 on, both asked", true, false, -1, true, false },
                         { "layer 2 on, both asked", false, true, -1, false, true },
                         { "layer 2 on, layer 1 asked", false, true, 0, false, false },
                         { "both on, layer 2 asked", true, true, 1, false, true },
                         { "both off", false, false, -1, false, false } };

    for (const auto& c : cases)
    {
        param ("Synth-Engines1-On").setValueAndStore (c.layerOneOn ? 1.0f : 0.0f, sources::control);
        param ("Synth-Engines2-On").setValueAndStore (c.layerTwoOn ? 1.0f : 0.0f, sources::control);
        // Drops anything recorded by the previous row, so the loop below sees this roll alone.
        takeRolled();

        randomiser.randomizeEnvelopes (0.3f, c.layer);

        auto layerOne = false, layerTwo = false, other = false;
        for (const auto& id : takeRolled())
        {
            // ADSR1 to ADSR3 belong to layer one and ADSR4 to ADSR6 to layer two. The dash after
            // the number keeps the match exact.
            const auto one = id.startsWith ("Synth-ADSR1-") || id.startsWith ("Synth-ADSR2-") || id.startsWith ("Synth-ADSR3-");
            const auto two = id.startsWith ("Synth-ADSR4-") || id.startsWith ("Synth-ADSR5-") || id.startsWith ("Synth-ADSR6-");
            layerOne = layerOne || one;
            layerTwo = layerTwo || two;
            other = other || ! (one || two);
        }

        EXPECT_EQ (layerOne, c.rollsLayerOne) << c.label;
        EXPECT_EQ (layerTwo, c.rollsLayerTwo) << c.label;
        EXPECT_FALSE (other) << c.label;
    }
}

TEST_F (RandomiserTest, TheSameSeedRollsTheSameValues)
{
    const juce::StringArray texts { "Synth-ADSR1", "InsertFx-InsertFx1-Waveshaper1", "MasterFx-MasterFx0-Reverb1" };

    randomiser.setSeed (99);
    randomiser.randomizeLevelParameters (texts, 0.5f);
    const auto first = state().getChildWithName (ids::PARAMS).createCopy();

    // The other seed moves the values away first, so the last roll starts from a different state
    // than the first did. Equal results then show that a roll depends on its seed and not on the
    // current values.
    randomiser.setSeed (7);
    randomiser.randomizeLevelParameters (texts, 0.5f);
    EXPECT_FALSE (state().getChildWithName (ids::PARAMS).isEquivalentTo (first));

    randomiser.setSeed (99);
    randomiser.randomizeLevelParameters (texts, 0.5f);
    EXPECT_TRUE (state().getChildWithName (ids::PARAMS).isEquivalentTo (first));
}

//==============================================================================
TEST_F (RandomiserTest, OneUndoRestoresTheWholeStateBeforeTheRoll)
{
    rig.macros->addMapping ("InsertFx-InsertFx0-Chorus1-Drywet", macroA);
    rig.macros->addMapping ("Synth-ADSR4-Release", macroB);
    param ("Synth-Engines2-On").setValueAndStore (1.0f, sources::control);

    auto& undo = rig.presets.getUndoManager();
    // Puts the user's edit in a step of its own, so the undo calls below can show that the rolls
    // never joined it.
    undo.beginNewTransaction ("user edit");
    param ("InsertFx-InsertFx0-Chorus1-Rate").setValueAndStore (0.9f, sources::control);

    // Taken after the user's edit, so returning to this copy means the edit is still there.
    const auto before = state().createCopy();
    const auto rateBefore = param ("InsertFx-InsertFx0-Chorus1-Rate").get();

    randomiser.randomizeLevelParameters ({ "InsertFx-InsertFx0-Chorus1", "MasterFx-MasterFx0-Eq2" }, 0.4f);
    randomiser.randomizeEnvelopes (0.4f, -1);

    ASSERT_FALSE (state().isEquivalentTo (before));
    ASSERT_FALSE (rig.macros->hasMapping ("Synth-ADSR4-Release", macroB));

    // Two separate rolls: the second undo step is the envelopes.
    EXPECT_EQ (undo.getUndoDescription(), brc::Randomiser::transactionName);
    // Steps come back in reverse order: the first undo restores the envelopes and their macro
    // mapping, the second the effect values and theirs.
    ASSERT_TRUE (undo.undo());
    ASSERT_TRUE (rig.macros->hasMapping ("Synth-ADSR4-Release", macroB));
    ASSERT_TRUE (undo.undo());

    EXPECT_TRUE (state().isEquivalentTo (before));
    EXPECT_TRUE (rig.macros->hasMapping ("InsertFx-InsertFx0-Chorus1-Drywet", macroA));
    EXPECT_EQ (param ("InsertFx-InsertFx0-Chorus1-Rate").get(), rateBefore) << "the user's own edit stays";

    // Checks the live parameters as well, since a restored tree alone would not prove that they
    // followed it. The stored number goes to 0 to 1 and back so that it gets the same rounding to
    // the parameter's steps as the value it is compared with.
    for (auto* p : rig.parameters->getAllParams())
        ASSERT_FLOAT_EQ (p->get(), p->convertFrom0to1 (p->convertTo0to1 ((float) p->getParamChild()[ids::value])))
            << p->getParameterID() << " follows its restored value";
}

TEST_F (RandomiserTest, ADiceActionMakesSeveralRollsOneStepAndTheNextEditIsItsOwn)
{
    param ("Synth-Engines1-On").setValueAndStore (1.0f, sources::control);
    const auto before = state().createCopy();

    {
        // The action lasts as long as this object, so it needs a name: an unnamed temporary would
        // be destroyed at the end of its line, before the rolls. The closing brace ends it, and
        // with it the shared step.
        const brc::Randomiser::DiceAction click (randomiser);
        randomiser.randomizeLevelParameters ({ "Synth-Sampler1" }, 0.3f);
        randomiser.randomizeEnvelopes (0.3f, -1);
    }

    const auto afterRoll = state().createCopy();
    ASSERT_FALSE (afterRoll.isEquivalentTo (before));

    // An edit that opens no transaction of its own must not join the roll's step.
    param ("InsertFx-InsertFx1-Chorus1-Rate").setValueAndStore (0.1f, sources::control);

    auto& undo = rig.presets.getUndoManager();
    // The first undo takes back only the later edit and the second both rolls together. Had the
    // edit joined the roll's step, the first undo would already have gone past afterRoll.
    ASSERT_TRUE (undo.undo());
    EXPECT_TRUE (state().isEquivalentTo (afterRoll));
    ASSERT_TRUE (undo.undo());
    EXPECT_TRUE (state().isEquivalentTo (before));
}

//==============================================================================
class EffectRandomiserTest : public RandomiserTest
{
protected:
    // Members are constructed before this body runs, so the chains already exist when their
    // address is handed over. The randomiser keeps using that object, and a test can detach it by
    // passing nullptr.
    EffectRandomiserTest() { randomiser.setEffects (&chains); }

    TestEffectChains chains { rig.presets, *rig.parameters };
};

TEST_F (EffectRandomiserTest, NothingHappensWithoutEffectChains)
{
    randomiser.setEffects (nullptr);
    // A filled chain gives the roll something it could change, so an unchanged state means that it
    // really did nothing.
    chains.fill (0, { ids::Chorus });
    const auto before = state().createCopy();

    randomiser.randomizeEffects (0.3f);

    EXPECT_TRUE (state().isEquivalentTo (before));
}

TEST_F (EffectRandomiserTest, ACompressorOrAnEqIsNeverAdded)
{
    std::set<juce::String> added;

    for (int seed = 0; seed < 200; ++seed)
    {
        // Starting from empty chains on each seed keeps earlier additions from limiting which
        // types can be chosen.
        for (int chain = 0; chain < 3; ++chain)
            chains.fill (chain, {});

        randomiser.setSeed (seed);
        randomiser.randomizeEffects (0.3f);

        for (const auto& [chain, type] : chains.appended)
        {
            EXPECT_TRUE (chains.getEffectTypes (chain).contains (type)) << type;
            // The prefix keeps the two lists apart, so a type that is in both counts once for
            // each, which the total below depends on.
            added.insert ((chain < 2 ? "insert " : "master ") + type);
        }

        chains.appended.clear();
    }

    EXPECT_EQ (added.count ("master OTTCompressor"), 0u);
    EXPECT_EQ (added.count ("master Eq"), 0u);
    // The 2 stands for the two master types that are never added. A new type in either list is
    // expected to be drawn without a change here; another exclusion has to be subtracted.
    EXPECT_EQ (added.size(), (size_t) (brc::InsertEffectTypes.size() + brc::MasterEffectTypes.size() - 2))
        << "every other type is drawn some time";
}

TEST_F (EffectRandomiserTest, AFullChainGetsNoNewEffectAndNoTypeTwice)
{
    int rollsThatKeptAFullChain = 0;

    for (int seed = 0; seed < 100; ++seed)
    {
        chains.fill (0, { ids::Chorus, ids::Crusher, ids::Lazer });
        chains.fill (1, { ids::Noise });
        chains.fill (2, { ids::Reverb, ids::Eq, ids::Delay });
        // Reset for each seed, because the counts of a single roll decide whether a chain was
        // kept.
        chains.removals = {};

        randomiser.setSeed (seed);
        randomiser.randomizeEffects (0.3f);

        EXPECT_EQ (chains.appendsToFullChains, 0);
        // Chains 0 and 2 start full. No removal means the chain kept its three effects, and the
        // final check makes sure this happens at least once, so that the limit on appends was
        // truly put to the test.
        rollsThatKeptAFullChain += (chains.removals[0] == 0 ? 1 : 0) + (chains.removals[2] == 0 ? 1 : 0);

        for (int chain = 0; chain < 3; ++chain)
        {
            auto types = chains.typesIn (chain);
            EXPECT_LE (types.size(), 3);
            const auto count = types.size();
            // The argument false makes the comparison case-sensitive. A count that drops here
            // means that some type was in the chain twice.
            types.removeDuplicates (false);
            EXPECT_EQ (types.size(), count) << "chain " << chain;
        }
    }

    EXPECT_GT (rollsThatKeptAFullChain, 0);
}

TEST_F (EffectRandomiserTest, AnAddedEffectStartsFromItsDefaultsSwitchedOn)
{
    // A seed that adds an effect to the empty first chain.
    for (int seed = 0;; ++seed)
    {
        // The loop has no end condition of its own; this check stops it with a failure if no seed
        // adds an effect to the first chain.
        ASSERT_LT (seed, 100);
        for (int chain = 0; chain < 3; ++chain)
            chains.fill (chain, {});
        chains.appended.clear();
        chains.rebuilt.clear();
        chains.onParamUpdates.clear();

        randomiser.setSeed (seed);
        // The chains are cleared and the recorders emptied on each pass, so what is checked after
        // the loop comes from the one successful roll.
        randomiser.randomizeEffects (0.0f); // no value rolls: what is left is the reset

        if (! chains.appended.empty() && chains.appended.front().first == 0)
            break;
    }

    // The chain was empty before the roll, so its first slot is the added effect, and the loop
    // ended only once an append to chain 0 had been made.
    const auto slot = chains.getSlots (0).front();
    EXPECT_EQ (param (slot.moduleId + "-On").get(), 1.0f);
    EXPECT_EQ (randomiser.getLastAddedType ("InsertFx-InsertFx0"), slot.type);
    EXPECT_EQ (chains.rebuilt.front(), 0);
    EXPECT_EQ (chains.onParamUpdates.front(), sources::effectChain);
}

TEST_F (EffectRandomiserTest, AChainThatTakesNoEffectIsLeftAlone)
{
    // The chains begin empty, so any change to them would have to come from an append, and each
    // append is noted but adds nothing.
    chains.refuseAppends = true;

    for (int seed = 0; seed < 20; ++seed)
    {
        randomiser.setSeed (seed);
        randomiser.randomizeEffects (0.3f);
    }

    // Proves that appends were tried. The checks after it then show that the randomiser goes by
    // what the chain really holds: a refused effect is neither announced as a rebuild nor
    // remembered as the last one added.
    ASSERT_FALSE (chains.appended.empty());
    EXPECT_TRUE (chains.rebuilt.empty());
    EXPECT_TRUE (chains.onParamUpdates.empty());
    EXPECT_TRUE (randomiser.getLastAddedType ("MasterFx-MasterFx0").isEmpty());
}

TEST_F (EffectRandomiserTest, TheSameTypeIsNotAddedTwiceInARow)
{
    chains.fill (0, {});
    chains.fill (1, {});
    juce::String last;
    int adds = 0;

    // The seed is set once by the fixture and the chains carry over from roll to roll, because the
    // rule under test links one roll with the next.
    for (int roll = 0; roll < 300; ++roll)
    {
        chains.appended.clear();
        randomiser.randomizeEffects (0.3f);

        for (const auto& [chain, type] : chains.appended)
        {
            // Only the master chain is followed, since each chain has its own last addition and
            // mixing them would compare unrelated ones.
            if (chain != 2)
                continue;

            // The master types that may be added are four; with at most two others in the
            // chain there is always a candidate other than the last one added.
            EXPECT_NE (type, last) << "roll " << roll;
            // Remembered across rolls that add nothing, so "in a row" means successive additions,
            // however many rolls lie between them. The empty starting value differs from every
            // type, so the first addition passes.
            last = type;
            ++adds;
        }
    }

    EXPECT_GT (adds, 20);
}

TEST_F (EffectRandomiserTest, EffectsWithFactoryPresetsGetOneOtherThanDefault)
{
    int named = 0;

    for (int seed = 0; seed < 60; ++seed)
    {
        // Reverb and Grains have presets, Chorus and Delay do not, so both branches below are met.
        // Chain 1 is not refilled and keeps what earlier rolls left in it.
        chains.fill (0, { ids::Chorus });
        chains.fill (2, { ids::Reverb, ids::Grains, ids::Delay });

        randomiser.setSeed (seed);
        randomiser.randomizeEffects (0.3f);

        for (int chain = 0; chain < 3; ++chain)
        {
            for (const auto& slot : chains.getSlots (chain))
            {
                // The chosen name is kept on the slot's own tree. A slot without that property
                // gives an empty string, which is what types without presets must show.
                const auto preset = slot.state[ids::subpreset].toString();

                if (chains.getFactoryPresetNames (slot.type).isEmpty())
                {
                    EXPECT_TRUE (preset.isEmpty()) << slot.type;
                    continue;
                }

                EXPECT_TRUE (preset == "Small" || preset == "Large") << slot.type << ": " << preset;
                ++named;
            }
        }
    }

    // Guards against a run in which the chains rarely held an effect with presets and the check
    // above was hardly reached.
    EXPECT_GT (named, 30);
}

TEST_F (EffectRandomiserTest, TheParametersOfEveryEffectInTheChainsAreRolled)
{
    chains.fill (0, { ids::Chorus, ids::Waveshaper });
    chains.fill (2, { ids::Delay });

    randomiser.randomizeEffects (0.3f);
    const auto ids = takeRolled();

    // The slots are read after the roll, so effects it added or moved are included, under the
    // module ids they have now.
    for (int chain = 0; chain < 3; ++chain)
    {
        for (const auto& slot : chains.getSlots (chain))
        {
            auto any = false;
            for (const auto& id : ids)
                any = any || id.startsWith (slot.moduleId + "-");
            EXPECT_TRUE (any) << slot.moduleId;
        }
    }

    // The reverse check: nothing outside the chains may be rolled, and that includes the module of
    // an effect which the same roll removed or renumbered.
    for (const auto& id : ids)
    {
        auto inAChain = false;
        for (int chain = 0; chain < 3; ++chain)
            for (const auto& slot : chains.getSlots (chain))
                inAChain = inAChain || id.startsWith (slot.moduleId + "-");
        EXPECT_TRUE (inAChain) << id;
    }
}

TEST_F (EffectRandomiserTest, OneUndoTakesBackSlotsValuesPresetsAndMappings)
{
    // All chains are filled once, before the loop, and each roll is undone before the next. Every
    // seed therefore starts from the same state, with no unrecorded edit between a roll and its
    // undo.
    chains.fill (0, { ids::Chorus, ids::TapeDrive });
    chains.fill (1, { ids::Crusher });
    chains.fill (2, { ids::Reverb, ids::Shimmer });
    rig.macros->addMapping ("MasterFx-MasterFx0-Reverb1-Decay", macroA);

    auto& undo = rig.presets.getUndoManager();
    undo.beginNewTransaction ("user edit");
    param ("Synth-ADSR1-Attack").setValueAndStore (0.2f, sources::control);

    int checkedRolls = 0;

    for (int seed = 0; seed < 40; ++seed)
    {
        const auto before = state().createCopy();

        randomiser.setSeed (seed);
        randomiser.randomizeEffects (0.3f);

        const auto slotsChanged = ! state().getChildWithName ("TESTFXS").isEquivalentTo (before.getChildWithName ("TESTFXS"));
        // Even a roll that leaves the slots alone changes values or presets, so there is always a
        // step to undo. Were there none, the undo below would take back the user's edit instead.
        ASSERT_FALSE (state().isEquivalentTo (before));

        // One call has to restore removed and added slots, rolled values, preset names and
        // mappings together, so all of them must have been recorded in a single transaction.
        ASSERT_TRUE (undo.undo());
        ASSERT_TRUE (state().isEquivalentTo (before)) << "seed " << seed;
        // Counts the seeds that altered the slots, the hardest part to restore. The limit of 30
        // out of 40 makes sure that the test is about more than parameter values.
        checkedRolls += slotsChanged ? 1 : 0;
    }

    EXPECT_GT (checkedRolls, 30);
    EXPECT_TRUE (rig.macros->hasMapping ("MasterFx-MasterFx0-Reverb1-Decay", macroA));
    EXPECT_FLOAT_EQ (param ("Synth-ADSR1-Attack").get(), 0.2f) << "the edit before the rolls is not taken back";
}
} // namespace
