// Palette files on a real engine's chord manager: safe names, the folder confinement of stored
// paths, writing through a temporary file, loading, listing and unlinking.

#include "ChordTestSupport.h"
#include "EngineTestRig.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/PaletteFiles.h"
#include "chords/ScaleModeNames.h"
#include "core/Engine.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "support/FullDisk.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace brc;
using namespace orvelle::test;
using orvelle::enginetest::EngineRig;

namespace
{
// Covers how palettes are named, located, saved, loaded and listed on disk, first through free
// functions on fresh folders, then through the chord manager of an engine. In the fixture's tests
// fillPalette puts chords in the manager's palette, a save writes them and links the palette to a
// path relative to the Chords folder, and a load reads them back. The link is kept by the manager
// and mirrored in the preset extras, so tests check both. Messages are delivered later, so a test
// pumps the message loop before it expects one.
TEST (SafeFileName, FollowsTheNamingRules)
{
    // Each character is treated by itself: two spaces give two hyphens and spaces at the ends are
    // not trimmed. Dots are dropped, so "Cm7.b5" cannot pass for a name with an extension. A name
    // can come out empty, which callers must handle.
    const std::pair<const char*, const char*> cases[] = {
        { "My Chords 2", "my-chords-2" },
        { "a  b", "a--b" },
        { " edge ", "-edge-" },
        { "Cm7.b5", "cm7b5" },
        { "lo-fi_1", "lo-fi_1" },
        { "!?.\t", "" },
        { "", "" },
    };

    for (const auto& [name, expected] : cases)
        EXPECT_EQ (makeSafeFileName (name), juce::String (expected)) << name;

    // Accented letters are dropped, hyphens and underscores survive.
    EXPECT_EQ (makeSafeFileName (juce::CharPointer_UTF8 ("R\xc3\xa9-mineur_7!")), "r-mineur_7");
}

TEST (PalettePaths, OnlyPathsInsideTheChordsFolderResolve)
{
    const auto chords = makeFreshFolder ("Chords");

    // Backslashes count as separators on every platform, so "..\\" is caught like "../". None of
    // the accepted files exists: a path is judged by where it leads, not by what is there.
    const std::pair<const char*, bool> cases[] = {
        { "My Chords/a.palette", true },
        { "Pack One/b.palette", true },
        { "My Chords\\a.palette", true },
        { "", false },
        { "../../x", false },
        { "..", false },
        { "My Chords/../../x.palette", false },
        { "My Chords\\..\\..\\x.palette", false },
        { "/etc/passwd", false },
        { "\\\\server\\share\\x.palette", false },
        { "C:/x.palette", false },
        { "~/x.palette", false },
    };

    for (const auto& [path, accepted] : cases)
    {
        const auto file = resolvePalettePath (chords, path);
        // A default File is how a refusal is reported.
        EXPECT_EQ (file != juce::File(), accepted) << path;

        if (accepted)
        {
            EXPECT_TRUE (file.isAChildOf (chords)) << path;
        }
    }

    // A link inside the folder that points outside it is refused too.
    const auto outside = makeFreshFolder ("Outside").getChildFile ("x.palette");
    // The target is a real file, so the refusal below comes from where the link leads and not from
    // a link to nothing.
    ASSERT_TRUE (outside.replaceWithText ("<CHORD_PALETTE_LIST/>"));
    const auto link = chords.getChildFile ("link.palette");
    ASSERT_TRUE (outside.createSymbolicLink (link, true));
    EXPECT_EQ (resolvePalettePath (chords, "link.palette"), juce::File());
}

// Anyone may put files in the Chords folder; one named in Latin-1 ("Caf\xe9.palette") or a
// folder so named is left out of the listing the engine makes at start, the rest is listed.
TEST (PalettePaths, NamesThatAreNotUtf8AreLeftOutOfTheListing)
{
    const auto chords = makeFreshFolder ("Chords");
    const std::string palette = "<CHORD_PALETTE_LIST chord_palette_name=\"Fine\"/>";
    ASSERT_TRUE (chords.getChildFile ("My Chords").createDirectory());
    ASSERT_TRUE (chords.getChildFile ("My Chords/fine.palette").replaceWithText (palette));
    // These names go through raw paths because a juce::String holds Unicode text and cannot carry
    // a lone 0xe9 byte. In UTF-8 that byte opens a three-byte sequence, and neither a dot, a space
    // nor the end of the name can continue it.
    ASSERT_TRUE (makeRawFile (rawChildPath (chords.getChildFile ("My Chords"), "Caf\xe9.palette"), palette));
    ASSERT_TRUE (makeRawFile (rawChildPath (chords.getChildFile ("My Chords"), "Caf\xe9"), palette));
    ASSERT_TRUE (makeRawFolder (rawChildPath (chords, "Caf\xe9")));
    ASSERT_TRUE (makeRawFile (rawChildPath (chords, "Caf\xe9") + "/a.palette", palette));
    ASSERT_TRUE (makeRawFolder (rawChildPath (chords, "Caf\xe9 Pack")));
    ASSERT_TRUE (makeRawFile (rawChildPath (chords, "Caf\xe9 Pack") + "/b.palette", palette));

    juce::StringArray listed;
    int groups = 0;

    for (const auto& [group, entries] : listPaletteFolders (chords, nullptr))
    {
        // Counted separately, because a group without entries would add nothing to the list and go
        // unnoticed.
        ++groups;

        for (const auto& e : entries)
            listed.add (group + ":" + e.name + ":" + e.relativePath);
    }

    EXPECT_EQ (listed, juce::StringArray ({ "My Chords:Fine:My Chords/fine.palette" }));
    EXPECT_EQ (groups, 1) << "no group for a folder so named";

    removeAll (chords);
}

// Members are constructed in the order they are declared: the rig has to come first, since the
// manager reference is taken from its engine.
struct PaletteFilesFixture : ::testing::Test
{
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    juce::File chords = FileManager::getInstance()->getChordsFolder();
    juce::StringArray posted;

    // Stores each message as "id=value", so a single contains() checks both the kind of message
    // and the path it carries.
    struct Recorder : MessageListener
    {
        juce::StringArray* out = nullptr;
        void messageReceived (const Message& m) override
        {
            out->add (m.getMessageID() + "=" + m.tree[ids::messageValue].toString());
        }
    } recorder;

    void SetUp() override
    {
        // Set before the recorder is registered, because messageReceived writes through this
        // pointer without a check.
        recorder.out = &posted;
        manager.addListener (&recorder, true);
        // The Chords folder comes from a singleton and outlives a single test. Files left by an
        // earlier one would change the numbered names, such as song-2, and the listings.
        chords.getChildFile ("My Chords").deleteRecursively();
        chords.getChildFile ("Pack").deleteRecursively();
        chords.getChildFile ("My Chords").createDirectory();
    }

    // The recorder is destroyed before the rig, as members go in reverse order, so it has to leave
    // the manager's listeners here while both still exist.
    void TearDown() override { manager.removeListener (&recorder); }

    // Replaces the whole palette with one major triad per root: 60 gives the notes 60, 64 and 67.
    void fillPalette (std::initializer_list<int> roots)
    {
        manager.getPalette().clear();

        for (int root : roots)
        {
            Chord chord;
            chord.notes = { root, root + 4, root + 7 };
            chord.root = root;
            ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
        }
    }

    // Looked up at each call instead of being kept, so tests see whichever node is in the
    // manager's tree after a load.
    juce::ValueTree paletteNode() { return manager.getManagerTree().getChildWithName (ids::CHORD_PALETTE_LIST); }

    // One number per chord, enough to tell apart the palettes the tests build. Children that are
    // not chords are skipped.
    juce::Array<int> firstNotes()
    {
        juce::Array<int> notes;

        for (const auto& item : paletteNode())
            if (item.hasType (ids::CHORD_ITEM))
                notes.add (static_cast<int> (item.getChildWithName (ids::NOTE_LIST).getChild (0)[ids::midi]));

        return notes;
    }
};

TEST_F (PaletteFilesFixture, SaveWritesCrlfXmlAndLoadRestoresThePalette)
{
    fillPalette ({ 60, 62, 65 });
    ASSERT_TRUE (manager.saveCurrentPaletteWithName ("My Palette", "My Chords"));

    const auto file = chords.getChildFile ("My Chords/my-palette.palette");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (manager.getCurrentPalettePath(), "My Chords/my-palette.palette");

    juce::MemoryBlock bytes;
    // Loaded as raw bytes, so the line ends are seen as they lie on disk.
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();
    EXPECT_TRUE (text.startsWith ("<?xml")) << text;
    EXPECT_TRUE (text.contains ("\r\n"));
    // With each CRLF pair removed, any LF that remains stood alone.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "a bare LF line end";
    EXPECT_NE (static_cast<unsigned char> (text[0]), 0xef) << "no byte-order mark";

    ASSERT_TRUE (pumpUntil ([this] { return posted.contains ("PaletteSaved=My Chords/my-palette.palette"); }));

    // Puts something else in the palette first, so that the old notes can only have come from the
    // file.
    fillPalette ({ 40 });
    ASSERT_TRUE (manager.loadPaletteFromPath ("My Chords/my-palette.palette"));
    EXPECT_EQ (firstNotes(), (juce::Array<int> { 60, 62, 65 }));
    EXPECT_EQ (paletteNode()[ids::chord_palette_name].toString(), "My Palette");
    EXPECT_EQ (manager.getCurrentPalettePath(), "My Chords/my-palette.palette");

    auto extras = rig.engine().getPresetManager().getPresetExtras();
    // The preset keeps its own record of the link, and loading has to update it along with the
    // manager's.
    ASSERT_NE (extras, nullptr);
    EXPECT_EQ (extras->getCurrentPalettePath(), "My Chords/my-palette.palette");
    EXPECT_FALSE (extras->getIsInlinePalette());
}

TEST_F (PaletteFilesFixture, ASecondPaletteOfTheSameNameNeverOverwritesTheFirst)
{
    fillPalette ({ 60 });
    ASSERT_TRUE (manager.saveCurrentPaletteWithName ("Song", ""));
    const auto first = chords.getChildFile ("My Chords/song.palette");
    const auto firstText = first.loadFileAsString();

    // Re-saving the linked palette replaces its own file.
    fillPalette ({ 61 });
    // The link and not the name decides that this is the same palette: with the path set, the save
    // goes back into song.palette instead of taking a new number.
    manager.setPaletteFilePath ("My Chords/song.palette");
    ASSERT_TRUE (manager.saveCurrentPaletteWithName ("Song", ""));
    EXPECT_FALSE (chords.getChildFile ("My Chords/song-2.palette").exists());
    const auto secondText = first.loadFileAsString();
    // The root went from 60 to 61, so equal text would mean that the file was never rewritten.
    EXPECT_NE (secondText, firstText);

    // An unrelated palette of the same name gets a file of its own.
    manager.unlinkPalette();
    fillPalette ({ 62 });
    ASSERT_TRUE (manager.saveCurrentPaletteWithName ("Song", ""));
    // The name is now taken by a file this palette is not linked to, so the save moves on to
    // song-2 and leaves the first as it was.
    EXPECT_EQ (first.loadFileAsString(), secondText);
    EXPECT_TRUE (chords.getChildFile ("My Chords/song-2.palette").existsAsFile());
    EXPECT_EQ (manager.getCurrentPalettePath(), "My Chords/song-2.palette");
    ASSERT_TRUE (pumpUntil ([this] { return posted.contains ("PaletteSaved=My Chords/song-2.palette"); }));

    // A name that leaves no safe characters still saves, and an empty one is refused.
    EXPECT_TRUE (manager.saveCurrentPaletteWithName ("!!!", ""));
    // "!!!" reduces to an empty safe name, for which "palette" is used as the file name.
    EXPECT_TRUE (chords.getChildFile ("My Chords/palette.palette").existsAsFile());
    EXPECT_FALSE (manager.saveCurrentPaletteWithName ("", ""));
    // The folder argument is held to the Chords folder too; a usable name does not help a group
    // that climbs out of it.
    EXPECT_FALSE (manager.saveCurrentPaletteWithName ("x", "../evil"));
}

TEST_F (PaletteFilesFixture, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    fillPalette ({ 60 });
    const auto palette = paletteNode();

    // The target is a folder holding a file: the rename fails and the folder stays whole.
    const auto target = chords.getChildFile ("My Chords/busy.palette");
    ASSERT_TRUE (target.createDirectory());
    ASSERT_TRUE (target.getChildFile ("keep").replaceWithText ("old"));
    EXPECT_FALSE (writePaletteTree (palette, target));
    EXPECT_EQ (target.getChildFile ("keep").loadFileAsString(), "old");

    // A parent that is a file cannot become a folder.
    ASSERT_TRUE (chords.getChildFile ("My Chords/plain").replaceWithText ("x"));
    EXPECT_FALSE (manager.writePaletteFile (chords.getChildFile ("My Chords/plain/a.palette")));
    // A failed write must not link the palette to the path it could not write.
    EXPECT_EQ (manager.getCurrentPalettePath(), "");

    // Outside the Chords folder nothing is written.
    const auto outside = makeFreshFolder ("Elsewhere").getChildFile ("a.palette");
    EXPECT_FALSE (manager.writePaletteFile (outside));
    EXPECT_FALSE (outside.exists());

    // No temporary file is left behind.
    EXPECT_TRUE (chords.getChildFile ("My Chords").findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());
    EXPECT_FALSE (posted.joinIntoString (",").contains ("PaletteSaved"));
}

TEST_F (PaletteFilesFixture, AFullDiskFailsTheSaveAndKeepsTheSavedPaletteByteForByte)
{
    fillPalette ({ 60 });
    const auto target = chords.getChildFile ("My Chords/song.palette");
    ASSERT_TRUE (manager.writePaletteFile (target));
    // Taken after the good save, so it holds the state that each failed save has to leave behind.
    const auto before = orvelle::test::snapshotBelow (chords.getChildFile ("My Chords"));

    // Forty chords: a file several times the size of the saved one.
    fillPalette ({ 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59,
                   60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79 });
    const auto bytesMeant = orvelle::test::xmlSizeOf (paletteNode());
    // Makes sure the larger palette cannot fit in the space of the old file; otherwise the
    // failures below would show little.
    ASSERT_GT (bytesMeant, 4 * target.getSize());

    for (const auto kind : { orvelle::test::FullDisk::shortWrite, orvelle::test::FullDisk::fileSizeLimit })
    {
        SCOPED_TRACE (orvelle::test::describe (kind));
        EXPECT_FALSE (orvelle::test::saveOnFullDisk (kind, bytesMeant, [&] { return manager.writePaletteFile (target); }));
        // Compares the whole folder and not only the target, so a leftover temporary file fails
        // the test as well.
        EXPECT_TRUE (orvelle::test::snapshotBelow (chords.getChildFile ("My Chords")) == before);
    }

    EXPECT_TRUE (manager.writePaletteFile (target));
    // With room again the same save succeeds, and its size confirms that the figure given to the
    // full-disk helper was the right one.
    EXPECT_EQ (target.getSize(), bytesMeant);
}

// A "Save As" whose file cannot be written leaves the palette linked to the file it came from
// (and marks it unsaved), rather than to the new path, where no file is: a link to nothing would
// be saved with the preset and fail to load, and the palette's own file stays where it was.
TEST_F (PaletteFilesFixture, AFailedSaveAsKeepsTheOldLink)
{
    fillPalette ({ 60 });
    ASSERT_TRUE (manager.saveCurrentPaletteWithName ("Song", ""));
    ASSERT_EQ (manager.getCurrentPalettePath(), "My Chords/song.palette");
    const auto oldText = chords.getChildFile ("My Chords/song.palette").loadFileAsString();
    ASSERT_TRUE (pumpUntil ([this] { return posted.contains ("PaletteSaved=My Chords/song.palette"); }));
    // The message of the first, successful save has arrived and is cleared away, so any
    // PaletteSaved seen later belongs to the failed one.
    posted.clear();

    // The folder of the new name is a file: nothing can be written there.
    const auto blocked = chords.getChildFile ("Blocked");
    ASSERT_TRUE (blocked.replaceWithText ("not a folder"));
    EXPECT_FALSE (manager.saveCurrentPaletteWithName ("Other", "Blocked"));

    EXPECT_EQ (manager.getCurrentPalettePath(), "My Chords/song.palette");
    EXPECT_EQ (chords.getChildFile ("My Chords/song.palette").loadFileAsString(), oldText);
    EXPECT_TRUE (manager.getDirtTracker().hasUnsavedChanges()) << "renamed, not written";
    EXPECT_EQ (blocked.loadFileAsString(), "not a folder");
    // Messages arrive asynchronously, so they are delivered first; an empty list would prove
    // nothing before that.
    flushMessages();
    EXPECT_FALSE (posted.joinIntoString (",").contains ("PaletteSaved"));
    // SetUp clears only "My Chords" and "Pack", so this file would otherwise stay for the tests
    // that follow.
    blocked.deleteFile();
}

TEST_F (PaletteFilesFixture, RefusedPathsAndDamagedFilesChangeNothing)
{
    fillPalette ({ 60, 64 });
    // Links the palette by hand, without a file behind it, to give the checks a known path that a
    // refused load has to leave alone.
    manager.setPaletteFilePath ("My Chords/current.palette");

    // A valid palette where a crafted path would reach.
    const auto data = testDataFolder();
    // A complete, loadable palette: if a path reached it, the load would succeed and show, so a
    // refusal has to come from the path.
    const juce::String valid ("<?xml version=\"1.0\"?><CHORD_PALETTE_LIST chord_palette_name=\"evil\">"
                              "<CHORD_ITEM chord_name=\"C\"><NOTE_LIST><NOTE midi=\"1\"/></NOTE_LIST></CHORD_ITEM>"
                              "</CHORD_PALETTE_LIST>");
    ASSERT_TRUE (data.getChildFile ("x").replaceWithText (valid));
    ASSERT_TRUE (data.getParentDirectory().isDirectory());

    const std::pair<const char*, const char*> damaged[] = {
        { "notxml.palette", "this is no XML" },
        { "cut.palette", "<CHORD_PALETTE_LIST chord_palette_name=\"a\"><CHORD_ITEM" },
        { "wrongroot.palette", "<PRESET name=\"a\"/>" },
        { "empty.palette", "" },
    };

    for (const auto& [name, text] : damaged)
        ASSERT_TRUE (chords.getChildFile ("My Chords").getChildFile (name).replaceWithText (text));

    // Climbing paths, an absolute path to an existing file and a missing file; the damaged files
    // are added next. All of them have to fail in the same way.
    juce::StringArray paths { "../../x", "../x", "My Chords/../../x", data.getChildFile ("x").getFullPathName(),
                              "My Chords/missing.palette" };

    for (const auto& [name, text] : damaged)
        paths.add (juce::String ("My Chords/") + name);

    auto extras = rig.engine().getPresetManager().getPresetExtras();
    ASSERT_NE (extras, nullptr);
    // Set apart from the manager's link, because both records are checked after each refusal.
    extras->setCurrentPalettePath ("My Chords/current.palette");

    const auto before = listTree (data);
    // A deep copy is needed: a ValueTree is a handle to shared data, so a plain assignment would
    // be compared with itself and always match.
    const auto paletteBefore = paletteNode().createCopy();

    for (const auto& path : paths)
    {
        EXPECT_FALSE (manager.loadPaletteFromPath (path)) << path;
        EXPECT_TRUE (paletteNode().isEquivalentTo (paletteBefore)) << path;
        EXPECT_EQ (manager.getCurrentPalettePath(), "My Chords/current.palette") << path;
        EXPECT_EQ (extras->getCurrentPalettePath(), "My Chords/current.palette") << path;
    }

    // Sizes and modification times are compared too, so this also shows that refusing a path
    // writes nothing.
    EXPECT_EQ (listTree (data), before);
}

TEST_F (PaletteFilesFixture, ListingGroupsFoldersInNaturalOrder)
{
    // Writes a palette file with the given number of chords, creating its folder if needed. An
    // empty name leaves the name property out, and another root type makes a file that the listing
    // has to pass over.
    auto write = [this] (const juce::String& path, const juce::String& name, int items, const char* root = "CHORD_PALETTE_LIST")
    {
        juce::ValueTree tree { juce::Identifier (root) };

        if (name.isNotEmpty())
            tree.setProperty (ids::chord_palette_name, name, nullptr);

        for (int i = 0; i < items; ++i)
        {
            juce::ValueTree item (ids::CHORD_ITEM);
            juce::ValueTree notes (ids::NOTE_LIST);
            notes.appendChild (noteNode (60 + i, 100, 0.5 * i), nullptr);
            item.appendChild (notes, nullptr);
            tree.appendChild (item, nullptr);
        }

        const auto file = chords.getChildFile (path);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (file.replaceWithText (tree.toXmlString()));
    };

    write ("My Chords/set10.palette", "Ten", 1);
    write ("My Chords/set2.palette", "Two", 2);
    // Has no stored name, so the listing falls back on the file name without its extension. The
    // .xml extension is accepted as long as the root is a palette.
    write ("My Chords/alpha.xml", "", 3);
    write ("My Chords/other.xml", "Other", 1, "PRESET");
    write ("My Chords/broken.palette", "", 0, "CHORD_ITEM");
    write ("Pack/b.palette", "B", 1);
    write ("Pack/a.palette", "chord 10", 1);
    write ("Pack/z.palette", "Chord 9", 1);
    ASSERT_TRUE (chords.getChildFile ("Pack/junk.palette").replaceWithText ("<<<"));

    // Six of the nine files are listed. The two with another root and the one that is not XML are
    // left out without spoiling the rest of their folder.
    const auto groups = manager.listPalettes();

    juce::StringArray names;

    for (const auto& [group, entries] : groups)
        for (const auto& e : entries)
            names.add (group + ":" + e.name + ":" + e.relativePath + ":" + juce::String (e.numChords));

    // A group is in order of the palettes' names (natural, case aside), not of their files.
    EXPECT_EQ (names.joinIntoString ("|"), "My Chords:alpha:My Chords/alpha.xml:3"
                                           "|My Chords:Ten:My Chords/set10.palette:1"
                                           "|My Chords:Two:My Chords/set2.palette:2"
                                           "|Pack:B:Pack/b.palette:1"
                                           "|Pack:Chord 9:Pack/z.palette:1"
                                           "|Pack:chord 10:Pack/a.palette:1");
}

TEST_F (PaletteFilesFixture, UnlinkMakesThePaletteInline)
{
    fillPalette ({ 60 });
    // Nothing is linked yet, so there is nothing to undo and the call reports false.
    EXPECT_FALSE (manager.unlinkPalette());

    ASSERT_TRUE (manager.saveCurrentPaletteWithName ("Linked", "Pack"));
    EXPECT_EQ (manager.getCurrentPalettePath(), "Pack/linked.palette");
    ASSERT_TRUE (manager.loadPaletteFromPath ("Pack/linked.palette"));

    EXPECT_TRUE (manager.unlinkPalette());
    EXPECT_EQ (manager.getCurrentPalettePath(), "");
    auto extras = rig.engine().getPresetManager().getPresetExtras();
    EXPECT_TRUE (extras->getIsInlinePalette());
    EXPECT_EQ (extras->getCurrentPalettePath(), "");
    // Unlinking only drops the connection; the file stays on disk.
    EXPECT_TRUE (chords.getChildFile ("Pack/linked.palette").existsAsFile());
    // The message carries the path the palette had, although the link is already empty by now.
    ASSERT_TRUE (pumpUntil ([this] { return posted.contains ("PaletteUnlinked=Pack/linked.palette"); }));
    EXPECT_FALSE (manager.unlinkPalette());
}
TEST_F (PaletteFilesFixture, KeyTranspositionIsTheSmallestMoveForEveryKeyPair)
{
    auto& presets = rig.engine().getPresetManager();

    for (int session = 0; session < 12; ++session)
    {
        // All 144 pairs are tried, so each distance in each direction is covered.
        for (int paletteKey = 0; paletteKey < 12; ++paletteKey)
        {
            presets.setSessionKey (session);
            manager.setPaletteKey (paletteKey);
            // For example palette key 11 and session key 0 give 1, not -11, and 0 to 11 gives -1.
            // Adding 12 before the second remainder in the check matters because % keeps the sign
            // in C++: -1 becomes 11.
            const int t = manager.getKeyTransposition();

            // From pitch-class arithmetic: the palette key moved by t lands on the session key,
            // by at most a tritone, and a tritone goes up.
            EXPECT_EQ (((paletteKey + t) % 12 + 12) % 12, session) << session << " " << paletteKey;
            // The range from -5 to 6 holds twelve values, one for each pitch class, so together
            // with the check above it leaves one possible answer. From 0 to 6 that is 6, never -6.
            EXPECT_GE (t, -5) << session << " " << paletteKey;
            EXPECT_LE (t, 6) << session << " " << paletteKey;
            // The player holds a transposition of its own, which has to follow each change of key.
            EXPECT_EQ (manager.getTransformerPlayer().getTransposition(), t);
            EXPECT_EQ (paletteNode()[ids::chord_palette_key].toString(), pitchClassName (paletteKey));
        }
    }

    // A key outside 0 to 11 becomes C and is not wrapped to C#. The loop ended on key 11, so the C
    // can only come from this call.
    manager.setPaletteKey (13);
    EXPECT_EQ (paletteNode()[ids::chord_palette_key].toString(), "C");
}

TEST (ScaleModeNames, NamesAndNumbersRoundTrip)
{
    // Modes are numbered from 1 to 11; 0 and 12 lie just outside and give an empty name.
    for (int mode = 1; mode <= 11; ++mode)
        EXPECT_EQ (scaleModeFromName (scaleModeName (mode)), mode);

    EXPECT_EQ (scaleModeName (0), "");
    EXPECT_EQ (scaleModeName (12), "");
    // A name that is not recognised falls back to mode 1, so a caller cannot tell it from a real
    // mode 1.
    EXPECT_EQ (scaleModeFromName (""), 1);
    EXPECT_EQ (scaleModeFromName ("Maj"), 1);
    EXPECT_EQ (scaleModeFromName ("Melodic Minor"), 10);
    // Matching is case-sensitive: the same words in lower case are not recognised and give 1
    // instead of 10.
    EXPECT_EQ (scaleModeFromName ("melodic minor"), 1);
    // Unlike setPaletteKey, this wraps in both directions: 61 is five octaves plus 1, and -1
    // counts back to 11.
    EXPECT_EQ (pitchClassName (61), "C#");
    EXPECT_EQ (pitchClassName (-1), "B");
}

TEST_F (PaletteFilesFixture, LoadingSetsTheSessionKeyOnlyWhileTheKeyLockIsOff)
{
    auto& presets = rig.engine().getPresetManager();
    fillPalette ({ 62 });
    presets.setSessionKey (2);
    presets.setSessionScale (4);
    manager.setPaletteKey (2);
    ASSERT_TRUE (manager.saveCurrentPaletteWithName ("In D", ""));
    // The palette took its mode from the session, where scale 4 is Dorian; loading has to bring
    // that number back.
    ASSERT_EQ (paletteNode()[ids::chord_palette_mode].toString(), "Dorian");

    for (const bool locked : { true, false })
    {
        presets.setKeyLock (locked);
        // Session and palette are moved away from the saved values before each load, so whatever
        // the load sets can be seen.
        presets.setSessionKey (0);
        presets.setSessionScale (1);
        manager.setPaletteKey (0);
        ASSERT_TRUE (manager.loadPaletteFromPath ("My Chords/in-d.palette"));
        EXPECT_EQ (presets.getSessionKeyRoot(), locked ? 0 : 2) << locked;
        EXPECT_EQ (presets.getSessionScale(), locked ? 1 : 4) << locked;
        // With the lock on, the session stays in C while the palette is in D, so playback moves
        // down by 2. With it off, the session takes over D and nothing has to move.
        EXPECT_EQ (manager.getKeyTransposition(), locked ? -2 : 0) << locked;
        EXPECT_EQ (manager.getTransformerPlayer().getTransposition(), locked ? -2 : 0) << locked;
    }
}
TEST_F (PaletteFilesFixture, SaveAsMovesThePaletteIntoTheSessionKey)
{
    auto& presets = rig.engine().getPresetManager();

    struct Case
    {
        int sessionKey;
        juce::Array<int> firstNotes;
        const char* firstName;
        const char* key;
    };

    // D major and E minor written in D; saved while the session is in C they move down a tone.
    const Case cases[] = {
        { 0, { 60, 62 }, "CM", "C" }, // re-detected in the chord library's own symbols
        { 2, { 62, 64 }, "D", "D" },
    };

    for (const auto& c : cases)
    {
        manager.getPalette().clear();
        Chord dMajor;
        dMajor.notes = { 62, 66, 69 };
        dMajor.root = 62;
        dMajor.name = "D";
        Chord eMinor;
        eMinor.notes = { 64, 67, 71 };
        eMinor.root = 64;
        eMinor.name = "Em";
        ChordItem::createFromChord (manager.getPalette(), dMajor, 120.0f);
        ChordItem::createFromChord (manager.getPalette(), eMinor, 120.0f);
        manager.setPaletteKey (2);
        presets.setSessionKey (c.sessionKey);
        presets.setSessionScale (1);

        // With the session in C the move is -2, so 62 becomes 60 and 64 becomes 62. In the second
        // case the keys agree, and both notes and names stay as they were.
        ASSERT_TRUE (manager.saveCurrentPaletteWithName ("Moved", ""));
        EXPECT_EQ (firstNotes(), c.firstNotes) << c.sessionKey;
        EXPECT_EQ (paletteNode().getChild (0)[ids::chord_name].toString(), c.firstName) << c.sessionKey;
        EXPECT_EQ (paletteNode()[ids::chord_palette_key].toString(), c.key);
        // The palette's key now equals the session's. If the old key had stayed, the moved notes
        // would be transposed a second time on playback.
        EXPECT_EQ (manager.getKeyTransposition(), 0);

        // The file holds the moved notes.
        juce::String error;
        // Reads the file itself, as the checks above see only the palette in memory.
        const auto saved = readPaletteFile (chords.getChildFile ("My Chords/moved.palette"), error);
        ASSERT_TRUE (saved.isValid()) << error;
        EXPECT_EQ (static_cast<int> (saved.getChild (0).getChildWithName (ids::NOTE_LIST).getChild (0)[ids::midi]),
                   c.firstNotes[0]);
    }

    // The palette of the last case is still in place. It was not moved, so the second chord kept
    // the name it was given.
    EXPECT_EQ (paletteNode().getChild (1)[ids::chord_name].toString(), "Em");
}
} // namespace
