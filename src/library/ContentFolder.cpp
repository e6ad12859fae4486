/*
 * Tries candidate folders in a fixed order and takes the first that holds the marker file. get()
 * gathers the environment and the executable's path and hands them to find(), which holds the
 * whole search rule; getStamp() repeats the marker test before it reads the marker. An empty
 * juce::File stands for "none" throughout.
 */
#include "library/ContentFolder.h"

#include "core/CheckedXml.h"

#include <cstdlib>

namespace brc
{
namespace
{
bool holdsContent (const juce::File& folder)
{
    return folder != juce::File() && folder.getChildFile (ContentFolder::markerFileName).existsAsFile();
}

juce::File absoluteOrNone (const juce::String& path)
{
    return path.isNotEmpty() && juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}
} // namespace

juce::File ContentFolder::find (const std::optional<juce::String>& override, const juce::File& module,
                                const juce::String& xdgDataHome, const juce::String& xdgDataDirs, const juce::String& home)
{
    if (override.has_value())
    {
        if (override->isEmpty())
            return {};

        // A relative override is resolved against the working directory: "content" started in
        // /work means /work/content. Relative XDG entries are dropped instead.
        const auto folder = juce::File::isAbsolutePath (*override) ? juce::File (*override)
                                                                   : juce::File::getCurrentWorkingDirectory().getChildFile (*override);
        return holdsContent (folder) ? folder : juce::File();
    }

    // Beside the program: <prefix>/bin/Orvelle has <prefix> two folders up, the VST3 bundle's
    // library five; the build tree's artefacts lie deeper still, so every parent is tried.
    for (auto folder = module.getParentDirectory(); folder != juce::File(); folder = folder.getParentDirectory())
    {
        if (const auto candidate = folder.getChildFile ("share").getChildFile ("orvelle"); holdsContent (candidate))
            return candidate;

        // The root is its own parent in JUCE, so without this stop the loop would never end. It
        // comes after the test above, so the root's own "share/orvelle" is tried too.
        if (folder.isRoot())
            break;
    }

    auto dataHome = absoluteOrNone (xdgDataHome);

    // A relative XDG_DATA_HOME counts as unset here. With no absolute home either, the per-user
    // place is left out.
    if (dataHome == juce::File() && absoluteOrNone (home) != juce::File())
        dataHome = juce::File (home).getChildFile (".local").getChildFile ("share");

    juce::Array<juce::File> candidates;

    if (dataHome != juce::File())
        candidates.add (dataHome);

    // The XDG rules: relative entries are ignored, and an unset or empty list means these two.
    const auto dirs = juce::StringArray::fromTokens (xdgDataDirs.isNotEmpty() ? xdgDataDirs : "/usr/local/share:/usr/share", ":", "");

    // "/a::b:/c" yields /a and /c: empty and relative entries vanish, and the order left decides
    // which folder wins.
    for (const auto& dir : dirs)
        if (const auto folder = absoluteOrNone (dir); folder != juce::File())
            candidates.add (folder);

    for (const auto& base : candidates)
        if (const auto candidate = base.getChildFile ("orvelle"); holdsContent (candidate))
            return candidate;

    return {};
}

juce::File ContentFolder::get()
{
    // Keeps unset apart from empty, because find() searches on only when the override is absent.
    auto variable = [] (const char* name) -> std::optional<juce::String>
    {
        if (const char* value = std::getenv (name))
            return juce::String::fromUTF8 (value);

        return std::nullopt;
    };

    return find (variable ("ORVELLE_CONTENT_DIR"), juce::File::getSpecialLocation (juce::File::currentExecutableFile),
                 variable ("XDG_DATA_HOME").value_or (juce::String()), variable ("XDG_DATA_DIRS").value_or (juce::String()),
                 variable ("HOME").value_or (juce::String()));
}

juce::String ContentFolder::getStamp (const juce::File& folder)
{
    if (! holdsContent (folder))
        return {};

    if (auto xml = CheckedXml::parseFile (folder.getChildFile (markerFileName)))
        return xml->getStringAttribute ("stamp");

    return {};
}
} // namespace brc
