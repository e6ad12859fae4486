// Importing one minute of audio into the sample library: decoding, pitch detection, the copy
// into the tag folder and the row. Reported per imported minute (44.1 kHz stereo, 16-bit WAV).

#include "library/SampleManager.h"
#include "library/samples/PersistentStore.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace
{
void importOneMinute (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("import-bench", "");
    folder.createDirectory();
    setenv ("ORVELLE_DATA_DIR", folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);

    const auto source = folder.getChildFile ("Minute.wav");
    {
        const int n = 44100 * 60;
        juce::AudioBuffer<float> audio (2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                audio.setSample (c, i, 0.5f * (float) std::sin (0.0627 * i));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (source), 44100.0, 2, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, n);
    }

    {
        brc::SampleManager manager;

        for (auto _ : state)
            benchmark::DoNotOptimize (manager.importSampleFromFile (source, "Bench"));
    }

    brc::PersistentStore::deleteInstance();
    folder.deleteRecursively();
}
} // namespace

BENCHMARK (importOneMinute)->Unit (benchmark::kMillisecond)->Iterations (5);
