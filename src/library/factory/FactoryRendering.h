#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <vector>

class PluginProcessor;

namespace brc::factory
{
/** A note to play offline: its start and end in seconds, key and velocity. */
struct OfflineNote
{
    double start = 0.0, end = 0.0;
    int key = 60;
    int velocity = 100;
};

/** Loads the preset file into the processor at once and waits, serving the message loop, until
    the instruments and samples it names are in place (or timeoutMs passed). False when the file
    could not be loaded or its sounds did not arrive in time. Message thread. */
bool loadPresetAndWait (PluginProcessor& processor, const juce::File& presetFile, int timeoutMs = 60000);

/** Plays the notes through the processor, prepared at the rate in blocks of blockSize, and
    returns the first `seconds` of its stereo output. Message thread (the processor's audio is
    run on the calling thread). */
juce::AudioBuffer<float> renderNotes (PluginProcessor& processor, const std::vector<OfflineNote>& notes, double seconds,
                                      double sampleRate = 48000.0, int blockSize = 512);

/** The phrase of a preset preview: the palette's first four chords from its white keys (middle
    C upwards), each held for a bar of the palette's tempo, and the tail of the last. */
std::vector<OfflineNote> previewPhrase (double beatsPerMinute, double& totalSeconds);

/** Renders the preview of the loaded preset into previewFile (Ogg Vorbis, or WAV for a ".wav"
    name) and writes its waveform summary beside it (".json"). False when a file could not be
    written. Message thread. */
bool renderPreview (PluginProcessor& processor, const juce::File& previewFile);
} // namespace brc::factory
