// orvelle_render: plays a MIDI file through the instrument offline and writes a WAV file.
//
//   orvelle_render --midi in.mid --out out.wav [--rate 48000] [--block 512] [--bpm 120]
//                  [--tail 1.0] [--mono] [--state saved.state] [--preset sound.preset]
//                  [--data-dir folder] [--keys-as-played]
//
// The instance runs with a data folder of its own (a fresh temporary one unless --data-dir or
// ORVELLE_DATA_DIR names one), so that the user's settings never change a render.

#include "OfflineRenderer.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace
{
int usage (const juce::String& problem)
{
    if (problem.isNotEmpty())
        std::cerr << "orvelle_render: " << problem << "\n";

    std::cerr << "usage: orvelle_render --midi in.mid --out out.wav [--rate 48000] [--block 512] [--bpm 120]\n"
                 "                      [--tail 1.0] [--mono] [--state file] [--preset file] [--data-dir folder]\n"
                 "                      [--keys-as-played]\n";
    return 2;
}

/** The whole text read as a number (strtod's forms, so "nan" and "inf" too); false when the
    text is not a number or holds more than one. */
bool readNumber (const juce::String& text, double& result)
{
    const auto trimmed = text.trim();
    const char* start = trimmed.toRawUTF8();
    char* end = nullptr;
    result = std::strtod (start, &end);
    return trimmed.isNotEmpty() && end != nullptr && *end == 0;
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

    for (auto [name, target] : { std::pair<const char*, double*> { "--rate", &options.sampleRate },
                                 std::pair<const char*, double*> { "--bpm", &options.bpm },
                                 std::pair<const char*, double*> { "--tail", &options.tailSeconds } })
    {
        if (args.contains (name) && ! readNumber (valueOf (name), *target))
            return usage (juce::String (name) + " needs a number");
    }

    if (args.contains ("--block"))
    {
        double block = 0.0;

        if (! readNumber (valueOf ("--block"), block) || ! (block >= 1.0 && block <= 16384.0) || block != std::floor (block))
            return usage ("--block must be a whole number from 1 to 16384");

        options.blockSize = (int) block;
    }

    if (args.contains ("--mono"))
        options.numOutputChannels = 1;

    // Chord mode off: each key sounds its own note, as the MIDI file has it.
    options.keysAsPlayed = args.contains ("--keys-as-played");

    const auto cwd = juce::File::getCurrentWorkingDirectory();

    if (auto state = valueOf ("--state"); state.isNotEmpty())
        options.stateFile = cwd.getChildFile (state);

    if (auto preset = valueOf ("--preset"); preset.isNotEmpty())
        options.presetFile = cwd.getChildFile (preset);

    // The MIDI's length is checked again once the file is read.
    if (const auto problem = orvelle::render::checkOptions (options); problem.isNotEmpty())
        return usage (problem);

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

            // What could not load is said, and the render still written: the rest of the sound
            // is there, and a measurement can tell from this line that it is not the whole.
            for (const auto& warning : result.warnings)
                std::cerr << "orvelle_render: warning: " << warning << "\n";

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
