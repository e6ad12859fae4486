/*
 * Turns a drop into a flat list of instrument paths and works through it one question at a time.
 * showImportDialogForNextFile() takes a path off the list and shows a dialog; its import callback
 * closes the dialog and calls importInstrumentFile(), which counts the outcome and asks for the
 * next. The chain ends with a summary when the list is empty or the user cancels, and silently
 * when no editor is active. The pending list and the two counters carry the state between these
 * steps.
 */
#include "ui/sampler/InstrumentDropImport.h"

#include "core/Engine.h"
#include "core/FileAccess.h"
#include "library/instruments/InstrumentManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/sampler/InstrumentImportActions.h"

namespace brc
{
namespace
{
// The extension is compared in lower case, so "Piano.DSPRESET" is found as well. An empty result
// is for the caller to report.
juce::Array<juce::File> presetsOfBundle (const juce::File& bundle)
{
    juce::Array<juce::File> presets;
    for (const auto& f : FileAccess::listFolder (bundle, juce::File::findFiles, false, "*"))
        if (f.getFileExtension().toLowerCase() == ".dspreset")
            presets.add (f);
    return presets;
}

/** A path that is an instrument source by itself; a ".dsbundle" folder counts as one. */
bool isSource (const juce::String& path)
{
    return isInstrumentFile (path);
}
} // namespace

InstrumentDropImport::InstrumentDropImport (Engine& engineToUse, InstrumentManager& managerToUse)
    : engine (engineToUse), manager (managerToUse)
{
}

InstrumentDropImport::~InstrumentDropImport()
{
    // The editor was given a raw pointer to the dialog, so the dialog has to be hidden before its
    // owner here destroys it.
    if (auto* editor = getActiveEditorInterface (engine); editor != nullptr && importDialog != nullptr)
        editor->hideDialog (importDialog.get());
}

bool InstrumentDropImport::isInterestedIn (const juce::StringArray& paths)
{
    for (const auto& path : paths)
    {
        if (isSource (path))
            return true;

        // juce::File expects absolute paths, so this test comes before a File is built from the
        // dropped text.
        if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
        {
            juce::StringArray found;
            collectInstrumentFiles (juce::File (path), found);
            if (! found.isEmpty())
                return true;
        }
    }
    return false;
}

void InstrumentDropImport::filesDropped (const juce::StringArray& paths)
{
    juce::StringArray list;
    for (const auto& path : paths)
    {
        // Tested before the folder case, so a bundle folder enters the list as one entry and is
        // not searched.
        if (isSource (path))
            list.add (path);
        else if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
            collectInstrumentFiles (juce::File (path), list);
    }

    if (list.isEmpty())
    {
        showMessageDialog (engine, 2, "Import Failed", "No valid instrument files found in the dropped items.");
        return;
    }

    closeDialog();
    pendingFiles = list;
    importedCount = 0;
    failedCount = 0;
    showImportDialogForNextFile();
}

void InstrumentDropImport::closeDialog()
{
    if (auto* editor = getActiveEditorInterface (engine); editor != nullptr && importDialog != nullptr)
        editor->hideDialog (importDialog.get());

    // This also runs from the dialog's own callbacks, so the dialog is handed to deleteSoon() and
    // not destroyed here while its code may still be on the call stack.
    deleteSoon (std::move (importDialog));
}

void InstrumentDropImport::showImportDialogForNextFile()
{
    if (pendingFiles.isEmpty())
    {
        showImportSummary();
        return;
    }

    auto* editor = getActiveEditorInterface (engine);
    if (editor == nullptr)
    {
        // Nobody can answer the questions: the sequence ends without importing.
        pendingFiles.clear();
        return;
    }

    // Taken off before the question is asked: of three dropped files, two are pending while the
    // first dialog is open.
    const auto path = pendingFiles[0];
    pendingFiles.remove (0);

    closeDialog();
    importDialog = std::make_unique<ImportInstrumentDialog> (engine, manager);
    importDialog->setFile (juce::File (path));
    importDialog->onImport = [this] (const juce::File& file, const juce::String& name, const juce::String& primary,
                                     const juce::String& secondary)
    {
        // The dialog (and so these arguments) goes away with closeDialog: keep copies.
        const auto p = file.getFullPathName(), n = name, pt = primary, st = secondary;
        closeDialog();
        importInstrumentFile (p, n, pt, st);
    };
    importDialog->onCancel = [this]
    {
        closeDialog();
        pendingFiles.clear();
        showImportSummary();
    };
    editor->showDialog (importDialog.get());
}

void InstrumentDropImport::importInstrumentFile (const juce::String& path, const juce::String& name, const juce::String& primaryTag,
                                                 const juce::String& secondaryTag)
{
    const juce::File file (path);
    const auto ext = file.getFileExtension().toLowerCase();

    if (ext == ".dspreset")
    {
        // The manager reports its own outcome; count by whether the instrument arrived.
        const auto before = manager.getInstrumentList().size();
        manager.importDSPreset (file, name, primaryTag, secondaryTag);
        if (manager.getInstrumentList().size() > before)
            ++importedCount;
        else
            ++failedCount;
    }
    else if (ext == ".dsbundle")
    {
        const auto presets = presetsOfBundle (file);
        if (presets.isEmpty())
        {
            showMessageDialog (engine, 2, "Import Failed", "No .dspreset files found in the bundle: " + file.getFileName());
            ++failedCount;
        }
        else
        {
            bool any = false;
            // The import call stands left of the "||" so that it runs for each preset; with "any"
            // first, the first success would skip the remaining ones.
            for (const auto& preset : presets)
                any = manager.importDSPresetFromBundle (file, preset, name, preset.getFileNameWithoutExtension(), primaryTag, secondaryTag)
                   || any;
            // A bundle counts once, however many presets it holds: with three presets of which one
            // fails, importedCount grows by 1 and failedCount stays.
            ++(any ? importedCount : failedCount);
        }
    }
    else if (ext == ".sfz")
    {
        // The conditional picks one of the two counters itself, not a copy, and the increment
        // applies to it.
        ++(manager.importSfzPreset (file, name, primaryTag, secondaryTag) ? importedCount : failedCount);
    }
    else
    {
        ++failedCount;
    }

    showImportDialogForNextFile();
}

void InstrumentDropImport::showImportSummary()
{
    // With nothing imported no summary appears, so cancelling the first question ends quietly. Two
    // imports and one failure give "Imported 2 instrument(s), 1 failed."
    if (importedCount > 0 && failedCount != 0)
        showMessageDialog (engine, 2, "Import Partially Complete",
                           "Imported " + juce::String (importedCount) + " instrument(s), " + juce::String (failedCount) + " failed.");
    else if (importedCount > 0)
        showMessageDialog (engine, 1, "Import Complete", "Successfully imported " + juce::String (importedCount) + " instrument(s).");
}
} // namespace brc
