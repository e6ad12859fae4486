#pragma once

#include "core/EventBuffer.h"
#include "graph/AudioCable.h"
#include "params/ModuleParameterCreators.h"
#include "params/ParameterIds.h"
#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

/*  Fixtures of the oscillator, filter and noise module tests: one module made through the
    factory with its real host parameters (as the parameter creators make them), plain-value
    setters, a source module whose outputs a test fills, and cables. */
namespace orvelle::osctest
{
using dsptest::recordFor;

/** The host parameters of one catalogue module. */
class ModuleParams
{
public:
    explicit ModuleParams (const brc::ModuleInfo& moduleRecord) : record (moduleRecord)
    {
        brc::createModuleParameters (tree, nullptr, list, record);
        for (auto& p : list)
            byId[p->getParameterID()] = p.get();
    }

    brc::AudioParam* find (const juce::String& id) const
    {
        const auto it = byId.find (id);
        return it != byId.end() ? it->second : nullptr;
    }

    brc::AudioParam& operator[] (const char* key) const
    {
        auto* p = find (brc::buildModuleParamId (record, key));
        if (p == nullptr)
            ADD_FAILURE() << "no parameter " << key;
        return *p;
    }

    /** Sets a plain value, snapped to the parameter's range as a host would. */
    void set (const char* key, float plainValue) const
    {
        auto& p = (*this)[key];
        p.setValue (p.convertTo0to1 (plainValue));
    }

    brc::ModuleContext context() const
    {
        brc::ModuleContext c;
        c.lookupParam = [this] (const juce::String& id) { return find (id); };
        return c;
    }

    const brc::ModuleInfo record;

private:
    juce::ValueTree tree { "PARAMS" };
    brc::ParameterList list;
    std::map<juce::String, brc::AudioParam*> byId;
};

/** A module with outputs "out0" .. "out<n-1>" that a test writes directly. */
class SourceModule final : public brc::AudioModule
{
public:
    explicit SourceModule (int numOutputs) : AudioModule (makeRecord()), count (numOutputs) { initialise(); }

    void createPorts() override
    {
        for (int i = 0; i < count; ++i)
            addOutput ("out" + juce::String (i));
    }

    void processBlock (EventBuffer&, juce::AudioBuffer<float>&, int) override {}
    void processInactive (int, juce::AudioBuffer<float>&) override {}

    void fill (int output, float value)
    {
        outputs[output]->buffer.clear();
        juce::FloatVectorOperations::fill (outputs[output]->buffer.getWritePointer (0), value, brc::Node::maxBlockSize);
    }

private:
    static brc::ModuleInfo makeRecord()
    {
        brc::ModuleInfo info;
        info.id = "Test-Source1";
        info.type = "Source";
        return info;
    }

    const int count;
};

inline void connect (brc::Output& from, brc::Input& to)
{
    to.cables.add (new brc::AudioCable (&to, &from));
}

/** Fills an unconnected input (which keeps its samples from block to block). */
inline void setInput (brc::AudioModule& module, const char* port, float value)
{
    auto* in = module.getInput (port);
    ASSERT_NE (in, nullptr) << port;
    juce::FloatVectorOperations::fill (in->buffer.getWritePointer (0), value, brc::Node::maxBlockSize);
}

/** Renders blocks of 64 samples and collects the named outputs. */
struct Capture
{
    std::vector<float> left, right, third;
};

inline Capture renderModule (brc::AudioModule& module, int numSamples, const char* leftPort = "out0",
                             const char* rightPort = "out1", const char* thirdPort = nullptr)
{
    Capture capture;
    EventBuffer events;
    juce::AudioBuffer<float> levelBuffer (2, 64);
    auto* l = module.getOutput (leftPort);
    auto* r = module.getOutput (rightPort);
    auto* t = thirdPort != nullptr ? module.getOutput (thirdPort) : nullptr;

    for (int done = 0; done < numSamples; done += 64)
    {
        const int n = std::min (64, numSamples - done);
        levelBuffer.clear();

        if (module.isActive() && ! module.isDisabled())
            module.processBlock (events, levelBuffer, n);
        else
            module.processInactive (n, levelBuffer);

        capture.left.insert (capture.left.end(), l->buffer.getReadPointer (0), l->buffer.getReadPointer (0) + n);
        capture.right.insert (capture.right.end(), r->buffer.getReadPointer (0), r->buffer.getReadPointer (0) + n);
        if (t != nullptr)
            capture.third.insert (capture.third.end(), t->buffer.getReadPointer (0), t->buffer.getReadPointer (0) + n);
    }

    return capture;
}

template <typename ModuleClass>
std::unique_ptr<ModuleClass> makeModule (const ModuleParams& params)
{
    return dsptest::makeModuleFromRecord<ModuleClass> (params.record, params.context());
}

inline double rms (const std::vector<float>& x, size_t from = 0, size_t to = 0)
{
    if (to == 0)
        to = x.size();
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (std::max<size_t> (1, to - from)));
}
} // namespace orvelle::osctest
