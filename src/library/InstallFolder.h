#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
/**
    Finds the folder that holds everything the program keeps on disk: "Settings.xml",
    "LogFile.xml", presets and packs, chords, instruments, samples, "Samples.db" and the models.

    On Windows the installer records the folder in the registry value "installdir" of the key
    HKEY_LOCAL_MACHINE\Software\BRC\Orvelle; when the value is absent or empty the folder is
    "C:\Program Files\BRC\Orvelle". That folder is returned as it is: neither created nor tested.

    Elsewhere there is no registry. The folder is then, in this order of preference:
      - the environment variable ORVELLE_DATA_DIR when it is set and not empty,
      - $XDG_DATA_HOME/BRC/Orvelle when XDG_DATA_HOME is an absolute path,
      - ~/.local/share/BRC/Orvelle,
    and it is created (with its parents) when it does not exist yet, so that the first program
    run finds a writable place for its settings and log.

    Nothing is cached: every call reads the registry or the environment again, so a changed
    environment (tests point ORVELLE_DATA_DIR at a fresh folder) takes effect at once.

    Thread: any. May allocate; touches the file system (a stat, a mkdir on first use).
*/
class InstallFolder
{
public:
    /** The data folder of this platform (see the class comment). */
    static juce::File get();

    /** The rule used where there is no registry, with the inputs spelled out: overrideFolder is
        the value of ORVELLE_DATA_DIR, xdgDataHome that of XDG_DATA_HOME, home the user's home
        folder; empty texts stand for unset variables. A relative override is taken relative to
        the current working folder. Pure: creates nothing. */
    static juce::File resolveWithoutRegistry (const juce::String& overrideFolder,
                                              const juce::String& xdgDataHome,
                                              const juce::String& home);

    /** The registry value's full path and its default, as the installer writes them. */
    static constexpr const char* registryValuePath = "HKEY_LOCAL_MACHINE\\Software\\BRC\\Orvelle\\installdir";
    static constexpr const char* registryDefaultFolder = "C:\\Program Files\\BRC\\Orvelle";

private:
    InstallFolder() = delete;
};
} // namespace brc
