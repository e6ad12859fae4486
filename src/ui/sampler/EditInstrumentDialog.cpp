/*
 * Builds a form from an instrument's current values and reports the edited values through
 * callbacks. The constructor fills the fields and ends with setBounds, which runs the first
 * layout. trySave checks the name, then calls onSave and after it onClose, while the cancel button
 * and a dismissal go straight to onClose. getDialogHeight and resized describe the same column of
 * rows and have to be changed together.
 */
#include "ui/sampler/EditInstrumentDialog.h"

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
// The zero border matters for the layout: resized gives a label a row of exactly its font's
// height, and the label's default inset would take part of that and push the text right of the
// fields below.
void styleLabel (juce::Label& label, const juce::String& componentName, const juce::String& text, juce::Font font, juce::Colour colour)
{
    label.setName (componentName);
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setColour (juce::Label::textColourId, colour);
    label.setBorderSize (juce::BorderSize<int> (0));
    label.setJustificationType (juce::Justification::centredLeft);
}

// Item ids are the tag's index plus one, because a ComboBox reads id 0 as "nothing selected". A
// current tag at index 2 selects id 3; a tag that is not in the list gives index -1 and falls back
// to id 1, the first tag, which a save then hands over. With an empty list nothing is selected and
// the box's text is empty.
void fillTagBox (juce::ComboBox& box, const juce::String& name, const juce::StringArray& tags, const juce::String& current,
                 juce::LookAndFeel& look)
{
    box.setName (name);
    box.setColour (juce::ComboBox::textColourId, Palette::text);
    box.setColour (juce::ComboBox::arrowColourId, Palette::text);
    box.setLookAndFeel (&look);
    box.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    box.setEditableText (false);
    box.setJustificationType (juce::Justification::centredLeft);
    box.addItemList (tags, 1);
    const int index = tags.indexOf (current);
    box.setSelectedId (index >= 0 ? index + 1 : 1, juce::dontSendNotification);
}

void styleField (juce::TextEditor& field)
{
    styleTextEditor (field);
    setTextEditorAccentColour (field, Palette::accent, false);
    field.setColour (juce::TextEditor::highlightColourId, Palette::text.withAlpha (0.2f));
}
} // namespace

EditInstrumentDialog::EditInstrumentDialog (Engine& engineToUse, InstrumentManager& managerToUse, Instrument::Ptr instrumentToEdit)
    : engine (engineToUse),
      manager (managerToUse),
      instrument (instrumentToEdit),
      cancelButton (engineToUse, "Cancel"),
      saveButton (engineToUse, "Save"),
      comboLookAndFeel (&engineToUse.getPropertyStorage())
{
    styleLabel (titleLabel, "title", "Edit Instrument", getTitleFont(), Palette::text);
    styleLabel (nameLabel, "nameLabel", "Name", getFont (23), Palette::accent);
    styleLabel (primaryTagLabel, "primaryTagLabel", "Primary Tag", getFont (23), Palette::accent);
    styleLabel (secondaryTagLabel, "secondaryTagLabel", "Secondary Tag", getFont (23), Palette::accent);
    styleLabel (descriptionLabel, "descriptionLabel", "Description", getFont (23), Palette::accent);

    styleField (nameEditor);
    nameEditor.setTextToShowWhenEmpty ("Instrument Name", Palette::textDim);
    nameEditor.setSelectAllWhenFocused (false);
    // Line breaks are taken out because the field has one line. The false keeps the editor from
    // reporting this first text as a change. Without an instrument the field stays empty and shows
    // its hint.
    if (instrument != nullptr)
        nameEditor.setText (instrument->getName().removeCharacters ("\r\n"), false);

    fillTagBox (primaryTagBox, "primaryTag", manager.getPrimaryTags(), instrument != nullptr ? instrument->getPrimaryTag() : juce::String(),
                comboLookAndFeel);
    fillTagBox (secondaryTagBox, "secondaryTag", manager.getSecondaryTags(),
                instrument != nullptr ? instrument->getSecondaryTag() : juce::String(), comboLookAndFeel);

    // The shared style makes a one-line field, so the multi-line settings have to follow it.
    styleField (descriptionEditor);
    descriptionEditor.setMultiLine (true, true);
    descriptionEditor.setReturnKeyStartsNewLine (true);
    descriptionEditor.setScrollbarsShown (true);
    descriptionEditor.setColour (juce::ScrollBar::thumbColourId, Palette::text.withAlpha (0.3f));
    descriptionEditor.setTextToShowWhenEmpty ("Description", Palette::textDim);
    descriptionEditor.setJustification (juce::Justification::topLeft);
    descriptionEditor.setIndents (descriptionEditor.getLeftIndent(), 12);
    if (instrument != nullptr)
        descriptionEditor.setText (instrument->getDescription(), false);

    styleDialogButtons (saveButton, cancelButton);
    cancelButton.setPadding (16, 0);
    cancelButton.onClick = [this]
    {
        // Both callbacks are looked up at the moment of the click, so the owner can assign them
        // after construction.
        if (onClose)
            onClose();
    };

    saveButton.setPadding (16, 0);
    saveButton.onClick = [this] { trySave(); };

    onDismiss = [this]
    {
        if (onClose)
            onClose();
    };

    for (juce::Component* c : std::initializer_list<juce::Component*> { &titleLabel, &nameLabel, &nameEditor, &primaryTagLabel,
                                                                       &primaryTagBox, &secondaryTagLabel, &secondaryTagBox,
                                                                       &descriptionLabel, &descriptionEditor, &cancelButton, &saveButton })
        addAndMakeVisible (c);

    // Comes last because it triggers resized, which reads the label font and the buttons' ideal
    // widths set above.
    setBounds (0, 0, 1520, 1024);
}

// comboLookAndFeel is declared after the boxes and so is destroyed before them. Detaching it here
// keeps the boxes from pointing at a look-and-feel that is gone.
EditInstrumentDialog::~EditInstrumentDialog()
{
    primaryTagBox.setLookAndFeel (nullptr);
    secondaryTagBox.setLookAndFeel (nullptr);
}

void EditInstrumentDialog::trySave()
{
    // The trimmed name is both checked and saved, so "  Lead " is stored as "Lead". The
    // description is passed on untrimmed.
    const auto name = nameEditor.getText().trim();

    if (! InstrumentNames::isAcceptable (name))
    {
        showMessageDialog (engine, 3, "Invalid Name", "Please provide a valid instrument name.");
        return;
    }

    // The values follow the order of Result's fields. All four are strings, so a swapped pair
    // would still compile. onClose has to stay last, as the owner may drop the dialog in it.
    if (onSave)
        onSave ({ name, primaryTagBox.getText(), secondaryTagBox.getText(), descriptionEditor.getText() });

    if (onClose)
        onClose();
}

// The sum of the rows and margins in resized plus the padding above and below: 498 px of fixed
// sizes, the title's height, four label heights and twice the padding. If a row changes in one
// place only, the column no longer fills the box exactly.
float EditInstrumentDialog::getDialogHeight()
{
    const auto label = nameLabel.getFont().getHeight();
    return getTitleFont().getHeight() + 32.0f + (label + 24.0f) + 38.0f + 32.0f + (label + 24.0f) + 42.0f + 32.0f + (label + 24.0f)
         + 42.0f + 32.0f + (label + 24.0f) + 76.0f + 40.0f + 36.0f + 2.0f * getContentPadding();
}

void EditInstrumentDialog::resized()
{
    centreDialogBox();
    auto content = box.reduced (getContentPadding());
    content.setSize (juce::jmax (0.0f, content.getWidth()), juce::jmax (0.0f, content.getHeight()));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // Margins are given as top, right, bottom, left, so this sets only the gap below a row.
    const auto item = [] (juce::Component& c, float height, float bottom)
    { return juce::FlexItem (c).withHeight (height).withMargin ({ 0, 0, bottom, 0 }); };
    const auto label = nameLabel.getFont().getHeight();

    column.items.add (item (titleLabel, getTitleFont().getHeight(), 32));
    column.items.add (item (nameLabel, label, 24));
    column.items.add (item (nameEditor, 38, 32));
    column.items.add (item (primaryTagLabel, label, 24));
    column.items.add (item (primaryTagBox, 42, 32));
    column.items.add (item (secondaryTagLabel, label, 24));
    column.items.add (item (secondaryTagBox, 42, 32));
    column.items.add (item (descriptionLabel, label, 24));
    column.items.add (item (descriptionEditor, 76, 40));

    juce::FlexBox buttons;
    // The empty item takes the spare width and pushes both buttons to the right edge.
    buttons.items.add (juce::FlexItem().withFlex (1));
    buttons.items.add (juce::FlexItem (cancelButton).withWidth ((float) cancelButton.getIdealWidth()).withHeight (36).withMargin ({ 0, 8, 0, 0 }));
    buttons.items.add (juce::FlexItem (saveButton).withWidth ((float) saveButton.getIdealWidth()).withHeight (36));
    // The item refers to the buttons box and does not copy it, so that box has to live until
    // performLayout, which lays out the nested row as well.
    column.items.add (juce::FlexItem (buttons).withHeight (36));

    column.performLayout (content);
}
} // namespace brc
