/*
 * Keeps a list of chord items in step with a palette tree and builds from it the chord cache that
 * the audio thread plays. Edits are written to the tree; the list callbacks then post an
 * announcement and rebuild the cache, while property changes go through the asynchronous
 * invalidator. Name, key and mode are cached values bound to the same node, so they must be bound
 * again whenever the palette moves to another tree. The cache is always built from the objects, so
 * the items have to be up to date before rebuildChordsCache runs.
 */
#include "chords/ChordPalette.h"

#include "chords/ChordNoteLists.h"
#include "chords/ChordStyleLoader.h"
#include "chords/ScaleModeNames.h"
#include "core/Identifiers.h"

namespace brc
{
ChordPalette::ChordPalette (juce::UndoManager* undoManagerToUse, ChordStyleLoader& loader, juce::ValueTree paletteNode)
    : ObjectList<ChordItem> (paletteNode), undoManager (undoManagerToUse), styleLoader (loader)
{
    // The items are built in this constructor because createNewObject uses styleLoader and
    // undoManager, which are set by now, and because a virtual call from the base constructor
    // would not reach this class.
    rebuildObjects();
    writeMissingDefaults();
    bindCachedValues();
    rebuildChordsCache();
}

ChordPalette::~ChordPalette()
{
    // A pending rebuild would walk the items, so it is cancelled before they are freed.
    cacheInvalidator.cancelPendingUpdate();
    freeObjects();
}

//==============================================================================
juce::Identifier ChordPalette::getListTypeId() const
{
    return ids::CHORD_PALETTE_LIST;
}

bool ChordPalette::isSuitableType (const juce::ValueTree& child)
{
    return child.hasType (ids::CHORD_ITEM);
}

ChordItem* ChordPalette::createNewObject (const juce::ValueTree& chordNode)
{
    auto* item = new ChordItem (chordNode, styleLoader, undoManager);
    // The list holds one counted reference to each item, which deleteObject gives back. Code that
    // holds its own reference can keep the item beyond its removal from the palette.
    item->incReferenceCount();

    // Stored voicings are left as they are; only a chord that has notes but no voicings gets
    // generated ones.
    if (item->voicings.size() == 0 && item->notes.size() > 0)
        item->generateAndStoreVoicings (theory::defaultVoicingDictionary());

    return item;
}

void ChordPalette::deleteObject (ChordItem* object)
{
    object->release();
}

void ChordPalette::newObjectAdded (ChordItem*)
{
    post (messageIds::ChordItemAdded);
    rebuildChordsCache();
}

void ChordPalette::objectRemoved (ChordItem*)
{
    post (messageIds::ChordItemRemoved);
    rebuildChordsCache();
}

void ChordPalette::objectOrderChanged()
{
    post (messageIds::ChordPaletteOrderChanged);
    rebuildChordsCache();
}

void ChordPalette::listRebuilt()
{
    // The list may have been rebuilt on a different node, so the name is bound again before the
    // announcement is posted.
    paletteName.referTo (parent, ids::chord_palette_name, nullptr, juce::String());
    post (messageIds::ChordPaletteRebuilt);
    rebuildChordsCache();
}

void ChordPalette::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    cacheInvalidator.triggerAsyncUpdate();
}

//==============================================================================
void ChordPalette::setPaletteKey (int pitchClass)
{
    // Values outside 1 to 11 are not wrapped: 3 gives "D#", while 0, 12 and -1 all give "C".
    paletteKey = (pitchClass >= 1 && pitchClass <= 11) ? SharpNoteNames[pitchClass] : juce::String ("C");
    rebuildChordsCache();
}

void ChordPalette::setMode (int mode)
{
    paletteMode = scaleModeName (mode);
    rebuildChordsCache();
}

void ChordPalette::setUndoManager (juce::UndoManager* undoManagerToUse)
{
    undoManager = undoManagerToUse;

    // Items keep their own pointer from construction, so each existing one has to be updated;
    // later ones receive the new manager in createNewObject.
    for (auto* item : getObjects())
        item->undoManager = undoManagerToUse;
}

int ChordPalette::getPaletteKeyPitchClass() const
{
    // indexOf gives -1 for a text that is not in the sharp names, such as "Db", and jmax turns
    // that into 0.
    return juce::jmax (0, SharpNoteNames.indexOf (paletteKey.get()));
}

void ChordPalette::clear()
{
    parent.removeAllChildren (undoManager);
    post (messageIds::ChordPaletteCleared);
}

void ChordPalette::rebuildFromTree (const juce::ValueTree& newPalette)
{
    // With the listener off, the copy does not cause a callback for every property and child. The
    // items are then built once from the finished tree, and listRebuilt comes last because it
    // builds the cache from them.
    parent.removeListener (this);
    parent.copyPropertiesAndChildrenFrom (newPalette, undoManager);
    parent.addListener (this);

    rebuildObjects();
    writeMissingDefaults();
    bindCachedValues();
    listRebuilt();
}

void ChordPalette::rebindToTree (juce::ValueTree newPaletteNode)
{
    // Assigning the tree redirects this listener to it, and the list rebuilds its objects.
    parent = newPaletteNode;
    writeMissingDefaults();
    bindCachedValues();
    listRebuilt();
}

ChordItem* ChordPalette::createChordItem (juce::String name, juce::Array<ChordNote> chordNotes, float tempoToUse)
{
    // The node gets its notes before it joins the palette, because the item made from it generates
    // voicings only if it already has notes. The new chord is appended at the end, which is why
    // the last object is the one to return.
    juce::ValueTree chordNode (ids::CHORD_ITEM);
    chordNode.setProperty (ids::chord_name, name, undoManager);
    chordNode.setProperty (ids::tempo, tempoToUse, undoManager);

    juce::ValueTree noteList (ids::NOTE_LIST);

    for (const auto& note : chordNotes)
        appendNoteNode (noteList, note, undoManager);

    chordNode.appendChild (noteList, undoManager);
    parent.appendChild (chordNode, undoManager);
    return objects.getLast();
}

void ChordPalette::removeChordItem (ChordItem* item)
{
    // The parent check also covers an item whose chord was already removed, since its node no
    // longer has this palette as parent.
    if (item != nullptr && item->state.getParent() == parent)
        parent.removeChild (item->state, undoManager);
}

void ChordPalette::rebuildChordsCache()
{
    // Each rebuild fills a new array, because the audio thread may still be reading the one
    // published before. After publish the array must not be changed here.
    auto cache = std::make_unique<ChordsCache>();
    cache->ensureStorageAllocated (objects.size());

    for (auto* item : objects)
        if (item != nullptr)
            cache->add (item->getPlaybackNotes());

    chordsCache.publish (std::move (cache));
    ++numCacheRebuilds;
}

//==============================================================================
void ChordPalette::writeMissingDefaults()
{
    // Defaults are written without the undo manager, so opening a palette leaves no undo step.
    // Existing values, even empty ones, are kept.
    if (!parent.hasProperty (ids::chord_palette_name))
        parent.setProperty (ids::chord_palette_name, juce::String(), nullptr);
    if (!parent.hasProperty (ids::chord_palette_key))
        parent.setProperty (ids::chord_palette_key, "C", nullptr);
    if (!parent.hasProperty (ids::chord_palette_mode))
        parent.setProperty (ids::chord_palette_mode, "Maj", nullptr);
}

void ChordPalette::bindCachedValues()
{
    // No undo manager is given, so setting the name, key or mode through these values cannot be
    // undone.
    paletteName.referTo (parent, ids::chord_palette_name, nullptr, juce::String());
    paletteKey.referTo (parent, ids::chord_palette_key, nullptr, "C");
    paletteMode.referTo (parent, ids::chord_palette_mode, nullptr, "Maj");
}

void ChordPalette::post (const juce::String& messageId)
{
    sendMessage (makeMessage (messageId), MessageBroadcaster::sendPosted);
}
} // namespace brc
