/*
 * Builds master effect panels over a live engine chain and checks their layout, parameter binding,
 * preset choice, undo steps, meters and drawing. The shared fixture works on one chain found by
 * id: effects go in first, then the controls are built over whatever the chain holds, and the
 * tests compare the live parameter, the saved preset state and the slot's "subpreset" property.
 * That order matters, because stored names and toggle values are read back from controls that were
 * built after they were set. Tests that loop over cases call SetUp again themselves, so a case
 * starts from an empty chain and an empty undo history.
 */
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "dsp/effects/EffectFactoryPresets.h"
#include "dsp/effects/FXList.h"
#include "dsp/effects/FXManager.h"
#include "dsp/effects/OTTCompressor.h"
#include "ui/editor/EditorInterface.h"
#include "ui/fx/FXPanelInner.h"
#include "ui/fx/MasterControls.h"
#include "ui/fx/MasterFX.h"
#include "ui/fx/OTTCompCtrls.h"

namespace
{
using namespace orvelle::uitest;
namespace Palette = brc::Palette;

// Ids are built up with dashes: a slot's module id is this plus "-Reverb9", for instance, and a
// parameter id adds a further dash and the parameter's key.
const juce::String master { "MasterFx-MasterFx0" };

// The panels take an editor by reference when they are built. This one only supplies a component
// with a real size; the fixture does not add the panel to it as a child.
struct TestEditor : juce::Component, brc::DetachedEditorInterface
{
    TestEditor() { setSize (1000, 600); }
};

/** A master chain holding one effect of a type, its chain panel and the slot's controls. */
class MasterPanels : public EngineSuite
{
protected:
    static constexpr int cellWidth = 300; // about a master cell of the editor's Mix tab

    // Runs before the test and again at the start of cases in the looping tests, so it must cope
    // with a chain that still holds effects and not just with a fresh one.
    void SetUp() override
    {
        ignoreXErrors();
        auto& list = chain();
        while (! list.getFXs().empty())
            list.removeFx (0);
        // Settling comes before the history is cleared, so an undo step added by delayed work is
        // wiped along with those of the removals.
        settle();
        engine().getUndoManager().clearUndoHistory();
    }

    // Drops the panel while the fixture's editor still exists, and closes open popup menus so that
    // none is carried over into the next test.
    void TearDown() override
    {
        panel = nullptr;
        juce::PopupMenu::dismissAllActiveMenus();
    }

    // The list is dereferenced without a check, so the engine must already own a chain with this
    // id.
    static brc::FXList& chain() { return *engine().getFXManager().getFXList (master); }

    static void settle()
    {
        // Work run by the timers in one round may ask for another resync, which the flush of the
        // next round then picks up. A single pass could leave the chain half updated.
        for (int round = 0; round < 3; ++round)
        {
            chain().flushPendingResync();
            orvelle::test::runTimersFor (15);
        }
    }

    /** Puts one effect of the type into the master chain, with the slot state's "subpreset"
        when given. */
    static void insert (const char* type, const juce::String& subpreset = {})
    {
        engine().getUndoManager().beginNewTransaction();
        chain().insertFx (type, -1);
        settle();
        // The name goes to the chain's first slot, so it belongs to the new effect only if the
        // chain was empty before. An empty name leaves the property absent instead of storing "",
        // and the null undo manager keeps the write out of the history.
        if (subpreset.isNotEmpty())
            chain().getFXs()[0]->state.setProperty ("subpreset", subpreset, nullptr);
        // The insertion itself must not be undoable, or the tests' checks that nothing is left to
        // undo would find it.
        engine().getUndoManager().clearUndoHistory();
    }

    /** Builds the chain panel over the chain as it is; returns the first slot's controls. */
    brc::FXControls& showPanel()
    {
        // The new panel is fully built before the assignment destroys a previous one, so for a
        // moment both exist over the same chain.
        panel = std::make_unique<brc::FXPanelInner<brc::MasterFX>> (engine(), editor, master, Palette::tan);
        panel->setBounds (0, 0, 3 * cellWidth + 16, 520);
        settle();
        return *slot().controls;
    }

    brc::FXControls& build (const char* type, const juce::String& subpreset = {})
    {
        insert (type, subpreset);
        return showPanel();
    }

    // Needs a panel from showPanel and at least one effect in the chain; neither the index nor the
    // cast is checked.
    brc::MasterFX& slot() const { return *dynamic_cast<brc::MasterFX*> (panel->getSlots()[0].get()); }
    static juce::String moduleId() { return chain().getFXs()[0]->getModuleId(); }
    // Reaches the first slot's effect only. The parameters of a second slot have to be looked up
    // with that slot's own module id.
    static brc::AudioParam& param (const juce::String& key) { return *engine().getParam (moduleId() + "-" + key); }

    // Uses EXPECT because ASSERT returns without a value and so does not compile in a function
    // that returns a reference. The failure is recorded before the reference is formed.
    static brc::MasterEffectCtrls& asMaster (brc::FXControls& controls)
    {
        auto* panelControls = dynamic_cast<brc::MasterEffectCtrls*> (&controls);
        EXPECT_NE (panelControls, nullptr);
        return *panelControls;
    }

    // Calls the mouse handlers directly with a press at the centre, a halfway drag, a full drag of
    // 100 px and a release. Screen y grows downwards, so up means a smaller y: a 60 by 60 control
    // is pressed at (30, 30), passes (30, -20) and ends at (30, -70), outside its own bounds.
    static void dragUp (juce::Component& comp)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto t = juce::Time::getCurrentTime();
        const juce::ModifierKeys down (juce::ModifierKeys::leftButtonModifier);
        const juce::Point<float> from { (float) comp.getWidth() / 2.0f, (float) comp.getHeight() / 2.0f };
        const auto to = from - juce::Point<float> (0.0f, 100.0f);
        comp.mouseDown ({ source, from, down, 1.0f, 0, 0, 0, 0, &comp, &comp, t, from, t, 1, false });
        comp.mouseDrag ({ source, (from + to) / 2.0f, down, 1.0f, 0, 0, 0, 0, &comp, &comp, t, from, t, 1, false });
        comp.mouseDrag ({ source, to, down, 1.0f, 0, 0, 0, 0, &comp, &comp, t, from, t, 1, true });
        comp.mouseUp ({ source, to, {}, 1.0f, 0, 0, 0, 0, &comp, &comp, t, from, t, 1, true });
    }

    // JUCE's triggerClick only posts the click, so the message loop has to run before its effect
    // can be checked.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        orvelle::test::runTimersFor (5);
    }

    /** The value the "PARAM" child of the preset's state holds for a parameter. */
    static float storedValue (const juce::String& id)
    {
        const auto child = engine().getPresetManager().getPresetState().getChildWithName (brc::ids::PARAMS)
                               .getChildWithProperty (brc::ids::id, id);
        // A missing entry gives NaN, which fails a nearness check against any number. Returning 0
        // could pass by accident where 0 is the expected value.
        return child.isValid() ? (float) child.getProperty (brc::ids::value) : std::numeric_limits<float>::quiet_NaN();
    }

    TestEditor editor;
    // Declared after the editor because members are destroyed in reverse order, which takes the
    // panel down before the editor it was given.
    std::unique_ptr<brc::FXPanelInner<brc::MasterFX>> panel;
};

//==============================================================================
TEST_F (MasterPanels, EachPanelBindsItsControlsAndDragsMoveTheirParameters)
{
    struct Case
    {
        const char* type;
        std::vector<const char*> keys; // dragged controls
        std::vector<const char*> others; // present, not dragged
    };
    const Case cases[] = {
        { "Reverb", { "Room", "Decay", "Early", "Detune", "Low", "High" }, {} },
        { "Shimmer", { "Decay", "Pitch", "Input", "DelayMs", "Low", "High" }, {} },
        { "Delay", { "Low", "High", "Feedback", "DelayTimeRhythm" }, { "DelayTimeMs" } }, // synced by default
        { "Eq", { "Freq_1", "Freq_2", "Freq_3", "Gain_1", "Gain_2", "Gain_3" }, {} },
        { "Grains", { "Reverb", "Pitch", "Position", "Size", "Density", "Feedback" }, { "Freeze", "FreezeMod" } },
        { "OTTCompressor", { "XoverLow", "XoverHigh", "Ratio1Up", "Ratio2Down", "MakeUpGain3" },
          { "Threshold1", "Threshold2", "Threshold3" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        SetUp();
        auto& controls = asMaster (build (c.type));

        // These are only required to exist. DelayTimeMs, for one, is hidden while the delay is
        // synced, so it would fail the visibility check made for the dragged controls.
        for (const auto* key : c.others)
            EXPECT_NE (controls.getControl (key), nullptr) << key;

        for (const auto* key : c.keys)
        {
            SCOPED_TRACE (key);
            auto* control = controls.getControl (key);
            ASSERT_NE (control, nullptr);
            EXPECT_TRUE (control->isVisible());
            EXPECT_FALSE (control->getBounds().isEmpty());
            EXPECT_TRUE (controls.getLocalBounds().contains (control->getBounds().getCentre()));

            auto& p = param (key);
            // Starting at the bottom of the range leaves room to rise; a parameter already at its
            // maximum could not show that the drag reached it.
            p.setValueAndStore (p.getNormalisableRange().start, brc::ParamChangeSource::storedValueChange);
            const auto before = p.get();
            dragUp (*control);
            EXPECT_GT (p.get(), before);
        }
    }
}

TEST_F (MasterPanels, PresetBoxRestoresTheStoredNameWithoutApplyingIt)
{
    struct Case
    {
        const char* type;
        const char* stored;
        // The combo box's item id, not its index. JUCE reserves 0 for "nothing selected", so ids
        // start at 1, and "Default" at 1 is where an unknown or absent name falls back to.
        int selectedId;
        const char* shown;
    };
    const Case cases[] = {
        { "Reverb", "Cathedral", 5, "Cathedral" },
        { "Reverb", "No Such Preset", 1, "Default" },
        { "Reverb", "", 1, "Default" }, // nothing stored yet
        { "Shimmer", "Infinite Space", 4, "Infinite Space" },
        { "Grains", "Reverse Delay", 2, "Reverse Delay" },
        { "OTTCompressor", "Vocal", 5, "Vocal" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + c.stored);
        SetUp();
        insert (c.type, c.stored);
        // Set before the panel is built, so that a box which applied the preset while restoring
        // its name would be able to disturb it.
        param ("OutGain").setValueAndStore (-12.0f, brc::ParamChangeSource::storedValueChange);
        engine().getUndoManager().clearUndoHistory();
        // A ValueTree is a handle to shared data, so without createCopy the later comparison would
        // hold the state against itself and could not fail.
        const auto before = engine().getPresetManager().getPresetState().createCopy();

        auto& controls = asMaster (showPanel());
        auto* box = controls.getPresetBox();
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->comboBox.getSelectedId(), c.selectedId);
        EXPECT_EQ (box->comboBox.getText(), c.shown);
        EXPECT_FLOAT_EQ (param ("OutGain").get(), -12.0f);
        EXPECT_TRUE (engine().getPresetManager().getPresetState().isEquivalentTo (before));
        EXPECT_FALSE (engine().getUndoManager().canUndo());
    }
}

TEST_F (MasterPanels, ChoosingAPresetStoresItsNameAndAppliesItInOneUndoStep)
{
    struct Case
    {
        const char* type;
        const char* preset;
        const char* key;
        // Zero or more is the expected value itself, as 6 for Cathedral. A negative number lets
        // the loop below take the value from the factory table, as the -1 of Infinite Space does.
        float value;
    };
    const Case cases[] = {
        { "Reverb", "Cathedral", "Decay", 6.0f },
        { "Shimmer", "Infinite Space", "Decay", -1.0f },
        { "Grains", "Infinite Freeze", "Freeze", -1.0f },
        { "OTTCompressor", "Vocal", "Threshold1", -38.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        SetUp();
        insert (c.type);
        insert (c.type); // a second slot of the same type must stay as it is
        auto& controls = asMaster (showPanel());
        auto* box = controls.getPresetBox();
        ASSERT_NE (box, nullptr);

        // The expected value straight from the factory table when the case gives none.
        float expected = c.value;
        for (const auto& preset : brc::getEffectFactoryPresets (chain().getFXs()[0]->getModuleInfo().type))
            if (preset.name == c.preset)
                for (const auto& [key, value] : preset.values)
                    if (key == c.key && expected < 0.0f)
                        expected = value;

        auto& own = param (c.key);
        auto& other = *engine().getParam (chain().getFXs()[1]->getModuleId() + "-" + c.key);
        const auto ownBefore = own.get(), otherBefore = other.get();

        int index = -1;
        for (int i = 0; i < box->comboBox.getNumItems(); ++i)
            if (box->comboBox.getItemText (i) == c.preset)
                index = i;
        ASSERT_GE (index, 0);
        // The synchronous notification runs the box's change handling before this call returns, so
        // the checks can follow without running timers.
        box->comboBox.setSelectedItemIndex (index, juce::sendNotificationSync);

        EXPECT_EQ (chain().getFXs()[0]->state.getProperty ("subpreset").toString(), c.preset);
        EXPECT_FALSE (chain().getFXs()[1]->state.hasProperty ("subpreset"));
        EXPECT_NEAR (own.get(), expected, 1.0e-3f);
        EXPECT_NEAR (storedValue (own.getParameterID()), expected, 1.0e-3f); // saved with the preset
        EXPECT_FLOAT_EQ (other.get(), otherBefore);

        // One undo step takes the whole choice back.
        ASSERT_TRUE (engine().getUndoManager().undo());
        // Both the live parameter and the saved value must come back; undoing just one would leave
        // the sound and the preset state in disagreement.
        EXPECT_NEAR (own.get(), ownBefore, 1.0e-4f);
        EXPECT_NEAR (storedValue (own.getParameterID()), ownBefore, 1.0e-4f);
        // An empty history after a single undo shows that the name and all the values were written
        // in the same transaction.
        EXPECT_FALSE (engine().getUndoManager().canUndo());
    }
}

TEST_F (MasterPanels, DefaultReturnsThePresetParametersToTheirDefaults)
{
    // Reverb and the compressor have no "Default" row in their factory tables; choosing
    // "Default" must still bring the settings back. Shimmer and Grains have one.
    struct Case
    {
        const char* type;
        const char* key;
    };
    const Case cases[] = { { "Reverb", "Decay" }, { "Reverb", "OutGain" }, { "OTTCompressor", "Threshold1" },
                           { "OTTCompressor", "Attack" }, { "Shimmer", "Decay" }, { "Grains", "Pitch" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + c.key);
        SetUp();
        auto& box = *asMaster (build (c.type)).getPresetBox();
        auto& p = param (c.key);
        auto& send = param ("DrywetA");
        // Moves the setting to nine tenths of its normalised range, so that choosing "Default" has
        // something to bring back.
        p.setValueAndStore (p.convertFrom0to1 (0.9f), brc::ParamChangeSource::storedValueChange);
        send.setValueAndStore (0.8f, brc::ParamChangeSource::storedValueChange);
        engine().getUndoManager().clearUndoHistory();

        // A new box with no stored name already shows id 1, and JUCE sends no change for selecting
        // the current item. Moving silently to 2 first makes the choice of 1 a real change.
        box.comboBox.setSelectedId (2, juce::dontSendNotification);
        box.comboBox.setSelectedId (1, juce::sendNotificationSync);

        // The parameter's own default is expected unless the factory table has a "Default" row
        // that names this key; then the row's value wins.
        float expected = p.getDefaultPlainValue();
        for (const auto& preset : brc::getEffectFactoryPresets (chain().getFXs()[0]->getModuleInfo().type))
            if (preset.name == "Default")
                for (const auto& [key, value] : preset.values)
                    if (key == c.key)
                        expected = p.convertFrom0to1 (p.convertTo0to1 (value));

        EXPECT_NEAR (p.get(), expected, 1.0e-3f);
        EXPECT_NEAR (storedValue (p.getParameterID()), expected, 1.0e-3f);
        EXPECT_FLOAT_EQ (send.get(), 0.8f); // the sends are not part of an effect preset
        EXPECT_EQ (chain().getFXs()[0]->state.getProperty ("subpreset").toString(), "Default");
    }
}

TEST_F (MasterPanels, PresetBoxWithoutItsSlotAppliesButStoresNothing)
{
    insert ("Reverb");
    auto module = chain().getFXs()[0]->getModuleInfo();
    // Built on its own with a short list of names, so its ids are 1 for "Default" and 2 for
    // "Plate", whatever the factory table holds.
    brc::FXPresetBox box (engine(), module, Palette::tan, { "Default", "Plate" });
    EXPECT_EQ (box.comboBox.getSelectedId(), 1);

    // A module id that names no slot: nothing selected, choices still apply.
    auto stray = module;
    stray.id = "NoDashHere";
    EXPECT_EQ (brc::FXPresetBox::findOwnFX (engine(), stray.id), nullptr);
    // This id is well formed and names the existing chain, but no slot in it, so the lookup has to
    // fail at the slot and not at the split of the id.
    stray.id = master + "-Reverb9";
    EXPECT_EQ (brc::FXPresetBox::findOwnFX (engine(), stray.id), nullptr);
    brc::FXPresetBox orphan (engine(), stray, Palette::tan, { "Default", "Plate" });
    EXPECT_EQ (orphan.comboBox.getSelectedId(), 0);
    EXPECT_EQ (orphan.comboBox.getText(), "");

    // A preset the effect's table lacks changes nothing but is remembered.
    const auto decay = param ("Decay").get();
    // Called directly because the name is not among the box's items and so could not be selected.
    box.choose ("Shimmering Nothing");
    EXPECT_FLOAT_EQ (param ("Decay").get(), decay);
    EXPECT_EQ (chain().getFXs()[0]->state.getProperty ("subpreset").toString(), "Shimmering Nothing");
}

TEST_F (MasterPanels, TempoSyncSwapsTheTimeKnobsAndWritesItsParameter)
{
    for (const bool syncedAtStart : { false, true })
    {
        SCOPED_TRACE (syncedAtStart ? "built synced" : "built free");
        SetUp();
        insert ("Delay");
        // Set before the controls are built, so the test covers the state they start in as well as
        // the changes made by clicks.
        param ("Temposync").setValueAndStore (syncedAtStart ? 1.0f : 0.0f, brc::ParamChangeSource::storedValueChange);
        param ("Pingpong").setValueAndStore (0.0f, brc::ParamChangeSource::storedValueChange);
        engine().getUndoManager().clearUndoHistory();
        auto* delay = dynamic_cast<brc::DelayCtrls*> (&showPanel());
        ASSERT_NE (delay, nullptr);

        auto* ms = delay->getControl ("DelayTimeMs");
        auto* rhythm = delay->getControl ("DelayTimeRhythm");
        ASSERT_NE (ms, nullptr);
        ASSERT_NE (rhythm, nullptr);
        // Both knobs occupy the same place, so switching sync only has to swap which one is
        // visible.
        EXPECT_EQ (rhythm->getBounds(), ms->getBounds());
        EXPECT_FALSE (ms->getBounds().isEmpty());

        bool synced = syncedAtStart;
        // The checks come before the click, so a round verifies the result of the one before.
        // Starting free, the clicks give synced, free, synced; undoing the third returns to free,
        // the starting state, which is what the check after the loop expects.
        for (int clickNumber = 0; clickNumber < 3; ++clickNumber)
        {
            EXPECT_EQ (delay->tempoSyncButton.getToggleState(), synced);
            EXPECT_EQ (rhythm->isVisible(), synced);
            EXPECT_EQ (ms->isVisible(), ! synced);
            EXPECT_FLOAT_EQ (param ("Temposync").get(), synced ? 1.0f : 0.0f);

            click (delay->tempoSyncButton);
            synced = ! synced;
        }

        // Each click is an undo step of its own; the ping-pong toggle writes its own parameter.
        ASSERT_TRUE (engine().getUndoManager().undo());
        EXPECT_FLOAT_EQ (param ("Temposync").get(), syncedAtStart ? 1.0f : 0.0f);
        click (delay->pingPongButton);
        EXPECT_FLOAT_EQ (param ("Pingpong").get(), 1.0f);
        EXPECT_FLOAT_EQ (param ("Temposync").get(), syncedAtStart ? 1.0f : 0.0f);
    }
}

TEST_F (MasterPanels, EqSeparatorsStandLeftOfTheMidAndHighGains)
{
    insert ("Eq");
    auto eqPanel = std::make_unique<brc::EqCtrls> (engine(), editor, chain().getFXs()[0]->getModuleInfo(), Palette::tan);
    auto* eq = eqPanel.get();
    // The separators are placed relative to the knobs, so the panel needs its size before they are
    // asked for.
    eq->setBounds (0, 0, 336, 250);
    const auto lines = eq->getSeparators();
    // Stops the test here on a wrong count, since the loop below indexes both lines.
    ASSERT_EQ (lines.size(), 2u);

    auto* low = eq->getControl ("Gain_1");
    const juce::Component* knobs[] = { eq->getControl ("Gain_2"), eq->getControl ("Gain_3") };
    for (size_t i = 0; i < 2; ++i)
    {
        const auto k = knobs[i]->getBounds().toFloat();
        EXPECT_FLOAT_EQ (lines[i].getX(), k.getX() - 22.0f);
        EXPECT_FLOAT_EQ (lines[i].getY(), k.getY() - 16.0f);
        EXPECT_FLOAT_EQ (lines[i].getHeight(), k.getHeight());
        EXPECT_GT (lines[i].getX(), (float) low->getRight()); // nothing left of the low band
    }

    // The bands' columns: low at the start, mid centred, high at the end of the grid.
    EXPECT_EQ (low->getX(), 24);
    EXPECT_EQ (knobs[1]->getRight(), eq->getWidth() - 24);
    EXPECT_NEAR (knobs[0]->getBounds().getCentreX(), eq->getWidth() / 2, 1);

    // The lines are drawn: the column of the first holds pixels lighter than the ground.
    const auto image = renderComponent (*eq, eq->getWidth(), eq->getHeight());
    const auto x = juce::roundToInt (lines[0].getX());
    // One pixel wide and shortened by 4 px at both ends, so the ends of the line do not count.
    // More than half of what remains must differ from an empty pixel.
    const juce::Rectangle<int> column { x, juce::roundToInt (lines[0].getY()) + 4, 1, juce::roundToInt (lines[0].getHeight()) - 8 };
    EXPECT_GT (countNotNear (image, column, juce::Colours::transparentBlack, 8), column.getHeight() / 2);
}

TEST_F (MasterPanels, ReverbPanelPlacesTheTopRowAndTheKnobRow)
{
    insert ("Reverb");
    brc::ReverbCtrls reverb (engine(), editor, chain().getFXs()[0]->getModuleInfo(), Palette::tan);
    // Set before the bounds, because JUCE calls resized() from setBounds and a later change of
    // this value would not by itself lay the panel out again.
    reverb.backgroundOffset = -52;
    reverb.setBounds (0, 0, 336, 252);

    // The top row is the 52 px strip moved up by one pixel; its items are centred in it.
    for (auto* c : { (juce::Component*) reverb.getPresetBox(), reverb.getControl ("Low"), reverb.getControl ("High") })
    {
        EXPECT_GE (c->getY(), -1);
        EXPECT_LE (c->getBottom(), 51);
        EXPECT_NEAR (c->getBounds().getCentreY(), 25, 1);
    }
    // The cut fields are 80 px, room for "20.0 kHz"; in this cell, 10 px narrower than the row's
    // fixed columns, the preset box gives up the difference.
    EXPECT_EQ (reverb.getPresetBox()->getX(), 0);
    // The row needs 150 + 80 + 80 px and 36 px of gaps, 346 in all. The panel has 336, so the box
    // shrinks from 150 to 140 while the cut fields keep their 80.
    EXPECT_EQ (reverb.getPresetBox()->getWidth(), 140);
    EXPECT_EQ (reverb.getControl ("High")->getRight(), 336);
    EXPECT_EQ (reverb.getControl ("Low")->getWidth(), 80);

    // The knob row is centred in the 176 px band from y 76, Decay first and largest.
    const juce::StringArray order { "Decay", "Room", "Early", "Detune" };
    int lastX = -1;
    for (const auto& key : order)
    {
        const auto b = reverb.getControl (key)->getBounds();
        // The band runs from 76 to the panel's bottom at 252, so its middle is 76 + 88 = 164.
        EXPECT_NEAR (b.getCentreY(), 76 + 88, 1) << key;
        EXPECT_GT (b.getX(), lastX) << key;
        lastX = b.getX();
    }
    // Moving the bounds to the origin compares the size alone. At 148 px high in the 176 px band,
    // the knob has about 14 px above and below it.
    EXPECT_EQ (reverb.getControl ("Decay")->getBounds().withPosition (0, 0), juce::Rectangle<int> (0, 0, 100, 148));
    const auto first = reverb.getControl ("Decay")->getX();
    const auto last = reverb.getControl ("Detune")->getRight();
    EXPECT_NEAR (first, 336 - last, 1); // centred
}

TEST_F (MasterPanels, CompressorPanelFillsItsTopAreaAndShowsEachBandsLevel)
{
    auto& controls = build ("OTTCompressor");
    auto* ott = dynamic_cast<brc::OTTCompCtrls*> (&controls);
    ASSERT_NE (ott, nullptr);
    EXPECT_EQ (ott->backgroundOffset, -432);
    EXPECT_FLOAT_EQ (ott->topStrip.getHeight(), 432.0f);

    // The column: crossover, three strips, crossover; its first strip 25 px below the top.
    auto* low = ott->getControl ("XoverLow");
    auto* high = ott->getControl ("XoverHigh");
    // The 334 px column is centred in the 432 px area, leaving 49 px, and then raised by 24: 49 -
    // 24 = 25 px below the strip's top.
    EXPECT_EQ (low->getY(), juce::roundToInt (ott->topStrip.getY()) - 24 + (432 - 334) / 2);
    EXPECT_EQ (high->getBottom() - low->getY(), 334);
    for (int band = 0; band < 3; ++band)
    {
        auto* threshold = ott->getThreshold (band);
        ASSERT_NE (threshold, nullptr);
        EXPECT_EQ (threshold->getHeight(), 28);
        EXPECT_EQ (threshold->handleWidth, band == 1 ? 20 : 10);
        // The fixed parts take 48 + 194 = 242 px off the strip's width, and the threshold gets all
        // the rest, so it is the part that stretches with the cell.
        EXPECT_EQ (threshold->getWidth(), juce::roundToInt (ott->topStrip.getWidth()) - 48 - (48 + 12 + 12 + 48 + 12 + 62));
    }
    EXPECT_EQ (ott->getPresetBox()->getBounds(),
               juce::Rectangle<int> (0, juce::roundToInt (ott->topStrip.getBottom()) - 48, 150, 40));

    // Nothing of the panel below its top area; the slot's panel colour begins there.
    for (auto* child : ott->getChildren())
        EXPECT_LE (child->getBottom(), juce::roundToInt (ott->topStrip.getBottom())) << child->getName();

    // Each bar reads its own band of the compressor.
    ASSERT_NE (ott->getCompressor(), nullptr);
    EXPECT_TRUE (ott->isReadingMeters());
    // Fetched from the graph by the slot's module id, so the levels written below go into the
    // module that the panel is expected to read.
    auto* module = dynamic_cast<brc::OTTCompressor*> (engine().getGraph().findModule (moduleId()));
    ASSERT_NE (module, nullptr);
    // Different levels for the three bands make a bar that reads the wrong band fail.
    const float levels[] = { -40.0f, -20.0f, 0.0f };
    for (size_t band = 0; band < 3; ++band)
    {
        module->bandLevelA[band].store (levels[band]);
        // Keeps the second stream far below the first, so the first one decides what is shown
        // until the last step of the test.
        module->bandLevelB[band].store (-100.0f);
        module->bandGainA[band].store (levels[band] + 5.0f);
    }
    ott->updateMeters();
    for (int band = 0; band < 3; ++band)
    {
        SCOPED_TRACE (band);
        auto* threshold = ott->getThreshold (band);
        threshold->advanceAnimation();
        // Levels pass through the slider's own mapping, so the check holds whatever range or skew
        // the threshold uses.
        EXPECT_NEAR (threshold->meterMarker, (float) threshold->valueToProportionOfLength (levels[band]), 1.0e-4f);
        EXPECT_NEAR (threshold->meterBar, (float) threshold->valueToProportionOfLength (levels[band] + 5.0f), 1.0e-4f);
    }

    // The louder engine stream is the one shown.
    module->bandLevelB[0].store (-10.0f);
    module->bandGainB[0].store (-12.0f);
    ott->updateMeters();
    ott->getThreshold (0)->advanceAnimation();
    EXPECT_NEAR (ott->getThreshold (0)->meterMarker, (float) ott->getThreshold (0)->valueToProportionOfLength (-10.0f), 1.0e-4f);
}

TEST_F (MasterPanels, SlotStacksHeaderAnimationControlsAndSendRow)
{
    struct Case
    {
        const char* type;
        bool animated;
        float controlsTop, controlsHeight, panelColourTop;
    };
    // A 600 px slot: header 32, animation band 204 (none for the compressor), sends 66; the panel
    // colour starts at the slot's height less (offset + controls + sends).
    const Case cases[] = {
        { "Reverb", true, 236.0f, 298.0f, 600.0f - (-52.0f + 298.0f + 66.0f) },
        { "OTTCompressor", false, 32.0f, 502.0f, 600.0f - (-432.0f + 502.0f + 66.0f) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        SetUp();
        build (c.type);
        auto& s = slot();
        s.setBounds (0, 0, cellWidth, 600);

        EXPECT_EQ (s.animation != nullptr, c.animated);
        if (s.animation != nullptr)
        {
            // The animation keeps 12 px free at the sides and 8 px under the header, and ends at
            // 236, exactly where the controls begin.
            EXPECT_EQ (s.animation->getBounds(), juce::Rectangle<int> (12, 40, cellWidth - 24, 196));
        }
        EXPECT_EQ (s.controls->getBounds(),
                   juce::Rectangle<float> (12.0f, c.controlsTop, (float) cellWidth - 24.0f, c.controlsHeight).toNearestInt());
        EXPECT_FLOAT_EQ (s.backgroundPath.getBounds().getY(), c.panelColourTop);
        EXPECT_FLOAT_EQ (s.backgroundPath.getBounds().getWidth(), (float) cellWidth);
        // Releases the panel before the next SetUp removes the effects it was built over; the slot
        // reference taken above is not usable after this.
        panel = nullptr;
    }
}

TEST_F (MasterPanels, CompressorPanelWithoutItsModuleShowsNoLevel)
{
    insert ("OTTCompressor");
    auto stray = chain().getFXs()[0]->getModuleInfo();
    stray.id = master + "-Reverb1"; // a module of another type (or none)
    // The type in the module info is still the compressor's and only the id is wrong, so this
    // shows that the module is looked up by its id and that a failed lookup leaves the meters off.
    brc::OTTCompCtrls ott (engine(), editor, stray, Palette::tan);
    EXPECT_EQ (ott.getCompressor(), nullptr);
    EXPECT_FALSE (ott.isReadingMeters());
}

TEST_F (MasterPanels, EveryMasterPanelRendersAndIsScreenshot)
{
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("fx-screenshots");
    folder.createDirectory();

    // Effects come in groups of three because showPanel makes the panel three cells wide. The
    // first type of a group names its picture, as in "master-Reverb.png".
    for (const auto& types : { std::vector<const char*> { "Reverb", "Shimmer", "Delay" },
                               std::vector<const char*> { "Eq", "Grains", "OTTCompressor" } })
    {
        SetUp();
        for (const auto* type : types)
            insert (type);
        showPanel();
        orvelle::test::runTimersFor (200);

        const auto image = renderComponent (*panel, panel->getWidth(), panel->getHeight());
        juce::FileOutputStream out (folder.getChildFile (juce::String ("master-") + types[0] + ".png"));
        // JUCE opens an existing file for appending, so the stream is rewound and cut off to
        // replace the picture of an earlier run.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat png;
        EXPECT_TRUE (png.writeImageToStream (image, out));

        // Every slot shows ink of its controls in the slot colour somewhere in its panel.
        for (auto& s : panel->getSlots())
        {
            // The image is of the whole panel, so the controls' area has to be converted to the
            // panel's coordinates before its pixels are counted.
            const auto area = panel->getLocalArea (s->controls.get(), s->controls->getLocalBounds());
            EXPECT_GT (countNear (image, area, Palette::tan, 60), 20) << s->moduleInfo.type;
        }
    }
}
} // namespace
