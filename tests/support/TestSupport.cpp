/*
 * Waits on the JUCE message loop and on plain polling, and gives tests folders, environment
 * changes and log capture that undo or isolate themselves. pumpUntil is the base of the
 * message-driven waits: runTimersFor waits on a probe timer through it, and flushMessages on a
 * posted marker. Both therefore belong on the message thread, as does pumpUntil itself. The two
 * RAII classes save the state they replace first, so nested objects must go in reverse order of
 * creation.
 */
#include "support/TestSupport.h"

#include <atomic>
#include <cstdlib>
#include <memory>

namespace orvelle::test
{
namespace
{
// One 5 ms slice of the loop; it bounds how long a predicate that has just turned true goes
// unnoticed by pumpUntil.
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
    // The ceiling grows with the request: 100 ms still gets 30000 ms, while 10000 ms gets 40000
    // ms.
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
        // The predicate is asked once more after the deadline, so a state reached during the last
        // sleep still counts. It can run twice even with a timeout of 0 and must bear being
        // repeated.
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
        // The marker is shared with the posted lambda, so a message that arrives after a timed-out
        // wait still writes to live memory.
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
    // An empty or relative value is refused here and falls through to the process's own folder.
    if (const char* dir = std::getenv ("ORVELLE_DATA_DIR"); dir != nullptr && juce::File::isAbsolutePath (juce::String::fromUTF8 (dir)))
        return juce::File (juce::String::fromUTF8 (dir));

    // Without the variable an empty File would put the folders at the file system's root, where
    // every test process would make (and share) the same names.
    static const juce::File own = []
    {
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("orvelle-test-" + juce::Uuid().toString());
        folder.createDirectory();
        return folder;
    }();
    return own;
}

juce::File makeFreshFolder (const juce::String& prefix)
{
    // Creating the folder at once makes the next call with the same prefix pick another, numbered
    // name.
    auto folder = testDataFolder().getNonexistentChildFile (prefix, {}, false);
    folder.createDirectory();
    return folder;
}
ScopedEnvironment::~ScopedEnvironment()
{
    // Undone newest first, because a name changed twice has two entries. Unset, then set to "1"
    // and "2", it saves (none, "1"); going backwards restores "1" and finally unsets it.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
    {
        if (it->second.has_value())
            setenv (it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv (it->first.c_str());
    }
}

void ScopedEnvironment::set (const std::string& name, const juce::String& value)
{
    remember (name);
    setenv (name.c_str(), value.toRawUTF8(), 1);
}

void ScopedEnvironment::clear (const std::string& name)
{
    remember (name);
    unsetenv (name.c_str());
}

void ScopedEnvironment::remember (const std::string& name)
{
    const char* old = std::getenv (name.c_str());
    // The value is copied because a later setenv may invalidate the pointer from getenv. No value
    // means unset, which differs from set but empty.
    saved.emplace_back (name, old != nullptr ? std::optional<std::string> (old) : std::nullopt);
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
    // The copy is made before the lock is released, so callers can read it while other threads
    // keep logging.
    const juce::ScopedLock sl (lock);
    return lines;
}
} // namespace orvelle::test
