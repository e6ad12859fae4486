// The import dialog (proposed names, tag lists, refused names) and the import actions driven
// through the chooser seam against the real editor and instrument manager: single files of
// each kind, folders, bundles, unsupported files, cancelling, and where the next chooser opens.

#include "SamplerUiFixtures.h"

#include "ui/editor/MainWindow.h"
#include "ui/sampler/ImportInstrumentDialog.h"
#include "ui/sampler/InstrumentNames.h"

namespace
{
using namespace orvelle::samplerui;

// Adds nothing to the base fixture and only gives these tests their own suite name. They build the
// dialog directly on the engine and manager, without the chooser or the import actions.
class ImportDialog : public InstrumentSuite
{
};

TEST_F (ImportDialog, ProposesANameFromTheFile)
{
    struct Case
    {
        const char* file;
        const char* proposed;
    };
    // For .sfz in any case, the name is the part before the first " - ", trimmed: "Grand  - x - y"
    // gives "Grand". A .dspreset keeps its whole base name. Characters not allowed in file names
    // are dropped, so "a:b" becomes "ab", and a name with nothing left falls back to "Imported".
    const Case cases[] = {
        { "Grand - Bright Hall.sfz", "Grand" },
        { "Grand - Bright Hall.SFZ", "Grand" },
        { "Grand - Bright Hall.dspreset", "Grand - Bright Hall" },
        { "Grand  - x - y.sfz", "Grand" },
        { "Plain.sfz", "Plain" },
        { "?*<>.sfz", "Imported" },
        { "a:b.dspreset", "ab" },
    };
    // Only the path is used, so none of these files has to exist.
    for (const auto& c : cases)
        EXPECT_EQ (brc::ImportInstrumentDialog::proposedName (juce::File ("/x").getChildFile (c.file)), c.proposed) << c.file;
}

TEST_F (ImportDialog, WithNoInstrumentsOffersImportedAndDefaultPreselected)
{
    brc::ImportInstrumentDialog dialog (engine(), manager());
    // setFile fills in the proposed name, while the tag lists have no instruments to draw from and
    // hold just their fallback entry, already chosen.
    dialog.setFile (writeSfz (sources, "Piano.sfz"));

    EXPECT_EQ (dialog.primaryTags, juce::StringArray ({ "Imported" }));
    EXPECT_EQ (dialog.secondaryTags, juce::StringArray ({ "Default" }));
    EXPECT_EQ (dialog.primaryTagBox.getText(), "Imported");
    EXPECT_EQ (dialog.secondaryTagBox.getText(), "Default");
    EXPECT_EQ (dialog.nameEditor.getText(), "Piano");
}

TEST_F (ImportDialog, RefusedNamesShowTheirErrorAndNeverReachTheOwner)
{
    brc::ImportInstrumentDialog dialog (engine(), manager());
    dialog.setFile (writeSfz (sources, "Piano.sfz"));
    int imports = 0;
    juce::String importedName;
    // Stands in for the owner of the dialog. The count shows whether a name got past the check,
    // and the captured name shows in which form.
    dialog.onImport = [&] (const juce::File&, const juce::String& name, const juce::String&, const juce::String&)
    {
        ++imports;
        importedName = name;
    };

    // Measured before any error is shown, so every refused name is compared with the box without
    // its error line.
    const auto closedHeight = dialog.getDialogHeight();
    struct Case
    {
        const char* typed;
        juce::String error;
    };
    // A blank name has its own message. Path-like names share the other one, whether they climb
    // with "..", are nothing but "..", or merely contain a slash.
    const Case cases[] = {
        { "   ", "Please enter a valid name" },
        { "../../Escape", brc::InstrumentNames::invalidNameMessage },
        { "..", brc::InstrumentNames::invalidNameMessage },
        { "Keys/Felt", brc::InstrumentNames::invalidNameMessage },
    };
    for (const auto& c : cases)
    {
        dialog.nameEditor.setText (c.typed, true);
        dialog.tryImport();
        EXPECT_EQ (dialog.errorLabel.getText(), c.error) << c.typed;
        EXPECT_GT (dialog.getDialogHeight(), closedHeight) << "the error line grows the box";
    }
    EXPECT_EQ (imports, 0);

    // After the refusals the same dialog must still accept a good name, hand it over trimmed and
    // call the owner exactly once.
    dialog.nameEditor.setText ("  My Piano ", true);
    dialog.tryImport();
    EXPECT_EQ (imports, 1);
    EXPECT_EQ (importedName, "My Piano");
}

//==============================================================================
class ImportActions : public InstrumentSuite
{
protected:
    // Replaces the file chooser with a scripted one. A test queues its reply in chooser.answers
    // before it starts an import, and what the actions asked for can be read afterwards from
    // chooser.requests.
    void SetUp() override
    {
        InstrumentSuite::SetUp();
        actions = std::make_unique<brc::InstrumentImportActions> (engine(), manager());
        actions->chooser = chooser.make();
    }
    void TearDown() override
    {
        // The actions were built on engine() and manager(), so they go before the base fixture is
        // torn down.
        actions.reset();
        InstrumentSuite::TearDown();
    }

    /** The import dialog on the editor's stack, or null. */
    brc::ImportInstrumentDialog* dialogOnStack()
    {
        // Searches by type, so other dialogs on the stack are passed over.
        for (auto* d : window().getDialogStack())
            if (auto* dialog = dynamic_cast<brc::ImportInstrumentDialog*> (d))
                return dialog;
        return nullptr;
    }

    /** Clicks the dialog's Import button as a user does. */
    void clickImport()
    {
        auto* dialog = dialogOnStack();
        // A failed ASSERT inside a helper leaves only the helper, and the calling test carries on.
        // That is why the tests that go on to use the dialog check it for null themselves.
        ASSERT_NE (dialog, nullptr);
        orvelle::uitest::click (dialog->importButton, dialog->importButton.getLocalBounds().getCentre().toFloat());
        settle();
    }

    // Declared before the actions, so it is destroyed after them and outlives the chooser function
    // they hold.
    ScriptedChooser chooser;
    std::unique_ptr<brc::InstrumentImportActions> actions;
};

TEST_F (ImportActions, ASingleSfzOrDsPresetChosenAndConfirmedBecomesAnInstrument)
{
    struct Case
    {
        juce::String file;
        juce::String name;
    };
    // One plain name for each rule: the .sfz is cut at " - ", the .dspreset keeps its full name,
    // and the upper-case extension is recognised as well.
    const Case cases[] = { { "Grand - Bright.sfz", "Grand" }, { "Soft Keys.dspreset", "Soft Keys" }, { "LOUD.SFZ", "LOUD" } };

    for (const auto& c : cases)
    {
        // Each file gets a folder of its own, so the lastFolder check at the end of a pass cannot
        // succeed with the value from the pass before.
        const auto folder = sources.getChildFile (c.name);
        const auto file = c.file.endsWithIgnoreCase (".sfz") ? writeSfz (folder, c.file) : writeDsPreset (folder, c.file);
        // The answer has to be queued first: the scripted chooser is asked during
        // importSingleFile, and the dialog is expected as soon as that returns.
        chooser.answers.push_back (file);
        actions->importSingleFile();

        auto* dialog = dialogOnStack();
        ASSERT_NE (dialog, nullptr) << c.file;
        EXPECT_EQ (dialog->nameEditor.getText(), c.name);
        clickImport();

        EXPECT_EQ (dialogOnStack(), nullptr) << "the dialog leaves the stack after the import";
        // With the tags left as proposed, the instrument is stored under the primary tag: "Grand"
        // ends up as Imported/Grand/mapping.xml in the instruments folder.
        EXPECT_TRUE (instrumentsFolder().getChildFile ("Imported").getChildFile (c.name).getChildFile ("mapping.xml").existsAsFile())
            << c.file;
        EXPECT_TRUE (instrumentNames().contains (c.name)) << c.file;
        EXPECT_EQ (actions->lastFolder, folder) << "the next chooser opens where this file was";
    }

    // The first request is the one to look at, because it was made before any import had set
    // lastFolder and so shows the default start folder.
    EXPECT_EQ (chooser.requests.front().title, "Select a Decent Sampler Bundle or SFZ file");
    EXPECT_EQ (chooser.requests.front().patterns, "*.dsbundle;*.dspreset;*.sfz");
    EXPECT_FALSE (chooser.requests.front().directories);
    EXPECT_TRUE (chooser.requests.front().startFolder.getFullPathName().endsWith (
        "Music/Audio Music Apps/Decidedly/DecentSampler/Sample Libraries"));
}

TEST_F (ImportActions, ACraftedNameIsRefusedAndNothingIsWrittenOutsideTheLibrary)
{
    chooser.answers.push_back (writeSfz (sources, "Piano.sfz"));
    actions->importSingleFile();
    auto* dialog = dialogOnStack();
    ASSERT_NE (dialog, nullptr);

    dialog->nameEditor.setText ("../../../Escaped", true);
    clickImport();

    // Comparing with the earlier pointer shows that it is still the same dialog, not a new one
    // opened after the refusal.
    EXPECT_EQ (dialogOnStack(), dialog) << "the dialog stays open with its error";
    EXPECT_EQ (dialog->errorLabel.getText(), brc::InstrumentNames::invalidNameMessage);
    // The refusal has to come before any writing, so neither the instrument list nor the folders
    // checked here show a trace of the name.
    EXPECT_TRUE (instrumentNames().isEmpty());
    EXPECT_FALSE (instrumentsFolder().getParentDirectory().getChildFile ("Escaped").exists());
    EXPECT_FALSE (instrumentsFolder().getChildFile ("Escaped").exists());
}

TEST_F (ImportActions, CancellingOrChoosingNothingImportsNothing)
{
    chooser.answers.push_back (writeSfz (sources, "Piano.sfz"));
    actions->importSingleFile();
    auto* dialog = dialogOnStack();
    ASSERT_NE (dialog, nullptr);
    orvelle::uitest::click (dialog->cancelButton, dialog->cancelButton.getLocalBounds().getCentre().toFloat());
    settle();
    EXPECT_EQ (dialogOnStack(), nullptr);

    actions->importSingleFile(); // the chooser answers an empty file: cancelled
    settle();
    EXPECT_EQ (dialogOnStack(), nullptr);
    EXPECT_TRUE (instrumentNames().isEmpty());
    // Backing out is not a failure, so no message may appear either way.
    EXPECT_EQ (shownMessage(), "");
}

TEST_F (ImportActions, UnsupportedFilesAndEmptyBundlesAreReportedAsFailures)
{
    // The type is judged after the choice, since a scripted answer, like a typed path, need not
    // match the chooser's patterns. The message names the extension that was refused.
    chooser.answers.push_back (writeText (sources.getChildFile ("notes.txt"), "x"));
    actions->importSingleFile();
    EXPECT_EQ (shownMessage(), "Import Failed: Unsupported file type: .txt");

    // A bundle is a directory whose name ends in .dsbundle, here with nothing inside. It is handed
    // over through the single-file chooser like any other choice.
    const auto bundle = sources.getChildFile ("Empty.dsbundle");
    bundle.createDirectory();
    chooser.answers.push_back (bundle);
    actions->importSingleFile();
    EXPECT_EQ (shownMessage(), "Import Failed: No .dspreset files found in the bundle.");
    // Neither choice gets as far as asking for a name.
    EXPECT_EQ (dialogOnStack(), nullptr);
}

TEST_F (ImportActions, AFolderImportsItsOwnSfzFilesAndCountsWhatReallyCameIn)
{
    const auto folder = sources.getChildFile ("Set");
    for (auto* name : { "A.sfz", "B.sfz", "C.sfz" })
        writeSfz (folder, name);
    // Lies one level down and must not be picked up: the count below stays at 3 and "D" is missing
    // from the names.
    writeSfz (folder.getChildFile ("deeper"), "D.sfz");

    chooser.answers.push_back (folder);
    // A folder import runs through without the name dialog, so there is nothing to confirm before
    // the summary, and each instrument takes its name from its file.
    actions->importFolder();
    EXPECT_EQ (shownMessage(), "Import Complete: Imported 3 SFZ file(s).");
    EXPECT_EQ (instrumentNames(), juce::StringArray ({ "A", "B", "C" }));
    EXPECT_TRUE (chooser.requests.back().directories);
    EXPECT_EQ (chooser.requests.back().title, "Select a folder containing SFZ files");
    EXPECT_EQ (actions->lastFolder, folder);

    // One source that fails to parse: the summary says so instead of claiming every file.
    const auto mixed = sources.getChildFile ("Mixed");
    // One good and one broken file in the same folder: the good one still comes in, and the
    // summary counts the two apart.
    writeSfz (mixed, "Good.sfz");
    writeText (mixed.getChildFile ("Broken.sfz"), "<group> lokey=1\n");
    chooser.answers.push_back (mixed);
    actions->importFolder();
    EXPECT_EQ (shownMessage(), "Import Partially Complete: Imported 1 SFZ file(s), 1 failed.");

    // The folder is not empty but has no .sfz file, which is reported as a failure rather than as
    // an import of zero files.
    const auto empty = sources.getChildFile ("Nothing");
    writeText (empty.getChildFile ("readme.txt"), "x");
    chooser.answers.push_back (empty);
    actions->importFolder();
    EXPECT_EQ (shownMessage(), "Import Failed: No SFZ files found in the selected folder.");
}

TEST_F (ImportActions, ABundleImportsEachPresetAndReportsFailures)
{
    const auto bundle = sources.getChildFile ("Strings.dsbundle");
    writeDsPreset (bundle, "Legato.dspreset");
    // The XML breaks off in the middle of a tag, so this preset cannot be parsed while its
    // neighbour can.
    writeText (bundle.getChildFile ("Broken.dspreset"), "<DecentSampler><groups");

    chooser.answers.push_back (bundle);
    actions->importSingleFile();
    auto* dialog = dialogOnStack();
    ASSERT_NE (dialog, nullptr);
    // The presets bring their own names, so the field is locked and shows the bundle's name,
    // "Strings", for information.
    EXPECT_FALSE (dialog->nameEditor.isEnabled());
    EXPECT_EQ (dialog->nameLabel.getText(), "Name (set by presets):");
    EXPECT_EQ (dialog->nameEditor.getText(), "Strings");
    clickImport();

    // The title stays "Import Complete" although one preset failed, so the failed count in the
    // text and the icon type are checked as well.
    EXPECT_EQ (shownMessage(), "Import Complete: Successfully imported 1 preset(s)\nFailed to import 1 preset(s)");
    EXPECT_EQ (window().getMessageDialog()->getIconType(), 2);
    // The bundle's name becomes a folder level between the tag and the preset, giving
    // Imported/Strings/Legato.
    EXPECT_TRUE (instrumentsFolder().getChildFile ("Imported/Strings/Legato/mapping.xml").existsAsFile());
    // For a bundle the remembered folder is the bundle itself, whereas a single file leaves the
    // folder it was in.
    EXPECT_EQ (actions->lastFolder, bundle);
}

TEST_F (ImportActions, TheManagersOwnReportsReachTheEditor)
{
    // A preset whose sample is missing: the manager warns through the editor's message box.
    const auto preset = writeText (sources.getChildFile ("Missing.dspreset"),
                                   "<DecentSampler><groups><group><sample path=\"gone.wav\"/></group></groups></DecentSampler>");
    chooser.answers.push_back (preset);
    actions->importSingleFile();
    clickImport();
    // The preset itself is well formed, so the import goes ahead and the missing sample shows up
    // as a warning. Only the start is compared, which leaves the rest of the wording free.
    EXPECT_TRUE (shownMessage().startsWith ("Import Warning")) << shownMessage();
}
} // namespace
