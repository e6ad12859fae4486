// The Sound tab's sampler panels as the editor shows them in a window, drawn through OpenGL
// (Mesa's software renderer under Xvfb) and grabbed from the X screen at the smallest zoom, at
// zoom 1 and at the largest zoom the display allows: engine A's sample editor with a looped
// sample, engine B's instrument editor with an instrument, then both engines' empty states. The
// pictures go to <build>/sampler-grid/opengl; each is checked for what must be on it.

#include "SamplerUiFixtures.h"
#include "ScreenGrab.h"

#include "core/PropertyStorage.h"
#include "library/SampleManager.h"
#include "library/SimplerManager.h"
#include "ui/editor/PluginEditor.h"
#include "ui/editor/sound/EnginesTab.h"
#include "ui/editor/sound/SoundPanelTabContainer.h"
#include "ui/sampler/ChromatSamplerPanel.h"
#include "ui/sampler/EditInstrumentDialog.h"
#include "ui/sampler/ImportInstrumentDialog.h"
#include "ui/sampler/SampleMappingDialog.h"
#include "ui/editor/sound/SynthPanel.h"
#include "ui/sampler/SimplerSamplerPanel.h"
#include "ui/sampler/SuperSawOptionButton.h"
#include "ui/sampler/SuperSawOptionsPopup.h"

namespace
{
using namespace orvelle::samplerui;

using orvelle::edtest::distinctColours;
using orvelle::edtest::shareNear;
using orvelle::edtest::shotZooms;

class SamplerScreenshots : public orvelle::edtest::ShotSuite<InstrumentSuite>
{
protected:
    SamplerScreenshots() : ShotSuite (juce::File (ORVELLE_SAMPLER_SHOTS_DIR).getChildFile ("opengl")) {}

    void TearDown() override
    {
        for (auto* name : { "Simpler-A", "Simpler-B" })
            engine().getSimplerManager (name)->removeAllSamples();
        settle (20);
        InstrumentSuite::TearDown();
    }

    brc::EnginesTab& tab()
    {
        auto& page = dynamic_cast<brc::SoundDesignPanel&> (*window().getSoundDesignPanel());
        auto* t = dynamic_cast<brc::EnginesTab*> (page.tabContainer.getPage (brc::SoundPanelTabContainer::soundTab));
        EXPECT_NE (t, nullptr);
        return *t;
    }

    static void setParam (const juce::String& id, float value)
    {
        auto* p = engine().getParam (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueWithSource (p->convertTo0to1 (value), brc::ParamChangeSource::host);
    }

    /** The editor in a window of its own, drawn through OpenGL, on the Sound tab. */
    brc::PluginEditor& openWindow()
    {
        auto& ed = openOnScreen();
        EXPECT_TRUE (ed.isOpenGLEnabled());
        window().setPanel (brc::PanelID::soundDesign);
        window().panelsSettings.setProperty ("soundPanelOpenTabButtonId", 0, nullptr);
        return ed;
    }

    /** A sample of a second of tone in engine A's sampler. */
    void loadSampleA()
    {
        auto& simpler = *engine().getSimplerManager ("Simpler-A");
        const auto tone = writeTone (sources.getChildFile ("Long Tone.wav"), 44100);
        ASSERT_NE (engine().getSampleManager().importSampleFromFile (tone, "Imported"), nullptr);
        engine().getSampleManager().refreshAvailableSamples();
        simpler.setSample (engine().getSampleManager().getLastImportedDescriptor().uuid);
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return simpler.getSampleStatus() == brc::SamplerInterface::statusReady; }));
    }
};

TEST_F (SamplerScreenshots, TheSampleAndInstrumentEditorsAndTheEmptyStatesAtEveryZoom)
{
    // Engine A plays a looped sample, engine B an instrument.
    auto& simpler = *engine().getSimplerManager ("Simpler-A");
    loadSampleA();
    auto* sample = simpler.getSamples().getFirst();
    ASSERT_NE (sample, nullptr);
    for (const auto& [id, value] : { std::pair { "start", 0.1 }, std::pair { "end", 0.9 }, std::pair { "loopStart", 0.3 },
                                     std::pair { "loopEnd", 0.7 }, std::pair { "attack", 0.2 }, std::pair { "decay", 0.8 } })
        sample->state.setProperty (id, value, nullptr);
    sample->state.setProperty ("loopEnabled", true, nullptr);

    auto& managerB = *engine().getInstrumentManager ("Instrument-B");
    const auto folder = sources.getChildFile ("Glass Keys");
    writeTone (folder.getChildFile ("tone.wav"), 22050);
    const auto sfz = writeText (folder.getChildFile ("Glass Keys.sfz"), "<region> sample=tone.wav lokey=36 hikey=84 pitch_keycenter=60\n");
    ASSERT_TRUE (managerB.importSfzPreset (sfz, "Glass Keys", "Keys", "Soft"));
    startLoading (managerB, "Glass Keys");
    ASSERT_TRUE (managerB.waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    ASSERT_NE (managerB.getCurrentInstrument(), nullptr);
    // A picture in the primary tag's folder, which every instrument of that tag shows.
    const auto tagFolder = managerB.getCurrentInstrument()->getFolder().getParentDirectory();
    writeText (tagFolder.getChildFile ("instrument.svg"),
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\" viewBox=\"0 0 200 200\">"
               "<path d=\"M20 150h160v20H20ZM40 40h20v100H40ZM90 40h20v100H90ZM140 40h20v100h-20Z\" fill=\"#000000\"/></svg>");
    settings().setValue (brc::PropertyStorage::soundDesignEnabled, true);

    auto& ed = openWindow();
    setParam ("Synth-Engines1-Selected", 1.0f);
    setParam ("Synth-Engines2-Selected", 0.0f);
    for (auto* on : { "Synth-Engines1-On", "Synth-Engines2-On" })
        setParam (on, 1.0f);
    settle (250);

    auto* single = dynamic_cast<brc::SimplerSamplerPanel*> (tab().engineA.getEnginePanel (1));
    auto* multi = dynamic_cast<brc::ChromatSamplerPanel*> (tab().engineB.getEnginePanel (0));
    ASSERT_NE (single, nullptr);
    ASSERT_NE (multi, nullptr);

    for (const auto& [zoom, label] : shotZooms())
    {
        SCOPED_TRACE (label);
        ed.setZoom (zoom);
        const juce::String suffix = "-zoom-" + juce::String (label);
        settle (250);

        ASSERT_TRUE (single->sampleEditor.isVisible());
        ASSERT_TRUE (multi->instrumentEditor.isVisible());
        auto& overlay = single->sampleEditor.overlay;
        ASSERT_TRUE (overlay.loopStartHandle.isVisible());
        auto& crossfade = *single->sampleEditor.crossfadeSlider;
        EXPECT_TRUE (crossfade.isVisible() && ! crossfade.getBounds().isEmpty() && crossfade.getAlpha() > 0.9f && single->sampleEditor.loopButton.getToggleState())
            << "a looped sample shows its X-Fade control and a lit loop button: " << crossfade.isVisible() << " " << crossfade.getAlpha()
            << " " << single->sampleEditor.loopButton.getToggleState();

        // The play region between the flags is tinted in engine A's teal; the instrument's name
        // is on engine B's browse button.
        const auto region = editor().getLocalArea (&overlay, juce::Rectangle<float> (overlay.xForPosition (0.35f), overlay.getWaveArea().getY() + 4.0f,
                                                                                     overlay.xForPosition (0.65f) - overlay.xForPosition (0.35f), 8.0f)).toNearestInt();
        const auto teal = [&] (const juce::Image& i) { return shareNear (i, region, brc::Palette::teal, 120) > 0.3f; };
        const auto shot = shoot ("sound-tab-sample-editor-and-instrument-editor" + suffix, teal);
        EXPECT_TRUE (teal (shot));
        EXPECT_TRUE (multi->instrumentEditor.browseButton.getButtonText().contains ("Glass Keys"));
        EXPECT_GT (distinctColours (shot, areaOf (multi->instrumentEditor.browseButton)), 4);
        for (auto* handle : { &overlay.startHandle, &overlay.endHandle, &overlay.loopStartHandle, &overlay.loopEndHandle })
            EXPECT_GT (shareNear (shot, areaOf (*handle), brc::Palette::teal, 120), 0.05f) << "a flag in the engine's colour";
        EXPECT_GT (shareNear (shot, areaOf (single->sampleEditor.loopButton), brc::Palette::teal, 60), 0.02f) << "the loop button is lit";

        // Files held over the instrument editor: its drop highlight.
        auto& instrumentEditor = multi->instrumentEditor;
        const juce::StringArray held { sfz.getFullPathName() };
        instrumentEditor.fileDragEnter (held, 10, 10);
        const auto dropArea = areaOf (instrumentEditor).withHeight (areaOf (instrumentEditor).getHeight() / 2);
        shoot ("sound-tab-instrument-editor-drop-highlight" + suffix,
               [&] (const juce::Image& i) { return shareNear (i, dropArea, brc::Palette::orange, 60) > 0.005f; });
        instrumentEditor.fileDragExit (held);

        // The pencil opens the mapping editor over the whole window.
        ASSERT_TRUE (instrumentEditor.mappingButton.isVisible());
        instrumentEditor.mappingButton.triggerClick();
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return instrumentEditor.mappingDialog->isShowing(); }));
        shoot ("mapping-editor-glass-keys" + suffix, [&] (const juce::Image& i)
               { return distinctColours (i, areaOf (*instrumentEditor.mappingDialog)) > 20; });
        editor().hideDialog (instrumentEditor.mappingDialog.get());
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! instrumentEditor.mappingDialog->isShowing(); }));
    }

    // Engine A's sample file gone: the missing state names it and offers Relink and Forget.
    {
        auto& samples = engine().getSampleManager();
        const auto uuid = simpler.getSamples().getFirst()->descriptor.uuid;
        ASSERT_TRUE (samples.getSampleFile (*samples.findSampleDescriptor (uuid)).deleteFile());
        single->updateSampleState();
        ASSERT_TRUE (single->missingState.isVisible());
        for (const auto& [zoom, label] : shotZooms())
        {
            SCOPED_TRACE (label);
            ed.setZoom (zoom);
            settle (250);
            auto& missing = single->missingState;
            const auto drawn = [&] (const juce::Image& i)
            { return distinctColours (i, areaOf (missing.relinkButton), 40) > 4; };
            const auto shot = shoot ("sound-tab-sampler-missing-sample-zoom-" + juce::String (label), drawn);
            for (auto* button : { &missing.relinkButton, &missing.forgetButton })
            {
                const auto& b = *button;
                EXPECT_GE ((float) b.getWidth(), b.font.getStringWidthFloat (b.getButtonText())) << b.getButtonText() << " holds its caption";
                // Its icon (a magnifier, a trash can) is drawn beside the caption.
                const auto iconArea = editor().getLocalArea (button, b.getIconBounds()).toNearestInt();
                EXPECT_FALSE (iconArea.isEmpty()) << b.getButtonText();
                EXPECT_GT (distinctColours (shot, iconArea), 2) << b.getButtonText() << "'s icon";
            }
            // The missing file's picture above the title, in the engine's colour.
            ASSERT_NE (missing.icon, nullptr);
            const auto local = missing.getLocalBounds().withSizeKeepingCentre (34, 150).withHeight (34);
            const auto pictureArea = editor().getLocalArea (&missing, local);
            EXPECT_GT (shareNear (shot, pictureArea, brc::Palette::teal, 80), 0.01f) << "the missing file's picture";
            EXPECT_TRUE (drawn (shot));
        }
    }

    // Both engines on the single-sample type without a sample: the invitation to load one.
    simpler.removeAllSamples();
    setParam ("Synth-Engines2-Selected", 1.0f);
    settle (250);
    auto* singleB = dynamic_cast<brc::SimplerSamplerPanel*> (tab().engineB.getEnginePanel (1));
    ASSERT_NE (singleB, nullptr);

    for (const auto& [zoom, label] : shotZooms())
    {
        SCOPED_TRACE (label);
        ed.setZoom (zoom);
        settle (250);
        ASSERT_TRUE (single->emptyState.isVisible());
        ASSERT_TRUE (singleB->emptyState.isVisible());
        const auto button = [&] (brc::SimplerSamplerPanel& p) { return areaOf (p.emptyState.browseButton); };
        const auto drawn = [&] (const juce::Image& i)
        { return distinctColours (i, button (*single), 40) > 4 && distinctColours (i, button (*singleB), 40) > 4; };
        const auto shot = shoot ("sound-tab-sampler-empty-states-zoom-" + juce::String (label), drawn);
        EXPECT_TRUE (drawn (shot));
    }
}

TEST_F (SamplerScreenshots, TheRootNotePickerAndTheSuperOscillatorOptionsAtEveryZoom)
{
    loadSampleA();
    auto& ed = openWindow();
    for (const auto& [id, value] : { std::pair { "Synth-Engines1-Selected", 1.0f }, std::pair { "Synth-Engines2-Selected", 2.0f },
                                     std::pair { "Synth-Engines1-On", 1.0f }, std::pair { "Synth-Engines2-On", 1.0f } })
        setParam (id, value);
    settle (250);

    auto* single = dynamic_cast<brc::SimplerSamplerPanel*> (tab().engineA.getEnginePanel (1));
    auto* synth = dynamic_cast<brc::SynthPanel*> (tab().engineB.getEnginePanel (2));
    ASSERT_NE (single, nullptr);
    ASSERT_NE (synth, nullptr);
    auto* superButton = dynamic_cast<brc::SuperSawOptionButton*> (synth->waveSelector.buttons[4].get());
    ASSERT_NE (superButton, nullptr);

    for (const auto& [zoom, label] : shotZooms())
    {
        SCOPED_TRACE (label);
        ed.setZoom (zoom);
        settle (250);
        const juce::String suffix = "-zoom-" + juce::String (label);

        // The root-note picker over engine A's root-note button, its selected note lit. A call-out
        // box closes itself when the process loses the keyboard focus (another test's window on the
        // shared display can take it), so the shot opens the picker again whenever it has gone.
        auto& sampleEditor = single->sampleEditor;
        ASSERT_TRUE (sampleEditor.openRootNotePicker());
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return sampleEditor.pickerBox != nullptr && sampleEditor.pickerBox->isShowing(); }));
        shoot ("sound-tab-root-note-picker" + suffix,
               orvelle::edtest::whilePopupShows ([&] { return sampleEditor.pickerBox.getComponent(); },
                                                 [&] { sampleEditor.openRootNotePicker(); },
                                                 [&] (const juce::Image& i, juce::Component& box)
                                                 { return shareNear (i, areaOf (box), brc::Palette::teal, 40) > 0.005f; }));
        if (auto* box = sampleEditor.pickerBox.getComponent())
            box->dismiss();
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return sampleEditor.pickerBox == nullptr; }));

        // A right click on the wave: the sample's menu.
        auto& overlay = sampleEditor.overlay;
        const auto at = overlay.getWaveArea().getCentre();
        const auto now = juce::Time::getCurrentTime();
        overlay.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at,
                                             juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f, 0, 0, 0, 0, &overlay,
                                             &overlay, now, at, now, 1, false));
        overlay.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys(), 1.0f, 0, 0, 0, 0,
                                           &overlay, &overlay, now, at, now, 1, false));
        ASSERT_TRUE (orvelle::test::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }));
        const auto menuArea = areaOf (overlay).translated (areaOf (overlay).getWidth() / 2, areaOf (overlay).getHeight() / 2).withSize (120, 60);
        juce::ignoreUnused (menuArea);
        // The menu opens where the pointer is; wherever that is, it draws on the editor's dark
        // panel, never as a white box (the window has no light area of that size).
        const auto noWhiteBox = [] (const juce::Image& i)
        {
            // No 32 x 32 tile of the picture is all white (the letters of the bars are thinner).
            for (int y = 0; y + 32 <= i.getHeight(); y += 16)
                for (int x = 0; x + 32 <= i.getWidth(); x += 16)
                    if (shareNear (i, { x, y, 32, 32 }, juce::Colours::white, 24) > 0.99f)
                        return false;
            return true;
        };
        const auto menuShot = shoot ("sound-tab-sample-menu" + suffix, [] (const juce::Image&) { return true; });
        EXPECT_TRUE (noWhiteBox (menuShot));
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (orvelle::test::pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; }));

        // The super oscillator's options under engine B's "Super" button.
        superButton->optionsButton.triggerClick();
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return superButton->optionsPopup->isShown(); }));
        auto& options = *superButton->optionsPopup;
        shoot ("sound-tab-super-oscillator-options" + suffix, [&] (const juce::Image& i)
               { return distinctColours (i, areaOf (options)) > 8; });
        superButton->optionsButton.triggerClick();
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! superButton->optionsPopup->isShown(); }));
    }
}

TEST_F (SamplerScreenshots, TheInstrumentDialogsAtTheSmallestOneAndTheLargestZoom)
{
    loadSoloInstrumentAlone();
    settings().setValue (brc::PropertyStorage::soundDesignEnabled, true);
    auto& ed = openWindow();
    setParam ("Synth-Engines1-Selected", 0.0f);
    settle (250);
    auto* multi = dynamic_cast<brc::ChromatSamplerPanel*> (tab().engineA.getEnginePanel (0));
    ASSERT_NE (multi, nullptr);
    auto& instrumentEditor = multi->instrumentEditor;
    const auto tone = writeTone (sources.getChildFile ("Strings/violin.wav"), 441);
    const auto sfz = writeSfz (sources, "Felt Piano.sfz");
    const auto boxShows = [&] (juce::Component& dialog)
    {
        return [this, &dialog] (const juce::Image& i) { return dialog.isShowing() && distinctColours (i, areaOf (dialog)) > 8; };
    };

    for (const auto& [zoom, label] : shotZooms())
    {
        SCOPED_TRACE (label);
        ed.setZoom (zoom);
        settle (250);
        const juce::String suffix = "-zoom-" + juce::String (label);

        // Audio dropped on the panel: the name of the new instrument, then a blank name refused.
        multi->filesDropped ({ tone.getFullPathName() }, 10, 10);
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return multi->createDialog.isShowing(); }));
        shoot ("create-instrument-dialog" + suffix, boxShows (multi->createDialog));
        multi->createDialog.nameEditor.setText ("   ");
        EXPECT_FALSE (multi->createDialog.submit());
        shoot ("create-instrument-dialog-blank-name" + suffix, boxShows (multi->createDialog));
        multi->createDialog.cancelButton.triggerClick();
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! multi->createDialog.isShowing(); }));

        // A right click of a sound designer: the instrument's name, tags and description.
        const auto centre = instrumentEditor.getLocalBounds().getCentre().toFloat();
        instrumentEditor.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                                      juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f, 0, 0, 0, 0,
                                                      &instrumentEditor, &instrumentEditor, juce::Time::getCurrentTime(), centre,
                                                      juce::Time::getCurrentTime(), 1, false));
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return instrumentEditor.editDialog != nullptr && instrumentEditor.editDialog->isShowing(); }));
        shoot ("edit-instrument-dialog" + suffix, boxShows (*instrumentEditor.editDialog));
        editor().hideDialog (instrumentEditor.editDialog.get());
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return instrumentEditor.editDialog == nullptr || ! instrumentEditor.editDialog->isShowing(); }));

        // An SFZ file dropped on the editor: its name and tags before the import.
        instrumentEditor.filesDropped ({ sfz.getFullPathName() }, 10, 10);
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { auto* d = instrumentEditor.dropImport.getImportDialog(); return d != nullptr && d->isShowing(); }));
        auto& importDialog = *instrumentEditor.dropImport.getImportDialog();
        shoot ("import-instrument-dialog" + suffix, boxShows (importDialog));
        importDialog.cancelButton.triggerClick();
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { auto* d = instrumentEditor.dropImport.getImportDialog(); return d == nullptr || ! d->isShowing(); }));
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return window().getDialogStack().empty() || ! window().getMessageDialog()->isShowing(); }));
        if (auto* message = window().getMessageDialog(); message != nullptr && message->isShowing())
            editor().hideDialog (message);
    }
}
} // namespace
