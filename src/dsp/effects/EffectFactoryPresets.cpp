/*
 * Holds the factory settings of four effect types as compact tables and hands them out by type
 * name. Each table is written as a list of keys and rows of plain numbers; makeTable pairs them by
 * position into named (key, value) lists while the static objects are built. Lookups then return
 * references to those finished tables, so nothing is copied or allocated per call.
 */
#include "dsp/effects/EffectFactoryPresets.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace brc
{
namespace
{
/** A table from its keys and one row of values per preset; NaN marks a key the preset leaves
    alone. */
std::vector<EffectFactoryPreset> makeTable (std::initializer_list<const char*> keys,
                                            std::initializer_list<std::pair<const char*, std::vector<float>>> rows)
{
    std::vector<EffectFactoryPreset> table;

    for (const auto& [name, values] : rows)
    {
        EffectFactoryPreset preset { name, {} };
        size_t column = 0;

        for (const auto* key : keys)
        {
            // A value belongs to the key in the same position, so inserting a key means adding a
            // value to every row. A row shorter than the keys leaves the remaining keys out, and
            // values beyond the last key are ignored. NaN needs isnan, as it compares unequal even
            // to itself.
            if (column < values.size() && ! std::isnan (values[column]))
                preset.values.emplace_back (key, values[column]);

            // Skipped keys count as well; otherwise every later value would slide to the wrong
            // key.
            ++column;
        }

        table.push_back (std::move (preset));
    }

    return table;
}

constexpr float none = std::numeric_limits<float>::quiet_NaN();
// Turns milliseconds into seconds: 80 * ms is 0.08.
constexpr float ms = 0.001f; // the presets' room and grain times were written in milliseconds

const std::vector<EffectFactoryPreset> reverbPresets = makeTable (
    { "Room", "Decay", "Early", "Detune", "Low", "High", "Lowdamp", "Highdamp", "OutGain" },
    {
        { "Intimate", { 80 * ms, 1, 150, 2, 80, 10000, 10, 1, 0 } },
        { "Studio Room", { 120 * ms, 1.5f, 200, 3, 120, 9000, 15, 2, -1 } },
        { "Concert Hall", { 250 * ms, 3, 100, 5, 150, 12000, 20, 3, -2 } },
        { "Cathedral", { 400 * ms, 6, 50, 8, 200, 15000, 25, 2, -3 } },
        { "Plate", { 180 * ms, 2, 250, 4, 100, 16000, 12, 0.5f, 0 } },
        { "Ambient Wash", { 300 * ms, 8, 20, 10, 250, 18000, 30, 0.2f, -4 } },
        { "Dark Ambient", { 80 * ms, 8.5f, 550, 8.5f, 50, 7200, 1.5f, 2, -3 } },
        { "Drum Chamber", { 100 * ms, 0.8f, 300, 1.5f, 120, 8000, 18, 4, -1 } },
    });

// After the four shared settings, each band takes four columns: threshold, upward ratio, downward
// ratio and make-up gain.
const std::vector<EffectFactoryPreset> compressorPresets = makeTable (
    { "XoverLow", "XoverHigh", "Attack", "Release", "Threshold1", "Ratio1Up", "Ratio1Down", "MakeUpGain1", "Threshold2",
      "Ratio2Up", "Ratio2Down", "MakeUpGain2", "Threshold3", "Ratio3Up", "Ratio3Down", "MakeUpGain3" },
    {
        { "Subtle Bus Glue", { 120, 2500, 0.01f, 0.15f, -35, 4.17f, 40, 2, -30, 4.17f, 40, 2, -33, 4.17f, 40.8f, 5.3f } },
        { "Piano and Keys", { 250, 4000, 0.025f, 0.2f, -40, 2.5f, 8, 2, -38, 2, 6, 1.5f, -42, 3, 10, 3 } },
        { "Pads", { 150, 5000, 0.04f, 0.3f, -45, 3.5f, 4, 4, -40, 5, 6, 3.5f, -48, 6, 8, 5 } },
        { "Vocal", { 180, 3200, 0.01f, 0.08f, -38, 2, 15, 1, -35, 4.5f, 25, 4, -40, 5, 20, 6 } },
    });

// "Smooth Delay" has none in the ninth column, so it carries ten pairs instead of eleven, and
// "Freeze" is not among them.
const std::vector<EffectFactoryPreset> grainsPresets = makeTable (
    { "Reverse", "SpectralMode", "Density", "Position", "Size", "Pitch", "Feedback", "Reverb", "Freeze", "FreezeMod",
      "Texture" },
    {
        { "Default", { 0, 0, 1, 0.2f, 1, 12, 0.5f, 0.7f, 0, 0, 0.5f } },
        { "Reverse Delay", { 1, 0, 0.3f, 0.01f, 1, 0, 0.3f, 0.3f, 0, 0, 0.9f } },
        { "Smooth Delay", { 0, 0, 0.35f, 0.5f, 1, 0, 0.45f, 0.5f, none, 1, 0.4f } },
        { "Infinite Freeze", { 0, 1, 0.75f, 0.5f, 1, 5, 0.95f, 0.85f, 1, 0, 0.7f } },
    });

// "Room" is written directly in seconds here, while "DelayMs" goes through ms. The last two
// presets have no "Input" pair.
const std::vector<EffectFactoryPreset> shimmerPresets = makeTable (
    { "DelayMs", "Pitch", "Tone", "Input", "Feedback", "Direction", "Room", "Decay", "Early", "Detune", "Low", "High",
      "Lowdamp", "Highdamp" },
    {
        { "Default", { 50 * ms, 7, 8000, 0.5f, 0.5f, 0, 0.1f, 2, 200, 20, 100, 10000, 10, 5 } },
        { "Pitched Reverb", { 150 * ms, 12, 3200, 0.4f, 0.3f, 0, 0.125f, 2.3f, 250, 40, 80, 6250, 10, 9.9f } },
        // Feedback written as 200 % and 100 %.
        { "Lush Synths", { 10 * ms, 12, 8000, none, 2.0f, 1, 0.02f, 1, 200, 2, 120, 12000, 10, 2.5f } },
        { "Infinite Space", { 30 * ms, 0, 20000, none, 1.0f, 1, 0.07f, 30, 250, 4, 100, 16000, 12, 0.5f } },
    });

// A named empty table, so that the lookup can return a reference for unknown types without
// pointing at a temporary.
const std::vector<EffectFactoryPreset> noPresets;
} // namespace

// The reference stays valid until the statics are destroyed at exit. Code that runs during another
// source file's static initialisation must not call this, as the tables may not be built yet.
const std::vector<EffectFactoryPreset>& getEffectFactoryPresets (const juce::String& effectType)
{
    if (effectType == "Reverb")
        return reverbPresets;

    if (effectType == "OTTCompressor")
        return compressorPresets;

    if (effectType == "Grains")
        return grainsPresets;

    if (effectType == "Shimmer")
        return shimmerPresets;

    return noPresets;
}
} // namespace brc
