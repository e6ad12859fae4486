#pragma once

#include "params/Randomiser.h"

namespace brc
{
class FXManager;

/**
    The randomiser's view of the engine's effect manager: the three chains of brc::FXManager in
    its fixed order, with their ids and effect types, and the chain operations the dice uses.

    Stand-in: this adapter lives here rather than in core/standins/ because the randomiser's
    interface is final, but what it does is a stand-in until the effect chains exist. The effect
    manager is still in its least form (empty chains, no slot objects, no factory
    presets): the chains are named, typed, asked to remove, to re-synchronise their
    on-parameters and to announce a rebuild; a chain reports no slots, so nothing is appended,
    reset or given a preset. Each such operation is marked below with the effect-chain call it
    becomes.

    Thread: message thread. The effect manager must outlive this object.
*/
class FXManagerEffects : public RandomisableEffects
{
public:
    explicit FXManagerEffects (FXManager& effectManager);
    ~FXManagerEffects() override;

    int getNumChains() override;
    juce::String getChainName (int chain) override;
    juce::StringArray getEffectTypes (int chain) override;
    std::vector<Slot> getSlots (int chain) override;
    void removeFx (int chain, int slot) override;
    void appendFxState (int chain, const juce::String& type, juce::UndoManager* undoManager) override;
    void resetParameters (int chain, int slot, bool on, int source) override;
    void updateModuleOnParams (int chain, int source) override;
    void sendFXRebuilt (int chain) override;
    juce::StringArray getFactoryPresetNames (const juce::String& type) override;
    bool applyEffectPreset (int chain, int slot, const juce::String& presetName) override;

private:
    FXManager& fxManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXManagerEffects)
};
} // namespace brc
