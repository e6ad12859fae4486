/*
 * Handles what palette keys share around the pointer: hover, the edit drawer, the legend highlight
 * and the chord preview on the chromatic keyboard. mouseEnter() switches these on and mouseExit()
 * takes them back, unless a drag, a glide, an open menu or the selection still holds them.
 * Releases go through releaseNow(), which derived keys can override.
 */
#include "ui/palette/PaletteKey.h"

#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/palette/ChromaticKeyboard.h"
#include "ui/palette/Keyboard.h"

#include "core/Engine.h"

namespace brc
{
PaletteKey::PaletteKey (Engine& e, Keyboard* keyboardArea, int midiNote) :
    Key (e, keyboardArea, midiNote)
{
    setInterceptsMouseClicks (true, false);
}

PaletteKey::~PaletteKey() = default;

BRCPopupLNF& PaletteKey::getMenuLook()
{
    // Made on first use and then kept, so keys that never ask for it do not carry one.
    if (menuLook == nullptr)
        menuLook = std::make_unique<BRCPopupLNF> (&engine.getPropertyStorage());

    return *menuLook;
}

ChordPaletteKeyboard* PaletteKey::getPaletteKeyboard() const
{
    return findParentComponentOfClass<ChordPaletteKeyboard>();
}

bool PaletteKey::isExitHeldByKeyboard() const
{
    auto* owner = getPaletteKeyboard();
    return owner != nullptr && owner->isReleasedKey (*this);
}

void PaletteKey::renumber (int newNote)
{
    if (newNote == getNote())
        return;

    // Must precede setNote(): a derived key's release uses getNote() to name what it switches off,
    // and with the new number the old note would stay on.
    releaseNow();
    setNote (newNote);
    repaint();
}

void PaletteKey::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;

    if (drawerEnabled)
    {
        if (selected)
            showEditDrawer();
        else
            hideEditDrawer();
    }

    hoverValue.snap (selected);
    repaint();
}

void PaletteKey::mouseMove (const juce::MouseEvent& event)
{
    const bool inDrawer = isInDrawerArea (event.getPosition());

    if (drawerEnabled && inDrawer != pointerInDrawer)
    {
        pointerInDrawer = inDrawer;

        if (drawer.getAmount() > 0.0f)
            repaint();
    }
}

void PaletteKey::mouseEnter (const juce::MouseEvent& event)
{
    pointerInDrawer = isInDrawerArea (event.getPosition());
    Key::mouseEnter (event);
    auto* area = getKeyboard();

    if (area != nullptr)
        area->setLegendKeyHighlight (getNote(), true, true);

    if (isEnabled() && drawerEnabled)
        showEditDrawer();

    if (area != nullptr)
        if (auto* chord = getHoverChord())
            area->getChromaticKeyboard().showChord (chord, true);
}

void PaletteKey::mouseExit (const juce::MouseEvent& event)
{
    auto* area = getKeyboard();

    // Done before the early returns below, so the preview goes even when the rest of the exit is
    // held back.
    if (! menuOpen && area != nullptr)
        area->getChromaticKeyboard().showChord (nullptr, true);

    if (heldByDrag)
        return;

    if (area != nullptr)
    {
        // The press this key handed over to a glide: its exit comes after the release and
        // must not undo what the glide left (the help text, the highlights).
        if (isExitHeldByKeyboard())
            return;

        area->setLegendKeyHighlight (getNote(), false, true);
    }

    pointerInDrawer = false;

    if (selected)
    {
        Key::mouseExit (event);
    }
    else if (! menuOpen)
    {
        Key::mouseExit (event);
        hideEditDrawer();
    }

    repaint();
}

void PaletteKey::mouseUp (const juce::MouseEvent&)
{
    releaseNow();
}
} // namespace brc
