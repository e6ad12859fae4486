#pragma once

#include "chords/ChordGroovesList.h"
#include "chords/ChordMidiPlayer.h"
#include "chords/ChordNotifications.h"
#include "chords/ChordPalette.h"
#include "chords/ChordRecorder.h"
#include "chords/ChordStyleLoader.h"
#include "chords/MidiCapture.h"
#include "chords/PaletteFiles.h"
#include "chords/PaletteDirtTracker.h"
#include "chords/TransformerConfigList.h"
#include "chords/TransformerPlayer.h"
#include "core/EventBuffer.h"
#include "core/Message.h"
#include "core/StateListeners.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <optional>

namespace brc
{
class Engine;
class PaletteTriggerSequencer;

/**
    The chord side of an instance: the current palette, the five transformer settings, the
    grooves, the transformer player, the palette preview, and the per-block step that turns
    palette keys into chords and black keys into transformer switches.

    Tree: the child "CHORD_MANAGER" of the preset tree (created without undo) holds
    "CHORD_PALETTE_LIST", "TRANSFORMER_CONFIG_LIST", "CHORD_GROOVES_LIST",
    "chord_palette_file_path" ("") and "active_transformer_type" (-1). The caches of detected and
    typed chords are trees of the manager, not of the preset.

    Palette keys. With oct the setting "chordPaletteOctave" (default 3), the keys are the MIDI
    notes (oct + 1) * 12 to oct * 12 + 47. The white keys play the first seven chords (C = slot 0
    ... B = slot 6), an octave lower from the lowest octave and higher from the highest; C#, D#
    and F# switch the transformer whose settings carry that key (playlist, strum, arpeggiator;
    latched, or held in momentary mode); G# holds reverse and A# key ramp.

    Threads. processBlock runs on the audio thread: it allocates nothing, logs nothing, and waits
    on no lock but the keyboard state's. What the user interface reads is atomic. Tree changes
    caused on the audio thread (the active transformer type) and announcements reach the message
    thread through a preallocated queue that a 10 ms timer empties. Everything else runs on the
    message thread. Messages: "OctaveChanged", "TransformerActivated", "TransformerDeactivated",
    "PerformanceTransformerActivated", "PerformanceTransformerDeactivated",
    "PalettePreviewEnded", posted on the manager's broadcaster.
*/
class ChordManager : public PresetStateListener,
                     public MessageBroadcaster,
                     private juce::ActionListener,
                     private juce::Timer
{
public:
    ChordManager (juce::ValueTree& presetTree, Engine& engine);
    ~ChordManager() override;

    //==============================================================================
    /** The block entry: while chords are recorded only the recorder sees the events (they
        pass untouched); otherwise, while the instance is in chord mode (or a palette key is
        held), the events become the palette step's output, followed by the chord MIDI player's
        notes, and the capture takes the transformer notes of it; outside chord mode they pass
        untouched. Audio thread. */
    EventBuffer* processBlock (EventBuffer& blockEvents, int sampleRate, int numSamples, double bpm);

    /** The palette step: chords for palette keys, transformer switches for black keys, every
        other event unchanged; then the player's end-of-block step. With no chord in either
        palette the input itself comes back (the player's end-of-block step still runs, into it).
        tempo in beats per minute. Audio thread. */
    EventBuffer& processMidi (EventBuffer& events, int sampleRate, int numSamples, double tempo);

    /** Whether the event is a note of a non-direct kind on a white key of the palette range. */
    bool isPaletteChordKey (const MidiEvent& event) const noexcept;

    /** One palette key press or release: a chord-root mark (kind 31 or 32, data 1 the root or
        127 beyond 127) next to the key event, then the chord through the player. Audio thread. */
    void playChord (const MidiEvent& keyEvent, const ChordNoteData& chord, int root, int keyTransposition,
                    int octaveShift, double beat, EventBuffer& out, int mode) noexcept;

    /** Stores the sample rate; on the first preparation (not during a host restore) switches on
        the transformer type the preset extras remember (the playlist when none was ever
        chosen). Host thread. */
    void prepareToPlay (int sampleRate, int maximumBlockSize);

    //==============================================================================
    /** The capture of what the transformers played (MidiCapture), for export as a MIDI file.
        resetMidiCapture asks the next block to forget it. Any thread. */
    const MidiCapture& getMidiCapture() const noexcept { return midiCapture; }
    const ChordRecorder& getChordRecorder() const noexcept { return chordRecorder; }
    void resetMidiCapture() noexcept { captureResetPending.store (true); }

    /** Writes the captured notes as a MIDI file (MidiCapture::writeTo) through a temporary
        file and a rename; false, with nothing written, when nothing was captured or the file
        could not be written. Message thread. */
    bool writeCapturedMidiFile (const juce::File& file) const;

    /** Recording chords: while on, the palette plays no chords and the transformers nothing;
        the notes played pass as they are and the recorder keeps them (pitch, velocity, start
        beat and length). Switching it on empties the recorder and ends what the palette
        sounds; switching it off keeps the notes until the next recording. Message thread. */
    void setRecordingMode (bool shouldRecord);
    bool isRecordingMode() const noexcept { return recordingMode.load(); }

    /** The notes of the last (or the running) recording; a note still held lasts until the
        present beat. Message thread. */
    std::vector<ChordRecorder::Note> getRecordedNotes() const;

    /** Writes the recorded notes as a MIDI file at the manager's tempo (ChordRecorder::writeTo)
        through a temporary file and a rename; false when nothing was recorded or the write
        failed. Message thread. */
    bool writeRecordedMidiFile (const juce::File& file) const;

    //==============================================================================
    /** Switches the main transformer of that black key (any octave of the palette range) on,
        or off. Any thread. */
    void activateTransformer (int pitch);
    void deactivateTransformer (int pitch);

    /** Reverse (3) or key ramp (4) on or off for that black key, from the palette keyboard's
        keys; the player announces "PerformanceTransformerActivated" / "...Deactivated". Any
        thread. */
    void activatePerformanceTransformer (int kind, int pitch, int velocity = 100);
    void deactivatePerformanceTransformer (int kind, int pitch);

    /** Momentary mode on switches a latched transformer off; off activates the given black key
        (when not -1). Any thread. */
    void setTransformerMomentaryMode (bool momentary, int blackKey);
    void setMomentaryMode (bool momentary) noexcept { momentaryMode.store (momentary); }
    bool isMomentaryMode() const noexcept { return momentaryMode.load(); }

    /** (paletteOctave + 2 - octaveOffset) * 12: 60 at the default octave. Any thread. */
    int paletteBaseNote (int octaveOffset = 0) const noexcept;
    int getPaletteOctave() const noexcept { return paletteOctave.load(); }

    /** Pitch class of the palette's "chord_palette_key". Message thread. */
    int getPaletteKeyRoot() const;

    /** The palette's key (0..11; anything else "C"): rebuilds the chord cache, refreshes the
        keys, hands the new transposition to the player and stops the palette preview. */
    void setPaletteKey (int pitchClass);

    /** "chord_palette_name" of the current palette, without undo. */
    void setPaletteName (const juce::String& name);

    /** scaleModeFromName of the palette's "chord_palette_mode" (1 when it names no mode). */
    int getPaletteScaleMode() const;

    /** Session key minus palette key, folded into -5..+6. Any thread. */
    int getKeyTransposition() const noexcept;

    /** Reads the session key and scale and the palette key into the atomics the block step
        uses, and the session scale into the player. Message thread. */
    void refreshKeys();

    /** Replaces the grooves with one per chord of the palette that has an onset above 0, points
        the playlist config's "tc_selected_palette_relative_path" at the current palette file and
        hands the grooves to the player. After palette edits. Message thread. */
    void refreshActiveTransformer();

    /** Empties the grooves and adds one per chord (its notes' onsets) that has an onset above 0. */
    void rebuildGroovesFromPalette();

    /** Hands the current grooves (and the fixed mode's selection) to the player. Message thread. */
    void refreshPlaylistGrooves();

    /** Writes the palette's unsaved-changes flag into the preset extras before a save. */
    void syncUnsavedPaletteFlag();

    /** Hands a palette to the preview sequencer (ownership passes): starts at once when idle,
        else after the current preview ends. Message thread. */
    void previewPalette (std::unique_ptr<ChordPalette> palette);

    /** The palette played by preview keys (kinds 33 and 34) and how: 1 flat, 2 as recorded.
        Set by the preview sequencer and the pages with preview keys; a palette taken away must
        stay alive until no block that started before is running (takeBlockTicket,
        isBlockTicketOpen). Returns the previous palette when the new one is null, else null.
        Message thread. */
    ChordPalette* setPreviewPalette (ChordPalette* palette, int mode);

    /** Stops the preview and the chord MIDI player; posts "PalettePreviewStopped". Message
        thread. */
    void stopPalettePreview();
    ChordPalette* getPreviewPalette() const noexcept { return previewPaletteSlot.load(); }

    /** True while a block that may have read a preview palette published before the ticket is
        still running. Any thread. */
    std::uint64_t takeBlockTicket() const noexcept { return blocksStarted.load(); }
    bool isBlockTicketOpen (std::uint64_t ticket) const noexcept { return blocksFinished.load() < ticket; }

    //==============================================================================
    /** Palette files under the data folder's "Chords" folder (message thread; read or write
        files). writePaletteFile writes the current palette to the file (through a temporary
        file and a rename) and links the palette to it; false, with the old file whole, when the
        write fails or the file lies outside the Chords folder. */
    bool writePaletteFile (const juce::File& file);

    /** Names the palette, moves its chords by the key transposition into the session key (the
        palette's key and mode become the session's), writes it to group's folder ("My Chords" when empty) as
        makeSafeFileName (name) + ".palette" (a free "-2", "-3" ... name when another palette
        already has that file) and posts "PaletteSaved" with
        group + "/" + file name. False for an empty name or a failed write (nothing posted). */
    bool saveCurrentPaletteWithName (const juce::String& name, const juce::String& group);

    /** Loads the palette file at path relative to the Chords folder into the current palette.
        Absolute paths, ".." components and files outside the folder are refused (logged), as
        are damaged files; a refusal changes nothing. */
    bool loadPaletteFromPath (const juce::String& path);

    /** Lists the palette files again (refreshPaletteList) and returns the library: the palette
        files per group, groups in text order. */
    std::map<juce::String, std::vector<PaletteEntry>> listPalettes();

    /** Replaces the palette library and the palette rhythms by a fresh listing of the Chords
        folder (the rhythms are emptied first, so they never pile up). */
    void refreshPaletteList();
    const std::map<juce::String, std::vector<PaletteEntry>>& getPaletteLibrary() const noexcept { return paletteLibrary; }
    const std::vector<PaletteRhythm>& getPaletteRhythms() const noexcept { return paletteRhythms; }

    /** The first library entry (groups in order) named exactly as the current palette; nothing
        for an unnamed palette or when none is. */
    std::optional<PaletteEntry> findCurrentPaletteEntry() const;

    /** Appends copies of the group's entries (nothing for an unknown group). */
    void appendPaletteEntriesForGroup (const juce::String& group, std::vector<PaletteEntry>& list) const;

    /** Empties the palette, unlinks it from its file and names it "New Chords". Undoable but the
        name and the link. */
    void newChords();

    /** The playlist's time multiplier for a palette made at another tempo: host tempo over the
        first chord's "tempo" (120 each when missing) of 1.5..2.2 gives 0.5, 0.45..0.55 gives 2,
        anything else 1; written into every playlist config where it differs, then the active
        transformer reloads. */
    void matchPlaylistTimeToTempo();

    /** Takes the preset's own palette ("CHORD_PALETTE_LIST" of the manager tree): no file link,
        the preset extras marked inline, the session key following it unless the key lock is
        on, a clean snapshot. False (logged) when the tree cannot be had. */
    bool loadInlinePalette();

    /** Copies a palette tree's content into the current palette (undoable), rebuilds the
        grooves and refreshes the keys. An invalid tree changes nothing. */
    void replacePalette (const juce::ValueTree& paletteTree);

    /** Replaces the palette's chords by these (tempo 120); a chord with a note start above 0
        also gets a groove of all its starts. Undoable. */
    void addChordsToPalette (const juce::Array<Chord>& chords);

    /** Every chord of the palette gets a new voicing and rhythm (ChordItem::applyStyleVariation)
        with rhythms from the other palettes of the current palette file's group folder, else
        from the palette's own chords. Seeds come from the seed's generator, or the system's
        when none is given. Undoable. */
    void randomizeChordRhythms (std::optional<juce::int64> seed = std::nullopt);

    /** The rhythms randomizeChordRhythms draws from: one note pattern per chord with a note
        starting after 0, from every "*.palette" directly in the current palette file's group
        folder (files in name order), else from the chords of fallbackPalette (a "CHORD_PALETTE"
        tree). Reads files; allocates. Message thread. */
    std::vector<NotePattern> collectNotePatterns (const juce::ValueTree& fallbackPalette);

    /** The playlist transformer's time multiplier ("tc_groove_time_multiplier"), 1 when there is
        no playlist configuration. Message thread. */
    double getPlaylistTimeMultiplier() const;

    //==============================================================================
    /** The caches of the Lab's pages (ChordManagerCaches.cpp): trees of the manager, kept in
        memory for the engine's life and part of no saved state, so reopening the editor shows
        the last detection and the typed chords again. Each chord is written as a "CHORD_ITEM"
        ("chord_name" the display name, "tempo" the manager's tempo, a "NOTE_LIST" of "NOTE"s:
        "midi", "velocity" (100 when missing), "start_time_in_beats" (0), "duration_in_beats"
        (1), "is_root" on the first note and on every note equal to the chord's root). Nothing
        goes through an undo manager. Message thread. */
    bool hasDetectedChords() const;
    juce::Array<Chord> getDetectedChords() const;
    juce::String getDetectedChordsSourceFile() const;
    void saveDetectedChordsCache (const juce::Array<Chord>& chords, const juce::String& sourceFile);
    void clearDetectedChordsCache();

    bool hasTextChordsCache() const;
    juce::String getTextChordsInput() const;
    int getTextChordsStyleIndex() const;
    int getTextChordsVariationIndex() const;
    void saveTextChordsCache (const juce::Array<Chord>& chords, const juce::String& text, int styleIndex, int variation);
    void clearTextChordsCache();
    juce::ValueTree getDetectedChordsCacheTree() const { return detectedChordsCache; }
    juce::ValueTree getTextChordsCacheTree() const { return textChordsCache; }

    /** "chord_mode" of the instance settings, true when missing: palette keys on the keyboard. */
    bool isChordMode() const;

    /** Writes "chord_mode" of the instance settings (no undo) and the block step's copy of it.
        Message thread. */
    void setChordMode (bool on);

    /** True while a structural change outside the palette waits for the next block to stop the
        chord MIDI player. Any thread. */
    bool isChordMidiStopRequested() const noexcept { return stopChordMidiRequested.load(); }

    /** Removes the palette's file link (the palette becomes inline); false when none. */
    bool unlinkPalette();

    /** "chord_palette_file_path" of the manager tree, without undo. */
    void setPaletteFilePath (const juce::String& path);
    juce::String getCurrentPalettePath();

    /** The data folder's "Chords" folder (tests may point it elsewhere). */
    juce::File getChordsFolder() const;
    void setChordsFolderForTesting (const juce::File& folder) { chordsFolderOverride = folder; }
    void setTempoForTesting (double bpm) noexcept { tempo.store (bpm); }

    //==============================================================================
    /** While a palette chord key is held, the chord's transposed root (for the mono voice); -1
        otherwise. Any thread. Tests may set it. */
    int getCurrentChordNote() const noexcept { return soundingChordRoot.load(); }
    void setCurrentChordNote (int note) noexcept { soundingChordRoot.store (note); }

    /** The middle-octave black key of the active transformer, -1 when none. Any thread. */
    int getActiveTransformerKey() const noexcept { return activeTransformerKey.load(); }

    int getActivePaletteKey() const noexcept { return activePaletteKey.load(); }

    /** The palette key sounding its chord, moved into the middle octave (palette octave + 2),
        -1 when none; previews leave it alone. Any thread. */
    int getActiveChordKey() const noexcept { return activeMiddleKey.load(); }
    int getActivePreviewKey() const noexcept { return activePreviewKey.load(); }
    int getActiveOctaveOffset() const noexcept { return activeOctaveOffset.load(); }
    double getBlockStartBeat() const noexcept { return blockStartBeat.load(); }
    /** The beat at which the sounding palette chord started. Any thread. */
    double getLastChordBeat() const noexcept { return lastChordBeat.load(); }
    double getTempo() const noexcept { return tempo.load(); }
    int getSampleRate() const noexcept { return static_cast<int> (sampleRate.load()); }

    TransformerPlayer& getTransformerPlayer() noexcept { return *player; }
    ChordPalette& getPalette() noexcept { return *palette; }
    TransformerConfigList& getTransformerConfigs() noexcept { return *transformerConfigs; }
    ChordGroovesList& getGrooves() noexcept { return *grooves; }
    PaletteDirtTracker& getDirtTracker() noexcept { return *dirtTracker; }
    ChordStyleLoader& getChordStyles() noexcept { return chordStyles; }
    PaletteTriggerSequencer& getPreviewSequencer() noexcept { return *previewSequencer; }
    ChordMidiPlayer& getChordMidiPlayer() noexcept { return chordMidiPlayer; }
    juce::ValueTree getManagerTree() const { return managerTree; }

    /** Empties the queue of announcements at once (the timer does it every 10 ms). Message thread. */
    void handleQueuedNotifications();

    using MessageBroadcaster::addListener;
    using MessageBroadcaster::removeListener;

private:
    void presetStateChanged (juce::ValueTree&) override {}
    void presetStateReplaced (juce::ValueTree& newState) override;
    void presetSubtreeChanged (const juce::ValueTree& tree);
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override { presetSubtreeChanged (parent); }
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override { presetSubtreeChanged (parent); }
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override { presetSubtreeChanged (parent); }
    void valueTreeParentChanged (juce::ValueTree& tree) override { presetSubtreeChanged (tree); }
    void actionListenerCallback (const juce::String& message) override;
    void timerCallback() override;

    void bindTrees();
    void bindStateValues();
    TransformerConfig* findPlaylistConfig() const;
    void choosePalette (const juce::ValueTree& paletteNode, const juce::String& keptPath, bool keepPlaying);
    void finishPaletteChoice();
    void followPaletteKey();
    void logLoadedPaletteState (const juce::String& path);
    void moveIntoSessionKey();
    void storeActiveType (int type);
    void readPaletteOctave();
    bool isBlackKeyInRange (int pitch) const noexcept;
    double startBlockBeat (int sampleRate, int numSamples, double bpm) noexcept;
    void addOut (EventBuffer& out, const MidiEvent& event) noexcept;
    void clearHeldKey (bool preview) noexcept;

    juce::ValueTree& presetTree;
    Engine& engine;
    juce::ValueTree managerTree;
    juce::ValueTree detectedChordsCache { ids::DETECTED_CHORDS_CACHE };
    juce::ValueTree textChordsCache { ids::TEXT_CHORDS_CACHE };

    ChordStyleLoader chordStyles;
    std::unique_ptr<ChordPalette> palette;
    std::unique_ptr<PaletteDirtTracker> dirtTracker;
    std::unique_ptr<TransformerConfigList> transformerConfigs;
    std::unique_ptr<ChordGroovesList> grooves;
    ChordNotifications notifications { *this };
    std::unique_ptr<TransformerPlayer> player;
    std::unique_ptr<PaletteTriggerSequencer> previewSequencer;
    ChordMidiPlayer chordMidiPlayer;
    MidiCapture midiCapture;
    ChordRecorder chordRecorder;

    juce::CachedValue<juce::String> palettePath;
    juce::CachedValue<int> activeTransformerType;

    std::atomic<int> paletteOctave { 3 };
    std::atomic<int> activePaletteKey { -1 }, activeMiddleKey { -1 }, activeOctaveOffset { -1 };
    std::atomic<int> activePreviewKey { -1 };
    std::atomic<double> lastChordBeat { 0.0 }, blockStartBeat { 0.0 };
    std::atomic<ChordPalette*> previewPaletteSlot { nullptr };
    std::atomic<int> previewMode { 0 }, previewPaletteKey { 0 };
    std::atomic<bool> momentaryMode { false };
    std::atomic<int> soundingChordRoot { -1 };
    std::atomic<int> sessionKey { 0 }, paletteKeyRoot { 0 };
    int lastSeenSessionKey = -1; ///< the session key the refresh last acted on (message thread)
    std::atomic<int> activeTransformerKey { -1 };
    std::atomic<bool> chordMode { true };
    std::atomic<double> tempo { 120.0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<std::uint64_t> blocksStarted { 0 }, blocksFinished { 0 };
    bool prepared = false;
    juce::File chordsFolderOverride;
    std::map<juce::String, std::vector<PaletteEntry>> paletteLibrary;
    std::vector<PaletteRhythm> paletteRhythms;
    std::atomic<bool> stopChordMidiRequested { false };
    double freeRunningBeat = 0.0;
    EventBuffer outputEvents;
    EventBuffer blockScratch; // the block's transformer notes on their way to the capture
    std::atomic<bool> captureResetPending { false }, recordingMode { false };
    bool recordingApplied = false; // the audio thread's view of recordingMode
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordManager)
};
} // namespace brc
