// The MIDI import form: its texts, what confirming hands over (or refuses), and its layout with
// and without an error line.

#include "UiTestSupport.h"

#include "ui/palette/MidiImportDialog.h"

#include <gtest/gtest.h>

using namespace brc;

namespace
{
// Gives each test its own dialog on the suite's engine. Key index 9 and mode index 1 are
// preselected, and the confirm test expects these numbers back.
class MidiImportForm : public orvelle::uitest::EngineSuite
{
protected:
    struct Saved
    {
        juce::String name;
        // Starts at -2 because the form reports -1 for an empty box, so an unset field cannot pass
        // for a reported one.
        int key = -2, mode = -2;
        double bpm = 0.0;
    };

    std::unique_ptr<MidiImportDialog> dialog;
    std::vector<Saved> saved;

    void SetUp() override
    {
        dialog = std::make_unique<MidiImportDialog> (engine());
        dialog->setBounds (0, 0, 1200, 900);
        // Each confirmation appends one entry, so the size of saved tells whether a submit went
        // through or was refused.
        dialog->onSaveImport = [this] (const juce::String& name, int key, int mode, double bpm) { saved.push_back ({ name, key, mode, bpm }); };
        dialog->setKeyOptions ({ "C", "C#/Db", "D", "D#/Eb", "E", "F", "F#/Gb", "G", "G#/Ab", "A", "A#/Bb", "B" }, 9);
        dialog->setModeOptions ({ "Major", "Minor" }, 1);
    }

    // The dialog goes first here: saved is declared after it and would otherwise be destroyed
    // while the dialog's callback still refers to it.
    void TearDown() override { dialog.reset(); }
};
} // namespace

TEST_F (MidiImportForm, TextsAndTheTempoField)
{
    EXPECT_EQ (dialog->titleLabel.getText(), "Import MIDI Chords");
    EXPECT_EQ (dialog->saveButton.getButtonText(), "Save");
    EXPECT_EQ (dialog->nameCaption.getText(), "Palette Name");
    EXPECT_EQ (dialog->keyCaption.getText(), "Key");
    EXPECT_EQ (dialog->modeCaption.getText(), "Mode");

    // Only a count of 1 takes the singular; 0 is worded like the larger counts.
    const struct
    {
        int count;
        const char* text;
    } counts[] = { { 1, "Found 1 chord." }, { 0, "Found 0 chords." }, { 7, "Found 7 chords." } };

    for (const auto& c : counts)
    {
        dialog->setChordCount (c.count);
        EXPECT_EQ (dialog->descriptionLabel.getText(), c.text);
        EXPECT_TRUE (dialog->descriptionLabel.isVisible());
    }

    // Nothing has set a tempo yet, so 120 is the form's own starting value.
    EXPECT_EQ (dialog->tempoField.getValue(), 120.0);
    EXPECT_EQ (dialog->tempoField.getTextFromValue (120.0), "120 bpm");
    // Tempos outside 30 to 300 are pulled to the nearer limit: 500 becomes 300, and 10 becomes 30.
    dialog->setBpm (500.0);
    EXPECT_EQ (dialog->tempoField.getValue(), 300.0);
    dialog->setBpm (10.0);
    EXPECT_EQ (dialog->tempoField.getValue(), 30.0);
}

TEST_F (MidiImportForm, ConfirmHandsOverTheAnswersOrRefusesABlankName)
{
    dialog->setPaletteName ("  Night Drive ");
    dialog->setBpm (96.0);
    dialog->submit();
    ASSERT_EQ (saved.size(), 1u);
    EXPECT_EQ (saved[0].name, "  Night Drive ") << "passed as typed";
    EXPECT_EQ (saved[0].key, 9);
    EXPECT_EQ (saved[0].mode, 1);
    EXPECT_EQ (saved[0].bpm, 96.0);

    // Three spaces: refused, the error shows and grows the box by its line and a gap.
    const float plain = dialog->getDialogHeight();
    // The plain height had to be read before this submit, since the error line changes what
    // getDialogHeight returns.
    dialog->setPaletteName ("   ");
    dialog->submit();
    EXPECT_EQ (saved.size(), 1u);
    EXPECT_EQ (dialog->errorLabel.getText(), "Please enter a palette name");
    EXPECT_FLOAT_EQ (dialog->getDialogHeight(), plain + dialog->errorLabel.getFont().getHeight() + 26.0f);
    // Lays the form out again before positions are read, so that they include the error row.
    dialog->resized();
    EXPECT_NEAR (dialog->errorLabel.getY() - dialog->tempoField.getBottom(), 26, 1);
    EXPECT_NEAR (dialog->saveButton.getY() - dialog->errorLabel.getBottom(), 40, 1);

    // Showing the form again clears the error and keeps the owner's name.
    dialog->setVisible (false);
    // Set while the form is hidden, to show that becoming visible resets the error but not the
    // name.
    dialog->setPaletteName ("Kept");
    dialog->setVisible (true);
    EXPECT_EQ (dialog->errorLabel.getText(), "");
    EXPECT_EQ (dialog->editor.getText(), "Kept");
    dialog->resized();
    // With the error gone, the 40 pixel gap above the button is measured from the tempo field
    // again.
    EXPECT_NEAR (dialog->saveButton.getY() - dialog->tempoField.getBottom(), 40, 1);

    // A selection outside the items leaves the box empty: -1 goes to the owner.
    dialog->setModeOptions ({ "Major", "Minor" }, 2);
    // Both ends are covered: mode 2 is one past the last of two items, key -1 lies before the
    // first. The name is still "Kept", so the blank-name check lets this submit through.
    dialog->setKeyOptions ({ "C", "D" }, -1);
    dialog->submit();
    ASSERT_EQ (saved.size(), 2u);
    EXPECT_EQ (saved[1].mode, -1);
    EXPECT_EQ (saved[1].key, -1);

    // Without a callback confirming does nothing.
    dialog->onSaveImport = nullptr;
    dialog->submit();
    EXPECT_EQ (saved.size(), 2u);
}

TEST_F (MidiImportForm, TheColumnStacksItsRowsWithTheirGaps)
{
    dialog->setChordCount (4);
    dialog->resized();
    const auto box = dialog->getDialogBox();
    EXPECT_FLOAT_EQ (box.getHeight(), dialog->getDialogHeight());
    // Label positions are whole pixels while the box uses floats, hence the tolerance of 1.
    EXPECT_NEAR (dialog->titleLabel.getY(), box.getY() + 48.0f, 1.0);
    EXPECT_NEAR (dialog->descriptionLabel.getY() - dialog->titleLabel.getBottom(), 32, 1);
    EXPECT_NEAR (dialog->nameCaption.getY() - dialog->descriptionLabel.getBottom(), 26, 1);
    EXPECT_NEAR (dialog->editor.getY() - dialog->nameCaption.getBottom(), 12, 1);
    EXPECT_EQ (dialog->editor.getHeight(), 38);
    EXPECT_NEAR (dialog->keyCaption.getY() - dialog->editor.getBottom(), 26, 1);
    EXPECT_NEAR (dialog->modeBox.getY() - dialog->modeCaption.getBottom(), 12, 1);
    EXPECT_EQ (dialog->tempoField.getHeight(), 58);
    EXPECT_FALSE (dialog->errorLabel.isVisible());
    // The bottom padding matches the 48 pixels above the title.
    EXPECT_NEAR (dialog->saveButton.getBottom(), box.getBottom() - 48.0f, 1.0);
    EXPECT_LT (dialog->cancelButton.getRight(), dialog->saveButton.getX());
}
