/*
 * Small helpers that the modules share: a linear ramp, an ordering of module ids, meter fall-off,
 * level measurement on port buffers, a test for constant blocks, parameter table lookups and a set
 * of held notes. The meters feed each new reading through the ramp, which lets them rise at once
 * and fall step by step. The measuring functions choose between AVX, SSE2 and plain loops, and are
 * arranged so that the choice does not alter the result. Processor support is found once when the
 * library loads, and the measuring calls then only read that flag.
 */
#include "dsp/sources/ModuleConventions.h"

#include "dsp/ProcessorFeatures.h"
#include "params/ModuleParameterTables.h"
#include "params/RangeHelpers.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <limits>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
 #include <immintrin.h>
 #define ORVELLE_CONVENTIONS_HAVE_AVX 1
#else
 #define ORVELLE_CONVENTIONS_HAVE_AVX 0
#endif

namespace brcdsp
{
void LinearSmoother::setStepCount (int numSteps) noexcept
{
    stepCount = numSteps;
    snapToTarget();
}

void LinearSmoother::setTarget (float newTarget) noexcept
{
    // A repeated target leaves a running ramp alone. Without this return, a caller that sets the
    // same value every block would restart the ramp each time and stretch it out.
    if (juce::approximatelyEqual (newTarget, target))
        return;

    // With no steps to take the value jumps, which also keeps the division below from dividing by
    // zero.
    if (stepCount <= 0)
    {
        setCurrentAndTarget (newTarget);
        return;
    }

    target = newTarget;
    remaining = stepCount;
    // The ramp starts from the current value, even in the middle of an earlier one, and takes the
    // full step count again. From 0 to 1 in 4 steps the step is 0.25, and the next values are
    // 0.25, 0.5, 0.75 and 1.
    step = (target - current) / (float) remaining;
}

void LinearSmoother::setCurrentAndTarget (float value) noexcept
{
    current = value;
    target = value;
    remaining = 0;
}

float LinearSmoother::getNextValue() noexcept
{
    if (remaining <= 0)
        return target;

    --remaining;

    // The last step assigns the target itself instead of adding, so rounding errors gathered over
    // the ramp do not remain in the resting value.
    if (remaining > 0)
        current += step;
    else
        current = target;

    return current;
}
} // namespace brcdsp

namespace brc
{
namespace
{
/** The third "-"-separated part of an id, or false when the id has fewer than three parts. */
bool findThirdPart (const juce::String& id, juce::String& thirdPart)
{
    // Holds the index just after the second separator once that is found. In "a-b-Lfo12-x" it
    // becomes 4, and the third separator ends the part, giving "Lfo12"; in "a-b-Lfo12" the part
    // runs to the end of the id.
    int start = -1;
    int separators = 0;

    for (int i = 0; i < id.length(); ++i)
    {
        if (id[i] != '-')
            continue;

        ++separators;

        if (separators == 2)
            start = i + 1;
        else if (separators == 3)
        {
            thirdPart = id.substring (start, i);
            return true;
        }
    }

    if (separators < 2)
        return false;

    thirdPart = id.substring (start);
    return true;
}

/** Splits "Lfo12" into "Lfo" and 12: the digits from the first digit on, read as a decimal
    number up to the first character that is not a digit. */
void splitTypeAndNumber (const juce::String& part, juce::String& prefix, std::int64_t& number)
{
    int firstDigit = 0;

    while (firstDigit < part.length() && ! juce::CharacterFunctions::isDigit (part[firstDigit]))
        ++firstDigit;

    prefix = part.substring (0, firstDigit);
    number = 0;

    constexpr auto limit = std::numeric_limits<std::int64_t>::max();

    for (int i = firstDigit; i < part.length() && juce::CharacterFunctions::isDigit (part[i]); ++i)
    {
        const auto digit = static_cast<std::int64_t> (part[i] - '0');
        // Stops at the largest 64-bit value instead of overflowing. The test is made before the
        // multiplication: with limit 100, digit 5 and number 10, 10 > 95 / 10 = 9 holds, so the
        // result is 100 and not 105. Once at the limit, further digits leave it there.
        number = number > (limit - digit) / 10 ? limit : number * 10 + digit;
    }
}

// Searches the type's table from the top, so the first row with the key wins. An unknown type and
// an unknown key both give null.
const ParamTables::ParamRow* findRow (const juce::String& typeName, const juce::String& key)
{
    if (const auto* table = ParamTables::findTable (typeName))
        for (const auto& row : *table)
            if (key == row.key)
                return &row;

    return nullptr;
}
} // namespace

// A strict "comes before" test on the third part of each id: the text prefix first, then the
// number by value, so "a-b-Lfo2" comes before "a-b-Lfo10", which a plain text comparison would
// reverse. Ids whose third parts match in prefix and number count as equal, whatever their other
// parts hold. If either id has fewer than three parts, the whole ids are compared as text.
bool compareModuleIds (const juce::String& a, const juce::String& b)
{
    juce::String thirdA, thirdB;

    if (! findThirdPart (a, thirdA) || ! findThirdPart (b, thirdB))
        return a.compare (b) < 0;

    juce::String prefixA, prefixB;
    std::int64_t numberA = 0, numberB = 0;
    splitTypeAndNumber (thirdA, prefixA, numberA);
    splitTypeAndNumber (thirdB, prefixB, numberB);

    if (prefixA != prefixB)
        return prefixA.compare (prefixB) < 0;

    return numberA < numberB;
}

//==============================================================================
static_assert (sizeof (std::atomic<float>) == sizeof (float) && std::atomic<float>::is_always_lock_free,
               "meters are read through plain float pointers");

// The meter is both input and output: the caller stores a fresh measurement, and this call
// replaces it with the value to show. If nothing new is stored between calls, the shown value is
// read back as the measurement and the fall stops there. The smoother advances once per falling
// call, so its step count is a number of calls, not of samples.
void applyMeterBallistics (std::atomic<float>& meter, brcdsp::LinearSmoother& smoother) noexcept
{
    const auto measured = meter.load (std::memory_order_relaxed);

    if (measured > smoother.getCurrentValue())
        smoother.setCurrentAndTarget (measured);
    else
    {
        smoother.setTarget (measured);
        smoother.getNextValue();
    }

    meter.store (smoother.getCurrentValue(), std::memory_order_relaxed);
}

void applyInactiveMeterBallistics (std::atomic<float>& meter, brcdsp::LinearSmoother& smoother) noexcept
{
    // Writes the idle level as though it had been measured, so a meter above that level glides
    // down to it instead of dropping at once.
    meter.store (inactiveMeterLevel, std::memory_order_relaxed);
    applyMeterBallistics (meter, smoother);
}

float* meterAddress (std::atomic<float>& meter) noexcept
{
    // The pointer refers to the meter itself, not to a copy, so it is valid only while the meter
    // exists. The size and lock-free assertion above is what this cast relies on.
    return reinterpret_cast<float*> (&meter);
}

float decibelsToGain (float decibels, float silenceDb) noexcept
{
    // The factor 0.05 is 1/20, the amplitude scale: -20 dB gives 10^-1 = 0.1 and 0 dB gives 1. At
    // silenceDb or below the result is exactly zero, not a tiny gain.
    return decibels > silenceDb ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

#if ORVELLE_CONVENTIONS_HAVE_AVX
namespace
{
const bool rmsCpuHasAvx = brcdsp::processorHasAvx();

// The squares of eight samples in two vectors, stored, then added to the one sum in sample
// order from the store (the empty asm keeps the compiler from trading the loads for lane
// shuffles): the same additions as the plain loop, fewer instructions. With the peak, the
// largest magnitude of the same samples as portPeak takes it (a NaN passed over).
template <bool withPeak>
__attribute__ ((target ("avx"))) double sumOfSquaresAvx (const float* data, int n, int& index, float* peak) noexcept
{
    // The aligned stores below require a 32-byte boundary, hence the alignas.
    alignas (32) double squares[8];
    double sum = 0.0;
    int i = index;
    // Every bit but the sign, so that an AND with it yields the absolute value.
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    __m256 peaks = _mm256_setzero_ps();

    for (; i + 8 <= n; i += 8)
    {
        // The running peaks must stay the second operand: the instruction returns that one when
        // either is a NaN. Swapped, a NaN sample would enter the peaks.
        if constexpr (withPeak)
            peaks = _mm256_max_ps (_mm256_and_ps (_mm256_loadu_ps (data + i), magnitude), peaks);

        const __m256d low = _mm256_cvtps_pd (_mm_loadu_ps (data + i));
        const __m256d high = _mm256_cvtps_pd (_mm_loadu_ps (data + i + 4));
        _mm256_store_pd (squares, _mm256_mul_pd (low, low));
        _mm256_store_pd (squares + 4, _mm256_mul_pd (high, high));
        asm volatile ("" : : "r"(squares) : "memory");

        for (const double square : squares)
            sum += square;
    }

    if constexpr (withPeak)
    {
        alignas (32) float lanes[8];
        _mm256_store_ps (lanes, peaks);
        float largest = 0.0f;

        for (const float lane : lanes)
            largest = juce::jmax (largest, lane);

        *peak = largest;
    }

    // Tells the caller where its own loop must go on: with n = 100 and a start at 0, this is 96
    // and four samples remain.
    index = i;
    return sum;
}
} // namespace
#endif

// Measures channel 0 alone. A cleared or empty buffer answers zero before any sample is read,
// which also avoids a division by zero.
float portRms (const juce::AudioBuffer<float>& portBuffer) noexcept
{
    const int n = portBuffer.getNumSamples();

    if (portBuffer.hasBeenCleared() || n < 1)
        return 0.0f;

    const auto* data = portBuffer.getReadPointer (0);
    double sum = 0.0;
    int i = 0;

#if ORVELLE_CONVENTIONS_HAVE_AVX
    if (rmsCpuHasAvx)
    {
        sum = sumOfSquaresAvx<false> (data, n, i, nullptr);

        for (; i < n; ++i)
            sum += (double) data[i] * (double) data[i];

        return (float) std::sqrt (sum / (double) n);
    }
#endif

#if defined(__SSE2__)
    // A float's square is exact in double precision, so the squares are taken two at a time;
    // the sum stays one chain, sample after sample, and rounds as the plain loop does.
    __m128d total = _mm_setzero_pd();

    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (data + i);
        // The conversion takes only the two lower floats of a vector, so the upper pair is first
        // moved down.
        const __m128d low = _mm_cvtps_pd (x), high = _mm_cvtps_pd (_mm_movehl_ps (x, x));
        const __m128d lowSquares = _mm_mul_pd (low, low), highSquares = _mm_mul_pd (high, high);
        // Adds one lane at a time, low then high, to keep the sample order. Adding both lanes at
        // once would build two partial sums, which round differently from the plain loop.
        total = _mm_add_sd (total, lowSquares);
        total = _mm_add_sd (total, _mm_unpackhi_pd (lowSquares, lowSquares));
        total = _mm_add_sd (total, highSquares);
        total = _mm_add_sd (total, _mm_unpackhi_pd (highSquares, highSquares));
    }

    sum = _mm_cvtsd_f64 (total);
#endif

    for (; i < n; ++i)
        sum += (double) data[i] * (double) data[i];

    return (float) std::sqrt (sum / (double) n);
}

float portPeak (const juce::AudioBuffer<float>& portBuffer, int numSamples) noexcept
{
    // The request is cut to the buffer's length, and a zero or negative count ends in the zero
    // answer below.
    const int n = juce::jmin (numSamples, portBuffer.getNumSamples());

    if (portBuffer.hasBeenCleared() || n < 1)
        return 0.0f;

    const auto* data = portBuffer.getReadPointer (0);
    float peak = 0.0f;
    int i = 0;

#if defined(__SSE2__)
    // The largest magnitude does not depend on the order it is searched in; as in the plain loop
    // a NaN is passed over (the vector maximum keeps its second operand when one is not a number).
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    __m128 peaks = _mm_setzero_ps();

    for (; i + 4 <= n; i += 4)
        peaks = _mm_max_ps (_mm_and_ps (_mm_loadu_ps (data + i), magnitude), peaks);

    alignas (16) float lanes[4];
    _mm_store_ps (lanes, peaks);
    peak = juce::jmax (juce::jmax (lanes[0], lanes[1]), juce::jmax (lanes[2], lanes[3]));
#endif

    for (; i < n; ++i)
        peak = juce::jmax (peak, std::abs (data[i]));

    return peak;
}

// With AVX both figures come from one pass over the samples; otherwise, and for cleared or empty
// buffers, the two separate functions run in turn. Either way peak is overwritten, so its earlier
// content does not matter.
float portRmsAndPeak (const juce::AudioBuffer<float>& portBuffer, float& peak) noexcept
{
#if ORVELLE_CONVENTIONS_HAVE_AVX
    const int n = portBuffer.getNumSamples();

    if (rmsCpuHasAvx && ! portBuffer.hasBeenCleared() && n >= 1)
    {
        const auto* data = portBuffer.getReadPointer (0);
        int i = 0;
        // Sets peak even when there are fewer than eight samples, in which case it is zero, so the
        // loop below starts from a defined value. With n = 20, 16 samples are handled here and
        // four in the loop.
        double sum = sumOfSquaresAvx<true> (data, n, i, &peak);

        for (; i < n; ++i)
        {
            sum += (double) data[i] * (double) data[i];
            peak = juce::jmax (peak, std::abs (data[i]));
        }

        return (float) std::sqrt (sum / (double) n);
    }
#endif

    peak = portPeak (portBuffer, portBuffer.getNumSamples());
    return portRms (portBuffer);
}

namespace
{
#if ORVELLE_CONVENTIONS_HAVE_AVX
// Known when the library loads, so that the audio thread only reads it.
const bool conventionsCpuHasAvx = brcdsp::processorHasAvx();

// Whether holdsOneValue takes the AVX road where there is one (tests turn it off to run the
// other road on the same machine).
std::atomic<bool> oneValueWideLanes { true };

// Eight samples' differences from the pattern's bits.
__attribute__ ((target ("avx"))) inline __m256 differenceAvx (const float* samples, __m256 pattern) noexcept
{
    // The XOR is zero only where all 32 bits agree. So 0.0 and -0.0 count as different, while NaNs
    // with the same bits count as equal.
    return _mm256_xor_ps (_mm256_loadu_ps (samples), pattern);
}

// holdsOneValue where the processor has AVX: eight samples a vector, a block of 64 straight
// through, the samples after the last whole vector one by one.
__attribute__ ((target ("avx"))) bool holdsOneValueAvx (const float* samples, int numSamples, std::uint32_t first) noexcept
{
    const __m256 pattern = _mm256_castsi256_ps (_mm256_set1_epi32 ((int) first));
    __m256 differences;
    int i = 0;

    // The offsets in this branch cover 56 + 8 = 64 samples, so it depends on maxBlockSize being
    // 64. With a smaller constant it would read past the block, and with a larger one it would
    // leave samples unchecked.
    if (numSamples == Node::maxBlockSize)
    {
        // Two chains of differences.
        const __m256 a = _mm256_or_ps (_mm256_or_ps (differenceAvx (samples, pattern), differenceAvx (samples + 8, pattern)),
                                       _mm256_or_ps (differenceAvx (samples + 16, pattern), differenceAvx (samples + 24, pattern)));
        const __m256 b = _mm256_or_ps (_mm256_or_ps (differenceAvx (samples + 32, pattern), differenceAvx (samples + 40, pattern)),
                                       _mm256_or_ps (differenceAvx (samples + 48, pattern), differenceAvx (samples + 56, pattern)));
        differences = _mm256_or_ps (a, b);
        i = Node::maxBlockSize;
    }
    else
    {
        differences = _mm256_setzero_ps();

        for (; i + 8 <= numSamples; i += 8)
            differences = _mm256_or_ps (differences, differenceAvx (samples + i, pattern));
    }

    const __m256i bits = _mm256_castps_si256 (differences);

    // The test instruction answers 1 when every bit is zero, so 0 means that at least one sample
    // differs.
    if (_mm256_testz_si256 (bits, bits) == 0)
        return false;

    std::uint32_t rest = 0;

    for (; i < numSamples; ++i)
    {
        std::uint32_t sampleBits = 0;
        std::memcpy (&sampleBits, samples + i, sizeof (sampleBits));
        rest |= sampleBits ^ first;
    }

    return rest == 0;
}
#endif
} // namespace

// The return value says whether the AVX road is now in use: asking for it on a processor without
// AVX answers false. The switch is one flag for the whole process, so it affects every caller of
// holdsOneValue.
bool setHoldsOneValueWideLanes (bool on) noexcept
{
#if ORVELLE_CONVENTIONS_HAVE_AVX
    oneValueWideLanes.store (on, std::memory_order_relaxed);
    return on && conventionsCpuHasAvx;
#else
    juce::ignoreUnused (on);
    return false;
#endif
}

// Compares bit patterns, not numeric values: all differences from the first sample are ORed
// together and must come out zero. A count of one or less answers true without reading the array.
bool holdsOneValue (const float* samples, int numSamples) noexcept
{
    if (numSamples <= 1)
        return true;

    std::uint32_t first = 0;
    std::memcpy (&first, samples, sizeof (first));

#if ORVELLE_CONVENTIONS_HAVE_AVX
    if (conventionsCpuHasAvx && oneValueWideLanes.load (std::memory_order_relaxed))
        return holdsOneValueAvx (samples, numSamples, first);
#endif

    int i = 0;

#if defined(__SSE2__)
    // From the first sample on (it matches itself), so that a block of 64 is 16 whole vectors.
    const __m128i pattern = _mm_set1_epi32 ((int) first);
    __m128i differences = _mm_setzero_si128();
    const auto differenceAt = [samples, pattern] (int at) noexcept
    { return _mm_xor_si128 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (samples + at)), pattern); };

    // Sixteen samples a step, in two chains of differences.
    for (; i + 16 <= numSamples; i += 16)
        differences = _mm_or_si128 (differences, _mm_or_si128 (_mm_or_si128 (differenceAt (i), differenceAt (i + 4)),
                                                                _mm_or_si128 (differenceAt (i + 8), differenceAt (i + 12))));

    // Takes up to three more vectors after the steps of sixteen. For 30 samples that is 16, then
    // 12, and the last two go to the scalar loop.
    for (; i + 4 <= numSamples; i += 4)
        differences = _mm_or_si128 (differences, differenceAt (i));

    // The lanes are compared as integers on purpose: a lone sign bit, the difference between 0.0
    // and -0.0, would equal zero in a float comparison and be missed. All 16 mask bits are set
    // only if all four lanes are zero.
    if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (differences, _mm_setzero_si128())) != 0xffff)
        return false;
#endif

    std::uint32_t rest = 0;

    for (; i < numSamples; ++i)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, samples + i, sizeof (bits));
        rest |= bits ^ first;
    }

    return rest == 0;
}


//==============================================================================
namespace moduleparams
{
    // Gives the table's default in the form its type calls for, and zero for an unknown type or
    // key, which looks the same as a real default of zero.
    float findDefaultValue (const juce::String& typeName, const juce::String& key)
    {
        const auto* row = findRow (typeName, key);

        if (row == nullptr)
            return 0.0f;

        switch (row->type)
        {
            case ParamTables::ParamType::floatParam:
            {
                const auto range = RangeHelpers::makeRange (row->rangeKind, row->minValue, row->maxValue);
                return range.snapToLegalValue (row->defaultValue);
            }

            case ParamTables::ParamType::intParam:
                // Limits first, then rounds: a default of 2.6 in the range 1 to 4 becomes 3, and
                // one of 9 becomes 4.
                return (float) juce::roundToInt (juce::jlimit (row->minValue, row->maxValue, row->defaultValue));

            case ParamTables::ParamType::boolParam:
                return row->defaultValue >= 0.5f ? 1.0f : 0.0f;

            case ParamTables::ParamType::choiceParam:
                // A choice is held as the index of its entry. It is rounded but not checked
                // against the number of choices.
                return (float) juce::roundToInt (row->defaultValue);
        }

        return row->defaultValue;
    }

    // The list is empty for an unknown row as well as for a parameter that is not a choice, so the
    // caller cannot tell these cases apart.
    juce::StringArray findChoices (const juce::String& typeName, const juce::String& key)
    {
        if (const auto* row = findRow (typeName, key))
            if (row->type == ParamTables::ParamType::choiceParam)
                return ParamTables::splitChoices (row->choices);

        return {};
    }

    juce::NormalisableRange<float> findRange (const juce::String& typeName, const juce::String& key)
    {
        if (const auto* row = findRow (typeName, key))
            if (row->type == ParamTables::ParamType::floatParam)
                return RangeHelpers::makeRange (row->rangeKind, row->minValue, row->maxValue);

        // The default-built range runs from 0 to 1, and it is also what integer, boolean and
        // choice parameters get.
        return {};
    }
} // namespace moduleparams

//==============================================================================
bool HeldNoteSet::add (int note) noexcept
{
    // The range check comes first, so a number outside 0 to 127 never reaches the bit set. True
    // means the set changed, and a note that is already held answers false.
    if (! juce::isPositiveAndBelow (note, 128) || notes.test ((size_t) note))
        return false;

    notes.set ((size_t) note);
    return true;
}

// Notes are not counted: after adding 60 twice, one removal clears it and a second removal answers
// false.
bool HeldNoteSet::remove (int note) noexcept
{
    if (! contains (note))
        return false;

    notes.reset ((size_t) note);
    return true;
}

bool HeldNoteSet::contains (int note) const noexcept
{
    return juce::isPositiveAndBelow (note, 128) && notes.test ((size_t) note);
}

// Scans upwards and stops at the first held note: with 60, 64 and 67 held it answers 60. An empty
// set gives -1, which is no valid note, so callers must check for it.
int HeldNoteSet::lowest() const noexcept
{
    for (int note = 0; note < 128; ++note)
        if (notes.test ((size_t) note))
            return note;

    return -1;
}

// The same scan from the top: 67 for the notes 60, 64 and 67, and again -1 when nothing is held.
int HeldNoteSet::highest() const noexcept
{
    for (int note = 127; note >= 0; --note)
        if (notes.test ((size_t) note))
            return note;

    return -1;
}
} // namespace brc
