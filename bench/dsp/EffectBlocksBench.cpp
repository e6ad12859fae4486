// Cost of each effect building block and kit class per 64-sample block (stereo where the
// effects run them in stereo): the tone filters, the ring delay, the widener, the Lagrange line
// with a moving delay, the bucket-brigade stand-in, the per-sample ramps, the level detector
// and a wave-digital diode clipper.

#include "dsp/effects/BucketBrigadeDelay.h"
#include "dsp/effects/ButterworthFilter.h"
#include "dsp/effects/FirstOrderFilter.h"
#include "dsp/effects/LagrangeDelayLine.h"
#include "dsp/effects/LevelDetector.h"
#include "dsp/effects/RingDelay.h"
#include "dsp/effects/SmoothedBufferValue.h"
#include "dsp/effects/StateVariableFilter.h"
#include "dsp/effects/WdfAdaptors.h"
#include "dsp/effects/WdfRoots.h"
#include "dsp/effects/Widener.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// Every buffer and sample loop below uses this size, so one benchmark iteration is one 64-sample
// block, to be held against 1333 us of real time at 48 kHz.
constexpr int blockSize = 64;

// The fixed seed gives the same samples on every run, so timings compare like with like. The
// generator's range 0 to 4294967295 maps to -0.5 to 0.5: 0 gives (0 - 1) * 0.5 = -0.5, and the
// largest value gives (2 - 1) * 0.5 = 0.5.
std::vector<float> noiseBlock (unsigned seed)
{
    std::mt19937 generator (seed);
    std::vector<float> block (blockSize);

    for (auto& x : block)
        x = (float) ((double) generator() / 4294967295.0 * 2.0 - 1.0) * 0.5f;

    return block;
}

void ButterworthStereo (benchmark::State& state)
{
    brcdsp::ButterworthFilter left (brcdsp::butterworthLowPass), right (brcdsp::butterworthLowPass);
    left.setSampleRate (48000.0f);
    right.setSampleRate (48000.0f);
    auto l = noiseBlock (1), r = noiseBlock (2);

    for (auto _ : state)
    {
        // Input and output are the same buffer, so no copy enters the timing and each block
        // filters the result of the one before. Each channel has its own filter object because the
        // call takes a single channel.
        left.process (l.data(), l.data(), blockSize, 5000.0f, false);
        right.process (r.data(), r.data(), blockSize, 5000.0f, false);
        benchmark::DoNotOptimize (l.data());
    }
}

void StateVariableStereo (benchmark::State& state)
{
    brcdsp::StateVariableFilter filter;
    filter.prepare ({ 48000.0, blockSize, 2 });
    auto l = noiseBlock (1), r = noiseBlock (2);

    for (auto _ : state)
    {
        // Set inside the loop, so the cost of a per-block cutoff update is part of the result. The
        // value itself stays the same.
        filter.setCutoffFrequency (10000.0f);

        for (int i = 0; i < blockSize; ++i)
        {
            // One filter object serves both channels; the first argument selects the channel, so
            // the left and right samples can be interleaved.
            l[(size_t) i] = filter.processLowPass (0, l[(size_t) i]);
            r[(size_t) i] = filter.processLowPass (1, r[(size_t) i]);
        }

        benchmark::DoNotOptimize (l.data());
    }
}

void FirstOrderStereo (benchmark::State& state)
{
    brcdsp::FirstOrderFilter filter;
    filter.setNumChannels (2);
    // Done once before the loop: the timing covers the filtering alone, without the coefficient
    // design.
    filter.setHighPass (20.0, 48000.0);
    auto l = noiseBlock (1), r = noiseBlock (2);

    for (auto _ : state)
    {
        filter.processBlock (l.data(), l.data(), blockSize, 0);
        filter.processBlock (r.data(), r.data(), blockSize, 1);
        benchmark::DoNotOptimize (l.data());
    }
}

void RingDelayStereo (benchmark::State& state)
{
    brcdsp::RingDelay delay;
    delay.prepare ({ 48000.0, blockSize, 2 });
    delay.setDelayTime (0.005f);
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        // The block is only a view of the buffer's channels and copies no samples. The replacing
        // context makes the delay write over its own input.
        juce::dsp::AudioBlock<float> block (buffer);
        delay.process (juce::dsp::ProcessContextReplacing<float> (block));
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}

void WidenerStereo (benchmark::State& state)
{
    brcdsp::Widener widener;
    widener.prepare ({ 48000.0, blockSize, 1 });
    widener.reset();
    // Mono buffers, one per signal. The outputs have their own buffers here, unlike in the
    // in-place benchmarks above.
    juce::AudioBuffer<float> l (1, blockSize), r (1, blockSize), yl (1, blockSize), yr (1, blockSize);
    const auto nl = noiseBlock (1), nr = noiseBlock (2);
    l.copyFrom (0, 0, nl.data(), blockSize);
    r.copyFrom (0, 0, nr.data(), blockSize);

    for (auto _ : state)
    {
        widener.process (l, r, yl, yr, 0.7f, blockSize);
        benchmark::DoNotOptimize (yl.getReadPointer (0));
    }
}

void LagrangeLineModulatedStereo (benchmark::State& state)
{
    brcdsp::LagrangeDelayLine<float> line (1 << 18);
    line.prepare (2);
    auto l = noiseBlock (1), r = noiseBlock (2);
    float phase = 0.0f;

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            phase += 0.0001f;
            // The sine keeps d between 300 and 500 samples, and the right channel reads 3 samples
            // further back, 503 at most. That is far inside the 262144 given to the line.
            const float d = 400.0f + 100.0f * std::sin (phase);
            // Both pushes must come before the pops, because the pops overwrite l[i] and r[i]. In
            // the other order the line would be fed its own output instead of the input.
            line.pushSample (0, l[(size_t) i]);
            line.pushSample (1, r[(size_t) i]);
            l[(size_t) i] = line.popSample (0, d);
            r[(size_t) i] = line.popSample (1, d + 3.0f);
        }

        benchmark::DoNotOptimize (l.data());
    }
}

void BucketBrigadeStereo (benchmark::State& state)
{
    brcdsp::BucketBrigadeDelay<1024> left, right;
    left.prepare (48000.0);
    right.prepare (48000.0);
    auto l = noiseBlock (1), r = noiseBlock (2);

    for (auto _ : state)
    {
        left.setFilterFrequency (10000.0f);
        right.setFilterFrequency (10000.0f);

        for (int i = 0; i < blockSize; ++i)
        {
            // The delays change on every sample in opposite directions: over a block the left goes
            // from 300 to 363 and the right from 300 to 237. Both jump back to 300 at the next
            // block.
            left.setDelay (300.0f + (float) i);
            right.setDelay (300.0f - (float) i);
            l[(size_t) i] = left.process (l[(size_t) i]);
            r[(size_t) i] = right.process (r[(size_t) i]);
        }

        benchmark::DoNotOptimize (l.data());
    }
}

void SmoothedBufferRamp (benchmark::State& state)
{
    brcdsp::SmoothedBufferValue<float> value;
    value.setRampLength (0.05);
    value.prepare (48000.0, blockSize);
    float target = 0.0f;

    for (auto _ : state)
    {
        // Starting from 0, the targets run 1, 0, 1, 0, so no block is given the target of the
        // block before it.
        target = target > 0.5f ? 0.0f : 1.0f; // a new ramp every block
        value.process (target, blockSize);
        benchmark::DoNotOptimize (value.getSmoothedBuffer());
    }
}

void LevelDetectorStereo (benchmark::State& state)
{
    brcdsp::LevelDetector<float> detector;
    detector.prepare (48000.0);
    detector.setParameters (0.01f, 40.0f);
    // The inputs are const and the result goes to out, so every block measures the same noise. The
    // two channels give one detector signal.
    const auto l = noiseBlock (1), r = noiseBlock (2);
    const float* channels[] { l.data(), r.data() };
    std::vector<float> out (blockSize);

    for (auto _ : state)
    {
        detector.process (channels, 2, out.data(), blockSize);
        benchmark::DoNotOptimize (out.data());
    }
}

void WdfDiodeClipperStereo (benchmark::State& state)
{
    namespace wdf = brcdsp::wdf;

    // A wave-digital tree: the source and the capacitor meet in a parallel node, and the diode
    // sits at the root. The members must keep this order, as each is built from those above it.
    // With 16931 ohms and 47 nF the linear part has its corner at 1 / (2 pi R C), about 200 Hz.
    struct Clipper
    {
        wdf::ResistiveVoltageSource<float> source { 16931.0f };
        wdf::Capacitor<float> capacitor { 4.7e-8f, 48000.0f };
        wdf::WDFParallel<float, decltype (source), decltype (capacitor)> node { source, capacitor };
        wdf::Diode<float, decltype (node)> diode { node, 2.52e-9f };

        float process (float x) noexcept
        {
            // The order matters: the new voltage goes in first, the wave travels up from the node
            // to the diode, and the diode's answer travels back down. Only then does the capacitor
            // hold this sample's voltage.
            source.setVoltage (x);
            diode.incident (node.reflected());
            node.incident (diode.reflected());
            return wdf::voltage (capacitor);
        }
    };

    Clipper left, right;
    auto l = noiseBlock (1), r = noiseBlock (2);

    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // The gain takes the first block's noise from 0.5 to 2 at its peaks, to push the diode
            // into conduction. Later blocks amplify the clipper's own output.
            l[(size_t) i] = left.process (l[(size_t) i] * 4.0f);
            r[(size_t) i] = right.process (r[(size_t) i] * 4.0f);
        }

        benchmark::DoNotOptimize (l.data());
    }
}
} // namespace

// None of these takes arguments: rates, cutoffs and delays are fixed inside the functions.
BENCHMARK (ButterworthStereo);
BENCHMARK (StateVariableStereo);
BENCHMARK (FirstOrderStereo);
BENCHMARK (RingDelayStereo);
BENCHMARK (WidenerStereo);
BENCHMARK (LagrangeLineModulatedStereo);
BENCHMARK (BucketBrigadeStereo);
BENCHMARK (SmoothedBufferRamp);
BENCHMARK (LevelDetectorStereo);
BENCHMARK (WdfDiodeClipperStereo);
