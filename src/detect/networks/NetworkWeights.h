// Loading the weights of a transcription network from its JSON document.
//
// The document: { "in_shape": [1, null, bins, channels], "layers": [ layer, ... ] }, each layer
// { "type": "conv2d", "activation": "relu" | "sigmoid" | "", "shape": [1, null, bins, channels],
//   "kernel_size_time", "kernel_size_feature", "dilation", "strides": a number or an array whose
//   last element counts, "padding": "same" | "valid", "weights": [kernel [T][K][Cin][Cout],
//   bias [Cout]] }.
//
// The document is walked against the network's built-in layer list: a Conv2D reads the entry at
// the cursor, an activation layer reads the same entry's "activation" (the cursor moves on after
// the activation, or after a Conv2D whose "activation" is missing or empty). Every check that
// fails is an error (std::runtime_error with the check's text); a network is never left with
// zero weights, which would put notes on every pitch.

#pragma once

#include "detect/networks/NetworkLayers.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace brc
{
namespace networkweights
{
/** Size of a shape array: element 2 x element 3 for four elements, else the last element. */
int shapeSize (const nlohmann::json& shape);

/** An integer field: a number, or an array whose last element counts. */
int readInteger (const nlohmann::json& layer, const char* key);

struct Conv2DGeometry
{
    int outputSize, kernelTime, kernelFeature, stride, inChannels, outChannels;
};

/** Checks one "conv2d" entry against the geometry and reads its kernel (flat, [T][K][Cin][Cout])
    and bias (Cout values). Throws std::runtime_error naming the first failed check; the JSON
    library's own exceptions (a value of the wrong type) pass through. */
void readConv2D (const nlohmann::json& layer, const Conv2DGeometry& geometry, bool debug,
                 std::vector<float>& kernel, std::vector<float>& bias);

/** Checks the "activation" of an entry against an activation layer of the given size and name. */
void checkActivation (const nlohmann::json& layer, int size, const char* expectedName, bool debug);

void diagnostic (bool debug, const std::string& line);
} // namespace networkweights

/**
    Loads a document into a StaticLayerModel of Conv2D and activation layers (see above). Layers
    whose "type" is in customLayerTypes are skipped. Throws on any mismatch: a wrong input size,
    a missing key, a layer of the wrong type, size, kernel, stride, dilation or activation, a
    kernel or bias of another geometry, too few or too many entries.
    Thread: any (the caller's). Allocates; with debug set, writes diagnostics to stdout.
*/
template <typename Model>
void loadNeuralModelFromJson (Model& model, const nlohmann::json& document, bool debug,
                              const std::vector<std::string>& customLayerTypes = {})
{
    using namespace networkweights;

    if (! document.is_object() || ! document.contains ("in_shape") || ! document.contains ("layers")
        || ! document["in_shape"].is_array() || ! document["layers"].is_array())
        throw std::runtime_error ("The document has no \"in_shape\" or \"layers\" array");

    const auto inputSize = shapeSize (document["in_shape"]);
    diagnostic (debug, "# dimensions: " + std::to_string (inputSize));
    if (inputSize != Model::inputSize)
        throw std::runtime_error ("Incorrect input size! Expected: " + std::to_string (Model::inputSize));

    const auto& layers = document["layers"];
    size_t cursor = 0;

    model.forEachLayer ([&] (auto& layer)
    {
        using Layer = std::decay_t<decltype (layer)>;

        if (cursor >= layers.size())
            throw std::runtime_error ("Too many layers! The document has " + std::to_string (layers.size()));

        const auto& entry = layers[cursor];
        if (! entry.is_object())
            throw std::runtime_error ("Layer " + std::to_string (cursor) + " is not an object");

        if constexpr (Layer::kind == NetworkLayerKind::conv2d)
        {
            const auto type = entry.at ("type").template get<std::string>();
            for (const auto& custom : customLayerTypes)
            {
                if (custom == type)
                {
                    std::cout << "Skipping loading weights for custom layer: " << type << std::endl;
                    ++cursor;
                    return;
                }
            }

            std::vector<float> kernel, bias;
            readConv2D (entry, { Layer::outputSize, Layer::kernelTime, Layer::kernelFeature, Layer::stride,
                                 Layer::inChannels, Layer::outChannels },
                        debug, kernel, bias);
            layer.setWeights (kernel, bias);

            if (! entry.contains ("activation") || entry["activation"].template get<std::string>().empty())
                ++cursor;
        }
        else
        {
            checkActivation (entry, Layer::outputSize, Layer::kind == NetworkLayerKind::relu ? "relu" : "sigmoid", debug);
            ++cursor;
        }
    });

    if (cursor != layers.size())
        throw std::runtime_error ("The document has " + std::to_string (layers.size()) + " layers; the network reads "
                                  + std::to_string (cursor));
}
} // namespace brc
