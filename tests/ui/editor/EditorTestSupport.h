#pragma once

// One processor per suite and a fresh editor per test, with the editor's settings cleared
// before each test (the intro slideshow off unless a test asks for it).

#include "UiTestSupport.h"
#include "core/PropertyStorage.h"
#include "ui/editor/MainWindow.h"
#include "ui/editor/PluginEditor.h"
#include "core/Colours.h"

namespace orvelle::edtest
{
class EditorSuite : public orvelle::uitest::EngineSuite
{
protected:
    void SetUp() override;
    void TearDown() override;

    /** Opens the editor the way a host does (the processor's editor factory). */
    brc::PluginEditor& openEditor();
    void closeEditor();

    brc::PluginEditor& editor() { return *editorPtr; }
    brc::MainWindow& window() { return *editorPtr->getMainWindow(); }
    brc::PropertyStorage& settings() { return engine().getPropertyStorage(); }
    PluginProcessor& processor();

    /** Steps the timers through the time (every timer due within it runs) and delivers what is
        posted: for fades and animations whose end the test cannot name. */
    static void settle (int milliseconds = 60);

    /** Lets every message already posted (button clicks, change and action messages) arrive,
        however loaded the machine: posts a marker behind them and runs the loop until the
        marker has run. For checks that something did not happen; a check that something did
        happen waits with pumpUntil on it instead. Returns false on a timeout. */
    static bool deliverPosted (int timeoutMilliseconds = 5000);

    /** Removes every setting the editor reads, and turns the intro slideshow off. */
    void clearEditorSettings();

    /** For a test that grabs what the screen shows: waits for its turn on the display and keeps
        it until the test ends. Every test process of a run shares one virtual display, so
        another test's window could lie over this one's; the tests that grab the screen take
        turns through a file lock in the temporary folder (which the processes share, unlike
        their homes). */
    void takeTheScreen();

    brc::PluginEditor* editorPtr = nullptr;

private:
    int screenLock = -1;
};

/** The stack's entries, by name. */
juce::StringArray stackNames (brc::PanelManager& panels);
} // namespace orvelle::edtest
