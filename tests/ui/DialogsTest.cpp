/*
 * Exercises the message dialog and the text input dialogs without a window: fixtures give them a
 * fixed 1000 x 800 area and record the callbacks they fire. Layout tests compute the box height
 * from its rows and then check positions relative to the centred box. Input tests follow a name
 * from the field through the built-in name check and the optional validator to onSave. Button
 * clicks and some editor notifications are asynchronous, so the loop is pumped before their
 * effects are compared.
 */
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "ui/toolkit/dialogs/MessageDialog.h"
#include "ui/toolkit/dialogs/NameValidation.h"
#include "ui/toolkit/dialogs/SimpleTextInputDialog.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace
{
using namespace orvelle::uitest;
namespace Palette = brc::Palette;

class Dialogs : public EngineSuite
{
};

/** A message dialog over a 1000 x 800 editor. */
struct MessageFixture
{
    // The callbacks capture this, so a fixture has to stay where it was built and must not be
    // copied or moved.
    explicit MessageFixture (brc::Engine& engine, int icon = brc::MessageDialog::none) : dialog (engine, icon)
    {
        dialog.setBounds (0, 0, 1000, 800);
        dialog.onConfirm = [this] { ++confirmed; };
        dialog.onDismiss = [this] { ++dismissed; };
        dialog.onCancel = [this] { ++cancelled; };
    }

    brc::MessageDialog dialog;
    int confirmed = 0, dismissed = 0, cancelled = 0;
};

TEST_F (Dialogs, MessageHeightFollowsTheLaidOutText)
{
    MessageFixture f (engine());

    // 2 x 48 + 26 + 32 + 40 + 36 = 230, plus the message block of at least one line + 10.
    f.dialog.setMessage ({});
    // The empty message still takes the height of one line. With a line of about 19 the sum 230 +
    // 19 + 10 gives the 259 expected for a short message.
    const auto font = brc::getFont (26);
    EXPECT_FLOAT_EQ (f.dialog.getDialogHeight(), 230.0f + font.getHeight() + 10.0f);

    f.dialog.setMessage ("Saved.");
    EXPECT_NEAR (f.dialog.getDialogHeight(), 259.0f, 1.0f);

    f.dialog.setMessage (juce::String::repeatedString ("A message long enough to wrap onto several lines in the box. ", 4));
    // Two more line heights mean the text wrapped to at least three lines; the 2 pixels are slack
    // for rounding. It is a lower bound because the exact wrap depends on the font.
    EXPECT_GT (f.dialog.getDialogHeight(), 259.0f + 2.0f * font.getHeight() - 2.0f);

    // The box is centred and everything stacks inside it, buttons at the right.
    f.dialog.setMessage ("Saved.");
    const auto box = f.dialog.getDialogBox();
    // A 500 wide box centred in 1000 starts at 250. With 48 of padding the contents run from 298
    // to 702, hence the title width of 404 and the right edge of the button.
    EXPECT_FLOAT_EQ (box.getWidth(), 500.0f);
    EXPECT_FLOAT_EQ (box.getX(), 250.0f);
    EXPECT_NEAR (box.getCentreY(), 400.0f, 0.5f);
    EXPECT_EQ (f.dialog.titleLabel.getBounds(), juce::Rectangle<int> (298, juce::roundToInt (box.getY() + 48.0f), 404, 26));
    EXPECT_EQ (f.dialog.okButton.getRight(), 702);
    EXPECT_EQ (f.dialog.okButton.getHeight(), 36);
    EXPECT_GE (f.dialog.okButton.getWidth(), 92);
    // The expected edge is rounded because the box has fractional coordinates, while component
    // bounds are whole pixels.
    EXPECT_EQ (f.dialog.okButton.getBottom(), juce::roundToInt (box.getBottom() - 48.0f));
}

TEST_F (Dialogs, CancelSitsLeftOfOkOnlyWhenVisible)
{
    MessageFixture f (engine());
    f.dialog.setMessage ("Replace?");
    EXPECT_FALSE (f.dialog.cancelButton.isVisible());

    f.dialog.setCancelVisible (true);
    EXPECT_TRUE (f.dialog.cancelButton.isVisible());
    // Cancel is placed against the left side of OK with an 8 pixel gap; OK keeps its right edge at
    // 702 as it does without Cancel.
    EXPECT_EQ (f.dialog.cancelButton.getRight() + 8, f.dialog.okButton.getX());
    EXPECT_EQ (f.dialog.okButton.getRight(), 702);
}

TEST_F (Dialogs, IconTypesPickTheirDrawingAndUnknownTypesKeepTheLastOne)
{
    MessageFixture f (engine(), brc::MessageDialog::success);
    ASSERT_NE (f.dialog.getIcon(), nullptr);

    f.dialog.setIconType (2);
    ASSERT_NE (f.dialog.getIcon(), nullptr);
    // The outline is kept as a path so that drawings can be compared by content and not by the
    // address of the icon object.
    const auto cross = f.dialog.getIcon()->getOutlineAsPath();
    f.dialog.setIconType (3);
    EXPECT_EQ (f.dialog.getIcon()->getOutlineAsPath().toString(), cross.toString());
    // Without this check the comparison above would also pass if both outlines were empty.
    EXPECT_NE (cross.toString(), juce::String());

    // 7 is no known type, so the cross from types 2 and 3 stays. Type 0 is different: it removes
    // the icon and getIcon() returns null.
    f.dialog.setIconType (7);
    ASSERT_NE (f.dialog.getIcon(), nullptr);
    EXPECT_EQ (f.dialog.getIcon()->getOutlineAsPath().toString(), cross.toString());

    f.dialog.setIconType (0);
    EXPECT_EQ (f.dialog.getIcon(), nullptr);

    // The icon is accent, at the right end of the title row.
    f.dialog.setIconType (1);
    f.dialog.setMessage ("Done.");
    const auto image = renderComponent (f.dialog, 1000, 800);
    const auto area = f.dialog.getIconArea().toNearestInt();
    EXPECT_EQ (area.getRight(), f.dialog.titleLabel.getRight());
    // The count asks for more than 30 pixels close to the accent colour, so the test survives
    // antialiasing and small changes to the drawing.
    EXPECT_GT (countNear (image, area, Palette::accent, 40), 30);
}

TEST_F (Dialogs, KeysAndClicksRunTheirCallbacks)
{
    MessageFixture f (engine());
    f.dialog.setMessage ("Hello");

    EXPECT_TRUE (f.dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (f.dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // A key the dialog has no use for returns false, which leaves it free for other handlers.
    EXPECT_FALSE (f.dialog.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (f.confirmed, 1);
    EXPECT_EQ (f.dismissed, 1);

    f.dialog.okButton.triggerClick();
    // Cancel has not been made visible here, yet a triggered click still reaches its callback. It
    // counts as cancelled and leaves dismissed alone.
    f.dialog.cancelButton.triggerClick();
    orvelle::test::runTimersFor (20);
    // One confirmation came from Return and one from the OK button.
    EXPECT_EQ (f.confirmed, 2);
    EXPECT_EQ (f.cancelled, 1);

    // The box's left and top edges count as inside, its right and bottom edges as outside.
    const auto box = f.dialog.getDialogBox();
    // Each entry pairs a press position with the number of dismissals it should cause. This
    // matches half-open rectangles: x = 250 is inside a box from 250 to 750, x = 750 is not.
    const std::pair<juce::Point<float>, int> presses[] = {
        { { box.getX(), box.getCentreY() }, 0 },     { { box.getCentreX(), box.getY() }, 0 },
        { { box.getRight(), box.getCentreY() }, 1 }, { { box.getCentreX(), box.getBottom() }, 1 },
        { { 5.0f, 5.0f }, 1 },                       { box.getCentre(), 0 },
    };

    for (const auto& [where, dismisses] : presses)
    {
        // Escape has already raised the counter, so each press is judged by the difference it
        // makes.
        const auto before = f.dismissed;
        click (f.dialog, where);
        EXPECT_EQ (f.dismissed - before, dismisses) << where.toString();
    }
}

TEST_F (Dialogs, WithoutCallbacksKeysAreStillConsumedAndNothingHappens)
{
    // The dialog is built without MessageFixture, which would install the callbacks. The unset
    // ones must be skipped on both keys, on a press outside the box and on the OK button.
    brc::MessageDialog dialog (engine(), 0);
    dialog.setBounds (0, 0, 800, 600);
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    click (dialog, { 2.0f, 2.0f });
    dialog.okButton.triggerClick();
    orvelle::test::runTimersFor (10);
}

TEST_F (Dialogs, OverlayDimsAndDrawsTheRoundedBox)
{
    MessageFixture f (engine());
    f.dialog.setMessage ("x");
    const auto image = renderComponent (f.dialog, 1000, 800, juce::Colours::white);
    // White behind at half-dimmed background.
    EXPECT_TRUE (isNear (image.getPixelAt (10, 10), juce::Colours::white.interpolatedWith (Palette::background, 0.5f), 2));
    // x = 270 is inside the box, which starts at 250, but left of the contents at 298, so no text
    // can cover this pixel.
    EXPECT_TRUE (isNear (image.getPixelAt (270, 400), Palette::panel, 2));
    // The rounded corner leaves the very corner dimmed.
    const auto box = f.dialog.getDialogBox().toNearestInt();
    // One pixel in from both edges is still within the box's rectangle but outside its rounded
    // corner, so the panel colour must not appear here.
    EXPECT_FALSE (isNear (image.getPixelAt (box.getX() + 1, box.getY() + 1), Palette::panel, 4));
}

//==============================================================================
struct InputFixture
{
    // The dialog is taken by reference so that the same fixture serves the plain dialog and the
    // one with a combo box. It must outlive the fixture, and onSave writes into the fixture's own
    // list.
    explicit InputFixture (brc::SimpleTextInputDialog& d) : dialog (d)
    {
        dialog.setBounds (0, 0, 1000, 800);
        dialog.onSave = [this] (const juce::String& text) { saved.add (text); };
    }

    /** Replaces the field's text as typing does; the editor announces it asynchronously. */
    void type (const juce::String& text)
    {
        dialog.editor.setText (text, true);
        orvelle::test::runTimersFor (5);
    }

    brc::SimpleTextInputDialog& dialog;
    juce::StringArray saved;
};

TEST_F (Dialogs, NameDialogHeightGrowsWithTheErrorLineAndDescription)
{
    brc::SimpleTextInputDialog dialog (engine(), "Save Palette");
    InputFixture f (dialog);

    EXPECT_FLOAT_EQ (dialog.getDialogHeight(), 268.0f);

    // A validator refuses a name by returning false and explains why through the label.
    // sendNotificationSync makes the label tell its listeners before setText() returns.
    dialog.validator = [] (const juce::String&, juce::Label& error)
    {
        error.setText ("That name is taken.", juce::sendNotificationSync);
        return false;
    };
    f.type ("Mine");
    dialog.submit();
    EXPECT_TRUE (f.saved.isEmpty());
    EXPECT_TRUE (dialog.errorLabel.isVisible());
    // The error adds 45.2 to the height: the 26 gap, which the next check sees below the field,
    // and a text line of 19.2.
    EXPECT_NEAR (dialog.getDialogHeight(), 313.2f, 0.01f);
    EXPECT_EQ (dialog.errorLabel.getY(), dialog.editor.getBottom() + 26);

    // Typing clears the error and the box shrinks back.
    f.type ("Mine2");
    EXPECT_TRUE (dialog.errorLabel.getText().isEmpty());
    EXPECT_FLOAT_EQ (dialog.getDialogHeight(), 268.0f);
    EXPECT_FALSE (dialog.errorLabel.isVisible());

    // The description adds its text height plus a gap of 26. The line height is read from the
    // label's font so that the expected sums follow the font.
    const auto lineHeight = dialog.descriptionLabel.getFont().getHeight();
    dialog.descriptionLabel.setText ("Short.", juce::sendNotificationSync);
    EXPECT_NEAR (dialog.getDialogHeight(), 268.0f + lineHeight + 26.0f, 0.01f);
    dialog.descriptionLabel.setText (juce::String::repeatedString ("A long explanation of what the name is for. ", 6),
                                     juce::sendNotificationSync);
    // The long text has to take at least three lines; the 0.01 only absorbs floating point error.
    EXPECT_GT (dialog.getDialogHeight(), 268.0f + 3.0f * lineHeight + 26.0f - 0.01f);

    // Buttons: Cancel then Save at the right of the last row.
    EXPECT_EQ (dialog.saveButton.getWidth(), juce::jmax (92, dialog.saveButton.getIdealWidth()));
    EXPECT_EQ (dialog.saveButton.getRight(), juce::roundToInt (dialog.getDialogBox().getRight() - 48.0f));
    EXPECT_EQ (dialog.cancelButton.getRight() + 8, dialog.saveButton.getX());
}

TEST_F (Dialogs, SubmitRunsTheValidatorThenSave)
{
    brc::SimpleTextInputDialog dialog (engine(), "Name");
    InputFixture f (dialog);
    juce::StringArray validated;

    // Without a validator an empty text still reaches onSave.
    dialog.editor.onReturnKey();
    EXPECT_EQ (f.saved, juce::StringArray { "" });

    // The validator records what it was asked, so refused names can be told from accepted ones:
    // "ab" has 2 characters and fails the length test, "abc" passes.
    dialog.validator = [&] (const juce::String& text, juce::Label&) { validated.add (text); return text.length() > 2; };
    f.type ("ab");
    // The button delivers its click through the message loop, whereas onReturnKey() below is
    // called directly and needs no pumping.
    dialog.saveButton.triggerClick();
    orvelle::test::runTimersFor (10);
    f.type ("abc");
    dialog.editor.onReturnKey();
    EXPECT_EQ (validated, (juce::StringArray { "ab", "abc" }));
    EXPECT_EQ (f.saved, (juce::StringArray { "", "abc" }));

    // Nothing set: nothing happens.
    dialog.validator = nullptr;
    // With both callbacks cleared submit() must still return normally.
    dialog.onSave = nullptr;
    dialog.submit();
}

TEST_F (Dialogs, EscapeInTheNameFieldOrOnTheOverlayAndCancelDismiss)
{
    brc::SimpleTextInputDialog dialog (engine(), "Name");
    InputFixture f (dialog);
    int dismissed = 0;
    // The counter is expected to reach 1 through Escape in the field, 2 through Escape on the
    // dialog and 3 through Cancel.
    dialog.onDismiss = [&dismissed] { ++dismissed; };

    // The field has the focus while the dialog is up; it hands Escape on (asynchronously).
    f.type ("half a name");
    EXPECT_TRUE (dialog.editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return dismissed == 1; }));
    // Escape abandons the typed text, so nothing may have reached onSave.
    EXPECT_TRUE (f.saved.isEmpty());

    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (dialog.keyPressed (juce::KeyPress ('x')));
    dialog.cancelButton.triggerClick();
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return dismissed == 3; }));

    // Without onDismiss, Escape is still consumed and nothing happens.
    dialog.onDismiss = nullptr;
    EXPECT_TRUE (dialog.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
}

TEST_F (Dialogs, NamesThatWouldBecomePathsAreRefusedBeforeTheValidator)
{
    brc::SimpleTextInputDialog dialog (engine(), "Name");
    InputFixture f (dialog);
    int validatorCalls = 0;
    dialog.validator = [&] (const juce::String&, juce::Label&) { ++validatorCalls; return true; };

    // The list covers separators, leading and doubled dots, reserved device names in either case
    // and with an extension, a trailing dot or space, a colon, a question mark and a control
    // character. "a\\b" holds one backslash and "tab\there" a real tab.
    for (const auto* bad : { "../evil", "a/b", "a\\b", "..", ".", ".hidden", "x..y", "CON", "nul.txt", "Com3",
                             "lpt9.mid", "name.", "name ", "a:b", "what?", "tab\there" })
    {
        // Typing clears the previous error, so the message found after submit() belongs to this
        // name and not to the one before.
        f.type (bad);
        dialog.submit();
        EXPECT_TRUE (dialog.errorLabel.getText().isNotEmpty()) << bad;
        EXPECT_TRUE (dialog.errorLabel.isVisible()) << bad;
    }

    // The built-in check runs first, so a validator that would accept anything is not even asked.
    EXPECT_EQ (validatorCalls, 0);
    EXPECT_TRUE (f.saved.isEmpty());

    // These are near misses that must pass: "consent" and "CONNECT" merely begin with a reserved
    // name, COM10 has two digits, and "e.g. this" has single dots that are neither first nor last.
    for (const auto* good : { "My Palette", "Chords 2", "consent", "CONNECT", "COM10", "Vibes (live)", "e.g. this" })
    {
        EXPECT_TRUE (brc::NameValidation::isSafeName (good)) << good;
        f.type (good);
        dialog.submit();
    }

    // One save for each good name; the bad ones added none.
    EXPECT_EQ (f.saved.size(), 7);
}

TEST_F (Dialogs, TheFieldTakesAtMostSixtyFourCharacters)
{
    brc::SimpleTextInputDialog dialog (engine(), "Name");
    InputFixture f (dialog);
    dialog.editor.grabKeyboardFocus();
    // The text goes in at the caret, as typing and pasting do. JUCE applies input restrictions on
    // this path and not in setText(), so the fixture's type() would not exercise the limit.
    dialog.editor.insertTextAtCaret (juce::String::repeatedString ("x", 70));
    EXPECT_EQ (dialog.editor.getText().length(), 64);
}

TEST_F (Dialogs, ShowingAgainStartsEmptyAndCallsOnShow)
{
    brc::SimpleTextInputDialog dialog (engine(), "Name");
    InputFixture f (dialog);
    int shown = 0;
    dialog.onShow = [&] { ++shown; };
    // This validator refuses everything, which leaves both a text and an error behind for the
    // second showing to clear.
    dialog.validator = [] (const juce::String&, juce::Label& e) { e.setText ("No.", juce::sendNotificationSync); return false; };

    dialog.setVisible (true);
    f.type ("something");
    dialog.submit();
    EXPECT_EQ (dialog.errorLabel.getText(), "No.");

    // Hiding first makes the next call a real change of visibility. Each of the two showings runs
    // onShow once.
    dialog.setVisible (false);
    dialog.setVisible (true);
    EXPECT_TRUE (dialog.editor.getText().isEmpty());
    EXPECT_TRUE (dialog.errorLabel.getText().isEmpty());
    EXPECT_EQ (shown, 2);
}

TEST_F (Dialogs, ComboDialogAddsItsRowUnderTheField)
{
    brc::TextInputComboBoxDialog dialog (engine(), "Save As");
    InputFixture f (dialog);
    // The combo row adds a gap of 26 and its own height of 38, giving 332.
    EXPECT_FLOAT_EQ (dialog.getDialogHeight(), 268.0f + 26.0f + 38.0f);
    dialog.resized();
    EXPECT_EQ (dialog.comboBox.getY(), dialog.editor.getBottom() + 26);
    EXPECT_EQ (dialog.comboBox.getHeight(), 38);
    // The gap of 40 above the buttons is measured from the combo box, which is the last row here.
    EXPECT_EQ (dialog.saveButton.getY(), dialog.comboBox.getBottom() + 40);
    // The combo box must use the style object held by this dialog, so the comparison is by
    // address.
    EXPECT_EQ (&dialog.comboBox.getLookAndFeel(), &dialog.comboStyle);
}
} // namespace
