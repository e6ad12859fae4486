/*
 * Lays out a name prompt and passes on only names that the check accepts. The error label's text
 * is the whole error state: hasError() reads it, and both getDialogHeight() and resized() choose
 * their spacing by it, so resized() has to run after each change to that text. submit() sets the
 * text on a refusal and visibilityChanged() clears it on showing. The dialog does not hide itself;
 * that is left to the owner's callbacks.
 */
#include "ui/sampler/CreateInstrumentDialog.h"

#include "core/Colours.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/sampler/InstrumentNames.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
void styleLabel (juce::Label& label, const juce::String& text, juce::Font font, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    // Without JUCE's default label border the text lines up with the field's left edge, and a row
    // as high as its font is enough.
    label.setBorderSize (juce::BorderSize<int> (0));
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace

CreateInstrumentDialog::CreateInstrumentDialog (Engine& engineToUse)
    : engine (engineToUse), createButton (engineToUse, "Create"), cancelButton (engineToUse, "Cancel")
{
    styleLabel (titleLabel, "Create Multikeys Instrument", getTitleFont(), Palette::text);
    styleLabel (infoLabel, {}, getFont (23), Palette::textDim);
    styleLabel (nameLabel, "Instrument Name:", getFont (23), Palette::textDim);
    styleLabel (errorLabel, {}, getFont (25), Palette::accent);

    styleTextEditor (nameEditor);
    setTextEditorAccentColour (nameEditor, Palette::accent, false);
    // styleTextEditor() has already set a font, so this has to come after it. setFont() covers
    // text added later, applyFontToAllText() the text already there.
    nameEditor.setFont (getFont (23));
    nameEditor.applyFontToAllText (getFont (23));
    nameEditor.setColour (juce::TextEditor::highlightColourId, Palette::text.withAlpha (0.2f));
    nameEditor.setColour (juce::TextEditor::outlineColourId, Palette::text.withAlpha (0.2f));
    nameEditor.setInputRestrictions (maxNameLength);
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.onReturnKey = [this] { submit(); };

    styleDialogButtons (createButton, cancelButton);
    createButton.onClick = [this] { submit(); };
    // onCancel is looked up at the click, so the owner can set it after construction or leave it
    // empty.
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };

    onDismiss = [this]
    {
        if (onCancel)
            onCancel();
    };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &titleLabel, &infoLabel, &nameLabel, &nameEditor, &errorLabel,
                                                                       &cancelButton, &createButton })
        addAndMakeVisible (c);
}

CreateInstrumentDialog::~CreateInstrumentDialog() = default;

bool CreateInstrumentDialog::submit()
{
    const auto name = nameEditor.getText().trim();
    auto problem = InstrumentNames::findProblem (name);

    // The name check's own blank message is swapped for this dialog's wording; other problems are
    // shown as they come.
    if (problem == InstrumentNames::blankNameMessage)
        problem = blankNameMessage;

    if (problem.isNotEmpty())
    {
        errorLabel.setText (problem, juce::dontSendNotification);
        // Makes room for the error row, which the layout leaves out while the label is empty.
        resized();
        repaint();
        return false;
    }

    // The trimmed name is passed, so " Kit " arrives as "Kit". The result is true for an accepted
    // name even when no callback is set.
    if (onCreate)
        onCreate (name);
    return true;
}

void CreateInstrumentDialog::visibilityChanged()
{
    if (! isVisible())
        return;

    errorLabel.setText ({}, juce::dontSendNotification);
    resized();
    // A component can be visible inside a hidden parent, and JUCE can give keyboard focus only to
    // one that is really on screen.
    if (isShowing())
        nameEditor.grabKeyboardFocus();
}

float CreateInstrumentDialog::getInfoHeight()
{
    // The width comes from the dialog width, not from box, so the height can be worked out before
    // the box is placed.
    const float width = getDialogWidth() - 2.0f * getContentPadding();
    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);
    text.setJustification (juce::Justification::topLeft);
    text.append (infoLabel.getText(), infoLabel.getFont(), infoLabel.findColour (juce::Label::textColourId));
    juce::TextLayout layout;
    layout.createLayout (text, juce::jmax (1.0f, width));
    // An empty info text still takes one line, which keeps the rows below it in place.
    return juce::jmax (infoLabel.getFont().getHeight(), layout.getHeight());
}

float CreateInstrumentDialog::getDialogHeight()
{
    const float p = getContentPadding();
    const bool error = hasError();
    // This sum has to match the rows and margins in resized(). Besides padding and text it is 190
    // px; an error adds its line's height plus 26, because the gap under the field shrinks from 40
    // to 26 and the new row brings its own 40.
    return 2.0f * p + getTitleFont().getHeight() + 32.0f + getInfoHeight() + 32.0f + nameLabel.getFont().getHeight() + 12.0f + 38.0f
         + (error ? 26.0f : 40.0f) + (error ? errorLabel.getFont().getHeight() + 40.0f : 0.0f) + 36.0f;
}

void CreateInstrumentDialog::resized()
{
    // The box is placed first because the content area is cut from it.
    centreDialogBox();
    const float p = getContentPadding();
    auto content = box.reduced (p);
    content.setSize (juce::jmax (0.0f, content.getWidth()), juce::jmax (0.0f, content.getHeight()));
    const bool error = hasError();

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    const auto item = [] (juce::Component& c, float height, float bottom)
    { return juce::FlexItem (c).withHeight (height).withMargin ({ 0, 0, bottom, 0 }); };

    column.items.add (item (titleLabel, getTitleFont().getHeight(), 32));
    column.items.add (item (infoLabel, getInfoHeight(), 32));
    column.items.add (item (nameLabel, nameLabel.getFont().getHeight(), 12));
    column.items.add (item (nameEditor, 38, error ? 26.0f : 40.0f));
    errorLabel.setVisible (error);
    if (error)
        column.items.add (item (errorLabel, errorLabel.getFont().getHeight(), 40));

    // The outer column's item refers to this FlexBox rather than holding a copy, so it must stay
    // alive until performLayout() has run.
    juce::FlexBox buttons;
    buttons.justifyContent = juce::FlexBox::JustifyContent::flexEnd;
    buttons.items.add (juce::FlexItem (cancelButton).withWidth ((float) dialogButtonWidth (cancelButton)).withHeight (36).withMargin ({ 0, 8, 0, 0 }));
    buttons.items.add (juce::FlexItem (createButton).withWidth ((float) dialogButtonWidth (createButton)).withHeight (36));
    column.items.add (juce::FlexItem (buttons).withHeight (36));

    column.performLayout (content);
}
} // namespace brc
