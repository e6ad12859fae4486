#pragma once

#include "dsp/ModuleFactory.h"
#include "params/AudioParam.h"
#include "params/ParameterIds.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>

/*  What the routing nodes, amplifiers, envelopes and other modulators share.

    Parameters. A module resolves each of its host parameters once, in its constructor, through
    a brc::ModuleParam of the expected kind: the id comes from buildModuleParamId, the lookup
    from the module context, and a parameter of another kind counts as missing. A missing
    parameter is not fatal: the handle then answers the default of the type's parameter table,
    so a module made without a parameter manager (tests, tools) behaves as a fresh preset does.
    Modules read each value once per block, lock-free.

    Smoothers. brcdsp::LinearSmoother is the linear ramp every module here uses: a step count
    set in prepare, a target, and one step per call of getNextValue. Whether a module calls it
    per sample or per block decides what the step count means.

    Meters. A meter is a std::atomic<float> written by the audio thread and read by the editor
    at any time; applyMeterBallistics gives it an instant rise and a linear fall over its
    smoother's step count, and an inactive module lets its meters settle at 0.001.
*/
namespace brcdsp
{
/** A linear ramp toward a target in a fixed number of steps.

    - setTarget: a target approximately equal to the current one changes nothing; with a step
      count of 0 or less the value jumps there; otherwise the ramp restarts from the current
      value and takes stepCount steps.
    - getNextValue: without remaining steps answers the target; otherwise takes one step (the
      last step lands exactly on the target) and answers the new current value.

    Any thread that owns it (one at a time); never allocates or blocks.
*/
class LinearSmoother
{
public:
    LinearSmoother() = default;

    /** Sets the ramp length (steps) and snaps the current value to the target. */
    void setStepCount (int numSteps) noexcept;

    int getStepCount() const noexcept { return stepCount; }

    /** Starts a ramp toward newTarget (see the class comment). */
    void setTarget (float newTarget) noexcept;

    /** Current value and target both become value; no ramp remains. */
    void setCurrentAndTarget (float value) noexcept;

    /** The current value jumps to the target; no ramp remains. */
    void snapToTarget() noexcept { setCurrentAndTarget (target); }

    /** One step of the ramp; the target when no ramp remains. */
    float getNextValue() noexcept;

    float getCurrentValue() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    int getRemainingSteps() const noexcept { return remaining; }
    bool isSmoothing() const noexcept { return remaining > 0; }

private:
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int remaining = 0;
    int stepCount = 0;
};
} // namespace brcdsp

namespace brc
{
//==============================================================================
/** The order in which module ids are shown to the user (a before b). Both ids are split at
    every "-"; when either has fewer than three parts the whole ids are compared as text.
    Otherwise the third parts (type and instance number, "Lfo2") are split before their first
    decimal digit: different prefixes compare as text, equal prefixes by the number (0 when
    there are no digits, saturating for absurdly long ones), so "Lfo2" comes before "Lfo10" and
    ids with equal third parts are not ordered. Any thread; allocates (message thread use). */
bool compareModuleIds (const juce::String& a, const juce::String& b);

//==============================================================================
/** The level an inactive module's meters settle at (not 0, so that the editor can tell a
    silent module from a switched-off one). */
inline constexpr float inactiveMeterLevel = 0.001f;

/** Meter ballistics: `meter` holds the value just measured. A rise above the smoother's
    current value is taken at once; a fall becomes the smoother's new target and one step of
    it is taken. The meter is then overwritten with the smoother's value. Audio thread; no
    allocation. */
void applyMeterBallistics (std::atomic<float>& meter, brcdsp::LinearSmoother& smoother) noexcept;

/** The step an inactive module's meter takes: measured value 0.001, then the ballistics. */
void applyInactiveMeterBallistics (std::atomic<float>& meter, brcdsp::LinearSmoother& smoother) noexcept;

/** The address the live-value table reads a meter through. The atomic float has the layout of
    a plain float on every platform we build for (checked at compile time), so a plain read of
    it sees either the old or the new value. */
float* meterAddress (std::atomic<float>& meter) noexcept;

/** 10^(dB * 0.05) when dB is above silenceDb, else 0. Any thread. */
float decibelsToGain (float decibels, float silenceDb) noexcept;

/** The bottom of the level controls' -60 dB travel (volumes, output gains), which their value
    text shows as "-inf dB": passed as silenceDb, that bottom is silence, not 60 dB down, and
    every value above it keeps its 10^(dB / 20). */
constexpr float levelSilenceDb = -60.0f;

/** Root mean square over the whole 64-sample port buffer; 0 for a buffer flagged clear.
    Any thread; no allocation. */
float portRms (const juce::AudioBuffer<float>& portBuffer) noexcept;

/** Largest absolute value of the first numSamples samples (0 for a buffer flagged clear). */
float portPeak (const juce::AudioBuffer<float>& portBuffer, int numSamples) noexcept;

/** portRms of the port, with portPeak of its whole length stored in peak, in one pass. */
float portRmsAndPeak (const juce::AudioBuffer<float>& portBuffer, float& peak) noexcept;

/** The first sample of a port: what a block-rate modulation input carries for the whole
    block. Audio thread; no allocation. */
inline float firstSample (const Node& port) noexcept
{
    return port.buffer.getSample (0, 0);
}

/** The first sample an input delivers (read in place when it is: Input::samples). */
inline float firstSample (const Input& port) noexcept
{
    return port.samples().getSample (0, 0);
}

/** As firstSample, but a port that carries the cleared mark answers 0 without its samples being
    read (a cleared port holds +0, the bits its first sample has): for a block-rate input whose
    source is usually silent, whose samples' line is then not touched. */
inline float firstSampleUnlessCleared (const Input& port) noexcept
{
    const Node& source = port.samplesPort();
    return source.buffer.hasBeenCleared() ? 0.0f : source.buffer.getSample (0, 0);
}

/** firstSampleUnlessCleared of the module's input at inputIndex (its place among the module's
    inputs): an input without a cable (AudioModule::inputHasNoCable) is its own port, so its
    in-place pointer is not read. Audio thread. */
inline float firstSampleUnlessCleared (const AudioModule& module, int inputIndex, const Input& port) noexcept
{
    const Node& source = module.inputHasNoCable (inputIndex) ? static_cast<const Node&> (port) : port.samplesPort();
    return source.buffer.hasBeenCleared() ? 0.0f : source.buffer.getSample (0, 0);
}

/** firstSample of the module's input at inputIndex: an input with cables as firstSample; one
    without a cable as firstSampleUnlessCleared above (a cleared port holds +0, so the answer has
    the bits firstSample gives), neither its in-place pointer nor, while it carries the cleared
    mark, its samples being touched. Audio thread. */
inline float firstSample (const AudioModule& module, int inputIndex, const Input& port) noexcept
{
    return module.inputHasNoCable (inputIndex) ? firstSampleUnlessCleared (module, inputIndex, port) : firstSample (port);
}

/** True when each of the first numSamples samples has the bit pattern of the first one (so a
    block of one gate code, or of one value, is told apart from any change). Audio thread. */
bool holdsOneValue (const float* samples, int numSamples) noexcept;

/** holdsOneValue of the first numSamples samples of a port's own buffer: answered without
    reading them when the port carries the cleared mark or its writer marked it holding one value
    in its current step (AudioModule::markHoldsOneValue). Audio thread. */
inline bool portHoldsOneValue (const Node& port, int numSamples) noexcept
{
    if (AudioModule::isMarkedHoldingOneValue (port) || port.buffer.hasBeenCleared())
        return true;

    return holdsOneValue (port.buffer.getReadPointer (0), numSamples);
}

/** portHoldsOneValue of the port an input delivers its samples from (its source when read in
    place, else its own buffer). Audio thread. */
inline bool holdsOneValue (const Input& input, int numSamples) noexcept
{
    return portHoldsOneValue (input.samplesPort(), numSamples);
}

/** Lets holdsOneValue take its AVX road where the processor has one (the default) or not (for
    tests of the other road); returns whether the AVX road is now taken. */
bool setHoldsOneValueWideLanes (bool on) noexcept;

/** The sub-block length a module renders: numSamples limited to 0 .. 64. Inline: every module
    step asks it. */
inline int clampBlockLength (int numSamples) noexcept
{
    return juce::jlimit (0, Node::maxBlockSize, numSamples);
}

/** A gate code (3 note start, 2 held, 1 note end, 0 no note) from a port sample, truncated
    toward zero; -1 for values that are no code at all (below 0 after truncation, 4 or more,
    not a number), which leave a gate-driven module unchanged. Inline: envelopes and LFOs call it
    for every sample. */
inline int gateCodeOf (float sample) noexcept
{
    // Truncation toward zero, done on the range check first so that no out-of-range or NaN
    // value is ever converted to int.
    if (! (sample > -1.0f && sample < 4.0f))
        return -1;

    return static_cast<int> (sample);
}

//==============================================================================
/** The defaults a module falls back on when one of its parameters is missing. */
namespace moduleparams
{
    /** The plain default of the type's parameter `key`, brought into its range as a fresh
        parameter would be; 0 for a key the type's table does not have. Message thread. */
    float findDefaultValue (const juce::String& typeName, const juce::String& key);

    /** The choice texts of a choice parameter of the type; empty when there is none. */
    juce::StringArray findChoices (const juce::String& typeName, const juce::String& key);

    /** The range of a float parameter of the type; the identity range 0..1 when unknown. */
    juce::NormalisableRange<float> findRange (const juce::String& typeName, const juce::String& key);
} // namespace moduleparams

/** A module's handle on one of its host parameters. The module never owns the parameter,
    which outlives the graph.

    resolve runs once on the construction thread. Every read afterwards is one relaxed atomic
    load (or the fallback constant), safe on the audio thread.
*/
template <typename ParamClass>
class ModuleParam
{
public:
    /** Looks up buildModuleParamId (record, key) in the context and keeps it when it is of
        this handle's kind; otherwise keeps the table default. Message thread; allocates. */
    void resolve (const ModuleInfo& record, const ModuleContext& context, const char* key)
    {
        param = dynamic_cast<ParamClass*> (context.findParam (buildModuleParamId (record, key)));

        if (param == nullptr)
        {
            fallbackValue = moduleparams::findDefaultValue (record.type, key);

            if (fallback == nullptr)
                fallback = std::make_unique<Fallback>();

            if constexpr (std::is_same_v<ParamClass, ChoiceParam>)
                fallback->choices = moduleparams::findChoices (record.type, key);

            if constexpr (std::is_same_v<ParamClass, FloatParam>)
                fallback->range = moduleparams::findRange (record.type, key);
        }
    }

    /** The current plain value (bool 0 or 1, choice the index). Audio thread. */
    float get() const noexcept { return param != nullptr ? param->get() : fallbackValue; }

    /** The value rounded to a whole number: the choice index or the integer. Audio thread. */
    int getIndex() const noexcept { return juce::roundToInt (get()); }

    /** The current value on the parameter's normalised 0-1 scale. Audio thread. */
    float getNormalised() const noexcept
    {
        if (param != nullptr)
            return param->getValue();

        return hasFallbackRange() ? fallback->range->convertTo0to1 (fallbackValue) : fallbackValue;
    }

    /** The plain value of a normalised position (limited to 0-1, snapped to the range's
        interval), through the parameter's own range. Audio thread. */
    float fromNormalised (float proportion) const noexcept
    {
        const auto limited = juce::jlimit (0.0f, 1.0f, proportion);

        if (param != nullptr)
            return param->convertFrom0to1 (limited);

        return hasFallbackRange() ? fallback->range->snapToLegalValue (fallback->range->convertFrom0to1 (limited))
                                  : limited;
    }

    /** The choice texts (choice parameters only; empty otherwise). */
    const juce::StringArray& getChoices() const noexcept
    {
        if constexpr (std::is_same_v<ParamClass, ChoiceParam>)
            if (param != nullptr)
                return param->getChoices();

        static const juce::StringArray noChoices;
        return fallback != nullptr ? fallback->choices : noChoices;
    }

    /** The parameter, or null when it was not found. */
    ParamClass* getParam() const noexcept { return param; }

private:
    // What a handle without its parameter falls back on besides the value, kept out of line:
    // a module reads its handles every block, and compact handles lie on a few cache lines
    // (each a pointer and a value) instead of one or two lines each.
    struct Fallback
    {
        juce::StringArray choices;
        std::optional<juce::NormalisableRange<float>> range;
    };

    bool hasFallbackRange() const noexcept { return fallback != nullptr && fallback->range.has_value(); }

    ParamClass* param = nullptr;
    float fallbackValue = 0.0f;
    std::unique_ptr<Fallback> fallback;
};

//==============================================================================
/** The MIDI notes a voice or the modulation level holds: a fixed set of 128 flags, so that the
    audio thread adds and removes notes without allocating. Notes outside 0..127 are ignored. */
class HeldNoteSet
{
public:
    /** Adds the note; false when it was held already or is out of range. */
    bool add (int note) noexcept;

    /** Removes the note; false when it was not held. */
    bool remove (int note) noexcept;

    bool contains (int note) const noexcept;
    int size() const noexcept { return static_cast<int> (notes.count()); }
    bool isEmpty() const noexcept { return notes.none(); }
    void clear() noexcept { notes.reset(); }

    /** The lowest and highest held note, -1 when none is held. */
    int lowest() const noexcept;
    int highest() const noexcept;

private:
    std::bitset<128> notes;
};
} // namespace brc
