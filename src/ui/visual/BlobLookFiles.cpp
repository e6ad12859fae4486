/*
 * Carries a look between three places: the live tree, ".blob" files and the pack of the loaded
 * preset. File operations open a chooser and finish later in its callback, while pack operations
 * look the pack up afresh on each call and finish before returning. The reading, writing and
 * merging itself is left to BlobConfig.
 */
#include "ui/visual/BlobLookFiles.h"

#include "core/Engine.h"
#include "library/PresetManager.h"
#include "ui/visual/BlobConfig.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
namespace
{
class NativeDialogs : public BlobLookFiles::Dialogs
{
public:
    void chooseFile (bool forSaving, const juce::String& title, const juce::File& startFolder,
                     const juce::String& pattern, std::function<void (const juce::File&)> done) override
    {
        // launchAsync returns while the dialog is still open, so the callback holds its own
        // reference to the chooser. Without that capture the chooser would be destroyed at the end
        // of this method.
        auto chooser = std::make_shared<juce::FileChooser> (title, startFolder, pattern, true);
        const int flags = forSaving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                          | juce::FileBrowserComponent::warnAboutOverwriting
                                    : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

        chooser->launchAsync (flags, [chooser, done] (const juce::FileChooser& c)
                              {
                                  // A cancelled dialog yields a default File, in which case done
                                  // is not called at all.
                                  if (c.getResult() != juce::File())
                                      done (c.getResult()); });
    }

    void showMessage (const juce::String& title, const juce::String& text) override
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon, title, text);
    }
};
} // namespace

BlobLookFiles::Dialogs& BlobLookFiles::getNativeDialogs()
{
    static NativeDialogs dialogs;
    return dialogs;
}

BlobLookFiles::BlobLookFiles (Engine& ownerEngine, const juce::ValueTree& liveLook, Dialogs* customDialogs)
    : engine (ownerEngine),
      live (liveLook),
      dialogs (customDialogs != nullptr ? *customDialogs : getNativeDialogs())
{
}

PresetPack* BlobLookFiles::findLoadedPack() const
{
    auto& presets = engine.getPresetManager();
    const auto preset = presets.getCurrentPreset();

    // With no preset loaded there is no pack name to look up, so callers must handle null.
    if (preset == nullptr)
        return nullptr;

    return presets.getPackWithName (preset->getPack()).get();
}

juce::File BlobLookFiles::getStartFolder() const
{
    const auto preset = engine.getPresetManager().getCurrentPreset();
    return preset != nullptr ? getPresetFile (*preset).getParentDirectory() : juce::File();
}

void BlobLookFiles::saveBlobToFile()
{
    // Copying a ValueTree shares its data, so the file receives the look as it is when the file is
    // chosen. The callback also does not touch this object.
    auto look = live;
    dialogs.chooseFile (true, "Save Blob", getStartFolder(), "*.blob", [look] (const juce::File& file)
                        { BlobConfig::writeFile (look, file); });
}

void BlobLookFiles::loadBlobFromFile()
{
    auto look = live;
    // Only the pointer is captured, so the Dialogs object must outlive the open chooser.
    auto* shown = &dialogs;
    dialogs.chooseFile (false, "Load Blob", getStartFolder(), "*.blob", [look, shown] (const juce::File& file) mutable
                        {
                            if (const auto loaded = BlobConfig::readFile (file))
                                BlobConfig::applyLook (*loaded, look);
                            else
                                shown->showMessage (failureTitle, failureText); });
}

void BlobLookFiles::resetToPackBlob()
{
    if (auto* pack = findLoadedPack())
        BlobConfig::applyLook (pack->getBlobSettings(), live);
}

void BlobLookFiles::saveToLoadedPack()
{
    if (auto* pack = findLoadedPack())
    {
        // Asked before applyLook changes the pack's tree, since afterwards the answer would
        // describe the merged look.
        const bool hadEnvironment = pack->getBlobSettings().getChildWithName ("ENVIRONMENT").isValid();
        BlobConfig::applyLook (live, pack->getBlobSettings(), true);

        if (! hadEnvironment)
            pack->bindColours (pack->getBlobSettings());

        engine.getPresetManager().savePackFile (*pack);
    }
}

void BlobLookFiles::applyLoadedPresetLook()
{
    if (auto* pack = findLoadedPack())
        BlobConfig::applyLook (pack->getBlobSettings(), live);
    else
        BlobConfig::applyLook (BlobConfig::createDefault(), live);
}
} // namespace brc
