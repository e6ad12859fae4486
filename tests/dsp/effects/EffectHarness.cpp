/*
 * Builds test signals, measures them and runs a single catalogue module outside the full graph.
 * The rig looks up the module's record, creates the parameters, then the module, which finds its
 * parameters through the rig. After prepare, run writes each input signal block by block into the
 * outputs of a dummy feeder module, which cables join to the tested module's inputs, and collects
 * what the module leaves in its output buffers. Cables and module state persist between runs, so a
 * second run carries on where the first stopped.
 */
#include "EffectHarness.h"

#include "graph/AudioCable.h"
#include "graph/ModuleCatalogue.h"
#include "params/ParameterIds.h"
#include "support/AllocationCounting.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <random>

namespace orvelle::fxtest
{
namespace
{
// Resolves the optional end of a range: a negative end means the whole signal and a too large one
// is cut. For 100 samples, -1 and 250 both give 100, while 40 stays 40.
int endOf (const Signal& signal, int end)
{
    return end < 0 || end > (int) signal.size() ? (int) signal.size() : end;
}
} // namespace

//==============================================================================
Signal impulse (int length, float amplitude, int at)
{
    Signal s ((size_t) juce::jmax (0, length), 0.0f);

    // A position outside the signal gives plain silence instead of an error.
    if (juce::isPositiveAndBelow (at, length))
        s[(size_t) at] = amplitude;

    return s;
}

Signal sine (int length, double frequencyHz, double sampleRate, float amplitude, double phase)
{
    Signal s ((size_t) juce::jmax (0, length));

    // The angle is computed afresh from the index in double precision, so no phase error builds up
    // over long signals. The phase is in radians.
    for (size_t n = 0; n < s.size(); ++n)
        s[n] = amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * frequencyHz * (double) n / sampleRate + phase));

    return s;
}

Signal noise (int length, std::uint32_t seed, float amplitude)
{
    // A fixed mapping of the generator's words, so the noise does not depend on the standard
    // library's distributions.
    std::mt19937 generator (seed);
    Signal s ((size_t) juce::jmax (0, length));

    // Maps a 32-bit word onto -1 to 1 with both ends included: 0 gives -1, and 4294967295 /
    // 2147483647.5 - 1 gives 1.
    for (auto& x : s)
        x = amplitude * static_cast<float> ((double) generator() / 2147483647.5 - 1.0);

    return s;
}

Signal silence (int length)
{
    return Signal ((size_t) juce::jmax (0, length), 0.0f);
}

Signal slice (const Signal& signal, int start, int end)
{
    // The end is settled first because the start is limited by it; a start past the end gives an
    // empty signal, not an invalid range.
    end = endOf (signal, end);
    start = juce::jlimit (0, end, start);
    return Signal (signal.begin() + start, signal.begin() + end);
}

//==============================================================================
double rms (const Signal& signal, int start, int end)
{
    // The start is used as it is and must not be negative. An empty range gives 0, which avoids
    // dividing by zero.
    end = endOf (signal, end);
    double sum = 0.0;

    for (int n = start; n < end; ++n)
        sum += (double) signal[(size_t) n] * signal[(size_t) n];

    return end > start ? std::sqrt (sum / (end - start)) : 0.0;
}

double peak (const Signal& signal, int start, int end)
{
    end = endOf (signal, end);
    double p = 0.0;

    for (int n = start; n < end; ++n)
        p = std::max (p, (double) std::abs (signal[(size_t) n]));

    return p;
}

double toDb (double gain)
{
    // Silence gives -1000 dB instead of minus infinity, so differences and comparisons stay
    // finite. The gain is an amplitude: 0.1 gives -20 dB.
    return gain > 0.0 ? 20.0 * std::log10 (gain) : -1000.0;
}

// Correlates the range with one complex tone, so the frequency need not fall on an FFT bin.
// Without the window the range should span whole cycles, or leakage distorts the reading; the Hann
// window reduces leakage from other tones.
double amplitudeAt (const Signal& signal, double frequencyHz, double sampleRate, int start, int end, bool windowed)
{
    end = endOf (signal, end);
    const int n = end - start;

    if (n <= 0)
        return 0.0;

    std::complex<double> sum;
    double weightSum = 0.0;
    const double w = juce::MathConstants<double>::twoPi * frequencyHz / sampleRate;

    for (int i = 0; i < n; ++i)
    {
        const double weight = windowed ? 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / n) : 1.0;
        weightSum += weight;
        sum += weight * (double) signal[(size_t) (start + i)] * std::polar (1.0, -w * i);
    }

    // A real tone splits its amplitude between positive and negative frequency, hence the factor
    // 2; dividing by the weights undoes the window's loss. A sine of amplitude 0.5 reads about
    // 0.5, but at 0 Hz a constant reads double.
    return 2.0 * std::abs (sum) / weightSum;
}

std::vector<double> spectrum (const Signal& signal, int order, int start)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    // The transform works in place and needs room for twice as many floats as there are samples.
    std::vector<float> data ((size_t) size * 2, 0.0f);
    double weightSum = 0.0;

    for (int i = 0; i < size; ++i)
    {
        const double weight = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / size);
        weightSum += weight;
        const int index = start + i;
        // Samples past the end count as zero, so a signal shorter than the frame is padded. The
        // start must not be negative.
        data[(size_t) i] = index < (int) signal.size() ? static_cast<float> (weight * signal[(size_t) index]) : 0.0f;
    }

    fft.performFrequencyOnlyForwardTransform (data.data(), true);

    // Bins from 0 Hz up to half the sample rate, both included: order 10 gives 1024 samples and
    // 513 magnitudes, with bin k at k * sampleRate / 1024.
    std::vector<double> magnitudes ((size_t) size / 2 + 1);

    for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = 2.0 * data[k] / weightSum;

    return magnitudes;
}

// Finds when the energy still to come has dropped by dropDb, not when the level first dips, so a
// gap between echoes does not end the decay early. For { 1, 0.1 } and 20 dB the total is 1.01 and
// the limit 0.0101; after one sample 0.01 remains, so the result is one sample's time. Silence
// gives -1.
double decayTime (const Signal& signal, double sampleRate, double dropDb)
{
    double total = 0.0;

    for (auto x : signal)
        total += (double) x * x;

    if (total <= 0.0)
        return -1.0;

    // Energy is a squared quantity, so the decibels are divided by 10, not 20: 60 dB leaves a
    // millionth.
    const double limit = total * std::pow (10.0, -dropDb / 10.0);
    double remaining = total;

    for (size_t n = 0; n < signal.size(); ++n)
    {
        if (remaining <= limit)
            return (double) n / sampleRate;

        remaining -= (double) signal[n] * signal[n];
    }

    return remaining <= limit ? (double) signal.size() / sampleRate : -1.0;
}

// The level must exceed the threshold, not just equal it; -1 means that it never does.
int firstIndexAbove (const Signal& signal, float threshold, int start)
{
    for (int n = juce::jmax (0, start); n < (int) signal.size(); ++n)
        if (std::abs (signal[(size_t) n]) > threshold)
            return n;

    return -1;
}

//==============================================================================
/** The outputs that feed the module's inputs through cables. */
struct EffectRig::Feeder : public brc::AudioModule
{
    Feeder() : AudioModule (makeInfo()) {}

    static brc::ModuleInfo makeInfo()
    {
        brc::ModuleInfo record;
        record.id = "Test-Feed";
        record.type = "Feed";
        return record;
    }

    // No fixed ports: run adds an output the first time an input port is used.
    void createPorts() override {}
    void processBlock (EventBuffer&, juce::AudioBuffer<float>&, int) override {}
    void processInactive (int, juce::AudioBuffer<float>&) override {}
};

EffectRig::EffectRig (const juce::String& moduleId)
    : feeder (std::make_unique<Feeder>())
{
    bool found = false;

    for (int i = 0; i < brc::numCatalogueModules && ! found; ++i)
    {
        if (auto record = brc::getModuleInfo (i); record.id == moduleId)
        {
            info = record;
            found = true;
        }
    }

    // Records a test failure and leaves the rig without parameters or a module.
    if (! found)
    {
        ADD_FAILURE() << "no catalogue module " << moduleId.toStdString();
        return;
    }

    // The parameters have to exist before the module, since the factory is given a lookup that
    // searches them.
    brc::createModuleParameters (paramsTree, nullptr, params, info);

    // The map holds plain pointers for lookup; the params container keeps ownership.
    for (auto& p : params)
        byId[p->getParameterID()] = p.get();

    brc::ModuleContext context;
    // Captures the rig itself, so the rig must stay at its address while the lookup is in use. An
    // unknown id gives null.
    context.lookupParam = [this] (const juce::String& id) -> brc::AudioParam*
    {
        const auto it = byId.find (id);
        return it != byId.end() ? it->second : nullptr;
    };

    moduleObject = brc::createModule (info, context);

    if (moduleObject == nullptr)
        ADD_FAILURE() << "the factory makes no module for " << moduleId.toStdString();
}

EffectRig::~EffectRig()
{
    moduleObject.reset(); // its cables first, then the feeding outputs and the parameters
    feeder.reset();
}

brc::AudioParam* EffectRig::param (const juce::String& key) const
{
    const auto it = byId.find (brc::buildModuleParamId (info, key));
    return it != byId.end() ? it->second : nullptr;
}

void EffectRig::set (const juce::String& key, float plainValue)
{
    auto* p = param (key);

    if (p == nullptr)
    {
        ADD_FAILURE() << "no parameter " << key.toStdString() << " on " << info.id.toStdString();
        return;
    }

    // Callers give values in the parameter's own range, while setValue expects 0 to 1.
    p->setValue (p->convertTo0to1 (plainValue));
}

void EffectRig::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    // Blocks are kept between 1 and 64 samples, so asking for 512 prepares 64. This has to happen
    // before run, which limits its sub-blocks to this size.
    blockSize = juce::jlimit (1, 64, newBlockSize);
    work.setSize (4, blockSize);
    moduleObject->prepare (sampleRate, blockSize);
}

std::map<juce::String, Signal> EffectRig::runPairs (const Signal& a, const Signal& b, RunStats* stats)
{
    // The first pair of inputs gets a and the second gets b. The length of a decides: a shorter b
    // is padded with silence and a longer one is cut.
    return run ({ { "in0", a }, { "in1", a }, { "in2", b }, { "in3", b } }, (int) a.size(), 64, stats);
}

std::map<juce::String, Signal> EffectRig::runWithPort (const Signal& input, const juce::String& port, const Signal& signal)
{
    // The extra port must not be one of in0 to in3, as a map holds one signal per name.
    return run ({ { "in0", input }, { "in1", input }, { "in2", input }, { "in3", input }, { port, signal } }, (int) input.size());
}

std::map<juce::String, Signal> EffectRig::run (const std::map<juce::String, Signal>& inputs, int numSamples,
                                               int subBlockSize, RunStats* stats)
{
    std::map<juce::String, Signal> outputs;
    auto& m = *moduleObject;
    subBlockSize = juce::jlimit (1, blockSize, subBlockSize);

    for (auto* out : m.getOutputs())
        outputs[out->getPortName()] = Signal ((size_t) numSamples, 0.0f);

    std::vector<std::pair<brc::Output*, const Signal*>> active;

    for (const auto& [port, signal] : inputs)
    {
        auto* in = m.getInput (port);

        if (in == nullptr)
        {
            ADD_FAILURE() << "no input " << port.toStdString() << " on " << info.id.toStdString();
            continue;
        }

        // A port is cabled once and its feeding output is kept, so later runs reuse the connection
        // instead of adding another cable.
        auto& feed = feeds[port];

        if (feed == nullptr)
        {
            feed = feeder->addOutput ("feed_" + port);
            in->cables.add (new brc::AudioCable (in, feed));
        }

        active.emplace_back (feed, &signal);
    }

    RunStats local;

    for (int done = 0; done < numSamples;)
    {
        // The last block may be shorter: 100 samples in sub-blocks of 64 run as 64 and 36.
        const int n = juce::jmin (subBlockSize, numSamples - done);

        for (auto& [feed, signal] : active)
        {
            auto* data = feed->buffer.getWritePointer (0);

            for (int i = 0; i < n; ++i)
            {
                const auto index = (size_t) (done + i);
                // Past the signal's end zeros are written, which also clears the previous block's
                // samples from the feeding buffer and lets a run record the tail.
                data[i] = index < signal->size() ? (*signal)[index] : 0.0f;
            }
        }

        {
            // The count covers the module's processing alone; the copying before and after stays
            // outside this scope.
            const orvelle::test::ScopedAllocationCount count;

            // Asked again for every block, so a module that changes its activity during a run
            // moves to the other path at the next block.
            if (m.isActive() && ! m.isDisabled())
            {
                m.processBlock (events, work, n);
                ++local.activeBlocks;
            }
            else
            {
                m.processInactive (n, work);
                ++local.inactiveBlocks;
            }

            local.allocations += count.count();
        }

        for (auto* out : m.getOutputs())
        {
            auto& signal = outputs[out->getPortName()];
            const auto* data = out->buffer.getReadPointer (0);
            // Copied after inactive blocks too, so the result shows what processInactive leaves in
            // the outputs.
            std::copy (data, data + n, signal.begin() + done);
        }

        done += n;
    }

    // Replaces the caller's numbers; they are not added up over several runs.
    if (stats != nullptr)
        *stats = local;

    return outputs;
}
} // namespace orvelle::fxtest
