/*
 * Builds the inputs of the library tests: a throwaway data folder, preset and pack files on disk,
 * and audio files in several formats. A ScopedDataFolder has to exist before the code under test
 * looks up its folder, since the path is handed over through the process-wide variable
 * ORVELLE_DATA_DIR. A tree from presetTree goes to writePreset, which names the file after the
 * tree's name property, while writeSine fills a buffer and passes it to writeAudio, where the file
 * extension picks the encoder. Encoding failures are non-fatal gtest expectations, so the caller
 * still gets the file path back.
 */
#include "LibraryFixtures.h"

#include "core/Identifiers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace orvelle::librarytest
{
ScopedDataFolder::ScopedDataFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvelle-library-" + juce::Uuid().toString()))
{
    folder.createDirectory();

    // The old value is copied into a String before setenv runs, because setenv may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv ("ORVELLE_DATA_DIR"))
        previous = old;

    setenv ("ORVELLE_DATA_DIR", folder.getFullPathName().toRawUTF8(), 1);
}

ScopedDataFolder::~ScopedDataFolder()
{
    // An empty previous stands for a variable that was not set, so it is removed rather than set
    // to an empty string.
    if (previous.isNotEmpty())
        setenv ("ORVELLE_DATA_DIR", previous.toRawUTF8(), 1);
    else
        unsetenv ("ORVELLE_DATA_DIR");

    folder.deleteRecursively();
}

juce::StringArray ScopedDataFolder::listEverything() const
{
    juce::StringArray paths;

    // Folders are listed too, so two listings differ even when nothing but an empty folder was
    // added.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        paths.add (entry.getFile().getRelativePathFrom (folder));

    // Directory iteration has no fixed order; sorting lets two listings be compared with ==.
    paths.sort (false);
    return paths;
}

juce::ValueTree presetTree (const juce::String& name, const juce::String& tag, const juce::String& uuid, bool favorite,
                            const std::vector<std::pair<juce::String, double>>& params)
{
    juce::ValueTree tree (brc::ids::PRESET);
    tree.setProperty (brc::ids::name, name, nullptr);
    tree.setProperty (brc::ids::tag, tag, nullptr);
    tree.setProperty (brc::ids::uuid, uuid, nullptr);
    tree.setProperty (brc::ids::userPreset, false, nullptr);

    if (favorite)
        tree.setProperty (brc::ids::favorite, true, nullptr);

    // Without values the PARAMS child is left out altogether, not added empty.
    if (! params.empty())
    {
        juce::ValueTree list (brc::ids::PARAMS);

        for (const auto& [id, value] : params)
        {
            juce::ValueTree param (brc::ids::PARAM);
            param.setProperty (brc::ids::id, id, nullptr);
            param.setProperty (brc::ids::value, value, nullptr);
            list.appendChild (param, nullptr);
        }

        tree.appendChild (list, nullptr);
    }

    return tree;
}

juce::File writePack (const juce::File& presetsFolder, const juce::String& folderName, const juce::String& title,
                      const juce::String& date)
{
    auto folder = presetsFolder.getChildFile (folderName);
    folder.createDirectory();

    juce::ValueTree pack (brc::ids::PACK);
    pack.setProperty (brc::ids::title, title, nullptr);

    if (date.isNotEmpty())
        pack.setProperty (brc::ids::date, date, nullptr);

    folder.getChildFile ("pack.xml").replaceWithText (pack.toXmlString());
    return folder;
}

juce::File writePreset (const juce::File& packFolder, const juce::ValueTree& tree)
{
    packFolder.createDirectory();
    // A tree named "Lead" becomes Lead.preset; a second tree of that name in the same folder
    // replaces the first.
    auto file = packFolder.getChildFile (tree.getProperty (brc::ids::name).toString() + ".preset");
    file.replaceWithText (tree.toXmlString());
    return file;
}

int ActionLog::count (const juce::String& message) const
{
    int n = 0;

    for (const auto& m : messages)
        n += m == message ? 1 : 0;

    return n;
}

juce::File writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
{
    std::unique_ptr<juce::AudioFormat> format;
    const auto ext = file.getFileExtension().toLowerCase();

    if (ext == ".mp3")
    {
        // Debian's lame encodes a WAV of the audio (its Info tag gives the exact length back).
        const auto wav = file.getSiblingFile (file.getFileNameWithoutExtension() + "-source.wav");
        // The nested call takes the .wav branch, which also creates the parent folder that lame
        // writes into: hit.mp3 goes through hit-source.wav.
        writeAudio (wav, audio, rate);
        // With an old file out of the way, the existence check below can be met only by what lame
        // wrote.
        file.deleteFile();
        juce::ChildProcess lame;
        EXPECT_TRUE (lame.start (juce::StringArray { "lame", "--quiet", "-b", "192", wav.getFullPathName(), file.getFullPathName() }));
        EXPECT_TRUE (lame.waitForProcessToFinish (60000));
        wav.deleteFile();
        EXPECT_TRUE (file.existsAsFile()) << file.getFullPathName();
        return file;
    }

    if (ext == ".wav")
        format = std::make_unique<juce::WavAudioFormat>();
    else if (ext == ".aiff" || ext == ".aif")
        format = std::make_unique<juce::AiffAudioFormat>();
    else if (ext == ".flac")
        format = std::make_unique<juce::FlacAudioFormat>();
    else
        format = std::make_unique<juce::OggVorbisAudioFormat>();

    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    // The writer owns the stream once createWriterFor succeeds and deletes it with itself. When no
    // writer comes back the stream is still ours, hence the delete below.
    auto* stream = new juce::FileOutputStream (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream, rate, (unsigned) audio.getNumChannels(),
                                                                              ext == ".ogg" ? 32 : 16, {}, ext == ".ogg" ? 5 : 0));
    EXPECT_NE (writer, nullptr) << file.getFullPathName();

    if (writer == nullptr)
        delete stream;
    else
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());

    return file;
}

juce::File writeSine (const juce::File& file, double hz, double rate, double seconds, int channels)
{
    const int frames = (int) (rate * seconds);
    juce::AudioBuffer<float> audio (channels, frames);

    // At 441 Hz and a rate of 44100 a cycle takes 100 frames, so frame 25 holds the peak of 0.5.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));

    return writeAudio (file, audio, rate);
}
} // namespace orvelle::librarytest
