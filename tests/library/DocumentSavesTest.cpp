// The library's documents on a full disk: a preset, pack.xml and an instrument's mapping.xml (and
// its binary form) whose save runs out of room report failure, keep the old file byte for byte
// and leave no temporary file; with room again the same save goes through.

#include "LibraryFixtures.h"

#include "core/Identifiers.h"
#include "library/instruments/Instrument.h"
#include "library/presets/ContentXml.h"
#include "support/FullDisk.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace orvelle::librarytest;
using orvelle::test::FullDisk;

/** A text large enough that no document holding it fits in one buffer of any writer. */
juce::String largeText()
{
    return juce::String::repeatedString ("Synth-VCA1-Pan 0.25; ", 8000);
}

struct Document
{
    const char* what;
    juce::File file;
    std::function<bool()> save;               // the save as its caller makes it
    std::function<juce::int64()> bytesMeant;  // the size of the complete new file
};

/** Saves each document once on each kind of full disk (it must fail and change nothing in the
    folder) and once with room (it must go through and write the size meant). */
void expectFullDisksChangeNothing (const Document& doc)
{
    SCOPED_TRACE (doc.what);
    ASSERT_TRUE (doc.file.existsAsFile()) << "the old file";
    const auto folder = doc.file.getParentDirectory();
    const auto before = orvelle::test::snapshotBelow (folder);
    const auto bytesMeant = doc.bytesMeant();
    ASSERT_GT (bytesMeant, doc.file.getSize());

    for (const auto kind : { FullDisk::shortWrite, FullDisk::fileSizeLimit })
    {
        SCOPED_TRACE (orvelle::test::describe (kind));
        EXPECT_FALSE (orvelle::test::saveOnFullDisk (kind, bytesMeant, doc.save));
        EXPECT_TRUE (orvelle::test::snapshotBelow (folder) == before) << orvelle::test::namesIn (orvelle::test::snapshotBelow (folder));
    }

    EXPECT_TRUE (doc.save());
    EXPECT_EQ (doc.file.getSize(), bytesMeant);
}

TEST (DocumentSaves, APresetPackXmlAndMappingXmlOnAFullDiskKeepTheOldFile)
{
    ScopedDataFolder data;
    const auto pack = writePack (data.presets(), "Starter", "Starter");
    brc::PresetManager presets;

    // A preset saved once, then grown past the room left.
    brc::Preset::Ptr preset = new brc::Preset (presetTree ("Lead", "Leads", juce::Uuid().toString(), false, { { "Synth-VCA1-Pan", 0.25 } }));
    preset->setPack ("Starter");
    ASSERT_TRUE (presets.savePreset (preset));
    preset->getTree().setProperty ("description", largeText(), nullptr);

    expectFullDisksChangeNothing ({ "a preset", pack.getChildFile ("Lead.preset"), [&] { return presets.savePreset (preset); },
                                    [&] { return orvelle::test::xmlSizeOf (preset->getFullTree()); } });

    // pack.xml.
    juce::ValueTree packTree (brc::ids::PACK);
    packTree.setProperty (brc::ids::title, "Starter", nullptr);
    brc::PresetPack packRecord (packTree);
    ASSERT_TRUE (presets.savePackFile (packRecord));
    packRecord.getState().setProperty ("description", largeText(), nullptr);

    expectFullDisksChangeNothing ({ "pack.xml", pack.getChildFile ("pack.xml"), [&] { return presets.savePackFile (packRecord); },
                                    [&] { return orvelle::test::xmlSizeOf (packRecord.getState()); } });

    // An instrument's mapping.xml, and the same tree in JUCE's binary form.
    const auto instrument = data.get().getChildFile ("Instruments/My Samplers/Keys");
    ASSERT_TRUE (instrument.createDirectory());
    juce::ValueTree mapping ("INSTRUMENT");
    mapping.setProperty (brc::ids::name, "Keys", nullptr);
    const auto mappingFile = instrument.getChildFile ("mapping.xml");
    const auto binaryFile = instrument.getChildFile ("mapping.bin");
    ASSERT_TRUE (brc::Instrument::writeValueTreeToFile (mappingFile, mapping, true));
    ASSERT_TRUE (brc::Instrument::writeValueTreeToFile (binaryFile, mapping, false));
    mapping.setProperty ("notes", largeText(), nullptr);

    expectFullDisksChangeNothing ({ "mapping.xml", mappingFile, [&] { return brc::Instrument::writeValueTreeToFile (mappingFile, mapping, true); },
                                    [&] { return orvelle::test::xmlSizeOf (mapping); } });

    expectFullDisksChangeNothing ({ "an instrument in binary form", binaryFile,
                                    [&] { return brc::Instrument::writeValueTreeToFile (binaryFile, mapping, false); },
                                    [&]
                                    {
                                        juce::MemoryOutputStream out;
                                        mapping.writeToStream (out);
                                        return (juce::int64) out.getDataSize();
                                    } });
}
} // namespace
