// The weight loader: malformed documents are errors (never zero weights), accepted variants,
// and where each kernel value lands.

#include "detect/networks/CnnModelSet.h"
#include "detect/networks/NetworkWeights.h"

#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>

using namespace brc;
using namespace orvelle::test::detect;

namespace
{
using OnsetModel = CnnModelSet::OnsetModel; // 88 x 33 -> 88 x 1, T 3, K 3, S 1, sigmoid

// The generator is seeded anew on each call, so repeated documents carry the same weights and
// differ only by what a test changes in them. A caller that compares loaded values passes
// weightsOut and receives the numbers written into the document.
nlohmann::json validOnsetDocument (LayerWeights* weightsOut = nullptr)
{
    std::mt19937 rng (5);
    const auto w = randomWeights ({ 88, 33, 1, 3, 3, 1 }, rng);
    if (weightsOut != nullptr)
        *weightsOut = w;
    return document (88, 33, { layerEntry (w, "sigmoid") });
}
} // namespace

TEST (NetworkWeights, MalformedDocumentsAreErrorsNamingTheFault)
{
    struct Case
    {
        const char* name;
        std::function<void (nlohmann::json&)> damage;
        std::string message; // a part of the error text
    };
    // The model's 88 x 33 input gives the expected size 88 * 33 = 2904; an in_shape of 88 x 32
    // gives 2816. In weights, index 0 is the kernel and index 1 the bias. The kernel nests as tap,
    // position, input channel, output channel, so [0][1][2][4] is the output list of input channel
    // 4 at tap 1, position 2. That list must hold exactly one value here, so both emptying it and
    // adding to it fail.
    const std::vector<Case> cases {
        { "wrong type", [] (auto& d) { d["layers"][0]["type"] = "dense"; }, "Wrong layer type! Expected: Conv2D" },
        { "type not a string", [] (auto& d) { d["layers"][0]["type"] = 3; }, "type must be string, but is number" },
        { "wrong size", [] (auto& d) { d["layers"][0]["shape"] = { 1, nullptr, 88, 2 }; }, "Wrong layer size! Expected: 88" },
        { "wrong kernel time", [] (auto& d) { d["layers"][0]["kernel_size_time"] = 5; }, "Wrong kernel size time! Expected: 3" },
        { "wrong kernel feature", [] (auto& d) { d["layers"][0]["kernel_size_feature"] = { 3, 5 }; },
          "Wrong kernel size feature! Expected: 3" },
        { "wrong stride", [] (auto& d) { d["layers"][0]["strides"] = 3; }, "Wrong stride! Expected: 1" },
        { "wrong dilation", [] (auto& d) { d["layers"][0]["dilation"] = 2; }, "Wrong dilation_rate! Expected: 1" },
        { "unknown padding", [] (auto& d) { d["layers"][0]["padding"] = "causal"; }, "Unknown padding \"causal\"" },
        { "wrong activation", [] (auto& d) { d["layers"][0]["activation"] = "relu"; }, "Wrong layer type! Expected: sigmoid" },
        { "empty activation", [] (auto& d) { d["layers"][0]["activation"] = ""; }, "Too many layers!" },
        { "wrong in_shape", [] (auto& d) { d["in_shape"] = { 1, nullptr, 88, 32 }; }, "Incorrect input size! Expected: 2904" },
        { "no in_shape", [] (auto& d) { d.erase ("in_shape"); }, "no \"in_shape\" or \"layers\" array" },
        { "layers not an array", [] (auto& d) { d["layers"] = nlohmann::json::object(); }, "no \"in_shape\" or \"layers\" array" },
        { "no strides", [] (auto& d) { d["layers"][0].erase ("strides"); }, "A layer has no \"strides\"" },
        { "no weights", [] (auto& d) { d["layers"][0].erase ("weights"); }, "key 'weights' not found" },
        { "kernel short of an output channel", [] (auto& d) { d["layers"][0]["weights"][0][1][2][4] = nlohmann::json::array(); },
          "output channel extent is not 1" },
        { "kernel with an extra output channel", [] (auto& d) { d["layers"][0]["weights"][0][0][0][0].push_back (0.5); },
          "output channel extent is not 1" },
        { "kernel with an extra time offset", [] (auto& d) { d["layers"][0]["weights"][0].push_back (d["layers"][0]["weights"][0][0]); },
          "time extent is not 3" },
        { "kernel value not a number", [] (auto& d) { d["layers"][0]["weights"][0][0][0][0][0] = "x"; },
          "type must be number, but is string" },
        { "bias missing", [] (auto& d) { d["layers"][0]["weights"][1] = nlohmann::json::array(); }, "The bias does not hold" },
        { "no layers", [] (auto& d) { d["layers"] = nlohmann::json::array(); }, "Too many layers! The document has 0" },
        { "a layer too many", [] (auto& d) { d["layers"].push_back (d["layers"][0]); }, "The document has 2 layers; the network reads 1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case damages a document of its own, so no fault carries over into the next one.
        auto doc = validOnsetDocument();
        c.damage (doc);
        OnsetModel model;
        // The wide std::exception is caught because the JSON library's own errors, such as the
        // missing key, do not derive from std::runtime_error.
        try
        {
            loadNeuralModelFromJson (model, doc, false);
            // This records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "loaded without an error";
        }
        catch (const std::exception& e)
        {
            EXPECT_NE (std::string (e.what()).find (c.message), std::string::npos) << e.what();
        }
    }
}

TEST (NetworkWeights, KernelValuesLandAtTheirTapPositionAndChannel)
{
    LayerWeights w;
    auto doc = validOnsetDocument (&w);
    OnsetModel model;
    loadNeuralModelFromJson (model, doc, false);

    const auto& conv = model.getLayer<0>();
    // The flat kernel has the input channel running fastest: tap 1, position 2, channel 4 is value
    // (1 * 3 + 2) * 33 + 4 = 169 of 297. The single output channel adds no factor. Values must
    // match exactly, so nothing may be lost on the way through the document.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            for (int ci = 0; ci < 33; ++ci)
                ASSERT_EQ (conv.getWeight (i, 0, k, ci), w.kernel[static_cast<size_t> ((i * 3 + k) * 33 + ci)]);
    EXPECT_EQ (conv.getBias (0), w.bias[0]);

    // Several output channels: kernel[i][k][ci][co] is tap i's weight from ci at k to co.
    std::mt19937 rng (9);
    const auto f = randomWeights ({ 264, 8, 32, 5, 5, 3 }, rng);
    CnnModelSet::OnsetFeatureModel features;
    loadNeuralModelFromJson (features, document (264, 8, { layerEntry (f, "relu") }), false);
    const auto& c2 = features.getLayer<0>();
    // The corners reach the first and last value: { 4, 4, 7, 31 } is ((4 * 5 + 4) * 8 + 7) * 32 +
    // 31 = 6399 of 6400. They would match even with tap and position swapped, so the inner samples
    // differ in those two: { 2, 1, 5, 17 } is value 2993, but 1969 when swapped. getWeight takes
    // the output channel second, before the position.
    for (const auto [i, k, ci, co] : { std::array<int, 4> { 0, 0, 0, 0 }, { 4, 4, 7, 31 }, { 2, 1, 5, 17 }, { 1, 3, 0, 9 } })
        EXPECT_EQ (c2.getWeight (i, co, k, ci), f.kernel[static_cast<size_t> (((i * 5 + k) * 8 + ci) * 32 + co)]);
}

TEST (NetworkWeights, AcceptedVariantsOfIntegersAndPadding)
{
    // Read by its last element, [3, 1] is the stride of 1 the model wants; its first element would
    // raise the stride error tested above. These cases ask only that the load succeeds.
    for (const auto& tweak : std::vector<std::function<void (nlohmann::json&)>> {
             [] (auto& l) { l["strides"] = { 3, 1 }; },          // the last element counts
             [] (auto& l) { l["kernel_size_time"] = { 3 }; },
             [] (auto& l) { l["padding"] = "valid"; },            // recognised, loads like "same"
         })
    {
        auto doc = validOnsetDocument();
        tweak (doc["layers"][0]);
        OnsetModel model;
        EXPECT_NO_THROW (loadNeuralModelFromJson (model, doc, false));
    }
}

TEST (NetworkWeights, TheSetNamesTheDocumentThatFailed)
{
    std::mt19937 rng (3);
    // The shapes chain: a layer's output channels are the next layer's input channels, and note0's
    // stride of 3 turns 264 features into the 88 that note1 starts from.
    const auto contour0 = randomWeights ({ 264, 8, 8, 3, 39, 1 }, rng), contour1 = randomWeights ({ 264, 8, 1, 5, 5, 1 }, rng);
    const auto note0 = randomWeights ({ 264, 1, 32, 7, 7, 3 }, rng), note1 = randomWeights ({ 88, 32, 1, 7, 3, 1 }, rng);
    const auto features = randomWeights ({ 264, 8, 32, 5, 5, 3 }, rng);
    auto note = document (264, 1, { layerEntry (note0, "relu"), layerEntry (note1, "sigmoid") });
    // This layer was built with stride 1, so the change is the single fault among the four
    // documents.
    note["layers"][1]["strides"] = 3;

    auto set = std::make_unique<CnnModelSet>();
    try
    {
        set->loadWeights (document (264, 8, { layerEntry (contour0, "relu"), layerEntry (contour1, "sigmoid") }), note,
                          document (264, 8, { layerEntry (features, "relu") }), validOnsetDocument());
        FAIL() << "loaded";
    }
    catch (const std::runtime_error& e)
    {
        // The whole text is compared: the document's name comes first, then the same stride
        // message a single model gives.
        EXPECT_STREQ (e.what(), "Network weights \"cnn_note_model.json\": Wrong stride! Expected: 1");
    }
}

TEST (NetworkWeights, DiagnosticsGoToStandardOutputOnlyWhenAskedFor)
{
    // The program loads with diagnostics off: a host's console stays quiet. Skipping a custom
    // layer is the one line written either way.
    struct Case
    {
        const char* name;
        bool debug;
        std::vector<std::string> custom;
        // Compared in full, so a stray extra line fails the case.
        std::string output;
        bool throws;
    };
    const std::vector<Case> cases {
        { "off", false, {}, "", false },
        { "on", true, {}, "# dimensions: 2904\nLayer: conv2d\n  Dims: 88\n  activation: sigmoid\n", false },
        // The skipped entry's cursor moves on, so the sigmoid finds no entry left.
        { "custom layer", false, { "conv2d" }, "Skipping loading weights for custom layer: conv2d\n", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::ostringstream captured;
        auto* previous = std::cout.rdbuf (captured.rdbuf());
        bool threw = false;
        try
        {
            OnsetModel model;
            loadNeuralModelFromJson (model, validOnsetDocument(), c.debug, c.custom);
        }
        catch (const std::runtime_error& e)
        {
            threw = true;
            // Reaching this block is not itself a failure; threw is compared with throws below, so
            // a load that wrongly succeeds is noticed too.
            EXPECT_NE (std::string (e.what()).find ("Too many layers!"), std::string::npos) << e.what();
        }
        // The old buffer goes back before the checks, because captured is destroyed at the end of
        // each pass and std::cout must not keep pointing into it.
        std::cout.rdbuf (previous);
        EXPECT_EQ (captured.str(), c.output);
        EXPECT_EQ (threw, c.throws);
    }
}
