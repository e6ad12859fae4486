// Packs: the pack.xml record and its pictures, create, rename and delete kept inside "Presets",
// and the export of a pack with its samples, palettes and instruments read back by an import
// into another, empty data folder. Hostile packs (pipes, sockets, devices, links out of the
// pack), imports taken back after a failed copy, and exports that keep every palette and follow
// no link out of the library.

#include "LibraryFixtures.h"

#include "BinaryData.h"

#include "core/FileAccess.h"
#include "core/Identifiers.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "library/presets/ContentXml.h"
#include "support/HostileFiles.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <map>
#include <sys/resource.h>

namespace
{
using namespace orvelle::librarytest;

// One call of the notifier, copied so that a test can still look at it after the manager has
// returned.
struct Notice
{
    bool warning;
    juce::String title, text;
};

/** A manager whose message boxes are recorded. */
struct Packs
{
    Packs()
    {
        presets = std::make_unique<brc::PresetManager>();
        // The notifier keeps the address of this object, so a Packs has to stay where it was
        // built. Notices are appended in the order they arrive, which makes the last one the
        // outcome of the latest operation that reported anything.
        presets->setNotifier ([this] (bool warning, const juce::String& title, const juce::String& text)
                              { notices.push_back ({ warning, title, text }); });
    }

    // Gives an empty title when nothing was reported, so a comparison fails cleanly. Tests that
    // read notices.back() directly need at least one notice to be there.
    juce::String lastTitle() const { return notices.empty() ? juce::String() : notices.back().title; }

    std::unique_ptr<brc::PresetManager> presets;
    std::vector<Notice> notices;
};

//==============================================================================
TEST (PackRecord, PackXmlKeepsTheAttributeOrderAndTheStoredDate)
{
    // The data folder is declared before the manager in these tests. The variable then already
    // points at the empty folder when the manager is built, and the folder is deleted after the
    // manager is gone.
    ScopedDataFolder data;
    data.presets().getChildFile ("Fresh").createDirectory();
    Packs packs;

    // Nothing but the title is set here, so the description, date and BLOB_CONFIG found in the
    // file below were filled in by PresetPack or by the save.
    juce::ValueTree tree (brc::ids::PACK);
    tree.setProperty (brc::ids::title, "Fresh", nullptr);
    brc::PresetPack pack (tree);
    ASSERT_TRUE (packs.presets->savePackFile (pack));

    const auto xml = juce::parseXML (data.presets().getChildFile ("Fresh/pack.xml"));
    ASSERT_NE (xml, nullptr);
    // The order is checked by index over the first four attributes, so a further attribute may
    // follow them without failing the test.
    ASSERT_GE (xml->getNumAttributes(), 4);
    EXPECT_EQ (xml->getAttributeName (0), "title");
    EXPECT_EQ (xml->getAttributeName (1), "description");
    EXPECT_EQ (xml->getAttributeName (2), "date");
    EXPECT_EQ (xml->getAttributeName (3), "user_pack");
    EXPECT_EQ (xml->getStringAttribute ("description"), "Pack description");
    ASSERT_NE (xml->getFirstChildElement(), nullptr);
    EXPECT_EQ (xml->getFirstChildElement()->getTagName(), "BLOB_CONFIG");

    // ISO 8601 with milliseconds and the offset: 2024-03-05T14:07:09.250+01:00 or ...Z.
    const auto date = xml->getStringAttribute ("date");
    // In 2024-03-05T14:07:09.250+01:00 the date takes indexes 0 to 9, T is at 10, the time runs
    // from 11 to 18 and the point is at 19. What follows the point is "250+01:00", 9 characters,
    // or it ends in Z. Both forms are accepted because the offset depends on the time zone of the
    // machine.
    EXPECT_EQ (date[10], 'T');
    EXPECT_EQ (date[19], '.');
    EXPECT_TRUE (date.endsWithChar ('Z') || date.fromLastOccurrenceOf (".", false, false).length() == 9) << date;

    // A date that is already in the tree must survive the construction of the record, otherwise a
    // pack would look new each time it is loaded. The same tree has no title, which shows the
    // default one.
    juce::ValueTree dated (brc::ids::PACK);
    dated.setProperty (brc::ids::date, "2020-01-02T03:04:05.000Z", nullptr);
    brc::PresetPack old (dated);
    EXPECT_EQ (old.getState()[brc::ids::date].toString(), "2020-01-02T03:04:05.000Z");
    EXPECT_EQ (old.getTitle(), "New Pack");

    // pack.xml of 0 bytes: titled after the file; a damaged one: no title (and the scan skips it).
    const auto empty = data.get().getChildFile ("pack.xml");
    // Despite its name, loadFromFolder is given the path of pack.xml itself. That is why the title
    // taken from the file name is "pack" and not the name of the folder.
    empty.create();
    EXPECT_EQ (brc::PresetPack::loadFromFolder (empty)->getTitle(), "pack");
    empty.replaceWithText ("<PACK title=\"x\"");
    EXPECT_EQ (brc::PresetPack::loadFromFolder (empty)->getTitle(), "");
}

TEST (PackRecord, PicturesFallBackToTheDefaultAndAcceptUpperCaseExtensions)
{
    ScopedDataFolder data;
    auto folder = writePack (data.presets(), "Pictured", "Pictured");

    // The expected size comes from the embedded picture itself, so replacing that picture with one
    // of another size needs no change here.
    const auto fallback = juce::ImageFileFormat::loadFrom (BinaryData::preset_pack_default_image_png,
                                                           (size_t) BinaryData::preset_pack_default_image_pngSize);
    ASSERT_TRUE (fallback.isValid());

    auto pack = brc::PresetPack::loadFromFolder (folder.getChildFile ("pack.xml"));
    EXPECT_EQ (pack->squareImage.getBounds(), fallback.getBounds());
    EXPECT_EQ (pack->smallSquareImage.getBounds(), fallback.getBounds());

    // The sides differ (7 by 5), so a picture loaded with width and height swapped would be
    // noticed, and so would the default if it were still shown.
    juce::Image picture (juce::Image::RGB, 7, 5, true);
    picture.setPixelAt (1, 1, juce::Colours::red);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (picture, png);
    folder.getChildFile ("pack_square.PNG").replaceWithData (png.getData(), png.getDataSize());
    folder.getChildFile ("pack_rectangle.txt").replaceWithText ("not a picture");

    // The first record was built before the picture files existed, so the pack is loaded a second
    // time to pick them up.
    pack = brc::PresetPack::loadFromFolder (folder.getChildFile ("pack.xml"));
    EXPECT_EQ (pack->squareImage.getWidth(), 7);
    EXPECT_EQ (pack->squareImage.getHeight(), 5);
    EXPECT_EQ (pack->rectangleImage.getBounds(), fallback.getBounds()); // a .txt file is no picture
}

//==============================================================================
TEST (PackFolders, CreateRenameAndDeleteKeepThePackChordsAndCatalogueInStep)
{
    ScopedDataFolder data;
    Packs packs;
    auto& presets = *packs.presets;

    // Creating a pack makes two folders of one name, below Presets and below Chords. The checks
    // that follow cover both, as well as the record in the catalogue.
    ASSERT_TRUE (presets.createNewPack ("Mine"));
    const auto folder = data.presets().getChildFile ("Mine");
    EXPECT_TRUE (folder.getChildFile ("pack.xml").existsAsFile());
    EXPECT_TRUE (data.get().getChildFile ("Chords/Mine").isDirectory());
    auto pack = presets.getPackWithName ("Mine");
    ASSERT_NE (pack, nullptr);
    EXPECT_TRUE (pack->isUserPack());
    EXPECT_TRUE (pack->getBlobSettings().getChildWithName (brc::ids::ENVIRONMENT).isValid());
    // A default Colour is transparent black, so this shows that the new pack was given a colour at
    // all. Which one it is gets tested separately, in
    // NewPacksGetColoursOfTheirOwnThatAreNotTheAccent.
    EXPECT_NE (pack->getBackgroundColour(), juce::Colour());

    // A pack "My Sounds" with blob settings of its own lends them to new packs, but not its
    // colours: a new pack's are its own.
    auto mySounds = writePack (data.presets(), "My Sounds", "My Sounds");
    mySounds.getChildFile ("pack.xml").replaceWithText (
        "<PACK title=\"My Sounds\"><BLOB_CONFIG><ENVIRONMENT backgroundColor=\"ff123456\"/>"
        "<MATERIAL surfaceColor=\"ff654321\"/></BLOB_CONFIG></PACK>");
    // The pack was written straight to disk behind the manager's back, so the catalogue has to be
    // scanned again before createNewPack can find "My Sounds" and borrow from it.
    presets.refreshPacks();
    ASSERT_TRUE (presets.createNewPack ("Second"));
    const auto second = presets.getPackWithName ("Second");
    // The material colour shows that the borrowing took place. Without this check, the two colour
    // comparisons below would also pass if the settings of "My Sounds" had been ignored entirely.
    EXPECT_EQ (second->getBlobSettings().getChildWithName ("MATERIAL")["surfaceColor"].toString(), "ff654321");
    EXPECT_NE (second->getBackgroundColour(), juce::Colour (0xff123456));
    EXPECT_NE (second->getBackgroundColour(), presets.getPackWithName ("Mine")->getBackgroundColour());

    // The pack gets one preset and one palette, so that the rename has something to carry in the
    // folder below Presets and in the one below Chords. Both files are again written directly,
    // hence the refresh.
    writePreset (folder, presetTree ("Lead"));
    data.get().getChildFile ("Chords/Mine/Lead.palette").replaceWithText ("<CHORD_PALETTE_LIST/>");
    presets.refreshPacks();

    // A rename has to move four things together: the folder below Presets, the folder of the same
    // name below Chords, the pack name that the catalogue's presets report, and the title in
    // pack.xml. Presets name their palettes by a path that starts with the pack's folder, so a
    // Chords folder left behind would part them from their palettes.
    ASSERT_TRUE (presets.renamePack (presets.getPackWithName ("Mine"), "Ours"));
    EXPECT_FALSE (folder.exists());
    EXPECT_TRUE (data.presets().getChildFile ("Ours/Lead.preset").existsAsFile());
    EXPECT_TRUE (data.get().getChildFile ("Chords/Ours/Lead.palette").existsAsFile());
    EXPECT_EQ (presets.getAllPresets()[0]->getPack(), "Ours");
    EXPECT_EQ (juce::parseXML (data.presets().getChildFile ("Ours/pack.xml"))->getStringAttribute ("title"), "Ours");

    // A taken name warns and changes nothing.
    EXPECT_FALSE (presets.renamePack (presets.getPackWithName ("Ours"), "Second"));
    EXPECT_EQ (packs.lastTitle(), "Pack name already exists");

    // Deleting has to remove the same pair of folders and the catalogue entry. The pack is looked
    // up anew under its new title, since "Mine" no longer names anything.
    ASSERT_TRUE (presets.deletePack (presets.getPackWithName ("Ours")));
    EXPECT_FALSE (data.presets().getChildFile ("Ours").exists());
    EXPECT_FALSE (data.get().getChildFile ("Chords/Ours").exists());
    EXPECT_EQ (presets.getPackWithName ("Ours"), nullptr);
}

/** The contrast ratio of two opaque colours, from their relative luminances (sRGB). */
double contrastOf (juce::Colour a, juce::Colour b)
{
    // Luminance undoes the sRGB curve for each channel and then weighs the three by how bright
    // they look. The weights add up to 1, so black gives 0 and white gives 1. Alpha is not read,
    // which is why the callers check that the colours are opaque.
    const auto luminance = [] (juce::Colour c)
    {
        const auto channel = [] (juce::uint8 v)
        {
            const double x = v / 255.0;
            // The curve has a straight part near black. A channel value of 10 gives 0.0392 and is
            // divided by 12.92, while 11 gives 0.0431 and already takes the power branch.
            return x <= 0.04045 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };
    // The lighter colour goes on top, so the order of the arguments does not matter and the ratio
    // is never below 1. Black against white gives 1.05 / 0.05 = 21, the largest ratio there is;
    // the added 0.05 also keeps the division away from zero.
    const double la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

TEST (PackFolders, NewPacksGetColoursOfTheirOwnThatAreNotTheAccent)
{
    ScopedDataFolder data;
    Packs packs;
    auto& presets = *packs.presets;
    const juce::Colour accent (0xfffcc400);

    // A pack the user made before, stored in the accent: kept as it is on disk.
    auto old = writePack (data.presets(), "Old", "Old");
    // The whole text is kept in a variable so that the file can be compared with it character for
    // character at the end. Checking the colour alone would miss a pack.xml that was merely
    // rewritten.
    const juce::String oldXml = "<PACK title=\"Old\" user_pack=\"1\"><BLOB_CONFIG><ENVIRONMENT backgroundColor=\"fffcc400\" "
                                "foregroundColor=\"ff00bb61\"/></BLOB_CONFIG></PACK>";
    old.getChildFile ("pack.xml").replaceWithText (oldXml);
    presets.refreshPacks();

    std::vector<juce::Colour> windows;

    // "My Sounds" comes last because a pack of that title lends its settings to packs made after
    // it. Created earlier, it would change what the following names are tested on.
    for (const auto* name : { "One", "Two", "Three", "Four", "Five", "Six", "Seven", "My Sounds" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (presets.createNewPack (name));
        const auto pack = presets.getPackWithName (name);
        ASSERT_NE (pack, nullptr);
        const auto window = pack->getBackgroundColour(), main = pack->getForegroundColour();
        // contrastOf leaves alpha out, so the ratios below mean something only when both colours
        // are opaque.
        EXPECT_TRUE (window.isOpaque());
        EXPECT_TRUE (main.isOpaque());

        // The held keys and lit transformer keys (the accent) and the labels (near white) keep
        // their contrast on the window colour, and so does the pack's main colour.
        EXPECT_GE (contrastOf (window, accent), 4.5) << window.toString();
        EXPECT_GE (contrastOf (window, juce::Colour (0xfff1f1f1)), 4.5) << window.toString();
        EXPECT_GE (contrastOf (window, main), 3.0) << main.toString();

        // Written to its pack.xml, as read back by the scan.
        const auto xml = juce::parseXML (data.presets().getChildFile (name).getChildFile ("pack.xml"));
        ASSERT_NE (xml, nullptr);
        const auto* environment = xml->getChildByName ("BLOB_CONFIG") != nullptr ? xml->getChildByName ("BLOB_CONFIG")->getChildByName ("ENVIRONMENT") : nullptr;
        ASSERT_NE (environment, nullptr);
        EXPECT_EQ (juce::Colour::fromString (environment->getStringAttribute ("backgroundColor")), window);
        // Collected in creation order. The comparison after the loop takes the first six, so later
        // packs may repeat a colour.
        windows.push_back (window);
    }

    // The first packs each get a colour no other pack has.
    for (size_t i = 0; i < 6; ++i)
        for (size_t j = i + 1; j < 6; ++j)
            EXPECT_NE (windows[i], windows[j]) << i << " and " << j;

    EXPECT_EQ (old.getChildFile ("pack.xml").loadFileAsString(), oldXml);
    EXPECT_EQ (presets.getPackWithName ("Old")->getBackgroundColour(), accent);
}

TEST (PackFolders, CraftedTitlesAreRefusedAndNothingOutsideChanges)
{
    ScopedDataFolder data;
    // The victim lies in Chords, a sibling of Presets. Presets joined with "../Chords" is exactly
    // that folder, so an operation that took such a title at its word would rename or delete it.
    auto victim = data.get().getChildFile ("Chords/Keep/Important.palette");
    victim.getParentDirectory().createDirectory();
    victim.replaceWithText ("<CHORD_PALETTE_LIST/>");
    writePack (data.presets(), "Real", "Real");
    data.get().getChildFile ("Instruments").createDirectory();

    Packs packs;
    auto& presets = *packs.presets;
    // Taken after the manager is built, so that anything it creates on starting up does not count
    // as a change.
    const auto before = data.listEverything();

    // Joined to the Presets folder, "" and "." give Presets itself and ".." gives the data folder,
    // so deleting such a pack would take the whole library along. "a/b" would reach into another
    // folder, and the backslash form is a path on Windows.
    const char* crafted[] { "../Chords", "", "Presets", "a/b", "..\\Chords", "..", "." };

    for (const auto* name : crafted)
    {
        EXPECT_FALSE (presets.createNewPack (name)) << name;
        EXPECT_FALSE (presets.renamePack (presets.getPackWithName ("Real"), name)) << name;

        // A record whose title came from a hostile pack.xml.
        juce::ValueTree tree (brc::ids::PACK);
        tree.setProperty (brc::ids::title, name, nullptr);
        // The record is built by hand, so the title reaches delete, rename and export without
        // having passed createNewPack. These operations therefore have to check the title of the
        // record itself, and not just a new name typed by the user. "Fine" is a valid new name,
        // which leaves the record's title as the reason for the refusal.
        brc::PresetPack::Ptr hostile = new brc::PresetPack (tree);
        EXPECT_FALSE (presets.deletePack (hostile)) << name;
        EXPECT_FALSE (presets.renamePack (hostile, "Fine")) << name;
        EXPECT_FALSE (presets.exportPackTo (hostile, "Fine", data.get().getChildFile ("Exports"))) << name;
    }

    // One comparison after all the names is enough, since a change made by an earlier call would
    // still show. The listing also covers the Exports folder, which a refused export must not
    // create.
    EXPECT_EQ (data.listEverything(), before);
    EXPECT_TRUE (victim.existsAsFile());
}

// The export's log lists what was in the pack before the copy and what arrived, one line per entry
// directly in each folder, so a user's report shows which files travelled.
TEST (PackExchange, ExportLogListsTheSourceAndDestinationEntries)
{
    ScopedDataFolder data;
    auto pack = writePack (data.presets(), "Listed", "Listed");
    // Together with pack.xml, a subfolder and a file give the log both kinds of entry to mark,
    // (DIR) and (FILE).
    pack.getChildFile ("Art").createDirectory();
    pack.getChildFile ("notes.txt").replaceWithText ("kept");

    const auto exports = data.get().getChildFile ("Exports");
    exports.createDirectory();

    Packs packs;
    // Installed after the manager is built, so the captured lines start with the export. The
    // logger in use before comes back when this object goes.
    LogCapture logs;
    packs.presets->exportPackTo (packs.presets->getPackWithName ("Listed"), "Listed Copy", exports);
    ASSERT_TRUE (exports.getChildFile ("Listed Copy/notes.txt").existsAsFile());

    // indexOf needs the whole line to match and gives -1 when there is none, which the assertions
    // below turn into a failure that prints the log. The second assertion also fixes the order:
    // the source is listed before the destination.
    const auto source = logs.lines.indexOf ("PresetManager: Contents of SOURCE pack:");
    const auto destination = logs.lines.indexOf ("PresetManager: Contents of DESTINATION pack:");
    ASSERT_GE (source, 0) << logs.lines.joinIntoString ("\n");
    ASSERT_GT (destination, source) << logs.lines.joinIntoString ("\n");

    for (const auto start : { source, destination })
    {
        juce::StringArray entries;
        // The entries form an unbroken run after their heading, so the first line with another
        // beginning ends the list. "PresetManager:   - Art (DIR)" is cut down to "Art (DIR)".
        for (int i = start + 1; i < logs.lines.size() && logs.lines[i].startsWith ("PresetManager:   - "); ++i)
            entries.add (logs.lines[i].fromFirstOccurrenceOf ("- ", false, false));

        // The log follows the order of the directory, which is not fixed. The sort is
        // case-sensitive, so "Art" stands before "notes.txt".
        entries.sort (false);
        EXPECT_EQ (entries, juce::StringArray ({ "Art (DIR)", "notes.txt (FILE)", "pack.xml (FILE)" })) << entries.joinIntoString (", ");
    }
}

//==============================================================================
/** An in-memory sample library over one data folder's "Samples" folder. */
struct FakeSamples : public brc::PresetManager::SampleLibrary
{
    std::optional<brc::SampleDescriptor> findSample (const juce::String& uuid) const override
    {
        if (const auto it = rows.find (uuid); it != rows.end())
            return it->second;

        return std::nullopt;
    }

    juce::File getSampleFile (const brc::SampleDescriptor& d) const override
    {
        // A sample that is linked rather than copied into the library has an original path, and
        // that one wins over the local path.
        if (d.originalPath.isNotEmpty())
            return juce::File (d.originalPath);

        // The local path begins with a slash, as in "/Drums/hit.wav", so it is appended as text.
        // getChildFile would take it for an absolute path and leave the library. The Samples
        // folder is asked for at each call and not stored in the fake.
        return juce::File (brc::FileManager::getInstance()->getSamplesFolder().getFullPathName() + d.localPath);
    }

    bool addPackSample (const brc::SampleDescriptor& d, const juce::File& source, const juce::String& packTitle) override
    {
        auto copy = d;
        // For hit.wav from "Shared Pack" this gives "/Shared Pack/hit.wav". The folder comes from
        // the pack title, so the local path that the descriptor arrived with is dropped, and its
        // other fields are kept.
        copy.localPath = "/" + packTitle + "/" + source.getFileName();
        copy.primaryTag = packTitle;
        const auto target = getSampleFile (copy);
        target.getParentDirectory().createDirectory();

        // The row is added after the file has arrived, so a failed copy leaves no row that points
        // at nothing.
        if (! source.copyFileTo (target))
            return false;

        rows[d.uuid] = copy;
        return true;
    }

    void refreshAvailableSamples() override { ++refreshes; }

    // Keyed by uuid, so a second sample with the same uuid replaces the first row. Tests read this
    // map directly to see what an import added.
    std::map<juce::String, brc::SampleDescriptor> rows;
    int refreshes = 0;
};

// Stands in for the instrument library with two things a test can steer or read: the uuids that
// count as factory instruments, and how often a refresh was asked for.
struct FakeInstruments : public brc::PresetManager::InstrumentLibrary
{
    std::set<juce::String> getFactoryInstrumentUuids() const override { return factory; }
    void refreshInstruments() override { ++refreshes; }

    std::set<juce::String> factory;
    int refreshes = 0;
};

// The fixture writes an instrument with the first uuid into the library, so its files have to
// travel with the pack. The second is put into FakeInstruments::factory, so the export merely
// names it as a dependency.
const juce::String pianoUuid ("0123456789abcdef0123456789abcdef");
const juce::String factoryUuid ("6901a62dd7c240838d92cdab1a4375ef");

void addSample (FakeSamples& samples, const juce::String& uuid, const juce::String& tag, const juce::String& content)
{
    // Every sample added here is called hit.wav and differs by its tag folder and content, which
    // forces an export into one flat folder to tell them apart. The bpm is there to be found again
    // after the import.
    brc::SampleDescriptor d;
    d.uuid = uuid;
    d.name = "hit.wav";
    d.localPath = "/" + tag + "/hit.wav";
    d.primaryTag = tag;
    d.bpm = 90.0;
    const auto file = samples.getSampleFile (d);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (content);
    samples.rows[uuid] = d;
}

/** A pack whose presets use two samples of one file name, a library instrument and a factory
    one, a palette file, an inline palette, and a palette path that climbs out of "Chords". */
void buildFixtureLibrary (const ScopedDataFolder& data, FakeSamples& samples)
{
    auto pack = writePack (data.presets(), "Starter", "Starter");

    auto first = presetTree ("First", "Keys", "11111111111111111111111111111111");
    juce::ValueTree simpler ("SIMPLERA");

    // The order counts: the test reads the manifest's first row as "first hit", which is the
    // sample with the uuid starting in aaaa.
    for (const char* uuid : { "aaaa0000000000000000000000000000", "bbbb0000000000000000000000000000" })
    {
        juce::ValueTree sample ("SAMPLE");
        sample.setProperty ("sampleUuid", uuid, nullptr);
        simpler.appendChild (sample, nullptr);
    }

    first.appendChild (simpler, nullptr);
    juce::ValueTree a ("INSTRUMENTA"), b ("INSTRUMENTB");
    a.setProperty (brc::ids::uuid, pianoUuid, nullptr);
    b.setProperty (brc::ids::uuid, factoryUuid, nullptr);
    first.appendChild (a, nullptr);
    first.appendChild (b, nullptr);
    auto chords = first.getOrCreateChildWithName ("CHORD_MANAGER", nullptr);
    // Palette paths are relative to the Chords folder, so this one means
    // Chords/Starter/Pads.palette, a file written further down.
    chords.setProperty ("chord_palette_file_path", "Starter/Pads.palette", nullptr);
    auto configs = chords.getOrCreateChildWithName ("TRANSFORMER_CONFIG_LIST", nullptr);
    juce::ValueTree withPath ("TRANSFORMER_CONFIG"), withoutPath ("TRANSFORMER_CONFIG");
    // No file exists at this path. After the import the entry is expected to point at the palette
    // of the preset itself, "Shared Pack/Pads.palette", while the empty path beside it has to stay
    // empty.
    withPath.setProperty ("tc_selected_palette_relative_path", "Other/Thing.palette", nullptr);
    withoutPath.setProperty ("tc_selected_palette_relative_path", "", nullptr);
    configs.appendChild (withPath, nullptr);
    configs.appendChild (withoutPath, nullptr);
    writePreset (pack, first);

    auto second = presetTree ("Second", "Pads", "22222222222222222222222222222222");
    auto inlineChords = second.getOrCreateChildWithName ("CHORD_MANAGER", nullptr);
    // There is no file Elsewhere/Lead.palette either, but here the preset carries the palette
    // inside. The export is expected to write that one out as a file and to take the name
    // Lead.palette from the path.
    inlineChords.setProperty ("chord_palette_file_path", "Elsewhere/Lead.palette", nullptr);
    juce::ValueTree palette ("CHORD_PALETTE_LIST");
    palette.setProperty ("marker", "inline", nullptr);
    inlineChords.appendChild (palette, nullptr);
    writePreset (pack, second);

    auto third = presetTree ("Third", "Pads", "33333333333333333333333333333333");
    // Seen from Chords, this path leads to secret.txt directly in the data folder. The file is
    // really created below, so the export has to refuse the path for where it leads and cannot
    // pass by finding nothing there.
    third.getOrCreateChildWithName ("CHORD_MANAGER", nullptr).setProperty ("chord_palette_file_path", "../secret.txt", nullptr);
    writePreset (pack, third);
    data.get().getChildFile ("secret.txt").replaceWithText ("not for export");

    auto chordsFolder = data.get().getChildFile ("Chords/Starter");
    chordsFolder.createDirectory();
    chordsFolder.getChildFile ("Pads.palette").replaceWithText ("<CHORD_PALETTE_LIST marker=\"file\"/>");

    auto piano = data.get().getChildFile ("Instruments/My Samplers/Piano");
    piano.getChildFile ("Samples").createDirectory();
    // No primaryTag is given. The export test checks that this file still has none, which shows
    // that a tag needed for the pack was not written into the user's own instrument.
    piano.getChildFile ("mapping.xml").replaceWithText ("<INSTRUMENT uuid=\"" + pianoUuid + "\" name=\"Piano\" secondaryTag=\"Keys\"/>");
    piano.getChildFile ("Samples/c4.wav").replaceWithText ("piano c4");

    addSample (samples, "aaaa0000000000000000000000000000", "Drums", "first hit");
    addSample (samples, "bbbb0000000000000000000000000000", "Perc", "second hit");
}

TEST (PackExchange, AnExportedPackImportsIntoAnEmptyLibraryWithAllItsContent)
{
    // The exports lie outside both data folders of this test, because they have to outlive the
    // first one.
    const auto exports = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvelle-exports-" + juce::Uuid().toString());
    exports.createDirectory();
    const auto exported = exports.getChildFile ("Shared Pack");

    {
        // The source library lives in a block of its own and is deleted before the target library
        // is made. What the import brings in can then have come from the exported folder alone.
        ScopedDataFolder source;
        FakeSamples samples;
        buildFixtureLibrary (source, samples);
        FakeInstruments instruments;
        instruments.factory = { factoryUuid };

        // Declared after the two fakes, so the manager, which is given their addresses, is
        // destroyed before them.
        Packs packs;
        packs.presets->setSampleLibrary (&samples);
        packs.presets->setInstrumentLibrary (&instruments);

        // Everything travels but the palette whose path climbs out of "Chords": that one is
        // reported, and its preset keeps its path rather than pointing at some other palette.
        EXPECT_FALSE (packs.presets->exportPackTo (packs.presets->getPackWithName ("Starter"), "Shared Pack", exports));
        EXPECT_EQ (packs.lastTitle(), "Export Failed");
        EXPECT_TRUE (packs.notices.back().text.contains ("palette '../secret.txt' of Third.preset (is refused")) << packs.notices.back().text;
        EXPECT_FALSE (packs.notices.back().text.contains ("Pads")) << packs.notices.back().text;

        // The instrument in the library keeps its own tag.
        EXPECT_EQ (juce::parseXML (source.get().getChildFile ("Instruments/My Samplers/Piano/mapping.xml"))->getStringAttribute ("primaryTag"), "");

        // Exporting again onto the same name is refused.
        EXPECT_FALSE (packs.presets->exportPackTo (packs.presets->getPackWithName ("Starter"), "Shared Pack", exports));
        EXPECT_EQ (packs.lastTitle(), "Pack Already Exists");
    }

    // The manifests: two samples of one file name under two names, one factory dependency and one
    // bundled instrument.
    const auto samplesXml = juce::parseXML (exported.getChildFile ("samples.xml"));
    ASSERT_NE (samplesXml, nullptr);
    ASSERT_EQ (samplesXml->getNumChildElements(), 2);
    // The names are read from the manifest instead of being spelled out, so the test leaves open
    // how the export tells the two files apart, as long as each row leads to the right content.
    const auto fileA = samplesXml->getChildElement (0)->getStringAttribute ("fileName");
    const auto fileB = samplesXml->getChildElement (1)->getStringAttribute ("fileName");
    EXPECT_NE (fileA, fileB);
    EXPECT_EQ (exported.getChildFile ("samples").getChildFile (fileA).loadFileAsString(), "first hit");
    EXPECT_EQ (exported.getChildFile ("samples").getChildFile (fileB).loadFileAsString(), "second hit");

    const auto instrumentsXml = juce::parseXML (exported.getChildFile ("instruments.xml"));
    ASSERT_NE (instrumentsXml, nullptr);
    ASSERT_EQ (instrumentsXml->getNumChildElements(), 2);
    EXPECT_EQ (instrumentsXml->getChildElement (0)->getStringAttribute ("uuid"), pianoUuid);
    // In the library the instrument sits in "My Samplers/Piano". In the pack its parent folder
    // takes the name of the exported pack, so that the import can place it below
    // Instruments/Shared Pack.
    EXPECT_EQ (instrumentsXml->getChildElement (0)->getStringAttribute ("folder"), "Shared Pack/Piano");
    EXPECT_EQ (instrumentsXml->getChildElement (1)->getStringAttribute ("source"), "factory");
    EXPECT_EQ (juce::parseXML (exported.getChildFile ("pack.xml"))->getStringAttribute ("title"), "Shared Pack");

    // Palettes: the file palette and the inline one gathered, the climbing path not followed.
    EXPECT_TRUE (exported.getChildFile ("Chords/Pads.palette").existsAsFile());
    // The marker tells the inline palette from any other file that might have ended up under this
    // name.
    EXPECT_EQ (juce::parseXML (exported.getChildFile ("Chords/Lead.palette"))->getStringAttribute ("marker"), "inline");
    EXPECT_FALSE (exported.getChildFile ("Chords/secret.txt").exists());
    EXPECT_EQ (brc::readPresetTree (exported.getChildFile ("Third.preset")).getChildWithName ("CHORD_MANAGER")["chord_palette_file_path"].toString(),
               "../secret.txt");

    {
        ScopedDataFolder target;
        FakeSamples samples;
        FakeInstruments instruments;
        Packs packs;
        packs.presets->setSampleLibrary (&samples);
        packs.presets->setInstrumentLibrary (&instruments);

        // Switched on right before the import, so that the skip and copy lines looked for below
        // can come only from it.
        LogCapture logs;
        EXPECT_TRUE (packs.presets->importPack (exported));
        EXPECT_EQ (packs.lastTitle(), "Import Successful");

        // The pack copy names what it leaves for the separate steps and what it copies where.
        for (const auto* line : { "PresetManager: Skipping samples folder during pack copy (will be imported separately)",
                                  "PresetManager: Skipping Chords folder during pack copy (will be imported separately)",
                                  "PresetManager: Skipping Instruments folder during pack copy (will be imported separately)",
                                  "PresetManager: Skipping samples.xml (will be processed separately)",
                                  "PresetManager: Skipping instruments.xml (will be processed separately)",
                                  "PresetManager: Attempting to copy file: First.preset", "PresetManager: Successfully copied file: First.preset" })
            EXPECT_TRUE (logs.lines.contains (line)) << line << "\n" << logs.lines.joinIntoString ("\n");

        ASSERT_NE (packs.presets->getPackWithName ("Shared Pack"), nullptr);
        EXPECT_EQ (packs.presets->getAllPresets().size(), 3u);

        const auto first = brc::readPresetTree (target.presets().getChildFile ("Shared Pack/First.preset"));
        const auto chords = first.getChildWithName ("CHORD_MANAGER");
        // The preset was written with "Starter/Pads.palette". The pack now has another title and
        // so another Chords folder, and a path left as it was would lead to nothing in this
        // library.
        EXPECT_EQ (chords["chord_palette_file_path"].toString(), "Shared Pack/Pads.palette");
        const auto configs = chords.getChildWithName ("TRANSFORMER_CONFIG_LIST");
        EXPECT_EQ (configs.getChild (0)["tc_selected_palette_relative_path"].toString(), "Shared Pack/Pads.palette");
        EXPECT_EQ (configs.getChild (1)["tc_selected_palette_relative_path"].toString(), "");
        EXPECT_TRUE (target.get().getChildFile ("Chords/Shared Pack/Pads.palette").existsAsFile());
        EXPECT_TRUE (target.get().getChildFile ("Chords/Shared Pack/Lead.palette").existsAsFile());

        ASSERT_EQ (samples.rows.size(), 2u);
        EXPECT_EQ (samples.getSampleFile (samples.rows["aaaa0000000000000000000000000000"]).loadFileAsString(), "first hit");
        EXPECT_EQ (samples.getSampleFile (samples.rows["bbbb0000000000000000000000000000"]).loadFileAsString(), "second hit");
        // The tempo is not part of the copied file, so finding 90 here shows that the sample's
        // description travelled along with its audio.
        EXPECT_EQ (samples.rows["aaaa0000000000000000000000000000"].bpm, 90.0);
        EXPECT_GT (samples.refreshes, 0);

        const auto mapping = juce::parseXML (target.get().getChildFile ("Instruments/Shared Pack/Piano/mapping.xml"));
        ASSERT_NE (mapping, nullptr);
        EXPECT_EQ (mapping->getStringAttribute ("uuid"), pianoUuid);
        // The fixture's mapping.xml had neither a source nor a primaryTag; both were added on the
        // way from one library to the other.
        EXPECT_EQ (mapping->getStringAttribute ("source"), "pack");
        EXPECT_EQ (mapping->getStringAttribute ("primaryTag"), "Shared Pack");
        EXPECT_TRUE (target.get().getChildFile ("Instruments/Shared Pack/Piano/Samples/c4.wav").existsAsFile());
        EXPECT_EQ (instruments.refreshes, 1);

        // The same pack again: refused, nothing changes.
        const auto before = target.listEverything();
        EXPECT_FALSE (packs.presets->importPack (exported));
        EXPECT_EQ (packs.lastTitle(), "Pack Already Exists");
        EXPECT_EQ (target.listEverything(), before);
    }

    exports.deleteRecursively();
}

// One bad pack and the message box it has to cause. The label is what a failing expectation
// prints.
struct ImportRefusal
{
    const char* label;
    const char* packXml; // null: no pack.xml
    const char* title;
    const char* text;
};

TEST (PackExchange, ImportRefusesBadPacksAndWritesNothing)
{
    // The cases stop at three stages: no pack.xml at all, a text that is no XML, and a parsed
    // record whose title is missing, empty, climbing, or the name of the Presets folder itself.
    // The last group shares one message.
    const ImportRefusal cases[] {
        { "noPackXml", nullptr, "Import Error", "Pack configuration file not found." },
        { "notXml", "just text", "Import Error", "Failed to parse pack configuration." },
        { "noTitle", "<PACK/>", "Import Error", "Invalid pack configuration." },
        { "climbingTitle", "<PACK title=\"../Chords\"/>", "Import Error", "Invalid pack configuration." },
        { "presetsTitle", "<PACK title=\"Presets\"/>", "Import Error", "Invalid pack configuration." },
        { "emptyTitle", "<PACK title=\"\"/>", "Import Error", "Invalid pack configuration." },
    };

    for (const auto& c : cases)
    {
        ScopedDataFolder data;
        // Made beforehand, so that its creation does not show up as something the import wrote.
        data.presets().createDirectory();
        // The incoming pack lies beside the data folder and not in it; otherwise its own files
        // would appear in the listings.
        const auto incoming = data.get().getParentDirectory().getChildFile ("incoming-" + juce::Uuid().toString());
        incoming.createDirectory();
        // A preset gives the import something it could copy, so an unchanged library means more
        // than an empty pack.
        incoming.getChildFile ("Lead.preset").replaceWithText ("<PRESET name=\"Lead\"/>");

        if (c.packXml != nullptr)
            incoming.getChildFile ("pack.xml").replaceWithText (c.packXml);

        Packs packs;
        const auto before = data.listEverything();
        EXPECT_FALSE (packs.presets->importPack (incoming)) << c.label;
        EXPECT_EQ (packs.lastTitle(), juce::String (c.title)) << c.label;
        EXPECT_EQ (packs.notices.back().text, juce::String (c.text)) << c.label;
        EXPECT_EQ (data.listEverything(), before) << c.label;
        incoming.deleteRecursively();
    }
}

TEST (PackExchange, ManifestPathsNeverWriteOutsideTheLibrary)
{
    ScopedDataFolder data;
    const auto incoming = data.get().getParentDirectory().getChildFile ("incoming-" + juce::Uuid().toString());
    incoming.createDirectory();
    incoming.getChildFile ("pack.xml").replaceWithText ("<PACK title=\"Sneaky\"/>");
    incoming.getChildFile ("Instruments/x/Evil").createDirectory();
    incoming.getChildFile ("Instruments/x/Evil/mapping.xml").replaceWithText ("<INSTRUMENT uuid=\"ee\"/>");
    // The rows try three ways out: a path that climbs at once, an absolute one, and one that first
    // goes down. Taken from the library's Instruments folder, "x/../../../escaped2" goes into x,
    // back to Instruments, up to the data folder and then to its parent, so looking at the
    // beginning of a path is not enough to catch it.
    incoming.getChildFile ("instruments.xml").replaceWithText (
        "<INSTRUMENTS>"
        "<INSTRUMENT uuid=\"e1\" bundled=\"1\" folder=\"../../../escaped\"/>"
        "<INSTRUMENT uuid=\"e2\" bundled=\"1\" folder=\"" + data.get().getParentDirectory().getChildFile ("abs").getFullPathName() + "\"/>"
        "<INSTRUMENT uuid=\"e3\" bundled=\"1\" folder=\"x/../../../escaped2\"/>"
        "</INSTRUMENTS>");
    incoming.getChildFile ("samples").createDirectory();
    // Both paths of the sample climb, the one it is read from and the one it would be stored
    // under.
    incoming.getChildFile ("samples.xml").replaceWithText ("<SAMPLES><SAMPLE uuid=\"s1\" fileName=\"../../pack.xml\" local_path=\"/x/../../pack.xml\"/></SAMPLES>");

    FakeSamples samples;
    Packs packs;
    packs.presets->setSampleLibrary (&samples);

    // Unlike a bad title, bad manifest rows do not stop the pack: its own files arrive, the rows
    // are dropped, and the result is false with a warning.
    EXPECT_FALSE (packs.presets->importPack (incoming));
    EXPECT_EQ (packs.lastTitle(), "Import Warning");
    EXPECT_TRUE (samples.rows.empty());

    const auto parent = data.get().getParentDirectory();
    EXPECT_FALSE (parent.getChildFile ("escaped").exists());
    EXPECT_FALSE (parent.getChildFile ("escaped2").exists());
    EXPECT_FALSE (parent.getChildFile ("abs").exists());
    EXPECT_TRUE (data.presets().getChildFile ("Sneaky/pack.xml").existsAsFile()); // the pack itself arrived
    incoming.deleteRecursively();
}
} // namespace

//==============================================================================
namespace
{
/** A pack folder beside the data folder, with an outside folder of its own to link to. */
struct IncomingPack
{
    // Builds a small but complete pack, with a preset, a preview and a nested palette, which by
    // itself would import. What a test adds afterwards is then the one reason for a refusal.
    explicit IncomingPack (const ScopedDataFolder& data) :
        base (data.get().getParentDirectory().getChildFile ("incoming-" + juce::Uuid().toString())),
        folder (base.getChildFile ("Hostile")),
        outside (base.getChildFile ("outside"))
    {
        folder.getChildFile ("Previews").createDirectory();
        folder.getChildFile ("pack.xml").replaceWithText ("<PACK title=\"Hostile\"/>");
        folder.getChildFile ("Lead.preset").replaceWithText ("<PRESET name=\"Lead\"/>");
        folder.getChildFile ("Previews/Lead.wav").replaceWithText ("preview");
        folder.getChildFile ("Chords/sub/a.palette").getParentDirectory().createDirectory();
        folder.getChildFile ("Chords/sub/a.palette").replaceWithText ("<CHORD_PALETTE_LIST/>");
        outside.getChildFile ("Piano").createDirectory();
        // A real instrument lies behind the link target, so an import that followed the link would
        // find a usable mapping.xml and could not fail for lack of one.
        outside.getChildFile ("Piano/mapping.xml").replaceWithText ("<INSTRUMENT uuid=\"77\"/>");
        outside.getChildFile ("secret.txt").replaceWithText ("secret");
    }

    ~IncomingPack() { orvelle::test::removeAll (base); }

    // The base has to stay first: members are initialised in the order of their declaration, and
    // the other two paths are made from it.
    juce::File base, folder, outside;
};

/** The files (not folders) below a folder, as relative paths. */
juce::StringArray filesBelow (const juce::File& folder)
{
    // Unlike ScopedDataFolder::listEverything this passes over folders, so two results are equal
    // even if one library has more empty folders.
    juce::StringArray paths;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        paths.add (entry.getFile().getRelativePathFrom (folder));

    paths.sort (false);
    return paths;
}
} // namespace

// Every entry of a pack that is no plain file or folder, or that leads out of the pack, refuses
// the whole import before anything is written: no copy without end from /dev/zero, no wait on a
// pipe, no outside file in the library.
TEST (PackExchange, HostileEntriesRefuseTheImportBeforeAnythingIsWritten)
{
    using orvelle::test::makeLink;

    // The plant function changes the finished pack before the import sees it, and the problem is
    // the middle part of the notice that has to come back, starting with the path inside the pack.
    struct Case
    {
        const char* what;
        std::function<void (const IncomingPack&)> plant;
        const char* problem;
    };

    // Three kinds of entry are planted: links that lead out of the pack or back into a folder that
    // holds them, special files that are not plain data, and names that are not UTF-8. In the last
    // kind the single byte e9 is Latin-1, and the message shows the replacement character in its
    // place, which is the three bytes ef bf bd.
    const Case cases[] = {
        { "a preview linked to /dev/zero", [] (auto& p) { makeLink (p.folder.getChildFile ("Previews/zero.wav"), juce::File ("/dev/zero")); },
          "Previews/zero.wav is a link that leads outside the pack" },
        { "a previews folder linked outside",
          [] (auto& p)
          {
              // The real folder has to go first, because the link takes its name.
              p.folder.getChildFile ("Previews").deleteRecursively();
              makeLink (p.folder.getChildFile ("Previews"), p.outside);
          },
          "Previews is a link that leads outside the pack" },
        { "a palette linked outside", [] (auto& p) { makeLink (p.folder.getChildFile ("Chords/sub/secret.palette"), p.outside.getChildFile ("secret.txt")); },
          "Chords/sub/secret.palette is a link that leads outside the pack" },
        { "a bundled instrument folder linked outside",
          [] (auto& p)
          {
              makeLink (p.folder.getChildFile ("Instruments/Hostile/Piano"), p.outside.getChildFile ("Piano"));
              // The manifest row names the linked folder, so the import has a reason to fetch it
              // and the link is not just an entry nobody asks for.
              p.folder.getChildFile ("instruments.xml")
                  .replaceWithText ("<INSTRUMENTS><INSTRUMENT uuid=\"77\" bundled=\"1\" folder=\"Hostile/Piano\"/></INSTRUMENTS>");
          },
          "Instruments/Hostile/Piano is a link that leads outside the pack" },
        { "an Assets folder linked outside", [] (auto& p) { makeLink (p.folder.getChildFile ("Instruments/Hostile/Assets"), p.outside); },
          "Instruments/Hostile/Assets is a link that leads outside the pack" },
        { "the Instruments folder linked outside", [] (auto& p) { makeLink (p.folder.getChildFile ("Instruments"), p.outside); },
          "Instruments is a link that leads outside the pack" },
        { "a sample linked outside",
          [] (auto& p)
          {
              makeLink (p.folder.getChildFile ("samples/link.wav"), p.outside.getChildFile ("secret.txt"));
              // As with the instrument, the row in samples.xml makes the link a sample that the
              // import would want to read.
              p.folder.getChildFile ("samples.xml").replaceWithText ("<SAMPLES><SAMPLE uuid=\"s1\" fileName=\"link.wav\"/></SAMPLES>");
          },
          "samples/link.wav is a link that leads outside the pack" },
        { "a named pipe", [] (auto& p) { orvelle::test::makeNamedPipe (p.folder.getChildFile ("pipe.preset")); }, "pipe.preset is a named pipe" },
        { "a socket", [] (auto& p) { orvelle::test::makeSocketFile (p.folder.getChildFile ("Previews/control")); },
          "Previews/control is a socket" },
        { "a folder that links back to the pack", [] (auto& p) { makeLink (p.folder.getChildFile ("Previews/again"), p.folder); },
          "Previews/again is a link that leads back to a folder that holds it" },
        { "a preview named in Latin-1",
          [] (auto& p) { orvelle::test::makeRawFile (orvelle::test::rawChildPath (p.folder.getChildFile ("Previews"), "Caf\xe9.wav"), "x"); },
          "Previews/Caf\xef\xbf\xbd.wav has a name that is not UTF-8 text" },
        { "a palette folder named in Latin-1",
          [] (auto& p) { orvelle::test::makeRawFolder (orvelle::test::rawChildPath (p.folder.getChildFile ("Chords"), "Caf\xe9")); },
          "Chords/Caf\xef\xbf\xbd has a name that is not UTF-8 text" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedDataFolder data;
        IncomingPack incoming (data);
        c.plant (incoming);
        FakeSamples samples;
        FakeInstruments instruments;
        Packs packs;
        packs.presets->setSampleLibrary (&samples);
        packs.presets->setInstrumentLibrary (&instruments);
        // Taken after the pack has been planted and the manager built, so that any difference
        // comes from the import.
        const auto before = data.listEverything();

        // The result starts as true, so the check below passes only if the import really ran and
        // returned false. Opening a named pipe for reading waits until somebody writes to it,
        // which is why the call runs under a helper that notices when it does not return.
        bool imported = true;
        EXPECT_TRUE (orvelle::test::returnsWithoutWaiting ([&] { imported = packs.presets->importPack (incoming.folder); },
                                                           { incoming.folder.getChildFile ("pipe.preset") }));
        EXPECT_FALSE (imported);
        // Stops here when there is no notice, since the lines below read the last one.
        ASSERT_FALSE (packs.notices.empty());
        EXPECT_EQ (packs.lastTitle(), "Import Failed");
        // fromUTF8 is needed because some of the problems hold the bytes of the replacement
        // character, which a plain String constructor does not take as UTF-8.
        EXPECT_EQ (packs.notices.back().text, "The pack cannot be imported: " + juce::String::fromUTF8 (c.problem) + ".");
        EXPECT_EQ (data.listEverything(), before);
        EXPECT_TRUE (samples.rows.empty());
        EXPECT_EQ (packs.presets->getPackWithName ("Hostile"), nullptr);
        EXPECT_EQ (incoming.outside.getChildFile ("secret.txt").loadFileAsString(), "secret");
    }
}

// A pack folder whose own name is in another encoding ("Caf\xe9" in Latin-1, as a file chooser
// hands it on) is refused with a notice before anything looks inside it.
TEST (PackExchange, APackFolderNamedInLatin1IsRefusedWithANotice)
{
    ScopedDataFolder data;
    const auto base = data.get().getParentDirectory().getChildFile ("incoming-" + juce::Uuid().toString());
    ASSERT_TRUE (base.createDirectory());
    // The path stays a string of raw bytes, since the byte e9 on its own is not valid UTF-8 and
    // would not survive as ordinary text.
    const auto path = orvelle::test::rawChildPath (base, "Caf\xe9");
    ASSERT_TRUE (orvelle::test::makeRawFolder (path));
    // Inside, the pack is in order and its title is plain ASCII, so the name of the folder is the
    // one thing left to refuse.
    ASSERT_TRUE (orvelle::test::makeRawFile (path + "/pack.xml", "<PACK title=\"Cafe\"/>"));
    ASSERT_TRUE (orvelle::test::makeRawFile (path + "/Lead.preset", "<PRESET name=\"Lead\"/>"));
    Packs packs;
    const auto before = data.listEverything();

    EXPECT_FALSE (packs.presets->importPack (orvelle::test::rawFile (path)));
    EXPECT_EQ (packs.lastTitle(), "Import Error");
    ASSERT_FALSE (packs.notices.empty());
    EXPECT_EQ (packs.notices.back().text, "The pack folder's name is not UTF-8 text. Rename it and import it again.");
    EXPECT_EQ (data.listEverything(), before);
    EXPECT_EQ (packs.presets->getPackWithName ("Cafe"), nullptr);
    orvelle::test::removeAll (base);
}

// Links that stay inside the pack are its content: they arrive as the files they lead to.
// A pack larger than the free space is refused before anything is written; a write that fails
// part way takes back everything the import wrote.
TEST (PackExchange, LinksInsideThePackArriveAndAFailedCopyTakesTheImportBack)
{
    {
        ScopedDataFolder data;
        IncomingPack incoming (data);
        // One link to a file and one to a folder, both with their targets inside the pack. The
        // folder link leads to a sibling, not to a folder that holds it, so following it comes to
        // an end.
        orvelle::test::makeLink (incoming.folder.getChildFile ("Previews/Alias.wav"), incoming.folder.getChildFile ("Previews/Lead.wav"));
        orvelle::test::makeLink (incoming.folder.getChildFile ("Chords/linked"), incoming.folder.getChildFile ("Chords/sub"));
        Packs packs;

        EXPECT_TRUE (packs.presets->importPack (incoming.folder));
        EXPECT_EQ (packs.lastTitle(), "Import Successful");
        const auto pack = data.presets().getChildFile ("Hostile");
        // The entry must be a regular file with the content of its target. A copied link would
        // still point into the incoming pack and break as soon as that is deleted.
        EXPECT_EQ (brc::FileAccess::kindOfEntry (pack.getChildFile ("Previews/Alias.wav")), brc::FileKind::regularFile);
        EXPECT_EQ (pack.getChildFile ("Previews/Alias.wav").loadFileAsString(), "preview");
        EXPECT_EQ (brc::FileAccess::kindOfEntry (data.get().getChildFile ("Chords/Hostile/linked")), brc::FileKind::folder);
        EXPECT_TRUE (data.get().getChildFile ("Chords/Hostile/linked/a.palette").existsAsFile());
    }

    {
        // A sparse file claims a terabyte and takes no room.
        ScopedDataFolder data;
        IncomingPack incoming (data);
        const auto huge = incoming.folder.getChildFile ("Previews/huge.wav");
        huge.create();
        // The cast comes before the shift, because 1 << 40 does not fit into an int. The size is 2
        // to the power of 40 bytes, and divided by 1048576 bytes per MB this gives the 1048576.0
        // MB in the message; the pack's other files are too small to change the first decimal.
        ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), (off_t) 1 << 40), 0);
        Packs packs;
        const auto before = data.listEverything();

        EXPECT_FALSE (packs.presets->importPack (incoming.folder));
        EXPECT_EQ (packs.lastTitle(), "Import Failed");
        // Only the beginning is compared, since the text goes on with the free space of the
        // machine.
        EXPECT_TRUE (packs.notices.back().text.startsWith ("There is not enough free space to import the pack (1048576.0 MB needed, "))
            << packs.notices.back().text;
        EXPECT_EQ (data.listEverything(), before);
    }

    {
        // The process may write no file beyond 64 KB: the bundled instrument's sample, copied
        // after the pack's files and palettes, fails as on a full disk.
        ScopedDataFolder data;
        IncomingPack incoming (data);
        const auto piano = incoming.folder.getChildFile ("Instruments/Hostile/Piano");
        piano.getChildFile ("Samples").createDirectory();
        piano.getChildFile ("mapping.xml").replaceWithText ("<INSTRUMENT uuid=\"77\"/>");
        // 16 characters repeated 16384 times make 262144 bytes, four times the limit of 64 KB set
        // below. The other files of the pack are far smaller and still get written, so the import
        // fails part way and has something to take back.
        piano.getChildFile ("Samples/big.wav").replaceWithText (juce::String::repeatedString ("0123456789abcdef", 16384));
        incoming.folder.getChildFile ("instruments.xml")
            .replaceWithText ("<INSTRUMENTS><INSTRUMENT uuid=\"77\" bundled=\"1\" folder=\"Hostile/Piano\"/></INSTRUMENTS>");
        FakeInstruments instruments;
        Packs packs;
        packs.presets->setInstrumentLibrary (&instruments);
        // Files are compared here and not folders. The folders named after the pack are checked
        // one by one at the end.
        const auto before = filesBelow (data.get());

        rlimit previous {};
        ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previous), 0);
        // A write beyond the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write returns the error "File too large" instead, and the import can
        // react to it.
        const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again without special rights.
        small.rlim_cur = 64 * 1024;
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);
        // The result is stored and examined after the limit has been lifted, because the limit
        // holds for the whole process and would also hit whatever the test itself writes.
        const auto imported = packs.presets->importPack (incoming.folder);
        ::setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);

        EXPECT_FALSE (imported);
        EXPECT_EQ (packs.lastTitle(), "Import Failed");
        // The notice names the file and the system's reason, which shows that the import failed at
        // the big sample and not at some earlier step.
        EXPECT_EQ (packs.notices.back().text, "The pack could not be imported: writing big.wav failed: File too large. Nothing of it was kept.");
        EXPECT_EQ (filesBelow (data.get()), before);
        EXPECT_FALSE (data.presets().getChildFile ("Hostile").exists());
        EXPECT_FALSE (data.get().getChildFile ("Chords/Hostile").exists());
        EXPECT_FALSE (data.get().getChildFile ("Instruments/Hostile").exists());
        EXPECT_EQ (packs.presets->getPackWithName ("Hostile"), nullptr);
    }
}

// Different palettes of one file name keep apart in the export, each preset points at its own,
// and a palette that is refused or missing is reported while its preset keeps its path. Links
// never carry an outside file into the export.
TEST (PackExchange, ExportKeepsEveryPaletteAndFollowsNoLinkOutOfTheLibrary)
{
    const auto exports = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvelle-exports-" + juce::Uuid().toString());
    exports.createDirectory();
    ScopedDataFolder data;
    const auto chords = data.get().getChildFile ("Chords");
    const auto outside = data.get().getParentDirectory().getChildFile ("outside-" + juce::Uuid().toString());
    outside.createDirectory();
    // The marker gives the outside file a content that can be searched for in the export further
    // down.
    outside.getChildFile ("secret.txt").replaceWithText ("<CHORD_PALETTE_LIST marker=\"secret\"/>");

    // Three different palettes with the same file name, each recognisable by its marker. "Mix" is
    // also the name of the pack, so the last one lies in the pack's own palette folder.
    for (const auto& [path, marker] : { std::pair { "My Chords/pad.palette", "mine" }, { "Jazz/pad.palette", "jazz" }, { "Mix/pad.palette", "own" } })
    {
        chords.getChildFile (path).getParentDirectory().createDirectory();
        chords.getChildFile (path).replaceWithText (juce::String ("<CHORD_PALETTE_LIST marker=\"") + marker + "\"/>");
    }

    orvelle::test::makeLink (chords.getChildFile ("Jazz/link.palette"), outside.getChildFile ("secret.txt"));
    // No preset mentions this link. It is met because the pack's own Chords folder is exported as
    // a whole, so its message names no preset.
    orvelle::test::makeLink (chords.getChildFile ("Mix/secret.txt"), outside.getChildFile ("secret.txt"));

    const auto pack = writePack (data.presets(), "Mix", "Mix");
    // A to E can be exported: from another folder, from a shared file (B and C), from the pack's
    // own folder, and for E from the palette inside the preset, as Other/pad.palette does not
    // exist. F climbs out of Chords, G names a link that leads outside, and H names a file that is
    // missing.
    const std::pair<const char*, const char*> presets[] = {
        { "A", "My Chords/pad.palette" }, { "B", "Jazz/pad.palette" }, { "C", "Jazz/pad.palette" }, { "D", "Mix/pad.palette" },
        { "E", "Other/pad.palette" },     { "F", "../secret.txt" },    { "G", "Jazz/link.palette" }, { "H", "Jazz/missing.palette" },
    };

    for (const auto& [name, path] : presets)
    {
        auto tree = presetTree (name);
        auto manager = tree.getOrCreateChildWithName ("CHORD_MANAGER", nullptr);
        manager.setProperty ("chord_palette_file_path", path, nullptr);

        if (juce::String (name) == "E")
        {
            juce::ValueTree inlinePalette ("CHORD_PALETTE_LIST");
            inlinePalette.setProperty ("marker", "inline", nullptr);
            manager.appendChild (inlinePalette, nullptr);
        }

        writePreset (pack, tree);
    }

    Packs packs;
    packs.presets->refreshPacks();
    EXPECT_FALSE (packs.presets->exportPackTo (packs.presets->getPackWithName ("Mix"), "Mix Export", exports));
    EXPECT_EQ (packs.lastTitle(), "Export Failed");
    const auto text = packs.notices.back().text;

    // The first message is about a file in the pack's own palette folder and the other three are
    // about presets. A single notice has to hold them all, so the first problem must not end the
    // export.
    for (const char* reported : { "palette secret.txt (secret.txt is a link that leads outside the pack's palette folder)",
                                  "palette '../secret.txt' of F.preset (is refused: it leads outside the Chords folder)",
                                  "palette 'Jazz/link.palette' of G.preset (is refused: it leads outside the Chords folder)",
                                  "palette 'Jazz/missing.palette' of H.preset (has no inline CHORD_PALETTE_LIST and no source file)" })
        EXPECT_TRUE (text.contains (reported)) << reported << "\n" << text;

    const auto exported = exports.getChildFile ("Mix Export");
    auto pointedAt = [&] (const char* name)
    {
        return brc::readPresetTree (exported.getChildFile (juce::String (name) + ".preset")).getChildWithName ("CHORD_MANAGER")["chord_palette_file_path"].toString();
    };
    auto markerOf = [&] (const juce::String& path)
    {
        // The exported presets already carry the path they will need after an import, "Mix
        // Export/pad.palette", while the file lies directly in the export's Chords folder. The
        // title in front is therefore cut off before the file is looked up.
        const auto xml = juce::parseXML (exported.getChildFile ("Chords").getChildFile (path.fromFirstOccurrenceOf ("Mix Export/", false, false)));
        return xml != nullptr ? xml->getStringAttribute ("marker") : juce::String ("<no file>");
    };

    EXPECT_EQ (markerOf (pointedAt ("A")), "mine");
    EXPECT_EQ (markerOf (pointedAt ("B")), "jazz");
    // Presets that shared a palette before still share one, so the export makes no second copy of
    // the same file.
    EXPECT_EQ (pointedAt ("C"), pointedAt ("B"));
    EXPECT_EQ (pointedAt ("D"), "Mix Export/pad.palette"); // the pack's own palette keeps its name
    EXPECT_EQ (markerOf (pointedAt ("D")), "own");
    EXPECT_EQ (markerOf (pointedAt ("E")), "inline");
    // Four different paths, so no palette took the place of another, even though all of them
    // started out as pad.palette.
    EXPECT_EQ ((std::set<juce::String> { pointedAt ("A"), pointedAt ("B"), pointedAt ("D"), pointedAt ("E") }).size(), 4u);
    // The pack's own palette keeps the plain name and the three from elsewhere are numbered from
    // 2. Which of them gets which number is left open. The numbered names sort first because a
    // space comes before a point.
    EXPECT_EQ (filesBelow (exported.getChildFile ("Chords")),
               juce::StringArray ({ "pad (2).palette", "pad (3).palette", "pad (4).palette", "pad.palette" }));

    // Refused and missing palettes are not repointed to some palette of the same name.
    EXPECT_EQ (pointedAt ("F"), "../secret.txt");
    EXPECT_EQ (pointedAt ("G"), "Jazz/link.palette");
    EXPECT_EQ (pointedAt ("H"), "Jazz/missing.palette");

    // The closing quote is part of the search. F.preset rightly still holds the path
    // "../secret.txt", whereas secret followed directly by a quote occurs only in the marker of
    // the outside file.
    for (const auto& file : exported.findChildFiles (juce::File::findFiles, true))
        EXPECT_FALSE (file.loadFileAsString().contains ("secret\"")) << file.getFullPathName();

    // A link in the pack folder that leads outside refuses the export; nothing is left of it.
    orvelle::test::makeLink (pack.getChildFile ("Previews/taken.wav"), outside.getChildFile ("secret.txt"));
    // A refused palette still let the rest of the pack through, but a link among the pack's own
    // files stops the whole export, and no half-finished folder may remain.
    EXPECT_FALSE (packs.presets->exportPackTo (packs.presets->getPackWithName ("Mix"), "Second", exports));
    EXPECT_EQ (packs.lastTitle(), "Export Failed");
    EXPECT_EQ (packs.notices.back().text,
               "The pack could not be exported (Previews/taken.wav is a link that leads outside the pack). Please check permissions and try again.");
    EXPECT_FALSE (exports.getChildFile ("Second").exists());

    // Neither folder lies inside the data folder, so ScopedDataFolder does not remove them.
    exports.deleteRecursively();
    outside.deleteRecursively();
}
