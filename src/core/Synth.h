#pragma once

#include "core/Voice.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace brc
{
/**
    The voice allocator of an instance: it owns every voice and decides which voice plays each
    note.

    The voices are 32 polyphonic voices (voice i renders the group "Voice" + i), the mono voice
    over "Voice32", which plays one sound layer monophonically while mono mode is on, and the
    modulation voice over "Modulation0". Two preset settings shape the allocation: "numVoice",
    how many polyphonic voices take part (1 to 32), and "voiceMode", which voice is taken over
    when all of them sound (1 the oldest, 2 the oldest that plays neither the lowest nor the
    highest held note).

    The list of active voices holds the first "numVoice" polyphonic voices, followed by the mono
    voice while mono mode is on; it is a fixed array and changes only in rebuildActiveVoices.

    Threads. The audio thread calls noteOn, noteOff and handlePitchWheel between sub-blocks and
    renders through the active voices; it only tries the voice lock and drops its work when the
    lock is busy. The message thread takes the voice lock, waiting, to reset voices and to
    rebuild the active list. Nothing on the audio side allocates, logs or waits: stealing sorts a
    fixed array of at most 33 entries, and the voice settings are read from atomics that the
    message thread refreshes.

    The engine derives from the synth and answers the three questions the allocator asks of the
    rest of the instrument (whether a preset is loading, the held palette chord's note, whether a
    layer is switched on) through the protected hooks.
*/
class Synth
{
public:
    static constexpr int numPolyVoices = 32;
    static constexpr int maxActiveVoices = numPolyVoices + 1;

    /** What the allocator uses when a preset's settings lack a value (or hold one that is out of
        range): all 32 voices, and the oldest voice taken over first. */
    static constexpr int defaultVoiceCount = 32;
    static constexpr int defaultVoiceMode = 1;

    Synth();
    virtual ~Synth();

    //==============================================================================
    /** Hard reset of every polyphonic voice; the start stamps count from 0 again. Takes the
        voice lock, waiting. Message thread (or while the caller holds the lock). */
    virtual void resetAllVoices();

    /** Starts a note on a voice: its start kind and start stamp, then the voice's startNote. A
        sounding voice is taken over without a stop. Voice lock held. */
    virtual void startVoice (Voice* voice, const juce::MPENote& note, float velocity, int samplePosition, std::uint8_t kind);

    /** The voice's stopNote; allowTailOff false is a hard reset. Voice lock held. */
    virtual void stopVoice (Voice* voice, const juce::MPENote& note, float velocity, int samplePosition, bool allowTailOff);

    /** The voice to take over when none is free: by the voice mode, the oldest voice (mode 1 and
        any value other than 0 and 2) or the oldest that spares the lowest and highest notes
        (mode 2 and 0). Voice lock held. */
    virtual Voice* findVoiceToSteal (const juce::MPENote& note);

    /** The voice for a new note: with a voice count of 1 always the first active voice; otherwise
        the first active voice that does not sound, else (stealIfNoneFree) one to take over.
        Null when the lock is busy or there is no active voice. */
    virtual Voice* findFreeVoice (const juce::MPENote& note, bool stealIfNoneFree);

    /** A note-on event of the given kind (velocity normalised 0-1, samplePosition inside the
        sub-block). Ignored while a preset loads or while the voice lock is busy. Audio thread. */
    virtual void noteOn (int channel, int note, float velocity, int samplePosition, std::uint8_t kind);

    /** A note-off event of the given kind. Ignored while the voice lock is busy or a preset
        loads. Audio thread. */
    virtual void noteOff (int channel, int note, float velocity, int samplePosition, bool allowTailOff, std::uint8_t kind);

    /** The 14-bit wheel value (0..16383) to every polyphonic voice and to the mono voice, so a
        mono line bends like the chords under it (the modulation voice has no pitch). Audio
        thread, no lock. */
    virtual void handlePitchWheel (int channel, int wheelValue);

    /** "All notes off" (or "all sound off") on a MIDI channel: every active voice playing a note
        of that channel, the mono voice included, is released with its tail, as if each of its
        keys had come up at samplePosition. It is what a host sends to end notes whose note-off
        it cannot send any more (a panic, the transport stopping). Ignored while the voice lock
        is busy. Audio thread. */
    void allNotesOff (int channel, int samplePosition);

    /** The number of entries of the active list. Any thread. */
    virtual int getNumVoices() const;

    //==============================================================================
    /** The sounding polyphonic active voice with the greatest start stamp, or null. Voice lock
        held. */
    SynthVoice* getMostRecentVoice();

    /** True when a voice was started since the last call (each call clears it): the engine's
        render wakes up for it. Audio thread; plain atomic load and store. */
    bool takeVoiceStarted() noexcept
    {
        if (! voiceStarted.load (std::memory_order_relaxed))
            return false;

        voiceStarted.store (false, std::memory_order_relaxed);
        return true;
    }

    /** The stealing rules behind findVoiceToSteal. Voice lock held. */
    Voice* findOldestVoice();
    Voice* findVoiceSparingLowAndHigh (const juce::MPENote& note);

    /** Switches mono mode on for a layer (0 or 1; other values mean 0) or off: every voice is
        reset when the mode or its layer changes, the mono voice plays the chosen layer only, the
        polyphonic voices the other one, and the active list is rebuilt. Message thread. */
    void setMonoMode (int layer, bool on);

    /** Resets every polyphonic voice and refills the active list with the first "numVoice"
        polyphonic voices, then the mono voice while mono mode is on. Message thread; takes the
        voice lock, waiting. */
    void rebuildActiveVoices();

    /** Hard reset of every voice, the mono and the modulation voice included, under the voice
        lock (waiting): nothing stays sounding, whatever note-off was missed. Message thread. */
    void resetEveryVoice();

    /** The Kill button: every voice (the mono and the modulation voice included) is reset at
        once under the voice lock (waiting), with every module of its group, so nothing keeps a
        release or a tail; the held-note count and the start stamps count from 0 again. Message
        thread. */
    virtual void killAllVoices();

    /** Notes the synth took since the last kill: raised by each note-on it accepts, lowered by
        each note-off it accepts (never below 0). Any thread. */
    int getNumHeldNotes() const noexcept { return heldNoteCount.load (std::memory_order_relaxed); }

    /** The start stamp the next voice to start gets. Voice lock held, or message thread. */
    std::uint32_t getNextStartStamp() const noexcept { return noteCounter; }

    //==============================================================================
    /** Ownership of the voices, given once at start-up (createVoices). Message thread. */
    void addPolyVoice (std::unique_ptr<SynthVoice> voice);
    void setMonoVoice (std::unique_ptr<SynthVoice> voice);
    void setModVoice (std::unique_ptr<ModVoice> voice);

    int getNumPolyVoices() const noexcept { return voices.size(); }
    SynthVoice* getPolyVoice (int index) const noexcept { return voices[index]; }
    SynthVoice* getMonoVoice() const noexcept { return monoVoice.get(); }
    ModVoice* getModVoice() const noexcept { return modVoice.get(); }

    /** How many entries of the active list are polyphonic voices (they come first; the mono
        voice follows them while mono mode is on). Voice lock held, or message thread. */
    int getNumActivePolyVoices() const noexcept { return numActivePolyVoices; }

    /** Entry i of the active list (null outside it). Voice lock held, or message thread. */
    Voice* getActiveVoice (int index) const noexcept;
    SynthVoice* getActiveSynthVoice (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, numActiveVoices) ? activeVoices[(size_t) index] : nullptr;
    }

    bool isMonoEnabled() const noexcept { return monoEnabled.load(); }

    /** The layer the mono voice plays, -1 while mono mode is off. Any thread. */
    int getMonoLayer() const noexcept { return monoLayer.load(); }

    /** The synth's critical section, the render lock of the engine. */
    juce::CriticalSection& getVoiceLock() noexcept { return voiceLock; }

    /** The "numVoice" and "voiceMode" values bound to the preset's settings. Message thread. */
    juce::Value& getVoiceCountValue() noexcept { return voiceCount; }
    juce::Value& getVoiceModeValue() noexcept { return voiceMode; }

    /** The voice count (1 to 32) and voice mode the allocator uses, as last read from the two
        values. Any thread (atomics). */
    int getVoiceCount() const noexcept { return voiceCountCache.load(); }
    int getVoiceMode() const noexcept { return voiceModeCache.load(); }

    /** Reads the two values into what the allocator uses: a missing or out-of-range count gives
        32 (counts above 32 give 32), a missing mode gives 1. Message thread. */
    void refreshVoiceSettings();

    /** The voice count a settings value stands for (see refreshVoiceSettings). */
    static int voiceCountFromVar (const juce::var& value) noexcept;
    static int voiceModeFromVar (const juce::var& value) noexcept;

protected:
    /** True while a preset load runs: notes are dropped. Audio thread. */
    virtual bool isLoadingPreset() const noexcept { return false; }

    /** The held palette chord's note for the mono voice, -1 when none is held. Audio thread. */
    virtual int getCurrentChordNote() const noexcept { return -1; }

    /** True when the layer's on-switch ("Synth-Engines1-On" for 0, "Synth-Engines2-On" for 1)
        reads exactly 1. Audio thread. */
    virtual bool isLayerSwitchOn (int layer) const noexcept;

    /** The mono layer is 0 or 1 and that layer's switch is on. */
    bool isMonoLayerSwitchOn() const noexcept;

private:
    void stopMatchingVoices (int note, const juce::MPENote& record, float velocity, int samplePosition, bool allowTailOff,
                             std::uint8_t kind) noexcept;
    void retriggerMonoVoice (int note, int channel, float velocity, int samplePosition, std::uint8_t kind);
    void pushMonoKey (int note, int channel, float velocity, std::uint8_t kind) noexcept;
    bool removeMonoKey (int note) noexcept;
    void storeActiveVoices (const std::array<SynthVoice*, maxActiveVoices>& list, int count, int polyCount) noexcept;

    std::uint32_t noteCounter = 0;
    std::atomic<int> heldNoteCount { 0 };
    std::atomic<int> monoLayer { -1 };
    juce::Value voiceCount;
    juce::Value voiceMode;
    std::atomic<int> voiceCountCache { defaultVoiceCount };
    std::atomic<int> voiceModeCache { defaultVoiceMode };
    juce::CriticalSection voiceLock;
    juce::OwnedArray<SynthVoice> voices;
    std::array<SynthVoice*, maxActiveVoices> activeVoices {};
    int numActiveVoices = 0;
    int numActivePolyVoices = 0;
    std::atomic<int> numActiveVoicesShared { 0 };
    std::unique_ptr<SynthVoice> monoVoice;
    std::atomic<bool> monoEnabled { false };
    std::unique_ptr<ModVoice> modVoice;
    std::atomic<bool> voiceStarted { false };

    // The keys the mono voice followed, oldest first: releasing the key it plays returns it to
    // the newest key still held (last-note priority). Voice lock held.
    struct MonoKey
    {
        std::uint8_t note, channel, kind;
        float velocity;
    };

    std::array<MonoKey, 128> monoKeys {};
    int numMonoKeys = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Synth)
};
} // namespace brc
