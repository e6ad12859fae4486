#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace brc
{
/** A named setting of one effect type: (key, plain value) pairs, the key as it ends a
    parameter id ("Decay"), the value in the parameter's own unit. */
struct EffectFactoryPreset
{
    juce::String name;
    std::vector<std::pair<juce::String, float>> values;
};

/**
    The factory presets of "Reverb" (8), "OTTCompressor" (4), "Grains" (4) and "Shimmer" (4),
    in menu order; every other type name (compared exactly) has the empty table.

    Values are in their parameters' units: the reverb's "Room" and the shimmer's "DelayMs" in
    seconds (the presets were written in milliseconds), the shimmer's "Feedback" as a ratio
    (1 and 2 for the 100 % and 200 % presets). Other values outside a parameter's range are
    kept and end at the range's edge when applied.

    Built before the program starts and only read afterwards: any thread.
*/
const std::vector<EffectFactoryPreset>& getEffectFactoryPresets (const juce::String& effectType);
} // namespace brc
