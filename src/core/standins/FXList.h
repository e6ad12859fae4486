// The least form of an effect chain until the effect chain is built: the chain knows its id and
// the effect types it may hold, and holds no effect.

#pragma once

#include "core/Message.h"

#include <juce_data_structures/juce_data_structures.h>

namespace brc
{
/**
    One effect chain of three slots ("InsertFx-InsertFx0", "InsertFx-InsertFx1",
    "MasterFx-MasterFx0"). In this form the chain is always empty: removing an effect and
    re-synchronising the slots' on-parameters do nothing, and a rebuild is still announced with
    "FXRebuilt" on the chain's broadcaster.

    Thread: message thread.
*/
class FXList : public MessageBroadcaster
{
public:
    FXList (const juce::String& chainId, const juce::StringArray& allowedTypes);
    ~FXList() override;

    const juce::String& getChainId() const noexcept { return chainId; }

    /** The effect types the chain may hold, in menu order. */
    const juce::StringArray& getAllowedTypes() const noexcept { return allowedTypes; }

    /** The number of effects in the chain. */
    int getNumFXs() const noexcept { return 0; }

    /** Removes the effect at that index; an index outside the chain does nothing. */
    void removeFx (int index);

    /** Writes every slot's on-parameters to match the chain, with the given source. */
    void updateModuleOnParams (int source);

    /** Posts "FXRebuilt". */
    void sendFXRebuilt();

private:
    const juce::String chainId;
    const juce::StringArray allowedTypes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXList)
};
} // namespace brc
