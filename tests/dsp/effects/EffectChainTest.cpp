// The effect chains against the real catalogue: insert, remove, replace and swap checked on the
// graph's modules and on the parameters, with undo and redo; the resync after changes from
// outside the chain; slot modules for the menus; malformed chains; the messages.

#include "core/Engine.h"
#include "core/Identifiers.h"
#include "core/PluginProcessor.h"
#include "dsp/effects/FXManager.h"
#include "library/PresetManager.h"
#include "params/FXManagerEffects.h"
#include "params/ParameterManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using brc::FXList;

// Change source the tests pass to setValueAndStore when they set a value by hand before the
// operation under test.
constexpr int control = brc::ParamChangeSource::control;

/** A listener that counts the messages of one list. */
struct MessageCounter : public brc::MessageListener
{
    // The first message with an id creates its entry at zero and then raises it to one; the same
    // rule lets a test read the count of an id that has not arrived yet and get 0.
    void messageReceived (const brc::Message& message) override { ++counts[message.getMessageID()]; }
    std::map<juce::String, int> counts;
};

// A complete processor with the real engine, so a chain operation reaches the graph and the
// parameters together. Every test builds its own, which keeps chains, values and undo history from
// leaking between tests. References handed out by the helpers belong to the engine and must not
// outlive the rig.
struct ChainRig
{
    // Drops undo steps recorded while the processor was built, so an undo in a test can take back
    // nothing but the test's own edits.
    ChainRig() { undo().clearUndoHistory(); }

    brc::Engine& engine() { return processor.getEngine(); }
    brc::FXManager& fx() { return engine().getFXManager(); }
    // An id that matches no chain does not fail here: the lookup falls back to the first insert
    // chain, so a mistyped id would quietly test the wrong list.
    FXList& chain (const juce::String& id) { return *fx().getFXList (id); }
    juce::UndoManager& undo() { return engine().getUndoManager(); }

    brc::AudioParam& param (const juce::String& id)
    {
        auto* p = engine().getParam (id);
        EXPECT_NE (p, nullptr) << id.toStdString();
        return *p;
    }

    // Gives the parameter's value in its own range, not the normalised 0 to 1, so expected values
    // have to pass through convertFrom0to1 first.
    float value (const juce::String& id) { return param (id).get(); }

    /** The effect names of a chain in slot order, "A,B". */
    juce::String names (const juce::String& id)
    {
        juce::StringArray result;

        for (const auto& slot : chain (id).getFXs())
            result.add (slot->getFxName());

        return result.joinIntoString (",");
    }

    /** Every type switch and bypass of the chain that is on, "Chorus2,Bypass3". */
    juce::String switchesOn (const juce::String& id)
    {
        // Reads the parameters alone, position by position, with the types before the bypass. Two
        // switches left on at one position would both show up, so comparing the whole text also
        // proves that nothing else is on. Positions count from 1: slot 0 holding Crusher gives
        // "Crusher1".
        auto& list = chain (id);
        juce::StringArray on;

        for (int position = 1; position <= FXList::maxSlots; ++position)
        {
            for (const auto& type : list.getAllowedTypes())
                if (value (list.getTypeSwitchId (type, position)) > 0.5f)
                    on.add (type + juce::String (position));

            if (value (list.getBypassId (position)) > 0.5f)
                on.add ("Bypass" + juce::String (position));
        }

        return on.joinIntoString (",");
    }

    /** The graph modules of the chain that would run (the graph's own activity test). */
    juce::String activeModules (const juce::String& id)
    {
        juce::StringArray active;
        // The text after the first dash is the graph's group name: "InsertFx-InsertFx0" becomes
        // "InsertFx0", which keeps the other insert chain's modules out.
        const auto group = id.fromFirstOccurrenceOf ("-", false, false);

        for (auto* module : engine().getGraph().getAllModules())
        {
            const auto& info = module->getInfo();

            // Slot, input and output nodes are left out because they are no effects or bypasses,
            // and a module without an enable parameter has no switch to compare with.
            if (info.group == group && info.type != "SlotNode" && info.type != "InNode" && info.type != "OutNode"
                && module->getEnableParam() != nullptr && module->isActive())
                active.add (info.instance);
        }

        // Sorted by name, so the result does not depend on the graph's module order. It therefore
        // differs in order from switchesOn: "Bypass3,Chorus2,Crusher1" here is
        // "Crusher1,Chorus2,Bypass3" there.
        active.sort (false);
        return active.joinIntoString (",");
    }

    PluginProcessor processor { false, brc::EngineOptions() };
};

// Slot indices count from 0 but the number in a module id counts from 1, so slot 0 of this chain
// binds to ids such as "InsertFx-InsertFx0-Chorus1".
const juce::String insert0 ("InsertFx-InsertFx0");
const juce::String master ("MasterFx-MasterFx0");

//==============================================================================
TEST (EffectChain, ChainsAreFoundByIdAndEveryOtherTextGivesTheFirstInsertChain)
{
    ChainRig rig;

    EXPECT_EQ (rig.fx().getFXList ("InsertFx-InsertFx1")->getId(), "InsertFx-InsertFx1");
    EXPECT_EQ (rig.fx().getFXList (master)->getId(), master);

    // An empty id, a bare group, wrong case and a trailing space: the match is exact, with no
    // trimming or case folding. The pointers are compared, so the fallback must be the same list
    // object and not an equal one.
    for (const auto* other : { "", "MasterFx", "insertfx-insertfx1", "MasterFx-MasterFx0 " })
        EXPECT_EQ (rig.fx().getFXList (juce::String (other)), rig.fx().getFXList (insert0)) << other;

    EXPECT_EQ (rig.chain (insert0).getAllowedTypes(), brc::InsertEffectTypes);
    EXPECT_EQ (rig.chain (master).getAllowedTypes(), brc::MasterEffectTypes);
}

TEST (EffectChain, SlotModulesListEachTypeOfThePositionOnce)
{
    ChainRig rig;
    const auto inserts = rig.fx().getSlotModules (insert0, 0);

    // One module for each of the eight insert types at this position.
    ASSERT_EQ (inserts.size(), 8u);
    juce::StringArray types;

    for (const auto& info : inserts)
    {
        types.add (info.type);
        EXPECT_EQ (info.id, insert0 + "-" + info.type + "1");
    }

    // Both sides are sorted because the order of the modules is not part of what is checked; the
    // size check above and this comparison together rule out duplicates.
    types.sort (false);
    auto expected = brc::InsertEffectTypes;
    expected.sort (false);
    EXPECT_EQ (types, expected);

    // Slot index 2 is position 3, hence ids ending in "3".
    const auto masters = rig.fx().getSlotModules (master, 2);
    ASSERT_EQ (masters.size(), 6u);

    for (const auto& info : masters)
        EXPECT_TRUE (info.id.endsWith ("3")) << info.id;

    // Unlike getFXList, this lookup has no fallback: a bare group or a full module id gives an
    // empty list.
    EXPECT_TRUE (rig.fx().getSlotModules ("InsertFx", 0).empty());
    EXPECT_TRUE (rig.fx().getSlotModules ("InsertFx-InsertFx0-Chorus1", 0).empty());
}

// Crusher takes position 1 first, so the Chorus under test lands on position 2 and a mix-up of
// index and position would show.
TEST (EffectChain, InsertBindsTheNewSlotResetsItsModuleAndSwitchesItsPosition)
{
    ChainRig rig;
    rig.chain (insert0).insertFx ("Crusher", -1);

    // A parameter of the module the new slot lands on, moved away from its default first.
    auto& mix = rig.param ("InsertFx-InsertFx0-Chorus2-Drywet");
    mix.setValueAndStore (mix.convertFrom0to1 (0.9f), control);
    // Guards the test itself: if the moved value equalled the default, the reset check further
    // down would pass without any reset.
    ASSERT_NE (mix.get(), mix.convertFrom0to1 (mix.getDefaultValue()));

    // Index -1 appends after the last slot.
    auto* slot = rig.chain (insert0).insertFx ("Chorus", -1);
    ASSERT_NE (slot, nullptr);

    EXPECT_EQ (slot->getSlotIndex(), 1);
    EXPECT_EQ (slot->getModuleId(), "InsertFx-InsertFx0-Chorus2");
    EXPECT_EQ (slot->getModuleInfo().type, "Chorus");
    EXPECT_TRUE (slot->isOn());
    // The value set before the insert is gone: an inserted effect starts from its defaults,
    // whatever its module held earlier.
    EXPECT_EQ (mix.get(), mix.convertFrom0to1 (mix.getDefaultValue()));
    // The still empty third position runs its bypass. The next check asks the graph for the same
    // result, since a switch could be on without its module being active.
    EXPECT_EQ (rig.switchesOn (insert0), "Crusher1,Chorus2,Bypass3");
    EXPECT_EQ (rig.activeModules (insert0), "Bypass3,Chorus2,Crusher1");

    // Inserting in front moves the later slots' positions (their modules change with them).
    rig.chain (insert0).insertFx ("Lazer", 0);
    EXPECT_EQ (rig.names (insert0), "Lazer,Crusher,Chorus");
    // Chorus went from index 1 to index 2, so it is now bound to the third Chorus module.
    EXPECT_EQ (rig.chain (insert0).getFXs()[2]->getModuleId(), "InsertFx-InsertFx0-Chorus3");
}

TEST (EffectChain, AFourthSlotIsRefusedByTheChainAndByTheRandomisersView)
{
    ChainRig rig;

    // Three effects fill the master chain up to FXList::maxSlots.
    for (const auto* type : { "Reverb", "Delay", "Eq" })
        ASSERT_NE (rig.chain (master).insertFx (type, -1), nullptr);

    EXPECT_EQ (rig.chain (master).insertFx ("Grains", -1), nullptr);

    brc::FXManagerEffects view (rig.engine(), rig.fx());
    // The first argument picks the chain by number, and 2 is the master chain. This path appends a
    // slot state instead of calling insertFx, so it needs the limit as well.
    view.appendFxState (2, "Grains", &rig.undo());
    EXPECT_EQ (rig.names (master), "Reverb,Delay,Eq");
    // Counts the tree's children too, so a refused slot cannot stay behind in the state while the
    // list merely leaves it out.
    EXPECT_EQ (rig.chain (master).parent.getNumChildren(), 3);
}

// A reset has to tell the module's "-On" from ids that merely begin the same way. The bands are
// checked twice, first after the reset that insertFx does and then after a direct one.
TEST (EffectChain, ResettingASlotKeepsTheSwitchesOfItsBandsAtTheirDefaults)
{
    ChainRig rig;
    auto* eq = rig.chain (master).insertFx ("Eq", -1);
    ASSERT_NE (eq, nullptr);

    // "-On_1".."-On_3" are band switches, not the module's own on-parameter.
    for (int band = 1; band <= 3; ++band)
    {
        auto& bandOn = rig.param ("MasterFx-MasterFx0-Eq1-On_" + juce::String (band));
        EXPECT_EQ (bandOn.get(), bandOn.convertFrom0to1 (bandOn.getDefaultValue())) << band;
    }

    // The second argument is the on state the slot is left with. It goes to "Eq1-On" and must not
    // reach "Eq1-On_1" to "Eq1-On_3".
    eq->resetParameters (rig.engine(), false, brc::ParamChangeSource::effectChain);

    for (int band = 1; band <= 3; ++band)
    {
        auto& bandOn = rig.param ("MasterFx-MasterFx0-Eq1-On_" + juce::String (band));
        EXPECT_EQ (bandOn.get(), bandOn.convertFrom0to1 (bandOn.getDefaultValue())) << band;
    }

    EXPECT_EQ (rig.value ("MasterFx-MasterFx0-Eq1-On"), 0.0f);
}

TEST (EffectChain, RemoveMovesTheLaterEffectsUpWithTheirValues)
{
    ChainRig rig;
    auto& list = rig.chain (insert0);
    list.insertFx ("Crusher", -1);
    list.insertFx ("Chorus", -1);

    auto& oldMix = rig.param ("InsertFx-InsertFx0-Chorus2-Drywet");
    oldMix.setValueAndStore (oldMix.convertFrom0to1 (0.25f), control);
    // Read back instead of computed, because the parameter may round what it is given; the later
    // exact comparisons rely on this.
    const float moved = oldMix.get();

    // Starts a separate undo step. Without it the removal could join the inserts and the mix edit,
    // and one undo would take back all of them.
    rig.undo().beginNewTransaction();
    list.removeFx (0);

    EXPECT_EQ (rig.names (insert0), "Chorus");
    EXPECT_EQ (list.getFXs()[0]->getModuleId(), "InsertFx-InsertFx0-Chorus1");
    // Chorus now runs on another module, so its mix has to be copied from the position 2 parameter
    // to the position 1 parameter.
    EXPECT_EQ (rig.value ("InsertFx-InsertFx0-Chorus1-Drywet"), moved);
    EXPECT_EQ (rig.switchesOn (insert0), "Chorus1,Bypass2,Bypass3");
    EXPECT_EQ (rig.activeModules (insert0), "Bypass2,Bypass3,Chorus1");

    // One undo step gives back the chain, the values and the switches.
    rig.undo().undo();
    EXPECT_EQ (rig.names (insert0), "Crusher,Chorus");
    EXPECT_EQ (list.getFXs()[1]->getModuleId(), "InsertFx-InsertFx0-Chorus2");
    EXPECT_EQ (rig.value ("InsertFx-InsertFx0-Chorus2-Drywet"), moved);
    EXPECT_EQ (rig.switchesOn (insert0), "Crusher1,Chorus2,Bypass3");

    // The resync that follows the undo finds nothing to change, so the redo survives it.
    list.flushPendingResync();
    // A new undoable action would clear the redo steps, so this fails if the resync writes
    // anything through the undo manager.
    ASSERT_TRUE (rig.undo().canRedo());
    rig.undo().redo();
    list.flushPendingResync();
    EXPECT_EQ (rig.names (insert0), "Chorus");
    EXPECT_EQ (rig.value ("InsertFx-InsertFx0-Chorus1-Drywet"), moved);
    EXPECT_EQ (rig.switchesOn (insert0), "Chorus1,Bypass2,Bypass3");

    // Out-of-range indices change nothing.
    for (int index : { -1, 1, 7 })
        list.removeFx (index);

    EXPECT_EQ (rig.names (insert0), "Chorus");
}

// Eq sits between the two swapped effects and has to keep position 2 throughout.
TEST (EffectChain, SwapExchangesTwoEffectsWithTheirValuesAndUndoesInOneStep)
{
    ChainRig rig;
    auto& list = rig.chain (master);

    for (const auto* type : { "Reverb", "Eq", "Delay" })
        list.insertFx (type, -1);

    // Takes a normalised value and returns what the parameter really stored, for exact comparison
    // after the swap.
    const auto setMix = [&rig] (const juce::String& id, float normalised)
    {
        auto& p = rig.param (id);
        p.setValueAndStore (p.convertFrom0to1 (normalised), control);
        return p.get();
    };

    // The two mixes are set to different values, so a swap that copied one over the other would be
    // noticed.
    const float reverbMix = setMix ("MasterFx-MasterFx0-Reverb1-DrywetA", 0.3f);
    const float delayMix = setMix ("MasterFx-MasterFx0-Delay3-DrywetA", 0.8f);

    // Keeps the swap in an undo step of its own, apart from the inserts and mix edits before it.
    rig.undo().beginNewTransaction();
    list.swapFx (0, 2);

    EXPECT_EQ (rig.names (master), "Delay,Eq,Reverb");
    // The values travel with the effects: what Delay3 held is now on Delay1, and Reverb1's value
    // is on Reverb3.
    EXPECT_EQ (rig.value ("MasterFx-MasterFx0-Delay1-DrywetA"), delayMix);
    EXPECT_EQ (rig.value ("MasterFx-MasterFx0-Reverb3-DrywetA"), reverbMix);
    EXPECT_EQ (rig.switchesOn (master), "Delay1,Eq2,Reverb3");

    rig.undo().undo();
    list.flushPendingResync();
    EXPECT_EQ (rig.names (master), "Reverb,Eq,Delay");
    EXPECT_EQ (rig.value ("MasterFx-MasterFx0-Reverb1-DrywetA"), reverbMix);
    EXPECT_EQ (rig.value ("MasterFx-MasterFx0-Delay3-DrywetA"), delayMix);
    EXPECT_EQ (rig.switchesOn (master), "Reverb1,Eq2,Delay3");

    // A slot with itself, a negative index, and 3, the first index past a full chain: each leaves
    // the order alone.
    for (const auto& [a, b] : std::vector<std::pair<int, int>> { { 1, 1 }, { -1, 0 }, { 0, 3 } })
        list.swapFx (a, b);

    EXPECT_EQ (rig.names (master), "Reverb,Eq,Delay");
}

TEST (EffectChain, ReplaceKeepsTheSlotsOnStateWithDefaultParameters)
{
    struct Case
    {
        bool slotOn;
    };

    for (const auto c : { Case { true }, Case { false } })
    {
        ChainRig rig;
        auto& list = rig.chain (insert0);
        list.insertFx ("Crusher", -1);
        list.getFXs()[0]->setOn (c.slotOn);
        // Switching the slot changes a parameter, and the bypass follows in a deferred resync. It
        // is run here so that the replacement starts from a settled chain.
        list.flushPendingResync();

        // Chorus is not in the chain yet, but its module's parameters exist already. The mix is
        // moved away so that the replacement has something to reset.
        auto& mix = rig.param ("InsertFx-InsertFx0-Chorus1-Drywet");
        mix.setValueAndStore (mix.convertFrom0to1 (0.9f), control);

        const auto modules = rig.fx().getSlotModules (insert0, 0);
        const auto chorus = std::find_if (modules.begin(), modules.end(), [] (const auto& m) { return m.type == "Chorus"; });
        ASSERT_NE (chorus, modules.end());

        list.replaceFx (*chorus, 0);

        EXPECT_EQ (rig.names (insert0), "Chorus") << c.slotOn;
        EXPECT_EQ (list.getFXs()[0]->isOn(), c.slotOn);
        EXPECT_EQ (mix.get(), mix.convertFrom0to1 (mix.getDefaultValue())) << c.slotOn;
        // The replaced effect's module must be switched off in both cases, or two modules would be
        // on at position 1.
        EXPECT_EQ (rig.value ("InsertFx-InsertFx0-Crusher1-On"), 0.0f);
        // A slot that was off stays off after the replacement, so its position runs the bypass
        // although the chain names Chorus.
        EXPECT_EQ (rig.switchesOn (insert0), c.slotOn ? "Chorus1,Bypass2,Bypass3" : "Bypass1,Bypass2,Bypass3");
    }
}

TEST (EffectChain, SwitchingASlotFromAnySourceResyncsItsPosition)
{
    for (int source : { brc::ParamChangeSource::control, brc::ParamChangeSource::host, brc::ParamChangeSource::macro,
                        brc::ParamChangeSource::typedValue })
    {
        ChainRig rig;
        auto& list = rig.chain (master);
        list.insertFx ("Reverb", -1);
        list.insertFx ("Delay", -1);

        auto& delayOn = rig.param ("MasterFx-MasterFx0-Delay2-On");

        // A host change comes in through its own call, which takes no source argument; the other
        // sources are passed along with the value.
        if (source == brc::ParamChangeSource::host)
            delayOn.setValueFromHost (0.0f);
        else
            delayOn.setValueAndStore (0.0f, source);

        // The resync runs after the parameter's own notification has returned.
        EXPECT_EQ (rig.value ("MasterFx-MasterFx0-Bypass2-On"), 0.0f) << source;
        // Runs the waiting resync now, so the test need not wait for the message loop.
        list.flushPendingResync();
        EXPECT_EQ (rig.switchesOn (master), "Reverb1,Bypass2,Bypass3") << source;
        EXPECT_EQ (rig.activeModules (master), "Bypass2,Bypass3,Reverb1") << source;
    }
}

TEST (EffectChain, AHostSwitchResyncsWithoutAddingAnUndoStep)
{
    ChainRig rig;
    auto& list = rig.chain (master);
    list.insertFx ("Reverb", -1);
    // Clears the insert's own undo step, so canUndo at the end tells about the host change and the
    // resync alone.
    rig.undo().clearUndoHistory();

    rig.param ("MasterFx-MasterFx0-Reverb1-On").setValueFromHost (0.0f);
    list.flushPendingResync();

    EXPECT_EQ (rig.switchesOn (master), "Bypass1,Bypass2,Bypass3");
    EXPECT_FALSE (rig.undo().canUndo());
}

TEST (EffectChain, TreeEditsFromOutsideRebindAndResync)
{
    ChainRig rig;
    auto& list = rig.chain (insert0);
    list.insertFx ("Crusher", -1);
    list.insertFx ("Chorus", -1);

    // Someone else reorders the children (as an undo of a reorder would).
    list.parent.moveChild (1, 0, &rig.undo());
    // Checked before the flush on purpose: the slots bind to their new positions at once, and the
    // switches follow later.
    EXPECT_EQ (list.getFXs()[0]->getModuleId(), "InsertFx-InsertFx0-Chorus1");

    list.flushPendingResync();
    // A bare move carries no values along. The inserts switched on Crusher1 and Chorus2, but the
    // slots are now bound to Chorus1 and Crusher2, which are off, so the resync puts all three
    // positions on bypass.
    EXPECT_EQ (rig.switchesOn (insert0), "Bypass1,Bypass2,Bypass3");
}

TEST (EffectChain, MalformedSlotsBindToNothingAndCountAsEmpty)
{
    ChainRig rig;
    // A ValueTree copy refers to the same shared data, so children appended here go straight into
    // the chain, past the checks of insertFx.
    auto tree = rig.chain (master).parent;
    auto unnamed = juce::ValueTree (brc::ids::FX);
    tree.appendChild (unnamed, nullptr);
    tree.appendChild (brc::createFxState ("Chorus"), nullptr);
    tree.appendChild (brc::createFxState ("Reverb"), nullptr);
    tree.appendChild (brc::createFxState ("Delay"), nullptr); // a fourth slot

    auto& list = rig.chain (master);
    list.flushPendingResync();
    const auto slots = list.getFXs();
    // A malformed slot stays in the list instead of being dropped, so slot indices keep matching
    // the tree's children.
    ASSERT_EQ (slots.size(), 4u);

    EXPECT_EQ (slots[0]->getModuleId(), "");
    // Chorus is an insert effect and the master chain has no module for it.
    EXPECT_EQ (slots[1]->getModuleId(), "");
    EXPECT_EQ (slots[1]->getOnParameter(), nullptr);
    // The two unbound slots still take up positions 1 and 2, so Reverb at index 2 gets module 3.
    EXPECT_EQ (slots[2]->getModuleId(), "MasterFx-MasterFx0-Reverb3");
    // Delay is a valid master type, but index 3 would need a fourth position.
    EXPECT_EQ (slots[3]->getModuleId(), "");
    EXPECT_EQ (slots[3]->getSlotIndex(), 3);

    // Resetting an unbound slot changes nothing.
    const auto before = rig.engine().getParameterManager().getValuesContaining ("MasterFx-MasterFx0-");
    // Asks for the on state as well, which would show up in the values if the slot reached any
    // module of the chain.
    slots[1]->resetParameters (rig.engine(), true, brc::ParamChangeSource::effectChain);
    EXPECT_EQ (rig.engine().getParameterManager().getValuesContaining ("MasterFx-MasterFx0-"), before);

    // Reverb3 was never switched on by an insert, so only bypasses sound.
    EXPECT_EQ (rig.switchesOn (master), "Bypass1,Bypass2,Bypass3");
}

TEST (EffectChain, EveryChangePostsFXRebuiltAndANewPresetFXPresetChanged)
{
    ChainRig rig;
    auto& list = rig.chain (insert0);
    MessageCounter counter;
    list.addListener (&counter, true);

    list.insertFx ("Crusher", -1);
    // The message arrives later through the message loop, so the test pumps the loop instead of
    // checking right after the insert.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return counter.counts["FXRebuilt"] >= 1; }));

    // Forgets the earlier messages, so the next wait cannot be met by the insert's own message.
    counter.counts.clear();
    rig.undo().undo(); // no operation of the list: the resync announces it
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return counter.counts["FXRebuilt"] >= 1; }));
    EXPECT_EQ (rig.names (insert0), "");

    counter.counts.clear();
    juce::ValueTree preset (brc::ids::PRESET); // without "FXS"
    rig.engine().getPresetManager().updatePresetState (preset);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return counter.counts["FXPresetChanged"] >= 1 && counter.counts["FXRebuilt"] >= 1; }));

    // The preset came in without effect data; its state must now hold the three chains as empty
    // lists, ready for later edits.
    const auto fxs = rig.engine().getPresetManager().getPresetState().getChildWithName (brc::ids::FXS);
    ASSERT_TRUE (fxs.isValid());
    EXPECT_EQ (fxs.getNumChildren(), 3);

    for (const auto* child : { "FXS_SAMPLER_ENGINE_1", "FXS_SAMPLER_ENGINE_2", "FXS_MASTER" })
        EXPECT_EQ (fxs.getChildWithName (child).getNumChildren(), 0) << child;

    // The counter is declared after the rig and destroyed before it, so it has to leave the list
    // while both still exist.
    list.removeListener (&counter);
}

TEST (EffectChain, TheRandomisersViewSeesTheSlots)
{
    ChainRig rig;
    rig.chain (master).insertFx ("Shimmer", -1);
    brc::FXManagerEffects view (rig.engine(), rig.fx());

    const auto slots = view.getSlots (2);
    ASSERT_EQ (slots.size(), 1u);
    EXPECT_EQ (slots[0].type, "Shimmer");
    EXPECT_EQ (slots[0].moduleId, "MasterFx-MasterFx0-Shimmer1");

    // Chain 2, slot 0, off state false: the insert had switched Shimmer on, so the zero below
    // comes from this reset.
    view.resetParameters (2, 0, false, brc::ParamChangeSource::randomiser);
    EXPECT_EQ (rig.value ("MasterFx-MasterFx0-Shimmer1-On"), 0.0f);
}
} // namespace
