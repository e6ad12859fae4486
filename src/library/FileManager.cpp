/*
 * Builds the paths of the user's data folders, creates some of them on demand and searches them
 * for packs, presets and instrument mappings. Each path starts from getInstallFolder(), and pack
 * titles pass through childFolderNamed() before they become folders. Pack and preset lists are
 * sorted by name, while mapping files stay in search order, on which
 * collectInstrumentFilesByUuid() depends when a uuid occurs twice.
 */
#include "library/FileManager.h"

#include "core/CheckedXml.h"
#include "core/FileAccess.h"
#include "core/Identifiers.h"
#include "library/ContentFolder.h"
#include "library/InstallFolder.h"

#include <algorithm>

namespace brc
{
JUCE_IMPLEMENT_SINGLETON (FileManager)

namespace
{
std::vector<juce::File> sortedByNameNatural (juce::Array<juce::File> files)
{
    std::vector<juce::File> result (files.begin(), files.end());
    // Natural order compares runs of digits as numbers, so "Pack 2" comes before "pack 10".
    std::stable_sort (result.begin(), result.end(), [] (const juce::File& a, const juce::File& b)
                      { return a.getFileName().compareNatural (b.getFileName(), false) < 0; });
    return result;
}
} // namespace

FileManager::~FileManager()
{
    // Shutdown deletes the object directly, so the singleton's pointer must be reset here or it
    // would be left dangling.
    clearSingletonInstance();
}

juce::File FileManager::createdFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
    {
        const auto result = folder.createDirectory();

        // A failure is only logged and the path is returned all the same, so a caller can receive
        // a folder that does not exist.
        if (result.failed())
            juce::Logger::writeToLog ("FileManager: cannot create " + folder.getFullPathName() + ": " + result.getErrorMessage());
    }

    return folder;
}

juce::File FileManager::getInstallFolder() const
{
    return InstallFolder::get();
}

juce::File FileManager::getPresetsFolder() const
{
    return getInstallFolder().getChildFile ("Presets");
}

juce::File FileManager::getExtrasFolder() const
{
    return createdFolder (getInstallFolder().getChildFile ("Extras"));
}

juce::File FileManager::getChordsFolder() const
{
    const auto chords = createdFolder (getInstallFolder().getChildFile ("Chords"));
    createdFolder (chords.getChildFile (MyChordsFolderName));
    return chords;
}

juce::File FileManager::getMyChordsFolder() const
{
    return createdFolder (getChordsFolder().getChildFile (MyChordsFolderName));
}

juce::File FileManager::getInstrumentsFolder() const
{
    return createdFolder (getInstallFolder().getChildFile ("Instruments"));
}

juce::File FileManager::getSamplesFolder() const
{
    return createdFolder (getInstallFolder().getChildFile ("Samples"));
}

bool FileManager::isPlainFolderName (const juce::String& name)
{
    // The trimmed copy serves these tests alone: " .. " is refused, while " Bass " passes and
    // keeps its spaces.
    const auto trimmed = name.trim();

    if (trimmed.isEmpty() || trimmed == "." || trimmed == "..")
        return false;

    // A separator would let one name span several folders. The space, code 32, is the lowest
    // character that passes.
    for (auto c : name)
        if (c == '/' || c == '\\' || c < 32 || c == 127)
            return false;

    // JUCE expands a leading '~' to a home folder; "C:" and "C:x" leave the folder on Windows.
    if (name[0] == '~' || (juce::CharacterFunctions::isLetter (name[0]) && name[1] == ':'))
        return false;

    return true;
}

juce::File FileManager::childFolderNamed (const juce::File& parent, const juce::String& name)
{
    if (parent == juce::File() || ! isPlainFolderName (name))
        return {};

    const auto child = parent.getChildFile (name);

    // Checks the resolved path as well as the text of the name: for parent /data/Presets, only a
    // result whose parent is exactly that folder is accepted.
    if (child.getParentDirectory() != parent)
        return {};

    return child;
}

juce::String FileManager::numberedFileName (const juce::String& fileName, int n)
{
    // The file object only splits the name, and a bare name is no full path, hence the unchecked
    // constructor. Only the last extension counts: ("a.tar.gz", 2) gives "a.tar (2).gz".
    const auto probe = juce::File::createFileWithoutCheckingPath (fileName);
    return probe.getFileNameWithoutExtension() + " (" + juce::String (n) + ")" + probe.getFileExtension();
}

juce::File FileManager::firstFreeFile (const juce::File& folder, const juce::String& fileName)
{
    auto target = folder.getChildFile (fileName);

    // Each try numbers the original name, not the previous target, so "a.wav" goes on to "a
    // (2).wav" and "a (3).wav", never "a (2) (3).wav".
    for (int n = 2; target.exists(); ++n)
        target = folder.getChildFile (numberedFileName (fileName, n));

    return target;
}

juce::File FileManager::getPackFolder (const juce::String& packTitle) const
{
    const auto folder = childFolderNamed (getPresetsFolder(), packTitle);

    // The empty file is the caller's only sign of a refusal, so it must be tested before a child
    // path is built on it.
    if (folder == juce::File())
        juce::Logger::writeToLog ("FileManager: refused the pack title \"" + packTitle + "\" as a folder name");

    return folder;
}

std::vector<juce::File> FileManager::getPackFolders() const
{
    const auto presets = getPresetsFolder();

    if (! presets.isDirectory())
        return {};

    return sortedByNameNatural (FileAccess::listFolder (presets, juce::File::findDirectories, true, "*"));
}

std::vector<juce::File> FileManager::getPresetFiles (const juce::File& folder) const
{
    if (! folder.isDirectory())
        return {};

    return sortedByNameNatural (FileAccess::listFolder (folder, juce::File::findFiles, true, "*.preset"));
}

std::vector<juce::File> FileManager::findMappingFiles() const
{
    std::vector<juce::File> result;

    const auto collect = [&result] (const juce::File& instruments)
    {
        // The factory folder is never created here and creating the user's own may have failed, so
        // a missing folder simply adds nothing.
        if (! instruments.isDirectory())
            return;

        // Only subfolders are listed, so a "mapping.xml" lying directly in the instruments folder
        // is not found.
        for (const auto& folder : FileAccess::listFolder (instruments, juce::File::findDirectories, true, "*"))
        {
            const auto mapping = folder.getChildFile ("mapping.xml");

            if (mapping.existsAsFile())
                result.push_back (mapping);
        }
    };

    const auto own = getInstrumentsFolder();
    collect (own);

    // The factory instruments of the install, shared by every user and never written to.
    if (const auto factory = getFactoryInstrumentsFolder(); factory != juce::File() && factory != own)
        collect (factory);

    return result;
}

juce::File FileManager::getFactoryInstrumentsFolder() const
{
    const auto content = ContentFolder::get();
    // Without this test, a child of the empty file would be a non-empty path and the callers'
    // check for "none" would miss it.
    return content != juce::File() ? content.getChildFile ("Instruments") : juce::File();
}

std::map<juce::String, juce::File> FileManager::collectInstrumentFilesByUuid() const
{
    std::map<juce::String, juce::File> result;

    for (const auto& file : findMappingFiles())
    {
        if (! file.existsAsFile())
            continue;

        if (auto xml = CheckedXml::parseFile (file))
        {
            const auto uuid = xml->getStringAttribute ("uuid");

            // Assignment replaces an earlier entry, where insert would keep it. The user's own
            // files come first, so a uuid found in both places ends up at the factory file.
            if (uuid.isNotEmpty())
                result[uuid] = file;
        }
    }

    return result;
}
} // namespace brc
