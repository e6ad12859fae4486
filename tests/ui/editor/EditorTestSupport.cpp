#include "EditorTestSupport.h"

#include "core/PluginProcessor.h"

#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace orvelle::edtest
{
void EditorSuite::SetUp()
{
    brc::PluginEditor::setOpenGLAllowed (false);
    clearEditorSettings();
}

void EditorSuite::TearDown()
{
    closeEditor();
    brc::PluginEditor::setOpenGLAllowed (true);
    settle (20);

    if (screenLock >= 0)
    {
        ::close (screenLock); // gives the screen to the next test
        screenLock = -1;
    }
}

void EditorSuite::takeTheScreen()
{
    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).retainCharacters ("0123456789");
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvelle-screen-" + display + ".lock");
    screenLock = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE (screenLock, 0) << file.getFullPathName();

    // Each grabbing test holds the screen for tens of seconds; a generous ceiling for a queue of them.
    ASSERT_TRUE (orvelle::test::pumpUntil ([this] { return ::flock (screenLock, LOCK_EX | LOCK_NB) == 0; }, 600000))
        << "the screen stayed taken";
}

PluginProcessor& EditorSuite::processor()
{
    return *engine().getProcessor();
}

void EditorSuite::clearEditorSettings()
{
    auto& s = settings();

    for (int key : { brc::PropertyStorage::openPanel, brc::PropertyStorage::zoomFactor, brc::PropertyStorage::soundDesignEnabled,
                     brc::PropertyStorage::helpTipsEnabled, brc::PropertyStorage::keyboardLegendLockedVisible,
                     brc::PropertyStorage::chordPaletteOctave, brc::PropertyStorage::disableTransformerOnPlayback,
                     brc::PropertyStorage::outputTransformerMidi, brc::PropertyStorage::randomizeChords,
                     brc::PropertyStorage::randomizeSounds, brc::PropertyStorage::randomizeEffects })
        s.removeValue (key);

    s.setValue (brc::PropertyStorage::firstStart, false);
}

brc::PluginEditor& EditorSuite::openEditor()
{
    closeEditor();
    editorPtr = dynamic_cast<brc::PluginEditor*> (processor().createEditorIfNeeded());
    EXPECT_NE (editorPtr, nullptr);
    return *editorPtr;
}

void EditorSuite::closeEditor()
{
    if (editorPtr == nullptr)
        return;

    processor().editorBeingDeleted (editorPtr);
    delete editorPtr;
    editorPtr = nullptr;
}

void EditorSuite::settle (int milliseconds)
{
    orvelle::test::runTimersFor (milliseconds);
}

bool EditorSuite::deliverPosted (int timeoutMilliseconds)
{
    // Shared, since a marker left behind by a timeout still runs later.
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return orvelle::test::pumpUntil ([delivered] { return *delivered; }, timeoutMilliseconds);
}

juce::StringArray stackNames (brc::PanelManager& panels)
{
    juce::StringArray names;

    for (auto* d : panels.getDialogStack())
        names.add (d->getName().isNotEmpty() ? d->getName() : juce::String (typeid (*d).name()));

    return names;
}
} // namespace orvelle::edtest

namespace
{
// The editors here open windows on a server without a window manager, which answers some of
// JUCE's window properties with errors that would otherwise end the process.
struct IgnoreXErrors : testing::Environment
{
    void SetUp() override { orvelle::uitest::ignoreXErrors(); }
};

const auto* const xErrors = testing::AddGlobalTestEnvironment (new IgnoreXErrors);
} // namespace
