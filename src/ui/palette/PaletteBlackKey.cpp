/*
 * Draws a transformer key and turns presses on it into calls to the chord manager. A press on the
 * body activates or deactivates a transformer there, and endPress() undoes what must not outlast
 * the press. The lit state is not set by the press itself: it follows the manager's messages
 * through setActive(), or the transformer player's active key in resetState(). A press on the
 * strip above the body selects the key and opens the editing side instead. The stored config
 * supplies only the look and the type, while the key's note decides what a press switches.
 */
#include "ui/palette/PaletteBlackKey.h"

#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/palette/Keyboard.h"

#include "chords/ChordManager.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "ui/toolkit/controls/RoundedButton.h"

namespace brc
{
namespace
{
struct TypeLook
{
    const char* help;
    float iconSize;
    float iconOffsetX;
};

// Indexed by the config's type, so the order has to match the cases of makeIcon(). A further type
// needs an entry here and a case there.
constexpr TypeLook typeLooks[] = {
    { "Strums the notes in the chords you play", 22.0f, 0.5f },
    { "Arpeggiates through the notes in the chords", 18.0f, 0.0f },
    { "Plays chords with a style", 18.0f, -1.0f },
    { "Plays the chord in reverse", 18.0f, 0.0f },
    { "Key Ramp is like an automatic mod wheel. Right click on a control to assign it", 18.0f, -1.0f },
};

// The icons are drawn on a 32-unit square and scaled into the key's icon box.
juce::Path makeIcon (int type)
{
    juce::Path p;
    juce::PathStrokeType stroke (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path line;

    switch (type)
    {
        case 0: // plectrum
            line.startNewSubPath (16.0f, 29.0f);
            line.cubicTo (8.0f, 22.0f, 3.0f, 12.0f, 5.0f, 7.0f);
            line.cubicTo (8.0f, 2.0f, 24.0f, 2.0f, 27.0f, 7.0f);
            line.cubicTo (29.0f, 12.0f, 24.0f, 22.0f, 16.0f, 29.0f);
            line.closeSubPath();
            break;
        case 1: // rising stairs
            line.startNewSubPath (4.0f, 28.0f);
            line.lineTo (4.0f, 22.0f);
            line.lineTo (12.0f, 22.0f);
            line.lineTo (12.0f, 14.0f);
            line.lineTo (20.0f, 14.0f);
            line.lineTo (20.0f, 6.0f);
            line.lineTo (28.0f, 6.0f);
            break;
        case 2: // two beamed notes
            line.addEllipse (4.0f, 21.0f, 8.0f, 6.0f);
            line.addEllipse (19.0f, 18.0f, 8.0f, 6.0f);
            line.startNewSubPath (12.0f, 24.0f);
            line.lineTo (12.0f, 7.0f);
            line.lineTo (27.0f, 4.0f);
            line.lineTo (27.0f, 21.0f);
            break;
        case 3: // arrow to the left
            line.startNewSubPath (28.0f, 16.0f);
            line.lineTo (5.0f, 16.0f);
            line.startNewSubPath (13.0f, 8.0f);
            line.lineTo (5.0f, 16.0f);
            line.lineTo (13.0f, 24.0f);
            break;
        case 4: // rising curve
            line.startNewSubPath (4.0f, 27.0f);
            line.cubicTo (18.0f, 27.0f, 20.0f, 5.0f, 28.0f, 5.0f);
            break;
        default: break;
    }

    // The strokes become one outline, so paint() can draw the icon with a single fill in whatever
    // ink colour applies.
    stroke.createStrokedPath (p, line);
    return p;
}

bool isPerformanceType (int type) noexcept { return type == 3 || type == 4; }
} // namespace

PaletteBlackKey::PaletteBlackKey (Engine& e, Keyboard* keyboardArea, int midiNote, const juce::String& help) :
    PaletteKey (e, keyboardArea, midiNote)
{
    helpText = help;
    drawerEnabled = false;
    engine.getChordManager().addListener (this, true);
    // Evaluated whenever the drawer asks, so it sees the current flags: a selected key may keep
    // its drawer open after the pointer has gone.
    drawer.canOpen = [this] { return drawerEnabled && isEnabled() && (pointerOver || selected); };
    drawer.onChange = [this] { repaint(); };
}

PaletteBlackKey::~PaletteBlackKey()
{
    // Unregistered before endPress(), whose calls to the manager may announce a change. The
    // release has to happen in this destructor, because a base class destructor can no longer
    // reach this class's releaseNow().
    engine.getChordManager().removeListener (this);

    // A held performance or momentary key ends what it holds.
    endPress();
}

int PaletteBlackKey::performanceKindFor (int midiNote) noexcept
{
    // The remainder of a negative number is negative in C++, so 12 is added and the remainder
    // taken again: -4 gives -4, then 8, which is the reverse key.
    const int pitchClass = ((midiNote % 12) + 12) % 12;
    return pitchClass == 8 ? 3 : (pitchClass == 10 ? 4 : -1);
}

int PaletteBlackKey::configType() const
{
    return config != nullptr ? config->type.get() : -1;
}

void PaletteBlackKey::setTransformerConfig (TransformerConfig* newConfig)
{
    config = newConfig;

    // Without a config only the icon goes; the help text stays as it was.
    if (config == nullptr)
        icon.clear();
    else
        refreshTransformerInfo();

    repaint();
}

void PaletteBlackKey::refreshTransformerInfo()
{
    const int type = configType();

    // Covers a missing config (-1) as well as types beyond the table, and must come before the
    // table is indexed.
    if (type < 0 || type >= static_cast<int> (std::size (typeLooks)))
        return;

    const auto& look = typeLooks[type];
    helpText = look.help;
    iconSize = look.iconSize;
    iconOffsetX = look.iconOffsetX;
    icon = makeIcon (type);
    repaint();
}

void PaletteBlackKey::resetState()
{
    selected = false;
    drawer.hide();
    // Messages report only changes, so the lit state is read from the player here.
    transformerActive = engine.getChordManager().getTransformerPlayer().getActiveKey() == getNote();
    repaint();
}

void PaletteBlackKey::setActive (bool active)
{
    if (transformerActive != active)
    {
        transformerActive = active;
        repaint();
    }
}

bool PaletteBlackKey::hitTest (int, int y)
{
    // With the drawer off, points above the body (y below 24) do not belong to this key, and the
    // mouse reaches whatever lies behind it.
    return drawerEnabled || y >= drawerHeight;
}

void PaletteBlackKey::mouseDown (const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;

    // Strip presses return before bodyPressed is set, so their release switches nothing off.
    if (event.position.y <= static_cast<float> (drawerHeight))
    {
        if (drawerEnabled)
        {
            // A set onDrawerPressed replaces the keyboard's own dialog; the two are not both
            // called. The key becomes selected in either case, even when neither is there.
            if (auto* owner = getPaletteKeyboard(); owner != nullptr && ! onDrawerPressed)
                owner->showTransformerDialog (getNote());
            else if (onDrawerPressed)
                onDrawerPressed (getNote());

            setSelected (true);
        }

        return;
    }

    auto& manager = engine.getChordManager();
    bodyPressed = true;

    const int pitch = getNote();

    // The performance keys are settled first and never latch. For another key, say 61, a press
    // activates it when the active key is not 61. When it is 61, the press deactivates it, except
    // in momentary mode, where that is left to the release.
    if (const int kind = performanceKindFor (pitch); kind > 0)
        manager.activatePerformanceTransformer (kind, pitch);
    else if (manager.getTransformerPlayer().getActiveKey() != pitch)
        manager.activateTransformer (pitch);
    else if (!manager.isMomentaryMode())
        manager.deactivateTransformer (pitch);
}

void PaletteBlackKey::mouseUp (const juce::MouseEvent&)
{
    endPress();
}

void PaletteBlackKey::endPress()
{
    // mouseUp(), releaseNow() and the destructor can all arrive here for the same press. The flag
    // lets only the first one act, and it is cleared before the manager is called so that a nested
    // call finds nothing to do.
    if (!bodyPressed)
        return;

    bodyPressed = false;
    auto& manager = engine.getChordManager();
    const int pitch = getNote();

    // In momentary mode the active key is checked again, since another key may have taken over
    // during the press and must not be switched off by this release. The mode is the one in force
    // at the release, not at the press.
    if (const int kind = performanceKindFor (pitch); kind > 0)
        manager.deactivatePerformanceTransformer (kind, pitch);
    else if (manager.isMomentaryMode() && manager.getTransformerPlayer().getActiveKey() == pitch)
        manager.deactivateTransformer (pitch);
}

void PaletteBlackKey::mouseEnter (const juce::MouseEvent& event)
{
    // Set before the base class runs, because that may open the drawer and canOpen reads this
    // flag.
    pointerOver = true;
    PaletteKey::mouseEnter (event);
    repaint();
}

void PaletteBlackKey::mouseExit (const juce::MouseEvent& event)
{
    // Cleared first for the same reason: the drawer's condition has to see the pointer gone.
    pointerOver = false;
    PaletteKey::mouseExit (event);
    repaint();
}

void PaletteBlackKey::setNoteState (bool held, bool primary, bool secondary, int source)
{
    setNoteOn (held);
    setPrimaryHighlight (primary);
    setSecondaryHighlight (secondary);
    setNoteSource (source);
}

juce::Colour PaletteBlackKey::getFillColour() const
{
    return selected ? Palette::control : Palette::background;
}

juce::Colour PaletteBlackKey::getHoverColour() const
{
    return selected ? Palette::control.withMultipliedBrightness (1.5f) : Palette::background.withAlpha (0.8f);
}

void PaletteBlackKey::messageReceived (const Message& message)
{
    const auto id = message.getMessageID();
    const auto& tree = message.tree;
    // A message without the property yields -1, so it does not match a key with an ordinary note
    // number.
    const int blackKey = tree.getProperty (messageProperties::blackKeyPitch, -1);
    const int pitch = getNote();

    if (id == messageIds::EditingTransformer)
    {
        if (static_cast<int> (tree.getProperty (ids::pitch, -1)) != pitch)
            setSelected (false);
    }
    else if (id == messageIds::CloseTransformerEditor)
        setSelected (false);
    else if (id == messageIds::TransformerUpdated)
    {
        if (static_cast<int> (tree.getProperty (ids::pitch, -1)) == pitch)
            refreshTransformerInfo();
    }
    else if (id == messageIds::TransformerActivated)
        setActive (blackKey == pitch);
    else if (id == messageIds::TransformerDeactivated)
    {
        if (blackKey == pitch)
            setActive (false);
    }
    else if (id == messageIds::PerformanceTransformerActivated || id == messageIds::PerformanceTransformerDeactivated)
    {
        if (config != nullptr && configType() == static_cast<int> (tree.getProperty (messageProperties::mode, -1)))
            setActive (id == messageIds::PerformanceTransformerActivated);
    }
}

void PaletteBlackKey::paint (juce::Graphics& g)
{
    const auto body = juce::Rectangle<float> (0.0f, static_cast<float> (drawerHeight), static_cast<float> (bodySize), static_cast<float> (bodySize));
    const int type = configType();
    const bool performance = isPerformanceType (type) || performanceKindFor (getNote()) > 0;
    // Even a fully faded key keeps a fifth of its opacity: a fade of 0.9 leaves 0.1, which is
    // raised to 0.2.
    const float f = juce::jmax (0.2f, 1.0f - getFade());
    const float h = getHoverValue();

    // The drawer: a tab with round top corners rising out of the body's middle; its hover strip
    // is the part above the body.
    if (const float out = drawer.getAmount(); drawerEnabled && out > 0.0f)
    {
        // The tab's top moves from y 24 (closed) to 0 (open), so at half way it is 12. Its shape
        // reaches down to the body's centre but is used only as a clip, and the fill ends where
        // the body begins.
        const float top = drawerHeight * (1.0f - out);
        juce::Path tab;
        tab.addRoundedRectangle (0.0f, top, static_cast<float> (bodySize), body.getCentreY() - top, 20.0f, 20.0f, true, true, false, false);
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (tab);
        g.setColour (Palette::text.withAlpha ((pointerInDrawer || selected) ? 0.4f : 0.2f).withMultipliedAlpha (f));
        g.fillRect (getLocalBounds().toFloat().withBottom (body.getY()));
        const auto strip = juce::Rectangle<float> (0.0f, top + 2.0f, static_cast<float> (getWidth()), drawerHeight * out);
        drawDrawerDots (g, strip.getCentre(), Palette::text.withMultipliedAlpha (f));
    }

    // The active colour takes precedence over hover and selection; those two count only while the
    // transformer is off.
    auto bodyColour = transformerActive ? (performance ? Palette::orange : Palette::accent)
                                        : (isEnabled() ? getFillColour().interpolatedWith (getHoverColour(), h) : getFillColour());

    // A note held from elsewhere (the host, the other keyboards) tints the idle body.
    if (isNoteOn() && ! transformerActive)
        bodyColour = bodyColour.overlaidWith (Palette::accent.withAlpha (0.35f));

    g.setColour (bodyColour.withMultipliedAlpha (f));
    g.fillEllipse (body);

    // The ring: a latching key (strum, arpeggiator, playlist outside momentary mode) carries a
    // thin accent ring at rest that thickens while its transformer plays; a key that sounds
    // only while held (momentary mode, the performance keys) shows a dark ring only while on.
    if (engine.getChordManager().isMomentaryMode() || performance)
    {
        if (transformerActive)
        {
            g.setColour (juce::Colours::black.withAlpha (0.15f * f));
            g.drawEllipse (body.reduced (1.5f), 3.0f);
        }
    }
    else
    {
        // The ellipse is drawn inwards by half the line's thickness, which keeps the whole ring
        // inside the body.
        const float thickness = transformerActive ? 3.0f : 2.0f;
        g.setColour (Palette::accent.withMultipliedAlpha (f));
        g.drawEllipse (body.reduced (thickness / 2.0f), thickness);
    }

    const auto ink = transformerActive ? Palette::background
                     : selected        ? Palette::accent
                     : isEnabled()     ? Palette::text.interpolatedWith (Palette::text.withAlpha (0.8f), h)
                                       : Palette::text;

    if (config != nullptr && !icon.isEmpty())
    {
        // Centred in the body, then shifted: size 22 with offset 0.5 gives x = 9 + 0.5 = 9.5 and y
        // = 24 + 9 = 33.
        const auto box = juce::Rectangle<float> ((bodySize - iconSize) / 2.0f + iconOffsetX,
                                                 drawerHeight + (bodySize - iconSize) / 2.0f, iconSize, iconSize);
        g.setColour (ink.withMultipliedAlpha (f));
        // The full 32-unit square is fitted, not the path's own bounds, so the icons keep their
        // margins and relative sizes.
        g.fillPath (icon, juce::RectanglePlacement (juce::RectanglePlacement::centred)
                              .getTransformToFit (juce::Rectangle<float> (0.0f, 0.0f, 32.0f, 32.0f), box));
    }
}
} // namespace brc
