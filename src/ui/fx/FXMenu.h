#pragma once

#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"
#include "ui/toolkit/looks/Drawable.h"
#include "ui/toolkit/popups/MenuItems.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

namespace brc
{
class Engine;
class FXList;

/**
    The "Add Effect" cell of an effect chain panel: a plus in a circle over the words "Add
    Effect". Only the 100 x 100 pixel square in its middle takes the mouse; there it brightens
    and shows four corner brackets, and a click opens the menu of the chain kind's effects
    (insert or master, sorted by their shown names). Choosing one appends that effect to the
    chain in an undo transaction of its own.

    Message thread only.
*/
class FXMenu : public juce::Component,
               public AnimationTimer
{
public:
    FXMenu (Engine& engine, FXList* list, const juce::Colour& colour);
    ~FXMenu() override;

    /** Fills the menu and the item table for the list's chain kind. */
    void buildMenu();

    /** What the menu's result does: 0 nothing, an item id appends that effect. */
    void handleMenuResult (int result);

    /** The screen area the menu opens from, for the cell's screen bounds and the zoom factor. */
    juce::Rectangle<int> getMenuTargetArea (juce::Rectangle<int> screenBounds, double zoom) const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void advanceAnimation() override;

    const juce::PopupMenu& getMenu() const noexcept { return menu; }
    const std::map<int, juce::String>& getItemTypes() const noexcept { return itemTypes; }
    bool isMenuOpen() const noexcept { return menuOpen; }
    bool isMaster() const noexcept { return master; }
    float getHoverPosition() const noexcept { return hover.position; }
    juce::Rectangle<float> getIconArea() const noexcept { return iconArea; }
    juce::Rectangle<float> getTextArea() const noexcept { return textArea; }

    /** The shown name of an effect type in the menus ("Crush" for "Crusher", "OTT" for
        "OTTCompressor"); the type itself for others. */
    static juce::String getShownName (const juce::String& type);

    /** An effect's menu item drawn by the item itself, its icon (drawn drawSize pixels wide)
        centred where the look puts the icon of a plain item and its text where a plain item's
        text starts, so both kinds line up in one menu. */
    static std::unique_ptr<AdjustableIconItem> makeIconItem (const juce::Drawable* icon, const juce::String& text,
                                                             BRCPopupLNF& look, float drawSize);

private:
    void startHover (bool up);

    Engine& engine;
    FXList* list;
    bool master = false;
    std::map<int, juce::String> itemTypes;
    juce::PopupMenu menu;
    BRCPopupLNF popupLookAndFeel;
    bool menuOpen = false;
    juce::Font font;
    std::unique_ptr<brc::Drawable> plusIcon;
    AnimatedValue hover;
    juce::Rectangle<float> iconArea, textArea;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FXMenu)
    JUCE_DECLARE_NON_COPYABLE (FXMenu)
};
} // namespace brc
