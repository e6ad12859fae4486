#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/PrivateXServer.h"

#include <cstdlib>
#include <string>

namespace
{
/** Gives the whole test process a fresh data folder and a home of its own, so that nothing a
    test does can reach the user's settings, presets or log. Removed again at exit. */
class IsolatedDataFolder
{
public:
    IsolatedDataFolder()
    {
        // A uuid, not a counter: ctest runs many test processes at once, and two of them must
        // never share (and then delete) one root.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("orvelle-test-" + juce::Uuid().toString());
        root.getChildFile ("data").createDirectory();
        root.getChildFile ("home").createDirectory();
        root.getChildFile ("xdg").createDirectory();

        setenv ("ORVELLE_DATA_DIR", root.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", root.getChildFile ("xdg").getFullPathName().toRawUTF8(), 1);
        setenv ("HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);

        // No factory content unless a test asks for it: an installed one (found through the
        // XDG folders or beside the program) must never change what a test sees.
        setenv ("ORVELLE_CONTENT_DIR", "", 1);
    }

    ~IsolatedDataFolder()
    {
        if (std::getenv ("ORVELLE_KEEP_TEST_DATA") == nullptr)
            root.deleteRecursively();
    }

private:
    juce::File root;
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // The executables whose tests open windows run each test process on an X server of its own
    // (ctest sets this for them; see tests/CMakeLists.txt).
    if (const char* own = std::getenv ("ORVELLE_TEST_OWN_DISPLAY"); own != nullptr && std::string (own) == "1")
        orvelle::test::usePrivateXServer ("1920x1080x24");

    IsolatedDataFolder dataFolder;
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
        juce::DeletedAtShutdown::deleteAll();
    }
    return result;
}
