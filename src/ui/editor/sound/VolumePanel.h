#pragma once

#include "ui/editor/sound/MasterVolumeLimiterSlider.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/ParamSliders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
class Engine;
class EditorInterface;

/**
    The "Main" panel of the "Mix" tab: the master level with its meters and the limiter's
    threshold (MasterVolumeLimiterSlider) over the limiter's stereo width, fading as one.

    Message thread only.
*/
class VolumePanel : public juce::Component,
                    public FadingCompContainer
{
public:
    VolumePanel (Engine& engine, EditorInterface& editor);
    ~VolumePanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    Engine& engine;
    EditorInterface& editor;
    std::unique_ptr<MasterVolumeLimiterSlider> masterSlider;
    std::unique_ptr<StereoParamControl> widthControl;
    juce::Rectangle<float> titleArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumePanel)
};
} // namespace brc
