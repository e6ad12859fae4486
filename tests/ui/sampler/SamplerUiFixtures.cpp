#include "SamplerUiFixtures.h"

#include "library/FileManager.h"
#include "ui/editor/MainWindow.h"
#include "ui/toolkit/dialogs/MessageDialog.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace orvelle::samplerui
{
juce::File writeTone (const juce::File& file, int frames)
{
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 44100.0));

    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 16, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (audio, 0, frames);
    return file;
}

juce::File writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
    return file;
}

juce::File writeSfz (const juce::File& folder, const juce::String& fileName)
{
    writeTone (folder.getChildFile ("tone.wav"));
    return writeText (folder.getChildFile (fileName), "<region> sample=tone.wav lokey=0 hikey=127 pitch_keycenter=60\n");
}

juce::File writeDsPreset (const juce::File& folder, const juce::String& fileName)
{
    writeTone (folder.getChildFile ("tone.wav"));
    return writeText (folder.getChildFile (fileName),
                      "<DecentSampler><groups><group><sample path=\"tone.wav\" rootNote=\"60\" loNote=\"0\" hiNote=\"127\"/>"
                      "</group></groups></DecentSampler>\n");
}

brc::InstrumentImportActions::Chooser ScriptedChooser::make()
{
    return [this] (const brc::InstrumentImportActions::ChooserRequest& request, std::function<void (const juce::File&)> done)
    {
        requests.push_back (request);
        juce::File answer;
        if (! answers.empty())
        {
            answer = answers.front();
            answers.pop_front();
        }
        done (answer);
    };
}

void InstrumentSuite::SetUp()
{
    EditorSuite::SetUp();
    instrumentsFolder().deleteRecursively();
    instrumentsFolder().createDirectory();
    manager().refreshInstruments();
    manager().waitUntilIdle (5000);
    sources = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvelle-sources-" + juce::Uuid().toString());
    sources.createDirectory();
    openEditor();
    settle();
}

void InstrumentSuite::TearDown()
{
    closeEditor();
    manager().waitUntilIdle (5000);
    sources.deleteRecursively();
    EditorSuite::TearDown();
}

brc::InstrumentManager& InstrumentSuite::manager()
{
    return *engine().getInstrumentManager ("Instrument-A");
}

juce::File InstrumentSuite::instrumentsFolder() const
{
    return brc::FileManager::getInstance()->getInstrumentsFolder();
}

juce::String InstrumentSuite::shownMessage()
{
    auto* dialog = window().getMessageDialog();
    const auto& stack = window().getDialogStack();
    if (dialog == nullptr || std::find (stack.begin(), stack.end(), dialog) == stack.end())
        return {};

    return dialog->titleLabel.getText() + ": " + dialog->messageLabel.getText();
}

juce::StringArray InstrumentSuite::instrumentNames()
{
    juce::StringArray names;
    for (auto& i : manager().getInstrumentList())
        names.add (i->getName());
    names.sort (true);
    return names;
}
} // namespace orvelle::samplerui
