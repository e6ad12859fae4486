/*
 * Looks a child up by type and adds it if absent; the returned handle shares its node with the
 * parent.
 */
#include "chords/ChordTrees.h"

namespace brc
{
juce::ValueTree getOrCreateChild (juce::ValueTree& parent, const juce::Identifier& type)
{
    auto child = parent.getChildWithName (type);

    if (!child.isValid())
    {
        child = juce::ValueTree (type);
        parent.appendChild (child, nullptr);
    }

    return child;
}
} // namespace brc
