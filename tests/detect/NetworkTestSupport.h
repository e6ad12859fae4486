// Helpers of the network tests: seeded weight documents and a naive whole-signal convolution.

#pragma once

#include <nlohmann/json.hpp>

#include <random>
#include <string>
#include <vector>

namespace orvelle::test::detect
{
// Draws random weights and frames from the caller's generator, writes weights as the nested JSON
// documents the networks load, and computes reference results by direct summation. LayerWeights
// carries its geometry along, so layerEntry and naiveConv2D read the same flat kernel in the same
// order. relu and sigmoid work on whole signals and are chained after naiveConv2D to build a
// reference network.
struct LayerGeometry
{
    int inBins, inChannels, outChannels, kernelTime, kernelFeature, stride;
    // Rounds up, so a partial last stride still gives a bin: 264 bins at stride 3 give 88, and 13
    // give 5.
    int outBins() const { return (inBins + stride - 1) / stride; }
};

/** Weights of one Conv2D, kernel flat as [time][kernel position][input channel][output channel]. */
struct LayerWeights
{
    LayerGeometry g;
    std::vector<float> kernel, bias;
};

// Draws the whole kernel first and then one bias per output channel; changing this order changes
// the weights a seed gives.
inline LayerWeights randomWeights (const LayerGeometry& g, std::mt19937& rng, float scale = 0.3f)
{
    std::uniform_real_distribution<float> u (-scale, scale);
    LayerWeights w { g, {}, {} };
    w.kernel.resize (static_cast<size_t> (g.kernelTime * g.kernelFeature * g.inChannels * g.outChannels));
    for (auto& v : w.kernel)
        v = u (rng);
    for (int co = 0; co < g.outChannels; ++co)
        w.bias.push_back (u (rng));
    return w;
}

/** One "conv2d" layer entry of a weight document. */
inline nlohmann::json layerEntry (const LayerWeights& w, const std::string& activation)
{
    const auto& g = w.g;
    nlohmann::json kernel = nlohmann::json::array();
    // Walks the flat kernel once from start to end, which is right only while the loops nest in
    // its storage order, time outermost and output channel innermost.
    size_t n = 0;
    for (int t = 0; t < g.kernelTime; ++t)
    {
        nlohmann::json positions = nlohmann::json::array();
        for (int k = 0; k < g.kernelFeature; ++k)
        {
            nlohmann::json inputs = nlohmann::json::array();
            for (int ci = 0; ci < g.inChannels; ++ci)
            {
                nlohmann::json outputs = nlohmann::json::array();
                for (int co = 0; co < g.outChannels; ++co)
                    outputs.push_back (w.kernel[n++]);
                inputs.push_back (outputs);
            }
            positions.push_back (inputs);
        }
        kernel.push_back (positions);
    }

    return { { "type", "conv2d" },
             { "activation", activation },
             { "shape", { 1, nullptr, g.outBins(), g.outChannels } },
             { "num_filters_in", g.inChannels },
             { "num_features_in", g.inBins },
             { "num_filters_out", g.outChannels },
             { "kernel_size_time", g.kernelTime },
             { "kernel_size_feature", g.kernelFeature },
             { "dilation", 1 },
             { "strides", g.stride },
             { "padding", "same" },
             { "weights", { kernel, w.bias } } };
}

inline nlohmann::json document (int inBins, int inChannels, std::vector<nlohmann::json> layers)
{
    return { { "in_shape", { 1, nullptr, inBins, inChannels } }, { "layers", layers } };
}

using Frames = std::vector<std::vector<float>>; // [time][bin * channels + channel]

/** Whole-signal 2-D convolution, "same" padding with zeros in time and along the bins. */
inline Frames naiveConv2D (const Frames& x, const LayerWeights& w)
{
    const auto& g = w.g;
    const int frames = static_cast<int> (x.size());
    const int outBins = g.outBins();
    // The padding that lets outBins windows fit, with an odd bin going right: 10 bins, K 4 and
    // stride 3 give 4 outputs and 3 * 3 + 4 - 10 = 3, so 1 left and 2 right. The difference is
    // negative when the stride exceeds the kernel, hence the floor at zero.
    const int padTotal = std::max ((outBins - 1) * g.stride + g.kernelFeature - g.inBins, 0);
    const int padLeft = padTotal / 2;
    const int lag = (g.kernelTime - 1) / 2;
    Frames y (static_cast<size_t> (frames), std::vector<float> (static_cast<size_t> (outBins * g.outChannels)));

    for (int t = 0; t < frames; ++t)
        for (int f = 0; f < outBins; ++f)
            for (int co = 0; co < g.outChannels; ++co)
            {
                // Summed in double, so the rounding of the reference stays far below the float
                // tolerances of the tests.
                double sum = w.bias[static_cast<size_t> (co)];
                for (int i = 0; i < g.kernelTime; ++i)
                {
                    // Centres the kernel on frame t: with 7 taps the lag is 3, and output 5 reads
                    // frames 2 to 8. Skipping a missing frame has the same effect as a zero frame.
                    const int source = t + i - lag;
                    if (source < 0 || source >= frames)
                        continue;
                    for (int k = 0; k < g.kernelFeature; ++k)
                    {
                        const int bin = f * g.stride + k - padLeft;
                        if (bin < 0 || bin >= g.inBins)
                            continue;
                        for (int ci = 0; ci < g.inChannels; ++ci)
                            sum += w.kernel[static_cast<size_t> (((i * g.kernelFeature + k) * g.inChannels + ci) * g.outChannels + co)]
                                   * x[static_cast<size_t> (source)][static_cast<size_t> (bin * g.inChannels + ci)];
                    }
                }
                y[static_cast<size_t> (t)][static_cast<size_t> (f * g.outChannels + co)] = static_cast<float> (sum);
            }
    return y;
}

// The comparison is false for NaN and for negative zero, so both pass through unchanged, as the
// tests expect of ReluActivation.
inline Frames relu (Frames x)
{
    for (auto& frame : x)
        for (auto& v : frame)
            v = v < 0.0f ? 0.0f : v;
    return x;
}

inline Frames sigmoid (Frames x)
{
    for (auto& frame : x)
        for (auto& v : frame)
            v = 1.0f / (1.0f + std::exp (-v));
    return x;
}

// Values lie from 0 up to 1 and are drawn frame after frame, so a longer signal from the same
// generator state begins with the same frames.
inline Frames randomFrames (int count, int size, std::mt19937& rng)
{
    std::uniform_real_distribution<float> u (0.0f, 1.0f);
    Frames x (static_cast<size_t> (count), std::vector<float> (static_cast<size_t> (size)));
    for (auto& frame : x)
        for (auto& v : frame)
            v = u (rng);
    return x;
}
} // namespace orvelle::test::detect
