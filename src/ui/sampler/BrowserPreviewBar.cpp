/*
 * Builds a strip whose toggle starts from a stored setting and writes each click back to it, with
 * the waveform filling the space to the toggle's left.
 */
#include "ui/sampler/BrowserPreviewBar.h"

#include "core/Engine.h"
#include "library/previews/AudioPreviewManager.h"
#include "ui/sampler/SamplerIcons.h"

namespace brc
{
BrowserPreviewBar::BrowserPreviewBar (Engine& engineToUse, juce::Colour colour, PropertyStorage::Key previewSetting)
    : waveform (engineToUse, colour), previewToggle (engineToUse, {}), engine (engineToUse)
{
    waveform.firstChannelOnly = true;
    previewToggle.buttonStyle = 12;
    previewToggle.setPadding (0, 0);
    previewToggle.pillShape = true;
    previewToggle.setClickingTogglesState (true);
    auto onIcon = SamplerIcons::create (SamplerIcons::Icon::speakerOn);
    auto offIcon = SamplerIcons::create (SamplerIcons::Icon::speakerOff);
    previewToggle.setIcons (onIcon.get(), 6, offIcon.get(), 6);
    previewToggle.helpText = "Turn on/off preview";
    // The stored state is applied silently and before onClick is set, so creating the bar neither
    // rewrites the setting nor stops a preview.
    previewToggle.setToggleStateInstantly ((bool) engine.getPropertyStorage().getValue (previewSetting, true),
                                           juce::dontSendNotification);
    // The key is captured by value because the constructor's parameter is gone by the time of a
    // click.
    previewToggle.onClick = [this, previewSetting]
    {
        const bool on = previewToggle.getToggleState();
        engine.getPropertyStorage().setValue (previewSetting, on);
        if (! on)
            engine.getAudioPreviewManager().stopPreview();
    };

    addAndMakeVisible (waveform);
    addAndMakeVisible (previewToggle);
}

void BrowserPreviewBar::resized()
{
    auto r = getLocalBounds();
    previewToggle.setBounds (r.getRight() - 32, (r.getHeight() - 32) / 2, 32, 32);
    // In a bar 200 px wide the toggle starts at x 168 and the waveform ends at 156.
    waveform.setBounds (r.withRight (juce::jmax (0, previewToggle.getX() - 12)));
}
} // namespace brc
