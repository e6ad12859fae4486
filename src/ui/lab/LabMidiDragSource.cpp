/*
 * Draws a pill-shaped handle that lets the user drag a chord palette out as a MIDI file. The file
 * is written only once a drag really begins: mouseDrag calls writeDragFile and passes the result
 * to startDrag if that is set, otherwise to the system's file drag. isExportable gates the drag,
 * the hover glow and the full-strength look, so a missing or empty palette leaves a dimmed handle
 * that does nothing. The dragging flag limits a gesture to one successful export, and endDrag
 * clears it.
 */
#include "ui/lab/LabMidiDragSource.h"

#include "chords/ChordPalette.h"
#include "core/CheckedSave.h"
#include "core/Colours.h"
#include "ui/palette/PaletteMidiFile.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
const juce::String caption ("MIDI file");
constexpr float iconSide = 18.0f;
constexpr float iconGap = 8.0f;

// A raised hand: four fingers and a thumb over the palm.
std::unique_ptr<juce::Drawable> handIcon()
{
    return Icons::createLineIcon ([] (juce::Path& p)
    {
        p.startNewSubPath (9.0f, 17.0f);
        p.lineTo (9.0f, 8.0f);
        p.startNewSubPath (13.5f, 15.0f);
        p.lineTo (13.5f, 4.5f);
        p.startNewSubPath (18.0f, 15.0f);
        p.lineTo (18.0f, 5.0f);
        p.startNewSubPath (22.5f, 16.0f);
        p.lineTo (22.5f, 8.0f);
        p.startNewSubPath (9.0f, 17.0f);
        p.lineTo (5.5f, 14.0f);
        p.startNewSubPath (22.5f, 16.0f);
        p.cubicTo (22.5f, 24.0f, 20.0f, 28.5f, 15.0f, 28.5f);
        p.cubicTo (11.0f, 28.5f, 9.0f, 26.0f, 5.5f, 20.0f);
    }, 32.0f, 2.5f);
}
} // namespace

// Delegates first, so the icon and cursor are set up in one place. The palette is taken by address
// and read at export time, so later edits to it are included.
LabMidiDragSource::LabMidiDragSource (Engine& e, ChordPalette& p) :
    LabMidiDragSource (e)
{
    palette = &p;
}

LabMidiDragSource::LabMidiDragSource (Engine& e) :
    engine (e),
    icon (handIcon())
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

LabMidiDragSource::~LabMidiDragSource()
{
    // No tick may arrive while the members are being destroyed.
    stopTimer();
}

void LabMidiDragSource::setPalette (ChordPalette* newPalette)
{
    palette = newPalette;
    repaint();
}

bool LabMidiDragSource::isExportable() const
{
    return palette != nullptr && palette->size() > 0;
}

juce::File LabMidiDragSource::writeDragFile() const
{
    if (! isExportable())
        return {};

    juce::MidiFile midi;
    buildPaletteMidiFile (engine, midi, *palette, ! keepTiming, ! keepTiming, palette->size());
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (paletteDragFileName (*palette));
    CheckedSave save (file);

    // The order matters: the stream is used only if the save opened without failure, and commit
    // runs only after the MIDI data was written in full. A failure at any stage returns an empty
    // File, which mouseDrag tests for.
    if (save.failed() || ! midi.writeTo (*save.createStream(), 1) || ! save.commit())
        return {};

    return file;
}

int LabMidiDragSource::getPreferredWidth() const
{
    // The extra 24 matches the 12 pixels paint trims from each side. A caption 100.3 wide gives
    // 126.3 with icon and gap, rounded up to 127, so 151 in all.
    return juce::roundToInt (std::ceil (getFont (24).getStringWidthFloat (caption) + iconSide + iconGap)) + 24;
}

void LabMidiDragSource::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    const bool exportable = isExportable();
    const float a = exportable ? 1.0f : 0.3f;
    const float radius = bounds.getHeight() * 0.5f;

    if (exportable && hover.position > 0.0f)
    {
        g.setColour (Palette::text.withAlpha (0.1f * hover.position));
        g.fillRoundedRectangle (bounds, radius);
    }

    const auto ink = Palette::textDim.withMultipliedAlpha (a);
    g.setColour (ink);
    // The inset of 1 keeps the 1.5 wide outline, which spreads 0.75 to either side, inside the
    // bounds.
    g.drawRoundedRectangle (bounds.reduced (1.0f), juce::jmax (0.0f, radius - 1.0f), 1.5f);

    const auto font = getFont (24);
    const float contentWidth = font.getStringWidthFloat (caption) + iconSide + iconGap;
    const auto inner = bounds.reduced (12.0f, 0.0f);
    // When the handle is too narrow, the content shrinks to the space left and the caption ends in
    // an ellipsis.
    const auto content = inner.withSizeKeepingCentre (juce::jmin (contentWidth, inner.getWidth()), inner.getHeight());

    if (icon != nullptr)
    {
        // Recolours a copy, so the stored icon stays black for the next paint.
        auto tinted = icon->createCopy();
        tinted->replaceColour (juce::Colours::black, ink);
        tinted->drawWithin (g, content.withWidth (iconSide).withSizeKeepingCentre (iconSide, iconSide),
                            juce::RectanglePlacement::centred, 1.0f);
    }

    g.setColour (ink);
    g.setFont (font);
    g.drawText (caption, content.withTrimmedLeft (iconSide + iconGap), juce::Justification::centredLeft, true);
}

void LabMidiDragSource::advanceAnimation()
{
    hover.advance (deltaSeconds);

    // Stops the ticks once the glow has settled; the repaint below still shows its final value.
    if (hover.isResting())
        stopTimer();

    repaint();
}

void LabMidiDragSource::mouseEnter (const juce::MouseEvent&)
{
    if (isExportable())
    {
        hover.restart (true);
        startAnimationTimer (50);
    }

    showHelpTextFor (*this, helpText);
}

void LabMidiDragSource::mouseExit (const juce::MouseEvent&)
{
    // Runs without asking isExportable, because the palette may have been emptied or swapped while
    // the glow was on.
    hover.restart (false);
    startAnimationTimer (50);
    hideHelpTextFor (*this, helpText);
}

void LabMidiDragSource::endDrag()
{
    dragging = false;
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

void LabMidiDragSource::mouseDrag (const juce::MouseEvent& event)
{
    // A press that wanders a pixel or two is a click, not a drag.
    if (dragging || ! isExportable() || event.getDistanceFromDragStart() <= 4)
        return;

    // Set before the file is written, so further move events in the same gesture do not export
    // again. After a failed write endDrag clears it, and a later move can try once more.
    dragging = true;
    setMouseCursor (juce::MouseCursor::CopyingCursor);
    const auto file = writeDragFile();

    if (file == juce::File())
    {
        endDrag();
        return;
    }

    if (startDrag)
    {
        startDrag (file);
        return;
    }

    // The target is allowed to move the file instead of copying it; the next drag writes a new
    // one.
    performExternalDragDropOfFiles ({ file.getFullPathName() }, true, this, nullptr);
}

void LabMidiDragSource::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}
} // namespace brc
