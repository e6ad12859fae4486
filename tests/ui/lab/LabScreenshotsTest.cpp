// Every Lab page as the editor shows it in a window, drawn through OpenGL (Mesa's software
// renderer under Xvfb) and grabbed from the X screen, at the smallest zoom, at zoom 1 and at the
// largest zoom the display allows: the landing page (and its note for a refused drag), the
// detection pages (waiting, analysing a long silent file, the error that run ends with, the
// chords of a MIDI file) and the "Type in chords" page with the ten voicing styles of the
// descriptions. The pictures go to <build>/lab-pages/opengl. Each page is checked for the
// fault a producer would see first: a control outside the page or the tab (cut off), or a page
// that drew nothing.

#include "EditorTestSupport.h"
#include "LabFiles.h"
#include "ScreenGrab.h"

#include "chords/ChordManager.h"
#include "support/TestSupport.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/PluginEditor.h"
#include "ui/lab/LabTab.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <typeinfo>

using namespace orvelle::edtest;
using brc::ChordDetectionStateId;
using brc::LabTab;

namespace
{
/** The visible descendants of the component whose bounds leave the area (in the component's
    coordinates), by name or class. */
juce::StringArray outside (juce::Component& root, juce::Component& c, juce::Rectangle<int> area)
{
    juce::StringArray names;

    for (auto* child : c.getChildren())
    {
        if (! child->isVisible() || child->getWidth() <= 0 || child->getHeight() <= 0)
            continue;

        const auto bounds = root.getLocalArea (child, child->getLocalBounds());

        if (! area.contains (bounds))
            names.add ((child->getName().isNotEmpty() ? child->getName() : juce::String (typeid (*child).name())) + " "
                       + bounds.toString());
        else
            names.addArray (outside (root, *child, area));
    }

    return names;
}
} // namespace

class LabScreenshots : public ShotSuite<>
{
protected:
    LabScreenshots() : ShotSuite (juce::File (ORVELLE_LAB_SHOTS_DIR).getChildFile ("opengl")) {}

    /** The page's controls all inside the page, and the page inside the tab (nothing cut off),
        and ink on the page. */
    void expectWhole (juce::Component& page, const juce::Image& shot, const juce::String& name)
    {
        auto& lab = *labTab();
        const auto pageInTab = lab.getLocalArea (&page, page.getLocalBounds());
        EXPECT_TRUE (lab.getLocalBounds().contains (pageInTab)) << name << ": the page " << pageInTab.toString() << " in the tab "
                                                                << lab.getLocalBounds().toString();
        EXPECT_EQ (outside (page, page, page.getLocalBounds()), juce::StringArray()) << name;
        EXPECT_GT (distinctColours (shot, editor().getLocalArea (&page, page.getLocalBounds())), 6) << name;
    }

    /** A shot that waits for ink on the page and for the page to have come to rest inside the
        tab (a page change slides the pages sideways). */
    juce::Image shootPage (juce::Component& page, const juce::String& name)
    {
        return shoot (name, [&] (const juce::Image& i)
                      {
                          auto& lab = *labTab();
                          return lab.getLocalBounds().contains (lab.getLocalArea (&page, page.getLocalBounds()))
                                 && distinctColours (i, editor().getLocalArea (&page, page.getLocalBounds())) > 6;
                      });
    }

    LabTab* labTab()
    {
        auto& sound = dynamic_cast<brc::SoundDesignPanel&> (*window().getSoundDesignPanel());
        return sound.tabContainer.getLabTab();
    }
};

TEST_F (LabScreenshots, EveryLabPageAtTheSmallestOneAndTheLargestZoom)
{
    const auto folder = orvelle::test::makeFreshFolder ("lab-shots");
    // One bar each of C, A minor, F and G major; forty seconds of digital silence.
    const auto midi = orvelle::labtest::writeChordBars (folder.getChildFile ("Night Drive.mid"),
                                                         { { 60, 64, 67 }, { 57, 60, 64 }, { 65, 69, 72 }, { 67, 71, 74 } });
    juce::AudioBuffer<float> silent (2, (int) (40.0 * 44100.0));
    silent.clear();
    const auto silence = orvelle::labtest::writeWav (folder.getChildFile ("Room Tone.wav"), silent);

    // The ten styles the descriptions were written for, so the style row wraps as it would.
    auto& styles = engine().getChordManager().getChordStyles();
    const auto stylesFolder = styles.getStylesFolder();
    stylesFolder.createDirectory();

    for (const char* name : { "NeoSoul", "RnB", "LoFi", "Gospel", "House", "Pop", "Velmora", "Pelanti", "Wide", "Tamsori" })
        stylesFolder.getChildFile (juce::String (name) + ".json").replaceWithText ("{\"name\": \"" + juce::String (name) + "\"}");

    auto& ed = openOnScreen();
    ASSERT_TRUE (ed.isOpenGLEnabled());

    window().setPanel (brc::PanelID::soundDesign);
    auto& sound = dynamic_cast<brc::SoundDesignPanel&> (*window().getSoundDesignPanel());
    sound.tabContainer.setActivePanel (brc::SoundPanelTabContainer::labTab, false);
    auto& lab = *labTab();
    auto& detection = lab.chordDetection;
    auto& text = lab.chordsViaText;

    for (const auto& [zoom, label] : shotZooms())
    {
        SCOPED_TRACE (label);
        ed.setZoom (zoom);
        const juce::String suffix = "-zoom-" + juce::String (label);

        lab.changePage (LabTab::Page::landing, false);
        expectWhole (lab.landingPage, shootPage (lab.landingPage, "lab-landing" + suffix), "landing");

        // A text file dragged over the tab: the note says what the Lab takes.
        const juce::StringArray refused { folder.getChildFile ("notes.txt").getFullPathName() };
        ASSERT_TRUE (lab.isInterestedInFileDrag (refused));
        lab.fileDragEnter (refused, 10, 10);
        const auto note = shoot ("lab-drop-refused" + suffix, [&] (const juce::Image& i)
                                 { return distinctColours (i, editor().getLocalArea (&lab.dropNote, lab.dropNote.getLocalBounds())) > 4; });
        EXPECT_TRUE (lab.getLocalBounds().contains (lab.dropNote.getBounds()));
        EXPECT_GT (distinctColours (note, editor().getLocalArea (&lab.dropNote, lab.dropNote.getLocalBounds())), 4);
        lab.fileDragExit (refused);

        lab.changePage (LabTab::Page::detection, false);
        detection.changeState (ChordDetectionStateId::Idle, false);
        expectWhole (*detection.getState (ChordDetectionStateId::Idle), shootPage (*detection.getState (ChordDetectionStateId::Idle), "lab-detection-idle" + suffix), "idle");

        // Forty seconds of silence: the page analyses it, then says that it found no notes.
        lab.landingPage.onFileDropped (silence.getFullPathName());
        ASSERT_EQ (detection.getCurrentState(), ChordDetectionStateId::Processing);
        expectWhole (*detection.getState (ChordDetectionStateId::Processing), shootPage (*detection.getState (ChordDetectionStateId::Processing), "lab-detection-processing" + suffix), "processing");
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return detection.getCurrentState() == ChordDetectionStateId::FinishedError; }, 240000));
        expectWhole (*detection.getState (ChordDetectionStateId::FinishedError), shootPage (*detection.getState (ChordDetectionStateId::FinishedError), "lab-detection-error" + suffix), "error");

        lab.landingPage.onFileDropped (midi.getFullPathName());
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return detection.getCurrentState() == ChordDetectionStateId::FinishedSuccess; }, 60000));
        expectWhole (*detection.getState (ChordDetectionStateId::FinishedSuccess), shootPage (*detection.getState (ChordDetectionStateId::FinishedSuccess), "lab-detection-success" + suffix), "success");

        // The found chords' keys belong to the main keyboard area: hovering one points at its
        // chord there.
        auto& mainKeyboard = window().getKeyboardPanel()->getKeyboardArea();
        auto& success = dynamic_cast<brc::ChordDetectionFinishedSuccessState&> (*detection.getState (ChordDetectionStateId::FinishedSuccess));
        EXPECT_EQ (success.previewKeys.getKey (0).getKeyboardArea(), &mainKeyboard);
        EXPECT_EQ (success.previewKeys.getKeyLabel (0), "Cmaj");

        lab.changePage (LabTab::Page::textEntry, false);
        text.textEditor.setText ("Cmaj7, Am7, Dm7/C, G7sus4", true);
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return text.getSeedChords().size() == 4; }));
        text.selectStyle (2);
        expectWhole (text, shootPage (text, "lab-text-entry" + suffix), "text entry");
        EXPECT_EQ (text.previewKeys.getKey (6).getKeyboardArea(), &mainKeyboard);

        text.selectStyle (-1);
        text.textEditor.setText ({}, true);
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return text.getSeedChords().isEmpty(); }));
    }

    stylesFolder.deleteRecursively();
}
