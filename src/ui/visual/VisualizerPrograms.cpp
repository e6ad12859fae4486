/*
 * Creates both oscilloscope programs with the same FIFO size, sample rate and line colour, and the
 * blob program, which takes the engine itself.
 */
#include "ui/visual/VisualizerPrograms.h"

#include "ui/visual/BlobRenderProgram.h"


namespace brc
{
VisualizerPrograms::VisualizerPrograms (Engine& ownerEngine)
    : engine (ownerEngine)
{
    for (auto& program : oscilloscopes)
        program = std::make_unique<OscilloscopeRenderProgram> (fifoSize.load(), 44100.0, defaultLineColour);

    blob = std::make_unique<BlobRenderProgram> (engine);
}

VisualizerPrograms::~VisualizerPrograms() = default;
} // namespace brc
