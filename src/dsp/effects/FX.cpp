/*
 * Resolves a slot's effect name and position to one graph module, then works on that module's
 * parameters through its id prefix. bindToModule comes first and must run again after each change
 * of name or position, because isOn, setOn and resetParameters use only what the last binding
 * stored.
 */
#include "dsp/effects/FX.h"

#include "core/Engine.h"
#include "core/Identifiers.h"
#include "graph/AudioGraph.h"
#include "params/AudioParam.h"
#include "params/ParameterManager.h"

namespace brc
{
juce::ValueTree createFxState (const juce::String& typeName)
{
    juce::ValueTree tree (ids::FX);
    tree.setProperty (ids::fx_name, typeName, nullptr);
    return tree;
}

FX::FX (const juce::ValueTree& slotState)
    : state (slotState)
{
    fxName.referTo (state, ids::fx_name, nullptr, juce::String());
}

FX::~FX() = default;

bool FX::isSuitableType (const juce::ValueTree& tree) const
{
    return tree.hasType (ids::FX);
}

juce::String FX::getFxName() const
{
    // Read from the tree rather than the cache: a list rebinds from within the tree's own
    // property callback, which may reach it before the cached value has followed.
    return state[ids::fx_name].toString();
}

void FX::bindToModule (const juce::String& newChainId, int newSlotIndex, Engine& engine)
{
    chainId = newChainId;
    slotIndex = newSlotIndex;

    const auto name = getFxName();
    // Slot index 0 of "MasterFx-MasterFx0" named "Reverb" looks up "MasterFx-MasterFx0-Reverb1".
    auto* module = name.isEmpty() ? nullptr : engine.getGraph().findModule (chainId + "-" + name + juce::String (slotIndex + 1));

    if (module != nullptr)
    {
        moduleInfo = module->getInfo();
        onParameter = engine.getParam (moduleInfo.id + "-On");
    }
    else
    {
        // Record and pointer are cleared together, so a renamed slot cannot go on writing to its
        // former module.
        moduleInfo = ModuleInfo();
        onParameter = nullptr;
    }
}

void FX::resetParameters (Engine& engine, bool on, int source)
{
    if (moduleInfo.id.isEmpty())
        return;

    const auto prefix = moduleInfo.id + "-";

    for (const auto& [value, id] : engine.getParameterManager().getValuesContaining (prefix))
    {
        juce::ignoreUnused (value);

        // A match in the middle of an id is not enough. The prefix's closing dash also keeps
        // "Chorus1-" from taking in "Chorus10-".
        if (! id.startsWith (prefix))
            continue;

        auto* param = engine.getParam (id);

        if (param == nullptr)
            continue;

        // The default is on the 0 to 1 scale and is converted to the parameter's own range before
        // storing.
        if (id == prefix + "On")
            param->setValueAndStore (on ? 1.0f : 0.0f, source);
        else
            param->setValueAndStore (param->convertFrom0to1 (param->getDefaultValue()), source);
    }
}

bool FX::isOn() const
{
    return onParameter != nullptr && onParameter->getValue() > 0.5f;
}

void FX::setOn (bool shouldBeOn, int source)
{
    if (onParameter != nullptr)
        onParameter->setValueAndStore (shouldBeOn ? 1.0f : 0.0f, source);
}
} // namespace brc
