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

/** Cables coming and going on a module's block-rate inputs between blocks, beside a twin
    whose same inputs never have a cable and are filled by hand with what the cables deliver:
    the two must then sound alike to the bit. Each input runs the same script, started a few
    blocks after the one before it, so that one input's change makes a new plan while the others
    stand: left without a cable and filled by hand, a cable laid at gain 1 (its source steady,
    then cleared), its gain 0 and back to 1, 0.5 (the input then holds the product), the cable
    taken away (the input keeps that product), the input cleared by hand, a cable laid at gain 0
    and taken away again (the input keeps the silence the sum left). What an input delivers is
    worked out from those rules alone: a sum that adds nothing clears the input; one cable of
    gain 1 is its source, sounding or cleared (the input's own buffer untouched: the module
    reads in place); otherwise the input holds the gain times the source; without a cable it
    keeps what it holds. Every source holds one value per block. */
class CableChangesBeside
{
public:
    CableChangesBeside (brc::AudioModule& cabledModule, brc::AudioModule& writtenModule, std::vector<const char*> inputPorts)
        : cabled (cabledModule), written (writtenModule), ports (std::move (inputPorts)), sources ((int) ports.size())
    {
        EXPECT_TRUE (cabled.readsInputsInPlace());

        for (auto* port : ports)
        {
            own.push_back (0.0f);
            cables.push_back (nullptr);
            EXPECT_NE (cabled.getInput (port), nullptr) << port;
        }
    }

    /** The number of blocks the script takes. */
    int numBlocks() const noexcept { return (int) (std::size (script) + 3 * ports.size()); }

    /** Makes the changes of block b, fills the sources and the twin's inputs; describes them. */
    std::string beginBlock (int b)
    {
        std::string what = "block " + std::to_string (b);

        for (size_t k = 0; k < ports.size(); ++k)
        {
            const int step = b - 3 * (int) k;
            const Step s = step >= 0 && step < (int) std::size (script) ? script[(size_t) step] : Step::hold;
            const float value = 0.03f + 0.011f * (float) b + 0.1f * (float) k;
            auto& input = *cabled.getInput (ports[k]);
            what += std::string (", ") + ports[k] + " " + nameOf (s);

            switch (s)
            {
                case Step::hold:
                    break;
                case Step::fillByHand:
                    own[k] = value;
                    setInput (cabled, ports[k], value);
                    break;
                case Step::clearByHand:
                    own[k] = 0.0f;
                    input.buffer.clear();
                    break;
                case Step::layAtOne:
                case Step::layAtZero:
                    cables[k] = new brc::AudioCable (&input, sources.getOutputs()[(int) k]);
                    cables[k]->gain = s == Step::layAtOne ? 1.0f : 0.0f;
                    input.cables.add (cables[k]);
                    break;
                case Step::gainZero:
                case Step::gainOne:
                case Step::gainHalf:
                    cables[k]->gain = s == Step::gainZero ? 0.0f : s == Step::gainOne ? 1.0f : 0.5f;
                    cabled.cableGainChanged (*cables[k]);
                    break;
                case Step::takeAway:
                    input.cables.clear();
                    cables[k] = nullptr;
                    break;
                case Step::sourceCleared:
                    break;
            }

            const bool sourceSounds = s != Step::sourceCleared;

            if (sourceSounds)
                sources.fill ((int) k, value);
            else
                sources.getOutputs()[(int) k]->buffer.clear();

            float delivered = own[k];

            if (cables[k] != nullptr)
            {
                const float g = cables[k]->getGain();

                if (g == 1.0f)
                    delivered = sourceSounds ? value : 0.0f; // the source itself, cleared or not
                else
                    delivered = own[k] = sourceSounds && g != 0.0f ? value * g : 0.0f;
            }

            if (delivered == 0.0f)
                written.getInput (ports[k])->buffer.clear();
            else
                setInput (written, ports[k], delivered);
        }

        return what;
    }

private:
    enum class Step
    {
        hold,
        fillByHand,
        layAtOne,
        sourceCleared,
        gainZero,
        gainOne,
        gainHalf,
        takeAway,
        clearByHand,
        layAtZero
    };

    static constexpr Step script[] = { Step::fillByHand, Step::hold,     Step::layAtOne,    Step::hold,      Step::sourceCleared,
                                       Step::hold,       Step::gainZero, Step::gainOne,     Step::gainHalf,  Step::hold,
                                       Step::takeAway,   Step::hold,     Step::clearByHand, Step::fillByHand, Step::layAtZero,
                                       Step::hold,       Step::takeAway, Step::hold,        Step::layAtOne };

    static const char* nameOf (Step s)
    {
        switch (s)
        {
            case Step::hold: return "as it was";
            case Step::fillByHand: return "filled by hand";
            case Step::layAtOne: return "a cable laid at gain 1";
            case Step::sourceCleared: return "its source cleared";
            case Step::gainZero: return "gain 0";
            case Step::gainOne: return "gain 1";
            case Step::gainHalf: return "gain 0.5";
            case Step::takeAway: return "its cable taken away";
            case Step::clearByHand: return "cleared by hand";
            case Step::layAtZero: return "a cable laid at gain 0";
        }

        return "";
    }

    brc::AudioModule& cabled;
    brc::AudioModule& written;
    const std::vector<const char*> ports;
    SourceModule sources;
    std::vector<float> own;
    std::vector<brc::AudioCable*> cables;
};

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
