/*
 * Chooses the program's data folder from the registry on Windows and from environment variables
 * elsewhere. get() collects the inputs and does the disk work, while resolveWithoutRegistry turns
 * them into a path, so the order of preference can be tried without changing the environment. A
 * folder that cannot be created is logged and its path still returned, so callers cannot take its
 * existence for granted.
 */
#include "library/InstallFolder.h"

#include <cstdlib>

namespace brc
{
namespace
{
juce::String environmentValue (const char* name)
{
    const char* value = std::getenv (name);
    // An unset variable becomes an empty text, so resolveWithoutRegistry treats it like one that
    // is set to nothing.
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}
} // namespace

juce::File InstallFolder::resolveWithoutRegistry (const juce::String& overrideFolder,
                                                  const juce::String& xdgDataHome,
                                                  const juce::String& home)
{
    if (overrideFolder.isNotEmpty())
    {
        if (juce::File::isAbsolutePath (overrideFolder))
            return juce::File (overrideFolder);

        return juce::File::getCurrentWorkingDirectory().getChildFile (overrideFolder);
    }

    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    const auto base = (xdgDataHome.isNotEmpty() && juce::File::isAbsolutePath (xdgDataHome))
                          ? juce::File (xdgDataHome)
                          : juce::File (home.isNotEmpty() && juce::File::isAbsolutePath (home) ? home : juce::String ("/"))
                                .getChildFile (".local")
                                .getChildFile ("share");

    // With home "/home/u" and no other input this gives "/home/u/.local/share/BRC/Orvelle".
    return base.getChildFile ("BRC").getChildFile ("Orvelle");
}

juce::File InstallFolder::get()
{
#if JUCE_WINDOWS
    auto path = juce::WindowsRegistry::getValue (registryValuePath, registryDefaultFolder);

    // The default passed to getValue covers an absent value; this covers one that holds only
    // blanks.
    if (path.trim().isEmpty())
        path = registryDefaultFolder;

    return juce::File (path);
#else
    auto home = environmentValue ("HOME");

    if (home.isEmpty())
        home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();

    auto folder = resolveWithoutRegistry (environmentValue ("ORVELLE_DATA_DIR"),
                                          environmentValue ("XDG_DATA_HOME"),
                                          home);

    if (! folder.isDirectory())
    {
        const auto result = folder.createDirectory();

        if (result.failed())
            juce::Logger::writeToLog ("InstallFolder: cannot create " + folder.getFullPathName() + ": " + result.getErrorMessage());
    }

    return folder;
#endif
}
} // namespace brc
