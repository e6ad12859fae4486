/*
 * Draws a pill with an icon, a caption and a close button, and turns a mouse drag on it into a
 * file drag that can leave the window. The first drag event of a gesture sets the dragging flag
 * and hands the file's path to startExternalDrag; mouseUp clears the flag so that the next gesture
 * can start another. The close button only hides the pill, so the file stays set.
 */
#include "ui/sampler/DraggableWaveFile.h"

#include "core/Colours.h"
#include "ui/sampler/SamplerIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
DraggableWaveFile::DraggableWaveFile() : fillColour (Palette::panel)
{
    icon = SamplerIcons::create (SamplerIcons::Icon::audioFile, 24.0f);
    icon->replaceColour (juce::Colours::black, Palette::text);
    icon->setTopLeftPosition (8, 9);
    addAndMakeVisible (*icon);

    auto normal = SamplerIcons::create (SamplerIcons::Icon::cross, 10.0f);
    normal->replaceColour (juce::Colours::black, Palette::textDim);
    auto over = SamplerIcons::create (SamplerIcons::Icon::cross, 10.0f);
    over->replaceColour (juce::Colours::black, Palette::accent);
    // The button keeps its own copies of the images, so both drawables may go when the constructor
    // ends.
    closeButton.setImages (normal.get(), over.get());
    closeButton.setEdgeIndent (6);
    closeButton.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.setBounds (92, 15, 10, 10);
    closeButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (closeButton);

    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // The false offers the file for copying only: the receiver may not move it away.
    startExternalDrag = [] (const juce::StringArray& paths) { performExternalDragDropOfFiles (paths, false, nullptr, nullptr); };
}

DraggableWaveFile::~DraggableWaveFile() = default;

void DraggableWaveFile::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setColour (fillColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) h / 2.0f);
    g.setColour (Palette::control);
    g.drawRoundedRectangle (1.0f, 1.0f, (float) w - 2.0f, (float) h - 2.0f, 16.0f, 1.0f);
    g.setColour (Palette::text);
    g.setFont (getFont (3));
    g.drawText ("Drag File", icon->getWidth() + 16, h / 4 + 3, 140, 14, juce::Justification::centredLeft, true);
}

void DraggableWaveFile::mouseDrag (const juce::MouseEvent&)
{
    // Drag events keep arriving while the pointer moves. The flag is set even when the file is
    // missing, so a gesture makes a single attempt.
    if (dragging)
        return;

    dragging = true;
    setMouseCursor (juce::MouseCursor::CopyingCursor);
    if (file.existsAsFile() && startExternalDrag)
        startExternalDrag ({ file.getFullPathName() });
}

void DraggableWaveFile::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
}
} // namespace brc
