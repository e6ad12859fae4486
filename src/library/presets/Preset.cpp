#include "library/presets/Preset.h"

#include "core/Identifiers.h"
#include "core/FileAccess.h"
#include "library/FileManager.h"
#include "library/presets/ContentXml.h"

namespace brc
{
const juce::String Preset::defaultPackTitle ("My Sounds");

Preset::Preset (const juce::ValueTree& presetTree)
    : tree (presetTree)
{
    name = tree.getProperty (ids::name).toString();
    tag = tree.getProperty (ids::tag, "Default").toString();

    // An empty or unreadable uuid text reads as the null uuid, which every such preset would
    // share (choosing one while another is loaded would then load nothing): it counts as absent.
    if (tree.hasProperty (ids::uuid))
        if (const juce::Uuid stored (tree.getProperty (ids::uuid).toString()); ! stored.isNull())
            uuid = stored;

    favorite = static_cast<bool> (tree.getProperty (ids::favorite, false));
    userPreset = static_cast<bool> (tree.getProperty (ids::userPreset, false));
}

Preset::~Preset() = default;

Preset::Ptr Preset::duplicate() const
{
    Ptr copy = new Preset (getFullTree().createCopy());
    copy->name = name;
    copy->pack = pack;
    copy->tag = tag;
    copy->packFolder = packFolder;
    copy->uuid = uuid;
    copy->favorite = favorite;
    copy->userPreset = userPreset;
    return copy;
}

void Preset::setName (const juce::String& newName)
{
    name = newName;
    tree.setProperty (ids::name, newName, nullptr);
}

void Preset::setTag (const juce::String& newTag)
{
    tag = newTag;
    tree.setProperty (ids::tag, newTag, nullptr);
}

void Preset::setFavorite (bool shouldBeFavorite)
{
    favorite = shouldBeFavorite;
    tree.setProperty (ids::favorite, shouldBeFavorite, nullptr);
}

void Preset::setUuid (const juce::Uuid& newUuid)
{
    uuid = newUuid;
    tree.setProperty (ids::uuid, newUuid.toString(), nullptr);
}

void Preset::setUserPreset (bool isUserPreset)
{
    userPreset = isUserPreset;
    tree.setProperty (ids::userPreset, isUserPreset, nullptr);
}

void Preset::keepOnlySummary (const juce::File& sourceFile)
{
    if (! tree.isValid() || sourceFile == juce::File())
        return;

    juce::ValueTree summary (tree.getType());
    summary.copyPropertiesFrom (tree, nullptr);
    tree = summary;
    sourceOfSummary = sourceFile;
}

juce::ValueTree Preset::getFullTree() const
{
    if (! isSummary())
        return tree;

    auto full = readPresetTree (sourceOfSummary);

    if (full.isValid())
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto property = tree.getPropertyName (i);
            full.setProperty (property, tree.getProperty (property), nullptr);
        }

    return full;
}

juce::File Preset::getPreviewFile() const
{
    const auto file = getPresetFile (*this);

    if (file == juce::File())
        return {};

    const auto previews = file.getParentDirectory().getChildFile ("Previews");
    const auto mp3 = previews.getChildFile (name + ".mp3");

    // MP3 is the shipped form; a pack may carry its previews in a lossless or Ogg form instead.
    if (! mp3.existsAsFile())
        for (auto* ext : { ".ogg", ".flac", ".wav" })
            if (auto other = previews.getChildFile (name + ext); other.existsAsFile())
                return other;

    return mp3;
}

//==============================================================================
juce::ValueTree makeFreshPresetTree (const juce::String& name, juce::UndoManager* undoManager)
{
    juce::ValueTree tree (ids::PRESET);
    tree.setProperty (ids::name, name, undoManager);
    tree.setProperty (ids::tag, "Default", undoManager);
    tree.setProperty (ids::uuid, juce::Uuid().toString(), undoManager);
    tree.setProperty (ids::userPreset, false, undoManager);
    return tree;
}

juce::ValueTree readPresetTree (const juce::File& file)
{
    if (auto xml = content::parseOutsideXmlFile (file))
    {
        // Another document than a preset (a pack.xml, a palette) is as damaged as broken text:
        // loaded, it would hand every manager a tree without its parts.
        if (xml->hasTagName (ids::PRESET.toString()))
        {
            auto tree = juce::ValueTree::fromXml (*xml);

            if (tree.isValid())
                return tree;
        }

        return {};
    }

    // Only a missing or empty file stands for a fresh preset; anything else that does not read
    // (a pipe or device in the file's place included) is damaged.
    if (! FileAccess::isMissingOrEmptyFile (file))
        return {};

    return makeFreshPresetTree (file.getFileNameWithoutExtension());
}

Preset::Ptr readPresetFile (const juce::File& file)
{
    Preset::Ptr preset = new Preset (readPresetTree (file));
    preset->setPack (file.getParentDirectory().getFileName());
    preset->setPackFolder (file.getParentDirectory());
    return preset;
}

juce::File getPresetFile (const Preset& preset)
{
    const auto packFolder = FileManager::getInstance()->getPackFolder (preset.getPack());

    if (packFolder == juce::File() || ! FileManager::isPlainFolderName (preset.getName()))
        return {};

    return packFolder.getChildFile (preset.getName() + ".preset");
}
} // namespace brc
