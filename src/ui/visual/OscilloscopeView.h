#pragma once

#include "ui/toolkit/controls/FadingComp.h"
#include "ui/visual/OscilloscopeRenderProgram.h"
#include "ui/visual/RenderView.h"

namespace brc
{
class VisualizerPrograms;

/**
    Shows one oscilloscope program in a synth panel. It has no timer: it is drawn in every GL
    frame, and frames come from repaints anywhere in the main window. Fading blends the trace
    from the panel colour towards Palette::control.

    Setting up (the synth panel, only with OpenGL on): make the view with the panel colour, pick
    the program with programForModule, set the program's background to Palette::background and
    its line to the panel colour, setProgram, register the view with the context manager, add it
    as a child. Without OpenGL the panel shows an OscilloscopeCover instead.

    Threads: message thread, except the GL callbacks of the render view.
*/
class OscilloscopeView : public OpenGLUtil::RenderView,
                         public FadingComp
{
public:
    explicit OscilloscopeView (juce::Colour panelColour);
    ~OscilloscopeView() override;

    /** Replaces the shown program (the previous one is removed from the view). Before the view
        is registered. Message thread. */
    void setProgram (OscilloscopeRenderProgram* program);
    OscilloscopeRenderProgram* getProgram() const noexcept { return program; }

    /** Oscilloscope A for the module "Synth-Engines1", B for any other. */
    static OscilloscopeRenderProgram& programForModule (VisualizerPrograms& programs, const juce::String& moduleId);

    /** The line colour: the panel colour blended towards Palette::control by the fade amount. */
    void onAlphaChanged() override;

private:
    juce::Colour panelColour;
    OscilloscopeRenderProgram* program = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscilloscopeView)
};

/** What a synth panel shows in place of its oscilloscope: its whole area in
    Palette::background. Message thread. */
class OscilloscopeCover : public juce::Component
{
public:
    OscilloscopeCover();
    void paint (juce::Graphics& g) override;
};
} // namespace brc
