/*
 * Checks one layer entry of a JSON document against the geometry a network expects and copies its
 * numbers into flat float vectors. shapeSize and readInteger bring the document's several
 * notations down to one integer, which readConv2D and checkActivation compare with the expected
 * one. Nothing is kept between calls, and a failed check leaves by exception, so the vectors are
 * complete only once readConv2D has returned.
 */
#include "detect/networks/NetworkWeights.h"

namespace brc::networkweights
{
void diagnostic (bool debug, const std::string& line)
{
    if (debug)
        std::cout << line << std::endl;
}

int shapeSize (const nlohmann::json& shape)
{
    if (! shape.is_array() || shape.empty())
        throw std::runtime_error ("A shape is not a non-empty array");

    // [1, null, 88, 3] gives 88 * 3 = 264, while [1, null, 88] falls through and gives 88. The
    // null is not converted in either case, which would throw.
    if (shape.size() == 4)
        return shape[2].get<int>() * shape[3].get<int>();

    return shape.back().get<int>();
}

int readInteger (const nlohmann::json& layer, const char* key)
{
    if (! layer.contains (key))
        throw std::runtime_error (std::string ("A layer has no \"") + key + "\"");

    const auto& value = layer[key];
    // [1, 3] gives 3; the elements before the last are ignored without a check.
    if (value.is_array())
    {
        if (value.empty())
            throw std::runtime_error (std::string ("\"") + key + "\" is an empty array");
        return value.back().get<int>();
    }
    return value.get<int>();
}

namespace
{
void fail (const std::string& text, int expected)
{
    throw std::runtime_error (text + std::to_string (expected));
}

// Hands its argument back by reference, so the nested loops in readConv2D walk the document in
// place while the length at each level is checked on the way down.
const nlohmann::json& arrayOf (const nlohmann::json& value, size_t size, const char* what)
{
    if (! value.is_array() || value.size() != size)
        throw std::runtime_error (std::string ("The kernel's ") + what + " extent is not " + std::to_string (size));
    return value;
}
} // namespace

void readConv2D (const nlohmann::json& layer, const Conv2DGeometry& g, bool debug, std::vector<float>& kernel,
                 std::vector<float>& bias)
{
    // The fields are read before the first comparison, so an entry that lacks one fails for the
    // missing key even when its type is wrong too.
    const auto type = layer.at ("type").get<std::string>();
    const auto size = shapeSize (layer.at ("shape"));
    diagnostic (debug, "Layer: " + type);
    diagnostic (debug, "  Dims: " + std::to_string (size));

    const auto& weights = layer.at ("weights");
    const auto kernelTime = readInteger (layer, "kernel_size_time");
    const auto kernelFeature = readInteger (layer, "kernel_size_feature");
    const auto dilation = readInteger (layer, "dilation");
    const auto stride = readInteger (layer, "strides");
    const auto padding = layer.at ("padding").get<std::string>();

    if (type != "conv2d")
        throw std::runtime_error ("Wrong layer type! Expected: Conv2D");
    if (size != g.outputSize)
        fail ("Wrong layer size! Expected: ", g.outputSize);
    if (kernelTime != g.kernelTime)
        fail ("Wrong kernel size time! Expected: ", g.kernelTime);
    if (kernelFeature != g.kernelFeature)
        fail ("Wrong kernel size feature! Expected: ", g.kernelFeature);
    if (stride != g.stride)
        fail ("Wrong stride! Expected: ", g.stride);
    if (dilation != 1)
        fail ("Wrong dilation_rate! Expected: ", 1);
    // Only "same" padding is built; "valid" is recognised and, as the networks never use it,
    // loads like "same".
    if (padding != "same" && padding != "valid")
        throw std::runtime_error ("Unknown padding \"" + padding + "\"");

    if (! weights.is_array() || weights.size() != 2)
        throw std::runtime_error ("\"weights\" is not a kernel and a bias");

    // The loops below visit the values in storage order, so n equals ((t * K + k) * Cin + i) *
    // Cout + o. With T = 2, K = 3, Cin = 2, Cout = 4, the last value has t = 1, k = 2, i = 1, o =
    // 3 and lands at 47 of 48. The length checks in arrayOf keep n inside the vector.
    kernel.assign (static_cast<size_t> (g.kernelTime * g.kernelFeature * g.inChannels * g.outChannels), 0.0f);
    const auto& times = arrayOf (weights[0], static_cast<size_t> (g.kernelTime), "time");
    size_t n = 0;

    for (const auto& positions : times)
        for (const auto& inputs : arrayOf (positions, static_cast<size_t> (g.kernelFeature), "kernel position"))
            for (const auto& outputs : arrayOf (inputs, static_cast<size_t> (g.inChannels), "input channel"))
                for (const auto& value : arrayOf (outputs, static_cast<size_t> (g.outChannels), "output channel"))
                    kernel[n++] = value.get<float>();

    const auto& biasValues = weights[1];
    if (! biasValues.is_array() || biasValues.size() != static_cast<size_t> (g.outChannels))
        fail ("The bias does not hold one value per output channel: ", g.outChannels);

    // Values are appended, so a vector reused from an earlier layer has to be emptied first.
    bias.clear();
    for (const auto& value : biasValues)
        bias.push_back (value.get<float>());
}

void checkActivation (const nlohmann::json& layer, int size, const char* expectedName, bool debug)
{
    // A missing or empty activation is an error here, though the loader accepts both after a
    // Conv2D, where they mean that no activation layer reads that entry.
    if (! layer.contains ("activation"))
        throw std::runtime_error ("No activation layer expected! The network has a " + std::string (expectedName) + " here");

    const auto name = layer["activation"].get<std::string>();
    if (name.empty())
        throw std::runtime_error (std::string ("Wrong layer type! Expected: ") + expectedName);

    diagnostic (debug, "  activation: " + name);
    if (shapeSize (layer.at ("shape")) != size)
        fail ("Wrong layer size! Expected: ", size);
    if (name != expectedName)
        throw std::runtime_error (std::string ("Wrong layer type! Expected: ") + expectedName);
}
} // namespace brc::networkweights
