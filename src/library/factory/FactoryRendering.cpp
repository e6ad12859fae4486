/*
 * Loads a preset into a processor, plays notes through it offline and saves the result as an audio
 * file with a waveform summary beside it. loadPresetAndWait polls sourcesReady and serves the
 * message loop between polls, because decoded samples reach the samplers through that loop.
 * renderPreview takes the processor as it stands, so the preset has to be in place before it is
 * called. It gets its notes from previewPhrase, turns them into audio with renderNotes and encodes
 * that through a CheckedSave, which is committed once the whole file is written.
 */
#include "library/factory/FactoryRendering.h"

#include "core/CheckedSave.h"
#include "core/Engine.h"
#include "core/PluginProcessor.h"
#include "dsp/sources/Sampler.h"
#include "library/PresetManager.h"
#include "library/SampleManager.h"
#include "library/SimplerManager.h"
#include "library/instruments/InstrumentManager.h"
#include "library/previews/AudioPreviewManager.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace brc::factory
{
namespace
{
// The two results are separate: the return value says that nothing is still on its way, and failed
// says that something will not come. A missing sample leaves ready as it is, so the caller's loop
// can end at once instead of running to its deadline.
bool sourcesReady (Engine& engine, bool& failed)
{
    // Reset on each poll, so a mismatch seen while things were still settling does not outlast its
    // cause.
    failed = false;
    bool ready = true;

    for (const auto* name : { "Simpler-A", "Simpler-B" })
        if (auto* simpler = engine.getSimplerManager (name))
        {
            const int status = simpler->getSampleStatus();
            failed = failed || status == SamplerInterface::statusMissing || status == SamplerInterface::statusFailed;
            ready = ready && status != SamplerInterface::statusLoading;

            // The status says only that the files are there: the audio decodes on the sample
            // manager's pool and reaches the samplers through the message loop, so a sample is
            // ready once every sampler of the layer holds it decoded.
            if (status == SamplerInterface::statusReady)
                for (auto* module : simpler->getSamplers())
                    if (auto* sampler = dynamic_cast<Sampler*> (module))
                    {
                        const auto held = sampler->getSample();
                        // The last test is one of identity: a sampler that still holds a decoded
                        // sample from before the load is not ready until it has one of the layer's
                        // present samples.
                        ready = ready && held != nullptr && held->isLoaded() && simpler->getSamples().contains (held.get());
                    }
        }

    for (const auto* name : { "Instrument-A", "Instrument-B" })
        if (auto* instruments = engine.getInstrumentManager (name))
        {
            const auto wanted = instruments->getStateTree().getProperty ("uuid").toString();
            const auto current = instruments->getCurrentInstrument();

            // An empty uuid means that the layer asks for no instrument, which is no failure. With
            // a uuid set, both no instrument and a different one count as failed.
            if (wanted.isNotEmpty() && (current == nullptr || current->getUuid().toString() != wanted))
                failed = true;

            ready = ready && ! instruments->isMappingLoading();
        }

    return ready;
}
} // namespace

bool loadPresetAndWait (PluginProcessor& processor, const juce::File& presetFile, int timeoutMs)
{
    auto& engine = processor.getEngine();

    if (! engine.getPresetManager().loadPresetSync (presetFile))
        return false;

    // Taken before the instrument waits, so the time they use counts against the polling loop
    // below.
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (const auto* name : { "Instrument-A", "Instrument-B" })
        if (auto* instruments = engine.getInstrumentManager (name))
            if (! instruments->waitUntilIdle (timeoutMs))
                return false;

    // The single samples decode on the sample manager's pool and reach the samplers through the
    // message loop.
    bool failed = false;

    while (! sourcesReady (engine, failed))
    {
        // Tested only after a poll that was not ready, so sounds that are in place at the last
        // moment still count.
        if (juce::Time::getMillisecondCounter() > until)
            return false;

        engine.getSampleManager().waitForLoads (50);
        // This thread delivers the decoded samples. Without this call the loop would wait for a
        // hand-over that it blocks itself.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    // Holds the finding of the last poll, the one that ended the loop.
    return ! failed;
}

// Time is cut into blocks, and each block gets the note edges that fall inside it at their exact
// sample offset, so the timing does not depend on blockSize.
juce::AudioBuffer<float> renderNotes (PluginProcessor& processor, const std::vector<OfflineNote>& notes, double seconds,
                                      double sampleRate, int blockSize)
{
    // Set before prepareToPlay, so the preparation already runs in offline mode.
    processor.setNonRealtime (true);
    processor.prepareToPlay (sampleRate, blockSize);

    const int total = (int) std::ceil (seconds * sampleRate);
    juce::AudioBuffer<float> out (2, total);
    out.clear();
    juce::AudioBuffer<float> block (2, blockSize);

    for (int position = 0; position < total; position += blockSize)
    {
        // The last block may be shorter: 504000 samples in blocks of 512 make 984 full blocks and
        // one of 192.
        const int n = juce::jmin (blockSize, total - position);
        juce::MidiBuffer midi;

        for (const auto& note : notes)
        {
            // Rounded, not cut off, so a product just below a whole sample does not land one
            // early. An end at 1.96 s and 48000 Hz is sample 94080, which is offset 384 in the
            // block starting at 93696.
            const auto on = (juce::int64) std::llround (note.start * sampleRate);
            const auto off = (juce::int64) std::llround (note.end * sampleRate);

            // The range includes the block's first sample and excludes its end, so an edge on a
            // block boundary is sent once, in the later block.
            if (on >= position && on < position + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, note.key, (juce::uint8) note.velocity), (int) (on - position));

            if (off >= position && off < position + n)
                midi.addEvent (juce::MidiMessage::noteOff (1, note.key), (int) (off - position));
        }

        block.setSize (2, n, false, false, true);
        // The buffer is both input and output of processBlock and still holds the block before,
        // which would otherwise go in as input.
        block.clear();

        {
            // As a host renders: the engine's message-thread swaps wait for the block.
            const juce::ScopedLock hostLock (processor.getCallbackLock());
            processor.processBlock (block, midi);
        }

        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, position, block, ch, 0, n);
    }

    return out;
}

std::vector<OfflineNote> previewPhrase (double beatsPerMinute, double& totalSeconds)
{
    const double bar = 4.0 * 60.0 / beatsPerMinute;
    std::vector<OfflineNote> notes;

    for (const int key : { 60, 62, 64, 65 })
    {
        const double start = bar * (double) notes.size();
        // Released at 98 % of the bar, so each key is up before the next goes down, 0.04 s earlier
        // at 120 beats per minute.
        notes.push_back ({ start, start + bar * 0.98, key, 100 });
    }

    totalSeconds = bar * (double) notes.size() + 2.5;
    return notes;
}

bool renderPreview (PluginProcessor& processor, const juce::File& previewFile)
{
    constexpr double rate = 48000.0;
    double seconds = 0.0;
    const auto phrase = previewPhrase (120.0, seconds);
    auto audio = renderNotes (processor, phrase, seconds, rate);

    // A short fade at the end, so the preview never stops on a click.
    const int fade = (int) (0.25 * rate);
    audio.applyGainRamp (audio.getNumSamples() - fade, fade, 1.0f, 0.0f);

    if (! previewFile.getParentDirectory().createDirectory())
        return false;

    CheckedSave save (previewFile);
    {
        // The scope matters: the writer finishes the file when it is destroyed, and that has to
        // happen before commit below.
        std::unique_ptr<juce::AudioFormat> format;

        if (previewFile.hasFileExtension ("wav"))
            format = std::make_unique<juce::WavAudioFormat>();
        else
            format = std::make_unique<juce::OggVorbisAudioFormat>();

        auto stream = save.createStream();

        if (save.failed())
            return false;

        // Quality index 5 is used where the format offers more than five choices. WAV offers none
        // and gets 0.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), rate, 2, 16, {}, format->getQualityOptions().size() > 5 ? 5 : 0));

        if (writer == nullptr)
            return false;

        // The writer owns the stream from here on, so the unique_ptr has to let go or it would be
        // deleted twice. On the null return above, the unique_ptr still frees it.
        stream.release();

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return false;
    }

    if (! save.commit())
        return false;

    // Written last, from the faded audio that was just saved. A false from here leaves the audio
    // file in place.
    return AudioPreviewManager::writeAverageValues (audio, previewFile.withFileExtension (".json"));
}
} // namespace brc::factory
