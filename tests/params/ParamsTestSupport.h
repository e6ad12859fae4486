#pragma once

#include "params/AudioParam.h"
#include "support/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace orvelle::paramstest
{
/** The least processor that can own host parameters (silent, with JUCE's default buses). */
using TestProcessor = orvelle::test::BareProcessor;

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
