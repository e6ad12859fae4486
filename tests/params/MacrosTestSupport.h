/*
 * Sets up real parameters and macros for the tests and records what they send out. MacroRig makes
 * the parameter manager first, because the macro manager is built on it, and takes the two down in
 * reverse order. Tests then move parameters by id and read the mappings from the preset. The
 * recorders are listeners that keep what they are told, for a test to compare afterwards.
 */
#pragma once

#include "core/Message.h"
#include "library/PresetManager.h"
#include "params/MacroManager.h"
#include "params/ParameterManager.h"
#include "ParamsTestSupport.h"

#include <memory>
#include <set>
#include <vector>

namespace orvelle::macrostest
{
/** The parameters and the macros over a small processor and a real preset manager, as the engine
    wires them. */
struct MacroRig
{
    MacroRig()
    {
        parameters = std::make_unique<brc::ParameterManager> (processor, presets);
        macros = std::make_unique<brc::MacroManager> (*parameters, presets);
    }

    ~MacroRig()
    {
        macros.reset();
        parameters.reset();
    }

    // The id must name an existing parameter, since the result is a reference and cannot stand for
    // "not found".
    brc::AudioParam& param (const juce::String& id) const
    {
        auto* p = parameters->getParam (id);
        jassert (p != nullptr);
        return *p;
    }

    // Looks the node up on every call, so it follows a replaced preset. Without such a child the
    // returned tree is invalid.
    juce::ValueTree mappingsTree()
    {
        return presets.getPresetState().getChildWithName (brc::ids::MACROMAPPINGS);
    }

    paramstest::TestProcessor processor;
    brc::PresetManager presets;
    std::unique_ptr<brc::ParameterManager> parameters;
    std::unique_ptr<brc::MacroManager> macros;
};

/** Records the messages a broadcaster delivers on the message thread. */
class MessageRecorder : public brc::MessageListener
{
public:
    struct Received
    {
        juce::String id;
        juce::String objectID;
    };

    void messageReceived (const brc::Message& message) override
    {
        received.push_back ({ message.getMessageID(), message.tree.getProperty (brc::ids::objectID).toString() });
    }

    bool has (const juce::String& id) const
    {
        for (const auto& r : received)
            if (r.id == id)
                return true;
        return false;
    }

    std::vector<Received> received;
};

/** Remembers which parameters received a change with a given source. */
class SourceRecorder : public brc::AudioParam::Listener
{
public:
    explicit SourceRecorder (int sourceToRecord) : source (sourceToRecord) {}
    ~SourceRecorder() override { stopListeningToAllParams(); }

    void listenTo (const std::vector<brc::AudioParam*>& params)
    {
        for (auto* p : params)
            p->addListener (this);
    }

    void audioParamChanged (const juce::String& id, int, float, int changeSource) override
    {
        // The set keeps an id once, however many changes arrive.
        if (changeSource == source)
            ids.insert (id);
    }

    const int source;
    std::set<juce::String> ids;
};
} // namespace orvelle::macrostest
