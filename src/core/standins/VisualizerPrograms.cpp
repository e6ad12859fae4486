/*
 * Builds both oscilloscope programs in the constructor, so getOscilloscope can dereference its
 * slot without a null check.
 */
#include "core/standins/VisualizerPrograms.h"

namespace brc
{
VisualizerPrograms::VisualizerPrograms (Engine& ownerEngine)
    : engine (ownerEngine)
{
    juce::ignoreUnused (engine);

    for (auto& program : oscilloscopes)
        program = std::make_unique<AudioVisualizerRenderProgram>();
}

VisualizerPrograms::~VisualizerPrograms() = default;
} // namespace brc
