/*
 * Builds and tears down the three mapping panels over one imported and loaded instrument. SetUp
 * finishes the load before it constructs them, and each later panel takes references to the
 * earlier ones, so TearDown destroys them in reverse order before it stops the preview and hands
 * over to the base suite.
 */
#include "MappingEditorFixture.h"

#include "core/Engine.h"
#include "library/previews/AudioPreviewManager.h"

#include <gtest/gtest.h>

namespace orvelle::samplerui
{
void MappingEditorSuite::SetUp()
{
    InstrumentSuite::SetUp();
    // A failed assertion returns from here with the panels still null; resetting them in TearDown
    // then does nothing.
    ASSERT_TRUE (manager().importSfzPreset (writeKit (sources.getChildFile ("Kit")), "Kit", "Drums", "Punchy"));
    startLoading (manager(), "Kit");
    ASSERT_TRUE (manager().waitUntilIdle (orvelle::test::instrumentLoadWaitMilliseconds));
    ASSERT_NE (manager().getCurrentInstrument(), nullptr);
    settle();

    groups = std::make_unique<brc::GroupsPanel> (engine(), manager());
    list = std::make_unique<brc::SampleListPanel> (engine(), manager(), *groups);
    edit = std::make_unique<brc::SampleEditPanel> (engine(), manager(), *list, *groups);
    groups->setSize (238, 400);
    list->setSize (900, 400);
    edit->setSize (1152, 340);
    settle();
}

void MappingEditorSuite::TearDown()
{
    edit.reset();
    list.reset();
    groups.reset();
    engine().getAudioPreviewManager().stopPreview();
    InstrumentSuite::TearDown();
}

brc::Group::Ptr MappingEditorSuite::firstGroup()
{
    auto instrument = manager().getCurrentInstrument();
    // No instrument and no groups both give null, which sampleFiles turns into an empty list.
    return instrument != nullptr && instrument->getGroupArray().size() > 0 ? instrument->getGroupArray()[0] : nullptr;
}

juce::StringArray MappingEditorSuite::sampleFiles()
{
    juce::StringArray names;
    if (auto g = firstGroup())
        for (auto* s : g->getSampleArray())
            names.add (juce::File::createFileWithoutCheckingPath (s->state["path"].toString()).getFileName());
    return names;
}
} // namespace orvelle::samplerui
