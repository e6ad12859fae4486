#pragma once

#include "graph/ModuleInfo.h"
#include "params/AudioParam.h"
#include "ui/toolkit/controls/FadingComp.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace brc
{
class AudioModule;
class Engine;

/**
    The small animated picture of an effect in its slot. It follows the audio level of its
    chain (engine A's or B's level after the crossfader for the insert chains, the master
    output's for the master chain) on a 50 Hz tick and the parameters of its module; the
    drawings are the subclasses'.

    The tick runs only while the animation is shown: hiding it (or any of its parents) stops
    the timer, showing it again starts it with a fresh clock, so a hidden slot costs nothing.

    The fade amount (the slot's on/off dimming) is read by the drawings: 0 is the normal look,
    1 the dimmed look of a switched-off effect.

    Message thread only.
*/
class FXAnimation : public juce::Component,
                    public AnimationTimer,
                    public FadingComp,
                    public AudioParam::Listener
{
public:
    FXAnimation (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);
    ~FXAnimation() override;

    /** Refreshes level from the chain's meters (does not repaint). */
    void advanceAnimation() override;

    void onAlphaChanged() override { repaint(); }
    void audioParamChanged (const juce::String&, int, float, int) override {}

    void visibilityChanged() override { updateTicking(); }
    void parentHierarchyChanged() override;

    /** True while the 50 Hz tick runs. */
    bool isTicking() const { return isTimerRunning(); }

    /** How many times a tick found the picture changed and asked for it to be drawn again. */
    int getFrameRequests() const noexcept { return frameRequests; }

    /** True for the ids of the insert chains ("InsertFx..."). */
    static bool isInsertChainId (const juce::String& moduleId);
    /** 1 when the first run of digits starting at the first '0' or '1' of the id is exactly
        "1", else 0 ("InsertFx-InsertFx1-Chorus1" gives 1, "InsertFx-InsertFx0-Crusher3" 0). */
    static int chainIndexOf (const juce::String& moduleId);
    /** The mean of two RMS readings in dB (-100 for silence), held to -60..0 and mapped to 0..1
        by the range. */
    static float levelFromReadings (float a, float b, const juce::NormalisableRange<float>& range);

    /** The animation of a slot's effect type; null for types without one. */
    static std::unique_ptr<FXAnimation> create (Engine& engine, const ModuleInfo& module, const juce::Colour& colour);

    /** The colour taken toward `target` by p (0 or less: the colour, 1 or more: the target). */
    static juce::Colour toward (juce::Colour colour, juce::Colour target, float p);

    /** The normalised value of the module's parameter with that key (fallback when absent). */
    float normalised (AudioParam* param, float fallback = 0.0f) const;
    AudioParam* findParam (const juce::String& key) const;

    /** The master effects' level: (1.4 level)^0.3, or 0 while both dry/wet mixes are exactly 0
        (both must exist). */
    void shapeMasterLevel (AudioParam* drywetA, AudioParam* drywetB);

    /** A seed no other instance gets: each animation draws its own random sequence. */
    static juce::int64 freshSeed();
    /** Reseeds this instance's random source and remakes what was drawn from it (a fixed seed
        gives fixed frames). */
    virtual void reseed (juce::int64 seed) { random.setSeed (seed); }
    juce::Random random { freshSeed() };

    Engine& engine;
    const juce::Colour colour;
    const juce::String moduleId;
    const bool isInsertChain;
    const int chainIndex;
    juce::NormalisableRange<float> levelRange { -60.0f, 0.0f };
    float level = 0.0f;

    /** The height a master slot gives the animation's band, when the animation asks for one
        (none does; the band is then 204 px). */
    std::optional<float> preferredHeight;

protected:
    /** Asks for a repaint when the values this frame is drawn from (the level, the state the
        subclass moved, the parameters it reads when painting) differ from those of the last
        frame asked for: a picture that does not move is not drawn again. The fade repaints by
        itself (onAlphaChanged), and so do resizing and showing. */
    void repaintIfChanged (std::initializer_list<float> frameInputs);

    /** For animations that never tick (the EQ display draws on its own timer). */
    bool ticks = true;
    /** Ticks per second while shown. */
    int tickRate = 50;

private:
    void updateTicking();

    AudioModule* crossfader = nullptr;
    AudioModule* outModule = nullptr;
    std::vector<float> lastFrameInputs;
    int frameRequests = 0;

    struct Watcher;
    std::unique_ptr<Watcher> watcher;
};
} // namespace brc
