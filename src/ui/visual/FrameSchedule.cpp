/*
 * Turns frame asks into at most one waiting answer: asked opens the wait, and answerDue closes it
 * by granting the frame or dropping it, or returns the rest of the wait. Both measure against
 * allowedAt.
 */
#include "ui/visual/FrameSchedule.h"

#include <algorithm>
#include <cmath>

namespace brc::OpenGLUtil
{
void FrameSchedule::setPeriods (double refreshPeriodMs, double askPeriodMs) noexcept
{
    refreshPeriod = std::isfinite (refreshPeriodMs) ? std::max (0.0, refreshPeriodMs) : 0.0;
    askPeriod = std::isfinite (askPeriodMs) ? std::max (refreshPeriod, askPeriodMs) : refreshPeriod;
}

double FrameSchedule::allowedAt (double lastFrameStart) const noexcept
{
    // With periods 16 and 30, a last frame at 120 and a last answer at 100, this gives max(136,
    // 130) = 136.
    return std::max (lastFrameStart + refreshPeriod, lastAnswer + askPeriod);
}

double FrameSchedule::asked (double now, double lastFrameStart) noexcept
{
    if (waiting)
    {
        lastAsk = now;
        return -1.0;
    }

    waiting = true;
    lastAsk = now;
    return std::max (answerDelay, allowedAt (lastFrameStart) - now);
}

double FrameSchedule::answerDue (double now, double lastFrameStart) noexcept
{
    if (! waiting)
        return -1.0;

    // A frame that started after the last ask drew every picture asked for.
    if (lastFrameStart >= lastAsk)
    {
        // lastAnswer stays as it was, so a dropped answer does not delay the next.
        waiting = false;
        return -1.0;
    }

    if (const double wait = allowedAt (lastFrameStart) - now; wait > 0.0)
        return wait;

    waiting = false;
    lastAnswer = now;
    return 0.0;
}
} // namespace brc::OpenGLUtil
