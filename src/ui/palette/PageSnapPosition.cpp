/*
 * Turns drag steps into a clipped position and a chosen page, then glides to that page.
 * beginDrag() fixes the start, drag() steps through moveTo(), which picks the page from place and
 * speed, and endDrag() starts the timer that closes the gap. All of them measure time with now().
 */
#include "ui/palette/PageSnapPosition.h"

#include <cmath>

namespace brc
{
namespace
{
std::function<double()>& clockOverride()
{
    static std::function<double()> clock;
    return clock;
}
} // namespace

void PageSnapPosition::setClock (std::function<double()> secondsNow)
{
    clockOverride() = std::move (secondsNow);
}

double PageSnapPosition::now()
{
    const auto& clock = clockOverride();
    return clock != nullptr ? clock() : juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

void PageSnapPosition::setPosition (double newPosition)
{
    stopTimer();
    newPosition = juce::jlimit (low, high, newPosition);

    if (newPosition != position)
    {
        position = newPosition;

        if (onChange)
            onChange (position);
    }
}

void PageSnapPosition::beginDrag()
{
    grabbed = position;
    stopTimer();
}

void PageSnapPosition::drag (double deltaFromStartOfDrag)
{
    moveTo (grabbed + deltaFromStartOfDrag);
}

void PageSnapPosition::endDrag()
{
    lastTick = now();
    startTimerHz (60);
}

void PageSnapPosition::moveTo (double newPosition)
{
    newPosition = juce::jlimit (low, high, newPosition);
    const auto time = now();
    // The 5 ms minimum keeps two steps on one clock reading from dividing by zero.
    const double seconds = juce::jmax (0.005, time - lastDrag);
    double velocity = (newPosition - position) / seconds;

    if (std::abs (velocity) <= 0.2)
        velocity = 0.0;

    // Nearest page, then perhaps one further: 1.0 to 1.2 in 0.1 s is 2 pages a second, floor (1.7)
    // gives 1, which lies behind 1.2, so the target becomes 2.
    target = std::floor (newPosition + 0.5);

    if (velocity > 1.0 && target < newPosition)
        ++target;

    if (velocity < -1.0 && target > newPosition)
        --target;

    target = juce::jlimit (low, high, target);
    lastDrag = time;
    lastTick = time;

    if (newPosition != position)
    {
        position = newPosition;

        if (onChange)
            onChange (position);
    }
}

void PageSnapPosition::timerCallback()
{
    const auto time = now();
    // At the 0.1 s cap the step equals the whole remaining distance, so a late callback cannot
    // overshoot.
    const double elapsed = juce::jlimit (0.0, 0.1, time - lastTick);
    lastTick = time;

    double next = position + (target - position) * 10.0 * elapsed;

    if (std::abs (target - next) < 0.001)
    {
        next = target;
        stopTimer();
    }

    if (next != position)
    {
        position = next;

        if (onChange)
            onChange (position);
    }
}
} // namespace brc
