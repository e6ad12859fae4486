#pragma once

#include "core/EventBuffer.h"
#include "graph/AudioCable.h"
#include "params/ModuleParameterCreators.h"
#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

/*  Helpers of the modulator tests: the real host parameters of the whole catalogue (made the
    way the parameter manager makes them, without a processor), catalogue records by module id,
    modules made through the central factory, cables between ports, a source module that
    plays prepared samples, and a renderer that runs modules in order one sub-block at a time.
*/
namespace orvelle::dsptest
{
/** Every module parameter of the catalogue, found by id. */
class ParamSet
{
public:
    ParamSet()
    {
        params = brc::createAllParameters (presetTree, nullptr);

        for (auto& p : params)
            byId[p->getParameterID()] = p.get();
    }

    brc::AudioParam* find (const juce::String& id) const
    {
        const auto it = byId.find (id);
        return it != byId.end() ? it->second : nullptr;
    }

    brc::AudioParam& get (const juce::String& id) const
    {
        auto* p = find (id);
        EXPECT_NE (p, nullptr) << id.toStdString();
        return *p;
    }

    /** Sets the plain value (snapped to the parameter's range, as a host would). */
    void set (const juce::String& id, float plainValue) const
    {
        auto& p = get (id);
        p.setValue (p.convertTo0to1 (plainValue));
    }

    brc::ModuleContext context() const
    {
        brc::ModuleContext c;
        c.lookupParam = [this] (const juce::String& id) { return find (id); };
        return c;
    }

private:
    juce::ValueTree presetTree { "PRESET" };
    brc::ParameterList params;
    std::map<juce::String, brc::AudioParam*> byId;
};

/** The module of that id from the central factory, cast to the expected class (null and a
    test failure when the factory made something else). */
template <typename ModuleClass>
std::unique_ptr<ModuleClass> makeModule (const juce::String& moduleId, const brc::ModuleContext& context)
{
    return makeModuleFromRecord<ModuleClass> (recordFor (moduleId), context);
}

inline brc::Input& inputOf (brc::AudioModule& module, const juce::String& port)
{
    auto* in = module.getInput (port);
    EXPECT_NE (in, nullptr) << port.toStdString();
    return *in;
}

inline brc::Output& outputOf (brc::AudioModule& module, const juce::String& port)
{
    auto* out = module.getOutput (port);
    EXPECT_NE (out, nullptr) << port.toStdString();
    return *out;
}

/** A fixed cable from an output to an input (gain 1), owned by the input. */
inline void connect (brc::AudioModule& from, const juce::String& outputPort, brc::AudioModule& to,
                     const juce::String& inputPort)
{
    auto& out = outputOf (from, outputPort);
    auto& in = inputOf (to, inputPort);
    in.cables.add (new brc::AudioCable (&in, &out));
}

/** Fills an input port (no cables) with a constant over its whole buffer. */
inline void fillPort (brc::Node& port, float value)
{
    juce::FloatVectorOperations::fill (port.buffer.getWritePointer (0), value, port.buffer.getNumSamples());
}

/** A test source: its outputs "out0".."out<n-1>" play what the test puts in their signals, one
    sample after another across blocks (the last value repeats when a signal runs out). */
class SignalSource : public brc::AudioModule
{
public:
    explicit SignalSource (int numOutputs) : AudioModule (makeInfo()), count (numOutputs)
    {
        signals.resize ((size_t) numOutputs);
        initialise();
    }

    void createPorts() override
    {
        for (int k = 0; k < count; ++k)
            addOutput ("out" + juce::String (k));
    }

    void processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples) override
    {
        for (int k = 0; k < count; ++k)
        {
            const auto& signal = signals[(size_t) k];
            auto* dest = outputs[k]->buffer.getWritePointer (0);

            for (int i = 0; i < numSamples; ++i)
            {
                const auto index = position + (size_t) i;
                dest[i] = signal.empty() ? 0.0f : signal[juce::jmin (index, signal.size() - 1)];
            }
        }

        position += (size_t) numSamples;
    }

    void processInactive (int, juce::AudioBuffer<float>&) override {}

    std::vector<std::vector<float>> signals;
    size_t position = 0;

private:
    static brc::ModuleInfo makeInfo()
    {
        brc::ModuleInfo info;
        info.id = "Test-Source0-SignalSource1";
        info.type = "SignalSource";
        info.instance = "SignalSource1";
        return info;
    }

    const int count;
};

/** Runs modules in the given order, one sub-block at a time, the way a graph group does
    (processInactive when a module is inactive or disabled). */
struct BlockRenderer
{
    std::vector<brc::AudioModule*> modules;
    juce::AudioBuffer<float> levelBuffer { 4, brc::Node::maxBlockSize };
    EventBuffer events;

    void prepare (double sampleRate, int blockSize)
    {
        for (auto* m : modules)
            m->prepare (sampleRate, blockSize);
    }

    void renderBlock (int numSamples)
    {
        events.clear();
        levelBuffer.clear();

        for (auto* m : modules)
        {
            if (! m->isActive() || m->isDisabled())
                m->processInactive (numSamples, levelBuffer);
            else
                m->processBlock (events, levelBuffer, numSamples);
        }
    }
};

/** A ctest-friendly test name: the row index and the label's letters and digits. */
inline std::string caseName (size_t index, const juce::String& label)
{
    juce::String name;

    for (auto c : label)
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
            name << juce::String::charToString (c);

    return juce::String ((int) index).paddedLeft ('0', 2).toStdString() + "_" + name.toStdString();
}

/** Appends the first numSamples samples of a port to a recording. */
inline void record (const brc::Node& port, int numSamples, std::vector<float>& into)
{
    const auto* data = port.buffer.getReadPointer (0);
    into.insert (into.end(), data, data + numSamples);
}
} // namespace orvelle::dsptest
