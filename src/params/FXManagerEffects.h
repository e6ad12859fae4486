#pragma once

#include "params/Randomiser.h"

namespace brc
{
class Engine;
class FXManager;

/**
    The randomiser's view of the engine's effect manager: the three chains of brc::FXManager in
    its fixed order, with their ids and effect types, and the chain operations the dice uses.

    Appending refuses a fourth slot. Preset names and their application are the effects'
    factory presets (getEffectFactoryPresets, Engine::applyEffectPreset).

    Thread: message thread. The engine and its effect manager must outlive this object.
*/
class FXManagerEffects : public RandomisableEffects
{
public:
    FXManagerEffects (Engine& engine, FXManager& effectManager);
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
    Engine& engine;
    FXManager& fxManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXManagerEffects)
};
} // namespace brc
