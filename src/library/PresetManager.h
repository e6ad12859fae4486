#pragma once

#include "core/Identifiers.h"
#include "core/StateListeners.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace brc
{
/**
    Owns the sound state of one instance: the live preset tree (type "PRESET") that every manager
    binds to, and the undo manager for edits of it.

    Managers and panels follow the live tree as brc::PresetStateListeners registered on the
    manager's own tree object. When a new state replaces the tree (updatePresetState), that
    object is redirected to the new tree and every listener's presetStateReplaced runs at once,
    with the new tree, before updatePresetState returns.

    Still to come with the content library: the preset and pack catalogue and its filters,
    loading presets (queued through the audio thread, synchronous, and on the thread pool), host
    state save and restore, the preset extras and scale tables, the load flags the processor
    reads, and the action strings. This class holds only what the managers need to bind.
*/
class PresetManager
{
public:
    PresetManager();
    ~PresetManager();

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
        copy), every registered listener's presetStateReplaced runs synchronously, and the undo
        history is cleared, since a switch cannot be undone. An invalid tree is refused (logged)
        and the current state stays. Called on another thread, the switch is posted to the
        message thread and happens there later (dropped if the manager is gone by then). */
    void updatePresetState (const juce::ValueTree& newState);

private:
    void applyPresetState (const juce::ValueTree& newState);

    juce::ValueTree presetState{ids::PRESET};
    juce::UndoManager undoManager{30000, 30};
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
} // namespace brc
