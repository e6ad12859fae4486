#include "ui/visual/VisualizerPrograms.h"


namespace brc
{
VisualizerPrograms::VisualizerPrograms (Engine& ownerEngine)
    : engine (ownerEngine)
{
    for (auto& program : oscilloscopes)
        program = std::make_unique<OscilloscopeRenderProgram> (fifoSize.load(), 44100.0, defaultLineColour);

    juce::ignoreUnused (engine);
}

VisualizerPrograms::~VisualizerPrograms() = default;
} // namespace brc
