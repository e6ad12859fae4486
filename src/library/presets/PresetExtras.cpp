/*
 * Binds cached values to one shared tree and keeps an atomic copy of a single attribute for the
 * audio thread. A setter goes through write into the tree, the tree calls back into
 * valueTreePropertyChanged, and refreshMirror stores the new flag. A getter goes through reread,
 * so it also sees an edit made to the tree directly. The constructor binds the values, then
 * listens, then fills the mirror for the first time.
 */
#include "library/presets/PresetExtras.h"

#include "core/Identifiers.h"

namespace brc
{
PresetExtras::PresetExtras (const juce::ValueTree& extrasTree, juce::UndoManager* undoManager)
    : state (extrasTree)
{
    // The last argument is what the getter answers while the attribute is absent; binding writes
    // nothing into the tree. A tree without "sessionKey" therefore reads as an empty text, not as
    // the "C" of createDefaultTree.
    sessionKey.referTo (state, ids::sessionKey, undoManager, {});
    sessionScale.referTo (state, ids::sessionScale, undoManager, {});
    lock.referTo (state, ids::lock, undoManager, false);
    chordLock.referTo (state, ids::chordLock, undoManager, false);
    currentPalettePath.referTo (state, ids::currentPalettePath, undoManager, {});
    isInlinePalette.referTo (state, ids::isInlinePalette, undoManager, false);
    paletteHasUnsavedChanges.referTo (state, ids::paletteHasUnsavedChanges, undoManager, false);
    quantizeNotesToScale.referTo (state, ids::quantizeNotesToScale, undoManager, false);
    activeTransformerType.referTo (state, ids::activeTransformerType, undoManager, -999);

    state.addListener (this);
    // Adding a listener reports nothing about values already in the tree, so without this call a
    // restored true would stay false in the mirror until the next change.
    refreshMirror();
}

PresetExtras::~PresetExtras()
{
    state.removeListener (this);
}

juce::ValueTree PresetExtras::createDefaultTree()
{
    // "paletteHasUnsavedChanges" is not written here, so its getter answers the bound default,
    // false.
    juce::ValueTree extras (ids::PRESETEXTRAS);
    extras.setProperty (ids::sessionKey, "C", nullptr);
    extras.setProperty (ids::sessionScale, "Major", nullptr);
    extras.setProperty (ids::lock, false, nullptr);
    extras.setProperty (ids::chordLock, false, nullptr);
    extras.setProperty (ids::currentPalettePath, "", nullptr);
    extras.setProperty (ids::isInlinePalette, false, nullptr);
    extras.setProperty (ids::quantizeNotesToScale, false, nullptr);
    extras.setProperty (ids::activeTransformerType, -999, nullptr);
    return extras;
}

juce::String PresetExtras::getSessionKeyName() { return reread (sessionKey); }
juce::String PresetExtras::getSessionScaleName() { return reread (sessionScale); }
bool PresetExtras::getLock() { return reread (lock); }
bool PresetExtras::getChordLock() { return reread (chordLock); }
juce::String PresetExtras::getCurrentPalettePath() { return reread (currentPalettePath); }
bool PresetExtras::getIsInlinePalette() { return reread (isInlinePalette); }
bool PresetExtras::getPaletteHasUnsavedChanges() { return reread (paletteHasUnsavedChanges); }
bool PresetExtras::getQuantizeNotesToScale() { return reread (quantizeNotesToScale); }
int PresetExtras::getActiveTransformerType() { return reread (activeTransformerType); }

void PresetExtras::setSessionKeyName (const juce::String& v) { write (sessionKey, state, ids::sessionKey, v); }
void PresetExtras::setSessionScaleName (const juce::String& v) { write (sessionScale, state, ids::sessionScale, v); }
// The presence check in write matters when the new value equals the default: setLock (false) on a
// tree without "lock" still stores the attribute.
void PresetExtras::setLock (bool v) { write (lock, state, ids::lock, v); }
void PresetExtras::setChordLock (bool v) { write (chordLock, state, ids::chordLock, v); }
void PresetExtras::setCurrentPalettePath (const juce::String& v) { write (currentPalettePath, state, ids::currentPalettePath, v); }
void PresetExtras::setIsInlinePalette (bool v) { write (isInlinePalette, state, ids::isInlinePalette, v); }
void PresetExtras::setPaletteHasUnsavedChanges (bool v) { write (paletteHasUnsavedChanges, state, ids::paletteHasUnsavedChanges, v); }
void PresetExtras::setQuantizeNotesToScale (bool v) { write (quantizeNotesToScale, state, ids::quantizeNotesToScale, v); }
void PresetExtras::setActiveTransformerType (int v) { write (activeTransformerType, state, ids::activeTransformerType, v); }

void PresetExtras::valueTreePropertyChanged (juce::ValueTree& changedTree, const juce::Identifier& property)
{
    // A tree listener also hears changes in child trees, so both the tree and the attribute are
    // compared.
    if (changedTree == state && property == ids::quantizeNotesToScale)
        refreshMirror();
}

void PresetExtras::valueTreeRedirected (juce::ValueTree&)
{
    // Pointing state at another tree sends no property change, so the flag has to be read afresh.
    refreshMirror();
}

void PresetExtras::refreshMirror()
{
    quantizeMirror = static_cast<bool> (state.getProperty (ids::quantizeNotesToScale, false));
}
} // namespace brc
