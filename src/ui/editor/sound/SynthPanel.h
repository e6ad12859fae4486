#pragma once

#include "ui/sampler/WaveSelectorButtons.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/controls/ParamSliders.h"
#include "ui/visual/OscilloscopeView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
class Engine;
class EditorInterface;
class PanelManager;

/**
    The engine page of the "Synth" type: the engine's oscilloscope (only with OpenGL; a plain
    cover otherwise) with the mono/poly switch over its lower right corner, and a band along the
    bottom with the wave selector and the octave, pitch and volume fields. Every control is
    bound to the engine's own parameters.

    The OpenGL view draws over ordinary components, so a cover hides it whenever another page
    or tab is in front: any change of "openedPanelID" or "soundPanelOpenTabButtonId" of the
    panels tree covers it at once, and 200 ms later it is shown again only when the
    sound-design page and its "Sound" tab are in front.

    Message thread only.
*/
class SynthPanel : public FadingCompContainer,
                   public juce::Component,
                   public juce::ValueTree::Listener
{
public:
    SynthPanel (Engine& engine, EditorInterface& editor, juce::Colour colour, const juce::String& oscillatorModuleId,
                const juce::String& enginesModuleId);
    ~SynthPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void onAlphaChanged() override { repaint(); }

    OscilloscopeView* getOscilloscope() const noexcept { return oscilloscope.get(); }

    static constexpr int uncoverDelayMilliseconds = 200;

    Engine& engine;
    EditorInterface& editor;
    const juce::Colour colour;
    const juce::String enginesModuleId;
    OscilloscopeCover cover;
    WaveSelectorButtons waveSelector;
    ParamNumberSlider octave, pitch, volume;
    ParamRoundedButton monoPoly;

private:
    PanelManager* panels = nullptr;
    std::unique_ptr<OscilloscopeView> oscilloscope;
    juce::Path bottomBand;
};
} // namespace brc
