#pragma once

#include "params/AudioParam.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace orvelle::paramstest
{
/** The least processor that can own host parameters: no buses, silent. */
class TestProcessor : public juce::AudioProcessor
{
public:
    TestProcessor() = default;

    const juce::String getName() const override { return "ParamsTest"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

/** Stands in for a host: records what the processor tells it. */
class HostRecorder : public juce::AudioProcessorListener
{
public:
    struct Change
    {
        int index;
        float value;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.parameterInfoChanged)
            ++displayUpdates;
    }

    std::vector<Change> changes;
    int displayUpdates = 0;
};

/** Records every audioParamChanged call; an optional hook runs inside the call. */
class RecordingListener : public brc::AudioParam::Listener
{
public:
    struct Call
    {
        juce::String id;
        int index;
        float value;
        int source;
        bool onMessageThread;
    };

    explicit RecordingListener (juce::String listenerName = {}) : name (std::move (listenerName)) {}

    void audioParamChanged (const juce::String& id, int index, float value, int source) override
    {
        calls.push_back ({ id, index, value, source, juce::MessageManager::existsAndIsCurrentThread() });

        if (order != nullptr)
            order->add (name);

        if (onCall)
            onCall();
    }

    using brc::AudioParam::Listener::stopListeningToAllParams;

    juce::String name;
    juce::StringArray* order = nullptr;
    std::function<void()> onCall;
    std::vector<Call> calls;
};
} // namespace orvelle::paramstest
