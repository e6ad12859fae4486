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
#include "ui/toolkit/controls/RoundedButton.h"

namespace brc
{
namespace
{
constexpr int paletteKeyOn = 22;
constexpr int paletteKeyOff = 23;
} // namespace

void postPaletteKeyEvent (Engine& engine, int kind, int note, int velocity)
{
    auto& queue = engine.getUiEventQueue();
    MidiEvent event (kind, note, velocity, 16);
    event.setSamplePosition (1);

    const juce::ScopedLock lock (queue.lock);
    queue.events.addEvent (event);
}

PaletteWhiteKey::PaletteWhiteKey (Engine& e, int midiNote) :
    engine (e),
    note (midiNote)
{
    setInterceptsMouseClicks (true, false);
    drawer.canOpen = [this] { return isEnabled() && isEditable() && (getChord() != nullptr || emptySlot); };
    drawer.onChange = [this] { repaint(); };
}

PaletteWhiteKey::~PaletteWhiteKey()
{
    stopTimer();
    release();
}

Keyboard* PaletteWhiteKey::getKeyboardArea() const
{
    return linkedKeyboard != nullptr ? linkedKeyboard : findParentComponentOfClass<Keyboard>();
}

void PaletteWhiteKey::setFade (float amount)
{
    fade = amount;
    setEnabled (fade < 1.0f);
    repaint();
}

void PaletteWhiteKey::setNoteFlags (bool primary, bool secondary, int source)
{
    if (primary == primaryHighlight && secondary == secondaryHighlight && source == noteSource)
        return;

    primaryHighlight = primary;
    secondaryHighlight = secondary;
    noteSource = source;
    repaint();
}

void PaletteWhiteKey::setChord (ChordItem* chord)
{
    if (chord == ownChord.get())
        return;

    release();
    ownChord = chord;
    repaint();
}

void PaletteWhiteKey::startHover (bool up)
{
    hover.rising = up;
    startAnimationTimer (50);
}

void PaletteWhiteKey::advanceAnimation()
{
    if (! hover.isResting())
        hover.advance (deltaSeconds);

    if (hover.isResting())
        stopTimer();

    repaint();
}

void PaletteWhiteKey::startReleaseFade()
{
    hover.restart (false);
    startHover (false);
    repaint();
}

void PaletteWhiteKey::setChordIndex (int index)
{
    if (index == chordIndex)
        return;

    release();
    chordIndex = index;
    repaint();
}

ChordItem* PaletteWhiteKey::getChord() const
{
    if (ownChord != nullptr)
        return ownChord.get();

    auto& palette = engine.getChordManager().getPalette();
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

void PaletteWhiteKey::handleMenuResult (int result)
{
    menuOpen = false;
    auto& palette = engine.getChordManager().getPalette();

    if (! isMouseOver (true))
    {
        // The pointer left while the menu was open: what its exit kept in place goes now.
        hovered = false;
        hover.snap (false);

        if (auto* area = getKeyboardArea())
            area->getChromaticKeyboard().showChord (nullptr, true);
    }

    if (result != 0 || ! hovered)
        drawer.hide();

    if (result == deleteItem)
    {
        if (auto* chord = getChord())
        {
            release();
            palette.removeChordItem (chord); // the keyboard reassigns its keys on "ChordItemRemoved"
            chordIndex = -1;
        }
    }
    else if (result == editItem)
    {
        if (getChord() != nullptr && onEdit)
            onEdit (chordIndex);
    }
    else if (result == newItem && emptySlot && getChord() == nullptr)
    {
        if (palette.createChordItem ("unknown", {}, 120.0f) != nullptr)
        {
            chordIndex = palette.size() - 1;
            emptySlot = false;

            if (onEdit)
                onEdit (chordIndex);
        }
    }

    repaint();
}

juce::String PaletteWhiteKey::getTooltipAt (juce::Point<int> point) const
{
    return isEditable() && getChord() != nullptr && isInDrawerArea (point) ? juce::String ("Edit chord") : juce::String();
}

juce::MouseCursor::StandardCursorType PaletteWhiteKey::getCursorAt (juce::Point<int> point) const
{
    if (! isEnabled())
        return juce::MouseCursor::NormalCursor;

    if (getChord() != nullptr)
        return juce::MouseCursor::PointingHandCursor;

    if (emptySlot && isInDrawerArea (point))
        return juce::MouseCursor::PointingHandCursor;

    return juce::MouseCursor::NormalCursor;
}

void PaletteWhiteKey::mouseMove (const juce::MouseEvent& event)
{
    const bool inDrawer = isInDrawerArea (event.getPosition());

    if (inDrawer != pointerInDrawer)
    {
        pointerInDrawer = inDrawer;

        if (drawer.getAmount() > 0.0f)
            repaint();
    }
}

void PaletteWhiteKey::mouseEnter (const juce::MouseEvent& event)
{
    hovered = true;
    pointerInDrawer = isInDrawerArea (event.getPosition());
    startHover (true);

    if (isEnabled() && isEditable())
        drawer.show();

    if (const auto text = getHelpText(); text.isNotEmpty())
        showHelpTextFor (*this, text);

    if (auto* area = getKeyboardArea())
    {
        area->setLegendKeyHighlight (note, true, true);

        if (auto* chord = getChord())
            area->getChromaticKeyboard().showChord (chord, true);
    }
}

void PaletteWhiteKey::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    auto* area = getKeyboardArea();

    if (area != nullptr && ! menuOpen)
        area->getChromaticKeyboard().showChord (nullptr, true);

    if (area != nullptr)
        area->setLegendKeyHighlight (note, false, true);

    if (! menuOpen)
    {
        hideHelpTextFor (*this, getHelpText());
        startHover (false);
        drawer.hide();
    }

    pointerInDrawer = false;

    repaint();
}

void PaletteWhiteKey::mouseDown (const juce::MouseEvent& event)
{
    if (! isEnabled() || pressed)
        return;

    // The drawer is below the body (the bottom 24 pixels of a full-size key); the body always plays.
    if (event.position.y >= static_cast<float> (juce::jmax (bodyHeight, getHeight() - drawerHeight)))
    {
        const auto items = getMenuItems();

        if (items.isEmpty() || menuOpen)
            return;

        juce::PopupMenu menu;

        for (const int id : items)
            menu.addItem (id, id == deleteItem ? "Delete" : id == editItem ? "Edit" : "New");

        menuOpen = true;
        repaint();
        const auto area = getScreenBounds();
        juce::Component::SafePointer<PaletteWhiteKey> safe (this);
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
        return;
    }

    if (event.position.y >= static_cast<float> (bodyHeight))
        return;

    const auto* chord = getChord();

    if (chord != nullptr && event.mods.isCtrlDown() && isEditable() && ! chord->getNotes().chord.notes.isEmpty())
    {
        if (onEdit)
            onEdit (chordIndex);

        return;
    }

    if (chord == nullptr || chord->getNotes().chord.notes.isEmpty())
        return;

    startChord();
    pressed = true;
    repaint();
}

void PaletteWhiteKey::startChord()
{
    postPaletteKeyEvent (engine, paletteKeyOn, note, 100);
}

void PaletteWhiteKey::endChord()
{
    postPaletteKeyEvent (engine, paletteKeyOff, note, 0);
}

void PaletteWhiteKey::mouseUp (const juce::MouseEvent&)
{
    release();
}

void PaletteWhiteKey::release()
{
    if (!pressed)
        return;

    endChord();
    pressed = false;
    repaint();
}

void PaletteWhiteKey::setNoteOn (bool isOn)
{
    if (noteOn == isOn)
        return;

    noteOn = isOn;
    repaint();
}

void PaletteWhiteKey::paint (juce::Graphics& g)
{
    const auto body = getLocalBounds().toFloat().withHeight (static_cast<float> (juce::jmin (bodyHeight, getHeight())));
    const bool hasChord = getChord() != nullptr;
    const auto text = Palette::text;
    const float f = juce::jmax (0.2f, 1.0f - fade);
    const float h = hover.position;
    const bool lit = isActive();

    // Idle a key with a chord is text at 0.4 and glows towards text while pointed at; a key
    // without one (not the empty slot) stays faint.
    const auto fill = hasChord ? text.withAlpha (0.4f) : emptySlot ? text.withAlpha (0.2f).brighter (0.02f) : text.withAlpha (0.2f);
    juce::Colour bodyColour;

    if (lit)
        bodyColour = Palette::accent;
    else if (! hasChord && ! emptySlot)
        bodyColour = fill.withAlpha (0.1f);
    else if (isEnabled())
        bodyColour = fill.interpolatedWith (text, h);
    else
        bodyColour = fill;

    g.setColour (bodyColour.withMultipliedAlpha (f));
    g.fillRoundedRectangle (body, 20.0f);

    if (lit)
    {
        g.setColour (juce::Colours::black.withAlpha (0.15f * f));
        g.drawRoundedRectangle (body.reduced (1.0f), 20.0f, 2.0f);
    }

    if (hasChord && chordIndex >= 0)
    {
        const auto ink = ! isEnabled() ? text.withAlpha (0.8f)
                         : lit         ? Palette::background
                                       : text.withAlpha (0.8f).interpolatedWith (Palette::background, h);
        g.setColour (ink.withMultipliedAlpha (f));
        g.setFont (juce::Font (20.0f));
        g.drawText (juce::String (chordIndex + 1), body, juce::Justification::centred, true);
    }

    // The drawer: a tab, 40 pixels wide with round ends, sliding out under the body.
    const float out = drawer.getAmount();

    if (out > 0.0f && getHeight() > bodyHeight && isEditable() && (hasChord || emptySlot))
    {
        const auto width = static_cast<float> (getWidth());
        const float bottom = juce::jmin (static_cast<float> (getHeight()), bodyHeight + drawerHeight * out);
        const auto tab = juce::Rectangle<float> (width / 2.0f - 20.0f, 0.0f, 40.0f, bottom);
        const auto strip = juce::Rectangle<float> (0.0f, bottom - 26.0f, width, 24.0f);

        juce::Graphics::ScopedSaveState state (g);
        g.excludeClipRegion (getLocalBounds().withHeight (bodyHeight));
        g.setColour (text.withAlpha ((pointerInDrawer || menuOpen) ? 0.4f : 0.2f).withMultipliedAlpha (f));
        g.fillRoundedRectangle (tab, 20.0f);
        g.setColour (text.withMultipliedAlpha (f));
        for (int i = -1; i <= 1; ++i)
            g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (strip.getCentre().translated (5.0f * (float) i, 0.0f)));
    }
}
} // namespace brc
