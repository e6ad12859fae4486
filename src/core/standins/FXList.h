// The least form of an effect chain until the effect chain is built: the chain knows its id,
// the effect types it may hold and the slots the preset lists for it, and keeps the graph's slot
// switches in step with them. It edits no slot.

#pragma once

#include "core/Message.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace brc
{
class AudioParam;

/**
    One effect chain of three slots ("InsertFx-InsertFx0", "InsertFx-InsertFx1",
    "MasterFx-MasterFx0").

    The graph holds, at each slot position n (1 to 3), one module of every effect type of the
    chain and one "Bypass" module, all summed into the position's slot node; only the modules
    whose "-On" parameter is on contribute. The chain keeps exactly one of them on at every
    position: the module of the slot's effect when the slot is on, else the position's bypass,
    so that an empty chain passes its input unchanged.

    The slots are the "FX" children (their "fx_name") of the chain's child of the preset's
    "FXS" tree; the chain only reads them. A slot is on when its effect is one of the chain's
    types and that module's on-parameter is on. In this form removing an effect does nothing,
    and a rebuild is still announced with "FXRebuilt" on the chain's broadcaster.

    Thread: message thread.
*/
class FXList : public MessageBroadcaster
{
public:
    using ParamLookup = std::function<AudioParam* (const juce::String& parameterId)>;

    /** The slot positions of every chain. */
    static constexpr int maxSlots = 3;

    /** A chain with no slots; lookupParam finds the graph's switches (it may answer null). */
    FXList (const juce::String& chainId, const juce::StringArray& allowedTypes, ParamLookup lookupParam);
    ~FXList() override;

    const juce::String& getChainId() const noexcept { return chainId; }

    /** The effect types the chain may hold, in menu order. */
    const juce::StringArray& getAllowedTypes() const noexcept { return allowedTypes; }

    /** The preset's tree of this chain ("FXS_SAMPLER_ENGINE_1", ...), read for the slots; an
        invalid tree gives an empty chain. The tree is shared, not copied. */
    void setState (const juce::ValueTree& chainState);

    /** The number of effects in the chain (its "FX" children). */
    int getNumFXs() const;

    /** The effect type of slot index (0-based); empty for a slot without a name or outside the
        chain. */
    juce::String getFxName (int index) const;

    /** Removes the effect at that index; an index outside the chain does nothing. In this form
        the chain edits no slot, so this does nothing at all. */
    void removeFx (int index);

    /** Writes every slot position's switches to match the chain, with the given source: at
        position n each type's "-On" is 1 when the slot at index n - 1 is on with that type, else
        0, and the position's bypass is 0 when the slot is on, else 1. Parameters that do not
        exist are skipped. Message thread; the writes are stored with the preset (through its undo
        manager). */
    void updateModuleOnParams (int source);

    /** Posts "FXRebuilt". */
    void sendFXRebuilt();

    /** The ids of position n's type switch and bypass ("MasterFx-MasterFx0-Reverb1-On",
        "MasterFx-MasterFx0-Bypass1-On"). */
    juce::String getTypeSwitchId (const juce::String& type, int position) const;
    juce::String getBypassId (int position) const;

private:
    bool isSlotOn (int index) const;

    const juce::String chainId;
    const juce::StringArray allowedTypes;
    const ParamLookup lookupParam;
    juce::ValueTree state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXList)
};
} // namespace brc
