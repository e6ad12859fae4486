/*
 * Turns a DecentSampler preset into an instrument by rewriting a copy of its "groups" element. The
 * root type and the number of samples are checked first, so a refused preset returns null before
 * any audio file is opened. Each sample then goes through the same steps in a fixed order: it
 * takes over inherited attributes, its path is resolved to a source file, and its positions become
 * fractions of that file's length. The inheritance has to come first, since start, end and loop
 * points may themselves come from a group.
 */
#include "library/instruments/DecentSamplerImport.h"

#include "core/CheckedXml.h"
#include "detect/audio/OutsideAudio.h"
#include "core/FileAccess.h"
#include "library/instruments/SfzImport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace brc
{
namespace
{
const char* const inherited[] = { "rootNote", "loNote", "hiNote", "loVel", "hiVel", "loopEnabled",
                                  "loopStart", "loopEnd", "loopMode", "start", "end" };

// Looks at direct children only and returns the first match, or an invalid tree when there is
// none. ValueTree's own lookup by name minds the letter case.
juce::ValueTree childNamedIgnoringCase (const juce::ValueTree& tree, const juce::String& name)
{
    for (auto child : tree)
        if (child.getType().toString().equalsIgnoreCase (name))
            return child;

    return {};
}

// NaN and infinities become 0, so no such value reaches the tree.
double clamp01 (double v)
{
    return std::isfinite (v) ? juce::jlimit (0.0, 1.0, v) : 0.0;
}
} // namespace

// The edits made here pass no undo manager, so the import leaves no steps of its own in the
// history. The undo manager given goes to the finished instrument.
Instrument::Ptr convertDecentSamplerPreset (const juce::File& presetFile, juce::UndoManager* undoManager, juce::String* error)
{
    auto root = CheckedXml::parseValueTreeFile (presetFile);

    if (! root.isValid())
    {
        if (error != nullptr)
            *error = "Failed to parse the preset file.";
        return nullptr;
    }

    // Another document saved under the extension (a pack.xml, a mapping.xml) is no preset.
    if (! root.getType().toString().equalsIgnoreCase ("DecentSampler"))
    {
        if (error != nullptr)
            *error = "The file is not a DecentSampler preset.";
        return nullptr;
    }

    // The uuid is new on each call, so importing one file twice gives two separate instruments.
    auto tree = Instrument::createInstrumentTree (presetFile.getFileNameWithoutExtension(), "Default", juce::Uuid().toString(), "Imported",
                                                  "Default", nullptr);
    tree.removeProperty ("description", nullptr);
    const auto sourceGroups = childNamedIgnoringCase (root, "groups");

    // A preset without groups is no error: it gives an instrument without samples.
    if (! sourceGroups.isValid())
        return new Instrument (Instrument::deepCopyTree (tree), presetFile.getSiblingFile ("mapping.xml"), undoManager);

    int sampleElements = 0;

    // Sample elements without a path count as well, although the loop below passes over them.
    for (const auto& group : sourceGroups)
        for (const auto& sample : group)
            sampleElements += sample.getType().toString().equalsIgnoreCase ("sample") ? 1 : 0;

    if (sampleElements > maxSfzRegions)
    {
        if (error != nullptr)
            *error = "The preset holds more than " + juce::String (maxSfzRegions) + " samples, more than this import reads.";
        return nullptr;
    }

    // The copy has no parent, so it can be appended to the new tree, and the parsed document stays
    // as it was read.
    auto groups = sourceGroups.createCopy();
    // One object for all groups, since file names have to be unique across the whole instrument
    // and not just within a group.
    SampleCopyNames copyNames;
    SfzSampleFinder finder (presetFile);

    for (auto group : groups)
    {
        for (auto sample : group)
        {
            // Such an element stays in the copy unchanged.
            if (! sample.getType().toString().equalsIgnoreCase ("sample") || sample.getProperty ("path").toString().trim().isEmpty())
                continue;

            for (const auto* key : inherited)
            {
                if (sample.hasProperty (key))
                    continue;

                // The nearest level wins: with loVel 1 on "groups" and 64 on the group, a sample
                // without its own gets 64. If no level gives the attribute, it stays absent.
                if (group.hasProperty (key))
                    sample.setProperty (key, group.getProperty (key), nullptr);
                else if (groups.hasProperty (key))
                    sample.setProperty (key, groups.getProperty (key), nullptr);
            }

            // Read before "path" is overwritten below.
            const auto text = sample.getProperty ("path").toString();
            // "Piano\C3.wav" gives "C3.wav"; a text without a slash is kept whole.
            const auto shownName = text.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false).trim();
            const auto candidate = finder.resolve ({}, text);
            const auto opened = OutsideAudio::open (candidate);
            const auto length = opened.reader != nullptr ? opened.reader->lengthInSamples : 0;
            // A file that does not open as audio, or has no frames, is treated as not found:
            // pathFromJson becomes empty, while the sample stays in the instrument under its name.
            const auto source = length > 0 ? candidate : juce::File();

            const auto fileName = copyNames.nameFor (source, shownName);

            sample.setProperty ("pathFromJson", source.getFullPathName(), nullptr);
            sample.setProperty ("path", "Samples/" + fileName, nullptr);
            sample.setProperty ("sourceSample", shownName, nullptr);

            if (length <= 0)
                continue; // positions stay as the preset wrote them

            // Above zero from here on, so the divisions below are defined.
            const auto L = (double) length;

            // A pair with a value above 1 is in frames; values of 1 or less are fractions.
            auto toFractions = [&] (const char* a, const char* b)
            {
                const bool hasA = sample.hasProperty (a), hasB = sample.hasProperty (b);
                const double va = sample.getProperty (a, 0.0), vb = sample.getProperty (b, 1.0);

                // One value above 1 decides for both: start 1 with end 48000 is read as frames,
                // while 0.1 with 0.9 stays as it is. A value that is not finite takes this way
                // too, so that clamp01 turns it into 0.
                if ((hasA && (va > 1.0 || ! std::isfinite (va))) || (hasB && (vb > 1.0 || ! std::isfinite (vb))))
                {
                    // The side that is absent is written out as the file's edge: start 24000 alone
                    // in a file of 96000 frames gives 0.25 and 1.0.
                    sample.setProperty (a, hasA ? clamp01 (va / L) : 0.0, nullptr);
                    sample.setProperty (b, hasB ? clamp01 (vb / L) : 1.0, nullptr);
                }
            };

            toFractions ("start", "end");

            // Inherited points count too. A single loop point does not make a loop, and both are
            // replaced when the file has a loop of its own.
            if (sample.hasProperty ("loopStart") && sample.hasProperty ("loopEnd"))
                toFractions ("loopStart", "loopEnd");
            else if (const auto info = Instrument::readWavLoopPoints (source); info.found)
            {
                const auto loopStart = clamp01 (info.start / L);
                // The "smpl" end is the last frame played, the fraction an end just after it,
                // hence the added frame: 1000 to 8999 in 10000 frames gives 0.1 to 0.9.
                auto loopEnd = clamp01 ((info.end + 1.0) / L);

                // An empty or reversed loop is stretched to one frame. At the very end of the file
                // there is no room for that, and both points stay at 1.
                if (loopStart >= loopEnd)
                    loopEnd = juce::jmax (loopStart, juce::jmin (1.0, loopStart + 1.0 / L));

                sample.setProperty ("loopStart", loopStart, nullptr);
                sample.setProperty ("loopEnd", loopEnd, nullptr);
                // Replaces any value the sample gave or inherited.
                sample.setProperty ("loopEnabled", true, nullptr);
                sample.setProperty ("loopMode", info.type == 1 ? "loop_pingpong" : "loop_continuous", nullptr);
            }
        }
    }

    tree.appendChild (groups, nullptr);
    return new Instrument (Instrument::deepCopyTree (tree), presetFile.getSiblingFile ("mapping.xml"), undoManager);
}
} // namespace brc
