#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/** A test that needs something from outside the project (a library, a program, a capability of
    the machine) states it with this: when it is missing, the test fails and says what is missing
    and how to get it, unless the named opt-out variable is set to 1, which skips the test (and
    the test command lists what it skipped at its end). Nothing skips silently. */
#define ORVELLE_REQUIRE_DEPENDENCY(available, what, remedy, optOutVariable)                                   \
    if (! (available))                                                                                      \
    {                                                                                                       \
        if (orvelle::test::isOptedOut (optOutVariable))                                                     \
            GTEST_SKIP() << (what) << " is missing; skipped because " << (optOutVariable) << "=1";          \
        else                                                                                                \
            FAIL() << (what) << " is missing: " << (remedy) << " (or set " << (optOutVariable)                \
                   << "=1 to skip the tests that need it)";                                                 \
    }

namespace orvelle::test
{
/** True when the environment variable is set to 1. */
bool isOptedOut (const char* variable);

/** Steps the process's timers through the given time: runs the message loop until every
    juce::Timer due within that time from now has run (a fade of that length has taken all its
    steps), then delivers what they posted. JUCE calls due timers in the order they fall due,
    so once a probe timer has fired twice past the end of the time, every timer due before it
    has fired; a loaded machine only makes this take longer. For an animation or a timer whose
    end state the test cannot name; a state it can name waits with pumpUntil. */
void runTimersFor (int milliseconds);

/** The ceiling of every wait for a condition: never reached when things work, however loaded
    the machine is. */
constexpr int waitCeilingMilliseconds = 30000;

/** The wait for an instrument manager to go idle: past the mapping loader's own 60 s deadline
    for its samples, so that the loader, not the test's clock, decides how a slow load ends (a
    thread-sanitised run beside a full suite has been seen to take over 20 s). */
constexpr int instrumentLoadWaitMilliseconds = 90000;

/** Runs the message loop until the predicate holds or the timeout passes; returns the predicate. */
bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds = waitCeilingMilliseconds);

/** Polls the predicate until it holds or the timeout passes, without running the message loop
    (for a state that must be reached while posted messages stay undelivered); returns it. */
bool pollWithoutMessages (const std::function<bool()>& predicate, int timeoutMilliseconds = waitCeilingMilliseconds);

/** Delivers every message posted to the message queue so far (posted bus messages, callAsync,
    async updates), in order, and then the messages those posted in turn, rounds deep: a marker
    is posted behind them and the loop runs until it arrives. Timers are not messages: wait for
    what a timer does with pumpUntil, or step it. */
void flushMessages (int rounds = 2);

/** The data folder the test process was given: a fresh temporary folder, never the user's.
    When ORVELLE_DATA_DIR is not set (a test cleared it), a fresh temporary folder of this
    process's own, never a folder that other processes could share. */
juce::File testDataFolder();

/** A fresh, empty sub-folder of the test data folder. */
juce::File makeFreshFolder (const juce::String& prefix);

/** Sets or clears environment variables (for a child process to inherit, or for the code under
    test to read) and puts each one back as it was when the object goes. */
class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();

    ScopedEnvironment (const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator= (const ScopedEnvironment&) = delete;

    void set (const std::string& name, const juce::String& value);
    void clear (const std::string& name);

private:
    void remember (const std::string& name);

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

/** Collects the lines written through juce::Logger while it exists, from any thread, and puts
    the previous logger back when it goes. */
class CapturedLog : public juce::Logger
{
public:
    CapturedLog();
    ~CapturedLog() override;

    void logMessage (const juce::String& message) override;

    /** True when a line written so far contains the text. */
    bool contains (const juce::String& text) const;

    /** The lines written so far. */
    juce::StringArray getLines() const;

private:
    juce::Logger* const previous;
    juce::CriticalSection lock;
    juce::StringArray lines;
};
} // namespace orvelle::test
