/*
 * Implements the ports and the cable list through which an input keeps its module's summing plan
 * current. The list's changing calls alter the array first and then go through changed(), so the
 * plan is rebuilt from the new contents; only the teardown path leaves that out.
 */
#include "graph/Node.h"

#include "graph/AudioCable.h"
#include "graph/AudioModule.h"

namespace brc
{
namespace
{
// Decided once from the id's ending, case included, and stored, so later queries compare no text.
bool nameIsModulationInput (const juce::String& portId)
{
    return portId.endsWith ("ModIn") || portId.endsWith ("_mod_in");
}
} // namespace

Node::Node (const juce::String& portId, const juce::String& typeText, AudioModule* ownerModule)
    : id (portId), type (typeText), buffer (1, maxBlockSize), owner (ownerModule),
      modulationInput (nameIsModulationInput (portId))
{
    // A new juce::AudioBuffer holds undefined samples until it is cleared.
    buffer.clear();
}

Node::~Node() = default;

juce::String Node::getPortName() const
{
    // The added "-" keeps a module ending in "ADSR1" from matching a port of "ADSR10". Cutting by
    // the owner's length also keeps any "-" inside the port name, which the fallback below would
    // cut at.
    if (owner != nullptr && id.startsWith (owner->getId() + "-"))
        return id.substring (owner->getId().length() + 1);

    return id.fromLastOccurrenceOf ("-", false, false);
}

Input::~Input()
{
    // Deletes the remaining cables, the last first; the module is going too.
    cables.clearWithoutNotice();
}

//==============================================================================
CableList::CableList (Input& owningInput) noexcept
    : input (owningInput)
{
}

CableList::~CableList() = default;

void CableList::clearWithoutNotice()
{
    juce::OwnedArray<AudioCable>::clear (true);
}

AudioCable* CableList::add (AudioCable* cable)
{
    auto* added = juce::OwnedArray<AudioCable>::add (cable);
    changed();
    return added;
}

void CableList::remove (int index, bool deleteObject)
{
    juce::OwnedArray<AudioCable>::remove (index, deleteObject);
    changed();
}

void CableList::clear (bool deleteObjects)
{
    juce::OwnedArray<AudioCable>::clear (deleteObjects);
    changed();
}

// Tells only this input's module; whoever holds the other list gets no notice from here.
void CableList::swapWith (juce::OwnedArray<AudioCable>& other) noexcept
{
    juce::OwnedArray<AudioCable>::swapWith (other);
    changed();
}

// A port without an owner has no plan to rebuild.
void CableList::changed()
{
    if (input.owner != nullptr)
        input.owner->rebuildSummingPlan();
}
} // namespace brc
