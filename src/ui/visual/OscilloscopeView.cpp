/*
 * Decides when the oscilloscope is worth a GL frame. A repeated look at the program checks its
 * flags and compares its count of sounding pushes with the last one, and asks for a frame only if
 * something moved; becoming visible, a preset load and a fade ask directly. The view holds plain
 * pointers to the program and the preset manager and deletes neither.
 */
#include "ui/visual/OscilloscopeView.h"

#include "core/Colours.h"
#include "library/PresetManager.h"
#include "ui/visual/VisualizerPrograms.h"

namespace brc
{
OscilloscopeView::OscilloscopeView (juce::Colour colour)
    : panelColour (colour)
{
    // Drawn only when its trace moved; once it rests, frames that repaints elsewhere cause put
    // back its copy.
    setKeepsPicture (true);

    ticking.onShowingChanged = [this] (bool showing)
    {
        if (showing)
            requestFrameForNewPicture();
    };
}

OscilloscopeView::~OscilloscopeView()
{
    if (presetManager != nullptr)
        presetManager->removePresetStateListener (this);
}

void OscilloscopeView::followPresetLoads (PresetManager& presets)
{
    // Leaving the earlier manager first keeps the view from being registered twice when the same
    // one is passed again.
    if (presetManager != nullptr)
        presetManager->removePresetStateListener (this);

    presetManager = &presets;
    presets.addPresetStateListener (this);
}

void OscilloscopeView::presetStateReplaced (juce::ValueTree&)
{
    if (program == nullptr)
        return;

    program->clearPicture();

    // Otherwise the clear stays pending, and checkForMovement finds it once the view is looked at
    // again.
    if (isShowing() && ! isCovered())
        requestFrameForNewPicture();
}

void OscilloscopeView::viewResized()
{
    if (program != nullptr)
        program->setLogicalWidth ((float) getWidth());
}

bool OscilloscopeView::checkForMovement()
{
    if (program == nullptr)
        return false;

    const bool covered = isCovered();
    program->setHeld (covered);

    if (covered)
        return false;

    const auto sounding = program->getNumSoundingPushes();
    // The order matters: while a clear is pending the changed flag is not taken, so it is still
    // there for a later look. The count is tested for inequality, so its wrap to zero does no
    // harm.
    const bool moved = program->isClearPending() || program->takePictureChanged() || sounding != lastSoundingPushes;
    lastSoundingPushes = sounding;

    still.store (! moved);

    if (moved)
        requestFrameForNewPicture();

    return moved;
}

bool OscilloscopeView::shouldKeepPicture() const
{
    // A moving trace is drawn anew in each of its frames: a copy would never be used.
    return still.load();
}

void OscilloscopeView::setProgram (OscilloscopeRenderProgram* newProgram)
{
    if (program != nullptr)
        removeProgram (program);

    program = newProgram;

    if (program != nullptr)
        addProgram (program);
}

OscilloscopeRenderProgram& OscilloscopeView::programForModule (VisualizerPrograms& programs, const juce::String& moduleId)
{
    return programs.getOscilloscope (moduleId == "Synth-Engines1" ? 0 : 1);
}

void OscilloscopeView::onAlphaChanged()
{
    if (program != nullptr)
        program->setLineColour (panelColour.interpolatedWith (Palette::control, alpha));

    requestFrameForNewPicture();
}

OscilloscopeCover::OscilloscopeCover()
{
    // JUCE may then skip painting what lies behind, which obliges paint to fill the whole area.
    setOpaque (true);
}

void OscilloscopeCover::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
}
} // namespace brc
