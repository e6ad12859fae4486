/*
 * Builds simple replacements for audio modules from one table that gives each module type its port
 * names, what it does with audio and when it counts as active. The factory looks the type up and
 * hands the row to a single module class, which creates the ports and remembers those called in0
 * to in3 and out0 to out3. Rendering touches only these and the shared work buffer; the other
 * inputs are summed but change nothing in the sound. Ports must therefore exist before a block is
 * processed.
 */
#include "StandInModules.h"

#include "params/ParameterIds.h"

#include <array>
#include <vector>

namespace brc::standins
{
namespace
{
// Two of these, amplifier and groupOut, deliver their signal by adding to the work buffer and
// write no output port; inNode is the one that reads from it.
enum class Behaviour
{
    silent,        // outputs written as silence
    passThrough,   // output "outK" = input "inK"
    inNode,        // outputs from the work buffer at the channel offset
    amplifier,     // "in0"/"in1" added into the work buffer at the channel offset
    groupOut,      // "in0"/"in1" added into work-buffer channels 0 and 1
    limiter,       // "out0" = "in0" + "in2", "out1" = "in1" + "in3"; "out2"/"out3" silent
    nothing        // no ports, nothing to render
};

// Chooses the enable parameter in the constructor and the test in isActive(). base and ownOn share
// the same test there and differ only in which parameter is bound.
enum class Activity
{
    base,          // base rule on the enable parameter (none unless the engine binds one)
    ownOn,         // its own "on" parameter is the enable parameter
    ownOnExact,    // as ownOn, and inactive unless its own "on" reads exactly 1
    always         // always active
};

// One row of the table. Ports are created in the order listed, and a name such as "in0" or "out1"
// also ties the port to a signal channel, so renaming it cuts that channel off.
struct TypeSpec
{
    const char* type;
    std::vector<const char*> inputs;
    std::vector<const char*> outputs;
    Behaviour behaviour;
    Activity activity;
};

// Each macro expands to four separate list elements, so a row can add further names after it.
#define BRC_FOUR_IN "in0", "in1", "in2", "in3"
#define BRC_FOUR_OUT "out0", "out1", "out2", "out3"

const std::vector<TypeSpec>& getTypeSpecs()
{
    // Built on the first call and kept until the program ends. Modules hold references to its
    // rows, so the table must stay constant and outlive them.
    static const std::vector<TypeSpec> specs {
        // Modulation level
        { "Trigger", {}, { "trigger", "velocity" }, Behaviour::silent, Activity::base },
        { "Lfo", { "trigIn" }, { "out" }, Behaviour::silent, Activity::always },
        { "PerformMod", { "trigIn", "velIn", "amountModIn", "velSenseModIn" }, { "out" }, Behaviour::silent, Activity::base },

        // Voice groups
        { "KeyFollow", {}, { "out0", "out1", "trigger", "follow", "velocity", "midinote" }, Behaviour::silent, Activity::base },
        { "ADSR", { "trigger_in", "velocity_in" }, { "adsr_out" }, Behaviour::silent, Activity::base },
        { "Engines", {}, {}, Behaviour::nothing, Activity::ownOn },
        { "MultiSampler",
          { "keyfollow_in", "trigger_in", "vol_mod_in", "velocity_in", "pitch_mod_in", "midinote_in", "tuneModIn", "pitchModIn" },
          { "out0", "out1" }, Behaviour::silent, Activity::ownOnExact },
        { "Sampler", { "keyfollow_in", "trigger_in", "vol_mod_in", "pitch_mod_in", "tuneModIn" }, { "out0", "out1" },
          Behaviour::silent, Activity::ownOnExact },
        { "AnalogOscillator",
          { "pitch_mod_in", "keyfollow_in", "trigger_in", "vol_adsr_in", "pitchModIn", "detuneModIn", "mixModIn" },
          { "out0", "out1", "scopeTriggerOut", "scopeOut" }, Behaviour::silent, Activity::ownOnExact },
        { "Atmosphere", { "keyfollow_in", "trigger_in", "vol_mod_in", "tuneModIn" }, { "out0", "out1" },
          Behaviour::silent, Activity::ownOn },
        { "AnalogFilter", { "in0", "in1", "keyfollow_mod_in", "cutoffModIn", "driveModIn", "drywetModIn" }, { "out0", "out1" },
          Behaviour::passThrough, Activity::base },
        { "VCA", { "in0", "in1", "adsr_in", "vel_in" }, { "out0", "out1" }, Behaviour::amplifier, Activity::base },
        { "GroupOut", { "in0", "in1" }, { "out0", "out1" }, Behaviour::groupOut, Activity::base },

        // Chain nodes
        { "InNode", { BRC_FOUR_IN }, { BRC_FOUR_OUT }, Behaviour::inNode, Activity::base },
        { "Bypass", { BRC_FOUR_IN }, { BRC_FOUR_OUT }, Behaviour::passThrough, Activity::ownOn },
        { "SlotNode", { BRC_FOUR_IN }, { BRC_FOUR_OUT }, Behaviour::passThrough, Activity::always },
        { "OutNode", { "in0", "in1" }, { "out0", "out1" }, Behaviour::passThrough, Activity::base },
        { "Crossfader", { BRC_FOUR_IN, "levelModIn", "chAGainModIn", "chBGainModIn", "chABalModIn", "chBBalModIn" },
          { BRC_FOUR_OUT }, Behaviour::passThrough, Activity::base },
        { "Limiter", { BRC_FOUR_IN, "sidechainIn0" }, { BRC_FOUR_OUT }, Behaviour::limiter, Activity::base },
        { "OutModule", { "in0", "in1", "levelModIn" }, { "out0", "out1" }, Behaviour::passThrough, Activity::base },

        // Insert effects
        { "Crusher", { "in0", "in1", "amountModIn", "decimationModIn", "lowModIn", "highModIn", "drywetModIn" },
          { "out0", "out1" }, Behaviour::passThrough, Activity::ownOn },
        { "Waveshaper", { "in0", "in1", "amountModIn", "lowModIn", "highModIn", "drywetModIn" }, { "out0", "out1" },
          Behaviour::passThrough, Activity::ownOn },
        { "Noise", { "in0", "in1", "noiseADSRIn", "amountModIn", "balanceModIn", "lowModIn", "highModIn", "drywetModIn" },
          { "out0", "out1" }, Behaviour::passThrough, Activity::ownOn },
        { "TapeDrive",
          { "in0", "in1", "amountModIn", "wobbleModIn", "driveModIn", "noiseModIn", "lowModIn", "highModIn", "drywetModIn" },
          { "out0", "out1" }, Behaviour::passThrough, Activity::ownOn },
        { "TubeDistortion", { "in0", "in1", "amountModIn", "driveModIn", "blendModIn", "midsModIn", "drywetModIn" },
          { "out0", "out1" }, Behaviour::passThrough, Activity::ownOn },
        { "Chorus", { "in0", "in1", "amountModIn", "drywetModIn" }, { "out0", "out1" }, Behaviour::passThrough, Activity::ownOn },
        { "Lazer", { "in0", "in1", "amountModIn", "drywetModIn" }, { "out0", "out1" }, Behaviour::passThrough, Activity::ownOn },
        { "Vintage", { "in0", "in1", "amountModIn", "drywetModIn" }, { "out0", "out1" }, Behaviour::passThrough, Activity::ownOn },

        // Master effects
        { "Reverb", { BRC_FOUR_IN, "decayModIn", "drywetAModIn", "drywetBModIn", "outGainModIn" }, { BRC_FOUR_OUT },
          Behaviour::passThrough, Activity::ownOn },
        { "Shimmer",
          { BRC_FOUR_IN, "decayModIn", "pitchModIn", "delayMsModIn", "drywetAModIn", "drywetBModIn", "outGainModIn" },
          { BRC_FOUR_OUT }, Behaviour::passThrough, Activity::ownOn },
        { "Grains",
          { BRC_FOUR_IN, "positionModIn", "sizeModIn", "pitchModIn", "densityModIn", "feedbackModIn", "reverbModIn",
            "freezeModIn", "drywetAModIn", "drywetBModIn", "outGainModIn" },
          { BRC_FOUR_OUT }, Behaviour::passThrough, Activity::ownOn },
        { "Delay", { BRC_FOUR_IN, "delayTimeMsModIn", "drywetAModIn", "drywetBModIn", "outGainModIn" }, { BRC_FOUR_OUT },
          Behaviour::passThrough, Activity::ownOn },
        { "Eq", { BRC_FOUR_IN, "drywetAModIn", "drywetBModIn", "outGainModIn" }, { BRC_FOUR_OUT },
          Behaviour::passThrough, Activity::ownOn },
        { "OTTCompressor", { BRC_FOUR_IN, "threshold3ModIn", "drywetAModIn", "drywetBModIn", "outGainModIn" },
          { BRC_FOUR_OUT }, Behaviour::passThrough, Activity::ownOn },
    };

    return specs;
}

#undef BRC_FOUR_IN
#undef BRC_FOUR_OUT

// Compares the whole name, case included, and gives a null pointer for a type the table lacks.
const TypeSpec* findSpec (const juce::String& type)
{
    for (const auto& spec : getTypeSpecs())
        if (type == spec.type)
            return &spec;

    return nullptr;
}

class StandInModule final : public AudioModule
{
public:
    StandInModule (const ModuleInfo& record, const TypeSpec& typeSpec, const ParamLookup& lookupParam)
        : AudioModule (record), spec (typeSpec)
    {
        if (spec.activity == Activity::ownOn || spec.activity == Activity::ownOnExact)
        {
            // Stays null when there is no lookup function or the lookup finds nothing; isActive()
            // then treats an ownOnExact module as inactive.
            ownOn = lookupParam != nullptr ? lookupParam (buildModuleParamId (info, "on")) : nullptr;
            setEnableParam (ownOn);
        }

        // Called last, when spec, ownOn and the port arrays are already set, so an override
        // reached from here can use them.
        initialise();
    }

    // The ports are added first because the pairing below looks them up by name. A type with two
    // channels, such as "OutNode", leaves entries 2 and 3 null, and the passThrough case skips
    // those.
    void createPorts() override
    {
        for (const auto* name : spec.inputs)
            addInput (name);

        for (const auto* name : spec.outputs)
            addOutput (name);

        // Pairs "inK" -> "outK" for the modules that pass their signal on.
        for (int k = 0; k < 4; ++k)
        {
            auto* in = getInput ("in" + juce::String (k));
            auto* out = getOutput ("out" + juce::String (k));
            channelInputs[(size_t) k] = in;
            channelOutputs[(size_t) k] = out;
        }
    }

    void prepare (double newSampleRate, int newBlockSize) override
    {
        AudioModule::prepare (newSampleRate, newBlockSize);
        reset();
    }

    bool isActive() override
    {
        switch (spec.activity)
        {
            case Activity::always:
                return true;

            // Stricter than ownOn: a value of 0.5 makes the module inactive here, whatever the
            // base rule would say. At exactly 1 the base rule still has the last word.
            case Activity::ownOnExact:
                if (ownOn == nullptr || readParamValue (*ownOn) != 1.0f)
                    return false;
                return AudioModule::isActive();

            case Activity::base:
            case Activity::ownOn:
                return AudioModule::isActive();
        }

        // Every case above returns, so only a value outside the enum gets here.
        return true;
    }

    void processBlock (EventBuffer&, juce::AudioBuffer<float>& buffer, int numSamples) override
    {
        // Has to come before the switch, whose cases read the input buffers.
        sumInputs (numSamples);

        switch (spec.behaviour)
        {
            case Behaviour::silent:
                clearOutputs();
                break;

            case Behaviour::passThrough:
                for (size_t k = 0; k < 4; ++k)
                    if (channelOutputs[k] != nullptr && channelInputs[k] != nullptr)
                        channelOutputs[k]->buffer.copyFrom (0, 0, channelInputs[k]->buffer, 0, 0, numSamples);
                break;

            case Behaviour::inNode:
                // With two channels the offset picks the pair: an offset of 2 copies work channels
                // 2 and 3 to out0 and out1. Otherwise channels 0 to 3 go straight to out0 to out3
                // and the offset is ignored.
                if (numChannels == 2)
                {
                    copyFromWorkBuffer (buffer, channelOffset, 0, numSamples);
                    copyFromWorkBuffer (buffer, channelOffset + 1, 1, numSamples);
                }
                else
                {
                    for (int k = 0; k < 4; ++k)
                        copyFromWorkBuffer (buffer, k, k, numSamples);
                }
                break;

            // Adds at unity gain, as the envelope and velocity inputs do not scale the signal. An
            // offset of 4 puts in0 on work channel 4 and in1 on channel 5, on top of what is
            // there.
            case Behaviour::amplifier:
                addToWorkBuffer (buffer, 0, channelOffset, numSamples);
                addToWorkBuffer (buffer, 1, channelOffset + 1, numSamples);
                break;

            case Behaviour::groupOut:
                addToWorkBuffer (buffer, 0, 0, numSamples);
                addToWorkBuffer (buffer, 1, 1, numSamples);
                break;

            case Behaviour::limiter:
                // The copy must precede the add, or it would overwrite the sum. No ceiling is
                // applied: 0.75 on in0 and 0.5 on in2 give 1.25 on out0. Ports are used without a
                // null check, so a row with this behaviour must list all four inputs and outputs.
                for (size_t k = 0; k < 2; ++k)
                {
                    auto& out = channelOutputs[k]->buffer;
                    out.copyFrom (0, 0, channelInputs[k]->buffer, 0, 0, numSamples);
                    out.addFrom (0, 0, channelInputs[k + 2]->buffer, 0, 0, numSamples);
                }
                channelOutputs[2]->buffer.clear();
                channelOutputs[3]->buffer.clear();
                break;

            case Behaviour::nothing:
                break;
        }
    }

    // Silences the outputs so that they do not keep the last active block. The work buffer is left
    // alone, so an inactive amplifier or groupOut adds nothing to it.
    void processInactive (int, juce::AudioBuffer<float>&) override
    {
        clearOutputs();
    }

private:
    void clearOutputs() noexcept
    {
        for (auto* output : outputs)
            output->buffer.clear();
    }

    void copyFromWorkBuffer (const juce::AudioBuffer<float>& work, int channel, int outputIndex, int numSamples) noexcept
    {
        auto* out = channelOutputs[(size_t) outputIndex];

        if (out == nullptr)
            return;

        // A channel the work buffer does not have becomes silence instead of an old block. The
        // length is capped at the buffer's own, so 512 samples asked of a 256-sample buffer copy
        // 256.
        if (juce::isPositiveAndBelow (channel, work.getNumChannels()))
            out->buffer.copyFrom (0, 0, work, channel, 0, juce::jmin (numSamples, work.getNumSamples()));
        else
            out->buffer.clear();
    }

    void addToWorkBuffer (juce::AudioBuffer<float>& work, int inputIndex, int channel, int numSamples) noexcept
    {
        auto* in = channelInputs[(size_t) inputIndex];

        // A missing input or channel is skipped, leaving the mix as it was. Adding rather than
        // copying lets several modules share a channel.
        if (in != nullptr && juce::isPositiveAndBelow (channel, work.getNumChannels()))
            work.addFrom (channel, 0, in->buffer, 0, 0, juce::jmin (numSamples, work.getNumSamples()));
    }

    const TypeSpec& spec;
    AudioParam* ownOn = nullptr;
    // Indexed by the K in "inK" and "outK", filled by createPorts(). These are plain pointers that
    // this class does not delete.
    std::array<Input*, 4> channelInputs {};
    std::array<Output*, 4> channelOutputs {};
};
} // namespace

// A null result means the type has no row; adding one to the table is enough to support it,
// provided an existing behaviour and activity fit.
std::unique_ptr<AudioModule> createStandInModule (const ModuleInfo& record, const ParamLookup& lookupParam)
{
    if (const auto* spec = findSpec (record.type))
        return std::make_unique<StandInModule> (record, *spec, lookupParam);

    return nullptr;
}
} // namespace brc::standins
