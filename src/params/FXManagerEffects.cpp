/*
 * Lets a caller read and edit the effect chains by chain and slot index, holding no chain data of
 * its own. Each call looks the chain's list up again through the FXManager and forwards to it;
 * presets and parameter resets also need the Engine. An index that yields no list gives an empty
 * result, false or no action, so callers need not check it first.
 */
#include "params/FXManagerEffects.h"

#include "core/Engine.h"
#include "dsp/effects/EffectFactoryPresets.h"
#include "dsp/effects/FXManager.h"

namespace brc
{
FXManagerEffects::FXManagerEffects (Engine& ownerEngine, FXManager& effectManager)
    : engine (ownerEngine),
      fxManager (effectManager)
{
}

FXManagerEffects::~FXManagerEffects() = default;

int FXManagerEffects::getNumChains()
{
    return FXManager::numChains;
}

juce::String FXManagerEffects::getChainName (int chain)
{
    auto* list = fxManager.getFXList (chain);
    return list != nullptr ? list->getChainId() : juce::String();
}

juce::StringArray FXManagerEffects::getEffectTypes (int chain)
{
    auto* list = fxManager.getFXList (chain);
    return list != nullptr ? list->getAllowedTypes() : juce::StringArray();
}

std::vector<RandomisableEffects::Slot> FXManagerEffects::getSlots (int chain)
{
    // Entries keep the order of the chain's list; an empty vector means either an empty chain or
    // no such chain.
    std::vector<Slot> slots;

    if (auto* list = fxManager.getFXList (chain))
        for (const auto& fx : list->getFXs())
            slots.push_back ({ fx->getFxName(), fx->getModuleId(), fx->state });

    return slots;
}

void FXManagerEffects::removeFx (int chain, int slot)
{
    if (auto* list = fxManager.getFXList (chain))
        list->removeFx (slot);
}

// Edits the chain's tree, not its list of effects. With a null undo manager the append cannot be
// undone. A full chain ignores the call without reporting it.
void FXManagerEffects::appendFxState (int chain, const juce::String& type, juce::UndoManager* undoManager)
{
    // The chain holds at most three slots, whoever adds them.
    if (auto* list = fxManager.getFXList (chain); list != nullptr && list->size() < FXList::maxSlots)
        list->parent.appendChild (createFxState (type), undoManager);
}

// The source is passed on unchanged, so the caller's code decides whether the host hears of the
// reset.
void FXManagerEffects::resetParameters (int chain, int slot, bool on, int source)
{
    if (auto* list = fxManager.getFXList (chain))
        if (auto* fx = list->getObject (slot))
            fx->resetParameters (engine, on, source);
}

void FXManagerEffects::updateModuleOnParams (int chain, int source)
{
    if (auto* list = fxManager.getFXList (chain))
        list->updateModuleOnParams (source);
}

void FXManagerEffects::sendFXRebuilt (int chain)
{
    if (auto* list = fxManager.getFXList (chain))
        list->sendFXRebuilt();
}

juce::StringArray FXManagerEffects::getFactoryPresetNames (const juce::String& type)
{
    juce::StringArray names;

    for (const auto& preset : getEffectFactoryPresets (type))
        names.add (preset.name);

    return names;
}

// False also covers a missing chain or slot; otherwise the result is the engine's.
bool FXManagerEffects::applyEffectPreset (int chain, int slot, const juce::String& presetName)
{
    if (auto* list = fxManager.getFXList (chain))
        if (auto* fx = list->getObject (slot))
            return engine.applyEffectPreset (fx->getModuleInfo(), presetName);

    return false;
}
} // namespace brc
