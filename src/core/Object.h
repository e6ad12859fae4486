#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace brc
{
/**
    A model item with an identity of its own: a chord, a note, a groove, a transformer setting,
    an effect slot, a cable, a macro mapping, a sample group or a sample.

    Every derived class adds a juce::ValueTree member `state`, a shared reference to the tree the
    object was made from; brc::ObjectList matches objects to children through it.

    The uuid is made fresh for every object and is not stored in the tree, so an object rebuilt
    from the same tree gets a new one. In messages it travels as uuid.toString() (32 lower-case
    hexadecimal digits).

    Objects are reference counted (the count starts at 0). Holders that keep an object beyond the
    current call use a juce::ReferenceCountedObjectPtr.
*/
class Object : public juce::ReferenceCountedObject
{
public:
    Object() = default;
    ~Object() override = default;

    /** True when the tree has the node type of the class. Any thread. */
    virtual bool isSuitableType (const juce::ValueTree& tree) const = 0;

    /** Gives up one reference; most classes delete themselves when the count reaches zero
        (releaseReference), while items whose list owns them outright do nothing. */
    virtual void release() = 0;

    /** The uuid as it travels in messages ("objectID"). */
    juce::String getUuidString() const { return uuid.toString(); }

    /** A new random identity, made at construction; never changes. */
    const juce::Uuid uuid;

protected:
    /** The usual release: atomic decrement, deletion at zero. */
    void releaseReference() noexcept { decReferenceCount(); }

private:
    JUCE_DECLARE_NON_COPYABLE (Object)
};
} // namespace brc
