#pragma once

#include "params/AudioParam.h"
#include "ui/editor/sound/InnerPanel.h"
#include "ui/sampler/WaveSelectorButtons.h"
#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/controls/ParamSliders.h"
#include "ui/visual/WaveDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace brc
{
/**
    One LFO of the modulation group ("Modulation-Modulation0-Lfo1" or "-Lfo2") in three columns:
    the title over the rate, tempo-sync, fade-in and bipolar controls on the left; the wave
    display over the shape buttons in the centre; the level as a vertical slider on the right.

    The rate shows in Hz while the LFO runs free and as a beat division while it is synced to
    tempo: two number fields share one place, and which one shows follows the sync parameter
    itself, however it changes (a click on the sync switch, a preset, host automation, a macro).

    Message thread, except audioParamChanged (the thread that changed the sync parameter; it only
    stores the state and asks the message thread to swap the fields).
*/
class LfoPanel : public InnerPanel,
                 public AudioParam::Listener,
                 public juce::AsyncUpdater
{
public:
    LfoPanel (Engine& engine, EditorInterface& editor, const juce::String& moduleId, juce::Colour accent);
    ~LfoPanel() override;

    /** The sync parameter's changes only: stores the state, then swaps the rate fields at once
        on the message thread or asynchronously from any other thread. Any thread; no lock, no
        allocation of its own. */
    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;

    /** Shows the beat-division rate while synced, the Hz rate otherwise; nothing without a
        sync parameter. Message thread. */
    void handleAsyncUpdate() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** "LFO 1" or "LFO 2" for a module id with an "Lfo1" or "Lfo2" part, else empty. */
    static juce::String titleForModule (const juce::String& moduleId);

    juce::String displayTitle;
    WaveSelectorButtons shapeSelector;
    ToggleButtonSwitch syncSwitch, bipolarSwitch;
    std::atomic<bool> isSynced { true };
    ParamNumberSlider rateBpm, rateHz, fadeSlider;
    ParamSlider levelSlider;
    WaveDisplay waveDisplay;
    juce::Rectangle<float> titleArea, waveArea;

private:
    AudioParam* syncParam = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPanel)
};
} // namespace brc
