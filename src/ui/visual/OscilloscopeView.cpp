#include "ui/visual/OscilloscopeView.h"

#include "core/Colours.h"
#include "ui/visual/VisualizerPrograms.h"

namespace brc
{
OscilloscopeView::OscilloscopeView (juce::Colour colour)
    : panelColour (colour)
{
    ticking.onShowingChanged = [this] (bool showing)
    {
        if (showing)
            requestFrame();
    };
}

OscilloscopeView::~OscilloscopeView() = default;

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
    const bool moved = program->takePictureChanged() || sounding != lastSoundingPushes;
    lastSoundingPushes = sounding;

    if (moved)
        requestFrameUnlessOneWasRendered();

    return moved;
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

    requestFrame();
}

OscilloscopeCover::OscilloscopeCover()
{
    setOpaque (true);
}

void OscilloscopeCover::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
}
} // namespace brc
