/*
 * Builds the round-robin sample groups of an instrument and looks up the sample for a note-on.
 * fromGroups, or addGroup and addSample, fill the groups before the hand-over; attachRanges then
 * makes each entry follow edits of its sample's tree, and getSampleForNoteOn takes a turn from the
 * shared counter and searches from that group on. The group vectors are read without a lock, so
 * they must not change once playing starts. The ranges can, because they are atomics that
 * readRanges writes and matches reads. Building code logs through juce::Logger, the lookups
 * through SamplerAudioLog.
 */
#include "library/InstrumentMapping.h"

#include "core/Identifiers.h"
#include "dsp/sources/SamplerAudioLog.h"

namespace brc
{
InstrumentMapping::SampleData::SampleData (Sample::Ptr sampleToPlay)
    : sample (std::move (sampleToPlay))
{
    // A null sample leaves audio null and the ranges at their full width, so the lookups test
    // sample before they use an entry.
    if (sample != nullptr)
    {
        audio = &sample->getAudio();

        const int bounds[] { sample->loNote.get(), sample->hiNote.get(), sample->loVel.get(), sample->hiVel.get() };

        for (auto bound : bounds)
        {
            if (bound < 0 || bound > 127)
            {
                juce::Logger::writeToLog ("InstrumentMapping: the note and velocity bounds " + juce::String (bounds[0]) + ".." + juce::String (bounds[1])
                                          + " / " + juce::String (bounds[2]) + ".." + juce::String (bounds[3]) + " of "
                                          + sample->state.getProperty ("path").toString() + " are held to 0..127");
                // One line per sample is enough, as it already lists all four bounds. The clamping
                // itself happens in readRanges.
                break;
            }
        }

        readRanges();
    }
}

InstrumentMapping::SampleData::~SampleData()
{
    // Only attachRanges registers the listener. It must be gone before this object is, or a later
    // edit of the tree would call into freed memory.
    if (attached && sample != nullptr)
        sample->state.removeListener (this);
}

void InstrumentMapping::SampleData::readRanges()
{
    // Read from the tree: the cached values may not have heard of the change yet.
    const auto& tree = sample->state;
    // A missing property counts as the end of the full range: a tree with neither bound gives
    // 0..127, stored as [0, 128).
    const auto key = rangeFromBounds ((int) tree.getProperty (ids::loNote, 0), (int) tree.getProperty (ids::hiNote, 127));
    const auto vel = rangeFromBounds ((int) tree.getProperty (ids::loVel, 0), (int) tree.getProperty (ids::hiVel, 127));
    keyStart.store (key.getStart(), std::memory_order_relaxed);
    keyEnd.store (key.getEnd(), std::memory_order_relaxed);
    velStart.store (vel.getStart(), std::memory_order_relaxed);
    velEnd.store (vel.getEnd(), std::memory_order_relaxed);
}

bool InstrumentMapping::SampleData::matches (int note, int velocity) const noexcept
{
    return getKeyRange().contains (note) && getVelocityRange().contains (velocity);
}

void InstrumentMapping::SampleData::attachRanges()
{
    if (attached || sample == nullptr)
        return;

    attached = true;
    sample->state.addListener (this);
    readRanges(); // an edit made between building and attaching counts too
}

void InstrumentMapping::SampleData::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree listener also hears changes in child trees, so the sender is compared with the
    // sample's own node. Other properties leave the ranges alone.
    if (tree == sample->state
        && (property == ids::loNote || property == ids::hiNote || property == ids::loVel || property == ids::hiVel))
        readRanges();
}

InstrumentMapping::InstrumentMapping (const juce::String& instrumentName, const juce::String& instanceIdText)
    : name (instrumentName),
      instanceId (instanceIdText)
{
    juce::Logger::writeToLog ("InstrumentMapping::Constructor for: " + instanceId);
}

InstrumentMapping::~InstrumentMapping()
{
    juce::Logger::writeToLog ("InstrumentMapping released: " + name);
}

int InstrumentMapping::addGroup()
{
    groups.emplace_back();
    return (int) groups.size() - 1;
}

InstrumentMapping::SampleData* InstrumentMapping::addSample (int groupIndex, Sample::Ptr sample)
{
    if (! juce::isPositiveAndBelow (groupIndex, getNumGroups()))
    {
        juce::Logger::writeToLog ("InstrumentMapping::addSample - Invalid group index: " + juce::String (groupIndex));
        return nullptr;
    }

    if (sample == nullptr)
    {
        juce::Logger::writeToLog ("InstrumentMapping::Constructor - Warning: null sample in group");
        return nullptr;
    }

    if (sample->getAudio().getNumChannels() < 1 || sample->getNumSamples() < 1)
    {
        juce::Logger::writeToLog ("InstrumentMapping::Constructor - Sample audio buffer is empty: "
                                  + (sample->file != juce::File() ? sample->file.getFileName() : sample->state.getProperty ("path").toString()));
        return nullptr;
    }

    auto& group = groups[(size_t) groupIndex];
    // Growing either vector moves the unique_ptrs, not the entries they own, so SampleData
    // pointers already handed out stay valid.
    group.push_back (std::make_unique<SampleData> (std::move (sample)));
    return group.back().get();
}

juce::Range<int> InstrumentMapping::rangeFromBounds (int lo, int hi) noexcept
{
    // The file's bounds are inclusive; a lower bound above the upper one collapses onto it.
    // Stored values can be anything: both are held to MIDI numbers first, so "hi + 1" cannot
    // overflow.
    lo = juce::jlimit (0, 127, lo);
    hi = juce::jlimit (0, 127, hi);
    // 60..64 becomes [60, 65); 70..60 becomes [60, 61); -5..200 is first held to 0..127 and
    // becomes [0, 128).
    return { juce::jmin (lo, hi), hi + 1 };
}

int InstrumentMapping::getNumSamplesInGroup (int groupIndex) const noexcept
{
    return juce::isPositiveAndBelow (groupIndex, getNumGroups()) ? (int) groups[(size_t) groupIndex].size() : 0;
}

// fetch_add answers the value before the increment, so a new mapping with three groups yields 0,
// 1, 2, 0. The step is atomic, so two callers at once get two different turns. A mapping without
// groups leaves the counter alone.
int InstrumentMapping::getNextRoundRobinIndex() noexcept
{
    const int n = getNumGroups();

    if (n == 0)
    {
        SamplerAudioLog::post (SamplerAudioLog::Topic::mappingLookup,
                               SamplerAudioLog::Line() << "InstrumentMapping::getNextRoundRobinIndex - No groups available");
        return -1;
    }

    // Unsigned, so that the counter wraps after 2^32 note-ons without ever going negative.
    return (int) (roundRobinCounter.fetch_add (1u) % (unsigned int) n);
}

InstrumentMapping::SampleData* InstrumentMapping::getSampleForMidi (int note, int velocity, int groupIndex) noexcept
{
    if (groupIndex < 0 || groupIndex >= getNumGroups())
    {
        SamplerAudioLog::post (SamplerAudioLog::Topic::mappingLookup,
                               SamplerAudioLog::Line() << "InstrumentMapping::getSampleForMidi - Invalid group index: " << groupIndex
                                                       << " (total groups: " << getNumGroups() << ")");
        return nullptr;
    }

    // Entries are tried in the order they were added, so where zones overlap the earliest match is
    // played and the later ones are not reached.
    for (auto& entry : groups[(size_t) groupIndex])
    {
        if (entry == nullptr)
        {
            SamplerAudioLog::post (SamplerAudioLog::Topic::mappingLookup,
                                   SamplerAudioLog::Line() << "InstrumentMapping::getSampleForMidi - Warning: null sampleData in group");
            continue;
        }

        if (entry->sample == nullptr)
        {
            SamplerAudioLog::post (SamplerAudioLog::Topic::mappingLookup,
                                   SamplerAudioLog::Line() << "InstrumentMapping::getSampleForMidi - Warning: sampleData has null sample");
            continue;
        }

        if (entry->matches (note, velocity))
            return entry.get();
    }

    SamplerAudioLog::post (SamplerAudioLog::Topic::mappingLookup,
                           SamplerAudioLog::Line() << "InstrumentMapping::getSampleForMidi - No match found for MIDI note: " << note
                                                   << ", velocity: " << velocity << " in instrument: " << name);
    return nullptr;
}

InstrumentMapping::SampleData* InstrumentMapping::findInGroup (int note, int velocity, int groupIndex) const noexcept
{
    if (! juce::isPositiveAndBelow (groupIndex, getNumGroups()))
        return nullptr;

    for (auto& entry : groups[(size_t) groupIndex])
        if (entry != nullptr && entry->sample != nullptr && entry->matches (note, velocity))
            return entry.get();

    return nullptr;
}

// The turn is taken once, whatever the search finds: with three groups and a turn of 2 the groups
// are tried as 2, 0, 1, and the next note-on still starts at 0. findInGroup is used so that groups
// passed over on the way log nothing; only a full miss does.
InstrumentMapping::SampleData* InstrumentMapping::getSampleForNoteOn (int note, int velocity) noexcept
{
    const int group = getNextRoundRobinIndex();

    if (group < 0)
        return nullptr;

    // A group without a zone for this note hands the note to the next group that has one, so
    // no note of the instrument is silent while some group can play it.
    const int n = getNumGroups();

    for (int k = 0; k < n; ++k)
        if (auto* entry = findInGroup (note, velocity, (group + k) % n))
            return entry;

    SamplerAudioLog::post (SamplerAudioLog::Topic::mappingLookup,
                           SamplerAudioLog::Line() << "InstrumentMapping::getSampleForMidi - No match found for MIDI note: " << note
                                                   << ", velocity: " << velocity << " in instrument: " << name);
    return nullptr;
}

InstrumentMapping::Ptr InstrumentMapping::fromGroups (const juce::String& instrumentName, const juce::String& instanceIdText,
                                                      const std::vector<juce::ReferenceCountedArray<Sample>>& groupSamples)
{
    Ptr mapping (new InstrumentMapping (instrumentName, instanceIdText));

    for (const auto& samples : groupSamples)
    {
        // A group is added even when all of its samples are refused, so group indices match those
        // of the input. Such an empty group still takes its turn, and getSampleForNoteOn moves on
        // to the next.
        const int g = mapping->addGroup();

        for (auto* s : samples)
            mapping->addSample (g, s);
    }

    juce::Logger::writeToLog ("InstrumentMapping created for instrument: " + instrumentName + " with "
                              + juce::String (mapping->getNumGroups()) + " groups");
    return mapping;
}

// Kept apart from fromGroups, which may run on a loader thread, while the tree listeners belong to
// the thread that edits the tree.
void InstrumentMapping::attachRanges()
{
    for (auto& group : groups)
        for (auto& entry : group)
            if (entry != nullptr)
                entry->attachRanges();
}
} // namespace brc
