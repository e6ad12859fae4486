#pragma once

#include "core/CrossProcessLock.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace brc
{
/**
    The process's application settings: one juce::PropertiesFile kept as "Settings.xml" in the
    data folder, read when it is made and written two seconds after the last change of a stored
    text. Code reaches it through PropertyStorage.

    The file is juce::PropertiesFile's XML form: root "PROPERTIES", one "VALUE" element per key
    with the attributes "name" and "val" (the text). Every value is written as its text, also a
    text that reads as XML (such as a saved device setup), so it comes back unchanged; a file in
    which a value is a child element instead (JUCE's own form) is read with that child as
    single-line text. The file, and XML read from a value, go through CheckedXml.

    Several processes (the standalone and plug-ins in any number of hosts) share the file, so a
    write never simply replaces it with this process's view. Under a lock shared with the other
    processes ("Settings.xml.lock" beside it), the file is read again, only the keys this process
    changed or removed since it last read or wrote the file are applied to what is on disk, and
    the result is written to a temporary file that then replaces "Settings.xml" in one rename.
    Values the other processes wrote meanwhile are kept, and taken over in memory.

    A file that exists but cannot be read (damaged, refused by CheckedXml, another document, a
    pipe or a device) is never overwritten: it is renamed to "Settings.xml.refused" with a log
    line, and the settings start from their defaults (or, at a write, from this process's view).

    A write that fails (folder not writable, disk full, the lock not obtained in time) leaves the
    values in memory marked as changed, is written to the log, and is tried again later: after
    two seconds, then with growing pauses up to a minute, and at shutdown.

    Thread: reads and writes of values may come from any thread (juce::PropertySet's lock). The
    timed write runs on the message thread and blocks it briefly on disk.
*/
class ApplicationSettings : public juce::PropertiesFile,
                            public juce::DeletedAtShutdown
{
public:
    /** The process's instance, made on first use under a process-wide lock (a call made while
        it is being made returns nullptr); its file is the data folder's "Settings.xml".
        Thread: any. */
    JUCE_DECLARE_SINGLETON (ApplicationSettings, false)

    /** Use getInstance(); the default constructor opens the data folder's "Settings.xml". */
    ApplicationSettings();

    /** Settings kept in a file of the caller's choice (tools, tests). The delay is the time in
        milliseconds from the last change to the write. */
    explicit ApplicationSettings (const juce::File& file, int millisecondsBeforeSaving = 2000);

    /** Writes pending changes (once more, logging a failure) and clears the instance pointer. */
    ~ApplicationSettings() override;

    /** Writes now when anything changed since the last successful write. True when nothing is
        left to write. Thread: any; blocks on disk and on the other processes' lock. */
    bool saveIfNeeded();

    /** Merges this process's changes into the file now (see the class comment). True on
        success. Thread: any; blocks on disk and on the other processes' lock. */
    bool save();

    /** The settings file (juce::PropertiesFile itself is given none; see the constructor). */
    const juce::File& getFile() const noexcept { return settingsFile; }

    /** The stored text read as XML through CheckedXml; null when absent, refused or broken.
        Thread: any; allocates. */
    std::unique_ptr<juce::XmlElement> getXmlValue (juce::StringRef keyName) const;

    /** Number of successful writes so far (diagnostics). */
    int getNumWrites() const noexcept { return numWrites.load(); }

    /** Number of failed write attempts since the last successful one. */
    int getNumFailedWrites() const noexcept { return failedAttempts.load(); }

    /** The clock the delay is counted on, in milliseconds (the high-resolution counter unless a
        test gives another, which then also steps the save timer with runSaveTimerNow). */
    void setClock (std::function<double()> millisecondsNow);

    /** Whether a write is waiting for its delay (or a retry). */
    bool isSaveTimerRunning() const noexcept { return saveTimer.isTimerRunning(); }

    /** Runs the save timer's callback now, as if it fired (tests). */
    void runSaveTimerNow();

    /** The XML root tag, element and attribute names of the file. */
    static constexpr const char* fileTag = "PROPERTIES";
    static constexpr const char* valueTag = "VALUE";
    static constexpr const char* nameAttribute = "name";
    static constexpr const char* valueAttribute = "val";

    /** Reads a settings file of this format into name/value pairs (child elements as
        single-line text) through CheckedXml. False when the file is missing, refused or is not
        such a document. */
    static bool readFile (const juce::File& sourceFile, juce::StringPairArray& result);

    /** The settings document for name/value pairs, in their order. */
    static std::unique_ptr<juce::XmlElement> createDocument (const juce::StringPairArray& values);

protected:
    /** juce::PropertiesFile's change hook: sends a change message, marks the file as needing a
        write and restarts the save timer. */
    void propertyChanged() override;

private:
    class SaveTimer : public juce::Timer
    {
    public:
        explicit SaveTimer (ApplicationSettings& ownerToUse) :
            owner (ownerToUse) {}
        void timerCallback() override;

    private:
        ApplicationSettings& owner;
    };

    static Options makeOptions (int millisecondsBeforeSaving);

    /** Moves a settings file that exists but cannot be read to "Settings.xml.refused" (see
        FileAccess::setAside), logging what happens instead. */
    void setAsideIfUnreadable (const juce::String& consequence);
    void saveTimerFired();
    void scheduleRetry();

    const juce::File settingsFile;
    const int saveDelayMs;
    CrossProcessLock fileLock;
    juce::StringPairArray lastSynced{ false };
    SaveTimer saveTimer{ *this };
    std::function<double()> clock;
    std::atomic<double> lastChangeMs{ 0.0 };
    std::atomic<int> numWrites{ 0 };
    std::atomic<int> failedAttempts{ 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ApplicationSettings)
};
} // namespace brc
