// The single-sample panel over the engine's layer-A sampler: which child each sampler status
// shows, the drop (accepted formats only, a lone folder neither acts nor shows the copy cursor),
// relink into the samples folder without replacing another record's file, and forget.
#include "SamplerUiFixtures.h"
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "library/FileManager.h"
#include "library/SampleManager.h"
#include "library/SimplerManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/SampleFormats.h"
#include "ui/sampler/SimplerSamplerPanel.h"

namespace
{
using orvelle::uitest::EngineSuite;

// Waits a fixed time and checks nothing; where a test needs a certain sampler state it uses
// waitForStatus().
void settle (int milliseconds = 80)
{
    orvelle::test::runTimersFor (milliseconds);
}

// Runs the panel without an editor window: a DetachedEditorInterface takes the editor's place, and
// tests call the panel's methods directly. `detached` is declared before `panel`, so it is
// destroyed after it.
class SimplerPanel : public EngineSuite
{
protected:
    void SetUp() override
    {
        // createTempFile() only picks an unused name; the folder itself is made by the next line.
        sources = juce::File::createTempFile ("simplerpanel");
        sources.createDirectory();
        // Emptied before the panel is built, so that each test starts from the empty state
        // whatever the sampler held before.
        manager().removeAllSamples();
        settle (20);
        panel = std::make_unique<brc::SimplerSamplerPanel> (engine(), detached, manager(), brc::Palette::teal, "SIMPLERA", "Synth-Sampler1",
                                                            "Synth-Engines1");
        panel->setBounds (0, 0, 760, 300);
    }

    void TearDown() override
    {
        // The panel goes before the sampler is emptied, so it is no longer there to follow that
        // change.
        panel.reset();
        manager().removeAllSamples();
        settle (20);
        sources.deleteRecursively();
    }

    // The same sampler the panel was built on, so a test changes it here and looks at the panel
    // for the effect.
    brc::SimplerManager& manager() { return *engine().getSimplerManager ("Simpler-A"); }

    /** A uniquely named tone in the sources folder. */
    juce::File tone (const juce::String& stem, const juce::String& extension = ".wav")
    {
        // The running number keeps names apart across tests too, since the counter is static while
        // the fixture is made anew for each test. tone ("kick") may give "kick0.wav", so tests
        // compare only the start of a name.
        return orvelle::samplerui::writeTone (sources.getChildFile (stem + juce::String (counter++) + extension), 4410);
    }

    // Adds the file to the library and returns the uuid of its record, read back as the last
    // import. The sampler does not play it until the test passes that uuid to setSample().
    juce::String import (const juce::File& file)
    {
        auto s = engine().getSampleManager().importSampleFromFile (file, "Imported");
        EXPECT_NE (s, nullptr);
        engine().getSampleManager().refreshAvailableSamples();
        return engine().getSampleManager().getLastImportedDescriptor().uuid;
    }

    void waitForStatus (int status)
    {
        // Polls up to 50 times 20 ms, about one second, then gives up without a failure; the
        // caller's next check reports a status that never came. The extra wait afterwards gives
        // the panel time to follow the sampler.
        for (int i = 0; i < 50 && manager().getSampleStatus() != status; ++i)
            settle (20);
        settle (20);
    }

    int shown() const
    {
        // One bit for each child: 1 the editor, 2 the missing state, 4 the empty state. Comparing
        // the whole value also proves the others hidden, as editor and empty state together would
        // give 5. isVisible() reads the child's own flag, so this works with the panel off screen.
        return (panel->sampleEditor.isVisible() ? 1 : 0) | (panel->missingState.isVisible() ? 2 : 0) | (panel->emptyState.isVisible() ? 4 : 0);
    }

    static int counter;
    juce::File sources;
    brc::DetachedEditorInterface detached;
    std::unique_ptr<brc::SimplerSamplerPanel> panel;
};

int SimplerPanel::counter = 0;

TEST_F (SimplerPanel, EachSamplerStatusShowsOneChild)
{
    EXPECT_EQ (shown(), 4) << "no sample: the empty state";

    const auto uuid = import (tone ("kick"));
    manager().setSample (uuid);
    waitForStatus (brc::SamplerInterface::statusReady);
    EXPECT_EQ (shown(), 1) << "a sample: the editor";

    // The library's own copy is deleted, not the source tone, and the panel is then told to look
    // again.
    const auto file = engine().getSampleManager().getSampleFile (*engine().getSampleManager().findSampleDescriptor (uuid));
    ASSERT_TRUE (file.deleteFile());
    panel->updateSampleState();
    EXPECT_EQ (shown(), 2) << "its file gone: the missing state";
    EXPECT_EQ (panel->missingState.getFileName(), file.getFileName());
    EXPECT_TRUE (panel->missingState.getTitle().contains (file.getFileName()));

    // Forget drops the sample from the preset: the empty state follows.
    panel->missingState.forget();
    // The sampler's status and the panel's child are both checked after this wait, so forgetting
    // must reach the two of them.
    settle();
    EXPECT_EQ (manager().getSampleStatus(), brc::SamplerInterface::statusEmpty);
    EXPECT_EQ (shown(), 4);
}

TEST_F (SimplerPanel, RelinkCopiesIntoTheLibraryWithoutReplacingAnotherRecordsFile)
{
    const auto missingUuid = import (tone ("snare"));
    manager().setSample (missingUuid);
    waitForStatus (brc::SamplerInterface::statusReady);
    auto& samples = engine().getSampleManager();
    ASSERT_TRUE (samples.getSampleFile (*samples.findSampleDescriptor (missingUuid)).deleteFile());
    panel->updateSampleState();
    ASSERT_EQ (shown(), 2);

    // Another record already owns Samples/Imported/<name>.
    const auto other = tone ("shared");
    const auto otherUuid = import (other);
    const auto otherFile = samples.getSampleFile (*samples.findSampleDescriptor (otherUuid));
    ASSERT_TRUE (otherFile.existsAsFile());
    // Kept to detect an overwrite: this tone has 4410 frames, 8820 bytes of audio, and the
    // replacement below has 9000 frames, 18000 bytes.
    const auto otherSize = otherFile.getSize();

    // The replacement lies elsewhere under that same name, with other content.
    auto elsewhere = sources.getChildFile ("elsewhere");
    elsewhere.createDirectory();
    const auto replacement = orvelle::samplerui::writeTone (elsewhere.getChildFile (otherFile.getFileName()), 9000);

    juce::String askedTitle, askedPattern;
    // Stands in for the file dialog and answers at once. It holds references to locals of this
    // test, so it must not be called after the test body ends.
    panel->missingState.chooser = [&] (const juce::String& title, const juce::File&, const juce::String& pattern, std::function<void (const juce::File&)> done) {
        askedTitle = title;
        askedPattern = pattern;
        done (replacement);
    };
    panel->missingState.relinkButton.triggerClick();
    // triggerClick() only posts the click, so the chooser runs during this wait and the asked
    // title and pattern are filled in by its end.
    settle();
    waitForStatus (brc::SamplerInterface::statusReady);

    EXPECT_TRUE (askedTitle.startsWith ("Find the file "));
    EXPECT_EQ (otherFile.getSize(), otherSize) << "the other record's file is untouched";
    // Looked up by the uuid from before the relink: the record keeps its identity and only its
    // file changes.
    const auto relinked = samples.getSampleFile (*samples.findSampleDescriptor (missingUuid));
    EXPECT_NE (relinked, otherFile);
    EXPECT_TRUE (relinked.existsAsFile());
    EXPECT_TRUE (relinked.isAChildOf (brc::FileManager::getInstance()->getSamplesFolder()));
    EXPECT_EQ (shown(), 1);

    // The chooser offers only formats this build decodes.
    const auto decodable = brc::SampleFormats::decodableExtensions();
    // Cuts a pattern such as "*.wav" to "wav" to match the list of extensions. An empty pattern
    // would pass this loop unchecked, which the "*.wav" check after it rules out.
    for (auto pattern : juce::StringArray::fromTokens (askedPattern, ";", ""))
        EXPECT_TRUE (decodable.contains (pattern.fromFirstOccurrenceOf ("*.", false, false))) << pattern;
    EXPECT_TRUE (askedPattern.contains ("*.wav"));

    // A cancelled chooser changes nothing.
    EXPECT_FALSE (panel->missingState.relinkTo (sources.getChildFile ("absent.wav")));
}

TEST_F (SimplerPanel, DropsTakeOnlyDecodableWavAndAiffFilesAndALoneFolderDoesNothing)
{
    auto folder = sources.getChildFile ("folder");
    folder.createDirectory();
    tone ("inside");
    orvelle::samplerui::writeTone (folder.getChildFile ("in.wav"));
    const auto upper = tone ("LOOP", ".WAV");
    const auto a = tone ("a"), b = tone ("b");
    const auto flac = orvelle::samplerui::writeText (sources.getChildFile ("x.flac"), "not audio");
    const auto mp3 = orvelle::samplerui::writeText (sources.getChildFile ("x.mp3"), "not audio");

    // `files` is how many paths filesToImport() should keep; the same number decides whether the
    // panel takes interest in the drag and shows the copy cursor, both expected only above zero.
    struct Case
    {
        const char* what;
        juce::StringArray paths;
        int files;
    };
    const Case cases[] = {
        { "a lone folder with files", { folder.getFullPathName() }, 0 },
        { "a folder and two files", { folder.getFullPathName(), a.getFullPathName(), b.getFullPathName() }, 2 },
        { "an upper-case extension", { upper.getFullPathName() }, 1 },
        { "flac and mp3", { flac.getFullPathName(), mp3.getFullPathName() }, 0 },
        { "a relative path", { "a.wav" }, 0 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (brc::SimplerSamplerPanel::filesToImport (c.paths).size(), c.files) << c.what;
        EXPECT_EQ (panel->isInterestedInFileDrag (c.paths), c.files > 0) << c.what;
        // Each case enters and leaves, so the cursor flag is cleared again before the next one.
        panel->fileDragEnter (c.paths, 10, 10);
        EXPECT_EQ (panel->showsCopyCursor, c.files > 0) << c.what;
        panel->fileDragExit (c.paths);
        EXPECT_FALSE (panel->showsCopyCursor);
    }

    EXPECT_TRUE (panel->emptyState.getSubtitle().contains (".wav")) << "the invitation names the formats";
    EXPECT_FALSE (panel->emptyState.getSubtitle().contains (".mp3"));

    // The lone folder imports nothing; the folder with two files imports both, the first plays.
    const auto before = engine().getSampleManager().getAvailableSamples().size();
    panel->filesDropped ({ folder.getFullPathName() }, 10, 10);
    EXPECT_EQ (engine().getSampleManager().getAvailableSamples().size(), before);
    EXPECT_EQ (shown(), 4);

    // The folder comes first in the list but is skipped, so the first playable file is `a`: two
    // records are added, and only one sample is in the sampler.
    panel->filesDropped ({ folder.getFullPathName(), a.getFullPathName(), b.getFullPathName() }, 10, 10);
    waitForStatus (brc::SamplerInterface::statusReady);
    EXPECT_EQ (engine().getSampleManager().getAvailableSamples().size(), before + 2);
    // Stops the test here if the sampler is empty, since the next line reads element 0.
    ASSERT_EQ (manager().getSamples().size(), 1);
    EXPECT_TRUE (manager().getSamples()[0]->descriptor.name.startsWith ("a")) << manager().getSamples()[0]->descriptor.name;
    EXPECT_EQ (shown(), 1);
}
} // namespace
