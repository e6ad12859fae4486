#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace brc
{
/**
    The one way the program saves a file of its own (presets, palettes, Settings.xml, mapping.xml,
    pack.xml, manifests, exports, previews, images): the bytes go to a temporary file beside the
    target, and only when every byte of it is known to be on disk does a rename put it in place.

    - Every write goes through POSIX write() in a loop; a short write (a full disk hands back
      fewer bytes than asked, then ENOSPC or EFBIG) stops the save at once. JUCE's
      FileOutputStream does not notice a short write of its buffer, and File::replaceWith*,
      XmlElement::writeTo (File) and TemporaryFile all rest on it.
    - Before the rename the file is synced (fsync) and its size compared with the number of bytes
      the writer meant to write (the highest position written).
    - The temporary file has a short name of its own (".orv-" and 12 hexadecimal digits, ".tmp":
      21 bytes, whatever the target is called), created exclusively, so that every name the file
      system takes can be saved and no two saves meet.
    - Any failure removes the temporary file and leaves the target as it was, byte for byte; the
      reason comes back in the system's words ("No space left on device"). Nothing is logged
      here: each caller reports a failure in its own way.

    A save is made by one object: write() (and setPosition() for writers that seek back, such as
    the audio formats' header updates), then commit(). An object dropped without commit() leaves
    nothing behind. createStream() hands out a juce::OutputStream for JUCE's writers (MIDI, PNG,
    audio), which writes into this save.

    Thread: one thread at a time per object; blocks on disk.
*/
class CheckedSave
{
public:
    /** Opens a temporary file beside target (its folder must exist). When that fails, failed()
        is true from the start and every call returns false. */
    explicit CheckedSave (const juce::File& target);

    /** Removes the temporary file unless commit() put it in place. */
    ~CheckedSave();

    /** Appends (or, after setPosition, overwrites) bytes; false once anything failed. */
    bool write (const void* data, size_t numBytes);

    bool setPosition (juce::int64 position);
    juce::int64 getPosition() const noexcept { return position; }

    /** How an existing target is treated by commit(). */
    enum class Existing
    {
        replace,
        keep ///< commit() fails when the target exists (then nothing is changed).
    };

    /** Syncs the temporary file, checks its size against what was written and renames it over
        the target. True only when the target now holds exactly the bytes written. */
    bool commit (Existing existing = Existing::replace);

    bool failed() const noexcept { return problem.isNotEmpty(); }
    const juce::String& getProblem() const noexcept { return problem; }

    const juce::File& getTarget() const noexcept { return target; }

    /** A stream that writes into this save (buffered here); it must not outlive this object.
        Its writes fail once the save has failed. */
    std::unique_ptr<juce::OutputStream> createStream();

    /** Saves the bytes as target in one go (see the class). */
    static bool replaceWithData (const juce::File& target, const void* data, size_t numBytes, juce::String* why = nullptr);
    static bool replaceWithData (const juce::File& target, const juce::MemoryBlock& data, juce::String* why = nullptr);

    /** The text as UTF-8 without a byte-order mark. */
    static bool replaceWithText (const juce::File& target, const juce::String& text, juce::String* why = nullptr);

    /** The element as XmlElement::writeTo (File, format) writes it, byte for byte. */
    static bool writeXml (const juce::XmlElement& xml, const juce::File& target,
                          const juce::XmlElement::TextFormat& format = {}, juce::String* why = nullptr);

    /** True for the names of this class's temporary files (left behind only by a crash). */
    static bool isTemporaryName (const juce::String& fileName);

    /** Length of every temporary file's name, in bytes. */
    static constexpr int temporaryNameLength = 21;

    /** Test hook: while one exists, every save of this process gets at most bytesBeforeFull bytes
        onto the disk. With lie == false, the write after them comes back short and then fails
        with ENOSPC, as a full disk does. With lie == true the bytes past the limit are dropped
        while the writes claim success (what a writer that ignores short writes would leave):
        only the size check can tell. One at a time; not for the audio thread. */
    struct ScopedFullDisk
    {
        explicit ScopedFullDisk (juce::int64 bytesBeforeFull, bool lie = false);
        ~ScopedFullDisk();
        JUCE_DECLARE_NON_COPYABLE (ScopedFullDisk)
    };

private:
    bool fail (const juce::String& why);
    bool drain();
    bool writeAll (const char* data, size_t numBytes);
    void removeTemporary();

    juce::File target, temporary;
    juce::String problem;
    int descriptor = -1;
    juce::HeapBlock<char> buffer;
    size_t buffered = 0;
    juce::int64 position = 0;     // where the next byte goes
    juce::int64 filePosition = 0; // where the file's own offset is (position minus what is buffered)
    juce::int64 highest = 0;      // the size the file must have
    juce::int64 onDisk = 0;       // bytes handed to the disk (for the test hook)
    bool committed = false;

    static constexpr size_t bufferSize = 1 << 16;

    JUCE_DECLARE_NON_COPYABLE (CheckedSave)
};
} // namespace brc
