#pragma once

#include "core/Message.h"
#include "library/Sample.h"

namespace brc
{
/**
    What the sampler editor and the sample loader see of a sample-playing manager: the simple
    sampler manager of one engine, or the instrument manager of one layer.

    Threads: message thread, except where a function says otherwise.
*/
class SamplerInterface
{
public:
    virtual ~SamplerInterface() = default;

    /** The sample whose object uuid (text) is given, or null. */
    virtual Sample* getSample (const juce::String& objectUuid) = 0;

    /** The samples in list order (no references taken). */
    virtual juce::Array<Sample*> getSamples() = 0;

    /** The library sample of that uuid becomes the one played. */
    virtual void setSample (const juce::String& libraryUuid) = 0;

    virtual void removeAllSamples() = 0;

    /** 0: a sample's file is missing; 1: ready; 2: loading; 3: failed; 4: no sample. */
    virtual int getSampleStatus() = 0;

    /** The play position to draw, 0-1 of the sample's length. Reads the players without a lock. */
    virtual float getPlayPosition() = 0;

    virtual void addListener (brc::MessageListener* listener, bool posted) = 0;
    virtual void removeListener (brc::MessageListener* listener) = 0;

    /** A copy of the descriptor of the first sample whose file is missing (default when none). */
    virtual SampleDescriptor getMissingSampleDescriptor() = 0;

    /** The sample's audio has been loaded for this manager. */
    virtual void sampleLoaded (Sample::Ptr sample) = 0;

    static constexpr int statusMissing = 0, statusReady = 1, statusLoading = 2, statusFailed = 3, statusEmpty = 4;
};
} // namespace brc
