#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
/**
    A scroll position in pages that a drag moves freely and that snaps to a whole page when the
    drag ends: to the nearest page, or on to the next page in the direction of a fast release
    (more than one page a second; slower than 0.2 pages a second counts as still). The snap runs
    at 60 Hz, covering a tenth of the remaining distance per 1/100 s (an exponential approach)
    and lands on the page once within 0.001 of it. Positions are clipped to the limits.

    onChange is called synchronously with every change of the position.

    Message thread only.
*/
class PageSnapPosition : private juce::Timer
{
public:
    PageSnapPosition (double lowest, double highest) noexcept : low (lowest), high (highest) {}
    ~PageSnapPosition() override { stopTimer(); }

    double getPosition() const noexcept { return position; }

    /** Sets the position at once and stops a running snap. */
    void setPosition (double newPosition);

    void beginDrag();

    /** Moves to the position at the drag's start plus the delta (pages). */
    void drag (double deltaFromStartOfDrag);

    /** Starts the snap towards the page chosen from the last drag step. */
    void endDrag();

    bool isSnapping() const noexcept { return isTimerRunning(); }
    double getSnapTarget() const noexcept { return target; }

    std::function<void (double)> onChange;

    /** The clock, in seconds, that a drag's speed and the snap's steps are measured on: the
        high-resolution counter unless a test gives another (null gives it back). Every
        position of the process uses it. */
    static void setClock (std::function<double()> secondsNow);

private:
    void timerCallback() override;
    void moveTo (double newPosition);
    static double now();

    double low, high;
    double position = 0.0, grabbed = 0.0, target = 0.0;
    double lastDrag = 0.0, lastTick = 0.0;
};
} // namespace brc
