/*
 * Draws menus, tooltips, alert windows, text fields and table headers in the palette's colours.
 * Menu items are measured by getIdealPopupMenuItemSize and painted by drawPopupMenuItem, which
 * share scale, iconSize and getPopupMenuFont, so a change of spacing concerns both. Tooltips work
 * the same way, with layoutTooltip giving one layout to the bounds and the painting. The zoom from
 * the property storage enters just where positions and widths are worked out, for combo box menus
 * and tooltips.
 */
#include "ui/toolkit/looks/BRCPopupLNF.h"

#include "core/Colours.h"
#include "core/PropertyStorage.h"
#include "ui/editor/EditorInterface.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// Looks through the ancestors at any depth, whereas the text editor methods below test the direct
// parent alone.
bool isInsideAlertWindow (const juce::Component& component)
{
    return component.findParentComponentOfClass<juce::AlertWindow>() != nullptr;
}

juce::Component* findEditorAncestor (juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<EditorInterface*> (c) != nullptr)
            return c;

    return nullptr;
}
} // namespace

BRCPopupLNF::BRCPopupLNF (PropertyStorage* storageToUse)
    : backgroundColour (Palette::panel),
      itemFont (getFont (23)),
      tooltipFont (getFont (29)),
      storage (storageToUse)
{
    // Transparent, because the rounded bodies are painted by hand and the corners outside them
    // must stay clear.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::text);
    setColour (juce::PopupMenu::textColourId, Palette::textDim);
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0x00000000));

    submenuArrow = Drawable::create (Icons::createDrawable (Icons::Svg::chevronDown));

    if (auto* inner = submenuArrow->get())
    {
        // A quarter turn anticlockwise about its own centre makes the downward chevron point
        // right, towards the submenu.
        const auto centre = inner->getDrawableBounds().getCentre();
        inner->setTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
    }
}

BRCPopupLNF::~BRCPopupLNF() = default;

void BRCPopupLNF::setHighlightedTextColour (juce::Colour colour)
{
    setColour (juce::PopupMenu::highlightedTextColourId, colour);
}

// The result is above 0 in each case, which getTooltipBounds needs since it divides by it. Without
// storage, or with a stored 0 or less, it is 1.
float BRCPopupLNF::getZoomFactor() const
{
    if (storage == nullptr)
        return 1.0f;

    const auto z = (float) storage->getValue (PropertyStorage::zoomFactor, 1.0);
    return z > 0.0f ? z : 1.0f;
}

//==============================================================================
void BRCPopupLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                        bool highlighted, bool down)
{
    if (! isInsideAlertWindow (button))
    {
        LookAndFeel_V4::drawButtonBackground (g, button, background, highlighted, down);
        return;
    }

    auto colour = Palette::accent;

    if (highlighted)
        colour = colour.darker (0.2f);

    // Both steps apply to a button that is hovered and pressed, so it is darkened twice.
    if (down)
        colour = colour.darker (0.2f);

    g.setColour (colour);
    g.fillRoundedRectangle (button.getLocalBounds().toFloat(), (float) button.getHeight() * 0.5f);
}

void BRCPopupLNF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    if (! isInsideAlertWindow (button))
    {
        LookAndFeel_V4::drawButtonText (g, button, highlighted, down);
        return;
    }

    g.setColour (Palette::background);
    g.setFont (getFont (29));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}

// Fills only fields that are direct children of an alert window, with a line along the bottom
// edge; elsewhere nothing is painted here, so whatever lies behind shows.
void BRCPopupLNF::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) == nullptr)
        return;

    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRect (0, 0, width, height);
    g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
    g.drawHorizontalLine (height - 1, 0.0f, (float) width);
}

// The counterpart of the fill: fields in an alert window already have their bottom line and get no
// outline, nor do disabled ones.
void BRCPopupLNF::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) != nullptr || ! editor.isEnabled())
        return;

    // The pointer alone is enough for the focused colour, even on a read-only field; keyboard
    // focus counts only when the field can be edited.
    const bool focused = editor.isMouseOver (false) || (editor.hasKeyboardFocus (true) && ! editor.isReadOnly());
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    const auto b = editor.getLocalBounds().toFloat();
    g.drawRoundedRectangle (b.getX() + 0.5f, b.getY() + 0.5f, (float) width - 1.0f, (float) height - 1.0f, 4.0f, 1.0f);
}

//==============================================================================
void BRCPopupLNF::drawAlertBox (juce::Graphics& g, juce::AlertWindow& window, const juce::Rectangle<int>& textArea,
                                juce::TextLayout& layout)
{
    const auto bounds = window.getLocalBounds().toFloat();
    g.setColour (Palette::text.withAlpha (0.3f));
    g.drawRoundedRectangle (bounds, 8.0f, 1.0f);

    // Painting the panel one pixel in, under a clip, leaves the outline drawn above visible.
    const auto inner = window.getLocalBounds().reduced (1);
    g.saveState();
    g.reduceClipRegion (inner);
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (inner.toFloat(), 8.0f);
    g.restoreState();

    layout.draw (g, juce::Rectangle<float> ((float) textArea.getX() + ((float) textArea.getWidth() - layout.getWidth()) * 0.5f,
                                            (float) textArea.getY() + (float) (window.getHeight() / 5),
                                            (float) textArea.getWidth(), (float) textArea.getHeight()));
}

juce::Font BRCPopupLNF::getAlertWindowTitleFont() { return getFont (24); }
juce::Font BRCPopupLNF::getAlertWindowMessageFont() { return getFont (26); }
juce::Font BRCPopupLNF::getAlertWindowFont() { return LookAndFeel_V4::getAlertWindowFont(); }

//==============================================================================
void BRCPopupLNF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto s = scale;
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 8.0f * s);
    g.setColour (Palette::text.withAlpha (0.3f));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 8.0f * s, 1.0f);
}

void BRCPopupLNF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& areaInt, bool isSeparator, bool,
                                     bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                     const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                     const juce::Colour*)
{
    const auto s = scale;
    const auto area = areaInt.toFloat();
    // Two nested insets of 8 * scale a side: r carries the highlight and the separator, r2 the
    // icon and text. For an item from 0 to 200 at scale 1, r spans 8 to 192 and r2 16 to 184. The
    // limits keep a very narrow item from getting a negative width.
    auto r = area.withTrimmedLeft (juce::jmin (area.getWidth(), 8.0f * s));
    r = r.withWidth (juce::jmax (0.0f, r.getWidth() - 8.0f * s));
    auto r2 = r.withTrimmedLeft (juce::jmin (r.getWidth(), 8.0f * s));
    r2 = r2.withWidth (juce::jmax (0.0f, r2.getWidth() - 8.0f * s));

    if (isHighlighted && ! isSeparator)
    {
        g.setColour (Palette::text.withAlpha (0.1f));
        g.fillRoundedRectangle (r, 8.0f * s);
    }

    if (isSeparator)
    {
        g.setColour (Palette::text.withAlpha (0.3f));
        g.fillRect (juce::Rectangle<float> (r.getX(), area.getY() + (area.getHeight() - 1.0f) * 0.5f, r.getWidth(), 1.0f));
        return;
    }

    // The tick decides the text colour; highlighting shows through the fill behind alone, and the
    // colour handed in by the menu is ignored.
    const auto c = isTicked ? findColour (juce::PopupMenu::highlightedTextColourId) : Palette::textDim;
    const auto side = iconSize * s;

    if (icon != nullptr && side > 0.0f)
    {
        // replaceColour alters the drawable, so it works on a copy and the menu's own icon keeps
        // its black for the next paint.
        auto copy = icon->createCopy();
        copy->replaceColour (juce::Colours::black, c);
        const auto slotX = iconOnLeft ? r2.getX() : r2.getRight() - side;
        const juce::Rectangle<float> square (slotX, area.getCentreY() - side * 0.5f, side, side);
        copy->drawWithin (g, square, juce::RectanglePlacement::centred, 1.0f);
    }

    // The arrow is centred in a slot at the right end, 32 pixels wide for an iconSize of 20 at
    // scale 1. An iconSize of 0 leaves the arrow out.
    if (hasSubMenu && submenuArrow != nullptr && submenuArrow->get() != nullptr)
    {
        const auto slotWidth = side + 12.0f * s;
        const auto slot = juce::Rectangle<float> (r2.getRight() - slotWidth, area.getY(), slotWidth, area.getHeight());

        if (slot.getWidth() > 0.0f && area.getHeight() > 0.0f && side > 0.0f)
        {
            submenuArrow->setColour (c);
            submenuArrow->get()->drawWithin (g, slot.withSizeKeepingCentre (side, side),
                                             juce::RectanglePlacement::centred, 1.0f);
        }
    }

    auto textArea = r2;

    if (icon != nullptr)
    {
        const auto cut = juce::jmin (textArea.getWidth(), 12.0f * s + side);

        if (iconOnLeft)
            textArea.removeFromLeft (cut);
        else
            textArea.removeFromRight (cut);
    }

    g.setColour (c);
    g.setFont (getPopupMenuFont());
    g.drawFittedText (text, textArea.toNearestInt(), juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
}

void BRCPopupLNF::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::String& sectionName)
{
    g.setFont (getFont (28));
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    const auto d = (int) (8.0f * scale);
    g.drawText (sectionName, area.getX() + d, area.getY(), juce::jmax (0, area.getWidth() - 2 * d), area.getHeight(),
                juce::Justification::centredLeft, true);
}

// Scales a copy, since scaling itemFont itself would compound with each call.
juce::Font BRCPopupLNF::getPopupMenuFont()
{
    auto font = itemFont;
    font.setHeight (itemFont.getHeight() * scale);
    return font;
}

// Room for an icon is counted for each item, as the call does not say whether it has one. With
// scale 1, widthPadding 10, iconSize 20 and a text 100 wide, the width is 10 + 16 + 100 + 32 =
// 158. A separator is 9 high at that scale, and the standard height passed in is unused.
void BRCPopupLNF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int, int& idealWidth,
                                             int& idealHeight)
{
    const auto s = scale;
    const auto f = getPopupMenuFont();
    const auto w = f.getStringWidthFloat (text);
    const auto side = iconSize * s;

    idealWidth = (int) ((float) widthPadding * s + 16.0f * s + w + (side > 0.0f ? 12.0f * s + side : 0.0f));
    idealHeight = isSeparator ? (int) (8.0f * s + 1.0f) : (int) ((float) itemHeight * s);
}

void BRCPopupLNF::preparePopupMenuWindow (juce::Component& window)
{
    // The body is a rounded shape: the window around it must show what lies behind.
    window.setOpaque (false);
    // fadeIn does nothing to a visible window at full alpha, so it has to start from 0.
    window.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&window, 100);
}

int BRCPopupLNF::getPopupMenuBorderSize()
{
    return 8;
}

// Without sizeComboPopupToItems the menu is placed against the box itself. Otherwise it gets a
// strip as wide as the longest item needs, centred under the box.
juce::PopupMenu::Options BRCPopupLNF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (&box)
                       .withItemThatMustBeVisible (box.getSelectedId())
                       .withMaximumNumColumns (1);

    if (! sizeComboPopupToItems)
        return options;

    const auto z = getZoomFactor();
    const auto f = box.getLookAndFeel().getPopupMenuFont();
    float m = 0.0f;

    for (int i = 0; i < box.getNumItems(); ++i)
        m = juce::jmax (m, f.getStringWidthFloat (box.getItemText (i)) * z);

    const auto b = (float) getPopupMenuBorderSize();
    const auto e = iconSize > 0.0f ? iconSize + 12.0f : 0.0f;
    // m already includes the zoom, so it is added after the multiplication. For widthPadding 10,
    // iconSize 20, a longest text of 100 and zoom 2: (10 + 32 + 32) * 2 + 200 = 348.
    const auto W = (int) (((float) widthPadding + 4.0f * b + e) * z + m);
    const auto screen = box.getScreenBounds();

    return options.withTargetScreenArea ({ screen.getCentreX() - W / 2, screen.getBottom(), W, 1 });
}

//==============================================================================
juce::TextLayout BRCPopupLNF::layoutTooltip (const juce::String& text) const
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, tooltipFont, Palette::text);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}

juce::Rectangle<int> BRCPopupLNF::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                    juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText);
    // Rounding up keeps a fractional size from cutting the text; the 16 and 8 are its margins.
    const auto w = (int) std::ceil (layout.getWidth() + 16.0f);
    const auto h = (int) std::ceil (layout.getHeight() + 8.0f);

    auto anchor = screenPos;
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();

    if (auto* editor = findEditorAncestor (under))
    {
        // Inside the editor the tip hangs from the bottom centre of the component under the mouse,
        // not from the pointer. The point is divided by the zoom: at 2, (200, 100) becomes (100,
        // 50).
        const auto bottomCentre = juce::Point<int> (under->getWidth() / 2, under->getHeight());
        const auto inEditor = editor->getLocalPoint (under, bottomCentre).toFloat() / getZoomFactor();
        anchor = inEditor.roundToInt();
    }

    // jlimit needs a lower bound that is not above the upper one, so for a tip larger than the
    // parent area both become the area's left or top edge. An anchor at x 300 with a tip 100 wide
    // gives 250 + 2 = 252.
    const auto x = juce::jlimit (parentArea.getX(), juce::jmax (parentArea.getX(), parentArea.getRight() - w),
                                 anchor.x - w / 2) + 2;
    const auto y = juce::jlimit (parentArea.getY(), juce::jmax (parentArea.getY(), parentArea.getBottom() - h),
                                 anchor.y + 12);
    return { x, y, w, h };
}

void BRCPopupLNF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 8.0f);
    g.setColour (Palette::text.withAlpha (0.3f));
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, width - 1), (float) juce::jmax (0, height - 1), 8.0f, 1.0f);

    layoutTooltip (text).draw (g, { 0.0f, 0.0f, (float) width, (float) height });
}

void BRCPopupLNF::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                         const juce::String& columnName, int, int width, int height,
                                         bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto highlight = header.findColour (juce::TableHeaderComponent::highlightColourId);

    if (isMouseDown)
        g.fillAll (highlight);
    else if (isMouseOver)
        g.fillAll (highlight.withMultipliedAlpha (0.625f));

    juce::Rectangle<int> area (4, 0, juce::jmax (0, width - 8), height);
    const auto textColour = header.findColour (juce::TableHeaderComponent::textColourId);

    if ((columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0)
    {
        juce::Path triangle;
        // y grows downwards, so -0.8 points the tip up for a forward sort and 0.8 points it down.
        const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
        triangle.addTriangle (0.0f, 0.0f, 0.5f, forwards ? -0.8f : 0.8f, 1.0f, 0.0f);

        // The strip is cut off area, so the name drawn later cannot run under the triangle. At
        // height 24 it is 12 wide, and 8 x 20 after the reduction.
        const auto strip = area.removeFromRight (juce::jmin (area.getWidth(), height / 2)).reduced (2).toFloat();
        g.setColour (textColour.withMultipliedAlpha (0.6f));
        g.fillPath (triangle, triangle.getTransformToScaleToFit (strip, true));
    }

    g.setColour (textColour);
    g.setFont (getFont (26));
    g.drawFittedText (columnName, area, juce::Justification::centredLeft, 1);
}

// Replaces the default bubble with nothing, so no background is painted behind the box's content.
void BRCPopupLNF::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) {}
} // namespace brc
