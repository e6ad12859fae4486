// Preset files and records: reading, where a preset's file lies, saving through a temporary file,
// save as, renaming without loss, sample-reference clean-up and the default preset.

#include "LibraryFixtures.h"

#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "library/presets/ContentXml.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace orvelle::librarytest;

// One preset file and what reading it should give. The label also becomes the file name, so a file
// that carries no name of its own is expected to be called after it: the "missing" case reads
// missing.preset and gets the name "missing".
struct ReadCase
{
    const char* label;
    const char* content; // null: no file at all
    // Speaks of the tree inside the preset, not of the preset object, which is expected to exist
    // in either case.
    bool valid;
    const char* name;
    // The tag falls back to "Default" even for a damaged file, while the name is then empty.
    const char* tag;
};

TEST (PresetFiles, ReadingGivesTheTreeAFreshPresetOrAnInvalidOne)
{
    ScopedDataFolder data;

    const ReadCase cases[] {
        { "missing", nullptr, true, "missing", "Default" },
        { "empty", "", true, "empty", "Default" },
        { "valid", "<PRESET name=\"Bells\" tag=\"Keys\" uuid=\"0123456789abcdef0123456789abcdef\"/>", true, "Bells", "Keys" },
        { "untagged", "<PRESET name=\"Plain\"/>", true, "Plain", "Default" },
        { "damaged", "<PRESET name=\"Half", false, "", "Default" },
        { "not xml", "just some words", false, "", "Default" },
        { "other root", "<PACK title=\"A pack\"/>", false, "", "Default" },
    };

    for (const auto& c : cases)
    {
        const auto file = data.get().getChildFile (juce::String (c.label) + ".preset");

        // A null content skips the write, so the read meets a path where no file exists.
        if (c.content != nullptr)
            file.replaceWithText (c.content);

        const auto preset = brc::readPresetFile (file);
        // Damage shows in the tree and not as a null pointer, so callers have to test the tree's
        // validity before they use it.
        ASSERT_NE (preset, nullptr);
        EXPECT_EQ (preset->getTree().isValid(), c.valid) << c.label;
        EXPECT_EQ (preset->getName(), juce::String (c.name)) << c.label;
        EXPECT_EQ (preset->getTag(), juce::String (c.tag)) << c.label;
        // The pack comes from the folder the file lies in, here the data folder itself, and not
        // from the file's text. That is why it is also right for files that cannot be parsed.
        EXPECT_EQ (preset->getPack(), data.get().getFileName()) << c.label;
        EXPECT_EQ (preset->getPackFolder(), data.get()) << c.label;
    }

    // A fresh tree carries its uuid; a file without one gets a new identity on every read.
    const auto fresh = brc::readPresetTree (data.get().getChildFile ("nothing.preset"));
    // This file was never written. 32 is the length of a juce::Uuid as plain hex digits without
    // dashes.
    EXPECT_EQ (fresh.getProperty (brc::ids::uuid).toString().length(), 32);
    const auto plain = data.get().getChildFile ("untagged.preset");
    EXPECT_NE (brc::readPresetFile (plain)->getUuidString(), brc::readPresetFile (plain)->getUuidString());
}

// A pipe or a device in a preset's place reads as a damaged file (not as a fresh preset, which a
// missing or empty file gives), and neither it nor a pipe in the place of a pack.xml or a pack
// picture holds the catalogue scan.
TEST (PresetFiles, PipesAndDevicesReadAsDamagedAndNeverHoldTheScan)
{
    ScopedDataFolder data;
    const auto pack = writePack (data.presets(), "Odd", "Odd");
    writePreset (pack, presetTree ("Fine"));
    const auto pipedPack = data.presets().getChildFile ("Piped");
    ASSERT_TRUE (orvelle::test::makeNamedPipe (pack.getChildFile ("pipe.preset")));
    // A pipe holds a reader that waits for a writer. /dev/zero opens at once but never comes to an
    // end, so a reader that runs until end of file would not return either.
    ASSERT_TRUE (orvelle::test::makeLink (pack.getChildFile ("zero.preset"), juce::File ("/dev/zero")));
    ASSERT_TRUE (orvelle::test::makeNamedPipe (pack.getChildFile ("pack_square.png")));
    ASSERT_TRUE (orvelle::test::makeNamedPipe (pipedPack.getChildFile ("pack.xml")));
    const juce::Array<juce::File> pipes { pack.getChildFile ("pipe.preset"), pack.getChildFile ("pack_square.png"),
                                          pipedPack.getChildFile ("pack.xml") };

    for (const char* name : { "pipe.preset", "zero.preset" })
    {
        SCOPED_TRACE (name);
        // Starts as a valid tree on purpose. A default-made tree is already invalid and would pass
        // the check below even if the read had assigned nothing.
        juce::ValueTree tree { "UNREAD" };
        ASSERT_TRUE (orvelle::test::returnsWithoutWaiting ([&] { tree = brc::readPresetTree (pack.getChildFile (name)); }, pipes));
        EXPECT_FALSE (tree.isValid());
    }

    std::unique_ptr<brc::PresetManager> presets;
    // Constructing the manager scans the packs, so the construction itself has to run inside the
    // timed call. The pointer lets the manager outlive the lambda for the checks that follow.
    ASSERT_TRUE (orvelle::test::returnsWithoutWaiting ([&] { presets = std::make_unique<brc::PresetManager>(); }, pipes));
    ASSERT_NE (presets->getPackWithName ("Odd"), nullptr);
    EXPECT_TRUE (presets->getPackWithName ("Odd")->squareImage.isNull()); // the pipe is no picture
}

TEST (PresetFiles, APresetNamesAFileOnlyInsideItsPackFolder)
{
    ScopedDataFolder data;
    brc::Preset preset (presetTree ("Lead"));

    // Pack and preset name together make the path: "Starter" and "Lead" give Starter/Lead.preset
    // under the presets folder.
    preset.setPack ("Starter");
    EXPECT_EQ (brc::getPresetFile (preset), data.presets().getChildFile ("Starter").getChildFile ("Lead.preset"));

    // A pack name has to be a single folder name. ".." would climb to the data folder, "a/b" would
    // reach a level deeper, and the backslash, a separator on Windows, is refused as well. A
    // refusal is an empty juce::File.
    for (const char* pack : { "", "..", "../Chords", "a/b", "a\\b" })
    {
        preset.setPack (pack);
        EXPECT_EQ (brc::getPresetFile (preset), juce::File()) << pack;
    }

    // Back to a good pack, so that an empty result below can only come from the preset's name.
    preset.setPack ("Starter");

    for (const char* name : { "", "..", "../../escape", "sub/dir" })
    {
        preset.setName (name);
        EXPECT_EQ (brc::getPresetFile (preset), juce::File()) << name;
    }
}

// Member order matters here. The data folder and the pack must be in place before the manager is
// constructed and scans them, and the log needs a manager to follow. Destruction runs the other
// way round, so the folder goes last.
class PresetSaving : public testing::Test
{
protected:
    ScopedDataFolder data;
    juce::File pack = writePack (data.presets(), "Starter", "Starter");
    brc::PresetManager presets;
    ActionLog actions { presets };
};

TEST_F (PresetSaving, ASaveWritesThePresetAndAnnouncesItOnlyOnSuccess)
{
    brc::Preset::Ptr preset = new brc::Preset (presetTree ("Pad", "Pads", juce::Uuid().toString(), false, { { "Synth-VCA1-Pan", 0.25 } }));
    preset->setPack ("Starter");

    ASSERT_TRUE (presets.savePreset (preset));
    const auto file = pack.getChildFile ("Pad.preset");
    ASSERT_TRUE (file.existsAsFile());
    // Reading builds a new tree, so == would fail, as it asks for the same shared node.
    // isEquivalentTo compares types, properties and children instead.
    EXPECT_TRUE (brc::readPresetTree (file).isEquivalentTo (preset->getTree()));

    // JUCE's default XML text: declaration and CR LF line ends.
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    // Two blanks of indentation per level, and a start tag longer than 60 characters moves its
    // later attributes onto lines of their own (name, tag and uuid do not fit on one).
    auto lines = juce::StringArray::fromLines (text);
    lines.removeEmptyStrings();
    ASSERT_GE (lines.size(), 4);
    EXPECT_TRUE (lines[1].startsWith ("<PRESET "));
    // A first line that does not end in '>' shows that the start tag runs on to the next line.
    EXPECT_FALSE (lines[1].trimEnd().endsWithChar ('>'));
    EXPECT_TRUE (text.contains ("\r\n  <PARAMS")) << text;

    // A pack folder that does not exist: nothing written, nothing announced.
    preset->setPack ("Missing");
    EXPECT_FALSE (presets.savePreset (preset));
    EXPECT_FALSE (data.presets().getChildFile ("Missing").exists());

    // Announcements arrive through the message loop, so it has to run before they are counted. The
    // one expected stands for the first save; the refused one adds nothing.
    orvelle::test::runTimersFor (20);
    EXPECT_EQ (actions.count ("PresetManager::presetSaved"), 1);
}

TEST_F (PresetSaving, AFailedWriteLeavesTheOldFileWhole)
{
    brc::Preset::Ptr preset = new brc::Preset (presetTree ("Keep"));
    preset->setPack ("Starter");
    ASSERT_TRUE (presets.savePreset (preset));
    const auto file = pack.getChildFile ("Keep.preset");
    const auto before = file.loadFileAsString();

    // A tree that cannot be written (invalid) must not replace what is there.
    brc::Preset::Ptr broken = new brc::Preset (juce::ValueTree());
    broken->setPack ("Starter");
    broken->setName ("Keep");
    EXPECT_FALSE (presets.savePreset (broken));
    EXPECT_EQ (file.loadFileAsString(), before);
    // Two entries also mean that the refused save left no visible temporary file beside the old
    // one.
    EXPECT_EQ (pack.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 2); // pack.xml and the preset
}

TEST_F (PresetSaving, SaveAsMakesAFavouriteCopyCurrentAndOverwritesASameNamedPreset)
{
    writePreset (pack, presetTree ("Bass", "Bass", "11111111111111111111111111111111"));
    // The manager scanned before this file was written, so it learns of "Bass" only through a
    // refresh.
    presets.refreshPacks();

    auto current = presets.getCurrentPreset();
    current->setFavorite (true);
    // Taken as text before the save, so the comparison holds whatever happens to the current
    // preset object.
    const auto oldUuid = current->getUuidString();

    ASSERT_TRUE (presets.savePresetAs ("Bass", "Starter", "Leads"));

    auto saved = presets.getCurrentPreset();
    EXPECT_EQ (saved->getName(), "Bass");
    EXPECT_EQ (saved->getPack(), "Starter");
    EXPECT_EQ (saved->getTag(), "Leads");
    EXPECT_TRUE (saved->isFavorite());
    EXPECT_TRUE (saved->isUserPreset());
    EXPECT_NE (saved->getUuidString(), oldUuid);
    // For trees == means the same shared node: the live state is the saved preset's own tree and
    // not a copy, so later edits land in that preset.
    EXPECT_EQ (presets.getPresetState(), saved->getTree());
    // The undo history belongs to the state before the save. Neither an open transaction nor an
    // earlier step may be left to act on the new tree.
    EXPECT_EQ (presets.getUndoManager().getNumActionsInCurrentTransaction(), 0);
    EXPECT_FALSE (presets.getUndoManager().canUndo());

    // The "Bass" written above has a uuid of all ones. Exactly one entry with the new uuid shows
    // that it was replaced in the catalogue and not joined by a second one.
    int inPack = 0;

    for (const auto& p : presets.getAllPresets())
        if (p->getName() == "Bass" && p->getPack() == "Starter")
        {
            ++inPack;
            EXPECT_EQ (p->getUuidString(), saved->getUuidString());
            EXPECT_TRUE (p->isFavorite());
        }

    EXPECT_EQ (inPack, 1);

    // Into a pack that does not exist: refused, the current preset stays.
    EXPECT_FALSE (presets.savePresetAs ("Elsewhere", "No Such Pack", "Leads"));
    EXPECT_EQ (presets.getCurrentPreset(), saved);
}

TEST_F (PresetSaving, ARenameWritesTheNewFileBeforeTheOldOneGoes)
{
    writePreset (pack, presetTree ("Old", "Keys", "22222222222222222222222222222222"));
    writePreset (pack, presetTree ("Other", "Keys", "33333333333333333333333333333333"));
    presets.refreshPacks();

    // Looks the preset up again by name for each use, since a rename can change the list. Gives
    // null if no preset has the name.
    auto find = [this] (const juce::String& name) -> brc::Preset::Ptr
    {
        for (const auto& p : presets.getAllPresets())
            if (p->getName() == name)
                return p;

        return nullptr;
    };

    // A name that names no file: refused, and the old file is still there.
    ASSERT_NE (find ("Old"), nullptr);
    EXPECT_FALSE (presets.editPresetName (find ("Old"), "../Escape"));
    EXPECT_TRUE (pack.getChildFile ("Old.preset").existsAsFile());
    EXPECT_EQ (find ("Old")->getName(), "Old");

    ASSERT_TRUE (presets.editPresetName (find ("Old"), "New"));
    EXPECT_FALSE (pack.getChildFile ("Old.preset").exists());
    // The uuid of twos moves along with the rename: the new file holds the same preset and not a
    // copy with a new identity.
    EXPECT_EQ (brc::readPresetTree (pack.getChildFile ("New.preset")).getProperty (brc::ids::uuid).toString(),
               "22222222222222222222222222222222");

    // Renaming onto another preset's name replaces that preset's file.
    ASSERT_TRUE (presets.editPresetName (find ("New"), "Other"));
    // "Old" became "New" and now "Other", still with the uuid of twos. The former "Other", with
    // the uuid of threes, is gone from the disk and from the list, which leaves one preset.
    EXPECT_EQ (brc::readPresetTree (pack.getChildFile ("Other.preset")).getProperty (brc::ids::uuid).toString(),
               "22222222222222222222222222222222");
    EXPECT_EQ (presets.getAllPresets().size(), 1u);
}

TEST_F (PresetSaving, RemovingASampleDropsItsSimplerEntriesAndSavesOnlyWhenOneWentAway)
{
    auto tree = presetTree ("Sampled");
    juce::ValueTree simplerA ("SIMPLERA"), simplerB ("SIMPLERB");

    // Two "aa" entries with a "bb" between them: the removal has to take all matches, not just the
    // first, and must spare the neighbour.
    for (const char* uuid : { "aa", "bb", "aa" })
    {
        // A new tree for each round, because a ValueTree is a handle to a shared node and a node
        // can have only one parent.
        juce::ValueTree sample ("SAMPLE");
        sample.setProperty ("sampleUuid", uuid, nullptr);
        simplerA.appendChild (sample, nullptr);
    }

    juce::ValueTree other ("SAMPLE");
    other.setProperty ("sampleUuid", "aa", nullptr);
    simplerB.appendChild (other, nullptr);
    tree.appendChild (simplerA, nullptr);
    tree.appendChild (simplerB, nullptr);

    brc::Preset::Ptr preset = new brc::Preset (tree);
    preset->setPack ("Starter");
    // Makes the preset current without saving it, so no Sampled.preset exists yet. The file's
    // appearance can then serve as the sign that a save took place.
    presets.updatePresetState (preset);

    presets.removeSampleReferences ("cc");
    EXPECT_FALSE (pack.getChildFile ("Sampled.preset").exists());

    presets.removeSampleReferences ("aa");
    // The test's handles still point at the nodes inside the live tree, so the removal shows here
    // directly: three entries less two leave "bb", and SIMPLERB goes from one to none.
    EXPECT_EQ (simplerA.getNumChildren(), 1);
    EXPECT_EQ (simplerA.getChild (0).getProperty ("sampleUuid").toString(), "bb");
    EXPECT_EQ (simplerB.getNumChildren(), 0);
    EXPECT_TRUE (pack.getChildFile ("Sampled.preset").existsAsFile());
}

TEST_F (PresetSaving, TheDefaultPresetLoadsWithoutFadeAndFallsBackToAFreshTree)
{
    // There is no default file yet, so this gives a fresh tree without children. The call also
    // creates the Extras folder, which the write further down needs.
    presets.loadDefaultPreset();
    EXPECT_TRUE (data.get().getChildFile ("Extras").isDirectory());
    EXPECT_EQ (presets.getCurrentPreset()->getName(), "Default");
    EXPECT_EQ (presets.getCurrentPreset()->getPack(), "My Sounds");
    EXPECT_EQ (presets.getPresetState().getNumChildren(), 0);
    // The load is complete when the call returns; it waits for neither the audio thread nor the
    // pool.
    EXPECT_FALSE (presets.isPresetLoading());

    auto tree = presetTree ("Init", "Default", juce::Uuid().toString(), false, { { "Synth-VCA1-Pan", 0.5 } });
    ASSERT_TRUE (brc::content::writeValueTreeToFile (tree, data.get().getChildFile ("Extras/Default.preset")));
    presets.loadDefaultPreset();
    EXPECT_TRUE (presets.getPresetState().isEquivalentTo (tree));

    // A damaged default file does not hand the managers an invalid tree.
    data.get().getChildFile ("Extras/Default.preset").replaceWithText ("<PRESET");
    presets.loadDefaultPreset();
    EXPECT_TRUE (presets.getPresetState().isValid());
    EXPECT_EQ (presets.getCurrentPreset()->getName(), "Default");

    orvelle::test::runTimersFor (20);
    // Three loads ran: without a file, with a good file and with a damaged one. Each announces its
    // end, the fallbacks included, and none announces a start.
    EXPECT_EQ (actions.count ("PresetManager::presetLoadStart"), 0);
    EXPECT_EQ (actions.count ("PresetManager::presetLoadFinished"), 3);
}
} // namespace
