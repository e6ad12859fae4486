// The preset manager's catalogue (scan, filters, tags, favourites, rename and delete) and its
// preset and pack files (save, save as, the default preset, pack.xml).

#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "library/presets/ContentXml.h"

namespace brc
{
namespace
{
const juce::Identifier simplerA ("SIMPLERA");
const juce::Identifier simplerB ("SIMPLERB");
const juce::Identifier sampleType ("SAMPLE");
const juce::Identifier sampleUuidId ("sampleUuid");
const juce::Identifier chordManagerType ("CHORD_MANAGER");
const juce::Identifier chordPaletteFilePath ("chord_palette_file_path");
} // namespace

//==============================================================================
void PresetManager::refreshPacks()
{
    // The filter selections are left alone, so they survive a rescan. A tag added through
    // addNewTag that no preset carries drops out of allTags here.
    packs.clear();
    allPresets.clear();
    allTags.clear();

    auto* files = FileManager::getInstance();

    for (const auto& folder : files->getPackFolders())
    {
        const auto packFile = folder.getChildFile ("pack.xml");

        // A folder without pack.xml does not count as a pack, and the presets inside it stay out
        // of the catalogue.
        if (! packFile.existsAsFile())
            continue;

        auto pack = PresetPack::loadFromFolder (packFile);

        // A pack whose title names no folder of its own (empty, "." or "..", a separator) would
        // make every later operation on it act on the wrong folder.
        if (files->getPackFolder (pack->getTitle()) == juce::File())
        {
            juce::Logger::writeToLog ("PresetManager: skipped a pack whose title is not a folder name: "
                                      + packFile.getFullPathName());
            continue;
        }

        for (const auto& file : files->getPresetFiles (folder))
        {
            auto preset = readPresetFile (file);
            // The file is read in full and then cut down to its root; savePreset fetches the parts
            // from the file again when it writes. The pack title set next comes from pack.xml, so
            // that the pack filter and getPackWithName find a match.
            preset->keepOnlySummary (file);
            preset->setPack (pack->getTitle());
            preset->preview = new PresetPreview (preset->getPreviewFile(), preset->getUuidString());
            preset->preview->loadAverageValues();
            // The pack and allPresets share one object, so a new tag or favourite flag shows in
            // both without copying.
            pack->getPresets().push_back (preset);
            allPresets.push_back (preset);
            allTags.insert (preset->getTag());
        }

        packs.push_back (pack);
    }

    sendActionMessage ("PresetManager::refreshPacks");
    updateFilteredPresets();
}

void PresetManager::updateFilteredPresets()
{
    // The list keeps the order of allPresets. An index given to loadPresetFromFilteredList counts
    // in the list as last rebuilt here, so it should not be kept across a filter change or a
    // rescan.
    filteredPresets.clear();

    for (const auto& preset : allPresets)
    {
        // An empty set means no restriction. Within a set one match is enough, but all three tests
        // must pass: packs A and B with the tag Bass keep the presets of A or B that are tagged
        // Bass.
        const bool packPasses = selectedPacks.empty() || selectedPacks.count (preset->getPack()) > 0;
        const bool tagPasses = selectedTags.empty() || selectedTags.count (preset->getTag()) > 0;
        const bool favoritePasses = ! favoritesOnly || preset->isFavorite();

        if (packPasses && tagPasses && favoritePasses)
            filteredPresets.push_back (preset);
    }

    sendActionMessage ("PresetManager::updateFilteredPresets");
}

void PresetManager::selectPack (const juce::String& packTitle)
{
    selectedPacks.insert (packTitle);

    // Looks ahead with the same tests as updateFilteredPresets, to learn whether the list would
    // come out empty; the two must stay in step. With the tag Bass set and only a pack of Lead
    // presets selected, nothing passes and the filters are lifted. If another selected pack still
    // has a Bass preset, they stay.
    bool anyLeft = false;

    for (const auto& preset : allPresets)
    {
        if (selectedPacks.count (preset->getPack()) > 0
            && (selectedTags.empty() || selectedTags.count (preset->getTag()) > 0)
            && (! favoritesOnly || preset->isFavorite()))
        {
            anyLeft = true;
            break;
        }
    }

    if (! anyLeft && (! selectedTags.empty() || favoritesOnly))
    {
        selectedTags.clear();
        favoritesOnly = false;
        sendActionMessage ("PresetManager::filtersCleared");
    }

    updateFilteredPresets();
    sendActionMessage ("PresetManager::packSelected");
}

void PresetManager::unselectPack (const juce::String& packTitle)
{
    selectedPacks.erase (packTitle);

    const auto firstTag = selectedTags.empty() ? juce::String() : *selectedTags.begin();

    // Runs after the erase, so it sees the packs that are left. With packs A (Bass) and B (Lead)
    // and the tag Lead, unselecting B leaves only Bass on offer, so Lead is dropped instead of
    // leaving an empty list.
    if (getAvailableTags().count (firstTag) == 0)
    {
        selectedTags.clear();
        updateFilteredPresets();
    }

    updateFilteredPresets();
    sendActionMessage ("PresetManager::packUnselected");
}

void PresetManager::addNewTag (const juce::String& tag)
{
    // No preset changes here. getAvailableTags collects from the presets, so it does not return
    // the new tag until one of them carries it.
    allTags.insert (tag);
    sendActionMessage ("PresetManager::newTagAdded");
}

std::unordered_set<juce::String> PresetManager::getAvailableTags() const
{
    std::unordered_set<juce::String> tags;

    // Only the pack selection counts here. If the tag or favourites filter did too, choosing one
    // tag would hide the others from the choice.
    for (const auto& preset : allPresets)
        if (selectedPacks.empty() || selectedPacks.count (preset->getPack()) > 0)
            tags.insert (preset->getTag());

    return tags;
}

void PresetManager::clearTagFilter()
{
    selectedTags.clear();
    favoritesOnly = false;
    updateFilteredPresets();
}

void PresetManager::showFavoritesOnly()
{
    // The tag filter and the favourites filter exclude each other: this method and selectOnlyTag
    // each switch the other one off. The pack selection stays as it is.
    selectedTags.clear();
    favoritesOnly = true;
    updateFilteredPresets();
}

void PresetManager::selectOnlyTag (const juce::String& tag)
{
    favoritesOnly = false;
    selectedTags.clear();
    selectedTags.insert (tag);
    updateFilteredPresets();
}

void PresetManager::setPresetFavorite (Preset::Ptr preset, bool favorite)
{
    if (preset == nullptr)
        return;

    preset->setFavorite (favorite);

    // The loaded preset and its catalogue entry can be two objects with one UUID. Both get the
    // flag, otherwise a later save of the loaded one would write the old value back.
    if (currentPreset != nullptr && currentPreset != preset && currentPreset->getUuidString() == preset->getUuidString())
        currentPreset->setFavorite (favorite);

    savePreset (preset);
    // The change can move the preset in or out of the list, for instance when a favourite is
    // unmarked while only favourites are shown.
    updateFilteredPresets();
}

void PresetManager::setPresetTag (Preset::Ptr preset, const juce::String& tag)
{
    if (preset == nullptr)
        return;

    preset->setTag (tag);

    if (currentPreset != nullptr && currentPreset != preset && currentPreset->getUuidString() == preset->getUuidString())
        currentPreset->setTag (tag);

    savePreset (preset);
    updateFilteredPresets();
}

bool PresetManager::editPresetName (Preset::Ptr preset, const juce::String& newName)
{
    if (preset == nullptr)
        return false;

    // Taken before the rename, because getPresetFile goes by the name the preset has at that
    // moment.
    const auto oldFile = getPresetFile (*preset);
    const auto oldName = preset->getName();
    const bool isCurrent = currentPreset != nullptr && currentPreset != preset
                           && currentPreset->getUuidString() == preset->getUuidString();

    preset->setName (newName);

    // The new file is written before the old one goes: a failed write keeps the preset as it was.
    if (! savePreset (preset))
    {
        // Puts the list entry back in line with the file, which still has the old name. The loaded
        // preset has not been touched yet.
        preset->setName (oldName);
        return false;
    }

    const auto newFile = getPresetFile (*preset);

    // If both names lead to the same file, as when the name is unchanged, deleting the old one
    // would remove what was just written.
    if (oldFile.existsAsFile() && oldFile != newFile && ! oldFile.deleteFile())
        juce::Logger::writeToLog ("PresetManager: could not remove the old preset file " + oldFile.getFullPathName());

    if (isCurrent)
        currentPreset->setName (newName);

    // The rescan builds new entries, so a pointer taken from the lists before this call no longer
    // belongs to them.
    refreshPacks();
    sendActionMessage ("PresetManager::editPresetName");
    return true;
}

void PresetManager::deletePreset (Preset::Ptr preset)
{
    if (preset == nullptr)
        return;

    // Compared by UUID, since the loaded preset need not be the same object as the list entry.
    const bool wasCurrent = currentPreset != nullptr && currentPreset->getUuidString() == preset->getUuidString();
    const auto file = getPresetFile (*preset);

    if (file.existsAsFile() && ! file.deleteFile())
        juce::Logger::writeToLog ("PresetManager: could not delete " + file.getFullPathName());

    refreshPacks();

    // The replacement comes from the filtered list, so it respects the current filters. If that
    // list is empty, the deleted preset stays loaded in memory.
    if (wasCurrent && ! filteredPresets.empty())
    {
        juce::Logger::writeToLog ("Deleted currently loaded preset, loading first available");
        loadPresetFromFilteredList (0, false);
    }
}

juce::StringArray PresetManager::getPackNames() const
{
    juce::StringArray names;

    for (const auto& pack : packs)
        names.add (pack->getTitle());

    return names;
}

PresetPack::Ptr PresetManager::getPackWithName (const juce::String& title) const
{
    // If two packs share a title, the first one found wins.
    for (const auto& pack : packs)
        if (pack->getTitle() == title)
            return pack;

    return nullptr;
}

PresetPack::Ptr PresetManager::getCurrentPack() const
{
    // Gives null when the pack of the current preset is not in the catalogue;
    // getCurrentPackSmallImage then returns an empty image.
    return currentPreset != nullptr ? getPackWithName (currentPreset->getPack()) : nullptr;
}

juce::Image PresetManager::getCurrentPackSmallImage() const
{
    const auto pack = getCurrentPack();
    return pack != nullptr ? pack->smallSquareImage : juce::Image();
}

juce::String PresetManager::getPackDate (const juce::String& packTitle) const
{
    const auto pack = getPackWithName (packTitle);

    if (pack == nullptr)
        return {};

    const auto folder = pack->getFolder();

    if (folder == juce::File())
        return {};

    // The date is read from disk on each call, so it follows the file and not the loaded pack.
    const auto xml = content::parseOutsideXmlFile (folder.getChildFile ("pack.xml"));

    if (xml == nullptr)
        return {};

    // The date may be an attribute of the root or a child element; the attribute wins if both are
    // there.
    if (xml->hasAttribute ("date"))
        return xml->getStringAttribute ("date");

    if (auto* child = xml->getChildByName ("date"))
        return child->getAllSubText();

    return {};
}

juce::String PresetManager::getPackYear (const juce::String& packTitle) const
{
    const auto date = getPackDate (packTitle);

    if (date.isEmpty())
        return {};

    // A bare date gets a time so that it parses as ISO 8601: 2021-03-05 becomes
    // 2021-03-05T00:00:00Z.
    const auto text = date.contains ("T") ? date : date + "T00:00:00Z";
    const auto time = juce::Time::fromISO8601 (text);

    // A failed parse gives 0 ms, which is also the first moment of 1970, so that year has to be
    // told apart by its text.
    if (time.toMilliseconds() != 0 || text.startsWith ("1970"))
        return juce::String (time.getYear());

    // Catches text that is not a full date. A plain 2021 fails to parse but still yields 2021,
    // while March 2021 starts with letters and yields nothing.
    if (date.length() >= 4 && date.substring (0, 4).containsOnly ("0123456789"))
        return date.substring (0, 4);

    return {};
}

bool PresetManager::savePackFile (PresetPack& pack)
{
    const auto folder = pack.getFolder();
    bool written = false;

    // The folder is not created here: a missing one counts as a failed write.
    if (folder.isDirectory())
        written = content::writeValueTreeToFile (pack.getState(), folder.getChildFile ("pack.xml"));

    if (! written)
        juce::Logger::writeToLog ("PresetManager: could not write pack.xml of " + pack.getTitle());

    copyPropertiesRecursively (pack.getState(), pack.getSavedState());
    return written;
}

//==============================================================================
bool PresetManager::savePreset (Preset::Ptr preset)
{
    if (preset == nullptr)
        return false;

    juce::Logger::writeToLog ("=== SAVING PRESET TO FILE ===");
    juce::Logger::writeToLog ("Preset name: " + preset->getName());

    // A catalogue entry holds only its root: the parts come from its file again.
    const auto tree = preset->getFullTree();
    const auto chordManager = tree.getChildWithName (chordManagerType);

    if (chordManager.isValid())
    {
        const auto path = chordManager.getProperty (chordPaletteFilePath).toString();
        juce::Logger::writeToLog ("Preset's chord_palette_file_path being saved: " + (path.isEmpty() ? juce::String ("[EMPTY]") : path));
    }

    // The chord lock and palette lines only go to the log; the tree that is written does not
    // depend on them.
    juce::Logger::writeToLog (juce::String ("Chord lock: ") + (presetExtras != nullptr && presetExtras->getChordLock() ? "ON" : "OFF"));

    if (paletteSource != nullptr)
        juce::Logger::writeToLog ("Current palette path from ChordManager: " + paletteSource->getCurrentPaletteFilePath());

    const auto file = getPresetFile (*preset);

    // An empty path means the preset has no valid place on disk. Callers such as editPresetName
    // and savePresetAs rely on false here to leave the old state in place.
    if (file == juce::File() || ! content::writeValueTreeToFile (tree, file))
    {
        juce::Logger::writeToLog ("PresetManager: could not save the preset \"" + preset->getName() + "\" of pack \""
                                  + preset->getPack() + "\" to " + (file == juce::File() ? juce::String ("[no valid path]") : file.getFullPathName()));
        return false;
    }

    sendActionMessage ("PresetManager::presetSaved");
    juce::Logger::writeToLog ("=== PRESET SAVED TO FILE ===");
    return true;
}

bool PresetManager::savePresetAs (const juce::String& name, const juce::String& packTitle, const juce::String& tag)
{
    if (currentPreset == nullptr)
        return false;

    auto copy = currentPreset->duplicate();
    copy->setName (name);
    copy->setPack (packTitle);
    copy->setTag (tag);
    // The copy needs an identity of its own: loadPresetFromFilteredList takes an equal UUID to
    // mean that the preset is already loaded.
    copy->setUuid (juce::Uuid());
    copy->setUserPreset (true);

    // Written before the switch, so a failed save leaves the current preset loaded and unchanged.
    if (! savePreset (copy))
        return false;

    updatePresetState (copy);
    refreshPacks();
    return true;
}

void PresetManager::removeSampleReferences (const juce::String& sampleUuid)
{
    // A missing property reads as an empty string, so an empty UUID would match each sample that
    // has none and remove it.
    if (currentPreset == nullptr || sampleUuid.isEmpty())
        return;

    bool removed = false;
    auto& tree = currentPreset->getTree();

    for (const auto& id : { simplerA, simplerB })
    {
        auto simpler = tree.getChildWithName (id);

        // Counts down so that a removal does not shift the children still to be looked at. A
        // missing simpler has no children, and the loop does not run.
        for (int i = simpler.getNumChildren(); --i >= 0;)
        {
            const auto child = simpler.getChild (i);

            if (child.hasType (sampleType) && child.getProperty (sampleUuidId).toString() == sampleUuid)
            {
                // Removed without an undo step, so undo cannot bring the reference back.
                simpler.removeChild (i, nullptr);
                removed = true;
            }
        }
    }

    if (removed)
        savePreset (currentPreset);
}

void PresetManager::loadDefaultPreset()
{
    const auto file = FileManager::getInstance()->getExtrasFolder().getChildFile ("Default.preset");
    auto preset = readPresetFile (file);
    preset->setPack (Preset::defaultPackTitle);
    preset->setPackFolder ({});

    // A missing or empty file already comes back from readPresetFile as a fresh preset; an invalid
    // tree means the content could not be used.
    if (! preset->getTree().isValid())
    {
        juce::Logger::writeToLog ("PresetManager: the default preset is damaged, a fresh one is used: " + file.getFullPathName());
        preset = new Preset (makeFreshPresetTree ("Default"));
    }

    updatePresetState (preset);
}
} // namespace brc
