/*
 * Stacks a painted title, the master slider and the width control in one column, and registers the
 * parts that fade together. The title is no component: resized() reserves its rectangle and
 * paint() draws into it.
 */
#include "ui/editor/sound/VolumePanel.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
VolumePanel::VolumePanel (Engine& e, EditorInterface& ed)
    : engine (e), editor (ed),
      masterSlider (std::make_unique<MasterVolumeLimiterSlider> (e, ed)),
      widthControl (std::make_unique<StereoParamControl> (e, ed, "MasterFx-MasterFx0-Limiter1-Width"))
{
    widthControl->setAccentColour (Palette::accent);
    addAndMakeVisible (*masterSlider);
    addAndMakeVisible (*widthControl);

    // The slider's own fading children are registered one by one instead of the slider itself; the
    // width control is registered whole.
    for (auto* c : masterSlider->getFadingChildren())
        addFadingComp (c);
    addFadingComp (widthControl.get());
}

VolumePanel::~VolumePanel() = default;

void VolumePanel::resized()
{
    const auto b = getLocalBounds().toFloat();
    juce::FlexBox flex;
    flex.flexDirection = juce::FlexBox::Direction::column;
    // The slider takes the height the fixed parts leave. At a height of 300 the column has 268, so
    // the slider gets 268 - 24 - 12 - 12 - 28 = 192.
    flex.items = {
        juce::FlexItem().withHeight (24.0f).withMargin ({ 0.0f, 0.0f, 12.0f, 0.0f }),
        juce::FlexItem (*masterSlider).withFlex (1.0f).withMargin ({ 0.0f, 0.0f, 12.0f, 0.0f }),
        juce::FlexItem (*widthControl).withHeight (28.0f),
    };
    flex.performLayout (juce::Rectangle<float> (b.getX(), b.getY() + 16.0f, juce::jmax (0.0f, b.getWidth()),
                                                juce::jmax (0.0f, b.getHeight() - 32.0f)));
    titleArea = flex.items[0].currentBounds;
}

void VolumePanel::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 16.0f);
    g.setColour (Palette::textDim);
    g.setFont (getFont (24));
    g.drawText ("Main", titleArea, juce::Justification::centred, false);
}
} // namespace brc
