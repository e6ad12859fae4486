/*
 * Translates between raw MIDI bytes and the engine's fixed-size events, in both directions.
 * Incoming bytes are sorted by status into a kind code, and the juce::MidiMessage overload only
 * limits the time stamp before passing its bytes to the same path. On the way out, hasMidiMessage
 * decides whether an event has a message at all, and eventToMidiMessage relies on that test before
 * it builds one.
 */
#include "core/MidiEvent.h"

namespace brc
{
namespace
{
constexpr int allSoundOffController = 120;
constexpr int allNotesOffController = 123;

int toChannelArgument (const MidiEvent& event) noexcept
{
    // JUCE's message factories expect 1..16 and would clamp anything else the same way.
    return juce::jlimit (1, 16, static_cast<int> (event.channel));
}

bool noteWithOffsetIsInRange (const MidiEvent& event, int& note) noexcept
{
    // The offset is signed and the sum is an int, so it cannot wrap: note 120 with offset 12 gives
    // 132 and is refused.
    note = event.data1 + event.noteOffset;
    return note >= 0 && note <= 127;
}
} // namespace

MidiEvent makeMidiEvent (const std::uint8_t* bytes, int numBytes, int samplePosition) noexcept
{
    MidiEvent event{};

    if (bytes == nullptr || numBytes <= 0)
        return event;

    const int status = bytes[0];
    const int first = numBytes > 1 ? bytes[1] : 0;
    const int second = numBytes > 2 ? bytes[2] : 0;

    if (status < 0x80 || status >= 0xf0)
        return event; // system messages (and stray data bytes) carry nothing for the engine

    const int type = status & 0xf0;
    int kind = 0;
    int data2 = second;

    switch (type)
    {
        case 0x90:
            // A note on with velocity 0 is a note off in MIDI, so 0x90 60 0 becomes kind 2.
            kind = second > 0 ? 1 : 2;
            break;
        case 0x80:
            kind = 2;
            break;
        case 0xe0:
            kind = 4;
            break;
        case 0xb0:
            kind = (first == allNotesOffController || first == allSoundOffController) ? 6 : 3;
            break;
        case 0xd0:
            kind = 5;
            // Channel pressure has a single data byte; copying it puts the pressure in data2,
            // where poly pressure also has it.
            data2 = first;
            break;
        case 0xa0:
            kind = 5;
            break;
        case 0xc0:
            kind = 13;
            break;
        default:
            return event;
    }

    // The low four bits hold the channel counted from 0, so status 0x93 gives channel 4.
    event = MidiEvent (kind, first, data2, (status & 0x0f) + 1);
    event.setSamplePosition (samplePosition);
    return event;
}

MidiEvent makeMidiEvent (const juce::MidiMessage& message) noexcept
{
    // The time stamp is truncated towards zero before the clamp; setSamplePosition takes an int,
    // so out-of-range stamps are limited first.
    const auto stamp = juce::jlimit (-1.0, 2147483647.0, message.getTimeStamp());
    return makeMidiEvent (message.getRawData(), message.getRawDataSize(), static_cast<int> (stamp));
}

bool hasMidiMessage (const MidiEvent& event) noexcept
{
    const int kind = event.kind;

    if (MidiEvent::isNoteOnKind (kind) || MidiEvent::isNoteOffKind (kind))
    {
        if (kind == 31 || kind == 32)
            return false;

        int note = 0;
        return noteWithOffsetIsInRange (event, note);
    }

    return kind == 3 || kind == 4 || kind == 5 || kind == 6 || kind == 13;
}

juce::MidiMessage eventToMidiMessage (const MidiEvent& event) noexcept
{
    // This also guarantees that the note is in range, so the note branches below ignore the
    // helper's result.
    if (!hasMidiMessage (event))
        return {};

    const int channel = toChannelArgument (event);
    const int kind = event.kind;
    int note = 0;

    if (MidiEvent::isNoteOnKind (kind))
    {
        noteWithOffsetIsInRange (event, note);
        // data2 is a full byte and can exceed 127, so it is capped.
        return juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (juce::jmin (127, static_cast<int> (event.data2))));
    }

    if (MidiEvent::isNoteOffKind (kind))
    {
        noteWithOffsetIsInRange (event, note);
        return juce::MidiMessage::noteOff (channel, note, static_cast<juce::uint8> (0));
    }

    switch (kind)
    {
        case 3:
            return juce::MidiMessage::controllerEvent (channel, event.data1 & 0x7f, event.data2 & 0x7f);
        case 4:
            return juce::MidiMessage::pitchWheel (channel, event.getPitchWheelValue() & 0x3fff);
        case 5:
            return juce::MidiMessage::aftertouchChange (channel, event.data1 & 0x7f, event.data2 & 0x7f);
        case 6:
            // Controller 120 was also stored as kind 6, so it leaves as all notes off.
            return juce::MidiMessage::allNotesOff (channel);
        case 13:
            return juce::MidiMessage::programChange (channel, event.data1 & 0x7f);
        default:
            return {};
    }
}
} // namespace brc
