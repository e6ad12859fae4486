/*
 * Carries an import from a menu pick or a chooser's answer to the manager's import calls, with
 * control passing between stages through asynchronous callbacks. A single file or bundle waits in
 * a name-and-tags dialog, while the .sfz files of a chosen folder go straight to the manager. What
 * the dialog will need on confirmation is kept in the pending members, which works because opening
 * a dialog closes the previous one. Menu and chooser answers are dropped once the object they
 * belong to is gone.
 */
#include "ui/sampler/InstrumentImportActions.h"

#include "core/Engine.h"
#include "core/FileAccess.h"
#include "core/PropertyStorage.h"
#include "library/instruments/InstrumentManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"

namespace brc
{
void deleteSoon (std::unique_ptr<juce::Component> component)
{
    if (component == nullptr)
        return;

    // The lambda holds a raw pointer because callAsync stores it in a std::function, which needs
    // copyable captures and so cannot take a unique_ptr.
    auto* raw = component.release();
    juce::MessageManager::callAsync ([raw] { delete raw; });
}

bool isInstrumentFile (const juce::String& path)
{
    // Must come before the juce::File is built, since its constructor asserts in debug builds when
    // given a relative path.
    if (! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);
    const auto ext = file.getFileExtension().toLowerCase();
    // A ".dsbundle" is a folder: it counts as an instrument source as well.
    if (ext == ".dsbundle")
        return file.exists();

    // existsAsFile turns away a folder that merely happens to be named "x.sfz".
    return file.existsAsFile() && (ext == ".dspreset" || ext == ".sfz");
}

void collectInstrumentFiles (const juce::File& folder, juce::StringArray& list)
{
    if (! folder.isDirectory())
        return;

    // Appends without clearing the list, so several dropped folders can share one. A folder
    // holding "a.sfz", "notes.txt" and "kit.dsbundle/soft.dspreset" adds "a.sfz" here and
    // "soft.dspreset" in the second loop; the bundle folder itself is not added.
    for (const auto& f : FileAccess::listFolder (folder, juce::File::findFiles, false, "*"))
        if (isInstrumentFile (f.getFullPathName()))
            list.add (f.getFullPathName());

    for (const auto& sub : FileAccess::listFolder (folder, juce::File::findDirectories, false, "*"))
        if (sub.getFileExtension().toLowerCase() == ".dsbundle")
            for (const auto& preset : FileAccess::listFolder (sub, juce::File::findFiles, false, "*"))
                if (preset.getFileExtension().toLowerCase() == ".dspreset")
                    list.add (preset.getFullPathName());
}

// The notifier captures the engine rather than this object, so the engine must outlive it. Icon 1
// passes through unchanged and any other value becomes 2.
InstrumentImportActions::InstrumentImportActions (Engine& engineToUse, InstrumentManager& managerToUse)
    : engine (engineToUse), manager (managerToUse), menuLook (&engineToUse.getPropertyStorage())
{
    // The manager's imports report through the editor's message dialog (its failures as icon 2).
    manager.setNotifier ([&e = engine] (int iconType, const juce::String& title, const juce::String& text)
                         { showMessageDialog (e, iconType == 1 ? 1 : 2, title, text); });
}

InstrumentImportActions::~InstrumentImportActions()
{
    *alive = false;
    manager.setNotifier ({});
    // The editor was given a plain pointer to the dialog, so it has to let go before the member's
    // destructor deletes the dialog.
    if (auto* editor = getActiveEditorInterface (engine); editor != nullptr && importDialog != nullptr)
        editor->hideDialog (importDialog.get());
}

void InstrumentImportActions::importInstruments()
{
    juce::PopupMenu menu;
    // showMenuAsync returns while the menu is still open, which is why the look is a member; a
    // local one would already be destroyed.
    menu.setLookAndFeel (&menuLook);
    menu.addItem (1, "Import Single File (.dsbundle, .dspreset or .sfz)");
    menu.addItem (2, "Import Folder (all .sfz files)");

    // The weak pointer expires when this object's members are destroyed, so a menu answered after
    // that never reaches handleMenuResult.
    std::weak_ptr<bool> weak = alive;
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (menuTarget.getComponent()),
                        [this, weak] (int result)
                        {
                            if (! weak.expired())
                                handleMenuResult (result);
                        });
}

void InstrumentImportActions::handleMenuResult (int result)
{
    if (result == 1)
        importSingleFile();
    else if (result == 2)
        importFolder();
}

juce::File InstrumentImportActions::startFolder() const
{
    // An unset lastFolder, or one deleted since its last use, is not a directory and falls through
    // to the default.
    if (lastFolder.isDirectory())
        return lastFolder;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile ("Music/Audio Music Apps/Decidedly/DecentSampler/Sample Libraries");
}

void InstrumentImportActions::runChooser (const ChooserRequest& request, std::function<void (const juce::File&)> onChosen)
{
    std::weak_ptr<bool> weak = alive;
    auto guarded = [weak, onChosen = std::move (onChosen)] (const juce::File& f)
    {
        if (! weak.expired())
            onChosen (f);
    };

    // A replacement chooser gets the guarded callback too, so it may answer late without reaching
    // a destroyed object.
    if (chooser)
    {
        chooser (request, std::move (guarded));
        return;
    }

    // The member keeps the chooser alive while its window is open, as launchAsync returns at once.
    // After the answer, ownership moves into a posted lambda with an empty body: destroying that
    // lambda deletes the chooser, outside the chooser's own callback.
    fileChooser = std::make_unique<juce::FileChooser> (request.title, request.startFolder, request.patterns, true);
    const int flags = juce::FileBrowserComponent::openMode
                    | (request.directories ? juce::FileBrowserComponent::canSelectDirectories
                                           : juce::FileBrowserComponent::canSelectFiles);
    fileChooser->launchAsync (flags, [this, guarded] (const juce::FileChooser& fc)
                              {
                                  const auto result = fc.getResult();
                                  guarded (result);
                                  // The chooser is released after its callback, also on a cancel.
                                  juce::MessageManager::callAsync ([keep = std::shared_ptr<juce::FileChooser> (fileChooser.release())] {});
                              });
}

void InstrumentImportActions::importSingleFile()
{
    lastFolder = startFolder();
    runChooser ({ "Select a Decent Sampler Bundle or SFZ file", lastFolder, "*.dsbundle;*.dspreset;*.sfz", false },
                [this] (const juce::File& f) { handleChosenFile (f); });
}

void InstrumentImportActions::importFolder()
{
    lastFolder = startFolder();
    runChooser ({ "Select a folder containing SFZ files", lastFolder, {}, true },
                [this] (const juce::File& f) { handleChosenFolder (f); });
}

void InstrumentImportActions::handleChosenFile (const juce::File& chosen)
{
    // A cancelled chooser hands over an empty File, which ends here without a message and leaves
    // lastFolder alone.
    if (chosen == juce::File() || ! chosen.exists())
        return;

    // "/a/x.sfz" stores "/a", but a bundle folder "/a/kit.dsbundle" is a directory and is stored
    // itself.
    lastFolder = chosen.isDirectory() ? chosen : chosen.getParentDirectory();
    const auto ext = chosen.getFileExtension().toLowerCase();

    if (ext == ".dsbundle")
        showBundleImportDialog (chosen);
    else if (ext == ".dspreset")
        showImportDialog (chosen, true);
    else if (ext == ".sfz")
        showImportDialog (chosen, false);
    else
        showMessageDialog (engine, 2, "Import Failed", "Unsupported file type: " + ext);
}

void InstrumentImportActions::handleChosenFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;

    lastFolder = folder;
    juce::Array<juce::File> sources;
    for (const auto& f : FileAccess::listFolder (folder, juce::File::findFiles, false, "*"))
        if (f.getFileExtension().toLowerCase() == ".sfz")
            sources.add (f);

    if (sources.isEmpty())
    {
        showMessageDialog (engine, 2, "Import Failed", "No SFZ files found in the selected folder.");
        return;
    }

    int imported = 0;
    // A failed file does not stop the loop; the remaining ones are still tried.
    for (const auto& f : sources)
        if (manager.importSfzPreset (f, {}, {}, {}))
            ++imported;

    // The manager reports each failure itself; the summary tells what really came in.
    const int failed = sources.size() - imported;
    // With 5 sources and 3 imported, failed is 2 and the title is "Import Partially Complete";
    // with none imported it is "Import Failed".
    if (failed == 0)
        showMessageDialog (engine, 1, "Import Complete", "Imported " + juce::String (imported) + " SFZ file(s).");
    else
        showMessageDialog (engine, 2, imported > 0 ? "Import Partially Complete" : "Import Failed",
                           "Imported " + juce::String (imported) + " SFZ file(s), " + juce::String (failed) + " failed.");
}

void InstrumentImportActions::closeDialog()
{
    // Hiding comes first, because moving importDialog out below leaves it null and the editor
    // could no longer be told which dialog to drop.
    if (auto* editor = getActiveEditorInterface (engine); editor != nullptr && importDialog != nullptr)
        editor->hideDialog (importDialog.get());

    // The dialog's own onImport and onCancel end up here, so deleting it at once would destroy the
    // callback that is still running. With no dialog open, this passes null and nothing happens.
    deleteSoon (std::move (importDialog));
}

void InstrumentImportActions::showImportDialog (const juce::File& file, bool isPreset)
{
    auto* editor = getActiveEditorInterface (engine);
    if (editor == nullptr)
        return;

    // Kept for the onImport callback, which runs long after this method has returned.
    pendingIsPreset = isPreset;
    closeDialog();
    importDialog = std::make_unique<ImportInstrumentDialog> (engine, manager);
    importDialog->setFile (file);
    importDialog->onImport = [this] (const juce::File& f, const juce::String& name, const juce::String& primary,
                                     const juce::String& secondary)
    {
        // The arguments are references that may point into the dialog. Copying them before
        // closeDialog keeps the import independent of when the dialog is deleted.
        const auto source = f;
        const auto n = name, p = primary, s = secondary;
        closeDialog();
        if (pendingIsPreset)
            manager.importDSPreset (source, n, p, s);
        else
            manager.importSfzPreset (source, n, p, s);
    };
    importDialog->onCancel = [this] { closeDialog(); };
    editor->showDialog (importDialog.get());
}

void InstrumentImportActions::showBundleImportDialog (const juce::File& bundle)
{
    juce::Array<juce::File> presets;
    for (const auto& f : FileAccess::listFolder (bundle, juce::File::findFiles, false, "*"))
        if (f.getFileExtension().toLowerCase() == ".dspreset")
            presets.add (f);

    // Checked before any member changes, so a bundle without presets leaves an already open dialog
    // and its pending data untouched.
    if (presets.isEmpty())
    {
        showMessageDialog (engine, 2, "Import Failed", "No .dspreset files found in the bundle.");
        return;
    }

    auto* editor = getActiveEditorInterface (engine);
    if (editor == nullptr)
        return;

    // The callback fires after the local list is gone, so both the bundle and its presets are
    // stored in members.
    pendingBundle = bundle;
    bundlePresets = presets;
    closeDialog();
    importDialog = std::make_unique<ImportInstrumentDialog> (engine, manager);
    importDialog->setFile (bundle);
    // The field is locked because each preset is imported with its own file name; its text is
    // still passed on as the name argument.
    importDialog->nameEditor.setEnabled (false);
    importDialog->nameEditor.setAlpha (0.4f);
    importDialog->nameLabel.setText ("Name (set by presets):", juce::dontSendNotification);
    importDialog->onImport = [this] (const juce::File&, const juce::String& name, const juce::String& primary,
                                     const juce::String& secondary)
    {
        const auto n = name, p = primary, s = secondary;
        closeDialog();
        importBundlePresets (pendingBundle, bundlePresets, n, p, s);
    };
    importDialog->onCancel = [this] { closeDialog(); };
    editor->showDialog (importDialog.get());
}

void InstrumentImportActions::importBundlePresets (const juce::File& bundle, const juce::Array<juce::File>& presets,
                                                   const juce::String& name, const juce::String& primaryTag,
                                                   const juce::String& secondaryTag)
{
    int successes = 0, failures = 0;
    for (const auto& preset : presets)
    {
        // Both names go to the manager: the dialog's text, shared by the whole bundle, and the
        // preset's own, so "Soft Piano.dspreset" gives "Soft Piano".
        if (manager.importDSPresetFromBundle (bundle, preset, name, preset.getFileNameWithoutExtension(), primaryTag, secondaryTag))
            ++successes;
        else
            ++failures;
    }

    // For 3 presets with 1 failure the text reports 2 imported, then 1 failed on a second line,
    // and the icon is 2 instead of 1.
    auto text = "Successfully imported " + juce::String (successes) + " preset(s)";
    if (failures > 0)
        text << "\nFailed to import " << failures << " preset(s)";

    showMessageDialog (engine, failures == 0 ? 1 : 2, "Import Complete", text);
}
} // namespace brc
