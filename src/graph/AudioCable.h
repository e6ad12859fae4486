#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace brc
{
class Input;
class Output;

/** A runtime cable: carries channel 0 of one output port, scaled by an atomic gain, into one
    input port, where the input's summing step adds it up with the input's other cables.

    Two kinds exist. A fixed cable (laid by the default wiring) has an empty uuid and carries its
    source at gain 1 for its whole life. A connection cable is made for one connection of the
    preset: it keeps the connection's uuid text and follows the connection tree's "amount" and
    "invert" properties (gain = amount, sign flipped when inverted; an absent amount counts as 1,
    the default that the connection itself shows; an amount that is not finite gives 0).

    The cable belongs to its destination input's cable list; it keeps no pointer to its
    connection object, only the two values, which keep the connection's tree alive.

    Construction, destruction and valueChanged run on the message thread; the audio thread only
    loads the gain.
*/
class AudioCable : public juce::ReferenceCountedObject,
                   private juce::Value::Listener
{
public:
    /** A fixed cable: empty uuid, gain 1 for ever. Message thread; allocates. */
    AudioCable (Input* destinationInput, Output* sourceOutput);

    /** A connection cable for the connection with the given uuid text whose tree is
        connectionState. The amount value is bound through undoManager (may be null). Message
        thread; allocates. */
    AudioCable (const juce::String& connectionUuid, const juce::ValueTree& connectionState,
                juce::UndoManager* undoManager, Input* destinationInput, Output* sourceOutput);

    ~AudioCable() override;

    /** The factor the summing step applies; any thread (one atomic load). The destination
        module's summing plan copies it when the plan is made and whenever the connection
        changes it (updateGain): a gain stored directly takes effect at the next plan. */
    float getGain() const noexcept { return gain.load (std::memory_order_relaxed); }

    /** The gain a connection tree's "amount" and "invert" give: the amount as float (1 when the
        property is absent, 0 when it is not a finite number), negated when invert is true.
        Any thread; no allocation. */
    static float computeGain (const juce::var& amountValue, const juce::var& invertValue) noexcept;

    const juce::String uuid;
    Output* const source;
    Input* const destination;
    std::atomic<float> gain { 1.0f };
    juce::Value amount;
    juce::Value invert;

private:
    void valueChanged (juce::Value&) override;
    void updateGain();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCable)
};
} // namespace brc
