#pragma once

// Standard MIDI files made byte by byte in the test: any delta times (up to the 28 bits a
// variable-length number holds), running status, and as many events as a test wants.

#include <cstdint>
#include <string>
#include <vector>

namespace orvelle::test
{
/** A MIDI variable-length number (at most 0x0FFFFFFF). */
inline std::string vlq (std::uint32_t value)
{
    std::string bytes (1, (char) (value & 0x7f));
    while ((value >>= 7) != 0)
        bytes.insert (bytes.begin(), (char) (0x80 | (value & 0x7f)));
    return bytes;
}

/** One event: its delta time and its bytes (a status byte may be left out: running status). */
inline std::string midiEvent (std::uint32_t delta, std::initializer_list<int> bytes)
{
    auto s = vlq (delta);
    for (const int b : bytes)
        s.push_back ((char) b);
    return s;
}

/** A track chunk of the events (an end-of-track event is appended). */
inline std::string midiTrack (const std::string& events)
{
    const auto body = events + std::string ("\x00\xff\x2f\x00", 4);
    std::string chunk ("MTrk");
    for (int i = 3; i >= 0; --i)
        chunk.push_back ((char) ((body.size() >> (8 * i)) & 0xff));
    return chunk + body;
}

/** A standard MIDI file (format 1 for more than one track). */
inline std::string midiFile (int ticksPerQuarter, const std::vector<std::string>& tracks)
{
    std::string s ("MThd\0\0\0\x06", 8);
    const int format = tracks.size() > 1 ? 1 : 0;
    for (const int v : { format, (int) tracks.size(), ticksPerQuarter })
    {
        s.push_back ((char) ((v >> 8) & 0xff));
        s.push_back ((char) (v & 0xff));
    }
    for (const auto& t : tracks)
        s += midiTrack (t);
    return s;
}

/** `count` note-ons of one note, one tick apart, never closed: 3 bytes each with running status
    (JUCE's pairing of note-offs took minutes for a million). */
inline std::string repeatedNoteOns (int count)
{
    std::string events = midiEvent (0, { 0x90, 60, 100 });
    events.reserve ((std::size_t) count * 3);
    for (int i = 1; i < count; ++i)
        events += midiEvent (1, { 60, 100 });
    return midiFile (96, { events });
}

/** A C major chord held for 0x0FFFFFFF ticks at one tick a beat: 268 million beats in about
    sixty bytes (detection sampled every eighth of a beat of it). */
inline std::string chordHeldForEver()
{
    std::string events = midiEvent (0, { 0x90, 60, 100 }) + midiEvent (0, { 64, 100 }) + midiEvent (0, { 67, 100 });
    events += midiEvent (0x0fffffff, { 0x80, 60, 0 }) + midiEvent (0, { 64, 0 }) + midiEvent (0, { 67, 0 });
    return midiFile (1, { events });
}
} // namespace orvelle::test
