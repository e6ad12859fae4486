/*
 * Fills the marker's bounds with its colour; the module is looked up once, at construction, and
 * the pointer is not refreshed afterwards.
 */
#include "ui/visual/EnvelopeNoteFeedback.h"

#include "core/Engine.h"
#include "graph/AudioGraph.h"

namespace brc
{
EnvelopeNoteFeedback::EnvelopeNoteFeedback (juce::Colour c, Engine& e, const juce::String& moduleId)
    : colour (c),
      engine (e),
      module (e.getGraph().findModule (moduleId))
{
    setInterceptsMouseClicks (false, false);
}

void EnvelopeNoteFeedback::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillRect (getLocalBounds());
}
} // namespace brc
