#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace orvelle::test
{
/** An empty folder of its own under the system's temporary folder, named with a random uuid,
    removed again when the object goes (unless ORVELLE_KEEP_TEST_DATA is set).

    The file-level tests of settings, log and data folders use it rather than a child of the
    process's data folder, so that no other test process can ever reach their files, even one
    that happens to share or clear the data folder while ctest runs tests in parallel. */
class ScratchFolder
{
public:
    explicit ScratchFolder (const juce::String& prefix) :
        folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("orvelle-" + prefix + "-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~ScratchFolder()
    {
        if (std::getenv ("ORVELLE_KEEP_TEST_DATA") == nullptr)
            folder.deleteRecursively();
    }

    const juce::File& get() const noexcept { return folder; }

private:
    const juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (ScratchFolder)
};
} // namespace orvelle::test
