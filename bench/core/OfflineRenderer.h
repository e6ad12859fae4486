#pragma once

// Renders the instrument offline, the way a host drives it: the processor is created through
// the plug-in factory, given a saved state or a preset when asked, prepared, fed a MIDI
// sequence block by block under its callback lock with a running transport, and its output
// collected. The command-line tool orvelle_render wraps this; tests and benchmarks call it
// directly.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace orvelle::render
{
struct RenderOptions
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int numOutputChannels = 2;

    /** The transport's tempo (beats per minute); the play head reports playing from ppq 0. */
    double bpm = 120.0;

    /** Seconds rendered after the last MIDI event. */
    double tailSeconds = 1.0;

    /** A plug-in state as a host saves it (the processor's getStateInformation), or none. */
    juce::File stateFile;

    /** A preset file (".preset": the XML of a "PRESET" tree), or none. Applied after the state. */
    juce::File presetFile;

    /** Every key sounds its own note: chord mode is switched off once the state and the preset
        are applied, so the palette plays no chords and the transformers nothing (renders whose
        notes must be exactly the MIDI file's, such as training data for note detection). */
    bool keysAsPlayed = false;

    /** Makes the processor; empty: the plug-in factory, as a host does. */
    std::function<std::unique_ptr<juce::AudioProcessor>()> makeProcessor;

    /** Runs on the prepared processor before the first block (tests use it). */
    std::function<void (juce::AudioProcessor&)> configure;

    /** How long the render waits for the instruments and samples of the state and the preset
        to load before it gives up (seconds). */
    double loadTimeoutSeconds = 120.0;
};

struct RenderResult
{
    juce::AudioBuffer<float> audio;
    juce::MidiBuffer midiOut; // what the processor sent to the host, positions in the whole render
    int numBlocks = 0;
    juce::String error;

    /** What the state or the preset plays and could not be loaded, one line each ("layer A:
        instrument "Grand Piano""): the render still ran without it. */
    juce::StringArray warnings;

    bool ok() const { return error.isEmpty(); }
};

/** Why the options cannot be rendered (naming the option as the command line does), or an
    empty text. Numbers must be finite and in range: rate 8000..768000 Hz, block 1..16384
    samples, 1 or 2 channels, bpm 1..999, tail 0..3600 s, and the MIDI plus the tail at most an
    hour long. */
juce::String checkOptions (const RenderOptions& options, double midiSeconds = 0.0);

/** Reads every track of a MIDI file into one sequence with time stamps in seconds. */
juce::MidiMessageSequence readMidiFile (const juce::File& file, juce::String& error);

/** Renders the sequence (time stamps in seconds) and the tail; options that checkOptions
    refuses give its error and no sound. Once the state and the preset are applied it waits,
    serving the message loop, until their instruments and samples have loaded: what cannot be
    found becomes a warning, a load that does not end within loadTimeoutSeconds an error.
    Message thread. */
RenderResult render (const RenderOptions& options, const juce::MidiMessageSequence& sequence);

/** Writes the audio as a 24-bit WAV file. */
bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error);
} // namespace orvelle::render
