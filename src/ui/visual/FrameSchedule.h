#pragma once

namespace brc::OpenGLUtil
{
/**
    When the frames that views ask for (ContextManager::requestFrame on the message thread) are
    answered. Asks are answered a few milliseconds after the first one (answerDelayMs; a
    repaint in the same message starts a frame meanwhile, which draws what was asked for), and
    every ask until the answer joins it. Two spacings hold:

    - no answer within one display refresh of the last frame's start, whoever started that
      frame (refreshPeriodMs);
    - no answer within askPeriodMs of the last answer (on a software renderer nine tenths of
      the animation pulse's period, whose ticks the views ask in).

    The ask period counts from the last answer, not from the last frame's start: a frame that a
    repaint elsewhere started between two ticks, or the render thread starting a frame late (the
    last frame still being copied), would otherwise move the next tick's answer by up to a
    period, and the ones after it as well. A frame that started after the last ask drew
    everything asked for, and the answer is dropped; one that started between two asks of the
    same answer did not draw the later one's picture.

    It has no clock or timer of its own: the manager feeds it the times (milliseconds of one
    clock) and runs the waits it returns on a timer. Not thread-safe: the message thread.
*/
class FrameSchedule
{
public:
    explicit FrameSchedule (double answerDelayMilliseconds = 4.0) noexcept : answerDelay (answerDelayMilliseconds) {}

    /** The display's refresh period and the least time between the asks of two answers (at
        least the refresh period). */
    void setPeriods (double refreshPeriodMs, double askPeriodMs) noexcept;

    double getRefreshPeriodMs() const noexcept { return refreshPeriod; }
    double getAskPeriodMs() const noexcept { return askPeriod; }

    /** A view asks for a frame at now; lastFrameStart is when the last frame (of any cause)
        started. Returns the milliseconds after which answerDue is to be called, or a negative
        number when an answer is already waiting (the ask joins it). */
    double asked (double now, double lastFrameStart) noexcept;

    /** The wait returned by asked or answerDue is over. Returns 0 when a frame is to be
        triggered now (the answer is given), a positive wait for the rest of the spacing, or a
        negative number when a frame that started after the last ask drew it (nothing waits). */
    double answerDue (double now, double lastFrameStart) noexcept;

    /** Whether an answer waits. */
    bool isWaiting() const noexcept { return waiting; }

private:
    double allowedAt (double lastFrameStart) const noexcept;

    const double answerDelay;
    double refreshPeriod = 1000.0 / 60.0, askPeriod = 1000.0 / 60.0;
    bool waiting = false;
    double lastAsk = 0.0, lastAnswer = -1.0e12;
};
} // namespace brc::OpenGLUtil
