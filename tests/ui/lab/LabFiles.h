#pragma once

// The files the Lab's tests drop on its pages: MIDI files of notes or of one chord a bar, and
// WAV files of given samples.

#include <juce_audio_basics/juce_audio_basics.h>

#include <tuple>
#include <vector>

namespace orvelle::labtest
{
/** A MIDI file of one track at 960 ticks per quarter note: each (channel, note, start, end), the
    times in quarter notes, at velocity 100. */
juce::File writeMidi (const juce::File& file, const std::vector<std::tuple<int, int, double, double>>& notes);

/** A MIDI file of one chord a bar (4/4, 960 ticks per quarter note), each held for 3600 of the
    bar's 3840 ticks, on channel 1 at velocity 100. */
juce::File writeChordBars (const juce::File& file, const std::vector<std::vector<int>>& chords);

/** A 16-bit WAV at 44100 Hz of the channels' samples. */
juce::File writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio);
} // namespace orvelle::labtest
