#pragma once

#include "DspTestSupport.h"

#include "core/EventBuffer.h"
#include "dsp/ModuleFactory.h"
#include "dsp/sources/MultiSampler.h"
#include "dsp/sources/SamplerAudioLog.h"
#include "graph/ModuleCatalogue.h"
#include "library/InstrumentMapping.h"
#include "library/Sample.h"
#include "params/ModuleParameterCreators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <memory>
#include <vector>

/*  Helpers of the sampler tests: the real host parameters, catalogue records, samples made from
    generated signals, event buffers, a capture of the log, and independent measurements
    (RMS, a fine DTFT peak search for frequency).
*/
namespace orvelle::samplertest
{
constexpr double pi = 3.14159265358979323846;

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

    /** Sets the plain value (snapped to the parameter's range, as a host would). */
    void set (const juce::String& id, float plainValue) const
    {
        auto* p = find (id);
        ASSERT_NE (p, nullptr) << id.toStdString();
        p->setValue (p->convertTo0to1 (plainValue));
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

using orvelle::dsptest::recordFor;

/** The module of that id from the central factory, as the expected class. */
template <typename ModuleClass>
std::unique_ptr<ModuleClass> makeModule (const juce::String& moduleId, const brc::ModuleContext& context)
{
    return orvelle::dsptest::makeModuleFromRecord<ModuleClass> (recordFor (moduleId), context);
}

/** Fills a port (without cables) with a constant; it keeps it from block to block. */
inline void fillPort (brc::Node& port, float value)
{
    juce::FloatVectorOperations::fill (port.buffer.getWritePointer (0), value, port.buffer.getNumSamples());
}

//==============================================================================
/** A mono or stereo buffer from a generator of (channel, frame). */
inline juce::AudioBuffer<float> makeSignal (int channels, int frames, const std::function<float (int, int)>& generator)
{
    juce::AudioBuffer<float> b (channels, frames);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            b.setSample (c, i, generator (c, i));

    return b;
}

inline juce::AudioBuffer<float> sine (double frequency, double rate, int frames, float amplitude = 0.5f, int channels = 2)
{
    return makeSignal (channels, frames, [=] (int, int i) { return amplitude * (float) std::sin (2.0 * pi * frequency * i / rate); });
}

/** A sample with the given audio, rate and properties (set on its tree before it is made). */
inline brc::Sample::Ptr makeSample (const juce::AudioBuffer<float>& audio, double rate,
                                    const std::vector<std::pair<juce::Identifier, juce::var>>& properties = {})
{
    juce::ValueTree tree ("SAMPLE");

    for (const auto& [key, value] : properties)
        tree.setProperty (key, value, nullptr);

    brc::Sample::Ptr sample (new brc::Sample (tree));
    sample->setAudio (audio, rate);
    return sample;
}

/** A sample whose frame i holds i on every channel (exact for positions below 2^24). */
inline brc::Sample::Ptr rampSample (int frames, int channels = 2,
                                    const std::vector<std::pair<juce::Identifier, juce::var>>& properties = {})
{
    return makeSample (makeSignal (channels, frames, [] (int, int i) { return (float) i; }), 44100.0, properties);
}

/** A sample holding a constant. */
inline brc::Sample::Ptr constantSample (float value, int frames, const std::vector<std::pair<juce::Identifier, juce::var>>& properties = {})
{
    return makeSample (makeSignal (2, frames, [value] (int, int) { return value; }), 44100.0, properties);
}

//==============================================================================
inline brc::MidiEvent noteOn (int note, int velocity, int position, int kind = 1)
{
    brc::MidiEvent e (kind, note, velocity, 0);
    e.setSamplePosition (position);
    return e;
}

inline brc::MidiEvent controller (int number, int value, int position)
{
    brc::MidiEvent e (3, number, value, 0);
    e.setSamplePosition (position);
    return e;
}

//==============================================================================
/** The two outputs of a module, appended block after block. */
struct Rendered
{
    std::vector<float> left, right;
};

/** A sampler-family module (made by the derived fixture) rendered in blocks of 64 samples. */
template <typename ModuleClass>
struct ModuleBlockFixture : public ::testing::Test
{
    ParamSet params;
    std::unique_ptr<ModuleClass> module;
    EventBuffer events;
    juce::AudioBuffer<float> levelBuffer { 2, 64 };

    /** Sets "keyfollow_in" of m (default: the fixture's module) to the key's value. */
    void playKey (int note, ModuleClass* m = nullptr)
    {
        fillPort (*(m != nullptr ? m : module.get())->getInput ("keyfollow_in"), (float) (note - 60) / 48.0f);
    }

    /** One block of m (default: the fixture's module) with the given events; appends the outputs. */
    void block (Rendered& r, std::initializer_list<brc::MidiEvent> blockEvents = {}, ModuleClass* m = nullptr)
    {
        auto& target = m != nullptr ? *m : *module;
        events.clear();

        for (const auto& e : blockEvents)
            events.addEvent (e);

        target.processBlock (events, levelBuffer, 64);
        const auto* l = target.getOutput ("out0")->buffer.getReadPointer (0);
        const auto* rr = target.getOutput ("out1")->buffer.getReadPointer (0);
        r.left.insert (r.left.end(), l, l + 64);
        r.right.insert (r.right.end(), rr, rr + 64);
    }
};

/** The fixture over voice 0's "MultiSampler1": on, no pan spread, prepared at 44.1 kHz with
    64-sample blocks. */
struct MultiSamplerBlockFixture : public ModuleBlockFixture<brc::MultiSampler>
{
    void SetUp() override
    {
        params.set ("Synth-MultiSampler1-On", 1.0f);
        params.set ("Synth-MultiSampler1-PanSpread", 0.0f);
        module = makeModule<brc::MultiSampler> ("Synth-Voice0-MultiSampler1", params.context());
        ASSERT_NE (module, nullptr);
        module->prepare (44100.0, 64);
    }
};

//==============================================================================
/** Collects log lines while alive; the sampler log's queue is flushed into it on demand. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger())
    {
        brc::SamplerAudioLog::instance().flush();
        brc::SamplerAudioLog::instance().resetRateLimits();
        juce::Logger::setCurrentLogger (this);
    }

    ~LogCapture() override
    {
        juce::Logger::setCurrentLogger (previous);
        brc::SamplerAudioLog::instance().resetRateLimits();
    }

    void logMessage (const juce::String& message) override { lines.add (message); }

    /** Flushes the audio-thread log, then answers whether a line contains the text. */
    bool contains (const juce::String& text)
    {
        brc::SamplerAudioLog::instance().flush();

        for (const auto& l : lines)
            if (l.contains (text))
                return true;

        return false;
    }

    int count (const juce::String& text)
    {
        brc::SamplerAudioLog::instance().flush();
        int n = 0;

        for (const auto& l : lines)
            if (l.contains (text))
                ++n;

        return n;
    }

    juce::StringArray lines;

private:
    juce::Logger* previous;
};

//==============================================================================
inline double rms (const std::vector<float>& x, size_t from = 0, size_t to = 0)
{
    if (to == 0 || to > x.size())
        to = x.size();

    double sum = 0.0;

    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * (double) x[i];

    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}

inline double peakAbs (const std::vector<float>& x, size_t from = 0, size_t to = 0)
{
    if (to == 0 || to > x.size())
        to = x.size();

    double p = 0.0;

    for (size_t i = from; i < to; ++i)
        p = std::max (p, (double) std::abs (x[i]));

    return p;
}

/** |DTFT| of a Hann-windowed stretch at one frequency. */
inline double windowedMagnitude (const std::vector<float>& x, size_t from, size_t to, double frequency, double rate)
{
    std::complex<double> acc {};
    const auto n = (double) (to - from);

    for (size_t i = from; i < to; ++i)
    {
        const double k = (double) (i - from);
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * k / n);
        acc += (double) x[i] * w * std::polar (1.0, -2.0 * pi * frequency * k / rate);
    }

    return std::abs (acc);
}

/** The frequency of the strongest component between lo and hi Hz: a coarse scan then a golden
    section search of the windowed DTFT. Independent of any FFT in the code under test. */
inline double dominantFrequency (const std::vector<float>& x, double rate, double lo, double hi, size_t from = 0, size_t to = 0)
{
    if (to == 0 || to > x.size())
        to = x.size();

    const int steps = 400;
    double best = lo, bestMagnitude = -1.0;

    for (int s = 0; s <= steps; ++s)
    {
        const double f = lo + (hi - lo) * s / steps;
        const double m = windowedMagnitude (x, from, to, f, rate);

        if (m > bestMagnitude)
        {
            bestMagnitude = m;
            best = f;
        }
    }

    double a = best - (hi - lo) / steps, b = best + (hi - lo) / steps;
    const double g = 0.6180339887498949;

    for (int it = 0; it < 60; ++it)
    {
        const double c = b - g * (b - a), d = a + g * (b - a);

        if (windowedMagnitude (x, from, to, c, rate) > windowedMagnitude (x, from, to, d, rate))
            b = d;
        else
            a = c;
    }

    return 0.5 * (a + b);
}

inline double gainToDb (double g)
{
    return 20.0 * std::log10 (std::max (g, 1.0e-12));
}
} // namespace orvelle::samplertest
