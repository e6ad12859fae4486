// The preset browser over the sound-design page of an editor drawn through OpenGL (Mesa's
// software renderer under Xvfb), with the factory packs installed, grabbed from the X screen at
// the smallest zoom, at zoom 1 and at the largest zoom the display allows. The pictures go to
// <build>/browser-shots/opengl; each is checked for what must be on it and for nothing of the
// page beneath showing through the browser's box.

#include "EditorTestSupport.h"
#include "browser/BrowserFixture.h"
#include "ScreenGrab.h"

#include "core/Colours.h"
#include "library/ContentFolder.h"
#include "library/InstallFolder.h"
#include "library/factory/FactoryContent.h"
#include "library/factory/FactoryInstaller.h"
#include "support/TestSupport.h"
#include "ui/browser/PresetBrowserDialog.h"
#include "ui/browser/PresetButton.h"
#include "ui/editor/PluginEditor.h"

using namespace orvelle::edtest;

namespace
{
class BrowserShots : public ShotSuite<>
{
public:
    static void SetUpTestSuite()
    {
        // The packs, presets and palettes a first start installs (no rendered samples needed).
        const auto result = brc::factory::FactoryInstaller::install (brc::InstallFolder::get(), juce::File());
        ASSERT_TRUE (result.error.isEmpty()) << result.error;
        ShotSuite::SetUpTestSuite();
    }

protected:
    BrowserShots() : ShotSuite (juce::File (ORVELLE_BROWSER_SHOTS_DIR).getChildFile ("opengl")) {}

    /** Grabs the editor once the animations have ended and the picture shows what it must. */
    juce::Image shoot (const juce::String& name, const ImageCheck& shows)
    {
        return ShotSuite::shoot (name, shows, ShotWait::repaintingEachTry (0));
    }
};

/** Pixels of the area that differ from the colour by more than the tolerance (every pixel). */
int countAway (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            n += (std::abs (p.getRed() - colour.getRed()) > tolerance || std::abs (p.getGreen() - colour.getGreen()) > tolerance
                  || std::abs (p.getBlue() - colour.getBlue()) > tolerance) ? 1 : 0;
        }

    return n;
}
} // namespace

TEST_F (BrowserShots, TheBrowserOverTheSoundPageAtTheSmallestOneAndTheLargestZoom)
{
    auto& ed = openOnScreen();
    ASSERT_TRUE (ed.isOpenGLEnabled());
    window().setPanel (brc::PanelID::soundDesign);

    auto& presets = engine().getPresetManager();
    ASSERT_GT (presets.getNumFilteredPresets(), 12); // more rows than the list shows at once

    // Each factory pack's row counts the palettes in its folder of the palette library.
    auto* browserBefore = window().getPresetBrowser();
    ASSERT_NE (browserBefore, nullptr);
    const auto chordsFolder = brc::InstallFolder::get().getChildFile ("Chords");

    for (const auto& look : brc::factory::packLooks())
    {
        auto* row = browserBefore->packsPanel.packList.findRow (look.title);
        ASSERT_NE (row, nullptr) << look.title;
        const int palettes = chordsFolder.getChildFile (row->getTitle()).getNumberOfChildFiles (juce::File::findFiles, "*.palette");
        EXPECT_GT (palettes, 0) << row->getTitle() << " " << row->chordsLabel.getText();
        EXPECT_EQ (row->chordsLabel.getText(), juce::String (palettes) + " Chords") << row->getTitle();
    }

    // No pack chosen: the header shows "Everything".
    for (const auto& title : presets.getSelectedPackNames())
        presets.unselectPack (title);

    auto& button = window().getTopBar()->presetButton;
    button.triggerClick();
    auto* browser = window().getPresetBrowser();
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return browser->isShowing() && browser->getAlpha() >= 1.0f; }));

    for (const auto& [zoom, label] : shotZooms())
    {
        SCOPED_TRACE (label);
        ed.setZoom (zoom);
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return ed.getWidth() == (int) (zoom * 1520.0f); }));
        auto& list = browser->contentBrowser.list;
        const auto listArea = areaOf (list);
        const auto box = editor().getLocalArea (browser, browser->getBox());

        // The list has more rows than room: its bar shows.
        EXPECT_TRUE (list.getVerticalScrollBar().isVisible());

        // The frame on screen is of this zoom when the header's accent circle (no pack chosen:
        // "Everything") lies where it should, below its icon, and the content browser's dark
        // just inside the box's right edge (a frame of the zoom before may still be on screen).
        const auto circle = browser->contentBrowser.getCircleArea();
        const auto circlePoint = editor().getLocalPoint (&browser->contentBrowser,
                                                         circle.getCentre().translated (0.0f, circle.getWidth() / 2.0f - 12.0f).toInt());
        // Between the navigation and the packs panel nothing of the page beneath: the strip at
        // the box's left edge, below its rounded corners, is the browser's own dark.
        const int corner = (int) std::ceil (16.0f * zoom) + 2;
        const auto leftEdge = juce::Rectangle<int> (box.getX(), box.getY() + corner, juce::jmax (2, (int) (4 * zoom)),
                                                    box.getHeight() - 2 * corner);
        const auto edgeIsDark = [&] (const juce::Image& i) { return countAway (i, leftEdge, brc::Palette::background, 24) < leftEdge.getHeight() / 20; };

        const int in = juce::roundToInt (10.0f * zoom);
        const auto ofThisZoom = [&] (const juce::Image& i)
        {
            return distinctColours (i, listArea) > 40
                   && orvelle::uitest::isNear (i.getPixelAt (circlePoint.x, circlePoint.y), brc::Palette::accent, 16)
                   && orvelle::uitest::isNear (i.getPixelAt (box.getRight() - in, box.getCentreY()), brc::Palette::background, 12)
                   && edgeIsDark (i); // a frame half drawn on a loaded machine may still show the page there
        };
        const auto shot = shoot ("preset-browser-zoom-" + juce::String (label), ofThisZoom);
        EXPECT_LT (countAway (shot, leftEdge, brc::Palette::background, 24), leftEdge.getHeight() / 20);
    }

    // One pack chosen: its banner and its round picture instead of the accent circle.
    ed.setZoom (1.0f);
    auto* starter = browser->packsPanel.packList.findRow (brc::factory::packLooks().front().title);
    ASSERT_NE (starter, nullptr);
    browser->packsPanel.packList.mouseDown (orvelle::browsertest::mouseEvent (starter->nameLabel, { 5.0f, 5.0f },
                                                                              juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return browser->contentBrowser.title.getText() == brc::factory::packLooks().front().title; }));
    const auto circle = browser->contentBrowser.getCircleArea();
    const auto circlePoint = editor().getLocalPoint (&browser->contentBrowser, circle.getCentre().toInt());
    const auto listArea = areaOf (browser->contentBrowser.list);
    shoot ("preset-browser-one-pack-zoom-1", [&] (const juce::Image& i)
    {
        return distinctColours (i, listArea) > 40
               && ! orvelle::uitest::isNear (i.getPixelAt (circlePoint.x, circlePoint.y), brc::Palette::accent, 40);
    });

    brc::PackListComponent::setSelected (*starter, false);
    button.triggerClick();
}
