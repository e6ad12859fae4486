/*
 * Gives popup menus, labels, text editors and call-out boxes their shared appearance. The
 * framework calls the overrides while it sizes, opens and paints a component. Menu rows are
 * measured and painted with the font from getPopupMenuFont, so a subclass that overrides it
 * changes both. Both ways of drawing a label end in drawLabelText and differ in where the font,
 * colour and border come from.
 */
#include "ui/toolkit/looks/LookAndFeel.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
void drawLabelText (juce::Graphics& g, juce::Label& label, const juce::Font& font, juce::Colour colour,
                    const juce::BorderSize<int>& border)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // During editing the label's text is left out, because the editor on top shows it. Otherwise a
    // disabled label gets its text and outline at half opacity.
    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        g.setColour (colour.withMultipliedAlpha (alpha));
        g.setFont (font);

        const auto textArea = border.subtractedFrom (label.getLocalBounds());
        // The line limit is the number of whole font heights that fit: 40 pixels with a 14-pixel
        // font allow 2 lines. A label lower than its font would give 0, so the limit is raised to
        // 1.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}
} // namespace

bool isMouseOverItself (const juce::Component& component)
{
    return component.isMouseOver (false);
}

LookAndFeel::LookAndFeel()
{
    // The menu window must be see-through, or the corners outside the rounded body would show as
    // filled.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
}

LookAndFeel::~LookAndFeel() = default;

void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Only editors directly inside an alert window get a fill and a bottom line.
    // drawTextEditorOutline makes the opposite choice, so an editor never gets both styles.
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) == nullptr)
        return;

    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
    g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) != nullptr || ! editor.isEnabled())
        return;

    // Hovering lights up even a read-only editor, whereas keyboard focus does so only if the text
    // can be edited.
    const bool focused = editor.isMouseOver (false) || (editor.hasKeyboardFocus (true) && ! editor.isReadOnly());
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));

    const auto bounds = editor.getLocalBounds().toFloat();
    // A 1-pixel stroke is centred on its path, so the half-pixel inset puts it on whole pixels: at
    // width 100 it runs from 0.5 to 99.5, and none of it is clipped.
    g.drawRoundedRectangle (bounds.getX() + 0.5f, bounds.getY() + 0.5f, (float) width - 1.0f, (float) height - 1.0f,
                            4.0f, 1.0f);
}

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    juce::Path body;
    body.addRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 16.0f);
    g.setColour (Palette::panel);
    g.fillPath (body);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Leaves a 1-pixel line in the middle: of 11 rows, 5 are removed and the sixth is filled.
        r.removeFromTop (juce::jmin (r.getHeight(), juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f)));
        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha (0.1f));
        g.fillRect (r.removeFromTop (juce::jmin (1, r.getHeight())));
        return;
    }

    auto r = area.reduced (1);

    if (isHighlighted && isActive)
    {
        g.setColour (findColour (isTicked ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId)
                         .withAlpha (0.1f));
        g.fillRoundedRectangle (r.reduced (2).toFloat(), 4.0f);
    }

    juce::Colour colour = findColour (juce::PopupMenu::textColourId);

    // A tick shows only as this text colour, which therefore takes precedence over the hover
    // brightening.
    if (isTicked)
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    else if (isHighlighted && isActive)
        colour = colour.brighter (0.9f);

    g.setColour (colour);

    // In a 200-pixel row the text starts 14 pixels in: 1 from above, 5 here and 8 more. A 40-pixel
    // row gives up 2 instead of 5.
    r = r.reduced (juce::jmin (5, area.getWidth() / 20), 0).reduced (8);

    auto font = getPopupMenuFont();
    g.setFont (font);

    if (hasSubMenu)
    {
        const auto a = 0.6f * font.getAscent();
        // Cutting the strip off r first keeps the text clear of the arrow.
        const auto strip = r.removeFromRight (juce::jmin (r.getWidth(), (int) a));
        const auto x = (float) strip.getX();
        const auto c = (float) r.getCentreY();

        juce::Path arrow;
        arrow.startNewSubPath (x, c - a * 0.5f);
        arrow.lineTo (x + 0.6f * a, c);
        arrow.lineTo (x, c + a * 0.5f);
        g.strokePath (arrow, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (juce::jmin (3, r.getWidth()));
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return getFont (14);
}

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                             int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 40;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    // Caps the font so that 1.3 times its height fits the row: a 24-pixel row allows about 18.5.
    // Without a standard height the row follows the font instead, so a 20-pixel font gives 26
    // pixels, and the text's width plus 52.
    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    idealWidth = font.getStringWidth (text) + idealHeight * 2;
}

void LookAndFeel::fadeInPopupWindow (juce::Component& window)
{
    juce::Desktop::getInstance().getAnimator().fadeIn (&window, 100);
}

void LookAndFeel::preparePopupMenuWindow (juce::Component& window)
{
    fadeInPopupWindow (window);
}

int LookAndFeel::getPopupMenuBorderSize()
{
    // Keeps rows clear of the 16-pixel corners of the background: a point 8 pixels in from both
    // edges already lies inside the curve.
    return 8;
}

void LookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Font and border come from the look's virtual methods, so a subclass can change them without
    // overriding this.
    drawLabelText (g, label, getLabelFont (label), label.findColour (juce::Label::textColourId),
                   getLabelBorderSize (label));
}

void LookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) {}

int LookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    // With no border and no painted background, the content fills the box and has to draw its own
    // body.
    return 0;
}

float LookAndFeel::getCallOutBoxCornerSize (const juce::CallOutBox&)
{
    return 0.0f;
}

void drawLabelWithColour (juce::Label& label, juce::Graphics& g, juce::Colour textColour)
{
    // Asks the label itself and not a look, so it also works for labels that use some other look.
    drawLabelText (g, label, label.getFont(), textColour, label.getBorderSize());
}
} // namespace brc
