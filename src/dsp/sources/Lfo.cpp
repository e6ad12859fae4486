#include "dsp/sources/Lfo.h"

#include <cmath>
#include <limits>

#if defined(__GNUC__) && defined(__x86_64__)
 #include <immintrin.h>
 #define ORVELLE_LFO_HAS_LANES 1
#endif

namespace brc
{
namespace
{
float cyclesPerBarOfText (const juce::String& text)
{
    if (text == "1/64") return 64.0f;
    if (text == "1/32") return 32.0f;
    if (text == "1/16") return 16.0f;
    if (text == "1/8") return 8.0f;
    if (text == "1/4") return 4.0f;
    if (text == "1/2") return 2.0f;
    return 1.0f; // "full bar" and anything else
}

/** The general case of wrapTablePosition, kept out of the per-sample loop. */
float wrapFarTablePosition (float x) noexcept
{
    auto wrapped = std::fmod (x, 256.0f);

    if (wrapped < 0.0f)
        wrapped += 256.0f;

    // fmod of a negative value just below a multiple can round up to 256 itself.
    return wrapped < 256.0f ? wrapped : 0.0f;
}

/** x wrapped into [0, 256); the wave index of a position. */
inline float wrapTablePosition (float x) noexcept
{
    // The common cases first; both give exactly what fmod gives.
    if (x >= 0.0f && x < 256.0f)
        return x;

    if (x >= 256.0f && x < 512.0f)
        return x - 256.0f;

    return wrapFarTablePosition (x);
}

/** The wave at table position o (in [0, 256)), read between its two neighbours; 0 without a
    table. */
inline float tableValueAt (const float* table, float o) noexcept
{
    const auto k = juce::jlimit (0, 255, (int) o);
    const auto kNext = k + 1 < 256 ? k + 1 : 0;
    const auto t = o - (float) k;
    return table != nullptr ? juce::jlimit (-1.0f, 1.0f, (1.0f - t) * table[k] + t * table[kNext]) : 0.0f;
}

#if ORVELLE_LFO_HAS_LANES
bool processorHasAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}

// Known when the library loads, so that the audio thread only reads it.
const bool cpuHasAvx2 = processorHasAvx2();

/** The steady block's output from its phase positions, eight samples at a time as far as whole
    vectors go (returns where it stopped): per sample the offset position wrapped as
    wrapTablePosition wraps it (a vector with a lane outside [0, 512) takes the scalar steps) and
    the wave read between its neighbours as tableValueAt reads it, times the level, each lane
    with the scalar operations in their order (no fused multiply-adds). */
__attribute__ ((target ("avx2"))) int tableValuesInLanes (const float* table, const float* positions, float offset,
                                                        float outputLevel, float* output, int n) noexcept
{
    const __m256 zero = _mm256_setzero_ps(), full = _mm256_set1_ps (256.0f), twice = _mm256_set1_ps (512.0f);
    const __m256 one = _mm256_set1_ps (1.0f), minusOne = _mm256_set1_ps (-1.0f);
    const __m256 offsets = _mm256_set1_ps (offset), level = _mm256_set1_ps (outputLevel);
    const __m256i last = _mm256_set1_epi32 (255), first = _mm256_setzero_si256(), next = _mm256_set1_epi32 (1);
    int i = 0;

    for (; i + 8 <= n; i += 8)
    {
        const __m256 x = _mm256_add_ps (offsets, _mm256_loadu_ps (positions + i));
        const __m256 inFirstTurn = _mm256_and_ps (_mm256_cmp_ps (x, zero, _CMP_GE_OQ), _mm256_cmp_ps (x, full, _CMP_LT_OQ));
        const __m256 inSecondTurn = _mm256_and_ps (_mm256_cmp_ps (x, full, _CMP_GE_OQ), _mm256_cmp_ps (x, twice, _CMP_LT_OQ));

        if (_mm256_movemask_ps (_mm256_or_ps (inFirstTurn, inSecondTurn)) != 0xff)
            break;

        const __m256 o = _mm256_blendv_ps (x, _mm256_sub_ps (x, full), inSecondTurn);
        const __m256i k = _mm256_min_epi32 (_mm256_max_epi32 (_mm256_cvttps_epi32 (o), first), last);
        const __m256i kPlusOne = _mm256_add_epi32 (k, next);
        const __m256i kNext = _mm256_andnot_si256 (_mm256_cmpgt_epi32 (kPlusOne, last), kPlusOne);
        const __m256 t = _mm256_sub_ps (o, _mm256_cvtepi32_ps (k));
        const __m256 a = _mm256_i32gather_ps (table, k, 4);
        const __m256 b = _mm256_i32gather_ps (table, kNext, 4);
        __m256 v = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (one, t), a), _mm256_mul_ps (t, b));

        // juce::jlimit (-1, 1, v): below -1 gives -1, else above 1 gives 1.
        v = _mm256_blendv_ps (v, one, _mm256_cmp_ps (one, v, _CMP_LT_OQ));
        v = _mm256_blendv_ps (v, minusOne, _mm256_cmp_ps (v, minusOne, _CMP_LT_OQ));
        _mm256_storeu_ps (output + i, _mm256_mul_ps (v, level));
    }

    return i;
}
#endif

/** The noise wave: a new value each time the table position wraps (it fell from previous to
    o), else the one it holds. */
inline float noiseValueAt (std::uint32_t& seed, float& value, float previous, float o) noexcept
{
    if (previous > o)
    {
        seed = seed * 196314165u + 907633515u;
        value = (float) static_cast<std::int32_t> (seed) * (1.0f / 2147483648.0f);
    }

    return value;
}
} // namespace

Lfo::Lfo (const ModuleInfo& record, const ModuleContext& context)
    : AudioModule (record)
{
    speed.resolve (info, context, "speed");
    speedBpm.resolve (info, context, "speed_bpm");
    level.resolve (info, context, "level");
    shape.resolve (info, context, "shape");
    hostSync.resolve (info, context, "hostsync");
    retrigg.resolve (info, context, "retrigg");
    delay.resolve (info, context, "delay");
    fadeIn.resolve (info, context, "fadeIn");
    phase.resolve (info, context, "phase");
    on.resolve (info, context, "on");
    bipolar.resolve (info, context, "bipolar");
    setEnableParam (on.getParam());
    declareActivity (ActivityRule::always);
    mapChoices();
    initialise();
}

void Lfo::initialise()
{
    createPorts();
    loadShapeTables();
    reset();
}

void Lfo::createPorts()
{
    trigIn = addInput ("trigIn");
    out = addOutput ("out");
}

void Lfo::loadShapeTables()
{
    for (int s = 0; s < brcdsp::numLfoShapes; ++s)
        shapeTables[(size_t) s] = brcdsp::parseLfoShapeText (brcdsp::getLfoShapeText (s));
}

void Lfo::mapChoices()
{
    shapeOfChoice.fill (-1);
    choiceIsNoise.fill (false);
    cyclesPerBarOfChoice.fill (1.0f);

    const auto& shapeTexts = shape.getChoices();

    for (int c = 0; c < juce::jmin (maxChoices, shapeTexts.size()); ++c)
        for (int s = 0; s < brcdsp::numLfoShapes; ++s)
            if (shapeTexts[c] == brcdsp::getLfoShapeName (s))
            {
                shapeOfChoice[(size_t) c] = s;
                choiceIsNoise[(size_t) c] = shapeTexts[c] == "Noise";
            }

    const auto& divisionTexts = speedBpm.getChoices();

    for (int c = 0; c < juce::jmin (maxChoices, divisionTexts.size()); ++c)
        cyclesPerBarOfChoice[(size_t) c] = cyclesPerBarOfText (divisionTexts[c]);
}

const brcdsp::LfoShapeTable& Lfo::getShapeTable (int shapeIndex) const noexcept
{
    return shapeTables[(size_t) juce::jlimit (0, brcdsp::numLfoShapes - 1, shapeIndex)];
}

void Lfo::playedNoteStarted (int samplePosition, bool startsPhrase) noexcept
{
    auto& mark = playedStarts[(size_t) juce::jlimit (0, 63, samplePosition)];
    mark = static_cast<std::uint8_t> (mark | playedStart | (startsPhrase ? playedPhraseStart : 0));
    playedStartsPending = true;
}

void Lfo::prepare (double newSampleRate, int newBlockSize)
{
    AudioModule::prepare (newSampleRate, newBlockSize);
    reset();
    tablePosition.store (0.0f, std::memory_order_relaxed);
    sampleClock = 0;
}

void Lfo::processBlock (EventBuffer&, juce::AudioBuffer<float>&, int numSamples)
{
    const int n = clampBlockLength (numSamples);
    sumInputs (n);

    const auto rate = (float) sampleRate;
    const auto freeSpeed = speed.get();
    const auto outputLevel = level.get();
    const auto synced = hostSync.get() != 0.0f;
    const auto restartEveryNote = retrigg.get() != 0.0f;
    const auto delaySeconds = delay.get();
    const auto fadeSeconds = fadeIn.get() > 0.0f ? fadeIn.get() : 0.0001f;
    const auto phaseOffset = phase.get() * 256.0f;
    juce::ignoreUnused (bipolar.get());

    const auto shapeChoice = shape.getIndex();
    const bool knownChoice = juce::isPositiveAndBelow (shapeChoice, maxChoices);
    const int wave = knownChoice ? shapeOfChoice[(size_t) shapeChoice] : -1;
    const bool isNoise = knownChoice && choiceIsNoise[(size_t) shapeChoice];
    const float* table = wave >= 0 ? shapeTables[(size_t) wave].data() : nullptr;

    const auto divisionChoice = speedBpm.getIndex();
    const auto cyclesPerBar = juce::isPositiveAndBelow (divisionChoice, maxChoices) ? cyclesPerBarOfChoice[(size_t) divisionChoice]
                                                                                   : 1.0f;
    const auto samplesPerBar = 60.0f / tempo * rate * 4.0f;
    const auto period = (double) (samplesPerBar / cyclesPerBar);
    const bool periodIsUsable = period > 0.0 && period < std::numeric_limits<double>::infinity();

    const auto freeStep = freeSpeed * (1.0f / rate) * 256.0f;
    const auto fadeStep = 1.0f / (fadeSeconds * rate);
    const auto secondsPerSample = 1.0f / rate;

    const auto* gate = trigIn->buffer.getReadPointer (0);
    auto* output = out->buffer.getWritePointer (0);
    auto previousPosition = tablePosition.load (std::memory_order_relaxed);

    // The steady block: the fade is complete, the phase runs free and no sample restarts the LFO
    // or changes the held-note count (one gate value all through, neither a note start nor, with
    // "retrigg" off, a note end; no played note). Each sample then takes exactly the steps the
    // loop below takes for it, without the checks that cannot fire.
    const auto steadyGateCode = n > 0 ? gateCodeOf (gate[0]) : 0;

    if (fadeState == 2 && ! synced && ! playedStartsPending && steadyGateCode != 3
        && (steadyGateCode != 1 || restartEveryNote) && holdsOneValue (gate, n))
    {
        fadeGain = 1.0f;
        float position = phasePosition;
        float since = elapsed;

#if ORVELLE_LFO_HAS_LANES
        // A stored wave: the phase and the time run sample by sample, then the wave is read from
        // the positions in lanes (every value depends on its own position alone).
        if (cpuHasAvx2 && table != nullptr && ! isNoise && n <= Node::maxBlockSize)
        {
            std::array<float, Node::maxBlockSize> positions;

            for (int i = 0; i < n; ++i)
            {
                position = wrapTablePosition (position + freeStep);
                positions[(size_t) i] = position;
                since += secondsPerSample;
            }

            for (int i = tableValuesInLanes (table, positions.data(), phaseOffset, outputLevel, output, n); i < n; ++i)
                output[i] = tableValueAt (table, wrapTablePosition (phaseOffset + positions[(size_t) i])) * outputLevel;

            if (n > 0)
                previousPosition = wrapTablePosition (phaseOffset + positions[(size_t) n - 1]);

            phasePosition = position;
            elapsed = since;
            sampleClock += n;
            tablePosition.store (previousPosition, std::memory_order_relaxed);
            return;
        }
#endif

        for (int i = 0; i < n; ++i)
        {
            position = wrapTablePosition (position + freeStep);

            const auto o = wrapTablePosition (phaseOffset + position);
            const auto v = tableValueAt (table, o);
            const float value = isNoise ? noiseValueAt (noiseSeed, noiseValue, previousPosition, o) : v;

            output[i] = value * outputLevel;
            since += secondsPerSample;
            previousPosition = o;
        }

        phasePosition = position;
        elapsed = since;
        sampleClock += n;
        tablePosition.store (previousPosition, std::memory_order_relaxed);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const auto code = gateCodeOf (gate[i]);

        if (code == 3)
        {
            bool restart = true;

            if (! restartEveryNote)
            {
                restart = heldNotes == 0;
                heldNotes = heldNotes < std::numeric_limits<int>::max() ? heldNotes + 1 : heldNotes;
            }

            if (restart)
            {
                phasePosition = 0.0f;
                fadeGain = 0.0f;
                elapsed = 0.0f;
                fadeState = 0;
            }
        }
        else if (code == 1 && ! restartEveryNote)
        {
            heldNotes = juce::jmax (0, heldNotes - 1);
        }

        // A played note: every one restarts with "retrigg" on, a phrase's first without it.
        if (const auto mark = i < (int) playedStarts.size() ? playedStarts[(size_t) i] : std::uint8_t (0);
            mark != 0 && (restartEveryNote || (mark & playedPhraseStart) != 0))
        {
            phasePosition = 0.0f;
            fadeGain = 0.0f;
            elapsed = 0.0f;
            fadeState = 0;
        }

        if (fadeState == 0)
        {
            if (elapsed >= delaySeconds)
                fadeState = 1;
            else
                fadeGain = 0.0f;
        }

        if (fadeState == 1)
        {
            fadeGain += fadeStep;

            if (fadeGain >= 1.0f)
            {
                fadeGain = 1.0f;
                fadeState = 2;
            }
        }
        else if (fadeState == 2)
        {
            fadeGain = 1.0f;
        }

        if (synced)
            phasePosition = periodIsUsable ? (float) (std::fmod ((double) sampleClock, period) / period) * 256.0f : 0.0f;
        else
            phasePosition = wrapTablePosition (phasePosition + freeStep);

        const auto o = wrapTablePosition (phaseOffset + phasePosition);
        const auto v = tableValueAt (table, o);
        const float value = (isNoise ? noiseValueAt (noiseSeed, noiseValue, previousPosition, o) : v) * fadeGain;

        output[i] = value * outputLevel;

        elapsed += secondsPerSample;
        previousPosition = o;
        ++sampleClock;
    }

    playedStarts.fill (0);
    playedStartsPending = false;

    tablePosition.store (previousPosition, std::memory_order_relaxed);
}

void Lfo::catchUpRestedSamples (juce::int64 numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const double rate = sampleRate;
    sampleClock += numSamples;

    // The free phase advances by whole table turns and a remainder; done in double precision,
    // a long rest costs no precision.
    const double step = (double) speed.get() / rate * 256.0;
    phasePosition = wrapFarTablePosition ((float) std::fmod ((double) phasePosition + step * (double) numSamples, 256.0));

    const double seconds = (double) numSamples / rate;
    const double before = (double) elapsed;
    const double after = before + seconds;
    elapsed = (float) juce::jmin ((double) std::numeric_limits<float>::max(), after);

    // The fade runs from the moment the delay passed.
    double fading = fadeState == 1 ? seconds : 0.0;

    if (fadeState == 0 && after >= (double) delay.get())
    {
        fadeState = 1;
        fading = after - juce::jmax (before, (double) delay.get());
    }

    if (fadeState == 1)
    {
        const float fadeSeconds = fadeIn.get() > 0.0f ? fadeIn.get() : 0.0001f;
        fadeGain = (float) juce::jmin (1.0, (double) fadeGain + fading / (double) fadeSeconds);

        if (fadeGain >= 1.0f)
            fadeState = 2;
    }
}

float Lfo::meterValue (int index)
{
    return index == 0 ? tablePosition.load (std::memory_order_relaxed) : 0.0f;
}
} // namespace brc
