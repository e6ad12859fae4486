// The top bar's preset button: it shows the loaded preset, steps through the filtered list with
// wrap-around (the engine switches through the audio callback), toggles the browser, marks the
// loaded preset a favourite on disk, and its menu saves, starts a new preset, opens the folder
// and rescans.

#include "BrowserFixture.h"

#include "support/TestSupport.h"
#include "ui/browser/PresetButton.h"
#include "ui/toolkit/looks/TextStyles.h"
#include "core/Colours.h"

using namespace orvelle::browsertest;
using namespace brc;

namespace
{
struct Button : public BrowserFixture
{
    Button()
    {
        button = std::make_unique<PresetButton> (engine);
        button->setBounds (0, 0, 592, 76);
        button->addActionListener (&own);
        presets.addActionListener (&bus);
    }

    ~Button() override
    {
        presets.removeActionListener (&bus);
        button->removeActionListener (&own);
        button = nullptr;
    }

    struct Log : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { messages.add (m); }
        juce::StringArray messages;
    } own, bus;

    std::unique_ptr<PresetButton> button;
};

TEST_F (Button, ShowsTheLoadedPresetAndFollowsARename)
{
    presets.loadPresetFromFilteredList (3, false);
    settle();
    EXPECT_EQ (button->getPresetName(), "Delta");
    EXPECT_EQ (button->getPackName(), "Pads");

    presets.editPresetName (presets.getCurrentPreset(), "Delta Two");
    settle();
    EXPECT_EQ (button->getPresetName(), "Delta Two");
    writeShot (*button, "preset-button");
}

/** The runs of columns holding ink near the colour: one per glyph, or group of touching glyphs. */
static int inkRuns (const juce::Image& image, juce::Rectangle<int> area, juce::Colour ink)
{
    int runs = 0;
    bool inRun = false;

    for (int x = area.getX(); x < area.getRight(); ++x)
    {
        const bool inked = orvelle::uitest::countNear (image, { x, area.getY(), 1, area.getHeight() }, ink, 90) > 0;
        runs += inked && ! inRun ? 1 : 0;
        inRun = inked;
    }

    return runs;
}

TEST_F (Button, ANameALittleTooLongIsNarrowedNotCut)
{
    presets.loadPresetFromFilteredList (3, false);
    settle();
    presets.editPresetName (presets.getCurrentPreset(), "Music Box Dreams");
    settle();
    ASSERT_EQ (button->getPresetName(), "Music Box Dreams");

    // The name as the button draws it, and the same name drawn with room to spare: the same
    // glyphs ("Music Box D..." has fewer).
    const auto drawn = orvelle::uitest::renderComponent (*button, 592, 76, brc::Palette::background);
    const auto area = button->nameRect.toNearestInt().expanded (2, 0);
    const auto full = orvelle::uitest::paintImage (2000, area.getHeight(), [&] (juce::Graphics& g)
    {
        g.setColour (brc::Palette::text);
        g.setFont (brc::getFont (13, true));
        g.drawText ("Music Box Dreams", 0, 0, 2000, area.getHeight(), juce::Justification::centredBottom, false);
    }, brc::Palette::background);

    const int wanted = inkRuns (full, full.getBounds(), brc::Palette::text);
    EXPECT_GE (wanted, 8);
    EXPECT_EQ (inkRuns (drawn, area, brc::Palette::text), wanted);
}

TEST_F (Button, PreviousAndNextWrapAroundTheFilteredList)
{
    presets.loadPresetFromFilteredList (0, false);
    button->previousButton.triggerClick();
    ASSERT_TRUE (waitForLoadedPreset ("Echo"));
    button->nextButton.triggerClick();
    ASSERT_TRUE (waitForLoadedPreset ("Alpha"));
    button->nextButton.triggerClick();
    ASSERT_TRUE (waitForLoadedPreset ("Bravo"));
    settle();
    EXPECT_EQ (button->getPresetName(), "Bravo");

    // Within a filter: Dark holds Bravo and Echo.
    presets.selectOnlyTag ("Dark");
    button->nextButton.triggerClick();
    ASSERT_TRUE (waitForLoadedPreset ("Echo"));
    button->nextButton.triggerClick();
    ASSERT_TRUE (waitForLoadedPreset ("Bravo"));

    // An empty list: nothing happens.
    presets.selectOnlyTag ("No such tag");
    button->nextButton.triggerClick();
    button->previousButton.triggerClick();
    EXPECT_FALSE (presets.isPresetLoadQueued());
}

TEST_F (Button, ClickingTogglesTheBrowserAndAnOutsideCloseUntogglesIt)
{
    button->triggerClick();
    settle();
    EXPECT_TRUE (button->getToggleState());
    EXPECT_EQ (bus.messages.joinIntoString ("|"), "show preset browser");

    presets.sendActionMessage ("hide preset browser"); // the browser closed by a click elsewhere
    settle();
    EXPECT_FALSE (button->getToggleState());
    EXPECT_EQ (bus.messages.size(), 2); // no second hide from the button
}

TEST_F (Button, TheStarMakesTheLoadedPresetAFavouriteOnDisk)
{
    presets.loadPresetFromFilteredList (0, false);
    settle();
    ASSERT_FALSE (button->favouriteButton.getToggleState());

    button->favouriteButton.triggerClick();
    settle();
    EXPECT_TRUE ((bool) storedTree ("Keys", "Alpha")["favorite"]);
    EXPECT_TRUE (presets.getCurrentPreset()->isFavorite());

    // Set elsewhere (the browser's star): the button follows.
    presets.setPresetFavorite (presets.getCurrentPreset(), false);
    settle();
    EXPECT_FALSE (button->favouriteButton.getToggleState());
    EXPECT_FALSE ((bool) storedTree ("Keys", "Alpha")["favorite"]);
}

TEST_F (Button, TheMenuSavesStartsANewPresetOpensTheFolderAndRescans)
{
    juce::StringArray texts;
    const auto menu = button->buildMenu();

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            texts.add (it.getItem().text);

    // Every item names itself (the folder item's text was a placeholder, "bla", read out by screen readers).
    EXPECT_EQ (texts, juce::StringArray ({ "Save Preset", "New Preset", "Open Pack Folder", "Re-Scan Pack Folder", "Get New Lowmere Pack" }));

    button->handleMenuResult (3);
    settle();
    EXPECT_TRUE (own.messages.contains ("show saveas dialog"));

    presets.loadPresetFromFilteredList (3, false);
    juce::File revealed;
    button->revealFolder = [&revealed] (const juce::File& f) { revealed = f; };
    button->handleMenuResult (5);
    EXPECT_EQ (revealed, presetsFolder().getChildFile ("Pads"));

    // A pack copied into the folder by hand appears after "Re-Scan Pack Folder".
    const auto strings = presetsFolder().getChildFile ("Strings");
    strings.createDirectory();
    strings.getChildFile ("pack.xml").replaceWithText ("<PACK title=\"Strings\"/>");
    EXPECT_EQ (presets.getPackWithName ("Strings"), nullptr);
    button->handleMenuResult (6);
    settle();
    EXPECT_NE (presets.getPackWithName ("Strings"), nullptr);
    EXPECT_FALSE (button->isMenuOpen());

    button->handleMenuResult (4);
    settle();
    EXPECT_EQ (presets.getCurrentPreset()->getPack(), "My Sounds");
    EXPECT_EQ (button->getPackName(), "My Sounds");
}
} // namespace

namespace
{
TEST_F (Button, ShowsTheDefaultPictureWhenThePresetsPackHasNone)
{
    // The default preset belongs to no listed pack, so no pack picture: the embedded default,
    // never an empty (grey) square.
    presets.loadDefaultPreset();
    ASSERT_TRUE (waitForLoadedPreset (presets.getCurrentPreset() != nullptr ? presets.getCurrentPreset()->getName() : "New Preset"));
    ASSERT_FALSE (presets.getCurrentPackSmallImage().isValid());
    auto fresh = std::make_unique<PresetButton> (engine);
    const auto expected = PresetButton::defaultImage();
    ASSERT_TRUE (expected.isValid());
    EXPECT_EQ (fresh->getImage().getBounds(), expected.getBounds());
    EXPECT_EQ (fresh->getImage().getPixelAt (10, 10), expected.getPixelAt (10, 10));
}

TEST_F (Button, TheBackgroundFollowsTheWholeButtonAndTheNameOnlyItsFreeArea)
{
    PresetButton::Pointer place = PresetButton::Pointer::away;
    button->pointerPlace = [&place] { return place; };
    const auto self = mouseEvent (*button, { 300.0f, 38.0f }, {});

    struct Step { PresetButton::Pointer to; bool enter; bool backgroundRising; bool nameRising; };
    // Onto the free area, onto the star, back onto the free area, then away.
    const Step steps[] = { { PresetButton::Pointer::overButton, true, true, true },
                           { PresetButton::Pointer::overChild, false, true, false },
                           { PresetButton::Pointer::overButton, true, true, true },
                           { PresetButton::Pointer::away, false, false, false } };

    for (const auto& s : steps)
    {
        SCOPED_TRACE ((int) (&s - steps));
        place = s.to;

        if (s.enter)
        {
            // Both resting at 0: an enter starts them from 0.
            button->backgroundHover = button->nameHover = AnimatedValue (0.0f, false, 0, 0.1f);
            button->mouseEnter (self);
        }
        else
        {
            // Part-way through a rise: a leave starts the fall from the top, not from where it is.
            button->backgroundHover = button->nameHover = AnimatedValue (0.4f, true, 0, 0.1f);
            button->mouseExit (self);
            EXPECT_EQ (button->nameHover.position, 1.0f);
            EXPECT_FALSE (button->nameHover.rising);
            EXPECT_EQ (button->backgroundHover.position, s.to == PresetButton::Pointer::away ? 1.0f : 0.4f);
        }

        EXPECT_EQ (button->backgroundHover.rising, s.backgroundRising);

        // The update after the event, once the pointer has settled, decides the name's fade.
        button->nameHover.rising = ! s.nameRising;
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return button->nameHover.rising == s.nameRising; }));
    }
}
} // namespace
