#include "graph/Node.h"

#include "graph/AudioCable.h"
#include "graph/AudioModule.h"

namespace brc
{
namespace
{
bool nameIsModulationInput (const juce::String& portId)
{
    return portId.endsWith ("ModIn") || portId.endsWith ("_mod_in");
}
} // namespace

Node::Node (const juce::String& portId, const juce::String& typeText, AudioModule* ownerModule)
    : id (portId), type (typeText), buffer (1, maxBlockSize), owner (ownerModule),
      modulationInput (nameIsModulationInput (portId))
{
    buffer.clear();
}

Node::~Node() = default;

juce::String Node::getPortName() const
{
    if (owner != nullptr && id.startsWith (owner->getId() + "-"))
        return id.substring (owner->getId().length() + 1);

    return id.fromLastOccurrenceOf ("-", false, false);
}

Input::~Input()
{
    // Deletes the remaining cables, the last first.
    cables.clear (true);
}
} // namespace brc
