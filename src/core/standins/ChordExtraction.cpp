/*
 * Reports under a lock whether extraction is running; the mutex is recursive, so a thread already
 * holding it can still ask.
 */
#include "core/standins/ChordExtraction.h"

namespace brc
{
ChordExtraction::ChordExtraction (Engine& ownerEngine)
    : engine (ownerEngine)
{
    juce::ignoreUnused (engine);
}

ChordExtraction::~ChordExtraction() = default;

bool ChordExtraction::isRunning() const
{
    const std::lock_guard<std::recursive_mutex> lock (mutex);
    return running;
}
} // namespace brc
