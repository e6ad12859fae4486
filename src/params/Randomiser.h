#pragma once

#include "params/AudioParam.h"
#include "params/RandomiseRules.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <vector>

namespace brc
{
class MacroManager;
class ParameterManager;

/**
    What the randomiser needs of the effect chains and the effect presets. The engine answers it
    with its effect manager (the chains and their slots) and its factory-preset service.

    Chains are addressed by their index in the order "InsertFx-InsertFx0", "InsertFx-InsertFx1",
    "MasterFx-MasterFx0"; slots by their index in the chain, in slot order. Message thread.
*/
class RandomisableEffects
{
public:
    virtual ~RandomisableEffects() = default;

    /** One effect of a chain: its type name ("Chorus"), its module id
        ("InsertFx-InsertFx0-Chorus1") and its "FX" state tree. */
    struct Slot
    {
        juce::String type;
        juce::String moduleId;
        juce::ValueTree state;
    };

    /** The number of chains (3) and a chain's name ("InsertFx-InsertFx0"). */
    virtual int getNumChains() = 0;
    virtual juce::String getChainName (int chain) = 0;

    /** The effect types the chain may hold: the insert types for the insert chains, the master
        types for the master chain. */
    virtual juce::StringArray getEffectTypes (int chain) = 0;

    /** The chain's effects, in slot order. */
    virtual std::vector<Slot> getSlots (int chain) = 0;

    /** Removes the effect at `slot` (later effects move up one place keeping their types and
        values); an index outside the chain does nothing. */
    virtual void removeFx (int chain, int slot) = 0;

    /** Appends a new "FX" state of that type to the chain's tree (index -1) through
        `undoManager`, which adds the effect as the chain's last slot. */
    virtual void appendFxState (int chain, const juce::String& type, juce::UndoManager* undoManager) = 0;

    /** Sets every parameter of the slot's module to its default and its "-On" to `on`, with
        `source`. */
    virtual void resetParameters (int chain, int slot, bool on, int source) = 0;

    /** Writes each slot's module on-parameters and the slot's bypass to match the chain, with
        `source`. */
    virtual void updateModuleOnParams (int chain, int source) = 0;

    /** Announces the rebuilt chain ("FXRebuilt"). */
    virtual void sendFXRebuilt (int chain) = 0;

    /** The names of the factory presets of an effect type, in table order (empty for types
        without presets). */
    virtual juce::StringArray getFactoryPresetNames (const juce::String& type) = 0;

    /** Applies the factory preset of that name to the slot's module (its values with source 7);
        false when the slot's type has no preset of that name. */
    virtual bool applyEffectPreset (int chain, int slot, const juce::String& presetName) = 0;
};

//==============================================================================
/**
    The dice: gives parameters new random values, changes the effect chains, and removes the
    macro mappings of everything it rolls.

    Every roll is one undo step named "Randomize engine": each dice action (randomizeEffects,
    randomizeEnvelopes, randomizeLevelParameters called on its own) opens that transaction before
    it changes anything, the effect slots included, and closes it when it is done, so that the
    user's next edit is a step of its own. A DiceAction held around several calls makes them
    all one step (the top bar's dice, which rolls sounds, envelopes and effects in one click).
    Parameter values are written with setValueAndStore and source 11 (stored with the preset and
    told to the host); macro mappings and the effect's "subpreset" name go through the same undo
    manager, so that one undo brings back the whole state from before the roll.

    Random choices come from the randomiser's own juce::Random. It starts from a fresh seed;
    setSeed makes a run repeatable.

    Threads: message thread. The parameter manager, the macro manager, the undo manager and the
    effect access must outlive the randomiser.
*/
class Randomiser
{
public:
    /** The name of the undo transaction of a roll. */
    static const juce::String transactionName;

    Randomiser (ParameterManager& parameterManager, MacroManager& macroManager, juce::UndoManager& undoManager);
    ~Randomiser();

    /** The effect chains randomizeEffects works on; null (the start) makes it do nothing. */
    void setEffects (RandomisableEffects* effectsToUse) noexcept { effects = effectsToUse; }

    /** Makes the following random choices repeatable: the same seed gives the same rolls. Any
        seed will do; neighbouring seeds give unrelated rolls. */
    void setSeed (juce::int64 seed);

    /** Holds one undo transaction open across several rolls; the outermost one opens it. */
    class DiceAction
    {
    public:
        explicit DiceAction (Randomiser& owner);
        ~DiceAction();

    private:
        Randomiser& randomiser;

        JUCE_DECLARE_NON_COPYABLE (DiceAction)
    };

    //==============================================================================
    /** Rolls every randomisable parameter whose id contains one of `idTexts` (in text order, each
        text's parameters in host order) and every parameter of `exactIds` (whether randomisable
        or not), each in its range (getRandomiseRange) by `amount` (0 to 1), after removing its
        macro mappings. Does nothing when both lists are empty or the amount is not above 0.
        Ids that no parameter has are skipped. */
    void randomizeLevelParameters (const juce::StringArray& idTexts, float amount, const juce::StringArray& exactIds = {});

    /** Rolls the envelopes of a layer: -1 both, 0 layer 1 ("Synth-ADSR1" to "Synth-ADSR3"), 1
        layer 2 ("Synth-ADSR4" to "Synth-ADSR6"). A layer takes part when its "Synth-EnginesN-On"
        reads exactly 1 (or does not exist). */
    void randomizeEnvelopes (float amount, int layer);

    /** Rolls the three effect chains: removes each slot with probability 0.5 (last first); with
        probability 0.7 adds one effect to a chain that holds fewer than 3, never an
        "OTTCompressor" or "Eq" and never a type the chain already holds, preferring another type
        than the one this randomiser added to the chain last; then rolls the parameters of every
        effect of the chains, and applies a random factory preset (other than "Default") to each
        reverb, compressor, grains and shimmer, naming it in the effect's "subpreset". Does
        nothing without effect access. */
    void randomizeEffects (float amount);

    /** Rolls one parameter in `range` by `amount`, after no mapping check:
        - a choice gets one of its choices whose trimmed text is not "Crazy", uniformly (left
          alone when there is none);
        - a fixed value is set exactly; a random on/off range gives exactly 0 or 1;
        - otherwise a uniform range draws between min and the capped max, and any other draws
          default + (2u - 1) * amount * spread, clamped to that interval. */
    void randomizeParameter (AudioParam& parameter, const RandomiseRange& range, float amount);

    /** The type this randomiser last added to a chain (by chain name), or an empty text. */
    juce::String getLastAddedType (const juce::String& chainName) const;

private:
    void beginDiceAction();
    void endDiceAction();
    void randomizeSingleParameter (const juce::String& parameterID, float amount);
    void changeSlots (int chain);

    ParameterManager& parameters;
    MacroManager& macros;
    juce::UndoManager& undoManager;
    RandomisableEffects* effects = nullptr;

    juce::Random random;
    int diceDepth = 0;
    std::map<juce::String, juce::String> lastAddedTypes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Randomiser)
};
} // namespace brc
