// The file-access layer that every reader and copier of outside content goes through: what it
// takes for a regular file, how it reads pipes, sockets and devices (it does not), links that
// lead out of a folder, sizes counted as bytes arrive, and copies that are taken back whole when
// any part fails (a full disk included).

#include "core/FileAccess.h"

#include "core/CheckedSave.h"

#include "core/ScratchFolder.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace
{
using brc::FileAccess;
using brc::FileKind;
using brc::GuardedCopy;
using namespace orvelle::test;

// GoogleTest builds a new fixture object for each test, so every test starts with its own scratch
// folder, and a pack, copy or library made by one is not seen by the next.
class FileAccessTest : public testing::Test
{
protected:
    // Parent folders are made first, so a test can name a nested path in one call. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value; after a failure
    // the test goes on with the returned path.
    juce::File make (const juce::String& relative, const juce::String& text)
    {
        const auto f = root().getChildFile (relative);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (f.replaceWithText (text));
        return f;
    }

    const juce::File& root() const { return scratch.get(); }

    ScratchFolder scratch { "file-access" };
};

TEST_F (FileAccessTest, EveryKindOfEntryIsToldApartAndOnlyRegularFilesAreRead)
{
    const auto file = make ("inside/a.txt", "hello");
    const auto outside = make ("outside/secret.txt", "secret");
    const auto pack = root().getChildFile ("inside");
    ASSERT_TRUE (makeNamedPipe (pack.getChildFile ("pipe.preset")));
    ASSERT_TRUE (makeSocketFile (pack.getChildFile ("socket")));
    ASSERT_TRUE (makeLink (pack.getChildFile ("zero.wav"), juce::File ("/dev/zero")));
    ASSERT_TRUE (makeLink (pack.getChildFile ("near.txt"), file));
    ASSERT_TRUE (makeLink (pack.getChildFile ("far.txt"), outside));
    ASSERT_TRUE (makeLink (pack.getChildFile ("nowhere.txt"), pack.getChildFile ("gone.txt")));

    struct Case
    {
        const char* name;
        // The entry kind describes the directory entry itself, the target kind what is found after
        // following it. A dangling link is therefore a link by entry and missing by target, while
        // for anything that is not a link the two agree.
        FileKind entry, target;
        // The text for a link out of the folder ends with the name of the root it was checked
        // against. That root is called "inside" here, which is why the table reads "leads outside
        // inside".
        const char* problemInPack; // read with the pack as root; empty: it is read
        const char* problemAnywhere;
    };

    // The rows for far.txt and zero.wav show what the root adds. Without one, far.txt is an
    // ordinary readable file and zero.wav is refused as a device; with the pack as root, both are
    // refused for leading out of it, before the kind of their target is reported.
    const Case cases[] = {
        { "a.txt", FileKind::regularFile, FileKind::regularFile, "", "" },
        { "pipe.preset", FileKind::namedPipe, FileKind::namedPipe, "is a named pipe", "is a named pipe" },
        { "socket", FileKind::socket, FileKind::socket, "is a socket", "is a socket" },
        { "zero.wav", FileKind::link, FileKind::device, "is a link that leads outside inside", "is a device" },
        { "near.txt", FileKind::link, FileKind::regularFile, "", "" },
        { "far.txt", FileKind::link, FileKind::regularFile, "is a link that leads outside inside", "" },
        { "nowhere.txt", FileKind::link, FileKind::missing, "is a link that leads nowhere", "is a link that leads nowhere" },
        { "gone.txt", FileKind::missing, FileKind::missing, "does not exist", "does not exist" },
    };

    const juce::Array<juce::File> pipes { pack.getChildFile ("pipe.preset") };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto f = pack.getChildFile (c.name);
        EXPECT_EQ (FileAccess::kindOfEntry (f), c.entry);
        EXPECT_EQ (FileAccess::kindOfTarget (f), c.target);
        EXPECT_EQ (FileAccess::findProblem (f, pack), juce::String (c.problemInPack));
        EXPECT_EQ (FileAccess::findProblem (f), juce::String (c.problemAnywhere));

        // Reading never waits on the pipe and never runs on through the device.
        bool read = false;
        juce::String problem;
        juce::MemoryBlock data;
        // The limit of 1 MiB is far above the five bytes of a.txt, so no refusal here comes from
        // size. A read must succeed exactly when the table holds no problem for the pack, and a
        // successful read must leave the problem text empty.
        EXPECT_TRUE (returnsWithoutWaiting ([&] { read = FileAccess::readBytes (f, 1 << 20, data, &problem, pack); }, pipes));
        EXPECT_EQ (read, juce::String (c.problemInPack).isEmpty());
        EXPECT_EQ (problem, juce::String (c.problemInPack));
    }

    juce::String text;
    ASSERT_TRUE (FileAccess::readText (pack.getChildFile ("near.txt"), 100, text));
    EXPECT_EQ (text, "hello");
    EXPECT_TRUE (FileAccess::isMissingOrEmptyFile (pack.getChildFile ("gone.txt")));
    EXPECT_TRUE (FileAccess::isMissingOrEmptyFile (make ("empty.preset", "")));
    // A pipe has no stored length, so a test of size alone could take it for an empty file. It and
    // the folder below must count as something present, unlike gone.txt and the empty preset.
    EXPECT_FALSE (FileAccess::isMissingOrEmptyFile (pack.getChildFile ("pipe.preset")));
    EXPECT_FALSE (FileAccess::isMissingOrEmptyFile (pack));
    removeAll (pack);
}

TEST_F (FileAccessTest, TheSizeLimitCountsTheBytesThatArriveNotTheSizeTheFileClaims)
{
    // A sparse file claims 64 MB; a file that grows after it was opened claimed 5 bytes.
    const auto sparse = root().getChildFile ("sparse.bin");
    {
        // The inner scope closes the stream before the file is resized, leaving an empty file for
        // truncate to extend.
        juce::FileOutputStream out (sparse);
        ASSERT_TRUE (out.openedOk());
    }
    // Extending with truncate writes no data: the file reports 64 << 20 = 67108864 bytes and reads
    // as zeros. The limit used below is 1 << 20 = 1048576, the number expected in the message, and
    // a refused read must hand back no partial data.
    ASSERT_EQ (::truncate (sparse.getFullPathName().toRawUTF8(), 64 << 20), 0);

    juce::MemoryBlock data;
    juce::String problem;
    EXPECT_FALSE (FileAccess::readBytes (sparse, 1 << 20, data, &problem));
    EXPECT_EQ (problem, "is larger than 1048576 bytes");
    EXPECT_EQ (data.getSize(), 0u);

    const auto growing = make ("growing.txt", "small");
    // The limit is fixed when the stream is opened, at which point the file holds 5 bytes and is
    // well within it.
    auto stream = FileAccess::openForReading (growing, 1000);
    ASSERT_NE (stream, nullptr);
    EXPECT_EQ (stream->getTotalLength(), 5);
    // Appending writes to the same file the stream has open, so the stream can see the new bytes.
    // Replacing the file through a temporary one would leave the stream on the old five bytes and
    // the test would prove nothing. The file now holds 5 + 5000 = 5005 bytes.
    ASSERT_TRUE (growing.appendText (juce::String::repeatedString ("x", 5000)));

    // Reads go on while bytes arrive, but never past the limit.
    char chunk[512];
    int total = 0;

    // With full reads the loop gets 512 bytes, then the 488 left under the limit, then 0, which
    // ends it at 1000 although 4005 bytes remain in the file.
    for (int got = stream->read (chunk, 512); got > 0; got = stream->read (chunk, 512))
        total += got;

    EXPECT_EQ (total, 1000);
    EXPECT_TRUE (stream->isExhausted());
    // Position 2000 exists in the grown file but lies past the limit of 1000, so seeking cannot be
    // used to get round the count.
    EXPECT_FALSE (stream->setPosition (2000));

    // The whole-file reader refuses it.
    EXPECT_FALSE (FileAccess::readBytes (growing, 1000, data, &problem));
    EXPECT_EQ (problem, "is larger than 1000 bytes");
}

TEST_F (FileAccessTest, LinksAreInsideOnlyWhereTheirRealLocationIs)
{
    const auto pack = root().getChildFile ("pack");
    make ("pack/Previews/a.wav", "a");
    make ("elsewhere/b.wav", "b");
    ASSERT_TRUE (makeLink (pack.getChildFile ("Linked"), root().getChildFile ("elsewhere")));
    ASSERT_TRUE (makeLink (pack.getChildFile ("Again"), pack.getChildFile ("Previews")));
    ASSERT_TRUE (makeLink (pack.getChildFile ("Dangling"), root().getChildFile ("elsewhere/none")));

    EXPECT_TRUE (FileAccess::resolvesInside (pack.getChildFile ("Previews/a.wav"), pack));
    EXPECT_TRUE (FileAccess::resolvesInside (pack.getChildFile ("Again/a.wav"), pack));
    EXPECT_FALSE (FileAccess::resolvesInside (pack.getChildFile ("Linked/b.wav"), pack));

    // Paths that do not exist yet resolve through the part that does.
    EXPECT_TRUE (FileAccess::resolvesInside (pack.getChildFile ("New/Folder/c.wav"), pack));
    // Linked is the last part of this path that exists, and it really is the elsewhere folder, so
    // the new names would be created there. Comparing the written path alone would call it inside
    // the pack.
    EXPECT_FALSE (FileAccess::resolvesInside (pack.getChildFile ("Linked/New/c.wav"), pack));
    // The link's target does not exist, but creating a file through the link would put it in
    // elsewhere. A dangling link is thus judged by where it points, not treated as a free name
    // inside the pack.
    EXPECT_FALSE (FileAccess::resolvesInside (pack.getChildFile ("Dangling"), pack));
    EXPECT_FALSE (FileAccess::resolvesInside (pack.getChildFile ("../elsewhere/b.wav"), pack));
    // The expected value starts from the real location of the pack, so the comparison also holds
    // when the scratch folder is itself reached through a link. Again becomes Previews, and the
    // parts that do not exist, x/y, are appended unchanged.
    EXPECT_EQ (FileAccess::weaklyResolvedLocation (pack.getChildFile ("Again/x/y")),
               FileAccess::realLocation (pack).getChildFile ("Previews/x/y"));
}

// A name in another encoding (Latin-1 "Caf\xe9") is refused or left out wherever a path from
// outside is looked at: JUCE's strings step past its end, and juce::File's parent of such a path
// does not get shorter, so a containment check that walks up through parents never ends.
TEST_F (FileAccessTest, NamesThatAreNotUtf8AreRefusedOrLeftOutNeverSteppedThrough)
{
    const auto pack = root().getChildFile ("pack");
    make ("pack/ok.txt", "ok");
    make ("pack/sub/fine.txt", "fine");
    // The byte 0xe9 opens a three-byte sequence in UTF-8, and here nothing follows it. The raw
    // helpers build such paths from bytes, since the name cannot be written as valid text.
    const auto cafePath = rawChildPath (pack, "Caf\xe9");
    ASSERT_TRUE (makeRawFolder (cafePath));
    ASSERT_TRUE (makeRawFile (cafePath + "/inside.txt", "x"));
    ASSERT_TRUE (makeRawFile (rawChildPath (pack, "Caf\xe9.txt"), "x"));
    ASSERT_TRUE (makeRawFile (rawChildPath (pack.getChildFile ("sub"), "\xff\xfe.txt"), "x"));
    const auto cafe = rawFile (cafePath);
    const auto cafeFile = rawFile (rawChildPath (pack, "Caf\xe9.txt"));
    const auto insideCafe = rawFile (cafePath + "/inside.txt");

    // Listings leave the names out and count them.
    int unrepresentable = -1;
    juce::StringArray listed;

    for (const auto& f : FileAccess::listFolder (pack, juce::File::findFilesAndDirectories, true, "*", &unrepresentable))
        listed.add (f.getRelativePathFrom (pack));

    listed.sort (false);
    EXPECT_EQ (listed, juce::StringArray ({ "ok.txt", "sub", "sub/fine.txt" }));
    // The three are the folder, the .txt file beside it and the file in sub. The inside.txt below
    // the refused folder is not counted, because that folder is not entered. Starting the counter
    // at -1 makes a call that never sets it visible.
    EXPECT_EQ (unrepresentable, 3);
    EXPECT_EQ (FileAccess::listFolder (pack, juce::File::findFiles, false, "*.txt"), juce::Array<juce::File> { pack.getChildFile ("ok.txt") });
    EXPECT_TRUE (FileAccess::listFolder (cafe, juce::File::findFiles, true).isEmpty());

    // Containment, resolution and reads refuse them, at once.
    for (const auto& f : { cafe, cafeFile, insideCafe })
    {
        EXPECT_FALSE (FileAccess::hasRepresentableName (f));
        EXPECT_FALSE (FileAccess::resolvesInside (f, pack));
        EXPECT_FALSE (FileAccess::liesBelow (f, pack));
        EXPECT_EQ (FileAccess::realLocation (f), juce::File());
        EXPECT_EQ (FileAccess::weaklyResolvedLocation (f), juce::File());
        EXPECT_EQ (FileAccess::findProblem (f), "has a name that is not UTF-8 text");
    }

    // Using the badly named folder as the root does not help: the names are refused even where the
    // one path plainly continues the other.
    EXPECT_FALSE (FileAccess::resolvesInside (insideCafe, cafe));
    EXPECT_FALSE (FileAccess::liesBelow (insideCafe, cafe));
    EXPECT_TRUE (FileAccess::liesBelow (pack.getChildFile ("sub/fine.txt"), pack));
    // Lying below is strict, so a folder does not lie below itself.
    EXPECT_FALSE (FileAccess::liesBelow (pack, pack));
    EXPECT_FALSE (FileAccess::liesBelow (root().getChildFile ("package/x"), pack)) << "a longer name is no child";

    juce::MemoryBlock bytes;
    juce::String problem;
    EXPECT_FALSE (FileAccess::readBytes (cafeFile, 1024, bytes, &problem));
    EXPECT_EQ (problem, "has a name that is not UTF-8 text");

    // A copy of a folder holding such a name is refused whole; a folder of such a name too.
    {
        GuardedCopy copy (pack, "the pack");
        // Only the end of the message is compared, because the pack holds several such names and
        // the test does not depend on which is met first.
        EXPECT_TRUE (copy.survey (pack).problem.endsWith (" has a name that is not UTF-8 text")) << copy.getProblem();
    }
    {
        GuardedCopy copy (pack, "the pack");
        EXPECT_FALSE (copy.copyFolder (pack, root().getChildFile ("copy")));
        EXPECT_TRUE (copy.getProblem().endsWith (" has a name that is not UTF-8 text")) << copy.getProblem();
    }
    // Both the refused copy and its guard are finished by now, so this checks that the target
    // folder itself was not left behind.
    EXPECT_EQ (FileAccess::kindOfEntry (root().getChildFile ("copy")), FileKind::missing);
    {
        GuardedCopy copy (cafe, "the pack");
        EXPECT_FALSE (copy.copyFolder (cafe, root().getChildFile ("copy")));
        EXPECT_EQ (copy.getProblem(), "the folder's name is not UTF-8 text");
    }

    // They are removed with everything else.
    EXPECT_TRUE (FileAccess::removeRecursively (pack));
    EXPECT_EQ (FileAccess::kindOfEntry (pack), FileKind::missing);
    removeAll (root());
}

// Recursive listings do not enter folder links: a link to its own folder, two links to each
// other and a link to ".." list nothing twice and end.
TEST_F (FileAccessTest, FolderWalksNeverEnterFolderLinks)
{
    const auto folder = root().getChildFile ("Loops");
    make ("Loops/a.wav", "a");
    make ("Loops/deep/b.wav", "b");
    make ("beside.wav", "c");
    // JUCE reads a path that starts with "~" as one in the home folder, so getChildFile could not
    // make this entry; the listing must still return it as a child of the folder.
    ASSERT_TRUE (makeRawFile (rawChildPath (folder, "~home.wav"), "d")); // not the home folder
    ASSERT_TRUE (makeLink (folder.getChildFile ("self"), folder));
    make ("elsewhere/far.wav", "e");
    ASSERT_TRUE (makeLink (folder.getChildFile ("away"), root().getChildFile ("elsewhere")));
    ASSERT_TRUE (makeLink (folder.getChildFile ("deep/one"), folder.getChildFile ("deep/two")));
    ASSERT_TRUE (makeLink (folder.getChildFile ("deep/two"), folder.getChildFile ("deep/one")));
    ASSERT_TRUE (makeLink (folder.getChildFile ("deep/up"), juce::File ("..")));
    ASSERT_TRUE (makeLink (folder.getChildFile ("linked.wav"), folder.getChildFile ("a.wav")));

    juce::StringArray files, folders;

    for (const auto& f : FileAccess::listFolder (folder, juce::File::findFiles, true))
        files.add (f.getRelativePathFrom (folder));

    for (const auto& f : FileAccess::listFolder (folder, juce::File::findDirectories, true))
        folders.add (f.getRelativePathFrom (folder));

    files.sort (false);
    folders.sort (false);
    // A link that leads nowhere (the pair that lead to each other) is listed as an entry, never
    // walked; a link to a file is the file.
    EXPECT_EQ (files, juce::StringArray ({ "a.wav", "deep/b.wav", "deep/one", "deep/two", "linked.wav", "~home.wav" }));
    // Folder links appear as entries, but nothing beneath them does: there is no away/far.wav and
    // no self/a.wav.
    EXPECT_EQ (folders, juce::StringArray ({ "away", "deep", "deep/up", "self" }));
}

TEST_F (FileAccessTest, AFolderCopyMeetingAnythingButFilesAndFoldersTakesEverythingBack)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File& pack, const juce::File& outside)> plant;
        const char* problem;
    };

    // Paths in the messages are relative to the copied folder, and "the pack" is the label given
    // to GuardedCopy. The looping link needs its own check: it stays inside the pack, so
    // containment accepts it, yet following it would reach Previews/loop again without end.
    const Case cases[] = {
        { "a link to /dev/zero", [] (auto& p, auto&) { makeLink (p.getChildFile ("Previews/zero.wav"), juce::File ("/dev/zero")); },
          "Previews/zero.wav is a link that leads outside the pack" },
        { "a link to an outside folder", [] (auto& p, auto& o) { makeLink (p.getChildFile ("Previews/more"), o); },
          "Previews/more is a link that leads outside the pack" },
        { "a link to an outside file", [] (auto& p, auto& o) { makeLink (p.getChildFile ("Chords/sub/secret.txt"), o.getChildFile ("secret.txt")); },
          "Chords/sub/secret.txt is a link that leads outside the pack" },
        { "a named pipe", [] (auto& p, auto&) { makeNamedPipe (p.getChildFile ("Previews/pipe.preset")); }, "Previews/pipe.preset is a named pipe" },
        { "a socket", [] (auto& p, auto&) { makeSocketFile (p.getChildFile ("Previews/socket")); }, "Previews/socket is a socket" },
        { "a folder link that loops", [] (auto& p, auto&) { makeLink (p.getChildFile ("Previews/loop"), p); },
          "Previews/loop is a link that leads back to a folder that holds it" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets a new area, so an entry planted by one cannot cause the refusal expected
        // in the next.
        ScratchFolder area { "guarded-copy" };
        const auto pack = area.get().getChildFile ("pack");
        const auto outside = area.get().getChildFile ("outside");
        outside.getChildFile ("secret.txt").create();
        pack.getChildFile ("pack.xml").create();
        pack.getChildFile ("Previews/a.wav").create();
        pack.getChildFile ("Chords/sub/a.palette").create();
        c.plant (pack, outside);
        const auto library = area.get().getChildFile ("library");
        library.createDirectory();

        GuardedCopy survey (pack, "the pack");
        EXPECT_EQ (survey.survey (pack).problem, juce::String (c.problem));

        // Starting from true means that a copy that never ran fails the check below instead of
        // passing as a refusal.
        bool copied = true;
        {
            GuardedCopy copy (pack, "the pack");
            const juce::Array<juce::File> pipes { pack.getChildFile ("Previews/pipe.preset") };
            EXPECT_TRUE (returnsWithoutWaiting ([&] { copied = copy.copyFolder (pack, library.getChildFile ("Imported")); }, pipes));
            EXPECT_EQ (copy.getProblem(), juce::String (c.problem));
        }

        EXPECT_FALSE (copied);
        // The guard was destroyed at the end of the block above without a commit, so files copied
        // before the bad entry was met must be gone too, along with the Imported folder.
        EXPECT_EQ (listBelow (library), juce::StringArray()); // nothing is left behind
        EXPECT_EQ (outside.getChildFile ("secret.txt").getSize(), 0);
        removeAll (pack);
    }
}

TEST_F (FileAccessTest, LinksInsideTheRootAreCopiedAsWhatTheyLeadTo)
{
    const auto pack = make ("pack/Previews/a.wav", "audio").getParentDirectory().getParentDirectory();
    ASSERT_TRUE (makeLink (pack.getChildFile ("Alias"), pack.getChildFile ("Previews")));
    ASSERT_TRUE (makeLink (pack.getChildFile ("b.wav"), pack.getChildFile ("Previews/a.wav")));
    const auto target = root().getChildFile ("copy");

    GuardedCopy copy (pack, "the pack");
    ASSERT_TRUE (copy.copyFolder (pack, target)) << copy.getProblem();
    // The commit is what keeps the result; a GuardedCopy that ends without one takes its copy
    // back.
    copy.commit();

    EXPECT_EQ (listBelow (target), juce::StringArray ({ "Alias", "Alias/a.wav", "Previews", "Previews/a.wav", "b.wav" }));
    // The links have become a real folder and a real file, so the copy no longer depends on the
    // pack. The audio under Previews is therefore stored again under Alias and as b.wav.
    EXPECT_EQ (FileAccess::kindOfEntry (target.getChildFile ("Alias")), FileKind::folder);
    EXPECT_EQ (FileAccess::kindOfEntry (target.getChildFile ("b.wav")), FileKind::regularFile);
    EXPECT_EQ (target.getChildFile ("b.wav").loadFileAsString(), "audio");
}

TEST_F (FileAccessTest, LimitsOfDepthEntriesAndFreeSpaceRefuseTheCopyBeforeItFillsTheDisk)
{
    const auto pack = root().getChildFile ("pack");
    make ("pack/a/b/c/d.txt", "deep");
    make ("pack/big.bin", juce::String::repeatedString ("0123456789", 1000));

    struct Case
    {
        const char* what;
        GuardedCopy::Limits limits;
        const char* problem;
    };

    GuardedCopy::Limits shallow, few, noRoom, small;
    // Folders count from 1 below the pack: a is 1, a/b is 2 and a/b/c is 3, the first one over
    // this limit.
    shallow.maxDepth = 2;
    // The pack holds five entries: the folders a, a/b and a/b/c, and the files d.txt and big.bin.
    few.maxEntries = 3;
    // Asking to keep more bytes free than the whole volume has makes the refusal independent of
    // how full the disk is.
    noRoom.keepFreeBytes = juce::File ("/").getVolumeTotalSize() + 1;
    // The file is 10 x 1000 = 10000 bytes, so this limit is missed by a single byte.
    small.maxFileBytes = 9999;

    const Case cases[] = {
        { "too deep", shallow, "a/b/c is nested deeper than 2 folders" },
        { "too many", few, "the pack holds more than 3 files and folders" },
        { "no room", noRoom, "there is not enough free space for" },
        { "too large", small, "big.bin is larger than 9999 bytes" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto target = root().getChildFile ("copy");
        {
            GuardedCopy copy (pack, "the pack", c.limits);
            EXPECT_FALSE (copy.copyFolder (pack, target));
            EXPECT_TRUE (copy.getProblem().startsWith (c.problem)) << copy.getProblem();
        }
        EXPECT_FALSE (target.exists());
    }
}

TEST_F (FileAccessTest, AWriteThatFailsStopsTheCopyAndLeavesNothing)
{
    // The process may write no file beyond 64 KB: the write of the large file fails as it would
    // on a full disk, part way through.
    const auto pack = root().getChildFile ("pack");
    make ("pack/a.txt", "small");
    // This is 16 x 16384 = 262144 bytes, four times the limit set below, while a.txt fits easily.
    make ("pack/z/big.bin", juce::String::repeatedString ("0123456789abcdef", 16384));
    const auto target = root().getChildFile ("library/Pack");
    root().getChildFile ("library").createDirectory();

    rlimit previous {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previous), 0);
    // Writing past the limit raises SIGXFSZ, whose default action ends the process. With the
    // signal ignored, the write returns an error that the copy can report.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards without special rights.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);

    bool copied = true;
    juce::String problem;
    {
        GuardedCopy copy (pack, "the pack");
        copied = copy.copyFolder (pack, target);
        problem = copy.getProblem();
    }

    ::setrlimit (RLIMIT_FSIZE, &previous);
    // The handler is put back after the limit, so that no write can meet the low limit while the
    // signal is deadly again. The copy block above has no ASSERT that could return early and skip
    // this.
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (copied);
    EXPECT_TRUE (problem.startsWith ("writing big.bin failed: ")) << problem;
    EXPECT_EQ (listBelow (root().getChildFile ("library")), juce::StringArray());
}

TEST_F (FileAccessTest, FilesWithTheLongestLegalNamesAreCopiedAndReplaced)
{
    // 255 bytes is the longest name the file system takes; the copy's temporary name beside it
    // must not be longer.
    const auto longName = juce::String::repeatedString ("s", 251) + ".wav";
    // The name is 125 x 2 + 5 = 255 bytes but only 130 characters, so a temporary name whose
    // length is counted in characters would seem to have room and be too long for the file system.
    const auto longUtf8 = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 125) + "x.sfz";
    ASSERT_EQ (longName.getNumBytesAsUTF8(), 255u);
    ASSERT_EQ (longUtf8.getNumBytesAsUTF8(), 255u);

    // (JUCE's File::replaceWithText cannot make such a file: its temporary name is longer still.)
    const auto pack = root().getChildFile ("pack");
    ASSERT_TRUE (pack.createDirectory());
    ASSERT_TRUE (brc::CheckedSave::replaceWithText (pack.getChildFile (longName), "sample"));
    ASSERT_TRUE (brc::CheckedSave::replaceWithText (pack.getChildFile (longUtf8), "<region>"));
    // The library folder is not made beforehand, so the copy also has to create the missing parent
    // of its target.
    const auto target = root().getChildFile ("library/Pack");

    {
        GuardedCopy copy (pack, "the pack");
        ASSERT_TRUE (copy.copyFolder (pack, target)) << copy.getProblem();
        copy.commit();
    }

    EXPECT_EQ (target.getChildFile (longName).loadFileAsString(), "sample");
    EXPECT_EQ (target.getChildFile (longUtf8).loadFileAsString(), "<region>");

    ASSERT_TRUE (brc::CheckedSave::replaceWithText (pack.getChildFile (longName), "a newer sample"));
    juce::String problem;
    // The target already exists from the folder copy, so this call has to replace it. The listing
    // at the end then shows just the two names, with no temporary file beside them.
    ASSERT_TRUE (FileAccess::copyFile (pack.getChildFile (longName), target.getChildFile (longName), &problem, true)) << problem;
    EXPECT_EQ (target.getChildFile (longName).loadFileAsString(), "a newer sample");
    EXPECT_EQ (listBelow (target), juce::StringArray (longName, longUtf8));
}

// JUCE's strings take UTF-8 on trust: a lead byte without its continuation bytes makes them step
// past the end of their text (the SFZ mutation run found it under AddressSanitizer). Text from
// outside is made valid first; valid text is kept as it is.
TEST_F (FileAccessTest, TextFromOutsideIsValidUtf8)
{
    struct Case
    {
        const char* what;
        std::string bytes, valid;
    };

    // These three bytes are U+FFFD, the replacement character, in UTF-8.
    const std::string bad = "\xef\xbf\xbd";
    // Each byte that cannot be used gives one replacement, so the cut-off pair e2 82 becomes two.
    // Some literals are split because a hex escape would otherwise swallow a following "a" or "b"
    // as a digit, and the zero byte needs an explicit length of 5 or the string would end before
    // it.
    const Case cases[] = {
        { "ASCII", "sample=a.wav", "sample=a.wav" },
        { "two, three and four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb9" },
        { "a lead byte at the end", "abc\xe2\x82", "abc" + bad + bad },
        { "a stray continuation byte", "a\x80" "b", "a" + bad + "b" },
        { "a lead byte before ASCII", "\xf0" "a", bad + "a" },
        { "bytes no sequence starts with", "\xc0\xaf\xff", bad + bad + bad },
        { "a zero byte ends the text", std::string ("ab\0cd", 5), "ab" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (FileAccess::validUtf8 (c.bytes.data(), c.bytes.size()), c.valid);

        // Stepping through every character stays inside the text.
        const auto text = FileAccess::textFromBytes (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (std::string (text.toRawUTF8()), c.valid);
        EXPECT_EQ (text.toLowerCase().toUpperCase().length(), text.length());
    }

    // Byte-order marks: UTF-8's is dropped, UTF-16's decides the reading.
    EXPECT_EQ (FileAccess::textFromBytes ("\xef\xbb\xbfkey=1", 8), "key=1");
    // The eight bytes are the two of the mark ff fe, which means little-endian, and two for each
    // of the three letters. The zero bytes are halves of characters here and must not end the
    // text.
    EXPECT_EQ (FileAccess::textFromBytes ("\xff\xfek\0e\0y\0", 8), "key");
    EXPECT_EQ (std::string (FileAccess::validText (juce::String::fromUTF8 ("n\xe2", 2)).toRawUTF8()), "n" + bad);
}

TEST_F (FileAccessTest, AFileThatCannotBeUsedIsKeptAsideNotLost)
{
    CapturedLog log;
    const auto file = make ("Settings.xml", "<broken");
    make ("Settings.xml.refused", "older");

    // An older file already has the .refused name. The newly refused one takes its place, as the
    // content check below shows, and the new location is returned.
    EXPECT_EQ (FileAccess::setAside (file, "Someone", "the file is damaged"), root().getChildFile ("Settings.xml.refused"));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (root().getChildFile ("Settings.xml.refused").loadFileAsString(), "<broken");
    EXPECT_TRUE (log.contains ("Someone: the file is damaged; it is kept as Settings.xml.refused"));
    EXPECT_EQ (FileAccess::setAside (file, "Someone", "again"), juce::File()); // nothing left to move
}
} // namespace
