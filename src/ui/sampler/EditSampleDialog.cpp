/*
 * Edits one sample record on a private copy and writes it to the library on save. Saving either
 * moves the file to another tag's folder or updates the record alone; only after success does the
 * copy take the new values and the dialog switch to its confirmation. The visibility of
 * doneMessage is the state that getDialogHeight, resized and paint all test to tell the two looks
 * apart. Deleting goes through the replaceable ask callback, whose default puts a second dialog on
 * top of this one.
 */
#include "ui/sampler/EditSampleDialog.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "library/FileManager.h"
#include "library/SampleManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/sampler/InstrumentImportActions.h"
#include "ui/sampler/SamplerIcons.h"
#include "ui/toolkit/dialogs/MessageDialog.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
const char* const helpText = "If you're reading this, you're a sound designer! Here you can add a sample to the factory bank.\n\n"
                             "1) Select a tag for the sample, this will be used when browsing.\n"
                             "2) Give it a descriptive display name.\n"
                             "3) Press \"Add To Factory\" to copy the audio file to the factory bank.\n"
                             "4) \"Delete\" removes a sample from Lowmere, there is no going back!!\n";

void styleLabel (juce::Label& l, const juce::String& name, const juce::String& text, juce::Colour colour, juce::Justification j)
{
    l.setName (name);
    l.setText (text, juce::dontSendNotification);
    l.setFont (getFont (23));
    l.setColour (juce::Label::textColourId, colour);
    l.setJustificationType (j);
}

// The padding of 16 is only a starting value for the reveal, delete and save pills; resized
// recomputes it for those three.
void stylePill (RoundedButton& b, const juce::String& text, int style, juce::Colour main)
{
    b.setButtonText (text);
    b.buttonStyle = style;
    b.mainColour = main;
    b.secondColour = Palette::background;
    b.pillShape = true;
    b.setPadding (16, 0);
}

// Draws on a grid of 256 units. The circle runs from 16 to 240 and its 20-unit stroke adds 10 on
// either side, so the shape covers 6 to 250; paint scales it to its 32 px square.
std::unique_ptr<juce::Drawable> tickIcon()
{
    juce::Path p;
    p.addEllipse (16.0f, 16.0f, 224.0f, 224.0f);
    juce::Path tick;
    tick.startNewSubPath (76.0f, 132.0f);
    tick.lineTo (112.0f, 168.0f);
    tick.lineTo (180.0f, 92.0f);
    // Both strokes are converted to filled outlines and joined in one path, so a single fill
    // colour draws the circle and the tick.
    juce::Path outline;
    juce::PathStrokeType (20.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, p);
    juce::Path tickOutline;
    juce::PathStrokeType (20.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (tickOutline, tick);
    outline.addPath (tickOutline);
    auto d = std::make_unique<juce::DrawablePath>();
    d->setPath (outline);
    d->setFill (Palette::accent);
    return d;
}
} // namespace

EditSampleDialog::EditSampleDialog (Engine& engineToUse, EditorInterface& editorToUse, const juce::String& uuid)
    : engine (engineToUse),
      editor (editorToUse),
      sampleUuid (uuid),
      saveButton (engineToUse, "Save"),
      closeButton (engineToUse, {}),
      deleteButton (engineToUse, "Delete"),
      okButton (engineToUse, "OK"),
      revealButton (engineToUse, "Reveal in File Explorer"),
      boxLookAndFeel (&engineToUse.getPropertyStorage())
{
    setName ("EditSampleDialog " + uuid);
    // A copy, so edits never touch the library's record before a save. With an unknown uuid the
    // descriptor keeps its default values.
    if (auto* found = engine.getSampleManager().findSampleDescriptor (uuid))
        descriptor = *found;

    titleLabel.setName ("title");
    titleLabel.setText ("Edit Sample", juce::dontSendNotification);
    titleLabel.setFont (getTitleFont());
    titleLabel.setColour (juce::Label::textColourId, Palette::text);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setBorderSize (juce::BorderSize<int> (0));
    styleLabel (helpLabel, "help", helpText, Palette::textDim, juce::Justification::topLeft);
    styleLabel (tagLabel, "update", "Update the tag", Palette::accent, juce::Justification::centred);
    styleLabel (nameLabel, "display", "Set display name", Palette::accent, juce::Justification::centredTop);
    styleLabel (doneMessage, "doneMessage", "...", Palette::textDim, juce::Justification::topLeft);

    tagBox.setName ("tag combo");
    tagBox.setLookAndFeel (&boxLookAndFeel);
    tagBox.setColour (juce::ComboBox::textColourId, Palette::text);
    tagBox.setColour (juce::ComboBox::arrowColourId, Palette::text);
    tagBox.setJustificationType (juce::Justification::centredLeft);
    tagBox.setEditableText (false);
    // Ids count from 1 because a ComboBox reads 0 as "nothing selected". If only the third tag
    // matches the record, selected becomes 3. Without a match it stays 1, so the box shows the
    // first tag, and a save then counts as a change of tag.
    int id = 1, selected = 1;
    for (auto* tag : engine.getSampleManager().getTags())
    {
        if (tag->name == descriptor.primaryTag && selected == 1 && id > 0)
            selected = id;
        tagBox.addItem (tag->name, id++);
    }
    tagBox.setSelectedId (selected, juce::sendNotificationAsync);

    styleTextEditor (nameEditor);
    nameEditor.setTextToShowWhenEmpty ("Sample Name", Palette::textDim);
    nameEditor.setInputRestrictions (32);
    nameEditor.setText (descriptor.name, true);

    stylePill (saveButton, "Save", 0, Palette::accent);
    stylePill (deleteButton, "Delete", 1, Palette::slate);
    stylePill (revealButton, "Reveal in File Explorer", 1, Palette::slate);
    stylePill (okButton, "OK", 0, Palette::accent);
    closeButton.buttonStyle = 12;
    closeButton.pillShape = true;
    closeButton.setPadding (0, 0);
    auto cross = SamplerIcons::create (SamplerIcons::Icon::cross, 20.0f);
    closeButton.setIcon (cross.get(), 4);

    saveButton.onClick = [this] { saveSampleChanges(); };
    deleteButton.onClick = [this] { deleteSample(); };
    revealButton.onClick = [this] { revealSample(); };
    closeButton.onClick = [this] { editor.hideTopDialog(); };
    okButton.onClick = [this] { editor.hideTopDialog(); };
    onDismiss = [this] { editor.hideTopDialog(); };

    doneIcon = tickIcon();

    for (juce::Component* c : std::initializer_list<juce::Component*> { &titleLabel, &helpLabel, &tagLabel, &tagBox, &nameLabel, &nameEditor,
                                                                       &saveButton, &closeButton, &deleteButton, &revealButton })
        addAndMakeVisible (c);
    // Both are added hidden. They appear in showConfirmation, and a hidden doneMessage means that
    // the dialog is still editing.
    addChildComponent (okButton);
    addChildComponent (doneMessage);

    // The default question. The message dialog is owned by askDialog while the editor gets a plain
    // pointer, and asking again replaces the previous one.
    ask = [this] (const juce::String& title, const juce::String& text, std::function<void (bool)> answer) {
        askDialog = std::make_unique<MessageDialog> (engine, 3);
        askDialog->setTitle (title);
        askDialog->setMessage (text);
        askDialog->okButton.setButtonText ("Delete");
        askDialog->setCancelVisible (true);
        auto* dialog = askDialog.get();
        // The question is hidden before the answer is given. deleteSample's answer calls
        // hideTopDialog, which is meant for this dialog and would otherwise find the question
        // still on top.
        auto finish = [this, dialog, answer] (bool yes) {
            editor.hideDialog (dialog);
            answer (yes);
        };
        askDialog->onConfirm = [finish] { finish (true); };
        askDialog->onCancel = [finish] { finish (false); };
        // Dismissing the question counts as "no".
        askDialog->onDismiss = askDialog->onCancel;
        editor.showDialog (dialog);
    };

    // Triggers the first layout, so it follows the texts, fonts and child components that resized
    // measures and places.
    setBounds (0, 0, 1520, 1074);
}

// The editor was given a plain pointer to the question, so it is hidden before askDialog frees it.
// The look-and-feel is detached because it is declared after tagBox and therefore destroyed first.
EditSampleDialog::~EditSampleDialog()
{
    if (askDialog != nullptr)
        editor.hideDialog (askDialog.get());
    tagBox.setLookAndFeel (nullptr);
}

// The height of the text once it is wrapped at the given width. The colour has no influence on the
// result; AttributedString merely asks for one.
float EditSampleDialog::textHeight (const juce::String& text, const juce::Font& font, float width) const
{
    juce::AttributedString s;
    s.append (text, font, Palette::text);
    juce::TextLayout layout;
    layout.createLayout (s, width);
    return layout.getHeight();
}

// Has to add up the same rows as resized, for either state. The box is taken as 500 px wide with
// 48 px of padding, which leaves 404 px to wrap the text in. Confirming needs 204 px of fixed
// sizes plus the title and the message; editing needs 396 px plus the title, the help text and two
// label heights.
float EditSampleDialog::getDialogHeight()
{
    const float contentWidth = 500.0f - 2.0f * 48.0f;
    const float titleH = getTitleFont().getHeight();
    if (doneMessage.isVisible())
        return 2.0f * 48.0f + titleH + 32.0f + textHeight (doneMessage.getText(), doneMessage.getFont(), contentWidth) + 40.0f + 36.0f;

    const float helpH = textHeight (helpLabel.getText(), helpLabel.getFont(), contentWidth);
    const float fontH = tagLabel.getFont().getHeight();
    return 2.0f * 48.0f + titleH + 32.0f + helpH + 32.0f + fontH + 24.0f + 42.0f + 32.0f + fontH + 24.0f + 38.0f + 40.0f + 36.0f;
}

void EditSampleDialog::resized()
{
    centreDialogBox();
    const auto content = box.reduced (48.0f).withWidth (juce::jmax (0.0f, box.getWidth() - 96.0f)).withHeight (juce::jmax (0.0f, box.getHeight() - 96.0f));
    const float titleH = getTitleFont().getHeight();
    const float fontH = tagLabel.getFont().getHeight();

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (titleLabel).withHeight (titleH).withMargin ({ 0, 0, 32, 0 }));
    juce::FlexBox buttons;
    juce::Component buttonRow;

    if (doneMessage.isVisible())
    {
        column.items.add (juce::FlexItem (doneMessage)
                              .withHeight (textHeight (doneMessage.getText(), doneMessage.getFont(), content.getWidth()))
                              .withMargin ({ 0, 0, 40, 0 }));
        // Keeps the row free for the OK button, which is placed by hand at the end.
        column.items.add (juce::FlexItem().withHeight (36.0f));
    }
    else
    {
        column.items.add (juce::FlexItem (helpLabel)
                              .withHeight (textHeight (helpLabel.getText(), helpLabel.getFont(), content.getWidth()))
                              .withMargin ({ 0, 0, 32, 0 }));
        column.items.add (juce::FlexItem (tagLabel).withHeight (fontH).withMargin ({ 0, 0, 24, 0 }));
        column.items.add (juce::FlexItem (tagBox).withHeight (42.0f).withMargin ({ 0, 0, 32, 0 }));
        column.items.add (juce::FlexItem (nameLabel).withHeight (fontH).withMargin ({ 0, 0, 24, 0 }));
        column.items.add (juce::FlexItem (nameEditor).withHeight (38.0f).withMargin ({ 0, 0, 40, 0 }));
        column.items.add (juce::FlexItem (buttonRow).withHeight (36.0f));
    }
    column.performLayout (content);

    if (! doneMessage.isVisible())
    {
        // Three pills at 16 px side paddings are wider than the 404 px row in this font: the
        // paddings shrink (to 6 px at least) until the three labels fit whole.
        const auto row = buttonRow.getBounds().toFloat();
        const auto texts = [this]
        {
            float w = 0.0f;
            // One extra pixel per label makes up for fractions lost in rounding.
            for (auto* b : { &revealButton, &deleteButton, &saveButton })
                w += b->font.getStringWidthFloat (b->getButtonText()) + 1.0f;
            return w;
        }();
        // What remains after the labels and the 8 px gap is shared by six sides, two for each
        // pill. In a 404 px row, labels of 330 px in total leave 66, so 11 px a side; 300 px gives
        // the full 16, and 380 px would give 2, which is raised to 6.
        const float padding = juce::jlimit (6.0f, 16.0f, std::floor ((row.getWidth() - 8.0f - texts) / 6.0f));
        for (auto* b : { &revealButton, &deleteButton, &saveButton })
            b->setPadding (padding, 0.0f);

        // The ideal widths are read only now because they depend on the padding just set. The
        // flexible item after this one keeps the reveal pill at the left and the other two at the
        // right.
        buttons.items.add (juce::FlexItem (revealButton).withWidth ((float) revealButton.getIdealWidth()));
        buttons.items.add (juce::FlexItem().withFlex (1.0f));
        buttons.items.add (juce::FlexItem (deleteButton).withWidth ((float) deleteButton.getIdealWidth()).withMargin ({ 0, 8, 0, 0 }));
        buttons.items.add (juce::FlexItem (saveButton).withWidth ((float) saveButton.getIdealWidth()));
        buttons.performLayout (buttonRow.getBounds());
    }

    // Placed outside the column because it shares the title's row, in its right corner.
    closeButton.setBounds (juce::Rectangle<float> (content.getRight() - 20.0f, content.getY(), 20.0f, 20.0f).toNearestInt());
    okButton.setBounds (juce::Rectangle<float> (content.getRight() - 92.0f, content.getBottom() - 36.0f, 92.0f, 36.0f).toNearestInt());
}

void EditSampleDialog::paint (juce::Graphics& g)
{
    DialogBase::paint (g);
    if (doneMessage.isVisible() && doneIcon != nullptr)
    {
        const auto t = titleLabel.getBounds().toFloat();
        // The title's row spans the whole content width, so the tick sits at its right end, where
        // the close button was while editing.
        doneIcon->drawWithin (g, { t.getRight() - 32.0f, t.getCentreY() - 16.0f, 32.0f, 32.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
}

// Works on a second copy, so a failure returns with descriptor as it was and the form still open
// for another try. A changed tag goes through moveToTag, which gets the new name along with the
// rest of the record; an unchanged tag needs only the update of the record.
bool EditSampleDialog::saveSampleChanges()
{
    auto& samples = engine.getSampleManager();
    const auto oldTag = descriptor.primaryTag;
    const auto newTag = tagBox.getText();
    auto changed = descriptor;
    changed.name = nameEditor.getText();
    if (changed.source == "user")
        changed.source = "VerevAdazivev";

    if (newTag != oldTag)
    {
        // Copy, record, then remove the old copy: a failure leaves record and file as they were.
        const auto moved = SampleFileMoves::moveToTag (samples, changed, newTag);
        if (moved.failed())
        {
            // The message is chosen by a word in the error text. Whoever rewords the errors of
            // moveToTag has to keep "library" in those about the record, or they will be reported
            // as a failed file move.
            if (moved.getErrorMessage().contains ("library"))
                showMessageDialog (engine, 3, "Update Failed", "Could not update the sample in the database.");
            else
                showMessageDialog (engine, 3, "File Move Failed", "Could not move the sample file to the new tag folder.");
            return false;
        }
        // moveToTag has already recorded the move, so the library's version is read back instead
        // of keeping the values from before it. If the record cannot be found, the edited copy
        // stands in, and the tag is set in both cases.
        if (auto* now = samples.findSampleDescriptor (sampleUuid))
            changed = *now;
        changed.primaryTag = newTag;
    }
    else if (! samples.updateSampleDescriptor (changed))
    {
        showMessageDialog (engine, 3, "Update Failed", "Could not update the sample in the database.");
        return false;
    }

    // The order counts: the confirmation quotes the name and tag from descriptor and says that the
    // sample already shows in the menu, which needs the refresh first.
    descriptor = changed;
    samples.refreshAvailableSamples();
    showConfirmation();
    return true;
}

// The message gets its text before it is shown and laid out, since its wrapped height decides the
// size of the box. resized is called by hand because the component's own bounds do not change, and
// repaint brings in the tick.
void EditSampleDialog::showConfirmation()
{
    for (juce::Component* c : std::initializer_list<juce::Component*> { &tagBox, &nameEditor, &tagLabel, &nameLabel, &helpLabel, &saveButton,
                                                                       &deleteButton, &revealButton, &closeButton })
        c->setVisible (false);
    titleLabel.setText ("Sample Updated", juce::dontSendNotification);
    doneMessage.setText ("Your sample is now showing up as \"" + descriptor.name + "\" under\nthe tag \"" + descriptor.primaryTag
                             + "\" in the samples menu.",
                         juce::dontSendNotification);
    doneMessage.setVisible (true);
    okButton.setVisible (true);
    resized();
    repaint();
}

// Wraps the answer so that a "yes" first lets deleteAfterAsking do its work and then closes this
// dialog, whatever came of the removal, as the answer returns nothing. A "no" is passed on too and
// leaves the dialog open. With an empty ask nothing is asked and no answer is given.
void EditSampleDialog::deleteSample()
{
    auto& samples = engine.getSampleManager();
    SampleFileMoves::deleteAfterAsking (samples, descriptor, [this] (const juce::String& t, const juce::String& text, std::function<void (bool)> answer) {
        if (ask)
            ask (t, text, [this, answer] (bool yes) {
                answer (yes);
                if (yes)
                    editor.hideTopDialog();
            });
    });
}

// Looks the record up again instead of using descriptor, so a path changed in the library since
// opening is followed. Returns false when the record or its file is missing, and true when the
// file exists, even if reveal is empty.
bool EditSampleDialog::revealSample()
{
    auto* current = engine.getSampleManager().findSampleDescriptor (sampleUuid);
    if (current == nullptr)
        return false;
    // A non-empty originalPath wins over the library copy. localPath is joined on as plain text,
    // so it has to bring its own leading separator: "/Samples" and "/Kick/a.wav" give
    // "/Samples/Kick/a.wav".
    const auto file = current->originalPath.isNotEmpty()
                          ? juce::File (current->originalPath)
                          : juce::File (FileManager::getInstance()->getSamplesFolder().getFullPathName() + current->localPath);
    if (! file.existsAsFile())
        return false;
    if (reveal)
        reveal (file);
    return true;
}
} // namespace brc
