#include "ui/lab/LabMidiDragSource.h"

#include "chords/ChordPalette.h"
#include "core/Colours.h"
#include "ui/palette/PaletteMidiFile.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
LabMidiDragSource::LabMidiDragSource (Engine& e, ChordPalette& p) :
    LabMidiDragSource (e)
{
    palette = &p;
}

LabMidiDragSource::LabMidiDragSource (Engine& e) :
    engine (e)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void LabMidiDragSource::setPalette (ChordPalette* newPalette)
{
    palette = newPalette;
    repaint();
}

LabMidiDragSource::~LabMidiDragSource() = default;

juce::File LabMidiDragSource::writeDragFile() const
{
    if (palette == nullptr || palette->size() == 0)
        return {};

    juce::MidiFile midi;
    buildPaletteMidiFile (engine, midi, *palette, ! keepTiming, ! keepTiming, 7);
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (paletteDragFileName (*palette));
    file.deleteFile();
    juce::FileOutputStream out (file);

    if (! out.openedOk() || ! midi.writeTo (out))
        return {};

    out.flush();
    return out.getStatus().wasOk() ? file : juce::File();
}

int LabMidiDragSource::getPreferredWidth() const
{
    return juce::roundToInt (std::ceil (getFont (24).getStringWidthFloat ("MIDI file"))) + 50;
}

void LabMidiDragSource::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool enabled = palette != nullptr && palette->size() > 0;
    g.setColour (Palette::text.withAlpha (hovered && enabled ? 0.3f : 0.2f));
    g.fillRoundedRectangle (bounds, bounds.getHeight() * 0.5f);
    g.setColour (enabled ? Palette::text : Palette::textDim);
    g.setFont (getFont (24));
    g.drawText ("MIDI file", getLocalBounds(), juce::Justification::centred);
}

void LabMidiDragSource::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    showHelpTextFor (*this, helpText);
    repaint();
}

void LabMidiDragSource::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    hideHelpTextFor (*this, helpText);
    repaint();
}

void LabMidiDragSource::mouseDrag (const juce::MouseEvent& event)
{
    if (dragging || event.getDistanceFromDragStart() < 6)
        return;

    const auto file = writeDragFile();

    if (file == juce::File())
        return;

    dragging = true;
    juce::DragAndDropContainer::performExternalDragDropOfFiles ({ file.getFullPathName() }, false, this,
                                                                [safe = juce::Component::SafePointer<LabMidiDragSource> (this)]
                                                                {
                                                                    if (safe != nullptr)
                                                                        safe->dragging = false;
                                                                });
}

void LabMidiDragSource::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}
} // namespace brc
