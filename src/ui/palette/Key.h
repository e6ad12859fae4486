#pragma once

#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
class Engine;
class Keyboard;

/** Posts a note event of a key (kind, note, velocity 0-127) on channel 16 at that sample position
    on the engine's UI event queue, for the audio thread. Message thread; waits for the queue's
    lock; no allocation. */
void postKeyEvent (Engine& engine, int kind, int note, int velocity, int samplePosition);

/** A rectangle's outline of thickness t drawn inside it (the rectangle inset by t / 2, stroked t
    wide). */
void drawInsetRect (juce::Graphics& g, juce::Rectangle<float> r, float thickness);

/** The same for a rounded rectangle with that corner size. */
void drawInsetRoundedRect (juce::Graphics& g, juce::Rectangle<float> r, float thickness, float cornerSize);

/** The three-dot icon of a key's edit drawer, in a 16 x 16 box centred on that point. */
void drawDrawerDots (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour);

/** Asks the editor holding the component to hide its help text after that many milliseconds
    (with its fade); nothing outside an editor. Message thread. */
void hideHelpTextAfterFor (juce::Component& component, int milliseconds);

/**
    A call that runs once after a delay measured on the toolkit's animation clock (60 Hz ticks),
    so that tests step it instead of waiting; it dies with its owner, so the call never reaches
    an owner that has gone. Message thread only.
*/
class ClockDelay : private AnimationTimer
{
public:
    ClockDelay() = default;
    ~ClockDelay() override { stopTimer(); }

    /** (Re)starts the wait: fn runs once, seconds from now. */
    void start (double seconds, std::function<void()> fn);
    void cancel();
    bool isPending() const noexcept { return pending; }

    /** One step of the wait (the timer's tick; tests call it with their own steps). */
    void step (double seconds);

private:
    void advanceAnimation() override { step (deltaSeconds); }

    std::function<void()> call;
    double remaining = 0.0;
    bool pending = false;

    JUCE_DECLARE_NON_COPYABLE (ClockDelay)
};

/**
    One key of an on-screen keyboard: it knows its MIDI note, plays it through the engine when
    pressed (kind 16 note-on, velocity 100, channel 16, sample position 0; the release the kind-17
    note-off), glows while pointed at (0 to 1 over 50 ms, and back, on the animation clock),
    reports hovering to its keyboard area's legend and the help bar ("Play a note"), and carries
    the display state its keyboard sets from the engine's keyboard state (note on, the two
    flags, the source kind, marked, in scale). The keyboard repaints the keys whose
    consumeRepaintFlag says their display changed.

    A key sits in a keyboard area (given, or found among its parents); keys outside one (the Lab
    pages' preview keys) show no help text and send no legend highlight. The fade amount
    (FadingComp) dims it; at 1 it is disabled.

    Message thread only.
*/
class Key : public juce::Component,
            public FadingComp,
            protected AnimationTimer
{
public:
    Key (Engine& engine, Keyboard* keyboard, int note);
    ~Key() override;

    int getNote() const noexcept { return note; }

    /** The keyboard area the key belongs to: the one given or set, else the one it sits in. */
    Keyboard* getKeyboard() const;
    void setKeyboard (Keyboard* keyboardArea) noexcept { keyboard = keyboardArea; }

    /** Called with true on mouse enter and false on mouse exit. */
    std::function<void (bool)> onHoverChanged;

    /** Shown in the help bar while the key is pointed at; empty shows nothing. */
    juce::String helpText { "Play a note" };

    /** Set by a page that drags across its keys: the key then ignores its mouse exit. */
    bool heldByDrag = false;

    //==============================================================================
    /** Display setters: each stores its value and marks the key for a repaint when it changed
        (setInScale always marks it). */
    void setNoteOn (bool on);
    void setPrimaryHighlight (bool on);
    void setSecondaryHighlight (bool on);
    void setNoteSource (int source);
    void setMarked (bool on);
    void setInScale (bool on);

    /** Whether the display changed since the last call (and clears the mark). */
    bool consumeRepaintFlag() noexcept;

    bool isNoteOn() const noexcept { return noteOn; }
    bool hasPrimaryHighlight() const noexcept { return primaryHighlight; }
    bool hasSecondaryHighlight() const noexcept { return secondaryHighlight; }
    int getNoteSource() const noexcept { return noteSource; }
    bool isMarked() const noexcept { return marked; }
    bool isInScale() const noexcept { return inScale; }

    //==============================================================================
    /** The glow from 0 up, or from 1 down (50 Hz on the animation clock). */
    void startHoverFade();
    void startReleaseFade();

    /** Marks the key (the transformer dialog marks the black key it edits): true starts the
        glow, false the release fade, on a change. */
    void setHighlighted (bool shouldBeHighlighted);
    bool isHighlighted() const noexcept { return highlighted; }

    /** The glow, 0..1. */
    float getHoverValue() const noexcept { return hoverValue.position; }

    /** The fade amount (0 full colour, 1 dimmed and disabled). */
    void setFade (float amount);
    float getFade() const noexcept { return alpha; }
    void onAlphaChanged() override;

    /** The body's idle and glow colours (transparent here). */
    virtual juce::Colour getFillColour() const { return juce::Colours::transparentBlack; }
    virtual juce::Colour getHoverColour() const { return juce::Colours::transparentBlack; }

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

protected:
    /** Whether the key's keyboard handed this key's press over to a glissando and so wants its
        late mouse exit ignored. */
    virtual bool isExitHeldByKeyboard() const { return false; }

    /** The key's own note-on (kind 16) and note-off (kind 17) at sample position 0. */
    void postOwnNoteOn();
    void postOwnNoteOff();

    void setNote (int newNote) noexcept { note = newNote; }
    void advanceAnimation() override;
    void markForRepaint() noexcept { needsRepaint = true; }

    Engine& engine;
    AnimatedValue hoverValue { 0.0f, true, 0, 0.05f };

private:
    Keyboard* keyboard = nullptr;
    int note;
    int noteSource = 0;
    bool primaryHighlight = false, secondaryHighlight = false;
    bool noteOn = false, marked = false, inScale = false;
    bool highlighted = false;
    bool needsRepaint = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Key)
};
} // namespace brc
