// The LFO panel of the "Modulation" tab: the rate field swaps between Hz and beat divisions with
// the LFO's sync parameter however it changes (a click as one undo step and one host gesture,
// undo, a preset, host automation from another thread), the controls' parameters, the title,
// and the three-column layout.

#include "EditorTestSupport.h"
#include "support/TestSupport.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/editor/sound/LfoPanel.h"

#include <thread>

using namespace orvelle::edtest;

namespace
{
struct Gestures : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? starts : ends)++; }
    int starts = 0, ends = 0;
};

constexpr const char* lfo1 = "Modulation-Modulation0-Lfo1";
constexpr const char* lfo2 = "Modulation-Modulation0-Lfo2";
} // namespace

class LfoPanel : public EditorSuite
{
protected:
    void SetUp() override
    {
        EditorSuite::SetUp();
        openEditor();
        for (auto* id : { lfo1, lfo2 })
            param (juce::String (id) + "-Hostsync").setValueWithSource (0.0f, brc::ParamChangeSource::presetBinding);
        engine().getUndoManager().clearUndoHistory();
        panel = std::make_unique<brc::LfoPanel> (engine(), editor(), lfo1, brc::Palette::accent);
        panel->setBounds (0, 0, 800, 200);
    }

    void TearDown() override
    {
        panel.reset();
        EditorSuite::TearDown();
    }

    static brc::AudioParam& param (const juce::String& id)
    {
        auto* p = engine().getParam (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    bool showsBeatDivisions() const { return panel->rateBpm.isVisible() && ! panel->rateHz.isVisible(); }
    bool showsHertz() const { return panel->rateHz.isVisible() && ! panel->rateBpm.isVisible(); }

    std::unique_ptr<brc::LfoPanel> panel;
};

TEST_F (LfoPanel, EachControlIsBoundToItsOwnLfosParameter)
{
    for (auto* module : { lfo1, lfo2 })
    {
        brc::LfoPanel p (engine(), editor(), module, brc::Palette::accent);
        const juce::String m (module);
        struct Bound
        {
            brc::AudioParam* param;
            juce::String id;
        };
        const Bound bound[] {
            { p.rateHz.getParam(), m + "-Speed" },
            { p.rateBpm.getParam(), m + "-Speed_bpm" },
            { p.fadeSlider.getParam(), m + "-FadeIn" },
            { p.levelSlider.getParam(), m + "-Level" },
            { p.shapeSelector.getParam(), m + "-Shape" },
        };
        for (const auto& b : bound)
        {
            ASSERT_NE (b.param, nullptr) << b.id;
            EXPECT_EQ (b.param->getParameterID(), b.id);
        }
        EXPECT_TRUE (p.syncSwitch.isBound());
        EXPECT_TRUE (p.bipolarSwitch.isBound());
        EXPECT_EQ (p.rateHz.getCaption(), "Rate");
        EXPECT_EQ (p.rateBpm.getCaption(), "Rate");
        EXPECT_EQ (p.fadeSlider.getCaption(), "Fade");
        EXPECT_EQ (p.levelSlider.getSliderStyle(), juce::Slider::LinearVertical);
    }

    // A click on the other LFO's sync switch leaves this one alone.
    brc::LfoPanel other (engine(), editor(), lfo2, brc::Palette::accent);
    other.syncSwitch.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return param (juce::String (lfo2) + "-Hostsync").get() == 1.0f; }));
    EXPECT_TRUE (showsHertz());
    EXPECT_EQ (param (juce::String (lfo1) + "-Hostsync").get(), 0.0f);
}

TEST_F (LfoPanel, TheSyncClickSwapsTheRateFieldsAsOneUndoStepAndOneGestureEachWay)
{
    auto& sync = param (juce::String (lfo1) + "-Hostsync");
    Gestures host;
    sync.juce::AudioProcessorParameter::addListener (&host);
    panel->setVisible (true);
    EXPECT_TRUE (showsHertz());
    EXPECT_EQ (panel->rateBpm.getBounds(), panel->rateHz.getBounds());

    auto& sw = panel->syncSwitch;
    orvelle::uitest::click (sw, sw.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return showsBeatDivisions(); }));
    EXPECT_EQ (sync.get(), 1.0f);

    orvelle::uitest::click (sw, sw.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return showsHertz(); }));
    EXPECT_EQ (sync.get(), 0.0f);
    EXPECT_EQ (host.starts, 2);
    EXPECT_EQ (host.ends, 2);
    sync.juce::AudioProcessorParameter::removeListener (&host);

    // Two clicks, two undo steps: each undo swaps the fields back.
    auto& undo = engine().getUndoManager();
    ASSERT_TRUE (undo.undo());
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return showsBeatDivisions(); }));
    EXPECT_EQ (sync.get(), 1.0f);
    EXPECT_TRUE (sw.getToggleState());
    ASSERT_TRUE (undo.undo());
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return showsHertz(); }));
    EXPECT_EQ (sync.get(), 0.0f);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (LfoPanel, TheRateFieldsFollowSyncFromAPresetTheHostAndItsThread)
{
    auto& sync = param (juce::String (lfo1) + "-Hostsync");

    // A preset binding and the host's changes on the message thread swap at once ...
    sync.setValueWithSource (1.0f, brc::ParamChangeSource::presetBinding);
    EXPECT_TRUE (showsBeatDivisions());
    sync.setValueFromHost (0.0f);
    EXPECT_TRUE (showsHertz());
    EXPECT_EQ (sync.get(), 0.0f);

    // ... a change made on another thread swaps on the message thread.
    std::thread host ([&] { sync.setValueWithSource (1.0f, brc::ParamChangeSource::host); });
    host.join();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return showsBeatDivisions(); }));
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return panel->syncSwitch.getToggleState(); }));

    // A panel built while synced starts with the beat divisions.
    brc::LfoPanel synced (engine(), editor(), lfo1, brc::Palette::accent);
    EXPECT_TRUE (synced.rateBpm.isVisible());
    EXPECT_FALSE (synced.rateHz.isVisible());
}

TEST_F (LfoPanel, TheTitleNamesTheLfoAndAPanelWithoutSyncShowsNoRate)
{
    struct Case
    {
        const char* moduleId;
        const char* title;
    };
    const Case cases[] {
        { lfo1, "LFO 1" },
        { lfo2, "LFO 2" },
        { "Synth-AnalogFilter1", "" },
        { "Modulation-Modulation0-Lfo3", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (brc::LfoPanel::titleForModule (c.moduleId), juce::String (c.title)) << c.moduleId;

    EXPECT_EQ (panel->displayTitle, "LFO 1");

    // No such LFO: no sync parameter, so neither rate field ever shows, whatever happens.
    brc::LfoPanel missing (engine(), editor(), "Modulation-Modulation0-Lfo9", brc::Palette::accent);
    missing.setBounds (0, 0, 800, 200);
    missing.handleAsyncUpdate();
    param (juce::String (lfo1) + "-Hostsync").setValueWithSource (1.0f, brc::ParamChangeSource::host);
    settle (20);
    EXPECT_FALSE (missing.rateHz.isVisible());
    EXPECT_FALSE (missing.rateBpm.isVisible());
    EXPECT_TRUE (missing.displayTitle.isEmpty());
}

TEST_F (LfoPanel, ThreeColumnsOfA200PixelPanel)
{
    struct Case
    {
        int width;
        juce::Rectangle<int> display, selector;
    };
    // Columns 180, the rest and 68; the display 96 high 12 in from the centre column's top and
    // sides, the selector from 12 under it to the bottom over the column's full width.
    const Case cases[] {
        { 800, { 192, 12, 528, 96 }, { 180, 120, 552, 80 } },
        { 260, { 192, 12, 0, 96 }, { 180, 120, 12, 80 } },
    };
    for (const auto& c : cases)
    {
        panel->setBounds (0, 0, c.width, 200);
        EXPECT_EQ (panel->waveDisplay.getBounds(), c.display) << c.width;
        EXPECT_EQ (panel->shapeSelector.getBounds(), c.selector) << c.width;

        // Left column inset 12: title row 24, then two 54 px rows 16 apart, two columns 4 apart.
        EXPECT_EQ (panel->titleArea, juce::Rectangle<float> (12, 12, 76, 24)) << c.width;
        EXPECT_EQ (panel->rateHz.getBounds(), juce::Rectangle<int> (12, 52, 76, 54)) << c.width;
        EXPECT_EQ (panel->rateBpm.getBounds(), panel->rateHz.getBounds()) << c.width;
        EXPECT_EQ (panel->syncSwitch.getBounds(), juce::Rectangle<int> (92, 52, 76, 54)) << c.width;
        EXPECT_EQ (panel->fadeSlider.getBounds(), juce::Rectangle<int> (12, 122, 76, 54)) << c.width;
        EXPECT_EQ (panel->bipolarSwitch.getBounds(), juce::Rectangle<int> (92, 122, 76, 54)) << c.width;

        // The level slider keeps 8 above and below and 12 at each side of its 68 px column.
        EXPECT_EQ (panel->levelSlider.getBounds(), juce::Rectangle<int> (c.width - 68 + 12, 8, 44, 184)) << c.width;
    }
}

TEST_F (LfoPanel, PaintsTheTitleAndADarkBackdropBehindTheWave)
{
    const auto image = orvelle::uitest::renderComponent (*panel, 800, 200, brc::Palette::background);
    EXPECT_GT (orvelle::uitest::countNear (image, { 12, 12, 76, 24 }, brc::Palette::accent, 30), 30);
    // The left column is the panel colour; the band between the display and the selector is dark.
    EXPECT_GT (orvelle::uitest::countNear (image, { 20, 180, 100, 8 }, brc::Palette::panel, 4), 700);
    EXPECT_EQ (orvelle::uitest::countNotNear (image, { 200, 110, 500, 8 }, brc::Palette::background, 4), 0);
}

/** The amount slider has no room for its value: hovering it shows the value in a bubble beside
    it, following the amount (it showed no readout at all). */
TEST_F (LfoPanel, HoveringTheAmountShowsItsValueInABubble)
{
    auto& level = param (juce::String (lfo1) + "-Level");
    level.setValueAndStore (0.6f, brc::ParamChangeSource::typedValue);
    window().addAndMakeVisible (*panel);
    auto& slider = panel->levelSlider;
    ASSERT_EQ (slider.valueBubble, nullptr); // made at the first hover

    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    slider.mouseEnter (orvelle::uitest::mouseEventAt (slider, centre, false));
    ASSERT_NE (slider.valueBubble, nullptr);
    EXPECT_TRUE (slider.valueBubble->isShown());
    // Beside the slider, on its left, in the main window.
    const auto bubble = slider.valueBubble->getBounds();
    const auto sliderInWindow = window().getLocalArea (&slider, slider.getLocalBounds());
    EXPECT_EQ (slider.valueBubble->getParentComponent(), &window());
    EXPECT_FALSE (bubble.isEmpty()) << bubble.toString();
    EXPECT_LE (bubble.getRight(), sliderInWindow.getX()) << bubble.toString() << " " << sliderInWindow.toString();
    orvelle::test::runTimersFor (200); // its fade-in keeps it there
    EXPECT_EQ (slider.valueBubble->getBounds(), bubble);
    const auto first = slider.valueBubble->label.getText();
    EXPECT_TRUE (first.containsAnyOf ("0123456789")) << first;

    level.setValueAndStore (0.25f, brc::ParamChangeSource::typedValue);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return slider.valueBubble->label.getText() != first; }));
    EXPECT_EQ (slider.helpText, std::string_view ("LFO amount"));
    window().removeChildComponent (panel.get());
}
