// Instrument files dropped from outside: which drops are wanted, the questions asked one file
// after the other, cancelling, the counts of the summary and the instruments that arrive.

#include "SamplerUiFixtures.h"

#include "ui/editor/MainWindow.h"
#include "ui/sampler/InstrumentDropImport.h"

namespace
{
using namespace orvelle::samplerui;

// Gives each test its own drop importer on the suite's engine and instrument manager. Tests hand
// it paths directly through filesDropped, then walk the questions with asked() and answer(), so
// what is checked is the sequence a user would click through.
class DropImport : public InstrumentSuite
{
protected:
    void SetUp() override
    {
        InstrumentSuite::SetUp();
        drop = std::make_unique<brc::InstrumentDropImport> (engine(), manager());
    }
    void TearDown() override
    {
        // The importer was built from the suite's engine and manager, so it is destroyed before
        // the base class takes the suite down.
        drop.reset();
        InstrumentSuite::TearDown();
    }

    /** The file the open question is about, or empty when none is open. */
    juce::String asked()
    {
        // Holding a dialog is not enough to count as an open question. It must also be in the
        // window's dialog stack, so one that exists but is no longer shown reads as empty.
        auto* dialog = drop->getImportDialog();
        const auto& stack = window().getDialogStack();
        if (dialog == nullptr || std::find (stack.begin(), stack.end(), dialog) == stack.end())
            return {};
        return dialog->file.getFileName();
    }

    // Clicks the middle of the real import or cancel button, then settles so that the next
    // question or the summary is up before the caller looks. The assertion returns from this
    // helper only: with no dialog the test is marked failed but carries on after the call.
    void answer (bool import)
    {
        auto* dialog = drop->getImportDialog();
        ASSERT_NE (dialog, nullptr);
        auto& button = import ? dialog->importButton : dialog->cancelButton;
        orvelle::uitest::click (button, button.getLocalBounds().getCentre().toFloat());
        settle();
    }

    std::unique_ptr<brc::InstrumentDropImport> drop;
};

TEST_F (DropImport, WhichDropsAreWanted)
{
    const auto usable = sources.getChildFile ("usable");
    writeSfz (usable, "Piano.sfz");
    const auto nested = sources.getChildFile ("nested");
    writeDsPreset (nested.getChildFile ("inner/Deep.dsbundle"), "Deep.dspreset");
    const auto text = writeText (sources.getChildFile ("notes.txt"), "x");
    // The upper-case extension checks that the match ignores case. This is the path of the file
    // itself, whereas `usable` is the folder around one.
    const auto upper = writeSfz (sources.getChildFile ("upper"), "LOUD.SFZ");

    struct Case
    {
        juce::StringArray paths;
        bool wanted;
    };
    // One usable path is enough for the whole drop, as the mix of notes.txt and Piano.sfz shows.
    // The extension alone is not: gone.sfz was never written, and a relative path is refused.
    const Case cases[] = {
        { { usable.getFullPathName() }, true },
        { { upper.getFullPathName() }, true },
        { { text.getFullPathName() }, false },
        { { nested.getFullPathName() }, false }, // a bundle two levels down is not looked into
        { { text.getFullPathName(), usable.getChildFile ("Piano.sfz").getFullPathName() }, true },
        { { sources.getChildFile ("gone.sfz").getFullPathName() }, false },
        { { "relative.sfz" }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (brc::InstrumentDropImport::isInterestedIn (c.paths), c.wanted) << c.paths.joinIntoString (", ");
}

TEST_F (DropImport, AFolderAsksAboutItsSourcesAndItsBundlesPresetsThenSumsUp)
{
    const auto folder = sources.getChildFile ("Drop");
    writeSfz (folder, "Piano.sfz");
    writeText (folder.getChildFile ("readme.txt"), "x");
    writeDsPreset (folder.getChildFile ("Strings.dsbundle"), "Legato.dspreset");

    drop->filesDropped ({ folder.getFullPathName() });
    juce::StringArray questions;
    // Stops at two questions, or sooner if none is open, so a missing question shows up as a short
    // list below instead of a click on no dialog. A third question would be caught by the asked()
    // check after the loop.
    for (int i = 0; i < 2 && asked().isNotEmpty(); ++i)
    {
        questions.add (asked());
        answer (true);
    }
    // Sorted because the order in which the folder's contents are found is not what this test
    // fixes.
    questions.sort (true);
    EXPECT_EQ (questions, juce::StringArray ({ "Legato.dspreset", "Piano.sfz" }));
    EXPECT_EQ (asked(), "");
    EXPECT_EQ (shownMessage(), "Import Complete: Successfully imported 2 instrument(s).");
    EXPECT_EQ (instrumentNames(), juce::StringArray ({ "Legato", "Piano" }));
}

TEST_F (DropImport, CancellingOneQuestionEndsTheSequenceAndKeepsWhatCameIn)
{
    const auto a = writeSfz (sources.getChildFile ("a"), "First.sfz");
    const auto b = writeSfz (sources.getChildFile ("b"), "Second.sfz");
    const auto c = writeSfz (sources.getChildFile ("c"), "Third.sfz");

    // Three separate paths, unlike a folder, are asked about in the order they were dropped.
    drop->filesDropped ({ a.getFullPathName(), b.getFullPathName(), c.getFullPathName() });
    EXPECT_EQ (asked(), "First.sfz");
    answer (true);
    EXPECT_EQ (asked(), "Second.sfz");
    answer (false);

    EXPECT_EQ (asked(), "") << "the third file is never asked about";
    EXPECT_TRUE (drop->getPendingFiles().isEmpty());
    // The cancelled file and the one never reached count neither as imported nor as failed. One of
    // three came in, and the summary still says "Complete".
    EXPECT_EQ (shownMessage(), "Import Complete: Successfully imported 1 instrument(s).");
    EXPECT_EQ (instrumentNames(), juce::StringArray ({ "First" }));
}

TEST_F (DropImport, TheSummaryCountsFailuresAndABundleCountsOnce)
{
    const auto good = writeSfz (sources.getChildFile ("good"), "Good.sfz");
    // The name is that of a usable file, so it gets its question like Good.sfz. The content is a
    // group without any region, and it fails only once the import is confirmed.
    const auto bad = writeText (sources.getChildFile ("bad/Bad.sfz"), "<group> lokey=1\n");
    drop->filesDropped ({ good.getFullPathName(), bad.getFullPathName() });
    answer (true);
    answer (true);
    EXPECT_EQ (shownMessage(), "Import Partially Complete: Imported 1 instrument(s), 1 failed.");

    // A bundle of three presets is one instrument in the count; the counts start again.
    const auto bundle = sources.getChildFile ("Three.dsbundle");
    for (auto* name : { "One.dspreset", "Two.dspreset", "Three.dspreset" })
        writeDsPreset (bundle, name);
    drop->filesDropped ({ bundle.getFullPathName() });
    // A bundle dropped directly gets a single question under its own name, whereas a bundle inside
    // a dropped folder is asked about by its preset.
    EXPECT_EQ (asked(), "Three.dsbundle");
    answer (true);
    // Were the counts carried over from the first drop, this would read 2 imported and 1 failed.
    EXPECT_EQ (shownMessage(), "Import Complete: Successfully imported 1 instrument(s).");
    // Although counted once, the bundle's presets are unpacked separately: Two has a mapping in
    // its own folder below the bundle's.
    EXPECT_TRUE (instrumentsFolder().getChildFile ("Imported/Three/Two/mapping.xml").existsAsFile());
}

TEST_F (DropImport, NothingUsableOrNothingImportedGivesNoSummary)
{
    drop->filesDropped ({ writeText (sources.getChildFile ("notes.txt"), "x").getFullPathName() });
    EXPECT_EQ (shownMessage(), "Import Failed: No valid instrument files found in the dropped items.");
    EXPECT_EQ (asked(), "");
    // Closes the failure message so that it is not still on top when the second drop is checked.
    window().hideTopDialog();
    settle();

    const auto bad = writeText (sources.getChildFile ("bad/Bad.sfz"), "<group> lokey=1\n");
    drop->filesDropped ({ bad.getFullPathName() });
    answer (true);
    // With 0 imported and 1 failed neither summary may appear. The failure is read from the
    // counter, and the wording of whatever message is shown is left open.
    EXPECT_FALSE (shownMessage().startsWith ("Import Complete"));
    EXPECT_FALSE (shownMessage().startsWith ("Import Partially"));
    EXPECT_EQ (drop->getFailedCount(), 1);
    EXPECT_TRUE (instrumentNames().isEmpty());
}

TEST_F (DropImport, ACraftedNameInTheQuestionIsRefused)
{
    const auto sfz = writeSfz (sources.getChildFile ("x"), "Piano.sfz");
    drop->filesDropped ({ sfz.getFullPathName() });
    auto* dialog = drop->getImportDialog();
    ASSERT_NE (dialog, nullptr);
    // The leading "../" would place the instrument outside its folder. Passing true sends the text
    // change to listeners, as typing would, before the import button is clicked.
    dialog->nameEditor.setText ("../Escaped", true);
    answer (true);
    EXPECT_EQ (asked(), "Piano.sfz") << "the question stays open";
    EXPECT_TRUE (instrumentNames().isEmpty());
}
} // namespace
