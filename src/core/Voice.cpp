/*
 * Renders the module group of each voice and passes its note starts and stops to the modules that
 * react to them. The constructors look those modules up once and keep plain pointers, so a group
 * must outlive its voice. A synth voice renders its whole group until its envelopes and bus inputs
 * fall silent, then renders only a frozen tail until startNote thaws it. A caller uses either
 * render alone or, when beginLockstep returns true, the group's own steps followed by
 * finishLockstep. createVoices builds the voices from the graph's groups and hands them to the
 * synth.
 */
#include "core/Voice.h"

#include "core/Synth.h"

namespace brc
{
namespace
{
// A silent channel for scope taps whose port does not exist; never written.
const std::array<float, Node::maxBlockSize> silentTap {};

// Keeps the group's own module order, which is what gives an index such as "the second VCA" its
// meaning. It may allocate, so it belongs to set-up and not to rendering.
juce::Array<AudioModule*> modulesOfType (const AudioGraph::Group& group, const char* typeName)
{
    juce::Array<AudioModule*> found;

    for (auto* module : group.getModules())
        if (module->getInfo().type == typeName)
            found.add (module);

    return found;
}

// Counts from 0 within one type. An index past the last match gives null, because juce::Array's
// operator[] returns a default value out of range: index 3 in a group with two ADSRs is null.
AudioModule* nthOfType (const AudioGraph::Group& group, const char* typeName, int index)
{
    return modulesOfType (group, typeName)[index];
}

// The pointer is kept after set-up, so it holds only as long as the port's buffer is not
// reallocated. A null result is replaced by the silent tap in getScopeTap.
const float* portChannel (Node* port) noexcept
{
    return port != nullptr ? port->buffer.getReadPointer (0) : nullptr;
}
} // namespace

//==============================================================================
Voice::Voice (AudioGraph::Group* groupToRender)
    : group (groupToRender)
{
    // Idle voices hold no note number, so that a press of note 0 finds none of them playing it.
    note.initialNote = noNote;
}

Voice::~Voice() = default;

// Returns true only when the group was really processed; without a group the bus is left
// untouched.
bool Voice::render (EventBuffer&, juce::AudioBuffer<float>& bus, int numSamples)
{
    events.clear();

    if (group == nullptr)
        return false;

    if (isSounding())
    {
        group->process (events, bus, numSamples);
        return true;
    }

    // An idle voice still visits its group, so that its outputs do not go on holding the last
    // rendered samples.
    group->processInactive (numSamples, bus);
    return false;
}

// The channel stays as it was. The missing note number is what makes note.isValid() false, and
// isSounding depends on that.
void Voice::clearNote() noexcept
{
    note.keyState = juce::MPENote::off;
    note.initialNote = noNote;
}

//==============================================================================
SynthVoice::SynthVoice (AudioGraph::Group* groupToRender, bool isTheMonoVoice)
    : Voice (groupToRender)
{
    monoVoiceFlag = isTheMonoVoice;
    noteMode = isTheMonoVoice ? monoNoteMode : polyphonicNoteMode;
    collectModules();
}

SynthVoice::~SynthVoice() = default;

// Any lookup here may come back null, so the other methods test each pointer instead of assuming a
// complete group. Without a group the pointers and counts keep their initial values.
void SynthVoice::collectModules()
{
    if (group == nullptr)
        return;

    keyFollowModule = nthOfType (*group, "KeyFollow", 0);
    keyFollow = dynamic_cast<VoiceKeyFollow*> (keyFollowModule);

    // Indices count from 0, so these are the group's first and fourth ADSR, for layer 1 and layer
    // 2.
    ampEnvelopeModules = { nthOfType (*group, "ADSR", 0), nthOfType (*group, "ADSR", 3) };

    for (size_t i = 0; i < ampEnvelopeModules.size(); ++i)
        ampEnvelopes[i] = dynamic_cast<VoiceEnvelope*> (ampEnvelopeModules[i]);

    // The order matters: further down, slot 0 is read as the multi-sampler, slot 1 as the sampler
    // and slot 2 as the oscillator.
    const char* layerTypes[numLayerModules] = { "MultiSampler", "Sampler", "AnalogOscillator", "Atmosphere", "AnalogFilter" };

    for (int i = 0; i < numLayerModules; ++i)
    {
        layer1Modules[(size_t) i] = nthOfType (*group, layerTypes[i], 0);
        layer2Modules[(size_t) i] = nthOfType (*group, layerTypes[i], 1);
    }

    auto vcas = modulesOfType (*group, "VCA");
    auto* vca1 = vcas[0];
    auto* vca2 = vcas[1];
    auto* oscillator1 = layer1Modules[2];
    auto* oscillator2 = layer2Modules[2];

    // The amplifiers' taps are their first input's product, which an amplifier may make only
    // when it is read.
    amplifierTaps = { dynamic_cast<LayerScopeTap*> (vca1), dynamic_cast<LayerScopeTap*> (vca2) };
    scopeTaps = { portChannel (vca1 != nullptr ? vca1->getInput ("in0") : nullptr),
                  portChannel (oscillator1 != nullptr ? oscillator1->getOutput ("out0") : nullptr),
                  portChannel (vca2 != nullptr ? vca2->getInput ("in0") : nullptr),
                  portChannel (oscillator2 != nullptr ? oscillator2->getOutput ("out0") : nullptr) };

    // A frozen tail renders the key follow and the amplitude envelopes, in group order.
    numTailModules = 0;

    // Walking the group from front to back leaves the indices in ascending order, which thawTail
    // needs.
    for (int i = 0; i < group->getModules().size(); ++i)
    {
        const auto* module = group->getModules()[i];

        if (numTailModules < (int) tailModuleIndices.size()
            && (module == keyFollowModule || module == ampEnvelopeModules[0] || module == ampEnvelopeModules[1]))
            tailModuleIndices[(size_t) numTailModules++] = i;
    }

    // What reaches the bus: each VCA's product (silent with a silent envelope input) and what
    // the group output adds.
    numBusFeeds = 0;
    // Each feed is stored with the module that reads it, at the same index, because tailIsSilent
    // ignores a feed whose module is not running. A missing module or port adds nothing.
    const auto addFeed = [this] (AudioModule* module, const char* portName)
    {
        if (module != nullptr && numBusFeeds < (int) busFeeds.size())
            if (const auto* input = module->getInput (portName))
            {
                busFeeds[(size_t) numBusFeeds] = input;
                busFeedModules[(size_t) numBusFeeds++] = module;
            }
    };

    addFeed (vca1, "adsr_in");
    addFeed (vca2, "adsr_in");

    for (auto* groupOut : modulesOfType (*group, "GroupOut"))
    {
        addFeed (groupOut, "in0");
        addFeed (groupOut, "in1");
    }

    // The sample players of a layer learn which envelope shapes that layer's amplitude: the
    // multi-sampler and the sampler of layer 1 follow ADSR1, those of layer 2 ADSR4.
    for (int layer = 0; layer < 2; ++layer)
    {
        const auto& modules = layer == 0 ? layer1Modules : layer2Modules;
        auto* envelope = ampEnvelopeModules[(size_t) layer];

        if (auto* multiSampler = dynamic_cast<AmpEnvelopeLink*> (modules[0]))
        {
            if (envelope == nullptr)
                juce::Logger::writeToLog ("MultiSampler::setAdsr - Warning: Setting null ADSR");

            // A null envelope is passed on as well, so the link always matches what the group
            // holds.
            multiSampler->setAmpEnvelope (envelope);
        }

        if (auto* sampler = dynamic_cast<AmpEnvelopeLink*> (modules[1]))
            sampler->setAmpEnvelope (envelope);
    }
}

// The silence test runs after a full render, so the sub-block in which the tail falls silent is
// still complete and freezing begins with the next one. The flag is set only after the group has
// rendered, so a frozen voice always has a group.
bool SynthVoice::render (EventBuffer& blockEvents, juce::AudioBuffer<float>& bus, int numSamples)
{
    if (! tailFrozen.load (std::memory_order_relaxed))
    {
        const bool rendered = Voice::render (blockEvents, bus, numSamples);

        // From the next sub-block on the silent tail renders only what counts it down; the
        // other modules clear their outputs once now.
        if (rendered && tailIsSilent())
        {
            group->processInactive (numSamples, bus);
            tailFrozen.store (true, std::memory_order_relaxed);
        }

        return rendered;
    }

    events.clear();

    // The tail modules keep running while frozen, so the envelopes can still reach idle and end
    // the note. The voice then stays frozen, but silent, until startNote thaws it.
    if (! isSounding())
    {
        group->processInactive (numSamples, bus);
        return false;
    }

    group->processOnly (tailModuleIndices.data(), numTailModules, events, bus, numSamples);
    return true;
}

// True means that nothing is rendered yet: the caller must run the group's steps and then call
// finishLockstep. False means that the sub-block is already done by render, whose result is in
// "rendered"; on true that argument is left unchanged.
bool SynthVoice::beginLockstep (EventBuffer& blockEvents, juce::AudioBuffer<float>& bus, int numSamples, bool& rendered)
{
    if (! tailFrozen.load (std::memory_order_relaxed) && group != nullptr && isSounding())
    {
        events.clear();
        group->beginSteps();
        return true;
    }

    rendered = render (blockEvents, bus, numSamples);
    return false;
}

// Makes the same freeze decision as render. It belongs only after a beginLockstep that returned
// true, since it uses the group without testing it.
void SynthVoice::finishLockstep (juce::AudioBuffer<float>& bus, int numSamples)
{
    if (tailIsSilent())
    {
        group->processInactive (numSamples, bus);
        tailFrozen.store (true, std::memory_order_relaxed);
    }
}

// Silence needs both conditions: each envelope present is in its tail or idle stage, and each
// running module that feeds the bus has a cleared input. An envelope in its tail is not enough by
// itself, as a group output can still be adding sound.
bool SynthVoice::tailIsSilent() const noexcept
{
    for (auto* envelope : ampEnvelopes)
    {
        if (envelope == nullptr)
            continue;

        const int stage = envelope->getStage();

        if (stage != VoiceEnvelope::tailStage && stage != VoiceEnvelope::idleStage)
            return false;
    }

    for (int i = 0; i < numBusFeeds; ++i)
    {
        auto* module = busFeedModules[(size_t) i];
        // An inactive or disabled module adds nothing, so leftover samples at its input do not
        // hold up the freeze.
        const bool running = module->isActive() && ! module->isDisabled();

        if (running && ! busFeeds[(size_t) i]->samples().hasBeenCleared())
            return false;
    }

    return true;
}

// Resets the modules that stood still while frozen and spares the tail modules, which kept running
// and hold the current envelope state. One cursor is enough because the indices ascend: with tail
// indices 2, 5 and 8, modules 0 and 1 are reset, 2 is skipped, and the cursor waits for 5.
void SynthVoice::thawTail() noexcept
{
    int next = 0;

    for (int i = 0; i < group->getModules().size(); ++i)
    {
        if (next < numTailModules && tailModuleIndices[(size_t) next] == i)
        {
            ++next;
            continue;
        }

        // A reset may write the module's ports: a one-value mark made before it no longer holds.
        auto* module = group->getModules().getUnchecked (i);
        module->reset();
        module->noteStep();
    }

    tailFrozen.store (false, std::memory_order_relaxed);
}

void SynthVoice::startNote (const juce::MPENote& newNote, float velocity, int samplePosition)
{
    // Thawing comes first, so that its resets cannot wipe out anything the new note sets up.
    if (tailFrozen.load (std::memory_order_relaxed))
        thawTail();

    if (keyFollow != nullptr)
    {
        // A mono voice glides into legato only while another key is held; this path passes no
        // velocity on. The first key of a mono phrase, and every polyphonic note, takes the full
        // start.
        if (noteMode.load() == monoNoteMode && keyFollow->getNumHeldNotes() > 0)
            keyFollow->startLegatoNote (newNote.initialNote, samplePosition);
        else
            keyFollow->startNote (newNote.initialNote, velocity, samplePosition);
    }

    note = newNote;
}

// Without a tail this is a hard reset of the voice, whichever note is named. With one, only the
// named key is released, and the envelopes may keep the voice sounding after its note is cleared.
void SynthVoice::stopNote (const juce::MPENote& noteToStop, float, int samplePosition, bool allowTailOff)
{
    if (! allowTailOff)
    {
        reset();
        return;
    }

    if (keyFollow == nullptr)
    {
        clearNote();
        return;
    }

    keyFollow->releaseNote (noteToStop.initialNote, samplePosition);

    // With keys still held, the voice goes on under the note the key follow now plays. If 60 and
    // 64 are held and 64 is released, the record takes the number the key follow reports, so later
    // searches by note find the right key.
    if (keyFollow->getNumHeldNotes() == 0)
        clearNote();
    else
        note.initialNote = static_cast<juce::uint8> (keyFollow->getCurrentNote());
}

// Only the key follow and the amplitude envelopes are reset. The frozen flag is left alone, so
// after a reset during a frozen tail the remaining modules are reset by the next startNote.
void SynthVoice::reset()
{
    if (keyFollowModule != nullptr)
        keyFollowModule->voiceReset();

    for (auto* envelope : ampEnvelopeModules)
        if (envelope != nullptr)
            envelope->voiceReset();

    startStamp = 0;
    clearNote();
    keyHeld = false;
}

void SynthVoice::setFastRelease()
{
    for (auto* envelope : ampEnvelopes)
        if (envelope != nullptr)
            envelope->setFastRelease (true);
}

bool SynthVoice::isKeyHeld (int noteNumber)
{
    return keyFollow != nullptr && keyFollow->isNoteHeld (noteNumber);
}

void SynthVoice::setPitchBend (int, int wheelValue)
{
    // 0 gives -1, 8192 gives 0, 16383 gives 0.99988; worked out in double precision.
    if (keyFollow != nullptr)
        keyFollow->setPitchWheel (static_cast<float> (static_cast<double> (wheelValue) * (1.0 / 16384.0) * 2.0 - 1.0));
}

void SynthVoice::setVoiceMode (int mode)
{
    noteMode = mode;
}

// Either sign is enough: an envelope that is not idle covers the release after the note is
// cleared, and a valid note covers a voice whose envelopes are idle or absent.
bool SynthVoice::isSounding()
{
    for (auto* envelope : ampEnvelopes)
        if (envelope != nullptr && envelope->getStage() != VoiceEnvelope::idleStage)
            return true;

    return note.isValid();
}

// One envelope in release or tail is enough, even while the other layer's envelope is in another
// stage.
bool SynthVoice::isPlayingButReleased()
{
    if (! isSounding())
        return false;

    for (auto* envelope : ampEnvelopes)
    {
        if (envelope == nullptr)
            continue;

        const int stage = envelope->getStage();

        if (stage == VoiceEnvelope::releaseStage || stage == VoiceEnvelope::tailStage)
            return true;
    }

    return false;
}

// Layer 0 is the first layer and any other value means the second. Only the sources and the filter
// are switched; envelopes, key follow and amplifiers are shared with no other layer switch here
// and stay as they are.
void SynthVoice::setLayerModulesDisabled (int layer, bool disabled) noexcept
{
    for (auto* module : layer != 0 ? layer2Modules : layer1Modules)
        if (module != nullptr)
            module->setDisabled (disabled);
}

AudioModule* SynthVoice::getModule (const juce::String& instanceName) const
{
    return group != nullptr ? group->getModule (instanceName) : nullptr;
}

const float* SynthVoice::getScopeTap (int index) const noexcept
{
    if (juce::isPositiveAndBelow (index, numScopeTaps))
    {
        // Even taps belong to the amplifiers: index 2 asks amplifier 1, the second layer's. An
        // amplifier that offers no tap of its own falls through to the stored port channel, and
        // odd indices go straight there.
        if (index % 2 == 0)
            if (auto* amplifier = amplifierTaps[(size_t) index / 2])
                return amplifier->getScopeSamples();

        if (auto* tap = scopeTaps[(size_t) index])
            return tap;
    }

    return silentTap.data();
}

//==============================================================================
ModVoice::ModVoice (AudioGraph::Group* groupToRender)
    : Voice (groupToRender)
{
    collectModules();
}

ModVoice::~ModVoice() = default;

// Besides the trigger, this gathers the modules that want to hear of played notes, so that
// playedNoteStarted needs no casts while audio runs.
void ModVoice::collectModules()
{
    if (group == nullptr)
        return;

    triggerModule = nthOfType (*group, "Trigger", 0);
    trigger = dynamic_cast<VoiceTrigger*> (triggerModule);

    numRestartTargets = 0;

    for (auto* module : group->getModules())
        if (auto* target = dynamic_cast<PlayedNoteRestart*> (module); target != nullptr && numRestartTargets < maxRestartTargets)
            restartTargets[(size_t) numRestartTargets++] = target;
}

// Tells the restart targets about a played note without touching this voice's own note or trigger.
// Positions above 63 are held at 63, so 70 arrives as 63.
void ModVoice::playedNoteStarted (int samplePosition, bool startsPhrase) noexcept
{
    for (int i = 0; i < numRestartTargets; ++i)
        restartTargets[(size_t) i]->playedNoteStarted (juce::jmin (samplePosition, 63), startsPhrase);
}

void ModVoice::startNote (const juce::MPENote& newNote, float velocity, int samplePosition)
{
    if (trigger != nullptr)
        trigger->noteOn (newNote.initialNote, velocity, juce::jmin (samplePosition, 63));

    note = newNote;
}

// Unlike a synth voice, this one never falls back to another held key: a release clears its note
// record.
void ModVoice::stopNote (const juce::MPENote& noteToStop, float, int samplePosition, bool allowTailOff)
{
    if (! allowTailOff)
    {
        reset();
        return;
    }

    if (trigger != nullptr)
        trigger->noteOff (noteToStop.initialNote, juce::jmin (samplePosition, 63));

    clearNote();
}

void ModVoice::reset()
{
    if (triggerModule != nullptr)
        triggerModule->voiceReset();

    clearNote();
    startStamp = 0;
    keyHeld = false;
}

//==============================================================================
void createVoices (Synth& synth, const AudioGraph& graph)
{
    if (auto* synthLevel = graph.getLevel ("Synth"))
    {
        const int numGroups = synthLevel->getGroups().size();

        // The last group is left for the mono voice. With 33 groups, "Voice0" to "Voice31" become
        // polyphonic voices in that order and "Voice32" the mono voice; with one group there are
        // no polyphonic voices.
        for (int i = 0; i < numGroups - 1; ++i)
            if (auto* group = graph.getGroup ("Voice" + juce::String (i)))
                synth.addPolyVoice (std::make_unique<SynthVoice> (group));

        if (numGroups > 0)
        {
            if (auto* group = graph.getGroup ("Voice" + juce::String (numGroups - 1)))
            {
                auto mono = std::make_unique<SynthVoice> (group, true);

                // Offsets 0 and 2 give the mono voice's two amplifiers separate channels; the
                // polyphonic voices' offsets are not touched here.
                if (auto* vca = mono->getModule ("VCA1"))
                    vca->setChannelOffset (0);

                if (auto* vca = mono->getModule ("VCA2"))
                    vca->setChannelOffset (2);

                synth.setMonoVoice (std::move (mono));
            }
        }
    }

    if (graph.getLevel ("Modulation") != nullptr)
        if (auto* group = graph.getGroup ("Modulation0"))
            synth.setModVoice (std::make_unique<ModVoice> (group));
}
} // namespace brc
