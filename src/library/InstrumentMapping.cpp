#include "library/InstrumentMapping.h"

#include "dsp/sources/SamplerAudioLog.h"

namespace brc
{
InstrumentMapping::SampleData::SampleData (Sample::Ptr sampleToPlay)
    : sample (std::move (sampleToPlay))
{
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
                break;
            }
        }

        keyRange = rangeFromBounds (bounds[0], bounds[1]);
        velocityRange = rangeFromBounds (bounds[2], bounds[3]);
    }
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
                                  + sample->state.getProperty ("path").toString());
        return nullptr;
    }

    auto& group = groups[(size_t) groupIndex];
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
    return { juce::jmin (lo, hi), hi + 1 };
}

int InstrumentMapping::getNumSamplesInGroup (int groupIndex) const noexcept
{
    return juce::isPositiveAndBelow (groupIndex, getNumGroups()) ? (int) groups[(size_t) groupIndex].size() : 0;
}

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

    for (auto& entry : groups[(size_t) groupIndex])
    {
        if (entry == nullptr)
            continue;

        if (entry->sample == nullptr)
            continue;

        if (entry->keyRange.contains (note) && entry->velocityRange.contains (velocity))
            return entry.get();
    }

    SamplerAudioLog::post (SamplerAudioLog::Topic::mappingLookup,
                           SamplerAudioLog::Line() << "InstrumentMapping::getSampleForMidi - No match found for MIDI note: " << note
                                                   << ", velocity: " << velocity << " in instrument: " << name);
    return nullptr;
}
} // namespace brc
