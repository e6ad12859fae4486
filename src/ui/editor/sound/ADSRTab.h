#pragma once

#include "ui/editor/sound/InnerPanel.h"
#include "ui/toolkit/controls/ADSRParamControl.h"
#include "ui/toolkit/controls/PanelSwitcher.h"
#include "ui/toolkit/controls/ParamSliders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
/**
    One envelope's page: the curve editor on top and, in a 68 px row below, the attack, decay,
    sustain, release and amount fields (hovering a field lights its handle on the curve), a
    thin divider before the amount. Every control is bound to the envelope module's own
    parameters.

    Message thread only.
*/
class ADSRTab : public juce::Component,
                public FadingCompContainer
{
public:
    /** moduleId: the envelope module ("Synth-ADSR1"...); its "-Attack", "-Decay", "-Sustain",
        "-Release" and "-Level" (the amount) parameters are shown. */
    ADSRTab (Engine& engine, EditorInterface& editor, juce::Colour colour, const juce::String& moduleId);
    ~ADSRTab() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    std::unique_ptr<ParamNumberSlider> attack, decay, sustain, release, amount;
    std::unique_ptr<ADSRParamControl> envelope;
};

/**
    The envelopes of an engine's controls page: the "Vol", "Filter" and "Pitch" tabs (the
    amplitude, filter and pitch envelopes) over their pages. The chosen tab is the setting
    "activeModPanel1", shared by both engine columns (default "Filter"; a stored value outside
    the tabs reads as the default).

    Message thread only.
*/
class ModPanel : public InnerPanel
{
public:
    ModPanel (InnerPanel& parent, const juce::String& envelope1Id, const juce::String& envelope2Id,
              const juce::String& envelope3Id);
    ~ModPanel() override;

    void resized() override;

    std::unique_ptr<ADSRTab> tabs[3];
    std::unique_ptr<PanelSwitcher> switcher;
};
} // namespace brc
