/*
 * Builds an engine out of small predictable probe modules and drives it for tests. The factory
 * picks a probe by the type in the module record and falls back to the real module. Key-follow
 * probes write gate codes into an audio buffer (3 start, 2 held, 1 end, 0 closed), and the
 * envelope and oscillator probes decode them sample by sample. The log and the drone level are
 * shared by the whole process and are reset when a rig is constructed, so two rigs alive together
 * would disturb each other. The rig prepares the processor before rendering, and its helpers set
 * parameters, render blocks and report voices.
 */
#include "EngineTestRig.h"

#include "core/MidiEvent.h"
#include "dsp/ModuleFactory.h"
#include "support/CataloguePorts.h"
#include "support/TestSupport.h"

namespace orvelle::enginetest
{
// A function-local static is created on first use, so the probes and the tests reach the same log
// without depending on initialisation order between source files.
ProbeLog& probeLog()
{
    static ProbeLog log;
    return log;
}

// Atomic, so a test can change the level while another thread renders; ProbeCrossfader picks it up
// at its next block.
std::atomic<float>& masterDrone()
{
    static std::atomic<float> drone { 0.0f };
    return drone;
}

namespace
{
// The codes are small whole numbers, which a float holds exactly, so the truncating cast loses
// nothing. A null input reads as 0, a closed gate.
int gateCode (const brc::Input* input, int sample) noexcept
{
    return input != nullptr ? static_cast<int> (input->buffer.getSample (0, sample)) : 0;
}

void clearOutputs (const juce::OwnedArray<brc::Output>& outputs) noexcept
{
    for (auto* output : outputs)
        output->buffer.clear();
}
} // namespace

//==============================================================================
ProbeKeyFollow::ProbeKeyFollow (const brc::ModuleInfo& record) : AudioModule (record) { initialise(); }

void ProbeKeyFollow::createPorts()
{
    for (const auto* name : { "out0", "out1" })
        addOutput (name);

    trigger = addOutput ("trigger");

    for (const auto* name : { "follow", "velocity", "midinote" })
        addOutput (name);
}

// Turns the pending start and end into one code per sample. With the gate closed and a start at
// sample 2, a block of five reads 0 0 3 2 2; an end at sample 3 of the next block gives 2 2 2 1 0.
// The gate carries over between blocks. Pending positions count from the start of the block and
// must lie inside it to be met.
void ProbeKeyFollow::processBlock (EventBuffer& events, juce::AudioBuffer<float>&, int numSamples)
{
    sumInputs (numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        float code = gate ? 2.0f : 0.0f;

        // The start is tested first, so when a start and an end fall on the same sample, code 3 is
        // written there.
        if (pendingStart && i == startPosition)
        {
            code = 3.0f;
            gate = true;
            pendingStart = false;
            // The last value is the index of the sub-block logged most recently. ProbeTrigger does
            // that logging, so it has to be processed before this module for the index to mean the
            // current sub-block.
            probeLog().addStart ({ info.groupIndex, currentNote, i, probeLog().numSubBlocks - 1 });

            brc::MidiEvent on (1, currentNote, 100, 1);
            // The event gets the same position as code 3, so the note and the gate start on the
            // same sample.
            on.setSamplePosition (i);
            events.addEvent (on);
        }
        else if (pendingEnd && i == endPosition)
        {
            code = 1.0f;
            gate = false;
            pendingEnd = false;
            currentNote = -1;
        }

        trigger->buffer.setSample (0, i, code);
    }
}

// Output buffers keep their contents between blocks, so without this clear the modules reading
// them would see the codes of the last active block again.
void ProbeKeyFollow::processInactive (int, juce::AudioBuffer<float>&)
{
    clearOutputs (outputs);
}

void ProbeKeyFollow::voiceReset()
{
    held.reset();
    currentNote = -1;
    gate = pendingStart = pendingEnd = false;
}

// Forgets the keys held before, and cancels an end not yet rendered, which would otherwise close
// the gate of the new note.
void ProbeKeyFollow::startNote (int note, float, int samplePosition) noexcept
{
    held.reset();
    held.set ((size_t) note);
    currentNote = note;
    pendingStart = true;
    pendingEnd = false;
    startPosition = samplePosition;
}

// Unlike startNote, keeps the other keys held, so releasing this one can fall back to them. The
// gate still gets a fresh code 3, even if it is already open.
void ProbeKeyFollow::startLegatoNote (int note, int samplePosition) noexcept
{
    held.set ((size_t) note);
    currentNote = note;
    pendingStart = true;
    startPosition = samplePosition;
    ++legatoStarts;
}

// The gate ends only with the last held key. Until then the highest remaining key becomes the
// current note, without a new start code: with 60, 64 and 67 held, releasing 67 moves to 64.
void ProbeKeyFollow::releaseNote (int note, int samplePosition) noexcept
{
    if (note >= 0 && note < 128)
        held.reset ((size_t) note);

    if (held.none())
    {
        // A start still waiting to be rendered is dropped, so the next block carries the end code
        // alone.
        pendingStart = false;
        pendingEnd = true;
        endPosition = samplePosition;
        return;
    }

    for (int n = 127; n >= 0; --n)
        if (held.test ((size_t) n))
        {
            currentNote = n;
            break;
        }
}

//==============================================================================
ProbeEnvelope::ProbeEnvelope (const brc::ModuleInfo& record) : AudioModule (record) { initialise(); }

void ProbeEnvelope::createPorts()
{
    gateIn = addInput ("trigger_in");
    addInput ("velocity_in");
    out = addOutput ("adsr_out");
}

// A small state machine: code 3 enters sustain, code 1 enters release, and samples of code 0 count
// release and then tail down to idle. Code 2 changes nothing. The output is 1 in sustain only, so
// release and tail are silent but still distinguishable by stage.
void ProbeEnvelope::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    sumInputs (numSamples);
    int s = stage.load();

    for (int i = 0; i < numSamples; ++i)
    {
        const int code = gateCode (gateIn, i);

        if (code == 3)
        {
            // A fast release applies to one note; clearing it here keeps it from shortening the
            // release of the next.
            fast = false;
            s = sustainStage;
        }
        else if (code == 1)
        {
            s = releaseStage;
            countdown = fast ? probeFastReleaseSamples : probeReleaseSamples;
        }
        else if (code == 0 && (s == releaseStage || s == tailStage))
        {
            // The sample with code 1 only loads the countdown, and counting starts at the
            // following zero. A countdown of 2 therefore lasts two zero samples before the stage
            // moves on. The counter is a member, so a release can span several blocks.
            if (--countdown <= 0)
            {
                s = s == releaseStage ? tailStage : idleStage;
                countdown = probeTailSamples;
            }
        }

        out->buffer.setSample (0, i, s == sustainStage ? 1.0f : 0.0f);
    }

    // The loop works on a local copy and publishes it once, so a reader sees the stage at the end
    // of a block and none of those passed through within it.
    stage = s;
}

void ProbeEnvelope::processInactive (int, juce::AudioBuffer<float>&)
{
    out->buffer.clear();
}

// Leaves the fast flag as it is; voiceReset clears that too.
void ProbeEnvelope::reset()
{
    stage = idleStage;
    countdown = 0;
}

void ProbeEnvelope::voiceReset()
{
    reset();
    fast = false;
}

//==============================================================================
ProbeTrigger::ProbeTrigger (const brc::ModuleInfo& record) : AudioModule (record) { initialise(); }

void ProbeTrigger::createPorts()
{
    addOutput ("trigger");
    addOutput ("velocity");
}

void ProbeTrigger::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    sumInputs (numSamples);
    probeLog().addSubBlock (numSamples);
}

void ProbeTrigger::voiceReset()
{
    held.reset();
}

// Counts a start when a single key is held after the note-on, and noteOff counts an end when none
// is left. Playing 60, adding 64, then releasing both gives one start and one end.
void ProbeTrigger::noteOn (int note, float, int) noexcept
{
    held.set ((size_t) note);

    if (held.count() == 1)
        ++gateStarts;
}

void ProbeTrigger::noteOff (int note, int) noexcept
{
    // An off for a key that is not held is ignored; with no keys down it would otherwise count as
    // another end.
    if (! held.test ((size_t) note))
        return;

    held.reset ((size_t) note);

    if (held.none())
        ++gateEnds;
}

//==============================================================================
ProbeOscillator::ProbeOscillator (const brc::ModuleInfo& record) : AudioModule (record) { initialise(); }

void ProbeOscillator::createPorts()
{
    addInput ("pitch_mod_in");
    addInput ("keyfollow_in");
    gateIn = addInput ("trigger_in");

    for (const auto* name : { "vol_adsr_in", "pitchModIn", "detuneModIn", "mixModIn" })
        addInput (name);

    // out0 and out1 come first because processBlock writes the outputs by index.
    for (const auto* name : { "out0", "out1", "scopeTriggerOut", "scopeOut" })
        addOutput (name);
}

// Writes a constant level while the gate is open, chosen by the module's number so that layers can
// be told apart in the mix. The right output is the negated left, which exposes swapped or summed
// channels. The envelope input is not read, so the signal stops at code 1 whatever the envelope
// does.
void ProbeOscillator::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    sumInputs (numSamples);
    const float level = layerLevel (info.number);

    for (int i = 0; i < numSamples; ++i)
    {
        const int code = gateCode (gateIn, i);
        const float value = (code == 2 || code == 3) ? level : 0.0f;
        outputs[0]->buffer.setSample (0, i, value);
        outputs[1]->buffer.setSample (0, i, -value);
    }
}

void ProbeOscillator::processInactive (int, juce::AudioBuffer<float>&)
{
    clearOutputs (outputs);
}

//==============================================================================
CountingInNode::CountingInNode (const brc::ModuleInfo& record) : AudioModule (record) { initialise(); }

void CountingInNode::createPorts()
{
    for (const auto* name : { "in0", "in1", "in2", "in3" })
        addInput (name);

    for (const auto* name : { "out0", "out1", "out2", "out3" })
        addOutput (name);
}

// Copies two neighbouring bus channels, starting at the module's channel offset, to the first two
// outputs. With an offset of 2 on a stereo bus, channels 2 and 3 do not exist and both outputs are
// cleared, which also avoids reading past the bus.
void CountingInNode::processBlock (EventBuffer&, juce::AudioBuffer<float>& bus, int numSamples)
{
    sumInputs (numSamples);
    ++processed;

    for (int k = 0; k < 2; ++k)
    {
        const int channel = getChannelOffset() + k;

        if (channel < bus.getNumChannels())
            outputs[k]->buffer.copyFrom (0, 0, bus, channel, 0, numSamples);
        else
            outputs[k]->buffer.clear();
    }
}

void CountingInNode::processInactive (int, juce::AudioBuffer<float>&)
{
    ++inactive;
    clearOutputs (outputs);
}

//==============================================================================
ProbeCrossfader::ProbeCrossfader (const brc::ModuleInfo& record) : AudioModule (record) { initialise(); }

void ProbeCrossfader::createPorts()
{
    for (const auto* name : { "in0", "in1", "in2", "in3", "levelModIn", "chAGainModIn", "chBGainModIn", "chABalModIn", "chBBalModIn" })
        addInput (name);

    for (const auto* name : { "out0", "out1", "out2", "out3" })
        addOutput (name);
}

// Passes the four inputs straight through without any fading. The drone is added to the first two
// outputs only, and is read once so that it stays constant within a block.
void ProbeCrossfader::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    sumInputs (numSamples);
    const float drone = masterDrone().load();

    for (int k = 0; k < 4; ++k)
    {
        auto& out = outputs[k]->buffer;
        out.copyFrom (0, 0, inputs[k]->buffer, 0, 0, numSamples);

        if (k < 2 && drone != 0.0f)
            for (int i = 0; i < numSamples; ++i)
                out.setSample (0, i, out.getSample (0, i) + drone);
    }
}

void ProbeCrossfader::processInactive (int, juce::AudioBuffer<float>&)
{
    clearOutputs (outputs);
}

// The pointer refers to a member, so it is valid only as long as this module lives. Unknown names
// give null.
float* ProbeCrossfader::valuePointer (const juce::String& name)
{
    if (name == "rmsOut0A") return &rmsOut0A;
    if (name == "rmsOut1A") return &rmsOut1A;
    if (name == "rmsOut0B") return &rmsOut0B;
    if (name == "rmsOut1B") return &rmsOut1B;
    return nullptr;
}

//==============================================================================
namespace
{
/** The ports of the record's type (none for a type the catalogue does not have). */
const orvelle::test::TypePorts& portsOf (const brc::ModuleInfo& record)
{
    // Static because a reference to it is returned.
    static const orvelle::test::TypePorts none { "", {}, {} };
    const auto* ports = orvelle::test::findTypePorts (record.type);
    jassert (ports != nullptr);
    return ports != nullptr ? *ports : none;
}
} // namespace

PassThroughProbe::PassThroughProbe (const brc::ModuleInfo& record) : AudioModule (record) { initialise(); }

void PassThroughProbe::createPorts()
{
    for (const auto* id : portsOf (info).inputs)
        addInput (id);
    for (const auto* id : portsOf (info).outputs)
        addOutput (id);

    // Runs after the ports are added, since the pairs are looked up by name. A pair lacking either
    // side is skipped by processBlock.
    for (size_t k = 0; k < pairs.size(); ++k)
        pairs[k] = { getInput ("in" + juce::String (k)), getOutput ("out" + juce::String (k)) };
}

void PassThroughProbe::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    sumInputs (numSamples);

    for (size_t k = 0; k < pairs.size(); ++k)
        if (pairs[k].first != nullptr && pairs[k].second != nullptr)
            pairs[k].second->buffer.copyFrom (0, 0, pairs[k].first->buffer, 0, 0, numSamples);
}

void PassThroughProbe::processInactive (int, juce::AudioBuffer<float>&)
{
    clearOutputs (outputs);
}

PairFoldProbe::PairFoldProbe (const brc::ModuleInfo& record) : AudioModule (record) { initialise(); }

void PairFoldProbe::createPorts()
{
    for (const auto* id : portsOf (info).inputs)
        addInput (id);
    for (const auto* id : portsOf (info).outputs)
        addOutput (id);
}

// Adds the second input pair onto the first: 0.25 on in0 and 0.5 on in2 give 0.75 on out0, with no
// limiting. The ports are indexed without a check, so the catalogue entry needs at least four
// inputs and four outputs.
void PairFoldProbe::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    sumInputs (numSamples);

    for (int k = 0; k < 2; ++k)
    {
        auto& out = outputs[k]->buffer;
        out.copyFrom (0, 0, inputs[k]->buffer, 0, 0, numSamples);
        out.addFrom (0, 0, inputs[k + 2]->buffer, 0, 0, numSamples);
    }

    outputs[2]->buffer.clear();
    outputs[3]->buffer.clear();
}

void PairFoldProbe::processInactive (int, juce::AudioBuffer<float>&)
{
    clearOutputs (outputs);
}

//==============================================================================
std::unique_ptr<brc::AudioModule> makeProbeModule (const brc::ModuleInfo& record, const brc::ModuleContext& context)
{
    // Only the key follow of the Synth level is replaced; on other levels the real module is
    // built.
    if (record.type == "KeyFollow" && record.level == "Synth")
        return std::make_unique<ProbeKeyFollow> (record);

    if (record.type == "ADSR")
        return std::make_unique<ProbeEnvelope> (record);

    if (record.type == "Trigger")
        return std::make_unique<ProbeTrigger> (record);

    if (record.type == "AnalogOscillator")
        return std::make_unique<ProbeOscillator> (record);

    if (record.type == "InNode")
        return std::make_unique<CountingInNode> (record);

    if (record.type == "Crossfader")
        return std::make_unique<ProbeCrossfader> (record);

    if (record.type == "AnalogFilter" || record.type == "OutModule")
        return std::make_unique<PassThroughProbe> (record);

    if (record.type == "Limiter")
        return std::make_unique<PairFoldProbe> (record);

    return brc::createModule (record, context);
}

brc::EngineOptions probeOptions (std::function<void (brc::PresetManager&)> presetManagerCreated)
{
    brc::EngineOptions options;
    options.moduleFactory = makeProbeModule;
    options.presetManagerCreated = std::move (presetManagerCreated);
    return options;
}

//==============================================================================
EngineRig::EngineRig (bool standalone, std::function<void (brc::PresetManager&)> presetManagerCreated)
    : EngineRig (standalone, probeOptions (std::move (presetManagerCreated)))
{
    // The probes' drone sounds in the master chain without any voice, which no real module
    // does: an engine of probes never rests.
    engine().setRestingAllowed (false);
}

// Leaves the engine's resting setting alone, unlike the constructor that installs the probes.
EngineRig::EngineRig (bool standalone, brc::EngineOptions options)
    : processor (standalone, std::move (options))
{
    probeLog().clear();
    masterDrone() = 0.0f;
    // In JUCE, prepareToPlay does not itself store the rate and block size that the processor
    // reports, so they are set first, as a host would do.
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    midiScratch.ensureSize (4096);
}

EngineRig::~EngineRig()
{
    // The drone outlives the rig, so it is silenced here for whatever engine runs next.
    masterDrone() = 0.0f;
}

// The id must name an existing parameter: the assertion acts in debug builds only, and the pointer
// is dereferenced regardless.
brc::AudioParam& EngineRig::param (const juce::String& id)
{
    auto* p = engine().getParam (id);
    jassert (p != nullptr);
    return *p;
}

void EngineRig::set (const juce::String& id, float value, int source)
{
    param (id).setValueAndStore (value, source);
}

void EngineRig::openSignalPath()
{
    for (const auto* id : { "Synth-Engines1-On", "Synth-Engines2-On", "Synth-AnalogOscillator1-On", "Synth-AnalogOscillator2-On" })
        set (id, 1.0f);

    // Sets nine switches, from InsertFx-InsertFx0-Bypass1-On to MasterFx-MasterFx0-Bypass3-On.
    for (const auto* chain : { "InsertFx-InsertFx0", "InsertFx-InsertFx1", "MasterFx-MasterFx0" })
        for (int slot = 1; slot <= 3; ++slot)
            set (juce::String (chain) + "-Bypass" + juce::String (slot) + "-On", 1.0f);
}

// Calls the engine directly, without the processor's own block handling and without events.
void EngineRig::renderSubBlock (int numSamples)
{
    // The last argument keeps the allocation when the size shrinks, and old samples are not wiped
    // by the resize, hence the clear that follows.
    scratch.setSize (2, numSamples, false, false, true);
    scratch.clear();
    const EventBuffer none;
    engine().renderSubBlock (none, scratch);
}

void EngineRig::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processor.processBlock (buffer, midi);
}

// Renders with no incoming MIDI; the audio stays in the scratch buffer until the next render.
void EngineRig::processBlock (int numSamples)
{
    scratch.setSize (2, numSamples, false, false, true);
    scratch.clear();
    midiScratch.clear();
    processor.processBlock (scratch, midiScratch);
}

void EngineRig::setVoiceSettings (int numVoices, int voiceMode)
{
    // A ValueTree is a handle to shared data, so writing through this local changes the preset
    // state itself. The null arguments keep the writes out of any undo history.
    auto settings = presets().getPresetState().getOrCreateChildWithName (brc::ids::SETTINGS, nullptr);
    settings.setProperty (brc::ids::numVoice, numVoices, nullptr);
    settings.setProperty (brc::ids::voiceMode, voiceMode, nullptr);

    // The values follow the tree asynchronously, as they do when the settings page writes them.
    const int count = brc::Synth::voiceCountFromVar (numVoices);
    // The wait compares against converted values, because the engine may hold something other than
    // the raw numbers written to the tree.
    const int mode = brc::Synth::voiceModeFromVar (voiceMode);
    orvelle::test::pumpUntil ([&] { return engine().getVoiceCount() == count && engine().getVoiceMode() == mode; });
}

// Lists the voices that have a valid note as index:note, with the mono voice last, for example
// "0:60 2:64 m:48". The string is empty when no voice has one.
juce::String EngineRig::describeVoices()
{
    juce::StringArray parts;
    auto& synth = engine();

    for (int i = 0; i < synth.getNumPolyVoices(); ++i)
        if (auto* voice = synth.getPolyVoice (i); voice->getNote().isValid())
            parts.add (juce::String (i) + ":" + juce::String (voice->getCurrentNoteNumber()));

    if (auto* mono = synth.getMonoVoice(); mono != nullptr && mono->getNote().isValid())
        parts.add ("m:" + juce::String (mono->getCurrentNoteNumber()));

    return parts.joinIntoString (" ");
}
} // namespace orvelle::enginetest
