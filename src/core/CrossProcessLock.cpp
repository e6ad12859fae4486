#include "core/CrossProcessLock.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace brc
{
CrossProcessLock::CrossProcessLock (const juce::File& lockFile) :
    file (lockFile)
{
}

CrossProcessLock::~CrossProcessLock()
{
    unlock();

#if JUCE_WINDOWS
    if (handle != nullptr)
        CloseHandle (static_cast<HANDLE> (handle));
#else
    if (descriptor >= 0)
        ::close (descriptor);
#endif
}

bool CrossProcessLock::lockExclusive (int timeoutMs)
{
    return acquire (Mode::exclusive, timeoutMs);
}

bool CrossProcessLock::lockShared (int timeoutMs)
{
    return acquire (Mode::shared, timeoutMs);
}

bool CrossProcessLock::hasTimedOut (juce::uint32 startMs, juce::uint32 nowMs, juce::uint32 timeoutMs) noexcept
{
    return nowMs - startMs >= timeoutMs;
}

bool CrossProcessLock::acquire (Mode wanted, int timeoutMs)
{
    if (mode == wanted)
        return true;

    if (! openFile())
        return false;

    // Elapsed time as an unsigned difference, so that the counter wrapping round (every 49.7
    // days of uptime) neither cuts the wait short nor makes it endless.
    const auto start = juce::Time::getMillisecondCounter();
    const auto timeout = static_cast<juce::uint32> (juce::jmax (0, timeoutMs));

    for (;;)
    {
        if (tryOnce (wanted))
        {
            mode = wanted;
            return true;
        }

        if (hasTimedOut (start, juce::Time::getMillisecondCounter(), timeout))
            return false;

        juce::Thread::sleep (5);
    }
}

bool CrossProcessLock::openFile()
{
#if JUCE_WINDOWS
    if (handle != nullptr)
        return true;

    file.getParentDirectory().createDirectory();
    auto h = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);

    if (h == INVALID_HANDLE_VALUE)
        return false;

    handle = h;
    return true;
#else
    if (descriptor >= 0)
        return true;

    file.getParentDirectory().createDirectory();
    descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    return descriptor >= 0;
#endif
}

#if JUCE_WINDOWS
bool CrossProcessLock::tryOnce (Mode wanted)
{
    auto h = static_cast<HANDLE> (handle);
    OVERLAPPED region{};

    if (wanted == Mode::exclusive)
    {
        // A shared lock held by this handle would block the exclusive one: drop it first.
        if (mode == Mode::shared)
        {
            UnlockFileEx (h, 0, 1, 0, &region);
            mode = Mode::none;
        }

        return LockFileEx (h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &region) != 0;
    }

    // A shared lock may overlap an exclusive one taken through the same handle; releasing the
    // exclusive one afterwards leaves only the shared lock, with no moment without a lock.
    if (LockFileEx (h, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &region) == 0)
        return false;

    if (mode == Mode::exclusive)
    {
        OVERLAPPED first{};
        UnlockFileEx (h, 0, 1, 0, &first);
    }

    return true;
}

void CrossProcessLock::unlock()
{
    if (mode != Mode::none && handle != nullptr)
    {
        OVERLAPPED region{};
        UnlockFileEx (static_cast<HANDLE> (handle), 0, 1, 0, &region);
    }

    mode = Mode::none;
}
#else
namespace
{
int setLock (int fd, short type)
{
    struct flock request
    {
    };
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0;

#ifdef F_OFD_SETLK
    // Locks owned by the open file description, not by the process: two locks in one process
    // exclude each other, and closing some other descriptor of the file releases nothing.
    const auto result = ::fcntl (fd, F_OFD_SETLK, &request);

    if (result == 0 || errno != EINVAL)
        return result;
#endif

    return ::fcntl (fd, F_SETLK, &request);
}
} // namespace

bool CrossProcessLock::tryOnce (Mode wanted)
{
    const auto type = static_cast<short> (wanted == Mode::exclusive ? F_WRLCK : F_RDLCK);

    for (;;)
    {
        if (setLock (descriptor, type) == 0)
            return true;

        if (errno == EINTR)
            continue;

        // Held by someone else: wait and try again.
        if (errno == EAGAIN || errno == EACCES)
            return false;

        // A file system without locks (some network shares): coordination is impossible there,
        // and refusing would keep settings from ever being written, so carry on unlocked.
        return true;
    }
}

void CrossProcessLock::unlock()
{
    if (mode != Mode::none && descriptor >= 0)
    {
        setLock (descriptor, F_UNLCK);
    }

    mode = Mode::none;
}
#endif
} // namespace brc
