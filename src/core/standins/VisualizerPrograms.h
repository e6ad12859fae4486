// The least form of the visualiser programs until the visualisers are built: the two
// oscilloscope programs that the engine's render feeds; the blob program is not made yet.

#pragma once

#include "core/standins/AudioVisualizerRenderProgram.h"

#include <array>
#include <memory>

namespace brc
{
class Engine;

/** The instance's visualiser programs: oscilloscope 0 shows layer 1, oscilloscope 1 layer 2.
    Thread: made and destroyed on the message thread. */
class VisualizerPrograms
{
public:
    static constexpr int numOscilloscopes = 2;

    explicit VisualizerPrograms (Engine& engine);
    ~VisualizerPrograms();

    /** Oscilloscope 0 or 1. */
    AudioVisualizerRenderProgram& getOscilloscope (int index) noexcept { return *oscilloscopes[index == 0 ? 0u : 1u]; }

private:
    Engine& engine;
    std::array<std::unique_ptr<AudioVisualizerRenderProgram>, numOscilloscopes> oscilloscopes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualizerPrograms)
};
} // namespace brc
