/*
 * Writes test MIDI and WAV files, replacing what was there, and returns the path it was given; the
 * chord writer only builds a note list for the note writer.
 */
#include "LabFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace orvelle::labtest
{
juce::File writeMidi (const juce::File& file, const std::vector<std::tuple<int, int, double, double>>& notes)
{
    juce::MidiMessageSequence track;

    for (const auto& [channel, note, start, end] : notes)
    {
        // The new message has timestamp 0, so the added offset is its tick: start 1.5 gives 1440.
        track.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 100), start * 960.0);
        track.addEvent (juce::MidiMessage::noteOff (channel, note), end * 960.0);
    }

    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    // FileOutputStream opens an existing file at its end, so old content would stay in front.
    file.deleteFile();
    juce::FileOutputStream out (file);
    midi.writeTo (out);
    return file;
}

juce::File writeChordBars (const juce::File& file, const std::vector<std::vector<int>>& chords)
{
    std::vector<std::tuple<int, int, double, double>> notes;

    // An empty chord still takes its bar. Bar 1 spans quarters 4.0 to 7.75, ticks 3840 to 7440.
    for (size_t bar = 0; bar < chords.size(); ++bar)
        for (int note : chords[bar])
            notes.emplace_back (1, note, 4.0 * (double) bar, 4.0 * (double) bar + 3600.0 / 960.0);

    return writeMidi (file, notes);
}

juce::File writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer owns the stream; destroying it on return completes the WAV header and closes the
    // file.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, (unsigned int) audio.getNumChannels(), 16, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}
} // namespace orvelle::labtest
