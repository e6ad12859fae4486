// The least form of the chord-detection front until chord detection is built: nothing runs and
// no listener is set.

#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

namespace brc
{
class Engine;

/** The front of chord detection from audio and MIDI files. In this form no extractor ever
    runs. Thread: message thread. */
class ChordExtraction
{
public:
    explicit ChordExtraction (Engine& engine);
    ~ChordExtraction();

    /** True while an extractor runs. */
    bool isRunning() const;

private:
    Engine& engine;
    mutable std::recursive_mutex mutex; // guards the listener and the running extractor
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordExtraction)
};
} // namespace brc
