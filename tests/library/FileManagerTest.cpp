/*
 * Checks where the data folder is placed and how the file manager names, finds and orders what
 * lies below it. Tests built on the shared fixture set an environment variable to a scratch
 * folder, call the process-wide manager, and compare its answers with paths built by hand from
 * that same folder. The manager outlives a single test, so these checks hold only because it
 * follows the environment as it stands at the time of the call. The folder preference rules are
 * tested apart, by handing plain strings to the resolver. Much of the checking is about side
 * effects: which calls create folders and which must leave the disk alone.
 */
#include "library/FileManager.h"
#include "library/InstallFolder.h"

#include "core/ScratchFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{
using brc::FileManager;
using brc::InstallFolder;

using orvelle::test::ScopedEnvironment;

/** Points the data folder at a fresh empty folder for the test. */
class FileManagerTest : public testing::Test
{
protected:
    // The variable has to be set before a test body first calls files(), or the paths would be
    // resolved against whatever folder the environment named before.
    void SetUp() override
    {
        dataFolder = scratch.get();
        environment.set ("ORVELLE_DATA_DIR", dataFolder.getFullPathName());
    }

    // Makes missing parent folders first, so tests can write nested paths directly. The ASSERT
    // macros need a function returning void and leave only this helper: after a failed write the
    // test is marked as failed, but its body carries on.
    static void write (const juce::File& file, const juce::String& text)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    FileManager& files() { return *FileManager::getInstance(); }

    // Declared before the environment, so it is destroyed after it: members go in reverse order,
    // and the folder object outlives the object that holds the variable pointing to it.
    orvelle::test::ScratchFolder scratch{ "files" };
    ScopedEnvironment environment;
    juce::File dataFolder;
};

// One row of the preference table: three candidate folders in falling order of preference, and the
// folder that must come out.
struct FolderRuleCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* label;
    const char* overrideFolder;
    const char* xdgDataHome;
    const char* home;
    const char* expected; // absolute, or relative to the working folder
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing row would be printed as raw bytes.
void PrintTo (const FolderRuleCase& c, std::ostream* os)
{
    *os << c.label;
}

// Does not use the FileManagerTest fixture, because the resolver gets its inputs as arguments and
// these rows need neither a scratch folder nor a changed environment.
class InstallFolderRule : public testing::TestWithParam<FolderRuleCase>
{
};

TEST_P (InstallFolderRule, PicksTheFolderByPreference)
{
    const auto& c = GetParam();
    const auto result = InstallFolder::resolveWithoutRegistry (c.overrideFolder, c.xdgDataHome, c.home);
    const juce::String expected (c.expected);
    // A relative expectation is resolved here, since juce::File wants an absolute path.
    // "data/orvelle" becomes that path below the working folder, which is also what the resolver
    // must return for a relative override.
    const auto expectedFile = juce::File::isAbsolutePath (expected) ? juce::File (expected)
                                                                    : juce::File::getCurrentWorkingDirectory().getChildFile (expected);
    EXPECT_EQ (result.getFullPathName(), expectedFile.getFullPathName());
}

// Relative paths are treated differently by source: the override "data/orvelle" is accepted and
// taken from the working folder, while the relative XDG value "share" is passed over and the
// result falls back to /home/u/.local/share/BRC/Orvelle.
INSTANTIATE_TEST_SUITE_P (Rules, InstallFolderRule,
                          testing::Values (
                              FolderRuleCase{ "overrideWins", "/srv/orvelle", "/xdg", "/home/u", "/srv/orvelle" },
                              FolderRuleCase{ "relativeOverride", "data/orvelle", "/xdg", "/home/u", "data/orvelle" },
                              FolderRuleCase{ "xdgDataHome", "", "/xdg", "/home/u", "/xdg/BRC/Orvelle" },
                              FolderRuleCase{ "relativeXdgIgnored", "", "share", "/home/u", "/home/u/.local/share/BRC/Orvelle" },
                              FolderRuleCase{ "homeDefault", "", "", "/home/u", "/home/u/.local/share/BRC/Orvelle" }),
                          [] (const auto& p)
                          { return std::string (p.param.label); });

// Walks down the three sources in order. A higher one must be cleared before the next can show,
// and each step uses a folder that does not exist yet, so that finding it afterwards proves the
// lookup created it.
TEST_F (FileManagerTest, DataFolderFollowsTheEnvironmentAndIsCreated)
{
    const auto overridden = dataFolder.getChildFile ("not yet there");
    environment.set ("ORVELLE_DATA_DIR", overridden.getFullPathName());
    EXPECT_EQ (InstallFolder::get(), overridden);
    EXPECT_TRUE (overridden.isDirectory());
    // The manager must follow the change made after SetUp, which a path cached at its first use
    // would fail.
    EXPECT_EQ (files().getInstallFolder(), overridden);

    const auto xdg = dataFolder.getChildFile ("xdg");
    environment.clear ("ORVELLE_DATA_DIR");
    environment.set ("XDG_DATA_HOME", xdg.getFullPathName());
    EXPECT_EQ (InstallFolder::get(), xdg.getChildFile ("BRC/Orvelle"));
    EXPECT_TRUE (xdg.getChildFile ("BRC/Orvelle").isDirectory());

    const auto home = dataFolder.getChildFile ("home");
    environment.clear ("XDG_DATA_HOME");
    // HOME is moved into the scratch folder because the lookup creates what it returns; otherwise
    // the test would make folders in the real home.
    environment.set ("HOME", home.getFullPathName());
    EXPECT_EQ (InstallFolder::get(), home.getChildFile (".local/share/BRC/Orvelle"));
    EXPECT_TRUE (home.getChildFile (".local/share/BRC/Orvelle").isDirectory());
}

TEST_F (FileManagerTest, OneInstancePerProcess)
{
    auto* first = FileManager::getInstance();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (FileManager::getInstance(), first);
}

TEST_F (FileManagerTest, StandardFoldersOnAFreshDataFolder)
{
    // Called before getMyChordsFolder, so that finding "My Chords" below shows this call alone
    // created it.
    const auto chords = files().getChordsFolder();
    EXPECT_EQ (chords, dataFolder.getChildFile ("Chords"));
    EXPECT_TRUE (chords.isDirectory());
    EXPECT_TRUE (chords.getChildFile ("My Chords").isDirectory());

    EXPECT_EQ (files().getMyChordsFolder(), dataFolder.getChildFile ("Chords/My Chords"));
    EXPECT_EQ (files().getUserChordsFolder(), files().getMyChordsFolder());

    // The three getters run while the list is built, before the first check, and each must both
    // name its folder and create it.
    for (const auto& [folder, name] : { std::pair{ files().getInstrumentsFolder(), "Instruments" },
                                        std::pair{ files().getSamplesFolder(), "Samples" },
                                        std::pair{ files().getExtrasFolder(), "Extras" } })
    {
        EXPECT_EQ (folder, dataFolder.getChildFile (name));
        EXPECT_TRUE (folder.isDirectory()) << name;
    }

    // Packs make their own folders; asking for the presets folder creates nothing.
    EXPECT_EQ (files().getPresetsFolder(), dataFolder.getChildFile ("Presets"));
    // Has to come after the getter call above: it is the call that must not leave a folder behind.
    EXPECT_FALSE (dataFolder.getChildFile ("Presets").exists());
}

TEST_F (FileManagerTest, MyChordsComesBackWhenDeleted)
{
    const auto myChords = files().getMyChordsFolder();
    ASSERT_TRUE (myChords.deleteRecursively());
    // The result is dropped on purpose; the call is made for its side effect of putting the
    // deleted subfolder back.
    files().getChordsFolder();
    EXPECT_TRUE (myChords.isDirectory());
}

// One title and whether it may name a pack folder. The same flag is the expected answer of both
// isPlainFolderName and getPackFolder.
struct PackTitleCase
{
    const char* label;
    const char* title;
    bool accepted;
};

void PrintTo (const PackTitleCase& c, std::ostream* os)
{
    *os << c.label;
}

// Joins the scratch folder fixture with parameters through WithParamInterface. TestWithParam would
// not do here, as it would bring in testing::Test a second time.
class PackFolderTitle : public FileManagerTest,
                        public testing::WithParamInterface<PackTitleCase>
{
};

TEST_P (PackFolderTitle, StaysInsideThePresetsFolder)
{
    const auto& c = GetParam();
    // Must exist before getPackFolder is called, so that the refusal message is caught.
    orvelle::test::CapturedLog log;
    const auto folder = files().getPackFolder (juce::String::fromUTF8 (c.title));
    EXPECT_EQ (brc::FileManager::isPlainFolderName (juce::String::fromUTF8 (c.title)), c.accepted);

    if (c.accepted)
    {
        EXPECT_EQ (folder, dataFolder.getChildFile ("Presets").getChildFile (juce::String::fromUTF8 (c.title)));
        // Guards against nesting and climbing: joined as a path, "a/b" would have the parent
        // "Presets/a", and "../Chords" would land beside the presets folder.
        EXPECT_EQ (folder.getParentDirectory(), dataFolder.getChildFile ("Presets"));
        EXPECT_FALSE (folder.exists());
        EXPECT_FALSE (log.contains ("FileManager: refused"));
    }
    else
    {
        // An empty file: deleting, moving or listing it touches nothing.
        EXPECT_EQ (folder, juce::File());
        EXPECT_TRUE (log.contains ("FileManager: refused the pack title \"" + juce::String::fromUTF8 (c.title) + "\""));
    }
}

// The accepted rows mark how narrow the rules are: dots, a tilde or a colon are fine inside a
// title. "C:x" is refused for its single letter before the colon, while "Vol: 1" has three and
// passes; "~root" is refused, "Pack~1" is not.
INSTANTIATE_TEST_SUITE_P (Titles, PackFolderTitle,
                          testing::Values (
                              PackTitleCase{ "plain", "My Pack", true },
                              PackTitleCase{ "dotsInside", "Lo-Fi 2.0", true },
                              PackTitleCase{ "empty", "", false },
                              PackTitleCase{ "blank", "   ", false },
                              PackTitleCase{ "dot", ".", false },
                              PackTitleCase{ "dotDot", "..", false },
                              PackTitleCase{ "climbsOut", "../Chords", false },
                              PackTitleCase{ "subFolder", "a/b", false },
                              PackTitleCase{ "backslash", "a\\b", false },
                              PackTitleCase{ "controlCharacter", "a\nb", false },
                              // JUCE reads a leading '~' as a home folder: "~" the user's, "~root" root's.
                              PackTitleCase{ "homeFolder", "~", false },
                              PackTitleCase{ "othersHomeFolder", "~root", false },
                              PackTitleCase{ "tildeInside", "Pack~1", true },
                              // Absolute or drive-relative on Windows.
                              PackTitleCase{ "driveRelative", "C:x", false },
                              PackTitleCase{ "driveOnly", "c:", false },
                              PackTitleCase{ "colonLater", "Vol: 1", true }),
                          [] (const auto& p)
                          { return std::string (p.param.label); });

TEST_F (FileManagerTest, PackFoldersInNaturalOrderOfTheirNames)
{
    const auto presets = dataFolder.getChildFile ("Presets");

    // Four paths give five folders, because "sub" is made on the way to "sub/Nested 3" and is
    // listed as a pack folder itself.
    for (const auto* path : { "Pack 10", "pack 2", "Pack 1", "sub/Nested 3" })
        ASSERT_TRUE (presets.getChildFile (path).createDirectory().wasOk());

    juce::StringArray names;

    for (const auto& folder : files().getPackFolders())
        names.add (folder.getFileName());

    // Case ignored, digit runs by value, the parent folder not part of the order.
    EXPECT_EQ (names.joinIntoString ("|"), "Nested 3|Pack 1|pack 2|Pack 10|sub");
}

// "deep/Bass 1.preset" comes first because only the file name is ordered, and 9 sorts before 10 by
// value. "Pad.preset.bak" is left out because its last extension is not the preset one.
TEST_F (FileManagerTest, PresetFilesAtAnyDepthInNaturalOrder)
{
    const auto pack = dataFolder.getChildFile ("Presets/Pack");

    for (const auto* path : { "Lead 10.preset", "lead 9.preset", "deep/Bass 1.preset", "notes.txt", "Pad.preset.bak" })
        write (pack.getChildFile (path), "<PRESET/>");

    juce::StringArray names;

    for (const auto& file : files().getPresetFiles (pack))
        names.add (file.getFileName());

    EXPECT_EQ (names.joinIntoString ("|"), "Bass 1.preset|lead 9.preset|Lead 10.preset");
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE (files().getPresetFiles (pack.getChildFile ("missing")).empty());
}

// Mixes usable mappings with ones that must be skipped one by one: a bad file may not end the scan
// or hide the good ones. A folder whose name starts with a dot is searched like the others.
TEST_F (FileManagerTest, InstrumentFilesByUuid)
{
    const auto instruments = dataFolder.getChildFile ("Instruments");
    write (instruments.getChildFile ("Keys/Piano/mapping.xml"), "<INSTRUMENT uuid=\"B\"/>");
    write (instruments.getChildFile ("Pads/Warm/mapping.xml"), "<INSTRUMENT uuid=\"a\"/>");
    write (instruments.getChildFile (".hidden/mapping.xml"), "<INSTRUMENT uuid=\"hidden\"/>");
    write (instruments.getChildFile ("NoUuid/mapping.xml"), "<INSTRUMENT name=\"x\"/>");
    write (instruments.getChildFile ("EmptyUuid/mapping.xml"), "<INSTRUMENT uuid=\"\"/>");
    write (instruments.getChildFile ("Broken/mapping.xml"), "this is not xml <<<");

    // Nested far deeper than any mapping: JUCE's recursive parser would overflow the stack.
    const auto hostile = instruments.getChildFile ("Hostile/mapping.xml");
    // The elements are properly closed, so this is well-formed XML and only its depth, 40,000
    // levels below the root against a limit of 256, can get it refused.
    write (hostile, "<INSTRUMENT uuid=\"hostile\">" + juce::String::repeatedString ("<G>", 40000)
                        + juce::String::repeatedString ("</G>", 40000) + "</INSTRUMENT>");
    orvelle::test::CapturedLog log;
    write (instruments.getChildFile ("Other/Name.xml"), "<INSTRUMENT uuid=\"other\"/>");
    write (instruments.getChildFile ("mapping.xml"), "<INSTRUMENT uuid=\"top\"/>");          // not in a folder below
    ASSERT_TRUE (instruments.getChildFile ("Folder/mapping.xml").createDirectory().wasOk()); // a folder, not a file

    const auto byUuid = files().collectInstrumentFilesByUuid();

    // The keys are taken in the order the map gives them, so the comparison below checks the order
    // as well as which files were accepted.
    std::vector<juce::String> keys;

    for (const auto& [uuid, file] : byUuid)
        keys.push_back (uuid);

    // Ordered by text with case: capitals sort before small letters.
    EXPECT_EQ (keys, (std::vector<juce::String>{ "B", "a", "hidden" }));
    EXPECT_TRUE (log.contains ("CheckedXml: refused " + hostile.getFullPathName() + ": elements are nested deeper than 256 levels"));
    EXPECT_EQ (byUuid.at ("B"), instruments.getChildFile ("Keys/Piano/mapping.xml"));
    EXPECT_EQ (byUuid.at ("hidden"), instruments.getChildFile (".hidden/mapping.xml"));
}

// The order in which folders are searched is not fixed by the test, so it names no winner. It
// takes the order from findMappingFiles and expects the map to keep the last entry, as when later
// files overwrite earlier ones.
TEST_F (FileManagerTest, LastFolderInSearchOrderWinsForADuplicateUuid)
{
    const auto instruments = dataFolder.getChildFile ("Instruments");
    write (instruments.getChildFile ("One/mapping.xml"), "<INSTRUMENT uuid=\"same\"/>");
    write (instruments.getChildFile ("Two/mapping.xml"), "<INSTRUMENT uuid=\"same\"/>");
    write (instruments.getChildFile ("Three/Deeper/mapping.xml"), "<INSTRUMENT uuid=\"same\"/>");

    const auto found = files().findMappingFiles();
    // Stops the test here if the count is wrong, since back() on an empty list is undefined.
    ASSERT_EQ (found.size(), 3u);

    const auto byUuid = files().collectInstrumentFilesByUuid();
    ASSERT_EQ (byUuid.size(), 1u);
    EXPECT_EQ (byUuid.at ("same"), found.back());
}

TEST_F (FileManagerTest, NoInstrumentsFolderMeansNoMappings)
{
    // The instruments folder is made on demand; a file in its place is not a folder to search.
    write (dataFolder.getChildFile ("Instruments"), "not a folder");
    // Both calls must cope with the file: the search finds nothing, and the map built from it is
    // empty too.
    EXPECT_TRUE (files().findMappingFiles().empty());
    EXPECT_TRUE (files().collectInstrumentFilesByUuid().empty());
}

TEST_F (FileManagerTest, FirstFreeFileNumbersBeforeTheLastExtensionAndSkipsTakenNumbers)
{
    const auto folder = dataFolder.getChildFile ("free");
    folder.createDirectory();

    // Covers a number already in use, a name without an extension and one with two dots.
    for (const char* taken : { "Hit.wav", "Hit (2).wav", "kick", "a.b.wav", "Pads" })
        write (folder.getChildFile (taken), "x");

    folder.getChildFile ("Loop.aif").createDirectory(); // a folder of the name takes it too

    // Numbering starts at 2 and goes before the last dot. For "Hit.wav" both the name and "Hit
    // (2).wav" are taken, so the answer is "Hit (3).wav"; "a.b.wav" becomes "a.b (2).wav", and
    // "kick" gets its number at the end.
    const struct
    {
        const char* asked;
        const char* expected;
    } cases[] = {
        { "Fresh.wav", "Fresh.wav" }, { "Hit.wav", "Hit (3).wav" }, { "kick", "kick (2)" },
        { "a.b.wav", "a.b (2).wav" },  { "Pads", "Pads (2)" },      { "Loop.aif", "Loop (2).aif" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FileManager::firstFreeFile (folder, c.asked), folder.getChildFile (c.expected)) << c.asked;

    EXPECT_TRUE (folder.getChildFile ("Hit.wav").existsAsFile()); // nothing was created or replaced
    EXPECT_FALSE (folder.getChildFile ("Hit (3).wav").exists());
}
} // namespace
