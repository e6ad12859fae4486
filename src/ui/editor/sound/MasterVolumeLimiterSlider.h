#pragma once

#include "ui/toolkit/controls/TimerWhileShowing.h"

#include "core/Message.h"
#include "ui/editor/macros/MacroDropTargetSlider.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/looks/SliderLooks.h"
#include "ui/toolkit/popups/MacroDot.h"
#include "ui/toolkit/popups/PopupComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace brc
{
class AudioModule;
class AudioParam;
class EditorInterface;
class Engine;

/** The level readouts' text of a dB value: "+12", "+3.4", "-0.0", "-6.5", "-42"; at -100 or
    below a tab and "-∞" with infinitySign, "-" without. Any thread. */
juce::String formatMeterDb (float db, bool infinitySign);

/** The threshold bubble's text: "OFF" above 2.1 dB, a tab, "-∞" and " dB" at -60 or below,
    "0 dB" near 0, whole numbers beyond ±10, else one decimal ("-3.0 dB"). Any thread. */
juce::String formatThresholdDb (float db);

/**
    The master output stage: a vertical fader on the output module's level (-60 to +3 dB) over
    the left and right output peak meters, with the peak readout above, a peak-hold readout that
    falls back after 6 seconds (red from +0.1 dB), an editable level text below, the limiter's
    gain-reduction bars beside the meters, and a thin slider around the fader for the limiter's
    threshold (the "maximizer"; 2.1 dB and above switch the limiter off) with its value bubble.
    Both sliders take macro drops and show macro dots.

    Message thread only. The meters are the modules' atomic meter values, polled at 80 Hz.
*/
class MasterVolumeLimiterSlider : public juce::Component,
                                  public MessageListener,
                                  public FadingCompContainer
{
public:
    MasterVolumeLimiterSlider (Engine& engine, EditorInterface& editor);
    ~MasterVolumeLimiterSlider() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void messageReceived (const Message&) override;

    /** One meter tick: the peaks (dB), the limiter's reductions (dB), the peak hold. */
    void pollMeters();

    /** Places the threshold bubble and dot at the threshold thumb's height. */
    void placeThresholdPopup();

    /** A linear meter value in dB: 20 log10, at least -100, -100 for 0 or below. */
    static float meterToDb (float value) noexcept;

    /** How long a raised peak hold stays (ms). */
    static constexpr int peakHoldMilliseconds = 6000;

    Engine& engine;
    EditorInterface& editor;
    const juce::String levelParamID { "MasterFx-MasterFx0-OutModule1-Level" };
    const juce::String thresholdParamID { "MasterFx-MasterFx0-Limiter1-Threshold" };
    AudioModule* outModule = nullptr;
    AudioModule* limiterModule = nullptr;
    std::unique_ptr<MacroDot> levelDot, thresholdDot;
    VolumeSliderStyle levelStyle;
    MaximizerSliderStyle thresholdStyle;
    std::unique_ptr<MacroDropTargetSlider> levelSlider;
    AudioParam* levelParam = nullptr;
    juce::Label valueLabel;
    std::unique_ptr<MacroDropTargetSlider> thresholdSlider;
    AudioParam* thresholdParam = nullptr;
    std::unique_ptr<PopupValueLabel> thresholdPopup;

    juce::Rectangle<float> thresholdArea, trackArea, meterAreaLeft, meterAreaRight, reductionAreaLeft,
        reductionAreaRight, levelReadoutArea, peakHoldArea, levelCaptionArea, peakCaptionArea;

    /** The captions above the two readouts, which alone did not say what they measure. */
    static constexpr const char* levelCaption = "Output";
    static constexpr const char* peakCaption = "Peak hold";
    juce::ColourGradient meterGradient;
    float peakLeftDb = 0.0f, peakRightDb = 0.0f;
    float reductionLeftDb = 0.0f, reductionRightDb = 0.0f;
    float peakHoldDb = -100.0f;
    juce::Time peakHoldTime;
    juce::NormalisableRange<float> levelRange { -60.0f, 3.0f };

    /** The clock of the peak hold (tests replace it). */
    std::function<juce::Time()> now = [] { return juce::Time::getCurrentTime(); };

private:
    bool keepsHelpText() const;
    void afterExit();

    struct MeterTimer : juce::Timer
    {
        explicit MeterTimer (MasterVolumeLimiterSlider& o) : owner (o) {}
        void timerCallback() override { owner.pollMeters(); }
        MasterVolumeLimiterSlider& owner;
    };
    MeterTimer meterTimer { *this };
    TimerWhileShowing meterTicks { *this, meterTimer, 12 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterVolumeLimiterSlider)
};
} // namespace brc
