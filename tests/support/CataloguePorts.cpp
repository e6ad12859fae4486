/*
 * Holds a fixed table of port names and answers lookups in it. A caller passes a type name to
 * findTypePorts, gets a pointer to the matching entry or null, and can hand that entry to
 * describeTypePorts to flatten it into one list of strings. The table is built on the first lookup
 * and is not changed afterwards, so the calls share no other state and need no set-up.
 */
#include "support/CataloguePorts.h"

#include <vector>

namespace orvelle::test
{
namespace
{
// Macros, because a braced list cannot splice in another list: the names expand in place as four
// separate elements. Limiter's inputs thus become in0 to in3 followed by sidechainIn0, five in
// all. Both are undefined again after the table.
#define FOUR_IN "in0", "in1", "in2", "in3"
#define FOUR_OUT "out0", "out1", "out2", "out3"

// Returns a reference to the one table, not a copy, since findTypePorts hands out addresses of its
// entries.
const std::vector<TypePorts>& getTable()
{
    // A function-local static is initialised once, even if several threads make the first call,
    // and lives until the program exits. The order of names inside each list matters, because
    // describeTypePorts keeps it.
    static const std::vector<TypePorts> table {
        // Modulation level
        { "Trigger", {}, { "trigger", "velocity" } },
        { "Lfo", { "trigIn" }, { "out" } },
        { "PerformMod", { "trigIn", "velIn", "amountModIn", "velSenseModIn" }, { "out" } },

        // Voice groups
        { "KeyFollow", {}, { "out0", "out1", "trigger", "follow", "velocity", "midinote" } },
        { "ADSR", { "trigger_in", "velocity_in" }, { "adsr_out" } },
        { "Engines", {}, {} },
        { "MultiSampler",
          { "keyfollow_in", "trigger_in", "vol_mod_in", "velocity_in", "pitch_mod_in", "midinote_in", "tuneModIn", "pitchModIn" },
          { "out0", "out1" } },
        { "Sampler", { "keyfollow_in", "trigger_in", "vol_mod_in", "pitch_mod_in", "tuneModIn" }, { "out0", "out1" } },
        { "AnalogOscillator",
          { "pitch_mod_in", "keyfollow_in", "trigger_in", "vol_adsr_in", "pitchModIn", "detuneModIn", "mixModIn" },
          { "out0", "out1", "scopeTriggerOut", "scopeOut" } },
        { "Atmosphere", { "keyfollow_in", "trigger_in", "vol_mod_in", "tuneModIn" }, { "out0", "out1" } },
        { "AnalogFilter", { "in0", "in1", "keyfollow_mod_in", "cutoffModIn", "driveModIn", "drywetModIn" }, { "out0", "out1" } },
        { "VCA", { "in0", "in1", "adsr_in", "vel_in" }, { "out0", "out1" } },
        { "GroupOut", { "in0", "in1" }, { "out0", "out1" } },

        // Chain nodes
        { "InNode", { FOUR_IN }, { FOUR_OUT } },
        { "Bypass", { FOUR_IN }, { FOUR_OUT } },
        { "SlotNode", { FOUR_IN }, { FOUR_OUT } },
        { "OutNode", { "in0", "in1" }, { "out0", "out1" } },
        { "Crossfader", { FOUR_IN, "levelModIn", "chAGainModIn", "chBGainModIn", "chABalModIn", "chBBalModIn" },
          { FOUR_OUT } },
        { "Limiter", { FOUR_IN, "sidechainIn0" }, { FOUR_OUT } },
        { "OutModule", { "in0", "in1", "levelModIn" }, { "out0", "out1" } },

        // Insert effects
        { "Crusher", { "in0", "in1", "amountModIn", "decimationModIn", "lowModIn", "highModIn", "drywetModIn" },
          { "out0", "out1" } },
        { "Waveshaper", { "in0", "in1", "amountModIn", "lowModIn", "highModIn", "drywetModIn" }, { "out0", "out1" } },
        { "Noise", { "in0", "in1", "noiseADSRIn", "amountModIn", "balanceModIn", "lowModIn", "highModIn", "drywetModIn" },
          { "out0", "out1" } },
        { "TapeDrive",
          { "in0", "in1", "amountModIn", "wobbleModIn", "driveModIn", "noiseModIn", "lowModIn", "highModIn", "drywetModIn" },
          { "out0", "out1" } },
        { "TubeDistortion", { "in0", "in1", "amountModIn", "driveModIn", "blendModIn", "midsModIn", "drywetModIn" },
          { "out0", "out1" } },
        { "Chorus", { "in0", "in1", "amountModIn", "drywetModIn" }, { "out0", "out1" } },
        { "Lazer", { "in0", "in1", "amountModIn", "drywetModIn" }, { "out0", "out1" } },
        { "Vintage", { "in0", "in1", "amountModIn", "drywetModIn" }, { "out0", "out1" } },

        // Master effects
        { "Reverb", { FOUR_IN, "decayModIn", "drywetAModIn", "drywetBModIn", "outGainModIn" }, { FOUR_OUT } },
        { "Shimmer",
          { FOUR_IN, "decayModIn", "pitchModIn", "delayMsModIn", "drywetAModIn", "drywetBModIn", "outGainModIn" },
          { FOUR_OUT } },
        { "Grains",
          { FOUR_IN, "positionModIn", "sizeModIn", "pitchModIn", "densityModIn", "feedbackModIn", "reverbModIn",
            "freezeModIn", "drywetAModIn", "drywetBModIn", "outGainModIn" },
          { FOUR_OUT } },
        { "Delay", { FOUR_IN, "delayTimeMsModIn", "drywetAModIn", "drywetBModIn", "outGainModIn" }, { FOUR_OUT } },
        { "Eq", { FOUR_IN, "drywetAModIn", "drywetBModIn", "outGainModIn" }, { FOUR_OUT } },
        { "OTTCompressor", { FOUR_IN, "threshold3ModIn", "drywetAModIn", "drywetBModIn", "outGainModIn" },
          { FOUR_OUT } },
    };

    return table;
}

#undef FOUR_IN
#undef FOUR_OUT
} // namespace

// The match is exact and case-sensitive: "Lfo" is found, "LFO" gives null. The caller must not
// delete the result. A non-null result may still have no ports, as for Engines.
const TypePorts* findTypePorts (const juce::String& type)
{
    // Iterates by reference, so that the address returned is that of the table's own entry and not
    // of a loop copy.
    for (const auto& entry : getTable())
        if (type == entry.type)
            return &entry;

    return nullptr;
}

// OutNode, for example, gives "in in0", "in in1", "out out0", "out out1"; an entry with no ports
// gives an empty array.
juce::StringArray describeTypePorts (const TypePorts& ports)
{
    juce::StringArray described;
    // The prefix records the direction, so a port moved from inputs to outputs changes the text
    // even if its id stays the same.
    for (const auto* id : ports.inputs)
        described.add ("in " + juce::String (id));
    for (const auto* id : ports.outputs)
        described.add ("out " + juce::String (id));
    return described;
}
} // namespace orvelle::test
