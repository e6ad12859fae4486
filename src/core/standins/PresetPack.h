// The least form of a preset pack until the content library is built: a pack tree with its two
// environment colours, which the engine reads for the editor.

#pragma once

#include "core/CachedValues.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

namespace brc
{
/**
    One preset pack. It binds two read-only cached colours to the "backgroundColor" and
    "foregroundColor" properties of its "ENVIRONMENT" child (absent colours read as transparent
    black).

    Threads: construction and binding on the message thread; the colours may be read on any
    thread (each read copies under a short mutex).
*/
class PresetPack : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PresetPack>;

    /** Shares the pack's tree and binds the colours. Message thread. */
    explicit PresetPack (const juce::ValueTree& packTree);
    ~PresetPack() override;

    /** Binds the colours to the tree's "ENVIRONMENT" child, creating it (without undo) when
        missing. Message thread. */
    void bindEnvironmentColours();

    juce::Colour getBackgroundColour() const { return backgroundColour.get(); }
    juce::Colour getForegroundColour() const { return foregroundColour.get(); }

    /** The pack's "title". Message thread. */
    juce::String getTitle() const;

private:
    juce::ValueTree tree;
    juce::ValueTree environment;
    CachedValueReadOnly<MutexWrapper<juce::Colour>> backgroundColour;
    CachedValueReadOnly<MutexWrapper<juce::Colour>> foregroundColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPack)
};
} // namespace brc
