#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

namespace brc
{
class Engine;
class PresetPack;

/**
    The file and pack operations on the blob's live look: save it to a ".blob" file, load one,
    take the loaded preset's pack look, or write the live look into that pack. The native
    choosers and the failure message go through Dialogs, which tests replace.

    Threads: message thread only.
*/
class BlobLookFiles
{
public:
    /** The native dialogs the operations use. */
    class Dialogs
    {
    public:
        virtual ~Dialogs() = default;

        /** Asks for a file (to save: asking before overwriting); done receives it, or nothing
            when cancelled. */
        virtual void chooseFile (bool forSaving, const juce::String& title, const juce::File& startFolder,
                                 const juce::String& pattern, std::function<void (const juce::File&)> done) = 0;

        /** A modal message box without icon. */
        virtual void showMessage (const juce::String& title, const juce::String& text) = 0;
    };

    /** The system's choosers and message boxes. */
    static Dialogs& getNativeDialogs();

    /** Operations on the live tree; dialogs null means the native ones. */
    BlobLookFiles (Engine& engine, const juce::ValueTree& liveLook, Dialogs* dialogs = nullptr);

    /** "Save Blob": the live look into a chosen ".blob" file (temporary file, then rename). */
    void saveBlobToFile();

    /** "Load Blob": a chosen ".blob" file onto the live look; a file that does not read as a
        look leaves the live look alone and shows "Blob File Failed to Load". */
    void loadBlobFromFile();

    /** The loaded preset's pack look onto the live look; nothing without one. */
    void resetToPackBlob();

    /** The live look into the loaded preset's pack, then its pack.xml is written; nothing
        without one. */
    void saveToLoadedPack();

    /** The look of the loaded preset's pack, or the default look when there is no loaded
        preset or no pack of its name (the blob view on every preset load). */
    void applyLoadedPresetLook();

    static constexpr const char* failureTitle = "Blob File Failed to Load";
    static constexpr const char* failureText = "The Blob file you selected failed to load. The data in that file may be corrupt or an older file format.";

private:
    PresetPack* findLoadedPack() const;
    juce::File getStartFolder() const;

    Engine& engine;
    juce::ValueTree live;
    Dialogs& dialogs;
};
} // namespace brc
