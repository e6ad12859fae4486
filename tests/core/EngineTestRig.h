#pragma once

// A processor whose voice modules can be watched: the key follow, the envelopes, the trigger,
// the oscillators, the insert chains' input nodes and the master crossfader are small probes
// that behave in the simplest honest way and record what reaches them. The voice filters, the
// master limiter and the master output are probes that pass their signal on unchanged, so that
// the probes' levels and the engine's own fades reach the host buffer sample by sample (the
// real filter's ladder, the limiter's look-ahead and the output's fade-in would hide them).
// Every other module is the product's own.

#include "core/Engine.h"
#include "core/PluginProcessor.h"
#include "core/VoiceModuleControl.h"
#include "library/PresetManager.h"
#include "params/ParameterManager.h"

#include <array>
#include <atomic>
#include <bitset>
#include <functional>
#include <memory>

namespace orvelle::enginetest
{
/** What the probes saw, in fixed arrays (the probes run on the audio thread and must not
    allocate). Cleared by the rig. */
struct ProbeLog
{
    static constexpr int capacity = 4096;

    struct NoteStart
    {
        int voice;       // the group index: 0..31 polyphonic, 32 the mono voice
        int note;
        int position;    // sample inside the sub-block
        int subBlock;    // index of the sub-block since the log was cleared
    };

    void clear()
    {
        numSubBlocks = 0;
        numStarts = 0;
    }

    void addSubBlock (int numSamples)
    {
        if (numSubBlocks < capacity)
            subBlockSizes[(size_t) numSubBlocks] = numSamples;

        ++numSubBlocks;
    }

    void addStart (const NoteStart& start)
    {
        if (numStarts < capacity)
            starts[(size_t) numStarts++] = start;
    }

    std::array<int, capacity> subBlockSizes {};
    int numSubBlocks = 0;
    std::array<NoteStart, capacity> starts {};
    int numStarts = 0;
};

ProbeLog& probeLog();

/** A constant the master crossfader adds to its outputs, so that the master chain sounds
    without any voice (fades and silences can then be measured on the host buffer). */
std::atomic<float>& masterDrone();

/** Lengths of the probe envelope's release, fast release and silent tail (samples). */
constexpr int probeReleaseSamples = 128;
constexpr int probeFastReleaseSamples = 16;
constexpr int probeTailSamples = 64;

/** The level each probe oscillator plays while its gate is up: layer 1 +0.25 on "out0" and
    -0.25 on "out1", layer 2 +0.5 and -0.5. */
constexpr float layerLevel (int layer) noexcept { return 0.25f * static_cast<float> (layer); }

//==============================================================================
class ProbeKeyFollow final : public brc::AudioModule,
                             public brc::VoiceKeyFollow
{
public:
    explicit ProbeKeyFollow (const brc::ModuleInfo& record);

    void createPorts() override;
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& bus, int numSamples) override;
    void processInactive (int, juce::AudioBuffer<float>&) override;
    void voiceReset() override;

    void startNote (int note, float velocity, int samplePosition) noexcept override;
    void startLegatoNote (int note, int samplePosition) noexcept override;
    void releaseNote (int note, int samplePosition) noexcept override;
    void setPitchWheel (float wheel) noexcept override { pitchWheel = wheel; }
    int getCurrentNote() const noexcept override { return currentNote; }
    bool isNoteHeld (int note) const noexcept override { return note >= 0 && note < 128 && held.test ((size_t) note); }
    int getNumHeldNotes() const noexcept override { return static_cast<int> (held.count()); }

    float getPitchWheel() const noexcept { return pitchWheel; }
    bool isGateOn() const noexcept { return gate; }
    int getLegatoStarts() const noexcept { return legatoStarts; }

private:
    std::bitset<128> held;
    int currentNote = -1;
    bool pendingStart = false, pendingEnd = false, gate = false;
    int startPosition = -1, endPosition = -1;
    float pitchWheel = 0.0f;
    int legatoStarts = 0;
    brc::Output* trigger = nullptr;
};

/** Attack and decay take no time: a gate start goes straight to sustain. A gate end releases
    for probeReleaseSamples (probeFastReleaseSamples after setFastRelease), then the silent tail
    lasts probeTailSamples before the stage is idle again. */
class ProbeEnvelope final : public brc::AudioModule,
                            public brc::VoiceEnvelope
{
public:
    explicit ProbeEnvelope (const brc::ModuleInfo& record);

    void createPorts() override;
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& bus, int numSamples) override;
    void processInactive (int, juce::AudioBuffer<float>&) override;
    void reset() override;
    void voiceReset() override;

    int getStage() const noexcept override { return stage.load(); }
    void setFastRelease (bool shouldReleaseFast) noexcept override { fast = shouldReleaseFast; }
    bool isFastReleasing() const noexcept { return fast.load(); }

private:
    std::atomic<int> stage { idleStage };
    std::atomic<bool> fast { false };
    int countdown = 0;
    brc::Input* gateIn = nullptr;
    brc::Output* out = nullptr;
};

class ProbeTrigger final : public brc::AudioModule,
                           public brc::VoiceTrigger
{
public:
    explicit ProbeTrigger (const brc::ModuleInfo& record);

    void createPorts() override;
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& bus, int numSamples) override;
    void processInactive (int, juce::AudioBuffer<float>&) override {}
    void voiceReset() override;

    void noteOn (int note, float velocity, int samplePosition) noexcept override;
    void noteOff (int note, int samplePosition) noexcept override;

    int getNumGateStarts() const noexcept { return gateStarts; }
    int getNumGateEnds() const noexcept { return gateEnds; }
    int getNumHeld() const noexcept { return static_cast<int> (held.count()); }

private:
    std::bitset<128> held;
    int gateStarts = 0, gateEnds = 0;
};

class ProbeOscillator final : public brc::AudioModule
{
public:
    explicit ProbeOscillator (const brc::ModuleInfo& record);

    void createPorts() override;
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& bus, int numSamples) override;
    void processInactive (int, juce::AudioBuffer<float>&) override;

private:
    brc::Input* gateIn = nullptr;
};

/** The insert chains' input node: takes its two channels from the mix bus at its channel
    offset, and counts how it was run. */
class CountingInNode final : public brc::AudioModule
{
public:
    explicit CountingInNode (const brc::ModuleInfo& record);

    void createPorts() override;
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& bus, int numSamples) override;
    void processInactive (int, juce::AudioBuffer<float>&) override;
    void reset() override { ++resets; }

    std::atomic<int> processed { 0 }, inactive { 0 }, resets { 0 };
};

/** The master crossfader: inputs k to outputs k, plus the drone, with the four live level
    values of the crossfader. */
class ProbeCrossfader final : public brc::AudioModule
{
public:
    explicit ProbeCrossfader (const brc::ModuleInfo& record);

    void createPorts() override;
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& bus, int numSamples) override;
    void processInactive (int, juce::AudioBuffer<float>&) override;
    float* valuePointer (const juce::String& name) override;

    float rmsOut0A = 0.0f, rmsOut1A = 0.0f, rmsOut0B = 0.0f, rmsOut1B = 0.0f;
};

/** Passes input k to output k unchanged and at once, with the ports of its type (the voice
    filters and the master output). */
class PassThroughProbe final : public brc::AudioModule
{
public:
    explicit PassThroughProbe (const brc::ModuleInfo& record);

    void createPorts() override;
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& bus, int numSamples) override;
    void processInactive (int, juce::AudioBuffer<float>&) override;

private:
    std::array<std::pair<brc::Input*, brc::Output*>, 4> pairs {}; // "inK" and "outK", where the type has them
};

/** Adds the second stereo pair onto the first ("in0" + "in2" to "out0", "in1" + "in3" to
    "out1"; "out2" and "out3" silent), at once and at unity gain, with the master limiter's
    ports. */
class PairFoldProbe final : public brc::AudioModule
{
public:
    explicit PairFoldProbe (const brc::ModuleInfo& record);

    void createPorts() override;
    void processBlock (EventBuffer& events, juce::AudioBuffer<float>& bus, int numSamples) override;
    void processInactive (int, juce::AudioBuffer<float>&) override;
};

/** The probes for their types, the product's module for every other type. */
std::unique_ptr<brc::AudioModule> makeProbeModule (const brc::ModuleInfo& record, const brc::ModuleContext& context);

/** Engine options that build the graph from the probes. */
brc::EngineOptions probeOptions (std::function<void (brc::PresetManager&)> presetManagerCreated = {});

//==============================================================================
/** A processor with the probe graph, prepared at 48 kHz for blocks of up to 512 samples. */
struct EngineRig
{
    explicit EngineRig (bool standalone = false, std::function<void (brc::PresetManager&)> presetManagerCreated = {});

    /** A processor built with the given options (empty options: the modules the product ships). */
    EngineRig (bool standalone, brc::EngineOptions options);
    ~EngineRig();

    brc::Engine& engine() { return processor.getEngine(); }
    brc::PresetManager& presets() { return engine().getPresetManager(); }
    brc::AudioParam& param (const juce::String& id);

    /** Stores a value as the editor does (source 1). */
    void set (const juce::String& id, float value, int source = brc::ParamChangeSource::control);

    /** Both layers, their oscillators, and every bypass slot of the three chains switched on,
        so that a held note reaches the host buffer. */
    void openSignalPath();

    /** One sub-block straight through the engine (no processor road), into a stereo buffer. */
    void renderSubBlock (int numSamples = 64);

    /** One block through the processor; the MIDI buffer is the host's. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void processBlock (int numSamples);

    /** "numVoice" and "voiceMode" of the live preset's settings. */
    void setVoiceSettings (int numVoices, int voiceMode);

    template <typename ModuleType>
    ModuleType* module (const juce::String& moduleId)
    {
        return dynamic_cast<ModuleType*> (engine().getGraph().findModule (moduleId));
    }

    /** The polyphonic voices' notes as "index:note" pairs in voice order, then "m:note" for a
        sounding mono voice; voices without a valid note are left out. */
    juce::String describeVoices();

    PluginProcessor processor;
    juce::AudioBuffer<float> scratch { 2, 512 };
    juce::MidiBuffer midiScratch;
};
} // namespace orvelle::enginetest
