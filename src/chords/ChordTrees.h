#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace brc
{
/** The child of that type, created empty and appended without undo when missing. Message
    thread; may allocate. */
juce::ValueTree getOrCreateChild (juce::ValueTree& parent, const juce::Identifier& type);
} // namespace brc
