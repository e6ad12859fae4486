/*
 * Builds the edit menu for one sample and carries out its choices. The item actions capture the
 * menu object and read sampleUuid when chosen, so the object has to live until then. Revealing a
 * file first resolves the uuid to a path and gives up quietly when there is none.
 */
#include "ui/sampler/SampleEditPopMenu.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/FileAccess.h"
#include "library/FileManager.h"
#include "library/SampleManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/toolkit/popups/MenuItems.h"

namespace brc
{
SampleEditPopMenu::SampleEditPopMenu (Engine& engineToUse, const juce::String& uuid, juce::Colour accent)
    : engine (engineToUse), sampleUuid (uuid), colour (accent), look (&engineToUse.getPropertyStorage())
{
    look.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0x00000000));
    look.setColour (juce::PopupMenu::highlightedTextColourId, colour);
    look.setColour (juce::PopupMenu::headerTextColourId, colour);
    setLookAndFeel (&look);
    rebuild();
}

SampleEditPopMenu::~SampleEditPopMenu()
{
    // The look is a member and is destroyed before the PopupMenu base, so it is detached first.
    setLookAndFeel (nullptr);
}

void SampleEditPopMenu::setSampleUuid (const juce::String& uuid)
{
    sampleUuid = uuid;
    rebuild();
}

void SampleEditPopMenu::rebuild()
{
    // Rebuilding starts from an empty menu; otherwise each call would append the items again.
    clear();
    // The heading is an item of its own that cannot be chosen (id 1 answers nothing).
    addCustomItem (1, std::make_unique<SectionHeaderComponent> ("Edit Sample", Palette::textDim), nullptr, "Edit Sample");

    Item edit ("Edit Metadata");
    edit.action = [this] { editMetadata(); };
    addItem (std::move (edit));

    Item revealItem ("Reveal in File Explorer");
    revealItem.action = [this] { revealInFileBrowser(); };
    addItem (std::move (revealItem));
}

void SampleEditPopMenu::editMetadata()
{
    if (auto* editor = getActiveEditorInterface (engine))
        editor->showEditSampleDialog (sampleUuid);
}

// An empty File is the answer for an empty or unknown uuid, a relative original path, or a local
// path that resolves outside the samples folder.
juce::File SampleEditPopMenu::fileOfRecord (SampleManager& samples, const juce::String& uuid)
{
    if (uuid.isEmpty())
        return {};

    const auto* record = samples.findSampleDescriptor (uuid);

    if (record == nullptr)
        return {};

    // An original path may point anywhere on disk but must be absolute, as a juce::File needs a
    // full path.
    if (record->originalPath.isNotEmpty())
        return juce::File::isAbsolutePath (record->originalPath) ? juce::File (record->originalPath) : juce::File();

    const auto folder = FileManager::getInstance()->getSamplesFolder();
    const auto file = samples.getSampleFile (*record);

    // A record's path never leads out of the samples folder.
    if (! FileAccess::liesBelow (file, folder))
        return {};

    return file;
}

bool SampleEditPopMenu::revealInFileBrowser()
{
    const auto file = fileOfRecord (engine.getSampleManager(), sampleUuid);

    if (file == juce::File() || ! file.exists())
        return false;

    // A reveal callback, when set, takes the place of the system's file browser.
    if (reveal)
        reveal (file);
    else
        file.revealToUser();

    return true;
}
} // namespace brc
