#pragma once

#include "core/CheckedSave.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <csignal>
#include <map>
#include <string>
#include <sys/resource.h>

namespace orvelle::test
{
/** While it exists, no file of this process may grow past the given size (RLIMIT_FSIZE, with
    SIGXFSZ ignored): the kernel hands back a short count for a write across the limit and
    fails the next one with EFBIG, as it does on a full disk. It holds for every thread. */
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit (juce::int64 bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        auto small = previous;
        small.rlim_cur = (rlim_t) bytes;
        active = ::setrlimit (RLIMIT_FSIZE, &small) == 0;
    }

    ~ScopedFileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    bool isActive() const noexcept { return active; }

private:
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedFileSizeLimit)
};

/** How a test fills the disk under a save. */
enum class FullDisk
{
    shortWrite,   ///< brc::CheckedSave's hook: the write past the limit comes back short, then ENOSPC
    fileSizeLimit ///< the kernel's own short write (ScopedFileSizeLimit)
};

inline const char* describe (FullDisk kind)
{
    return kind == FullDisk::shortWrite ? "a short write, then ENOSPC" : "the kernel's file size limit";
}

/** Runs save() with room for one byte less than bytesMeant (the size of the complete new file):
    the very last write is the short one, which is the write a careless writer misses. */
template <typename Save>
bool saveOnFullDisk (FullDisk kind, juce::int64 bytesMeant, Save&& save)
{
    if (kind == FullDisk::shortWrite)
    {
        const brc::CheckedSave::ScopedFullDisk full (bytesMeant - 1);
        return save();
    }

    const ScopedFileSizeLimit limit (bytesMeant - 1);
    return save();
}

/** Every file below root (hidden ones and temporary files included), by relative path, with its
    bytes: two snapshots are equal when nothing below root changed. */
inline std::map<juce::String, std::string> snapshotBelow (const juce::File& root)
{
    // Held as strings: JUCE's MemoryBlock copies and compares an empty block through memcpy and
    // memcmp of a null pointer, which UndefinedBehaviorSanitizer stops at.
    std::map<juce::String, std::string> files;

    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        juce::MemoryBlock bytes;
        entry.getFile().loadFileAsData (bytes);
        files[entry.getFile().getRelativePathFrom (root)] = bytes.isEmpty() ? std::string()
                                                                    : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    return files;
}

/** The names in a snapshot, for messages. */
inline juce::String namesIn (const std::map<juce::String, std::string>& files)
{
    juce::StringArray names;

    for (const auto& [name, bytes] : files)
        names.add (name + " (" + juce::String ((juce::int64) bytes.size()) + " bytes)");

    return names.joinIntoString (", ");
}

/** The bytes JUCE's XML writer gives the tree: what a document save of it must put on disk. */
inline juce::int64 xmlSizeOf (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;

    if (auto xml = tree.createXml())
        xml->writeTo (out);

    return (juce::int64) out.getDataSize();
}
} // namespace orvelle::test
