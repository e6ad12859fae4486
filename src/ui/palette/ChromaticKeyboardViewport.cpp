/*
 * Shows part of the chromatic keyboard and keeps the horizontal scroll position in the UI
 * settings. Wheel movement, a changed setting and restoreFromSettings all go through the position
 * object, whose change callback moves the view and writes the setting back.
 */
#include "ui/palette/ChromaticKeyboardViewport.h"

#include "core/Engine.h"
#include "core/Identifiers.h"
#include "core/SettingsManager.h"
#include "ui/palette/ChromaticKeyboard.h"

namespace brc
{
ChromaticKeyboardViewport::ChromaticKeyboardViewport (Engine& e, ChromaticKeyboard& keyboard) :
    juce::Viewport (juce::String()),
    engine (e)
{
    // The false leaves ownership of the keyboard with the caller.
    setViewedComponent (&keyboard, false);
    setScrollBarsShown (false, false, false, true);
    position.onChange = [this] (double p) { positionChanged (p); };

    settings = engine.getSettingsManager().getUiState();

    if (! settings.hasProperty (ids::keyboardViewportFirstOctave))
        settings.setProperty (ids::keyboardViewportFirstOctave, 2, nullptr);

    settings.addListener (this);
}

ChromaticKeyboardViewport::~ChromaticKeyboardViewport()
{
    settings.removeListener (this);
    position.onChange = nullptr;
}

void ChromaticKeyboardViewport::restoreFromSettings()
{
    const double page = static_cast<double> (settings.getProperty (ids::keyboardViewportFirstOctave, 2));
    position.setPosition (page);
    // setPosition notifies only on a change; the layout may have moved the view anyway.
    setViewPositionProportionately (position.getPosition() / numPages, 0.0);
}

void ChromaticKeyboardViewport::positionChanged (double newPosition)
{
    setViewPositionProportionately (newPosition / numPages, 0.0);
    // Leaving this listener out keeps the write from coming back through valueTreePropertyChanged.
    settings.setPropertyExcludingListener (this, ids::keyboardViewportFirstOctave, newPosition, nullptr);
}

void ChromaticKeyboardViewport::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != settings || property != ids::keyboardViewportFirstOctave)
        return;

    position.setPosition (static_cast<double> (tree.getProperty (property)));
}

void ChromaticKeyboardViewport::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (! wheel.isInertial && wheel.deltaX != 0.0f)
    {
        wheelScrolling = true;
        // deltaX is the step of this one event, not the distance from the start of the gesture, so
        // each event begins its own drag.
        position.beginDrag();
        position.drag (-static_cast<double> (wheel.deltaX));
    }
    else if (wheelScrolling)
    {
        // The first inertial event, or one without sideways movement, ends the drag; the flag
        // keeps later ones from ending it again.
        position.endDrag();
        wheelScrolling = false;
    }
}
} // namespace brc
