#pragma once

#include "ui/sampler/ImportInstrumentDialog.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"

#include <functional>
#include <memory>

namespace brc
{
class Engine;
class InstrumentManager;

/**
    The import of outside instruments into one layer's library, shared by the instrument
    browser's "..." button and the mapping editor's "Import" button: a menu (one file, or every
    .sfz of a folder), a file chooser, the name-and-tags dialog for one file or bundle, the
    manager's import call and one summary message.

    The chooser is a seam: `chooser` receives what to ask for and a callback that takes the chosen
    file (an empty juce::File when the user cancelled). It opens the native asynchronous chooser
    unless an owner or a test replaces it.

    Message thread only.
*/
class InstrumentImportActions
{
public:
    struct ChooserRequest
    {
        juce::String title;
        juce::File startFolder;
        juce::String patterns;
        bool directories = false;
    };
    using Chooser = std::function<void (const ChooserRequest&, std::function<void (const juce::File&)>)>;

    InstrumentImportActions (Engine& engine, InstrumentManager& manager);
    ~InstrumentImportActions();

    /** The component under which the import menu opens (not owned; may be null). */
    void setMenuTarget (juce::Component* target) noexcept { menuTarget = target; }

    /** Shows the import menu; its result goes to handleMenuResult. */
    void importInstruments();

    /** 1 imports one file, 2 a folder; anything else (menu dismissed) does nothing. */
    void handleMenuResult (int result);

    void importSingleFile();
    void importFolder();

    /** What a chosen single file leads to, by its lower-cased extension. */
    void handleChosenFile (const juce::File& chosen);

    /** Imports every .sfz directly inside the folder under its own name and default tags. */
    void handleChosenFolder (const juce::File& folder);

    void showImportDialog (const juce::File& file, bool isPreset);
    void showBundleImportDialog (const juce::File& bundle);

    /** Imports every preset of the bundle and reports the totals. */
    void importBundlePresets (const juce::File& bundle, const juce::Array<juce::File>& presets, const juce::String& name,
                              const juce::String& primaryTag, const juce::String& secondaryTag);

    /** The folder a chooser opens in: the last folder used, else DecentSampler's library folder
        under the home folder (whether or not it exists). */
    juce::File startFolder() const;

    ImportInstrumentDialog* getImportDialog() const noexcept { return importDialog.get(); }

    Chooser chooser;
    juce::File lastFolder;

private:
    void runChooser (const ChooserRequest& request, std::function<void (const juce::File&)> onChosen);
    void closeDialog();

    Engine& engine;
    InstrumentManager& manager;
    juce::Component::SafePointer<juce::Component> menuTarget;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<ImportInstrumentDialog> importDialog;
    bool pendingIsPreset = false;
    juce::Array<juce::File> bundlePresets;
    juce::File pendingBundle;
    BRCPopupLNF menuLook;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentImportActions)
};

/** The instrument files of a folder for a drop: its .dspreset, .dsbundle and .sfz files (any
    letter case) in the order listed, then the .dspreset files directly inside each of its
    ".dsbundle" subfolders. Message thread; reads the file system. */
void collectInstrumentFiles (const juce::File& folder, juce::StringArray& list);

/** An existing file whose lower-cased extension is ".dspreset", ".dsbundle" or ".sfz". */
bool isInstrumentFile (const juce::String& path);

/** Releases a component on a later turn of the message loop (a dialog whose own callback asks
    for its end). Message thread. */
void deleteSoon (std::unique_ptr<juce::Component> component);
} // namespace brc
