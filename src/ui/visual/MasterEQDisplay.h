#pragma once

#include "ui/toolkit/controls/TimerWhileShowing.h"

#include "graph/ModuleInfo.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/PlainSliders.h"
#include "ui/visual/FilterVisualizer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace brc
{
class Engine;
class FilterResponseManager;

/**
    The picture of a master EQ slot: the three bands' responses, their sum and a handle per band,
    drawn by a FilterVisualizer from the Engine's FilterResponseManager for the module. Every
    20 ms, while the display shows, the manager designs the bands again and the visualiser takes
    the new designs; it repaints only when a design, a handle's place or a band's on state
    changed, so a display nobody touches costs no painting.

    The band values live in zero-sized, parameter-bound holders (reverse sliders for frequency,
    Q and gain, a combo box for the type, a toggle for on/off); dragging a handle writes the
    frequency and gain parameters through them, double-clicking a handle resets frequency and
    gain to their defaults. A band switched off is neither drawn nor counted in the sum and its
    handle is hidden. A module id other than the three master EQ ids has no manager: the display
    then shows the flat line of no band and no handles.

    Message thread only.
*/
class MasterEQDisplay : public juce::Component,
                        public juce::Timer,
                        public juce::Button::Listener,
                        public FilterVisualizer<double>::Listener,
                        public FadingComp
{
public:
    MasterEQDisplay (Engine& engine, const ModuleInfo& eqModuleInfo, const juce::Colour& colour);
    ~MasterEQDisplay() override;

    void resized() override;

    /** Designs again and hands the new coefficients to the visualiser (every 20 ms); true when
        the picture changed (and the visualiser was repainted). */
    bool update();
    void timerCallback() override { update(); }

    void buttonClicked (juce::Button*) override;
    void bandDoubleClicked (int band) override;
    void onAlphaChanged() override;

    /** Band 0..2 on or off: its frequency slider and type box follow, and the visualiser shows
        or drops the band. */
    void setBandEnabled (int band, bool on);

    FilterVisualizer<double>& getVisualizer() noexcept { return visualizer; }
    ReverseSlider* getFrequencySlider (int band) { return frequencySliders[band]; }
    ReverseSlider* getGainSlider (int band) { return gainSliders[band]; }
    ReverseSlider* getQSlider (int band) { return qSliders[band]; }
    juce::ToggleButton& getOnButton (int band) { return onButtons[(size_t) band]; }
    juce::ComboBox& getTypeBox (int band) { return typeBoxes[(size_t) band]; }
    FilterResponseManager* getManager() const noexcept { return manager; }

    static constexpr int updateIntervalMs = 20;

private:
    Engine& engine;
    FilterVisualizer<double> visualizer;
    juce::OwnedArray<ReverseSlider> frequencySliders, qSliders, gainSliders;
    std::array<juce::ComboBox, 3> typeBoxes;
    std::array<juce::ToggleButton, 3> onButtons;
    std::array<std::unique_ptr<juce::ComboBoxParameterAttachment>, 3> typeAttachments;
    std::array<std::unique_ptr<juce::ButtonParameterAttachment>, 3> onAttachments;
    FilterResponseManager* manager = nullptr;
    std::vector<double> shown; // what the last picture was drawn from
    TimerWhileShowing ticking { *this, *this, updateIntervalMs };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterEQDisplay)
};
} // namespace brc
