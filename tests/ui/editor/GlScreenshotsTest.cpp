// The quick-start guide, the settings pages and the About page as the editor shows them in a
// window, drawn through OpenGL (Mesa's software renderer under Xvfb), grabbed from the X screen
// at the smallest zoom, at zoom 1 and at the largest zoom the display allows. The pictures go to
// <build>/editor-pages/opengl; each is checked for what must be on it.

#include "EditorTestSupport.h"
#include "ScreenGrab.h"

#include "chords/ChordManager.h"
#include "core/Engine.h"
#include "library/InstallFolder.h"
#include "library/PresetManager.h"
#include "library/factory/FactoryContent.h"
#include "library/factory/FactoryInstaller.h"
#include "ui/editor/KeyboardPanel.h"
#include "ui/editor/PluginEditor.h"
#include "ui/editor/macros/MacroPanel.h"
#include "ui/editor/sound/EnginesTab.h"
#include "ui/editor/sound/SoundPanelTabContainer.h"
#include "ui/palette/ChordPaletteKeyboard.h"
#include "ui/palette/PaletteBlackKey.h"
#include "ui/palette/PaletteWhiteKey.h"
#include "ui/toolkit/looks/PackColours.h"
#include "ui/visual/BlobView.h"

#include <algorithm>
#include <functional>
#include <set>

using namespace orvelle::edtest;
using brc::PanelID;

namespace
{
int countBrightness (const juce::Image& image, juce::Rectangle<int> area, float below, float above)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
        {
            const auto b = image.getPixelAt (x, y).getBrightness();
            n += (b < below || b > above) ? 1 : 0;
        }

    return n;
}
} // namespace

class GlScreenshots : public ShotSuite<>
{
protected:
    GlScreenshots() : ShotSuite (juce::File (ORVELLE_EDITOR_SHOTS_DIR).getChildFile ("opengl")) {}
};

TEST_F (GlScreenshots, TheGuideTheSettingsPagesAndAboutAtTheSmallestOneAndTheLargestZoom)
{
    auto& ed = openOnScreen();
    ASSERT_TRUE (ed.isOpenGLEnabled());

    auto& intro = *window().getIntroSlideshow();
    auto& tabs = window().getSettingsPanel()->tabs;
    auto& menu = *tabs.settingsPage->menu;

    for (const auto& [zoom, label] : shotZooms())
    {
        SCOPED_TRACE (label);
        ed.setZoom (zoom);
        ASSERT_EQ (ed.getWidth(), (int) (zoom * 1520.0f));
        const juce::String suffix = "-zoom-" + juce::String (label);

        // The guide, page by page: light pages with dark text on the left.
        window().setPanel (PanelID::blob);
        window().actionListenerCallback ("show intro slideshow");

        while (intro.getIndex() > 0)
            intro.back();

        for (int page = 1; page <= 3; ++page)
        {
            const auto picture = editor().getLocalArea (&intro, intro.getImageArea()).toNearestInt();
            const auto textColumn = picture.withWidth (picture.getWidth() * 4 / 10).reduced (picture.getWidth() / 20);
            const auto lightPage = [&] (const juce::Image& i)
            {
                return countBrightness (i, textColumn, -1.0f, 0.8f) > textColumn.getWidth() * textColumn.getHeight() / 10
                       && countBrightness (i, textColumn, 0.25f, 2.0f) > 40;
            };
            const auto shot = shoot ("intro-guide-page-" + juce::String (page) + suffix, lightPage);
            EXPECT_GT (countBrightness (shot, textColumn, 0.25f, 2.0f), 40) << "page " << page; // dark ink
            EXPECT_GT (countBrightness (shot, textColumn, -1.0f, 0.8f), textColumn.getWidth() * textColumn.getHeight() / 10) << "page " << page;

            if (page < 3)
                intro.forward();
        }

        window().actionListenerCallback ("hide intro slideshow");

        // The settings sub-pages and the About tab.
        window().setPanel (PanelID::settings);
        tabs.setCurrentTabIndex (0);
        const char* pages[] = { "settings-interface", "settings-notes", "settings-voice" };

        for (int i = 0; i < 3; ++i)
        {
            menu.buttons[(size_t) i]->triggerClick();
            ASSERT_TRUE (deliverPosted());
            const auto page = areaOf (*tabs.settingsPage);
            const auto shot = shoot (pages[i] + suffix, [&] (const juce::Image& grabbed) { return distinctColours (grabbed, page) > 12; });
            EXPECT_GT (distinctColours (shot, page), 12) << pages[i]; // the captions and controls
        }

        tabs.setCurrentTabIndex (1);
        auto& aboutPage = *tabs.aboutPage;
        const auto picture = editor().getLocalArea (&aboutPage, aboutPage.imageArea);
        const auto about = shoot ("settings-about" + suffix, [&] (const juce::Image& i) { return distinctColours (i, picture) > 60; });
        EXPECT_GT (distinctColours (about, picture), 60); // a picture, not a plain panel
        tabs.setCurrentTabIndex (0);
    }
}

TEST_F (GlScreenshots, TheTopBarWithItsKillButtonOnAndOffTheMacroPageAtTheSmallestOneAndTheLargestZoom)
{
    auto& ed = openOnScreen();
    ASSERT_TRUE (ed.isOpenGLEnabled());

    auto& bar = *window().getTopBar();

    for (const auto& [zoom, label] : shotZooms())
        for (const auto& [panel, page] : { std::pair { PanelID::blob, "macro-page" }, std::pair { PanelID::soundDesign, "sound-page" } })
        {
            SCOPED_TRACE (juce::String (label) + " " + page);
            ed.setZoom (zoom);
            window().setPanel (panel);
            // The knobs and the master slider slide past each other, one of them after a delay.
            const bool onMacro = panel == PanelID::blob;
            ASSERT_TRUE (orvelle::test::pumpUntil ([&]
            {
                return bar.macroKnobs.getY() == (onMacro ? 31 - 138 : 31) && bar.masterSlider.getY() == (onMacro ? 31 : 31 - 138)
                       && ! juce::Desktop::getInstance().getAnimator().isAnimating();
            }));
            const auto killArea = areaOf (bar.killButton);
            // The label's light ink on the dark bar.
            const auto labelled = [&] (const juce::Image& i) { return countBrightness (i, killArea, -1.0f, 0.75f) > 3; };
            const auto shot = shoot ("top-bar-" + juce::String (page) + "-zoom-" + label, labelled);
            EXPECT_TRUE (labelled (shot)) << "the Kill label does not show";

            const auto barPicture = shot.getClippedImage (areaOf (bar));
            EXPECT_TRUE (writePng (barPicture, juce::File (ORVELLE_EDITOR_SHOTS_DIR).getChildFile ("opengl")
                                                   .getChildFile ("top-bar-only-" + juce::String (page) + "-zoom-" + label + ".png")));
        }
}

namespace
{
/** A lower-case file-name form of a title ("Orvelle Starter" -> "orvelle-starter"). */
juce::String slug (const juce::String& title)
{
    return title.toLowerCase().replaceCharacter (' ', '-').retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789-");
}

void press (juce::Component& c, bool down)
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), centre,
                              down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(), 1.0f,
                              0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, centre, now, 1, false);
    down ? c.mouseDown (e) : c.mouseUp (e);
}
} // namespace

TEST_F (GlScreenshots, TheMacroPageUnderEachPackAndTheEnginesControlsPage)
{
    // The factory presets and packs, as a first start installs them (the rendered instruments
    // are not needed for the pictures).
    const auto installed = brc::factory::FactoryInstaller::install (brc::InstallFolder::get(), juce::File());
    ASSERT_TRUE (installed.error.isEmpty()) << installed.error;
    auto& presets = engine().getPresetManager();
    presets.refreshPacks();

    // The tests after this one in the same process find the data folder as they expect it.
    struct Uninstall
    {
        ~Uninstall()
        {
            const auto folder = brc::InstallFolder::get();

            for (const auto& path : files)
            {
                auto file = folder.getChildFile (path);
                file.deleteFile();

                // Folders the install made and left empty go too.
                for (auto dir = file.getParentDirectory(); dir != folder && dir.isDirectory()
                                                           && dir.findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty();
                     dir = dir.getParentDirectory())
                    dir.deleteFile();
            }

            brc::InstallFolder::get().getChildFile (brc::factory::FactoryInstaller::manifestPath).deleteFile();
            presets.refreshPacks();
            presets.loadDefaultPreset();
        }
        juce::StringArray files;
        brc::PresetManager& presets;
    } uninstall { installed.written, presets };

    auto& ed = openOnScreen();
    ASSERT_TRUE (ed.isOpenGLEnabled());

    // The packs' presets come without the factory instruments here: the message naming what is
    // missing would cover the pages these shots are of.
    engine().setMissingSoundsNotifier ({});

    auto& page = dynamic_cast<brc::MacroPanel&> (*window().getMacroPage());
    auto& keys = window().getKeyboardPanel()->getKeyboard();
    auto& transformers = engine().getChordManager().getTransformerPlayer();
    bool firstPack = true;

    // Each factory pack's first preset, then the default preset, which has no pack (the blob's
    // own default look: a light background).
    std::vector<std::pair<juce::String, juce::File>> cases;
    for (const auto& look : brc::factory::packLooks())
    {
        const auto recipe = std::find_if (brc::factory::presetRecipes().begin(), brc::factory::presetRecipes().end(),
                                          [&] (const auto& r) { return r.pack == look.title; });
        ASSERT_NE (recipe, brc::factory::presetRecipes().end());
        cases.push_back ({ look.title, brc::InstallFolder::get().getChildFile ("Presets").getChildFile (recipe->pack)
                                           .getChildFile (recipe->name + ".preset") });
    }
    cases.push_back ({ "no pack", {} });

    for (const auto& [title, file] : cases)
    {
        SCOPED_TRACE (title.toStdString());
        if (file == juce::File())
            presets.loadDefaultPreset();
        else
            ASSERT_TRUE (presets.loadPresetSync (file)) << file.getFullPathName();
        ASSERT_TRUE (deliverPosted());
        const juce::String packSlug = slug (title);

        auto zooms = std::vector<std::pair<float, juce::String>> { { 1.0f, "1" } };
        if (firstPack)
            zooms = shotZooms();

        for (const auto& [zoom, label] : zooms)
        {
            SCOPED_TRACE (label.toStdString());
            ed.setZoom (zoom);
            const juce::String suffix = "-" + packSlug + "-zoom-" + label;
            const auto scale = [&] (juce::Rectangle<int> r) { return editor().getLocalArea (&window(), r); };
            window().setPanel (PanelID::blob);
            ASSERT_TRUE (deliverPosted()); // the page change is posted: its fade has begun

            // Idle: the names above the numbers, both legible on the stage; the bars, the
            // navigation and the keys on the window's own colour, not on the blob's.
            const auto nameShows = [&] (const juce::Image& image, juce::Label& name)
            {
                const float b = page.getStageColour().getBrightness();
                return countBrightness (image, editor().getLocalArea (&name, name.getLocalBounds()), b - 0.15f, b + 0.15f) > 10;
            };
            const auto windowColour = brc::PackColours::backdrop (engine());
            const auto numberShows = [&] (const juce::Image& image, juce::Component& number)
            {
                return distinctColours (image, editor().getLocalArea (&number, number.getLocalBounds())) > 6;
            };
            const auto idle = shoot ("macro-page-idle" + suffix, [&] (const juce::Image& image)
                                     {
                                         return nameShows (image, page.labelA) && nameShows (image, page.labelB)
                                                && numberShows (image, *page.sliderA) && numberShows (image, *page.sliderB)
                                                && shareNear (image, scale ({ 64, 0, 1456, 130 }), windowColour, 6) > 0.5f;
                                     });
            const auto stage = scale (page.getStage());
            EXPECT_GT (shareNear (idle, scale ({ 64, 0, 1456, 130 }), windowColour, 6), 0.5f);
            EXPECT_GT (shareNear (idle, scale ({ 64, 760, 1400, 200 }), windowColour, 6), 0.5f);
            EXPECT_GT (shareNear (idle, scale ({ 0, 140, 60, 590 }), windowColour, 6), 0.8f);
            // The ink stands apart from the stage, and the names are drawn in it.
            const auto stageColour = page.getStageColour();
            EXPECT_GT (std::abs (page.getInk().getPerceivedBrightness() - stageColour.getPerceivedBrightness()), 0.4f);
            for (auto* name : { &page.labelA, &page.labelB })
                EXPECT_TRUE (nameShows (idle, *name)) << "the name " << name->getText() << " on the stage";
            for (auto* number : { page.sliderA.get(), page.sliderB.get() })
                EXPECT_TRUE (numberShows (idle, *number)) << "the macro's number on the stage";
            EXPECT_TRUE (stage.expanded (2).contains (editor().getLocalArea (page.blobView.get(), page.blobView->getLocalBounds())));

            // A chord held: its key lit in the accent, on the window's colour.
            auto& chordKey = keys.getWhiteKey (2);
            press (chordKey, true);
            const auto keyArea = editor().getLocalArea (&chordKey, chordKey.getLocalBounds());
            const auto keyLit = [&] (const juce::Image& image) { return shareNear (image, keyArea, brc::Palette::accent, 30) > 0.3f; };
            const auto chord = shoot ("macro-page-chord-held" + suffix, keyLit);
            press (chordKey, false);
            EXPECT_TRUE (keyLit (chord));

            // A transformer on: its black key lit.
            auto& blackKey = keys.getBlackKey (1);
            ASSERT_NE (transformers.activate (blackKey.getNote()), nullptr);
            EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return blackKey.isTransformerActive(); }));
            const auto blackArea = editor().getLocalArea (&blackKey, blackKey.getLocalBounds());
            const auto blackLit = [&] (const juce::Image& image) { return shareNear (image, blackArea, brc::Palette::accent, 30) > 0.2f; };
            const auto transformer = shoot ("macro-page-transformer-on" + suffix, blackLit);
            transformers.deactivate();
            EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! blackKey.isTransformerActive(); }));
            EXPECT_TRUE (blackLit (transformer));

            if (! firstPack)
                continue;

            // The Sound tab with both engines on their controls page: every number captioned.
            window().setPanel (PanelID::soundDesign);
            window().panelsSettings.setProperty ("soundPanelOpenTabButtonId", 0, nullptr);
            auto& sound = dynamic_cast<brc::SoundDesignPanel&> (*window().getSoundDesignPanel());
            auto* tab = dynamic_cast<brc::EnginesTab*> (sound.tabContainer.getPage (brc::SoundPanelTabContainer::soundTab));
            ASSERT_NE (tab, nullptr);
            for (auto* column : { &tab->engineA, &tab->engineB })
                column->controlsButton.triggerClick();
            ASSERT_TRUE (deliverPosted());
            shoot ("sound-tab-controls-page" + suffix);
            for (auto* column : { &tab->engineA, &tab->engineB })
                column->engineButton.triggerClick();
            ASSERT_TRUE (deliverPosted());
            shoot ("sound-tab-engine-page" + suffix);
        }

        firstPack = false;
    }
}
