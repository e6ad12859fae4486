#include "ui/lab/LabPreviewKeys.h"

#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/EventBuffer.h"
#include "core/Identifiers.h"
#include "core/PropertyStorage.h"
#include "ui/lab/ChordDisplayName.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
constexpr int whiteSemitones[LabPreviewKeys::numKeys] { 0, 2, 4, 5, 7, 9, 11 };
}

LabPreviewKeys::LabPreviewKeys (Engine& e, int previewMode) :
    engine (e),
    defaultMode (previewMode),
    paletteTree (ids::CHORD_PALETTE_LIST)
{
    palette = std::make_unique<ChordPalette> (nullptr, engine.getChordManager().getChordStyles(), paletteTree);
    setInterceptsMouseClicks (true, false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

LabPreviewKeys::~LabPreviewKeys()
{
    stopSounding();

    if (! published)
        return;

    auto& manager = engine.getChordManager();

    if (manager.getPreviewPalette() == palette.get())
        manager.setPreviewPalette (nullptr, 0);

    const auto ticket = manager.takeBlockTicket();
    const auto deadline = juce::Time::getMillisecondCounter() + 500;

    while (manager.isBlockTicketOpen (ticket) && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);

    if (manager.isBlockTicketOpen (ticket))
    {
        juce::Logger::writeToLog ("Lab: the audio thread still reads the preview palette; it is left allocated");
        palette.release();
    }
}

int LabPreviewKeys::previewNoteForSlot (int paletteOctave, int slot) noexcept
{
    return (paletteOctave + 2) * 12 + whiteSemitones[juce::jlimit (0, numKeys - 1, slot)];
}

juce::Rectangle<int> LabPreviewKeys::getKeyBounds (int slot) const
{
    const int x0 = (getWidth() - rowWidth) / 2;
    return { x0 + slot * (keyWidth + keyGap), 0, keyWidth, juce::jmin (keyHeight, getHeight()) };
}

int LabPreviewKeys::keyAt (juce::Point<int> position) const
{
    for (int slot = numKeys - 1; slot >= 0; --slot)
        if (getKeyBounds (slot).contains (position))
            return slot;

    return -1;
}

bool LabPreviewKeys::slotHasChord (int slot) const
{
    return slot >= 0 && slot < numKeys && slot < palette->size() && ! palette->getObject (slot)->getNotes().chord.notes.isEmpty();
}

void LabPreviewKeys::refreshKeys()
{
    for (int slot = 0; slot < numKeys; ++slot)
        labels[(size_t) slot] = slot < palette->size() ? normalizeChordDisplayName (palette->getObject (slot)->chordName.get()) : juce::String();

    repaint();
}

void LabPreviewKeys::sound (int slot)
{
    stopSounding();

    if (! slotHasChord (slot))
        return;

    auto& manager = engine.getChordManager();
    manager.setPreviewPalette (palette.get(), previewModeProvider != nullptr ? previewModeProvider() : defaultMode);
    published = true;

    const int note = previewNoteForSlot (engine.getPropertyStorage().getChordPaletteOctave(), slot);
    queueEngineNoteOnEvent (engine.getUiEventQueue(), note, 0.8f, 0, 33);
    soundingNote = note;
    soundingSlot = slot;
    repaint();
}

void LabPreviewKeys::stopSounding()
{
    if (soundingNote < 0)
        return;

    queueEngineNoteEvent (engine.getUiEventQueue(), soundingNote, 0, 34);
    soundingNote = -1;
    soundingSlot = -1;
    repaint();
}

void LabPreviewKeys::mouseDown (const juce::MouseEvent& event)
{
    dragSlot = keyAt (event.getPosition());
    sound (dragSlot);
}

void LabPreviewKeys::mouseDrag (const juce::MouseEvent& event)
{
    const int slot = keyAt (event.getPosition());

    if (slot < 0 || slot == dragSlot)
        return;

    dragSlot = slot;
    sound (slot);
}

void LabPreviewKeys::mouseUp (const juce::MouseEvent&)
{
    dragSlot = -1;
    stopSounding();
}

void LabPreviewKeys::paint (juce::Graphics& g)
{
    for (int slot = 0; slot < numKeys; ++slot)
    {
        const auto bounds = getKeyBounds (slot).toFloat();
        const bool hasChord = slotHasChord (slot);
        const bool lit = slot == soundingSlot;

        g.setColour (lit ? Palette::accent : (hasChord ? Palette::text : Palette::text.withAlpha (0.2f)));
        g.fillRoundedRectangle (bounds, 6.0f);

        g.setColour (Palette::background);
        g.setFont (getFont (28));
        g.drawText (juce::String (slot + 1), bounds.withTrimmedTop (bounds.getHeight() - 24.0f), juce::Justification::centred);

        if (labels[(size_t) slot].isNotEmpty())
        {
            g.setFont (getFont (28).withHeight (11.0f));
            g.drawFittedText (labels[(size_t) slot], bounds.reduced (2.0f, 6.0f).withHeight (32.0f).toNearestInt(),
                              juce::Justification::centredTop, 3, 0.5f);
        }
    }
}
} // namespace brc
