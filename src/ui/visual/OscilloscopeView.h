#pragma once

#include "core/StateListeners.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/TimerWhileShowing.h"
#include "ui/visual/OscilloscopeRenderProgram.h"
#include "ui/visual/RenderView.h"

namespace brc
{
class PresetManager;
class VisualizerPrograms;

/**
    Shows one oscilloscope program in a synth panel. While it is showing and not covered, it
    looks 40 times a second whether its picture moves (the engine fed sound, or the last frame
    drew something new) and only then asks for a GL frame: a silent scope comes to rest on its
    last picture and costs nothing, and a hidden or covered one asks for nothing (covered, its
    program keeps the picture it has). It is also drawn in the frames that repaints elsewhere in
    the window cause. Fading blends the trace from the panel colour towards Palette::control.

    Setting up (the synth panel, only with OpenGL on): make the view with the panel colour, pick
    the program with programForModule, set the program's background to Palette::background and
    its line to the panel colour, setProgram, register the view with the context manager, add it
    as a child. Without OpenGL the panel shows an OscilloscopeCover instead.

    Threads: message thread, except the GL callbacks of the render view.
*/
class OscilloscopeView : public OpenGLUtil::RenderView,
                         public FadingComp,
                         private juce::Timer,
                         private PresetStateListener
{
public:
    explicit OscilloscopeView (juce::Colour panelColour);
    ~OscilloscopeView() override;

    /** From now on every preset load clears the trace (the flat line until the new preset's
        sound arrives), instead of leaving the previous preset's last picture up. The manager
        outlives the view. Message thread. */
    void followPresetLoads (PresetManager& presets);

    /** Replaces the shown program (the previous one is removed from the view). Before the view
        is registered. Message thread. */
    void setProgram (OscilloscopeRenderProgram* program);
    OscilloscopeRenderProgram* getProgram() const noexcept { return program; }

    /** Oscilloscope A for the module "Synth-Engines1", B for any other. */
    static OscilloscopeRenderProgram& programForModule (VisualizerPrograms& programs, const juce::String& moduleId);

    /** The line colour: the panel colour blended towards Palette::control by the fade amount. */
    void onAlphaChanged() override;

    /** One look at the program (what the shared 40 Hz pulse does); true when the picture moved
        and wants a frame. */
    bool checkForMovement();


private:
    void timerCallback() override { checkForMovement(); }
    void presetStateChanged (juce::ValueTree&) override {}
    void presetStateReplaced (juce::ValueTree&) override;
    void viewResized() override;
    bool shouldKeepPicture() const override;

    juce::Colour panelColour;
    OscilloscopeRenderProgram* program = nullptr;
    PresetManager* presetManager = nullptr;
    juce::uint32 lastSoundingPushes = 0;
    std::atomic<bool> still { true };
    TimerWhileShowing ticking { *this, *this, TimerWhileShowing::sharedPulse };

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
