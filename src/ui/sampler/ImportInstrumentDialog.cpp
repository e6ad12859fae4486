/*
 * Asks for a name and two tags for an instrument file and hands the checked choices to a callback.
 * setFile comes first: it stores the file and fills the name field and both tag lists, which
 * tryImport later reads by index. A refused entry goes through showError, which lays the dialog
 * out again because the error row changes its height. The dialog does not close itself; onImport
 * and onCancel leave that to the owner.
 */
#include "ui/sampler/ImportInstrumentDialog.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "library/instruments/InstrumentManager.h"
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
    label.setBorderSize (juce::BorderSize<int> (0));
    label.setJustificationType (juce::Justification::centredLeft);
}

void styleTagBox (juce::ComboBox& box, juce::LookAndFeel& look)
{
    box.setColour (juce::ComboBox::textColourId, Palette::text);
    box.setColour (juce::ComboBox::arrowColourId, Palette::text);
    box.setLookAndFeel (&look);
    box.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // With typing disabled, a box can only hold one of its listed items, so its selected index can
    // be used on the matching tag list.
    box.setEditableText (false);
}
} // namespace

ImportInstrumentDialog::ImportInstrumentDialog (Engine& engineToUse, InstrumentManager& managerToUse)
    : engine (engineToUse),
      manager (managerToUse),
      comboLookAndFeel (&engineToUse.getPropertyStorage()),
      importButton (engineToUse, "Import"),
      cancelButton (engineToUse, "Cancel")
{
    styleLabel (titleLabel, "Import Instrument", getTitleFont(), Palette::text);
    styleLabel (subtitleLabel, "Configure the instrument before importing:", getFont (23), Palette::textDim);
    styleLabel (nameLabel, "Instrument Name:", getFont (23), Palette::textDim);
    styleLabel (primaryTagLabel, "Primary Tag:", getFont (23), Palette::textDim);
    styleLabel (secondaryTagLabel, "Secondary Tag:", getFont (23), Palette::textDim);
    styleLabel (errorLabel, {}, getFont (25), Palette::accent);

    styleTextEditor (nameEditor);
    nameEditor.applyFontToAllText (getFont (23), true);
    nameEditor.setFont (getFont (23));
    setTextEditorAccentColour (nameEditor, Palette::accent, false);
    nameEditor.setColour (juce::TextEditor::highlightColourId, Palette::text.withAlpha (0.2f));
    nameEditor.setColour (juce::TextEditor::outlineColourId, Palette::text.withAlpha (0.2f));
    nameEditor.setInputRestrictions (64);
    nameEditor.setSelectAllWhenFocused (true);
    nameEditor.onReturnKey = [this] { tryImport(); };

    styleTagBox (primaryTagBox, comboLookAndFeel);
    styleTagBox (secondaryTagBox, comboLookAndFeel);

    styleDialogButtons (importButton, cancelButton);
    importButton.onClick = [this] { tryImport(); };
    cancelButton.onClick = [this]
    {
        if (onCancel)
            onCancel();
    };
    // Dismissing counts as cancelling. onCancel is looked up at the time of the call, so the owner
    // can set it after construction.
    onDismiss = [this]
    {
        if (onCancel)
            onCancel();
    };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &titleLabel, &subtitleLabel, &nameLabel, &nameEditor,
                                                                       &primaryTagLabel, &primaryTagBox, &secondaryTagLabel,
                                                                       &secondaryTagBox, &errorLabel, &importButton, &cancelButton })
        addAndMakeVisible (c);

    // Comes last because a change of size calls resized(), which measures the labels and buttons
    // prepared above.
    setSize (1520, 1024);
}

ImportInstrumentDialog::~ImportInstrumentDialog()
{
    // JUCE requires that no component still uses a look-and-feel when it is destroyed, so the
    // boxes let go of theirs before the members are torn down.
    primaryTagBox.setLookAndFeel (nullptr);
    secondaryTagBox.setLookAndFeel (nullptr);
}

// For an .sfz file the part from the first " - " on is dropped: "Grand - Soft - 2.sfz" proposes
// "Grand", while other file types keep the whole name. Characters not allowed in file names are
// then removed, and if nothing is left the result is "Imported".
juce::String ImportInstrumentDialog::proposedName (const juce::File& source)
{
    auto name = source.getFileNameWithoutExtension();

    if (source.getFileExtension().toLowerCase() == ".sfz" && name.contains (" - "))
        name = name.upToFirstOccurrenceOf (" - ", false, false).trimEnd();

    name = juce::File::createLegalFileName (name);
    return name.isEmpty() ? juce::String ("Imported") : name;
}

void ImportInstrumentDialog::setFile (const juce::File& newFile)
{
    file = newFile;

    nameEditor.setText (proposedName (file), true);
    nameEditor.setEnabled (true);
    nameEditor.setAlpha (1.0f);
    nameLabel.setText ("Instrument Name:", juce::dontSendNotification);

    primaryTags = manager.getPrimaryTags();
    // The tag is offered even when the manager does not have it yet, so the preferred choice below
    // can be found in the list.
    if (! primaryTags.contains ("Imported"))
        primaryTags.insert (0, "Imported");

    secondaryTags = manager.getSecondaryTags();
    if (secondaryTags.isEmpty())
        secondaryTags.add ("Default");

    const auto fill = [] (juce::ComboBox& tagBox, const juce::StringArray& items, const juce::String& preferred)
    {
        tagBox.clear (juce::dontSendNotification);
        // Item ids start at 1 because JUCE keeps 0 for no selection. The items keep the order of
        // the array, so item index and array index agree.
        tagBox.addItemList (items, 1);
        // indexOf gives -1 for a missing tag, which becomes 0: with "Bass" and "Keys" but no
        // "Default", "Bass" is selected.
        tagBox.setSelectedItemIndex (juce::jmax (0, items.indexOf (preferred)), juce::dontSendNotification);
    };
    fill (primaryTagBox, primaryTags, "Imported");
    fill (secondaryTagBox, secondaryTags, "Default");

    errorLabel.setText ({}, juce::dontSendNotification);
    resized();
}

// The text has to be set before resized(), which uses it to decide whether the error row is shown
// and how much room it gets.
void ImportInstrumentDialog::showError (const juce::String& text)
{
    errorLabel.setText (text, juce::dontSendNotification);
    resized();
    repaint();
}

// Reached from both the Import button and the Return key. The checks run in order and the first
// failure ends the attempt, so one problem is shown at a time and onImport sees only input that
// passed.
void ImportInstrumentDialog::tryImport()
{
    const auto name = nameEditor.getText().trim();

    if (name.isEmpty())
    {
        showError ("Please enter a valid name");
        return;
    }

    if (const auto problem = InstrumentNames::findProblem (name); problem.isNotEmpty())
    {
        showError (problem);
        return;
    }

    const int p = primaryTagBox.getSelectedItemIndex();
    const int s = secondaryTagBox.getSelectedItemIndex();

    // The index is -1 when a box has no selection, as before setFile has filled it.
    if (p < 0 || s < 0 || p >= primaryTags.size() || s >= secondaryTags.size())
    {
        showError ("Please select both tags");
        return;
    }

    if (onImport)
        onImport (file, name, primaryTags[p], secondaryTags[s]);
}

// Adds up the same rows and margins that resized() lays out, so a change to either has to be made
// in both. Without an error the fixed parts are 32 + 32 + 150 + 52 + 40 + 36 = 342, plus the text
// heights and twice the padding; an error adds 26 and its own line.
float ImportInstrumentDialog::getDialogHeight()
{
    const auto labelHeight = nameLabel.getFont().getHeight();
    auto h = getTitleFont().getHeight() + 32.0f + subtitleLabel.getFont().getHeight() + 32.0f;
    h += 3.0f * (labelHeight + 12.0f + 38.0f) + 26.0f * 2.0f;

    if (errorLabel.getText().isNotEmpty())
        h += 26.0f + errorLabel.getFont().getHeight() + 40.0f;
    else
        h += 40.0f;

    return h + 36.0f + 2.0f * getContentPadding();
}

void ImportInstrumentDialog::resized()
{
    centreDialogBox();
    const auto content = box.reduced (getContentPadding());
    const bool hasError = errorLabel.getText().isNotEmpty();
    errorLabel.setVisible (hasError);

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    const auto item = [] (juce::Component& c, float height, float bottom)
    { return juce::FlexItem (c).withHeight (height).withMargin ({ 0, 0, bottom, 0 }); };

    const auto labelHeight = nameLabel.getFont().getHeight();
    column.items.add (item (titleLabel, getTitleFont().getHeight(), 32));
    column.items.add (item (subtitleLabel, subtitleLabel.getFont().getHeight(), 32));
    column.items.add (item (nameLabel, labelHeight, 12));
    column.items.add (item (nameEditor, 38, 26));
    column.items.add (item (primaryTagLabel, labelHeight, 12));
    column.items.add (item (primaryTagBox, 38, 26));
    column.items.add (item (secondaryTagLabel, labelHeight, 12));
    // The wide gap of 40 belongs above the buttons, so it moves to the error row when there is one
    // and this margin shrinks to 26.
    column.items.add (item (secondaryTagBox, 38, hasError ? 26.0f : 40.0f));
    if (hasError)
        column.items.add (item (errorLabel, errorLabel.getFont().getHeight(), 40));

    juce::FlexBox buttons;
    buttons.justifyContent = juce::FlexBox::JustifyContent::flexEnd;
    buttons.items.add (juce::FlexItem (cancelButton).withWidth ((float) dialogButtonWidth (cancelButton)).withHeight (36).withMargin ({ 0, 8, 0, 0 }));
    buttons.items.add (juce::FlexItem (importButton).withWidth ((float) dialogButtonWidth (importButton)).withHeight (36));
    // The item only points to the inner box, so buttons has to stay alive until performLayout has
    // run.
    column.items.add (juce::FlexItem (buttons).withHeight (36));

    column.performLayout (content.withWidth (juce::jmax (0.0f, content.getWidth())).withHeight (juce::jmax (0.0f, content.getHeight())));
}

void ImportInstrumentDialog::visibilityChanged()
{
    if (isVisible())
    {
        // Clears an error left from an earlier showing, then lays out again without its row.
        errorLabel.setText ({}, juce::dontSendNotification);
        resized();
        // A component can be visible while its parent is not on screen, and JUCE gives keyboard
        // focus only to one that is really showing.
        if (isShowing())
            nameEditor.grabKeyboardFocus();
    }
}
} // namespace brc
