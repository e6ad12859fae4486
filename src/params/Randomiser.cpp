#include "params/Randomiser.h"

#include "core/Identifiers.h"
#include "params/MacroManager.h"
#include "params/ParameterManager.h"

#include <cmath>

namespace brc
{
const juce::String Randomiser::transactionName ("Randomize engine");

namespace
{
// The randomiser never adds these: a compressor or an EQ dropped into a chain at random changes
// the level and balance of the whole sound instead of colouring it.
const juce::StringArray typesNeverAdded { ids::OTTCompressor, ids::Eq };

// The types with factory presets; a rolled effect of one of them gets a random preset.
const juce::StringArray typesWithFactoryPresets { ids::Reverb, ids::OTTCompressor, ids::Grains, ids::Shimmer };

const juce::StringArray layerOneEnvelopes { "Synth-ADSR1", "Synth-ADSR2", "Synth-ADSR3" };
const juce::StringArray layerTwoEnvelopes { "Synth-ADSR4", "Synth-ADSR5", "Synth-ADSR6" };
} // namespace

//==============================================================================
Randomiser::Randomiser (ParameterManager& parameterManager, MacroManager& macroManager, juce::UndoManager& undo)
    : parameters (parameterManager), macros (macroManager), undoManager (undo)
{
}

Randomiser::~Randomiser() = default;

void Randomiser::setSeed (juce::int64 seed)
{
    // juce::Random's first values follow small seeds closely (seed 0 to 100 all start with a tiny
    // number), so the seed is scrambled first (the splitmix64 finaliser).
    auto z = (juce::uint64) seed + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    random.setSeed ((juce::int64) (z ^ (z >> 31)));
}

Randomiser::DiceAction::DiceAction (Randomiser& owner) : randomiser (owner)
{
    randomiser.beginDiceAction();
}

Randomiser::DiceAction::~DiceAction()
{
    randomiser.endDiceAction();
}

void Randomiser::beginDiceAction()
{
    if (diceDepth++ == 0)
        undoManager.beginNewTransaction (transactionName);
}

void Randomiser::endDiceAction()
{
    // Whatever the user does next starts a step of its own instead of joining the roll's.
    if (--diceDepth == 0)
        undoManager.beginNewTransaction();
}

juce::String Randomiser::getLastAddedType (const juce::String& chainName) const
{
    const auto found = lastAddedTypes.find (chainName);
    return found != lastAddedTypes.end() ? found->second : juce::String();
}

//==============================================================================
void Randomiser::randomizeParameter (AudioParam& parameter, const RandomiseRange& range, float amount)
{
    constexpr auto source = ParamChangeSource::randomiser;

    if (auto* choice = dynamic_cast<ChoiceParam*> (&parameter))
    {
        // "Crazy" shapes are for deliberate use only.
        juce::Array<int> allowed;
        const auto& choices = choice->getChoices();

        for (int i = 0; i < choices.size(); ++i)
            if (choices[i].trim() != "Crazy")
                allowed.add (i);

        if (! allowed.isEmpty())
            parameter.setValueAndStore ((float) allowed[random.nextInt (allowed.size())], source);

        return;
    }

    if (range.hasFixedValue())
    {
        parameter.setValueAndStore (parameter.convertFrom0to1 (range.fixedValue), source);
        return;
    }

    if (range.randomOnOff)
    {
        parameter.setValueAndStore (parameter.convertFrom0to1 (random.nextBool() ? 1.0f : 0.0f), source);
        return;
    }

    auto highest = range.max;

    if (range.hasCap())
        highest = juce::jmin (highest, parameter.convertTo0to1 (range.cap));

    const auto u = random.nextFloat();
    auto v = range.uniform ? range.min + u * (highest - range.min)
                           : parameter.getDefaultValue() + (2.0f * u - 1.0f) * amount * range.spread;

    v = juce::jmax (range.min, juce::jmin (highest, v));
    parameter.setValueAndStore (parameter.convertFrom0to1 (v), source);
}

void Randomiser::randomizeSingleParameter (const juce::String& parameterID, float amount)
{
    auto* parameter = parameters.getParam (parameterID);

    if (parameter == nullptr)
        return;

    macros.removeAllMappingsOfTarget (parameterID, &undoManager);
    randomizeParameter (*parameter, getRandomiseRange (parameterID), amount);
}

void Randomiser::randomizeLevelParameters (const juce::StringArray& idTexts, float amount, const juce::StringArray& exactIds)
{
    if ((idTexts.isEmpty() && exactIds.isEmpty()) || ! (amount > 0.0f))
        return;

    amount = juce::jmin (amount, 1.0f);

    const DiceAction action (*this);

    for (const auto& text : idTexts)
    {
        // Every id contains the empty text: an empty entry would roll the whole instrument.
        if (text.isEmpty())
            continue;

        juce::StringArray found;

        for (auto* parameter : parameters.getAllParams())
            if (parameter->getParameterID().contains (text))
                found.add (parameter->getParameterID());

        for (const auto& id : found)
            if (isRandomisableParam (id))
                randomizeSingleParameter (id, amount);
    }

    for (const auto& id : exactIds)
        randomizeSingleParameter (id, amount);
}

void Randomiser::randomizeEnvelopes (float amount, int layer)
{
    const auto layerTakesPart = [this] (const char* switchId)
    {
        auto* layerOn = parameters.getParam (switchId);
        return layerOn == nullptr || layerOn->get() == 1.0f;
    };

    juce::StringArray texts;

    if ((layer == -1 || layer == 0) && layerTakesPart ("Synth-Engines1-On"))
        texts.addArray (layerOneEnvelopes);

    if ((layer == -1 || layer == 1) && layerTakesPart ("Synth-Engines2-On"))
        texts.addArray (layerTwoEnvelopes);

    if (! texts.isEmpty())
        randomizeLevelParameters (texts, amount);
}

//==============================================================================
void Randomiser::changeSlots (int chain)
{
    constexpr auto source = ParamChangeSource::effectChain;

    for (int slot = (int) effects->getSlots (chain).size(); --slot >= 0;)
        if (random.nextFloat() < 0.5f)
            effects->removeFx (chain, slot);

    const auto slots = effects->getSlots (chain);
    const auto types = effects->getEffectTypes (chain);

    if (slots.size() >= 3 || types.isEmpty() || ! (random.nextFloat() < 0.7f))
        return;

    juce::StringArray candidates;

    for (const auto& type : types)
    {
        auto inChain = false;

        for (const auto& slot : slots)
            inChain = inChain || slot.type == type;

        if (! inChain && ! typesNeverAdded.contains (type))
            candidates.addIfNotAlreadyThere (type);
    }

    if (candidates.isEmpty())
        return;

    // Two rolls in a row should not keep offering the same effect.
    const auto chainName = effects->getChainName (chain);
    auto preferred = candidates;
    preferred.removeString (getLastAddedType (chainName));

    const auto& pool = preferred.isEmpty() ? candidates : preferred;
    const auto type = pool[random.nextInt (pool.size())];

    effects->appendFxState (chain, type, &undoManager);

    // A chain that could not take the effect is left as it was, and nothing is announced.
    const auto newSlot = (int) slots.size();

    if ((int) effects->getSlots (chain).size() != newSlot + 1)
        return;

    effects->resetParameters (chain, newSlot, true, source);
    effects->updateModuleOnParams (chain, source);
    effects->sendFXRebuilt (chain);

    lastAddedTypes[chainName] = type;
}

void Randomiser::randomizeEffects (float amount)
{
    if (effects == nullptr)
        return;

    // Opened before the first slot changes, so that the slot changes and the values rolled
    // afterwards are undone together.
    const DiceAction action (*this);

    struct PresetSlot
    {
        int chain;
        int slot;
        RandomisableEffects::Slot effect;
    };

    juce::StringArray idTexts;
    std::vector<PresetSlot> presetSlots;

    for (int chain = 0; chain < effects->getNumChains(); ++chain)
    {
        changeSlots (chain);

        const auto slots = effects->getSlots (chain);

        for (int slot = 0; slot < (int) slots.size(); ++slot)
        {
            idTexts.add (slots[(size_t) slot].moduleId);

            if (typesWithFactoryPresets.contains (slots[(size_t) slot].type))
                presetSlots.push_back ({ chain, slot, slots[(size_t) slot] });
        }
    }

    if (! idTexts.isEmpty())
        randomizeLevelParameters (idTexts, amount);

    for (const auto& entry : presetSlots)
    {
        auto names = effects->getFactoryPresetNames (entry.effect.type);
        names.removeString ("Default");

        if (names.isEmpty())
            continue;

        const auto name = names[random.nextInt (names.size())];

        // The name goes through the undo manager too: an undone roll must not leave the slot
        // showing a preset whose values were taken back.
        if (effects->applyEffectPreset (entry.chain, entry.slot, name))
        {
            auto state = entry.effect.state;
            state.setProperty (ids::subpreset, name, &undoManager);
        }
    }
}
} // namespace brc
