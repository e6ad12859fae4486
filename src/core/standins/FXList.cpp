/*
 * Derives the on/off switches of an effect chain's modules from the slots in its preset tree. A
 * slot's name and position form a parameter id, which the lookup turns into a parameter to read or
 * write. Call setState before updateModuleOnParams, because the update reads whichever tree is
 * bound at that moment.
 */
#include "core/standins/FXList.h"

#include "core/Identifiers.h"
#include "params/AudioParam.h"

namespace brc
{
FXList::FXList (const juce::String& id, const juce::StringArray& types, ParamLookup lookup)
    : chainId (id),
      allowedTypes (types),
      lookupParam (std::move (lookup))
{
}

FXList::~FXList() = default;

void FXList::setState (const juce::ValueTree& chainState)
{
    state = chainState;
}

int FXList::getNumFXs() const
{
    int count = 0;

    for (const auto& child : state)
        if (child.hasType (ids::FX))
            ++count;

    return count;
}

juce::String FXList::getFxName (int index) const
{
    // Children of other types take no position.
    int position = 0;

    // The position advances only on an FX child, as && stops early: for FX, other, FX, index 1
    // finds the third child. A negative index matches nothing.
    for (const auto& child : state)
        if (child.hasType (ids::FX) && position++ == index)
            return child[ids::fx_name].toString();

    return {};
}

juce::String FXList::getTypeSwitchId (const juce::String& type, int position) const
{
    return chainId + "-" + type + juce::String (position) + "-On";
}

juce::String FXList::getBypassId (int position) const
{
    return chainId + "-Bypass" + juce::String (position) + "-On";
}

bool FXList::isSlotOn (int index) const
{
    if (index >= getNumFXs())
        return false;

    // A name that is none of the chain's types binds to no module: its position stays empty.
    const auto type = getFxName (index);

    if (! allowedTypes.contains (type))
        return false;

    // Slots count from 0 but parameter ids from 1, so index 0 reads the switch of position 1.
    auto* onParam = lookupParam != nullptr ? lookupParam (getTypeSwitchId (type, index + 1)) : nullptr;
    return onParam != nullptr && onParam->getValue() > 0.5f;
}

void FXList::removeFx (int)
{
}

void FXList::updateModuleOnParams (int source)
{
    if (lookupParam == nullptr)
        return;

    const auto store = [this, source] (const juce::String& id, float value)
    {
        if (auto* param = lookupParam (id))
            param->setValueAndStore (value, source);
    };

    for (int position = 1; position <= maxSlots; ++position)
    {
        // Read the state before writing, since the loop below overwrites the very switch that
        // isSlotOn reads.
        const bool on = isSlotOn (position - 1);
        const auto slotType = on ? getFxName (position - 1) : juce::String();

        // Writing 0 to the other types clears switches left on by an earlier state. With one
        // active Reverb slot, position 1 gets Reverb 1 and bypass 0, while positions 2 and 3 get
        // bypass 1.
        for (const auto& type : allowedTypes)
            store (getTypeSwitchId (type, position), on && type == slotType ? 1.0f : 0.0f);

        store (getBypassId (position), on ? 0.0f : 1.0f);
    }
}

void FXList::sendFXRebuilt()
{
    sendMessage (makeMessage (messageIds::FXRebuilt), sendPosted);
}
} // namespace brc
