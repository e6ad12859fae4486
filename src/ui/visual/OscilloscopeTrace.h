#pragma once

#include <array>

namespace brc
{
/**
    The oscilloscope's picture logic, apart from GL: samples are folded into display points
    (the maximum of samplesPerPoint samples), kept in two rings of 1000 points, one for the drawn
    channel and one for the trigger channel; a rising crossing of the trigger level in the
    trigger ring fixes where the drawn window of 256 points starts. A crossing among the newest
    256 points cannot start a full window yet; it waits in a queue until enough later points
    exist.

    Threads: one caller at a time (the GL thread under the program lock, or a test); no
    allocation.
*/
class OscilloscopeTrace
{
public:
    static constexpr int ringSize = 1000;
    static constexpr int windowSize = 256;
    static constexpr int queueSize = 250;

    struct PeakRing
    {
        float currentMaximum = -1.0f;
        float currentMinimum = 1.0f;
        int writeIndex = 0;
        std::array<float, ringSize> values {};
        float lastMinimum = 1.0f;

        /** Stores the point being built and starts the next one. */
        void completePoint() noexcept;
    };

    /** samplesPerPoint = countdown = 9 x (sample rate / 44100, rounded to the nearest integer). */
    void prepare (double sampleRate) noexcept;

    /** Folds count samples of both channels; only the newest samplesPerPoint x 1000 of a larger
        batch are used (and waiting crossings are then dropped). Nothing happens before prepare. */
    void process (const float* displayChannel, const float* triggerChannel, int count) noexcept;

    /** Forgets everything folded so far: flat rings and window, no point being built, no
        queued crossing, the window at the ring's start. The points keep their size. */
    void clear() noexcept;

    /** The drawn values: 256 display points from the trigger index, clamped to -1..1. */
    const std::array<float, windowSize>& getWindow() const noexcept { return window; }

    int getSamplesPerPoint() const noexcept { return samplesPerPoint; }
    int getTriggerIndex() const noexcept { return triggerIndex; }
    int getNumQueued() const noexcept { return (queueWrite - queueRead + queueSize) % queueSize; }
    const PeakRing& getDisplayRing() const noexcept { return displayRing; }
    const PeakRing& getTriggerRing() const noexcept { return triggerRing; }

private:
    bool isTooRecent (int point, int predictedEnd) const noexcept;

    int samplesPerPoint = 0;
    int countdown = 0;
    PeakRing displayRing, triggerRing;
    std::array<int, queueSize> queue {};
    int queueRead = 0, queueWrite = 0;
    int triggerIndex = 0;
    float triggerLevel = 0.0f;
    std::array<float, windowSize> window {};
};
} // namespace brc
