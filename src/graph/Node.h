#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace brc
{
class AudioModule;
class AudioCable;

/** A port of an audio module: one channel of 64 samples that the module reads (an input) or
    writes (an output). Inputs and outputs are told apart by their dynamic type.

    The port's id is the owning module's id, "-" and the port name
    ("Synth-Voice8-ADSR1-adsr_out"); it never changes. The buffer is created zeroed and carrying
    the cleared mark, and is sized once: nothing resizes it afterwards, so the audio thread can
    read and write it freely.
*/
class Node
{
public:
    /** Largest number of samples a port holds; the engine's sub-blocks are never longer. */
    static constexpr int maxBlockSize = 64;

    /** Message thread (graph construction). Allocates the buffer. */
    Node (const juce::String& portId, const juce::String& typeText, AudioModule* ownerModule);
    virtual ~Node();

    /** The port name: the id after the owner's module id and its "-". */
    juce::String getPortName() const;

    /** True for ports that carry modulation into a module: their name ends in "ModIn" (the
        inputs that parameters are modulated through) or "_mod_in". Any thread. */
    bool isModulationInput() const noexcept { return modulationInput; }

    const juce::String id;
    const juce::String type;
    juce::AudioBuffer<float> buffer;
    AudioModule* const owner;

    /** The owner's step count (AudioModule::getStepCount) at which the owner marked the port as
        holding one value for the whole block (AudioModule::markHoldsOneValue). The mark holds
        only while that count has not moved: the owner's next step drops it by itself, so a
        writer that fills the port some other way later needs to do nothing. Audio thread. */
    std::uint64_t oneValueStep = ~std::uint64_t { 0 };

private:
    const bool modulationInput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Node)
};

/** An output port. Its module writes the buffer in processBlock and clears it in
    processInactive; cables read its channel 0. */
class Output : public Node
{
public:
    using Node::Node;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Output)
};

class Input;

/** The owned list of an input's cables. Every change made through add, remove, clear or swapWith
    tells the input's module, which rebuilds its summing plan there and then (the plan lists the
    sources to read, so that the audio thread does not walk the ports and their lists). Changes
    made through the rest of the juce::OwnedArray interface are not told: use these four. */
class CableList : public juce::OwnedArray<AudioCable>
{
public:
    explicit CableList (Input& owningInput) noexcept;
    ~CableList();

    AudioCable* add (AudioCable* cable);
    void remove (int index, bool deleteObject = true);
    void clear (bool deleteObjects = true);
    void swapWith (juce::OwnedArray<AudioCable>& other) noexcept;

    /** Deletes the cables without telling the module (the input is going). */
    void clearWithoutNotice();

private:
    void changed();

    Input& input;

    JUCE_DECLARE_NON_COPYABLE (CableList)
};

/** An input port with the cables that feed it, in the order they were attached. The input owns
    its cables; its destructor deletes those that remain, the last first.

    The cable list is changed only by the node manager on the message thread, and only while it
    holds the processor's callback lock; the audio thread reads the module's summing plan, which
    the change rebuilt under the same lock.
*/
class Input : public Node
{
public:
    using Node::Node;
    ~Input() override;

    CableList cables { *this };

    /** The samples the module reads: for a module that reads its inputs in place (see
        AudioModule::setReadsInputsInPlace), an input whose one cable has gain 1 is the source
        port itself and nothing is copied into the input's own buffer; otherwise the input's own
        buffer. Valid from the module's sumInputs to the end of its processBlock. */
    const juce::AudioBuffer<float>& samples() const noexcept { return samplesPort().buffer; }

    /** The port whose buffer samples() is: the source read in place, else this input. */
    const Node& samplesPort() const noexcept { return inPlace != nullptr ? *inPlace : *this; }

    /** The source port read in place, or null. Written by sumInputs. */
    const Node* inPlace = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Input)
};
} // namespace brc
