#pragma once

#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/ParamUiBridge.h"
#include "ui/toolkit/controls/TimerWhileShowing.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
class Engine;
class AudioModule;
class Lfo;
class ChoiceParam;
class BoolParam;
class FloatParam;

/**
    An LFO's shape selector drawn as its wave: a combo box of the shape choices whose face is the
    selected shape over the full width, repeated by the LFO's rate (1 to 10 cycles; synced
    divisions give the cycles of their factor) and scaled by its level. While the master output
    is louder than -48 dB, the part of the wave up to the LFO's current position is highlighted.
    Clicking opens the ordinary list of shapes.

    The wave is drawn into a cached image only when the shape, level or rate changes; parameter
    changes reach it through the toolkit's bridges, so the image is only ever drawn on the
    message thread. After a resize the display stays blank until the next such change.

    The 80 Hz timer runs only while the display is showing, and a tick repaints only when the
    playhead or the rate moved: a display whose LFO rests (silence) costs nothing.

    Message thread only.
*/
class WaveDisplay : public juce::ComboBox,
                    public FadingComp,
                    private juce::Timer
{
public:
    /** Samples per cycle of the drawn tables. */
    static constexpr int tableSize = 256;

    WaveDisplay (Engine& engine, const juce::String& lfoModuleId, const juce::String& phaseParamId, juce::Colour colour,
                 const juce::String& comboName);
    ~WaveDisplay() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** One tick of the 80 Hz timer: output gate, playhead, rate factor; a repaint when the
        playhead or the rate moved. */
    void timerCallback() override;

    /** The selection changed (a choice in the list, or the attachment following the shape
        parameter): that shape is drawn at once. */
    void valueChanged (juce::Value&) override;

    /** Draws the shape of that choice index into the image. */
    void renderWave (int shapeIndex);
    void updatePlayhead (float position);

    const juce::Image& getWaveImage() const noexcept { return image; }
    float getRateFactor() const noexcept { return rateFactor; }
    int getPlayheadX() const noexcept { return playheadX; }
    int getShapeIndex() const noexcept { return shapeIndex; }
    float getLevel() const noexcept { return level; }

    /** The rate factor of a synced division's text ("1/64" .. "full bar"); 0 for others. */
    static float syncedRateFactor (const juce::String& division);

private:
    void shapeArrived (float plainIndex);
    void levelArrived (float value);

    Engine& engine;
    std::unique_ptr<juce::ComboBoxParameterAttachment> shapeAttachment;
    ChoiceParam* shapeParam = nullptr;
    BoolParam* hostSyncParam = nullptr;
    FloatParam* speedParam = nullptr;
    FloatParam* levelParam = nullptr;
    ChoiceParam* speedBpmParam = nullptr;
    juce::String phaseParamId;
    juce::Colour colour;
    Lfo* lfo = nullptr;
    AudioModule* outModule = nullptr;
    juce::Image image;
    int shapeIndex = 1; // the first table is the second item's, as the display always started
    float playheadFraction = 0;
    int playheadX = 0;
    float level = 1;
    float rateFactor = 0;
    juce::NormalisableRange<float> levelRange { -60.0f, 0.0f };
    float outputLevel = 0;
    std::unique_ptr<ParamUiBridge> shapeBridge, levelBridge;
    TimerWhileShowing ticking { *this, *this, 12 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveDisplay)
};
} // namespace brc
