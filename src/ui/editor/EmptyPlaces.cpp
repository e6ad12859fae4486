/*
 * Implements a page that stays blank and a dialog that shows just its name. Escape runs the same
 * onDismiss callback that the constructor sets to broadcast the hide action.
 */
#include "ui/editor/EmptyPlaces.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
EmptyPlace::EmptyPlace (const juce::String& name) : juce::Component (name)
{
}

EmptyDialog::EmptyDialog (const juce::String& name, const juce::String& action)
    : hideAction (action)
{
    setName (name);
    // An empty action string means the dismissal is not announced.
    onDismiss = [this] { if (hideAction.isNotEmpty()) sendActionMessage (hideAction); };
}

void EmptyDialog::paint (juce::Graphics& g)
{
    DialogBase::paint (g);
    g.setColour (Palette::textDim);
    g.setFont (getFont (20));
    g.drawText (getName(), getDialogBox().reduced (getContentPadding()).toNearestInt(), juce::Justification::centred, true);
}

bool EmptyDialog::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        if (onDismiss)
            onDismiss();

        return true;
    }

    // Other keys are reported as unhandled, so JUCE can offer them to the parent components.
    return false;
}
} // namespace brc
