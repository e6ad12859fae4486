/*
 * Provides what the effect slots share: a header that opens the swap menu, a remove button, the
 * layout of a slot's areas, fading, and reordering by drag. During a drag only the shown order
 * changes: mouseDrag lets passed slots trade places through swapCallback, and mouseUp has
 * applyShownOrder bring the chain to the order of the shared siblings list. Swapping, removing and
 * moving each edit the chain's FXList in an undo transaction of their own. A subclass sets its
 * controls and animation first and then calls finishConstruction.
 */
#include "ui/fx/FXModuleBase.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "dsp/effects/FXList.h"
#include "dsp/effects/FXManager.h"
#include "ui/fx/FXIcons.h"
#include "ui/fx/FXMenu.h"
#include "ui/toolkit/popups/MenuItems.h"

namespace brc
{
namespace
{
    constexpr int swapAnimationMs = 200;

    void setUpIconButton (RoundedButton& button, std::unique_ptr<juce::Drawable> icon, std::string_view help)
    {
        button.buttonStyle = 3;
        button.setIcon (icon.get(), 4);
        button.setPadding (0.0f, 0.0f);
        button.pillShape = true;
        button.helpText = help;
    }
} // namespace

FXModuleBase::FXModuleBase (Engine& e, EditorInterface& ed, ModuleInfo module, FX::Ptr slotFx, juce::String chain,
                            SwapCallback onSwap, Siblings& slotList, const juce::Colour& c, bool noBg) :
    colour (c),
    moduleInfo (std::move (module)),
    dragButton (e, ""),
    removeButton (e, ""),
    swapMenuLookAndFeel (&e.getPropertyStorage()),
    engine (e),
    editor (ed),
    fx (std::move (slotFx)),
    chainId (std::move (chain)),
    noBackground (noBg),
    swapCallback (std::move (onSwap)),
    siblings (slotList)
{
    header = std::make_unique<FXOnReplaceComponent> (engine, fx, chainId, colour);
    header->labelButton->setButtonText (moduleInfo.displayName);
    header->addListener (this);
    addAndMakeVisible (*header);

    setUpIconButton (dragButton, FXIcons::createGrip(), "Drag to reorder effects");
    dragButton.setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    // Sends the handle's mouse events to this object's own mouse methods. Their positions are
    // relative to the handle, which is why mouseDown and mouseDrag convert them.
    dragButton.addMouseListener (this, true);
    addAndMakeVisible (dragButton);

    setUpIconButton (removeButton, FXIcons::createCross(), "Delete this effect");
    removeButton.onClick = [this] { removeEffect(); };
    addAndMakeVisible (removeButton);

    // The handle and the cross dim with the slot while its effect is off.
    addFadingComp (&dragButton);
    addFadingComp (&removeButton);

    swapMenuLookAndFeel.setHighlightedTextColour (colour);
    swapMenu.setLookAndFeel (&swapMenuLookAndFeel);
}

FXModuleBase::~FXModuleBase()
{
    // The slot may still be gliding to a new cell after being passed in a drag; false stops it
    // where it is instead of jumping to the end.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (this, false);
    header->removeListener (this);
    dragButton.removeMouseListener (this);
    swapMenu.setLookAndFeel (nullptr);
}

void FXModuleBase::finishConstruction()
{
    // Controls and animation are optional, and one that is null at this point never joins the
    // fade. An animation joins only if it is a FadingComp.
    if (controls != nullptr)
        addFadingComp (controls.get());
    if (auto* fadingAnimation = dynamic_cast<FadingComp*> (animation.get()))
        addFadingComp (fadingAnimation);

    setFadedOut (isEffectOn(), false);
}

FXList* FXModuleBase::getList() const
{
    // Looked up by id on each call instead of being kept; callers check for null before using it.
    return engine.getFXManager().getFXList (chainId);
}

void FXModuleBase::layoutHeader (juce::Rectangle<float> area)
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignContent = juce::FlexBox::AlignContent::stretch;
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    // The header takes what the two 20 pixel buttons leave: 160 of an area 200 wide.
    box.items.add (juce::FlexItem (*header).withFlex (1.0f).withAlignSelf (juce::FlexItem::AlignSelf::stretch));
    box.items.add (juce::FlexItem (dragButton).withWidth (20.0f).withHeight (20.0f));
    box.items.add (juce::FlexItem (removeButton).withWidth (20.0f).withHeight (20.0f));
    box.performLayout (area);
}

void FXModuleBase::layoutColumn (float animationHeight, float bottomRowHeight)
{
    // Requiring the full height and width to stay visible on all four sides keeps a dragged slot
    // inside its parent. The amounts depend on the size, so they are set again with each layout.
    constrainer.setMinimumOnscreenAmounts (getHeight(), getWidth(), getHeight(), getWidth());

    // Takes 12 pixels off both sides: a width of 300 leaves 276. Below 24 the width stays at 0
    // instead of going negative.
    const auto inner = getLocalBounds().toFloat().withTrimmedLeft (12.0f).withWidth (juce::jmax (0.0f, (float) getWidth() - 24.0f));
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem().withHeight (32.0f));
    column.items.add (juce::FlexItem().withHeight (animationHeight));
    // The controls get the height the fixed rows leave: at a height of 400, with 100 for the
    // animation and 40 for the bottom row, that is 400 - 32 - 100 - 40 = 228.
    column.items.add (juce::FlexItem().withFlex (1.0f));
    column.items.add (juce::FlexItem().withHeight (bottomRowHeight));
    column.performLayout (inner);

    const auto first = column.items[0].currentBounds;
    // The top 8 of the row's 32 pixels stay free, so the header gets 24.
    headerArea = first.withTrimmedTop (juce::jmin (8.0f, first.getHeight()));
    layoutHeader (headerArea);
    animationArea = column.items[1].currentBounds;
    controlsArea = column.items[2].currentBounds;
    masterRowArea = column.items[3].currentBounds;
}

void FXModuleBase::setFadedOut (bool on, bool animate)
{
    // The flag is the effect's on state, as finishConstruction passes it: on calls fadeOut, off
    // calls fadeIn.
    if (on)
    {
        fadeOut (animate);
        if (controls != nullptr)
            controls->fadeOut (animate);
    }
    else
    {
        fadeIn (animate);
        if (controls != nullptr)
            controls->fadeIn (animate);
    }
}

void FXModuleBase::fillSwapMenu (const juce::StringArray& order, const juce::StringArray& plainNames,
                                 const std::function<float (const juce::String&)>& iconSize)
{
    swapMenu.clear();
    swapMenuModules.clear();
    // The heading takes id 1 and has no entry in swapMenuModules, so it can never swap anything;
    // effects start at id 2.
    swapMenu.addCustomItem (1, std::make_unique<SectionHeaderComponent> ("Swap Effect", Palette::textDim), nullptr,
                            "Swap Effect");

    std::map<juce::String, ModuleInfo> byName;
    for (const auto& module : engine.getFXManager().getSlotModules (chainId, getSlotIndex()))
        byName.emplace (module.displayName, module); // the first of a name wins

    int count = 1;
    for (const auto& name : order)
    {
        // A name this slot offers no module for is skipped without using up an id.
        const auto found = byName.find (name);
        if (found == byName.end())
            continue;

        const int id = ++count;
        auto icon = FXIcons::createEffectIcon (found->second.type);

        if (plainNames.contains (name))
        {
            swapMenu.addItem (id, name, true, name == moduleInfo.displayName, std::move (icon));
        }
        else
        {
            swapMenu.addCustomItem (id, FXMenu::makeIconItem (icon.get(), name, swapMenuLookAndFeel, iconSize (name)), nullptr,
                                    name);
        }

        swapMenuModules[id] = found->second;
    }
}

void FXModuleBase::changeButtonClicked (bool)
{
    auto options = juce::PopupMenu::Options()
                       .withTargetComponent (header.get())
                       .withMaximumNumColumns (1)
                       .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);

    // The slot can be rebuilt while the menu is open, in which case the late result is dropped.
    juce::WeakReference<FXModuleBase> weak (this);
    swapMenu.showMenuAsync (options, [weak] (int result) {
        if (weak != nullptr)
            weak->handleSwapMenuResult (result);
    });
}

void FXModuleBase::handleSwapMenuResult (int result)
{
    const auto found = swapMenuModules.find (result);
    if (result == 0 || found == swapMenuModules.end())
        return;

    if (auto* list = getList())
    {
        engine.getUndoManager().beginNewTransaction ("Replace effect");
        list->replaceFx (found->second, getSlotIndex());
    }
}

void FXModuleBase::removeEffect()
{
    if (auto* list = getList(); list != nullptr && getSlotIndex() >= 0)
    {
        engine.getUndoManager().beginNewTransaction ("Remove effect");
        list->removeFx (getSlotIndex());
    }
}

void FXModuleBase::mouseDown (const juce::MouseEvent& e)
{
    if (! dragEnabled || getParentComponent() == nullptr)
        return;

    // The place the slot returns to on release; mouseDrag moves it on each time a sibling is
    // passed.
    homeBounds = getBounds();
    dragger.startDraggingComponent (this, e.getEventRelativeTo (this));
    // Keeps the dragged slot drawn above its siblings; false means it does not take the keyboard
    // focus.
    toFront (false);
    isDragging = true;
}

void FXModuleBase::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragEnabled || ! isDragging)
        return;

    dragger.dragComponent (this, e.getEventRelativeTo (this), &constrainer);

    auto& animator = juce::Desktop::getInstance().getAnimator();
    const auto mine = getBounds();

    for (auto& sibling : siblings)
    {
        auto* s = sibling.get();
        if (s == this || s == nullptr)
            continue;

        const auto theirs = s->getBounds();
        // Skipping a sibling that is still moving stops the two from swapping back and forth
        // during the 200 ms glide.
        if (mine.isEmpty() || theirs.isEmpty() || ! mine.intersects (theirs) || animator.isAnimating (s))
            continue;

        const bool verticalOverlap = mine.getY() < theirs.getBottom() && theirs.getY() < mine.getBottom();
        // The shared width must reach half of the dragged slot's. For a slot from x = 100 to 300,
        // a sibling starting at 220 shares 80 and stays, while one starting at 190 shares 110 and
        // is swapped.
        const int overlap = verticalOverlap ? juce::jmin (mine.getRight(), theirs.getRight()) - juce::jmax (mine.getX(), theirs.getX()) : 0;

        if (overlap < mine.getWidth() / 2)
            continue;

        const auto passedBounds = theirs;
        // The sibling goes to the dragged slot's old home, and its own former bounds, copied
        // beforehand, become the new home.
        animator.animateComponent (s, homeBounds, 1.0f, swapAnimationMs, false, 1.0, 1.0);
        if (swapCallback)
            swapCallback (this, s);
        dragSourceIndex = getSlotIndex();
        dragTargetIndex = s->getSlotIndex();
        swapPending = true;
        homeBounds = passedBounds;
        // The callback may have reordered siblings, so the loop must not go on iterating; this
        // also limits one event to one exchange.
        break;
    }
}

void FXModuleBase::mouseUp (const juce::MouseEvent&)
{
    if (! isDragging)
        return;

    isDragging = false;
    // The slot snaps into the last home. The chain is edited only now, once per drag however many
    // slots were passed.
    setBounds (homeBounds);

    if (swapPending)
    {
        swapPending = false;
        applyShownOrder();
    }
}

void FXModuleBase::applyShownOrder()
{
    auto* list = getList();
    if (list == nullptr)
        return;

    // Where each slot shown at cell i sits in the chain now; the chain is brought to that order
    // with exchanges, all in one transaction.
    std::vector<int> wanted;
    for (auto& sibling : siblings)
        wanted.push_back (sibling->getSlotIndex());

    // Tracks which original index sits at each position while exchanges are made. For wanted = {2,
    // 0, 1}, current starts as {0, 1, 2}; exchanging 0 and 2 gives {2, 1, 0}, then 1 and 2 gives
    // {2, 0, 1}, so two exchanges are enough.
    std::vector<int> current (wanted.size());
    for (size_t i = 0; i < current.size(); ++i)
        current[i] = (int) i;

    bool began = false;
    for (size_t i = 0; i < wanted.size(); ++i)
    {
        const auto at = std::find (current.begin(), current.end(), wanted[i]);
        if (at == current.end())
            return; // the panel is out of step with the chain; it rebuilds on the list's next message
        const auto j = (size_t) std::distance (current.begin(), at);
        if (j == i)
            continue;

        // The transaction opens at the first real exchange, so a slot dragged away and back to its
        // old place leaves no empty undo step.
        if (! began)
        {
            engine.getUndoManager().beginNewTransaction ("Move effect");
            began = true;
        }

        list->swapFx ((int) i, (int) j);
        // Must mirror the list's exchange, or the next search would yield an outdated position.
        std::swap (current[i], current[j]);
    }
}

void FXModuleBase::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (isDragging)
        mouseDrag (e);

    // Overriding this method ends JUCE's own forwarding of wheel events, so the parent is called
    // by hand, with the position in its coordinates.
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove (e.getEventRelativeTo (parent), wheel);
}

void FXModuleBase::paint (juce::Graphics& g)
{
    if (! noBackground)
    {
        g.setColour (Palette::background);
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 16.0f);
    }

    // The panel shape is filled even without a background; noBackground only leaves out the
    // rounded rectangle behind it.
    g.setColour (Palette::panel);
    g.fillPath (backgroundPath);
}
} // namespace brc
