/*
 * Writes a file by filling a randomly named temporary in the target's folder, then giving it the
 * target's name once its bytes are confirmed on disk, so a save that fails before that step leaves
 * the earlier file as it was. Bytes go from write(), called directly or through the stream, into a
 * memory buffer and from there through writeAll() to the descriptor. The first failure is
 * remembered and makes later writes, seeks and the commit return false, so a caller may check the
 * result of commit() alone. A save that is destroyed uncommitted deletes its temporary. The static
 * helpers run this whole sequence in one call.
 */
#include "core/CheckedSave.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

#if JUCE_WINDOWS
 #include <io.h>
#else
 #include <unistd.h>
#endif

namespace brc
{
namespace
{
// The test hook's state: a limit of bytes per save (negative: none), and whether the writes past
// it claim success.
std::atomic<juce::int64> fullDiskAfter { -1 };
std::atomic<bool> fullDiskLies { false };

#if JUCE_WINDOWS
using FileOffset = __int64;
// Creation fails with EEXIST when the name is taken, even by a link; the constructor relies on
// that to try another name instead of writing into someone else's file.
int openExclusive (const juce::File& f)
{
    return ::_wopen (f.getFullPathName().toWideCharPointer(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                     _S_IREAD | _S_IWRITE);
}
// _write takes an unsigned int count and returns an int, so one call is capped at 1 GiB;
// writeAll() loops for the rest.
long long writeSome (int fd, const char* data, size_t n) { return ::_write (fd, data, (unsigned int) std::min (n, (size_t) 1 << 30)); }
FileOffset seekTo (int fd, juce::int64 p) { return ::_lseeki64 (fd, p, SEEK_SET); }
int syncToDisk (int fd) { return ::_commit (fd); }
int closeFile (int fd) { return ::_close (fd); }
// The -1 of a failed query cannot equal a byte count, so commit() treats it as a wrong size.
juce::int64 sizeOnDisk (int fd)
{
    struct __stat64 info {};
    return ::_fstat64 (fd, &info) == 0 ? (juce::int64) info.st_size : -1;
}
#else
using FileOffset = off_t;
int openExclusive (const juce::File& f)
{
    return ::open (f.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}
long long writeSome (int fd, const char* data, size_t n) { return (long long) ::write (fd, data, n); }
FileOffset seekTo (int fd, juce::int64 p) { return ::lseek (fd, (off_t) p, SEEK_SET); }
int syncToDisk (int fd) { return ::fsync (fd); }
int closeFile (int fd) { return ::close (fd); }
juce::int64 sizeOnDisk (int fd)
{
    struct stat info {};
    return ::fstat (fd, &info) == 0 ? (juce::int64) info.st_size : -1;
}
#endif

juce::String describeError (int error)
{
    return std::strerror (error);
}

// Keeps 48 random bits, which is at most 12 hex digits, and pads shorter values: 0xabc gives
// "000000000abc". isTemporaryName() depends on this fixed length. Each thread has its own
// generator, so no lock is needed.
juce::String randomStem()
{
    thread_local std::mt19937_64 generator { std::random_device {}() ^ (std::uint64_t) juce::Time::getHighResolutionTicks() };
    return juce::String::toHexString ((juce::int64) (generator() & 0xffffffffffffull)).paddedLeft ('0', 12);
}

class SaveStream final : public juce::OutputStream
{
public:
    explicit SaveStream (CheckedSave& s) : save (s) {}

    // Does nothing on purpose: buffered bytes reach the file when the buffer fills, at a seek or
    // in commit().
    void flush() override {}
    bool setPosition (juce::int64 newPosition) override { return save.setPosition (newPosition); }
    juce::int64 getPosition() override { return save.getPosition(); }
    bool write (const void* data, size_t numBytes) override { return save.write (data, numBytes); }

private:
    CheckedSave& save;
};
} // namespace

CheckedSave::CheckedSave (const juce::File& targetFile) : target (targetFile)
{
    if (target == juce::File())
    {
        fail ("no file was given");
        return;
    }

    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
    {
        fail ("the folder " + folder.getFullPathName() + " does not exist");
        return;
    }

    // A name of fixed length, whatever the target is called: a target name of 255 bytes is legal.
    for (int attempt = 0; attempt < 32 && descriptor < 0; ++attempt)
    {
        // The temporary lies in the target's own folder so that the final rename stays within one
        // file system.
        temporary = folder.getChildFile (".orv-" + randomStem() + ".tmp");
        descriptor = openExclusive (temporary);

        if (descriptor < 0 && errno != EEXIST)
            break;
    }

    if (descriptor < 0)
    {
        // Read before the calls below, which may change errno.
        const auto error = errno;
        temporary = juce::File();
        fail ("a file could not be made in " + folder.getFullPathName() + " (" + describeError (error) + ")");
        return;
    }

    buffer.malloc (bufferSize);
}

CheckedSave::~CheckedSave()
{
    if (! committed)
        removeTemporary();
}

// Closes before deleting, because Windows refuses to delete a file that is open this way. Both
// members are reset, so a second call does nothing.
void CheckedSave::removeTemporary()
{
    if (descriptor >= 0)
    {
        closeFile (descriptor);
        descriptor = -1;
    }

    if (temporary != juce::File())
    {
        temporary.deleteFile();
        temporary = juce::File();
    }
}

// Keeps the first reason, since later failures are usually its consequences. The result is false
// so that callers can return the call itself.
bool CheckedSave::fail (const juce::String& why)
{
    if (problem.isEmpty())
        problem = why;

    return false;
}

// Loops because the system may take fewer bytes than asked. With a test limit of 10, 8 bytes on
// disk and 5 to write, room is 2: two bytes are written, then the next turn finds no room and
// either fails with ENOSPC or, when lying, drops the other three and reports success. The size
// check in commit() then finds 10 bytes instead of 13.
bool CheckedSave::writeAll (const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        auto ask = numBytes;
        const auto limit = fullDiskAfter.load();

        if (limit >= 0)
        {
            const auto room = (size_t) std::max ((juce::int64) 0, limit - onDisk);

            if (room == 0)
            {
                if (fullDiskLies.load())
                {
                    filePosition += (juce::int64) numBytes; // dropped, as a careless writer would
                    return true;
                }

                return fail (describeError (ENOSPC));
            }

            ask = std::min (ask, room);
        }

        const auto put = writeSome (descriptor, data, ask);

        if (put < 0 && errno == EINTR)
            continue;

        if (put < 0)
            return fail (describeError (errno));

        // Without this, a write that takes nothing would repeat forever.
        if (put == 0)
            return fail ("the disk took no more bytes");

        data += put;
        numBytes -= (size_t) put;
        onDisk += put;
        filePosition += put;
    }

    return true;
}

bool CheckedSave::drain()
{
    if (buffered == 0)
        return ! failed();

    const auto count = buffered;
    // Emptied before the write, so bytes of a failed write are not sent again by a later drain.
    buffered = 0;
    return ! failed() && writeAll (buffer, count);
}

bool CheckedSave::write (const void* data, size_t numBytes)
{
    if (failed() || committed)
        return false;

    if (numBytes == 0)
        return true;

    // After this step a block of bufferSize or more finds the buffer empty, so writing it directly
    // below keeps the bytes in order.
    if (buffered + numBytes > bufferSize && ! drain())
        return false;

    if (numBytes >= bufferSize)
    {
        if (! writeAll (static_cast<const char*> (data), numBytes))
            return false;
    }
    else
    {
        std::memcpy (buffer + buffered, data, numBytes);
        buffered += numBytes;
    }

    position += (juce::int64) numBytes;
    // The furthest end written, which is the size commit() expects. Writing 100 bytes, then going
    // back to 4 to patch 4 more, leaves position at 8 and highest at 100.
    highest = std::max (highest, position);
    return true;
}

bool CheckedSave::setPosition (juce::int64 newPosition)
{
    if (failed() || committed || newPosition < 0)
        return false;

    if (newPosition == position)
        return true;

    // Buffered bytes belong at the old position, so they must go out before the seek.
    if (! drain())
        return false;

    if (seekTo (descriptor, newPosition) != (FileOffset) newPosition)
        return fail (describeError (errno));

    position = filePosition = newPosition;
    return true;
}

bool CheckedSave::commit (Existing existing)
{
    if (committed)
        return false;

    const bool written = drain() && ! failed();

    if (written)
    {
        // The contents are synced before the rename; otherwise a power cut could leave the
        // target's name on a file whose data never arrived.
        if (syncToDisk (descriptor) != 0)
            fail (describeError (errno));
        else if (const auto size = sizeOnDisk (descriptor); size != highest)
            fail ("the disk holds " + juce::String (size) + " of its " + juce::String (highest) + " bytes");
        else if (closeFile (std::exchange (descriptor, -1)) != 0)
            fail (describeError (errno));
    }

    if (failed())
    {
        removeTemporary();
        return false;
    }

#if JUCE_WINDOWS
    if (existing == Existing::keep && target.exists())
    {
        removeTemporary();
        return fail (target.getFileName() + " already exists");
    }

    if (! temporary.moveFileTo (target))
    {
        removeTemporary();
        return fail ("it could not be put in place of " + target.getFileName());
    }
#else
    const auto from = temporary.getFullPathName();
    const auto to = target.getFullPathName();

    if (existing == Existing::replace)
    {
        if (::rename (from.toRawUTF8(), to.toRawUTF8()) != 0)
        {
            // Saved first, as closing and deleting in removeTemporary() may overwrite errno.
            const auto error = errno;
            removeTemporary();
            return fail ("it could not be put in place of " + target.getFileName() + " (" + describeError (error) + ")");
        }
    }
    else
    {
        // A hard link fails when the name is taken, with no moment in which someone else's file
        // could be replaced; file systems without hard links get the rename after a look.
        if (::link (from.toRawUTF8(), to.toRawUTF8()) == 0)
        {
            ::unlink (from.toRawUTF8());
        }
        else
        {
            const auto error = errno;

            // The order matters: the rename, which would replace an existing file, runs only when
            // the link failed for another reason and the target is not there.
            if (error == EEXIST || target.exists() || ::rename (from.toRawUTF8(), to.toRawUTF8()) != 0)
            {
                removeTemporary();
                return fail (error == EEXIST || target.exists() ? target.getFileName() + " already exists"
                                                                : "it could not be put in place of " + target.getFileName());
            }
        }
    }

    // The rename itself lasts through a power cut only once the folder is synced too.
    if (const int folder = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC); folder >= 0)
    {
        ::fsync (folder);
        ::close (folder);
    }
#endif

    temporary = juce::File();
    committed = true;
    return true;
}

// The stream refers to this object, so it must not be used after the save is destroyed. Destroying
// the stream does not commit.
std::unique_ptr<juce::OutputStream> CheckedSave::createStream()
{
    return std::make_unique<SaveStream> (*this);
}

// Zero bytes are a valid save and leave an empty target. On failure the text in why is the first
// problem met; on success why is not touched.
bool CheckedSave::replaceWithData (const juce::File& target, const void* data, size_t numBytes, juce::String* why)
{
    CheckedSave save (target);
    const bool saved = save.write (data, numBytes) && save.commit();

    if (! saved && why != nullptr)
        *why = save.getProblem();

    return saved;
}

bool CheckedSave::replaceWithData (const juce::File& target, const juce::MemoryBlock& data, juce::String* why)
{
    return replaceWithData (target, data.getData(), data.getSize(), why);
}

bool CheckedSave::replaceWithText (const juce::File& target, const juce::String& text, juce::String* why)
{
    return replaceWithData (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), why);
}

bool CheckedSave::writeXml (const juce::XmlElement& xml, const juce::File& target, const juce::XmlElement::TextFormat& format,
                            juce::String* why)
{
    // The document is built in memory first, so its size is known and it goes out in a single
    // write.
    juce::MemoryOutputStream text;
    xml.writeTo (text, format);
    return replaceWithData (target, text.getData(), text.getDataSize(), why);
}

// Must match the names the constructor makes: 5 characters of prefix, 12 lower-case hex digits at
// 5 to 16, and 4 of suffix, 21 in all.
bool CheckedSave::isTemporaryName (const juce::String& fileName)
{
    return fileName.length() == temporaryNameLength && fileName.startsWith (".orv-") && fileName.endsWith (".tmp")
           && fileName.substring (5, 17).containsOnly ("0123456789abcdef");
}

CheckedSave::ScopedFullDisk::ScopedFullDisk (juce::int64 bytesBeforeFull, bool lie)
{
    jassert (fullDiskAfter.load() < 0); // one at a time
    // Set before the limit, so that a save on another thread that sees the limit also sees the
    // right mode; the destructor undoes them in reverse. The limit applies to every save in the
    // process, each counting its own bytes.
    fullDiskLies.store (lie);
    // Raised to at least 0, because a negative value would mean no limit.
    fullDiskAfter.store (std::max ((juce::int64) 0, bytesBeforeFull));
}

CheckedSave::ScopedFullDisk::~ScopedFullDisk()
{
    fullDiskAfter.store (-1);
    fullDiskLies.store (false);
}
} // namespace brc
