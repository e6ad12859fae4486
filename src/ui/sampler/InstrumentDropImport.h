#pragma once

#include "ui/sampler/ImportInstrumentDialog.h"

#include <functional>
#include <memory>

namespace brc
{
class Engine;
class InstrumentManager;

/**
    The import of instrument files dropped on the instrument editor: the usable files of a drop
    (single .sfz, .dspreset and .dsbundle sources, and the ones inside dropped folders) are asked
    about one after the other with an ImportInstrumentDialog, each imported through the manager
    before the next question, and one summary tells how many instruments came in and how many
    failed. Cancelling one question ends the sequence (what came in before stays). A new drop
    restarts the list and the counts.

    Message thread only.
*/
class InstrumentDropImport
{
public:
    InstrumentDropImport (Engine& engine, InstrumentManager& manager);
    ~InstrumentDropImport();

    /** True when one of the paths is an instrument file or a folder holding one. */
    static bool isInterestedIn (const juce::StringArray& paths);

    /** Starts the sequence for a drop (paths in drop order). */
    void filesDropped (const juce::StringArray& paths);

    /** Imports one confirmed file by its kind and counts the outcome, then asks about the next. */
    void importInstrumentFile (const juce::String& path, const juce::String& name, const juce::String& primaryTag,
                               const juce::String& secondaryTag);

    ImportInstrumentDialog* getImportDialog() const noexcept { return importDialog.get(); }
    const juce::StringArray& getPendingFiles() const noexcept { return pendingFiles; }
    int getImportedCount() const noexcept { return importedCount; }
    int getFailedCount() const noexcept { return failedCount; }

private:
    void showImportDialogForNextFile();
    void showImportSummary();
    void closeDialog();

    Engine& engine;
    InstrumentManager& manager;
    std::unique_ptr<ImportInstrumentDialog> importDialog;
    juce::StringArray pendingFiles;
    int importedCount = 0;
    int failedCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentDropImport)
};
} // namespace brc
