#pragma once

#include "core/CachedValues.h"
#include "core/Object.h"
#include "library/presets/Preset.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace brc
{
/**
    One preset pack: a folder below data folder / "Presets" with a "pack.xml" (the pack's "PACK"
    tree: title, description, date, user-pack flag and the blob visualiser's "BLOB_CONFIG"), its
    ".preset" files and up to three pictures ("pack_square", "pack_rectangle",
    "pack_square_small" with a .png, .jpg or .jpeg extension in any case).

    The pack's folder is always data folder / "Presets" / title (FileManager::getPackFolder):
    the record does not remember where it was read from. A title that is not a plain folder name
    (empty, "." or "..", holding a separator) names no folder at all, so no operation on such a
    pack touches the disk.

    Threads: message thread, except the two colours, which any thread may read (each read takes
    a short mutex).
*/
class PresetPack : public Object
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PresetPack>;

    /** Builds the record over the tree (shared, not copied): missing "title" ("New Pack"),
        "description" ("Pack description"), "date" (now, ISO 8601 with milliseconds and offset)
        and "user_pack" (false) are set in that order; "BLOB_CONFIG" is created when absent; the
        colours are bound. An invalid tree takes none of this. Message thread. */
    PresetPack (const juce::ValueTree& packTree, juce::UndoManager* undoManager = nullptr);
    ~PresetPack() override;

    bool isSuitableType (const juce::ValueTree& tree) const override { return tree.hasType ("PACK"); }
    void release() override { releaseReference(); }

    /** The record of a pack.xml file (a damaged one gives a record over an invalid tree), or of
        a new pack folder (a missing or empty file, or a folder, gives a new "PACK" tree titled
        with the file's name without extension); then the three pictures are loaded. Never
        null. Message thread; reads files. */
    static Ptr loadFromFolder (const juce::File& file);

    /** Loads one picture from the pack folder (the last matching file the folder lists; the
        embedded default picture when none matches; a null image when the file does not
        decode). Message thread. */
    void loadPackImage (const juce::String& baseName, juce::Image& target) const;

    /** Binds the colours to the "ENVIRONMENT" child of the given blob settings (not created);
        transparent black when absent. Message thread. */
    void bindColours (const juce::ValueTree& blobSettings);

    /** The pack's folder, or an empty juce::File when the title names none. */
    juce::File getFolder() const;

    juce::String getTitle() const { return title.get(); }
    void setTitle (const juce::String& newTitle) { title = newTitle; }
    juce::String getDescription() const { return description.get(); }
    bool isUserPack() const { return userPack.get(); }
    void setUserPack (bool isUser) { userPack = isUser; }

    juce::Colour getBackgroundColour() const { return backgroundColour.get(); }
    juce::Colour getForegroundColour() const { return foregroundColour.get(); }

    juce::ValueTree& getState() noexcept { return state; }
    juce::ValueTree& getBlobSettings() noexcept { return blobSettings; }
    juce::ValueTree& getSavedState() noexcept { return savedState; }

    std::vector<Preset::Ptr>& getPresets() noexcept { return presets; }

    juce::Image squareImage, rectangleImage, smallSquareImage;

    /** The current time as pack.xml stores it: ISO 8601 with separators and milliseconds. */
    static juce::String currentDateText();

private:
    juce::ValueTree state;
    juce::CachedValue<juce::String> title, description;
    juce::CachedValue<bool> userPack;
    CachedValueReadOnly<MutexWrapper<juce::Colour>> backgroundColour, foregroundColour;
    std::vector<Preset::Ptr> presets;
    juce::ValueTree blobSettings, savedState, environment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetPack)
};
} // namespace brc
