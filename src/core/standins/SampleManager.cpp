/*
 * Keeps a reference to its engine, which must therefore outlive it.
 */
#include "core/standins/SampleManager.h"

namespace brc
{
SampleManager::SampleManager (Engine& ownerEngine)
    : engine (ownerEngine)
{
    juce::ignoreUnused (engine);
}

SampleManager::~SampleManager() = default;
} // namespace brc
