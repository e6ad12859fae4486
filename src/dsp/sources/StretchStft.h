#pragma once

#include "dsp/sources/ShiftedRealFft.h"

#include <complex>
#include <vector>

namespace brcdsp
{
/**
    The short-time Fourier transform under the time stretcher.

    Input: a history ring per input channel (block length B plus extra history), written at the
    write position. Analysis windows the last B samples (optionally looking back further),
    rotates the window's centre to time index 0 (the half that wraps is negated, as the
    half-bin transform wants) and transforms it into N / 2 complex bands with ShiftedRealFft.

    Output: synthesis transforms a spectrum back, windows it and overlap-adds it into an output
    ring of B samples per output channel at the read position; the ring of summed window
    products beside it normalises what is read, so that any interval and any window give unit
    gain once the ring is full. The synthesis offset (B / 2) is the output latency.

    Windows: shape 1 an approximate confined Gaussian, shape 2 a Kaiser window whose bandwidth
    follows the overlap B / H; both are normalised per phase so that the squares of overlapping
    frames sum to 1. Shape 0 keeps the current windows.

    Steps: analysis of a channel is a windowing step plus the transform's steps (K + 3 in all);
    synthesis is one window-product step plus, per channel, the inverse transform's steps and the
    overlap-add. The stretcher runs them all at once; they stay separate so that the work could
    be spread.

    Threads: configure and setInterval allocate (set-up); everything else is audio-thread work
    that never allocates, locks or logs.
*/
class StretchStft
{
public:
    using Complex = std::complex<float>;

    StretchStft() = default;

    /** The FFT size for a block length: a product 4 c m with c a power of two and m in 1..6 or
        8, chosen near the block length (4096 for 4096). */
    static int chooseFftSize (int blockLength) noexcept;

    /** Sizes everything for the channel counts, block length B (samples), extra input history
        (samples) and interval (0: B / 4), with window shape 1, then reset (1). Allocates. */
    void configure (int inputChannels, int outputChannels, int blockLength, int extraHistory, int interval);

    /** Stores the interval (samples) and, for shape 1 or 2, rebuilds both windows. */
    void setInterval (int interval, int windowShape);

    /** Clears the rings and the spectrum, fills the window-product ring as if earlier frames had
        been present at `weight` of their strength, and advances the output by one interval. */
    void reset (float weight) noexcept;

    //==============================================================================
    /** Writes `count` samples of every input channel (channel c from inputs[c] + offset) at the
        write position and advances it; count is limited to the ring length, keeping the last
        samples. */
    void writeInput (const float* const* inputs, int offset, int count) noexcept;

    /** Writes `count` zeros into every input channel at the write position and advances it
        (the silent front of a prime shorter than the history). */
    void writeSilence (int count) noexcept;

    /** Analysis step s (0 .. inputChannels x (K + 3) - 1) with a look-back (samples). */
    void analysisStep (int step, int lookBack) noexcept;

    /** Synthesis step s (0 .. 1 + outputChannels x (K + 3) - 1). */
    void synthesisStep (int step) noexcept;

    int getNumAnalysisSteps() const noexcept { return inputChannels * stepsPerChannel(); }
    int getNumSynthesisSteps() const noexcept { return 1 + outputChannels * stepsPerChannel(); }

    /** The normalised output of a channel at the read position. */
    float readOutput (int channel) const noexcept
    {
        return outputRing[(size_t) channel * (size_t) blockLength + (size_t) readPosition] / windowProducts[(size_t) readPosition];
    }

    /** Moves the read position on by n samples, clearing what it leaves behind. */
    void advanceOutput (int n) noexcept;

    //==============================================================================
    Complex* getSpectrum (int channel) noexcept { return spectrum.data() + (size_t) channel * (size_t) bands; }
    const Complex* getSpectrum (int channel) const noexcept { return spectrum.data() + (size_t) channel * (size_t) bands; }

    int getFftSize() const noexcept { return fftSize; }
    int getBands() const noexcept { return bands; }
    int getBlockLength() const noexcept { return blockLength; }
    int getInterval() const noexcept { return interval; }
    int getInputLength() const noexcept { return inputLength; }
    int getSynthesisOffset() const noexcept { return synthesisOffset; }
    int getAnalysisOffset() const noexcept { return analysisOffset; }
    int getInputChannels() const noexcept { return inputChannels; }
    int getOutputChannels() const noexcept { return outputChannels; }
    int getReadPosition() const noexcept { return readPosition; }
    int getWritePosition() const noexcept { return writePosition; }
    long long getInputTotal() const noexcept { return inputTotal; }
    long long getOutputTotal() const noexcept { return outputTotal; }
    float getWindowProduct (int index) const noexcept { return windowProducts[(size_t) index]; }
    const std::vector<float>& getAnalysisWindow() const noexcept { return analysisWindow; }

    /** The modified Bessel function of order 0 by its power series, stopping once a term is
        1e-4 or less. */
    static double besselI0 (double x) noexcept;

private:
    int stepsPerChannel() const noexcept { return fft.getNumSteps() + 1; }
    void addWindowProducts() noexcept;

    int inputChannels = 0, outputChannels = 0;
    int blockLength = 0, fftSize = 0, bands = 0, interval = 0, inputLength = 0;
    int analysisOffset = 0, synthesisOffset = 0;

    std::vector<float> inputRing;
    int writePosition = 0;
    long long inputTotal = 0;

    std::vector<float> outputRing;
    int readPosition = 0;
    long long outputTotal = 0;
    std::vector<float> windowProducts;

    std::vector<Complex> spectrum;
    std::vector<float> timeBuffer;
    std::vector<float> analysisWindow, synthesisWindow;
    ShiftedRealFft fft;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StretchStft)
};
} // namespace brcdsp
