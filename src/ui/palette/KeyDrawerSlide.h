#pragma once

#include "ui/toolkit/controls/FadingComp.h"

#include <functional>

namespace brc
{
/**
    The slide of a palette key's edit drawer: asked to show, it waits 150 ms, then (when
    canOpen still says yes) slides open over 150 ms; asked to hide, it withdraws a pending
    request and slides closed over 150 ms from wherever it is. Moving in and out within the
    delay therefore never opens the drawer.

    The amount (0 closed, 1 open) is what the key paints from; onChange is called after every
    step so it can repaint. The steps run on the animation timer (60 Hz, the toolkit's
    replaceable clock). Message thread only; no allocation while it runs.
*/
class KeyDrawerSlide : private AnimationTimer
{
public:
    static constexpr double delaySeconds = 0.15;
    static constexpr double slideSeconds = 0.15;

    KeyDrawerSlide() = default;
    ~KeyDrawerSlide() override { stopTimer(); }

    /** Asked when the delay ends: whether the drawer may open now. Unset: always. */
    std::function<bool()> canOpen;

    /** Called after every change of the amount. */
    std::function<void()> onChange;

    void show();
    void hide();

    float getAmount() const noexcept { return amount; }
    bool isRequested() const noexcept { return requested; }
    bool isOpening() const noexcept { return opening; }

    /** Closes at once, without a slide (a key that lost what its drawer offered). */
    void closeNow();

    /** One step of the wait and the slide, seconds long (the timer's tick; tests call it with
        their own steps). */
    void step (double seconds);

    /** Whether the timer still runs (a wait or a slide is under way). */
    bool isMoving() const noexcept { return isTimerRunning(); }

private:
    void advanceAnimation() override { step (deltaSeconds); }

    float amount = 0.0f;
    double waited = 0.0;
    bool requested = false;
    bool opening = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyDrawerSlide)
};
} // namespace brc
