#pragma once

#include "core/Identifiers.h"
#include "core/StateListeners.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

namespace brc
{
class PresetPack;

/**
    The instance's state that belongs to the session rather than to the sound: the session key
    and scale, the key and chord locks, which palette is in use, whether incoming notes are moved
    to the scale, and the active transformer. It lives in a "PRESETEXTRAS" tree that is not part
    of a preset: it survives preset switches and is saved with the host's plug-in state.

    The tree is bound without an undo manager, so changes of the extras are never undoable.

    Threads: the tree and the setters belong to the message thread; shouldQuantizeNotesToScale
    is an atomic mirror of "quantizeNotesToScale" that the audio thread reads every block.
*/
class PresetExtras : public juce::ReferenceCountedObject,
                     private juce::ValueTree::Listener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PresetExtras>;

    /** Shares the tree and follows it. Message thread. */
    explicit PresetExtras (const juce::ValueTree& extrasTree);
    ~PresetExtras() override;

    /** A new "PRESETEXTRAS" tree with the values a fresh instance starts with: session key "C",
        scale "Major", no locks, no palette path, not inline, no quantisation, transformer type
        -999 (never chosen). */
    static juce::ValueTree createDefaultTree();

    /** The shared tree. Message thread. */
    juce::ValueTree& getState() noexcept { return tree; }

    /** "quantizeNotesToScale": incoming notes are moved to the nearest note of the session
        scale. Any thread (an atomic read). */
    bool shouldQuantizeNotesToScale() const noexcept { return quantizeNotesToScale.load(); }
    void setQuantizeNotesToScale (bool shouldQuantize);

    /** "sessionKey" and "sessionScale" as stored (empty when absent). Message thread. */
    juce::String getSessionKeyName() const;
    juce::String getSessionScaleName() const;

    /** "activeTransformerType" (-999 when absent). Message thread. */
    int getActiveTransformerType() const;

private:
    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& changedTree) override;
    void refresh();

    juce::ValueTree tree;
    std::atomic<bool> quantizeNotesToScale { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetExtras)
};

//==============================================================================
/**
    Owns the sound state of one instance: the live preset tree (type "PRESET") that every manager
    binds to, the undo manager for edits of it, the preset extras with the session scale tables,
    and the flags that carry a preset switch through the audio thread.

    Managers and panels follow the live tree as brc::PresetStateListeners registered on the
    manager's own tree object. When a new state replaces the tree (updatePresetState), that
    object is redirected to the new tree and every listener's presetStateReplaced runs at once,
    with the new tree, before updatePresetState returns.

    A switch takes one of these roads, all ending in updatePresetState on the message thread:
    - queued: queuePresetLoad marks a preset as queued; the audio thread fades the output out and
      calls startQueuedPresetLoad, which enters the loading state (the output stays silent and the
      synth drops notes); the message thread then applies the preset, which leaves it again;
    - synchronous: loadPresetSync applies a preset at once, inside the loading state;
    - host restore: loadPresetFromMemory reads the plug-in state and applies it later on the
      message thread; while that runs, no other load can start and the engine's start-up skips
      its first preset.

    Still to come with the content library: the preset and pack catalogue with its filters (the
    filtered list is empty, so loading from it does nothing), preset files, saving, and loading
    on the thread pool.

    Every action string of the manager ("PresetManager::presetLoadStart",
    "PresetManager::presetLoadFinished") reaches the registered juce::ActionListeners later, on
    the message thread.
*/
class PresetManager : public juce::ActionBroadcaster,
                      private juce::Timer
{
public:
    PresetManager();
    ~PresetManager() override;

    /** The live preset tree. Listeners must register through addPresetStateListener, which uses
        this very object: a copy of the tree would not be redirected. Message thread. */
    juce::ValueTree& getPresetState() noexcept { return presetState; }

    /** The undo manager for every undoable edit of the live tree. Message thread. */
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }

    /** Registers a listener on the live tree; it then receives every change below the tree and
        every replacement. A listener already registered is not added twice. Message thread;
        may allocate. */
    void addPresetStateListener (PresetStateListener* listener);

    /** Unregisters a listener; every listener calls this before it is destroyed. Message thread. */
    void removePresetStateListener (PresetStateListener* listener);

    /** Makes newState the live tree: the tree object is redirected to the shared new tree (no
        copy), every registered listener's presetStateReplaced runs synchronously, the undo
        history is cleared (a switch cannot be undone), the loading state ends and
        "PresetManager::presetLoadFinished" is sent. An invalid tree is refused (logged) and the
        current state stays. Called on another thread, the switch is posted to the message
        thread and happens there later (dropped if the manager is gone by then). */
    void updatePresetState (const juce::ValueTree& newState);

    //==============================================================================
    /** The engine's per-instance settings tree ("INSTANCESETTINGS"), saved and restored with
        the plug-in state. Message thread, before any state call. */
    void setInstanceSettings (const juce::ValueTree& instanceSettingsTree) { instanceSettings = instanceSettingsTree; }

    /** Writes the plug-in state into the block, replacing its content: a "PLUGINSTATE" tree of
        copies of the live preset, the preset extras and the instance settings, as single-line
        XML in JUCE's binary framing (magic, length, text, a 0 byte). Host thread; allocates. */
    void getStateInformation (juce::MemoryBlock& destination);

    /** Reads a block written by getStateInformation (any magic; the length is read as signed
        and limited to the bytes present) and applies it later on the message thread: the
        instance settings and the extras take the saved values, then the saved preset becomes the
        live tree. The host-restore flag is set from this call until the preset is in place. A
        block that holds no such state is logged and changes nothing. Host thread; allocates. */
    void loadPresetFromMemory (const void* data, int sizeInBytes);

    /** True while a host state restore runs. Any thread. */
    bool isRestoringHostState() const noexcept { return restoringHostState.load(); }

    //==============================================================================
    /** The presets of the catalogue that pass the current filters: none yet. */
    int getNumFilteredPresets() const noexcept { return 0; }

    /** Loads filtered preset index, queued or at once, unless it is the loaded one. With no
        catalogue yet the filtered list is empty and this does nothing. Message thread. */
    void loadPresetFromFilteredList (int index, bool queued);

    /** Queues a preset state for a switch through the audio thread's fade-out. While another
        preset is queued the call is dropped (logged). Message thread. */
    void queuePresetLoad (const juce::ValueTree& presetStateToLoad);

    /** Applies a preset state at once, inside the loading state. False when a host restore or
        another load is running (nothing changes then). Message thread. */
    bool loadPresetSync (const juce::ValueTree& presetStateToLoad);

    /** A preset load waits for the audio thread's fade-out. Any thread. */
    bool isPresetLoadQueued() const noexcept { return presetLoadQueued.load(); }

    /** A preset load runs: the processor keeps its output silent and the synth drops notes. Any
        thread. */
    bool isPresetLoading() const noexcept { return presetLoading.load(); }

    /** Called by the audio thread after its fade-out: enters the loading state and hands the
        queued preset to the message thread. False, leaving the preset queued, while a host
        restore or another load runs. Audio thread: no lock, no allocation, no log. */
    bool startQueuedPresetLoad() noexcept;

    //==============================================================================
    /** The preset extras; never null. */
    PresetExtras::Ptr getPresetExtras() const noexcept { return presetExtras; }

    /** The extras' "quantizeNotesToScale". Any thread (the audio thread reads it every block). */
    bool shouldQuantizeNotesToScale() const noexcept { return presetExtras->shouldQuantizeNotesToScale(); }

    /** The session key as a pitch class 0..11 ("C" = 0 ... "B" = 11; any other text 0) and the
        session scale as a mode 1..11 (Major, Minor, Ionian, Dorian, Phrygian, Lydian, Mixolydian,
        Aeolian, Locrian, Melodic Minor, Harmonic Minor; any other text 1). Message thread. */
    int getSessionKeyRoot() const;
    int getSessionScale() const;

    /** Writes the key or scale into the extras and rebuilds the scale tables. Message thread. */
    void setSessionKey (int pitchClass);
    void setSessionScale (int mode);

    /** Rebuilds the nearest-note and in-scale tables from the current key and scale. Message
        thread; the audio thread may read the tables meanwhile. */
    void rebuildScaleTables();

    /** The nearest note of the session scale to a MIDI note (below 0 reads note 0, above 127
        reads note 127); within the octave of the note and the octave below, the lower one on a
        tie. Audio thread; lock-free. */
    int getScaleNote (int note) const noexcept;

    /** Whether the note's pitch class belongs to the session scale (notes 0..127). */
    bool isNoteInScale (int note) const noexcept;

    /** The pack of the loaded preset; null while there is no catalogue. */
    juce::ReferenceCountedObjectPtr<PresetPack> getCurrentPack() const;

private:
    void applyPresetState (const juce::ValueTree& newState);
    bool notifyPresetLoadStart();
    void applyHostState (const juce::ValueTree& presetTree, const juce::ValueTree& extrasTree,
                         const juce::ValueTree& instanceSettingsTree);
    void timerCallback() override;

    juce::ValueTree presetState{ids::PRESET};
    juce::UndoManager undoManager{30000, 30};
    juce::ValueTree instanceSettings;
    PresetExtras::Ptr presetExtras;
    juce::ValueTree queuedPreset;

    std::atomic<bool> presetLoadQueued { false };
    std::atomic<bool> presetLoading { false };
    std::atomic<bool> restoringHostState { false };
    std::atomic<bool> queuedLoadStarted { false };

    std::array<std::atomic<int>, 128> nearestScaleNote {};
    std::array<std::atomic<bool>, 128> inScale {};

    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace brc
