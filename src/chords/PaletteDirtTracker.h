#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace brc
{
/**
    Tells whether a palette differs from its last saved or loaded state. It watches the palette
    node: the first change after a snapshot raises the changed flag and calls the callback with
    true, once per clean period. The unsaved-changes answer compares the tree with the snapshot,
    so an edit followed by its inverse (or an undo back) reads as unchanged.

    Message thread.
*/
class PaletteDirtTracker : private juce::ValueTree::Listener
{
public:
    /** Watches the node; starts with a snapshot of it, clean. */
    explicit PaletteDirtTracker (juce::ValueTree paletteNode);
    ~PaletteDirtTracker() override;

    /** Called with true on the first change after a snapshot, with false when a snapshot is
        taken, and with the stored flag on a restore. */
    std::function<void (bool)> onDirtChanged;

    /** Watches another node (after a preset replaced the tree) and takes a snapshot of it. */
    void setPalette (juce::ValueTree paletteNode);

    /** After a palette was written or loaded: the snapshot becomes a copy of the palette, both
        flags are cleared, and the callback hears false. */
    void resetSnapshot();

    /** After a host restored its state: snapshot as resetSnapshot, and the unsaved flag that
        was stored with the state ("paletteHasUnsavedChanges") is kept until the next snapshot.
        The callback hears the stored flag. */
    void restoreDirtState (bool storedUnsavedChanges);

    /** True when a restored state was unsaved, or when the palette changed since the snapshot
        and is not equivalent to it. */
    bool hasUnsavedChanges() const;

    /** True once the palette changed after the last snapshot (even when changed back). */
    bool hasChangedSinceSnapshot() const noexcept { return changedSinceSnapshot; }

private:
    void changed();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { changed(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { changed(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { changed(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { changed(); }
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree&) override {}

    juce::ValueTree palette;
    juce::ValueTree snapshot;
    bool changedSinceSnapshot = false;
    bool restoredUnsaved = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PaletteDirtTracker)
};
} // namespace brc
