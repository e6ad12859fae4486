// The layer kit of the note-transcription networks: a one-dimensional convolution along the
// feature axis, a streaming two-dimensional convolution, ReLU, sigmoid and the static layer stack.
//
// A frame is F feature bins by C channels, feature-major (the C values of bin 0, then bin 1...).
// Geometry is fixed by the template arguments, so every array is a fixed-size member and a
// forward pass allocates nothing. Single precision throughout.
//
// Thread: any, one thread per object (the transcription's worker thread); no locks, no
// allocation after construction.

#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <tuple>
#include <utility>
#include <vector>

namespace brc
{
enum class NetworkLayerKind
{
    conv2d,
    relu,
    sigmoid
};

/** y[f][co] = sum over k, ci of W[co][k][ci] * x[f * S + k - padLeft][ci], "same" padding
    (bins outside the input count as 0), dilation 1, no bias. */
template <int Fin, int Cin, int Cout, int K, int S>
class FeatureConv1D
{
public:
    static constexpr int inBins = Fin, inChannels = Cin, outChannels = Cout, kernelSize = K, stride = S;
    static constexpr int outBins = (Fin + S - 1) / S;
    static constexpr int inputSize = Fin * Cin, outputSize = outBins * Cout;
    static constexpr int padTotal = std::max ((outBins - 1) * S + K - Fin, 0);
    static constexpr int padLeft = padTotal / 2;

    /** weights: Cout x K x Cin values, output channel by output channel, then kernel position,
        then input channel. */
    void setWeights (const float* weights) noexcept
    {
        // Kept as [k][ci][co] so that the innermost loop runs over contiguous output channels.
        for (int co = 0; co < Cout; ++co)
            for (int k = 0; k < K; ++k)
                for (int ci = 0; ci < Cin; ++ci)
                    kernel[static_cast<size_t> ((k * Cin + ci) * Cout + co)] = weights[(co * K + k) * Cin + ci];
    }

    /** The weight W[co][k][ci]. */
    float getWeight (int co, int k, int ci) const noexcept { return kernel[static_cast<size_t> ((k * Cin + ci) * Cout + co)]; }

    void forward (const float* x) noexcept
    {
        for (int f = 0; f < outBins; ++f)
        {
            std::array<float, static_cast<size_t> (Cout)> acc {};
            const int first = f * S - padLeft;
            const int kBegin = std::max (0, -first);
            const int kEnd = std::min (K, Fin - first);

            for (int k = kBegin; k < kEnd; ++k)
            {
                const float* in = x + (first + k) * Cin;
                const float* w = kernel.data() + k * Cin * Cout;

                for (int ci = 0; ci < Cin; ++ci)
                {
                    const float v = in[ci];
                    const float* wc = w + ci * Cout;
                    for (int co = 0; co < Cout; ++co)
                        acc[static_cast<size_t> (co)] += wc[co] * v;
                }
            }

            std::copy (acc.begin(), acc.end(), output.begin() + f * Cout);
        }
    }

    const float* getOutput() const noexcept { return output.data(); }

private:
    std::array<float, static_cast<size_t> (K * Cin * Cout)> kernel {};
    std::array<float, static_cast<size_t> (outputSize)> output {};
};

/** A streaming 2-D convolution: T time taps over the frames, each a convolution along the bins
    of FeatureConv1D's geometry (padding, stride). The frame put out at time t is bias + sum over i of tap_i (x[t - (T - 1) + i]), so it
    lags a whole-signal "same" convolution by (T - 1) / 2 frames; frames before the first one
    after a reset count as zero. */
template <int Fin, int Cin, int Cout, int T, int K, int S>
class Conv2D
{
public:
    using Tap = FeatureConv1D<Fin, Cin, Cout, K, S>;
    static constexpr NetworkLayerKind kind = NetworkLayerKind::conv2d;
    static constexpr int inBins = Fin, inChannels = Cin, outChannels = Cout, kernelTime = T, kernelFeature = K, stride = S;
    static constexpr int outBins = Tap::outBins;
    static constexpr int inputSize = Tap::inputSize, outputSize = Tap::outputSize;

    /** kernel: T x K x Cin x Cout values indexed [time offset][kernel position][input channel]
        [output channel]; bias: Cout values. */
    void setWeights (const std::vector<float>& kernelValues, const std::vector<float>& biasValues)
    {
        // Kept interleaved as [k][ci][tap][co], so that one pass over the input frame feeds all
        // taps at once.
        for (int i = 0; i < T; ++i)
            for (int k = 0; k < K; ++k)
                for (int ci = 0; ci < Cin; ++ci)
                    for (int co = 0; co < Cout; ++co)
                        fused[static_cast<size_t> (((k * Cin + ci) * T + i) * Cout + co)]
                            = kernelValues[static_cast<size_t> (((i * K + k) * Cin + ci) * Cout + co)];

        std::copy (biasValues.begin(), biasValues.begin() + Cout, bias.begin());
    }

    /** The weight of time tap i from input channel ci at kernel position k to output channel co,
        as forward uses it. */
    float getWeight (int i, int co, int k, int ci) const noexcept
    {
        return fused[static_cast<size_t> (((k * Cin + ci) * T + i) * Cout + co)];
    }
    float getBias (int co) const noexcept { return bias[static_cast<size_t> (co)]; }

    void reset() noexcept
    {
        for (auto& slot : ring)
            slot.fill (0.0f);
        position = 0;
    }

    void forward (const float* x) noexcept
    {
        // Tap i's output goes into ring slot (p + T - 1 - i) mod T. All taps read the same
        // frame, so they are computed together (weights interleaved by tap).
        constexpr int width = T * Cout;
        std::array<float*, static_cast<size_t> (T)> slots {};
        for (int i = 0; i < T; ++i)
            slots[static_cast<size_t> (i)] = ring[static_cast<size_t> ((position + T - 1 - i) % T)].data();

        for (int f = 0; f < outBins; ++f)
        {
            std::array<float, static_cast<size_t> (width)> acc {};
            const int first = f * S - Tap::padLeft;
            const int kBegin = std::max (0, -first);
            const int kEnd = std::min (K, Fin - first);

            for (int k = kBegin; k < kEnd; ++k)
            {
                const float* in = x + (first + k) * Cin;
                const float* w = fused.data() + k * Cin * width;

                for (int ci = 0; ci < Cin; ++ci)
                {
                    const float v = in[ci];
                    const float* wc = w + ci * width;
                    for (int j = 0; j < width; ++j)
                        acc[static_cast<size_t> (j)] += wc[j] * v;
                }
            }

            for (int i = 0; i < T; ++i)
                for (int co = 0; co < Cout; ++co)
                    slots[static_cast<size_t> (i)][f * Cout + co] += acc[static_cast<size_t> (i * Cout + co)];
        }

        auto& current = ring[static_cast<size_t> (position)];
        for (int f = 0; f < outBins; ++f)
            for (int co = 0; co < Cout; ++co)
                output[static_cast<size_t> (f * Cout + co)] = current[static_cast<size_t> (f * Cout + co)] + bias[static_cast<size_t> (co)];

        current.fill (0.0f);
        position = (position + 1) % T;
    }

    const float* getOutput() const noexcept { return output.data(); }

private:
    std::array<float, static_cast<size_t> (T * K * Cin * Cout)> fused {};
    std::array<std::array<float, static_cast<size_t> (outputSize)>, static_cast<size_t> (T)> ring {};
    int position = 0;
    std::array<float, static_cast<size_t> (Cout)> bias {};
    std::array<float, static_cast<size_t> (outputSize)> output {};
};

/** y = 0 where x < 0, else x (so -0.0 and NaN pass unchanged). */
template <int N>
class ReluActivation
{
public:
    static constexpr NetworkLayerKind kind = NetworkLayerKind::relu;
    static constexpr int inputSize = N, outputSize = N;

    void reset() noexcept {}
    void forward (const float* x) noexcept
    {
        for (int n = 0; n < N; ++n)
            output[static_cast<size_t> (n)] = x[n] < 0.0f ? 0.0f : x[n];
    }
    const float* getOutput() const noexcept { return output.data(); }

private:
    std::array<float, static_cast<size_t> (N)> output {};
};

/** y = 1 / (1 + exp(-x)). */
template <int N>
class SigmoidActivation
{
public:
    static constexpr NetworkLayerKind kind = NetworkLayerKind::sigmoid;
    static constexpr int inputSize = N, outputSize = N;

    void reset() noexcept {}
    void forward (const float* x) noexcept
    {
        for (int n = 0; n < N; ++n)
            output[static_cast<size_t> (n)] = 1.0f / (1.0f + std::exp (-x[n]));
    }
    const float* getOutput() const noexcept { return output.data(); }

private:
    std::array<float, static_cast<size_t> (N)> output {};
};

/** A stack of layers fixed at build time; each layer reads the previous one's output. */
template <typename... Layers>
class StaticLayerModel
{
public:
    using LayerTuple = std::tuple<Layers...>;
    static constexpr size_t numLayers = sizeof... (Layers);
    static constexpr int inputSize = std::tuple_element_t<0, LayerTuple>::inputSize;
    static constexpr int outputSize = std::tuple_element_t<numLayers - 1, LayerTuple>::outputSize;

    void forward (const float* x) noexcept
    {
        std::copy (x, x + inputSize, input.begin());
        forwardFrom<0> (input.data());
    }

    /** Resets every Conv2D of the stack (the weights stay). */
    void reset() noexcept
    {
        std::apply ([] (auto&... layer) { (layer.reset(), ...); }, layers);
    }

    const float* getOutputs() const noexcept { return std::get<numLayers - 1> (layers).getOutput(); }

    template <size_t I>
    auto& getLayer() noexcept { return std::get<I> (layers); }
    template <size_t I>
    const auto& getLayer() const noexcept { return std::get<I> (layers); }

    /** Calls f (layer) for every layer in order. */
    template <typename Function>
    void forEachLayer (Function&& f)
    {
        std::apply ([&f] (auto&... layer) { (f (layer), ...); }, layers);
    }

private:
    template <size_t I>
    void forwardFrom (const float* x) noexcept
    {
        auto& layer = std::get<I> (layers);
        layer.forward (x);
        if constexpr (I + 1 < numLayers)
            forwardFrom<I + 1> (layer.getOutput());
    }

    std::array<float, static_cast<size_t> (inputSize)> input {};
    LayerTuple layers;
};
} // namespace brc
