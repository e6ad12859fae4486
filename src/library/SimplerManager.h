#pragma once

#include "core/ObjectList.h"
#include "core/StateListeners.h"
#include "library/SamplerInterface.h"

namespace brc
{
class AudioModule;
class Engine;
class Sampler;
class SampleManager;

/**
    The sample that one engine's samplers play ("SIMPLERA": every voice's "Sampler1", "SIMPLERB":
    every "Sampler2", the mono voice's included). The manager's child of the preset tree holds at
    most one "SAMPLE" naming a library sample by "sampleUuid"; the manager keeps a sample object
    for it, has the sample manager decode it in the background, and gives the loaded sample to
    every registered sampler. It tells the sampler editor through "SampleLoaded", "SampleRemoved"
    and "SamplesRebuilt" (objectID: the sample's object uuid).

    Changes of the element are handled as they happen (not coalesced), so an addition right after
    a removal is never lost. A load that completes for a sample no longer in the list is dropped.
    setSample is one undo step that replaces the element: undoing it brings the previous sample
    back.

    Threads: message thread.
*/
class SimplerManager : public SamplerInterface,
                       public PresetStateListener,
                       public MessageBroadcaster,
                       public MessageListener
{
public:
    SimplerManager (Engine& engine, const juce::Identifier& stateId, juce::ValueTree& presetTree);

    /** Without an engine: the live tree, its undo manager and the sample library. */
    SimplerManager (const juce::Identifier& stateId, juce::ValueTree& presetTree, juce::UndoManager& undoManager, SampleManager& samples);
    ~SimplerManager() override;

    /** Registers one voice's sampler module (not owned; it lives as long as the engine's graph).
        Only brc::Sampler modules are given samples. */
    void addSampler (AudioModule& module);
    const std::vector<AudioModule*>& getSamplers() const noexcept { return samplers; }

    // SamplerInterface
    Sample* getSample (const juce::String& objectUuid) override;
    juce::Array<Sample*> getSamples() override;
    void setSample (const juce::String& libraryUuid) override;
    void removeAllSamples() override;
    int getSampleStatus() override;
    float getPlayPosition() override;
    void addListener (brc::MessageListener* listener, bool posted) override { MessageBroadcaster::addListener (listener, posted); }
    void removeListener (brc::MessageListener* listener) override { MessageBroadcaster::removeListener (listener); }
    SampleDescriptor getMissingSampleDescriptor() override;
    void sampleLoaded (Sample::Ptr sample) override;

    void presetStateChanged (juce::ValueTree&) override {}
    void presetStateReplaced (juce::ValueTree& newState) override;

    /** "AvailableSamplesUpdated" of the sample library refreshes the first sample's record. */
    void messageReceived (const Message& message) override;

    const juce::ValueTree& getElement() const noexcept { return list->parent; }

    /** What the layer's preset asks for that cannot be played, one line per sample: a sample the
        library does not hold (by the name the preset recorded, else its uuid), one whose file is
        not there, or one that was read and gave no audio. Call once the sample manager's loads
        have ended. Empty when nothing is missing. Message thread; reads the file system. */
    juce::StringArray findMissingSounds();

private:
    class SampleList : public ObjectList<Sample>
    {
    public:
        SampleList (SimplerManager& owner, const juce::ValueTree& element);
        ~SampleList() override;

        juce::Identifier getListTypeId() const override { return "SIMPLER"; }
        bool isSuitableType (const juce::ValueTree& child) override;
        Sample* createNewObject (const juce::ValueTree& child) override;
        void deleteObject (Sample* object) override { object->release(); }
        void newObjectAdded (Sample* object) override;
        void objectRemoved (Sample* object) override;
        void objectOrderChanged() override {}
        void listRebuilt() override;

    private:
        SimplerManager& owner;
    };

    juce::ValueTree childOfPresetTree();
    void giveToSamplers (Sample::Ptr sample);
    void send (const char* messageId, const juce::String& objectId = {});
    void load (Sample* sample);

    juce::ValueTree& presetTree;
    juce::UndoManager& undo;
    SampleManager& sampleManager;
    const juce::Identifier stateId;
    std::unique_ptr<SampleList> list;
    std::vector<AudioModule*> samplers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimplerManager)
};
} // namespace brc
