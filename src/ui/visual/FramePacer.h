#pragma once

#include <array>

namespace brc::OpenGLUtil
{
/**
    How far apart a software renderer's continuous frames (the animation pulse's) come. There
    every pixel of a frame costs CPU time, so the period follows what the frames cost: the CPU
    time the renderer's threads spent per frame, over the share of one core they may take, and
    never less than the base period nor more than the longest. The cost is the median of the
    last few frames (a frame that painted the whole window or compiled shaders does not slow
    the pulse), and the period moves only when the wanted one is at least a tenth (and 5 ms)
    away from the current one, so the pulse's timers are not restarted at every frame.

    It has no clock of its own: it is fed the renderer's CPU clock at each frame's start (the
    renderer's threads work only on frames, so the time between two starts is one frame's
    cost). Not thread-safe; the manager uses it on the GL thread.
*/
class FramePacer
{
public:
    FramePacer (int basePeriodMilliseconds, int longestPeriodMilliseconds, double shareOfOneCore) noexcept;

    /** A frame starts; rendererCpuMs is the renderer's threads' CPU time so far (a clock that
        only goes forward; a step back starts the measuring again). Returns true when the
        period changed. */
    bool frameStarted (double rendererCpuMs) noexcept;

    /** The period the pulse should have, in milliseconds. */
    int getPeriodMilliseconds() const noexcept { return period; }

    /** The median cost of the last frames in CPU milliseconds (0 before any). */
    double getFrameCostMs() const noexcept;

    /** Forgets the frames (a new context): the base period again. */
    void reset() noexcept;

    /** Frames whose cost the median takes; the period stays at the base until this many came. */
    static constexpr int framesMeasured = 5;

private:
    int wantedPeriod() const noexcept;

    const int basePeriod, longestPeriod;
    const double share;
    int period;
    double lastClock = -1.0;
    std::array<double, framesMeasured> costs {};
    int numCosts = 0, nextCost = 0;
};
} // namespace brc::OpenGLUtil
