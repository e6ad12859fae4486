/*
 * Lays out the keyboard page and times its legend, and holds two small pages beside it. Mouse
 * events and the lock setting both drive the legend: entering fades it in, leaving starts a timer
 * that polls the pointer, and the lock overrides both.
 */
#include "ui/editor/KeyboardPanel.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
KeyboardPanel::KeyboardPanel (Engine& e) : engine (e)
{
    addAndMakeVisible (header);
    addAndMakeVisible (keyboardArea);
    header.addChildComponent (legend);
    legend.linkKeyboard (&keyboardArea);
    // Listening to all nested children as well makes the keys and header report enter and exit
    // here, so crossing from one child to another also counts as an exit.
    addMouseListener (this, true);
    engine.getPropertyStorage().addActionListener (this);

    if (isLegendLockedVisible())
        legend.setVisible (true);
}

KeyboardPanel::~KeyboardPanel()
{
    engine.getPropertyStorage().removeActionListener (this);
    removeMouseListener (this);
    stopTimer();
}

bool KeyboardPanel::isLegendLockedVisible()
{
    return (bool) engine.getPropertyStorage().getValue (PropertyStorage::keyboardLegendLockedVisible, false);
}

void KeyboardPanel::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.items.add (juce::FlexItem (header).withFlex (1.0f));
    box.items.add (juce::FlexItem (keyboardArea).withHeight (162.0f));
    box.performLayout (getLocalBounds());
    // The header must have its new size before its legend area is read, so this follows
    // performLayout.
    legend.setBounds (header.getLegendArea());
    legend.syncFromSettings();
}

void KeyboardPanel::mouseEnter (const juce::MouseEvent&)
{
    // A running timer means the legend has not been faded out yet, so no new fade is needed.
    if (! isLegendLockedVisible() && ! isTimerRunning())
        juce::Desktop::getInstance().getAnimator().fadeIn (&legend, 100);
}

void KeyboardPanel::mouseExit (const juce::MouseEvent&)
{
    if (! isLegendLockedVisible())
        startTimer (250);
}

bool KeyboardPanel::pointerIsOver()
{
    if (isPointerOver)
        return isPointerOver();

    return isMouseOverOrDragging (true);
}

void KeyboardPanel::timerCallback()
{
    // Returns without stopping the timer, so it looks again every 250 ms until the pointer has
    // really left; an exit between two children therefore hides nothing.
    if (pointerIsOver())
        return;

    if (! isLegendLockedVisible())
        juce::Desktop::getInstance().getAnimator().fadeOut (&legend, 100);

    stopTimer();
}

void KeyboardPanel::actionListenerCallback (const juce::String& message)
{
    if (message != PropertyStorage::getKeyName (PropertyStorage::keyboardLegendLockedVisible))
        return;

    if (isLegendLockedVisible())
    {
        // A hide still pending from before the lock is dropped.
        stopTimer();
        juce::Desktop::getInstance().getAnimator().fadeIn (&legend, 100);
    }
    else if (! pointerIsOver())
    {
        // If the pointer is over the panel at unlocking, the legend stays and the next mouseExit
        // takes care of it.
        juce::Desktop::getInstance().getAnimator().fadeOut (&legend, 100);
    }
}

//==============================================================================
SoundDesignPanel::SoundDesignPanel (Engine& engine, EditorInterface& editor, PanelManager* panels)
    : tabContainer (engine, editor, panels)
{
    addAndMakeVisible (tabContainer);
}

void SoundDesignPanel::resized()
{
    tabContainer.setBounds (getLocalBounds());
}

void SoundDesignPanel::setMixTab (std::unique_ptr<juce::Component> tab)
{
    tabContainer.setPage (SoundPanelTabContainer::mixTab, std::move (tab));
}

//==============================================================================
AboutPanel::AboutPanel (Engine&)
    : buildText (juce::Time::getCompilationDate().toString (true, true, true, false))
{
    setBounds (68, 138, 1100, 650);
}

void AboutPanel::paint (juce::Graphics& g)
{
    g.setColour (Palette::textDim);
    g.setFont (getFont (13));
    // A box 120 wide centred across the page: at width 1100 it starts at 490.
    g.drawText (buildText, getWidth() / 2 - 60, getHeight() / 2, 120, 20, juce::Justification::left, false);
}
} // namespace brc
