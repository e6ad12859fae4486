/*
 * Renders a MIDI sequence through an audio processor without an audio device, acting as both host
 * and message loop. The caller reads a MIDI file into one sequence timed in seconds, render()
 * turns that into audio, and writeWav() stores it. Inside render() the order matters: state, then
 * preset, then the wait for background loading, then prepareToPlay, then the blocks. Failures
 * travel as text, with an empty string meaning success. Everything runs on the calling thread,
 * which has to be the message thread because the waits dispatch its queue.
 */
#include "OfflineRenderer.h"

#include "core/CheckedXml.h"
#include "chords/ChordManager.h"
#include "core/PluginProcessor.h"
#include "library/PresetManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>


namespace orvelle::render
{
namespace
{
/** A transport that plays from the start at a fixed tempo. */
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    RenderPlayHead (double tempo, double rate) : bpm (tempo), sampleRate (rate) {}

    // Derives every time from samplePosition, so the three positions agree. At 120 bpm and 48000
    // Hz, sample 48000 gives 1.0 seconds and a quarter-note position of 2.0.
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds ((double) samplePosition / sampleRate);
        info.setPpqPosition ((double) samplePosition / sampleRate * bpm / 60.0);
        return info;
    }

    // Set by render() to the first sample of each block before that block is processed.
    juce::int64 samplePosition = 0;

private:
    const double bpm, sampleRate;
};

// Dispatches messages in slices of about 2 ms until done() returns true, or returns false once the
// time-out has passed. The condition is tested first, so one that already holds returns without
// dispatching anything. done() is called once per slice and may keep a count between calls.
bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    return true;
}

// Applies the state first and the preset second, so the preset lands on top of the restored state.
// Returns an empty string on success or when neither file is given. A processor of another type
// can take a state, but a preset is refused for it.
juce::String applyStateAndPreset (const RenderOptions& options, juce::AudioProcessor& processor)
{
    auto* ours = dynamic_cast<PluginProcessor*> (&processor);

    if (options.stateFile != juce::File())
    {
        juce::MemoryBlock state;

        if (! options.stateFile.loadFileAsData (state) || state.getSize() == 0)
            return "cannot read the state file " + options.stateFile.getFullPathName();

        processor.setStateInformation (state.getData(), (int) state.getSize());

        // The restore can still be in progress when setStateInformation returns, and it needs the
        // message loop to finish, so a preset loaded without this wait could meet a half-restored
        // state.
        if (ours != nullptr
            && ! runMessageLoopUntil ([ours] { return ! ours->getEngine().getPresetManager().isRestoringHostState(); }, 10000))
            return "the state was not applied in time";
    }

    if (options.presetFile != juce::File())
    {
        auto xml = brc::CheckedXml::parseFile (options.presetFile);

        if (xml == nullptr)
            return "cannot read the preset file " + options.presetFile.getFullPathName();

        const auto preset = juce::ValueTree::fromXml (*xml);

        if (ours == nullptr || ! preset.hasType ("PRESET") || ! ours->getEngine().getPresetManager().loadPresetSync (preset))
            return "the preset was not applied";
    }

    // Posted work of the switch (cables of the preset's connections) is done before audio runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    return {};
}

/** Waits until the instruments and the single samples of what was applied are in place: they
    load in the background and reach the voices through the message loop, so a render that
    started at once would play the sampled layers silent. */
juce::String waitForSounds (const RenderOptions& options, juce::AudioProcessor& processor, juce::StringArray& warnings)
{
    auto* ours = dynamic_cast<PluginProcessor*> (&processor);

    if (ours == nullptr)
        return {};

    auto& engine = ours->getEngine();

    // Idle only counts once it has held for a while: a load that ends may post work that
    // starts another (a group change rebuilding the mapping).
    int quietRounds = 0;
    // Counts consecutive idle polls and starts again at zero whenever something is loading. The
    // tenth idle poll in a row ends the wait, so even with nothing to load there are nine dispatch
    // slices, about 18 ms.
    const auto done = [&engine, &quietRounds]
    {
        quietRounds = engine.areSoundsLoading() ? 0 : quietRounds + 1;
        return quietRounds >= 10;
    };

    if (! runMessageLoopUntil (done, (int) (options.loadTimeoutSeconds * 1000.0)))
        return "the instruments and samples did not load within " + juce::String (options.loadTimeoutSeconds) + " s";

    // Missing sounds become warnings rather than an error, so the render goes on without them.
    for (const auto& line : engine.findMissingSounds())
        warnings.add ("could not load " + line);

    return {};
}
} // namespace

juce::MidiMessageSequence readMidiFile (const juce::File& file, juce::String& error)
{
    juce::MidiMessageSequence sequence;
    juce::FileInputStream in (file);
    juce::MidiFile midi;

    if (! in.openedOk() || ! midi.readFrom (in))
    {
        error = "cannot read the MIDI file " + file.getFullPathName();
        return sequence;
    }

    // Has to come before the tracks are merged, because the conversion uses the tempo events of
    // the whole file. From here on the time stamps are seconds, so RenderOptions::bpm does not
    // move the notes; it only sets the tempo the play head reports.
    midi.convertTimestampTicksToSeconds();

    for (int t = 0; t < midi.getNumTracks(); ++t)
        sequence.addSequence (*midi.getTrack (t), 0.0);

    // Pairs note-ons with their note-offs across the merged events.
    sequence.updateMatchedPairs();
    return sequence;
}

// Returns the first problem found, or an empty string. The finite check in within() refuses NaN
// and infinities, which a number parsed from text can be.
juce::String checkOptions (const RenderOptions& options, double midiSeconds)
{
    const auto within = [] (double value, double lowest, double highest) { return std::isfinite (value) && value >= lowest && value <= highest; };

    if (! within (options.sampleRate, 8000.0, 768000.0))
        return "--rate must be a number from 8000 to 768000";

    if (options.blockSize < 1 || options.blockSize > 16384)
        return "--block must be a whole number from 1 to 16384";

    if (options.numOutputChannels < 1 || options.numOutputChannels > 2)
        return "the channel count must be 1 or 2";

    if (! within (options.bpm, 1.0, 999.0))
        return "--bpm must be a number from 1 to 999";

    if (! within (options.tailSeconds, 0.0, 3600.0))
        return "--tail must be a number of seconds from 0 to 3600";

    if (! within (options.loadTimeoutSeconds, 0.0, 3600.0))
        return "the load time-out must be from 0 to 3600 s";

    if (! within (midiSeconds + options.tailSeconds, 0.0, 3600.0))
        return "the MIDI and the tail together must be at most an hour long";

    return {};
}

RenderResult render (const RenderOptions& options, const juce::MidiMessageSequence& sequence)
{
    RenderResult result;
    // An empty sequence counts as ending at 0, which leaves a render of the tail alone.
    const double lastEvent = sequence.getNumEvents() > 0 ? sequence.getEndTime() : 0.0;

    if (result.error = checkOptions (options, lastEvent); ! result.ok())
        return result;

    // A caller can supply its own processor; otherwise the plug-in's factory makes one.
    auto processor = options.makeProcessor != nullptr ? options.makeProcessor()
                                                      : std::unique_ptr<juce::AudioProcessor> (createPluginFilter());

    if (processor == nullptr)
    {
        result.error = "no processor";
        return result;
    }

    // The bus layout has to be settled before prepareToPlay, and before the channel counts are
    // read below.
    if (options.numOutputChannels == 1)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        processor->setBusesLayout (layout);
    }

    if (result.error = applyStateAndPreset (options, *processor); ! result.ok())
        return result;

    if (result.error = waitForSounds (options, *processor, result.warnings); ! result.ok())
        return result;

    // Done after the state and preset so that neither has the last word on chord mode.
    if (auto* ours = dynamic_cast<PluginProcessor*> (processor.get()); ours != nullptr && options.keysAsPlayed)
        ours->getEngine().getChordManager().setChordMode (false);

    RenderPlayHead playHead (options.bpm, options.sampleRate);
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
    processor->prepareToPlay (options.sampleRate, options.blockSize);

    // Runs on a prepared processor, just before the first block.
    if (options.configure != nullptr)
        options.configure (*processor);

    // Rounded up so that a fraction of a sample is kept. Events ending at 2 s with a 1 s tail at
    // 48000 Hz give 144000 samples; in blocks of 512 that is 281 full blocks and a last one of
    // 128.
    const auto totalSamples = (int) std::ceil ((lastEvent + options.tailSeconds) * options.sampleRate);
    // processBlock reads its input from and writes its output to the same buffer, so the block
    // needs the larger of the two counts. The result keeps the output channels only.
    const int channels = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());

    result.audio.setSize (processor->getTotalNumOutputChannels(), totalSamples);
    result.audio.clear();

    juce::AudioBuffer<float> block (channels, options.blockSize);
    juce::MidiBuffer midi;
    int nextEvent = 0;
    int samplesSinceMessages = 0;

    for (int start = 0; start < totalSamples; start += options.blockSize)
    {
        const int n = juce::jmin (options.blockSize, totalSamples - start);
        // Only the last block can be shorter; the final argument lets it reuse the memory already
        // allocated.
        block.setSize (channels, n, false, false, true);
        block.clear();
        midi.clear();

        // nextEvent carries over between blocks, and the sequence is in time order, so the first
        // event beyond this block ends the search. An event at 0.5 s and 48000 Hz falls on sample
        // 24000, which with blocks of 512 is offset 448 in the block starting at 23552.
        while (nextEvent < sequence.getNumEvents())
        {
            const auto& message = sequence.getEventPointer (nextEvent)->message;
            const auto at = (int) std::llround (message.getTimeStamp() * options.sampleRate);

            if (at >= start + n)
                break;

            // Meta events such as tempo and track names are passed over but still consumed. The
            // lower bound of 0 matters for a time stamp before zero, since earlier blocks have
            // taken everything else.
            if (! message.isMetaEvent())
                midi.addEvent (message, juce::jmax (0, at - start));

            ++nextEvent;
        }

        playHead.samplePosition = start;

        {
            // Held as a host's audio callback would hold it, so code that takes this lock stays
            // out of the block.
            const juce::ScopedLock lock (processor->getCallbackLock());
            processor->processBlock (block, midi);
        }

        for (int ch = 0; ch < result.audio.getNumChannels(); ++ch)
            result.audio.copyFrom (ch, start, block, ch, 0, n);

        // After processBlock the buffer holds what the processor left in it; adding start turns
        // block offsets into positions in the whole render.
        result.midiOut.addEvents (midi, 0, n, start);
        ++result.numBlocks;

        // The message thread's share of a running instance (timers, posted work), about every
        // ten milliseconds of audio rather than after every block.
        if ((samplesSinceMessages += n) >= (int) (options.sampleRate * 0.01))
        {
            // At 48000 Hz the threshold is 480 samples: blocks of 200 dispatch after every third
            // one, blocks of 512 after each.
            samplesSinceMessages = 0;
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
        }
    }

    processor->releaseResources();
    // The play head is a local destroyed before the processor, so the processor must not keep a
    // pointer to it.
    processor->setPlayHead (nullptr);
    return result;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, juce::String& error)
{
    // JUCE opens an existing file for appending, so without the delete the new WAV data would
    // follow the old contents.
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }

    juce::WavAudioFormat wav;
    // The writer takes over the stream only when creation succeeds. Until then the unique_ptr
    // still owns it and closes it on the failure path, which is why release() comes after the null
    // check.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), 24, {}, 0));

    if (writer == nullptr)
    {
        error = "cannot make a WAV writer";
        return false;
    }

    stream.release(); // the writer owns the stream now

    if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
    {
        error = "writing the WAV data failed";
        return false;
    }

    // The writer's destructor completes the WAV header, so the file is finished only once this
    // function has returned.
    return true;
}
} // namespace orvelle::render
