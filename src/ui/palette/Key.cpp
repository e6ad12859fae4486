/*
 * Turns mouse input on a key into note events on the engine's queue and keeps the key's glow and
 * display state. The display setters don't repaint; they raise a flag that consumeRepaintFlag
 * hands over and clears, while the glow repaints the key itself on each animation tick. Hovering
 * drives the glow, the help text and the legend highlight together, and a held key skips the whole
 * exit path. The drawing helpers and the one-shot delay work without a key.
 */
#include "ui/palette/Key.h"

#include "core/Engine.h"
#include "core/EventBuffer.h"
#include "ui/editor/EditorInterface.h"
#include "ui/palette/Keyboard.h"
#include "ui/toolkit/controls/RoundedButton.h"

namespace brc
{
void postKeyEvent (Engine& engine, int kind, int note, int velocity, int samplePosition)
{
    auto& queue = engine.getUiEventQueue();
    MidiEvent event (kind, note, velocity, 16);
    event.setSamplePosition (samplePosition);

    // The event is complete before the lock is taken, so the queue is held just for the insertion.
    const juce::ScopedLock lock (queue.lock);
    queue.events.addEvent (event);
}

void drawInsetRect (juce::Graphics& g, juce::Rectangle<float> r, float t)
{
    g.drawRect (r.reduced (t / 2.0f), t);
}

// The stroke is centred on its path, so insetting by half the thickness puts its outer side on r:
// at t = 2 the path runs 1 px inside and the line covers 0 to 2 px.
void drawInsetRoundedRect (juce::Graphics& g, juce::Rectangle<float> r, float t, float cornerSize)
{
    g.drawRoundedRectangle (r.reduced (t / 2.0f), cornerSize, t);
}

void drawDrawerDots (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour)
{
    // Three dots across the box: 3.5 px each, 5 px apart.
    g.setColour (colour);

    // The centres lie at -5, 0 and 5 px, which makes the row 13.5 px wide.
    for (int i = -1; i <= 1; ++i)
        g.fillEllipse (juce::Rectangle<float> (3.5f, 3.5f).withCentre (centre.translated (5.0f * static_cast<float> (i), 0.0f)));
}

void hideHelpTextAfterFor (juce::Component& component, int milliseconds)
{
    if (auto* editor = component.findParentComponentOfClass<EditorInterface>())
        editor->hideHelpTextAfter (milliseconds, true);
}

//==============================================================================
void ClockDelay::start (double seconds, std::function<void()> fn)
{
    call = std::move (fn);
    remaining = seconds;
    pending = true;
    startAnimationTimer (60);
}

void ClockDelay::cancel()
{
    pending = false;
    call = nullptr;
    stopTimer();
}

void ClockDelay::step (double seconds)
{
    if (! pending)
    {
        stopTimer();
        return;
    }

    remaining -= seconds;

    // The tolerance absorbs rounding: ten steps of 0.1 s taken from 1.0 s leave about 1.4e-16,
    // which would otherwise cost one more tick.
    if (remaining > 1.0e-9)
        return;

    // The state is reset and the call moved out before it runs, so fn may call start again without
    // its new wait being wiped.
    pending = false;
    stopTimer();
    auto fn = std::move (call);
    call = nullptr;

    if (fn)
        fn();
}

//==============================================================================
Key::Key (Engine& e, Keyboard* keyboardArea, int midiNote) :
    engine (e),
    keyboard (keyboardArea),
    note (midiNote)
{
}

Key::~Key()
{
    stopTimer();
}

Keyboard* Key::getKeyboard() const
{
    return keyboard != nullptr ? keyboard : findParentComponentOfClass<Keyboard>();
}

void Key::setNoteOn (bool on)
{
    if (noteOn != on)
    {
        noteOn = on;
        needsRepaint = true;
    }
}

void Key::setPrimaryHighlight (bool on)
{
    if (primaryHighlight != on)
    {
        primaryHighlight = on;
        needsRepaint = true;
    }
}

void Key::setSecondaryHighlight (bool on)
{
    if (secondaryHighlight != on)
    {
        secondaryHighlight = on;
        needsRepaint = true;
    }
}

void Key::setNoteSource (int source)
{
    if (noteSource != source)
    {
        noteSource = source;
        needsRepaint = true;
    }
}

void Key::setMarked (bool on)
{
    if (marked != on)
    {
        marked = on;
        needsRepaint = true;
    }
}

void Key::setInScale (bool on)
{
    inScale = on;
    needsRepaint = true;
}

bool Key::consumeRepaintFlag() noexcept
{
    const bool was = needsRepaint;
    needsRepaint = false;
    return was;
}

void Key::startHoverFade()
{
    hoverValue.restart (true);
    startAnimationTimer (50);
}

void Key::startReleaseFade()
{
    hoverValue.restart (false);
    startAnimationTimer (50);
}

void Key::setHighlighted (bool shouldBeHighlighted)
{
    if (highlighted == shouldBeHighlighted)
        return;

    highlighted = shouldBeHighlighted;

    if (highlighted)
        startHoverFade();
    else
        startReleaseFade();
}

void Key::setFade (float amount)
{
    alpha = amount;
    onAlphaChanged();
}

void Key::onAlphaChanged()
{
    // The key stays enabled while it dims, at 0.99 for instance, and is disabled only on reaching
    // 1.
    setEnabled (alpha < 1.0f);
    repaint();
}

void Key::advanceAnimation()
{
    if (! hoverValue.isResting())
        hoverValue.advance (deltaSeconds);

    if (hoverValue.isResting())
        stopTimer();

    repaint();
}

void Key::mouseEnter (const juce::MouseEvent&)
{
    if (onHoverChanged)
        onHoverChanged (true);

    auto* area = getKeyboard();

    if (area != nullptr)
        showHelpTextFor (*this, helpText);

    startHoverFade();

    if (area != nullptr)
        area->setLegendKeyHighlight (note, true, false);
}

void Key::mouseExit (const juce::MouseEvent&)
{
    // Returning here leaves the glow and the legend highlight on, so whoever holds the key has to
    // end them.
    if (heldByDrag || isExitHeldByKeyboard())
        return;

    if (onHoverChanged)
        onHoverChanged (false);

    hideHelpTextAfterFor (*this, 200);
    startReleaseFade();

    if (auto* area = getKeyboard())
        area->setLegendKeyHighlight (note, false, false);
}

void Key::postOwnNoteOn()
{
    postKeyEvent (engine, 16, note, 100, 0);
}

// The note number is read at the release, so press and release pair up only if setNote is not
// called between them.
void Key::postOwnNoteOff()
{
    postKeyEvent (engine, 17, note, 0, 0);
}

void Key::mouseDown (const juce::MouseEvent&)
{
    postOwnNoteOn();
}

void Key::mouseUp (const juce::MouseEvent&)
{
    postOwnNoteOff();
}
} // namespace brc
