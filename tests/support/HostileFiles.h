#pragma once

// Fixtures of files no program writes on purpose: named pipes, sockets, links to devices and to
// places outside a folder, and a guard that keeps a reader that blocks on a pipe from hanging the
// test process.

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orvelle::test
{
/** A named pipe (mkfifo) at file, its folder made first. */
inline bool makeNamedPipe (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0;
}

/** A Unix socket entry at file (made with mknod, as bind leaves it; nothing listens). */
inline bool makeSocketFile (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    return ::mknod (file.getFullPathName().toRawUTF8(), S_IFSOCK | 0644, 0) == 0;
}

/** A symbolic link at link that leads to target, its folder made first. */
inline bool makeLink (const juce::File& link, const juce::File& target)
{
    link.getParentDirectory().createDirectory();
    return ::symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

/** Runs fn on a thread of its own and waits for it to return, for at most ceilingMs. When it has
    not returned by then, every pipe in pipes is opened for writing once, which releases a reader
    waiting in open() and ends its reads; the thread is then joined. True when fn returned before
    the ceiling, that is without waiting on any pipe. */
inline bool returnsWithoutWaiting (const std::function<void()>& fn, const juce::Array<juce::File>& pipes, int ceilingMs = 30000)
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false;

    std::thread worker ([&]
                        {
                            fn();
                            const std::lock_guard<std::mutex> lock (m);
                            done = true;
                            cv.notify_all();
                        });

    bool inTime = false;
    {
        std::unique_lock<std::mutex> lock (m);
        inTime = cv.wait_for (lock, std::chrono::milliseconds (ceilingMs), [&] { return done; });
    }

    for (int round = 0; ! inTime && round < 100; ++round)
    {
        for (const auto& pipe : pipes)
        {
            const int fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

            if (fd >= 0)
                ::close (fd);
        }

        std::unique_lock<std::mutex> lock (m);

        if (cv.wait_for (lock, std::chrono::milliseconds (100), [&] { return done; }))
            break;
    }

    worker.join();
    return inTime;
}

/** The path, as bytes, of the entry called name in folder; name may be bytes that are not UTF-8
    (a Latin-1 "Caf\xe9"). */
inline std::string rawChildPath (const juce::File& folder, const std::string& name)
{
    return std::string (folder.getFullPathName().toRawUTF8()) + "/" + name;
}

/** A juce::File of a path given as bytes, kept byte for byte as a file chooser or a folder
    listing of JUCE hands them on (JUCE's path parsing would step through them). */
inline juce::File rawFile (const std::string& path)
{
    return juce::File::createFileWithoutCheckingPath (juce::String::fromUTF8 (path.data(), (int) path.size()));
}

/** A folder (mkdir) at a path given as bytes. */
inline bool makeRawFolder (const std::string& path)
{
    return ::mkdir (path.c_str(), 0755) == 0;
}

/** A regular file with the given text at a path given as bytes. */
inline bool makeRawFile (const std::string& path, const std::string& text)
{
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

    if (fd < 0)
        return false;

    const bool written = ::write (fd, text.data(), text.size()) == (ssize_t) text.size();
    return ::close (fd) == 0 && written;
}

/** Removes the folder with everything in it, sockets included (JUCE's deleteRecursively passes
    them by), never following a link. */
inline void removeAll (const juce::File& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all (folder.getFullPathName().toStdString(), ignored);
}

/** Every file and folder below root (links listed, not followed), as paths relative to it. */
inline juce::StringArray listBelow (const juce::File& root)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories,
                                                             juce::File::FollowSymlinks::no))
        names.add (entry.getFile().getRelativePathFrom (root));

    names.sort (false);
    return names;
}
} // namespace orvelle::test
