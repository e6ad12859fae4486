#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
/**
    Runs a component's timer only while the component is showing: visible, with every parent
    visible, inside a window on the desktop. The timer starts at the given interval when the
    component starts showing and stops when it is hidden (itself or any parent: another page,
    a closed tab) or leaves its window; a component that shows nothing needs no ticks. An
    interval of 0 keeps the timer stopped.

    onShowingChanged, when set, hears each change (true: just started showing), after the timer
    was started or stopped, so a view can bring its picture up to date at once.

    With the interval sharedPulse, the timer is not started itself: its callback runs on one
    pulse shared by every such component (40 Hz unless setSharedPulseInterval says otherwise),
    so pictures that move together (oscilloscopes, meters, the blob) tick in the same message and
    their repaints and frame requests make one window frame instead of one each.

    Message thread only. Make it a member of the component it watches.
*/
class TimerWhileShowing : private juce::ComponentMovementWatcher
{
public:
    TimerWhileShowing (juce::Component& watched, juce::Timer& timerToRun, int intervalMilliseconds);
    ~TimerWhileShowing() override;

    /** The interval that puts the timer on the shared 40 Hz pulse. */
    static constexpr int sharedPulse = -25;

    /** The shared pulse's period in milliseconds: 25 (40 Hz) unless set otherwise. */
    static constexpr int defaultPulseMilliseconds = -sharedPulse;

    /** Sets the shared pulse's period (at least 1 ms); a running pulse takes it at once. The
        OpenGL context manager slows the pulse on a software renderer. Message thread. */
    static void setSharedPulseInterval (int milliseconds);
    static int getSharedPulseInterval() noexcept;

    /** While set, a timer whose own interval is shorter than the pulse's period ticks on the
        pulse instead (the LFO's playhead, the envelope's dots, the volume meters): on a
        software renderer every repaint makes a window frame, so the pictures' repaints should
        all fall in the pulse's ticks. Takes effect at once for every timer. Message thread. */
    static void setFastTimersOnPulse (bool shouldJoin);
    static bool areFastTimersOnPulse() noexcept;

    /** Whether this timer ticks on the shared pulse now (its interval, or a short one joined). */
    bool isOnSharedPulse() const noexcept;

    /** Whether the timer ticks now (on its own or on the pulse). */
    bool isTicking() const noexcept;

    /** A new interval (0: stopped); takes effect at once when the component is showing. */
    void setInterval (int intervalMilliseconds);
    int getInterval() const noexcept { return interval; }

    /** Whether the watched component was showing at the last change. */
    bool isShowing() const noexcept { return showing; }

    std::function<void (bool nowShowing)> onShowingChanged;

private:
    void update();
    void run (bool shouldTick);
    bool ticksOnPulse() const noexcept;
    static void rerunAll();
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { update(); }
    void componentVisibilityChanged() override { update(); }
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    using juce::ComponentMovementWatcher::componentMovedOrResized;

    friend class SharedPulse;

    juce::Component& owner;
    juce::Timer& timer;
    int interval = 0;
    bool showing = false;

    JUCE_DECLARE_NON_COPYABLE (TimerWhileShowing)
};
} // namespace brc
