// The Lab's detection pages and landing page on a real engine: files dropped (the drop
// callbacks juce's drag and drop calls) run the real detection front and end on the success or
// error page; "Add Chords" writes a palette into "My Chords" that plays, never over another
// file; the cache brings the result back; the accepted types agree on every page.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "DetectTestSupport.h"
#include "LabFiles.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "support/TestSupport.h"
#include "ui/editor/EditorInterface.h"
#include "ui/lab/LabTab.h"
#include "ui/palette/PaletteWhiteKey.h"

#include "detect/AudioChordExtractor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <set>
#include <tuple>

using namespace brc;
using namespace orvelle::enginetest;
using namespace orvelle::labtest;
using State = ChordDetectionStateId;

namespace
{
/** The render's samples with one channel silenced. */
juce::AudioBuffer<float> renderWithSilentChannel (int silentChannel)
{
    // The reader owns the stream it is given, and the format object has to exist only while the
    // reader is made.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::FileInputStream (juce::File (ORVELLE_DETECT_RENDERS).getChildFile ("C_Am_F_G_120.wav")), true));
    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);
    // Both channels are read before one is cleared, so the channel that stays carries the render's
    // own samples.
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    audio.clear (silentChannel, 0, audio.getNumSamples());
    return audio;
}

juce::AudioBuffer<float> sine (double hz, double seconds)
{
    // Both channels get the same tone at 44100 Hz; 3 seconds make 132300 samples. The phase is
    // worked out from the sample index and not summed up, so rounding errors do not build up over
    // the length.
    juce::AudioBuffer<float> audio (2, (int) (seconds * 44100.0));

    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 44100.0));

    return audio;
}

std::set<int> pitchClasses (const juce::Array<int>& notes)
{
    // Reduces notes to their classes within the octave, so comparisons ignore octave, order and
    // doubling: 65, 69, 72 gives 5, 9, 0. The set is sorted, so its first element is the smallest
    // class and not the chord's lowest note.
    std::set<int> classes;

    for (auto n : notes)
        classes.insert (n % 12);

    return classes;
}

// Each test gets its own engine, manager reference, editor and fresh folder. Members are built in
// the order declared, so rig must stay ahead of manager, which refers into it. Tabs and pages made
// in a test body refer to these members and are destroyed before them.
struct LabFixture : ::testing::Test
{
    EngineRig rig;
    ChordManager& manager = rig.engine().getChordManager();
    DetachedEditorInterface editor;
    juce::File folder = orvelle::test::makeFreshFolder ("lab");

    void SetUp() override { manager.getTransformerPlayer().deactivate(); }

    // The caller owns the tab. Its size is set here so the pages have a layout before a test uses
    // them; the success page, for one, is not entered from the cache until its first layout.
    std::unique_ptr<LabTab> makeTab()
    {
        auto tab = std::make_unique<LabTab> (rig.engine(), editor);
        tab->setBounds (0, 0, 1200, 800);
        return tab;
    }

    /** The detection cache of "Song.mid" in the folder: C major, its notes starting at the beats
        given and each a beat long, then F major with the same timing. */
    void cacheCThenF (const juce::Array<double>& starts)
    {
        Chord chord;
        chord.notes = { 60, 64, 67 };
        chord.noteStarts = starts;
        chord.noteLengths = { 1.0, 1.0, 1.0 };
        chord.name = "C";
        // The copy takes over starts and lengths, so the two chords differ in notes and name only.
        // The velocities stay empty and are filled with the cache's default of 100.
        Chord second = chord;
        second.notes = { 65, 69, 72 };
        second.name = "F";
        manager.saveDetectedChordsCache ({ chord, second }, folder.getChildFile ("Song.mid").getFullPathName());
    }

    // Keeps messages flowing while it waits, because a test that blocked the thread would hold up
    // the result it waits for. Tests on audio files pass a much longer timeout than the default.
    bool waitForState (ChordDetectionComponent& detection, State state, int timeout = 20000)
    {
        return orvelle::test::pumpUntil ([&] { return detection.getCurrentState() == state; }, timeout);
    }

    // Presses the palette's first key and returns the notes that start. It is a multiset so that a
    // note started twice shows up as two entries.
    std::multiset<int> playFirstPaletteKey()
    {
        // Messages and audio blocks take turns a few times, so a palette that was just written can
        // get through to the audio side before the key is pressed.
        for (int i = 0; i < 4; ++i)
        {
            orvelle::test::flushMessages();
            rig.processBlock (256);
        }

        // Cleared after the settling blocks, so the log holds only what starts from here on.
        probeLog().clear();
        postPaletteKeyEvent (rig.engine(), 22, manager.paletteBaseNote(), 100);
        std::multiset<int> started;

        for (int i = 0; i < 4; ++i)
            rig.processBlock (256);

        // numStarts can go past the size of the log, so the smaller of the two keeps the index
        // inside the array.
        for (int i = 0; i < std::min (probeLog().numStarts, ProbeLog::capacity); ++i)
            started.insert (probeLog().starts[(size_t) i].note);

        // Posted after the starts were read, so nothing this second event sets off gets into the
        // result. The extra block lets the engine take it in before the next test step.
        postPaletteKeyEvent (rig.engine(), 23, manager.paletteBaseNote(), 0);
        rig.processBlock (256);
        return started;
    }
};
} // namespace

TEST_F (LabFixture, AMidiFileDroppedOnTheLandingPageEndsOnTheSuccessPageAndAddsAPalette)
{
    auto tab = makeTab();
    // One bar each of C, F and G major (120 bpm).
    const auto midi = writeChordBars (folder.getChildFile ("Night Drive.mid"), { { 60, 64, 67 }, { 65, 69, 72 }, { 67, 71, 74 } });
    ASSERT_TRUE (tab->landingPage.isInterestedInFileDrag ({ midi.getFullPathName() }));

    tab->landingPage.filesDropped ({ midi.getFullPathName() }, 10, 10);
    auto& detection = tab->chordDetection;
    EXPECT_EQ (detection.getCurrentState(), State::Processing) << "the run starts at once on the sliding page";
    ASSERT_TRUE (waitForState (detection, State::FinishedSuccess));
    // The run can finish while the page is still sliding in, so reaching the page is waited for
    // separately from reaching the state.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return tab->getCurrentPage() == LabTab::Page::detection; }));
    EXPECT_TRUE (tab->backButton.isVisible());

    const auto& chords = detection.getContext().chords;
    ASSERT_EQ (chords.size(), 3);
    // Compared by pitch class, so detection is free to pick another octave or inversion. The order
    // of the three chords still has to match the bars in the file.
    EXPECT_EQ (pitchClasses (chords[0].notes), (std::set<int> { 0, 4, 7 }));
    EXPECT_EQ (pitchClasses (chords[1].notes), (std::set<int> { 5, 9, 0 }));
    EXPECT_EQ (pitchClasses (chords[2].notes), (std::set<int> { 7, 11, 2 }));

    auto* success = dynamic_cast<ChordDetectionFinishedSuccessState*> (detection.getState (State::FinishedSuccess));
    ASSERT_NE (success, nullptr);
    EXPECT_EQ (success->previewKeys.getPalette().size(), 3);
    EXPECT_TRUE (manager.hasDetectedChords());
    EXPECT_EQ (manager.getDetectedChordsSourceFile(), midi.getFullPathName());

    success->addButton.triggerClick(); // the click arrives as a message
    orvelle::test::flushMessages();
    EXPECT_EQ (success->titleLabel.getText(), "Chords added!");
    // The file name is the source's name in lower case with a hyphen for the space, while the
    // palette itself keeps "Night Drive" as written.
    const auto written = manager.getChordsFolder().getChildFile ("My Chords/night-drive.palette");
    EXPECT_TRUE (written.existsAsFile());
    EXPECT_EQ (manager.getPalette().paletteName.get(), "Night Drive");
    EXPECT_EQ (manager.getPalette().size(), 3);
    EXPECT_FALSE (manager.hasDetectedChords()) << "the cache is emptied";
    const auto played = playFirstPaletteKey();
    ASSERT_FALSE (played.empty()) << "the written palette plays";
    std::set<int> playedClasses;

    for (auto n : played)
        playedClasses.insert (n % 12);

    EXPECT_EQ (playedClasses, (std::set<int> { 0, 4, 7 }));

    // A second add from the same file takes a free name instead of replacing the first file.
    const auto before = written.loadFileAsString();
    // The cache is empty by now, but the page's context still holds the chords and the path, so
    // the same result can be added again.
    success->addButton.triggerClick();
    orvelle::test::flushMessages();
    // Collected only to be printed if the check on the second file fails.
    juce::StringArray files;

    for (const auto& f : manager.getChordsFolder().findChildFiles (juce::File::findFiles, true, "*"))
        files.add (f.getRelativePathFrom (manager.getChordsFolder()));

    EXPECT_TRUE (manager.getChordsFolder().getChildFile ("My Chords/night-drive-2.palette").existsAsFile()) << files.joinIntoString (" ");
    EXPECT_EQ (written.loadFileAsString(), before);
}

TEST_F (LabFixture, StartsThatCannotHappenEndOnTheErrorPage)
{
    auto tab = makeTab();
    auto& detection = tab->chordDetection;
    // Each path fails for its own reason: an accepted type with unreadable content, a type that is
    // not taken although the file exists, a path that is not absolute, and a file that does not
    // exist.
    const auto mp3 = folder.getChildFile ("Song.MP3");
    mp3.replaceWithText ("ID3 not really an mp3");
    const auto flac = folder.getChildFile ("Song.flac");
    flac.replaceWithText ("fLaC");

    for (const auto& path : { mp3.getFullPathName(), flac.getFullPathName(), juce::String ("relative.mid"),
                              folder.getChildFile ("missing.mid").getFullPathName() })
    {
        // The path has to be in the context before the change to Processing, since that change
        // starts the run and takes no path of its own.
        detection.getContext().filePath = path;
        detection.changeState (State::Processing, false);
        ASSERT_TRUE (waitForState (detection, State::FinishedError, 30000)) << path;
        EXPECT_TRUE (detection.getContext().chords.isEmpty());
        // A flag left set would have effects elsewhere: the idle page ignores a drag's exit while
        // it is true.
        EXPECT_FALSE (detection.getContext().isProcessing);
        // Goes back to the idle page so that the next path does not start from the error page this
        // one ended on.
        detection.changeState (State::Idle, false);
    }
}

TEST_F (LabFixture, TheAcceptedFileTypesAgreeOnEveryPage)
{
    auto tab = makeTab();
    auto& detection = tab->chordDetection;
    // getState() hands out the pages by a common type, so a cast tells whether a page takes drops
    // at all. A page that stopped being a drop target would give null here.
    auto* idle = dynamic_cast<juce::FileDragAndDropTarget*> (detection.getState (State::Idle));
    auto* success = dynamic_cast<juce::FileDragAndDropTarget*> (detection.getState (State::FinishedSuccess));
    auto* error = dynamic_cast<juce::FileDragAndDropTarget*> (detection.getState (State::FinishedError));
    ASSERT_TRUE (idle != nullptr && success != nullptr && error != nullptr);

    struct Case { const char* file; bool accepted; };

    // Upper-case extensions count the same as lower-case ones. "/a/wav" has the right letters but
    // no dot, so it has no extension and is refused.
    for (const auto& c : { Case { "/a/SONG.WAV", true }, Case { "/a/b.mid", true }, Case { "/a/b.MIDI", true },
                           Case { "/a/b.aif", true }, Case { "/a/b.aiff", true }, Case { "/a/b.mp3", true },
                           Case { "/a/b.flac", false }, Case { "/a/b.ogg", false }, Case { "/a/notes.txt", false },
                           Case { "/a/wav", false } })
    {
        const juce::StringArray files { c.file };

        // The cast gives the list's first entry the same pointer type as the other three; without
        // it the braced list has no common type to loop over.
        for (auto* target : { static_cast<juce::FileDragAndDropTarget*> (&tab->landingPage), idle, success, error })
            EXPECT_EQ (target->isInterestedInFileDrag (files), c.accepted) << c.file;
    }

    // A later accepted file makes the drag interesting, but a drop uses the first only.
    const juce::StringArray mixed { "/a/notes.txt", "/a/song.wav" };
    EXPECT_TRUE (tab->landingPage.isInterestedInFileDrag (mixed));
    tab->landingPage.filesDropped (mixed, 0, 0);
    EXPECT_EQ (detection.getCurrentState(), State::Idle);
    EXPECT_EQ (tab->getCurrentPage(), LabTab::Page::landing);
}

TEST_F (LabFixture, ResultsKeepSevenChordsAndErrorsWinOverChords)
{
    auto tab = makeTab();
    auto& detection = tab->chordDetection;
    auto* processing = dynamic_cast<ChordDetectionProcessingState*> (detection.getState (State::Processing));
    ASSERT_NE (processing, nullptr);

    // Chord i starts at note 60 + i, so a chord's first note tells its place in the list.
    juce::Array<Chord> ten;

    for (int i = 0; i < 10; ++i)
    {
        Chord chord;
        chord.notes = { 60 + i, 64 + i, 67 + i };
        ten.add (chord);
    }

    detection.getContext().filePath = folder.getChildFile ("x.wav").getFullPathName();
    // Hands a result straight to the page, with no run behind it. The result has three levels: a
    // null pointer, a pointer to an empty optional, and a list of chords.
    processing->extractionFinished (std::make_unique<std::optional<juce::Array<Chord>>> (ten), nullptr, {}, {});
    EXPECT_EQ (detection.getCurrentState(), State::FinishedSuccess);
    ASSERT_EQ (detection.getContext().chords.size(), 7);
    // The seventh chord has index 6 and starts at 66, so the first seven are kept in their order
    // and the last three are dropped.
    EXPECT_EQ (detection.getContext().chords[6].notes.getFirst(), 66);

    // The same ten chords arrive with an error text. The text decides, and the seven chords left
    // from the success before are removed from the context too.
    processing->extractionFinished (std::make_unique<std::optional<juce::Array<Chord>>> (ten), nullptr, {}, "Broken");
    EXPECT_EQ (detection.getCurrentState(), State::FinishedError);
    EXPECT_TRUE (detection.getContext().chords.isEmpty());
}

TEST_F (LabFixture, ACachedResultBringsTheSuccessPageBackAfterItsFirstLayout)
{
    Chord chord;
    chord.notes = { 62, 65, 69 };
    chord.name = "Dm";
    // Saved before the component is made, because the component looks at the cache in its
    // constructor.
    manager.saveDetectedChordsCache ({ chord }, "/music/Song.wav");

    ChordDetectionComponent detection (rig.engine(), editor);
    // State and path are set at once, yet the page has not been entered. Code that asks for the
    // state here gets success while the preview keys are still empty.
    EXPECT_EQ (detection.getCurrentState(), State::FinishedSuccess);
    EXPECT_EQ (detection.getContext().filePath, "/music/Song.wav");
    auto* success = dynamic_cast<ChordDetectionFinishedSuccessState*> (detection.getState (State::FinishedSuccess));
    EXPECT_EQ (success->previewKeys.getPalette().size(), 0) << "not entered before the first layout";
    detection.setBounds (0, 0, 720, 800);
    EXPECT_EQ (success->previewKeys.getPalette().size(), 1);
    EXPECT_EQ (success->getBounds(), juce::Rectangle<int> (0, 0, 720, 800));
    // The idle page is 580 by 420 and centred: (720 - 580) / 2 = 70 and (800 - 420) / 2 = 190. The
    // success page fills the whole area instead.
    EXPECT_EQ (detection.getState (State::Idle)->getBounds(), juce::Rectangle<int> (70, 190, 580, 420));
}

TEST_F (LabFixture, NamesWithoutAFileStemAreRefused)
{
    auto tab = makeTab();
    auto& detection = tab->chordDetection;
    Chord chord;
    chord.notes = { 60, 64, 67 };
    detection.getContext().chords = { chord };
    // The name consists of two accented letters in UTF-8, which leave nothing to build a file name
    // from.
    detection.getContext().filePath = "/music/\xc3\xa9\xc3\xa9.wav";
    detection.changeState (State::FinishedSuccess, false);
    auto* success = dynamic_cast<ChordDetectionFinishedSuccessState*> (detection.getState (State::FinishedSuccess));
    const int chordsBefore = manager.getPalette().size();

    // Called directly and not through the button, so the result can be looked at. A refusal has to
    // leave the title, the palette and the folder as they were.
    const auto result = success->addDetectedChords();
    EXPECT_FALSE (result.written);
    EXPECT_NE (success->titleLabel.getText(), "Chords added!");
    EXPECT_EQ (manager.getPalette().size(), chordsBefore) << "nothing changes";
    // The pattern matches names that begin with a dot, which is what an empty stem would produce:
    // ".palette".
    EXPECT_TRUE (manager.getChordsFolder().getChildFile ("My Chords").findChildFiles (juce::File::findFiles, false, ".*").isEmpty());

    struct Case { const char* path; const char* name; };

    // Only the last extension goes, so "Take.2.mid" keeps its ".2". A backslash separates folders
    // on any platform, and an empty path gets a fixed name.
    for (const auto& c : { Case { "/a/My Song.wav", "My Song" }, Case { "C:\\music\\Take.2.mid", "Take.2" },
                           Case { "/a/NoExtension", "NoExtension" }, Case { "", "Detected Chords" } })
        EXPECT_EQ (detectedPaletteName (c.path), juce::String (c.name)) << c.path;
}

TEST_F (LabFixture, ThePlaylistKeepsARelativeGrooveFile)
{
    auto tab = makeTab();
    auto& detection = tab->chordDetection;
    Chord chord;
    chord.notes = { 60, 64, 67 };
    detection.getContext().chords = { chord };
    detection.getContext().filePath = folder.getChildFile ("Groove Song.mid").getFullPathName();
    detection.changeState (State::FinishedSuccess, false);
    auto* success = dynamic_cast<ChordDetectionFinishedSuccessState*> (detection.getState (State::FinishedSuccess));

    TransformerConfig* playlist = nullptr;

    for (auto* config : manager.getTransformerConfigs().getObjects())
        if (config->getType() == TransformerType::playlist)
            playlist = config;

    // The rest of the test needs a playlist among the configs, so it stops here if there is none.
    ASSERT_NE (playlist, nullptr);
    // Emptied so that the value read at the end must have been written after this point.
    playlist->selectedPaletteRelativePath.setValue ({}, nullptr);
    // The manager holds the old file by its absolute path, while the playlist's value has to be
    // relative to the chords folder and name the new file.
    manager.setPaletteFilePath (manager.getChordsFolder().getChildFile ("My Chords/old.palette").getFullPathName());

    ASSERT_TRUE (success->addDetectedChords().written);
    const auto path = playlist->selectedPaletteRelativePath.get();
    EXPECT_FALSE (juce::File::isAbsolutePath (path)) << path;
    EXPECT_EQ (path, "My Chords/groove-song.palette");
}

TEST_F (LabFixture, AWavOfARenderedProgressionEndsOnTheSuccessPage)
{
    // Detection in audio files needs the runtime. The tests that use MIDI files alone have no such
    // line.
    ORVELLE_REQUIRE_RUNTIME();
    auto tab = makeTab();
    const auto wav = folder.getChildFile ("C_Am_F_G_120.wav");
    ASSERT_TRUE (juce::File (ORVELLE_DETECT_RENDERS).getChildFile ("C_Am_F_G_120.wav").copyFileTo (wav));

    tab->landingPage.filesDropped ({ wav.getFullPathName() }, 10, 10);
    auto& detection = tab->chordDetection;
    ASSERT_TRUE (waitForState (detection, State::FinishedSuccess, 180000));

    const auto& chords = detection.getContext().chords;
    ASSERT_FALSE (chords.isEmpty());
    EXPECT_LE (chords.size(), 7);
    // Tests that the first chord contains a C: the set is sorted, so C major's 0, 4, 7 begins with
    // 0. A chord without notes gives -1 and fails, where reading the first element of an empty set
    // would be undefined.
    EXPECT_EQ (chords[0].notes.isEmpty() ? -1 : *pitchClasses (chords[0].notes).begin(), 0) << chords[0].name;

    auto* success = dynamic_cast<ChordDetectionFinishedSuccessState*> (detection.getState (State::FinishedSuccess));
    ASSERT_TRUE (success->addDetectedChords().written);
    // Underscores and digits stay in the file name; only the letters change to lower case.
    EXPECT_TRUE (manager.getChordsFolder().getChildFile ("My Chords/c_am_f_g_120.palette").existsAsFile());
    EXPECT_FALSE (playFirstPaletteKey().empty());
}

// An MP3 of the same render (Debian's lame) dropped on the landing page is detected like its WAV.
TEST_F (LabFixture, AnMp3OfTheRenderIsDetectedLikeItsWav)
{
    ORVELLE_REQUIRE_RUNTIME();
    auto tab = makeTab();
    auto& detection = tab->chordDetection;
    const auto wav = folder.getChildFile ("Render.wav");
    ASSERT_TRUE (juce::File (ORVELLE_DETECT_RENDERS).getChildFile ("C_Am_F_G_120.wav").copyFileTo (wav));
    const auto mp3 = folder.getChildFile ("Render.mp3");
    juce::ChildProcess lame;
    // The arguments go in as a list and not as one command line, so a folder with spaces in its
    // path needs no quoting.
    ASSERT_TRUE (lame.start (juce::StringArray { "lame", "--quiet", "-b", "192", wav.getFullPathName(), mp3.getFullPathName() }));
    ASSERT_TRUE (lame.waitForProcessToFinish (60000));

    // One list of chord names for each run. Names are compared and not notes or times, so small
    // shifts in timing between the two formats do not matter.
    juce::StringArray names[2];
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE (run == 0 ? "wav" : "mp3");
        tab->landingPage.filesDropped ({ (run == 0 ? wav : mp3).getFullPathName() }, 10, 10);
        ASSERT_TRUE (waitForState (detection, State::FinishedSuccess, 180000));
        for (const auto& chord : detection.getContext().chords)
            names[run].add (chord.name);
        // Leaves the success page, so that the second wait cannot be met by the state the first
        // run left behind.
        detection.changeState (State::Idle, false);
    }
    // Two empty lists would compare as equal, so the WAV run has to have found something first.
    EXPECT_FALSE (names[0].isEmpty());
    EXPECT_EQ (names[1], names[0]) << names[1].joinIntoString (" ") << " | " << names[0].joinIntoString (" ");
}

TEST_F (LabFixture, DragsOverThePagesChangeTheirLookAndTitles)
{
    auto tab = makeTab();
    auto& detection = tab->chordDetection;
    auto& context = detection.getContext();
    auto* idle = dynamic_cast<ChordDetectionIdleState*> (detection.getState (State::Idle));
    auto* error = dynamic_cast<ChordDetectionFinishedErrorState*> (detection.getState (State::FinishedError));
    auto* success = dynamic_cast<ChordDetectionFinishedSuccessState*> (detection.getState (State::FinishedSuccess));
    const juce::StringArray files { "/a/loop.wav" };

    idle->fileDragEnter (files, 0, 0);
    // The highlight moves by 10 per second: 0.05 s gives 0.5, and another 0.06 s would give 1.1,
    // which is held at 1.
    idle->advance (0.05f);
    EXPECT_NEAR (idle->getHighlight(), 0.5f, 1.0e-4f);
    idle->advance (0.06f);
    EXPECT_FLOAT_EQ (idle->getHighlight(), 1.0f);
    // Stands in for a run started by the drop. The exit that follows must then be ignored.
    context.isProcessing = true;
    idle->fileDragExit (files);
    idle->advance (0.05f);
    EXPECT_FLOAT_EQ (idle->getHighlight(), 1.0f) << "a drop that started a run leaves the highlight";
    context.isProcessing = false;
    // With the flag off the same exit takes effect, and 0.11 s is enough to go from 1 to 0.
    idle->fileDragExit (files);
    idle->advance (0.11f);
    EXPECT_FLOAT_EQ (idle->getHighlight(), 0.0f);
    EXPECT_EQ (idle->getIconBounds().getWidth(), 132.0f);

    detection.changeState (State::FinishedError, false);
    error->fileDragEnter (files, 0, 0);
    EXPECT_EQ (error->titleLabel.getText(), "Try again");
    EXPECT_TRUE (error->isHovering());
    error->fileDragExit (files);
    EXPECT_EQ (error->titleLabel.getText(), "An error happened");
    // This drag gets no exit before the page is left, so the hover state can be cleared only by
    // entering the page again.
    error->fileDragEnter (files, 0, 0);
    detection.changeState (State::Idle, false);
    detection.changeState (State::FinishedError, false);
    EXPECT_EQ (error->titleLabel.getText(), "An error happened") << "every entry resets the page";
    EXPECT_FALSE (error->isHovering());

    Chord chord;
    chord.notes = { 60, 64, 67 };
    context.chords = { chord };
    context.filePath = folder.getChildFile ("Take.mid").getFullPathName();
    detection.changeState (State::FinishedSuccess, false);
    // Adding first changes the title from its initial text, so the exit below has to restore the
    // title shown before the drag and not a fixed one.
    ASSERT_TRUE (success->addDetectedChords().written);
    success->fileDragEnter (files, 0, 0);
    EXPECT_EQ (success->titleLabel.getText(), "Try again");
    success->fileDragExit (files);
    EXPECT_EQ (success->titleLabel.getText(), "Chords added!");

    // The same page again, animated or not, changes nothing.
    detection.changeState (State::FinishedSuccess, true);
    EXPECT_EQ (success->titleLabel.getText(), "Chords added!");
}

TEST_F (LabFixture, TheChordsEditorEditsTheFoundChordsAndItsTimingDecidesWhatIsAdded)
{
    // The starts are staggered so that flat chords can be told from timed ones at the end; with
    // equal starts both settings would give the same palette.
    cacheCThenF ({ 0.0, 0.5, 1.0 });

    ChordDetectionComponent detection (rig.engine(), editor);
    detection.setBounds (0, 0, 720, 800);
    auto* success = dynamic_cast<ChordDetectionFinishedSuccessState*> (detection.getState (State::FinishedSuccess));
    ASSERT_NE (success, nullptr);
    EXPECT_EQ (success->getChordsEditor(), nullptr) << "made on first use";

    success->openChordsEditor();
    auto* dialog = success->getChordsEditor();
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_TRUE (dialog->getTimingButton().isVisible());
    EXPECT_FALSE (dialog->getSaveButton().isVisible());
    EXPECT_EQ (dialog->getRollEditor().getRoll().getChordSpans().size(), 2) << "the page's chords, not the palette's";

    // An edit in the editor changes the page's chords (the keys and the cache follow).
    dialog->enterChordName (0, "Em");
    ASSERT_EQ (detection.getContext().chords.size(), 2);
    // E minor is E, G and B: classes 4, 7 and 11.
    EXPECT_EQ (pitchClasses (detection.getContext().chords[0].notes), (std::set<int> { 4, 7, 11 }));
    // The edit is written to the cache as well, so a page made later from the cache shows the
    // edited chord.
    EXPECT_EQ (pitchClasses (manager.getDetectedChords()[0].notes), (std::set<int> { 4, 7, 11 }));
    dialog->stopPreviewNote();

    // Timing off: the drag and "Add Chords" give flat block chords.
    dialog->getTimingButton().setToggleState (false, juce::sendNotificationSync);
    dialog->getTimingButton().onClick();
    // The setting lives with the drag source and is used by "Add Chords" too, so both ways out of
    // the page give the same timing.
    EXPECT_FALSE (success->dragSource.keepTiming);
    ASSERT_TRUE (success->addDetectedChords().written);
    ASSERT_EQ (manager.getPalette().size(), 2);

    // The cached starts were 0, 0.5 and 1, so any timing that got through would show as a start
    // other than zero.
    for (auto* item : manager.getPalette().getObjects())
        for (double start : item->getNotes().chord.noteStarts)
            EXPECT_EQ (start, 0.0);

    // The palette gets the E minor entered in the editor and not the C major that was detected.
    EXPECT_EQ (pitchClasses (manager.getPalette().getObject (0)->getNotes().chord.notes), (std::set<int> { 4, 7, 11 }));

    // Closing hides the editor and does not destroy it, so the pointer can still be used on the
    // next line.
    dialog->onClose();
    EXPECT_FALSE (dialog->isVisible());
}

TEST_F (LabFixture, TheChordsEditorsOwnAddChordsAddsTheEditedChordsAndClosesIt)
{
    cacheCThenF ({ 0.0, 0.0, 0.0 });

    ChordDetectionComponent detection (rig.engine(), editor);
    detection.setBounds (0, 0, 720, 800);
    auto* success = dynamic_cast<ChordDetectionFinishedSuccessState*> (detection.getState (State::FinishedSuccess));
    ASSERT_NE (success, nullptr);
    success->openChordsEditor();
    auto* dialog = success->getChordsEditor();
    ASSERT_NE (dialog, nullptr);
    ASSERT_TRUE (dialog->getAddChordsButton().isVisible());

    dialog->enterChordName (1, "Am");
    dialog->stopPreviewNote();
    // The click arrives as a message, so nothing has been added when this call returns. The short
    // wait below lets it through.
    dialog->getAddChordsButton().triggerClick();
    orvelle::test::runTimersFor (30);

    // Adding from inside the editor closes it without a call to onClose() here.
    EXPECT_FALSE (dialog->isVisible());
    ASSERT_EQ (manager.getPalette().size(), 2);
    // The renamed second chord is A, C and E: classes 9, 0 and 4. The F major it replaced would
    // have given 5, 9 and 0.
    EXPECT_EQ (pitchClasses (manager.getPalette().getObject (1)->getNotes().chord.notes), (std::set<int> { 9, 0, 4 }));
}

// Runs that find nothing to make chords of end on the error page saying what happened, and
// leave the palette's key alone (silence has no key).
TEST_F (LabFixture, RunsWithoutChordsSayWhyOnTheErrorPage)
{
    auto tab = makeTab();
    auto& detection = tab->chordDetection;
    auto* error = dynamic_cast<ChordDetectionFinishedErrorState*> (detection.getState (State::FinishedError));
    ASSERT_NE (error, nullptr);

    // Two seconds at 44100 Hz, against 2205 samples or 0.05 s for the blip. Both are cleared by
    // hand, because a new AudioBuffer does not set its samples to zero.
    juce::AudioBuffer<float> silence (2, 2 * 44100);
    silence.clear();
    juce::AudioBuffer<float> blip (2, 2205);
    blip.clear();

    struct Case
    {
        juce::File file;
        juce::String message; // empty: any reason but the page's fixed text
        bool needsRuntime;
    };

    // Notes are given as channel, pitch, start and end. The melody's notes follow one another and
    // none overlap, the drum notes sound together but on channel 10, and the hum is a single
    // pitch, so none of them holds a chord.
    const std::vector<Case> cases {
        { writeMidi (folder.getChildFile ("Melody.mid"), { { 1, 60, 0, 1 }, { 1, 62, 1, 2 }, { 1, 64, 2, 3 } }),
          "No valid chords were detected in the MIDI file.", false },
        { writeMidi (folder.getChildFile ("Drums.mid"), { { 10, 36, 0, 1 }, { 10, 38, 0, 1 }, { 10, 42, 0, 1 } }),
          "Error: The MIDI file has notes only on the drum channel.", false },
        { writeMidi (folder.getChildFile ("Empty.mid"), {}), "Error: No MIDI tracks with notes found in the file.", false },
        { writeWav (folder.getChildFile ("Silence.wav"), silence), AudioChordExtractor::noNotesText(), true },
        { writeWav (folder.getChildFile ("Blip.wav"), blip), AudioChordExtractor::tooShortText(), true },
        { writeWav (folder.getChildFile ("Hum.wav"), sine (220.0, 3.0)), AudioChordExtractor::noChordsText(), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());

        // Passes over just the audio cases, so the MIDI cases are still checked where the runtime
        // is not available.
        if (c.needsRuntime && ! OnnxRuntime::isAvailable())
            continue;

        // Set again before each run, so a key changed by one case cannot hide in the next.
        manager.setPaletteKey (5);
        detection.changeState (State::Idle, false);
        // Calls the page's callback with the path itself, without going through a drop and its
        // choice of the first file.
        tab->landingPage.onFileDropped (c.file.getFullPathName());
        ASSERT_TRUE (waitForState (detection, State::FinishedError, 180000));
        EXPECT_TRUE (detection.getContext().chords.isEmpty());
        EXPECT_EQ (error->messageLabel.getText(), c.message);
        EXPECT_EQ (manager.getPalette().getPaletteKeyPitchClass(), 5) << "no key from a run without chords";
    }
}

// Music on one channel of a stereo file, either channel: the run finds the chords, or it ends
// on the error page with a reason, never with nothing said.
TEST_F (LabFixture, MusicOnOneChannelOnlyEndsWithChordsOrAReason)
{
    ORVELLE_REQUIRE_RUNTIME();
    auto tab = makeTab();
    auto& detection = tab->chordDetection;
    auto* error = dynamic_cast<ChordDetectionFinishedErrorState*> (detection.getState (State::FinishedError));

    for (int silent = 0; silent < 2; ++silent)
    {
        SCOPED_TRACE (silent == 0 ? "right only" : "left only");
        // The number in the name gives each pass its own file, so the second pass does not read
        // the first one's samples. Clearing channel 0 leaves the right side.
        const auto file = writeWav (folder.getChildFile ("One Side " + juce::String (silent) + ".wav"), renderWithSilentChannel (silent));
        detection.changeState (State::Idle, false);
        tab->landingPage.onFileDropped (file.getFullPathName());
        // Waits for either end, as the test does not fix which one a half-silent file reaches.
        // What it checks depends on where the run ended.
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return detection.getCurrentState() == State::FinishedSuccess
                                                            || detection.getCurrentState() == State::FinishedError; }, 180000));

        // The fixed text is what the page shows for a failure without a reason, so seeing it here
        // would mean the run did not say why.
        if (detection.getCurrentState() == State::FinishedError)
            EXPECT_NE (error->messageLabel.getText(), ChordDetectionFinishedErrorState::defaultMessage());
        else
            EXPECT_FALSE (detection.getContext().chords.isEmpty());
    }
}

// The processing page's own share: an empty chord list is no success, and a failure that gives
// no reason shows the page's fixed text.
TEST_F (LabFixture, EmptyOrSilentResultsShowAMessage)
{
    auto tab = makeTab();
    auto& detection = tab->chordDetection;
    auto* processing = dynamic_cast<ChordDetectionProcessingState*> (detection.getState (State::Processing));
    auto* error = dynamic_cast<ChordDetectionFinishedErrorState*> (detection.getState (State::FinishedError));
    detection.getContext().filePath = folder.getChildFile ("x.wav").getFullPathName();

    // delivered tells a null pointer from a pointer to an empty optional; chords alone cannot
    // express that difference.
    struct Case
    {
        std::optional<juce::Array<Chord>> chords;
        bool delivered;
        juce::String errorText, shown;
    };

    // A delivered but empty list has its own message. No result and an empty optional both show
    // the fixed text, and an error text is shown word for word.
    for (const auto& c : { Case { juce::Array<Chord>(), true, {}, "No chords were found in the file." },
                           Case { std::nullopt, false, {}, ChordDetectionFinishedErrorState::defaultMessage() },
                           Case { std::nullopt, true, {}, ChordDetectionFinishedErrorState::defaultMessage() },
                           Case { std::nullopt, false, "Could not load audio file.", "Could not load audio file." } })
    {
        // Changing to the page already shown does nothing, so without this step the later cases
        // would not enter the error page afresh.
        detection.changeState (State::Idle, false);
        processing->extractionFinished (c.delivered ? std::make_unique<std::optional<juce::Array<Chord>>> (c.chords) : nullptr, nullptr, {},
                                        c.errorText);
        EXPECT_EQ (detection.getCurrentState(), State::FinishedError);
        EXPECT_EQ (error->messageLabel.getText(), c.shown);
    }
}

// A drag of files the Lab does not take falls through the pages to the tab, which says which it
// takes while the drag is over it and for a while after the drop; the pages take the others.
TEST_F (LabFixture, RefusedDragsSayWhichFilesTheLabTakes)
{
    auto tab = makeTab();
    // tabTakesIt is true when no file in the list is of an accepted type. One accepted file
    // anywhere, as in the list with "song.MID", leaves the drag to the pages.
    struct Case { juce::StringArray files; bool tabTakesIt; };

    for (const auto& c : { Case { { "/a/notes.txt" }, true }, Case { { "/a/b.flac" }, true }, Case { { "/a/b.ogg", "/a/c.txt" }, true },
                           Case { { "/a/b.wav" }, false }, Case { { "/a/b.txt", "/a/song.MID" }, false }, Case { {}, false } })
    {
        EXPECT_EQ (tab->isInterestedInFileDrag (c.files), c.tabTakesIt) << c.files.joinIntoString (" ");
        // Page and tab are exact opposites except for an empty list, which neither takes. If both
        // took a drag, the page would hide the tab's note.
        EXPECT_EQ (tab->landingPage.isInterestedInFileDrag (c.files), ! c.files.isEmpty() && ! c.tabTakesIt);
    }

    const juce::StringArray refused { "/a/notes.txt" };
    tab->fileDragEnter (refused, 5, 5);
    EXPECT_TRUE (tab->dropNote.isVisible());
    EXPECT_EQ (tab->dropNote.getText(), chordSourceRefusalText());
    EXPECT_TRUE (tab->getLocalBounds().contains (tab->dropNote.getBounds()));
    // Leaving hides the note at once, unlike a drop, after which it stays for a while.
    tab->fileDragExit (refused);
    EXPECT_FALSE (tab->dropNote.isVisible());

    tab->filesDropped (refused, 5, 5);
    EXPECT_TRUE (tab->dropNote.isVisible());
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! tab->dropNote.isVisible(); }, 30000)) << "the note goes by itself";

    // A drop on the landing page whose first file is refused starts nothing and says why.
    tab->landingPage.filesDropped ({ "/a/notes.txt", "/a/song.wav" }, 0, 0);
    // The landing page accepted this drag because of the second file, so the tab never saw it as
    // its own. The refusal still has to show on the tab's note.
    EXPECT_TRUE (tab->dropNote.isVisible());
    EXPECT_EQ (tab->chordDetection.getCurrentState(), State::Idle);
    EXPECT_EQ (tab->getCurrentPage(), LabTab::Page::landing);
}
