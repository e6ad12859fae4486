// The write layer every save goes through: a save puts exactly its bytes in place or fails and
// leaves the old file as it was, on every way a disk fills up (a short write and ENOSPC, a write
// that drops bytes while claiming success, the kernel's file size limit, a small real file
// system), with nothing left behind; its temporary files have short names, so every legal name
// can be saved.

#include "core/CheckedSave.h"

#include "core/ScratchFolder.h"
#include "support/FullDisk.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sched.h>
#include <sys/mount.h>

namespace
{
using brc::CheckedSave;
using namespace orvelle::test;

juce::MemoryBlock someBytes (size_t size, int seed)
{
    juce::MemoryBlock block (size);
    juce::Random random (seed);

    for (size_t i = 0; i < size; ++i)
        static_cast<char*> (block.getData())[i] = (char) random.nextInt (256);

    return block;
}

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** A tmpfs of 64 KB on the folder, in a mount namespace of this thread's own, so that it goes
    with the test process whatever happens. Needs the right to mount (root, or CAP_SYS_ADMIN). */
bool mountSmallFileSystem (const juce::File& folder, juce::String& why)
{
    if (::unshare (CLONE_NEWNS) != 0)
    {
        why = "no mount namespace (" + juce::String (std::strerror (errno)) + ")";
        return false;
    }

    if (::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount ("orvelle-small", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, "size=64k") != 0)
    {
        why = "no tmpfs (" + juce::String (std::strerror (errno)) + ")";
        return false;
    }

    return true;
}

TEST (CheckedSave, ASaveWritesExactlyItsBytesOverTheOldFileAndLeavesNothingElse)
{
    ScratchFolder scratch ("checked-save");
    const auto target = scratch.get().getChildFile ("doc.bin");
    ASSERT_TRUE (target.replaceWithText ("the old file"));

    // Sizes around the layer's buffer (64 KB) and none at all.
    for (const size_t size : { (size_t) 0, (size_t) 1, (size_t) 65535, (size_t) 65536, (size_t) 65537, (size_t) 300001 })
    {
        SCOPED_TRACE (size);
        const auto data = someBytes (size, (int) size);
        juce::String problem;
        ASSERT_TRUE (CheckedSave::replaceWithData (target, data, &problem)) << problem;
        EXPECT_EQ (bytesOf (target), data);
        EXPECT_EQ (snapshotBelow (scratch.get()).size(), 1u) << namesIn (snapshotBelow (scratch.get()));
    }

    // A document is written byte for byte as JUCE's own writers write it.
    juce::XmlElement xml ("PRESET");
    xml.setAttribute ("name", juce::String::fromUTF8 ("Fl\xc3\xbcgel & <Bass>"));
    xml.createNewChildElement ("PARAMS")->setAttribute ("value", 0.25);
    const auto reference = scratch.get().getChildFile ("reference.xml");

    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine().withoutHeader() })
    {
        ASSERT_TRUE (xml.writeTo (reference, format));
        ASSERT_TRUE (CheckedSave::writeXml (xml, target, format));
        EXPECT_EQ (bytesOf (target), bytesOf (reference));
    }

    ASSERT_TRUE (CheckedSave::replaceWithText (target, juce::String::fromUTF8 ("caf\xc3\xa9\r\n")));
    EXPECT_EQ (bytesOf (target), juce::MemoryBlock ("caf\xc3\xa9\r\n", 7)) << "UTF-8, no byte-order mark, line ends kept";
}

TEST (CheckedSave, EveryWayTheDiskFillsFailsTheSaveAndKeepsTheOldFileByteForByte)
{
    struct Case
    {
        const char* what;
        std::function<bool (const juce::File&, const juce::MemoryBlock&, juce::String&)> save;
        const char* problem;
    };

    auto saveWithRoomFor = [] (juce::int64 room, bool lie)
    {
        return [room, lie] (const juce::File& target, const juce::MemoryBlock& data, juce::String& problem)
        {
            const CheckedSave::ScopedFullDisk full (room < 0 ? (juce::int64) data.getSize() + room : room, lie);
            return CheckedSave::replaceWithData (target, data, &problem);
        };
    };

    const Case cases[] = {
        { "no room at all", saveWithRoomFor (0, false), "No space left on device" },
        { "room for all but the last byte", saveWithRoomFor (-1, false), "No space left on device" },
        { "room for half", saveWithRoomFor (100000, false), "No space left on device" },
        { "bytes dropped while the writes claim success", saveWithRoomFor (-1, true), "the disk holds 199999 of its 200000 bytes" },
        { "the kernel's file size limit",
          [] (const juce::File& target, const juce::MemoryBlock& data, juce::String& problem)
          {
              const ScopedFileSizeLimit limit ((juce::int64) data.getSize() - 1);
              return CheckedSave::replaceWithData (target, data, &problem);
          },
          "File too large" },
    };

    ScratchFolder scratch ("checked-save");
    const auto target = scratch.get().getChildFile ("Settings.xml");
    const auto old = someBytes (8192, 1);
    ASSERT_TRUE (target.replaceWithData (old.getData(), old.getSize()));
    const auto before = snapshotBelow (scratch.get());
    const auto data = someBytes (200000, 2);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::String problem;
        EXPECT_FALSE (c.save (target, data, problem));
        EXPECT_TRUE (problem.startsWith (c.problem)) << problem;
        EXPECT_EQ (bytesOf (target), old);
        EXPECT_TRUE (snapshotBelow (scratch.get()) == before) << namesIn (snapshotBelow (scratch.get()));
    }

    // With the room back, the same save goes through.
    ASSERT_TRUE (CheckedSave::replaceWithData (target, data));
    EXPECT_EQ (bytesOf (target), data);
}

TEST (CheckedSave, ASmallRealFileSystemThatFillsUpFailsTheSave)
{
    ScratchFolder scratch ("checked-save");
    const auto small = scratch.get().getChildFile ("small");
    ASSERT_TRUE (small.createDirectory());

    if (juce::String why; ! mountSmallFileSystem (small, why))
        GTEST_SKIP() << "no small file system can be made here: " << why;

    struct Unmount
    {
        ~Unmount() { ::umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH); }
        juce::File folder;
    } unmount { small };

    const auto target = small.getChildFile ("preset.preset");
    const auto old = someBytes (20000, 3);
    ASSERT_TRUE (CheckedSave::replaceWithData (target, old));

    // 64 KB hold the old file and some, not a new file of 60 KB beside it.
    juce::String problem;
    EXPECT_FALSE (CheckedSave::replaceWithData (target, someBytes (60000, 4), &problem));
    EXPECT_TRUE (problem.startsWith ("No space left on device")) << problem;
    EXPECT_EQ (bytesOf (target), old);
    EXPECT_EQ (snapshotBelow (small).size(), 1u) << namesIn (snapshotBelow (small));

    // The same folder takes a new file that fits.
    const auto fits = someBytes (30000, 5);
    EXPECT_TRUE (CheckedSave::replaceWithData (target, fits, &problem)) << problem;
    EXPECT_EQ (bytesOf (target), fits);
}

TEST (CheckedSave, WritersThatSeekBackGetTheirHeaderAndTheSizeTheyMeant)
{
    ScratchFolder scratch ("checked-save");
    const auto target = scratch.get().getChildFile ("take.wav");

    {
        CheckedSave save (target);
        auto stream = save.createStream();
        const auto body = someBytes (100000, 6);
        ASSERT_TRUE (stream->write ("HEAD0000", 8));
        ASSERT_TRUE (stream->write (body.getData(), body.getSize()));
        ASSERT_TRUE (stream->setPosition (4));
        ASSERT_TRUE (stream->write ("1234", 4));
        EXPECT_EQ (stream->getPosition(), 8);
        stream.reset();
        EXPECT_FALSE (target.exists()) << "nothing is in place before the commit";
        ASSERT_TRUE (save.commit()) << save.getProblem();

        juce::MemoryBlock expected ("HEAD1234", 8);
        expected.append (body.getData(), body.getSize());
        EXPECT_EQ (bytesOf (target), expected);
    }

    // A save dropped before its commit leaves nothing.
    {
        CheckedSave save (scratch.get().getChildFile ("dropped.mid"));
        ASSERT_TRUE (save.write ("MThd", 4));
    }

    EXPECT_EQ (snapshotBelow (scratch.get()).size(), 1u) << namesIn (snapshotBelow (scratch.get()));
}

TEST (CheckedSave, ASaveThatMustNotReplaceAndASaveWithoutAFolderChangeNothing)
{
    ScratchFolder scratch ("checked-save");
    const auto taken = scratch.get().getChildFile ("notes.mid");
    ASSERT_TRUE (taken.replaceWithText ("someone else's file"));

    CheckedSave keep (taken);
    ASSERT_TRUE (keep.write ("MThd", 4));
    EXPECT_FALSE (keep.commit (CheckedSave::Existing::keep));
    EXPECT_EQ (keep.getProblem(), "notes.mid already exists");
    EXPECT_EQ (taken.loadFileAsString(), "someone else's file");

    const auto fresh = scratch.get().getChildFile ("fresh.mid");
    CheckedSave create (fresh);
    ASSERT_TRUE (create.write ("MThd", 4));
    EXPECT_TRUE (create.commit (CheckedSave::Existing::keep)) << create.getProblem();
    EXPECT_EQ (fresh.loadFileAsString(), "MThd");

    const auto nowhere = scratch.get().getChildFile ("missing/doc.xml");
    juce::String problem;
    EXPECT_FALSE (CheckedSave::replaceWithText (nowhere, "text", &problem));
    EXPECT_TRUE (problem.startsWith ("the folder ")) << problem;

    // A folder in the target's place is never replaced.
    const auto folder = scratch.get().getChildFile ("folder.xml");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_FALSE (CheckedSave::replaceWithText (folder, "text", &problem));
    EXPECT_TRUE (folder.isDirectory());

    EXPECT_EQ (snapshotBelow (scratch.get()).size(), 2u) << namesIn (snapshotBelow (scratch.get()));
}

TEST (CheckedSave, EveryNameTheFileSystemTakesCanBeSaved)
{
    ScratchFolder scratch ("checked-save");

    // 255 bytes is the longest name, in one-byte and in two-byte letters.
    for (const auto& name : { juce::String::repeatedString ("n", 251) + ".xml",
                              juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 125) + "x.xml" })
    {
        ASSERT_EQ (name.getNumBytesAsUTF8(), 255u);
        const auto target = scratch.get().getChildFile (name);
        juce::String problem;
        ASSERT_TRUE (CheckedSave::replaceWithText (target, "first", &problem)) << problem;
        ASSERT_TRUE (CheckedSave::replaceWithText (target, "second", &problem)) << problem;
        EXPECT_EQ (target.loadFileAsString(), "second");
        target.deleteFile();
    }

    // Temporary names have one short length and are told apart from every other name.
    CheckedSave save (scratch.get().getChildFile (juce::String::repeatedString ("n", 251) + ".xml"));
    const auto names = snapshotBelow (scratch.get());
    ASSERT_EQ (names.size(), 1u);
    EXPECT_EQ (names.begin()->first.getNumBytesAsUTF8(), (size_t) CheckedSave::temporaryNameLength);
    EXPECT_TRUE (CheckedSave::isTemporaryName (names.begin()->first)) << names.begin()->first;

    for (const char* name : { "preset.tmp", ".orv-12345678901z.tmp", ".orv-1234567890ab.xml", "orv-1234567890abc.tmp" })
        EXPECT_FALSE (CheckedSave::isTemporaryName (name)) << name;
}
} // namespace
