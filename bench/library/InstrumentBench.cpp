// Instruments: the wall time to load 16, 128 and 512 samples through the mapping loader, how
// long cancelling a running load takes, and the note-on look-up against the size of a group
// (1, 16, 128 zones; the played note in the last zone, the worst case of the linear walk).

#include "library/InstrumentMapping.h"
#include "library/instruments/MappingLoader.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
/** A folder with one short WAV and an instrument of n samples (each its own zone) naming it. */
struct Fixture
{
    explicit Fixture (int n)
    {
        // Creates missing parent folders as well, so the fixture's own folder needs no separate
        // call.
        folder.getChildFile ("Samples").createDirectory();
        juce::AudioBuffer<float> audio (1, 22050); // half a second
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (0, i, 0.5f * std::sin (0.0627f * (float) i));
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (folder.getChildFile ("Samples/s.wav")), 44100.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        // Destroying the writer completes the WAV header and closes the file, which has to happen
        // before a loader reads it.
        writer.reset();

        tree = juce::ValueTree ("INSTRUMENT");
        tree.setProperty ("name", "Bench", nullptr);
        juce::ValueTree groups ("GROUPS"), group ("GROUP");
        for (int i = 0; i < n; ++i)
        {
            juce::ValueTree s ("SAMPLE");
            s.setProperty ("path", "Samples/s.wav", nullptr);
            // Notes wrap at 128: sample 130 gets note 2, and 512 samples put four zones on every
            // note.
            s.setProperty ("loNote", i % 128, nullptr);
            s.setProperty ("hiNote", i % 128, nullptr);
            group.appendChild (s, nullptr);
        }
        groups.appendChild (group, nullptr);
        tree.appendChild (groups, nullptr);
        mapping = folder.getChildFile ("mapping.xml");
        mapping.replaceWithText (tree.toXmlString());
    }

    ~Fixture() { folder.deleteRecursively(); }

    /** A fresh record (unloaded samples). */
    brc::Instrument::Ptr instrument() const { return new brc::Instrument (tree.createCopy(), mapping, nullptr); }

    // An unused name in the temp folder, so the recursive delete in the destructor removes just
    // what was written for this fixture.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("instrument-bench", "");
    juce::ValueTree tree;
    juce::File mapping;
};

void loadSamples (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Logger::setCurrentLogger (nullptr);
    Fixture fixture ((int) state.range (0));
    juce::ThreadPool pool (1);

    for (auto _ : state)
    {
        state.PauseTiming();
        auto instrument = fixture.instrument();
        // Signalled by the success and the failure callback alike. The wait below has no timeout,
        // so a failed load must end it too, and its time counts like any other.
        juce::WaitableEvent done;
        auto* loader = new brc::MappingLoader (instrument, nullptr, [&] (brc::InstrumentMapping::Ptr) { done.signal(); }, {},
                                               [&] (const juce::String&) { done.signal(); });
        state.ResumeTiming();

        // With true the pool takes over the loader and deletes it after the run. The timed part
        // goes from queueing the job to the first signal.
        pool.addJob (loader, true);
        done.wait();
    }

    state.SetLabel ("samples of 0.5 s, 16-bit mono");
}

void cancelRunningLoad (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The load has to outlast the 20 ms sleep below; one that had finished by then would leave
    // nothing to cancel.
    Fixture fixture (512);
    juce::ThreadPool pool (1);

    for (auto _ : state)
    {
        state.PauseTiming();
        auto* loader = new brc::MappingLoader (fixture.instrument(), nullptr, {}, {}, {});
        pool.addJob (loader, true);
        juce::Thread::sleep (20); // the load is under way
        state.ResumeTiming();

        // Asks the running job to stop and waits for it, for at most 10 s; a job that ignored the
        // request would show up as about 10000 ms.
        pool.removeAllJobs (true, 10000);
    }
}

void noteOnLookup (benchmark::State& state)
{
    const int zones = (int) state.range (0);
    juce::ReferenceCountedArray<brc::Sample> samples;

    for (int i = 0; i < zones; ++i)
    {
        juce::ValueTree tree ("SAMPLE");
        tree.setProperty ("loNote", i % 128, nullptr);
        tree.setProperty ("hiNote", i % 128, nullptr);
        brc::Sample::Ptr s (new brc::Sample (tree));
        s->setAudio (juce::AudioBuffer<float> (1, 16), 44100.0);
        samples.add (s);
    }

    auto mapping = brc::InstrumentMapping::fromGroups ("Bench", "id", { samples });
    // For 1, 16 and 128 zones this is note 0, 15 and 127, which only the last zone covers. Above
    // 128 zones the notes repeat, and an earlier zone would match too.
    const int note = (zones - 1) % 128;

    for (auto _ : state)
        benchmark::DoNotOptimize (mapping->getSampleForNoteOn (note, 100));
}
} // namespace

// Wall time is what counts, since the job runs on the pool's thread while the benchmark thread
// waits.
BENCHMARK (loadSamples)->Arg (16)->Arg (128)->Arg (512)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
BENCHMARK (cancelRunningLoad)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);
BENCHMARK (noteOnLookup)->Arg (1)->Arg (16)->Arg (128);
