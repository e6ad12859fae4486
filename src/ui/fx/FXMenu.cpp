/*
 * Offers the effects that can be added to a chain and appends the chosen one. A click rebuilds the
 * menu, which also settles whether the chain is a master or an insert one, then shows it
 * asynchronously; the result comes back to handleMenuResult, which finds the type by item id and
 * inserts it in the list. The hover animation stays up while the menu is open. The entry tables
 * also supply the shown names, and makeIconItem is shared with the swap menu of the effect slots.
 */
#include "ui/fx/FXMenu.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "dsp/effects/FXList.h"
#include "ui/fx/FXIcons.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "ui/toolkit/popups/MenuItems.h"

namespace brc
{
namespace
{
    struct MenuEntry
    {
        const char* type;
        const char* label; // the label the pairs are sorted by
        const char* shown; // the text the item shows
        float iconSize;    // 0: a plain item with an icon
    };

    // The type is the key throughout: it selects the icon, is looked up by getShownName and is
    // what insertFx receives. The order here does not matter, since buildMenu sorts.
    constexpr MenuEntry masterEntries[] = {
        { "Reverb", "Reverb", "Reverb", 0.0f },      { "Shimmer", "Shimmer", "Shimmer", 20.0f },
        { "Grains", "Grains", "Grains", 20.0f },     { "Delay", "Delay", "Delay", 20.0f },
        { "Eq", "Eq", "EQ", 20.0f },                 { "OTTCompressor", "OTTCompressor", "OTT", 23.0f },
    };

    constexpr MenuEntry insertEntries[] = {
        { "Crusher", "Crush", "Crush", 20.0f },          { "Waveshaper", "Shaper", "Shaper", 0.0f },
        { "Noise", "Noise", "Noise", 0.0f },             { "TapeDrive", "Tape", "Tape", 23.5f },
        { "TubeDistortion", "Distort", "Distort", 22.5f }, { "Chorus", "Chorus", "Chorus", 23.0f },
        { "Lazer", "Lazer", "Lazer", 24.0f },            { "Vintage", "Vintage", "Vintage", 25.5f },
    };

    constexpr int hotSquare = 100;
    constexpr int bracketSize = 33;
} // namespace

std::unique_ptr<AdjustableIconItem> FXMenu::makeIconItem (const juce::Drawable* icon, const juce::String& text,
                                                          BRCPopupLNF& look, float drawSize)
{
    // A plain item's icon square starts 16 px in (the look's two 8 px insets) and its text 12 px
    // after the square. The menu insets a custom item by its border on both sides, and the
    // item's own column starts 8 px further in: the column and the icon's offset make up for it.
    const auto s = look.scale, side = look.iconSize * s;
    const auto border = (float) look.getPopupMenuBorderSize();
    // With a scale of 1, an icon side of 24 and a border of 8, the column is 16 + 24 + 12 - 8 - 8
    // - 12 = 24, the shift is 16 + 12 - 8 - 8 - 12 = 0 and the extra width is 24 + 8 - 24 = 8. A
    // large border could make the column negative, hence the lower limit of 0.
    const auto column = juce::jmax (0.0f, 16.0f * s + side + 12.0f * s - border - 8.0f - 12.0f);
    const auto iconShift = 16.0f * s + side * 0.5f - border - 8.0f - column * 0.5f;
    // The width the item asked for before the border was made up for: the menu keeps the slot's width.
    const auto extra = juce::roundToInt (side + 8.0f * s - column);
    auto item = std::make_unique<AdjustableIconItem> (icon, text, column, drawSize * s, extra, juce::roundToInt (iconShift), 0);
    item->useCustomColour = true;
    item->customColour = Palette::textDim;
    return item;
}

juce::String FXMenu::getShownName (const juce::String& type)
{
    for (const auto& e : insertEntries)
        if (type == e.type)
            return e.shown;
    for (const auto& e : masterEntries)
        if (type == e.type)
            return e.shown;
    return type;
}

FXMenu::FXMenu (Engine& e, FXList* l, const juce::Colour& colour) :
    engine (e), list (l), popupLookAndFeel (&e.getPropertyStorage()), font (getFont (1, true))
{
    setName ("AddFXMenu");
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    plusIcon = brc::Drawable::create (FXIcons::createPlusCircle());
    hover.duration = 0.1f;
    hover.snap (false);
    popupLookAndFeel.setHighlightedTextColour (colour);
    menu.setLookAndFeel (&popupLookAndFeel);
}

FXMenu::~FXMenu()
{
    // popupLookAndFeel is declared after menu and so is destroyed before it; the menu has to let
    // go of it here.
    menu.setLookAndFeel (nullptr);
}

void FXMenu::buildMenu()
{
    menu.clear();
    itemTypes.clear();
    // A null list counts as an insert chain; its menu can be built, but handleMenuResult then adds
    // nothing.
    master = list != nullptr && list->getId().contains ("MasterFx");

    std::vector<const MenuEntry*> entries;
    if (master)
        for (const auto& e : masterEntries)
            entries.push_back (&e);
    else
        for (const auto& e : insertEntries)
            entries.push_back (&e);

    // Sorting goes by label, not by the shown text: "OTTCompressor" is what places OTT, after
    // Grains and before Reverb.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const MenuEntry* a, const MenuEntry* b) { return juce::String (a->label) < juce::String (b->label); });

    int count = 0;
    for (const auto* entry : entries)
    {
        // Ids follow the sorted order from 1, because a result of 0 means that the menu was
        // dismissed. In the master menu Delay gets 1 and Shimmer 6.
        const int id = ++count;
        auto icon = FXIcons::createEffectIcon (entry->type);

        if (entry->iconSize > 0.0f)
            menu.addCustomItem (id, makeIconItem (icon.get(), entry->shown, popupLookAndFeel, entry->iconSize), nullptr,
                                entry->label);
        else
            menu.addItem (id, entry->label, true, false, std::move (icon));

        itemTypes[id] = entry->type;
    }
}

juce::Rectangle<int> FXMenu::getMenuTargetArea (juce::Rectangle<int> screenBounds, double zoom) const
{
    // Depends on the chain kind that buildMenu found, so mouseDown builds the menu first. At a
    // zoom of 2 a master menu's target moves 180 right and 530 up, an insert menu's 260 up.
    if (master)
        return screenBounds.translated ((int) (90.0 * zoom), -(int) (265.0 * zoom));
    return screenBounds.translated (0, -(int) (130.0 * zoom));
}

void FXMenu::mouseDown (const juce::MouseEvent&)
{
    buildMenu();
    const double zoom = engine.getPropertyStorage().getValue (PropertyStorage::zoomFactor, 1.0);

    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (this)
                       .withTargetScreenArea (getMenuTargetArea (getScreenBounds(), zoom))
                       .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);

    // Set before the menu shows, so that the pointer leaving the cell for the menu does not start
    // the fade in mouseExit.
    menuOpen = true;
    // The menu answers later, when the cell may already be gone; the weak reference is null then
    // and the result is dropped.
    juce::WeakReference<FXMenu> weak (this);
    menu.showMenuAsync (options, [weak] (int result) {
        if (weak != nullptr)
            weak->handleMenuResult (result);
    });
}

void FXMenu::handleMenuResult (int result)
{
    menuOpen = false;

    // mouseExit started no fade while the menu was open, so a pointer that has left is caught up
    // with here, also when nothing was chosen.
    if (! isMouseOverOrDragging (true))
        startHover (false);

    if (result == 0 || list == nullptr)
        return;

    const auto found = itemTypes.find (result);
    if (found == itemTypes.end())
        return;

    engine.getUndoManager().beginNewTransaction ("Add effect");
    // The current size is the index just past the last effect: with three effects the new one goes
    // in at 3.
    list->insertFx (found->second, (int) list->getFXs().size());
}

void FXMenu::startHover (bool up)
{
    hover.restart (up);
    startAnimationTimer (50);
}

void FXMenu::mouseEnter (const juce::MouseEvent&)
{
    startHover (true);
}

void FXMenu::mouseExit (const juce::MouseEvent&)
{
    if (! menuOpen)
        startHover (false);
}

void FXMenu::advanceAnimation()
{
    hover.advance (deltaSeconds);
    if (hover.isResting())
        stopTimer();
    repaint();
}

bool FXMenu::hitTest (int x, int y)
{
    // A cell of 300 x 160 takes the mouse from x = 100 to 199 and y = 30 to 129. In a cell smaller
    // than the square, left or top goes negative and that whole dimension responds.
    const int left = (getWidth() - hotSquare) / 2;
    const int top = (getHeight() - hotSquare) / 2;
    return x >= left && x < left + hotSquare && y >= top && y < top + hotSquare;
}

void FXMenu::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.justifyContent = juce::FlexBox::JustifyContent::center;
    // The margin is 8 pixels below the icon. Icon, margin and text line are centred vertically as
    // one group, and paint uses the two resulting areas.
    box.items.add (juce::FlexItem (34.0f, 34.0f).withAlignSelf (juce::FlexItem::AlignSelf::center).withMargin ({ 0, 0, 8, 0 }));
    box.items.add (juce::FlexItem().withHeight (font.getHeight()).withWidth ((float) getWidth()));
    box.performLayout (getLocalBounds().toFloat());
    iconArea = box.items[0].currentBounds;
    textArea = box.items[1].currentBounds;
}

void FXMenu::paint (juce::Graphics& g)
{
    const auto c = juce::Colours::white.withAlpha (0.6f).interpolatedWith (Palette::text, hover.position);
    plusIcon->setColour (c);
    plusIcon->get()->drawWithin (g, iconArea, juce::RectanglePlacement::centred, 1.0f);

    g.setColour (c);
    g.setFont (font);
    g.drawText ("Add Effect", textArea, juce::Justification::centredTop, false);

    const juce::Graphics::ScopedSaveState save (g);
    const int w = getWidth(), h = getHeight();
    juce::RectangleList<int> corners;
    corners.add ({ 0, 0, bracketSize, bracketSize });
    corners.add ({ w - bracketSize, 0, bracketSize, bracketSize });
    corners.add ({ 0, h - bracketSize, bracketSize, bracketSize });
    corners.add ({ w - bracketSize, h - bracketSize, bracketSize, bracketSize });
    // One rounded outline is drawn, but the clip lets only the four 33 pixel corner squares
    // through, which leaves the brackets. The saved state restores the clip afterwards.
    g.reduceClipRegion (corners);
    g.setColour (juce::Colours::transparentBlack.interpolatedWith (Palette::text, hover.position));
    // Drawn 1 pixel in, so that the 2 pixel line stays wholly inside the bounds.
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 16.0f, 2.0f);
}
} // namespace brc
