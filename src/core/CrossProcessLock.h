#pragma once

#include <juce_core/juce_core.h>

namespace brc
{
/**
    An advisory lock shared between processes through a small lock file, with shared and
    exclusive modes.

    The standalone and the plug-ins in any number of hosts share one data folder; the settings
    store and the logger use this lock to coordinate their files with other running processes.
    The lock file lives beside the file it protects, so nothing is written outside the data
    folder. The lock belongs to this object (open-file-description locks on Linux, LockFileEx
    on Windows), so two objects in one process exclude each other just as two processes do,
    and a process that dies releases its locks with it.

    On a file system that offers no locks at all, every lock call succeeds without locking:
    the callers then behave as if they were alone, which is what a single process would do.

    Thread: one object is used by one thread at a time. Every lock call may block for up to
    its time-out; none allocates after construction except through the file path.
*/
class CrossProcessLock
{
public:
    explicit CrossProcessLock (const juce::File& lockFile);
    ~CrossProcessLock();

    /** Takes (or converts to) the exclusive lock, waiting up to timeoutMs milliseconds (0: try
        once). True when held. On Windows a shared lock is given up before the exclusive one is
        tried, so a failed conversion there leaves nothing held. */
    bool lockExclusive (int timeoutMs);

    /** Takes (or converts to) the shared lock, waiting up to timeoutMs milliseconds. True when
        held. Converting from exclusive to shared never lets another exclusive holder in. */
    bool lockShared (int timeoutMs);

    /** Releases whatever is held. */
    void unlock();

    enum class Mode
    {
        none,
        shared,
        exclusive
    };

    Mode getMode() const noexcept { return mode; }
    const juce::File& getFile() const noexcept { return file; }

    /** True when a wait that began at startMs has lasted timeoutMs by nowMs, readings of
        juce::Time::getMillisecondCounter. The elapsed time is the unsigned difference, so a
        wait across the counter's wrap (every 49.7 days) is measured like any other. */
    static bool hasTimedOut (juce::uint32 startMs, juce::uint32 nowMs, juce::uint32 timeoutMs) noexcept;

private:
    bool acquire (Mode wanted, int timeoutMs);
    bool tryOnce (Mode wanted);
    bool openFile();

    juce::File file;
    Mode mode = Mode::none;

#if JUCE_WINDOWS
    void* handle = nullptr;
#else
    int descriptor = -1;
#endif

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossProcessLock)
};

/** Holds a CrossProcessLock exclusively for a scope (when it could be taken in time). */
class ScopedExclusiveProcessLock
{
public:
    ScopedExclusiveProcessLock (CrossProcessLock& lockToUse, int timeoutMs) :
        lock (lockToUse), held (lockToUse.lockExclusive (timeoutMs))
    {
    }

    ~ScopedExclusiveProcessLock()
    {
        if (held)
            lock.unlock();
    }

    bool isHeld() const noexcept { return held; }

private:
    CrossProcessLock& lock;
    const bool held;

    JUCE_DECLARE_NON_COPYABLE (ScopedExclusiveProcessLock)
};
} // namespace brc
