#pragma once

#include "core/EventBuffer.h"
#include "core/VoiceModuleControl.h"
#include "graph/AudioGraph.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace brc
{
class Synth;

/**
    A voice renders one group of the audio graph and carries the note that group plays.

    The voice hands a note start to the first module of its group (the key follow of a synth
    voice, the trigger of the modulation voice), which turns it into a note event at the right
    sample inside the voice's own event buffer; the modules further down react to that event in
    the same sub-block.

    Threads: the voice allocator and the engine's render call the note operations, reset and
    render while they hold the synth's voice lock (on the audio thread for notes and renders, on
    the message thread for resets); setPitchBend runs on the audio thread without the lock. The
    fields other threads read (the key-held flag, the mono layer and the one-layer flag) are
    atomics. Nothing here allocates after construction.
*/
class Voice
{
public:
    /** The note number a voice holds when it plays nothing. */
    static constexpr int noNote = 255;

    explicit Voice (AudioGraph::Group* groupToRender);
    virtual ~Voice();

    /** Finds the modules of the group that the voice drives. Construction thread. */
    virtual void collectModules() = 0;

    /** Renders one sub-block (numSamples at most 64) of the group into the mix bus: its own event
        buffer is cleared, then the group is processed when the voice sounds, else every module of
        the group runs its inactive step. True when the group was processed. The events given are
        not used: the group works on the voice's own buffer, which its key follow fills.
        Audio thread, voice lock held. */
    virtual bool render (EventBuffer& blockEvents, juce::AudioBuffer<float>& bus, int numSamples);

    /** Starts a note at samplePosition (samples inside the sub-block); velocity normalised 0-1. */
    virtual void startNote (const juce::MPENote& note, float velocity, int samplePosition) = 0;

    /** Stops the note: with tail-off the note is released, without it the voice is reset. */
    virtual void stopNote (const juce::MPENote& note, float velocity, int samplePosition, bool allowTailOff) = 0;

    /** A hard stop: idle at once, no release. */
    virtual void reset() = 0;

    /** The next release is the short one. Base: nothing. */
    virtual void setFastRelease() {}

    /** True when the note is one the voice's key follow holds. */
    virtual bool isKeyHeld (int note) = 0;

    /** The 14-bit wheel value (0..16383). Audio thread, no lock. */
    virtual void setPitchBend (int channel, int wheelValue) = 0;

    /** The note mode (0 each note afresh, 2 notes joining held ones glide, the mono voice's). */
    virtual void setVoiceMode (int mode) = 0;

    virtual bool isSounding() = 0;
    virtual bool isPlayingButReleased() = 0;

    /** True while the voice counts as sounding but adds nothing to the bus: it only counts its
        silent tail down. Base: false. Audio thread. */
    virtual bool restsInSilentTail() const noexcept { return false; }

    //==============================================================================
    const juce::MPENote& getNote() const noexcept { return note; }
    int getCurrentNoteNumber() const noexcept { return note.initialNote; }

    std::uint32_t getStartStamp() const noexcept { return startStamp; }
    void setStartStamp (std::uint32_t stamp) noexcept { startStamp = stamp; }

    std::uint8_t getStartKind() const noexcept { return startKind; }
    void setStartKind (std::uint8_t kind) noexcept { startKind = kind; }

    /** The key-held flag; cleared on every release and reset. Any thread. */
    bool hasKeyHeld() const noexcept { return keyHeld.load(); }
    void setKeyHeld (bool held) noexcept { keyHeld.store (held); }

    bool isMonoVoice() const noexcept { return monoVoiceFlag; }

    /** The layer mono mode gives the mono voice (0 or 1), -1 otherwise. Any thread. */
    int getMonoLayer() const noexcept { return monoLayer.load(); }
    void setMonoLayer (int layer) noexcept { monoLayer.store (layer); }

    /** Set by mono mode while the voice plays one of its two layers only. Any thread. */
    bool playsSingleLayer() const noexcept { return singleLayer.load(); }
    void setSingleLayer (bool single) noexcept { singleLayer.store (single); }

    AudioGraph::Group* getGroup() const noexcept { return group; }

    /** The events the group received in the last render (its key follow's note events). */
    const EventBuffer& getEvents() const noexcept { return events; }

protected:
    /** Marks the voice idle: key state off, no note number. */
    void clearNote() noexcept;

    EventBuffer events;
    std::uint32_t startStamp = 0;
    juce::MPENote note;
    std::atomic<bool> keyHeld { false };
    std::atomic<int> monoLayer { -1 };
    bool monoVoiceFlag = false;
    std::atomic<bool> singleLayer { false };
    std::uint8_t startKind = 0;
    AudioGraph::Group* const group;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Voice)
};

//==============================================================================
/**
    A voice over one of the per-voice groups "Voice0" to "Voice32" of the "Synth" level: the 32
    polyphonic voices and the mono voice ("Voice32").

    Its modules are found once, by type in group order: the key follow, the two amplitude
    envelopes (the 1st and 4th ADSR), the five layer modules of each layer (MultiSampler, Sampler,
    AnalogOscillator, Atmosphere, AnalogFilter) and four scope taps (the first input of each VCA
    and the first output of each layer's oscillator).
*/
class SynthVoice : public Voice
{
public:
    static constexpr int numLayerModules = 5;
    static constexpr int numScopeTaps = 4;

    /** Builds the voice over the group and collects its modules. The mono voice plays in the
        mono note mode. Construction thread (message thread). */
    SynthVoice (AudioGraph::Group* groupToRender, bool isTheMonoVoice = false);
    ~SynthVoice() override;

    void collectModules() override;
    void startNote (const juce::MPENote& newNote, float velocity, int samplePosition) override;
    void stopNote (const juce::MPENote& noteToStop, float velocity, int samplePosition, bool allowTailOff) override;
    void reset() override;
    void setFastRelease() override;
    bool isKeyHeld (int noteNumber) override;
    void setPitchBend (int channel, int wheelValue) override;
    void setVoiceMode (int mode) override;

    /** Renders the group as Voice::render does, except in the silent tail: once both amplitude
        envelopes have ended their release and nothing reaches the mix bus (both VCAs' envelope
        inputs and the group output's inputs carry the cleared mark), the voice stops running
        its sound modules. It then renders only its key follow and its two amplitude envelopes
        (which count the tail down) and its other modules hold their outputs clear; the next
        note it plays first resets those modules, so that it starts from a defined state. */
    bool render (EventBuffer& blockEvents, juce::AudioBuffer<float>& bus, int numSamples) override;

    /** Rendering several voices in lockstep, in three steps. beginLockstep answers true when the
        voice plays its whole group in this sub-block (it sounds and its tail is not frozen): its
        event buffer is cleared and its group begun (AudioGraph::Group::beginSteps); the caller
        then runs the group's modules with processStep, module by module over all such voices,
        with getLockstepEvents, and ends with finishLockstep, which freezes the tail as render
        does. Otherwise the voice is rendered here entirely as render renders it, and `rendered`
        receives render's answer. Audio thread, voice lock held. */
    bool beginLockstep (EventBuffer& blockEvents, juce::AudioBuffer<float>& bus, int numSamples, bool& rendered);
    EventBuffer& getLockstepEvents() noexcept { return events; }
    void finishLockstep (juce::AudioBuffer<float>& bus, int numSamples);

    /** True while the voice rests in its silent tail (see render). Any thread. */
    bool isTailFrozen() const noexcept { return tailFrozen.load (std::memory_order_relaxed); }
    bool restsInSilentTail() const noexcept override { return isTailFrozen(); }

    /** True while either amplitude envelope is not idle, else while the note is valid. */
    bool isSounding() override;

    /** Sounding with an amplitude envelope in its release or silent tail. */
    bool isPlayingButReleased() override;

    /** Sets the disabled flag of every module of layer 1 (layer 0) or layer 2 (any other layer).
        Message thread; the audio thread sees it at its next sub-block. */
    void setLayerModulesDisabled (int layer, bool disabled) noexcept;

    /** The first module of the group whose instance name equals the text ("VCA1"), or null.
        Message thread (a linear search). */
    AudioModule* getModule (const juce::String& instanceName) const;

    /** Scope tap 0..3 as a channel of numSamples samples: layer 1's VCA product (its first
        input times its envelope) and oscillator output, then layer 2's; a silent channel when
        the tap does not exist. Audio thread, between sub-blocks (an amplifier may make its
        product when its tap is read). */
    const float* getScopeTap (int index) const noexcept;

    /** The modules of a layer (0 or 1), in the order MultiSampler, Sampler, AnalogOscillator,
        Atmosphere, AnalogFilter; null entries for types the group lacks. */
    const std::array<AudioModule*, numLayerModules>& getLayerModules (int layer) const noexcept
    {
        return layer == 0 ? layer1Modules : layer2Modules;
    }

    VoiceKeyFollow* getKeyFollow() const noexcept { return keyFollow; }
    VoiceEnvelope* getAmpEnvelope (int layer) const noexcept { return ampEnvelopes[layer == 0 ? 0u : 1u]; }

    /** The note mode: 0, each note afresh (the polyphonic voices); 2, notes joining held ones
        glide to them (the mono voice). */
    static constexpr int polyphonicNoteMode = 0;
    static constexpr int monoNoteMode = 2;
    int getVoiceMode() const noexcept { return noteMode.load(); }

private:
    AudioModule* keyFollowModule = nullptr;
    VoiceKeyFollow* keyFollow = nullptr;
    std::atomic<int> noteMode { polyphonicNoteMode };
    std::array<AudioModule*, 2> ampEnvelopeModules {};
    std::array<VoiceEnvelope*, 2> ampEnvelopes {};
    std::array<AudioModule*, numLayerModules> layer1Modules {};
    std::array<AudioModule*, numLayerModules> layer2Modules {};
    std::array<const float*, numScopeTaps> scopeTaps {};
    std::array<LayerScopeTap*, 2> amplifierTaps {};

    /** Whether the amplitude envelopes have ended and nothing of the voice reaches the bus. */
    bool tailIsSilent() const noexcept;

    /** Resets every module the frozen tail left standing. */
    void thawTail() noexcept;

    // What a frozen tail still renders (group indices of the key follow and the two amplitude
    // envelopes, ascending) and what tells that the voice adds nothing to the bus.
    std::array<int, 3> tailModuleIndices {};
    int numTailModules = 0;
    std::array<const Input*, 6> busFeeds {};
    std::array<AudioModule*, 6> busFeedModules {};
    int numBusFeeds = 0;
    std::atomic<bool> tailFrozen { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthVoice)
};

//==============================================================================
/**
    The voice over "Modulation0": it gates the trigger, which starts the LFOs and the
    performance modulator with the first note of a phrase and ends them with the last release.
    It always counts as sounding, so its group is processed every sub-block.
*/
class ModVoice : public Voice
{
public:
    explicit ModVoice (AudioGraph::Group* groupToRender);
    ~ModVoice() override;

    void collectModules() override;
    void startNote (const juce::MPENote& newNote, float velocity, int samplePosition) override;
    void stopNote (const juce::MPENote& noteToStop, float velocity, int samplePosition, bool allowTailOff) override;
    void reset() override;
    bool isKeyHeld (int) override { return false; }
    void setPitchBend (int, int) override {}
    void setVoiceMode (int) override {}
    bool isSounding() override { return true; }
    bool isPlayingButReleased() override { return isSounding(); }

    VoiceTrigger* getTrigger() const noexcept { return trigger; }

    /** A played note started a polyphonic voice: the group's LFOs hear of it (startsPhrase when
        no other key was held). Audio thread, under the synth's voice lock. */
    void playedNoteStarted (int samplePosition, bool startsPhrase) noexcept;

private:
    AudioModule* triggerModule = nullptr;
    VoiceTrigger* trigger = nullptr;

    static constexpr int maxRestartTargets = 4;
    std::array<PlayedNoteRestart*, maxRestartTargets> restartTargets {};
    int numRestartTargets = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModVoice)
};

/** Creates the voices of the graph and hands them to the synth: a polyphonic voice over
    "Voice0" .. "Voice<G-2>" for the G groups of the "Synth" level (32 with the standard graph),
    the mono voice over "Voice<G-1>" (its VCA1 mixing into bus channels 0 and 1, its VCA2 into
    2 and 3), and the modulation voice over "Modulation0" when the graph has that level.
    Message thread, once, after the graph is built. */
void createVoices (Synth& synth, const AudioGraph& graph);
} // namespace brc
