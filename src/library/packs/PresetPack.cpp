/*
 * Builds a pack record over a shared value tree and fills in its pictures. The constructor
 * completes the tree and binds the cached values to it, so a setter such as setTitle writes
 * straight into that tree. Loading parses the XML, constructs the record and only then looks for
 * pictures, because the folder they come from is derived from the title.
 */
#include "library/packs/PresetPack.h"

#include "BinaryData.h"
#include "core/FileAccess.h"
#include "core/Identifiers.h"
#include "library/FileManager.h"
#include "library/presets/ContentXml.h"

namespace brc
{
PresetPack::PresetPack (const juce::ValueTree& packTree, juce::UndoManager* undoManager)
    : state (packTree)
{
    if (state.isValid())
    {
        // The defaults bypass the undo manager, so undoing can't strip a pack of them.
        if (! state.hasProperty (ids::title)) state.setProperty (ids::title, "New Pack", nullptr);
        if (! state.hasProperty (ids::description)) state.setProperty (ids::description, "Pack description", nullptr);
        if (! state.hasProperty (ids::date)) state.setProperty (ids::date, currentDateText(), nullptr);
        if (! state.hasProperty (ids::user_pack)) state.setProperty (ids::user_pack, false, nullptr);
    }

    title.referTo (state, ids::title, undoManager);
    description.referTo (state, ids::description, undoManager);
    userPack.referTo (state, ids::user_pack, undoManager, false);

    if (state.isValid())
        blobSettings = state.getOrCreateChildWithName (ids::BLOB_CONFIG, undoManager);

    bindColours (blobSettings);
    // A deep copy, taken after the defaults and the blob settings are in place, so what was filled
    // in here doesn't count as a difference from the saved state.
    savedState = state.createCopy();
}

PresetPack::~PresetPack() = default;

juce::String PresetPack::currentDateText()
{
    return juce::Time::getCurrentTime().toISO8601 (true);
}

PresetPack::Ptr PresetPack::loadFromFolder (const juce::File& file)
{
    juce::ValueTree tree;

    if (auto xml = content::parseOutsideXmlFile (file))
        tree = juce::ValueTree::fromXml (*xml);

    // XML that exists but doesn't parse leaves the tree invalid; a fresh tree here would pass a
    // damaged pack off as a new one.
    if (! tree.isValid() && (FileAccess::isMissingOrEmptyFile (file) || FileAccess::kindOfTarget (file) == FileKind::folder))
    {
        tree = juce::ValueTree (ids::PACK);
        tree.setProperty (ids::title, file.getFileNameWithoutExtension(), nullptr);
    }

    Ptr pack = new PresetPack (tree);
    pack->loadPackImage ("pack_square", pack->squareImage);
    pack->loadPackImage ("pack_rectangle", pack->rectangleImage);
    pack->loadPackImage ("pack_square_small", pack->smallSquareImage);
    return pack;
}

void PresetPack::loadPackImage (const juce::String& baseName, juce::Image& target) const
{
    juce::File chosen;
    const auto folder = getFolder();

    if (folder.isDirectory())
    {
        // The dot after the base name keeps "pack_square.*" from matching "pack_square_small.png".
        for (const auto& entry : FileAccess::listFolder (folder, juce::File::findFiles, false, baseName + ".*"))
        {
            const auto extension = entry.getFileExtension().toLowerCase();

            if (extension == ".png" || extension == ".jpg" || extension == ".jpeg")
                chosen = entry;
        }
    }

    if (chosen == juce::File())
    {
        target = juce::ImageCache::getFromMemory (BinaryData::preset_pack_default_image_png,
                                                  BinaryData::preset_pack_default_image_pngSize);
        return;
    }

    // The path hash still tells files apart where the file system gives no identifier (0).
    const auto key = (juce::int64) chosen.getFileIdentifier() ^ chosen.getFullPathName().hashCode64();
    auto image = juce::ImageCache::getFromHashCode (key);

    if (! image.isValid())
    {
        // Read through FileAccess: a pipe or device named like a picture never holds the scan.
        if (juce::MemoryBlock data; FileAccess::readBytes (chosen, FileAccess::defaultMaxBytes, data))
            image = juce::ImageFileFormat::loadFrom (data.getData(), data.getSize());

        // Failures aren't cached, so an undecodable picture is read again on the next call.
        if (image.isValid())
            juce::ImageCache::addImageToCache (image, key);
    }

    target = image;
}

void PresetPack::bindColours (const juce::ValueTree& blobSettingsTree)
{
    environment = blobSettingsTree.getChildWithName (ids::ENVIRONMENT);
    backgroundColour.referTo (environment, ids::backgroundColor, juce::Colour());
    foregroundColour.referTo (environment, ids::foregroundColor, juce::Colour());
}

juce::File PresetPack::getFolder() const
{
    // Looked up on each call, so the result follows a changed title.
    return FileManager::getInstance()->getPackFolder (title.get());
}

} // namespace brc
