#pragma once

#include "ui/sampler/ItemsBrowserButton.h"
#include "ui/sampler/SampleBrowserPopup.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
class Engine;
class EditorInterface;
class SamplerInterface;

/**
    What the single-sample panel shows while its sampler holds no sample: an invitation to drop
    a file (naming the formats a drop takes) and the "(Choose a Sample)" button.

    Message thread only.
*/
class SampleEmptyState : public juce::Component,
                         public FadingCompContainer
{
public:
    SampleEmptyState (Engine& engine, SamplerInterface& sampler, EditorInterface* editor, juce::Colour colour);

    juce::String getTitle() const { return "Let's load a sample!"; }
    juce::String getSubtitle() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void onAlphaChanged() override { repaint(); }

    ItemsBrowserButton browseButton;
    /** The browser the button opens (none without an editor). */
    std::unique_ptr<SampleBrowserLauncher> browser;

private:
    Engine& engine;
    SamplerInterface& sampler;
    EditorInterface* editor;
    juce::Colour colour;
};
} // namespace brc
