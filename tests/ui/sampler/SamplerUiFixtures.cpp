/*
 * Builds what the instrument tests need on disk and in the engine, then plays it and measures the
 * result. The write helpers create the parent folder and return the file, so a test can hand it
 * straight to an import. InstrumentSuite opens the editor on an emptied instruments folder and
 * keeps its sources in a separate temporary folder for the length of one test. Before loudness(),
 * a test calls loadSoloInstrumentAlone(), or loads its own instrument and calls playLayerAAlone(),
 * because both leave the processor prepared for the 256-sample blocks that loudness() renders.
 */
#include "SamplerUiFixtures.h"

#include "library/FileManager.h"
#include "params/AudioParam.h"
#include "ui/editor/MainWindow.h"
#include "ui/toolkit/dialogs/MessageDialog.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <functional>

namespace orvelle::samplerui
{
juce::File writeTone (const juce::File& file, int frames)
{
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> audio (1, frames);
    for (int i = 0; i < frames; ++i)
        audio.setSample (0, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 44100.0));

    // A FileOutputStream on an existing file appends to it, so an old tone must go first. The
    // writer owns the stream and completes the WAV header when it is destroyed on return, so the
    // caller gets a finished file.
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

juce::File writeKit (const juce::File& folder, const juce::String& midOpcodes)
{
    for (auto* name : { "low.wav", "mid.wav", "high.wav" })
        writeTone (folder.getChildFile (name), 44100);
    // `midOpcodes` is joined directly to "pitch_keycenter=60", so it must begin with a space: "
    // lovel=0" gives "60 lovel=0", while "lovel=0" would run into the number.
    return writeText (folder.getChildFile ("Kit.sfz"), "<group>\n"
                                                       "<region> sample=low.wav lokey=0 hikey=40 pitch_keycenter=20\n"
                                                       "<region> sample=mid.wav lokey=41 hikey=80 pitch_keycenter=60" + midOpcodes + "\n"
                                                       "<region> sample=high.wav lokey=81 hikey=127 pitch_keycenter=100\n");
}

void startLoading (brc::InstrumentManager& manager, const juce::String& name)
{
    // Each instrument with the name is requested, since the loop does not stop at the first; an
    // unknown name requests nothing and reports nothing.
    for (auto& i : manager.getInstrumentList())
        if (i->getName() == name)
            manager.loadInstrumentWithUuid (i->getUuid().toString(), true);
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
    // The chooser keeps a pointer to this object, which must outlive it. It answers before it
    // returns, and with the queue empty it passes a default File, which stands for a cancelled
    // choice.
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
    // The editor closes and the manager gets up to five seconds to finish before the source folder
    // is deleted; the base suite is torn down last.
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
    // The dialog object can exist without being on the stack, so the pointer alone does not show
    // that a message is up.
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

void InstrumentSuite::loadSoloInstrumentAlone()
{
    const auto folder = sources.getChildFile ("Solo");
    // Two seconds of tone outlast the 0.2 s that loudness() measures, even on note 59, which plays
    // five semitones above the root and ends after about 1.5 s.
    writeTone (folder.getChildFile ("tone.wav"), 88200);
    const auto sfz = writeText (folder.getChildFile ("Solo.sfz"), "<region> sample=tone.wav lokey=48 hikey=59 pitch_keycenter=54\n");
    ASSERT_TRUE (manager().importSfzPreset (sfz, "Solo", "Keys", "Soft"));
    startLoading (manager(), "Solo");
    ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    playLayerAAlone();
}

void InstrumentSuite::playLayerAAlone()
{
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
             { "Synth-Engines1-Selected", 0.0f }, { "Synth-Engines1-On", 1.0f }, { "Synth-MultiSampler1-On", 1.0f },
             { "Synth-AnalogFilter1-Cutoff", 20000.0f }, { "Synth-Engines2-On", 0.0f } })
    {
        auto* p = engine().getParam (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueAndStore (value, 0);
    }
    // Builds ids such as "InsertFx-InsertFx0-Bypass1-On", nine in all. A slot without such a
    // parameter is passed over, whereas a missing id in the list above fails the test.
    for (const auto* chain : { "InsertFx-InsertFx0", "InsertFx-InsertFx1", "MasterFx-MasterFx0" })
        for (int slot = 1; slot <= 3; ++slot)
            if (auto* p = engine().getParam (juce::String (chain) + "-Bypass" + juce::String (slot) + "-On"))
                p->setValueAndStore (1.0f, 0);

    processor().prepareToPlay (44100.0, 256);
    settle();
}

float InstrumentSuite::loudness (int note, int velocity)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    auto block = [&] (std::function<void (juce::MidiBuffer&)> events) {
        buffer.clear();
        midi.clear();
        if (events)
            events (midi);
        processor().processBlock (buffer, midi);
    };

    // With the 120 empty blocks this renders 121 * 256 = 30976 samples, about 0.7 s, in which the
    // tails of earlier notes die away.
    block ([] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::allNotesOff (1), 0); });
    for (int b = 0; b < 120; ++b)
        block ({});

    double sum = 0.0;
    int count = 0;
    block ([=] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity), 0); });
    for (int b = 0; b < 34; ++b)
    {
        // Sums the block already rendered, then renders the next, so the note-on block is counted
        // and the last one is not: 34 * 256 = 8704 samples of the left channel.
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++count)
            sum += buffer.getSample (0, i) * buffer.getSample (0, i);
        block ({});
    }
    block ([=] (juce::MidiBuffer& m) { m.addEvent (juce::MidiMessage::noteOff (1, note), 0); });
    return (float) std::sqrt (sum / count);
}
} // namespace orvelle::samplerui
