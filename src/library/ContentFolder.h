#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace brc
{
/**
    Finds the factory content that the install step lays out beside the program, in
    "<prefix>/share/orvelle": the rendered multi-sample instruments ("Instruments/"), the single
    samples of the samplers ("Samples/"), the audio previews of the factory presets
    ("Presets/<pack>/Previews/") and "content.xml", the marker that names the folder as ours and
    carries the stamp of what it holds. The folder is read only to the program: a system-wide
    install serves every user from one copy, and each user's data folder keeps only what that
    user owns.

    The folder is, in this order:
      - $ORVELLE_CONTENT_DIR when that variable is set, even when it is empty or names nothing
        (then there is no factory content: tests point it at a folder of their own);
      - "share/orvelle" in the folder of the running program or library or any folder above it
        (so <prefix>/bin/Orvelle, <prefix>/lib/vst3/Orvelle.vst3/... and the build tree, whose
        content step writes <build>/share/orvelle, all find their own copy);
      - "orvelle" in $XDG_DATA_HOME (~/.local/share by default), then in each folder of
        $XDG_DATA_DIRS (/usr/local/share:/usr/share by default), where a user's or a system-wide
        install puts it when the plug-ins live elsewhere (~/.vst3).
    Only a folder that holds "content.xml" counts.

    Nothing is cached: every call reads the environment again. Thread: any; reads the file
    system (a few stats); allocates.
*/
class ContentFolder
{
public:
    /** The factory content folder, or an empty juce::File when there is none. */
    static juce::File get();

    /** The rule of get() with its inputs spelled out: override is $ORVELLE_CONTENT_DIR (absent
        when unset), module the running program or library, xdgDataHome and xdgDataDirs the two
        variables (empty: unset), home the user's home folder. Reads the file system. */
    static juce::File find (const std::optional<juce::String>& override, const juce::File& module,
                            const juce::String& xdgDataHome, const juce::String& xdgDataDirs, const juce::String& home);

    /** The content stamp of "content.xml" (its "stamp" attribute), empty when there is no
        content folder or no stamp. */
    static juce::String getStamp (const juce::File& folder);

    /** The file that marks a content folder. */
    static constexpr const char* markerFileName = "content.xml";

private:
    ContentFolder() = delete;
};
} // namespace brc
