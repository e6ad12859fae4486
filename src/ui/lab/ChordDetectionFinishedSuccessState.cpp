#include "ui/lab/ChordDetectionFinishedSuccessState.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/lab/LabIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
ChordDetectionFinishedSuccessState::ChordDetectionFinishedSuccessState (Engine& e, ChordDetectionContext& c) :
    ChordDetectionRetryState (e, c),
    addButton (e, "Add Chords"),
    editButton (e, "Edit chords"),
    previewKeys (e, 1),
    checkIcon (labicons::checkCircle()),
    dropIcon (labicons::plusCircle())
{
    for (auto* label : { &titleLabel, &subtitleLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*label);
    }

    titleLabel.setText ("Success !", juce::dontSendNotification);
    titleLabel.setFont (getFont (20));
    titleLabel.setColour (juce::Label::textColourId, Palette::text);
    subtitleLabel.setText ("Here are the chords we found in your file", juce::dontSendNotification);
    subtitleLabel.setFont (getFont (23));
    subtitleLabel.setColour (juce::Label::textColourId, Palette::textDim);
    subtitleLabel.setMinimumHorizontalScale (1.0f);
    subtitleLabel.setBorderSize ({});

    addButton.setButtonText ("Add Chords");
    addButton.buttonStyle = 0;
    addButton.mainColour = Palette::accent;
    addButton.secondColour = Palette::background;
    addButton.pillShape = true;
    addButton.font = getFont (24);
    addButton.setPadding (38.0f, 8.0f);
    addButton.onClick = [this] { addDetectedChords(); };
    addAndMakeVisible (addButton);

    editButton.setButtonText ("Edit");
    editButton.buttonStyle = 1;
    editButton.mainColour = Palette::slate;
    editButton.pillShape = true;
    editButton.font = getFont (24);
    editButton.setPadding (28.0f, 8.0f);
    editButton.helpText = "Edit these chords";
    editButton.onClick = [this] { openChordsEditor(); };
    addAndMakeVisible (editButton);
    addAndMakeVisible (previewKeys);
    dragSource.keepTiming = false; // plain bar chords while no palette editor sets the timing
    addAndMakeVisible (dragSource);

    engine.getChordManager().addListener (this, true);
    engine.getPresetManager().addListener (this, true);
}

ChordDetectionFinishedSuccessState::~ChordDetectionFinishedSuccessState()
{
    if (chordsEditor != nullptr)
        if (auto* editor = findParentComponentOfClass<EditorInterface>())
            editor->hideDialog (chordsEditor.get());

    chordsEditor.reset();
    engine.getPresetManager().removeListener (this);
    engine.getChordManager().removeListener (this);
}

void ChordDetectionFinishedSuccessState::onEnter()
{
    titleLabel.setText ("Success !", juce::dontSendNotification);
    isFileHovering = false;

    auto& palette = previewKeys.getPalette();
    previewKeys.stopSounding();
    palette.clear();
    palette.setPaletteKey (engine.getPresetManager().getSessionKeyRoot());

    for (int i = 0; i < juce::jmin (LabPreviewKeys::numKeys, context.chords.size()); ++i)
        ChordItem::createFromChord (palette, context.chords[i], 120.0f);

    palette.rebuildChordsCache();
    previewKeys.refreshKeys();
    dragSource.repaint();
    engine.getChordManager().saveDetectedChordsCache (context.chords, context.filePath);
    resized();
}

void ChordDetectionFinishedSuccessState::openChordsEditor()
{
    if (chordsEditor == nullptr)
    {
        chordsEditor = std::make_unique<ChordPaletteEditDialog> (engine);
        chordsEditor->paletteProvider = [this] { return &previewKeys.getPalette(); };
        chordsEditor->showTimingSwitch = true;
        chordsEditor->showSaveButton = false;
        chordsEditor->showPaletteBrowser = false;
        chordsEditor->previewMode = 1;
        // The page's own palette: its keys show the edit, the chord manager's transformer has
        // nothing to do with it.
        chordsEditor->onChordsChanged = [this] { takeEditedChords(); };
        chordsEditor->onTimingChanged = [this] (bool on) { dragSource.keepTiming = on; };
        chordsEditor->onClose = [this]
        {
            if (auto* editor = findParentComponentOfClass<EditorInterface>())
                editor->hideDialog (chordsEditor.get());
            else
                chordsEditor->setVisible (false);
        };
        chordsEditor->onAddChords = [this]
        {
            addDetectedChords();
            chordsEditor->onClose();
        };
    }

    previewKeys.stopSounding();
    dragSource.keepTiming = chordsEditor->isTimingOn();
    chordsEditor->refresh();

    if (auto* editor = findParentComponentOfClass<EditorInterface>())
        editor->showDialog (chordsEditor.get());
    else
        chordsEditor->setVisible (true);
}

void ChordDetectionFinishedSuccessState::takeEditedChords()
{
    // The keys hold the first seven chords; the ones past them stay as detected.
    auto& palette = previewKeys.getPalette();
    juce::Array<Chord> chords;

    for (auto* item : palette.getObjects())
        chords.add (item->getNotes().chord);

    for (int i = palette.size(); i < context.chords.size(); ++i)
        chords.add (context.chords[i]);

    context.chords = chords;
    engine.getChordManager().saveDetectedChordsCache (context.chords, context.filePath);
    previewKeys.refreshKeys();
    dragSource.repaint();
}

AddDetectedChordsResult ChordDetectionFinishedSuccessState::addDetectedChords()
{
    // Flat bar chords while the chords editor's timing is off (the page without the editor keeps
    // the chords' timing, as it always did).
    const bool timingOff = chordsEditor != nullptr && ! chordsEditor->isTimingOn();
    const auto result = addDetectedChordsToPalette (engine, context.chords, context.filePath, &previewKeys.getPalette(), timingOff);
    titleLabel.setText (result.written ? "Chords added!" : "Could not add the chords", juce::dontSendNotification);

    if (! result.written)
        subtitleLabel.setText (result.error, juce::dontSendNotification);

    return result;
}

void ChordDetectionFinishedSuccessState::messageReceived (const Message& message)
{
    if (! (message.is ("SessionKeyChanged") || message.is ("KeyLockChanged")) || previewKeys.getPalette().size() == 0)
        return;

    previewKeys.getPalette().setPaletteKey (engine.getPresetManager().getSessionKeyRoot());
    previewKeys.refreshKeys();
}

void ChordDetectionFinishedSuccessState::paint (juce::Graphics& g)
{
    if (auto* icon = (isFileHovering ? dropIcon : checkIcon).get())
    {
        icon->replaceColour (juce::Colours::black, Palette::text);
        icon->drawWithin (g, iconBounds, juce::RectanglePlacement::centred, 1.0f);
        icon->replaceColour (Palette::text, juce::Colours::black);
    }
}

void ChordDetectionFinishedSuccessState::resized()
{
    const float w = static_cast<float> (juce::jmax (addButton.getIdealWidth(), dragSource.getPreferredWidth()));
    juce::FlexBox buttons;
    buttons.flexDirection = juce::FlexBox::Direction::row;
    buttons.justifyContent = juce::FlexBox::JustifyContent::center;
    buttons.items.add (juce::FlexItem (addButton).withWidth (w).withHeight (42.0f).withMargin ({ 0, 12, 0, 0 }));
    buttons.items.add (juce::FlexItem (dragSource).withWidth (w).withHeight (42.0f).withMargin ({ 0, 12, 0, 0 }));
    buttons.items.add (juce::FlexItem (editButton).withWidth ((float) editButton.getIdealWidth()).withHeight (42.0f));
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.justifyContent = juce::FlexBox::JustifyContent::center;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    box.items.add (juce::FlexItem (132.0f, 132.0f).withAlignSelf (juce::FlexItem::AlignSelf::center).withMargin ({ 0, 0, 16, 0 }));
    box.items.add (juce::FlexItem (titleLabel).withHeight (titleLabel.getFont().getHeight()).withMargin ({ 0, 0, 16, 0 }));
    box.items.add (juce::FlexItem (subtitleLabel).withHeight (subtitleLabel.getFont().getHeight()).withMargin ({ 0, 0, 16, 0 }));
    box.items.add (juce::FlexItem (previewKeys).withHeight (72.0f).withMargin ({ 0, 0, 16, 0 }));
    box.items.add (juce::FlexItem (buttons).withHeight (42.0f).withMinHeight (42.0f));
    box.performLayout (getLocalBounds().toFloat());
    iconBounds = box.items.getFirst().currentBounds;
}
} // namespace brc
