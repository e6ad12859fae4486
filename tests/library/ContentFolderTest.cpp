// Where the program finds the factory content an install put down: the override, beside the
// running program or plug-in, then the XDG data folders; and the factory instruments listed
// after the user's own.

#include "library/ContentFolder.h"
#include "library/FileManager.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using brc::ContentFolder;

// Writes the marker file that makes a folder count as content and hands the folder back, so that a
// test can make and name it in one line. The stamp goes into the marker, from where getStamp reads
// it.
juce::File withMarker (const juce::File& folder, const juce::String& stamp = "s1")
{
    folder.createDirectory();
    folder.getChildFile (ContentFolder::markerFileName).replaceWithText ("<ORVELLE_CONTENT version=\"2\" stamp=\"" + stamp + "\"/>");
    return folder;
}

TEST (ContentFolder, IsFoundInTheOrderOfOverrideBesideTheProgramAndTheXdgFolders)
{
    const auto root = orvelle::test::makeFreshFolder ("content-folder");
    const auto prefix = root.getChildFile ("prefix");
    // Neither this plug-in file nor the program below is created: the search works from the path
    // alone. Six levels above the .so lies prefix, whose share/orvelle has the marker, while
    // elsewhere has no share folder and so leaves the answer to the XDG folders.
    const auto plugin = prefix.getChildFile ("lib/vst3/Orvelle.vst3/Contents/x86_64-linux/Orvelle.so");
    const auto program = root.getChildFile ("elsewhere/bin/Orvelle");
    const auto beside = withMarker (prefix.getChildFile ("share/orvelle"));
    const auto home = root.getChildFile ("home");
    const auto userShare = withMarker (home.getChildFile (".local/share/orvelle"));
    const auto xdgHome = withMarker (root.getChildFile ("xdg-home/orvelle"));
    const auto system = withMarker (root.getChildFile ("usr-share/orvelle"));
    // Exists but has no marker, which tells a mere folder from a content folder.
    const auto bare = root.getChildFile ("bare");
    bare.createDirectory();
    const auto sys = root.getChildFile ("usr-share").getFullPathName();

    struct Case
    {
        const char* what;
        // No value means no override, so the search goes on; an empty string is an override that
        // names nothing and ends the search without content.
        std::optional<juce::String> override;
        juce::File module;
        juce::String xdgHome, xdgDirs;
        // When false, the home passed to find is a folder that was never made, so userShare cannot
        // answer before XDG_DATA_DIRS is reached.
        bool withHome;
        juce::File expected;
    };

    // The XDG arguments name the parent of the content folder: root/xdg-home goes in,
    // root/xdg-home/orvelle comes out. In the XDG_DATA_DIRS case the first entry is relative,
    // none2 does not exist, and usr-share is the first whose orvelle folder has the marker.
    const Case cases[] {
        { "an override wins", xdgHome.getFullPathName(), plugin, {}, {}, true, xdgHome },
        { "an empty override means no content", juce::String(), plugin, {}, {}, true, {} },
        { "an override without the marker is no content folder", bare.getFullPathName(), plugin, {}, {}, true, {} },
        { "the plug-in's own prefix", std::nullopt, plugin, root.getChildFile ("xdg-home").getFullPathName(), sys, true, beside },
        { "XDG_DATA_HOME for a program elsewhere", std::nullopt, program, root.getChildFile ("xdg-home").getFullPathName(), sys, true, xdgHome },
        { "~/.local/share without XDG_DATA_HOME", std::nullopt, program, {}, sys, true, userShare },
        { "a relative XDG_DATA_HOME is ignored", std::nullopt, program, "relative/share", sys, true, userShare },
        { "XDG_DATA_DIRS in order, relative entries skipped", std::nullopt, program, root.getChildFile ("none").getFullPathName(),
          "relative:" + root.getChildFile ("none2").getFullPathName() + ":" + sys, false, system },
        { "nothing anywhere", std::nullopt, program, {}, root.getChildFile ("none").getFullPathName(), false, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ContentFolder::find (c.override, c.module, c.xdgHome, c.xdgDirs,
                                        c.withHome ? home.getFullPathName() : root.getChildFile ("nohome").getFullPathName()),
                   c.expected)
            << c.what;

    EXPECT_EQ (ContentFolder::getStamp (beside), "s1");
    EXPECT_EQ (ContentFolder::getStamp (bare), "");
    root.deleteRecursively();
}

TEST (ContentFolder, TheFactoryInstrumentsAreListedAfterTheUsersOwn)
{
    const auto root = orvelle::test::makeFreshFolder ("content-instruments");
    const auto content = withMarker (root.getChildFile ("content"));
    content.getChildFile ("Instruments/Keys/Factory Piano").createDirectory();
    content.getChildFile ("Instruments/Keys/Factory Piano/mapping.xml").replaceWithText ("<INSTRUMENT name=\"Factory Piano\" uuid=\"a1\"/>");
    auto* files = brc::FileManager::getInstance();
    // Lies in the program's instruments folder and not under root, so it needs its own clean-up at
    // the end.
    const auto own = files->getInstrumentsFolder().getChildFile ("Mine/My Piano");
    own.createDirectory();
    own.getChildFile ("mapping.xml").replaceWithText ("<INSTRUMENT name=\"My Piano\" uuid=\"b2\"/>");

    setenv ("ORVELLE_CONTENT_DIR", content.getFullPathName().toRawUTF8(), 1);
    const auto found = files->findMappingFiles();
    // The exact count holds only while the instruments folder has no other mappings. It is
    // asserted because the next lines index both entries.
    ASSERT_EQ (found.size(), 2u);
    EXPECT_EQ (found[0], own.getChildFile ("mapping.xml"));
    EXPECT_EQ (found[1], content.getChildFile ("Instruments/Keys/Factory Piano/mapping.xml"));
    EXPECT_EQ (files->collectInstrumentFilesByUuid().count ("a1"), 1u);

    // The same call now finds one file less, so the override has to be read again on each search
    // and not remembered from the first.
    setenv ("ORVELLE_CONTENT_DIR", "", 1);
    EXPECT_EQ (files->findMappingFiles().size(), 1u) << "without factory content only the user's own";
    own.getParentDirectory().deleteRecursively();
    root.deleteRecursively();
}
} // namespace
