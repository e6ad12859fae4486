/*
 * Cuts a multichannel stream into windowed, overlapping blocks, transforms them to spectra, and
 * overlap-adds spectra back into a stream. Samples enter inputRing, analysisStep takes a block
 * from it to a channel's spectrum, and synthesisStep takes the spectrum back into outputRing,
 * while windowProducts gathers the window weight each output sample has received. Both directions
 * share one timeBuffer, so the steps of a channel must run in ascending order and finish before
 * other steps use that buffer. configure sizes every buffer and comes first; advanceOutput moves
 * on between frames.
 */
#include "dsp/sources/StretchStft.h"

#include <algorithm>
#include <cmath>

namespace brcdsp
{
namespace
{
// Value of a windowProducts entry that no frame has reached: above zero, yet negligible beside the
// weight of a real frame.
constexpr float emptyWindowProduct = 1.0e-30f;
}

// Returns a size 4 * c * m that is at least blockLength, with c a power of two and m one of 1 to 6
// or 8. For 5000, h is 1250, c grows to 256 and m is 5, giving 5120.
int StretchStft::chooseFftSize (int blockLength) noexcept
{
    const int h = ((juce::jmax (blockLength, 1) + 1) / 2 + 1) / 2;
    int c = 1;

    while (c < h && c < 16)
        c *= 2;

    while (8 * c < h)
        c *= 2;

    int m = (h + c - 1) / c;

    if (m == 7)
        m = 8;

    return 4 * c * m;
}

// Sums the power series of the modified Bessel function I0, deriving each term from the one
// before.
double StretchStft::besselI0 (double x) noexcept
{
    const double y2 = x * x;
    double sum = 1.0, term = 1.0;

    for (int k = 1;; ++k)
    {
        term *= y2 / (4.0 * (double) k * (double) k);

        // Terms rise to a peak and then fall, so the first one at or below 1e-4 lies past the peak
        // and the rest are smaller still. The negated test also ends the loop on NaN.
        if (! (term > 1.0e-4))
            break;

        sum += term;
    }

    return sum;
}

void StretchStft::configure (int numInputChannels, int numOutputChannels, int newBlockLength, int extraHistory, int newInterval)
{
    inputChannels = juce::jmax (0, numInputChannels);
    outputChannels = juce::jmax (0, numOutputChannels);
    blockLength = juce::jmax (1, newBlockLength);
    fftSize = chooseFftSize (blockLength);
    bands = fftSize / 2;
    inputLength = blockLength + juce::jmax (0, extraHistory);
    analysisOffset = synthesisOffset = blockLength / 2;

    inputRing.assign ((size_t) inputChannels * (size_t) inputLength, 0.0f);
    outputRing.assign ((size_t) outputChannels * (size_t) blockLength, 0.0f);
    windowProducts.assign ((size_t) blockLength, 0.0f);
    // Input and output channels share this storage, hence the larger of the two counts.
    spectrum.assign ((size_t) juce::jmax (inputChannels, outputChannels) * (size_t) bands, {});
    timeBuffer.assign ((size_t) fftSize, 0.0f);
    analysisWindow.assign ((size_t) blockLength, 1.0f);
    synthesisWindow.assign ((size_t) blockLength, 1.0f);
    fft.setSize (fftSize);

    // The order matters: setInterval needs blockLength and the allocated windows, and reset needs
    // the interval and windows that it sets.
    setInterval (newInterval > 0 ? newInterval : blockLength / 4, 1);
    reset (1.0f);
}

// Shape 1 builds a Gaussian-based window and shape 2 a Kaiser window; any other value changes the
// interval alone and keeps the present windows. Building a window allocates.
void StretchStft::setInterval (int newInterval, int windowShape)
{
    interval = juce::jlimit (1, blockLength, newInterval);

    if (windowShape != 1 && windowShape != 2)
        return;

    const auto b = (double) blockLength;
    const auto overlap = b / (double) interval;
    std::vector<double> w ((size_t) blockLength);

    if (windowShape == 1)
    {
        const double sigma = 0.3 / std::sqrt (overlap);
        const double a = 0.0625 / (sigma * sigma);
        const auto gauss = [a] (double x) { return std::exp (-a * x * x); };
        // Subtracting the two shifted Gaussians with this ratio brings the window to zero at x =
        // -1 and x = 1, and norm makes it 1 at the centre.
        const double r = gauss (1.0) / (gauss (3.0) + gauss (1.0));
        const double norm = gauss (0.0) - 2.0 * r * gauss (2.0);

        for (int i = 0; i < blockLength; ++i)
        {
            const double x = (2.0 * i + 1.0) / b - 1.0;
            w[(size_t) i] = (gauss (x) - r * (gauss (x - 2.0) + gauss (x + 2.0))) / norm;
        }
    }
    else
    {
        // An overlap of 4 gives a bandwidth of about 4.16 and a beta of about 5.74. The floor of 2
        // keeps the root's argument from going negative; an overlap of 1 lands exactly there, with
        // beta 0 and a flat window.
        const double bandwidth = juce::jmax (2.0, 8.0 / ((overlap + 3.0) * (overlap + 3.0)) + overlap + 0.25 * juce::jmax (0.0, 3.0 - overlap));
        const double beta = juce::MathConstants<double>::pi * std::sqrt (bandwidth * bandwidth / 4.0 - 1.0);
        const double denominator = besselI0 (beta);

        for (int i = 0; i < blockLength; ++i)
        {
            const double x = (2.0 * i + 1.0) / b - 1.0;
            w[(size_t) i] = besselI0 (beta * std::sqrt (juce::jmax (0.0, 1.0 - x * x))) / denominator;
        }
    }

    // Perfect reconstruction: the squares of the frames that overlap at any sample sum to 1.
    for (int j = 0; j < interval && j < blockLength; ++j)
    {
        double sum = 0.0;

        for (int i = j; i < blockLength; i += interval)
            sum += w[(size_t) i] * w[(size_t) i];

        if (sum > 0.0)
        {
            const double scale = 1.0 / std::sqrt (sum);

            for (int i = j; i < blockLength; i += interval)
                w[(size_t) i] *= scale;
        }
    }

    for (int i = 0; i < blockLength; ++i)
        analysisWindow[(size_t) i] = synthesisWindow[(size_t) i] = (float) w[(size_t) i];

    analysisOffset = synthesisOffset = blockLength / 2;
}

// Empties the rings and spectra, then primes windowProducts so that the first frames meet the
// weight of imagined earlier ones.
void StretchStft::reset (float weight) noexcept
{
    writePosition = blockLength % juce::jmax (1, inputLength);
    readPosition = 0;
    std::fill (inputRing.begin(), inputRing.end(), 0.0f);
    std::fill (outputRing.begin(), outputRing.end(), 0.0f);
    std::fill (windowProducts.begin(), windowProducts.end(), 0.0f);
    std::fill (spectrum.begin(), spectrum.end(), Complex {});

    // Every entry sums the later frames that would overlap it, as if the stream had been
    // running (at `weight` of its strength) before the reset.
    addWindowProducts();

    // Runs downwards so that the entry one interval later already holds its full sum. With a block
    // of 8 and an interval of 2, entry 1 ends as the sum of products 1, 3, 5 and 7.
    for (int i = blockLength - interval - 1; i >= 0; --i)
        windowProducts[(size_t) i] += windowProducts[(size_t) (i + interval)];

    for (auto& wp : windowProducts)
        wp = wp * weight + emptyWindowProduct;

    // Drops the first interval, so the next frame starts where it would in a running stream; at
    // weight 1 its first interval then totals about fftSize.
    advanceOutput (interval);
}

void StretchStft::writeInput (const float* const* inputs, int offset, int count) noexcept
{
    if (count <= 0 || inputLength <= 0)
        return;

    // Only the newest inputLength samples can survive in the ring, so older ones are skipped.
    if (count > inputLength)
    {
        offset += count - inputLength;
        count = inputLength;
    }

    // With a ring of 10, a write position of 8 and 5 samples, 2 go to the end and 3 to the start.
    const int firstPart = juce::jmin (count, inputLength - writePosition);

    for (int c = 0; c < inputChannels; ++c)
    {
        auto* ring = inputRing.data() + (size_t) c * (size_t) inputLength;
        const auto* source = inputs[c] + offset;
        std::copy (source, source + firstPart, ring + writePosition);
        std::copy (source + firstPart, source + count, ring);
    }

    writePosition = (writePosition + count) % inputLength;
    inputTotal += count;
}

void StretchStft::writeSilence (int count) noexcept
{
    if (count <= 0 || inputLength <= 0)
        return;

    count = juce::jmin (count, inputLength);

    for (int c = 0; c < inputChannels; ++c)
    {
        auto* ring = inputRing.data() + (size_t) c * (size_t) inputLength;

        for (int i = 0; i < count; ++i)
            ring[(writePosition + i) % inputLength] = 0.0f;
    }

    writePosition = (writePosition + count) % inputLength;
    inputTotal += count;
}

// Step 0 of each channel windows its block into timeBuffer, and the later ones run the transform.
// Each channel reads the ring at its own step 0, so writePosition and lookBack must stay the same
// across a frame for the channels to stay aligned.
void StretchStft::analysisStep (int step, int lookBack) noexcept
{
    const int perChannel = stepsPerChannel();
    const int channel = step / perChannel;
    const int sub = step % perChannel;

    if (channel >= inputChannels || step < 0)
        return;

    if (sub != 0)
    {
        fft.forwardStep (sub - 1, timeBuffer.data(), getSpectrum (channel));
        return;
    }

    lookBack = juce::jlimit (0, inputLength - blockLength, lookBack);
    const auto* ring = inputRing.data() + (size_t) channel * (size_t) inputLength;
    // Start of the block that ends lookBack samples before the write position. With a ring of 10,
    // a block of 4, lookBack 2 and write position 3, it is 7, so samples 7, 8, 9 and 0 are read.
    const int first = (writePosition + 2 * inputLength - blockLength - lookBack) % inputLength;
    const int a = analysisOffset;

    // The block's centre lands on time index 0; the half before it wraps to the end, negated.
    int index = first;

    for (int i = 0; i < blockLength; ++i)
    {
        const auto x = ring[index] * analysisWindow[(size_t) i];

        if (i < a)
            timeBuffer[(size_t) (fftSize - a + i)] = -x;
        else
            timeBuffer[(size_t) (i - a)] = x;

        if (++index == inputLength)
            index = 0;
    }

    // Clears the gap between the two halves when the transform is longer than the block, since
    // timeBuffer still holds earlier work.
    for (int i = blockLength - a; i < fftSize - a; ++i)
        timeBuffer[(size_t) i] = 0.0f;
}

void StretchStft::addWindowProducts() noexcept
{
    const auto scale = (float) fftSize;

    int index = readPosition;

    for (int i = 0; i < blockLength; ++i)
    {
        windowProducts[(size_t) index] += analysisWindow[(size_t) i] * synthesisWindow[(size_t) i] * scale;

        if (++index == blockLength)
            index = 0;
    }
}

// Step 0 adds the frame's window weight once for all channels, so it must run exactly once per
// frame. After it, each channel runs its inverse transform steps and then one overlap-add.
void StretchStft::synthesisStep (int step) noexcept
{
    if (step == 0)
    {
        addWindowProducts();
        return;
    }

    const int perChannel = stepsPerChannel();
    const int channel = (step - 1) / perChannel;
    const int sub = (step - 1) % perChannel;

    if (channel >= outputChannels || step < 0)
        return;

    if (sub < perChannel - 1)
    {
        fft.inverseStep (sub, getSpectrum (channel), timeBuffer.data());
        return;
    }

    auto* ring = outputRing.data() + (size_t) channel * (size_t) blockLength;
    const int s = synthesisOffset;

    int index = readPosition;

    for (int i = 0; i < blockLength; ++i)
    {
        // Undoes the wrap made in the analysis: the first half comes from the end of the buffer
        // with its sign turned back.
        const auto y = i < s ? -timeBuffer[(size_t) (fftSize - s + i)] : timeBuffer[(size_t) (i - s)];
        ring[index] += synthesisWindow[(size_t) i] * y;

        if (++index == blockLength)
            index = 0;
    }
}

// Clears the samples passed over, because their places become the far end of the next frame, which
// adds to what is there. When n exceeds blockLength the whole ring is cleared once, and the
// position still moves by n, wrapped.
void StretchStft::advanceOutput (int n) noexcept
{
    if (n <= 0 || blockLength <= 0)
        return;

    const int cleared = juce::jmin (n, blockLength);

    for (int c = 0; c < outputChannels; ++c)
    {
        auto* ring = outputRing.data() + (size_t) c * (size_t) blockLength;

        for (int i = 0; i < cleared; ++i)
            ring[(readPosition + i) % blockLength] = 0.0f;
    }

    for (int i = 0; i < cleared; ++i)
        windowProducts[(size_t) ((readPosition + i) % blockLength)] = emptyWindowProduct;

    outputTotal += n;
    readPosition = (readPosition + n) % blockLength;
}
} // namespace brcdsp
