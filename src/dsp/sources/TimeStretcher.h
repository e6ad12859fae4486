#pragma once

#include "dsp/sources/StretchStft.h"

#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace brcdsp
{
/**
    A phase vocoder that changes the duration of a multichannel signal and, independently, its
    pitch: the engine of the sampler's warp mode.

    Each process call consumes n input samples per channel and produces m output samples. Every
    `interval` output samples a spectral block runs: the input is analysed at the position that
    corresponds to that output time (and, when the input did not advance by exactly one
    interval, also one interval earlier), each output band's phase is advanced by the phase
    difference the input shows at the mapped band and kept coherent with its neighbours
    (vertical phase propagation across bands 1 and N / interval away), its magnitude is taken
    from the input, and the spectrum is resynthesised by overlap-add. The output therefore lags
    the input by getInputLatency() + getOutputLatency() samples (half a block each).

    Pitch: with a frequency multiplier p, bands are remapped around spectral peaks (runs of
    bands above a smoothed energy curve): each peak moves to p times its frequency (frequencies
    above the tonality limit move by a constant instead), the bands between two peaks follow a
    smooth curve between their shifts. A multiplier of 1 maps nothing.

    Time factors above 2 (big jumps in the input) are randomised per neighbour lookup, which
    blurs phases instead of ringing; the generator is seeded from a non-deterministic source,
    or fixed with setSeed.

    Silence: once 2 x block length samples of input with energy below 1e-15 have been counted,
    silent calls copy their input to the output unchanged and skip the spectral work; the band
    state is cleared once, on the first such call.

    Threads: configure and the constructor allocate; reset, prime, setPitchRatio and process run
    on the audio thread without allocation, locks or logging.
*/
class TimeStretcher
{
public:
    using Complex = std::complex<float>;

    TimeStretcher();

    /** Sizes everything for the channels, block length and interval (samples): the STFT gets an
        extra input history of interval + 1 samples and the Kaiser window. Allocates. */
    void configure (int numChannels, int blockLength, int interval);

    /** Clears the STFT (weight 0.1) and every band; the next output sample starts a block. */
    void reset() noexcept;

    /** Loads the last block length + interval samples of the inputs (padded with silence in
        front) as history, so that output can start at once at a new position; the next block
        re-analyses and uses the time factor 1 / playbackRate (or the interval when interval x
        playbackRate is 1 or less). */
    void prime (const float* const* inputs, int count, float playbackRate) noexcept;

    /** Consumes inputCount samples of each channel and writes outputCount samples of each. */
    void process (const float* const* inputs, int inputCount, float* const* outputs, int outputCount) noexcept;

    /** Frequency multiplier (must be above 0; anything else counts as 1) and the tonality limit
        as a normalised frequency: limit / sqrt (multiplier) when limit > 0, else 1. */
    void setPitchRatio (float multiplier, float limit) noexcept;

    /** The two halves of the delay through the stretcher (samples): an input sample reaches the
        centre of an analysis frame getInputLatency() input samples after it was consumed, and
        the centre of a synthesised frame is output getOutputLatency() samples later. A caller
        that primes with the first getInputLatency() samples of a note already in the history
        hears the note start getOutputLatency() samples after the prime. */
    int getInputLatency() const noexcept { return stft.getAnalysisOffset(); }
    int getOutputLatency() const noexcept { return stft.getSynthesisOffset(); }

    int getBlockLength() const noexcept { return stft.getBlockLength(); }
    int getInterval() const noexcept { return stft.getInterval(); }
    int getNumChannels() const noexcept { return channels; }
    int getBands() const noexcept { return bands; }

    /** Fixes the generator used for randomised time factors (tests, offline renders). */
    void setSeed (std::uint32_t seed) noexcept { random.seed (seed); }

    //==============================================================================
    // Inspection for tests.
    float getFrequencyMultiplier() const noexcept { return frequencyMultiplier; }
    float getTonalityLimit() const noexcept { return tonalityLimit; }
    float getLastTimeFactor() const noexcept { return timeFactor; }
    bool didLastBlockReanalyse() const noexcept { return reanalysePrevious; }
    bool didLastBlockMapFrequencies() const noexcept { return mappedFrequencies; }
    int getNumPeaks() const noexcept { return numPeaks; }
    int getSpectralBlockCount() const noexcept { return spectralBlocks; }
    int getSilenceCounter() const noexcept { return silenceCounter; }

    /** The band map's input band and gradient for an output band. */
    float getMapInputBand (int band) const noexcept { return bandMap[(size_t) band].inputBand; }
    float getMapGradient (int band) const noexcept { return bandMap[(size_t) band].gradient; }

    /** The time factor a neighbour lookup uses for a block's factor t (before randomisation). */
    static float limitTimeFactor (float t) noexcept { return t < 0.5f ? 0.5f : t; }

    /** f (b) = (b + 0.5) / N and its inverse. */
    float frequencyOfBand (float band) const noexcept { return (band + 0.5f) / (float) stft.getFftSize(); }
    float bandOfFrequency (float frequency) const noexcept { return frequency * (float) stft.getFftSize() - 0.5f; }

    /** A frequency moved by the multiplier: f p up to the tonality limit, f + (p - 1) T above. */
    float mapFrequency (float frequency) const noexcept;

private:
    struct Band
    {
        Complex input, prevInput, output;
        float inputEnergy = 0.0f;
    };

    struct Prediction
    {
        float energy = 0.0f;
        Complex input;
    };

    struct Peak
    {
        float inputBand = 0.0f, outputBand = 0.0f;
    };

    struct MapPoint
    {
        float inputBand = 0.0f, gradient = 1.0f;
    };

    void resetBlockState() noexcept;
    void clearBands() noexcept;
    void copyInputUpTo (const float* const* inputs, int index) noexcept;
    void startBlock (const float* const* inputs, int outputIndex, int inputCount, int outputCount) noexcept;
    void runBlock() noexcept;
    void analyseInto (int lookBack, bool intoPrevious) noexcept;
    void rotateBands() noexcept;
    void findPeaks() noexcept;
    void buildBandMap() noexcept;
    void predict() noexcept;
    void propagatePhases() noexcept;
    float nextTimeFactor (float limitedFactor) noexcept;

    Complex interpolateInput (int channel, float band) const noexcept;

    Band* bandsOf (int channel) noexcept { return records.data() + (size_t) channel * (size_t) bands; }
    const Band* bandsOf (int channel) const noexcept { return records.data() + (size_t) channel * (size_t) bands; }
    Prediction* predictionsOf (int channel) noexcept { return predictions.data() + (size_t) channel * (size_t) bands; }

    StretchStft stft;
    int channels = 0, bands = 0;
    std::vector<Band> records;
    std::vector<Prediction> predictions;
    std::vector<Peak> peaks;
    int numPeaks = 0;
    std::vector<float> energy, smoothedEnergy;
    std::vector<MapPoint> bandMap;

    float frequencyMultiplier = 1.0f;
    float tonalityLimit = 0.5f;

    unsigned int samplesSinceBlock = ~0u;
    bool newSpectrum = false, reanalysePrevious = false, mappedFrequencies = false;
    float timeFactor = 1.0f;
    int spectralBlocks = 0;

    int silenceCounter = 0;
    bool firstSilentBlock = true;

    int previousInputOffset = -1;
    bool seekPending = false;
    float seekTimeFactor = 1.0f;
    int copiedThisCall = 0;

    float smoothingState = 0.0f;
    std::mt19937 random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimeStretcher)
};
} // namespace brcdsp
