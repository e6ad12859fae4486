#pragma once

#include "core/EventBuffer.h"
#include "core/Identifiers.h"
#include "graph/AudioCable.h"
#include "graph/AudioGraph.h"
#include "graph/CableRouter.h"
#include "graph/DefaultWiring.h"
#include "dsp/ModuleFactory.h"

#include <memory>
#include <optional>

namespace orvelle::graphtest
{
/** A graph built from the whole catalogue with the product's modules (parameters looked up
    through `lookup`, which may be empty: each module then reads its parameters' defaults), a
    cable lock of its own and a router over both. */
struct CatalogueGraph
{
    explicit CatalogueGraph (brc::ParamLookup lookup = {}, bool wire = true)
    {
        graph.buildAudioGraph ([lookup] (const brc::ModuleInfo& info)
                               { return brc::createModule (info, brc::ModuleContext { lookup, nullptr }); });
        router = std::make_unique<brc::CableRouter> (graph, lock);

        if (wire)
        {
            brc::wiring::createDefaultConnections (*router);
            brc::wiring::wireNoiseEnvelopes (*router);
            brc::wiring::setDefaultChannelOffsets (graph);
        }
    }

    brc::Input& input (const juce::String& portId) const
    {
        auto* port = graph.findInput (portId);
        jassert (port != nullptr);
        return *port;
    }

    brc::Output& output (const juce::String& portId) const
    {
        auto* port = graph.findOutput (portId);
        jassert (port != nullptr);
        return *port;
    }

    /** The source port ids of an input's cables, in cable order. */
    juce::StringArray sourcesOf (const juce::String& inputId) const
    {
        juce::StringArray ids;
        for (auto* cable : input (inputId).cables)
            ids.add (cable->source->id);
        return ids;
    }

    int countAllCables() const
    {
        int total = 0;
        for (auto* in : graph.getAllInputs())
            total += in->cables.size();
        return total;
    }

    brc::AudioGraph graph;
    juce::CriticalSection lock;
    std::unique_ptr<brc::CableRouter> router;
};

/** A CONNECTION tree; the amount and invert properties are left out where they are empty. */
inline juce::ValueTree makeConnection (const juce::String& source, const juce::String& destination,
                                       std::optional<double> amount = 1.0, std::optional<bool> invert = {})
{
    juce::ValueTree connection (brc::ids::CONNECTION);
    connection.setProperty (brc::ids::sourceID, source, nullptr);
    connection.setProperty (brc::ids::destID, destination, nullptr);
    if (amount)
        connection.setProperty (brc::ids::amount, *amount, nullptr);
    if (invert)
        connection.setProperty (brc::ids::invert, *invert, nullptr);
    return connection;
}

/** Collects the log lines written while it lives, which keeps them out of the test output. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock sl (lock);
        lines.add (message);
    }

    int countStartingWith (const juce::String& prefix) const
    {
        const juce::ScopedLock sl (lock);
        int n = 0;
        for (const auto& line : lines)
            n += line.startsWith (prefix) ? 1 : 0;
        return n;
    }

    /** The lines logged so far that start with prefix, in order. */
    juce::StringArray linesStartingWith (const juce::String& prefix) const
    {
        const juce::ScopedLock sl (lock);
        juce::StringArray found;
        for (const auto& line : lines)
            if (line.startsWith (prefix))
                found.add (line);
        return found;
    }

    void clear()
    {
        const juce::ScopedLock sl (lock);
        lines.clear();
    }

private:
    juce::Logger* previous;
    juce::CriticalSection lock;
    juce::StringArray lines;
};

/** Fills a port buffer's first samples with a recognisable ramp: value = offset + i * step. */
inline void fillRamp (juce::AudioBuffer<float>& buffer, int channel, float offset, float step, int numSamples)
{
    auto* data = buffer.getWritePointer (channel);
    for (int i = 0; i < numSamples; ++i)
        data[i] = offset + step * (float) i;
}
} // namespace orvelle::graphtest
