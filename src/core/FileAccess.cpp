/*
 * Inspects, reads, lists, copies and removes files while guarding against links, pipes, devices,
 * oversized files and names that are not UTF-8. Reading goes through findProblem and
 * openForReading, which refuse an entry with a short reason that callers put after the file's
 * name. GuardedCopy builds on these checks: it walks a source folder, copies its files and records
 * whatever it creates. Its first failure is kept and stops later steps, and unless commit() is
 * called, its destructor removes what was recorded. On systems other than Windows the size limit
 * is enforced while bytes are read; on Windows the length is compared when the file is opened.
 */
#include "core/FileAccess.h"

#include "core/CheckedSave.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#if ! JUCE_WINDOWS
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brc
{
namespace
{
juce::String megabytes (juce::int64 bytes)
{
    // Counts in units of 1024 * 1024 bytes with one decimal: 1572864 bytes give "1.5 MB".
    return juce::String ((double) bytes / (1024.0 * 1024.0), 1) + " MB";
}

#if ! JUCE_WINDOWS
// Whether a link can come out of this depends on the caller: lstat reports the link itself, while
// stat has already followed it.
FileKind kindOfMode (mode_t mode) noexcept
{
    if (S_ISREG (mode))
        return FileKind::regularFile;

    if (S_ISDIR (mode))
        return FileKind::folder;

    if (S_ISLNK (mode))
        return FileKind::link;

    if (S_ISFIFO (mode))
        return FileKind::namedPipe;

    if (S_ISSOCK (mode))
        return FileKind::socket;

    if (S_ISCHR (mode) || S_ISBLK (mode))
        return FileKind::device;

    return FileKind::other;
}

/** A regular file opened by FileAccess: reads through the descriptor, and stops (with an error
    kept) once the furthest byte read lies beyond the limit. */
class LimitedFileStream final : public juce::InputStream
{
public:
    LimitedFileStream (int descriptor, juce::int64 reportedLength, juce::int64 limit) :
        fd (descriptor), length (reportedLength), maxBytes (limit)
    {
    }

    // The stream owns the descriptor from construction on, so whoever opened it must not close it
    // as well.
    ~LimitedFileStream() override { ::close (fd); }

    juce::int64 getTotalLength() override { return length; }

    bool isExhausted() override { return overLimit || atEnd || position >= length; }

    int read (void* destination, int numBytes) override
    {
        if (overLimit || numBytes <= 0)
            return 0;

        auto* out = static_cast<char*> (destination);
        int done = 0;

        while (done < numBytes)
        {
            const auto got = ::read (fd, out + done, (size_t) (numBytes - done));

            // A signal may interrupt the read before any byte has arrived; that is not the end of
            // the file, so the read is tried again.
            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
            {
                atEnd = true;
                break;
            }

            done += (int) got;
        }

        position += done;

        // With a limit of 100, a read of 20 bytes from position 90 reaches 110: 10 bytes are
        // handed out and the position is put back to 100. A file of exactly 100 bytes never sets
        // overLimit.
        if (position > maxBytes)
        {
            // Only what lies within the limit is handed out; nothing more is read.
            overLimit = true;
            done = juce::jmax (0, done - (int) (position - maxBytes));
            position = maxBytes;
        }

        return done;
    }

    juce::int64 getPosition() override { return position; }

    bool setPosition (juce::int64 newPosition) override
    {
        // Seeking to the limit itself is allowed, beyond it is not. Once the limit has been
        // passed, the stream cannot be wound back and used again.
        if (overLimit || newPosition < 0 || newPosition > maxBytes)
            return false;

        if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
            return false;

        position = newPosition;
        // The end may have been met at the old position, so the mark is cleared; otherwise
        // isExhausted would still report the end after a seek backwards.
        atEnd = false;
        return true;
    }

    // Lets the caller tell a file that was cut at the limit from one that simply ended, since read
    // returns 0 in both cases.
    bool passedLimit() const noexcept { return overLimit; }

private:
    int fd;
    juce::int64 length, maxBytes;
    juce::int64 position = 0;
    bool overLimit = false, atEnd = false;
};
#endif

juce::String sizeProblem (juce::int64 maxBytes)
{
    return "is larger than " + juce::String (maxBytes) + " bytes";
}
} // namespace

//==============================================================================
FileKind FileAccess::kindOfEntry (const juce::File& file)
{
#if JUCE_WINDOWS
    if (! file.exists())
        return FileKind::missing;

    if (file.isSymbolicLink())
        return FileKind::link;

    return file.isDirectory() ? FileKind::folder : FileKind::regularFile;
#else
    struct stat info {};

    if (file == juce::File() || ::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return FileKind::missing;

    return kindOfMode (info.st_mode);
#endif
}

FileKind FileAccess::kindOfTarget (const juce::File& file)
{
#if JUCE_WINDOWS
    if (! file.exists())
        return FileKind::missing;

    return file.isDirectory() ? FileKind::folder : FileKind::regularFile;
#else
    struct stat info {};

    // stat fails for a link whose target is gone, so a dangling link is missing here although
    // kindOfEntry still finds it.
    if (file == juce::File() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return FileKind::missing;

    return kindOfMode (info.st_mode);
#endif
}

juce::String FileAccess::describe (FileKind kind)
{
    switch (kind)
    {
        case FileKind::missing: return "missing";
        case FileKind::regularFile: return "a file";
        case FileKind::folder: return "a folder";
        case FileKind::link: return "a link";
        case FileKind::namedPipe: return "a named pipe";
        case FileKind::socket: return "a socket";
        case FileKind::device: return "a device";
        case FileKind::other: break;
    }

    return "not a regular file";
}

bool FileAccess::isMissingOrEmptyFile (const juce::File& file)
{
    // Follows links, so a link that leads nowhere counts as missing. A folder or a device is
    // neither missing nor empty.
    const auto kind = kindOfTarget (file);
    return kind == FileKind::missing || (kind == FileKind::regularFile && file.getSize() == 0);
}

// The absolute path with its links resolved, or an empty File when the place does not exist or
// cannot be named in UTF-8.
juce::File FileAccess::realLocation (const juce::File& file)
{
    if (file == juce::File())
        return {};

#if JUCE_WINDOWS
    return file.exists() ? file.getLinkedTarget() : juce::File();
#else
    if (! hasRepresentableName (file))
        return {};

    // Given a null buffer, realpath allocates the result itself, so each way out below has to free
    // it.
    char* resolved = ::realpath (file.getFullPathName().toRawUTF8(), nullptr);

    if (resolved == nullptr)
        return {};

    if (! isValidUtf8 (resolved))
    {
        // A link on the way leads to a name that cannot be represented.
        ::free (resolved);
        return {};
    }

    const juce::File result (juce::String::fromUTF8 (resolved));
    ::free (resolved);
    return result;
#endif
}

// Resolves a path whose last parts may not exist yet. It climbs to the nearest entry that exists,
// resolves that one and adds the missing names again. For /a/link/new/x, where link leads to /b
// and new is missing, the result is /b/new/x.
juce::File FileAccess::weaklyResolvedLocation (const juce::File& file)
{
    juce::StringArray tail;

    if (! hasRepresentableName (file))
        return {};

    for (auto f = file; f != juce::File();)
    {
        if (kindOfEntry (f) != FileKind::missing)
        {
            // A link that leads nowhere resolves to no place at all.
            auto real = realLocation (f);

            for (const auto& part : tail)
                real = real != juce::File() ? real.getChildFile (part) : real;

            return real;
        }

        const auto parent = f.getParentDirectory();

        // The top folder is its own parent; without this check the climb would never end.
        if (parent == f)
            break;

        // Names are met from the last to the first, so each goes in at the front to keep the tail
        // in path order.
        tail.insert (0, f.getFileName());
        f = parent;
    }

    return {};
}

bool FileAccess::resolvesInside (const juce::File& file, const juce::File& root)
{
    if (! hasRepresentableName (file) || ! hasRepresentableName (root))
        return false;

    // The file may still be missing but the root must exist: an unresolved root makes the answer
    // false. The root itself counts as inside.
    const auto realFile = weaklyResolvedLocation (file);
    const auto realRoot = realLocation (root);
    return realFile != juce::File() && realRoot != juce::File() && (realFile == realRoot || liesBelow (realFile, realRoot));
}

bool FileAccess::liesBelow (const juce::File& file, const juce::File& folder)
{
    if (file == juce::File() || folder == juce::File() || ! hasRepresentableName (file) || ! hasRepresentableName (folder))
        return false;

    const std::string path (file.getFullPathName().toRawUTF8());
    std::string parent (folder.getFullPathName().toRawUTF8());
    const char separator = (char) juce::File::getSeparatorChar();

    // The separator at the end keeps a sibling with a longer name out: /a/bc begins with /a/b, but
    // not with /a/b/.
    if (parent.empty() || parent.back() != separator)
        parent += separator;

    // A folder does not lie below itself, so callers that accept the folder too compare for
    // equality separately.
    if (path.size() <= parent.size())
        return false;

    const auto head = juce::String::fromUTF8 (path.data(), (int) parent.size());
    const auto folderPath = juce::String::fromUTF8 (parent.data(), (int) parent.size());
    // Case is ignored where the platform's file names ignore it, so the same folder written in
    // another case still matches.
    return juce::File::areFileNamesCaseSensitive() ? head == folderPath : head.equalsIgnoreCase (folderPath);
}

bool FileAccess::isValidUtf8 (const char* text)
{
    if (text == nullptr)
        return true;

    const auto length = std::strlen (text);
    // The text is valid when cleaning it changes nothing: validUtf8 replaces each byte it does not
    // accept, which makes the two differ.
    return validUtf8 (text, length) == std::string_view (text, length);
}

bool FileAccess::hasRepresentableName (const juce::File& file)
{
    return isValidUtf8 (file.getFullPathName().toRawUTF8());
}

// Lists a folder's entries whose names match one of the patterns, separated by semicolons or
// commas. Names that are not UTF-8 are left out and counted in unrepresentable. A folder that
// cannot be opened adds nothing and raises no error.
juce::Array<juce::File> FileAccess::listFolder (const juce::File& folder, int whatToLookFor, bool recursive,
                                                const juce::String& pattern, int* unrepresentable)
{
    juce::Array<juce::File> found;
    int skipped = 0;

    const bool wantFiles = (whatToLookFor & juce::File::findFiles) != 0;
    const bool wantFolders = (whatToLookFor & juce::File::findDirectories) != 0;
    const bool skipHidden = (whatToLookFor & juce::File::ignoreHiddenFiles) != 0;

    juce::StringArray wildcards;
    wildcards.addTokens (pattern, ";,", "\"'");
    wildcards.trim();
    wildcards.removeEmptyStrings();

    if (wildcards.isEmpty())
        wildcards.add ("*");

    auto matches = [&wildcards] (const juce::String& name)
    {
        // "*.*" is taken as everything, so names without a dot match it too.
        for (const auto& w : wildcards)
            if (w == "*" || w == "*.*" || name.matchesWildcard (w, ! juce::File::areFileNamesCaseSensitive()))
                return true;

        return false;
    };

    if (! hasRepresentableName (folder) || kindOfTarget (folder) != FileKind::folder)
    {
        // The count is set on this early way out as well, so the caller never reads an old value:
        // 1 if the folder's own name is the trouble, otherwise 0.
        if (unrepresentable != nullptr)
            *unrepresentable = hasRepresentableName (folder) ? 0 : 1;

        return found;
    }

    // Folders still to be listed, and the real places of those already listed (a folder reached a
    // second time by another path is passed by).
    std::vector<juce::File> pending { folder };
    std::set<juce::String> visited;

    while (! pending.empty())
    {
        const auto current = pending.back();
        pending.pop_back();

        if (! visited.insert (realLocation (current).getFullPathName()).second)
            continue;

        juce::StringArray names;

#if JUCE_WINDOWS
        for (const auto& entry : juce::RangedDirectoryIterator (current, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());
#else
        if (auto* dir = ::opendir (current.getFullPathName().toRawUTF8()))
        {
            while (auto* entry = ::readdir (dir))
            {
                const auto* raw = entry->d_name;

                if (std::strcmp (raw, ".") == 0 || std::strcmp (raw, "..") == 0)
                    continue;

                if (! isValidUtf8 (raw))
                    ++skipped;
                else
                    names.add (juce::String::fromUTF8 (raw));
            }

            ::closedir (dir);
        }
#endif

        // Gathered first and then pushed in reverse, because pending is taken from the back: for a
        // and b the stack receives b, then a, and a is listed next.
        std::vector<juce::File> subfolders;

        for (const auto& name : names)
        {
            // Not getChildFile: it takes a name beginning with "~" for the home folder.
            const juce::File child (current.getFullPathName() + juce::File::getSeparatorString() + name);
            const auto entryKind = kindOfEntry (child);
            const bool isFolder = kindOfTarget (child) == FileKind::folder;

            // A hidden folder is left out together with all below it, as this comes before the
            // step that queues subfolders.
            if (skipHidden && child.isHidden())
                continue;

            if ((isFolder ? wantFolders : wantFiles) && matches (name))
                found.add (child);

            // Patterns do not hold back the descent, so "*.wav" also finds files in folders whose
            // names do not match. A link to a folder can be reported, but it is not entered.
            if (recursive && isFolder && entryKind == FileKind::folder)
                subfolders.push_back (child);
        }

        // Listed depth first, in the order the folder gave its entries.
        pending.insert (pending.end(), subfolders.rbegin(), subfolders.rend());
    }

    if (unrepresentable != nullptr)
        *unrepresentable = skipped;

    return found;
}

// Gives the reason a file may not be read, or an empty string when it is a regular file, or a link
// to one, within root. The texts continue a sentence that begins with the file's name. An empty
// root leaves out the check of where the file lies.
juce::String FileAccess::findProblem (const juce::File& file, const juce::File& root)
{
    if (! hasRepresentableName (file))
        return "has a name that is not UTF-8 text";

    const auto entry = kindOfEntry (file);

    if (entry == FileKind::missing)
        return "does not exist";

    const auto target = entry == FileKind::link ? kindOfTarget (file) : entry;

    if (target == FileKind::missing)
        return "is a link that leads nowhere";

    // copyRegularFile and walkFolder recognise this reason by its opening words and put their own
    // root name in, so the wording must change in all three places together.
    if (root != juce::File() && ! resolvesInside (file, root))
        return "is a link that leads outside " + root.getFileName();

    if (target != FileKind::regularFile)
        return "is " + describe (target);

    return {};
}

// Returns a stream the caller owns, or null with the reason in problem, which is left untouched on
// success. Outside Windows a file above maxBytes still opens: reading it stops at the limit, and
// the caller has to ask passedLimit().
std::unique_ptr<juce::InputStream> FileAccess::openForReading (const juce::File& file, juce::int64 maxBytes, juce::String* problem,
                                                               const juce::File& root)
{
    auto refuse = [problem] (const juce::String& why) -> std::unique_ptr<juce::InputStream>
    {
        if (problem != nullptr)
            *problem = why;

        return nullptr;
    };

    // Nothing but a regular file is opened at all: opening a device may already act on it.
    if (const auto why = findProblem (file, root); why.isNotEmpty())
        return refuse (why);

#if JUCE_WINDOWS
    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (! stream->openedOk())
        return refuse ("cannot be opened: " + stream->getStatus().getErrorMessage());

    if (stream->getTotalLength() > maxBytes)
        return refuse (sizeProblem (maxBytes));

    return stream;
#else
    // A pipe put in the file's place since the check would block a plain open until someone
    // writes to it: the open does not wait, and what it opened is checked again.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
        return refuse ("cannot be opened: " + juce::String (std::strerror (errno)));

    struct stat info {};

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        // When fstat fails, info is still all zero, which describe turns into "not a regular
        // file".
        return refuse ("is " + describe (kindOfMode (info.st_mode)));
    }

    ::fcntl (fd, F_SETFL, ::fcntl (fd, F_GETFL) & ~O_NONBLOCK);
    // O_NONBLOCK was only needed for the open and has been cleared by now. From here the stream
    // closes the descriptor.
    return std::make_unique<LimitedFileStream> (fd, (juce::int64) info.st_size, maxBytes);
#endif
}

// Replaces result with the file's bytes. A file that cannot be opened leaves result as it was,
// while one that passes the limit empties it.
bool FileAccess::readBytes (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& result, juce::String* problem,
                            const juce::File& root)
{
    auto stream = openForReading (file, maxBytes, problem, root);

    if (stream == nullptr)
        return false;

    {
        // Read until the reads end, not up to the size the file claims: a file that grows while it
        // is read is still cut at the limit.
        juce::MemoryOutputStream out (result, false);
        const auto expected = stream->getTotalLength();

        // The reported length only sizes the buffer in advance and is capped by maxBytes, so a
        // huge claimed length does not lead to a huge allocation.
        if (expected > 0)
            out.preallocate ((size_t) juce::jmin (expected, maxBytes) + 1);

        juce::HeapBlock<char> chunk (65536);

        for (;;)
        {
            const auto got = stream->read (chunk, 65536);

            if (got <= 0)
                break;

            out.write (chunk, (size_t) got);
        }
    }

#if ! JUCE_WINDOWS
    // The cast holds because openForReading returns no other stream type on these systems. The
    // output stream's scope has ended by now, so it no longer writes to result when the block is
    // reset.
    if (static_cast<LimitedFileStream*> (stream.get())->passedLimit())
    {
        result.reset();

        if (problem != nullptr)
            *problem = sizeProblem (maxBytes);

        return false;
    }
#endif

    return true;
}

bool FileAccess::readText (const juce::File& file, juce::int64 maxBytes, juce::String& result, juce::String* problem,
                           const juce::File& root)
{
    juce::MemoryBlock data;

    if (! readBytes (file, maxBytes, data, problem, root))
        return false;

    result = textFromBytes (data.getData(), data.getSize());
    return true;
}

// Copies text up to the first zero byte or numBytes, whichever comes first, and puts U+FFFD in
// place of each byte that does not begin a complete sequence. The bytes 'a', 0xff, 'b' become 'a',
// U+FFFD, 'b'.
std::string FileAccess::validUtf8 (const char* data, std::size_t numBytes)
{
    std::string result;
    result.reserve (numBytes);
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);

    for (std::size_t i = 0; i < numBytes && bytes[i] != 0;)
    {
        const auto lead = bytes[i];
        // The number of continuation bytes the lead byte calls for; 4 marks a byte that cannot
        // lead. 0xc3 asks for 1, while 0x80 and 0xff give 4.
        const std::size_t extra = lead < 0x80 ? 0 : lead >= 0xc2 && lead <= 0xdf ? 1 : lead >= 0xe0 && lead <= 0xef ? 2 : lead >= 0xf0 && lead <= 0xf4 ? 3 : 4;
        // The whole sequence must lie within the data: a lead byte 0xe2 with one byte left is
        // replaced instead of being read past the end.
        bool complete = extra < 4 && i + extra < numBytes;

        for (std::size_t k = 1; complete && k <= extra; ++k)
            complete = (bytes[i + k] & 0xc0) == 0x80;

        if (complete)
        {
            result.append (data + i, extra + 1);
            i += extra + 1;
        }
        else
        {
            result.append ("\xef\xbf\xbd");
            // Moves on by a single byte, so a good character straight after a broken lead byte is
            // still found.
            ++i;
        }
    }

    return result;
}

juce::String FileAccess::validText (const juce::String& text)
{
    const auto* raw = text.toRawUTF8();
    const auto valid = validUtf8 (raw, std::strlen (raw));
    return juce::String::fromUTF8 (valid.data(), (int) valid.size());
}

// Picks the decoding by the mark at the start: the two UTF-16 marks go to JUCE's own conversion, a
// UTF-8 mark is dropped, and the rest is read as UTF-8 with bad bytes replaced.
juce::String FileAccess::textFromBytes (const void* data, std::size_t numBytes)
{
    const auto* bytes = static_cast<const unsigned char*> (data);

    if (numBytes >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
        return juce::String::createStringFromData (data, (int) numBytes);

    if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
    {
        bytes += 3;
        numBytes -= 3;
    }

    const auto text = validUtf8 (reinterpret_cast<const char*> (bytes), numBytes);
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

bool FileAccess::copyFile (const juce::File& source, const juce::File& target, juce::String* problem, bool replaceExisting,
                          const juce::File& root)
{
    GuardedCopy copy (root, root != juce::File() ? root.getFileName() : juce::String ("its folder"));

    if (! copy.copyFile (source, target, replaceExisting))
    {
        if (problem != nullptr)
            *problem = copy.getProblem();

        return false;
    }

    // Without this the destructor of copy would delete the new file on the way out.
    copy.commit();
    return true;
}

bool FileAccess::removeRecursively (const juce::File& file)
{
    if (file == juce::File())
        return false;

    std::error_code error;
    const auto path = std::filesystem::u8path (file.getFullPathName().toRawUTF8());
    // remove_all deletes a link itself and does not follow it. A path that is already gone is no
    // error, so removing it succeeds.
    std::filesystem::remove_all (path, error);
    return ! error && kindOfEntry (file) == FileKind::missing;
}

// Renames a refused file out of the way, so preset.xml becomes preset.xml.refused, and returns the
// new place. An empty File means there was nothing to move or the move failed; only the failed
// move is logged.
juce::File FileAccess::setAside (const juce::File& file, const juce::String& who, const juce::String& why)
{
    const auto aside = file.getSiblingFile (file.getFileName() + ".refused");

    if (kindOfEntry (file) == FileKind::missing)
        return {};

    // An earlier refused file of the same name gives way to the new one. A folder of that name is
    // not touched, and the move is then given up.
    if (kindOfEntry (aside) != FileKind::folder)
        aside.deleteFile();

    if (kindOfEntry (aside) == FileKind::missing && file.moveFileTo (aside))
    {
        juce::Logger::writeToLog (who + ": " + why + "; it is kept as " + aside.getFileName());
        return aside;
    }

    juce::Logger::writeToLog (who + ": " + why + "; it could not be moved aside");
    return {};
}

//==============================================================================
GuardedCopy::GuardedCopy (const juce::File& sourceRoot, const juce::String& nameOfRoot, Limits limitsToUse) :
    root (sourceRoot),
    realRoot (FileAccess::realLocation (sourceRoot)),
    rootName (nameOfRoot),
    limits (limitsToUse)
{
}

GuardedCopy::GuardedCopy (const juce::File& sourceRoot, const juce::String& nameOfRoot) :
    GuardedCopy (sourceRoot, nameOfRoot, Limits())
{
}

GuardedCopy::~GuardedCopy()
{
    // Each early return or exception before commit() therefore takes the recorded files and
    // folders away again.
    if (! committed)
        undo();
}

bool GuardedCopy::fail (const juce::String& why)
{
    // Only the first reason is kept, since later ones tend to follow from it. Returning false lets
    // callers write "return fail (...)".
    if (problem.isEmpty())
        problem = why;

    return false;
}

juce::String GuardedCopy::nameOf (const juce::File& source) const
{
    // Files under the root are named by their path from it, with forward slashes on every
    // platform; others by file name alone.
    if (root != juce::File() && FileAccess::liesBelow (source, root))
        return source.getRelativePathFrom (root).replaceCharacter ('\\', '/');

    return source.getFileName();
}

void GuardedCopy::recordCreated (const juce::File& file)
{
    created.push_back (file);
}

// Creates the folder and the parents it lacks one level at a time, so that undo() knows exactly
// which of them are new. An existing folder is accepted and not recorded.
bool GuardedCopy::createFolder (const juce::File& folder)
{
    if (failed())
        return false;

    std::vector<juce::File> missing;

    for (auto f = folder; FileAccess::kindOfEntry (f) == FileKind::missing; f = f.getParentDirectory())
    {
        missing.push_back (f);

        if (f.getParentDirectory() == f)
            break;
    }

    // missing runs from the innermost folder outwards, so it is walked backwards: each parent has
    // to exist before its child.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    {
        if (it->createDirectory().failed())
            return fail ("the folder " + it->getFullPathName() + " could not be created");

        created.push_back (*it);
    }

    if (FileAccess::kindOfTarget (folder) != FileKind::folder)
        return fail (folder.getFullPathName() + " is not a folder");

    return true;
}

bool GuardedCopy::copyEntry (const juce::File& source, const juce::File& target)
{
    return FileAccess::kindOfTarget (source) == FileKind::folder ? copyFolder (source, target) : copyFile (source, target);
}

bool GuardedCopy::copyFile (const juce::File& source, const juce::File& target, bool replaceExisting)
{
    if (failed())
        return false;

    if (! createFolder (target.getParentDirectory()))
        return false;

    return copyRegularFile (source, target, replaceExisting);
}

bool GuardedCopy::copyRegularFile (const juce::File& source, const juce::File& target, bool replaceExisting)
{
    const auto name = nameOf (source);
    const auto existing = FileAccess::kindOfEntry (target);

    // A folder is never replaced by a file, even when replacing is allowed.
    if (existing == FileKind::folder || (existing != FileKind::missing && ! replaceExisting))
        return fail (target.getFullPathName() + " already exists");

    juce::String why;
    auto in = FileAccess::openForReading (source, limits.maxFileBytes, &why, root);

    if (in == nullptr)
    {
        // openForReading names the root by its folder name; the message uses the name given to
        // this object instead.
        if (why.startsWith ("is a link that leads outside"))
            why = "is a link that leads outside " + rootName;

        return fail (name + " " + why);
    }

    const auto size = in->getTotalLength();

    if (size > limits.maxFileBytes)
        return fail (name + " " + sizeProblem (limits.maxFileBytes));

    const auto free = target.getParentDirectory().getBytesFreeOnVolume();

    // The copy must leave keepFreeBytes on the volume: with 500 MB free and 100 MB to keep, a file
    // of 450 MB is refused because only 50 MB would remain.
    if (free - size < limits.keepFreeBytes)
        return fail ("there is not enough free space for " + name + " (" + megabytes (size) + " needed, " + megabytes (free) + " free)");

    // The copy is written beside the target under a short name of its own and renamed into place
    // (CheckedSave: every byte checked, synced, the size compared).
    CheckedSave save (target);
    juce::HeapBlock<char> chunk (1 << 18);

    for (;;)
    {
        const auto got = in->read (chunk, 1 << 18);

        if (got <= 0 || ! save.write (chunk, (size_t) got))
            break;

        bytesWritten += got;
    }

#if ! JUCE_WINDOWS
    // Checked before save.commit(), so a source that grew past the limit during the copy is not
    // put in place cut short.
    if (static_cast<LimitedFileStream*> (in.get())->passedLimit())
        return fail (name + " " + sizeProblem (limits.maxFileBytes));
#endif

    if (! save.commit())
        return fail ("writing " + target.getFileName() + " failed: " + save.getProblem());

    // A file that stood here before is not recorded, because undo() would delete it.
    if (existing == FileKind::missing)
        created.push_back (target);

    return true;
}

bool GuardedCopy::copyFolder (const juce::File& source, const juce::File& target, bool merge)
{
    if (failed())
        return false;

    if (! createFolder (target.getParentDirectory()))
        return false;

    // A walk that failed leaves its folders in the set, so each new walk starts with an empty one.
    foldersOnPath.clear();
    return walkFolder (source, &target, 0, merge, nullptr);
}

// Walks the folder with the same checks as a copy but writes nothing, adding up sizes and entries.
// A problem found here stays with the object, so a copy started afterwards is refused too.
GuardedCopy::Survey GuardedCopy::survey (const juce::File& folder)
{
    Survey tally;
    foldersOnPath.clear();
    walkFolder (folder, nullptr, 0, false, &tally);
    tally.problem = problem;
    tally.entries = entriesSeen;
    // Set back so that the entries just counted do not use up the limit of the copy that follows.
    entriesSeen = 0;
    return tally;
}

// The recursion behind copyFolder and survey: a target means copy, a null target means count only.
// It checks the folder, creates its counterpart, reads the names and then handles each child,
// stopping at the first failure.
bool GuardedCopy::walkFolder (const juce::File& source, const juce::File* target, int depth, bool merge, Survey* tally)
{
    if (failed())
        return false;

    if (! FileAccess::hasRepresentableName (source))
        return fail ("the folder's name is not UTF-8 text");

    const auto name = nameOf (source);

    // The starting folder has depth 0, so with maxDepth 2 two levels of subfolders are accepted
    // and a third is refused.
    if (depth > limits.maxDepth)
        return fail (name + " is nested deeper than " + juce::String (limits.maxDepth) + " folders");

    const auto kind = FileAccess::kindOfTarget (source);

    if (kind != FileKind::folder)
        return fail (name + (kind == FileKind::missing ? juce::String (" does not exist") : " is " + FileAccess::describe (kind)));

    const auto real = FileAccess::realLocation (source);

    if (real == juce::File())
        return fail (name + " cannot be resolved");

    if (realRoot != juce::File() && real != realRoot && ! FileAccess::liesBelow (real, realRoot))
        return fail (name + " is a link that leads outside " + rootName);

    const auto realPath = real.getFullPathName();

    // The set holds the real paths of the folders now being walked. If /a/x links to /a, the path
    // /a is already in it and the walk ends instead of circling.
    if (foldersOnPath.count (realPath) > 0)
        return fail (name + " is a link that leads back to a folder that holds it");

    if (target != nullptr)
    {
        const auto existing = FileAccess::kindOfEntry (*target);

        if (existing == FileKind::missing)
        {
            if (target->createDirectory().failed())
                return fail ("the folder " + target->getFullPathName() + " could not be created");

            // Only folders created here are recorded. One that is merged into stays out of the
            // list, as undo() deletes folders with their contents.
            created.push_back (*target);
        }
        else if (! (existing == FileKind::folder && merge))
        {
            return fail (target->getFullPathName() + " already exists");
        }
    }

    // Added only after the checks above and taken out at the end, so two links to the same folder
    // side by side are both accepted.
    foldersOnPath.insert (realPath);
    juce::StringArray names;

#if JUCE_WINDOWS
    for (const auto& entry : juce::RangedDirectoryIterator (source, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());
#else
    if (auto* dir = ::opendir (source.getFullPathName().toRawUTF8()))
    {
        while (auto* entry = ::readdir (dir))
        {
            const auto* raw = entry->d_name;

            if (std::strcmp (raw, ".") == 0 || std::strcmp (raw, "..") == 0)
                continue;

            if (! FileAccess::isValidUtf8 (raw))
            {
                const auto shown = FileAccess::validUtf8 (raw, std::strlen (raw));
                ::closedir (dir);
                // Copying stops here instead of skipping the name as listFolder does, so no file
                // is left out unnoticed. The folder handle is closed before leaving.
                return fail (nameOf (source.getChildFile (juce::String::fromUTF8 (shown.data(), (int) shown.size())))
                             + " has a name that is not UTF-8 text");
            }

            names.add (juce::String::fromUTF8 (raw));

            // One name over the limit is enough: the loop below then fails on it, and a huge
            // folder is not read into memory to its end.
            if (entriesSeen + names.size() > limits.maxEntries)
                break;
        }

        ::closedir (dir);
    }
    else
    {
        return fail (name + " cannot be read: " + juce::String (std::strerror (errno)));
    }
#endif

    for (const auto& childName : names)
    {
        // Counts files and folders alike across all levels. copyFolder does not reset the count,
        // so several copies by one object share the limit.
        if (++entriesSeen > limits.maxEntries)
            return fail (rootName + " holds more than " + juce::String (limits.maxEntries) + " files and folders");

        const auto child = source.getChildFile (childName);
        if (FileAccess::kindOfTarget (child) == FileKind::folder)
        {
            const auto childTarget = target != nullptr ? target->getChildFile (childName) : juce::File();

            if (! walkFolder (child, target != nullptr ? &childTarget : nullptr, depth + 1, merge, tally))
                return false;

            continue;
        }

        if (const auto why = FileAccess::findProblem (child, realRoot != juce::File() ? root : juce::File()); why.isNotEmpty())
            return fail (nameOf (child) + " " + (why.startsWith ("is a link that leads outside") ? "is a link that leads outside " + rootName : why));

        if (tally != nullptr)
            tally->totalBytes += child.getSize();
        else if (target != nullptr && ! copyRegularFile (child, target->getChildFile (childName), merge))
            return false;
    }

    foldersOnPath.erase (realPath);
    return ! failed();
}

void GuardedCopy::undo()
{
    // Newest first, so files go before the folders that were made for them. Entries that have
    // vanished in the meantime are skipped.
    for (auto it = created.rbegin(); it != created.rend(); ++it)
    {
        const auto kind = FileAccess::kindOfEntry (*it);

        if (kind == FileKind::folder)
            it->deleteRecursively (false);
        else if (kind != FileKind::missing)
            it->deleteFile();
    }

    created.clear();
}

void GuardedCopy::commit()
{
    // From now on the destructor removes nothing, and the list of created entries is dropped.
    committed = true;
    created.clear();
}
} // namespace brc
