#pragma once

#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/looks/Drawable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

namespace brc
{
class Engine;

/** Shows and hides a help text in the editor's help bar, when the component sits inside an
    editor; does nothing otherwise (an empty text is never shown). Message thread. */
void showHelpTextFor (juce::Component& component, const juce::String& text);
void hideHelpTextFor (juce::Component& component, const juce::String& text);

/**
    A button with animated hover and toggle values (0..1, 0.1 s per transition, advanced by a
    50 Hz animation timer that stops when both rest) and a help text shown while hovered.
    The first toggle change after construction snaps; later ones animate.

    Message thread only.
*/
class AnimatedButton : public juce::Button,
                       public AnimationTimer,
                       public juce::Button::Listener,
                       public juce::Value::Listener
{
public:
    AnimatedButton (Engine& engine, const juce::String& name);
    ~AnimatedButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    void buttonClicked (juce::Button*) override {}
    void buttonStateChanged (juce::Button*) override {}
    void buttonStateChanged() override;
    void valueChanged (juce::Value&) override;
    void advanceAnimation() override;

    /** Sets the toggle state and the toggle value at once, without animation. */
    void setToggleStateInstantly (bool state, juce::NotificationType notification);

    bool animateChanges = true;
    AnimatedValue hover;
    AnimatedValue toggle;
    std::string_view helpText;
    Engine& engine;

protected:
    juce::Value toggleSource;
    bool toggleAttached = false;
};

/**
    The general button of the editor: a rounded or pill-shaped body in one of thirteen colour
    styles (buttonStyle 0..12), text, up to three icons and an optional drop-down chevron. The
    colours come from the main (A), second (B) and third (C) colours by style; the fade amount
    blends the content towards fadedColour.

    Message thread only.
*/
class RoundedButton : public AnimatedButton,
                      public FadingComp
{
public:
    RoundedButton (Engine& engine, const juce::String& name);
    ~RoundedButton() override;

    /** Ideal size in pixels for the text, icon and paddings. */
    int getIdealWidth() const;
    int getIdealHeight() const;

    /** The content area: the bounds less the paddings (never negative). */
    juce::Rectangle<float> getContentArea() const;

    /** Where the first icon goes within the content area. */
    juce::Rectangle<float> getIconBounds() const;

    /** The icon shown (null clears it); copied and tinted in the main colour. */
    void setIcon (const juce::Drawable* drawable, int inset = 0);

    /** An icon for the on state and one for the off state; a null one clears both. */
    void setIcons (const juce::Drawable* onIcon, int onInset, const juce::Drawable* offIcon, int offInset);

    void setShowDropdownArrow (bool show);
    void setPadding (float x, float y) noexcept { paddingX = x; paddingY = y; }

    /** The colours the paint styles use for the body and the content (for tests and owners). */
    juce::Colour getFillColour() const;
    juce::Colour getContentColour() const;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void resized() override;
    void onAlphaChanged() override { repaint(); }

    bool invertToggleLook = false;
    bool iconOnRight = false;
    bool insetFill = false;
    float iconSize = 16.0f;
    float chevronWidth = 8.0f;
    float chevronHeight = 4.0f;
    float iconGap = 5.0f;
    float paddingX = 16.0f;
    float paddingY = 8.0f;
    float outlineThickness = 1.0f;
    juce::Point<float> iconOffsets[3];
    juce::Font font;
    juce::Colour onContentColour, offContentColour;
    juce::Colour onFillColour, offFillColour;
    juce::Colour fadedColour;
    int buttonStyle = 0;
    bool pillShape = false;
    float cornerRadius = 4.0f;
    int iconLayout = 0;
    juce::Colour mainColour, secondColour, thirdColour;
    bool threeColourContent = false;

    struct IconSlot
    {
        bool present = false;
        std::unique_ptr<brc::Drawable> drawable;
        int inset = 0;
    };

    IconSlot icon1, icon2, hoverIcon, chevron;

private:
    void paintBackground (juce::Graphics&);
    void paintContent (juce::Graphics&);
    void placeIcon (IconSlot&, juce::Rectangle<float> area, juce::Point<float> offset);
    void attachIcon (IconSlot&, const juce::Drawable*, int inset);
    void clearIcon (IconSlot&);
    float t() const noexcept;
    bool toggleable() const;
};

/** The background layer of an icon-and-text button: a rounded rectangle in its colour. */
class FadingBackground : public juce::Component
{
public:
    FadingBackground();
    void paint (juce::Graphics&) override;

    juce::Colour colour { 0x00000000 };
    float cornerRadius = 16.0f;
    bool roundTopLeft = true, roundTopRight = true, roundBottomLeft = false, roundBottomRight = false;
};

/** The separator layer of an icon-and-text button: a strip at its right edge. */
class FadingBorder : public juce::Component
{
public:
    FadingBorder();
    void paint (juce::Graphics&) override;

    juce::Colour colour { 0x00000000 };
    float thickness = 1.0f;
};

/**
    An icon and a text over a background layer that fades in under the pointer (hoverMode 0) or
    marks the on state (hoverMode 1), with a separator layer at its right edge. The panel
    switcher's tabs. Message thread only.
*/
class IconTextButton : public juce::DrawableButton,
                       public FadingComp
{
public:
    IconTextButton (const juce::String& name, const juce::Font& font, int hoverMode);
    ~IconTextButton() override;

    /** The width of the content: the text, plus the icon and a gap when showIcon. */
    float getContentWidth() const;

    juce::Rectangle<float> getContentBounds() const;
    juce::Rectangle<float> getImageBounds() const override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void onAlphaChanged() override { repaint(); }

    /** The text colour for the current state (toggled, hovered, normal), faded. */
    juce::Colour getCurrentTextColour() const;

    bool showIcon = false;
    juce::Font font;
    juce::Colour textColour;
    juce::Colour separatorColour { 0xffffffff };
    juce::Colour hoverTextColour { 0xffffffff };
    juce::Colour toggledTextColour { 0xffffffff };
    juce::Colour hoverBackgroundColour { 0xffffffff };
    juce::Colour onBackgroundColour { 0xffffffff };
    float cornerRadius = 16.0f;
    int hoverMode = 0;
    int inset = 0;
    FadingBackground background;
    FadingBorder border;
};
} // namespace brc
