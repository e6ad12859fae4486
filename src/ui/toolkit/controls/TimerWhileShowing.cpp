#include "ui/toolkit/controls/TimerWhileShowing.h"

namespace brc
{
TimerWhileShowing::TimerWhileShowing (juce::Component& watched, juce::Timer& timerToRun, int intervalMilliseconds)
    : juce::ComponentMovementWatcher (&watched),
      owner (watched),
      timer (timerToRun),
      interval (juce::jmax (0, intervalMilliseconds))
{
    update();
}

TimerWhileShowing::~TimerWhileShowing()
{
    timer.stopTimer();
}

void TimerWhileShowing::setInterval (int intervalMilliseconds)
{
    interval = juce::jmax (0, intervalMilliseconds);

    if (showing && interval > 0)
        timer.startTimer (interval);
    else
        timer.stopTimer();
}

void TimerWhileShowing::update()
{
    const bool nowShowing = owner.isShowing();

    if (nowShowing && interval > 0)
    {
        if (! timer.isTimerRunning() || timer.getTimerInterval() != interval)
            timer.startTimer (interval);
    }
    else
    {
        timer.stopTimer();
    }

    if (nowShowing == showing)
        return;

    showing = nowShowing;

    if (onShowingChanged)
        onShowingChanged (showing);
}
} // namespace brc
