/*
 * Lines reach the log through juce::Logger::writeToLog, which hands them to logMessage on the
 * installed GlobalLogger; there they are stamped and passed to an AppendingFileLogger that opens,
 * extends and closes the file for every line. initialise has to run first, since it creates the
 * file logger and installs the object. One mutex guards the file logger while it is opened, used
 * and destroyed, whereas the enabled flag is atomic and tested before locking. The session lock
 * decides whether an opening process may empty the file.
 */
#include "core/GlobalLogger.h"

#include "core/PropertyStorage.h"
#include "library/InstallFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace brc
{
JUCE_IMPLEMENT_SINGLETON (GlobalLogger)

/** A juce::FileLogger whose lines are appended whole with the operating system's append mode,
    so that processes sharing the log never write over each other's lines (juce::FileLogger
    seeks to the end and then writes, which can land on a line another process just added).
    A line that cannot be written goes to the standard error stream. */
class GlobalLogger::AppendingFileLogger : public juce::FileLogger
{
public:
    AppendingFileLogger (const juce::File& file, const juce::String& welcome, juce::int64 maxInitialSize) :
        juce::FileLogger (file, welcome, maxInitialSize)
    {
    }

    void logMessage (const juce::String& message) override
    {
        const auto text = message + juce::newLine;
        // Points into text's own storage, so text must outlive both the append and the fallback
        // below.
        const char* bytes = text.toRawUTF8();
        const auto length = std::strlen (bytes);

        if (! append (bytes, length))
        {
            std::fputs (bytes, stderr);
            std::fflush (stderr);
        }
    }

private:
    bool append (const char* bytes, size_t length)
    {
#if JUCE_WINDOWS
        // With FILE_APPEND_DATA as the sole access right, Windows puts each write at the current
        // end of the file. The share flags let other processes read, append to or delete it
        // meanwhile.
        auto h = CreateFileW (getLogFile().getFullPathName().toWideCharPointer(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);

        if (h == INVALID_HANDLE_VALUE)
            return false;

        DWORD written = 0;
        // A short write counts as a failure too, and the caller then sends the whole line to
        // standard error.
        const auto ok = WriteFile (h, bytes, static_cast<DWORD> (length), &written, nullptr) != 0 && written == static_cast<DWORD> (length);
        CloseHandle (h);
        return ok;
#else
        const int fd = ::open (getLogFile().getFullPathName().toRawUTF8(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        bool ok = true;

        while (length > 0)
        {
            const auto n = ::write (fd, bytes, length);

            if (n < 0)
            {
                // A signal arrived before anything was written, so the same bytes are tried again.
                if (errno == EINTR)
                    continue;

                ok = false;
                break;
            }

            // write may accept just part of the line: if it takes 50 of 120 bytes, the next pass
            // starts at byte 50 with 70 left.
            bytes += n;
            length -= static_cast<size_t> (n);
        }

        ::close (fd);
        return ok;
#endif
    }
};

GlobalLogger::GlobalLogger() :
    GlobalLogger (InstallFolder::get().getChildFile ("LogFile.xml"))
{
    initialise();
}

GlobalLogger::GlobalLogger (const juce::File& logFileToUse) :
    logFile (logFileToUse),
    sessionLock (logFileToUse.getSiblingFile (logFileToUse.getFileName() + ".lock"))
{
}

GlobalLogger::~GlobalLogger()
{
    // Uninstalled before the file logger goes, and only if no other logger has taken its place.
    if (juce::Logger::getCurrentLogger() == this)
        juce::Logger::setCurrentLogger (nullptr);

    clearSingletonInstance();

    const std::lock_guard<std::mutex> lock (mutex);
    // Closed before the session lock is released, so the lock covers the file logger's whole life.
    fileLogger.reset();
    sessionLock.unlock();
}

void GlobalLogger::initialise()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (fileLogger == nullptr)
        {
            // Every process that has the log open holds the session lock shared. Only a process
            // that finds nobody else holding it starts a fresh log; it keeps the lock exclusive
            // until the file has been emptied, so that nobody appends to the old contents.
            const bool alone = sessionLock.lockExclusive (0);

            // A maximum size of 0 makes juce::FileLogger delete the old contents; a negative one
            // skips the trimming and keeps them.
            fileLogger = std::make_unique<AppendingFileLogger> (logFile, "Global Logger", alone ? 0 : -1);

            sessionLock.lockShared (2000);
            juce::Logger::setCurrentLogger (this);
        }
    }

    // Must stay outside the locked scope: writeToLog comes back into logMessage, which takes the
    // same non-recursive mutex.
    juce::Logger::writeToLog ("Logger initialized with log file: " + logFile.getFullPathName());
    logSystemInformation();
}

void GlobalLogger::configureFromSettings (PropertyStorage& settings)
{
    setEnabled (static_cast<bool> (settings.getValue (PropertyStorage::loggingEnabled, false)));
}

juce::String GlobalLogger::formatTimeStamp (juce::Time time)
{
    return time.toString (true, true, true, false);
}

juce::String GlobalLogger::formatLine (const juce::String& message, juce::Time time)
{
    return "[" + formatTimeStamp (time) + "] " + message;
}

void GlobalLogger::logSystemInformation()
{
    double dpi = 0.0;

    // The desktop may be queried on the message thread alone; elsewhere, or without a message
    // manager or primary display, the density is reported as zero.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && mm->isThisTheMessageThread())
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            dpi = display->dpi;

    using juce::Logger;
    using juce::SystemStats;
    Logger::writeToLog ("=== System Information ===");
    Logger::writeToLog ("Operating System: " + SystemStats::getOperatingSystemName());
    Logger::writeToLog ("CPU Architecture: " + SystemStats::getCpuVendor());
    Logger::writeToLog ("CPU Speed: " + juce::String (SystemStats::getCpuSpeedInMegahertz()) + " MHz");
    Logger::writeToLog ("Number of CPUs: " + juce::String (SystemStats::getNumCpus()));
    Logger::writeToLog ("Memory Size: " + juce::String (SystemStats::getMemorySizeInMegabytes()) + " MB");
    Logger::writeToLog ("Display DPI: " + juce::String (dpi) + " DPI");
    Logger::writeToLog ("==========================");
}

void GlobalLogger::logMessage (const juce::String& message)
{
    // Tested before locking, so a disabled logger costs its callers neither a wait nor any
    // formatting.
    if (! enabled.load())
        return;

    const std::lock_guard<std::mutex> lock (mutex);
    const auto line = formatLine (message, juce::Time::getCurrentTime());

    // Without an open file the line goes to whichever other logger is installed. If this object is
    // the installed one, writeToLog would re-enter here with the mutex held, hence the direct
    // debug output.
    if (fileLogger != nullptr)
        fileLogger->logMessage (line);
    else if (juce::Logger::getCurrentLogger() != this)
        juce::Logger::writeToLog (line);
    else
        juce::Logger::outputDebugString (line);
}
} // namespace brc
