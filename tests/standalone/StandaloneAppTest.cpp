#include "standalone/StandaloneTestSupport.h"

#include "standalone/StandaloneFilterApp.h"
#include "support/TestSupport.h"

#include <iostream>
#include <gtest/gtest.h>

#include <csignal>

namespace
{
using namespace standalonetest;

/** The keys of a settings file written by the program, read independently as XML. */
juce::StringPairArray readSettings (const juce::File& file)
{
    juce::StringPairArray values;

    if (auto xml = juce::parseXML (file))
    {
        if (xml->hasTagName ("PROPERTIES"))
        {
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            {
                const auto text = value->getFirstChildElement() != nullptr ? value->getFirstChildElement()->toString()
                                                                           : value->getStringAttribute ("val");
                values.set (value->getStringAttribute ("name"), text);
            }
        }
    }

    return values;
}

void writeSettings (const juce::File& file, const juce::StringPairArray& values)
{
    juce::XmlElement root ("PROPERTIES");

    for (const auto& key : values.getAllKeys())
    {
        auto* value = root.createNewChildElement ("VALUE");
        value->setAttribute ("name", key);
        value->setAttribute ("val", values[key]);
    }

    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (root.writeTo (file));
}

class StandaloneAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (XTestDisplay::get().isAvailable()) << "needs an X display: run the tests under xvfb-run";
        home = orvelle::test::makeFreshFolder ("app-home");
    }

    /** Starts the program and waits for its main window. */
    unsigned long launch (LaunchedStandalone& app)
    {
        if (! app.start())
        {
            ADD_FAILURE() << "could not start " << ORVELLE_STANDALONE_PATH;
            return 0;
        }

        const auto window = app.waitForWindow ("Orvelle");

        if (window == 0)
            ADD_FAILURE() << "no window appeared; output:\n" << app.readOutput();

        return window;
    }

    /** Closes the window as a window manager's close button does, and waits for the exit. */
    static void closeAndWait (LaunchedStandalone& app, unsigned long window)
    {
        juce::ignoreUnused (window);
        EXPECT_EQ (app.closeWindowAndWaitForExit ("Orvelle", 60000), 0) << app.readOutput();
    }

    juce::File home;
};

//==============================================================================
TEST_F (StandaloneAppTest, FirstStartIsCentredAndClosingWritesEveryKey)
{
    LaunchedStandalone app (home);
    const auto window = launch (app);
    ASSERT_NE (window, 0u);

    const auto bounds = XTestDisplay::get().getWindowScreenBounds (window);
    const auto screen = XTestDisplay::get().getScreenBounds();
    EXPECT_NEAR (bounds.getCentreX(), screen.getCentreX(), 1) << bounds.toString();
    EXPECT_NEAR (bounds.getCentreY(), screen.getCentreY(), 1) << bounds.toString();

    // What a user sees on a fresh machine: the window, drawn (a loaded machine may take a while
    // for the first frame).
    juce::Image shot;
    orvelle::test::pumpUntil ([&] {
        shot = XTestDisplay::get().grabScreen (bounds);
        return shot.isValid() && countDistinctColours (shot) > 4;
    });
    ASSERT_TRUE (shot.isValid());
    EXPECT_TRUE (saveScreenshot (shot, "standalone-first-start").existsAsFile());
    EXPECT_GT (countDistinctColours (shot), 4) << "the window looks blank";

    EXPECT_FALSE (app.getSettingsFile().existsAsFile()) << "nothing is written before the first change";
    closeAndWait (app, window);

    const auto values = readSettings (app.getSettingsFile());
    for (auto* key : { "windowX", "windowY", "filterState", "audioSetup", "shouldMuteInput" })
        EXPECT_TRUE (values.containsKey (key)) << key << " in " << app.getSettingsFile().loadFileAsString();

    EXPECT_EQ (values["windowX"].getIntValue(), bounds.getX());
    EXPECT_EQ (values["windowY"].getIntValue(), bounds.getY());
    EXPECT_EQ (values["shouldMuteInput"], "1");
    EXPECT_TRUE (values["filterState"].containsChar ('.'));
}

TEST_F (StandaloneAppTest, NextStartRestoresPositionAndState)
{
    const auto marked = makeMarkedProcessorState ("from the last run").toBase64Encoding();

    juce::StringPairArray saved;
    saved.set ("windowX", "57");
    saved.set ("windowY", "43");
    saved.set ("filterState", marked);

    LaunchedStandalone app (home);
    writeSettings (app.getSettingsFile(), saved);

    const auto window = launch (app);
    ASSERT_NE (window, 0u);
    EXPECT_EQ (XTestDisplay::get().getWindowScreenBounds (window).getPosition(), juce::Point<int> (57, 43));

    closeAndWait (app, window);

    // Restored at start and saved again at close: the same state comes back.
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (readSettings (app.getSettingsFile())["filterState"]));
    EXPECT_EQ (readProcessorStateMarker (state), "from the last run");
}

/** A request to end from outside (the session manager, Ctrl+C, the terminal closing). */
class TerminationSignalTest : public StandaloneAppTest,
                              public ::testing::WithParamInterface<int>
{
};

TEST_P (TerminationSignalTest, SavesLikeClosing)
{
    LaunchedStandalone app (home);
    const auto window = launch (app);
    ASSERT_NE (window, 0u);

    app.sendSignal (GetParam());
    EXPECT_EQ (app.waitForExit (60000), 0) << app.readOutput();

    const auto values = readSettings (app.getSettingsFile());
    EXPECT_TRUE (values.containsKey ("filterState"));
    EXPECT_TRUE (values.containsKey ("windowX"));
    EXPECT_TRUE (values.containsKey ("audioSetup"));
}

INSTANTIATE_TEST_SUITE_P (Signals, TerminationSignalTest, ::testing::Values (SIGTERM, SIGINT, SIGHUP),
                          [] (const auto& signal) { return signal.param == SIGTERM ? "Term" : signal.param == SIGINT ? "Int" : "Hangup"; });

TEST_F (StandaloneAppTest, ASettingsFileThatCannotBeWrittenIsReportedAtTheEnd)
{
    LaunchedStandalone app (home);

    // The settings file's folder cannot be made: a plain file stands where it would go.
    const auto folder = app.getSettingsFile().getParentDirectory();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));

    const auto window = launch (app);
    ASSERT_NE (window, 0u);
    closeAndWait (app, window);

    EXPECT_TRUE (app.readOutput().contains ("could not be written; this session's state and window position are not kept"))
        << app.readOutput();
    EXPECT_EQ (folder.loadFileAsString(), "not a folder");
}

TEST_F (StandaloneAppTest, SettingsDialogOpensFromTheMenuAndTheProgramKeepsRunning)
{
    LaunchedStandalone app (home);
    const auto window = launch (app);
    ASSERT_NE (window, 0u);

    auto& x = XTestDisplay::get();
    const auto bounds = x.getWindowScreenBounds (window);

    // The menu bar lies under JUCE's own title bar (1 pixel of border and 26 of title) when the
    // window draws its frame itself, else at the top.
    const auto menuTop = x.hasUndecoratedFrame (window) ? 27 : 0;
    const auto mainWindows = app.getWindows();

    const auto findMenu = [&]() -> unsigned long
    {
        for (auto w : app.getWindows())
            if (std::find (mainWindows.begin(), mainWindows.end(), w) == mainWindows.end()
                && x.getWindowName (w) != "Audio/MIDI Settings")
                return w;

        return 0;
    };

    // A hand opens the menu, hovers the first item ("Audio & Midi Settings") and clicks it. The
    // menu shows the hover as the item's highlight, and takes a click only once it has been open
    // for a quarter of a second (its guard against the release of the click that opened it).
    // On a loaded machine a click can reach the app before its menu bar takes clicks; one that
    // opened no menu window in 15 s is said and given again (never while a menu is open, which
    // a second click would close).
    bool menuOpened = false;

    for (int attempt = 0; attempt < 3 && ! menuOpened; ++attempt)
    {
        if (attempt > 0)
            std::cout << "standalone: the click on \"Options\" opened no menu in 15 s; clicking again" << std::endl;

        ASSERT_TRUE (runXdotool ({ "mousemove", juce::String (bounds.getX() + 20), juce::String (bounds.getY() + menuTop + 10) }));
        ASSERT_TRUE (runXdotool ({ "click", "1" }));
        menuOpened = orvelle::test::pumpUntil ([&] { return findMenu() != 0; }, 15000);
    }

    unsigned long menu = 0;
    ASSERT_TRUE (orvelle::test::pumpUntil ([&]
    {
        return (menu = findMenu()) != 0 && countDistinctColours (x.grabScreen (x.getWindowScreenBounds (menu))) > 4;
    })) << "the click on \"Options\" opens its menu";
    const auto menuSeen = juce::Time::getMillisecondCounter();
    const auto menuBounds = x.getWindowScreenBounds (menu);
    saveScreenshot (x.grabScreen (bounds.getUnion (menuBounds)), "standalone-options-menu");

    const juce::Rectangle<int> firstItem (menuBounds.getX() + 2, menuBounds.getY() + 4, menuBounds.getWidth() - 4, 16);
    const auto itemBefore = x.grabScreen (firstItem);
    ASSERT_TRUE (runXdotool ({ "mousemove", juce::String (menuBounds.getX() + 40), juce::String (menuBounds.getY() + 12) }));
    ASSERT_TRUE (orvelle::test::pumpUntil ([&]
    {
        const auto now = x.grabScreen (firstItem);

        for (int py = 0; py < now.getHeight(); ++py)
            for (int px = 0; px < now.getWidth(); ++px)
                if (now.getPixelAt (px, py) != itemBefore.getPixelAt (px, py))
                    return true;

        return false;
    })) << "the hovered item lights";
    orvelle::test::pumpUntil ([&] { return juce::Time::getMillisecondCounter() > menuSeen + 300; });
    ASSERT_TRUE (runXdotool ({ "click", "1" }));

    const auto dialog = app.waitForWindow ("Audio/MIDI Settings");
    ASSERT_NE (dialog, 0u) << app.readOutput();

    const auto dialogBounds = x.getWindowScreenBounds (dialog);
    EXPECT_EQ (dialogBounds.getWidth(), 500);
    EXPECT_EQ (dialogBounds.getHeight(), 356);
    const auto shot = x.grabScreen (dialogBounds);
    saveScreenshot (shot, "standalone-settings-dialog");
    EXPECT_GT (countDistinctColours (shot), 4);

    EXPECT_TRUE (app.isRunning());
    closeAndWait (app, window);
}

TEST_F (StandaloneAppTest, StartsWithoutJackMessagesWhenNoJackServerRuns)
{
    // The program looks for devices of every type at start; with no JACK server (as on this
    // test machine, and for most users, who play through ALSA) libjack must not fill the
    // terminal with its connection failures. (Were a server running, its open would succeed
    // silently and the check would still hold.)
    LaunchedStandalone app (home);
    const auto window = launch (app);
    ASSERT_NE (window, 0u);

    // The device types are scanned before the window is built; what the program wrote over its
    // whole run is read after it has ended.
    closeAndWait (app, window);

    const auto output = app.readOutput().toStdString();
    const auto jack = findJackLines (output);
    EXPECT_TRUE (jack.empty()) << "JACK messages on a start without JACK:\n" << output;
}

TEST (StandaloneSettingsFile, LivesInTheUsersConfigurationFolder)
{
    // The test process's home is a temporary folder, so this also shows that the program's
    // settings follow HOME and never reach another user's files.
    const auto file = StandaloneFilterApp::getSettingsFileOptions().getDefaultFile();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    EXPECT_EQ (file.getFileName(), "Orvelle.settings");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Orvelle");
    EXPECT_TRUE (file.isAChildOf (home.getChildFile (".config"))) << file.getFullPathName();
    EXPECT_TRUE (home.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory))) << home.getFullPathName();
}
} // namespace
