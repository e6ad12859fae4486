/*
 * Draws and operates one chord key of the palette keyboard: the body plays the chord while held,
 * and a drawer below it opens a menu to create, edit or delete. The chord comes from getChord,
 * which prefers one set directly and otherwise looks up chordIndex in the current palette. A press
 * posts an "on" event and sets pressed; release posts the matching "off" and does nothing when
 * pressed is false. Methods that change or drop the key's chord therefore call release first, so
 * that no chord keeps sounding.
 */
#include "ui/palette/PaletteWhiteKey.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/EventBuffer.h"
#include "ui/palette/ChordKeyLabel.h"
#include "ui/palette/ChromaticKeyboard.h"
#include "ui/palette/Keyboard.h"
#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"
#include "ui/browser/BrowserCommon.h"

namespace brc
{
namespace
{
constexpr int paletteKeyOn = 22;
constexpr int paletteKeyOff = 23;
} // namespace

void postPaletteKeyEvent (Engine& engine, int kind, int note, int velocity)
{
    postKeyEvent (engine, kind, note, velocity, 1);
}

PaletteWhiteKey::PaletteWhiteKey (Engine& e, Keyboard* keyboardArea, int midiNote) :
    PaletteKey (e, keyboardArea, midiNote),
    numberFont (getFont (2, true).withHeight (36.0f))
{
    helpText = "Play a chord";
    // Asked through a callback because chord, empty slot and enabled state can change between the
    // request and the opening.
    drawer.canOpen = [this] { return isEnabled() && isEditable() && (getChord() != nullptr || emptySlot); };
    drawer.onChange = [this] { repaint(); };
}

PaletteWhiteKey::~PaletteWhiteKey()
{
    stopTimer();
    // A key destroyed while held still sends its off event.
    release();
}

void PaletteWhiteKey::setNoteFlags (bool primary, bool secondary, int source)
{
    setPrimaryHighlight (primary);
    setSecondaryHighlight (secondary);
    setNoteSource (source);
}

void PaletteWhiteKey::setChord (ChordItem* chord)
{
    if (chord == ownChord.get())
        return;

    // The held chord is ended before the pointer changes. Passing null makes getChord fall back to
    // the palette index.
    release();
    ownChord = chord;
    repaint();
}

void PaletteWhiteKey::setChordIndex (int index)
{
    if (index < 0)
    {
        clearChord();
        return;
    }

    // Setting the same index again does not interrupt a held chord. The label is refreshed in both
    // cases, because the palette may now have a different chord at that index.
    if (index != chordIndex)
    {
        release();
        chordIndex = index;
    }

    updateChordLabel();
    repaint();
}

// Drops the palette index and the states that depend on it, but not a chord given through
// setChord, which getChord would still return.
void PaletteWhiteKey::clearChord()
{
    release();
    chordIndex = -1;
    helpText.clear();
    emptySlot = false;
    setSelected (false);
    drawer.hide();
    repaint();
}

void PaletteWhiteKey::updateChordLabel()
{
    helpText = getHelpText();
}

ChordItem* PaletteWhiteKey::getChord() const
{
    if (ownChord != nullptr)
        return ownChord.get();

    auto& palette = engine.getChordManager().getPalette();
    // The range is checked on every lookup because the palette can shrink while the key keeps its
    // index: index 3 in a palette of three chords gives null.
    return chordIndex >= 0 && chordIndex < palette.size() ? palette.getObject (chordIndex) : nullptr;
}

juce::String PaletteWhiteKey::getHelpText() const
{
    const auto* chord = getChord();
    if (chord == nullptr)
        return {};

    auto text = "Play: " + chordKeyLabel (engine, *chord);

    if (isEditable())
        text += juce::String::fromUTF8 (" \u2014 Click drawer below to edit or delete the chord (Ctrl+click to edit).");

    return text;
}

void PaletteWhiteKey::setEmptySlot (bool isEmptySlot)
{
    if (emptySlot != isEmptySlot)
    {
        emptySlot = isEmptySlot;
        repaint();
    }
}

juce::Array<int> PaletteWhiteKey::getMenuItems() const
{
    if (! isEditable())
        return {};

    if (getChord() != nullptr)
        return { deleteItem, editItem };

    if (emptySlot)
        return { newItem };

    return {};
}

void PaletteWhiteKey::showAndHandlePopupMenu()
{
    const auto items = getMenuItems();

    // menuOpen stops a second click from opening another menu over the first; handleMenuResult
    // clears it for every outcome.
    if (items.isEmpty() || menuOpen)
        return;

    juce::PopupMenu menu;

    for (const int id : items)
    {
        const auto icon = createBrowserDrawable (id == deleteItem ? BrowserIcon::trash : id == editItem ? BrowserIcon::pencil : BrowserIcon::plusCircle);
        menu.addItem (id, id == deleteItem ? "Delete" : id == editItem ? "Edit" : "New", true, false,
                      std::unique_ptr<juce::Drawable> (icon->createCopy()));
    }

    menu.setLookAndFeel (&getMenuLook());
    menuOpen = true;
    repaint();
    const auto area = getScreenBounds();
    // The menu answers later, when this key may have been deleted; the safe pointer is null then
    // and the result is dropped.
    juce::Component::SafePointer<PaletteWhiteKey> safe (this);
    // The target area lies 1.1 widths to the right and one height up, and a downward menu opens
    // below it. For a key of 100 by 200 at (300, 400) the area is (410, 200) to (510, 400), so the
    // menu starts beside the key, level with its top, where the screen has room.
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (this)
                            .withTargetScreenArea ({ area.getX() + (int) (area.getWidth() * 1.1), area.getY() - area.getHeight(),
                                                     area.getWidth(), area.getHeight() })
                            .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards),
                        [safe] (int result)
                        {
                            if (safe != nullptr)
                                safe->handleMenuResult (result);
                        });
}

void PaletteWhiteKey::handleMenuResult (int result)
{
    menuOpen = false;
    auto& palette = engine.getChordManager().getPalette();

    // A popup menu returns 0 when it is closed without a choice.
    if (result == 0)
    {
        if (! isMouseOver (true) && ! selected)
        {
            // The pointer left while the menu was open: what its exit kept in place goes now.
            hoverValue.snap (false);
            hideEditDrawer();

            if (auto* area = getKeyboard())
                area->getChromaticKeyboard().showChord (nullptr, true);
        }

        repaint();
        return;
    }

    if (result == deleteItem)
    {
        if (auto* chord = getChord(); chord != nullptr && chordIndex >= 0 && chordIndex < palette.size())
        {
            // The order matters: the sounding chord is ended first, then the chord is removed,
            // then the index is dropped. With index 2 of five chords, the old chord 3 moves to
            // index 2, so a key that kept its index would show the wrong chord until the keys are
            // assigned again.
            release();
            palette.removeChordItem (chord);
            clearChord();

            if (getKeyboard() != nullptr)
                if (auto* owner = getPaletteKeyboard())
                {
                    // The other keys' indices have shifted too, so held keys are released before
                    // the chords are dealt out again.
                    owner->releaseAllKeys();
                    owner->assignChordsToKeys();
                }
        }
    }
    else if (result == editItem)
    {
        // Hover and drawer are reset before onEdit, so the key is already in its resting state
        // when the callback runs.
        hoverValue.snap (false);
        hideEditDrawer();

        if (getChord() != nullptr && onEdit)
            onEdit (chordIndex);
    }
    else if (result == newItem && emptySlot && getChord() == nullptr)
    {
        hoverValue.snap (false);
        hideEditDrawer();

        // When no chord could be created the key stays an empty slot. Otherwise the new chord is
        // taken to be the palette's last one, so four chords before give index 4.
        if (palette.createChordItem ("unknown", {}, 120.0f) != nullptr)
        {
            chordIndex = palette.size() - 1;
            emptySlot = false;
            updateChordLabel();

            if (getKeyboard() != nullptr && onEdit)
                onEdit (chordIndex);
        }
    }

    repaint();
}

juce::String PaletteWhiteKey::getTooltipAt (juce::Point<int> point) const
{
    return drawerEnabled && isEditable() && getChord() != nullptr && isInDrawerArea (point) ? juce::String ("Edit chord") : juce::String();
}

juce::MouseCursor::StandardCursorType PaletteWhiteKey::getCursorAt (juce::Point<int> point) const
{
    if (! isEnabled())
        return juce::MouseCursor::NormalCursor;

    if (getChord() != nullptr)
        return juce::MouseCursor::PointingHandCursor;

    // Pressing the body of an empty slot does nothing, so the hand appears only over its drawer. A
    // key with a chord shows it everywhere.
    if (emptySlot && isInDrawerArea (point))
        return juce::MouseCursor::PointingHandCursor;

    return juce::MouseCursor::NormalCursor;
}

void PaletteWhiteKey::setNumberPlace (float topInset, float fontHeight)
{
    numberTopInset = topInset;
    numberFont = numberFont.withHeight (fontHeight);
    repaint();
}

void PaletteWhiteKey::showEditDrawer()
{
    // The drawer opens 150 ms later when the key (still) has a chord or is the empty slot.
    drawer.show();
}

void PaletteWhiteKey::mouseEnter (const juce::MouseEvent& event)
{
    // Renews helpText before the base class handles the entry, as the chord may have changed since
    // the last visit.
    updateChordLabel();
    PaletteKey::mouseEnter (event);
}

void PaletteWhiteKey::mouseDown (const juce::MouseEvent& event)
{
    // A further press while the chord is held is ignored, so one on event is not followed by
    // another without an off between them.
    if (! isEnabled() || pressed)
        return;

    // The drawer is below the body (the bottom 24 pixels of a full-size key); the body always plays.
    if (event.position.y >= static_cast<float> (juce::jmax (bodyHeight, getHeight() - drawerHeight)))
    {
        if (drawerEnabled)
            showAndHandlePopupMenu();

        return;
    }

    if (event.position.y >= static_cast<float> (bodyHeight))
        return;

    const auto* chord = getChord();
    // A chord can exist without notes, as one just made from the menu does; such a key neither
    // plays nor reacts to Ctrl+click.
    const bool hasNotes = chord != nullptr && ! chord->getNotes().chord.notes.isEmpty();

    if (hasNotes && event.mods.isCtrlDown() && isEditable() && getKeyboard() != nullptr)
    {
        if (onEdit)
            onEdit (chordIndex);

        // Returns even without an onEdit callback, so a Ctrl+click on an editable key does not
        // sound the chord.
        return;
    }

    if (! hasNotes || getKeyboard() == nullptr)
        return;

    startChord();
    // Without this flag release would send no off event for the chord just started.
    pressed = true;
    repaint();
}

void PaletteWhiteKey::startChord()
{
    postPaletteKeyEvent (engine, paletteKeyOn, getNote(), 100);
}

void PaletteWhiteKey::endChord()
{
    postPaletteKeyEvent (engine, paletteKeyOff, getNote(), 0);
}

// May be called at any time and repeatedly; the off event is sent once for each press.
void PaletteWhiteKey::release()
{
    if (! pressed)
        return;

    endChord();
    pressed = false;
    repaint();
}

juce::Colour PaletteWhiteKey::getFillColour() const
{
    const auto text = Palette::text;

    if (getChord() != nullptr)
        return selected ? Palette::control : text.withAlpha (0.4f);

    return emptySlot ? text.withAlpha (0.2f).brighter (0.02f) : text.withAlpha (0.2f);
}

juce::Colour PaletteWhiteKey::getHoverColour() const
{
    return selected ? Palette::control.withMultipliedBrightness (1.5f) : Palette::text;
}

void PaletteWhiteKey::paint (juce::Graphics& g)
{
    const auto body = getLocalBounds().toFloat().withHeight (static_cast<float> (juce::jmin (bodyHeight, getHeight())));
    const bool hasChord = getChord() != nullptr;
    const auto text = Palette::text;
    // Fading stops at 0.2 so the key stays visible: a fade of 0.9 would leave 0.1 and is raised to
    // 0.2.
    const float f = juce::jmax (0.2f, 1.0f - getFade());
    const float h = getHoverValue();
    const bool lit = isActive();

    juce::Colour bodyColour;

    // Being active overrides every other look. A key with neither chord nor empty slot is almost
    // transparent, and the hover blend is applied only to an enabled key.
    if (lit)
        bodyColour = Palette::accent;
    else if (! hasChord && ! emptySlot)
        bodyColour = getFillColour().withAlpha (0.1f);
    else if (isEnabled())
        bodyColour = getFillColour().interpolatedWith (getHoverColour(), h);
    else
        bodyColour = getFillColour();

    g.setColour (bodyColour.withMultipliedAlpha (f));
    g.fillRoundedRectangle (body, 20.0f);

    if (lit)
    {
        g.setColour (juce::Colours::black.withAlpha (0.15f * f));
        drawInsetRoundedRect (g, body, 2.0f, 20.0f);
    }

    // The number is the palette position counted from 1. A chord set directly on a key with a
    // negative index has no such position and is drawn without one.
    if (hasChord && chordIndex >= 0 && getKeyboard() != nullptr)
    {
        const auto ink = ! isEnabled() ? text.withAlpha (0.8f)
                         : lit         ? Palette::background
                         : selected    ? Palette::accent
                                       : text.withAlpha (0.8f).interpolatedWith (Palette::background, h);
        g.setColour (ink.withMultipliedAlpha (f));
        g.setFont (numberFont);
        g.drawText (juce::String (chordIndex + 1), body.withTrimmedTop (numberTopInset), juce::Justification::centred, true);
    }

    // The drawer: a tab 40 pixels wide with round ends sliding out under the body; its hover
    // strip is the 24 pixels above the tab's end.
    const float out = drawer.getAmount();

    if (out > 0.0f && getHeight() > bodyHeight && isEditable() && (hasChord || emptySlot))
    {
        const auto width = static_cast<float> (getWidth());
        // The tab's end follows the opening amount: at 0.5 it is half a drawer height below the
        // body, and it is never lower than the key itself.
        const float bottom = juce::jmin (static_cast<float> (getHeight()), bodyHeight + drawerHeight * out);
        // The tab starts at the top of the key, so its upper round corners lie behind the body and
        // only the lower ones show.
        const auto tab = juce::Rectangle<float> (width / 2.0f - 20.0f, 0.0f, 40.0f, bottom);
        const auto strip = juce::Rectangle<float> (0.0f, bottom - 26.0f, width, 24.0f);

        juce::Graphics::ScopedSaveState state (g);
        // The body is partly transparent and already painted, so without this clip the tab would
        // show on top of it. The saved state restores the clip at the end of the block.
        g.excludeClipRegion (getLocalBounds().withHeight (bodyHeight));
        g.setColour (text.withAlpha ((pointerInDrawer || menuOpen) ? 0.4f : 0.2f).withMultipliedAlpha (f));
        g.fillRoundedRectangle (tab, 20.0f);
        drawDrawerDots (g, strip.getCentre(), text.withMultipliedAlpha (f));
    }
}
} // namespace brc
