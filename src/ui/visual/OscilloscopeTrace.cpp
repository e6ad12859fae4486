/*
 * Reduces audio to peak points and picks a steady start for the drawn window. process works out
 * where the batch will end, releases queued crossings that are now old enough, folds the samples
 * while looking for new crossings, then copies the window out. Both rings advance together, so an
 * index found in the trigger ring also fits the display ring.
 */
#include "ui/visual/OscilloscopeTrace.h"

#include <algorithm>
#include <cmath>

namespace brc
{
void OscilloscopeTrace::PeakRing::completePoint() noexcept
{
    lastMinimum = currentMinimum;
    values[(size_t) writeIndex] = currentMaximum;
    writeIndex = (writeIndex + 1) % ringSize;
    // Starting the extremes the wrong way round lets the first sample within -1..1 replace both.
    currentMinimum = 1.0f;
    currentMaximum = -1.0f;
}

void OscilloscopeTrace::prepare (double sampleRate) noexcept
{
    // 48000 Hz gives 1, so 9 samples per point, and 96000 Hz gives 2, so 18. Below 22050 Hz it is
    // 0 and process does nothing.
    const int n = (int) std::lround (sampleRate / 44100.0);
    samplesPerPoint = countdown = 9 * std::max (0, n);
}

void OscilloscopeTrace::clear() noexcept
{
    displayRing = {};
    triggerRing = {};
    queueRead = queueWrite = 0;
    triggerIndex = 0;
    countdown = samplesPerPoint;
    window.fill (0.0f);
}

bool OscilloscopeTrace::isTooRecent (int point, int predictedEnd) const noexcept
{
    // The newest stretch may wrap round the ring: for an end of 100 it runs from 844 through 999
    // to 100, so 900 is too recent and 500 is not.
    int earliest = predictedEnd - windowSize;

    if (earliest < 0)
        earliest += ringSize;

    if (earliest < predictedEnd)
        return earliest <= point && point <= predictedEnd;

    return point <= predictedEnd || point >= earliest;
}

void OscilloscopeTrace::process (const float* displayChannel, const float* triggerChannel, int ready) noexcept
{
    if (samplesPerPoint <= 0 || ready <= 0 || displayChannel == nullptr || triggerChannel == nullptr)
        return;

    const int limit = samplesPerPoint * ringSize;
    int start = 0, count = ready;

    if (ready > limit)
    {
        start = ready - limit;
        count = limit;
        queueRead = queueWrite;
    }

    // With 9 samples per point, 500 samples from index 980 give (55 + 980) % 1000 = 35.
    const int predictedEnd = (count / samplesPerPoint + triggerRing.writeIndex) % ringSize;

    while (queueRead != queueWrite)
    {
        const int point = queue[(size_t) queueRead];

        if (isTooRecent (point, predictedEnd))
            break;

        triggerIndex = point;
        queueRead = (queueRead + 1) % queueSize;
    }

    for (int i = start; i < start + count; ++i)
    {
        displayRing.currentMinimum = std::min (displayRing.currentMinimum, displayChannel[i]);
        displayRing.currentMaximum = std::max (displayRing.currentMaximum, displayChannel[i]);
        triggerRing.currentMinimum = std::min (triggerRing.currentMinimum, triggerChannel[i]);
        triggerRing.currentMaximum = std::max (triggerRing.currentMaximum, triggerChannel[i]);

        if (--countdown > 0)
            continue;

        // Must run before completePoint, which overwrites lastMinimum and moves writeIndex. The
        // previous point has to reach down to the level and this one rise above it.
        if (triggerLevel >= triggerRing.lastMinimum && triggerRing.currentMaximum > triggerLevel)
        {
            const int point = triggerRing.writeIndex;

            if (! isTooRecent (point, predictedEnd))
                triggerIndex = point;
            else if ((queueWrite + 1) % queueSize != queueRead) // a full queue keeps what it has
            {
                queue[(size_t) queueWrite] = point;
                queueWrite = (queueWrite + 1) % queueSize;
            }
        }

        displayRing.completePoint();
        triggerRing.completePoint();
        countdown = samplesPerPoint;
    }

    for (int k = 0; k < windowSize; ++k)
        window[(size_t) k] = std::clamp (displayRing.values[(size_t) ((triggerIndex + k) % ringSize)], -1.0f, 1.0f);
}
} // namespace brc
