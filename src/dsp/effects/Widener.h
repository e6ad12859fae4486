#pragma once

#include "dsp/effects/RingDelay.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

namespace brcdsp
{
/** How a widener band filters: the coefficient maker of juce::dsp::IIR::Coefficients it uses. */
enum WidenerBandType
{
    widenerPassThrough = 0,
    widenerHighPass = 1,
    widenerFirstOrderHighPass = 2,
    widenerLowShelf = 3,
    widenerBandPass = 4,
    widenerAllPass = 5,
    widenerFirstOrderAllPass = 6,
    widenerNotch = 7,
    widenerPeak = 8,
    widenerHighShelf = 9,
    widenerFirstOrderLowPass = 10,
    widenerLowPass = 11
};

/** One band: filter type, frequency (Hz), Q and gain (linear factor). */
struct WidenerBand
{
    int type;
    float frequency;
    float q;
    float gain;
};

/**
    A six-band stereo widener (the limiter's "width"). Both channels are high-passed at 300 Hz
    (band 0); bands 1 to 5 filter that signal again (band-passes at 500, 1000, 4000, 6000 Hz and a
    high-pass at 9600 Hz), and the left signal of each of them is delayed (30, 25, 22, 20 and
    18 ms). The bands are summed crosswise,
        t = Ld2 + R1 + R3 + Ld4 + R5,   u = R2 + Ld1 + Ld3 + R4 + Ld5,
    and mixed into the dry signal by the width w:
        left  = ((t + 0.2 w u) 0.4 w + inLeft  (0.95 + 0.05 (1 - w))) (0.75 + 0.25 (1 - w)),
        right = ((u + 0.2 w t) 0.4 w + inRight (0.95 + 0.05 (1 - w))) (0.75 + 0.25 (1 - w)).
    At width 0 the outputs equal the inputs.

    Calling order: construct, prepare, reset (which makes the band coefficients), then process;
    a new sample rate needs prepare and reset again.

    Threads: none shared. Construction, prepare and reset allocate; process runs on the audio
    thread without allocation for blocks of at most 64 samples (and the prepared block size).
*/
class Widener
{
public:
    static constexpr int numBands = 6;
    static constexpr int maxBlockSize = 64;

    Widener();
    virtual ~Widener();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();

    /** The band's coefficients for the prepared sample rate; null before a positive rate. */
    juce::dsp::IIR::Coefficients<float>::Ptr makeBandCoefficients (int band) const;

    /** One block of numSamples (at most 64) from channel 0 of the mono inputs to channel 0 of the
        mono outputs (which may be the input buffers). width 0..1. */
    void process (const juce::AudioBuffer<float>& inLeft, const juce::AudioBuffer<float>& inRight,
                  juce::AudioBuffer<float>& outLeft, juce::AudioBuffer<float>& outRight, float width, int numSamples);

    const std::vector<WidenerBand>& getBands() const noexcept { return bands; }

    /** The delay of band k's left signal (s); band 0 is not delayed. */
    static float bandDelaySeconds (int band) noexcept;

    const RingDelay& getBandDelay (int band) const { return bandStates[(size_t) band].leftDelay; }

private:
    struct BandState
    {
        juce::dsp::IIR::Filter<float> left, right;
        RingDelay leftDelay;
        juce::AudioBuffer<float> leftBuffer { 1, maxBlockSize }, rightBuffer { 1, maxBlockSize };
        juce::AudioBuffer<float> leftDelayed { 1, maxBlockSize };
    };

    void createBands();

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> widthSmoother;
    juce::dsp::ProcessSpec spec { -1.0, 0, 0 };
    std::vector<WidenerBand> bands;
    std::vector<BandState> bandStates;

    JUCE_LEAK_DETECTOR (Widener)
};
} // namespace brcdsp
