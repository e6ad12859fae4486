#pragma once

#include "core/Object.h"
#include "graph/ModuleInfo.h"

#include <juce_data_structures/juce_data_structures.h>

namespace brc
{
class AudioParam;
class Engine;

/** A new "FX" slot tree whose "fx_name" is the type name (set without undo). Any thread;
    allocates. */
juce::ValueTree createFxState (const juce::String& typeName);

/**
    One slot of an effect chain: the "FX" child of the chain's tree that names the slot's effect
    type ("fx_name"), bound to the graph module of that type at the slot's position.

    A slot is unbound (slot index -1, empty module record, no on-parameter) until its list binds
    it; a slot whose name is none of the chain's types, or whose position has no module (the
    fourth slot and later), stays unbound and counts as an empty position everywhere.

    Thread: message thread. Held by its list and by callers through reference-counted pointers.
*/
class FX : public Object
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FX>;

    explicit FX (const juce::ValueTree& slotState);
    ~FX() override;

    bool isSuitableType (const juce::ValueTree& tree) const override;
    void release() override { releaseReference(); }

    /** Binds the slot to the module "<chainId>-<fx_name><slotIndex + 1>" of the engine's graph
        and that module's "-On" parameter; unbinds it when there is no such module. Does not
        write any parameter. */
    void bindToModule (const juce::String& chainId, int slotIndex, Engine& engine);

    /** The bound module's id ("InsertFx-InsertFx0-Chorus2"); empty while unbound. */
    juce::String getModuleId() const { return moduleInfo.id; }

    /** Every parameter of the bound module back to its default and its own on-parameter (the id
        ending exactly in "-On") to `on`, with the given source; does nothing while unbound.
        Switches of parts of a module ("-On_1" of an EQ band) return to their defaults like any
        other parameter. Writes through the undo manager. */
    void resetParameters (Engine& engine, bool on, int source);

    /** The bound module's record; empty while unbound. */
    const ModuleInfo& getModuleInfo() const noexcept { return moduleInfo; }

    /** True when the slot is bound and its on-parameter reads above 0.5. */
    bool isOn() const;

    /** Writes the on-parameter (1 or 0) as an editor control does (default source 1), so that
        the chain resynchronises its position; nothing while unbound. */
    void setOn (bool shouldBeOn, int source = 1);

    /** The slot's "fx_name" (empty when the tree has none). */
    juce::String getFxName() const;

    /** 0-based position, -1 before the first binding. */
    int getSlotIndex() const noexcept { return slotIndex; }

    const juce::String& getChainId() const noexcept { return chainId; }
    AudioParam* getOnParameter() const noexcept { return onParameter; }

    /** The slot's tree (shared with the chain's tree). */
    juce::ValueTree state;

private:
    AudioParam* onParameter = nullptr;
    int slotIndex = -1;
    juce::CachedValue<juce::String> fxName;
    ModuleInfo moduleInfo;
    juce::String chainId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FX)
};
} // namespace brc
