// The modulation tab's "Keyboard" box (the glide sliders swap with the sync parameter however
// it changes, the retrigger switch is LFO 1's alone, the row's layout) and its "Key Ramp" box.

#include "EditorTestSupport.h"
#include "support/TestSupport.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/editor/sound/LfoKeyboardControls.h"
#include "ui/editor/sound/ModRampControls.h"

#include <cmath>
#include <thread>

using namespace orvelle::edtest;

// Drives the two boxes without a full UI session: the fixture opens an editor, puts the sync and
// retrigger parameters at 0 and builds a fresh 600 by 130 keyboard box for each test. The tests
// push a change in at one end, a switch click or a parameter write, and read it at the other,
// slider visibility or parameter value. Changes that arrive through the message queue are awaited
// with pumpUntil, while direct writes on the message thread are checked at once. The last two
// tests compare layouts with pixel sums, and the key ramp box is built locally there.
class KeyboardModControls : public EditorSuite
{
protected:
    void SetUp() override
    {
        EditorSuite::SetUp();
        openEditor();
        // A click toggles, so the tests need a known start: from 0 the first click must give 1.
        // This runs before the box is built, so its first state already comes from these values.
        for (auto* id : { "Synth-KeyFollow1-Glide_bpm_sync", "Modulation-Modulation0-Lfo1-Retrigg",
                          "Modulation-Modulation0-Lfo2-Retrigg" })
            param (id).setValueWithSource (0.0f, brc::ParamChangeSource::presetBinding);
        box = std::make_unique<brc::LfoKeyboardControls> (engine(), editor(), "Synth-KeyFollow1",
                                                          "Modulation-Modulation0-Lfo1",
                                                          "Modulation-Modulation0-Lfo2", brc::Palette::accent);
        box->setBounds (0, 0, 600, 130);
    }

    void TearDown() override
    {
        // The box was built on engine() and editor(), so it goes before the base class tears down.
        box.reset();
        EditorSuite::TearDown();
    }

    static brc::AudioParam& param (const char* id)
    {
        auto* p = engine().getParam (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // Both halves matter: the sliders share one place, so with both visible, or neither, this and
    // showsMilliseconds() are both false.
    bool showsBeatDivisions() const { return box->glideBpm.isVisible() && ! box->glideMs.isVisible(); }
    bool showsMilliseconds() const { return box->glideMs.isVisible() && ! box->glideBpm.isVisible(); }

    std::unique_ptr<brc::LfoKeyboardControls> box;
};

TEST_F (KeyboardModControls, TheGlideSlidersSwapInOnePlaceWithTheSyncClick)
{
    ASSERT_TRUE (box->glideSyncSwitch.isBound());
    EXPECT_TRUE (showsMilliseconds());
    EXPECT_EQ (box->glideBpm.getBounds(), box->glideMs.getBounds());

    box->glideSyncSwitch.triggerClick();
    // triggerClick() only posts the click, so nothing has changed until the message loop runs.
    // ASSERT stops the test here, as the second click means nothing if the first never landed.
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return showsBeatDivisions(); }));
    EXPECT_EQ (param ("Synth-KeyFollow1-Glide_bpm_sync").getValue(), 1.0f);

    box->glideSyncSwitch.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return showsMilliseconds(); }));
    EXPECT_EQ (param ("Synth-KeyFollow1-Glide_bpm_sync").getValue(), 0.0f);
}

TEST_F (KeyboardModControls, TheGlideSlidersFollowASyncChangeFromAPresetOrTheHost)
{
    auto& sync = param ("Synth-KeyFollow1-Glide_bpm_sync");

    // A preset binding on the message thread swaps at once ...
    sync.setValueWithSource (1.0f, brc::ParamChangeSource::presetBinding);
    // Checked without pumping, so a swap that was merely queued would fail.
    EXPECT_TRUE (showsBeatDivisions());
    EXPECT_TRUE (box->glideSyncSwitch.getToggleState());

    // ... host automation from its own thread swaps on the message thread.
    std::thread host ([&] { sync.setValueWithSource (0.0f, brc::ParamChangeSource::host); });
    // Joined before the ASSERT, which may return early: destroying a thread that is still joinable
    // ends the program.
    host.join();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return showsMilliseconds(); }));
}

TEST_F (KeyboardModControls, TheRetriggerSwitchIsLfo1sAlone)
{
    ASSERT_TRUE (box->retrigSwitch.isBound());
    EXPECT_EQ (box->retrigSwitch.getButtonText(), "Retrig LFOs");
    box->retrigSwitch.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return param ("Modulation-Modulation0-Lfo1-Retrigg").getValue() == 1.0f; }));
    // Read only after LFO 1 has changed. Before the click is delivered this would be 0 whatever
    // the switch is bound to.
    EXPECT_EQ (param ("Modulation-Modulation0-Lfo2-Retrigg").getValue(), 0.0f);
    EXPECT_EQ (param ("Synth-KeyFollow1-Glide_bpm_sync").getValue(), 0.0f);
}

TEST_F (KeyboardModControls, TheRowSqueezesOnlyTheGlideColumn)
{
    // The first column is 90 px, or as wide as "Retrig LFOs" needs in the embedded faces.
    auto& retrig = box->retrigSwitch;
    // A text width of 85.3 gives 86 + 8 = 94; up to 82 the minimum of 90 holds.
    const int first = juce::jmax (90, (int) std::ceil (retrig.font.getStringWidthFloat ("Retrig LFOs")) + 8);

    struct Case
    {
        int width;
        juce::Rectangle<int> retrig, glide, sync, bend;
    };
    // Inner area from (12, 52); columns first, the rest, 80 and 80 with 24 between; the 54 px row.
    const int g = 12 + first + 24;
    // With first = 90, g is 126. At 600 the glide gets 254 px, sync starts at 404 and bend at 508.
    // At 340 the fixed columns and gaps need 322 of the 316 inner px, so the glide stops at 0 and
    // bend ends at 334, 6 px into the right margin. The switch sits 3 px inside the row at top and
    // bottom.
    const Case cases[] {
        { 600, { 12, 55, first, 48 }, { g, 52, 600 - 12 - 80 - 24 - 80 - 24 - g, 54 }, { 600 - 12 - 80 - 24 - 80, 52, 80, 54 }, { 600 - 12 - 80, 52, 80, 54 } },
        { 250 + first, { 12, 55, first, 48 }, { g, 52, 0, 54 }, { g + 24, 52, 80, 54 }, { g + 128, 52, 80, 54 } },
    };
    for (const auto& c : cases)
    {
        box->setBounds (0, 0, c.width, 130);
        EXPECT_EQ (retrig.getBounds(), c.retrig) << c.width;
        EXPECT_EQ (box->glideMs.getBounds(), c.glide) << c.width;
        EXPECT_EQ (box->glideBpm.getBounds(), c.glide) << c.width;
        EXPECT_EQ (box->glideSyncSwitch.getBounds(), c.sync) << c.width;
        EXPECT_EQ (box->bendSlider.getBounds(), c.bend) << c.width;

        // The caption is never cut.
        EXPECT_GE (retrig.captionArea.getWidth(), retrig.font.getStringWidthFloat ("Retrig LFOs")) << c.width;
    }
}

TEST_F (KeyboardModControls, TheKeyRampBoxEditsThePerformanceModulatorInThreeEqualFields)
{
    brc::ModRampControls ramp (engine(), editor(), "Modulation-Modulation0-PerformMod1", brc::Palette::accent);
    ramp.setBounds (0, 0, 600, 130);

    struct Field
    {
        // A reference, so the table reads the live sliders of ramp, which must outlive it.
        brc::ParamNumberSlider& control;
        const char* paramId;
        const char* caption;
    };
    const Field fields[] {
        { ramp.rampTime, "Modulation-Modulation0-PerformMod1-Time", "Up Time" },
        { ramp.rampAmount, "Modulation-Modulation0-PerformMod1-Amount", "Amount" }, // the parameter's own name
        { ramp.velocityAmount, "Modulation-Modulation0-PerformMod1-VelSense", "Vel > Amt" },
    };
    for (const auto& f : fields)
    {
        ASSERT_TRUE (f.control.isBound()) << f.paramId;
        EXPECT_EQ (f.control.getCaption().trim(), juce::String (f.caption)); // the parameter layer's names may lead with a space

        // The host moves the field.
        auto& p = param (f.paramId);
        p.setValueWithSource (0.25f, brc::ParamChangeSource::host);
        // Compared as a position along the slider, since each field has its own value range; 0.23
        // to 0.27 passes.
        EXPECT_NEAR (f.control.valueToProportionOfLength (f.control.getValue()), 0.25, 0.02) << f.paramId;
    }

    // Three equal columns over the inner width with 8 px between them.
    const auto a = ramp.rampTime.getBounds(), b = ramp.rampAmount.getBounds(), c = ramp.velocityAmount.getBounds();
    EXPECT_EQ (a.getX(), 12);
    EXPECT_EQ (c.getRight(), 588);
    EXPECT_NEAR (b.getX() - a.getRight(), 8, 1);
    EXPECT_NEAR (c.getX() - b.getRight(), 8, 1);
    // The widths can't be exact: 576 inner px less two gaps leave 560, or 186.67 each, hence the 1
    // px tolerance.
    EXPECT_NEAR (a.getWidth(), b.getWidth(), 1);
    EXPECT_NEAR (b.getWidth(), c.getWidth(), 1);
    EXPECT_EQ (a.getY(), 52);
    // 52 + 66 = 118, which leaves 12 px below in the 130 px box.
    EXPECT_EQ (a.getHeight(), 66);
}
