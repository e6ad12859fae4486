#pragma once

#include "core/Engine.h"
#include "core/Message.h"
#include "dsp/effects/FXList.h"
#include "dsp/effects/FXManager.h"
#include "ui/fx/FXMenu.h"
#include "ui/fx/FXModuleBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace brc
{
class EditorInterface;

/**
    One effect chain as a row of up to three slots (T = InsertFX or MasterFX) with the "Add
    Effect" cell in the first free cell. The panel mirrors its FXList: it never edits it, and
    makes all its slots anew whenever the list posts "FXRebuilt" or "FXPresetChanged" (so it is
    empty until the first such message after construction, which it asks the list for).

    While a slot is dragged, the panel's slot order follows what the drag shows; the chain takes
    that order when the drag ends (FXModuleBase).

    Message thread only.
*/
template <typename T>
class FXPanelInner : public juce::Component,
                     public brc::MessageListener
{
public:
    FXPanelInner (Engine& e, EditorInterface& ed, juce::String id, const juce::Colour& c) :
        engine (e), editor (ed), chainId (std::move (id)), colour (c)
    {
        fxList = engine.getFXManager().getFXList (chainId);
        addMenu = std::make_unique<FXMenu> (engine, fxList, colour);
        addChildComponent (*addMenu);

        if (fxList != nullptr)
        {
            fxList->sendFXRebuilt();
            fxList->addListener (this, true);
        }
    }

    ~FXPanelInner() override
    {
        if (fxList != nullptr)
            fxList->removeListener (this);
        slots.clear();
        addMenu = nullptr;
    }

    /** Deletes every slot and makes one per effect of the list, in list order. */
    void rebuildModules()
    {
        slots.clear();

        if (fxList != nullptr)
            for (auto& fx : fxList->getFXs())
            {
                auto slot = std::make_unique<T> (engine, editor, fx->getModuleInfo(), fx, chainId,
                                                 [this] (FXModuleBase* dragged, FXModuleBase* passed) {
                                                     return moveSlot (dragged, passed);
                                                 },
                                                 slots, colour);
                addAndMakeVisible (*slot);
                slots.push_back (std::move (slot));
            }

        updateModulesView();
    }

    /** Lays the slots and the add cell out in the chain's cells (three of equal width, 8 px gaps). */
    void updateModulesView()
    {
        const int n = (int) slots.size();
        const int capacity = FXList::maxSlots;

        juce::Grid grid;
        grid.templateRows = { juce::Grid::TrackInfo (juce::Grid::Fr (1)) };
        for (int i = 0; i < capacity; ++i)
            grid.templateColumns.add (juce::Grid::TrackInfo (juce::Grid::Fr (1)));
        grid.columnGap = juce::Grid::Px (8);
        grid.rowGap = juce::Grid::Px (8);
        grid.justifyItems = juce::Grid::JustifyItems::stretch;
        grid.alignItems = juce::Grid::AlignItems::stretch;
        grid.justifyContent = juce::Grid::JustifyContent::stretch;
        grid.alignContent = juce::Grid::AlignContent::stretch;
        grid.autoFlow = juce::Grid::AutoFlow::row;

        for (auto& slot : slots)
            slot->dragEnabled = n >= 2;

        // Every cell gets an item, so that a full chain still knows where its first cell is.
        for (int i = 0; i < capacity; ++i)
            grid.items.add (juce::GridItem());
        grid.performLayout (getLocalBounds());

        for (int i = 0; i < n && i < capacity; ++i)
        {
            slots[(size_t) i]->setVisible (true);
            slots[(size_t) i]->setBounds (grid.items[i].currentBounds.toNearestInt());
        }

        if (n < capacity)
        {
            addMenu->setVisible (true);
            addMenu->setAlpha (1.0f);
            addMenu->setBounds (grid.items[n].currentBounds.toNearestInt());
        }
        else
        {
            addMenu->setBounds (grid.items[0].currentBounds.toNearestInt());
            addMenu->toBack();
        }
    }

    void messageReceived (const Message& message) override
    {
        if (message.is ("FXRebuilt") || message.is ("FXPresetChanged"))
            rebuildModules();
    }

    void resized() override { updateModulesView(); }

    const std::vector<std::unique_ptr<FXModuleBase>>& getSlots() const noexcept { return slots; }
    FXMenu& getAddMenu() noexcept { return *addMenu; }
    FXList* getFXList() const noexcept { return fxList; }

private:
    /** Moves the dragged slot to the passed slot's place in the panel's order (the ones between
        shift by one); the chain itself changes when the drag ends. */
    bool moveSlot (FXModuleBase* dragged, FXModuleBase* passed)
    {
        auto find = [this] (FXModuleBase* s) {
            return std::find_if (slots.begin(), slots.end(), [s] (const auto& p) { return p.get() == s; });
        };
        auto from = find (dragged), to = find (passed);
        if (from == slots.end() || to == slots.end() || from == to)
            return false;

        if (from < to)
            std::rotate (from, from + 1, to + 1);
        else
            std::rotate (to, from, from + 1);
        return false;
    }

    Engine& engine;
    EditorInterface& editor;
    const juce::String chainId;
    const juce::Colour colour;
    FXList* fxList = nullptr;
    std::vector<std::unique_ptr<FXModuleBase>> slots;
    std::unique_ptr<FXMenu> addMenu;

    JUCE_DECLARE_NON_COPYABLE (FXPanelInner)
};
} // namespace brc
