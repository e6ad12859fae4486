// The standalone's device manager keeps libjack quiet while JACK is not the chosen device type:
// looked for at start with no JACK server running, JACK writes nothing to standard error; once
// the user picks it, its messages come through again.

#include "support/TestSupport.h"
#include "standalone/StandaloneDeviceManager.h"
#include "standalone/StandaloneTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using standalonetest::findJackLines;

/** Everything written to file descriptor 2 (std::cerr, stdio and libraries alike) between
    construction and finish(). */
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        std::fflush (stderr);
        file = std::tmpfile();
        saved = dup (2);

        if (file != nullptr && saved >= 0)
            dup2 (fileno (file), 2);
    }

    ~StandardErrorCapture() { finish(); }

    std::string finish()
    {
        if (saved < 0)
            return text;

        std::fflush (stderr);
        dup2 (saved, 2);
        close (saved);
        saved = -1;

        if (file != nullptr)
        {
            std::rewind (file);
            char buffer[4096];

            for (size_t n; (n = std::fread (buffer, 1, sizeof (buffer), file)) > 0;)
                text.append (buffer, n);

            std::fclose (file);
            file = nullptr;
        }

        return text;
    }

private:
    std::FILE* file = nullptr;
    int saved = -1;
    std::string text;
};

juce::AudioIODeviceType* findType (juce::AudioDeviceManager& manager, const juce::String& name)
{
    for (auto* type : manager.getAvailableDeviceTypes())
        if (type->getTypeName() == name)
            return type;

    return nullptr;
}

TEST (StandaloneDeviceManager, JackIsQuietUntilTheUserPicksIt)
{
    void* library = dlopen ("libjack.so.0", RTLD_LAZY);
    ORVELLE_REQUIRE_DEPENDENCY (library != nullptr, "libjack.so.0", "install libjack-jackd2-dev (./scripts/setup.sh)",
                                "ORVELLE_SKIP_JACK");
    dlclose (library);

    StandaloneDeviceManager manager;
    std::string atStart;

    {
        StandardErrorCapture capture;
        manager.initialise (0, 2, nullptr, true);
        atStart = capture.finish();
    }

    auto* jack = findType (manager, "JACK");
    ASSERT_NE (jack, nullptr);

    if (! jack->getDeviceNames (false).isEmpty())
        GTEST_SKIP() << "a JACK server is running";

    EXPECT_NE (manager.getCurrentAudioDeviceType(), "JACK");
    EXPECT_EQ (findJackLines (atStart), std::vector<std::string>()) << atStart;

    // Another look, as the device list's change notices cause: still quiet.
    {
        StandardErrorCapture capture;
        jack->scanForDevices();
        const auto again = capture.finish();
        EXPECT_EQ (findJackLines (again), std::vector<std::string>()) << again;
    }

    // The user picks JACK; the settings panel then looks for its devices. libjack says why
    // there are none.
    {
        StandardErrorCapture capture;
        manager.setCurrentAudioDeviceType ("JACK", true);
        jack->scanForDevices();
        const auto picked = capture.finish();
        EXPECT_FALSE (findJackLines (picked).empty()) << "nothing from libjack once JACK is picked:\n" << picked;
    }

    // And back to the first type: quiet again.
    manager.setCurrentAudioDeviceType (manager.getAvailableDeviceTypes().getFirst()->getTypeName(), true);
    ASSERT_NE (manager.getCurrentAudioDeviceType(), "JACK");

    {
        StandardErrorCapture capture;
        jack->scanForDevices();
        const auto after = capture.finish();
        EXPECT_EQ (findJackLines (after), std::vector<std::string>()) << after;
    }

    manager.closeAudioDevice();
}
} // namespace
