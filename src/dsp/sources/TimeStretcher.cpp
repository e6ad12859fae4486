/*
 * Changes the duration and pitch of audio by rebuilding it from overlapping spectral blocks.
 * process feeds input into the transform's history ring and, once per interval of output samples,
 * lets startBlock measure how far the input has moved and runBlock turn that into a new output
 * frame. Within a block the order is fixed: analysis, band rotation, peak search, band map,
 * prediction, phase propagation, synthesis. The per-band records and predictions outlive the
 * block, because each output phase continues from the one before. configure must come first; prime
 * or reset sets the state for a new position.
 */
#include "dsp/sources/TimeStretcher.h"

#include <cmath>

namespace brcdsp
{
namespace
{
// Serves both as the energy below which a call counts as silent and as a guard against dividing by
// zero.
constexpr float tiny = 1.0e-15f;

using Complex = std::complex<float>;

float norm (Complex z) noexcept
{
    // Squared magnitude, an energy and not an amplitude: 3 + 4i gives 25.
    return z.real() * z.real() + z.imag() * z.imag();
}

// Plain complex products: the library's operator* checks every result for NaN and falls back to
// a slow call, which costs more than the arithmetic in these per-band loops.
Complex mul (Complex a, Complex b) noexcept
{
    return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
}

/** a * conj (b) */
Complex mulConj (Complex a, Complex b) noexcept
{
    return { a.real() * b.real() + a.imag() * b.imag(), a.imag() * b.real() - a.real() * b.imag() };
}
} // namespace

TimeStretcher::TimeStretcher()
    : random (std::random_device {}())
{
}

void TimeStretcher::configure (int numChannels, int blockLength, int interval)
{
    channels = juce::jmax (1, numChannels);
    // The extra history of one interval plus a sample lets runBlock analyse again with a look-back
    // of one interval. The next two calls replace the window shape and the reset weight that this
    // call leaves, and the reset comes last because the window-product ring depends on the new
    // windows.
    stft.configure (channels, channels, blockLength, interval + 1, interval);
    stft.setInterval (interval, 2);
    stft.reset (0.1f);

    bands = stft.getBands();
    records.assign ((size_t) channels * (size_t) bands, {});
    predictions.assign ((size_t) channels * (size_t) bands, {});
    // Two peaks are separated by at least one band that is not above the curve, so half the bands
    // is enough room.
    peaks.assign ((size_t) juce::jmax (1, bands / 2), {});
    numPeaks = 0;
    energy.assign ((size_t) bands, 0.0f);
    smoothedEnergy.assign ((size_t) bands, 0.0f);
    bandMap.assign ((size_t) bands, {});

    for (int b = 0; b < bands; ++b)
        bandMap[(size_t) b].inputBand = (float) b;

    resetBlockState();
}

void TimeStretcher::resetBlockState() noexcept
{
    // The largest unsigned value passes any interval test, so the next output sample starts a
    // block at once.
    samplesSinceBlock = ~0u;
    newSpectrum = reanalysePrevious = mappedFrequencies = false;
}

void TimeStretcher::clearBands() noexcept
{
    for (auto& band : records)
        band = {};
}

void TimeStretcher::reset() noexcept
{
    stft.reset (0.1f);
    // A first block at offset 0 then sees an advance of 1, which counts as new input.
    previousInputOffset = -1;
    clearBands();

    for (auto& p : predictions)
        p = {};

    silenceCounter = 0;
    resetBlockState();
    seekPending = false;
    seekTimeFactor = 1.0f;
}

void TimeStretcher::setPitchRatio (float multiplier, float limit) noexcept
{
    // Zero, negative, infinite and NaN ratios fall back to no pitch change.
    if (! (std::isfinite (multiplier) && multiplier > 0.0f))
        multiplier = 1.0f;

    frequencyMultiplier = multiplier;
    // Dividing by the root centres the limit between input and output: limit 0.2 at ratio 4
    // becomes 0.1, which maps to 0.4, and 0.2 is their geometric mean.
    tonalityLimit = limit > 0.0f ? limit / std::sqrt (multiplier) : 1.0f;
}

float TimeStretcher::mapFrequency (float frequency) const noexcept
{
    // Proportional up to the limit, then a constant shift, and the two meet at the limit. With
    // ratio 2 and limit 0.25, 0.1 maps to 0.2, 0.25 to 0.5 and 0.3 to 0.55.
    return frequency <= tonalityLimit ? frequency * frequencyMultiplier
                                      : frequency + (frequencyMultiplier - 1.0f) * tonalityLimit;
}

void TimeStretcher::prime (const float* const* inputs, int count, float playbackRate) noexcept
{
    // One block plus one interval covers both the current analysis and the look-back one. With
    // 4096 and 1024 that is 5120 samples, so a prime of 2000 is preceded by 3120 zeros, and a
    // longer one keeps its last 5120.
    const int length = stft.getBlockLength() + stft.getInterval();
    const int used = juce::jlimit (0, length, count);

    stft.writeSilence (length - used);

    if (used > 0)
        stft.writeInput (inputs, count - used, used);

    double sum = 0.0;

    for (int c = 0; c < channels; ++c)
        for (int i = count - used; i < count; ++i)
            sum += (double) inputs[c][i] * (double) inputs[c][i];

    // Audible material ends any silent stretch, so a quiet call right after the prime is still
    // stretched and not passed through.
    if (sum >= (double) tiny)
    {
        silenceCounter = 0;
        firstSilentBlock = true;
    }

    seekPending = true;
    // The first block after a seek has no measured advance, so its time factor comes from the
    // rate: 0.5 gives 2. A rate of zero or one too small to move a sample per interval gives the
    // interval itself, the same ceiling startBlock reaches with an advance of 1.
    seekTimeFactor = (float) stft.getInterval() * playbackRate > 1.0f ? 1.0f / playbackRate : (float) stft.getInterval();
}

void TimeStretcher::copyInputUpTo (const float* const* inputs, int index) noexcept
{
    // Writes what this call has not yet copied, limited to what an analysis can reach. With 5120
    // reachable, nothing copied and index 6000, samples 880 to 5999 go in.
    const int length = juce::jmin (stft.getBlockLength() + stft.getInterval(), index - copiedThisCall);

    if (length > 0)
        stft.writeInput (inputs, index - length, length);

    // Taking the maximum means an index at or before the copied point neither writes nor moves
    // back.
    copiedThisCall = juce::jmax (copiedThisCall, index);
}

void TimeStretcher::process (const float* const* inputs, int inputCount, float* const* outputs, int outputCount) noexcept
{
    // Nothing is configured yet, and the outputs are left untouched.
    if (bands == 0)
        return;

    inputCount = juce::jmax (0, inputCount);
    outputCount = juce::jmax (0, outputCount);
    copiedThisCall = 0;

    double sum = 0.0;

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < inputCount; ++i)
            sum += (double) inputs[c][i] * (double) inputs[c][i];

    if (sum < (double) tiny)
    {
        // Silence has to last two block lengths of input before the stretcher is bypassed, which
        // leaves time for the tail of earlier sound to play out.
        if (silenceCounter >= 2 * stft.getBlockLength())
        {
            // Runs once per silent stretch, as a louder call sets the flag again. Old phases are
            // dropped, and the next block starts as soon as stretching resumes.
            if (firstSilentBlock)
            {
                firstSilentBlock = false;
                resetBlockState();

                for (auto& band : records)
                {
                    band.input = band.prevInput = band.output = {};
                    band.inputEnergy = 0.0f;
                }
            }

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < outputCount; ++i)
                    outputs[c][i] = inputCount > 0 ? inputs[c][i % inputCount] : 0.0f;

            // The history keeps moving during the bypass, so sound that follows is analysed
            // against the right past.
            copyInputUpTo (inputs, inputCount);
            return;
        }

        silenceCounter += inputCount;
    }
    else
    {
        silenceCounter = 0;
        firstSilentBlock = true;
    }

    const auto interval = (unsigned int) stft.getInterval();

    for (int i = 0; i < outputCount; ++i)
    {
        // The block is added to the ring before this sample is read, since its overlap begins at
        // the current read position.
        if (samplesSinceBlock >= interval)
        {
            startBlock (inputs, i, inputCount, outputCount);
            runBlock();
        }

        ++samplesSinceBlock;

        for (int c = 0; c < channels; ++c)
            outputs[c][i] = stft.readOutput (c);

        stft.advanceOutput (1);
    }

    copyInputUpTo (inputs, inputCount);
    // Rebases the offset to the start of the next call. A block at 300 in a call of 512 becomes
    // -212, so one at 44 in the next call sees an advance of 256.
    previousInputOffset -= inputCount;
}

void TimeStretcher::startBlock (const float* const* inputs, int outputIndex, int inputCount, int outputCount) noexcept
{
    samplesSinceBlock = 0;

    // Places the block at the matching point of the input: output 256 of 1024 with 512 inputs is
    // input 128.
    const auto offset = (int) std::round ((float) outputIndex * (float) inputCount / (float) outputCount);
    const int advance = offset - previousInputOffset;
    previousInputOffset = offset;
    // The ring must end exactly at this offset, because analysis takes the samples just before the
    // write position.
    copyInputUpTo (inputs, offset);

    const int interval = stft.getInterval();
    // If the input has not moved, the block reuses the held spectrum and the sound is sustained.
    newSpectrum = seekPending || advance > 0;
    // The stored previous spectrum serves only if it lies one interval back, give or take a
    // sample. With interval 1024, an advance of 1024 reuses it and one of 512 needs a second
    // analysis.
    reanalysePrevious = newSpectrum && (seekPending || std::abs (advance - interval) > 1);
    mappedFrequencies = frequencyMultiplier != 1.0f;
    // Output interval over input advance: 1024 over 512 gives 2. The floor of 1 avoids a division
    // by zero when the input stands still.
    timeFactor = seekPending ? seekTimeFactor : (float) interval / (float) juce::jmax (1, advance);
    seekPending = false;
}

void TimeStretcher::analyseInto (int lookBack, bool intoPrevious) noexcept
{
    for (int s = 0; s < stft.getNumAnalysisSteps(); ++s)
        stft.analysisStep (s, lookBack);

    for (int c = 0; c < channels; ++c)
    {
        // Both analyses and the synthesis share this one spectrum buffer, so each result is copied
        // out before the next use.
        const auto* spectrum = stft.getSpectrum (c);
        auto* band = bandsOf (c);

        for (int b = 0; b < bands; ++b)
        {
            if (intoPrevious)
                band[b].prevInput = spectrum[b];
            else
                band[b].input = spectrum[b];
        }
    }
}

void TimeStretcher::runBlock() noexcept
{
    ++spectralBlocks;

    if (newSpectrum && reanalysePrevious)
        analyseInto (stft.getInterval(), true);

    if (newSpectrum)
    {
        analyseInto (0, false);
        // Comes after both analyses, as it turns the previous input in place, and before predict,
        // which compares it with the unrotated new input.
        rotateBands();
    }

    if (mappedFrequencies)
        findPeaks();

    // Also computes the input energies when no pitch map is active, so predict depends on it in
    // either case.
    buildBandMap();
    predict();
    propagatePhases();

    // Has to follow predict, which reads the old value. If the next block finds no new input,
    // input and previous input are equal and predict adds no rotation.
    if (newSpectrum)
        for (auto& band : records)
            band.prevInput = band.input;

    for (int c = 0; c < channels; ++c)
    {
        auto* spectrum = stft.getSpectrum (c);
        const auto* band = bandsOf (c);

        // The records keep their copy because the next block's prediction starts from it.
        for (int b = 0; b < bands; ++b)
            spectrum[b] = band[b].output;
    }

    for (int s = 0; s < stft.getNumSynthesisSteps(); ++s)
        stft.synthesisStep (s);
}

// Moves the previous input and the output on by one interval at each band's own centre
// frequency, so that the phase differences measured next are deviations from it.
void TimeStretcher::rotateBands() noexcept
{
    const double pi = juce::MathConstants<double>::pi;
    const double ratio = (double) stft.getInterval() / (double) stft.getFftSize();
    const std::complex<double> stepRotation = std::polar (1.0, 2.0 * pi * ratio);
    // Band b is centred on b + 0.5, so the first turn is half a step. With size 4096 and interval
    // 1024, band 0 turns by 45 degrees and band 1 by 135. Double precision keeps the rounding of
    // the repeated products small.
    const std::complex<double> firstRotation = std::polar (1.0, 2.0 * pi * 0.5 * ratio);

    for (int c = 0; c < channels; ++c)
    {
        auto* band = bandsOf (c);
        auto rotation = firstRotation;

        for (int b = 0; b < bands; ++b)
        {
            const Complex r ((float) rotation.real(), (float) rotation.imag());
            band[b].prevInput = mul (band[b].prevInput, r);
            band[b].output = mul (band[b].output, r);
            rotation *= stepRotation;
        }
    }
}

void TimeStretcher::findPeaks() noexcept
{
    // Energy is summed over the channels, so they share one set of peaks and one band map.
    for (int b = 0; b < bands; ++b)
    {
        float e = 0.0f;

        for (int c = 0; c < channels; ++c)
        {
            auto& band = bandsOf (c)[b];
            band.inputEnergy = norm (band.input);
            e += band.inputEnergy;
        }

        energy[(size_t) b] = e;
        smoothedEnergy[(size_t) b] = e;
    }

    smoothingState = 0.0f;
    // A larger overlap gives a wider curve: size 4096 and interval 1024 give 1 / 3.
    const float coefficient = 1.0f / (0.5f * (float) stft.getFftSize() / (float) stft.getInterval() + 1.0f);

    for (int pass = 0; pass < 2; ++pass)
    {
        // One-pole smoothing lags in its direction of travel, so each pass runs down and then up.
        // The state carries over between sweeps.
        for (int b = bands - 1; b >= 0; --b)
        {
            smoothingState += (smoothedEnergy[(size_t) b] - smoothingState) * coefficient;
            smoothedEnergy[(size_t) b] = smoothingState;
        }

        for (int b = 0; b < bands; ++b)
        {
            smoothingState += (smoothedEnergy[(size_t) b] - smoothingState) * coefficient;
            smoothedEnergy[(size_t) b] = smoothingState;
        }
    }

    numPeaks = 0;

    for (int b = 0; b < bands; ++b)
    {
        // Written as a negated comparison so that a NaN energy is skipped as well.
        if (! (energy[(size_t) b] > smoothedEnergy[(size_t) b]))
            continue;

        double sum = 0.0, weighted = 0.0;

        while (b < bands && energy[(size_t) b] > smoothedEnergy[(size_t) b])
        {
            sum += (double) energy[(size_t) b];
            weighted += (double) b * (double) energy[(size_t) b];
            ++b;
        }

        // The loop's ++b then skips the band after the run, which lies below its curve anyway.
        if (numPeaks < (int) peaks.size() && sum > 0.0)
        {
            auto& peak = peaks[(size_t) numPeaks++];
            // The energy-weighted centre of the run: bands 10 and 11 with energies 1 and 3 give
            // 10.75.
            peak.inputBand = (float) (weighted / sum);
            peak.outputBand = bandOfFrequency (mapFrequency (frequencyOfBand (peak.inputBand)));
        }
    }
}

void TimeStretcher::buildBandMap() noexcept
{
    const auto identity = [this]
    {
        // Each output band reads the input band of the same number, with its energy unscaled.
        for (int b = 0; b < bands; ++b)
            bandMap[(size_t) b] = { (float) b, 1.0f };
    };

    if (! mappedFrequencies)
    {
        for (auto& band : records)
            band.inputEnergy = norm (band.input);

        identity();
        return;
    }

    // Filled first so that bands no segment below covers, or a block without peaks, still have a
    // valid entry.
    identity();

    if (numPeaks == 0)
        return;

    const auto& first = peaks[0];
    const int firstEnd = juce::jmin (bands, (int) std::ceil (first.outputBand));

    // Below the first peak the shift is constant. A peak moved from 10 to 20 makes output band 15
    // read input band 5; positions below zero read as silence in BandPoint.
    for (int b = 0; b < firstEnd; ++b)
        bandMap[(size_t) b] = { (float) b + (first.inputBand - first.outputBand), 1.0f };

    for (int p = 0; p + 1 < numPeaks; ++p)
    {
        const auto& lower = peaks[(size_t) p];
        const auto& upper = peaks[(size_t) p + 1];
        const auto width = upper.outputBand - lower.outputBand;
        const auto lowerShift = lower.inputBand - lower.outputBand;
        const auto delta = (upper.inputBand - upper.outputBand) - lowerShift;
        const int from = juce::jmax (0, (int) std::ceil (lower.outputBand));
        const int to = juce::jmin (bands, (int) std::ceil (upper.outputBand));

        // Peaks that land on the same place or in reverse order leave no span to fill, and a zero
        // width would divide by zero.
        if (! (width > 0.0f))
            continue;

        for (int b = from; b < to; ++b)
        {
            const auto r = ((float) b - lower.outputBand) / width;
            // The shift eases from the lower peak's to the upper's, and the gradient is the slope
            // of that curve. With peaks 10 to 20 and 20 to 40, output band 30 has r = 0.5, reads
            // input band 15 and has gradient 0.25.
            bandMap[(size_t) b] = { (float) b + lowerShift + r * r * (3.0f - 2.0f * r) * delta,
                                    1.0f + 6.0f * r * (1.0f - r) * delta / width };
        }
    }

    const auto& last = peaks[(size_t) numPeaks - 1];
    // Capped before the conversion to int, so a peak mapped far above the range leaves the loop
    // empty.
    const auto lastFrom = last.outputBand > 0.0f ? (int) juce::jmin (last.outputBand, (float) bands) : 0;

    for (int b = lastFrom; b < bands; ++b)
        bandMap[(size_t) b] = { (float) b + (last.inputBand - last.outputBand), 1.0f };
}

namespace
{
/** Where a fractional band falls: the band below, the weight of the one above, and whether
    each of the two lies inside the band range (outside bands read as zero). */
struct BandPoint
{
    int below = 0;
    float fraction = 0.0f;
    bool lowInside = false, highInside = false;

    BandPoint (float band, int bands) noexcept
    {
        const auto lower = std::floor (band);
        fraction = band - lower;
        // Limited so the conversion stays in range while far positions still have both neighbours
        // outside. Band -0.5 gives below -1 and fraction 0.5, so half of band 0 is read.
        below = (int) juce::jlimit (-2.0f, (float) bands + 1.0f, lower);
        lowInside = below >= 0 && below < bands;
        highInside = below + 1 >= 0 && below + 1 < bands;
    }

    template <typename Value, typename Getter>
    Value interpolate (Getter get) const noexcept
    {
        const Value low = lowInside ? get (below) : Value {};
        const Value high = highInside ? get (below + 1) : Value {};
        return low * (1.0f - fraction) + high * fraction;
    }
};
} // namespace

TimeStretcher::Complex TimeStretcher::interpolateInput (int channel, float band) const noexcept
{
    const auto* records0 = bandsOf (channel);
    return BandPoint (band, bands).interpolate<Complex> ([records0] (int i) { return records0[i].input; });
}

void TimeStretcher::predict() noexcept
{
    for (int c = 0; c < channels; ++c)
    {
        auto* band = bandsOf (c);
        auto* prediction = predictionsOf (c);

        for (int b = 0; b < bands; ++b)
        {
            const auto& point = bandMap[(size_t) b];
            const BandPoint at (point.inputBand, bands);
            // Read before it is overwritten, since the weighting below needs the last block's
            // energy.
            const auto previousEnergy = prediction[b].energy;
            const auto energyAt = at.interpolate<float> ([band] (int i) { return band[i].inputEnergy; });
            const auto inputAt = at.interpolate<Complex> ([band] (int i) { return band[i].input; });
            const auto previousAt = at.interpolate<Complex> ([band] (int i) { return band[i].prevInput; });

            // A stretched map spreads one input band over several outputs, so energy is scaled by
            // the slope; a falling map gives none.
            prediction[b].energy = energyAt * juce::jmax (0.0f, point.gradient);
            prediction[b].input = inputAt;
            const auto twist = mulConj (inputAt, previousAt);
            // Turns the last output by the input's own phase change. The size is a provisional
            // weight for propagatePhases: at gradient 1 a steady energy of 4 keeps magnitude 2,
            // while a rise from 1 to 4 gives 0.5, so new sounds lean less on old phases.
            band[b].output = mul (band[b].output, twist) / (juce::jmax (previousEnergy, prediction[b].energy) + tiny);
        }
    }
}

float TimeStretcher::nextTimeFactor (float limitedFactor) noexcept
{
    if (limitedFactor <= 2.0f)
        return limitedFactor;

    // Above 2 each call draws its own factor with a mean of 2: a limit of 3 draws from 1 to 3.
    // This breaks up regular phase patterns in long stretches.
    std::uniform_real_distribution<float> spread (4.0f - limitedFactor, limitedFactor);
    return spread (random);
}

void TimeStretcher::propagatePhases() noexcept
{
    const auto limited = limitTimeFactor (timeFactor);
    // The far neighbour's distance grows with the overlap: 4096 / 1024 gives 4 bands.
    const int longStep = juce::roundToInt ((double) stft.getFftSize() / (double) stft.getInterval());

    for (int j = 0; j < bands; ++j)
    {
        int main = 0;

        // The loudest channel leads this band; on a tie the lower index stays.
        for (int c = 1; c < channels; ++c)
            if (predictionsOf (c)[j].energy > predictionsOf (main)[j].energy)
                main = c;

        const auto* mainPrediction = predictionsOf (main);
        auto* mainBands = bandsOf (main);
        const auto& prediction = mainPrediction[j];
        Complex phase {};

        if (j >= 1)
        {
            const auto t = nextTimeFactor (limited);
            const auto x = bandMap[(size_t) j].inputBand;
            // Adds the input's phase step over t bands to the finished output one band below, so t
            // = 2 lays two input bands' worth of phase on one output band. The upward loop
            // matters: bands below are final here, those above still hold predict's estimates.
            phase += mul (mainBands[j - 1].output, mulConj (prediction.input, interpolateInput (main, x - t)));

            if (j >= longStep)
                phase += mul (mainBands[j - longStep].output,
                              mulConj (prediction.input, interpolateInput (main, x - (float) longStep * t)));
        }

        if (j < bands - 1)
        {
            const auto t = nextTimeFactor (limited);
            const auto& above = mainPrediction[j + 1];
            // The same step taken downwards, hence the outer conjugate.
            phase += mulConj (mainBands[j + 1].output,
                              mulConj (above.input, interpolateInput (main, bandMap[(size_t) j + 1].inputBand - t)));

            if (j < bands - longStep)
            {
                const auto& farAbove = mainPrediction[j + longStep];
                phase += mulConj (mainBands[j + longStep].output,
                                  mulConj (farAbove.input,
                                           interpolateInput (main, bandMap[(size_t) (j + longStep)].inputBand - (float) longStep * t)));
            }
        }

        auto phaseNorm = norm (phase);

        // If the contributions cancel or are all silent there is no usable direction, so the
        // input's own phase is taken.
        if (phaseNorm <= tiny)
        {
            phase = prediction.input;
            phaseNorm = norm (prediction.input) + tiny;
        }

        // The sum supplies only the direction; the scaling makes the output energy equal the
        // prediction. Energy 4 with a squared norm of 16 gives a factor of 0.5.
        mainBands[j].output = phase * std::sqrt (prediction.energy / phaseNorm);

        for (int c = 0; c < channels; ++c)
        {
            if (c == main)
                continue;

            const auto& own = predictionsOf (c)[j];
            // The other channels keep the phase difference to the leading channel that they have
            // in the input, which preserves the stereo image. They are finished before the next
            // band, where one of them may lead.
            auto q = mul (mainBands[j].output, mulConj (own.input, prediction.input));
            auto qNorm = norm (q);

            if (qNorm <= tiny)
            {
                q = own.input;
                qNorm = norm (own.input) + tiny;
            }

            bandsOf (c)[j].output = q * std::sqrt (own.energy / qNorm);
        }
    }
}
} // namespace brcdsp
