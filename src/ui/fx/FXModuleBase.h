#pragma once

#include "dsp/effects/FX.h"
#include "graph/ModuleInfo.h"
#include "ui/fx/FXControls.h"
#include "ui/fx/FXOnReplaceComponent.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace brc
{
class EditorInterface;
class Engine;
class FXList;

/**
    The frame of one effect slot in a chain panel: the header (power button, name with the swap
    menu), a drag handle and a remove button, dragging the slot sideways to reorder the chain,
    and the dimming of the slot and its controls while the effect is off. Subclasses fill the
    swap menu, build the controls and lay the slot out (with the panel-coloured part of the
    ground, backgroundPath); the frame paints the ground.

    The frame never edits its copy of anything: removing, replacing and reordering go through
    the chain's FXList, each in an undo transaction of its own; the list then posts "FXRebuilt"
    and the chain panel makes all its slots anew.

    Reordering. While a slot is dragged, passing a sibling by half the slot's width moves it in
    the panel's order (the sibling slides to the free cell in 200 ms); on release the chain takes
    the order shown, however many slots were passed.

    Message thread only.
*/
class FXModuleBase : public juce::Component,
                     public FadingCompContainer,
                     public FXOnReplaceComponent::Listener
{
public:
    using SwapCallback = std::function<bool (FXModuleBase* dragged, FXModuleBase* passed)>;
    using Siblings = std::vector<std::unique_ptr<FXModuleBase>>;

    FXModuleBase (Engine& engine, EditorInterface& editor, ModuleInfo module, FX::Ptr fx, juce::String chainId,
                  SwapCallback swapCallback, Siblings& siblings, const juce::Colour& colour, bool noBackground = false);
    ~FXModuleBase() override;

    /** Lays out the header row (header, drag handle, remove button) in the area. */
    void layoutHeader (juce::Rectangle<float> area);

    /** The slot's column within 12-pixel side margins: the 32-pixel header row (its lower 24
        pixels hold the header, laid out here), the band of the animation, the controls taking
        what is left and the bottom row. Sets headerArea, animationArea, controlsArea and
        masterRowArea, and keeps the slot wholly on screen while dragged. Heights in pixels. */
    void layoutColumn (float animationHeight, float bottomRowHeight);

    /** True when the effect is on: the slot and its controls fade to their normal look. */
    virtual void setFadedOut (bool on, bool animate);

    /** Fills swapMenu and swapMenuModules (does not open the menu). */
    virtual void showSwapMenu() = 0;

    /** Makes controls (and animation, when the effect has one). */
    virtual void createControls() = 0;

    int getSlotIndex() const { return fx != nullptr ? fx->getSlotIndex() : -1; }
    bool isEffectOn() const { return fx != nullptr && fx->isOn(); }
    FX* getFX() const noexcept { return fx.get(); }

    /** What the swap menu's result does: 0 nothing, an item id replaces the slot's effect. */
    void handleSwapMenuResult (int result);

    /** Removes the slot's effect from its chain (the remove button). */
    void removeEffect();

    void onStateChanged (bool isOn) override { setFadedOut (isOn, true); }
    void changeButtonClicked (bool) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** The two-tone ground: the slot's rounded background (unless noBackground), then
        backgroundPath in the panel colour (the subclass's resized sets the path). */
    void paint (juce::Graphics&) override;
    void onAlphaChanged() override { repaint(); }

    /** The title colour of the slot and its menus. */
    const juce::Colour colour;

    ModuleInfo moduleInfo;
    bool dragEnabled = true;
    bool isDragging = false;
    bool swapPending = false;
    int dragSourceIndex = 0;
    int dragTargetIndex = 0;

    std::unique_ptr<FXOnReplaceComponent> header;
    RoundedButton dragButton;
    RoundedButton removeButton;
    std::unique_ptr<juce::Component> animation;
    std::unique_ptr<FXControls> controls;

    juce::PopupMenu swapMenu;
    BRCPopupLNF swapMenuLookAndFeel;
    std::map<int, ModuleInfo> swapMenuModules;

    juce::Rectangle<float> headerArea, animationArea, controlsArea, masterRowArea;
    juce::Path backgroundPath;
    juce::ComponentBoundsConstrainer constrainer;
    juce::Rectangle<int> homeBounds;

protected:
    /** Called by the subclass constructors after showSwapMenu and createControls: registers the
        controls with the slot's fade and sets the fade of the effect's state at once. */
    void finishConstruction();

    /** The common swap menu: a "Swap Effect" header (id 1), then each name of `order` that the
        chain position offers, in that order (ids from 2). Names in `plainNames` are standard
        items ticked while they are the slot's own effect; the others icon items of the size
        `iconSize` gives. */
    void fillSwapMenu (const juce::StringArray& order, const juce::StringArray& plainNames,
                       const std::function<float (const juce::String&)>& iconSize);

    FXList* getList() const;

    Engine& engine;
    EditorInterface& editor;
    FX::Ptr fx;
    const juce::String chainId;
    const bool noBackground;

private:
    void applyShownOrder();

    SwapCallback swapCallback;
    Siblings& siblings;
    juce::ComponentDragger dragger;

    JUCE_DECLARE_WEAK_REFERENCEABLE (FXModuleBase)
    JUCE_DECLARE_NON_COPYABLE (FXModuleBase)
};
} // namespace brc
