// Sample paths named by outside files: normalising, the search by name, and resolution that
// stays inside the naming file's folder or the data folder.

#include "ui/sampler/SamplePaths.h"

#include <gtest/gtest.h>

namespace
{
using namespace brc::SamplePaths;

TEST (SamplePaths, NormalisingIsPureTextWork)
{
    const std::pair<const char*, const char*> cases[] = {
        { "a/b/c.wav", "a/b/c.wav" },
        { "a\\b\\c.wav", "a/b/c.wav" },
        { "a//b///c.wav", "a/b/c.wav" },
        { "./a/./b.wav", "a/b.wav" },
        { "a/x/../b.wav", "a/b.wav" },
        { "../../b.wav", "b.wav" },
        { "/root/../../etc/x", "/etc/x" },
        { "file:///lib/a/../b.wav", "file:///lib/b.wav" },
        { "", "" },
    };
    for (auto [in, out] : cases)
        EXPECT_EQ (normalise (in), out) << in;
}

class SamplePathFiles : public testing::Test
{
protected:
    // The folder name carries a new Uuid so that runs at the same time cannot meet in the temp
    // directory. The file in "elsewhere" really exists beside "pack" and "data", so a refusal in
    // the tests comes from where it lies, not from its absence.
    void SetUp() override
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("samplepaths-" + juce::Uuid().toString());
        base = root.getChildFile ("pack/set");
        data = root.getChildFile ("data");
        outside = root.getChildFile ("elsewhere/secret.wav");
        for (auto f : { base.getChildFile ("a.wav"), base.getChildFile ("sub/deep/b.wav"), base.getChildFile ("1/2/3/4/far.wav"),
                        data.getChildFile ("Samples/Keys/c.wav"), outside })
        {
            // The parent folders come first, because writing a file does not create the folders
            // above it.
            f.getParentDirectory().createDirectory();
            f.replaceWithText ("x");
        }
    }
    void TearDown() override { root.deleteRecursively(); }

    juce::File root, base, data, outside;
};

TEST_F (SamplePathFiles, ResolvesOnlyInsideTheNamingFolderOrTheDataFolder)
{
    const std::pair<juce::String, juce::File> cases[] = {
        { "a.wav", base.getChildFile ("a.wav") },
        { "  sub\\deep\\b.wav ", base.getChildFile ("sub/deep/b.wav") },
        { "sub/../a.wav", base.getChildFile ("a.wav") },
        { data.getChildFile ("Samples/Keys/c.wav").getFullPathName(), data.getChildFile ("Samples/Keys/c.wav") },
        { "file://" + base.getChildFile ("a.wav").getFullPathName(), base.getChildFile ("a.wav") },
        { "../../elsewhere/secret.wav", {} },
        { outside.getFullPathName(), {} },
        { "file://" + outside.getFullPathName(), {} },
        { "/etc/passwd", {} },
        { "C:/Windows/win.ini", {} },
        { "", {} },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (resolve (text, base, data), expected) << text;

    // A link inside the folder that leads out is refused.
    const auto link = base.getChildFile ("link.wav");
    // Creating the link can fail where the system does not permit it, and the check is then
    // skipped. The text "link.wav" has no ".." in it, so the refusal has to come from following
    // the link to its target.
    if (outside.createSymbolicLink (link, true))
    {
        EXPECT_EQ (resolve ("link.wav", base, data), juce::File());
    }
}

TEST_F (SamplePathFiles, SearchByNameGoesAsDeepAsAsked)
{
    // Depth 0 looks in the folder itself and each further step allows one more level of
    // subfolders: sub/deep/b.wav needs 2, 1/2/3/4/far.wav needs 4. Both are tried one step short
    // as well, to pin the limit exactly.
    EXPECT_EQ (findFileRecursive (base, "a.wav", 0), base.getChildFile ("a.wav"));
    EXPECT_EQ (findFileRecursive (base, "b.wav", 1), juce::File()) << "two levels down";
    EXPECT_EQ (findFileRecursive (base, "b.wav", 2), base.getChildFile ("sub/deep/b.wav"));
    EXPECT_EQ (findFileRecursive (base, "far.wav", 3), juce::File()) << "four levels down";
    EXPECT_EQ (findFileRecursive (base, "far.wav", 4), base.getChildFile ("1/2/3/4/far.wav"));
    EXPECT_EQ (findFileRecursive (base, "A.WAV", 3), juce::File()) << "names compare exactly";
    EXPECT_EQ (findFileRecursive (base.getChildFile ("a.wav"), "a.wav", 3), juce::File()) << "not a folder";
}
} // namespace
