/*
 * Binds one "SAMPLE" tree to cached properties and keeps the decoded audio in step with it.
 * Construction fills in missing properties, binds the cached values and only then starts listening
 * to the tree. Audio comes in through setAudio or loadAudioData, and both use installAudio, which
 * sets length, rate and direction and marks the loop fade stale. Later tree edits reach
 * valueTreePropertyChanged, which either raises that flag or turns the audio round through
 * setReversed. The flag is consumed by rebuildLoopCrossfadeIfStale, whose stored frame numbers let
 * getLoopCrossfadeFrame mix the fade from the audio on demand.
 */
#include "library/Sample.h"

#include "core/Identifiers.h"
#include "detect/audio/OutsideAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

namespace brc
{
namespace
{
// A ValueTree is a handle to shared data, so a tree of the right type is not copied: the sample
// then edits the caller's own element. A tree of another type, or an invalid one, is left alone
// and replaced by a fresh element.
juce::ValueTree sampleTreeFrom (juce::ValueTree tree)
{
    return tree.hasType (ids::SAMPLE) ? tree : juce::ValueTree (ids::SAMPLE);
}

/** Writes the default of every property the tree lacks, without undo, so that a tree saved
    later carries all of them. */
void writeMissingDefaults (juce::ValueTree& tree)
{
    struct Default
    {
        const juce::Identifier& property;
        juce::var value;
    };

    // These values match the fallbacks given to referTo in the constructor. Change both together,
    // or a property later removed from the tree would read differently from that of a new sample.
    const Default defaults[] = {
        { ids::pitch, 1.0f },      { ids::start, 0.0f },    { ids::end, 1.0f },     { ids::loopEnabled, false },
        { ids::loopStart, 0.0f },  { ids::loopEnd, 1.0f },  { ids::reversed, false }, { ids::rootNote, 60 },
        { ids::hiNote, 127 },      { ids::loNote, 0 },      { ids::bpm, 120.0f },   { ids::loVel, 0 },
        { ids::hiVel, 127 },       { ids::attack, 0.0f },   { ids::decay, 0.0f },   { ids::fineTune, 0.0f },
        { ids::loopCrossFade, 0.0f },
    };

    for (const auto& d : defaults)
        if (! tree.hasProperty (d.property))
            tree.setProperty (d.property, d.value, nullptr);
}

/** The mirrored pair of two markers: (min (1 - a, 1 - b), max (1 - a, 1 - b)). */
std::pair<float, float> mirrored (float a, float b) noexcept
{
    // Subtracting swaps the order of the two markers, so min and max put the smaller one first
    // again: 0.25 and 1.0 become 0.75 and 0.0, returned as (0.0, 0.75).
    const auto ma = 1.0f - a;
    const auto mb = 1.0f - b;
    return { juce::jmin (ma, mb), juce::jmax (ma, mb) };
}

void writeIfChanged (juce::ValueTree& tree, const juce::Identifier& property, float current, float newValue)
{
    // The presence test matters when the property is absent: the cached value then shows its
    // default, and comparing values alone could skip a write that is needed.
    if (! tree.hasProperty (property) || current != newValue)
        tree.setProperty (property, newValue, nullptr);
}
} // namespace

Sample::Sample (juce::ValueTree stateToUse, juce::UndoManager* undoManager)
    : state (sampleTreeFrom (stateToUse))
{
    writeMissingDefaults (state);
    // Both strings are read once, here; a later edit of either property is not picked up by the
    // listener below. An absent property gives an empty string.
    descriptor.uuid = state.getProperty ("sampleUuid").toString();
    pathText = state.getProperty ("path").toString();

    pitch.referTo (state, ids::pitch, undoManager, 1.0f);
    start.referTo (state, ids::start, undoManager, 0.0f);
    end.referTo (state, ids::end, undoManager, 1.0f);
    loopEnabled.referTo (state, ids::loopEnabled, undoManager, false);
    loopStart.referTo (state, ids::loopStart, undoManager, 0.0f);
    loopEnd.referTo (state, ids::loopEnd, undoManager, 1.0f);
    reversed.referTo (state, ids::reversed, undoManager, false);
    rootNote.referTo (state, ids::rootNote, undoManager, 60);
    hiNote.referTo (state, ids::hiNote, undoManager, 127);
    loNote.referTo (state, ids::loNote, undoManager, 0);
    bpm.referTo (state, ids::bpm, undoManager, 120.0f);
    loVel.referTo (state, ids::loVel, undoManager, 0);
    hiVel.referTo (state, ids::hiVel, undoManager, 127);
    attack.referTo (state, ids::attack, undoManager, 0.0f);
    decay.referTo (state, ids::decay, undoManager, 0.0f);
    fineTune.referTo (state, ids::fineTune, undoManager, 0.0f);
    loopCrossFade.referTo (state, ids::loopCrossFade, undoManager, 0.0f);

    // Added last, so the defaults written above do not come back as changes. A tree that already
    // says "reversed" needs no action yet, as there is no audio; installAudio looks at the flag
    // when some arrives.
    state.addListener (this);
}

Sample::~Sample()
{
    state.removeListener (this);

    if (descriptor.localPath.isNotEmpty())
        juce::Logger::writeToLog ("Releasing Sample! " + juce::File::createFileWithoutCheckingPath (descriptor.localPath).getFileName());
}

bool Sample::isSuitableType (const juce::ValueTree& tree) const
{
    return tree.hasType (ids::SAMPLE);
}

bool Sample::setAudio (const juce::AudioBuffer<float>& source, double fileSampleRate)
{
    const int channels = juce::jmin (source.getNumChannels(), 2);
    // Leaves room for the four extra frames, so that frames + 4 cannot overflow an int. A source
    // without channels counts as zero frames: the call can still succeed, but isLoaded then
    // answers false.
    const int frames = channels > 0 ? juce::jmin (source.getNumSamples(), std::numeric_limits<int>::max() - 4) : 0;
    juce::AudioBuffer<float> copy;

    if (juce::String problem; ! OutsideAudio::allocate (copy, channels, frames + 4, &problem))
    {
        juce::Logger::writeToLog ("Sample::setAudio failed: " + problem);
        return false;
    }

    for (int c = 0; c < channels; ++c)
        copy.copyFrom (c, 0, source, c, 0, frames);

    // Audio the program made itself is installed as it is (the player's reports of samples
    // that are not a number stay reachable); only decoded files are cleaned.
    installAudio (std::move (copy), frames, fileSampleRate, std::numeric_limits<float>::infinity());
    return true;
}

// Takes over a buffer that holds decodedLength frames plus the extra ones. The order of the steps
// counts: reverseAudioInPlace works on the member buffer and on the stored length, so both must be
// in place before it runs.
void Sample::installAudio (juce::AudioBuffer<float>&& frames, int decodedLength, double fileSampleRate, float loudest)
{
    // Cleaning covers the whole buffer, extra frames included, because an interpolating reader can
    // reach those too.
    if (std::isfinite (loudest))
        if (const int cleaned = OutsideAudio::cleanDecodedAudio (frames, frames.getNumSamples(), loudest); cleaned > 0)
            juce::Logger::writeToLog ("Sample: " + juce::String (cleaned) + " samples that were not a number, infinite or louder than "
                                      + juce::String (loudest) + " were made safe");

    audio = std::move (frames);
    numSamples.store (decodedLength);
    // NaN fails this comparison as well and falls back to 44100, so the view length in
    // loadAudioData never divides by zero.
    sampleRate.store (fileSampleRate > 0.0 ? fileSampleRate : 44100.0);
    // Forgets the direction of the buffer just replaced. With the flag off, a leftover true would
    // make the next setReversed (true) return without doing anything.
    audioReversed = false;

    // New audio arrives in file order; a sample marked reversed plays it backwards with its
    // markers as they are stored (mirroring the markers and then the audio would give the same).
    if (reversed.get())
    {
        reverseAudioInPlace();
        audioReversed = true;
    }

    // The stored fade region is in frames of the previous audio, so it has to be worked out again
    // for the new length.
    loopChanged.store (true);
    // Set last, so that a thread that sees it turn true finds the audio and its length already
    // installed.
    loaded.store (decodedLength > 0);
}

bool Sample::loadAudioData (const juce::String& name, juce::AudioFormatReader& reader, double maxSeconds, const juce::File& sourceFile,
                            const std::function<bool()>& shouldExit)
{
    // Written before decoding starts, so after a failed load the descriptor already names the new
    // file.
    descriptor.name = name.isNotEmpty() ? name : sourceFile.getFileName();
    descriptor.localPath = sourceFile.getFullPathName();
    juce::Logger::writeToLog ("Sample::loadAudioData: " + sourceFile.getFullPathName());

    bool ok = false;
    juce::String problem;

    if (reader.sampleRate > 0.0 && reader.lengthInSamples > 0 && reader.numChannels > 0)
    {
        const int frames = OutsideAudio::framesWithin (reader, maxSeconds);
        const int channels = (int) juce::jmin (2u, reader.numChannels);
        juce::AudioBuffer<float> buffer;

        // The reader fills frames past the file's end with silence, so the four extra samples are
        // the file's own when it is longer, zeros otherwise.
        if (frames > 0 && OutsideAudio::allocate (buffer, channels, frames + 4, &problem)
            && OutsideAudio::readInBlocks (reader, buffer, 0, 0, frames + 4, channels > 1, shouldExit))
        {
            installAudio (std::move (buffer), frames, reader.sampleRate, OutsideAudio::loudestSample);
            ok = true;
        }
    }

    if (! ok)
    {
        juce::Logger::writeToLog ("Sample::loadAudioData failed: " + sourceFile.getFullPathName() + (problem.isNotEmpty() ? " (" + problem + ")" : juce::String()));
        // Only the flag is cleared; audio from an earlier load stays in the buffer. Whether the
        // sample can be used is therefore told by isLoaded, not by the size of getAudio.
        loaded.store (false);
    }

    // The range is in seconds: 88200 frames at 44100 Hz are drawn from 0 to 2.0. A failed load
    // leaves an empty range, still marked valid.
    waveformView.zoomCoeff = 1.0f;
    waveformView.startDrawPos = 0.0f;
    waveformView.endDrawPos = ok ? (float) (getNumSamples() / getSampleRate()) : 0.0f;
    waveformView.valid = true;
    return ok;
}

void Sample::setRootNote (int note)
{
    // An absent property reads as the default 60 through the cached value, so comparing alone
    // would leave a detected 60 out of the tree.
    if (! state.hasProperty (ids::rootNote) || getRootNote() != note)
        rootNote.setValue (note, nullptr); // follows from analysis, not a user's edit: no undo step
}

int Sample::rootNoteForPitch (double hz) noexcept
{
    // The negated comparison catches NaN along with zero and negative values. The answer 0 doubles
    // as "no note known": SampleManager::loadSampleAudioThreaded derives the note again when it
    // finds 0 on a library sample.
    if (! (hz > 0.0) || ! std::isfinite (hz))
        return 0;

    // Adding 0.5 before the floor rounds to the nearest note: 440 Hz gives 69.5 and so 69, 880 Hz
    // gives 81.5 and so 81, and 450 Hz gives about 69.89 and stays at 69.
    const auto note = std::floor (12.0f * std::log2 ((float) hz / 440.0f) + 69.0f + 0.5f);
    return juce::jlimit (0, 127, (int) note);
}

void Sample::setRootNoteFromDetectedPitch()
{
    setRootNote (rootNoteForPitch (descriptor.detectedPitch));
}

bool Sample::validatePaths() const
{
    const auto show = [] (const juce::String& s) { return s.isEmpty() ? juce::String ("Invalid (empty)") : s; };
    const auto filePath = file == juce::File() ? juce::String() : file.getFullPathName();

    juce::Logger::writeToLog ("Validating paths for sample:");
    juce::Logger::writeToLog (" - Local Path: " + show (descriptor.localPath));
    juce::Logger::writeToLog (" - Path to Sample: " + show (filePath));
    juce::Logger::writeToLog (" - Path from JSON: " + show (pathText));

    // One non-empty path is enough. Nothing here looks at the disk, so a true answer does not mean
    // that a file exists.
    const bool valid = descriptor.localPath.isNotEmpty() || filePath.isNotEmpty() || pathText.isNotEmpty();
    juce::Logger::writeToLog (valid ? "Validation result: Paths are valid." : "Validation result: All paths are invalid.");
    return valid;
}

void Sample::logDetails() const
{
    const auto& d = descriptor;
    const juce::String lines[] = {
        "Sample Details:",
        "----------------",
        "ObjectID: " + getUuidString(),
        "DB Row: " + juce::String (d.id),
        "Name: " + (d.name.isNotEmpty() ? d.name : juce::String ("Unnamed")),
        "Local Path: " + d.localPath,
        "Original Path: " + d.originalPath,
        "Hash: " + d.hash,
        "UUID: " + d.uuid,
        "MIDI Note: " + d.midiNote,
        juce::String ("Is Favorite: ") + (d.isFavorite ? "Yes" : "No"),
        "Primary Tag: " + d.primaryTag,
        "Tags: " + d.tags,
        "Detected Pitch: " + juce::String (d.detectedPitch, 2) + " Hz",
        "Type: " + d.type,
        "Source: " + d.source,
        "BPM: " + juce::String (d.bpm, 2),
    };

    for (const auto& line : lines)
        juce::Logger::writeToLog (line);
}

void Sample::reverseAudioInPlace() noexcept
{
    // Only the decoded length is turned round; the extra frames keep their place behind it.
    // Reversing twice restores the original order.
    const int frames = getNumSamples();

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        auto* data = audio.getWritePointer (c);
        std::reverse (data, data + frames);
    }
}

void Sample::setReversed (bool shouldBeReversed)
{
    // Compares with the direction the frames are in, not with the cached flag, which may already
    // hold the new value. Without this test a repeated call would turn the audio and the markers
    // back.
    if (shouldBeReversed == audioReversed)
        return;

    reverseAudioInPlace();

    // All four new values are worked out before the first write, because writing "start" changes
    // what start.get() answers.
    const auto [newStart, newEnd] = mirrored (start.get(), end.get());
    const auto [newLoopStart, newLoopEnd] = mirrored (loopStart.get(), loopEnd.get());
    // The markers get no undo step of their own: undoing the "reversed" edit comes back through
    // valueTreePropertyChanged and mirrors them again.
    writeIfChanged (state, ids::start, start.get(), newStart);
    writeIfChanged (state, ids::end, end.get(), newEnd);
    writeIfChanged (state, ids::loopStart, loopStart.get(), newLoopStart);
    writeIfChanged (state, ids::loopEnd, loopEnd.get(), newLoopEnd);

    // Raised here as well as by the listener, since a loop from 0.25 to 0.75 mirrors onto itself,
    // writes no property and so leaves the listener silent.
    loopChanged.store (true);
    audioReversed = shouldBeReversed;
}

void Sample::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree's listeners also hear of changes in its children; only the sample's own element
    // counts here.
    if (tree != state)
        return;

    // Raising the flag is all that happens on this thread; the region is worked out at the next
    // rebuild. "start" and "end" are left out because the region does not depend on them. The
    // direction is read from the tree, so it is right even if the cached value has not been
    // updated yet.
    if (property == ids::loopStart || property == ids::loopEnd || property == ids::loopEnabled
        || property == ids::loopCrossFade)
        loopChanged.store (true);
    else if (property == ids::reversed)
        setReversed (static_cast<bool> (state.getProperty (ids::reversed, false)));
}

//==============================================================================
bool Sample::rebuildLoopCrossfadeIfStale() noexcept
{
    // The flag is lowered before the loop points are read. A change that arrives during the
    // rebuild raises it again and is picked up by the next call; lowering it at the end would lose
    // that change.
    if (! loopChanged.exchange (false))
        return false;

    const int n = getNumSamples();
    const auto frameOf = [n] (float fraction)
    {
        // The single-precision products are truncated, kept inside the decoded audio so that
        // a marker outside 0-1 cannot make the fade read beyond it.
        const auto f = static_cast<double> (static_cast<float> (n) * fraction);
        // A NaN marker fails the comparison and becomes frame 0, as does a negative one.
        return f > 0.0 ? (int) juce::jmin (f, (double) n) : 0;
    };

    // With 1000 frames, a loop from 0.125 to 0.75 and an amount of 0.5, a is 125, b is 750 and c
    // is int (625 * 0.5) = 312. The fade is cut to 125 and the region becomes [625, 750).
    const int a = frameOf (getLoopStart());
    const int b = frameOf (getLoopEnd());
    const auto amount = getLoopCrossFadeAmount();
    const int c = amount > 0.0f ? (int) (static_cast<float> (juce::jmax (0, b - a)) * amount) : 0;
    // The material that fades in lies just before the loop start, where only a frames exist. A
    // loop starting at frame 0 therefore gets no fade, whatever the amount.
    const int fade = juce::jmin (a, c);

    int first = 0, last = 0;

    if (fade >= 1 && a < b)
    {
        first = juce::jmax (a, b - fade);
        last = juce::jmax (first, b);
    }

    // Without a region the length, first and end are all 0, so isInLoopCrossfade is false for
    // every frame and getLoopCrossfadeFrame returns silence.
    crossfadeLength.store (last > first ? fade : 0, std::memory_order_relaxed);
    crossfadeLoopStart.store (a, std::memory_order_relaxed);
    crossfadeLoopEnd.store (b, std::memory_order_relaxed);
    crossfadeFirst.store (first, std::memory_order_relaxed);
    crossfadeEnd.store (last, std::memory_order_relaxed);
    return true;
}

Sample::LoopCrossfade Sample::getLoopCrossfade() const noexcept
{
    LoopCrossfade x;
    x.first = crossfadeFirst.load (std::memory_order_relaxed);
    x.end = crossfadeEnd.load (std::memory_order_relaxed);
    x.fadeLength = crossfadeLength.load (std::memory_order_relaxed);
    x.loopStart = crossfadeLoopStart.load (std::memory_order_relaxed);
    x.loopEnd = crossfadeLoopEnd.load (std::memory_order_relaxed);
    return x;
}

float Sample::getLoopCrossfadeFrame (int channel, int frame) const noexcept
{
    const int fade = crossfadeLength.load (std::memory_order_relaxed);
    const int channels = audio.getNumChannels();

    if (fade < 1 || channels < 1)
        return 0.0f;

    const int k = frame - crossfadeFirst.load (std::memory_order_relaxed);
    const int a = crossfadeLoopStart.load (std::memory_order_relaxed);
    const int b = crossfadeLoopEnd.load (std::memory_order_relaxed);
    // Continuing the example of 125, 750 and a fade of 125: frame 625 has k = 0 and is plain
    // data[625]. Frame 749 has k = 124 and is data[124] at 0.992 plus data[749] at 0.008, so the
    // jump to frame 125 carries on from almost the same material.
    const int inIndex = a - fade + k;
    const int outIndex = b - fade + k;
    const int limit = audio.getNumSamples();

    // The limit is the buffer's full size, extra frames included. A position outside it, or a
    // frame before the region, gives silence instead of a read out of bounds.
    if (k < 0 || inIndex < 0 || outIndex < 0 || inIndex >= limit || outIndex >= limit)
        return 0.0f;

    // Clamping lets a mono sample serve a stereo voice: channel 1 then reads channel 0.
    const auto* data = audio.getReadPointer (juce::jlimit (0, channels - 1, channel));
    const auto fadeIn = static_cast<float> (k) / static_cast<float> (fade);
    return data[inIndex] * fadeIn + data[outIndex] * (1.0f - fadeIn);
}
} // namespace brc
