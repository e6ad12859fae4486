// The Lab tab's page changes, back button and landing page (drag highlight, clicks), with
// screenshots of the pages in <build>/lab-pages.

#include "EngineTestRig.h"
#include "UiTestSupport.h"

#include "core/Colours.h"
#include "support/TestSupport.h"
#include "ui/editor/EditorInterface.h"
#include "ui/lab/LabTab.h"

#include <gtest/gtest.h>

using namespace brc;
using namespace orvelle::enginetest;
using Page = LabTab::Page;

namespace
{
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, position, now, 1, false);
}

struct LabTabFixture : ::testing::Test
{
    EngineRig rig;
    DetachedEditorInterface editor;
    std::unique_ptr<LabTab> tab;

    void SetUp() override
    {
        tab = std::make_unique<LabTab> (rig.engine(), editor);
        tab->setBounds (0, 0, 1200, 800);
    }

    void save (const char* name)
    {
        const auto image = orvelle::uitest::renderComponent (*tab, 1200, 800, Palette::background);
        const auto file = juce::File (ORVELLE_LAB_SHOTS_DIR).getChildFile (juce::String (name) + ".png");
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
};
} // namespace

TEST_F (LabTabFixture, PagesChangeAtOnceOrAfterTheirSlide)
{
    EXPECT_EQ (tab->getCurrentPage(), Page::landing);
    EXPECT_FALSE (tab->backButton.isVisible());
    save ("landing");

    tab->changePage (Page::landing, false);
    tab->changePage (static_cast<Page> (5), false);
    EXPECT_EQ (tab->getCurrentPage(), Page::landing);

    // As the keyboard header does it: at once, at the text page's box, the back button shown.
    tab->changePage (Page::textEntry, false);
    EXPECT_EQ (tab->getCurrentPage(), Page::textEntry);
    EXPECT_EQ (tab->chordsViaText.getBounds(), juce::Rectangle<int> (170, 150, 860, 500));
    EXPECT_FALSE (tab->landingPage.isVisible());
    EXPECT_TRUE (tab->backButton.isVisible());
    EXPECT_FLOAT_EQ (tab->backButton.getAlpha(), 1.0f);
    save ("text-entry");

    // The back button slides back; while the slide runs the page is still the old one.
    tab->backButton.onClick();
    EXPECT_EQ (tab->getCurrentPage(), Page::textEntry);
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return tab->getCurrentPage() == Page::landing; }));
    EXPECT_EQ (tab->getCurrentPage(), Page::landing);
    EXPECT_FALSE (tab->backButton.isVisible());
    EXPECT_FALSE (tab->chordsViaText.isVisible());
    EXPECT_EQ (tab->landingPage.getBounds(), tab->getLocalBounds());

    tab->landingPage.chordSamplerButton.onClick();
    EXPECT_EQ (tab->getCurrentPage(), Page::landing) << "still sliding";
    tab->backButton.onClick();   // within the slide: changes nothing (the page is still the landing page)
    ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return tab->getCurrentPage() == Page::detection; }));

    // The page then grows to its full box; the press within the slide stays without effect.
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return tab->chordDetection.getBounds() == juce::Rectangle<int> (240, 0, 720, 800); }))
        << tab->chordDetection.getBounds().toString();
    orvelle::test::flushMessages();
    EXPECT_EQ (tab->getCurrentPage(), Page::detection);
    save ("detection-idle");
}

TEST_F (LabTabFixture, TheLandingPageHighlightsDuringADragAndClicksOnlyInside)
{
    auto& landing = tab->landingPage;
    EXPECT_LT (landing.chordSamplerButton.getY(), landing.fromScratchButton.getY());
    EXPECT_EQ (landing.chordSamplerButton.getBounds(), juce::Rectangle<int> (300, landing.chordSamplerButton.getY(), 600, 120));
    EXPECT_EQ (landing.fromScratchButton.getY() - landing.chordSamplerButton.getBottom(), 24);
    EXPECT_FALSE (landing.chordSamplerButton.getBadgeBounds().isEmpty());
    EXPECT_EQ (landing.chordSamplerButton.getBadgeBounds().getPosition(),
               landing.chordSamplerButton.getPosition() - juce::Point<int> (12, 16));

    landing.fileDragEnter ({ "/a/loop.wav" }, 0, 0);
    EXPECT_TRUE (landing.chordSamplerButton.isHighlighted());
    landing.chordSamplerButton.advanceHighlight (0.05f);
    EXPECT_NEAR (landing.chordSamplerButton.getHighlightAmount(), 0.5f, 1.0e-4f);
    landing.chordSamplerButton.advanceHighlight (0.06f);
    EXPECT_FLOAT_EQ (landing.chordSamplerButton.getHighlightAmount(), 1.0f);

    for (int tick = 0; tick < 7; ++tick)
        landing.timerCallback();

    EXPECT_FLOAT_EQ (landing.fromScratchButton.alpha, 1.0f) << "From Scratch is greyed in about seven ticks";
    save ("landing-drag");

    landing.fileDragExit ({ "/a/loop.wav" });
    EXPECT_FALSE (landing.chordSamplerButton.isHighlighted());

    for (int tick = 0; tick < 7; ++tick)
        landing.timerCallback();

    EXPECT_FLOAT_EQ (landing.fromScratchButton.alpha, 0.0f);

    int clicks = 0;
    LandingPageButton button;
    button.setBounds (0, 0, 600, 120);
    button.onClick = [&] { ++clicks; };
    button.mouseDown (mouseAt (button, { 50.0f, 50.0f }));
    button.mouseUp (mouseAt (button, { 650.0f, 50.0f }));
    EXPECT_EQ (clicks, 0) << "released outside";
    button.mouseDown (mouseAt (button, { 50.0f, 50.0f }));
    button.mouseUp (mouseAt (button, { 590.0f, 110.0f }));
    EXPECT_EQ (clicks, 1);
}

TEST (LabDetectionHelpers, DashedBordersAndSlideBoxes)
{
    const auto countSubPaths = [] (const juce::Path& path)
    {
        int n = 0;

        for (juce::Path::Iterator it (path); it.next();)
            n += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;

        return n;
    };

    // Four corner arcs, 13 dashes on the long sides and 9 on the short ones.
    EXPECT_EQ (countSubPaths (buildDashedBorderPath ({ 0, 0, 580, 420 }, 16.0f, 2.0f, 20.0f)), 4 + 13 + 13 + 9 + 9);
    // A side shorter than one dash gets none, one of one to three dashes a single one.
    EXPECT_EQ (countSubPaths (buildDashedBorderPath ({ 0, 0, 40, 40 }, 16.0f, 2.0f, 20.0f)), 4);
    EXPECT_EQ (countSubPaths (buildDashedBorderPath ({ 0, 0, 90, 90 }, 16.0f, 2.0f, 20.0f)), 4 + 4);
    // A radius beyond half the shorter side is cut to it.
    EXPECT_FALSE (buildDashedBorderPath ({ 0, 0, 40, 400 }, 100.0f, 2.0f, 20.0f).isEmpty());
    EXPECT_EQ (buildDashedBorderPath ({ 0, 0, 40, 400 }, 100.0f, 2.0f, 20.0f).getBounds().getWidth(), 38.0f);

    for (const auto& empty : { buildDashedBorderPath ({ 0, 0, 0, 40 }, 16.0f, 2.0f, 20.0f),
                               buildDashedBorderPath ({ 0, 0, 40, 40 }, 0.0f, 2.0f, 20.0f),
                               buildDashedBorderPath ({ 0, 0, 40, 40 }, 16.0f, 0.0f, 20.0f),
                               buildDashedBorderPath ({ 0, 0, 40, 40 }, 16.0f, 2.0f, 0.0f),
                               buildDashedBorderPath ({ 0, 0, 2, 40 }, 16.0f, 2.0f, 20.0f) })
        EXPECT_TRUE (empty.isEmpty());
}

TEST_F (LabTabFixture, FallingIconsRespawnMirroredAndCycleMessages)
{
    FallingIconsAnimation animation;
    std::vector<std::unique_ptr<juce::Drawable>> icons;
    auto box = std::make_unique<juce::DrawablePath>();
    juce::Path square;
    square.addRectangle (0.0f, 0.0f, 40.0f, 72.0f);
    box->setPath (square);
    icons.push_back (std::move (box));
    animation.setIcons (std::move (icons));
    animation.setBounds (0, 0, 580, 420);
    ASSERT_EQ (animation.getParticles().size(), 1u);
    EXPECT_EQ (animation.getIconArea(), juce::Rectangle<float> (0, 0, 580, 380));

    // A particle at the left edge re-enters at the right end of its range.
    const float x = animation.getParticles()[0].x;
    EXPECT_FLOAT_EQ (x, 2.0f);

    while (animation.getParticles()[0].y < 300.0f)
        animation.step (0.06f);

    for (int i = 0; i < 200 && animation.getParticles()[0].y > 0.0f; ++i)
        animation.step (0.06f);

    EXPECT_FLOAT_EQ (animation.getParticles()[0].x, 580.0f - 40.0f - 2.0f);
    EXPECT_LT (animation.getParticles()[0].y, 0.0f);

    animation.setMessages ({ "only" });
    for (int i = 0; i < 100; ++i)
        animation.step (0.06f);

    EXPECT_EQ (animation.getMessagePhase(), 1) << "a single message stays";

    animation.setMessages ({ "a", "b" });
    for (int i = 0; i < 52; ++i) // 0.4 + 2.0 + 0.4 + 0.2 s and a little
        animation.step (0.06f);

    EXPECT_EQ (animation.getMessageIndex(), 1);

    FallingIconsAnimation flat;
    flat.setBounds (0, 0, 580, 30);
    EXPECT_TRUE (flat.getParticles().empty());
}

// The outline of "Chord Sampler" during a drag and the idle page's highlight run on the
// toolkit's animation clock: 0.1 s of it brings them to full, whatever the timer's ticks.
TEST_F (LabTabFixture, HighlightsFadeByTheToolkitClock)
{
    juce::int64 now = 5000;
    AnimationTimer::setClockForTesting ([&] { return now; });
    auto& button = tab->landingPage.chordSamplerButton;
    auto* idle = dynamic_cast<ChordDetectionIdleState*> (tab->chordDetection.getState (ChordDetectionStateId::Idle));
    ASSERT_NE (idle, nullptr);

    tab->landingPage.fileDragEnter ({ "/a/loop.wav" }, 0, 0);
    idle->fileDragEnter ({ "/a/loop.wav" }, 0, 0);

    for (const auto& [ms, expected] : { std::pair { 50, 0.5f }, std::pair { 100, 1.0f } })
    {
        now = 5000 + ms;
        EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return std::abs (button.getHighlightAmount() - expected) < 1.0e-4f; })) << ms;
        EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return std::abs (idle->getHighlight() - expected) < 1.0e-4f; })) << ms;
    }

    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return ! button.isHighlightRunning() && ! idle->isHighlightRunning(); }))
        << "both timers stop once the values rest";

    idle->fileDragExit ({ "/a/loop.wav" });
    now += 100;
    EXPECT_TRUE (orvelle::test::pumpUntil ([&] { return idle->getHighlight() == 0.0f; }));
    AnimationTimer::setClockForTesting (nullptr);
}

// A description too long for one line wraps onto a second rather than running under the caret:
// the caret's column looks the same with and without the text.
TEST (LandingPageButtons, DescriptionsStayClearOfTheCaret)
{
    const auto render = [] (const juce::String& description)
    {
        LandingPageButton button;
        button.setTitle ("Chord Sampler");
        button.setDescription (description);
        const auto image = orvelle::uitest::renderComponent (button, 600, 120, Palette::background);
        return std::make_pair (image, button.getDescriptionLines());
    };

    const auto [plain, noLines] = render ({});
    const auto [shortText, shortLines] = render ("Build your chords from scratch...");
    const auto [longText, longLines] = render ("Drop an audio file and we'll find the chords....");
    EXPECT_EQ (shortLines, 1);
    EXPECT_EQ (longLines, 2);

    LandingPageButton probe;
    probe.setBounds (0, 0, 600, 120);
    const auto text = probe.getTextArea().toNearestInt();
    const juce::Rectangle<int> caretColumn (text.getRight() + 1, 0, 600 - text.getRight() - 1, 120);

    for (const auto* image : { &shortText, &longText })
    {
        int differing = 0;

        for (int y = caretColumn.getY(); y < caretColumn.getBottom(); ++y)
            for (int x = caretColumn.getX(); x < caretColumn.getRight(); ++x)
                differing += image->getPixelAt (x, y) != plain.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0);
    }

    // The long text's two lines both hold ink: nothing was cut.
    const auto ink = [&] (juce::Rectangle<int> band)
    { return orvelle::uitest::countNotNear (longText, band, plain.getPixelAt (band.getCentreX(), band.getY()), 60); };
    EXPECT_GT (ink (text.withTop (59).withHeight (17)), 20);
    EXPECT_GT (ink (text.withTop (81).withHeight (17)), 20);
}
