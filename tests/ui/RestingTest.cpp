// What keeps the editor at rest: timers that run only while their component shows, meters and
// displays that repaint only when what they show changes, render views whose rectangle follows
// their parents and the window's zoom. Repaints are counted where they arrive (a counting
// image on the component, the way the OpenGL context hears of them).

#include "UiTestSupport.h"

#include "core/BrcKeyboardState.h"
#include "params/AudioParam.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/sound/CrossfaderPanel.h"
#include "ui/editor/sound/HorizontalMasterSlider.h"
#include "ui/editor/sound/MasterVolumeLimiterSlider.h"
#include "ui/palette/KeyboardLegend.h"
#include "ui/toolkit/controls/TimerWhileShowing.h"
#include "ui/visual/ContextManager.h"
#include "ui/visual/RenderView.h"
#include "ui/visual/WaveDisplay.h"

namespace
{
using namespace orvelle::uitest;

/** Counts the repaints that reach the component it is installed on, and paints as usual. The
    component owns it (install with countRepaints). */
class RepaintCounter : public juce::CachedComponentImage
{
public:
    explicit RepaintCounter (juce::Component& c) : owner (c) {}

    void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}

    /** Repaints since the last call. */
    int take() { return std::exchange (count, 0); }

private:
    juce::Component& owner;
    int count = 0;
};

RepaintCounter& countRepaints (juce::Component& component)
{
    auto* counter = new RepaintCounter (component);
    component.setCachedComponentImage (counter);
    return *counter;
}

struct TickingTimer : juce::Timer
{
    int ticks = 0;
    void timerCallback() override { ++ticks; }
};

//==============================================================================
TEST (TimerWhileShowing, RunsOnlyWhileItsComponentShowsInAWindow)
{
    ignoreXErrors();
    juce::Component window, page, meter;
    window.setSize (200, 100);
    window.addAndMakeVisible (page);
    page.setBounds (window.getLocalBounds());
    page.addAndMakeVisible (meter);
    meter.setBounds (10, 10, 50, 20);

    TickingTimer timer;
    std::vector<bool> changes;
    brc::TimerWhileShowing gate (meter, timer, 20);
    gate.onShowingChanged = [&] (bool showing) { changes.push_back (showing); };
    EXPECT_FALSE (timer.isTimerRunning()) << "not in a window yet";

    window.addToDesktop (0);
    window.setVisible (true);
    EXPECT_TRUE (timer.isTimerRunning());
    EXPECT_EQ (timer.getTimerInterval(), 20);

    page.setVisible (false); // another page in front: the meter's own flag is still set
    EXPECT_FALSE (timer.isTimerRunning());
    page.setVisible (true);
    EXPECT_TRUE (timer.isTimerRunning());

    gate.setInterval (0);
    EXPECT_FALSE (timer.isTimerRunning());
    gate.setInterval (40);
    EXPECT_EQ (timer.getTimerInterval(), 40);

    page.removeChildComponent (&meter);
    EXPECT_FALSE (timer.isTimerRunning());
    EXPECT_EQ (changes, (std::vector<bool> { true, false, true, false }));

    // It ticks while showing.
    page.addAndMakeVisible (meter);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return timer.ticks >= 3; }, 10000));

    // On the shared pulse, pictures that move together tick in the same message, and a hidden
    // one leaves the pulse.
    juce::Component scope;
    page.addAndMakeVisible (scope);
    TickingTimer meterTimer, scopeTimer;
    brc::TimerWhileShowing meterOnPulse (meter, meterTimer, brc::TimerWhileShowing::sharedPulse);
    brc::TimerWhileShowing scopeOnPulse (scope, scopeTimer, brc::TimerWhileShowing::sharedPulse);
    EXPECT_TRUE (meterOnPulse.isTicking() && scopeOnPulse.isTicking());
    EXPECT_FALSE (meterTimer.isTimerRunning()) << "no timer of its own";
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return meterTimer.ticks >= 3; }, 10000));
    EXPECT_EQ (meterTimer.ticks, scopeTimer.ticks);

    scope.setVisible (false);
    EXPECT_FALSE (scopeOnPulse.isTicking());
    const int scopeTicks = scopeTimer.ticks, meterTicks = meterTimer.ticks;
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return meterTimer.ticks >= meterTicks + 3; }, 10000));
    EXPECT_EQ (scopeTimer.ticks, scopeTicks);
    window.removeFromDesktop();
}

TEST (TimerWhileShowing, OnASlowerPulseTheShorterTimersJoinIt)
{
    ignoreXErrors();
    juce::Component window, playhead, legend;
    window.setSize (200, 100);
    window.addAndMakeVisible (playhead);
    window.addAndMakeVisible (legend);
    window.addToDesktop (0);
    window.setVisible (true);

    TickingTimer fastTimer, slowTimer;
    brc::TimerWhileShowing fast (playhead, fastTimer, 12), slow (legend, slowTimer, 100);
    ASSERT_TRUE (fastTimer.isTimerRunning());

    // (pulse period, short timers join): which of a 12 ms and a 100 ms timer tick on the pulse.
    const std::tuple<int, bool, bool, bool> cases[] = {
        { 50, true, true, false }, { 10, true, false, false }, { 150, true, true, true }, { 50, false, false, false }, { 25, false, false, false },
    };

    for (const auto& [period, join, fastOnPulse, slowOnPulse] : cases)
    {
        brc::TimerWhileShowing::setSharedPulseInterval (period);
        brc::TimerWhileShowing::setFastTimersOnPulse (join);
        EXPECT_EQ (fast.isOnSharedPulse(), fastOnPulse) << period << " " << join;
        EXPECT_EQ (fastTimer.isTimerRunning(), ! fastOnPulse) << period << " " << join;
        EXPECT_EQ (slow.isOnSharedPulse(), slowOnPulse) << period << " " << join;
        EXPECT_EQ (slowTimer.isTimerRunning(), ! slowOnPulse) << period << " " << join;
        EXPECT_TRUE (fast.isTicking() && slow.isTicking());
    }

    // A joined timer ticks with the pulse; hidden, it leaves it.
    brc::TimerWhileShowing::setSharedPulseInterval (30);
    brc::TimerWhileShowing::setFastTimersOnPulse (true);
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return fastTimer.ticks >= 3; }, 10000));
    playhead.setVisible (false);
    EXPECT_FALSE (fast.isTicking());

    brc::TimerWhileShowing::setFastTimersOnPulse (false);
    brc::TimerWhileShowing::setSharedPulseInterval (brc::TimerWhileShowing::defaultPulseMilliseconds);
    playhead.setVisible (true);
    EXPECT_EQ (fastTimer.getTimerInterval(), 12);
    window.removeFromDesktop();
}

//==============================================================================
class RestingDisplays : public EngineSuite
{
protected:
    brc::DetachedEditorInterface editor;
};

/** A display at rest repaints nothing tick after tick; a change of what it shows repaints. */
TEST_F (RestingDisplays, MetersAndDisplaysRepaintOnlyWhatChanged)
{
    brc::CrossfaderVuMeters crossfader (engine());
    brc::HorizontalMasterSlider master (engine(), editor);
    brc::MasterVolumeLimiterSlider volume (engine(), editor);
    brc::WaveDisplay wave (engine(), "Modulation-Modulation0-Lfo1", "Modulation-Modulation0-Lfo1-Phase", juce::Colours::orange, "WaveDisplay");

    struct Case
    {
        const char* name;
        juce::Component& component;
        std::function<void()> disturb, tick;
    };

    const Case cases[] {
        { "crossfader meters", crossfader, [&] { crossfader.levels = { 0.5f, 0.5f, 0.5f, 0.5f }; }, [&] { crossfader.timerCallback(); } },
        { "master slider meters", master, [&] { master.rmsLeftDb = 0.0f; }, [&] { master.timerCallback(); } },
        { "volume meters", volume, [&] { volume.peakLeftDb = 0.0f; }, [&] { volume.pollMeters(); } },
        { "LFO wave", wave,
          [&] {
              auto* speed = engine().getParam ("Modulation-Modulation0-Lfo1-Speed");
              ASSERT_NE (speed, nullptr);
              speed->setValueAndStore (speed->get() > 1.0f ? 0.5f : 5.0f, 1);
          },
          [&] { wave.timerCallback(); } },
    };

    for (const auto& c : cases)
    {
        c.component.setBounds (0, 0, 300, 120);
        c.component.setVisible (true);
        auto& repaints = countRepaints (c.component);

        c.tick();
        c.tick();
        repaints.take();

        for (int i = 0; i < 5; ++i)
            c.tick();

        EXPECT_EQ (repaints.take(), 0) << c.name << " at rest";

        c.disturb();
        repaints.take();
        c.tick();
        EXPECT_GT (repaints.take(), 0) << c.name << " after a change";
        c.tick();
        EXPECT_EQ (repaints.take(), 0) << c.name << " after the change was shown";
        c.component.setCachedComponentImage (nullptr);
    }
}

TEST_F (RestingDisplays, TheKeyboardLegendRepaintsOnlyTheKeysThatChanged)
{
    brc::KeyboardLegend legend (engine());
    legend.setBounds (0, 0, 700, 40);
    legend.setVisible (true);
    legend.refreshKeyStates();
    auto& repaints = countRepaints (legend);
    repaints.take(); // the install itself repaints

    legend.refreshKeyStates();
    legend.refreshKeyStates();
    EXPECT_EQ (repaints.take(), 0);

    auto& keys = engine().getKeyboardState();
    keys.noteOn (1, 64, 0.8f, false, 0);
    legend.refreshKeyStates();
    EXPECT_EQ (repaints.take(), 1) << "the one key that went down";
    legend.refreshKeyStates();
    EXPECT_EQ (repaints.take(), 0);

    keys.noteOff (1, 64, 0.0f, false);
    legend.refreshKeyStates();
    EXPECT_EQ (repaints.take(), 1);
    legend.setCachedComponentImage (nullptr);
}

//==============================================================================
class MeasuredView : public brc::OpenGLUtil::RenderView
{
public:
    int measured = 0;

protected:
    void viewResized() override { ++measured; }
};

TEST (RenderViewRectangle, FollowsTheViewItsParentsAndTheWindowsZoomWithoutAResize)
{
    using brc::OpenGLUtil::ContextManager;
    juce::Component window, column, panel;
    MeasuredView view;
    window.setSize (400, 300);
    window.addAndMakeVisible (column);
    column.setBounds (0, 0, 400, 300);
    column.addAndMakeVisible (panel);
    panel.setBounds (30, 40, 200, 200);
    panel.addAndMakeVisible (view);
    view.setBounds (10, 20, 120, 60); // before there is a manager: nothing to measure against

    ContextManager manager;
    manager.attachTo (window);
    manager.addRenderView (&view);

    // Measured when registered: x 40, y 60 in the window, bottom edge 300 - 60 - 60 = 180.
    EXPECT_EQ (view.getComponentViewport(), juce::Rectangle<float> (40.0f, 179.0f, 120.0f, 62.0f));

    struct Step
    {
        const char* what;
        std::function<void()> change;
        juce::Rectangle<float> expected;
    };

    const Step steps[] {
        { "the panel moved", [&] { panel.setTopLeftPosition (50, 10); }, { 60.0f, 209.0f, 120.0f, 62.0f } },
        { "a parent above it moved", [&] { column.setTopLeftPosition (5, 0); }, { 65.0f, 209.0f, 120.0f, 62.0f } },
        { "the view moved in its panel", [&] { view.setTopLeftPosition (0, 0); }, { 55.0f, 229.0f, 120.0f, 62.0f } },
        // The editor zooms by transforming the main window; nothing inside it resizes.
        { "the window was zoomed", [&] { window.setTransform (juce::AffineTransform::scale (0.8f)); },
          { 44.0f, 0.8f * 230.0f - 1.0f, 96.0f, 0.8f * 60.0f + 2.0f } },
        { "the zoom went back", [&] { window.setTransform ({}); }, { 55.0f, 229.0f, 120.0f, 62.0f } },
    };

    for (const auto& step : steps)
    {
        const int before = view.measured;
        step.change();
        const auto r = view.getComponentViewport();
        EXPECT_NEAR (r.getX(), step.expected.getX(), 1e-3) << step.what;
        EXPECT_NEAR (r.getY(), step.expected.getY(), 1e-3) << step.what;
        EXPECT_NEAR (r.getWidth(), step.expected.getWidth(), 1e-3) << step.what;
        EXPECT_NEAR (r.getHeight(), step.expected.getHeight(), 1e-3) << step.what;
        EXPECT_EQ (view.getGLViewport(), view.getComponentViewport()) << step.what << " (rendering scale 1)";
        EXPECT_EQ (view.measured, before + 1) << step.what;
    }

    // Moving a parent that does not change the rectangle measures nothing new.
    const int before = view.measured;
    window.setTopLeftPosition (7, 7);
    EXPECT_EQ (view.measured, before);

    // Moved into another parent: followed there, and no longer by the old one.
    juce::Component other;
    window.addAndMakeVisible (other);
    other.setBounds (100, 100, 200, 100);
    other.addAndMakeVisible (view);
    EXPECT_EQ (view.getComponentViewport().getX(), 100.0f);
    panel.setTopLeftPosition (0, 0);
    EXPECT_EQ (view.getComponentViewport().getX(), 100.0f);
    other.setTopLeftPosition (120, 100);
    EXPECT_EQ (view.getComponentViewport().getX(), 120.0f);
}
} // namespace
