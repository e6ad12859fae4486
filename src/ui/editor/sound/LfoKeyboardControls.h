#pragma once

#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/controls/ParamSliders.h"
#include "ui/toolkit/controls/ParamUiBridge.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
class Engine;
class EditorInterface;

/**
    The "Keyboard" box of the "Modulation" tab: LFO 1's retrigger switch, the glide time (in
    milliseconds, or as a beat division while glide is synced to tempo), the tempo-sync switch
    and the pitch-bend amount, in one row. The two glide sliders share one place; which one shows
    follows the sync parameter however it changes (a click, a preset, automation, a macro).

    Message thread only.
*/
class LfoKeyboardControls : public juce::Component
{
public:
    LfoKeyboardControls (Engine& engine, EditorInterface& editor, const juce::String& keyFollowId,
                         const juce::String& lfo1Id, const juce::String& lfo2Id, const juce::Colour& accent);
    ~LfoKeyboardControls() override;

    /** Shows the beat-division glide slider while the sync parameter is on, else the
        millisecond one. */
    void updateGlideControl();

    void paint (juce::Graphics& g) override;
    void resized() override;

    Engine& engine;
    const juce::Colour accent;
    ParamSlider glideMs, glideBpm;
    ParamNumberSlider bendSlider;
    ToggleButtonSwitch retrigSwitch, glideSyncSwitch;

private:
    bool syncIsOn() const;

    AudioParam* syncParam = nullptr;
    std::unique_ptr<ParamUiBridge> syncFollower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoKeyboardControls)
};
} // namespace brc
