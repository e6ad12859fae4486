#pragma once

#include "ui/visual/OscilloscopeRenderProgram.h"

#include <array>
#include <atomic>
#include <memory>

namespace brc
{
class BlobRenderProgram;
class Engine;

/**
    The engine's shader programs, made with the engine and destroyed with it, so that they
    outlive every editor (each new editor links them again in its context): oscilloscope A shows
    sound engine A, oscilloscope B sound engine B, and the blob.

    Threads: made and destroyed on the message thread.
*/
class VisualizerPrograms
{
public:
    static constexpr int numOscilloscopes = 2;
    static constexpr int defaultFifoSize = 20480;

    explicit VisualizerPrograms (Engine& engine);
    ~VisualizerPrograms();

    /** Oscilloscope 0 (A) or 1 (B). */
    OscilloscopeRenderProgram& getOscilloscope (int index) noexcept { return *oscilloscopes[index == 0 ? 0u : 1u]; }

    BlobRenderProgram& getBlobProgram() noexcept { return *blob; }

    int getFifoSize() const noexcept { return fifoSize.load(); }

private:
    Engine& engine;
    const juce::Colour defaultLineColour { 0xff0000ff };
    std::atomic<int> fifoSize { defaultFifoSize };
    std::array<std::unique_ptr<OscilloscopeRenderProgram>, numOscilloscopes> oscilloscopes;
    std::unique_ptr<BlobRenderProgram> blob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisualizerPrograms)
};
} // namespace brc
