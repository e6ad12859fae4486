// Moving and deleting library samples: files and "Samples.db" (read with the sqlite3 tool)
// follow, no user file and no other record's file is ever lost.

#include "SamplerUiFixtures.h"
#include "library/FileManager.h"
#include "support/TestSupport.h"
#include "ui/sampler/SampleFileMoves.h"

#include <gtest/gtest.h>

namespace
{
namespace moves = brc::SampleFileMoves;

/** One column of the sample's row, through Debian's sqlite3 (uuid is our own hex, no quoting issue). */
juce::String dbColumn (const juce::String& column, const juce::String& uuid)
{
    const auto db = brc::FileManager::getInstance()->getInstallFolder().getChildFile ("Samples.db");
    juce::ChildProcess p;
    // The hex check comes first and short-circuits, so sqlite3 is not started for a uuid holding
    // anything but lowercase hex digits. "<error>" is kept apart from an empty result, which the
    // tests read as "no such row".
    if (! uuid.containsOnly ("0123456789abcdef") || ! p.start (juce::StringArray { "sqlite3", db.getFullPathName(), "SELECT " + column + " FROM samples WHERE uuid='" + uuid + "';" }))
        return "<error>";
    // Reading blocks until the tool ends; trim drops the line break it prints after a row, so
    // values compare directly with plain strings.
    return p.readAllProcessOutput().trim();
}

class SampleMoves : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = std::make_unique<brc::SampleManager>();
        samples = brc::FileManager::getInstance()->getSamplesFolder();
    }

    // Writes a tone into the drop folder, imports it under the tag, then looks the record up again
    // by uuid after a refresh. The descriptor is returned as a copy, so it keeps the tag and path
    // from before any later move.
    brc::SampleDescriptor import (const char* name, const char* tag)
    {
        auto s = manager->importSampleFromFile (orvelle::samplerui::writeTone (drop.getChildFile (name)), tag);
        EXPECT_NE (s, nullptr);
        manager->refreshAvailableSamples();
        return *manager->findSampleDescriptor (manager->getLastImportedDescriptor().uuid);
    }

    void TearDown() override { drop.deleteRecursively(); }

    juce::File drop = orvelle::test::makeFreshFolder ("drop");
    std::unique_ptr<brc::SampleManager> manager;
    juce::File samples;
};

TEST_F (SampleMoves, AMoveCopiesUpdatesTheLibraryThenRemovesTheOldFile)
{
    const auto d = import ("kick.wav", "Drums");
    const auto old = manager->getSampleFile (d);
    ASSERT_TRUE (old.existsAsFile());
    // Another record already has Keys/kick.wav: the move takes a free name beside it.
    const auto other = import ("kick.wav", "Keys");
    const auto otherFile = manager->getSampleFile (other);
    const auto otherSize = otherFile.getSize();

    ASSERT_TRUE (moves::moveToTag (*manager, d, "Keys").wasOk());
    EXPECT_FALSE (old.existsAsFile());
    EXPECT_EQ (dbColumn ("primaryTag", d.uuid), "Keys");
    // The stored path has one leading character in front of the part relative to the samples
    // folder. It is cut off because getChildFile would take a path starting with a slash as
    // absolute.
    const auto moved = samples.getChildFile (dbColumn ("local_path", d.uuid).substring (1));
    EXPECT_TRUE (moved.existsAsFile());
    EXPECT_TRUE (moved.isAChildOf (samples.getChildFile ("Keys")));
    EXPECT_NE (moved, otherFile);
    EXPECT_TRUE (otherFile.existsAsFile());
    EXPECT_EQ (otherFile.getSize(), otherSize);
    // d still describes the old place, so the record is fetched again by uuid: the manager's own
    // list must agree with the database without a refresh.
    EXPECT_EQ (manager->getSampleFile (*manager->findSampleDescriptor (d.uuid)), moved);
}

TEST_F (SampleMoves, AFailedUpdateRemovesTheCopyAndKeepsTheOriginal)
{
    auto d = import ("snare.wav", "Drums");
    const auto old = manager->getSampleFile (d);
    auto unknown = d;
    unknown.uuid = "0123456789abcdef0123456789abcdef"; // no row: the update fails
    // The changed copy keeps the real sample's paths, so there is a file to copy and the failure
    // comes at the database step.
    EXPECT_TRUE (moves::moveToTag (*manager, unknown, "Perc").failed());
    EXPECT_TRUE (old.existsAsFile());
    // The count is 0 for a missing folder as well as for an empty one, so a leftover "Perc" folder
    // would pass but a leftover copy would not.
    EXPECT_EQ (samples.getChildFile ("Perc").getNumberOfChildFiles (juce::File::findFiles), 0);
    EXPECT_EQ (dbColumn ("primaryTag", d.uuid), "Drums");

    // The tag becomes a folder name, so empty text, parent references, separators, a colon and a
    // leading space are all refused. "Keys" is accepted in the other tests, which leaves the space
    // as the reason for refusing " Keys".
    for (const char* bad : { "", "..", "../Escape", "a/b", "C:x", " Keys" })
        EXPECT_TRUE (moves::moveToTag (*manager, d, bad).failed()) << bad;
    EXPECT_TRUE (old.existsAsFile());
    EXPECT_FALSE (samples.getParentDirectory().getChildFile ("Escape").exists());
}

TEST_F (SampleMoves, InPlaceSamplesKeepTheUsersFile)
{
    auto d = import ("pad.wav", "Pads");
    const auto userFile = drop.getChildFile ("mine.wav");
    orvelle::samplerui::writeTone (userFile);
    // An original path outside the library makes this a sample used in place: a move then changes
    // its tag and leaves the file where it is.
    d.originalPath = userFile.getFullPathName();
    ASSERT_TRUE (manager->updateSampleDescriptor (d));

    ASSERT_TRUE (moves::moveToTag (*manager, d, "Keys").wasOk());
    EXPECT_TRUE (userFile.existsAsFile());
    EXPECT_EQ (dbColumn ("primaryTag", d.uuid), "Keys");

    // Deleting asks first; "no" keeps everything, "yes" removes only the record.
    juce::StringArray asked;
    bool answer = false;
    // Replies before returning, so the outcome can be checked right after the call. The answer is
    // captured by reference and can be switched between calls.
    const moves::Ask ask = [&] (const juce::String& title, const juce::String& text, std::function<void (bool)> reply) {
        asked.add (title + ": " + text);
        reply (answer);
    };
    moves::deleteAfterAsking (*manager, d, ask);
    EXPECT_TRUE (manager->containsSample (d.uuid));
    answer = true;
    moves::deleteAfterAsking (*manager, d, ask);
    manager->refreshAvailableSamples();
    EXPECT_FALSE (manager->containsSample (d.uuid));
    EXPECT_EQ (dbColumn ("uuid", d.uuid), "");
    EXPECT_TRUE (userFile.existsAsFile());
    ASSERT_EQ (asked.size(), 2);
    EXPECT_TRUE (asked[0].contains ("Your file stays")) << asked[0];

    // A library copy loses its file.
    const auto copy = import ("lead.wav", "Leads");
    // The path is taken before deleting, while the record still exists; the answer is still "yes"
    // from above.
    const auto copyFile = manager->getSampleFile (copy);
    moves::deleteAfterAsking (*manager, copy, ask);
    EXPECT_FALSE (copyFile.existsAsFile());
}
} // namespace
