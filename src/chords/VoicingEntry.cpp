/*
 * Wraps voicing nodes of a ValueTree in reference-counted objects. VoicingsList asks
 * isSuitableType which children count, builds a VoicingEntry for each, and gives it up again
 * through deleteObject.
 */
#include "chords/VoicingEntry.h"

#include "chords/ChordTrees.h"
#include "core/Identifiers.h"

namespace brc
{
namespace
{
juce::ValueTree noteListOf (juce::ValueTree entry)
{
    return getOrCreateChild (entry, ids::NOTE_LIST);
}
} // namespace

VoicingEntry::VoicingEntry (const juce::ValueTree& entryNode)
    : state (entryNode), notes (noteListOf (entryNode))
{
}

bool VoicingEntry::isSuitableType (const juce::ValueTree& tree) const
{
    return tree.hasType (ids::VOICING_ENTRY);
}

//==============================================================================
VoicingsList::VoicingsList (const juce::ValueTree& voicingsNode)
    : ObjectList<VoicingEntry> (voicingsNode)
{
    // Called from this constructor because createNewObject and isSuitableType resolve to this
    // class only once the base is constructed; freeObjects in the destructor mirrors it.
    rebuildObjects();
}

VoicingsList::~VoicingsList()
{
    freeObjects();
}

juce::Identifier VoicingsList::getListTypeId() const
{
    return ids::VOICINGS_LIST;
}

bool VoicingsList::isSuitableType (const juce::ValueTree& child)
{
    return child.hasType (ids::VOICING_ENTRY);
}

VoicingEntry* VoicingsList::createNewObject (const juce::ValueTree& child)
{
    auto* entry = new VoicingEntry (child);
    // The list's own reference, which deleteObject gives back through release().
    entry->incReferenceCount();
    return entry;
}

void VoicingsList::deleteObject (VoicingEntry* object)
{
    object->release();
}
} // namespace brc
