#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace brc
{
/** What a path names. kindOfEntry looks at the entry itself (a link is a link); kindOfTarget at
    what a link leads to. */
enum class FileKind
{
    missing,
    regularFile,
    folder,
    link,
    namedPipe,
    socket,
    device,
    other
};

/**
    The one way the program opens, reads and copies files that come from outside: packs being
    imported, SFZ and DecentSampler sets and their samples, dropped or chosen files, and the files
    of the data folder that anyone may have put there (presets, palettes, chord styles, settings,
    instruments, samples, previews).

    - Only regular files are read. Named pipes, sockets and devices are refused before they are
      opened (a pipe would block the reader until someone writes, a device such as /dev/zero never
      ends), and the opened file is checked once more (open without blocking, then fstat), so a
      file swapped for a pipe in between is refused too.
    - Sizes are counted as the bytes arrive. The size the file system reports is never trusted:
      a read stops with a refusal as soon as more than the limit has arrived.
    - Where a source root is given, a link is followed only when its real location (every link
      on the way resolved) lies inside the root's real location.

    Refusals come back as a short text in words ("it is a named pipe"); nothing is logged here.

    Thread: every function may run on any thread; they block on disk and allocate.
*/
class FileAccess
{
public:
    static FileKind kindOfEntry (const juce::File& file);
    static FileKind kindOfTarget (const juce::File& file);

    /** "a named pipe", "a socket", "a device", "a folder", ... */
    static juce::String describe (FileKind kind);

    /** True when nothing readable is at the path (missing, or a link that leads nowhere) or it
        is an empty regular file: what the readers that make a fresh document for a missing file
        take as "no file yet". A pipe, socket, device or folder is none of these. */
    static bool isMissingOrEmptyFile (const juce::File& file);

    /** The file's location with every link on its way resolved, or an empty juce::File when it
        does not exist or cannot be resolved. */
    static juce::File realLocation (const juce::File& file);

    /** realLocation for a path whose last parts may not exist yet: the deepest part that exists
        is resolved and the rest appended. Empty when nothing on the way resolves (a link that
        leads nowhere). */
    static juce::File weaklyResolvedLocation (const juce::File& file);

    /** True when the real location of file (weakly resolved: it need not exist yet) is the real
        location of root or lies below it. */
    static bool resolvesInside (const juce::File& file, const juce::File& root);

    /** True when file's path lies below folder's path (as written, links not resolved; equal paths
        are not below). Unlike juce::File::isAChildOf it compares the paths once, without walking
        up through parents, so a path whose name JUCE cannot take apart cannot make it recurse
        without end; a path that is not valid UTF-8 lies below nothing. */
    static bool liesBelow (const juce::File& file, const juce::File& folder);

    /** True when every byte of text up to its zero byte belongs to a complete UTF-8 sequence. */
    static bool isValidUtf8 (const char* text);

    /** True when the path is valid UTF-8. JUCE's strings take UTF-8 on trust: a name from a file
        system that holds other bytes ("Caf\xe9" in Latin-1) makes them step past the end of their
        text and makes juce::File's parent of such a path not get shorter. Such a name cannot be
        represented: it is refused, never handed on. */
    static bool hasRepresentableName (const juce::File& file);

    /** The entries of a folder, as juce::File::findChildFiles gives them (whatToLookFor takes the
        same flags; pattern the same wildcards, several separated by ';'), with two differences:
        - an entry whose name is not valid UTF-8 is left out (counted in unrepresentable);
        - a recursive walk never enters a link to a folder (a link is listed as what it leads to,
          not walked) and never enters the same folder twice, and it works through the folders
          with a list of its own, never by recursion.
        Every walk of a folder in the program goes through here. */
    static juce::Array<juce::File> listFolder (const juce::File& folder, int whatToLookFor, bool recursive,
                                               const juce::String& pattern = "*", int* unrepresentable = nullptr);

    /** Why file cannot be read as a regular file (empty when it can): it is missing, not a
        regular file, or (root given) a link whose real location lies outside root. */
    static juce::String findProblem (const juce::File& file, const juce::File& root = {});

    /** The file opened for reading, or null with the reason in problem. The stream reports an
        error (and reads nothing more) once more than maxBytes have been read from it. */
    static std::unique_ptr<juce::InputStream> openForReading (const juce::File& file, juce::int64 maxBytes,
                                                              juce::String* problem = nullptr, const juce::File& root = {});

    /** The whole file, or false with the reason in problem (larger than maxBytes included). */
    static bool readBytes (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& result,
                           juce::String* problem = nullptr, const juce::File& root = {});

    /** The whole file as text: textFromBytes of its bytes. */
    static bool readText (const juce::File& file, juce::int64 maxBytes, juce::String& result,
                          juce::String* problem = nullptr, const juce::File& root = {});

    /** Text from the bytes of a file: UTF-16 with its byte-order mark as
        juce::String::createStringFromData reads it, anything else as UTF-8 (a UTF-8 byte-order
        mark skipped) made valid by validUtf8. JUCE's strings take UTF-8 on trust: a lead byte
        whose continuation bytes are missing makes them step past the end of their text. */
    static juce::String textFromBytes (const void* data, std::size_t numBytes);

    /** The bytes up to the first zero byte, with every byte that does not begin a complete UTF-8
        sequence (a stray continuation byte, a lead byte without all its continuation bytes, C0,
        C1 and F5 to FF) replaced by U+FFFD. Valid text comes back unchanged. */
    static std::string validUtf8 (const char* data, std::size_t numBytes);

    /** A string JUCE made from outside bytes without looking at them (a MIDI file's track name),
        made valid UTF-8 as validUtf8 does; only its raw bytes are read. */
    static juce::String validText (const juce::String& text);

    /** Removes a file, or a folder with everything in it, going by the names' bytes (a name that
        is not UTF-8 text is removed too, where juce::File::deleteRecursively would pass it by or
        step past its end) and never following a link: a link is removed, not what it leads to.
        True when nothing is left at the path. */
    static bool removeRecursively (const juce::File& file);

    /** Copies one regular file through a GuardedCopy (see there): nothing is left at the target
        when it fails, and problem says why. An existing target is replaced only when
        replaceExisting is set. */
    static bool copyFile (const juce::File& source, const juce::File& target, juce::String* problem = nullptr,
                          bool replaceExisting = false, const juce::File& root = {});

    /** Renames a file that cannot be used to its name + ".refused" (replacing an older one), so
        that its owner starts afresh and the user's data stays for a later look. Logs
        "<who>: <why>; it is kept as <name>.refused". Gives the place it was moved to, or
        an empty juce::File when it could not be moved (logged as well). */
    static juce::File setAside (const juce::File& file, const juce::String& who, const juce::String& why);

    /** The largest document any reader takes by default: far above anything the program writes. */
    static constexpr juce::int64 defaultMaxBytes = 64 * 1024 * 1024;

    /** The largest audio file the readers open (a RIFF file cannot be larger). */
    static constexpr juce::int64 maxAudioFileBytes = (juce::int64) 4 * 1024 * 1024 * 1024;

    /** The largest MIDI file the readers take (JUCE's MIDI reader holds and parses the whole
        file; this is some two million notes). */
    static constexpr juce::int64 maxMidiFileBytes = 16 * 1024 * 1024;

    /** The largest model file the separation reads into memory. */
    static constexpr juce::int64 maxModelFileBytes = (juce::int64) 2 * 1024 * 1024 * 1024;
};

/**
    A copy of outside content into the library that is undone as a whole when any part of it
    fails: every file and folder it creates is recorded, and undo() removes them again, newest
    first. Files are written under a temporary name and renamed into place, so a target is never
    half written; a target that is a link is replaced, never written through.

    Each file copy is refused when its source is not a regular file, is a link leading outside
    the source root, is larger than Limits::maxFileBytes, or would leave less than
    Limits::keepFreeBytes free on the target's volume; a write that fails (a full disk) stops the
    copy at once. Folder copies go through the folder entry by entry without following links out
    of the root, refuse pipes, sockets and devices, links that loop, and folders nested deeper or
    holding more entries than the limits allow.

    The first failure stops every later call (they return false) and is kept in words, naming the
    entry relative to the source root ("Previews/zero.wav is a device").

    Thread: one thread at a time; blocks on disk.
*/
class GuardedCopy
{
public:
    struct Limits
    {
        juce::int64 maxFileBytes = (juce::int64) 8 * 1024 * 1024 * 1024;
        juce::int64 keepFreeBytes = 32 * 1024 * 1024;
        int maxEntries = 200000;
        int maxDepth = 64;
    };

    /** sourceRoot: the folder no link may lead out of; rootName names it in problems ("the pack"). */
    GuardedCopy (const juce::File& sourceRoot, const juce::String& rootName, Limits limits);
    GuardedCopy (const juce::File& sourceRoot, const juce::String& rootName);

    /** Undoes what is still recorded unless commit() was called. */
    ~GuardedCopy();

    /** Copies one file. An existing target is replaced only when replaceExisting is set (a
        folder never is); otherwise it is a failure. */
    bool copyFile (const juce::File& source, const juce::File& target, bool replaceExisting = false);

    /** Copies a folder with everything in it to target, which must not exist yet, or may be an
        existing folder when merge is set (existing files in it are then replaced). */
    bool copyFolder (const juce::File& source, const juce::File& target, bool merge = false);

    /** copyFolder for a folder, copyFile for anything else. */
    bool copyEntry (const juce::File& source, const juce::File& target);

    /** Creates a folder (and its missing parents), recording what it made. */
    bool createFolder (const juce::File& folder);

    /** Records a file or folder made by other code as part of this copy, so undo removes it. */
    void recordCreated (const juce::File& file);

    bool failed() const noexcept { return problem.isNotEmpty(); }
    const juce::String& getProblem() const noexcept { return problem; }

    /** Removes everything recorded, newest first (folders only when empty of anything else). */
    void undo();

    /** Keeps what was copied: the record is dropped. */
    void commit();

    /** Total bytes written so far. */
    juce::int64 getBytesWritten() const noexcept { return bytesWritten; }

    /** What a folder copy of source would meet, without writing anything: the first problem
        (empty when none) and the total size of the regular files in it. */
    struct Survey
    {
        juce::String problem;
        juce::int64 totalBytes = 0;
        int entries = 0;
    };

    Survey survey (const juce::File& folder);

private:
    bool fail (const juce::String& why);
    juce::String nameOf (const juce::File& source) const;
    bool walkFolder (const juce::File& source, const juce::File* target, int depth, bool merge, Survey* tally);
    bool copyRegularFile (const juce::File& source, const juce::File& target, bool replaceExisting);

    juce::File root, realRoot;
    juce::String rootName;
    Limits limits;
    juce::String problem;
    std::vector<juce::File> created;
    std::set<juce::String> foldersOnPath;
    int entriesSeen = 0;
    juce::int64 bytesWritten = 0;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (GuardedCopy)
};
} // namespace brc
