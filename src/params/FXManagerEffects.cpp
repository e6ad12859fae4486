#include "params/FXManagerEffects.h"

#include "core/standins/FXManager.h"

namespace brc
{
FXManagerEffects::FXManagerEffects (FXManager& effectManager)
    : fxManager (effectManager)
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

std::vector<RandomisableEffects::Slot> FXManagerEffects::getSlots (int)
{
    // Becomes FXList::getFXs: for each FX its type name, its module id and its state tree.
    // The chains hold no effect yet.
    return {};
}

void FXManagerEffects::removeFx (int chain, int slot)
{
    if (auto* list = fxManager.getFXList (chain))
        list->removeFx (slot);
}

void FXManagerEffects::appendFxState (int, const juce::String&, juce::UndoManager*)
{
    // Becomes: the chain's tree .appendChild (createFxState (type), undoManager).
    // The chains keep no tree yet.
}

void FXManagerEffects::resetParameters (int, int, bool, int)
{
    // Becomes: FXList::getFXs()[slot]->resetParameters (engine, on, source).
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

juce::StringArray FXManagerEffects::getFactoryPresetNames (const juce::String&)
{
    // Becomes: the preset names of getEffectFactoryPresets (type), in table order.
    return {};
}

bool FXManagerEffects::applyEffectPreset (int, int, const juce::String&)
{
    // Becomes: Engine::applyEffectPreset (the slot's module record, presetName).
    return false;
}
} // namespace brc
