/*
 * Turns sample paths written in outside files into files that may be used, and searches folders by
 * file name. The resolve function makes the text absolute, lets normalise remove the ".." parts,
 * and then accepts the file only if isInside confirms one of the two permitted folders on disk.
 * The recursive search is independent of that path.
 */
#include "ui/sampler/SamplePaths.h"

#include "core/FileAccess.h"

namespace brc::SamplePaths
{
juce::String normalise (const juce::String& path)
{
    auto text = path.replaceCharacter ('\\', '/');
    const bool url = text.startsWithIgnoreCase ("file://");
    if (url)
        text = text.substring (7);

    while (text.contains ("//"))
        text = text.replace ("//", "/");

    const bool rooted = text.startsWithChar ('/');
    juce::StringArray parts;
    // Worked through: "/a\b//../c" becomes "/a/b/../c", whose parts a, b, .., c reduce to a, c,
    // giving "/a/c". The empty quote set keeps quote marks in names as ordinary characters.
    for (const auto& part : juce::StringArray::fromTokens (text, "/", {}))
    {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..")
        {
            if (! parts.isEmpty())
                parts.remove (parts.size() - 1);
            continue;
        }
        parts.add (part);
    }

    auto result = parts.joinIntoString ("/");
    if (rooted)
        result = "/" + result;
    return url ? "file://" + result : result;
}

juce::File findFileRecursive (const juce::File& folder, const juce::String& fileName, int depth)
{
    if (! folder.isDirectory() || fileName.isEmpty())
        return {};

    // Files at this level win over deeper ones, and the comparison is case-sensitive.
    for (const auto& f : FileAccess::listFolder (folder, juce::File::findFiles, false, "*"))
        if (f.getFileName() == fileName)
            return f;

    if (depth > 0)
    {
        // A link to a folder is not searched.
        for (const auto& sub : FileAccess::listFolder (folder, juce::File::findDirectories, false, "*"))
            if (FileAccess::kindOfEntry (sub) == FileKind::folder)
                if (auto found = findFileRecursive (sub, fileName, depth - 1); found != juce::File())
                    return found;
    }

    return {};
}

namespace
{
bool isInside (const juce::File& file, const juce::File& folder)
{
    if (folder == juce::File() || ! folder.isDirectory())
        return false;

    // Compare real locations, so a link inside the folder that leads out is not inside.
    return FileAccess::resolvesInside (file, folder) && FileAccess::weaklyResolvedLocation (file) != FileAccess::realLocation (folder);
}
} // namespace

juce::File resolve (const juce::String& samplePath, const juce::File& baseFolder, const juce::File& dataFolder)
{
    auto text = samplePath.trim();
    if (text.isEmpty())
        return {};

    // The URL class also decodes escapes such as %20, which normalise does not do.
    if (text.startsWithIgnoreCase ("file://"))
        text = juce::URL (text).getLocalFile().getFullPathName();

    const bool drive = text.length() > 1 && text[1] == ':' && juce::CharacterFunctions::isLetter (text[0]);
    juce::String full;
    if (drive || text.startsWithChar ('/'))
    {
        full = normalise (text);
    }
    else
    {
        auto base = baseFolder.getFullPathName();
        if (! base.endsWithChar ('/') && ! base.endsWithChar ('\\'))
            base << "/";
        // With base "/lib/kit", the text "../kick.wav" becomes "/lib/kick.wav", outside the base,
        // so only dataFolder can still admit it.
        full = normalise (base + text);
    }

    if (! juce::File::isAbsolutePath (full))
        return {};

    const juce::File file (full);
    if (isInside (file, baseFolder) || isInside (file, dataFolder))
        return file;

    return {};
}
} // namespace brc::SamplePaths
