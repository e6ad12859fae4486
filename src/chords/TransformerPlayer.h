#pragma once

#include "chords/BaseTransformer.h"
#include "chords/ArpeggiatorTransformer.h"
#include "chords/PlaylistTransformer.h"
#include "chords/RealtimeHandOver.h"
#include "chords/StrumTransformer.h"
#include "chords/ChordNotifications.h"
#include "chords/PlayedChord.h"
#include "chords/PitchQueue.h"
#include "core/EventBuffer.h"

#include <atomic>
#include <cstdint>

namespace brc
{
class BrcKeyboardState;
class TransformerConfig;
class TransformerConfigList;

/**
    Renders palette chords through the active MIDI transformer: it knows the active black key
    and type, schedules each chord's notes per pitch in beats, and turns the schedule into the
    block's events.

    Threads and ownership. Everything the rendering touches (pitch queues, sounding flags, the
    stored chord, the held release, flush marks, the transformers) belongs to the audio thread.
    The message thread never enters it: activate, deactivate and reloadActiveConfig only store
    the requested key (and a reload count) atomically; the audio thread applies a request at
    the start of its next block step (applyPendingChanges), where it ends the previous
    transformer's notes and configures the new one. So switching from the message thread never
    stalls the audio thread at all, and the audio thread takes no lock but the keyboard state's
    (for the all-notes-off of a switch and a flush). Announcements go through ChordNotifications.

    The configuration in use is looked up again in the config list's published black-key table
    whenever it is needed, so it is always one the audio thread's table keeps alive.

    Reverse and key ramp render nothing of their own. The playlist's grooves are built on the
    message thread and handed over whole (setPlaylistGrooves).
*/
class TransformerPlayer
{
public:
    static constexpr int flatType = 5;

    TransformerPlayer (TransformerConfigList& configs, BrcKeyboardState& keyboard, ChordNotifications& notifications);
    ~TransformerPlayer();

    //==============================================================================
    /** Requests the transformer whose config carries this (middle-octave) black key; returns
        that config, or null (and changes nothing) when none does. Announces
        "TransformerActivated" (and "TransformerDeactivated" for a replaced key). Any thread; the
        audio thread applies the switch at its next block step. */
    TransformerConfig* activate (int blackKey);

    /** Requests flat playback; announces "TransformerDeactivated" when a key was active; nothing
        when none is. Any thread. */
    void deactivate();

    /** Loads the active config again (after a preset load or a settings change). Any thread. */
    void reloadActiveConfig();

    /** Reverse (kind 3) or key ramp (kind 4) on or off; other kinds only announce. Reverse on
        empties every pitch queue and re-renders a held chord. Key ramp on starts the automatic
        mod wheel from 0 (velocity: of the key that switched it on, for the ramp time's
        velocity modulation). Audio thread (the palette step) or message thread (the palette
        editor's keys, applied at the next block). */
    void activatePerformanceTransformer (int kind, int pitch, int velocity = 100);
    void deactivatePerformanceTransformer (int kind, int pitch);

    /** The key ramp's rise time in seconds before modulation: the value this points at (the
        "Key Ramp" modulator's "Up Time"), 0.6 s while it points nowhere. Set once on the
        message thread before the audio runs; the value is read on the audio thread. */
    void setKeyRampTimeSource (const std::atomic<float>* seconds) noexcept { keyRampTimeSource.store (seconds); }

    /** The key ramp's rise time for a press: the base time T, and with the key ramp config's
        "tc_mr_ramp_time_mod_source" (1 velocity / 127, 2 mod wheel, 3 (pitch bend + 1) / 2,
        giving m) and "tc_mr_ramp_time_mod_amount" a:
        (1 - a) * T + a * (0.02 + (T - 0.02) * (1 - m)), so a full modulation rises in 20 ms. */
    static double keyRampSeconds (double baseSeconds, int modSource, float modAmount, int velocity, float modWheel,
                                  float pitchBend) noexcept;

    //==============================================================================
    /** Applies requested switches: ends the previous transformer's notes (a held strum or
        playlist chord sounds on until its key is released) and configures the new one. Audio
        thread. */
    void applyPendingChanges (EventBuffer& out) noexcept;

    /** Asks for every sounding note to be released at the next block (flushNotes), as when the
        palette keys move to another octave under a held chord. Any thread. */
    void requestFlush() noexcept { flushAllRequested.store (true); }

    /** Releases everything the player sounds: note-offs (kind 2, channel 1, position 0) for the
        held release and the held chord or every sounding pitch, empties the schedules, and sends
        all-notes-off through the keyboard state. A note-off that finds the buffer full of
        note-offs keeps its pitch marked and is sent at the next block end. Audio thread. */
    void flushNotes (EventBuffer& out) noexcept;

    /** flushNotes, and the arpeggio ends its notes too (at position 0): nothing the player
        started sounds on, as when chords are recorded. Audio thread. */
    void endAllNotes (EventBuffer& out) noexcept;

    /** One palette key press or release (Part of the block step): starts the chord through the
        active transformer or ends it. mode 0 main palette, 1 preview played flat, 2 preview
        played as recorded. Audio thread; never allocates. */
    void renderChord (const ChordNoteData& chord, int root, int key, float beat, bool noteOn, int velocity,
                      EventBuffer& out, int mode) noexcept;

    /** Once per block after all keys: reads the mod wheel and pitch bend from the buffer, sends
        flushed pitches, re-renders a held chord when asked and drains the schedules. Audio
        thread. */
    void finishBlock (EventBuffer& out, float blockStartBeat, int numSamples) noexcept;

    /** Sample rate (Hz) and tempo (bpm) of the block, for every transformer. Audio thread. */
    void setTiming (double sampleRate, double tempo) noexcept;

    /** The grooves the playlist plays from now on. Message thread; frees only what the audio
        thread gave back. */
    void setPlaylistGrooves (std::unique_ptr<PlaylistGrooves> grooves) { playlistGrooves.publish (std::move (grooves)); }

    /** Semitones added to every chord note (key transposition plus 12 per octave shift). */
    void setTransposition (int semitones) noexcept { transposition.store (semitones); }
    int getTransposition() const noexcept { return transposition.load(); }

    /** The session key (pitch class) and scale (12-bit mask from the key). Any thread. */
    void setScale (int root, int mask) noexcept
    {
        scaleRoot.store (root);
        scaleMask.store (mask);
    }
    int getScaleRoot() const noexcept { return scaleRoot.load(); }
    int getScaleMask() const noexcept { return scaleMask.load(); }

    //==============================================================================
    /** The requested black key, -1 when flat. Any thread. */
    int getActiveKey() const noexcept { return activeKey.load(); }
    bool isActive() const noexcept { return getActiveKey() != -1; }

    /** The type chords start with: 0 strum, 1 arpeggiator, 2 playlist, 3 reverse, 4 key ramp,
        5 flat. Any thread (as last applied by the audio thread). */
    int getActiveType() const noexcept { return activeTypeShared.load(); }

    bool isReverseOn() const noexcept { return reverseOn.load(); }
    bool isKeyRampOn() const noexcept { return keyRampOn.load(); }
    int getReverseKey() const noexcept { return reverseKey.load(); }
    int getKeyRampKey() const noexcept { return keyRampKey.load(); }
    float getPitchBend() const noexcept { return pitchBend.load(); }

    /** The mod wheel the transformers read: the host's (controller 1), or while key ramp is
        held the automatic one. Any thread. */
    float getModWheel() const noexcept { return modWheel.load(); }

    /** The host's own mod wheel (controller 1 of the events), whatever key ramp does. */
    float getHostModWheel() const noexcept { return hostModWheel.load(); }

    /** While key ramp rises: the rise time of the ramp in seconds, else 0. Any thread. */
    double getKeyRampRiseSeconds() const noexcept { return keyRampRiseShared.load(); }

    /** The palette slots of the last chord-key press and event, as the playlist was told
        (-1 before the first). */
    void notePaletteSlot (int slot, bool press) noexcept { playlist.noteKeySlot (slot, press); }
    int getLastPressedSlot() const noexcept { return playlist.getLastPressedSlot(); }
    int getLastKeySlot() const noexcept { return playlist.getLastKeySlot(); }

    /** The index of the groove the playlist transformer plays (in the grooves handed over),
        -1 when none. Written by the audio thread; any thread. */
    int getPlayingGroove() const noexcept { return playlist.getPlayingGroove(); }

    /** How often a reload of the active config was requested (reloadActiveConfig with a key
        active). Any thread. */
    std::uint32_t getNumReloadRequests() const noexcept { return reloadRequests.load(); }

    /** How often an active transformer was switched off. Any thread. */
    int getNumDeactivations() const noexcept { return deactivations.load(); }

    /** Whether the player believes the pitch sounds (audio thread, or tests between blocks). */
    bool isSounding (int pitch) const noexcept { return pitch >= 0 && pitch < 128 && sounding[static_cast<size_t> (pitch)]; }

    /** True while pitches wait for their note-offs at the next block end. */
    bool hasPendingFlush() const noexcept { return flushRequested.load(); }

private:
    struct HeldRelease
    {
        PitchList pitches;
        int key = -1;
        int type = flatType;
        bool present = false;
    };

    TransformerConfig* currentConfig() noexcept;
    float stepKeyRamp (EventBuffer& out, int numSamples) noexcept;
    void sendModWheel (EventBuffer& out, float value) noexcept;
    void endActive (EventBuffer* out) noexcept;
    void configure (int blackKey, bool forceReload) noexcept;
    void render (bool press, int type, int mode, float beat, int velocity, EventBuffer& out) noexcept;
    bool silence (EventBuffer& out, int pitch) noexcept;
    void collectChordPitches (PitchList& list) const noexcept;
    void markAllSoundingForFlush() noexcept;
    void clearStrumFlags (const PitchList& pitches, int type) noexcept;

    TransformerConfigList& configList;
    BrcKeyboardState& keyboardState;
    ChordNotifications& notifications;

    std::atomic<int> activeKey { -1 };
    std::atomic<std::uint32_t> reloadRequests { 0 };
    int appliedKey = -1;
    std::uint32_t appliedReloads = 0;
    int activeType = flatType;
    std::atomic<int> activeTypeShared { flatType };
    std::atomic<bool> reverseOn { false }, keyRampOn { false };
    std::atomic<int> reverseKey { -1 }, keyRampKey { -1 };
    std::atomic<bool> reverseClearRequested { false };
    std::atomic<float> pitchBend { 0.0f }, modWheel { 0.0f }, hostModWheel { 0.0f };

    // Key ramp: the automatic mod wheel, run by the audio thread.
    std::atomic<int> keyRampVelocity { 100 };
    std::atomic<std::uint32_t> keyRampStarts { 0 };
    std::uint32_t appliedKeyRampStarts = 0;
    std::atomic<const std::atomic<float>*> keyRampTimeSource { nullptr };
    bool keyRampRising = false;
    double keyRampRise = 0.6, keyRampElapsed = 0.0;
    std::atomic<double> keyRampRiseShared { 0.0 };
    int sentModWheel = -1;
    std::atomic<int> deactivations { 0 };
    std::atomic<int> transposition { 0 };
    std::atomic<int> scaleRoot { 0 }, scaleMask { 0xAB5 };

    double sampleRate = 44100.0, tempo = 120.0;
    FlatTransformer flat;
    StrumTransformer strum;
    int strumConfigKey = -1; // the strum keeps the config it was last configured with
    ArpeggiatorTransformer arp;
    int arpConfigKey = -1;
    PlaylistTransformer playlist;
    int playlistConfigKey = -1;
    RealtimeHandOver<PlaylistGrooves> playlistGrooves;

    PitchQueues pitchQueues {};
    bool queuesMayHoldEntries = false; // false only once a drain left every queue empty
    SoundingFlags sounding {};

    PlayedChord storedChord;
    int storedRoot = -1, storedKey = -1, storedVelocity = 0, storedType = flatType;
    bool keyHeld = false, hasStoredChord = false;
    PitchList playedNotes;
    std::atomic<bool> rerenderRequested { false };
    HeldRelease heldRelease;
    std::atomic<bool> flushRequested { false };
    std::atomic<bool> flushAllRequested { false };
    std::array<bool, 128> flushMarks {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransformerPlayer)
};
} // namespace brc
