/*
 * Switches the pages and keeps the stack of open dialogs, leaving the fades and the choice of page
 * components to the derived class. setPanel() stores the wanted page and sends a change message to
 * this same object; updatePanels() then reads the page back from the storage and makes the switch.
 * The stack holds plain pointers with the top dialog at the back, and owns none of them. Entries
 * hidden by other means are dropped before the stack is used to show or hide a dialog.
 */
#include "ui/editor/PanelManager.h"

#include "core/Engine.h"
#include "core/PropertyStorage.h"

#include <algorithm>

namespace brc
{
namespace EditorSettings
{
// The two ids serve as the limits of the range, so soundDesign must stay the lowest page id and
// about the highest.
int readOpenPanel (PropertyStorage& storage, int defaultPanel)
{
    return storage.getIntValueInRange (PropertyStorage::openPanel, defaultPanel, PanelID::soundDesign, PanelID::about);
}

int readSoundDesignTab (PropertyStorage& storage)
{
    return storage.getIntValueInRange (PropertyStorage::openedSoundDesignTab, 0, 0, 3);
}

int readActiveModPanel (PropertyStorage& storage)
{
    return storage.getIntValueInRange (PropertyStorage::activeModPanel1, 1, 0, 2);
}
} // namespace EditorSettings

PanelManager::PanelManager (Engine& e) : engine (e)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
    auto& storage = engine.getPropertyStorage();
    currentPanel = EditorSettings::readOpenPanel (storage, PanelID::soundDesign);
    panelsSettings.setProperty ("openedPanelID", EditorSettings::readOpenPanel (storage, PanelID::blob), nullptr);
    addChangeListener (this);
}

PanelManager::~PanelManager()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    removeChangeListener (this);
}

// The storage is written before the message goes out, because updatePanels() reads the page from
// there. Change messages are delivered later and merged, so two quick calls lead to one switch, to
// the second page.
void PanelManager::setPanel (int panel)
{
    panelsSettings.setProperty ("openedPanelID", panel, nullptr);
    engine.getPropertyStorage().setValue (PropertyStorage::openPanel, panel);
    sendChangeMessage();
}

void PanelManager::updatePanels()
{
    const int p = EditorSettings::readOpenPanel (engine.getPropertyStorage(), PanelID::soundDesign);
    fadeInComponent (getPanelComponent (p));

    // On the first call after construction both ids are normally the same, and fading out would
    // hide the page just shown.
    if (p != currentPanel)
        fadeOutComponent (getPanelComponent (currentPanel));

    const int old = currentPanel;
    // Updated before the callback, so that code run from onPanelChanged already sees the new page.
    currentPanel = p;

    if (onPanelChanged)
        onPanelChanged (p, old);
}

void PanelManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == this)
        updatePanels();
}

// Calls each stored dialog, so all of them must still exist; forgetDialog() is there for those
// about to be destroyed.
void PanelManager::dropInvisibleDialogs()
{
    dialogStack.erase (std::remove_if (dialogStack.begin(), dialogStack.end(),
                                       [] (juce::Component* d) { return ! d->isVisible(); }),
                       dialogStack.end());
}

void PanelManager::showDialog (juce::Component* dialog)
{
    if (dialog == nullptr)
        return;

    dropInvisibleDialogs();
    // Keeps a dialog on the stack only once: with A and B open, showing A again turns [A, B] into
    // [B, A].
    dialogStack.erase (std::remove (dialogStack.begin(), dialogStack.end(), dialog), dialogStack.end());
    dialog->toFront (true);
    dialogStack.push_back (dialog);
    fadeInComponent (dialog);

    // A hidden dialog cannot take the focus, so toFront's grab above missed it: take it now that
    // the fade has made the dialog visible (its keys, Escape and the arrows, then work).
    if (dialog->isShowing() && ! dialog->hasKeyboardFocus (true))
        dialog->grabKeyboardFocus();
}

void PanelManager::globalFocusChanged (juce::Component* focused)
{
    // The window takes the focus for itself when it comes on screen or back into the desktop's
    // focus without a component to give it to (a dialog that took it earlier loses it so).
    if (focused == nullptr || dialogStack.empty())
        return;

    auto* top = dialogStack.back();

    // The focus moves only if it landed on the window itself, not on a control in it. The grab
    // triggers this callback again, but with the dialog or its child focused, so it ends there.
    if (top->isShowing() && top->getWantsKeyboardFocus() && focused == top->getTopLevelComponent())
        top->grabKeyboardFocus();
}

void PanelManager::hideDialog (juce::Component* dialog)
{
    if (dialog == nullptr)
        return;

    dropInvisibleDialogs();
    const auto it = std::find (dialogStack.begin(), dialogStack.end(), dialog);

    // A dialog that is not open is left alone, so hiding twice does no harm.
    if (it == dialogStack.end())
        return;

    // Removed before the fade, which can move the focus: globalFocusChanged() must not find the
    // closing dialog on top and give the focus back to it.
    dialogStack.erase (it);
    fadeOutComponent (dialog);
}

void PanelManager::hideTopDialog()
{
    dropInvisibleDialogs();

    if (dialogStack.empty())
        return;

    auto* top = dialogStack.back();
    dialogStack.pop_back();
    fadeOutComponent (top);
}

// Only compares pointers and neither hides nor fades. Call it before a dialog is destroyed.
void PanelManager::forgetDialog (juce::Component* dialog)
{
    dialogStack.erase (std::remove (dialogStack.begin(), dialogStack.end(), dialog), dialogStack.end());
}

// The reference is to the live stack, so showing or hiding a dialog while looping over it
// invalidates the loop.
const std::vector<juce::Component*>& PanelManager::getDialogStack()
{
    dropInvisibleDialogs();
    return dialogStack;
}
} // namespace brc
