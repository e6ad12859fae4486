#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <type_traits>

namespace brc
{
/**
    One engine event: a note, controller or wheel movement, tagged with the kind of source that
    made it and its sample position inside the current block.

    The record is a plain 16-byte value: it is copied byte for byte, lives in fixed arrays and
    never owns memory, so the audio thread can fill, reorder and read events freely.

    Kind codes (0 = empty or unrecognised):
        1 / 2    note on / off from MIDI          3  controller       4  pitch wheel
        5        pressure (poly or channel)       6  all notes off    13 program change
        14 / 15  host note on / off               16 / 17  on-screen chromatic keyboard
        18 / 19  chord palette keyboard           20 / 21  transformer notes (sent to the host)
        22 / 23  palette keys                     24 / 25  on / off (no maker)
        26 / 27  chord previews on / off          28 off releasing a chord editor's notes
        29 / 30  notes moved to the session scale (inert)
        31 / 32  on / off (no maker)              33 / 34  preview note on / off
    No event has a kind from 7 to 12 or above 34.

    The position word holds the sample position in bits 0..29, lowFlag in bit 30 and highFlag in
    bit 31. Writing clamps the position to 0..2^30 - 1; every reader uses the low 28 bits, which
    is far beyond any block length. The transformers set highFlag on the events they generate;
    lowFlag has no maker yet but can be skipped like highFlag.

    All members are safe to call on any thread, never allocate and never block.
*/
struct MidiEvent
{
    static constexpr std::uint32_t positionMask = (1u << 30) - 1u; // bits written by setSamplePosition
    static constexpr std::uint32_t readMask = (1u << 28) - 1u;     // bits every reader uses
    static constexpr std::uint32_t lowFlagBit = 1u << 30;
    static constexpr std::uint32_t highFlagBit = 1u << 31;

    /** Leaves the fields uninitialised, so that the record stays trivial; write MidiEvent{} for a
        zeroed event. */
    MidiEvent() noexcept = default;

    /** An event of the given kind; position 0, flags clear, noteOffset 0. Values are stored as
        their low byte. */
    MidiEvent (int kindCode, int firstDataByte, int secondDataByte, int midiChannel) noexcept
        :
        kind (static_cast<std::uint8_t> (kindCode)),
        channel (static_cast<std::uint8_t> (midiChannel)),
        data1 (static_cast<std::uint8_t> (firstDataByte)),
        data2 (static_cast<std::uint8_t> (secondDataByte)),
        noteOffset (0),
        reserved{},
        positionWord (0)
    {
    }

    /** Sample position inside the block (samples); negative values store 0, values above
        2^30 - 1 store 2^30 - 1. Both flag bits are kept. */
    void setSamplePosition (int samplePosition) noexcept
    {
        const auto clamped = samplePosition < 0 ? 0u
                                                : juce::jmin (static_cast<std::uint32_t> (samplePosition), positionMask);
        positionWord = (positionWord & (lowFlagBit | highFlagBit)) | clamped;
    }

    /** The sample position (samples): the low 28 bits of the position word. */
    int getSamplePosition() const noexcept { return static_cast<int> (positionWord & readMask); }

    /** data1 = the low byte of the value, or 127 when that byte is above 127. */
    void setNoteNumber (int noteNumber) noexcept
    {
        const auto lowByte = static_cast<std::uint8_t> (noteNumber & 0xff);
        data1 = lowByte > 127 ? std::uint8_t (127) : lowByte;
    }

    int getNoteNumber() const noexcept { return data1; }
    int getVelocity() const noexcept { return data2; }

    /** 128 for a pitch wheel (kind 4), 129 for pressure (kind 5), otherwise data1. */
    int getControllerNumber() const noexcept
    {
        if (kind == 4)
            return 128;

        if (kind == 5)
            return 129;

        return data1;
    }

    /** The 14-bit wheel value, data2 * 128 + data1. */
    int getPitchWheelValue() const noexcept { return data2 * 128 + data1; }

    bool hasLowFlag() const noexcept { return (positionWord & lowFlagBit) != 0; }
    bool hasHighFlag() const noexcept { return (positionWord & highFlagBit) != 0; }

    void setLowFlag (bool shouldBeSet) noexcept { setBit (lowFlagBit, shouldBeSet); }
    void setHighFlag (bool shouldBeSet) noexcept { setBit (highFlagBit, shouldBeSet); }

    /** The kinds the voice allocator and the keyboard state treat as a note start. */
    static constexpr bool isNoteOnKind (int k) noexcept
    {
        return k == 1 || k == 14 || k == 16 || k == 18 || k == 20 || k == 22 || k == 24 || k == 26 || k == 31 || k == 33;
    }

    /** The kinds the voice allocator and the keyboard state treat as a note end. */
    static constexpr bool isNoteOffKind (int k) noexcept
    {
        return k == 2 || k == 15 || k == 17 || k == 19 || k == 21 || k == 23 || k == 25 || k == 27 || k == 28 || k == 32 || k == 34;
    }

    bool isNoteOn() const noexcept { return isNoteOnKind (kind); }
    bool isNoteOff() const noexcept { return isNoteOffKind (kind); }

    std::uint8_t kind;
    std::uint8_t channel;       // 1..16 from MIDI messages, 16 from the UI queue
    std::uint8_t data1;         // note, controller, wheel low 7 bits or program
    std::uint8_t data2;         // velocity, value, pressure or wheel high 7 bits
    std::int8_t noteOffset;     // semitones added when the event becomes a MIDI message
    std::uint8_t reserved[7];   // zero in every event made here
    std::uint32_t positionWord; // use the accessors above

private:
    void setBit (std::uint32_t bit, bool shouldBeSet) noexcept
    {
        positionWord = shouldBeSet ? (positionWord | bit) : (positionWord & ~bit);
    }
};

static_assert (sizeof (MidiEvent) == 16, "engine events are exactly 16 bytes");
static_assert (std::is_trivial_v<MidiEvent> && std::is_standard_layout_v<MidiEvent>,
               "engine events must stay plain records that are copied byte for byte");

/** Converts a MIDI message into an event: the kind follows the message type (note on with
    velocity above 0 -> 1; note off or note on with velocity 0 -> 2; pitch wheel -> 4; all notes
    off or all sound off -> 6; other controllers -> 3; pressure -> 5; program change -> 13),
    data1/data2 are the second and third bytes (channel pressure: both the pressure), the channel
    is the message's (0 for system messages) and the position is the time stamp truncated and
    clamped. Any other message gives an all-zero event (kind 0).
    Any thread; no allocation. */
MidiEvent makeMidiEvent (const juce::MidiMessage& message) noexcept;

/** The same conversion from raw message bytes, as a juce::MidiBuffer stores them, so that the
    audio thread never has to build a juce::MidiMessage. numBytes may be 0. */
MidiEvent makeMidiEvent (const std::uint8_t* bytes, int numBytes, int samplePosition) noexcept;

/** True when the event stands for a MIDI message: the note kinds 1, 2, 14 to 28, 33 and 34, and
    the kinds 3, 4, 5, 6 and 13 (not 0, the inert 29 and 30, nor 31 and 32). A note event whose note + noteOffset leaves 0..127 has no
    message: it is dropped rather than sent as a different note. Any thread; no allocation. */
bool hasMidiMessage (const MidiEvent& event) noexcept;

/** The MIDI message of an event (note on/off with note + noteOffset, controller, wheel, poly
    pressure, all notes off, program change). Events without one (see hasMidiMessage) give an
    empty system-exclusive message, juce::MidiMessage's default. Callers that write to a MIDI
    output test hasMidiMessage first. Any thread; no allocation (all results are short messages). */
juce::MidiMessage eventToMidiMessage (const MidiEvent& event) noexcept;
} // namespace brc
