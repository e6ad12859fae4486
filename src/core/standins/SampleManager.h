// The least form of the sample manager until the content library is built: the sample library
// is empty and nothing is loaded.

#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
class Engine;

/** The instance's view of the sample library ("Samples.db"). In this form the library is
    empty. Message thread. */
class SampleManager
{
public:
    explicit SampleManager (Engine& engine);
    ~SampleManager();

    /** The number of samples in the library. */
    int getNumSamples() const noexcept { return 0; }

private:
    Engine& engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleManager)
};
} // namespace brc
