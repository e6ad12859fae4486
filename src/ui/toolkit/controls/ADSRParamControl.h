#pragma once

#include "ui/toolkit/controls/TimerWhileShowing.h"

#include "ui/toolkit/controls/ParamSliders.h"
#include "ui/visual/EnvelopeNoteFeedback.h"

#include <array>
#include <functional>

namespace brc
{
/**
    The envelope editor: an attack-decay-sustain-release curve drawn from four parameters, four
    handles on its corners (dragging one writes its parameter with source 6, one undo
    transaction and one gesture per drag), a dot per playing voice at its envelope position
    (80 Hz), and a handle lit while one of four linked components is hovered. Parameter changes
    reach it on the message thread only; its own writes (source 6) do not move it again. A
    missing parameter is skipped everywhere.

    Message thread only.
*/
class ADSRParamControl : public juce::Component,
                         public juce::Timer,
                         public FadingComp
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void envelopeStageDragged (int stage) = 0;
    };

    ADSRParamControl (Engine& engine, juce::Colour accent, const juce::String& attackId, const juce::String& decayId,
                      const juce::String& sustainId, const juce::String& releaseId, const juce::String& text1,
                      const juce::String& text2, const juce::String& valueSourceId, juce::Component* linked1,
                      juce::Component* linked2, juce::Component* linked3, juce::Component* linked4);
    ~ADSRParamControl() override;

    void addListener (Listener*);
    void removeListener (Listener*);

    /** Recomputes the corners from the four values and places the handles. */
    void updatePositions();

    /** Where a voice at that level of that stage (1..4) sits on the curve. */
    juce::Point<float> pointOnEnvelope (float level, int stage) const;

    /** Reads one voice's (stage, level); replaceable (tests). Default: the voice's envelope
        module's meter values 0 and 1. */
    std::function<std::pair<int, float> (int voice)> voiceState;

    ControlHandle& getHandle (int stage) noexcept { return *handles[(size_t) juce::jlimit (0, 3, stage - 1)]; }
    EnvelopeNoteFeedback& getDot (int voice) noexcept { return *dots[(size_t) voice]; }
    int getNumDots() const noexcept { return (int) dots.size(); }

    void resized() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void onAlphaChanged() override;

    std::string_view helpText;
    float attack = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f;
    float attackX = 0.0f, decayX = 0.0f, sustainY = 0.0f, releaseStartX = 0.0f, releaseEndX = 0.0f;
    int segmentWidth = 0, top = 12, bottom = 12, left = 12, innerHeight = 0, innerWidth = 0;
    float curvature = 0.5f;
    int dragHandle = 0;
    bool showFill = true;
    juce::Colour accent;

private:
    struct Stage
    {
        AudioParam* param = nullptr;
        juce::NormalisableRange<double> range;
        std::unique_ptr<ParamUiBridge> bridge;
    };

    float attackLevel (float t) const;
    float decayLevel (float s) const;
    float releaseLevel (float r) const;
    float& normOf (int stage);
    void parameterChanged (int stage, float plain, int source);
    void writeStage (int stage);
    int stageOfComponent (const juce::Component*) const;

    Engine& engine;
    std::array<std::unique_ptr<ControlHandle>, 4> handles;
    std::array<Stage, 4> stages;
    std::array<juce::Component*, 4> linked;
    juce::String text1, text2, valueSourceId;
    std::vector<std::unique_ptr<EnvelopeNoteFeedback>> dots;
    // The dots move at 80 Hz while the editor shows.
    TimerWhileShowing dotTicks { *this, *this, 12 };
    std::vector<Listener*> listeners;
};
} // namespace brc
