/*
 * Collects one line of text and passes it on once accepted. submit runs the name check, then the
 * validator, then onSave, and a refusal ends up in errorLabel. The dialog listens to that label
 * and to the description, so a notified text change lays the column out again and the box grows or
 * shrinks. columnHeight measures the same column that layOutColumn places, and the combo box
 * variant switches on an extra row in both.
 */
#include "ui/toolkit/dialogs/SimpleTextInputDialog.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/toolkit/dialogs/NameValidation.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
void styleTextEditor (juce::TextEditor& editor)
{
    editor.setMultiLine (false);
    editor.setIndents (0, 0);
    editor.setBorder (juce::BorderSize<int> (0, 12, 0, 12));
    editor.setJustification (juce::Justification::centredLeft);
    // setFont serves text entered from now on, applyFontToAllText what is already there.
    editor.setFont (getFont (25));
    editor.applyFontToAllText (getFont (25));
}
} // namespace

SimpleTextInputDialog::SimpleTextInputDialog (Engine& engineToUse, const juce::String& titleText)
    : saveButton (engineToUse, "Save"),
      cancelButton (engineToUse, "Cancel"),
      engine (engineToUse),
      title (titleText)
{
    styleTextEditor (editor);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent);
    editor.setColour (juce::CaretComponent::caretColourId, Palette::accent);
    editor.setColour (juce::Label::outlineWhenEditingColourId, Palette::accent);
    editor.setColour (juce::TextEditor::highlightColourId, Palette::text.withAlpha (0.2f));
    editor.setColour (juce::TextEditor::outlineColourId, Palette::text.withAlpha (0.2f));
    editor.setInputRestrictions (64);
    editor.setSelectAllWhenFocused (true);
    editor.setText ("", true);
    editor.addListener (this);
    addAndMakeVisible (editor);

    saveButton.buttonStyle = 0;
    saveButton.mainColour = Palette::accent;
    saveButton.secondColour = Palette::background;
    saveButton.pillShape = true;
    addAndMakeVisible (saveButton);

    cancelButton.buttonStyle = 1;
    cancelButton.mainColour = Palette::slate;
    cancelButton.pillShape = true;
    addAndMakeVisible (cancelButton);

    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (getTitleFont());
    titleLabel.setColour (juce::Label::textColourId, Palette::text);
    titleLabel.setBorderSize (juce::BorderSize<int> (0));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    descriptionLabel.setFont (getFont (23));
    descriptionLabel.setColour (juce::Label::textColourId, Palette::textDim);
    descriptionLabel.setBorderSize (juce::BorderSize<int> (0));
    descriptionLabel.setJustificationType (juce::Justification::topLeft);
    descriptionLabel.addListener (this);
    addChildComponent (descriptionLabel);

    errorLabel.setJustificationType (juce::Justification::centredLeft);
    errorLabel.setColour (juce::Label::textColourId, Palette::accent);
    errorLabel.setBorderSize (juce::BorderSize<int> (0));
    errorLabel.setFont (getFont (25));
    errorLabel.addListener (this);
    addAndMakeVisible (errorLabel);

    editor.onReturnKey = [this] { submit(); };
    // The field has the focus while the dialog is up, so it hands Escape on to the dialog.
    editor.onEscapeKey = [this]
    {
        if (onDismiss)
            onDismiss();
    };
    saveButton.onClick = [this] { submit(); };
    cancelButton.onClick = [this]
    {
        if (onDismiss)
            onDismiss();
    };
    // A default that the owner may replace; the handlers above look onDismiss up when they run, so
    // they follow the new one.
    onDismiss = [this] { fadeOut(); };
}

SimpleTextInputDialog::~SimpleTextInputDialog()
{
    editor.removeListener (this);
    errorLabel.removeListener (this);
    descriptionLabel.removeListener (this);
}

// Reaching onSave does not close the dialog; that is left to the owner's callback.
void SimpleTextInputDialog::submit()
{
    const auto text = editor.getText();

    if (checkNames)
    {
        const auto problem = NameValidation::findProblem (text);

        if (problem.isNotEmpty())
        {
            // The synchronous notification reaches labelTextChanged before setText returns, which
            // opens the error row.
            errorLabel.setText (problem, juce::sendNotificationSync);
            return;
        }
    }

    if (validator)
    {
        // The field is read again for onSave, so an edit the validator made to it is what gets
        // saved.
        if (validator (text, errorLabel) && onSave)
            onSave (editor.getText());

        return;
    }

    if (onSave)
        onSave (text);
}

// Estimates the wrapped lines from the width of the text on a single line: 900 pixels over 404
// available gives ceil (2.23) = 3 lines. The const_cast is there because the size getters are
// virtual and not const.
float SimpleTextInputDialog::descriptionHeight() const
{
    const auto text = descriptionLabel.getText();

    if (text.isEmpty())
        return 0.0f;

    auto* self = const_cast<SimpleTextInputDialog*> (this);
    const auto font = descriptionLabel.getFont();
    const auto available = self->getDialogWidth() - 2.0f * self->getContentPadding();
    // Without any room the division is skipped and one line is assumed.
    const auto lines = available > 0.0f ? std::ceil (font.getStringWidthFloat (text) / available) : 1.0f;
    return juce::jmax (font.getHeight(), lines * font.getHeight());
}

// With the default padding and title font and no optional rows this is 96 + 26 + 32 + 38 + 40 + 36
// = 268. The extra row adds 64, a description its height plus 26, and an error its font height
// plus 26. Each figure has its twin in layOutColumn.
float SimpleTextInputDialog::columnHeight (bool withExtraRow) const
{
    auto* self = const_cast<SimpleTextInputDialog*> (this);
    const auto p = self->getContentPadding();
    const bool hasError = errorLabel.getText().isNotEmpty();
    const bool hasDescription = descriptionLabel.getText().isNotEmpty();

    auto h = 2.0f * p + self->getTitleFont().getHeight() + 32.0f;

    if (hasDescription)
        h += descriptionHeight() + 26.0f;

    h += 38.0f;

    if (withExtraRow)
        h += 26.0f + 38.0f;

    h += hasError ? 26.0f + errorLabel.getFont().getHeight() + 40.0f : 40.0f;
    return h + 36.0f;
}

float SimpleTextInputDialog::getDialogHeight()
{
    return columnHeight (false);
}

// extraRow must be given exactly when getDialogHeight asks columnHeight for one: centreDialogBox
// takes the height from that virtual call, and a mismatch would leave the rows too much or too
// little space.
void SimpleTextInputDialog::layOutColumn (juce::Component* extraRow)
{
    centreDialogBox();
    const auto p = getContentPadding();
    const bool hasError = errorLabel.getText().isNotEmpty();
    const bool hasDescription = descriptionLabel.getText().isNotEmpty();

    descriptionLabel.setVisible (hasDescription);
    errorLabel.setVisible (hasError);

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.flexWrap = juce::FlexBox::Wrap::noWrap;
    column.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    column.alignItems = juce::FlexBox::AlignItems::stretch;

    using Margin = juce::FlexItem::Margin;
    column.items.add (juce::FlexItem (titleLabel).withHeight (getTitleFont().getHeight()).withMargin (Margin (0, 0, 32, 0)));

    if (hasDescription)
        column.items.add (juce::FlexItem (descriptionLabel).withHeight (descriptionHeight()).withMargin (Margin (0, 0, 26, 0)));

    // The last input is followed by 26 pixels when an error line comes next, and the error line
    // then carries the 40 above the buttons.
    const auto afterLast = hasError ? 26.0f : 40.0f;
    column.items.add (juce::FlexItem (editor).withHeight (38.0f)
                          .withMargin (Margin (0, 0, extraRow != nullptr ? 26.0f : afterLast, 0)));

    if (extraRow != nullptr)
        column.items.add (juce::FlexItem (*extraRow).withHeight (38.0f).withMargin (Margin (0, 0, afterLast, 0)));

    if (hasError)
        column.items.add (juce::FlexItem (errorLabel).withHeight (errorLabel.getFont().getHeight())
                              .withMargin (Margin (0, 0, 40, 0)));

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.justifyContent = juce::FlexBox::JustifyContent::flexEnd;
    row.alignItems = juce::FlexBox::AlignItems::stretch;
    // 92 pixels wide, or wider when a face's text needs it (the label is never cut).
    row.items.add (juce::FlexItem (cancelButton).withWidth ((float) juce::jmax (92, cancelButton.getIdealWidth()))
                       .withMargin (Margin (0, 8, 0, 0)));
    row.items.add (juce::FlexItem (saveButton).withWidth ((float) juce::jmax (92, saveButton.getIdealWidth())));
    // The item keeps a pointer to row, not a copy, so row has to live until performLayout.
    column.items.add (juce::FlexItem (row).withHeight (36.0f));

    column.performLayout (box.reduced (p));
}

void SimpleTextInputDialog::resized()
{
    layOutColumn (nullptr);
}

// Hiding changes nothing. On showing, field and error are emptied before onShow, so the owner can
// fill in a starting text there without losing it.
void SimpleTextInputDialog::visibilityChanged()
{
    if (! isVisible())
        return;

    errorLabel.setText ("", juce::sendNotificationSync);
    editor.setText ("", true);
    editor.grabKeyboardFocus();

    if (onShow)
        onShow();
}

void SimpleTextInputDialog::labelTextChanged (juce::Label*)
{
    resized();
    repaint();
}

// Clearing an already empty label sends nothing, so just the first edit after an error moves the
// layout.
void SimpleTextInputDialog::textEditorTextChanged (juce::TextEditor&)
{
    errorLabel.setText ("", juce::sendNotificationSync);
}

//==============================================================================
TextInputComboBoxDialog::TextInputComboBoxDialog (Engine& engineToUse, const juce::String& titleText)
    : SimpleTextInputDialog (engineToUse, titleText),
      comboStyle (&engineToUse.getPropertyStorage())
{
    comboBox.setJustificationType (juce::Justification::left);
    comboBox.setColour (juce::ComboBox::textColourId, Palette::text);
    comboBox.setColour (juce::ComboBox::arrowColourId, Palette::text);
    comboBox.setLookAndFeel (&comboStyle);
    comboBox.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (comboBox);
}

TextInputComboBoxDialog::~TextInputComboBoxDialog()
{
    // comboStyle is declared after comboBox and so is destroyed first; the box must let go of it
    // before that.
    comboBox.setLookAndFeel (nullptr);
}

float TextInputComboBoxDialog::getDialogHeight()
{
    return columnHeight (true);
}

void TextInputComboBoxDialog::resized()
{
    layOutColumn (&comboBox);
}
} // namespace brc
