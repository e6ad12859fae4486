/*
 * Records note events as packed 64-bit words in a fixed ring and later turns them back into paired
 * notes or a MIDI file. captureBlock stamps the events against a running tick clock, writes each
 * word and then publishes it through the written count. Readers walk the range from firstKept to
 * written; getNotes copies it, drops what was overwritten meanwhile, pairs note-ons with their
 * ends and shifts the result to tick 0, and writeTo builds on that.
 */
#include "chords/MidiCapture.h"

#include <algorithm>
#include <cmath>

namespace brc
{
namespace
{
// One event in a word: the tick above bit 15, then the note-on flag, the velocity and the pitch.
constexpr int tickShift = 15;

double samplesPerTickFor (double rate, double bpm) noexcept
{
    // At 120 bpm and 48000 Hz this is 60 / 120 / 960 * 48000 = 25 samples per tick.
    return 60.0 / bpm / MidiCapture::ticksPerQuarterNote * rate;
}
} // namespace

MidiCapture::MidiCapture() noexcept
{
    samplesPerTick = samplesPerTickFor (sampleRate, tempo.load());
}

std::uint64_t MidiCapture::pack (std::uint64_t tick, bool on, int pitch, int velocity) noexcept
{
    // The masks keep pitch and velocity from spilling into the neighbouring fields. A note-on of
    // pitch 60 and velocity 100 at tick 1 packs to 32768 + 16384 + 12800 + 60 = 62012.
    return (tick << tickShift) | (static_cast<std::uint64_t> (on ? 1 : 0) << 14)
           | (static_cast<std::uint64_t> (velocity & 0x7f) << 7) | static_cast<std::uint64_t> (pitch & 0x7f);
}

void MidiCapture::captureBlock (const EventBuffer& events, double newSampleRate, int numSamples, double newTempo) noexcept
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    if (newTempo > 0.0)
        tempo.store (newTempo);

    samplesPerTick = samplesPerTickFor (sampleRate, tempo.load());

    // Phrased as a negation so that a NaN is turned away too; the divisions below need a positive
    // divisor.
    if (!(samplesPerTick > 0.0))
        return;

    const double blockStartTick = clockTick.load();
    auto count = written.load (std::memory_order_relaxed);

    for (const auto& event : events)
    {
        if (event.kind != 20 && event.kind != 21)
            continue;

        // With 25 samples per tick, an event at sample 50 of a block starting at tick 100 lands on
        // tick 102.
        const double tick = blockStartTick + event.getSamplePosition() / samplesPerTick;
        const auto word = pack (static_cast<std::uint64_t> (std::llround (juce::jmax (0.0, tick))), event.kind == 20,
                                event.data1, event.data2);
        // The word goes in before the count is released, so a reader that acquires the new count
        // also sees the word.
        ring[static_cast<size_t> (count % capacity)].store (word, std::memory_order_relaxed);
        written.store (++count, std::memory_order_release);
    }

    // Moved on after the loop, because the events are placed relative to the block's start.
    if (numSamples > 0)
        clockTick.store (blockStartTick + numSamples / samplesPerTick);
}

void MidiCapture::reset() noexcept
{
    // The ring and the written count stay as they are; moving the start of the readable range is
    // enough to hide the older events.
    firstKept.store (written.load (std::memory_order_relaxed), std::memory_order_release);
}

bool MidiCapture::hasNotes() const noexcept
{
    const auto end = written.load (std::memory_order_acquire);
    // At most the latest 8192 events still exist: with 10000 written, reading starts at 1808
    // unless a reset lies later.
    const auto first = juce::jmax (firstKept.load (std::memory_order_acquire), end > capacity ? end - capacity : 0);

    for (auto i = first; i < end; ++i)
        if (((ring[static_cast<size_t> (i % capacity)].load (std::memory_order_relaxed) >> 14) & 1) != 0)
            return true;

    return false;
}

std::vector<MidiCapture::Note> MidiCapture::getNotes() const
{
    const auto end = written.load (std::memory_order_acquire);
    const auto now = clockTick.load();
    auto first = juce::jmax (firstKept.load (std::memory_order_acquire), end > capacity ? end - capacity : 0);

    std::vector<std::uint64_t> words;
    words.reserve (static_cast<size_t> (end - first));

    for (auto i = first; i < end; ++i)
        words.push_back (ring[static_cast<size_t> (i % capacity)].load (std::memory_order_relaxed));

    // Whatever the audio thread wrote over while the words were copied is not kept.
    const auto after = written.load (std::memory_order_acquire);
    // The same bound as above with the newer count. If first was 1808 and 10 more events arrived
    // during the copy, overwritten is 1818 and the first 10 copied words are skipped.
    const auto overwritten = after > capacity ? after - capacity : 0;
    const auto skip = overwritten > first ? static_cast<size_t> (juce::jmin (overwritten - first, end - first)) : size_t (0);

    std::vector<Note> notes;
    std::array<int, 128> open;
    open.fill (-1);

    for (size_t i = skip; i < words.size(); ++i)
    {
        const auto word = words[i];
        const auto tick = static_cast<double> (word >> tickShift);
        const int pitch = static_cast<int> (word & 0x7f);
        const int velocity = static_cast<int> ((word >> 7) & 0x7f);
        auto& sounding = open[static_cast<size_t> (pitch)];

        // Either kind of event ends a note sounding at its pitch, so a repeated note-on closes the
        // earlier note; a note-off with nothing sounding has no effect.
        if (sounding >= 0)
        {
            notes[static_cast<size_t> (sounding)].endTick = tick;
            sounding = -1;
        }

        if (((word >> 14) & 1) != 0)
        {
            sounding = static_cast<int> (notes.size());
            // The velocity is kept at 1 or more because MIDI reads a note-on of velocity 0 as a
            // note-off.
            notes.push_back ({ tick, tick, pitch, juce::jlimit (1, 127, velocity) });
        }
    }

    // Start ticks are rounded and the clock moves after a block's events are published, so now can
    // lie before a start; the maximum keeps lengths from going negative.
    for (const int index : open)
        if (index >= 0)
            notes[static_cast<size_t> (index)].endTick = juce::jmax (notes[static_cast<size_t> (index)].startTick, now);

    std::stable_sort (notes.begin(), notes.end(), [] (const Note& a, const Note& b) { return a.startTick < b.startTick; });

    if (!notes.empty())
    {
        const double origin = notes.front().startTick;

        for (auto& note : notes)
        {
            note.startTick -= origin;
            note.endTick -= origin;
        }
    }

    return notes;
}

bool MidiCapture::writeTo (juce::MidiFile& file) const
{
    const auto notes = getNotes();

    if (notes.empty())
        return false;

    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::timeSignatureMetaEvent (4, 4), 0.0);
    track.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60000000.0 / tempo.load())), 0.0);

    for (const auto& note : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note.pitch, static_cast<juce::uint8> (note.velocity)), note.startTick);
        track.addEvent (juce::MidiMessage::noteOff (1, note.pitch), juce::jmax (note.startTick, note.endTick));
    }

    // Pairing searches forward from each note-on, so the events must be in time order first.
    track.sort();
    track.updateMatchedPairs();

    file.clear();
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (track);
    return true;
}
} // namespace brc
