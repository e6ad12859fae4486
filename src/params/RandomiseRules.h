#pragma once

#include <juce_core/juce_core.h>

#include <limits>

/*  Which parameters the dice may roll, and how far.

    Both rules look at the parameter id and its key, the part after the id's last "-" ("Drywet"
    in "InsertFx-InsertFx0-Chorus1-Drywet"). Every test is an exact, case-sensitive comparison of
    texts. Pure functions: any thread, no shared state; they allocate only the key text.
*/
namespace brc
{
/** How one parameter is rolled. Values are normalised (0 to 1) except the cap. */
struct RandomiseRange
{
    /** The cap that means "none": the lowest float. */
    static constexpr float noCap = std::numeric_limits<float>::lowest();

    /** Width of the random step around the default, scaled by the amount. */
    float spread = 1.0f;
    float min = 0.0f;
    float max = 1.0f;

    /** The value becomes exactly 0 or 1, at random. */
    bool randomOnOff = false;

    /** In the parameter's own unit: lowers max to the cap's normalised value. */
    float cap = noCap;

    /** 0 or more: the parameter is set to exactly this normalised value; negative: none. */
    float fixedValue = -1.0f;

    /** Drawn uniformly between min and max instead of around the default. */
    bool uniform = false;

    bool hasCap() const noexcept { return cap != noCap; }
    bool hasFixedValue() const noexcept { return fixedValue >= 0.0f; }
};

/** The key of a parameter id: the text after its last "-" (the whole id when it has none). */
juce::String getRandomiseKey (const juce::String& parameterID);

/** Whether the dice may roll the parameter when it is found by a module's id text:
    - an EQ ("-Eq" in the id): only its "Freq..." and "Gain..." parameters;
    - "Keyfollow": only a sampler's ("-Sampler" in the id);
    - never the switches and settings "On", "Selected", "Bypass", "Monopoly", "Keyfollow",
      "Model", "Num_osc", "Stack", "Vol", "Mix", "Level", "Hostsync", "Speed_bpm", "Retrigg",
      "Bipolar", the tuning ("Pitch", "Tune", "Detune") of the sound layers ("Synth-..."), nor
      any filter ("AnalogFilter") parameter;
    - everything else. */
bool isRandomisableParam (const juce::String& parameterID);

/** The range a parameter is rolled in; the first matching rule wins (the rules are listed in
    the source file, each with its reason). */
RandomiseRange getRandomiseRange (const juce::String& parameterID);
} // namespace brc
