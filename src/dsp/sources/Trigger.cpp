#include "dsp/sources/Trigger.h"

#include <algorithm>

namespace brc
{
Trigger::Trigger (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    mode.resolve (info, context, "mode");
    declareActivity (ActivityRule::base);
    initialise();
}

void Trigger::createPorts()
{
    triggerOut = addOutput ("trigger");
    velocityOut = addOutput ("velocity");
}

void Trigger::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();
}

void Trigger::voiceReset()
{
    heldNotes.clear();
    gate = false;
    pendingStart = pendingEnd = false;
    startPosition = endPosition = -1;
    velocity = 0.0f;
}

void Trigger::noteOn (int note, float noteVelocity, int samplePosition) noexcept
{
    if (heldNotes.add (note) && heldNotes.size() == 1)
    {
        pendingStart = true;
        startPosition = juce::jmin (samplePosition, 63);
        velocity = noteVelocity;

        // A phrase ending on the sample where the next one starts (the last held key released
        // and a new one pressed at once): the end keeps its sample and the start follows one
        // sample later, so the gate closes before it opens again. Left to the next sub-block,
        // the end would close the gate while the new key is held.
        if (pendingEnd && endPosition >= startPosition)
        {
            endPosition = juce::jmin (startPosition, 62);
            startPosition = endPosition + 1;
        }
    }
}

void Trigger::noteOff (int note, int samplePosition) noexcept
{
    if (heldNotes.remove (note) && heldNotes.isEmpty())
    {
        pendingEnd = true;
        endPosition = juce::jmin (samplePosition, 63);
    }
}

void Trigger::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);
    sumInputs (n);
    juce::ignoreUnused (mode.get());

    auto* trigger = triggerOut->buffer.getWritePointer (0);
    auto* velocities = velocityOut->buffer.getWritePointer (0);

    // No start or end waiting: the block holds the gate as it stands.
    if (! pendingStart && ! pendingEnd)
    {
        std::fill (trigger, trigger + n, gate ? 2.0f : 0.0f);
        std::fill (velocities, velocities + n, gate ? velocity : 0.0f);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        if (pendingStart && i == startPosition)
        {
            trigger[i] = 3.0f;
            velocities[i] = velocity;
            pendingStart = false;
            startPosition = -1;
            gate = true;
        }
        else if (pendingEnd && i == endPosition)
        {
            trigger[i] = 1.0f;
            velocities[i] = 0.0f;
            pendingEnd = false;
            endPosition = -1;
            gate = false;
        }
        else
        {
            trigger[i] = gate ? 2.0f : 0.0f;
            velocities[i] = gate ? velocity : 0.0f;
        }
    }
}
} // namespace brc
