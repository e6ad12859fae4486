/*
 * Turns two input channels into a degraded wet signal, filters it and blends it with the untouched
 * input, one block at a time. processBlock sums the inputs, derives one amount that scales both
 * decimation and bit mode, and hands them to one of two characters. Each character writes its wet
 * signal straight into the output buffers and ends in runFilters, which works there in place; the
 * dry/wet blend then overwrites the same buffers. The clocks, cuts and mix smoother carry state
 * from block to block, so prepare must have set their rates before the first block.
 */
#include "dsp/effects/Crusher.h"

#include "dsp/effects/EffectMixCurve.h"

#include <cmath>

namespace brc
{
namespace
{
// Fizz's per-channel noise scales: channel 1 maps the signed 32-bit state to -1 .. 1.
constexpr double noiseScales[2] { 3.216341234741774e-10, 4.656612873077393e-10 };
constexpr std::uint32_t generatorSeed = 10000000u;
constexpr float semitoneRatio = 1.0594631f;

std::int16_t toInt16 (int value) noexcept
{
    // Keeps the low 16 bits and reads them as two's complement, so 0xaaaa becomes -21846.
    return static_cast<std::int16_t> (static_cast<std::uint16_t> (static_cast<unsigned int> (value) & 0xffffu));
}

/** The bits of value moved left, as the hardware shifts them: a negative value's shift is done
    on its unsigned pattern (shifting a negative int left is undefined). */
int shiftLeft (int value, int places) noexcept
{
    return static_cast<int> (static_cast<unsigned int> (value) << places);
}
} // namespace

Crusher::Crusher (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    amount.resolve (info, context, "amount");
    decimation.resolve (info, context, "decimation");
    bitmode.resolve (info, context, "bitmode");
    type.resolve (info, context, "type");
    low.resolve (info, context, "low");
    high.resolve (info, context, "high");
    on.resolve (info, context, "on");
    drywet.resolve (info, context, "drywet");
    setEnableParam (on.getParam());

    declareActivity (ActivityRule::base);
    initialise();
}

Crusher::~Crusher() = default;

void Crusher::createPorts()
{
    // A repeated call must not add a second set of ports.
    if (! inputs.isEmpty())
        return;

    ins[0] = addInput ("in0");
    ins[1] = addInput ("in1");
    amountModIn = addInput ("amountModIn");
    decimationModIn = addInput ("decimationModIn");
    lowModIn = addInput ("lowModIn");
    highModIn = addInput ("highModIn");
    drywetModIn = addInput ("drywetModIn");
    outs[0] = addOutput ("out0");
    outs[1] = addOutput ("out1");
}

void Crusher::resetClocks() noexcept
{
    for (size_t c = 0; c < clocks.size(); ++c)
    {
        auto& k = clocks[c];
        k.held = 0.0f;
        k.phase = 0.0f;
        // Both channels start from the same seed and step once per sample, so they draw the same
        // integers; only scale sets their noise apart, channel 0 spanning about -0.69 .. 0.69.
        k.state = generatorSeed;
        k.smooth = 0.0f;
        k.scale = noiseScales[c];
    }
}

void Crusher::reset()
{
    resetClocks();

    cuts.jumpTo (low.get(), high.get());

    mixSmoother.setCurrentAndTargetValue (drywet.get());
}

void Crusher::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();

    // resetClocks leaves rate alone, so a later reset keeps the value set here.
    for (auto& k : clocks)
        k.rate = static_cast<float> (newSampleRate);

    const int block = juce::jmax (1, newBlockSize);
    // The ramp is counted in blocks because processBlock steps it once per block: 44100 Hz with
    // blocks of 512 gives 43 steps.
    mixSmoother.reset ((int) std::floor (0.5 / block * newSampleRate));
    mixSmoother.setCurrentAndTargetValue (drywet.get());

    cuts.prepare (newSampleRate, (int) std::floor (newSampleRate * 0.01 / block));
}

std::int16_t Crusher::scrambleBits (std::int16_t x, int pattern) noexcept
{
    // Shifts to the right act on the sign-extended value, those to the left are cut to 16 bits.
    const auto mix = [] (int value, int lowMask, int leftShift, int rightShift, int highMask) noexcept {
        return toInt16 (shiftLeft (value & lowMask, leftShift) | ((value >> rightShift) & highMask));
    };
    const int v = x;

    switch (pattern)
    {
        // Swaps each pair of neighbouring bits: 1 becomes 2 and 2 becomes 1.
        case 0: return toInt16 (((v >> 1) & 0x5555) | (shiftLeft (v, 1) & 0xaaaa));
        case 1: return mix (v, 0x555, 4, 4, 0xaaaa);
        case 2: return mix (toInt16 ((int) ((float) v * 0.75f)), 0x155, 6, 6, 0xaaaa);
        case 3: return mix (toInt16 ((int) ((float) v * 0.7f)), 0x55, 8, 8, 0xaaaa);
        case 4: return mix (toInt16 ((int) ((float) v * 0.65f)), 5, 12, 12, 0xaaaa);
        case 5:
        {
            const int o = toInt16 ((int) ((float) v * 0.35f));
            // Only the lowest bit and the sign of o survive: a non-negative o gives 0 when even
            // and -32768 when odd, a negative one 21845 or -10923.
            return toInt16 (shiftLeft (o, 15) | ((o >> 15) & 0x5555));
        }
        default: return x;
    }
}

float Crusher::quantiseFizz (float y, float b) noexcept
{
    if (b == 0.0f)
        return y;

    const float q = b * 0.5f;
    // The step grows with b: 1/32 at b = 1, 1/4 at b = 2.
    const float step = std::pow (2.0f, (0.75f * q - 1.0f) * 8.0f);
    const float s = std::tanh (y);
    // Rounds away from zero, so any non-zero s reaches at least one full step: with a step of
    // 0.25, 0.3 becomes 0.5.
    const float m = s > 0.0f ? std::ceil (s / step) : std::floor (s / step);
    float v = m * step;

    // This gate matters where the step is smaller than it: at b = 0.5 the step is about 0.011 and
    // the gate 0.0125, so the first level falls silent.
    if (0.05f * q > std::abs (v))
        v = 0.0f;

    return std::tanh ((q + 1.0f) * v) / (q + 1.0f);
}

void Crusher::runFilters (int n, float lowHz, float highHz) noexcept
{
    // Takes both channels at once, so both outputs must be filled before the call.
    cuts.process (outs[0]->buffer.getWritePointer (0), outs[1]->buffer.getWritePointer (0), n, lowHz, highHz);
}

void Crusher::processHardcore (int n, float d, float b) noexcept
{
    // With d = 0.5 and modulation 0.5 the hold is 0.25 * 32 = 8 samples; negative modulation
    // lengthens it.
    const int hold = (int) (juce::jlimit (0.0f, 1.0f, (1.0f - firstSample (*decimationModIn)) * d) * 32.0f);
    // The fraction is dropped first: bit mode 6 at half amount gives pattern 2, and b below 1
    // gives -1, which leaves the bits alone.
    const int pattern = (int) b - 1;

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto* x = ins[ch]->buffer.getReadPointer (0);
        auto* y = outs[ch]->buffer.getWritePointer (0);

        for (int i = 0; i < n; ++i)
        {
            const auto sample = static_cast<std::int16_t> ((int) juce::jlimit (-32767.0f, 32767.0f, x[i] * 32767.0f));
            const auto result = scrambleBits (sample, pattern);
            // The scramble can return -32768, which lies just below -1 after the division, hence
            // the limit.
            y[i] = juce::jlimit (-1.0f, 1.0f, (float) result / 32767.0f) * 0.25f;
        }

        // A group's first sample is never rewritten, so working in place is sound: with hold 4,
        // sample 5 becomes half of sample 4. Groups restart with each block.
        if (hold > 1)
            for (int i = 0; i < n; ++i)
                if (const int offset = i % hold; offset != 0)
                    y[i] = 0.5f * y[i - offset];
    }

    // One unit of modulation is four octaves, a factor of about 16: 100 Hz moves to 1600 Hz.
    const float lowHz = juce::jlimit (10.0f, 20000.0f, low.get() * std::pow (semitoneRatio, 48.0f * firstSample (*lowModIn)));
    const float highHz = juce::jlimit (10.0f, 20000.0f, high.get() * std::pow (semitoneRatio, 48.0f * firstSample (*highModIn)));
    runFilters (n, lowHz, highHz);
}

void Crusher::processFizz (int n, float d, float b) noexcept
{
    // The decimation port scales the decimation as it scales Hardcore's hold.
    d = juce::jlimit (0.0f, 1.0f, (1.0f - firstSample (*decimationModIn)) * d);
    const float v = 0.1f * d + 0.05f;
    const float a2 = juce::square (1.0f + 0.73249996f * v);
    const float w = 1.0f + v;
    const float a = (float) std::exp (-1.4247585730565955);
    const float oneMinusA = 1.0f - a;

    for (int ch = 0; ch < 2; ++ch)
    {
        auto& k = clocks[(size_t) ch];
        const auto* x = ins[ch]->buffer.getReadPointer (0);
        auto* y = outs[ch]->buffer.getWritePointer (0);
        // Scaling by the rate keeps the hold time nearly the same at other sample rates. At 44100
        // Hz a period is about 3.5 samples for d = 0 and 8.5 for d = 1, so Fizz holds samples even
        // without decimation.
        const float advance = 1.0f / (1.0f + 50.0f * v * k.rate / 44100.0f);

        for (int i = 0; i < n; ++i)
        {
            const float t = std::tanh (x[i]);
            k.state = k.state * 196314165u + 907633515u;
            k.phase += advance;

            const auto z = (float) (3.0 * ((double) static_cast<std::int32_t> (k.state) * k.scale) * (double) d);
            k.smooth = a * k.smooth + oneMinusA * z;
            const float jitter = z - k.smooth;

            if (k.phase + jitter >= jitter + 1.0f)
            {
                k.held = t;
                // Jitter acts through what is taken off here: a positive value leaves the phase
                // lower and delays the next capture.
                k.phase -= jitter + 1.0f;
            }

            y[i] = quantiseFizz (std::tanh (a2 * k.held) / w, b);
        }
    }

    // The cut ports move Fizz's cuts by the same 48 semitones per unit as Hardcore's, held to
    // the controls' own range, so without modulation the cuts stand exactly at their controls.
    const auto follow = [this] (float hz, float modulation) {
        return juce::jlimit (6.0f, 20000.0f, hz * std::pow (semitoneRatio, 48.0f * modulation));
    };
    runFilters (n, follow (low.get(), firstSample (*lowModIn)), follow (high.get(), firstSample (*highModIn)));
}

void Crusher::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);
    sumInputs (n);

    const float r = juce::jlimit (0.0f, 1.0f, amount.get() + firstSample (*amountModIn));
    mixSmoother.setTargetValue (juce::jlimit (0.0f, 1.0f, drywet.get() + firstSample (*drywetModIn)));

    // The int parameter's range maps the scaled proportion back without rounding.
    const float d = decimation.get() * r;
    const float b = bitmode.get() * r;

    if (type.getIndex() == 0)
        processHardcore (n, d, b);
    else
        processFizz (n, d, b);

    // Read before getNextValue advances the smoother, so m0 is the mix at the block's start and m1
    // at its end.
    const float m0 = mixSmoother.getCurrentValue();
    const float m1 = mixSmoother.getNextValue();
    const float dry0 = effectMixCurve (1.0f - m0), dry1 = effectMixCurve (1.0f - m1);
    const float wet0 = effectMixCurve (m0), wet1 = effectMixCurve (m1);
    const float count = (float) juce::jmax (1, n);

    for (int ch = 0; ch < 2; ++ch)
    {
        // The dry signal is read after the wet one was written, so inputs and outputs must not
        // share buffers.
        const auto* x = ins[ch]->buffer.getReadPointer (0);
        auto* y = outs[ch]->buffer.getWritePointer (0);

        for (int i = 0; i < n; ++i)
        {
            // The curve is taken at the block's ends and interpolated between them: for n = 4 the
            // weights are 0, 0.25, 0.5 and 0.75, and the next block begins at dry1.
            const float dryGain = dry0 + (dry1 - dry0) / count * (float) i;
            const float wetGain = wet0 + (wet1 - wet0) / count * (float) i;
            y[i] = dryGain * x[i] + wetGain * y[i];
        }
    }
}

void Crusher::processInactive (int numSamples, juce::AudioBuffer<float>&)
{
    const int n = clampBlockLength (numSamples);

    for (auto* out : outs)
        out->buffer.clear (0, n);
}
} // namespace brc
