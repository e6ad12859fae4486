// The sampler's browsers and the mapping editor in an editor drawn through OpenGL (Mesa's
// software renderer under Xvfb), grabbed from the X screen at the smallest zoom, at zoom 1 and at
// the largest zoom the display allows: the instrument browser over the instrument editor, the
// mapping editor with a real instrument (table and grid) and its group dialogs, and the sample
// browser over the single-sample panel. The pictures go to <build>/sampler-shots; each waits for
// what must be on it.

#include "EditorTestSupport.h"
#include "MappingEditorFixture.h"
#include "SamplerUiFixtures.h"
#include "ScreenGrab.h"

#include "core/Engine.h"
#include "library/SampleManager.h"
#include "library/SimplerManager.h"
#include "params/AudioParam.h"
#include "ui/editor/KeyboardPanel.h"
#include "support/TestSupport.h"
#include "ui/editor/PluginEditor.h"
#include "ui/editor/sound/EnginesTab.h"
#include "ui/editor/sound/SoundPanelTabContainer.h"
#include "ui/sampler/ChromatSamplerPanel.h"
#include "ui/sampler/EditSampleDialog.h"
#include "ui/sampler/ImportInstrumentDialog.h"
#include "ui/sampler/InstrumentBrowserPopup.h"
#include "ui/sampler/SampleBrowserPopup.h"
#include "ui/sampler/SampleMappingDialog.h"
#include "ui/sampler/SimplerSamplerPanel.h"

namespace
{
using namespace orvelle::samplerui;
using orvelle::edtest::distinctColours;
using orvelle::edtest::ImageCheck;
using orvelle::edtest::ShotWait;
using orvelle::edtest::shotZooms;

class SamplerShots : public orvelle::edtest::ShotSuite<InstrumentSuite>
{
protected:
    SamplerShots() : ShotSuite (juce::File (ORVELLE_SAMPLER_PAGES_DIR)) {}

    void SetUp() override
    {
        ShotSuite::SetUp();
        settings().setValue (brc::PropertyStorage::soundDesignEnabled, true);
        openOnScreen();
        window().setPanel (brc::PanelID::soundDesign);
        window().panelsSettings.setProperty ("soundPanelOpenTabButtonId", 0, nullptr);
        settle (20);
    }

    void TearDown() override
    {
        editor().setZoom (1.0f);
        settings().removeValue (brc::PropertyStorage::soundDesignEnabled);
        InstrumentSuite::TearDown();
    }

    brc::EnginesTab& tab()
    {
        auto& page = dynamic_cast<brc::SoundDesignPanel&> (*window().getSoundDesignPanel());
        auto* t = dynamic_cast<brc::EnginesTab*> (page.tabContainer.getPage (brc::SoundPanelTabContainer::soundTab));
        EXPECT_NE (t, nullptr);
        return *t;
    }

    void setType (int index)
    {
        auto& p = *dynamic_cast<brc::ChoiceParam*> (engine().getParam ("Synth-Engines1-Selected"));
        p.setValueWithSource (p.convertTo0to1 ((float) index), brc::ParamChangeSource::host);
        engine().getParam ("Synth-Engines1-On")->setValueWithSource (1.0f, brc::ParamChangeSource::presetBinding);
        settle (250);
    }

    /** "Kit" (three zones of one-second tones) and "Pads" (two groups), loaded: Kit. */
    void loadKit()
    {
        ASSERT_TRUE (manager().importSfzPreset (writeKit (sources.getChildFile ("Kit"), " lovel=0 hivel=90"), "Kit", "Drums", "Punchy"));
        ASSERT_TRUE (manager().importSfzPreset (writeSfz (sources.getChildFile ("Pads"), "Pads.sfz"), "Pads", "Keys", "Soft"));
        startLoading (manager(), "Kit");
        ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
        ASSERT_NE (manager().getCurrentInstrument(), nullptr);
        settle();
        clearStack();
    }

    bool setZoom (float zoom)
    {
        editor().setZoom (zoom);
        return orvelle::test::pumpUntil ([&] { return editor().getWidth() == (int) (zoom * 1520.0f); });
    }

    /** Grabs the editor once the animations have ended, the frame fills the picture and the
        picture shows what it must. */
    juce::Image shoot (const juce::String& name, const ImageCheck& shows)
    {
        auto wait = ShotWait::repaintingEachTry (0);
        wait.wholeFrame = true;
        return ShotSuite::shoot (name, shows, wait);
    }

    /** Closes what the imports left on the editor's stack ("Import Successful"). */
    void clearStack()
    {
        while (! window().getDialogStack().empty())
        {
            window().hideTopDialog();
            orvelle::test::flushMessages();
        }
    }

    /** Enough different colours inside the component's area that it has drawn. */
    std::function<bool (const juce::Image&)> drawn (juce::Component& c, int colours = 12)
    {
        return [this, &c, colours] (const juce::Image& i) { return distinctColours (i, areaOf (c)) >= colours; };
    }

    /** The box (in the component's pixels) is on screen where this zoom puts it: just inside its
        left and right edges the picture differs from just outside them (a frame of another zoom,
        or one without the box, has the edges elsewhere). */
    bool boxEdgesShow (const juce::Image& i, juce::Component& c, juce::Rectangle<float> boxInComponent)
    {
        const auto b = editor().getLocalArea (&c, boxInComponent.toNearestInt());
        const int y = b.getY() + b.getHeight() / 3, d = 6;
        const auto differ = [&] (int x1, int x2)
        {
            return x1 >= 0 && x2 >= 0 && x1 < i.getWidth() && x2 < i.getWidth() && ! orvelle::uitest::isNear (i.getPixelAt (x1, y), i.getPixelAt (x2, y), 6);
        };
        return differ (b.getX() + d, b.getX() - d) && differ (b.getRight() - d, b.getRight() + d);
    }
};

TEST_F (SamplerShots, TheInstrumentBrowserAndTheMappingEditorWithAnInstrument)
{
    loadKit();
    setType (0);
    auto* multi = dynamic_cast<brc::ChromatSamplerPanel*> (tab().engineA.getEnginePanel (0));
    ASSERT_NE (multi, nullptr);
    auto& instrumentEditor = multi->instrumentEditor;
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return instrumentEditor.isShowing() && instrumentEditor.mappingButton.isVisible(); }));

    // The instrument editor with the instrument's name on its browse button.
    ASSERT_TRUE (setZoom (1.0f));
    auto& browse = instrumentEditor.browseButton;
    shoot ("instrument-editor-zoom-1", [&] (const juce::Image& i)
           { return boxEdgesShow (i, browse, browse.getLocalBounds().toFloat().reduced (3.0f, 0.0f)) && drawn (instrumentEditor) (i); });

    // The instrument browser, open over the instrument editor.
    instrumentEditor.browseButton.triggerClick();
    auto& popup = *instrumentEditor.browserPopup;
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return popup.isShown() && popup.isShowing(); }));
    for (const auto& [zoom, label] : shotZooms())
    {
        ASSERT_TRUE (setZoom (zoom)) << label;
        shoot ("instrument-browser-zoom-" + label, [&] (const juce::Image& i) { return boxEdgesShow (i, popup, popup.getLocalBounds().toFloat().reduced (2.0f, 0.0f)) && drawn (popup, 20) (i); });
    }
    // The import dialog the browser's "..." menu leads to, for one SFZ file.
    ASSERT_TRUE (setZoom (1.0f));
    popup.getImportActions().showImportDialog (sources.getChildFile ("Kit").getChildFile ("Kit.sfz"), false);
    auto* importDialog = popup.getImportActions().getImportDialog();
    ASSERT_NE (importDialog, nullptr);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return importDialog->isShowing() && importDialog->getAlpha() >= 1.0f; }));
    shoot ("instrument-browser-import-dialog-zoom-1", [&] (const juce::Image& i) { return boxEdgesShow (i, *importDialog, importDialog->getDialogBox()); });
    window().hideDialog (importDialog);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! importDialog->isVisible(); }));

    instrumentEditor.browseButton.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! popup.isShown(); }));

    // The mapping editor: the table first, then the grid.
    instrumentEditor.mappingButton.triggerClick();
    auto* mapping = instrumentEditor.mappingDialog.get();
    ASSERT_NE (mapping, nullptr);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return mapping->isShowing() && mapping->getAlpha() >= 1.0f; }));
    auto& panel = *mapping->panel;
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panel.sampleListPanel.table.getNumRows() == 3; }));

    for (const auto& [zoom, label] : shotZooms())
    {
        ASSERT_TRUE (setZoom (zoom)) << label;
        if (panel.sampleListPanel.isGridShown())
            panel.sampleListPanel.toggleView();
        auto& table = panel.sampleListPanel.table;
        shoot ("mapping-editor-table-zoom-" + label, [&] (const juce::Image& i)
               { return boxEdgesShow (i, *mapping, mapping->box) && drawn (table, 8) (i)
                        && orvelle::uitest::countNear (i, areaOf (table), brc::Palette::accent, 10) < 50; });
        panel.sampleListPanel.toggleView();
        ASSERT_TRUE (panel.sampleListPanel.isGridShown());
        panel.sampleListPanel.grid.selectSample (1);
        // The selected zone is filled with the accent (the table's selected row is only tinted).
        auto& grid = panel.sampleListPanel.grid;
        shoot ("mapping-editor-grid-zoom-" + label, [&] (const juce::Image& i)
               { return boxEdgesShow (i, *mapping, mapping->box) && orvelle::uitest::countNear (i, areaOf (grid), brc::Palette::accent, 10) > 400; });
    }

    // The groups panel's questions, on the editor's stack over the mapping editor.
    ASSERT_TRUE (setZoom (1.0f));
    auto& grid = panel.sampleListPanel.grid;
    const auto beneath = shoot ("mapping-editor-grid-zoom-1", [&] (const juce::Image& i)
                                { return boxEdgesShow (i, *mapping, mapping->box) && orvelle::uitest::countNear (i, areaOf (grid), brc::Palette::accent, 10) > 400; });
    // A dialog is on screen when most of its box differs from the mapping editor beneath.
    const auto covers = [&] (brc::DialogBase& d)
    {
        return [&, box = editor().getLocalArea (&d, d.getDialogBox().toNearestInt())] (const juce::Image& i)
        {
            int changed = 0;
            for (int y = box.getY(); y < box.getBottom(); y += 3)
                for (int x = box.getX(); x < box.getRight(); x += 3)
                    changed += orvelle::uitest::isNear (i.getPixelAt (x, y), beneath.getPixelAt (x, y), 8) ? 0 : 1;
            return changed * 9 > box.getWidth() * box.getHeight() / 3;
        };
    };
    panel.groupsPanel.selectFirstGroupIfNone();
    panel.groupsPanel.showRenameGroupDialog();
    auto* rename = panel.groupsPanel.renameDialog.get();
    ASSERT_NE (rename, nullptr);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return rename->isShowing() && rename->getAlpha() >= 1.0f; }));
    rename->editor.setText (" ", false);
    rename->submit();
    ASSERT_EQ (rename->errorLabel.getText(), "Please provide a valid group name.");
    ASSERT_TRUE (rename->errorLabel.isVisible());
    shoot ("mapping-editor-rename-group-blank-zoom-1", [&] (const juce::Image& i)
    {
        return boxEdgesShow (i, *rename, rename->getDialogBox()) && covers (*rename) (i)
               && orvelle::uitest::countNear (i, areaOf (rename->errorLabel), brc::Palette::accent, 40) > 20;
    });
    rename->cancelButton.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panel.groupsPanel.renameDialog == nullptr; }));

    panel.groupsPanel.confirmDeleteGroup();
    auto* question = panel.groupsPanel.deleteDialog.get();
    ASSERT_NE (question, nullptr);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return question->isShowing() && question->getAlpha() >= 1.0f; }));
    shoot ("mapping-editor-delete-group-zoom-1", [&] (const juce::Image& i) { return boxEdgesShow (i, *question, question->getDialogBox()) && covers (*question) (i); });
    question->cancelButton.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return panel.groupsPanel.deleteDialog == nullptr; }));
    window().hideDialog (mapping);
}

TEST_F (SamplerShots, TheSampleBrowserOverTheSingleSamplePanel)
{
    for (auto* name : { "kick.wav", "snare.wav", "hat.WAV" })
        ASSERT_NE (engine().getSampleManager().importSampleFromFile (writeTone (sources.getChildFile (name), 4410), "Imported"), nullptr);
    engine().getSampleManager().refreshAvailableSamples();
    clearStack();
    setType (1);
    auto* single = dynamic_cast<brc::SimplerSamplerPanel*> (tab().engineA.getEnginePanel (0 + 1));
    ASSERT_NE (single, nullptr);
    auto& empty = single->emptyState;
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return empty.isShowing(); }));
    ASSERT_NE (empty.browser, nullptr);

    empty.browseButton.triggerClick();
    auto& popup = empty.browser->popup;
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return popup.isShown() && popup.isShowing(); }));
    for (const auto& [zoom, label] : shotZooms())
    {
        ASSERT_TRUE (setZoom (zoom)) << label;
        shoot ("sample-browser-zoom-" + label, [&] (const juce::Image& i) { return boxEdgesShow (i, popup, popup.getLocalBounds().toFloat().reduced (2.0f, 0.0f)) && drawn (popup, 20) (i); });
    }
    empty.browseButton.triggerClick();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ! popup.isShown(); }));

    // The edit-sample dialog of the last imported sample, over the panel.
    ASSERT_TRUE (setZoom (1.0f));
    const auto uuid = engine().getSampleManager().getLastImportedDescriptor().uuid;
    ASSERT_TRUE (uuid.isNotEmpty());
    window().showEditSampleDialog (uuid);
    auto* dialog = window().getEditSampleDialog();
    ASSERT_NE (dialog, nullptr);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return dialog->isShowing() && dialog->getAlpha() >= 1.0f; }));
    shoot ("edit-sample-dialog-zoom-1", [&] (const juce::Image& i) { return boxEdgesShow (i, *dialog, dialog->getDialogBox()); });
    window().hideTopDialog();
}
} // namespace
