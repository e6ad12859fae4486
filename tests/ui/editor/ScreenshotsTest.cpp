// Every page and dialog of the editor at zoom 1, written as PNG files to <build>/editor-pages,
// each checked for the parts that must be on it.

#include "EditorTestSupport.h"

using namespace orvelle::edtest;
using brc::PanelID;
namespace Palette = brc::Palette;

class Screenshots : public EditorSuite
{
protected:
    juce::Image shoot (const juce::String& name)
    {
        // The top bar's delayed slides start within this; then every fade and slide has to end,
        // however long a loaded machine takes.
        settle (700);
        EXPECT_TRUE (orvelle::test::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }))
            << name;
        auto image = window().createComponentSnapshot (window().getLocalBounds(), true, 1.0f);
        const auto folder = juce::File (ORVELLE_EDITOR_SHOTS_DIR);
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (image, out)) << file.getFullPathName();
        return image;
    }
};

TEST_F (Screenshots, EachPageAtZoomOne)
{
    openEditor().setZoom (1.0f);
    settle();
    ASSERT_EQ (editor().getWidth(), 1520);

    struct Page { int panel; const char* name; };
    for (const auto& page : { Page { PanelID::soundDesign, "page-0-sound-design" }, Page { PanelID::blob, "page-1-macro" },
                              Page { PanelID::settings, "page-2-settings" }, Page { PanelID::about, "page-3-about" } })
    {
        window().setPanel (page.panel);
        const auto image = shoot (page.name);
        ASSERT_EQ (image.getWidth(), 1520);
        ASSERT_EQ (image.getHeight(), 1024);

        // The bars are on every page: the logo's ink in the top bar, a lit nav icon.
        EXPECT_GT (orvelle::uitest::countNear (image, { 60, 31, 176, 76 }, Palette::text, 20), 300) << page.name;
        EXPECT_GT (orvelle::uitest::countNotNear (image, { 0, 400, 64, 200 }, Palette::background, 30), 50) << page.name;
    }

    // The settings panel's rounded dark body and its accent underline; the sub-pages and tab.
    window().setPanel (PanelID::settings);
    auto& tabs = window().getSettingsPanel()->tabs;
    auto& menu = *tabs.settingsPage->menu;
    const auto settingsShot = shoot ("page-2-settings-interface");
    EXPECT_TRUE (orvelle::uitest::isNear (settingsShot.getPixelAt (64 + 20, 138 + 400), Palette::background));
    EXPECT_GT (orvelle::uitest::countNear (settingsShot, { 64 + 48, 138 + 48 + 40, 140, 3 }, Palette::accent, 20), 300);

    menu.buttons[1]->triggerClick();
    shoot ("page-2-settings-notes");
    menu.buttons[2]->triggerClick();
    shoot ("page-2-settings-voice");
    tabs.setCurrentTabIndex (1);
    const auto aboutShot = shoot ("page-2-settings-about");
    // The title "Orvelle" in accent in the text column.
    const auto text = tabs.aboutPage->textArea + tabs.aboutPage->getScreenPosition() - window().getScreenPosition();
    EXPECT_GT (orvelle::uitest::countNear (aboutShot, text.withHeight (50), Palette::accent, 30), 50);
}

TEST_F (Screenshots, TheDialogs)
{
    openEditor().setZoom (1.0f);
    window().setPanel (PanelID::soundDesign);
    settle();

    window().actionListenerCallback ("show intro slideshow");
    const auto intro = shoot ("dialog-intro-slideshow");
    // The picture inside its rounded clip; the dimmed border outside it.
    EXPECT_FALSE (orvelle::uitest::isNear (intro.getPixelAt (760, 500), intro.getPixelAt (100, 500), 10));
    window().hideTopDialog();

    window().showMessageDialog (1, "Preset saved", "The preset was saved in your library.", {});
    const auto message = shoot ("dialog-message");
    EXPECT_TRUE (orvelle::uitest::isNear (message.getPixelAt (760, 512), Palette::panel, 12));
    window().hideTopDialog();

    window().actionListenerCallback ("show preset browser");
    shoot ("dialog-preset-browser-place");
}
