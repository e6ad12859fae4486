#pragma once

#include "core/CrossProcessLock.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace brc
{
class PropertyStorage;

/**
    The program's log: installed as JUCE's current logger, it stamps every line given to
    juce::Logger::writeToLog with the local date and time and appends it to "LogFile.xml" in the
    data folder (plain text despite the name; lines end in CR LF).

    A line reads "[" + stamp + "] " + message, the stamp being juce::Time::toString with date,
    time and seconds and the 12-hour clock: "16 Dec 2026 6:12:05am".

    When the log is opened it writes juce::FileLogger's opening block, then
    "Logger initialized with log file: <path>" and the eight lines of the system information,
    whatever "loggingEnabled" says; after that, lines are written only while the logger is
    enabled. The engine reads "loggingEnabled" during its initialisation and calls setEnabled
    (configureFromSettings does both); the last engine initialised in a process decides.

    Several processes may share the data folder. A process that opens the log while no other
    process has it open starts a fresh file; one that finds the log in use by another running
    process appends to it and empties nothing. Lines are appended whole, so the lines of two
    processes interleave but never overwrite each other.

    Thread: logMessage may be called from any thread except the audio thread (it locks a mutex
    and writes to disk). A line that cannot be written to the file goes to the standard error
    stream instead.
*/
class GlobalLogger : public juce::Logger,
                     public juce::DeletedAtShutdown
{
public:
    /** The process's logger, made on first use under a process-wide lock: it opens the log in
        the data folder (initialise) before the instance is published. A call made while the
        instance is being made returns nullptr. Thread: any (normally the message thread). */
    JUCE_DECLARE_SINGLETON (GlobalLogger, false)

    /** Use getInstance(); the default constructor opens "LogFile.xml" in the data folder. */
    GlobalLogger();

    /** A logger on a file of the caller's choice; it does nothing until initialise() is called.
        For tools and tests. */
    explicit GlobalLogger (const juce::File& logFileToUse);

    /** Uninstalls itself as JUCE's logger and closes the log. */
    ~GlobalLogger() override;

    /** Opens the log file (unless it is already open), installs this logger as JUCE's current
        logger and writes the initialisation line and the system information. Thread: the
        message thread (the display density is read from the desktop). Blocks on disk. */
    void initialise();

    /** Lines other than those written by initialise() are written only while enabled. New
        loggers start enabled. Thread: any; lock-free. */
    void setEnabled (bool shouldBeEnabled) noexcept { enabled.store (shouldBeEnabled); }
    bool isEnabled() const noexcept { return enabled.load(); }

    /** Reads "loggingEnabled" (false when absent) from the store and applies it. Thread: any. */
    void configureFromSettings (PropertyStorage& settings);

    /** The file this logger writes to. */
    const juce::File& getLogFile() const noexcept { return logFile; }

    /** The stamp of a line logged at the given local time ("1 Jan 2026 1:05:09pm"). */
    static juce::String formatTimeStamp (juce::Time time);

    /** The line written for message at the given local time: "[" + stamp + "] " + message. */
    static juce::String formatLine (const juce::String& message, juce::Time time);

    /** Writes the eight lines of the system information through juce::Logger::writeToLog. */
    static void logSystemInformation();

    /** The juce::Logger entry point: writes one stamped line when enabled. */
    void logMessage (const juce::String& message) override;

private:
    class AppendingFileLogger;

    const juce::File logFile;
    std::atomic<bool> enabled{ true };
    std::mutex mutex;
    CrossProcessLock sessionLock;
    std::unique_ptr<juce::FileLogger> fileLogger;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalLogger)
};
} // namespace brc
