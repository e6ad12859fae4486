/*
 * Paints pieces of the look classes (menu rows, separators, combo boxes, labels, tabs, badges)
 * into small images and checks the pixels, so a test judges what would appear on screen and not
 * which drawing calls were made. Sizes and positions are asked for directly and compared with
 * fixed numbers or with text measured in the same font. Text has blended edges, so a colour that
 * must appear is counted with a tolerance and a low minimum, while a count of zero states that a
 * colour must not appear. Each test builds its own looks and components, so no state passes
 * between tests.
 */
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "ui/toolkit/AudioMidiSettingsLAF.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"
#include "ui/toolkit/looks/Icons.h"
#include "ui/toolkit/looks/LookAndFeel.h"
#include "ui/toolkit/looks/MenuStyles.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/toolkit/popups/MenuItems.h"

namespace
{
using namespace orvelle::uitest;
namespace Palette = brc::Palette;

// The colour the tests expect where nothing was painted; pixels that differ from it count as ink.
const auto black = juce::Colours::black;

//==============================================================================
TEST (BaseLook, MenuItemSizesFollowTheItemFont)
{
    brc::LookAndFeel look;
    int w = 0, h = 0;

    look.getIdealPopupMenuItemSize ("Item", false, 0, w, h);
    EXPECT_EQ (h, 25); // 19.2 x 1.3 = 24.96
    // The width adds twice the row height to the text: 2 x 25 = 50 here, and 2 x 13 = 26 for the
    // low row at the end.
    EXPECT_EQ (w, brc::getFont (14).getStringWidth ("Item") + 50);

    look.getIdealPopupMenuItemSize ({}, true, 0, w, h);
    EXPECT_EQ (w, 40);
    EXPECT_EQ (h, 10);

    // With a standard height of 30 the separator is a tenth of it; the 0 above means no standard
    // height and gives the fixed 10.
    look.getIdealPopupMenuItemSize ({}, true, 30, w, h);
    EXPECT_EQ (h, 3);

    // A row lower than the font needs shrinks the font to it.
    look.getIdealPopupMenuItemSize ("Item", false, 13, w, h);
    EXPECT_EQ (h, 13);
    auto small = brc::getFont (14);
    // 13 / 1.3 = 10, the same ratio of row to font as above. The width has to be measured in this
    // smaller font too, or the row would come out too wide.
    small.setHeight (10.0f);
    EXPECT_EQ (w, small.getStringWidth ("Item") + 26);
}

TEST (BaseLook, TickedItemsUseTheHighlightColourAndSeparatorsAreOneFaintLine)
{
    brc::LookAndFeel look;
    look.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    look.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffff0000));

    // The flags after the area are separator, active, highlighted, ticked and submenu. Here the
    // item is ticked but not highlighted, so the highlight colour can come from the tick alone.
    const auto ticked = paintImage (200, 40, [&] (juce::Graphics& g)
    { look.drawPopupMenuItem (g, { 0, 0, 200, 40 }, false, true, false, true, false, "IIIIIIII", {}, nullptr, nullptr); });
    EXPECT_GT (countNear (ticked, { 0, 0, 200, 40 }, juce::Colour (0xffff0000), 60), 10);
    // The plain text colour must be gone entirely, which rules out a second pass of the text or a
    // white tick mark.
    EXPECT_EQ (countNear (ticked, { 0, 0, 200, 40 }, juce::Colours::white, 60), 0);
    // Not highlighted: no bar behind the text.
    EXPECT_TRUE (isNear (ticked.getPixelAt (190, 20), black, 2));

    // Highlighted as well as a separator, and a single pixel high, so the line has to land on the
    // one row there is.
    const auto separator = paintImage (100, 1, [&] (juce::Graphics& g)
    { look.drawPopupMenuItem (g, { 0, 0, 100, 1 }, true, true, true, false, false, {}, {}, nullptr, nullptr); });
    EXPECT_FALSE (isNear (separator.getPixelAt (50, 0), black, 2));
    EXPECT_TRUE (isNear (separator.getPixelAt (2, 0), black, 2)); // 5 pixels in from each side

    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0x00000000));
}

TEST (BaseLook, TextEditorsOutsideAlertWindowsAreTransparentAndDisabledOnesHaveNoOutline)
{
    brc::LookAndFeel look;
    juce::TextEditor editor;
    editor.setLookAndFeel (&look);
    // An opaque red would be obvious if the look filled the background; the editor has no parent,
    // so it is not inside an alert window.
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::red);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::white);

    auto image = paintImage (100, 30, [&] (juce::Graphics& g) { look.fillTextEditorBackground (g, 100, 30, editor); });
    EXPECT_TRUE (isNear (image.getPixelAt (50, 15), black, 0));

    editor.setBounds (0, 0, 100, 30);
    image = paintImage (100, 30, [&] (juce::Graphics& g) { look.drawTextEditorOutline (g, 100, 30, editor); });
    // The top two rows hold 200 pixels. More than 50 near white shows a line along the edge
    // without fixing its thickness or its corners.
    EXPECT_GT (countNear (image, { 0, 0, 100, 2 }, juce::Colours::white, 80), 50);

    // Same editor and same colours, so the enabled state is the one thing that can remove the
    // outline.
    editor.setEnabled (false);
    image = paintImage (100, 30, [&] (juce::Graphics& g) { look.drawTextEditorOutline (g, 100, 30, editor); });
    EXPECT_EQ (countNotNear (image, { 0, 0, 100, 30 }, black, 2), 0);
    // JUCE asserts when a look is destroyed while a component still uses it, so it is taken off
    // first; the other tests that set a look do the same.
    editor.setLookAndFeel (nullptr);
}

TEST (BaseLook, LabelWithColourUsesTheGivenColourAndHalvesItWhenDisabled)
{
    // Wide letters in a large font give enough fully covered pixels to count; thin strokes would
    // be mostly blended edges.
    juce::Label label ("l", "MMMMMM");
    label.setFont (brc::getFont (25));
    label.setBounds (0, 0, 120, 30);
    const auto red = juce::Colour (0xffff0000);

    auto image = paintImage (120, 30, [&] (juce::Graphics& g) { brc::drawLabelWithColour (label, g, red); });
    EXPECT_GT (countNear (image, { 0, 0, 120, 30 }, red, 30), 20);

    label.setEnabled (false);
    image = paintImage (120, 30, [&] (juce::Graphics& g) { brc::drawLabelWithColour (label, g, red); });
    EXPECT_EQ (countNear (image, { 0, 0, 120, 30 }, red, 30), 0);
    // Half opacity over black halves the channel: 0xff becomes about 0x80. That is far enough from
    // full red for the zero count above to hold with its tolerance of 30.
    EXPECT_GT (countNear (image, { 0, 0, 120, 30 }, juce::Colour (0xff800000), 30), 20);
}

//==============================================================================
TEST (PopupLook, RowsAreFortyEightHighAndSeparatorsNine)
{
    brc::BRCPopupLNF look (nullptr);
    int w = 0, h = 0;

    look.getIdealPopupMenuItemSize ({}, false, 0, w, h);
    EXPECT_EQ (h, 48);
    EXPECT_EQ (w, 106); // 60 padding + 16 + 12 gap + 18 icon
    look.getIdealPopupMenuItemSize ({}, true, 0, w, h);
    EXPECT_EQ (h, 9);

    // The scale applies to rows, widths and font together: 2 x 48 = 96, 2 x 106 = 212, and a font
    // of 43.2, twice 21.6. A size left unscaled would make text and rows drift apart.
    look.scale = 2.0f;
    look.getIdealPopupMenuItemSize ({}, false, 0, w, h);
    EXPECT_EQ (h, 96);
    EXPECT_EQ (w, 212);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 43.2f);
}

TEST (PopupLook, HighlightedSeparatorShowsOnlyItsLineAndTickedItemsTakeTheHighlightColour)
{
    brc::BRCPopupLNF look (nullptr);
    look.setHighlightedTextColour (juce::Colour (0xff00ff00));

    // The row is 9 high, so its middle is row 4. Rows 0 and 8 staying black shows that the
    // highlighted flag paints no bar behind a separator.
    const auto separator = paintImage (200, 9, [&] (juce::Graphics& g)
    { look.drawPopupMenuItem (g, { 0, 0, 200, 9 }, true, true, true, false, false, {}, {}, nullptr, nullptr); });
    EXPECT_TRUE (isNear (separator.getPixelAt (100, 0), black, 2));
    EXPECT_TRUE (isNear (separator.getPixelAt (100, 8), black, 2));
    EXPECT_FALSE (isNear (separator.getPixelAt (100, 4), black, 2));

    const auto ticked = paintImage (300, 48, [&] (juce::Graphics& g)
    { look.drawPopupMenuItem (g, { 0, 0, 300, 48 }, false, true, false, true, false, "MMMM", {}, nullptr, nullptr); });
    EXPECT_GT (countNear (ticked, { 0, 0, 300, 48 }, juce::Colour (0xff00ff00), 40), 20);

    // The counterpart of the ticked row: highlighted but not ticked. The text must stay textDim,
    // so being under the mouse does not by itself bring in the highlight colour.
    const auto plain = paintImage (300, 48, [&] (juce::Graphics& g)
    { look.drawPopupMenuItem (g, { 0, 0, 300, 48 }, false, true, true, false, false, "MMMM", {}, nullptr, nullptr); });
    EXPECT_EQ (countNear (plain, { 0, 0, 300, 48 }, juce::Colour (0xff00ff00), 40), 0);
    EXPECT_GT (countNear (plain, { 16, 0, 100, 48 }, Palette::textDim, 30), 10);
}

TEST (PopupLook, OnlyBlackInAnItemIconIsRecoloured)
{
    brc::BRCPopupLNF look (nullptr);
    // Two squares side by side, one black and one blue, so a single icon shows both the colour
    // that is replaced and one that must survive.
    const char* svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\" viewBox=\"0 0 20 10\">"
                      "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#000000\"/>"
                      "<rect x=\"10\" y=\"0\" width=\"10\" height=\"10\" fill=\"#0000ff\"/></svg>";
    auto icon = juce::Drawable::createFromImageData (svg, strlen (svg));
    ASSERT_NE (icon, nullptr);

    const auto image = paintImage (300, 48, [&] (juce::Graphics& g)
    { look.drawPopupMenuItem (g, { 0, 0, 300, 48 }, false, true, false, false, false, "x", {}, icon.get(), nullptr); });

    // The icon slot starts 16 pixels in, 18 wide, vertically centred: left half textDim, right half blue.
    EXPECT_GT (countNear (image, { 16, 15, 18, 18 }, Palette::textDim, 10), 40);
    // Kept in proportion, the 20 x 10 picture covers 18 x 9 of the slot, 81 pixels for each half;
    // asking for more than 40 leaves room for blended edges.
    EXPECT_GT (countNear (image, { 16, 15, 18, 18 }, juce::Colour (0xff0000ff), 10), 40);
}

TEST (PopupLook, ComboListsSizedToItemsAreCentredUnderTheBox)
{
    brc::BRCPopupLNF look (nullptr);
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.addItem ("A rather long item", 1);
    box.addItem ("Short", 2);
    // The box is made narrower than its longest item, so a list sized to the items cannot be
    // mistaken for one sized to the box.
    box.setBounds (100, 100, 80, 30);

    juce::Label label;
    auto options = look.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_TRUE (options.getTargetScreenArea().isEmpty() || options.getTargetScreenArea() == box.getScreenBounds());

    // From here the list's place is worked out from the items, so a target area has to be given;
    // before, it could be left empty.
    look.sizeComboPopupToItems = true;
    options = look.getOptionsForComboBoxPopupMenu (box, label);
    const auto widest = look.getPopupMenuFont().getStringWidthFloat ("A rather long item");
    const auto area = options.getTargetScreenArea();
    // The widest item decides, and the 80 pixels of the box do not enter. The sum is made in
    // floats and cut to an int once at the end; rounding the parts first could differ by a pixel.
    EXPECT_EQ (area.getWidth(), (int) (60.0f + 32.0f + 30.0f + widest));
    EXPECT_EQ (area.getHeight(), 1);
    // The area is a strip one pixel high that starts at the bottom edge of the box: 100 + 30 =
    // 130.
    EXPECT_EQ (area.getY(), box.getScreenBounds().getBottom());
    // Centred on 100 + 40 = 140. An odd width cannot be halved exactly, hence the tolerance of 1.
    EXPECT_NEAR (area.getCentreX(), box.getScreenBounds().getCentreX(), 1);
    box.setLookAndFeel (nullptr);
}

TEST (PopupLook, MenuWindowsOpenSeeThroughAndFadeIn)
{
    // The menu look and the settings window's look (which hands its lists to a menu look) both
    // open a window whose rounded body shows what lies behind its corners, and fade it in.
    brc::BRCPopupLNF menus (nullptr);
    brc::AudioMidiSettingsLAF settings (nullptr);

    struct Behind : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2060a0)); }
    };
    // Stands in for the menu's window: it paints just the background the look supplies, so the
    // pixels outside the rounded body are whatever lies behind.
    struct MenuBody : juce::Component
    {
        explicit MenuBody (juce::LookAndFeel& l) : look (l) {}
        void paint (juce::Graphics& g) override { look.drawPopupMenuBackground (g, getWidth(), getHeight()); }
        juce::LookAndFeel& look;
    };

    for (juce::LookAndFeel* look : std::initializer_list<juce::LookAndFeel*> { &menus, &settings })
    {
        // A menu shown inside the editor is a child window over it: JUCE would not paint the
        // editor under an opaque child, leaving the rounded body's corners black.
        Behind editor;
        MenuBody window (*look);
        window.setBounds (40, 30, 120, 80);
        // Set to opaque on purpose, so that the check below proves the look clears the flag.
        window.setOpaque (true);
        // Added hidden, and the test never shows it, so making it visible is left to the look as
        // well.
        editor.addChildComponent (window);
        look->preparePopupMenuWindow (window);
        EXPECT_FALSE (window.isOpaque());
        // Checked before messages are pumped: the fade has to start from below full opacity, not
        // jump to the end.
        EXPECT_LT (window.getAlpha(), 1.0f);
        // The fade advances through the message loop, so the loop must run before the final
        // picture is taken; a half-faded body would mix with the blue behind it.
        EXPECT_TRUE (orvelle::test::pumpUntil ([&window] { return window.getAlpha() >= 1.0f; }));

        const auto image = renderComponent (editor, 200, 140);
        // One pixel inside the window's corner at (40, 30), where the rounded body must let the
        // blue through; the tolerance of 8 allows for a softened edge. The next point, (100, 70),
        // is the window's centre.
        EXPECT_TRUE (isNear (image.getPixelAt (41, 31), juce::Colour (0xff2060a0), 8));
        EXPECT_TRUE (isNear (image.getPixelAt (100, 70), Palette::panel, 2));
    }
}

TEST (PopupLook, TheTwoPresetItemsCarryTheirOwnBadges)
{
    const auto save = brc::AdjustableIconItem::createPresetBadge ("Save Preset");
    const auto make = brc::AdjustableIconItem::createPresetBadge ("New Preset");
    ASSERT_NE (save, nullptr);
    ASSERT_NE (make, nullptr);
    // The badge is chosen by the item's text, and other texts give null, which callers have to
    // expect.
    EXPECT_EQ (brc::AdjustableIconItem::createPresetBadge ("Open Pack Folder"), nullptr);
    // The widths differ by one unit, which is enough to catch the two badges being swapped.
    // Fractional bounds are rounded outwards before they are compared.
    EXPECT_EQ (save->get()->getDrawableBounds().getSmallestIntegerContainer().getWidth(), 43);
    EXPECT_EQ (make->get()->getDrawableBounds().getSmallestIntegerContainer().getWidth(), 44);

    // Painted, both badges sit at the item's right end in textDim, and they are not the same art.
    const auto paintItem = [] (const juce::String& text)
    {
        brc::AdjustableIconItem item (nullptr, text, 18.0f, 18.0f, 0, 0, 0);
        return renderComponent (item, 300, 48, Palette::panel);
    };
    const auto saveImage = paintItem ("Save Preset");
    const auto newImage = paintItem ("New Preset");
    // 28 pixels wide, ending 8 short of the right edge: x runs from 264 up to 292.
    const juce::Rectangle<int> badgeArea (300 - 8 - 28, 0, 28, 48);
    EXPECT_GT (countNotNear (saveImage, badgeArea, Palette::panel, 30), 10);
    EXPECT_GT (countNotNear (newImage, badgeArea, Palette::panel, 30), 10);
    EXPECT_EQ (countNear (saveImage, badgeArea, Palette::accent, 60), 0);

    // Both images are painted at the same size on the same background, so a pixel that differs
    // inside the badge area comes from the badges. More than 10 rules out mere edge noise.
    int differing = 0;
    for (int y = badgeArea.getY(); y < badgeArea.getBottom(); ++y)
        for (int x = badgeArea.getX(); x < badgeArea.getRight(); ++x)
            if (! isNear (saveImage.getPixelAt (x, y), newImage.getPixelAt (x, y), 30))
                ++differing;
    EXPECT_GT (differing, 10);

    // The control case: without a badge the area must be pure background, which also shows that
    // the item's text does not reach into it and upset the counts above.
    brc::AdjustableIconItem plain (nullptr, "Open Pack Folder", 18.0f, 18.0f, 0, 0, 0);
    const auto plainImage = renderComponent (plain, 300, 48, Palette::panel);
    EXPECT_EQ (countNotNear (plainImage, badgeArea, Palette::panel, 30), 0);

    // An item narrower than its margins has an empty text area and still paints.
    brc::AdjustableIconItem narrow (nullptr, "Save Preset", 18.0f, 18.0f, 0, 0, 0);
    narrow.setSize (10, 48);
    EXPECT_TRUE (narrow.getTextArea().isEmpty());
    // The picture is not examined; it is enough that painting with an empty text area gets
    // through.
    renderComponent (narrow, 10, 48, Palette::panel);
}

TEST (PopupLook, TooltipsStayInsideTheirParentArea)
{
    brc::BRCPopupLNF look (nullptr);
    const juce::Rectangle<int> parent (0, 0, 800, 600);

    const auto middle = look.getTooltipBounds ("Tip", { 400, 300 }, parent);
    // The tip is centred 2 pixels right of the pointer and starts 12 below it: 400 + 2 and 300 +
    // 12.
    EXPECT_NEAR (middle.getCentreX(), 402, 1);
    EXPECT_EQ (middle.getY(), 312);

    const auto nearRight = look.getTooltipBounds ("A somewhat longer tip", { 795, 300 }, parent);
    // Sideways the limit is the parent's edge plus the same 2 pixels of offset, so the expected
    // right edge is 802.
    EXPECT_EQ (nearRight.getRight(), 800 + 2);

    const auto nearBottom = look.getTooltipBounds ("Tip", { 400, 598 }, parent);
    // Starting at 598 + 12 = 610 would put the tip below the parent, so it is moved up until its
    // bottom meets 600; no offset is added in this direction.
    EXPECT_EQ (nearBottom.getBottom(), 600);
}

//==============================================================================
TEST (ComboLooks, MinimalCaretSitsTwelvePixelsInsideTheRightEdge)
{
    using L = brc::MinimalComboBoxLAF;
    // x is 100 - 12 - 12 = 76 and y is (30 - 12) / 2 = 9.
    EXPECT_EQ (L::caretSquare ({ 0, 0, 100, 30 }), juce::Rectangle<float> (76, 9, 12, 12));
    EXPECT_EQ (L::caretSquare ({ 0, 0, 24, 12 }), juce::Rectangle<float> (0, 0, 12, 12));
    // Too narrow for margin and caret: taking off the margin leaves 8 pixels, and a 12-pixel
    // square centred on them starts at 4 - 6 = -2. The caret keeps its size and does not shrink.
    EXPECT_EQ (L::caretSquare ({ 0, 0, 20, 12 }), juce::Rectangle<float> (-2, 0, 12, 12));

    brc::MinimalComboBoxLAF look (nullptr);
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setBounds (0, 0, 100, 30);
    const auto image = paintImage (100, 30, [&] (juce::Graphics& g) { look.drawComboBox (g, 100, 30, false, 0, 0, 0, 0, box); });
    EXPECT_GT (countNear (image, { 76, 9, 12, 12 }, Palette::textDim, 30), 6);
    // The middle of the box stays untouched, so this style has no fill, and drawComboBox leaves
    // the text to the label.
    EXPECT_EQ (countNotNear (image, { 30, 5, 40, 20 }, black, 2), 0);

    // The text label keeps clear of the caret.
    juce::Label label;
    look.positionComboBoxText (box, label);
    // The label runs from 12 to 64 and so ends 12 pixels before the caret at 76.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (12, 0, 52, 30));
    box.setLookAndFeel (nullptr);
}

TEST (ComboLooks, FullFadeTurnsMinimalColoursIntoControl)
{
    brc::MinimalComboBoxLAF look (nullptr);
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setBounds (0, 0, 100, 30);
    // Fully faded. The test above leaves alpha at its default and finds the caret in textDim; here
    // the same pixels must have turned to control.
    look.alpha = 1.0f;

    const auto image = paintImage (100, 30, [&] (juce::Graphics& g) { look.drawComboBox (g, 100, 30, false, 0, 0, 0, 0, box); });
    EXPECT_GT (countNear (image, { 76, 9, 12, 12 }, Palette::control, 3), 6);
    EXPECT_EQ (countNear (image, { 76, 9, 12, 12 }, Palette::textDim, 20), 0);
    // The top edge now carries an outline in a darker shade of control, so the fade adds a frame
    // as well as changing the caret.
    EXPECT_TRUE (isNear (image.getPixelAt (50, 0), Palette::control.darker (0.3f), 3));
    box.setLookAndFeel (nullptr);
}

TEST (ComboLooks, SimpleStyleDrawsItsCaretAfterTheTextUnlessTold)
{
    brc::SimpleComboBoxLAF look (nullptr);
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setBounds (0, 0, 200, 30);
    juce::Label label;
    label.setBounds (0, 0, 200, 30);

    // Nothing selected and no text: the caret still shows, 8 pixels after a zero-width text.
    auto image = paintImage (200, 30, [&] (juce::Graphics& g) { look.drawComboBoxTextWhenNothingSelected (g, box, label); });
    // The first inked column is the caret itself, since there is no text before it.
    EXPECT_EQ (inkBounds (image, black).getX(), 8);

    // drawLabel with an empty text draws no caret at all.
    image = paintImage (200, 30, [&] (juce::Graphics& g) { look.drawLabel (g, label); });
    EXPECT_TRUE (inkBounds (image, black).isEmpty());

    label.setText ("Sine", juce::dontSendNotification);
    image = paintImage (200, 30, [&] (juce::Graphics& g) { look.drawLabel (g, label); });
    const auto textWidth = look.font.getStringWidthFloat ("Sine");
    // The caret moves with the text: 8 pixels after its measured width, and centred at (30 - 12) /
    // 2 = 9. The width must come from the look's own font for the two to agree.
    EXPECT_GT (countNear (image, { (int) (textWidth + 8), 9, 12, 12 }, Palette::accent, 40), 6);

    look.showArrow = false;
    image = paintImage (200, 30, [&] (juce::Graphics& g) { look.drawLabel (g, label); });
    // Glyphs may spill slightly past their measured width, so 3 pixels are allowed; a caret would
    // begin at 8 and still be caught.
    EXPECT_LE (inkBounds (image, black).getRight(), (int) textWidth + 3);
    box.setLookAndFeel (nullptr);
}

TEST (ComboLooks, FilterCaretFollowsTheText)
{
    brc::FilterComboBoxLNF look (nullptr);
    // x is the text width plus 16, so 40 gives 56. y is 13, one pixel below the exact centre of
    // (30 - 6) / 2 = 12.
    EXPECT_EQ (brc::FilterComboBoxLNF::caretArea ({ 0, 0, 200, 30 }, 40), juce::Rectangle<float> (56, 13, 6, 6));

    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.addItem ("Low Pass", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white);
    box.setBounds (0, 0, 200, 30);

    const auto image = paintImage (200, 30, [&] (juce::Graphics& g) { look.drawComboBox (g, 200, 30, false, 0, 0, 0, 0, box); });
    const auto w = brc::getFont (33).getStringWidth ("Low Pass");
    // All the ink must lie inside the caret's square, so drawComboBox paints neither the selected
    // text nor a background; the text width merely decides where the caret goes.
    EXPECT_TRUE (juce::Rectangle<int> (w + 16, 13, 6, 6).contains (inkBounds (image, black)));
    EXPECT_GT (countNear (image, { w + 16, 13, 6, 6 }, juce::Colours::white, 80), 4);

    juce::Label label;
    const auto options = look.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getMinimumWidth(), 60);
    EXPECT_EQ (options.getStandardItemHeight(), 24);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::downwards);

    look.positionComboBoxText (box, label);
    // 4 pixels are taken off each side and 1 off top and bottom: 200 - 8 = 192 and 30 - 2 = 28.
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (4, 1, 192, 28));
    box.setLookAndFeel (nullptr);
}

TEST (ComboLooks, ListsOfEveryComboLookAreDrawnByThePopupLook)
{
    brc::MinimalComboBoxLAF minimal (nullptr);
    brc::SimpleComboBoxLAF simple (nullptr);
    brc::FilterComboBoxLNF filter (nullptr);
    brc::BRCParamComboBoxLNF param (nullptr);
    brc::AudioMidiSettingsLAF settings (nullptr);

    // Held as base pointers, so the calls go through the virtual methods JUCE itself uses. A new
    // combo look belongs in this list, or its menus could differ from the others unnoticed.
    for (juce::LookAndFeel* look : std::initializer_list<juce::LookAndFeel*> { &minimal, &simple, &filter, &param, &settings })
    {
        EXPECT_EQ (look->getPopupMenuBorderSize(), 8);
        const auto body = paintImage (120, 60, [&] (juce::Graphics& g) { look->drawPopupMenuBackground (g, 120, 60); });
        EXPECT_TRUE (isNear (body.getPixelAt (60, 30), Palette::panel, 1));
        // A transparent background colour goes with the rounded body; an opaque one could show in
        // the corners.
        EXPECT_EQ (look->findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0x00000000));
    }

    // The combo lists have 32-pixel rows in text style 25 and no icon column.
    int w = 0, h = 0;
    minimal.getIdealPopupMenuItemSize ({}, false, 0, w, h);
    EXPECT_EQ (h, 32);
    // The popup look's 106 without its 12 gap and 18 icon: 60 + 16 = 76.
    EXPECT_EQ (w, 76);
    EXPECT_FLOAT_EQ (param.getPopupMenuFont().getHeight(), 19.2f);
    EXPECT_FLOAT_EQ (settings.getPopupMenuFont().getHeight(), brc::getFont (25).getHeight());
}

//==============================================================================
TEST (SettingsLookCompleted, LabelsInheritTheirParentsColourAndButtonsDarkenTwice)
{
    brc::AudioMidiSettingsLAF look (nullptr);
    juce::Component parent;
    juce::Label label ("l", "MMMMMMMM");
    parent.addAndMakeVisible (label);
    // As in the settings window: the look is set on the content, the labels inherit it.
    parent.setLookAndFeel (&look);
    // Set on the parent and not on the label, so red text proves that the look asks up the
    // component tree.
    parent.setColour (juce::Label::textColourId, juce::Colour (0xffff0000));
    label.setBounds (0, 0, 200, 30);

    auto image = paintImage (200, 30, [&] (juce::Graphics& g) { look.drawLabel (g, label); });
    EXPECT_GT (countNear (image, { 8, 0, 184, 30 }, juce::Colour (0xffff0000), 30), 20);
    // Checks 7 of the 8 margin columns, leaving the last one free for the soft edge of the first
    // letter.
    EXPECT_EQ (countNotNear (image, { 0, 0, 7, 30 }, black, 2), 0); // the 8-pixel margin

    // With no colour set on label or parent, the look's own textDim is the fallback.
    parent.removeColour (juce::Label::textColourId);
    image = paintImage (200, 30, [&] (juce::Graphics& g) { look.drawLabel (g, label); });
    EXPECT_GT (countNear (image, { 8, 0, 184, 30 }, Palette::textDim, 30), 20);
    parent.setLookAndFeel (nullptr);

    juce::TextButton button ("OK");
    button.setBounds (0, 0, 80, 24);
    image = paintImage (80, 24, [&] (juce::Graphics& g) { look.drawButtonBackground (g, button, {}, true, true); });
    // Highlighted and pressed each darken once. Two steps of 0.2 divide the channels by 1.2 x 1.2
    // = 1.44, which is a little darker than one step of 0.4, a division by 1.4.
    EXPECT_TRUE (isNear (image.getPixelAt (40, 3), Palette::accent.darker (0.2f).darker (0.2f), 2));
}

//==============================================================================
TEST (SmallStyles, TabsAreTextOnlyAndTheFrontTabIsAccent)
{
    brc::TabbedLookAndFeel look;
    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    bar.setLookAndFeel (&look);
    // Both tabs carry the same text and a transparent colour, so a difference between them can
    // come only from which one is in front.
    bar.addTab ("MMM", juce::Colours::transparentBlack, -1);
    bar.addTab ("MMM", juce::Colours::transparentBlack, -1);
    bar.setBounds (0, 0, 400, 40);
    bar.setCurrentTabIndex (0);
    EXPECT_EQ (bar.getTabButton (0)->getWidth(), 140);

    const auto image = renderComponent (bar, 400, 40);
    EXPECT_GT (countNear (image, bar.getTabButton (0)->getBounds(), Palette::accent, 30), 10);
    EXPECT_GT (countNear (image, bar.getTabButton (1)->getBounds(), Palette::textDim, 30), 10);
    EXPECT_EQ (countNear (image, bar.getTabButton (1)->getBounds(), Palette::accent, 30), 0);
    bar.setLookAndFeel (nullptr);
}

TEST (SmallStyles, ValueLabelEditorsAreOutlinedEvenWhenDisabled)
{
    brc::ValueLabelEditorLAF look;
    juce::TextEditor editor;
    editor.setBounds (0, 0, 60, 20);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::white);
    // Disabled on purpose: the base look drops the outline in this state, and this one must keep
    // it.
    editor.setEnabled (false);
    const auto image = paintImage (60, 20, [&] (juce::Graphics& g) { look.drawTextEditorOutline (g, 60, 20, editor); });
    // The strip starts 5 pixels in to stay clear of the corners and holds 100 pixels, of which
    // more than 30 must be near white.
    EXPECT_GT (countNear (image, { 5, 0, 50, 2 }, juce::Colours::white, 90), 30);
}

//==============================================================================
TEST (Icons, TheDocumentsAreCarriedByteForByte)
{
    using S = brc::Icons::Svg;
    // Each number is the document's length in UTF-8 bytes without a terminator. Adding or dropping
    // a single space in a document changes it, so an intended edit to an icon means updating its
    // number here.
    const std::pair<S, int> sizes[] = { { S::chevronDown, 226 },  { S::tick, 239 },         { S::boldTick, 307 },
                                        { S::checkCircle, 360 },  { S::crossCircle, 417 },  { S::triangleRight, 337 },
                                        { S::triangleLeft, 299 } };

    for (const auto& [icon, bytes] : sizes)
    {
        EXPECT_EQ ((int) brc::Icons::getSvgText (icon).getNumBytesAsUTF8(), bytes);
        // The right length is not enough: each document must also parse into a drawable and yield
        // an outline with something in it, since an empty path would paint nothing without
        // failing.
        EXPECT_NE (brc::Icons::createDrawable (icon), nullptr);
        EXPECT_FALSE (brc::Icons::createOutline (icon).isEmpty());
    }
}
} // namespace
