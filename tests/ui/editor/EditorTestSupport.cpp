#include "EditorTestSupport.h"

#include "core/PluginProcessor.h"

#include <memory>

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
