#include "dsp/sources/KeyFollow.h"

#include "core/EventBuffer.h"

#include <array>
#include <cmath>

namespace brc
{
namespace
{
/** The fraction of a bar of each synced glide choice: 0 "Instant", then "1/64" to
    "full bar". */
float glideBarFraction (int choiceIndex) noexcept
{
    static constexpr std::array<float, 8> fractions { 0.0f, 0.015625f, 0.03125f, 0.0625f, 0.125f, 0.25f, 0.5f, 1.0f };
    return juce::isPositiveAndBelow (choiceIndex, (int) fractions.size()) ? fractions[(size_t) choiceIndex] : 0.0f;
}

/** Adds a channel-1 note event at the sample position, built from the raw message bytes so
    that no juce::MidiMessage is made on the audio thread. */
void addNoteEvent (EventBuffer& events, bool noteOn, int note, float velocity, int position) noexcept
{
    const std::array<std::uint8_t, 3> bytes {
        (std::uint8_t) (noteOn ? 0x90 : 0x80),
        (std::uint8_t) juce::jlimit (0, 127, note),
        (std::uint8_t) juce::jlimit (0, 127, juce::roundToInt (velocity * 127.0f))
    };

    auto event = makeMidiEvent (bytes.data(), (int) bytes.size(), position);
    event.setSamplePosition (position);
    events.addEvent (event);
}
} // namespace

KeyFollow::KeyFollow (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    globalTune.resolve (info, context, "global_tune");
    globalFineTune.resolve (info, context, "global_fine_tune");
    a2TuneInHz.resolve (info, context, "a2TuneInHz");
    glideBpm.resolve (info, context, "glide_bpm");
    glideBpmSync.resolve (info, context, "glide_bpm_sync");
    glideMs.resolve (info, context, "glide_ms");
    bendRange.resolve (info, context, "bend");
    retrigOn.resolve (info, context, "retrig_on");
    declareActivity (ActivityRule::base);
    initialise();
}

void KeyFollow::createPorts()
{
    addOutput ("out0");
    addOutput ("out1");
    triggerOut = addOutput ("trigger");
    followOut = addOutput ("follow");
    velocityOut = addOutput ("velocity");
    midiNoteOut = addOutput ("midinote");
}

void KeyFollow::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();
    bend.setStepCount ((int) std::floor (sampleRate * 0.00999999977648258));
}

void KeyFollow::reset()
{
    bend.setCurrentAndTarget (0.0f);
}

void KeyFollow::voiceReset()
{
    heldNotes.clear();
    currentNote.store (-1, std::memory_order_relaxed);
    gate.store (false, std::memory_order_relaxed);
    pendingStart = pendingEnd = false;
    startPosition = endPosition = -1;
}

float KeyFollow::notePitch (int note) noexcept
{
    return (float) (note - 60) / 48.0f;
}

float KeyFollow::pitchWheelFromMidi (int wheelValue) noexcept
{
    return (float) wheelValue * (1.0f / 16384.0f) * 2.0f - 1.0f;
}

void KeyFollow::startNote (int note, float noteVelocity, int samplePosition) noexcept
{
    heldNotes.clear();
    heldNotes.add (note);
    currentNote.store (note, std::memory_order_relaxed);
    glideBase = notePitch (note);
    glideDistance = 0.0f;
    glideProgress = 0.0f;
    velocity = noteVelocity;
    pendingStart = true;
    startPosition = samplePosition;
    pendingEnd = false;
    endPosition = -1;
}

void KeyFollow::startLegatoNote (int note, int samplePosition) noexcept
{
    heldNotes.add (note);
    int target = note;

    if (pendingStart)
    {
        glideBase = notePitch (heldNotes.lowest());
        target = heldNotes.highest();
    }
    else
    {
        glideBase = lastFollow;
    }

    currentNote.store (target, std::memory_order_relaxed);
    glideDistance = notePitch (target) - glideBase;
    glideProgress = 0.0f;
    pendingStart = true;
    startPosition = samplePosition;
}

void KeyFollow::releaseNote (int note, int samplePosition) noexcept
{
    // The allocator stops a voice for a note the voice no longer holds (the mono voice hears
    // every key release): such a release must not end, or re-end, the note that plays.
    if (! heldNotes.remove (note))
        return;

    if (! heldNotes.isEmpty())
    {
        const auto highest = heldNotes.highest();
        currentNote.store (highest, std::memory_order_relaxed);
        glideBase = lastFollow;
        glideDistance = notePitch (highest) - glideBase;
        glideProgress = 0.0f;

        // A glide back makes no gate code of its own; a start that has not been rendered yet
        // still opens the gate.
        pendingEnd = false;
        endPosition = samplePosition >= 64 ? 62 : samplePosition;

        if (! pendingStart)
            startPosition = samplePosition >= 64 ? 63 : samplePosition + 1;

        return;
    }

    // A start still pending in this sub-block renders first (a start and an end on the same
    // sample leave the end to that sample of the next sub-block), so a note shorter than a
    // sub-block keeps its start, its end and both note events.
    pendingEnd = true;
    endPosition = juce::jlimit (0, 63, samplePosition);
}

void KeyFollow::processBlock (EventBuffer& events, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);
    sumInputs (n);

    const auto tune = globalTune.get() / 48.0f;
    const auto fine = globalFineTune.get() * 0.01f / 48.0f;

    // A bend at rest on its target stays there (the smoother ignores a target equal to its
    // own): the smoother is asked only when the target moved or a ramp runs.
    const auto bendTarget = pitchWheel * (1.0f / 48.0f) * bendRange.get();
    const bool bendRests = ! bend.isSmoothing() && bendTarget == bend.getTarget();

    if (! bendRests)
        bend.setTarget (bendTarget);

    // Between note events, with the glide done and the bend at rest, every output holds one
    // value for the whole block: written as fills, and silence as a cleared port.
    if (! pendingStart && ! pendingEnd && glideProgress == 1.0f && ! bend.isSmoothing() && n == Node::maxBlockSize)
    {
        // A smoother without a ramp answers its target.
        const auto bendValue = bend.getTarget();
        lastFollow = (glideBase + glideProgress * glideDistance) + bendValue;

        // A port still holding the level this branch filled it with in the last block is not
        // written again (a cleared port has been cleared by someone since, and is filled).
        const auto fillPort = [this, n] (Output& port, size_t index, float value)
        {
            if (value == 0.0f)
            {
                port.buffer.clear();
                portHoldsFill[index] = false;
                return;
            }

            if (portHoldsFill[index] && filledValues[index] == value && ! port.buffer.hasBeenCleared())
                return;

            juce::FloatVectorOperations::fill (port.buffer.getWritePointer (0), value, n);
            filledValues[index] = value;
            portHoldsFill[index] = true;
        };

        fillPort (*triggerOut, 0, gate.load (std::memory_order_relaxed) ? 2.0f : 0.0f);
        fillPort (*followOut, 1, tune + lastFollow + fine);
        fillPort (*midiNoteOut, 2, (float) currentNote.load (std::memory_order_relaxed));
        fillPort (*velocityOut, 3, velocityGain);
        markHoldsOneValue (*triggerOut);
        return;
    }

    // The glide's step matters only to a block that glides (a finished glide stays at 1).
    const auto glideSeconds = glideBpmSync.get() == 0.0f ? glideMs.get()
                                                         : 60.0f / tempo * 4.0f * glideBarFraction (glideBpm.getIndex());
    const auto glideSamples = juce::jmax (1.0 / sampleRate, (double) glideSeconds) * sampleRate;
    const auto progressStep = (float) (1.0 / glideSamples);

    portHoldsFill.fill (false);

    auto* trigger = triggerOut->buffer.getWritePointer (0);
    auto* follow = followOut->buffer.getWritePointer (0);
    auto* velocityGains = velocityOut->buffer.getWritePointer (0);
    auto* midiNote = midiNoteOut->buffer.getWritePointer (0);

    for (int i = 0; i < n; ++i)
    {
        if (pendingStart && i == startPosition)
        {
            trigger[i] = 3.0f;
            addNoteEvent (events, true, currentNote.load (std::memory_order_relaxed), velocity, i);
            pendingStart = false;
            startPosition = -1;
            gate.store (true, std::memory_order_relaxed);

            velocityGain = decibelsToGain (velocity * 20.0f - 20.0f, -100.0f);
        }
        else if (pendingEnd && i == endPosition)
        {
            trigger[i] = 1.0f;
            addNoteEvent (events, false, currentNote.load (std::memory_order_relaxed), velocity, i);
            pendingEnd = false;
            gate.store (false, std::memory_order_relaxed);
            currentNote.store (-1, std::memory_order_relaxed);
        }
        else
        {
            trigger[i] = gate.load (std::memory_order_relaxed) ? 2.0f : 0.0f;
        }

        glideProgress = juce::jmin (1.0f, glideProgress + progressStep);
        const auto glideValue = glideBase + glideProgress * glideDistance;
        const auto bendValue = bend.getNextValue();

        lastFollow = glideValue + bendValue;
        follow[i] = tune + lastFollow + fine;
        midiNote[i] = (float) currentNote.load (std::memory_order_relaxed);
        velocityGains[i] = velocityGain;
    }
}
} // namespace brc
