#pragma once

#include "library/factory/FactoryContent.h"

#include <juce_core/juce_core.h>

namespace brc::factory
{
/**
    Puts the factory content into a data folder on the first start of any deliverable, and adds
    what a newer build brings later, without ever writing over what the user changed or deleted.

    What is installed: everything generateContent() makes (the default preset, the three packs
    with their pictures, the palettes) and, from the factory content folder (ContentFolder) when
    there is one, the previews of the factory presets and the factory instrument list
    ("Instruments/factory.xml"); the single samples of that folder are registered in the sample
    library where they lie. The instruments themselves are not copied: the instrument manager
    lists them where the install put them.

    "Extras/FactoryContent.xml" records the content version and the content folder's stamp that
    were installed, and the hash of every file as it was written. On a start whose version and
    stamp are those recorded nothing else is read. Otherwise each file is looked at:
      - never installed, and absent: written;
      - never installed, but a file of that name is there (the user's, or an earlier install's):
        left alone;
      - installed, and now absent: the user deleted it; it stays deleted;
      - installed, and unchanged since (its hash is the recorded one): replaced when the new
        build's file differs, so fixes reach everyone who kept the factory sound;
      - installed, and changed since: left alone.
    The whole pass runs under an exclusive lock of the data folder's "Extras/.factory.lock", so
    two instances starting at once do it once. A failure (a read-only folder, a full disk) is
    logged and leaves the instance to start without the missing files.

    Thread: the message thread (it builds an instrument of its own to make the presets).
*/
class FactoryInstaller
{
public:
    /** What a pass did. */
    struct Result
    {
        bool upToDate = false;    ///< nothing needed doing (the fast path)
        juce::StringArray written, kept, skippedDeleted, skippedChanged;
        int samplesRegistered = 0;
        juce::String error;
    };

    /** One pass over dataFolder with the content of contentFolder (may be an empty juce::File). */
    static Result install (const juce::File& dataFolder, const juce::File& contentFolder);

    /** install() on the program's data folder (InstallFolder) and content folder. Called by
        every deliverable before its processor is made. */
    static Result installIfNeeded();

    /** The manifest's place below the data folder. */
    static constexpr const char* manifestPath = "Extras/FactoryContent.xml";

private:
    FactoryInstaller() = delete;
};
} // namespace brc::factory
