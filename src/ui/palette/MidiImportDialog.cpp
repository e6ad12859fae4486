#include "ui/palette/MidiImportDialog.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "ui/toolkit/dialogs/NameValidation.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
MidiImportDialog::MidiImportDialog (Engine& e) :
    TextInputComboBoxDialog (e, "Import MIDI Chords"),
    tempoField (e, Palette::text.getARGB(), 1),
    modeStyle (&e.getPropertyStorage())
{
    saveButton.setButtonText ("Save");

    modeBox.setJustificationType (juce::Justification::left);
    modeBox.setColour (juce::ComboBox::textColourId, Palette::text);
    modeBox.setColour (juce::ComboBox::arrowColourId, Palette::text);
    modeBox.setLookAndFeel (&modeStyle);
    modeBox.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    addAndMakeVisible (modeBox);

    for (auto [caption, text] : { std::pair { &nameCaption, "Palette Name" }, std::pair { &keyCaption, "Key" }, std::pair { &modeCaption, "Mode" } })
    {
        caption->setText (text, juce::dontSendNotification);
        caption->setFont (getFont (25));
        caption->setColour (juce::Label::textColourId, Palette::text);
        caption->setBorderSize ({});
        caption->setJustificationType (juce::Justification::centredLeft);
        addAndMakeVisible (*caption);
    }

    tempoField.setRange (30.0, 300.0, 1.0);
    tempoField.setValue (120.0, juce::dontSendNotification);
    tempoField.setTextValueSuffix (" bpm");
    tempoField.setName ("BPM");
    addAndMakeVisible (tempoField);

    // The name becomes a file name: blank first, then the toolkit's name rules on the trimmed
    // name (the owner makes the file name; the spaces around the name go with it).
    checkNames = false;
    validator = [] (const juce::String& text, juce::Label& error)
    {
        auto problem = text.trim().isEmpty() ? juce::String ("Please enter a palette name")
                                                   : NameValidation::findProblem (text.trim());

        if (problem.isEmpty())
            return true;

        error.setText (problem, juce::sendNotificationSync);
        return false;
    };
    onSave = [this] (const juce::String& text)
    {
        if (onSaveImport)
            onSaveImport (text, comboBox.getSelectedItemIndex(), modeBox.getSelectedItemIndex(), tempoField.getValue());
    };
}

MidiImportDialog::~MidiImportDialog()
{
    modeBox.setLookAndFeel (nullptr);
}

void MidiImportDialog::setChordCount (int n)
{
    descriptionLabel.setText ("Found " + juce::String (n) + " chord" + (n == 1 ? "" : "s") + ".", juce::dontSendNotification);
    resized();
}

void MidiImportDialog::setPaletteName (const juce::String& name)
{
    editor.setText (name, false);
}

void MidiImportDialog::fillBox (juce::ComboBox& box, const juce::StringArray& items, int selected)
{
    box.clear (juce::dontSendNotification);

    for (int i = 0; i < items.size(); ++i)
        box.addItem (items[i], i + 1);

    if (selected >= 0 && selected < items.size())
        box.setSelectedItemIndex (selected, juce::dontSendNotification);
}

void MidiImportDialog::setKeyOptions (const juce::StringArray& items, int selected)
{
    fillBox (comboBox, items, selected);
}

void MidiImportDialog::setModeOptions (const juce::StringArray& items, int selected)
{
    fillBox (modeBox, items, selected);
}

void MidiImportDialog::setBpm (double bpm)
{
    tempoField.setValue (bpm, juce::sendNotificationSync);
}

float MidiImportDialog::captionHeight() const
{
    return nameCaption.getFont().getHeight();
}

float MidiImportDialog::getDialogHeight()
{
    const auto p = getContentPadding();
    const bool hasError = errorLabel.getText().isNotEmpty();
    auto h = 2.0f * p + getTitleFont().getHeight() + 32.0f;

    if (descriptionLabel.getText().isNotEmpty())
        h += descriptionHeight() + 26.0f;

    h += 3.0f * (captionHeight() + 12.0f + 38.0f + 26.0f);
    h += 58.0f + (hasError ? 26.0f + errorLabel.getFont().getHeight() + 40.0f : 40.0f);
    return h + 36.0f;
}

void MidiImportDialog::resized()
{
    centreDialogBox();
    const bool hasError = errorLabel.getText().isNotEmpty();
    const bool hasDescription = descriptionLabel.getText().isNotEmpty();
    descriptionLabel.setVisible (hasDescription);
    errorLabel.setVisible (hasError);

    auto area = box.reduced (getContentPadding());
    const auto take = [&area] (juce::Component* c, float height, float gap)
    {
        const auto r = area.removeFromTop (height);

        if (c != nullptr)
            c->setBounds (r.toNearestInt());

        area.removeFromTop (gap);
    };

    take (&titleLabel, getTitleFont().getHeight(), 32.0f);

    if (hasDescription)
        take (&descriptionLabel, descriptionHeight(), 26.0f);

    take (&nameCaption, captionHeight(), 12.0f);
    take (&editor, 38.0f, 26.0f);
    take (&keyCaption, captionHeight(), 12.0f);
    take (&comboBox, 38.0f, 26.0f);
    take (&modeCaption, captionHeight(), 12.0f);
    take (&modeBox, 38.0f, 26.0f);
    take (&tempoField, 58.0f, hasError ? 26.0f : 40.0f);

    if (hasError)
        take (&errorLabel, errorLabel.getFont().getHeight(), 40.0f);

    auto buttons = area.removeFromTop (36.0f);
    const auto save = (float) juce::jmax (92, saveButton.getIdealWidth());
    const auto cancel = (float) juce::jmax (92, cancelButton.getIdealWidth());
    saveButton.setBounds (buttons.removeFromRight (save).toNearestInt());
    buttons.removeFromRight (8.0f);
    cancelButton.setBounds (buttons.removeFromRight (cancel).toNearestInt());
}

void MidiImportDialog::visibilityChanged()
{
    if (! isVisible())
        return;

    // The owner's name stays; only the error goes.
    errorLabel.setText ("", juce::sendNotificationSync);
    editor.grabKeyboardFocus();

    if (onShow)
        onShow();
}
} // namespace brc
