#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace brc
{
/**
    Follows the live preset tree held by brc::PresetManager. Any change inside the tree becomes
    presetStateChanged; the replacement of the whole tree by a newly loaded preset becomes
    presetStateReplaced, on which the listener re-binds to the new tree's children.

    Register with brc::PresetManager::addPresetStateListener (which listens on the manager's own
    tree object, the one that is redirected) and unregister with removePresetStateListener in the
    destructor: the tree keeps a plain pointer to its listeners.

    Both callbacks run synchronously on the thread that changed or replaced the tree (the message
    thread) and take no lock; implementers hand anything the audio thread needs over through
    atomics.
*/
class PresetStateListener : public juce::ValueTree::Listener
{
public:
    ~PresetStateListener() override = default;

    /** Something changed below the preset tree: changedTree is the tree whose property changed,
        or the parent of the child that was added, removed or moved. */
    virtual void presetStateChanged (juce::ValueTree& changedTree) = 0;

    /** The preset tree now refers to a new preset's state. */
    virtual void presetStateReplaced (juce::ValueTree& newState) = 0;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) override { presetStateChanged (tree); }
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override { presetStateChanged (parent); }
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override { presetStateChanged (parent); }
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override { presetStateChanged (parent); }
    void valueTreeParentChanged (juce::ValueTree& tree) override { presetStateChanged (tree); }
    void valueTreeRedirected (juce::ValueTree& tree) override { presetStateReplaced (tree); }
};

/**
    Follows one object's tree (audio modules, the sampler, waveform views): every tree callback
    becomes objectStateChanged with the callback's first tree. Runs synchronously on the thread
    that changed the tree; takes no lock. Implementers register on the tree they follow and
    unregister before they are destroyed.
*/
class ObjectStateListener : public juce::ValueTree::Listener
{
public:
    ~ObjectStateListener() override = default;

    virtual void objectStateChanged (juce::ValueTree& changedTree) = 0;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) override { objectStateChanged (tree); }
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&) override { objectStateChanged (parent); }
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int) override { objectStateChanged (parent); }
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override { objectStateChanged (parent); }
    void valueTreeParentChanged (juce::ValueTree& tree) override { objectStateChanged (tree); }
    void valueTreeRedirected (juce::ValueTree& tree) override { objectStateChanged (tree); }
};
} // namespace brc

/** The engine's interface for live meter values; the values themselves are looked up through
    the engine. The one operation is a notification hook that does nothing by default. */
class LiveValueProvider
{
public:
    virtual ~LiveValueProvider() = default;

    /** Message thread; no effect unless overridden. */
    virtual void liveValuesUpdated() {}
};
