#pragma once

#include "core/Message.h"
#include "library/Sample.h"
#include "ui/palette/RootNoteButton.h"
#include "ui/sampler/ItemsBrowserButton.h"
#include "ui/sampler/PlayPositionOverlay.h"
#include "ui/sampler/SampleEditorOverlay.h"
#include "ui/sampler/WarpComboBox.h"
#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/controls/ParamSliders.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"
#include "ui/visual/WaveformView.h"

namespace brc
{
class EditorInterface;
class SamplerInterface;

/**
    The panel of a single-sample engine: the sample's waveform with the editing overlay and the
    play cursor, a row of toggles (chord root, reverse, key follow, loop) and fade controls, and
    a strip with the sample's name, its root note, fine tune, warp and volume.

    samplerPrefix is the sampler module's parameter prefix ("Synth-Sampler1"), enginesPrefix the
    engines module's ("Synth-Engines1"). The root-note picker opens only while the engine is on.

    Message thread only.
*/
class SampleEditor : public juce::Component,
                     public MessageListener,
                     public FadingCompContainer,
                     private juce::Value::Listener
{
public:
    SampleEditor (Engine& engine, EditorInterface& editor, SamplerInterface& sampler, const juce::String& viewId,
                  const juce::String& samplerPrefix, const juce::String& enginesPrefix, juce::Colour engineColour);
    ~SampleEditor() override;

    void setSample (Sample::Ptr sample);
    Sample::Ptr getSample() const { return sample; }

    /** Follows the sampler's status: no sample (4) drops the editor's sample. */
    void refreshState();

    void messageReceived (const Message& message) override;
    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** Opens the root-note picker over the root-note button; false (nothing opened) while the
        engine is off or without a sample. */
    bool openRootNotePicker();

    WaveformView waveformView;
    PlayPositionOverlay playPositionOverlay;
    SampleEditorOverlay overlay;
    ParamRoundedButton chordRootButton;
    RoundedButton reverseButton, loopButton;
    ParamRoundedButton keyfollowButton;
    std::unique_ptr<ParamNumberSlider> fadeInSlider, fadeOutSlider, crossfadeSlider, tuneSlider, volumeSlider;

private:
    void followFadeValue (ParamNumberSlider& slider, const juce::Value& value);

public:
    RootNoteButton rootNoteButton;
    std::unique_ptr<BRCParamComboBoxLNF> comboLook;
    WarpComboBox warpBox;
    ItemsBrowserButton browserButton;
    juce::Component::SafePointer<juce::CallOutBox> pickerBox;

private:
    void valueChanged (juce::Value&) override;

    /** Points the fade-in, fade-out and crossfade sliders at the sample's "attack", "decay" and
        "loopCrossFade" (the sample first takes the parameters' values); without a sample they
        hold their own values. */
    void bindFadeSliders();

    Engine& engine;
    EditorInterface& editor;
    SamplerInterface& sampler;
    const juce::String enginesPrefix;
    juce::Colour engineColour;
    Sample::Ptr sample;
    juce::CriticalSection stateLock;
    juce::Path stripPath;
};
} // namespace brc
