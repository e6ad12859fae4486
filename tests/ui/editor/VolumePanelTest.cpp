// The "Main" volume panel of the "Mix" tab: the readout texts, the layout of the meters and
// sliders, the peak hold, the over-0 dB and gain-reduction drawing, the typed level as one
// undo step, and the fader following the level however it changes.

#include "support/TestSupport.h"
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "params/ParameterManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/sound/VolumePanel.h"

using orvelle::uitest::countNear;
using orvelle::uitest::countNotNear;

namespace
{
// Both ids are looked up through getParam() each time level() and threshold() run, and SetUp()
// stops the test if either gives null.
const juce::String levelId { "MasterFx-MasterFx0-OutModule1-Level" };
const juce::String thresholdId { "MasterFx-MasterFx0-Limiter1-Threshold" };
// The escapes are the UTF-8 bytes of the infinity sign. fromUTF8() is needed because
// juce::String's plain char constructor expects ASCII.
const juce::String infinity = juce::String::fromUTF8 ("-\xe2\x88\x9e");

// Counts the begin and end notices a host would get for one parameter. One of each means the whole
// change was a single gesture.
struct Gestures : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? starts : ends)++; }
    int starts = 0, ends = 0;
};
} // namespace

TEST (VolumeTexts, MeterAndThresholdReadouts)
{
    struct Meter
    {
        float db;
        bool infinitySign;
        juce::String text;
    };
    // At the -100 floor and below, the flag picks between the infinity sign after a tab and a bare
    // "-". Under 10 in size there is one rounded decimal (3.45 gives "+3.5"). From 10 on the
    // decimals are cut off, not rounded: 12.7 gives "+12" and -99.9 gives "-99", so a level just
    // above the floor still reads as a number.
    const Meter meters[] {
        { -100.0f, true, "\t" + infinity }, { -100.0f, false, "-" },  { -250.0f, true, "\t" + infinity },
        { 0.0f, true, "-0.0" },             { 10.0f, false, "+10" },  { 12.7f, true, "+12" },
        { 3.45f, true, "+3.5" },            { -10.0f, true, "-10" },  { -12.7f, false, "-12" },
        { -6.54f, true, "-6.5" },           { -99.9f, true, "-99" },
    };
    for (const auto& m : meters)
        EXPECT_EQ (brc::formatMeterDb (m.db, m.infinitySign), m.text) << m.db << " " << m.infinitySign;

    struct Threshold
    {
        float db;
        juce::String text;
    };
    // Unlike the meters, the threshold rounds whole numbers, a half going to the even one: -12.5
    // gives -12 and -13.5 gives -14. The number of decimals is chosen before rounding, so -9.99
    // keeps one and reads "-10.0 dB". 2.1 is still a number, while 2.2 reads "OFF".
    const Threshold thresholds[] {
        { 2.1f, "2.1 dB" },   { 2.2f, "OFF" },   { -60.0f, "\t" + infinity + " dB" }, { 0.00005f, "0 dB" },
        { -3.0f, "-3.0 dB" }, { -12.5f, "-12 dB" }, { -13.5f, "-14 dB" },              { -9.99f, "-10.0 dB" },
    };
    for (const auto& t : thresholds)
        EXPECT_EQ (brc::formatThresholdDb (t.db), t.text) << t.db;
}

// Builds the panel on the suite's engine with level and threshold at 0 dB. TearDown() writes both
// back to 0 dB, so a test's values don't stay in the engine's parameters.
class VolumePanel : public orvelle::uitest::EngineSuite
{
protected:
    void SetUp() override
    {
        ASSERT_NE (level(), nullptr);
        ASSERT_NE (threshold(), nullptr);
        level()->setValueAndStore (0.0f, brc::ParamChangeSource::typedValue);
        threshold()->setValueAndStore (0.0f, brc::ParamChangeSource::typedValue);
        // Cleared after the two writes above, so that a later canUndo() speaks only of what the
        // test itself did.
        engine().getUndoManager().clearUndoHistory();
        panel = std::make_unique<brc::VolumePanel> (engine(), editor);
        // The pixel numbers in the layout test, and the points used for hits and drags, hold only
        // for this size.
        panel->setBounds (0, 0, 120, 600);
    }

    void TearDown() override
    {
        // The panel goes first, so the writes below reach parameters that no longer have a panel
        // following them.
        panel = nullptr;
        level()->setValueAndStore (0.0f, brc::ParamChangeSource::typedValue);
        threshold()->setValueAndStore (0.0f, brc::ParamChangeSource::typedValue);
    }

    static brc::AudioParam* level() { return engine().getParameterManager().getParam (levelId); }
    static brc::AudioParam* threshold() { return engine().getParameterManager().getParam (thresholdId); }

    brc::MasterVolumeLimiterSlider& master() { return *panel->masterSlider; }

    /** Detaches the meters so the readings can be set by hand. */
    void detachMeters()
    {
        // With both modules null, pollMeters() keeps the peaks a test has written and works out
        // the hold from them.
        master().outModule = nullptr;
        master().limiterModule = nullptr;
    }

    // Declared before the panel, which is constructed with it, so it is destroyed after the panel.
    brc::DetachedEditorInterface editor;
    std::unique_ptr<brc::VolumePanel> panel;
};

TEST_F (VolumePanel, TheColumnOfTitleFaderAndWidthAndTheMetersAroundTheTrack)
{
    // Down the 600 px column: 16 of margin, the title to 40, a gap of 12, the fader block from 52
    // to 544, another 12, the width control from 556 to 584, and 16 left over.
    EXPECT_EQ (panel->titleArea, juce::Rectangle<float> (0, 16, 120, 24));
    EXPECT_EQ (panel->masterSlider->getBounds(), juce::Rectangle<int> (0, 52, 120, 492));
    EXPECT_EQ (panel->widthControl->getBounds(), juce::Rectangle<int> (0, 556, 120, 28));
    ASSERT_NE (panel->widthControl->getParam(), nullptr);
    EXPECT_EQ (panel->widthControl->getParam()->getParameterID(), "MasterFx-MasterFx0-Limiter1-Width");

    // Each readout under its caption ("Output", "Peak hold"), the track below them.
    auto& m = master();
    // From here on the areas are in the master slider's own coordinates, whose origin is at y = 52
    // in the panel.
    EXPECT_EQ (m.levelCaptionArea, juce::Rectangle<float> (16, 10, 88, 12));
    EXPECT_EQ (m.levelReadoutArea, juce::Rectangle<float> (16, 22, 88, 20));
    EXPECT_EQ (m.peakCaptionArea, juce::Rectangle<float> (16, 48, 88, 12));
    EXPECT_EQ (m.peakHoldArea, juce::Rectangle<float> (16, 60, 88, 20));
    EXPECT_EQ (m.trackArea, juce::Rectangle<float> (16, 92, 88, 356));
    EXPECT_EQ (m.valueLabel.getBounds(), juce::Rectangle<int> (16, 460, 88, 20));
    EXPECT_EQ (m.thresholdArea, juce::Rectangle<float> (4, 92, 112, 356));
    // Two 18 px meters 28 apart centre to centre; 6 px reduction columns 7 px outside them.
    EXPECT_EQ (m.meterAreaLeft, juce::Rectangle<float> (37, 92, 18, 356));
    EXPECT_EQ (m.meterAreaRight, juce::Rectangle<float> (65, 92, 18, 356));
    EXPECT_EQ (m.reductionAreaLeft, juce::Rectangle<float> (24, 92, 6, 356));
    EXPECT_EQ (m.reductionAreaRight, juce::Rectangle<float> (90, 92, 6, 356));
    EXPECT_EQ (m.levelSlider->getBounds(), juce::Rectangle<int> (16, 92, 88, 356));
    // JUCE takes this as the drag distance for the slider's full range, so matching the track's
    // 356 px moves the level over its range in one track height.
    EXPECT_EQ (m.levelSlider->getMouseDragSensitivity(), 356);
    EXPECT_EQ (m.thresholdSlider->getBounds(), juce::Rectangle<int> (4, 92, 112, 356));

    // The captions are drawn, inside the dark column, each clear of its readout.
    const auto image = orvelle::uitest::renderComponent (m, 120, 492, brc::Palette::panel);
    for (auto area : { m.levelCaptionArea, m.peakCaptionArea })
    {
        const auto ink = orvelle::uitest::inkBounds (image.getClippedImage (area.toNearestInt()), brc::Palette::background, 40);
        EXPECT_GT (ink.getWidth(), 20) << area.toString();
        EXPECT_LE (ink.getRight(), 88);
    }

    // The fader lies over the threshold slider, which is found only at its side strips.
    EXPECT_EQ (m.getComponentAt (60, 200), m.levelSlider.get());
    // x = 8 lies in the threshold slider (4 to 116) but left of the fader (16 to 104). x = 60 lies
    // in both, and there the fader wins.
    EXPECT_EQ (m.getComponentAt (8, 200), m.thresholdSlider.get());
    EXPECT_EQ (m.levelSlider->getComponentID(), "masterVolumeSlider");
}

// Time is driven by hand: each pollMeters() call is one tick, and it reads the clock the test puts
// in m.now.
TEST_F (VolumePanel, ThePeakHoldRisesOnlyPastAHundredthAndFallsSixSecondsAfterItsLastRise)
{
    detachMeters();
    auto& m = master();
    auto t = juce::Time (2026, 0, 1, 12, 0);
    // Captures t by reference, so adding to t below moves the panel's clock.
    m.now = [&] { return t; };
    m.peakHoldDb = -100.0f;
    m.peakHoldTime = t;

    m.peakLeftDb = -3.0f;
    m.peakRightDb = -6.0f;
    m.pollMeters();
    // The hold takes the louder of the two channels, here the left one's -3 over the right one's
    // -6.
    EXPECT_FLOAT_EQ (m.peakHoldDb, -3.0f);

    // Just under a hundredth more: the hold is not renewed, so it still ends 6 s after -3 came.
    m.peakLeftDb = -2.991f;
    // -2.991 is only 0.009 above the held -3, so the start time stays. The checks then fall at
    // 3000, 5999 and 6000 ms after the rise, and the hold gives way exactly at the last.
    t = t + juce::RelativeTime::milliseconds (3000);
    m.pollMeters();
    EXPECT_FLOAT_EQ (m.peakHoldDb, -3.0f);
    t = t + juce::RelativeTime::milliseconds (2999);
    m.pollMeters();
    EXPECT_FLOAT_EQ (m.peakHoldDb, -3.0f);
    t = t + juce::RelativeTime::milliseconds (1);
    m.pollMeters();
    // The tick that ends the hold drops it to the floor, although a peak of -2.991 is present.
    EXPECT_FLOAT_EQ (m.peakHoldDb, -100.0f);

    // The next tick takes the current peak.
    m.pollMeters();
    EXPECT_FLOAT_EQ (m.peakHoldDb, -2.991f);
}

TEST_F (VolumePanel, RedForAHeldPeakFromATenthAndForTheBarAboveZeroDecibels)
{
    detachMeters();
    auto& m = master();
    // The child controls are hidden so that their own drawing can't add to the colour counts
    // below.
    m.levelSlider->setVisible (false);
    m.thresholdSlider->setVisible (false);
    m.valueLabel.setVisible (false);

    struct Case
    {
        float held, peak;
        bool redHold, redBar;
    };
    // The held readout turns red between 0.04 and 0.05. The bar turns red only above 0: a peak of
    // 2 does it, a peak of exactly 0 does not.
    const Case cases[] { { 0.04f, -6.0f, false, false }, { 0.05f, 2.0f, true, true }, { -20.0f, 0.0f, false, false } };
    for (const auto& c : cases)
    {
        m.peakHoldDb = c.held;
        m.peakLeftDb = m.peakRightDb = c.peak;
        const auto img = orvelle::uitest::renderComponent (m, m.getWidth(), m.getHeight(), brc::Palette::panel);
        EXPECT_EQ (countNear (img, m.peakHoldArea.toNearestInt(), brc::Palette::red, 30) > 5, c.redHold) << c.held;
        EXPECT_EQ (countNear (img, m.meterAreaLeft.toNearestInt(), brc::Palette::red, 10) > 5, c.redBar) << c.peak;
        // Holds in each case: even at a peak of 2 dB the bar keeps its accent colour for the part
        // below zero, and red is added to it.
        EXPECT_GT (countNear (img, m.meterAreaLeft.toNearestInt(), brc::Palette::accent, 10), 100) << c.peak;
    }
}

TEST_F (VolumePanel, GainReductionBarsShowOnlyWhileTheLimiterIsOn)
{
    detachMeters();
    auto& m = master();
    m.peakLeftDb = m.peakRightDb = -100.0f;
    // The reduction stays at -12 dB in all four rounds, so only the threshold decides whether the
    // columns are drawn.
    m.reductionLeftDb = m.reductionRightDb = -12.0f;

    for (float db : { 0.0f, -10.0f, 2.2f, 3.0f })
    {
        threshold()->setValueAndStore (db, brc::ParamChangeSource::typedValue);
        const auto img = orvelle::uitest::renderComponent (m, m.getWidth(), m.getHeight(), brc::Palette::panel);
        // 0 and -10 dB leave the limiter on. 2.2 and 3.0 lie past the last numeric threshold,
        // where the readout says "OFF".
        const bool shows = db < 2.1f;
        for (auto area : { m.reductionAreaLeft, m.reductionAreaRight })
            EXPECT_EQ (countNotNear (img, area.toNearestInt(), brc::Palette::background, 3) > 50, shows) << db;
    }
}

TEST_F (VolumePanel, ATypedLevelIsOneUndoStepAndOneGesture)
{
    auto& m = master();
    Gestures host;
    // The qualified name picks JUCE's own listener list, which reports gestures, whatever
    // AudioParam declares under the same name.
    level()->juce::AudioProcessorParameter::addListener (&host);

    m.valueLabel.showEditor();
    ASSERT_NE (m.valueLabel.getCurrentTextEditor(), nullptr);
    m.valueLabel.getCurrentTextEditor()->setText ("-6");
    // False means the typed text is not discarded, so closing the editor commits it.
    m.valueLabel.hideEditor (false);
    // Removed before the undo below, so its notices are not counted, and before host goes out of
    // scope.
    level()->juce::AudioProcessorParameter::removeListener (&host);

    EXPECT_NEAR (level()->get(), -6.0f, 0.01f);
    EXPECT_NEAR (m.levelSlider->getValue(), -6.0, 0.01);
    // The label shows the parameter's own wording of the value, not the "-6" that was typed.
    EXPECT_EQ (m.valueLabel.getText(), level()->getText (level()->convertTo0to1 (-6.0f), 0));
    EXPECT_EQ (host.starts, 1);
    EXPECT_EQ (host.ends, 1);

    ASSERT_TRUE (engine().getUndoManager().undo());
    EXPECT_NEAR (level()->get(), 0.0f, 0.01f);
    // One undo brought back the 0 dB from SetUp() and nothing is left, so the edit made exactly
    // one step.
    EXPECT_FALSE (engine().getUndoManager().canUndo());
}

TEST_F (VolumePanel, TheFaderAndItsTextFollowTheLevelHoweverItChanges)
{
    auto& m = master();
    struct Case
    {
        int source;
        float db;
    };
    // A preset, the host, a macro and another control (the top bar's master slider).
    const Case cases[] { { brc::ParamChangeSource::presetBinding, -12.0f }, { brc::ParamChangeSource::host, 1.5f },
                         { brc::ParamChangeSource::macro, -30.0f }, { brc::ParamChangeSource::control, -3.0f } };
    for (const auto& c : cases)
    {
        // This setter takes the normalised 0 to 1 value, hence the conversion from decibels.
        level()->setValueWithSource (level()->convertTo0to1 (c.db), c.source);
        EXPECT_NEAR (m.levelSlider->getValue(), (double) c.db, 0.01) << c.source;
        EXPECT_EQ (m.valueLabel.getText(), level()->getText (level()->convertTo0to1 (c.db), 0)) << c.source;
    }

    // A drag of the fader is one undo step.
    level()->setValueAndStore (-3.0f, brc::ParamChangeSource::typedValue);
    // Drops any step the write above may have made, so the drag's step is the only one that can be
    // undone.
    engine().getUndoManager().clearUndoHistory();
    auto& fader = *m.levelSlider;
    const auto top = juce::Point<float> (44.0f, 20.0f), bottom = juce::Point<float> (44.0f, 300.0f);
    // Each event carries top as its mouse-down position, so the drags are measured from the place
    // where the button went down.
    const auto event = [&] (juce::Point<float> p, bool dragged)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &fader, &fader, now, top, now, 1, dragged);
    };
    fader.mouseDown (event (top, false));
    fader.mouseDrag (event ({ 44.0f, 150.0f }, true));
    // A second drag before the release gives the gesture two value changes, which must still merge
    // into one undo step.
    fader.mouseDrag (event (bottom, true));
    fader.mouseUp (event (bottom, true));
    // Only the direction is checked: 280 px down lowers the level, by an amount that depends on
    // the fader's scale.
    EXPECT_LT (level()->get(), -3.0f);
    ASSERT_TRUE (engine().getUndoManager().undo());
    EXPECT_NEAR (level()->get(), -3.0f, 0.01f);
    EXPECT_FALSE (engine().getUndoManager().canUndo());
}
