/*
 * Draws the program's combo boxes: the closed box with its text label and caret, and the list that
 * drops down from it. Each look owns a BRCPopupLNF member and forwards the list callbacks to it,
 * while drawing the closed box itself. JUCE first asks the look for a label through
 * createComboBoxTextBox, then places it with positionComboBoxText, and on painting calls
 * drawComboBox for the frame and drawLabel for the text. Text insets and caret positions are
 * worked out in separate methods, so they have to be changed together. Fonts and palette colours
 * come from the shared style helpers.
 */
#include "ui/toolkit/looks/ComboBoxLooks.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// Gives the list compact rows without icon space. It writes public fields of the popup look, so it
// has to run before the first menu is measured. FilterComboBoxLNF does not call it and keeps the
// row settings its popup look was constructed with.
void setUpListLook (BRCPopupLNF& popup)
{
    popup.itemFont = getFont (25);
    popup.itemHeight = 32;
    popup.iconSize = 0.0f;
}

// Wraps the chevron in brc::Drawable so that its colour can be set again before each paint,
// without copying the drawing.
std::unique_ptr<brc::Drawable> makeTintedCaret()
{
    auto caret = Drawable::create (Icons::createDrawable (Icons::Svg::chevronDown));
    caret->setColour (Palette::textDim);
    return caret;
}

// Sets the font but not the colour, so the caller must have set the colour on g beforehand.
// Justification and minimum squeeze are read from the label.
void drawFittedLabelText (juce::Graphics& g, juce::Label& label, const juce::String& text, juce::Rectangle<int> area,
                          const juce::Font& font, int maxLines)
{
    g.setFont (font);
    g.drawFittedText (text, area, label.getJustificationType(), maxLines, label.getMinimumHorizontalScale());
}

// Number of whole text lines that fit the area, but at least one. A height of 40 with an 18 high
// font gives 2.2, cut to 2; a height of 10 gives 0, raised to 1, so a low box still shows its
// text.
int linesFor (juce::Rectangle<int> area, const juce::Font& font)
{
    return juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
}
} // namespace

// Builds the label that shows the chosen item. The raw pointer is handed back through
// createComboBoxTextBox to JUCE's ComboBox, which takes ownership. Font and colour are read from
// the look passed in, so the look must have set its colours before a box starts using it.
juce::Label* createComboTextLabel (juce::LookAndFeel& look, juce::ComboBox& box, bool withBorder)
{
    auto* label = new juce::Label();

    // Without this the label keeps JUCE's default border, which moves the text inwards.
    // FilterComboBoxLNF is the one look here that asks for the border.
    if (! withBorder)
        label->setBorderSize (juce::BorderSize<int> (0));

    label->setFont (look.getComboBoxFont (box));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setColour (juce::Label::textColourId, look.findColour (juce::ComboBox::textColourId));
    // A minimum scale of 1 forbids squeezing the glyphs; text that is too long is shortened with
    // an ellipsis instead.
    label->setMinimumHorizontalScale (1.0f);
    // Makes the label transparent to the mouse, so the component under the pointer is the combo
    // box and not its child. The hover tests on the box depend on this.
    label->setInterceptsMouseClicks (false, false);
    return label;
}

//==============================================================================
MinimalComboBoxLAF::MinimalComboBoxLAF (PropertyStorage* storage)
    : popupLook (storage)
{
    setUpListLook (popupLook);
    // The popup look has a colour table of its own. Colours set on this look do not reach the
    // forwarded drawing, which is why the accent is set here and again below.
    popupLook.setHighlightedTextColour (Palette::accent);

    // A see-through background colour makes JUCE treat the menu window as non-opaque, so the area
    // outside the rounded body can stay transparent.
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::PopupMenu::textColourId, Palette::textDim);
    setColour (juce::ComboBox::textColourId, Palette::text);
    setColour (juce::ComboBox::focusedOutlineColourId, Palette::accent);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::accent);

    arrow = makeTintedCaret();
}

MinimalComboBoxLAF::~MinimalComboBoxLAF() = default;

// JUCE gives the drop-down list the look of its combo box, so these menu callbacks arrive here and
// have to be passed on for the list to match the other menus.
void MinimalComboBoxLAF::drawPopupMenuBackground (juce::Graphics& g, int w, int h)
{
    popupLook.drawPopupMenuBackground (g, w, h);
}

void MinimalComboBoxLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool sep, bool active,
                                            bool highlighted, bool ticked, bool sub, const juce::String& text,
                                            const juce::String& shortcut, const juce::Drawable* icon,
                                            const juce::Colour* colour)
{
    popupLook.drawPopupMenuItem (g, area, sep, active, highlighted, ticked, sub, text, shortcut, icon, colour);
}

void MinimalComboBoxLAF::getIdealPopupMenuItemSize (const juce::String& text, bool sep, int standard, int& w, int& h)
{
    popupLook.getIdealPopupMenuItemSize (text, sep, standard, w, h);
}

int MinimalComboBoxLAF::getPopupMenuBorderSize() { return popupLook.getPopupMenuBorderSize(); }
juce::Font MinimalComboBoxLAF::getPopupMenuFont() { return popupLook.getPopupMenuFont(); }

// Centres a 12 by 12 square in the strip that starts 12 in from the right edge. In a box 200 wide
// and 30 high the strip runs from x 176 to 188 and the square sits at (176, 9).
juce::Rectangle<float> MinimalComboBoxLAF::caretSquare (juce::Rectangle<float> box)
{
    auto rest = box;
    rest.removeFromRight (juce::jmin (rest.getWidth(), 12.0f));
    const auto strip = rest.removeFromRight (juce::jmin (rest.getWidth(), 12.0f));
    return juce::Rectangle<float> (12.0f, 12.0f).withCentre (strip.getCentre());
}

// The size is taken from the box, not from the arguments. Under the mouse the outline takes the
// focused colour; otherwise alpha blends it from faint text colour at 0 to the darkened control
// colour at 1.
void MinimalComboBoxLAF::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    const auto r = box.getLocalBounds().toFloat();

    const auto outline = isMouseOverItself (box)
                             ? fade (findColour (juce::ComboBox::focusedOutlineColourId))
                             : Palette::text.withAlpha (0.2f).interpolatedWith (Palette::control.darker (0.3f), alpha);
    g.setColour (outline);
    // The half pixel inset keeps the 1 pixel stroke inside the box: at width 200 the path runs
    // from 0.5 to 199.5 and the stroke covers 0 to 200.
    g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1.0f, r.getHeight() - 1.0f, 4.0f, 1.0f);

    if (arrow != nullptr && arrow->get() != nullptr)
    {
        // The arrow belongs to the look and keeps its last colour, so it is tinted again on every
        // paint.
        arrow->setColour (fade (Palette::textDim));
        arrow->get()->drawWithin (g, caretSquare (r), juce::RectanglePlacement::centred, 1.0f);
    }
}

juce::Font MinimalComboBoxLAF::getComboBoxFont (juce::ComboBox&) { return getFont (14); }

juce::Label* MinimalComboBoxLAF::createComboBoxTextBox (juce::ComboBox& box)
{
    return createComboTextLabel (*this, box, false);
}

// Leaves 12 on the left and 36 on the right. The 36 is made up of the caret's 12 margin, its 12
// width and a 12 gap: in a box 200 wide the text ends at 164 and the caret starts at 176.
void MinimalComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    auto r = box.getLocalBounds();
    r.removeFromLeft (juce::jmin (r.getWidth(), 12));
    r.removeFromRight (juce::jmin (r.getWidth(), 36));
    label.setBounds (r);
}

juce::PopupMenu::Options MinimalComboBoxLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return popupLook.getOptionsForComboBoxPopupMenu (box, label);
}

// Draws in the coordinates of the box, not the label, so it repeats the insets of
// positionComboBoxText; change both together or the placeholder and the chosen text will not line
// up. Unlike drawLabel, it allows several lines when the height permits.
void MinimalComboBoxLAF::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (findColour (juce::ComboBox::textColourId));
    const auto font = label.getLookAndFeel().getLabelFont (label);
    auto area = box.getLocalBounds();
    area.removeFromLeft (juce::jmin (area.getWidth(), 12));
    area.removeFromRight (juce::jmin (area.getWidth(), 36));
    drawFittedLabelText (g, label, box.getTextWhenNothingSelected(), area, font, linesFor (area, font));
}

void MinimalComboBoxLAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const auto alphaOf = label.isEnabled() ? 1.0f : 0.5f;

    // During editing the text editor shows the text, so only the background and outline are
    // painted here.
    if (! label.isBeingEdited())
    {
        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alphaOf));
        const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
        drawFittedLabelText (g, label, label.getText(), area, getLabelFont (label), 1);
        // Has to follow the text, since drawRect below uses whichever colour was set last.
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alphaOf));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

// With no border here, the padding around the text comes from positionComboBoxText alone.
juce::BorderSize<int> MinimalComboBoxLAF::getLabelBorderSize (juce::Label&) { return juce::BorderSize<int> (0); }

//==============================================================================
SimpleComboBoxLAF::SimpleComboBoxLAF (PropertyStorage* storage)
    : popupLook (storage), font (getFont (32))
{
    setUpListLook (popupLook);
    popupLook.setHighlightedTextColour (Palette::accent);

    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::PopupMenu::textColourId, Palette::textDim);
    setColour (juce::ComboBox::focusedOutlineColourId, Palette::accent);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::accent);
    setColour (juce::Label::textColourId, Palette::accent);
    setColour (juce::ComboBox::textColourId, Palette::accent);

    arrow = makeTintedCaret();
}

SimpleComboBoxLAF::~SimpleComboBoxLAF() = default;

void SimpleComboBoxLAF::drawPopupMenuBackground (juce::Graphics& g, int w, int h)
{
    popupLook.drawPopupMenuBackground (g, w, h);
}

void SimpleComboBoxLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool sep, bool active,
                                           bool highlighted, bool ticked, bool sub, const juce::String& text,
                                           const juce::String& shortcut, const juce::Drawable* icon,
                                           const juce::Colour* colour)
{
    popupLook.drawPopupMenuItem (g, area, sep, active, highlighted, ticked, sub, text, shortcut, icon, colour);
}

void SimpleComboBoxLAF::getIdealPopupMenuItemSize (const juce::String& text, bool sep, int standard, int& w, int& h)
{
    popupLook.getIdealPopupMenuItemSize (text, sep, standard, w, h);
}

int SimpleComboBoxLAF::getPopupMenuBorderSize() { return popupLook.getPopupMenuBorderSize(); }
juce::Font SimpleComboBoxLAF::getPopupMenuFont() { return popupLook.getPopupMenuFont(); }

// Draws no frame. The caret follows the end of the text, so drawTextAndCaret paints it along with
// the text.
void SimpleComboBoxLAF::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font SimpleComboBoxLAF::getComboBoxFont (juce::ComboBox&) { return font; }

juce::Label* SimpleComboBoxLAF::createComboBoxTextBox (juce::ComboBox& box)
{
    return createComboTextLabel (*this, box, false);
}

void SimpleComboBoxLAF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (box.getLocalBounds());
}

juce::PopupMenu::Options SimpleComboBoxLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return popupLook.getOptionsForComboBoxPopupMenu (box, label);
}

// Draws the text and, right behind it, the caret. Positions include the label's place in the box,
// so g must use the coordinates of the box. caretForEmptyText decides whether an empty text still
// gets a caret. For a label at the origin, 100 by 20, and a text 40 wide, the caret lands at x 48,
// y 5.
void SimpleComboBoxLAF::drawTextAndCaret (juce::Graphics& g, juce::Label& label, const juce::String& text,
                                          bool caretForEmptyText)
{
    const auto colour = fade (findColour (juce::ComboBox::textColourId));
    g.setColour (colour);
    g.setFont (font);

    const auto lx = (float) label.getX(), ly = (float) label.getY();
    const auto lw = (float) label.getWidth(), lh = (float) label.getHeight();
    const auto t = font.getStringWidthFloat (text);
    const auto a = showArrow ? lw + 4.0f : lw;
    // Uses the text width up to a cap based on the label width, so a long text stops pushing the
    // caret to the right.
    const auto m = juce::jmin (a, t);

    // The extra 2 makes up for the cut to whole pixels: a width of 40.6 gives 42, whereas a plain
    // cut to 40 would be too narrow and shorten the text.
    g.drawFittedText (text, juce::Rectangle<int> ((int) lx, (int) ly, juce::jmax (0, (int) (m + 2.0f)), (int) lh),
                      label.getJustificationType(), 1, label.getMinimumHorizontalScale());

    if (showArrow && (caretForEmptyText || text.isNotEmpty()) && arrow != nullptr && arrow->get() != nullptr)
    {
        arrow->setColour (colour);
        arrow->get()->drawWithin (g, { lx + m + 8.0f, ly + (lh - 12.0f) * 0.5f + 1.0f, 12.0f, 12.0f },
                                  juce::RectanglePlacement::centred, 1.0f);
    }
}

void SimpleComboBoxLAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The label is drawn in its own coordinates, where it starts at the origin.
    juce::Graphics::ScopedSaveState state (g);
    // Cancels the label position that drawTextAndCaret adds. The saved state ends the shift when
    // the method returns.
    g.addTransform (juce::AffineTransform::translation ((float) -label.getX(), (float) -label.getY()));
    // Passing false leaves an empty label without a caret; the placeholder drawing supplies it
    // then, so it is not painted twice.
    drawTextAndCaret (g, label, label.getText(), false);
}

void SimpleComboBoxLAF::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    // Here g already uses the coordinates of the box, so no shift is needed.
    drawTextAndCaret (g, label, box.getTextWhenNothingSelected(), true);
}

juce::BorderSize<int> SimpleComboBoxLAF::getLabelBorderSize (juce::Label&) { return juce::BorderSize<int> (0); }

//==============================================================================
FilterComboBoxLNF::FilterComboBoxLNF (PropertyStorage* storage)
    : popupLook (storage)
{
    popupLook.iconOnLeft = false;
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    arrow = Icons::createDrawable (Icons::Svg::chevronDown);
}

FilterComboBoxLNF::~FilterComboBoxLNF() = default;

void FilterComboBoxLNF::drawPopupMenuBackground (juce::Graphics& g, int w, int h)
{
    popupLook.drawPopupMenuBackground (g, w, h);
}

void FilterComboBoxLNF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool sep, bool active,
                                           bool highlighted, bool ticked, bool sub, const juce::String& text,
                                           const juce::String& shortcut, const juce::Drawable* icon,
                                           const juce::Colour* colour)
{
    popupLook.drawPopupMenuItem (g, area, sep, active, highlighted, ticked, sub, text, shortcut, icon, colour);
}

// Of the looks here, this is the one that also forwards section headers, so grouped lists get the
// popup look's headings.
void FilterComboBoxLNF::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& name)
{
    popupLook.drawPopupMenuSectionHeader (g, area, name);
}

void FilterComboBoxLNF::getIdealPopupMenuItemSize (const juce::String& text, bool sep, int standard, int& w, int& h)
{
    popupLook.getIdealPopupMenuItemSize (text, sep, standard, w, h);
}

int FilterComboBoxLNF::getPopupMenuBorderSize() { return popupLook.getPopupMenuBorderSize(); }
juce::Font FilterComboBoxLNF::getPopupMenuFont() { return popupLook.getPopupMenuFont(); }

// A 6 by 6 square, 16 plus the text width from the left edge and one pixel below the middle. For a
// box at the origin, 24 high, with text 50 wide it sits at (66, 10).
juce::Rectangle<float> FilterComboBoxLNF::caretArea (juce::Rectangle<int> box, int textWidth)
{
    return { (float) (box.getX() + textWidth + 16), (float) (box.getY() + (box.getHeight() - 6) / 2 + 1), 6.0f, 6.0f };
}

void FilterComboBoxLNF::drawComboBox (juce::Graphics& g, int, int, bool, int, int, int, int, juce::ComboBox& box)
{
    if (arrow == nullptr)
        return;

    // The colour is looked up through the box, so a single box can override it.
    auto colour = fade (box.findColour (juce::ComboBox::arrowColourId));

    if (isMouseOverItself (box))
        colour = colour.brighter (0.5f);

    // replaceColour alters the drawing in place and matches only black. Tinting the stored arrow
    // would leave no black to replace at the next paint, so a copy is tinted and the original
    // stays black.
    auto copy = arrow->createCopy();
    copy->replaceColour (juce::Colours::black, colour);

    // Must measure with the font that positionComboBoxText gives the label, or the caret drifts
    // away from the end of the text.
    const auto w = getComboBoxFont (box).getStringWidth (box.getText());
    copy->drawWithin (g, caretArea (box.getLocalBounds(), w), juce::RectanglePlacement::stretchToFit, 1.0f);
}

juce::Font FilterComboBoxLNF::getComboBoxFont (juce::ComboBox&) { return getFont (33); }

juce::Label* FilterComboBoxLNF::createComboBoxTextBox (juce::ComboBox& box)
{
    return createComboTextLabel (*this, box, true);
}

void FilterComboBoxLNF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (4, 1, juce::jmax (0, box.getWidth() - 8), juce::jmax (0, box.getHeight() - 2));
    label.setFont (getComboBoxFont (box));
}

// Builds its own options instead of asking the popup look. The list opens downwards in one column,
// is at least 60 wide whatever the box width, and is scrolled so that the selected item shows. The
// 24 reaches getIdealPopupMenuItemSize as the standard height.
juce::PopupMenu::Options FilterComboBoxLNF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label&)
{
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (60)
        .withMaximumNumColumns (1)
        .withStandardItemHeight (24);
}

void FilterComboBoxLNF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto* parent = label.getParentComponent();
    // The label lets the mouse through, so hovering is read from its parent. Text and caret then
    // brighten by the same amount.
    const bool hovered = parent != nullptr && isMouseOverItself (*parent);
    const auto font = getLabelFont (label);

    auto colour = fade (label.findColour (juce::Label::textColourId));

    if (hovered)
        colour = colour.brighter (0.5f);

    g.setColour (colour);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    drawFittedLabelText (g, label, label.getText(), area, font, linesFor (area, font));
}

// Returns the label's own font, which positionComboBoxText sets at each layout.
juce::Font FilterComboBoxLNF::getLabelFont (juce::Label& label) { return label.getFont(); }

//==============================================================================
BRCParamComboBoxLNF::BRCParamComboBoxLNF (PropertyStorage* storage)
    : popupLook (storage)
{
    setUpListLook (popupLook);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    arrow = Icons::createDrawable (Icons::Svg::chevronDown);
}

BRCParamComboBoxLNF::~BRCParamComboBoxLNF() = default;

void BRCParamComboBoxLNF::drawPopupMenuBackground (juce::Graphics& g, int w, int h)
{
    popupLook.drawPopupMenuBackground (g, w, h);
}

void BRCParamComboBoxLNF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool sep, bool active,
                                             bool highlighted, bool ticked, bool sub, const juce::String& text,
                                             const juce::String& shortcut, const juce::Drawable* icon,
                                             const juce::Colour* colour)
{
    popupLook.drawPopupMenuItem (g, area, sep, active, highlighted, ticked, sub, text, shortcut, icon, colour);
}

void BRCParamComboBoxLNF::getIdealPopupMenuItemSize (const juce::String& text, bool sep, int standard, int& w, int& h)
{
    popupLook.getIdealPopupMenuItemSize (text, sep, standard, w, h);
}

int BRCParamComboBoxLNF::getPopupMenuBorderSize() { return popupLook.getPopupMenuBorderSize(); }
// Reads the font field filled by setUpListLook directly, where the other looks go through the
// popup look's getPopupMenuFont.
juce::Font BRCParamComboBoxLNF::getPopupMenuFont() { return popupLook.itemFont; }

// Fades the list in as it opens. The popup look's own preparePopupMenuWindow is not called from
// here.
void BRCParamComboBoxLNF::preparePopupMenuWindow (juce::Component& window)
{
    brc::LookAndFeel::fadeInPopupWindow (window);
}

// Paints neither frame nor caret, so the label is all that shows of the closed box.
void BRCParamComboBoxLNF::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font BRCParamComboBoxLNF::getComboBoxFont (juce::ComboBox&) { return getFont (30); }

juce::Label* BRCParamComboBoxLNF::createComboBoxTextBox (juce::ComboBox& box)
{
    return createComboTextLabel (*this, box, false);
}

void BRCParamComboBoxLNF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label fills the whole box and has no border of its own, so the text starts at the left
    // edge.
    label.setBounds (0, 0, box.getWidth(), box.getHeight());
}

juce::PopupMenu::Options BRCParamComboBoxLNF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    return popupLook.getOptionsForComboBoxPopupMenu (box, label);
}
} // namespace brc
