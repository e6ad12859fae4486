/*
 * Keeps a deep copy of the watched palette and two flags; tree callbacks merely raise a flag, and
 * the full comparison waits until hasUnsavedChanges is asked.
 */
#include "chords/PaletteDirtTracker.h"

namespace brc
{
PaletteDirtTracker::PaletteDirtTracker (juce::ValueTree paletteNode)
    : palette (paletteNode), snapshot (paletteNode.createCopy())
{
    palette.addListener (this);
}

PaletteDirtTracker::~PaletteDirtTracker()
{
    palette.removeListener (this);
}

// Unlike resetSnapshot, this does not call onDirtChanged, so listeners are not told that the flags
// were cleared.
void PaletteDirtTracker::setPalette (juce::ValueTree paletteNode)
{
    palette.removeListener (this);
    palette = paletteNode;
    palette.addListener (this);
    snapshot = palette.createCopy();
    changedSinceSnapshot = false;
    restoredUnsaved = false;
}

void PaletteDirtTracker::resetSnapshot()
{
    snapshot = palette.createCopy();
    changedSinceSnapshot = false;
    restoredUnsaved = false;

    if (onDirtChanged)
        onDirtChanged (false);
}

void PaletteDirtTracker::restoreDirtState (bool storedUnsavedChanges)
{
    snapshot = palette.createCopy();
    changedSinceSnapshot = false;
    restoredUnsaved = storedUnsavedChanges;

    if (onDirtChanged)
        onDirtChanged (storedUnsavedChanges);
}

bool PaletteDirtTracker::hasUnsavedChanges() const
{
    // A restored flag wins over the comparison: the snapshot was taken from the already edited
    // tree and would match it.
    if (restoredUnsaved)
        return true;

    return changedSinceSnapshot && (!snapshot.isValid() || !palette.isEquivalentTo (snapshot));
}

void PaletteDirtTracker::changed()
{
    if (changedSinceSnapshot)
        return;

    changedSinceSnapshot = true;

    if (onDirtChanged)
        onDirtChanged (true);
}
} // namespace brc
