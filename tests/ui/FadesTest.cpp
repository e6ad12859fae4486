/*
 * Drives fades and animation timers by hand and checks the amounts they reach. Ticks come from
 * direct timerCallback() calls, so no test waits for real time. A container's tick moves its own
 * alpha, then hands it to the registered children, whose hooks write to a log the test reads. The
 * timer tests replace the clock as well, and the value tests pass time steps straight to
 * advance().
 */
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <vector>

namespace
{
using namespace orvelle::uitest;

/** A fade child that records each hook call with the amount it saw. */
struct Recorder : brc::FadingComp
{
    // The log is kept by reference and may be shared by several recorders, which is how the order
    // of calls across children becomes visible. It must outlive them.
    Recorder (std::vector<std::pair<int, float>>& logToUse, int idToUse) : log (logToUse), id (idToUse) {}
    void onAlphaChanged() override { log.emplace_back (id, alpha); }
    std::vector<std::pair<int, float>>& log;
    int id;
};

struct Container : brc::FadingCompContainer
{
    int hooks = 0;
    void onAlphaChanged() override { ++hooks; }
};

TEST (Fades, AnAnimatedFadeTakesSevenTicksAndStopsOnTheLast)
{
    std::vector<std::pair<int, float>> log;
    Recorder child (log, 1);
    Container container;
    container.addFadingComp (&child);

    container.fadeIn (true);
    EXPECT_TRUE (container.isTimerRunning());
    EXPECT_EQ (container.getTimerInterval(), 16);

    const float expected[] = { 0.15f, 0.30f, 0.45f, 0.60f, 0.75f, 0.90f, 1.0f };

    // Each tick adds 0.15. Six ticks give 0.90, and the seventh would give 1.05, so it is cut to
    // 1.
    for (size_t i = 0; i < 7; ++i)
    {
        container.timerCallback();
        EXPECT_NEAR (container.alpha, expected[i], 1.0e-5f);
        EXPECT_EQ (child.alpha, container.alpha); // children show exactly the container's amount
        // The timer must stop within the tick that reaches the end, not one tick later.
        EXPECT_EQ (container.isTimerRunning(), i < 6);
    }

    EXPECT_EQ (container.alpha, 1.0f);
    EXPECT_EQ (log.size(), 7u);
}

TEST (Fades, FadingOutHalfWayReversesFromTheCurrentAmount)
{
    Container container;
    container.fadeIn (true);

    for (int i = 0; i < 3; ++i)
        container.timerCallback();

    // Three ticks up reached 0.45. One tick down gives 0.30, so the fade starts from where it was
    // and not from 1.
    container.fadeOut (true);
    container.timerCallback();
    EXPECT_NEAR (container.alpha, 0.30f, 1.0e-5f);

    // This loop ends only because the fade stops its own timer at 0.
    while (container.isTimerRunning())
        container.timerCallback();

    EXPECT_EQ (container.alpha, 0.0f);
    EXPECT_EQ (container.getState(), brc::FadingCompContainer::fadingOut);
}

TEST (Fades, WithoutAnimationEveryChildJumpsInRegistrationOrder)
{
    std::vector<std::pair<int, float>> log;
    Recorder a (log, 1), b (log, 2), c (log, 3);
    Container container;

    // The order b, a, c differs from the order of the ids, so a container that sorted its children
    // would fail.
    for (auto* child : { &b, &a, &c })
        container.addFadingComp (child);

    container.fadeIn (false);
    EXPECT_EQ (log, (std::vector<std::pair<int, float>> { { 2, 1.0f }, { 1, 1.0f }, { 3, 1.0f } }));
    EXPECT_EQ (container.hooks, 1);
    EXPECT_FALSE (container.isTimerRunning());
    EXPECT_EQ (container.getState(), brc::FadingCompContainer::fadingIn);
}

TEST (Fades, NestedContainersBringTheirChildrenOnceAndPlainChildrenTwiceIfAskedTwice)
{
    std::vector<std::pair<int, float>> log;
    Recorder a (log, 1), b (log, 2);
    Container inner, outer;
    inner.addFadingComp (&a);
    inner.addFadingComp (&b);

    // Adding inner also brings in its children. a is already registered and is skipped, so only
    // inner and b are appended.
    outer.addFadingComp (&a);
    outer.addFadingComp (&inner);
    EXPECT_EQ (outer.getFadingChildren(), (std::vector<brc::FadingComp*> { &a, &inner, &b }));

    // Children the nested container gets later are not picked up.
    Recorder late (log, 3);
    inner.addFadingComp (&late);
    EXPECT_EQ (outer.getFadingChildren().size(), 3u);

    // A direct add does not look for duplicates, unlike the nested case above, so a is now listed
    // twice and its hook runs twice in one tick.
    outer.addFadingComp (&a);
    log.clear();
    outer.fadeIn (true);
    outer.timerCallback();
    EXPECT_EQ (std::count_if (log.begin(), log.end(), [] (auto& e) { return e.first == 1; }), 2);
}

TEST (Fades, FadedColoursBlendTowardsControl)
{
    // An untouched component shows the colour as given; at alpha 1 it has become the control
    // colour entirely.
    brc::FadingComp comp;
    EXPECT_EQ (comp.fade (brc::Palette::accent), brc::Palette::accent);
    comp.alpha = 1.0f;
    EXPECT_EQ (comp.fade (brc::Palette::accent), brc::Palette::control);
}

//==============================================================================
struct Ticker : brc::AnimationTimer
{
    std::vector<double> deltas;
    void advanceAnimation() override { deltas.push_back (deltaSeconds); }
};

TEST (AnimationTimers, DeltaIsTheRealTimeBetweenTicks)
{
    // The fake clock counts milliseconds. Its start value is arbitrary, as only differences
    // matter.
    juce::int64 now = 1000000;
    brc::AnimationTimer::setClockForTesting ([&] { return now; });

    Ticker ticker;
    // The argument is a rate in hertz: 1000 / 50 gives the 20 ms interval.
    ticker.startAnimationTimer (50);
    EXPECT_EQ (ticker.getTimerInterval(), 20);
    EXPECT_EQ (ticker.startTime, now);

    // The steps of 40 and 25 ms differ from the 20 ms interval on purpose: a timer that reported
    // its nominal interval would give 0.02 twice.
    now += 40;
    ticker.timerCallback();
    now += 25;
    ticker.timerCallback();
    EXPECT_EQ (ticker.deltas, (std::vector<double> { 0.04, 0.025 }));

    ticker.startAnimationTimer (0);
    EXPECT_FALSE (ticker.isTimerRunning());
    // The clock is shared by all animation timers and the lambda refers to the local now, so it
    // has to be removed before this function returns.
    brc::AnimationTimer::setClockForTesting (nullptr);
}

TEST (AnimationTimers, AnimatedValuesClampWrapAndBounce)
{
    brc::AnimatedValue v;
    v.duration = 0.1f;
    v.restart (true);
    v.advance (0.05);
    EXPECT_NEAR (v.position, 0.5f, 1.0e-6f);
    EXPECT_FALSE (v.isResting());
    // 0.05 s plus 0.2 s is far past the 0.1 s duration; mode 0 holds the end position.
    v.advance (0.2);
    EXPECT_EQ (v.position, 1.0f);
    EXPECT_TRUE (v.isResting());

    v.mode = 1;
    v.position = 0.9f;
    // Mode 1 wraps: 0.09 s + 0.02 s = 0.11 s, which leaves 0.01 s of the next pass, or position
    // 0.1.
    v.advance (0.02);
    EXPECT_NEAR (v.position, 0.1f, 1.0e-5f);

    v.mode = 2;
    v.position = 0.9f;
    v.rising = true;
    // Mode 2 bounces: 0.11 s is 0.01 s too far, so it turns back to 0.09 s.
    v.advance (0.02);
    EXPECT_NEAR (v.position, 0.9f, 1.0e-5f);
    // The position is again 0.9, so only the changed direction proves that the value moved.
    EXPECT_FALSE (v.rising);
}

TEST (AnimationTimers, AnimatedValueStepsAtTheEndsOfEachMode)
{
    struct Case
    {
        int mode;
        bool rising;
        float duration, position;
        double step;
        float expectedPosition;
        bool expectedRising, resting;
    };

    // Worked by hand from time = position x duration moved by the step.
    const Case cases[] = {
        { 0, true, 0.3f, 0.9f, 0.06, 1.0f, true, true },   // clamp: 0.33 s of 0.3 s stops at the end
        { 0, true, 0.3f, 1.0f, 0.06, 1.0f, true, true },   // and stays there
        { 2, true, 1.0f, 0.8f, 0.5, 0.7f, false, false },  // bounce: 1.3 s turns back to 0.7
        { 2, false, 1.0f, 0.1f, 0.3, 0.2f, true, false },  // -0.2 s turns forward to 0.2
        { 2, true, 1.0f, 0.5f, 2.0, 0.5f, false, false },  // a step longer than a pass: 2.5 s gives 0.5
        { 1, true, 2.0f, 0.9f, 0.4, 0.1f, true, false },   // wrap: 2.2 s of 2 s starts again at 0.1
    };

    for (const auto& c : cases)
    {
        brc::AnimatedValue v;
        v.mode = c.mode;
        v.rising = c.rising;
        v.duration = c.duration;
        v.position = c.position;
        v.advance (c.step);
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " from " << c.position << " by " << c.step);
        EXPECT_NEAR (v.position, c.expectedPosition, 1.0e-5f);
        EXPECT_EQ (v.rising, c.expectedRising);
        EXPECT_EQ (v.isResting(), c.resting);
    }
}

TEST (AnimationTimers, KeyframeTablesGiveValuesAlongThePosition)
{
    using Table = std::map<float, float>;
    struct Case
    {
        Table table;
        int curve;
        float position, expected;
    };
    // Between two points the value is interpolated. At 0.875, halfway from (0.75, -1) to (1, 0),
    // the linear curve gives -0.5.
    const Table wave { { 0.0f, 0.0f }, { 0.25f, 1.0f }, { 0.75f, -1.0f }, { 1.0f, 0.0f } };
    // At 0.15 the way from 0.05 to 0.45 is a quarter done. Smooth easing, 3g^2 - 2g^3, has covered
    // 0.15625 of the drop from 1 to -1 and gives 0.6875, where linear gives 0.5.
    const Table plateaus { { 0.0f, 1.0f }, { 0.05f, 1.0f }, { 0.45f, -1.0f }, { 0.55f, -1.0f }, { 0.95f, 1.0f }, { 1.0f, 1.0f } };
    // A table need not reach the ends. At 0.25 the value is halfway from 0 to 4, and at 0.75
    // halfway from 4 to 1.
    const Table middle { { 0.5f, 4.0f } };
    const Case cases[] = {
        { wave, brc::AnimatedValue::linear, 0.5f, 0.0f },
        { wave, brc::AnimatedValue::linear, 0.125f, 0.5f },
        { wave, brc::AnimatedValue::linear, 0.25f, 1.0f }, // exactly on a point
        { wave, brc::AnimatedValue::linear, 0.875f, -0.5f },
        { plateaus, brc::AnimatedValue::smooth, 0.25f, 0.0f },
        { plateaus, brc::AnimatedValue::smooth, 0.15f, 1.0f - 2.0f * 0.15625f }, // g = 0.25: s = 0.15625
        { plateaus, brc::AnimatedValue::linear, 0.15f, 0.5f },
        { middle, brc::AnimatedValue::linear, 0.25f, 2.0f },  // from (0, 0) before the first point
        { middle, brc::AnimatedValue::linear, 0.75f, 2.5f },  // toward (1, 1) after the last
    };

    for (const auto& c : cases)
    {
        brc::AnimatedValue v;
        v.keyframes["translation"] = c.table;
        v.curve = c.curve;
        v.position = c.position;
        EXPECT_NEAR (v.getValue ("translation"), c.expected, 1.0e-5f) << c.position << " curve " << c.curve;
        EXPECT_EQ (v.getValue ("rotation"), 0.0f); // no such table
    }

    // A table that exists but has no points must give 0 too, and must not read a first or last
    // entry.
    brc::AnimatedValue empty;
    empty.keyframes["rotation"] = {};
    EXPECT_EQ (empty.getValue ("rotation"), 0.0f);
}

TEST (AnimationTimers, RecordBackgroundNeverGetsANegativeWidth)
{
    brc::FadingBGComponent bg;
    bg.colour = juce::Colour (0xffffffff);

    // Modes 0, 1 and 2 take 20, 10 and 0 pixels off the width. At width 12, mode 0 would leave -8,
    // which must become an empty drawing.
    for (const auto& [mode, width, inkWidth] : { std::tuple { 0, 100, 80 }, std::tuple { 1, 100, 90 },
                                                 std::tuple { 2, 100, 100 }, std::tuple { 0, 12, 0 } })
    {
        bg.insetMode = mode;
        const auto image = renderComponent (bg, width, 40);
        EXPECT_EQ (inkBounds (image, juce::Colours::black, 8).getWidth(), inkWidth) << mode << " " << width;
    }
}
} // namespace
