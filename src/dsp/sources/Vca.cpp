#include "dsp/sources/Vca.h"

#include "dsp/ProcessorFeatures.h"

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define ORVELLE_VCA_HAS_AVX_PATH 1
#endif

namespace brc
{
namespace
{
#if ORVELLE_VCA_HAS_AVX_PATH
// Known when the library loads, so that the audio thread only reads it.
const bool cpuHasAvx = brcdsp::processorHasAvx();

/** The loop of applyEnvelopeAndAdd in vectors of eight, as far as whole vectors go (returns
    where it stopped): the same products and sums, each sample on its own. samples (where the
    product is kept; null when it is not) may be source itself (each vector is read before it is
    written). */
__attribute__ ((target ("avx"))) int multiplyAndAddAvx (const float* source, const float* gains, float* samples,
                                                       float* bus, int n) noexcept
{
    int i = 0;

    for (; i + 8 <= n; i += 8)
    {
        const __m256 product = _mm256_mul_ps (_mm256_loadu_ps (source + i), _mm256_loadu_ps (gains + i));

        if (samples != nullptr)
            _mm256_storeu_ps (samples + i, product);

        _mm256_storeu_ps (bus + i, _mm256_add_ps (_mm256_loadu_ps (bus + i), product));
    }

    return i;
}

/** multiplyAndAddAvx for both channels at once, sharing each vector of gains; only the first
    channel's product may be kept (samples0). */
__attribute__ ((target ("avx"))) int multiplyAndAddBothAvx (const float* source0, const float* source1, const float* gains,
                                                           float* samples0, float* bus0, float* bus1, int n) noexcept
{
    int i = 0;

    for (; i + 8 <= n; i += 8)
    {
        const __m256 gain = _mm256_loadu_ps (gains + i);
        const __m256 product0 = _mm256_mul_ps (_mm256_loadu_ps (source0 + i), gain);

        if (samples0 != nullptr)
            _mm256_storeu_ps (samples0 + i, product0);

        _mm256_storeu_ps (bus0 + i, _mm256_add_ps (_mm256_loadu_ps (bus0 + i), product0));
        const __m256 product1 = _mm256_mul_ps (_mm256_loadu_ps (source1 + i), gain);
        _mm256_storeu_ps (bus1 + i, _mm256_add_ps (_mm256_loadu_ps (bus1 + i), product1));
    }

    return i;
}
#endif

/** The samples the port delivers (source: read in place or its own) times the envelope's (gains),
    added into one voice-buffer channel over the voice buffer's length (at most the port
    buffer's length). With keepProduct the product also goes into the port's own buffer, over the
    whole port buffer: the first input's, where the voice's oscilloscope tap reads it. One pass: each
    product is stored and added as it is made (the same rounding as a multiplying pass followed
    by an adding one). */
void applyEnvelopeAndAdd (Input& port, int length, const float* source, const float* gains,
                          juce::AudioBuffer<float>& voiceBuffer, int channel, bool keepProduct) noexcept
{
    float* samples = keepProduct ? port.buffer.getWritePointer (0) : nullptr;

    if (! juce::isPositiveAndBelow (channel, voiceBuffer.getNumChannels()))
    {
        if (samples != nullptr)
            juce::FloatVectorOperations::multiply (samples, source, gains, length);

        return;
    }

    const int n = juce::jmin (voiceBuffer.getNumSamples(), length);
    float* __restrict bus = voiceBuffer.getWritePointer (channel);

    // The bus channel is never one of the ports' buffers, but the port's samples may be its own
    // buffer (written here as it is read, sample for sample).
    int i = 0;

#if ORVELLE_VCA_HAS_AVX_PATH
    if (cpuHasAvx)
        i = multiplyAndAddAvx (source, gains, samples, bus, n);
#endif

    for (; i < n; ++i)
    {
        const float product = source[i] * gains[i];

        if (samples != nullptr)
            samples[i] = product;

        bus[i] += product;
    }

    if (samples != nullptr)
        for (i = n; i < length; ++i)
            samples[i] = source[i] * gains[i];
}

/** applyEnvelopeAndAdd for the two ports (of lengths length0 and length1, delivering source0 and
    source1) into two channels of the voice buffer, in one pass: the same product and sum for
    each sample of each channel, the first port keeping its product (when asked) and the second
    not (nothing reads it). Where the ports' buffers differ in length or the second channel lies
    outside the voice buffer, each port takes its own pass. */
void applyEnvelopeAndAddBoth (Input& port0, int length0, Input& port1, int length1, const float* source0,
                              const float* source1, const float* gains, juce::AudioBuffer<float>& voiceBuffer, int channel,
                              bool keepFirstProduct) noexcept
{
    if (! (juce::isPositiveAndBelow (channel, voiceBuffer.getNumChannels() - 1) && length1 == length0))
    {
        applyEnvelopeAndAdd (port0, length0, source0, gains, voiceBuffer, channel, keepFirstProduct);
        applyEnvelopeAndAdd (port1, length1, source1, gains, voiceBuffer, channel + 1, false);
        return;
    }

    float* samples0 = keepFirstProduct ? port0.buffer.getWritePointer (0) : nullptr;
    const int n = juce::jmin (voiceBuffer.getNumSamples(), length0);
    float* __restrict bus0 = voiceBuffer.getWritePointer (channel);
    float* __restrict bus1 = voiceBuffer.getWritePointer (channel + 1);

    // The bus channels are never the ports' buffers; the first port's samples may be its own
    // buffer (written here as it is read, sample for sample), never the second port's.
    int i = 0;

#if ORVELLE_VCA_HAS_AVX_PATH
    if (cpuHasAvx)
        i = multiplyAndAddBothAvx (source0, source1, gains, samples0, bus0, bus1, n);
#endif

    for (; i < n; ++i)
    {
        const float product0 = source0[i] * gains[i];

        if (samples0 != nullptr)
            samples0[i] = product0;

        bus0[i] += product0;
        const float product1 = source1[i] * gains[i];
        bus1[i] += product1;
    }

    if (samples0 != nullptr)
        for (i = n; i < length0; ++i)
            samples0[i] = source0[i] * gains[i];
}
} // namespace

VCA::VCA (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    pan.resolve (info, context, "pan");
    setReadsInputsInPlace (true);
    declareActivity (ActivityRule::base);
    initialise();
}

void VCA::createPorts()
{
    in0 = addInput ("in0");
    in1 = addInput ("in1");
    adsrIn = addInput ("adsr_in");
    addInput ("vel_in");
    out0 = addOutput ("out0");
    out1 = addOutput ("out1");
    findSources();
}

void VCA::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();
}

void VCA::processBlock (EventBuffer&, juce::AudioBuffer<float>& voiceBuffer, int numSamples)
{
    if (sumInputsTellingPlan (clampBlockLength (numSamples)))
        findSources();

    const bool tapWaits = sourcesLetTapWait;
    applyEnvelopeAndAddBoth (*in0, length0, *in1, length1, signal0, signal1, gains, voiceBuffer, channelOffset, ! tapWaits);
    productPending = tapWaits;
    wroteLastBlock = true;
}

void VCA::findSources() noexcept
{
    signal0 = in0->samples().getReadPointer (0);
    signal1 = in1->samples().getReadPointer (0);
    gains = adsrIn->samples().getReadPointer (0);
    length0 = in0->buffer.getNumSamples();
    length1 = in1->buffer.getNumSamples();
    tapMayWait();
}

bool VCA::tapMayWait() noexcept
{
    const Node* signal = in0->inPlace;
    const Node* envelope = adsrIn->inPlace;

    if (signal == checkedSignal && envelope == checkedEnvelope)
        return sourcesLetTapWait;

    checkedSignal = signal;
    checkedEnvelope = envelope;

    // The voice's envelopes come before everything of its layers in its module order, and the
    // layer's filter just before its amplifier; each writes its outputs only in its own step.
    const auto sameVoice = [this] (const Node* port)
    {
        if (port == nullptr || port->owner == nullptr)
            return false;

        const auto& other = port->owner->getInfo();
        return other.perVoice && info.perVoice && other.level == info.level && other.group == info.group
               && other.groupIndex == info.groupIndex;
    };

    sourcesLetTapWait = sameVoice (signal) && sameVoice (envelope) && signal->owner->getInfo().type == "AnalogFilter"
                        && signal->owner->getInfo().number == info.number && envelope->owner->getInfo().type == "ADSR";
    return sourcesLetTapWait;
}

const float* VCA::getScopeSamples() noexcept
{
    if (productPending)
    {
        juce::FloatVectorOperations::multiply (in0->buffer.getWritePointer (0), in0->samples().getReadPointer (0),
                                               adsrIn->samples().getReadPointer (0), in0->buffer.getNumSamples());
        productPending = false;
    }

    return in0->buffer.getReadPointer (0);
}

void VCA::processInactive (int, juce::AudioBuffer<float>&)
{
    if (! wroteLastBlock)
        return;

    in0->buffer.clear();
    in1->buffer.clear();
    out0->buffer.clear();
    out1->buffer.clear();
    wroteLastBlock = false;
    productPending = false;
}
} // namespace brc
