// Blob looks: the default tree, applying a look by section type, refusing trees that are not
// looks, ".blob" files, and the four file and pack operations with the dialogs replaced.

#include "UiTestSupport.h"
#include "library/PresetManager.h"
#include "support/TestSupport.h"
#include "ui/visual/BlobConfig.h"
#include "ui/visual/BlobLookFiles.h"

#include <gtest/gtest.h>

namespace
{
using brc::BlobConfig;

// A ValueTree is a handle to shared data, so setting a property on the returned section changes
// the look it came from. A missing section gives an invalid tree, whose properties read as void.
juce::ValueTree section (const juce::ValueTree& look, const char* type) { return look.getChildWithName (type); }

// Text that is not well-formed XML gives an invalid tree. Attributes arrive as strings, which is
// why the tests cast to double or int before comparing numbers.
juce::ValueTree parse (const char* xml)
{
    auto element = juce::parseXML (juce::String (xml));
    return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
}

TEST (BlobConfigDefault, HoldsEverySectionAndPropertyInOrder)
{
    const auto look = BlobConfig::createDefault();
    ASSERT_TRUE (look.hasType ("BLOB_CONFIG"));
    EXPECT_EQ (look["title"].toString(), "Default Blob");

    struct Row
    {
        const char* section;
        std::vector<std::pair<const char*, juce::var>> properties;
    };

    // The casts from float matter: 0.1f widened to double is about 0.1000000015, which does not
    // compare equal to the double 0.1. A default stored as a float therefore has to be expected as
    // one.
    const Row rows[] = {
        { "ENVIRONMENT", { { "ambientLighting", 1.0 }, { "lightMap", 1.0 }, { "backgroundColor", "fffcc400" }, { "foregroundColor", "ff00bb61" }, { "skybox", false } } },
        { "MATERIAL", { { "surfaceColor", "ffffffff" }, { "surfaceGradient", 1 }, { "transparency", 1.0 }, { "roughness", (double) 0.1f }, { "metallic", (double) 0.3f }, { "clearcoat", 0.0 }, { "clearcoatRoughness", 0.0 }, { "flatShading", false }, { "wireframe", false } } },
        { "MACRO_NOISE", { { "distort", 0.5 }, { "distortAudioInfluence", 0.0 }, { "frequency", (double) 1.57f }, { "speed", 1.0 }, { "poleAmount", 1.0 } } },
        { "SURFACE_NOISE", { { "distort", (double) 0.6f }, { "distortAudioInfluence", 0.0 }, { "frequency", (double) 1.14f }, { "numberOfWaves", (double) 16.13f }, { "pitchControlsNumberOfWaves", false }, { "speed", 1.0 }, { "poleAmount", 1.0 } } },
        { "GEOMETRY", { { "segments", 260.0 }, { "fixNormals", true } } },
    };

    // The five rows above plus LIGHTING, which is checked on its own below because its content is
    // child lights and not properties.
    ASSERT_EQ (look.getNumChildren(), 6);

    for (int i = 0; i < 5; ++i)
    {
        const auto s = look.getChild (i);
        ASSERT_TRUE (s.hasType (rows[i].section)) << i;
        // The count is asserted first because the loop uses the property index to read the
        // expected list.
        ASSERT_EQ (s.getNumProperties(), (int) rows[i].properties.size()) << rows[i].section;

        for (int p = 0; p < s.getNumProperties(); ++p)
        {
            EXPECT_EQ (s.getPropertyName (p).toString(), rows[i].properties[(size_t) p].first) << rows[i].section;
            EXPECT_EQ (s[s.getPropertyName (p)], rows[i].properties[(size_t) p].second) << rows[i].properties[(size_t) p].first;
        }
    }

    const auto lighting = look.getChild (5);
    ASSERT_TRUE (lighting.hasType ("LIGHTING"));
    ASSERT_EQ (lighting.getNumChildren(), 3);
    // Only the first light shines by default; the other two exist at intensity 0.
    const double intensities[] = { 2.0, 0.0, 0.0 };

    for (int i = 0; i < 3; ++i)
    {
        const auto light = lighting.getChild (i);
        EXPECT_TRUE (light.hasType ("POINT_LIGHT"));
        EXPECT_EQ (light["color"].toString(), "ffffffff");
        EXPECT_EQ ((double) light["intensity"], intensities[i]);
        EXPECT_EQ ((double) light["positionY"], 3.0);
    }
}

//==============================================================================
class LookListener : public juce::ValueTree::Listener
{
public:
    // Registered on the root, this also hears changes in nested sections and lights. The entry
    // names the type of the changed tree, as in "MATERIAL.surfaceColor", so the point lights
    // cannot be told apart in the list.
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override { changes.add (tree.getType().toString() + "." + id.toString()); }

    juce::StringArray changes;
};

TEST (BlobConfigApply, SectionsInAnotherOrderLandOnTheirOwnSections)
{
    auto live = BlobConfig::createDefault();
    // This handle is taken before the look is applied, so that the test can tell later whether the
    // section was kept or replaced by a new one.
    const auto material = section (live, "MATERIAL");
    LookListener listener;
    live.addListener (&listener);

    // LIGHTING comes first here but last in the live tree, and ENVIRONMENT comes last but is first
    // there. Matching by position would put the file's values on the wrong sections. MACRO_NOISE,
    // SURFACE_NOISE and GEOMETRY are left out on purpose for the checks on missing sections.
    const auto file = parse (R"(<BLOB_CONFIG title="Reordered">
        <LIGHTING><POINT_LIGHT color="ffff0000" intensity="4" positionX="1" positionY="2" positionZ="3"/></LIGHTING>
        <MATERIAL surfaceColor="ff00ff00" surfaceGradient="10" transparency="0.5" roughness="0.2" metallic="0.9"
                  clearcoat="0" clearcoatRoughness="0" flatShading="0" wireframe="1"/>
        <ENVIRONMENT ambientLighting="0.25" lightMap="2" backgroundColor="ff112233" foregroundColor="ff445566" skybox="0"/>
      </BLOB_CONFIG>)");
    // An empty text means that the tree is an acceptable look.
    ASSERT_EQ (BlobConfig::findProblem (file), "");

    BlobConfig::applyLook (file, live);

    EXPECT_EQ (live["title"].toString(), "Reordered");
    EXPECT_EQ (section (live, "ENVIRONMENT")["backgroundColor"].toString(), "ff112233");
    EXPECT_EQ ((double) section (live, "ENVIRONMENT")["ambientLighting"], 0.25);
    EXPECT_FALSE (section (live, "ENVIRONMENT").hasProperty ("surfaceColor"));
    EXPECT_EQ (section (live, "MATERIAL")["surfaceColor"].toString(), "ff00ff00");
    EXPECT_EQ ((int) section (live, "MATERIAL")["surfaceGradient"], 10);

    // Sections the file lacks keep their values; the tree's objects are the same ones.
    EXPECT_EQ ((double) section (live, "GEOMETRY")["segments"], 260.0);
    // Equality of ValueTrees means the same underlying object, not the same content. Code that
    // holds a section handle or listens to it depends on applyLook editing in place.
    EXPECT_EQ (section (live, "MATERIAL"), material);
    EXPECT_EQ (live.getChild (1), material);

    // Only the first light was given: the others keep theirs.
    const auto lighting = section (live, "LIGHTING");
    EXPECT_EQ (lighting.getChild (0)["color"].toString(), "ffff0000");
    EXPECT_EQ ((double) lighting.getChild (0)["positionY"], 2.0);
    EXPECT_EQ ((double) lighting.getChild (1)["positionY"], 3.0);
    EXPECT_EQ (lighting.getNumChildren(), 3);

    // The renderer hears about every change as it happens.
    EXPECT_TRUE (listener.changes.contains ("MATERIAL.surfaceColor"));
    EXPECT_TRUE (listener.changes.contains ("POINT_LIGHT.positionY"));
    // The tree stores a plain pointer to the listener, and the listener is destroyed before live,
    // so it is taken off while both exist.
    live.removeListener (&listener);
}

TEST (BlobConfigApply, MissingPropertiesAreRemovedAndAnEmptyLookOnlyDropsTheTitle)
{
    auto live = BlobConfig::createDefault();
    // A section that is present replaces its counterpart completely: GEOMETRY names only segments,
    // so fixNormals goes. This differs from a section that is absent, which leaves the live one
    // untouched.
    BlobConfig::applyLook (parse (R"(<BLOB_CONFIG title="x"><GEOMETRY segments="12"/></BLOB_CONFIG>)"), live);
    EXPECT_EQ ((double) section (live, "GEOMETRY")["segments"], 12.0);
    EXPECT_FALSE (section (live, "GEOMETRY").hasProperty ("fixNormals"));

    // Copying the handle would only share the data and change along with live, so the comparison
    // needs a deep copy.
    auto before = live.createCopy();
    BlobConfig::applyLook (juce::ValueTree ("BLOB_CONFIG"), live);
    // The title is a property of the root, and the root is present in the empty look, so the rule
    // for missing properties removes it.
    EXPECT_FALSE (live.hasProperty ("title"));
    before.removeProperty ("title", nullptr);
    EXPECT_TRUE (live.isEquivalentTo (before));
}

TEST (BlobConfigApply, AnEmptyPackLookReceivesTheWholeLookWhenAsked)
{
    juce::ValueTree pack ("BLOB_CONFIG");
    auto live = BlobConfig::createDefault();
    // A value other than the default, two levels down, shows that the later copy includes the
    // lights and does not merely recreate a default look.
    section (live, "LIGHTING").getChild (2).setProperty ("intensity", 5.0, nullptr);

    BlobConfig::applyLook (live, pack);
    // By default applyLook writes only to sections the target already has, and this pack has none.
    EXPECT_EQ (pack.getNumChildren(), 0);

    // The third argument lets sections missing from the target be created, so the bare root ends
    // up with the whole look.
    BlobConfig::applyLook (live, pack, true);
    EXPECT_TRUE (pack.isEquivalentTo (live));
}

TEST (BlobConfigApply, TreesThatAreNotLooksAreRefused)
{
    // Each pair is the XML and the problem text expected for it. The last two rows show what is
    // allowed: sections in another order, sections left out, and a look with no content at all.
    const std::pair<const char*, const char*> cases[] = {
        { "<PRESET/>", "not a BLOB_CONFIG tree" },
        { "<BLOB_CONFIG><MATERIAL/><SHADOWS/></BLOB_CONFIG>", "unknown section SHADOWS" },
        { "<BLOB_CONFIG><MATERIAL/><MATERIAL/></BLOB_CONFIG>", "section MATERIAL given twice" },
        { "<BLOB_CONFIG><LIGHTING><POINT_LIGHT/><SPOT_LIGHT/></LIGHTING></BLOB_CONFIG>", "unknown light SPOT_LIGHT" },
        { "<BLOB_CONFIG title=\"t\"><GEOMETRY/><ENVIRONMENT/></BLOB_CONFIG>", "" },
        { "<BLOB_CONFIG/>", "" },
    };

    for (const auto& [xml, problem] : cases)
        EXPECT_EQ (BlobConfig::findProblem (parse (xml)), problem) << xml;

    EXPECT_EQ (BlobConfig::findProblem (BlobConfig::createDefault()), "");
    // An invalid tree gets the same answer as a wrong root type, so a failed parse needs no check
    // of its own before findProblem.
    EXPECT_EQ (BlobConfig::findProblem (juce::ValueTree()), "not a BLOB_CONFIG tree");
}

//==============================================================================
TEST (BlobFile, ALookRoundTripsThroughAFile)
{
    const auto folder = orvelle::test::makeFreshFolder ("blob");
    auto look = BlobConfig::createDefault();
    // Both edits differ from the defaults. The look is later applied to a fresh default tree, so
    // values lost on the way would show up as a difference.
    section (look, "MATERIAL").setProperty ("wireframe", true, nullptr);
    // Colours are stored as eight hex digits with alpha first. The alpha of 80 shows that
    // transparency survives the file too.
    section (look, "ENVIRONMENT").setProperty ("backgroundColor", juce::Colour (0x80123456).toString(), nullptr);

    const auto file = folder.getChildFile ("Mine.blob");
    ASSERT_TRUE (BlobConfig::writeFile (look, file));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (text.contains ("<BLOB_CONFIG title=\"Default Blob\">"));
    EXPECT_TRUE (text.contains ("wireframe=\"1\""));
    EXPECT_TRUE (text.contains ("backgroundColor=\"80123456\""));

    const auto read = BlobConfig::readFile (file);
    ASSERT_TRUE (read.has_value());
    auto live = BlobConfig::createDefault();
    BlobConfig::applyLook (*read, live);
    // This compares content through var equality, which converts between types, so a number or
    // bool can match its text form from the XML.
    EXPECT_TRUE (live.isEquivalentTo (look));
    EXPECT_EQ (juce::Colour::fromString (section (live, "ENVIRONMENT")["backgroundColor"].toString()), juce::Colour (0x80123456));

    // Nothing is left behind besides the file.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // Without the ignoreHiddenFiles flag this count includes hidden files, so a hidden temporary
    // file left by the write would make it 2.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (BlobFile, FilesThatAreNotLooksReadAsNothing)
{
    const auto folder = orvelle::test::makeFreshFolder ("blob-bad");
    // The rows fail at different stages: text that is no XML, XML with another root, the right
    // root with an unknown section, and a file with no bytes.
    const std::pair<const char*, const char*> cases[] = {
        { "text.blob", "this is not xml" },
        { "preset.blob", "<?xml version=\"1.0\"?><PRESET/>" },
        { "unknown.blob", "<?xml version=\"1.0\"?><BLOB_CONFIG><FOG density=\"1\"/></BLOB_CONFIG>" },
        { "empty.blob", "" },
    };

    for (const auto& [name, text] : cases)
    {
        const auto file = folder.getChildFile (name);
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_FALSE (BlobConfig::readFile (file).has_value()) << name;
    }

    EXPECT_FALSE (BlobConfig::readFile (folder.getChildFile ("missing.blob")).has_value());
    // The parent folders do not exist, and the write is expected to report failure.
    EXPECT_FALSE (BlobConfig::writeFile (BlobConfig::createDefault(), folder.getChildFile ("no/such/folder.blob")));
}

//==============================================================================
class FakeDialogs : public brc::BlobLookFiles::Dialogs
{
public:
    // Answers at once, before returning, so a test can check the outcome right after the
    // operation. The request is recorded even when the chooser is then cancelled.
    void chooseFile (bool forSaving, const juce::String& title, const juce::File& startFolder,
                     const juce::String& pattern, std::function<void (const juce::File&)> done) override
    {
        asks.add (juce::String (forSaving ? "save " : "load ") + title + " " + pattern);
        folders.add (startFolder.getFullPathName());

        // A default File stands for a cancelled chooser, and in that case done is not called at
        // all.
        if (chosen != juce::File())
            done (chosen);
    }

    void showMessage (const juce::String& title, const juce::String& text) override { messages.add (title + ": " + text); }

    // Set by a test before it runs an operation; it stays in force for later ones until changed.
    juce::File chosen;
    juce::StringArray asks, folders, messages;
};

// The engine and its "Looks" pack are set up once for the suite, so what a test saves into the
// pack remains there for later tests. The live look, dialogs and folder are made anew for each
// test.
class BlobLookOperations : public orvelle::uitest::EngineSuite
{
protected:
    static void SetUpTestSuite()
    {
        // The base class has to run first because the lines below already use its engine. The pack
        // operations under test work on the loaded pack, which the tests expect to be "Looks".
        EngineSuite::SetUpTestSuite();
        auto& presets = engine().getPresetManager();
        ASSERT_TRUE (presets.createNewPack ("Looks"));
        ASSERT_TRUE (presets.savePresetAs ("Blobby", "Looks", ""));
    }

    // Dereferences the lookup directly, so it relies on the suite setup having created the pack.
    brc::PresetPack& pack() { return *engine().getPresetManager().getPackWithName ("Looks"); }

    juce::ValueTree live = BlobConfig::createDefault();
    FakeDialogs dialogs;
    // Takes live and the address of dialogs, so both must stay declared above it: members are
    // initialised in order of declaration.
    brc::BlobLookFiles files { engine(), live, &dialogs };
    juce::File folder = orvelle::test::makeFreshFolder ("looks");
};

TEST_F (BlobLookOperations, LoadingAppliesAGoodFileAndRefusesABadOneWithTheMessage)
{
    auto other = BlobConfig::createDefault();
    section (other, "MATERIAL").setProperty ("metallic", 0.75, nullptr);
    dialogs.chosen = folder.getChildFile ("good.blob");
    ASSERT_TRUE (BlobConfig::writeFile (other, dialogs.chosen));

    files.loadBlobFromFile();
    EXPECT_EQ ((double) section (live, "MATERIAL")["metallic"], 0.75);
    EXPECT_EQ (dialogs.asks, juce::StringArray ("load Load Blob *.blob"));
    // The chooser is expected to open in the folder that holds the current preset's file.
    EXPECT_EQ (dialogs.folders[0], getPresetFile (*engine().getPresetManager().getCurrentPreset()).getParentDirectory().getFullPathName());
    EXPECT_TRUE (dialogs.messages.isEmpty());

    const auto before = live.createCopy();
    dialogs.chosen = folder.getChildFile ("bad.blob");
    // Well-formed XML with the wrong root, so the refusal comes from the look check and not from
    // the XML parser.
    ASSERT_TRUE (dialogs.chosen.replaceWithText ("<?xml version=\"1.0\"?><PACK/>"));
    files.loadBlobFromFile();
    // A refused file must leave the live look exactly as it was, with nothing partly applied.
    EXPECT_TRUE (live.isEquivalentTo (before));
    EXPECT_EQ (dialogs.messages, juce::StringArray ("Blob File Failed to Load: The Blob file you selected failed to load. "
                                                    "The data in that file may be corrupt or an older file format."));

    // A cancelled chooser does nothing.
    dialogs.chosen = juce::File();
    files.loadBlobFromFile();
    EXPECT_TRUE (live.isEquivalentTo (before));
    // The one message is still that of the bad file above; cancelling adds none.
    EXPECT_EQ (dialogs.messages.size(), 1);
}

TEST_F (BlobLookOperations, SavingWritesTheLiveLookToTheChosenFile)
{
    section (live, "GEOMETRY").setProperty ("segments", 64.0, nullptr);
    dialogs.chosen = folder.getChildFile ("saved.blob");
    files.saveBlobToFile();
    EXPECT_EQ (dialogs.asks, juce::StringArray ("save Save Blob *.blob"));

    // Reading the file back through readFile also shows that a saved look passes the check made on
    // loading.
    const auto read = BlobConfig::readFile (dialogs.chosen);
    ASSERT_TRUE (read.has_value());
    EXPECT_TRUE (read->isEquivalentTo (live));
}

TEST_F (BlobLookOperations, ThePackLookIsTakenAndWrittenBack)
{
    section (live, "MACRO_NOISE").setProperty ("speed", 2.5, nullptr);
    files.saveToLoadedPack();
    EXPECT_EQ ((double) section (pack().getBlobSettings(), "MACRO_NOISE")["speed"], 2.5);

    // pack.xml now holds it.
    const auto packXml = pack().getFolder().getChildFile ("pack.xml").loadFileAsString();
    // The other speed, in SURFACE_NOISE, is still 1, so this text can only come from the
    // MACRO_NOISE edit.
    EXPECT_TRUE (packXml.contains ("speed=\"2.5\""));

    // Moving live away from the saved value gives the reset something to undo. It also shows that
    // the pack keeps its own copy: if it shared the live tree, it would now hold 0.5 as well.
    section (live, "MACRO_NOISE").setProperty ("speed", 0.5, nullptr);
    files.resetToPackBlob();
    EXPECT_EQ ((double) section (live, "MACRO_NOISE")["speed"], 2.5);

    section (live, "MACRO_NOISE").setProperty ("speed", 0.5, nullptr);
    files.applyLoadedPresetLook();
    EXPECT_EQ ((double) section (live, "MACRO_NOISE")["speed"], 2.5);
    // The look saved to the pack kept the default background, and the pack reports that colour.
    EXPECT_EQ (pack().getBackgroundColour(), juce::Colour (0xfffcc400));
}
} // namespace
