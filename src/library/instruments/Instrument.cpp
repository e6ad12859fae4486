/*
 * Keeps an instrument's value tree together with cached copies of its main fields, and supplies
 * the static helpers that read, create, copy and save such trees, confine sample paths to the
 * instrument's folder and pull loop points out of WAV files. A record shares the tree it is given,
 * and its groups are built over that same tree, so a change made through one is seen by the other.
 * Failures come back as values: an invalid tree, an empty juce::File, false, or loop info whose
 * found flag is unset.
 */
#include "library/instruments/Instrument.h"

#include "core/CheckedSave.h"
#include "core/CheckedXml.h"
#include "core/FileAccess.h"
#include "library/presets/ContentXml.h"

#include <cstring>

namespace brc
{
namespace
{
// A tree without a uuid gets a fresh random one. It is not written back, so it lives only in the
// record until setUuid puts it into the tree.
juce::Uuid uuidFrom (const juce::ValueTree& tree)
{
    const auto text = tree.getProperty ("uuid").toString();
    return text.isNotEmpty() ? juce::Uuid (text) : juce::Uuid();
}

// Builds the number by shifts, so the result does not depend on the machine's byte order. Each
// byte is widened first, because shifting a promoted int by 24 could run into its sign bit. The
// bytes 36, 0, 0, 0 give 36.
uint32_t little32 (const uint8_t* p)
{
    return uint32_t (p[0]) | (uint32_t (p[1]) << 8) | (uint32_t (p[2]) << 16) | (uint32_t (p[3]) << 24);
}
} // namespace

Instrument::Instrument (juce::ValueTree instrumentTree, juce::File file, juce::UndoManager* undo)
    : tree (instrumentTree),
      name (tree.getProperty ("name").toString()),
      description (tree.getProperty ("description", "Default").toString()),
      primaryTag (tree.getProperty ("primaryTag", "Default").toString()),
      secondaryTag (tree.getProperty ("secondaryTag", "Default").toString()),
      path (tree.getProperty ("path").toString()),
      uuid (uuidFrom (tree)),
      mappingFile (std::move (file)),
      undoManager (undo),
      groups (new Groups (tree, undo))
{
}

// The bases are default-constructed, so the copy starts with its own reference count and no
// listeners. The undo manager is not owned and is shared by both records.
Instrument::Instrument (const Instrument& other)
    : juce::ReferenceCountedObject(),
      juce::ActionBroadcaster(),
      MessageListener(),
      tree (other.tree.createCopy()),
      name (other.name),
      description (other.description),
      primaryTag (other.primaryTag),
      secondaryTag (other.secondaryTag),
      path (other.path),
      uuid (other.uuid),
      mappingFile (other.mappingFile),
      undoManager (other.undoManager),
      groups (new Groups (tree, other.undoManager))
{
}

Instrument::~Instrument() = default;

void Instrument::messageReceived (const Message&)
{
    sendActionMessage ("Instrument update");
}

void Instrument::setName (const juce::String& newName)
{
    name = newName;
    tree.setProperty ("name", newName, nullptr);
}

void Instrument::setDescription (const juce::String& newDescription)
{
    description = newDescription;
    tree.setProperty ("description", newDescription, nullptr);
}

void Instrument::setUuid (const juce::Uuid& newUuid)
{
    uuid = newUuid;
    tree.setProperty ("uuid", newUuid.toString(), nullptr);
}

void Instrument::setTags (const juce::String& primary, const juce::String& secondary)
{
    primaryTag = primary;
    secondaryTag = secondary;
}

juce::File Instrument::getFolder() const
{
    // The empty result matters to callers: resolveSamplePath refuses every path when it is given
    // an empty folder.
    return mappingFile == juce::File() ? juce::File() : mappingFile.getParentDirectory();
}

juce::File Instrument::resolveSamplePath (const juce::File& folder, const juce::String& samplePath)
{
    if (folder == juce::File() || samplePath.trim().isEmpty())
        return {};

    // Either separator may appear (files made on another system); "~" is no home folder here.
    const auto normalised = samplePath.replaceCharacter ('\\', '/');

    // A colon in second place marks a drive letter, as in "C:/a.wav". Such text is refused on
    // every platform before it is turned into a file.
    if (normalised.startsWith ("~") || (normalised.length() > 1 && normalised[1] == ':'))
        return {};

    // getChildFile hands back an absolute path as it stands and folds ".." parts, so the result
    // can lie anywhere and must pass the checks below before it is used.
    const auto candidate = folder.getChildFile (normalised);

    if (! FileAccess::liesBelow (candidate, folder))
        return {};

    // Links (of the file or of any folder on the way) must not lead out of the folder either.
    if (! FileAccess::resolvesInside (candidate, folder)
        || FileAccess::weaklyResolvedLocation (candidate) == FileAccess::realLocation (folder))
        return {};

    return candidate;
}

//==============================================================================
juce::ValueTree Instrument::readMappingTree (const juce::File& mappingFile)
{
    // Only a missing or empty file may yield a new tree. A damaged one must come back invalid, or
    // a later save could put a blank instrument over content that might still be recovered.
    if (! FileAccess::isMissingOrEmptyFile (mappingFile))
    {
        auto parsed = CheckedXml::parseValueTreeFile (mappingFile);
        return parsed.isValid() ? parsed : juce::ValueTree();
    }

    return createInstrumentTree (mappingFile.getFileNameWithoutExtension(), "Default", juce::Uuid().toString(),
                                 juce::Uuid().toString(), juce::Uuid().toString(), nullptr);
}

juce::ValueTree Instrument::createInstrumentTree (const juce::String& name, const juce::String& description, const juce::String& uuid,
                                                  const juce::String& primaryTag, const juce::String& secondaryTag,
                                                  juce::UndoManager* undoManager)
{
    juce::ValueTree tree ("INSTRUMENT");
    tree.setProperty ("name", name, undoManager);
    tree.setProperty ("description", description, undoManager);
    tree.setProperty ("primaryTag", primaryTag, undoManager);
    tree.setProperty ("secondaryTag", secondaryTag, undoManager);
    tree.setProperty ("uuid", uuid, undoManager);
    return tree;
}

// Recurses through the children, so "Group" at any depth becomes "GROUP". Lookups such as
// getChildWithName ("GROUPS") compare case exactly and would miss other spellings.
juce::ValueTree Instrument::deepCopyTree (const juce::ValueTree& source)
{
    if (! source.isValid())
        return juce::ValueTree ("INSTRUMENT");

    juce::ValueTree copy (source.getType().toString().toUpperCase());

    for (int i = 0; i < source.getNumProperties(); ++i)
    {
        const auto property = source.getPropertyName (i);
        copy.setProperty (property, source.getProperty (property), nullptr);
    }

    for (const auto& child : source)
        copy.appendChild (deepCopyTree (child), nullptr);

    return copy;
}

bool Instrument::writeValueTreeToFile (const juce::File& file, const juce::ValueTree& tree, bool asXml)
{
    if (asXml)
        return content::writeValueTreeToFile (tree, file);

    // The folder is not created here, so callers have to make it before they save.
    if (! file.getParentDirectory().isDirectory())
        return false;

    CheckedSave save (file);

    // The stream is destroyed at the end of this statement, before commit runs. A stream that
    // could not be opened is not reported here; the result of commit decides.
    if (auto out = save.createStream())
        tree.writeToStream (*out);

    return save.commit();
}

Instrument::WavLoopInfo Instrument::readWavLoopPoints (const juce::File& file)
{
    WavLoopInfo none;
    auto stream = FileAccess::openForReading (file, FileAccess::maxAudioFileBytes);

    if (stream == nullptr)
        return none;

    auto& in = *stream;

    uint8_t header[12];

    if (in.read (header, 12) != 12 || std::memcmp (header, "RIFF", 4) != 0 || std::memcmp (header + 8, "WAVE", 4) != 0)
        return none;

    // Walks the chunks in file order, each an eight-byte header of id and size followed by its
    // data, until "smpl" turns up or fewer than eight bytes remain.
    while (! in.isExhausted() && in.getNumBytesRemaining() >= 8)
    {
        uint8_t chunk[8];

        if (in.read (chunk, 8) != 8)
            return none;

        // Held in 64 bits so that a size near the 32-bit limit cannot wrap when it is added to the
        // position.
        const auto size = (juce::int64) little32 (chunk + 4);

        if (std::memcmp (chunk, "smpl", 4) != 0)
        {
            // RIFF pads chunks to an even length, so a size of 5 skips 6 bytes. Without the extra
            // byte the next header would be read one byte off.
            if (! in.setPosition (in.getPosition() + size + (size & 1)))
                return none;
            continue;
        }

        // The fixed part of the chunk takes 36 bytes, with the loop count at offset 28. Each loop
        // record adds 24, hence the minimum of 60 once a loop is declared.
        if (size < 36)
            return none;

        uint8_t fields[36];

        if (in.read (fields, 36) != 36)
            return none;

        const auto loops = little32 (fields + 28);

        if (loops == 0 || size < 60)
            return none;

        uint8_t loop[24];

        if (in.read (loop, 24) != 24)
            return none;

        WavLoopInfo info;
        // Offset 0 of the record holds the loop's identifier, which is not kept.
        info.type = (int32_t) little32 (loop + 4);
        info.start = (int32_t) little32 (loop + 8);
        info.end = (int32_t) little32 (loop + 12);
        info.fraction = (int32_t) little32 (loop + 16);
        info.found = true;
        return info;
    }

    return none;
}
} // namespace brc
