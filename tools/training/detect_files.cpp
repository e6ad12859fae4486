// The program's two chord-detection runs on many files, for the training kit's measure
// (tools/training/measure.py): a MIDI file goes through the MIDI run, any other file through the
// audio run, each through the chord-extraction front as the Lab page starts them. One line per
// file on standard output, tab-separated: the path, the key's mode and tonic (-1 -1 for none),
// then the names of the unique chords in order ("!" and the error text instead when the run
// failed); with DETECT_FILES_NOTES set, each name is followed by the chord's notes.
//
//   detect_files FILE...
//   detect_files --name "48 52 55" "45 48 52" ...   the chord library's name of each note set
//
// The audio run writes its two note files beside each source. The process gets a data folder of
// its own, so the user's settings and assets are never touched.

#include "chords/ChordNoteLists.h"
#include "detect/ChordExtraction.h"
#include "detect/ChordExtractionListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <iostream>

namespace
{
struct SilentLogger : public juce::Logger
{
    void logMessage (const juce::String&) override {}
};

struct Listener : brc::ChordExtractionListener
{
    bool finished = false;
    std::optional<juce::Array<brc::Chord>> chords;
    brc::DetectedKey key;
    juce::String error;

    void extractionFinished (std::unique_ptr<std::optional<juce::Array<brc::Chord>>> found,
                             std::unique_ptr<brc::DetectedNoteList>, brc::DetectedKey detectedKey,
                             const juce::String& errorText) override
    {
        if (found != nullptr)
            chords = *found;
        key = detectedKey;
        error = errorText;
        finished = true;
    }
    void progressChanged (brc::ExtractionProgress) override {}
};

juce::String detect (brc::ChordExtraction& front, const juce::File& file)
{
    Listener listener;
    if (file.hasFileExtension ("mid;midi"))
        front.startMidiChordExtraction (file, &listener);
    else
        front.startAudioChordExtraction (file, &listener);

    // A run of a few minutes of audio takes seconds; the ceiling only stops a hung run.
    const auto end = juce::Time::getMillisecondCounter() + 600000u;
    while (! listener.finished && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    juce::StringArray fields { file.getFullPathName() };
    if (! listener.finished || listener.error.isNotEmpty())
    {
        fields.add ("!");
        fields.add (listener.finished ? listener.error : juce::String ("no answer in ten minutes"));
        return fields.joinIntoString ("\t");
    }
    fields.add (juce::String (listener.key.mode));
    fields.add (juce::String (listener.key.tonic));
    // With DETECT_FILES_NOTES set, each name is followed by the chord's notes ("CM 48,52,55").
    const bool withNotes = std::getenv ("DETECT_FILES_NOTES") != nullptr;
    if (listener.chords.has_value())
        for (const auto& chord : *listener.chords)
        {
            juce::StringArray notes;
            for (auto n : chord.notes)
                notes.add (juce::String (n));
            fields.add (withNotes ? chord.name + " " + notes.joinIntoString (",") : chord.name);
        }
    return fields.joinIntoString ("\t");
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: detect_files FILE... | detect_files --name \"NOTES\"...\n";
        return 2;
    }

    if (juce::String (argv[1]) == "--name")
    {
        for (int i = 2; i < argc; ++i)
        {
            juce::Array<int> notes;
            for (const auto& token : juce::StringArray::fromTokens (argv[i], " ,", ""))
                if (token.isNotEmpty())
                    notes.add (token.getIntValue());
            std::cout << argv[i] << "\t" << brc::detectChordSymbol (notes) << "\n";
        }
        return 0;
    }

    const auto data = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvelle-detect-files-" + juce::Uuid().toString());
    data.createDirectory();
    ::setenv ("ORVELLE_DATA_DIR", data.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI juce;
        SilentLogger silent;
        juce::Logger::setCurrentLogger (&silent);
        {
            brc::ChordExtraction front ([] (int) {});
            for (int i = 1; i < argc; ++i)
                std::cout << detect (front, juce::File::getCurrentWorkingDirectory().getChildFile (argv[i])) << std::endl;
        }
        juce::DeletedAtShutdown::deleteAll();
        juce::Logger::setCurrentLogger (nullptr);
    }

    data.deleteRecursively();
    return 0;
}
