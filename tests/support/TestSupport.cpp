#include "support/TestSupport.h"

#include <cstdlib>

namespace orvelle::test
{
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return predicate();

        pumpMessages (5);
    }

    return true;
}

juce::File testDataFolder()
{
    const char* dir = std::getenv ("ORVELLE_DATA_DIR");
    return dir != nullptr ? juce::File (juce::String::fromUTF8 (dir)) : juce::File();
}

juce::File makeFreshFolder (const juce::String& prefix)
{
    auto folder = testDataFolder().getNonexistentChildFile (prefix, {}, false);
    folder.createDirectory();
    return folder;
}
} // namespace orvelle::test
