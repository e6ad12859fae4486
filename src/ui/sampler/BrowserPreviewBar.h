#pragma once

#include "core/PropertyStorage.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/visual/PreviewWaveformView.h"

namespace brc
{
class Engine;

/** A browser's header strip: the selected item's preview waveform and the preview switch, kept
    in the setting it is given (switching it off stops a preview that plays). Message thread
    only. */
class BrowserPreviewBar : public juce::Component
{
public:
    BrowserPreviewBar (Engine& engine, juce::Colour colour, PropertyStorage::Key previewSetting);

    void resized() override;

    PreviewWaveformView waveform;
    RoundedButton previewToggle;

private:
    Engine& engine;
};
} // namespace brc
