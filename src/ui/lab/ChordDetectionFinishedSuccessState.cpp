#include "ui/lab/ChordDetectionFinishedSuccessState.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/lab/LabIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
ChordDetectionFinishedSuccessState::ChordDetectionFinishedSuccessState (Engine& e, ChordDetectionContext& c) :
    ChordDetectionRetryState (e, c),
    addButton (e, "Add Chords"),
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
    addAndMakeVisible (previewKeys);
    dragSource.keepTiming = false; // plain bar chords while no palette editor sets the timing
    addAndMakeVisible (dragSource);

    engine.getChordManager().addListener (this, true);
    engine.getPresetManager().addListener (this, true);
}

ChordDetectionFinishedSuccessState::~ChordDetectionFinishedSuccessState()
{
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

AddDetectedChordsResult ChordDetectionFinishedSuccessState::addDetectedChords()
{
    const auto result = addDetectedChordsToPalette (engine, context.chords, context.filePath, &previewKeys.getPalette(), false);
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
    buttons.items.add (juce::FlexItem (dragSource).withWidth (w).withHeight (42.0f));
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
