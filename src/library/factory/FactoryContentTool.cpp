// The factory content, made by the instrument itself:
//
//     orvelle_factory_content <data folder>
//         writes everything the instrument generates (default preset, packs, palettes) into the
//         folder, replacing files of the same names;
//     orvelle_factory_content --install <data folder>
//         installs the factory content into a data folder as a first start does;
//     orvelle_factory_content --previews <content folder>
//         renders the audio preview of every factory preset (Presets/<pack>/Previews/<name>.ogg
//         and its waveform summary) into the factory content folder, playing each preset with
//         the instruments and samples of that folder; previews whose preset and instruments are
//         unchanged are kept. Then writes the folder's "content.xml" with its stamp;
//     orvelle_factory_content --levels <content folder>
//         prints the level of every factory preset and of each of its layers on a chord: what
//         a sound designer balances the recipes by.

#include "chords/ChordManager.h"
#include "core/CheckedSave.h"
#include "core/Engine.h"
#include "core/PluginProcessor.h"
#include "params/AudioParam.h"
#include "library/ContentFolder.h"
#include "library/factory/FactoryContent.h"
#include "library/factory/FactoryInstaller.h"
#include "library/factory/FactoryRendering.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <iostream>
#include <map>

namespace
{
// A relative argument is taken from the current directory; an absolute path is used as it is.
juce::File argumentFolder (const char* text)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (text));
}

// Writes the content version and a stamp to the folder's marker file, replacing an earlier marker.
void writeMarker (const juce::File& content, const juce::String& stamp)
{
    juce::XmlElement marker ("ORVELLE_CONTENT");
    marker.setAttribute ("version", brc::factory::contentVersion);
    marker.setAttribute ("stamp", stamp);
    const auto text = marker.toString();
    brc::factory::writeFileAtomically (content.getChildFile (brc::ContentFolder::markerFileName),
                                       juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

// Installs the content into a scratch folder, loads each preset from there and renders its preview
// back into the content folder. Returns 0 when no preview failed, otherwise 1.
int renderPreviews (const juce::File& content)
{
    using namespace brc::factory;

    // The instruments' own stamp, written by the content step after each render.
    const auto instrumentsStamp = content.getChildFile (".instruments-stamp").loadFileAsString().trim();

    // Only a folder without a marker gets this provisional one. An existing marker stays until the
    // real stamp replaces it at the end.
    if (! content.getChildFile (brc::ContentFolder::markerFileName).existsAsFile())
        writeMarker (content, "pending");

    // The random part of the name keeps two runs at the same time out of each other's files.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvelle-previews-" + juce::Uuid().toString());
    scratch.createDirectory();
    // Both variables are set before the installer runs and the processor is built, so whatever
    // reads them during those steps sees the scratch and content folders. They hold for the whole
    // process.
    setenv ("ORVELLE_DATA_DIR", scratch.getFullPathName().toRawUTF8(), 1);
    setenv ("ORVELLE_CONTENT_DIR", content.getFullPathName().toRawUTF8(), 1);

    int failures = 0, rendered = 0, kept = 0;
    // The block below ends the processor's life before the scratch folder it was working with is
    // deleted.
    juce::StringArray stampParts { juce::String (contentVersion), instrumentsStamp };
    {
        const auto installed = FactoryInstaller::install (scratch, content);

        if (installed.error.isNotEmpty())
            std::cerr << "orvelle_factory_content: " << installed.error << "\n";

        PluginProcessor processor (false, brc::EngineOptions {});

        for (const auto& recipe : presetRecipes())
        {
            const auto presetFile = scratch.getChildFile ("Presets").getChildFile (recipe.pack).getChildFile (recipe.name + ".preset");
            const auto previews = content.getChildFile ("Presets").getChildFile (recipe.pack).getChildFile ("Previews");
            const auto preview = previews.getChildFile (recipe.name + ".ogg");
            const auto record = previews.getChildFile (".rendered");

            juce::MemoryBlock bytes;
            presetFile.loadFileAsData (bytes);
            // Changes when either the preset's bytes or the instruments' stamp changes, and both
            // can alter how the preview sounds.
            const auto fingerprint = contentHash (contentHash (bytes) + instrumentsStamp);

            std::map<juce::String, juce::String> known;

            // The record has one line per preset: name, tab, fingerprint. With no record yet the
            // text is empty, the map stays empty and every preset of the pack is rendered.
            for (const auto& line : juce::StringArray::fromLines (record.loadFileAsString()))
                if (line.contains ("\t"))
                    known[line.upToFirstOccurrenceOf ("\t", false, false)] = line.fromFirstOccurrenceOf ("\t", false, false);

            // Added before the decision to keep or render, so the final stamp describes the
            // presets and instruments and is the same whether a preview was kept, rendered or
            // failed.
            stampParts.add (fingerprint);

            // A name not in the record yields an empty string, which never equals a fingerprint.
            // Both the audio and its summary must also exist, so deleting either one brings a new
            // render.
            if (known[recipe.name] == fingerprint && preview.existsAsFile() && preview.withFileExtension (".json").existsAsFile())
            {
                ++kept;
                continue;
            }

            // A preset that does not load is not rendered. On failure the record is not rewritten,
            // so the new fingerprint is not noted as done.
            if (! loadPresetAndWait (processor, presetFile) || ! renderPreview (processor, preview))
            {
                std::cerr << "orvelle_factory_content: no preview for " << recipe.name << "\n";
                ++failures;
                continue;
            }

            known[recipe.name] = fingerprint;
            juce::StringArray lines;

            for (const auto& [name, print] : known)
                lines.add (name + "\t" + print);

            // Rewritten after each render instead of once at the end, so an interrupted run keeps
            // credit for the previews it finished. Lines for other names in the same pack are
            // carried over.
            brc::CheckedSave::replaceWithText (record, lines.joinIntoString ("\n") + "\n");
            ++rendered;
        }
    }

    scratch.deleteRecursively();
    // Depends on the version, the instruments' stamp and all fingerprints in recipe order. It is
    // written even if some previews failed; the exit code reports those.
    writeMarker (content, contentHash (stampParts.joinIntoString ("/")));
    std::cout << "orvelle_factory_content: " << rendered << " preview(s) rendered, " << kept << " kept, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}
// Prints one line per preset with the RMS level of both layers together, of A alone and of B
// alone. The recipes are not changed; the numbers are for balancing them by hand.
int printLevels (const juce::File& content)
{
    using namespace brc::factory;

    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvelle-levels-" + juce::Uuid().toString());
    scratch.createDirectory();
    setenv ("ORVELLE_DATA_DIR", scratch.getFullPathName().toRawUTF8(), 1);
    setenv ("ORVELLE_CONTENT_DIR", content.getFullPathName().toRawUTF8(), 1);
    {
        FactoryInstaller::install (scratch, content);
        PluginProcessor processor (false, brc::EngineOptions {});
        const std::vector<OfflineNote> chord { { 0.0, 2.0, 48, 100 }, { 0.0, 2.0, 60, 100 }, { 0.0, 2.0, 64, 100 }, { 0.0, 2.0, 67, 100 } };

        // The floor makes silence print as -120 dB instead of minus infinity.
        auto dB = [] (double x) { return juce::Decibels::gainToDecibels (x, -120.0); };

        for (const auto& recipe : presetRecipes())
        {
            const auto file = scratch.getChildFile ("Presets").getChildFile (recipe.pack).getChildFile (recipe.name + ".preset");
            juce::String line = recipe.name.paddedRight (' ', 22);

            // Pass 0 plays both layers, pass 1 turns B down to hear A, and pass 2 turns A down to
            // hear B. The preset is loaded again for each pass, or the gain lowered in pass 1
            // would still be down in pass 2.
            for (int solo = 0; solo < 3; ++solo)
            {
                if (! loadPresetAndWait (processor, file))
                {
                    line << " (did not load)";
                    break;
                }

                // Bypass the chord step: the notes themselves, both layers, then each alone.
                processor.getEngine().getChordManager().setChordMode (false);

                if (solo > 0)
                    processor.getEngine().getParam (solo == 1 ? "MasterFx-MasterFx0-Crossfader1-ChBGain" : "MasterFx-MasterFx0-Crossfader1-ChAGain")
                        ->setValueAndStore (-60.0f, brc::ParamChangeSource::control);

                const auto audio = renderNotes (processor, chord, 2.5);
                double sum = 0.0;

                // Sums the squares of the first channel only, whereas the peak printed below
                // covers all channels.
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    sum += (double) audio.getSample (0, i) * audio.getSample (0, i);

                // The root of the mean square: a steady 0.5 gives 0.5, which prints as -6.0 dB.
                const auto rms = std::sqrt (sum / audio.getNumSamples());
                line << (solo == 0 ? "  all " : solo == 1 ? "  A " : "  B ") << juce::String (dB (rms), 1) << " dB";

                if (solo == 0)
                    line << " (peak " << juce::String (dB (audio.getMagnitude (0, audio.getNumSamples())), 1) << ")";
            }

            std::cout << line << "\n";
        }

        processor.getEngine().getChordManager().setChordMode (true);
    }
    scratch.deleteRecursively();
    return 0;
}
} // namespace

// Exits with 0 on success, 1 when some of the work failed and 2 when the arguments do not fit.
int main (int argc, char* argv[])
{
    const juce::String mode (argc >= 2 ? argv[1] : "");

    // A single argument starting with "--" is refused, so a mode typed without its folder is not
    // taken for the name of a data folder.
    if ((argc != 2 && argc != 3) || (argc == 3 && mode != "--install" && mode != "--previews" && mode != "--levels") || (argc == 2 && mode.startsWith ("--")))
    {
        std::cerr << "usage: orvelle_factory_content <data folder>\n"
                     "       orvelle_factory_content --install <data folder>\n"
                     "       orvelle_factory_content --previews <content folder>\n";
        return 2;
    }

    int exitCode = 0;
    {
        // Keeps JUCE's message manager alive for the processors the modes build. The inner scope
        // shuts JUCE down before main returns.
        const juce::ScopedJuceInitialiser_GUI juce;

        if (mode == "--levels")
        {
            exitCode = printLevels (argumentFolder (argv[2]));
        }
        else if (mode == "--previews")
        {
            exitCode = renderPreviews (argumentFolder (argv[2]));
        }
        else if (mode == "--install")
        {
            const auto result = brc::factory::FactoryInstaller::install (argumentFolder (argv[2]), brc::ContentFolder::get());

            // Lists the files that were installed even when an error follows, so a partial install
            // can be seen.
            for (const auto& file : result.written)
                std::cout << file << "\n";

            if (result.error.isNotEmpty())
            {
                std::cerr << "orvelle_factory_content: " << result.error << "\n";
                exitCode = 1;
            }
        }
        else
        {
            juce::StringArray problems;
            const auto folder = argumentFolder (argv[1]);

            // Goes on after a failed write, unlike writeFactoryContent, so one run reports every
            // path that cannot be written.
            for (const auto& file : brc::factory::generateContent (problems))
            {
                if (! brc::factory::writeFileAtomically (folder.getChildFile (file.path), file.data))
                {
                    std::cerr << "orvelle_factory_content: could not write " << file.path << "\n";
                    exitCode = 1;
                }

                std::cout << file.path << "\n";
            }

            for (const auto& problem : problems)
                std::cerr << "orvelle_factory_content: " << problem << "\n";

            // The files are written by now, but a recipe naming something the engine lacks still
            // makes the run fail, so a calling script notices.
            if (! problems.isEmpty())
                exitCode = 1;
        }

        // Deletes JUCE's registered singletons while the message manager still exists, as their
        // destructors may need it.
        juce::DeletedAtShutdown::deleteAll();
    }

    return exitCode;
}
