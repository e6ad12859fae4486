/*
 * Builds an engine's filter controls on parameter ids made from the module id and fixed suffixes,
 * then joins them with the envelopes on one page. FilterPanel sets looks, icons and help texts in
 * its constructor and registers its controls for fading; ControlsPanel afterwards copies that list
 * and the envelopes' into its own. Both lay out their children in resized(). The bottom 68 px link
 * the two: FilterPanel reserves them for its number fields and ControlsPanel paints the band
 * behind them, so both heights must change together.
 */
#include "ui/editor/sound/FilterPanel.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"

namespace brc
{
namespace
{
// Indexed by menu item id minus one, so the order here must follow the ids of the type menu.
const char* const curveIcons[] = {
    // Low-pass, band-pass, high-pass: the response curve over frequency.
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><path fill='none' stroke='#000000' stroke-width='1.5' "
    "d='M1 6h7c2 0 2-2 3 0l4 8'/></svg>",
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><path fill='none' stroke='#000000' stroke-width='1.5' "
    "d='M1 14l5-8c1-2 3-2 4 0l5 8'/></svg>",
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><path fill='none' stroke='#000000' stroke-width='1.5' "
    "d='M1 14l4-8c1-2 1 0 3 0h7'/></svg>",
};

const char* const keyFollowIcon =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 14 12'><path fill='#000000' d='"
    "M0 12V6h3v6zM4 12V4h3v8zM8 12V2h3v10zM12 12V0h2v12z'/></svg>";

constexpr int numberStyle = 2;
} // namespace

FilterPanel::FilterPanel (InnerPanel& parent, const juce::String& filterModuleId)
    : InnerPanel (parent),
      comboLook (&parent.engine.getPropertyStorage()),
      keyFollow (parent.engine, filterModuleId + "-Keyfollow", {}),
      drive (parent.engine, parent.editor, filterModuleId + "-Drive", parent.colour, numberStyle),
      dryWet (parent.engine, parent.editor, filterModuleId + "-Drywet", parent.colour, numberStyle),
      type (parent.engine, filterModuleId + "-Type"),
      response (parent.engine, parent.editor, filterModuleId + "-Cutoff", filterModuleId + "-Res", filterModuleId + "-Type",
                parent.colour)
{
    // The type menu is drawn by the combo look's own popup look: the ticked type in the panel
    // colour, items no wider than their text needs.
    comboLook.popupLook.setHighlightedTextColour (colour);
    comboLook.popupLook.widthPadding = 0;
    type.comboBox.setLookAndFeel (&comboLook);
    type.comboBox.setColour (juce::ComboBox::textColourId, colour);
    type.comboBox.setColour (juce::ComboBox::arrowColourId, colour);
    type.baseTextColour = colour;
    type.helpText = "Pick filter type";
    addAndMakeVisible (type);

    for (juce::PopupMenu::MenuItemIterator it (*type.comboBox.getRootMenu()); it.next();)
    {
        auto& item = it.getItem();
        // Ids outside 1 to 3, such as the 0 of a separator, have no icon and would index past the
        // array. The iterator hands out the menu's own items, so the image stays in the combo
        // box's menu; items added after this loop get none.
        if (item.itemID >= 1 && item.itemID <= 3)
        {
            const char* svg = curveIcons[item.itemID - 1];
            item.image = juce::Drawable::createFromImageData (svg, std::strlen (svg));
        }
    }

    keyFollow.setClickingTogglesState (true);
    keyFollow.buttonStyle = 3;
    keyFollow.pillShape = true;
    keyFollow.mainColour = colour.withAlpha (1.0f);
    keyFollow.secondColour = Palette::textDim;
    if (auto icon = juce::Drawable::createFromImageData (keyFollowIcon, std::strlen (keyFollowIcon)))
        keyFollow.setIcon (icon.get(), 8);
    keyFollow.setPadding (0.0f, 0.0f);
    keyFollow.helpText = "Turn on to shift cutoff with notes played";
    keyFollow.ignoreOwnChanges = false;
    addAndMakeVisible (keyFollow);

    response.setHelpText ("Drag sideways for cutoff, up/down for resonance");
    addAndMakeVisible (response);

    drive.helpText = "Add drive for warmth";
    dryWet.helpText = "How much the filter affects sound";
    addAndMakeVisible (dryWet);
    addAndMakeVisible (drive);

    // ControlsPanel copies this list once, in its constructor, so a control registered later would
    // not reach the page's list.
    addFadingComp (&drive);
    addFadingComp (&dryWet);
    addFadingComp (&type);
    addFadingComp (&response);
    addFadingComp (&keyFollow);
}

FilterPanel::~FilterPanel()
{
    // Detaches the look while both objects exist. comboLook is also declared before type and so
    // outlives it; this line keeps the teardown sound if the members are reordered.
    type.comboBox.setLookAndFeel (nullptr);
}

void FilterPanel::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;
    using Px = juce::Grid::Px;

    // The response display takes the whole height between the header row and the bottom band:
    // with 12 px gaps around it the picture shrank to about 150 x 90 at the default zoom, and its
    // curve stopped short of the band as if cut off.
    juce::Component top, bottom;
    // top and bottom are never shown: the grid only gives them bounds, in this panel's
    // coordinates, which the two flex boxes below then fill. A panel 300 px high splits into 28,
    // 204 and 68.
    juce::Grid grid;
    grid.templateColumns = { Track (Fr (1)) };
    grid.templateRows = { Track (Px (28)), Track (Fr (1)), Track (Px (68)) };
    grid.columnGap = Px (12);
    grid.rowGap = Px (0);
    grid.justifyItems = juce::Grid::JustifyItems::stretch;
    grid.alignItems = juce::Grid::AlignItems::stretch;
    grid.alignContent = juce::Grid::AlignContent::spaceBetween;
    grid.items = { juce::GridItem (top), juce::GridItem (response), juce::GridItem (bottom) };
    grid.performLayout (getLocalBounds());

    juce::FlexBox header;
    header.alignItems = juce::FlexBox::AlignItems::center;
    header.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    header.items.add (juce::FlexItem (type).withWidth (112.0f).withHeight (32.0f).withMargin (juce::FlexItem::Margin (0.0f, 4.0f, 0.0f, 0.0f)));
    header.items.add (juce::FlexItem (keyFollow).withWidth (32.0f).withHeight (32.0f));
    header.performLayout (top.getBounds());

    juce::FlexBox numbers;
    numbers.alignItems = juce::FlexBox::AlignItems::center;
    numbers.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    // Centred in the 68 px band, the 54 px fields keep 7 px above and below; with the 8 px margin
    // the pair takes 152 px.
    numbers.items.add (juce::FlexItem (dryWet).withWidth (72.0f).withHeight (54.0f).withMargin (juce::FlexItem::Margin (0.0f, 8.0f, 0.0f, 0.0f)));
    numbers.items.add (juce::FlexItem (drive).withWidth (72.0f).withHeight (54.0f));
    numbers.performLayout (bottom.getBounds());
}

//==============================================================================
ControlsPanel::ControlsPanel (InnerPanel& parent, const juce::String& filterModuleId, const juce::String& envelope1Id,
                              const juce::String& envelope2Id, const juce::String& envelope3Id)
    : InnerPanel (parent), filter (*this, filterModuleId), envelopes (*this, envelope1Id, envelope2Id, envelope3Id)
{
    addAndMakeVisible (filter);
    addAndMakeVisible (envelopes);
    // Both nested panels are complete here, as members are built before the constructor body, so
    // their lists can be read.
    for (auto* child : filter.getFadingChildren())
        addFadingComp (child);
    for (auto* child : envelopes.getFadingChildren())
        addFadingComp (child);
}

void ControlsPanel::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillPath (bottomBand);

    g.setColour (Palette::text.withAlpha (0.2f));
    // The separator stands in the middle of the 24 px gap and breaks for 8 px on either side of
    // the band's top edge. With a height of 300 and envelopes filling it, the upper piece runs
    // from 8 to 224 and the lower from 240 to 292, around the edge at 232.
    const int x = envelopes.getX() - 12;
    const int upperEnd = getHeight() - 76, lowerStart = getHeight() - 60;
    // On a low panel a piece can come out with no height or a negative one; it is then left out.
    if (upperEnd - (envelopes.getY() + 8) > 0)
        g.fillRect (x, envelopes.getY() + 8, 1, upperEnd - (envelopes.getY() + 8));
    if (envelopes.getBottom() - 8 - lowerStart > 0)
        g.fillRect (x, lowerStart, 1, envelopes.getBottom() - 8 - lowerStart);
}

void ControlsPanel::resized()
{
    bottomBand.clear();
    // Only the bottom corners are rounded. The path depends on the size alone, so it is built here
    // and paint() just fills it.
    bottomBand.addRoundedRectangle (0.0f, (float) (getHeight() - 68), (float) getWidth(), 68.0f, 16.0f, 16.0f,
                                    false, false, true, true);

    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;
    using Px = juce::Grid::Px;
    juce::Grid grid;
    grid.templateRows = { Track (Fr (1)) };
    grid.templateColumns = { Track (Fr (1)), Track (Fr (2)) };
    grid.columnGap = Px (24);
    grid.rowGap = Px (24);
    grid.justifyItems = juce::Grid::JustifyItems::stretch;
    grid.alignItems = juce::Grid::AlignItems::stretch;
    grid.items = { juce::GridItem (filter), juce::GridItem (envelopes) };
    grid.performLayout ({ 12, 0, std::max (0, getWidth() - 24), std::max (0, getHeight()) });

    // Shifts the gap 4 px to the left without changing its width; the right edge of the envelopes
    // stays put. At a width of 624 the grid gives the filter 12 to 204 and the envelopes 228 to
    // 612, which become 12 to 200 and 224 to 612.
    filter.setSize (std::max (0, filter.getWidth() - 4), filter.getHeight());
    envelopes.setBounds (envelopes.getX() - 4, envelopes.getY(), envelopes.getWidth() + 4, envelopes.getHeight());
}
} // namespace brc
