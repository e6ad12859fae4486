// The built standalone at rest: with its editor open on the Sound tab or on the macro ("Blob")
// page and nothing changing (no notes, no pointer), nothing repaints and its OpenGL context
// renders no frames. The program runs on the test's own X server with the factory content and
// its test hooks, which report the editor's counters ("counters.request"), with OpenGL on
// (Mesa's software renderer) and with ORVELLE_DISABLE_OPENGL=1.

#include "standalone/StandaloneTestSupport.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace
{
using namespace standalonetest;

struct Counters
{
    bool answered = false, editor = false, openGL = false;
    juce::int64 glFrames = -1, repaints = -1, counter = 0;
    juce::String text;

    /** Same editor, same counts. */
    bool operator== (const Counters& other) const
    {
        return editor == other.editor && counter == other.counter && glFrames == other.glFrames
            && repaints == other.repaints;
    }
};

struct Case
{
    int panel;
    bool openGL;
    const char* name;
};

void PrintTo (const Case& c, std::ostream* out)
{
    *out << c.name;
}

/** The factory content as the install script puts it in place, generated once for the run. */
const juce::File& factoryContent()
{
    static const juce::File staging = []
    {
        const auto folder = orvelle::test::makeFreshFolder ("factory-content");
        folder.getChildFile ("work").createDirectory();
        juce::ChildProcess generator;
        bool started = false;
        {
            // For the generator only: the test's own folders stay under this process's data folder.
            orvelle::test::ScopedEnvironment environment;
            environment.set ("ORVELLE_DATA_DIR", folder.getChildFile ("work").getFullPathName());
            started = generator.start (juce::StringArray { ORVELLE_FACTORY_CONTENT_PATH, folder.getFullPathName() });
        }
        const bool done = started && generator.waitForProcessToFinish (120000) && generator.getExitCode() == 0;
        return done ? folder : juce::File();
    }();
    return staging;
}

class EditorRest : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (XTestDisplay::get().isAvailable()) << "needs an X display: run the tests under xvfb-run";
        ASSERT_TRUE (factoryContent().isDirectory()) << "the factory content could not be generated";
        home = orvelle::test::makeFreshFolder ("rest-home");
        hooks = home.getChildFile ("hooks");

        const auto data = home.getChildFile ("data");
        data.getChildFile ("Extras").createDirectory();
        data.getChildFile ("Presets").createDirectory();
        ASSERT_TRUE (factoryContent().getChildFile ("Extras/Default.preset").copyFileTo (data.getChildFile ("Extras/Default.preset")));
        ASSERT_TRUE (factoryContent().getChildFile ("Presets/Orvelle Starter").copyDirectoryTo (data.getChildFile ("Presets/Orvelle Starter")));

        // Past the first start (no slideshow, no drag hint), on the page of the case, at zoom 1.
        juce::XmlElement settings ("PROPERTIES");
        const std::pair<const char*, juce::String> values[] { { "firstStart", "0" }, { "openPanel", juce::String (GetParam().panel) },
                                                             { "zoomFactor", "1.0" } };

        for (const auto& [name, value] : values)
        {
            auto* entry = settings.createNewChildElement ("VALUE");
            entry->setAttribute ("name", name);
            entry->setAttribute ("val", value);
        }

        ASSERT_TRUE (settings.writeTo (data.getChildFile ("Settings.xml")));
    }

    bool launch (LaunchedStandalone& app)
    {
        bool started = false;
        {
            orvelle::test::ScopedEnvironment environment;
            environment.set ("ORVELLE_TEST_HOOKS", hooks.getFullPathName());

            if (GetParam().openGL)
                environment.clear ("ORVELLE_DISABLE_OPENGL");
            else
                environment.set ("ORVELLE_DISABLE_OPENGL", "1");

            started = app.start();
        }
        return started && app.waitForWindow ("Orvelle", 60000) != 0;
    }

    /** Asks the running program for its counters and waits for the answer. */
    Counters readCounters()
    {
        const auto answer = hooks.getChildFile ("counters.txt");
        answer.deleteFile();
        hooks.getChildFile ("counters.request").replaceWithText ("1");
        Counters c;

        if (! orvelle::test::pumpUntil ([&] { return answer.existsAsFile(); }, 60000))
        {
            readings << "(no answer within 60 s)\n";
            return c;
        }

        c.answered = true;
        c.text = answer.loadFileAsString();
        readings << c.text.replace ("\n", ", ") << "\n";
        juce::StringArray lines;
        lines.addLines (c.text);

        for (const auto& line : lines)
        {
            const auto name = line.upToFirstOccurrenceOf (" ", false, false);
            const auto value = line.fromFirstOccurrenceOf (" ", false, false).getLargeIntValue();

            if (name == "editor") c.editor = value == 1;
            if (name == "openGL") c.openGL = value == 1;
            if (name == "glFrames") c.glFrames = value;
            if (name == "repaints") c.repaints = value;
            if (name == "counter") c.counter = value;
        }

        return c;
    }

    juce::File home, hooks;
    juce::String readings; // every answer, for the failure messages
};

TEST_P (EditorRest, NothingRepaintsAndNoFramesAreRenderedWhileNothingChanges)
{
    LaunchedStandalone app (home);
    ASSERT_TRUE (launch (app)) << app.readOutput();

    const auto first = readCounters();
    ASSERT_TRUE (first.answered && first.editor) << readings << app.readOutput();

    // Settled: the opening fades and slides are over once two answered readings a second apart
    // agree on the editor and its counts (a generous ceiling for a loaded machine).
    Counters before;
    ASSERT_TRUE (orvelle::test::pumpUntil ([&]
                                           {
                                               const auto previous = readCounters();
                                               orvelle::test::runTimersFor (1000);
                                               before = readCounters();
                                               return previous.answered && previous.counter > 0 && previous == before;
                                           },
                                           120000))
        << "still changing:\n" << readings << app.readOutput();

    // The measurement itself: two seconds in which nothing changes.
    orvelle::test::runTimersFor (2000);
    const auto after = readCounters();
    ASSERT_TRUE (after.answered) << readings << app.readOutput();

    // The counts are the same editor's (a counter that is not the one read before would make the
    // differences meaningless), with OpenGL as the case starts it.
    ASSERT_EQ (after.counter, before.counter) << "the editor's counter changed:\n" << readings;
    EXPECT_EQ (after.openGL, GetParam().openGL) << readings;
    EXPECT_EQ (after.repaints - before.repaints, 0) << GetParam().name << "\n" << readings;

    if (GetParam().openGL)
    {
        EXPECT_EQ (after.glFrames - before.glFrames, 0) << GetParam().name << "\n" << readings;
    }

    if (first.openGL != GetParam().openGL || first.counter != after.counter)
        std::cout << "note: the first reading was of another editor state than the measured one:\n" << readings;

    EXPECT_TRUE (app.isRunning());
    app.sendSignal (SIGTERM);
    EXPECT_EQ (app.waitForExit (30000), 0) << app.readOutput();
}

INSTANTIATE_TEST_SUITE_P (Pages, EditorRest,
                          ::testing::Values (Case { 0, true, "SoundTabWithOpenGL" }, Case { 1, true, "MacroPageWithOpenGL" },
                                             Case { 0, false, "SoundTabWithoutOpenGL" }, Case { 1, false, "MacroPageWithoutOpenGL" }),
                          [] (const auto& test) { return std::string (test.param.name); });
} // namespace
