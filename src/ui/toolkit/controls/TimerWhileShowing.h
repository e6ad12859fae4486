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

    Message thread only. Make it a member of the component it watches.
*/
class TimerWhileShowing : private juce::ComponentMovementWatcher
{
public:
    TimerWhileShowing (juce::Component& watched, juce::Timer& timerToRun, int intervalMilliseconds);
    ~TimerWhileShowing() override;

    /** A new interval (0: stopped); takes effect at once when the component is showing. */
    void setInterval (int intervalMilliseconds);
    int getInterval() const noexcept { return interval; }

    /** Whether the watched component was showing at the last change. */
    bool isShowing() const noexcept { return showing; }

    std::function<void (bool nowShowing)> onShowingChanged;

private:
    void update();
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { update(); }
    void componentVisibilityChanged() override { update(); }
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    using juce::ComponentMovementWatcher::componentMovedOrResized;

    juce::Component& owner;
    juce::Timer& timer;
    int interval = 0;
    bool showing = false;

    JUCE_DECLARE_NON_COPYABLE (TimerWhileShowing)
};
} // namespace brc
