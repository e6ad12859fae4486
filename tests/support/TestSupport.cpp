#include "support/TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <memory>

namespace orvelle::test
{
namespace
{
void runLoopBriefly()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}
} // namespace

void runTimersFor (int milliseconds)
{
    struct Probe : juce::Timer
    {
        explicit Probe (juce::uint32 endToUse) : end (endToUse) {}

        void timerCallback() override
        {
            if (juce::Time::getMillisecondCounter() >= end)
                ++firedPastTheEnd;
        }

        const juce::uint32 end;
        int firedPastTheEnd = 0;
    };

    Probe probe (juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, milliseconds));
    probe.startTimer (4);
    const bool stepped = pumpUntil ([&probe] { return probe.firedPastTheEnd >= 2; },
                                    juce::jmax (waitCeilingMilliseconds, 4 * milliseconds));
    jassert (stepped);
    juce::ignoreUnused (stepped);
    probe.stopTimer();
    flushMessages();
}

bool pollWithoutMessages (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return predicate();

        juce::Thread::sleep (1);
    }

    return true;
}

bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return predicate();

        runLoopBriefly();
    }

    return true;
}

void flushMessages (int rounds)
{
    for (int i = 0; i < rounds; ++i)
    {
        auto arrived = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([arrived] { arrived->store (true); });
        const bool delivered = pumpUntil ([&arrived] { return arrived->load(); });
        jassert (delivered);
        juce::ignoreUnused (delivered);
    }
}

bool isOptedOut (const char* variable)
{
    const char* value = std::getenv (variable);
    return value != nullptr && juce::String (value).trim() == "1";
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
CapturedLog::CapturedLog() : previous (juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger (this);
}

CapturedLog::~CapturedLog()
{
    juce::Logger::setCurrentLogger (previous);
}

void CapturedLog::logMessage (const juce::String& message)
{
    const juce::ScopedLock sl (lock);
    lines.add (message);
}

bool CapturedLog::contains (const juce::String& text) const
{
    const juce::ScopedLock sl (lock);

    for (const auto& line : lines)
        if (line.contains (text))
            return true;

    return false;
}

juce::StringArray CapturedLog::getLines() const
{
    const juce::ScopedLock sl (lock);
    return lines;
}
} // namespace orvelle::test
