// The quick-start guide, the settings pages and the About page as the editor shows them in a
// window, drawn through OpenGL (Mesa's software renderer under Xvfb), grabbed from the X screen
// at the smallest zoom, at zoom 1 and at the largest zoom the display allows. The pictures go to
// <build>/editor-pages/opengl; each is checked for what must be on it.

#include "EditorTestSupport.h"
#include "ScreenGrab.h"

#include "ui/editor/PluginEditor.h"

#include <functional>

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

class GlScreenshots : public EditorSuite
{
protected:
    /** The editor's area of the screen once every fade has ended and the context has drawn the
        page at least twice since (a frame drawn before the change may still be on screen). */
    juce::Image shoot (const juce::String& name, const std::function<bool (const juce::Image&)>& shows = {})
    {
        EXPECT_TRUE (orvelle::test::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); })) << name;
        editor().repaint();
        settle (250);
        editor().repaint();
        settle (250);

        const auto area = editor().getScreenBounds();
        juce::Image image;
        EXPECT_TRUE (orvelle::test::pumpUntil ([&]
        {
            image = grabScreen (area);
            // The logo's ink in the top bar: the context has drawn; and, where the caller names
            // it, what the page shows (a frame of the page before may still be on screen).
            return image.isValid() && distinctColours (image, area.withZeroOrigin().withHeight (area.getHeight() / 8)) > 8
                   && (shows == nullptr || shows (image));
        })) << name;

        const auto file = juce::File (ORVELLE_EDITOR_SHOTS_DIR).getChildFile ("opengl").getChildFile (name + ".png");
        EXPECT_TRUE (writePng (image, file)) << file.getFullPathName();
        return image;
    }

    /** A component's area in the grabbed picture. */
    juce::Rectangle<int> areaOf (juce::Component& c)
    {
        return editor().getLocalArea (&c, c.getLocalBounds());
    }
};

TEST_F (GlScreenshots, TheGuideTheSettingsPagesAndAboutAtTheSmallestOneAndTheLargestZoom)
{
    brc::PluginEditor::setOpenGLAllowed (true);
    auto& ed = openEditor();
    ASSERT_TRUE (ed.isOpenGLEnabled());
    ed.addToDesktop (0);
    ed.setTopLeftPosition (0, 0);
    ed.setVisible (true);

    const auto work = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const float largest = brc::PluginEditor::limitZoomToArea (2.0f, work, 0, 0);
    auto& intro = *window().getIntroSlideshow();
    auto& tabs = window().getSettingsPanel()->tabs;
    auto& menu = *tabs.settingsPage->menu;

    for (const auto& [zoom, label] : { std::pair { 0.5f, "smallest" }, std::pair { 1.0f, "1" }, std::pair { largest, "largest" } })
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
            const auto lightPage = [&] (const juce::Image& i) { return countBrightness (i, textColumn, -1.0f, 0.8f) > textColumn.getWidth() * textColumn.getHeight() / 10; };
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
