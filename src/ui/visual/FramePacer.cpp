#include "ui/visual/FramePacer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brc::OpenGLUtil
{
FramePacer::FramePacer (int base, int longest, double shareOfOneCore) noexcept
    : basePeriod (std::max (1, base)),
      longestPeriod (std::max (basePeriod, longest)),
      share (shareOfOneCore > 0.0 ? shareOfOneCore : 1.0),
      period (basePeriod)
{
}

void FramePacer::reset() noexcept
{
    lastClock = -1.0;
    numCosts = nextCost = 0;
    period = basePeriod;
}

double FramePacer::getFrameCostMs() const noexcept
{
    if (numCosts == 0)
        return 0.0;

    // An insertion sort of at most five values.
    std::array<double, framesMeasured> sorted {};

    for (int i = 0; i < numCosts; ++i)
    {
        int j = i;

        for (; j > 0 && sorted[(size_t) (j - 1)] > costs[(size_t) i]; --j)
            sorted[(size_t) j] = sorted[(size_t) (j - 1)];

        sorted[(size_t) j] = costs[(size_t) i];
    }

    return sorted[(size_t) (numCosts / 2)];
}

int FramePacer::wantedPeriod() const noexcept
{
    // Until the median has its frames, the first ones after a start (shaders compiled, the
    // whole window painted) would decide alone.
    if (numCosts < framesMeasured)
        return basePeriod;

    const double wanted = std::ceil (getFrameCostMs() / share);
    return (int) std::clamp (wanted, (double) basePeriod, (double) longestPeriod);
}

bool FramePacer::frameStarted (double clock) noexcept
{
    if (! std::isfinite (clock))
        return false;

    const double previous = lastClock;
    lastClock = clock;

    if (previous < 0.0 || clock < previous)
        return false;

    costs[(size_t) nextCost] = clock - previous;
    nextCost = (nextCost + 1) % framesMeasured;
    numCosts = std::min (numCosts + 1, framesMeasured);

    const int wanted = wantedPeriod();
    const int step = std::abs (wanted - period);
    const bool atALimit = wanted == basePeriod || wanted == longestPeriod;

    // Small changes wait (each new period restarts the pulse's timers), but a limit is reached.
    if (step == 0 || (step < std::max (5, period / 10) && ! atALimit))
        return false;

    period = wanted;
    return true;
}
} // namespace brc::OpenGLUtil
