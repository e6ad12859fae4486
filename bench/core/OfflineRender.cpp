// orvelle_render: plays a MIDI file through the instrument offline and writes a WAV file.
//
//   orvelle_render --midi in.mid --out out.wav [--rate 48000] [--block 512] [--bpm 120]
//                  [--tail 1.0] [--mono] [--state saved.state] [--preset sound.preset]
//                  [--data-dir folder]
//
// The instance runs with a data folder of its own (a fresh temporary one unless --data-dir or
// ORVELLE_DATA_DIR names one), so that the user's settings never change a render.

#include "OfflineRenderer.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
int usage (const juce::String& problem)
{
    if (problem.isNotEmpty())
        std::cerr << "orvelle_render: " << problem << "\n";

    std::cerr << "usage: orvelle_render --midi in.mid --out out.wav [--rate 48000] [--block 512] [--bpm 120]\n"
                 "                      [--tail 1.0] [--mono] [--state file] [--preset file] [--data-dir folder]\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    auto valueOf = [&] (const char* name) -> juce::String
    {
        const int index = args.indexOf (name);
        return index >= 0 && index + 1 < args.size() ? args[index + 1] : juce::String();
    };

    const auto midiPath = valueOf ("--midi");
    const auto outPath = valueOf ("--out");

    if (midiPath.isEmpty() || outPath.isEmpty())
        return usage ("--midi and --out are required");

    orvelle::render::RenderOptions options;

    if (auto rate = valueOf ("--rate"); rate.isNotEmpty())
        options.sampleRate = rate.getDoubleValue();

    if (auto block = valueOf ("--block"); block.isNotEmpty())
        options.blockSize = block.getIntValue();

    if (auto bpm = valueOf ("--bpm"); bpm.isNotEmpty())
        options.bpm = bpm.getDoubleValue();

    if (auto tail = valueOf ("--tail"); tail.isNotEmpty())
        options.tailSeconds = tail.getDoubleValue();

    if (args.contains ("--mono"))
        options.numOutputChannels = 1;

    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (auto state = valueOf ("--state"); state.isNotEmpty())
        options.stateFile = cwd.getChildFile (state);

    if (auto preset = valueOf ("--preset"); preset.isNotEmpty())
        options.presetFile = cwd.getChildFile (preset);

    juce::File temporaryData;

    if (auto dataDir = valueOf ("--data-dir"); dataDir.isNotEmpty())
    {
        setenv ("ORVELLE_DATA_DIR", cwd.getChildFile (dataDir).getFullPathName().toRawUTF8(), 1);
    }
    else if (std::getenv ("ORVELLE_DATA_DIR") == nullptr)
    {
        temporaryData = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvelle-render-" + juce::Uuid().toString());
        temporaryData.createDirectory();
        setenv ("ORVELLE_DATA_DIR", temporaryData.getFullPathName().toRawUTF8(), 1);
    }

    int exitCode = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::String error;
        const auto sequence = orvelle::render::readMidiFile (cwd.getChildFile (midiPath), error);

        if (error.isNotEmpty())
        {
            std::cerr << "orvelle_render: " << error << "\n";
            exitCode = 1;
        }
        else
        {
            const auto result = orvelle::render::render (options, sequence);

            if (! result.ok())
            {
                std::cerr << "orvelle_render: " << result.error << "\n";
                exitCode = 1;
            }
            else if (! orvelle::render::writeWav (cwd.getChildFile (outPath), result.audio, options.sampleRate, error))
            {
                std::cerr << "orvelle_render: " << error << "\n";
                exitCode = 1;
            }
            else
            {
                std::cout << "rendered " << result.audio.getNumSamples() << " samples in " << result.numBlocks
                          << " blocks to " << outPath << "\n";
            }
        }

        juce::DeletedAtShutdown::deleteAll();
    }

    if (temporaryData != juce::File())
        temporaryData.deleteRecursively();

    return exitCode;
}
