#pragma once

#include "core/Object.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace brc
{
/**
    The instance's state that belongs to the session rather than to the sound: the session key
    and scale, the key and chord locks, which palette is in use, whether incoming notes are moved
    to the scale, and the active transformer. It lives in a "PRESETEXTRAS" tree that is not part
    of a preset: it survives preset switches and is saved with the host's plug-in state.

    One juce::CachedValue per attribute, bound without an undo manager (changes of the extras are
    never undoable). Getters read the attribute again before answering (its default when absent);
    setters write only when the value differs or the attribute is absent.

    Threads: the tree, the getters and the setters belong to the message thread;
    shouldQuantizeNotesToScale is an atomic mirror of "quantizeNotesToScale" that the audio
    thread reads every block.
*/
class PresetExtras : public Object,
                     private juce::ValueTree::Listener
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PresetExtras>;

    /** Shares the tree and binds every cached value to it (undoManager: both callers pass none).
        Message thread. */
    explicit PresetExtras (const juce::ValueTree& extrasTree, juce::UndoManager* undoManager = nullptr);
    ~PresetExtras() override;

    bool isSuitableType (const juce::ValueTree& tree) const override { return tree.hasType ("PRESETEXTRAS"); }
    void release() override { releaseReference(); }

    /** A new "PRESETEXTRAS" tree with the values a fresh instance starts with: session key "C",
        scale "Major", no locks, no palette path, not inline, no quantisation, transformer type
        -999 (never chosen). */
    static juce::ValueTree createDefaultTree();

    /** The shared tree. Message thread. */
    juce::ValueTree& getState() noexcept { return state; }

    /** "quantizeNotesToScale" as last written. Any thread (an atomic read). */
    bool shouldQuantizeNotesToScale() const noexcept { return quantizeMirror.load(); }

    // Message thread: each getter re-reads its attribute first.
    juce::String getSessionKeyName();
    juce::String getSessionScaleName();
    bool getLock();
    bool getChordLock();
    juce::String getCurrentPalettePath();
    bool getIsInlinePalette();
    bool getPaletteHasUnsavedChanges();
    bool getQuantizeNotesToScale();
    int getActiveTransformerType();

    void setSessionKeyName (const juce::String& keyName);
    void setSessionScaleName (const juce::String& scaleName);
    void setLock (bool shouldLock);
    void setChordLock (bool shouldLock);
    void setCurrentPalettePath (const juce::String& path);
    void setIsInlinePalette (bool isInline);
    void setPaletteHasUnsavedChanges (bool hasChanges);
    void setQuantizeNotesToScale (bool shouldQuantize);
    void setActiveTransformerType (int type);

private:
    template <typename T>
    static void write (juce::CachedValue<T>& value, juce::ValueTree& tree, const juce::Identifier& id, const T& newValue)
    {
        if (! tree.hasProperty (id) || value.get() != newValue)
            value = newValue;
    }

    template <typename T>
    static T reread (juce::CachedValue<T>& value)
    {
        value.forceUpdateOfCachedValue();
        return value.get();
    }

    void valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& changedTree) override;
    void refreshMirror();

    juce::ValueTree state;
    juce::CachedValue<juce::String> sessionKey, sessionScale;
    juce::CachedValue<bool> lock, chordLock;
    juce::CachedValue<juce::String> currentPalettePath;
    juce::CachedValue<bool> isInlinePalette, paletteHasUnsavedChanges, quantizeNotesToScale;
    juce::CachedValue<int> activeTransformerType;
    std::atomic<bool> quantizeMirror { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetExtras)
};
} // namespace brc
