// The layer kit and the network set against a naive whole-signal convolution written here.

#include "detect/networks/CnnModelSet.h"
#include "detect/networks/NetworkLayers.h"
#include "detect/networks/NetworkWeights.h"

#include "NetworkTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace brc;
using namespace orvelle::test::detect;

namespace
{
// Checks the streaming layers and the assembled CnnModelSet against the reference functions of
// NetworkTestSupport.h, which see the whole signal at once. A streaming convolution over several
// frames can give a frame's result only after later frames have arrived, so the comparisons shift
// by that lag. The network tests load random weights through JSON documents, compare the three
// output rows, and check that a reset brings back the starting state.
template <typename Layer>
LayerGeometry geometryOf()
{
    // The order must follow the fields of LayerGeometry: all six are ints, so a swapped pair would
    // still compile.
    return { Layer::inBins, Layer::inChannels, Layer::outChannels, Layer::kernelTime, Layer::kernelFeature, Layer::stride };
}

/** Streams frames through a Conv2D and compares each output with the naive convolution of the
    same frames, lag (T - 1) / 2 frames earlier. */
template <typename Layer>
void expectStreamingEqualsNaive (unsigned seed)
{
    std::mt19937 rng (seed);
    const auto g = geometryOf<Layer>();
    const auto weights = randomWeights (g, rng);
    auto layer = std::make_unique<Layer>();
    layer->setWeights (weights.kernel, weights.bias);
    layer->reset();

    // With T 7 the lag is 3: the output of call 5 belongs to frame 2, the centre of the frames the
    // kernel covers.
    const int lag = (g.kernelTime - 1) / 2;
    auto x = randomFrames (12, g.inBins * g.inChannels, rng);
    // The result of the last random frame comes out only after lag more calls. Zeros match what
    // the naive convolution assumes past the end, so the expected values of the real frames stay
    // the same.
    x.resize (x.size() + static_cast<size_t> (lag), std::vector<float> (x[0].size(), 0.0f)); // flush the lag
    const auto expected = naiveConv2D (x, weights);

    for (size_t t = 0; t < x.size(); ++t)
    {
        layer->forward (x[t].data());
        // The first lag outputs belong to positions before the signal, for which there is no
        // expected frame.
        if (t < static_cast<size_t> (lag))
            continue;
        const auto& want = expected[t - static_cast<size_t> (lag)];
        // The tolerance is absolute near zero and relative for large sums. A failed ASSERT leaves
        // only this helper, so the geometries after it still run.
        for (size_t n = 0; n < want.size(); ++n)
            ASSERT_NEAR (layer->getOutput()[n], want[n], 1e-4f * (1.0f + std::abs (want[n])))
                << "frame " << t << " value " << n << " (T " << g.kernelTime << ", K " << g.kernelFeature << ", S " << g.stride << ")";
    }
}
} // namespace

TEST (NetworkLayers, StreamingConv2DEqualsTheWholeSignalConvolutionShiftedByItsLag)
{
    // Small geometries with odd sizes, then every geometry the networks use.
    expectStreamingEqualsNaive<Conv2D<12, 2, 3, 3, 5, 1>> (1);
    // 13 bins at stride 3 give 5 outputs, and (5 - 1) * 3 + 7 - 13 = 6 padding bins, 3 on each
    // side.
    expectStreamingEqualsNaive<Conv2D<13, 3, 2, 5, 7, 3>> (2);
    expectStreamingEqualsNaive<Conv2D<10, 1, 4, 7, 4, 3>> (3); // even kernel: the odd pad goes right
    expectStreamingEqualsNaive<Conv2D<264, 8, 8, 3, 39, 1>> (4);
    expectStreamingEqualsNaive<Conv2D<264, 8, 1, 5, 5, 1>> (5);
    expectStreamingEqualsNaive<Conv2D<264, 1, 32, 7, 7, 3>> (6);
    expectStreamingEqualsNaive<Conv2D<88, 32, 1, 7, 3, 1>> (7);
    expectStreamingEqualsNaive<Conv2D<264, 8, 32, 5, 5, 3>> (8);
    expectStreamingEqualsNaive<Conv2D<88, 33, 1, 3, 3, 1>> (9);
}

TEST (NetworkLayers, FeatureConvolutionPadsSameAlongTheBins)
{
    // A single tap is the T = 1 case of the naive convolution; the geometries with uneven and
    // strided padding: K 39 (19 each side), K 7 S 3 (2 each side), K 4 S 3 (1 left, 2 right).
    auto check = [] (auto conv, LayerGeometry g, unsigned seed)
    {
        std::mt19937 rng (seed);
        const auto w = randomWeights (g, rng);
        // The test weights keep the output channel innermost, while this layer takes it outermost.
        // In the K 4 case, with 2 inputs and 3 outputs, the weight of output 1, position 2, input
        // 1 moves from (2 * 2 + 1) * 3 + 1 = 16 to (1 * 4 + 2) * 2 + 1 = 13.
        std::vector<float> tapOrder (static_cast<size_t> (g.outChannels * g.kernelFeature * g.inChannels));
        for (int co = 0; co < g.outChannels; ++co)
            for (int k = 0; k < g.kernelFeature; ++k)
                for (int ci = 0; ci < g.inChannels; ++ci)
                    tapOrder[static_cast<size_t> ((co * g.kernelFeature + k) * g.inChannels + ci)]
                        = w.kernel[static_cast<size_t> ((k * g.inChannels + ci) * g.outChannels + co)];
        conv->setWeights (tapOrder.data());

        // The layer is given no bias here, so the reference must run without one or every value
        // would be off by it.
        auto noBias = w;
        std::fill (noBias.bias.begin(), noBias.bias.end(), 0.0f);
        const auto x = randomFrames (1, g.inBins * g.inChannels, rng);
        // The frame is copied out, since the Frames it is taken from is a temporary that ends with
        // this statement.
        const auto want = naiveConv2D (x, noBias)[0];
        conv->forward (x[0].data());
        for (size_t n = 0; n < want.size(); ++n)
            ASSERT_NEAR (conv->getOutput()[n], want[n], 1e-4f) << "K " << g.kernelFeature << " value " << n;
    };
    check (std::make_unique<FeatureConv1D<264, 8, 8, 39, 1>>(), { 264, 8, 8, 1, 39, 1 }, 41);
    check (std::make_unique<FeatureConv1D<264, 1, 32, 7, 3>>(), { 264, 1, 32, 1, 7, 3 }, 42);
    check (std::make_unique<FeatureConv1D<10, 2, 3, 4, 3>>(), { 10, 2, 3, 1, 4, 3 }, 43);
    // Same rule as in naiveConv2D: 264 bins with K 5 and S 3 give 88 outputs and 87 * 3 + 5 - 264
    // = 2 padding bins, so 1 on the left.
    static_assert (FeatureConv1D<264, 8, 8, 39, 1>::padLeft == 19 && FeatureConv1D<264, 8, 32, 5, 3>::padLeft == 1);
    static_assert (FeatureConv1D<264, 1, 32, 7, 3>::padLeft == 2 && FeatureConv1D<88, 32, 1, 3, 1>::padLeft == 1);
}

TEST (NetworkLayers, ResetClearsTheTimeContextButKeepsTheWeights)
{
    std::mt19937 rng (11);
    Conv2D<6, 1, 2, 5, 3, 1> layer;
    const auto w = randomWeights ({ 6, 1, 2, 5, 3, 1 }, rng);
    layer.setWeights (w.kernel, w.bias);

    // Four frames fill all the past that a kernel of T 5 looks back on, so a leftover from any of
    // them could reach the first output after the reset.
    const auto x = randomFrames (4, 6, rng);
    const std::vector<float> zeros (6, 0.0f);
    for (const auto& frame : x)
        layer.forward (frame.data());
    layer.reset();

    // After a reset, zero frames give exactly the bias in every bin.
    layer.forward (zeros.data());
    for (int f = 0; f < 6; ++f)
        for (int co = 0; co < 2; ++co)
            EXPECT_EQ (layer.getOutput()[f * 2 + co], w.bias[static_cast<size_t> (co)]);
}

TEST (NetworkLayers, ActivationsMapEdgeValuesAsSpecified)
{
    ReluActivation<5> relu;
    const float in[5] = { -0.0f, 0.0f, -3.0f, 2.5f, std::numeric_limits<float>::quiet_NaN() };
    relu.forward (in);
    // EXPECT_EQ takes -0 and 0 as equal, so the sign of a zero has to be tested on its own.
    EXPECT_TRUE (std::signbit (relu.getOutput()[0]));
    EXPECT_EQ (relu.getOutput()[0], 0.0f);
    EXPECT_FALSE (std::signbit (relu.getOutput()[1]));
    EXPECT_EQ (relu.getOutput()[2], 0.0f);
    EXPECT_EQ (relu.getOutput()[3], 2.5f);
    EXPECT_TRUE (std::isnan (relu.getOutput()[4]));

    SigmoidActivation<3> sigmoid;
    const float s[3] = { 0.0f, 2.0f, -40.0f };
    sigmoid.forward (s);
    EXPECT_FLOAT_EQ (sigmoid.getOutput()[0], 0.5f);
    EXPECT_FLOAT_EQ (sigmoid.getOutput()[1], 1.0f / (1.0f + std::exp (-2.0f)));
    // The exact value is about 4.2e-18, which the tolerance lets round to zero.
    EXPECT_NEAR (sigmoid.getOutput()[2], 0.0f, 1e-17f);
}

namespace
{
// One set of weights for the reference and the sets under test, so that both compute with the same
// numbers.
struct SetWeights
{
    LayerWeights contour0, contour1, note0, note1, onsetFeature, onset;
};

SetWeights randomSetWeights (std::mt19937& rng)
{
    // Braced initialisers are evaluated left to right, so the draws from rng have a fixed order.
    // The entries must follow the field order of SetWeights. contour0 has the smallest scale and
    // the most products per output value, 3 * 39 * 8 = 936; large sums would drive the later
    // sigmoids to their flat ends, where differences hardly show.
    return { randomWeights ({ 264, 8, 8, 3, 39, 1 }, rng, 0.05f), randomWeights ({ 264, 8, 1, 5, 5, 1 }, rng, 0.2f),
             randomWeights ({ 264, 1, 32, 7, 7, 3 }, rng, 0.3f), randomWeights ({ 88, 32, 1, 7, 3, 1 }, rng, 0.1f),
             randomWeights ({ 264, 8, 32, 5, 5, 3 }, rng, 0.1f), randomWeights ({ 88, 33, 1, 3, 3, 1 }, rng, 0.2f) };
}

std::unique_ptr<CnnModelSet> makeSet (const SetWeights& w)
{
    auto set = std::make_unique<CnnModelSet>();
    // Documents go in as contour, note, onset feature, onset. The note input has one channel
    // because it is the contour output; the onset input has 33, the note value and 32 features.
    set->loadWeights (document (264, 8, { layerEntry (w.contour0, "relu"), layerEntry (w.contour1, "sigmoid") }),
                      document (264, 1, { layerEntry (w.note0, "relu"), layerEntry (w.note1, "sigmoid") }),
                      document (264, 8, { layerEntry (w.onsetFeature, "relu") }),
                      document (88, 33, { layerEntry (w.onset, "sigmoid") }));
    return set;
}
} // namespace

TEST (CnnModelSet, RowsEqualTheWholeSignalNetworksTenFramesLater)
{
    std::mt19937 rng (21);
    const auto w = randomSetWeights (rng);
    auto set = makeSet (w);

    // Zero frames before and after the signal, as the transcription feeds them.
    constexpr int before = 20, signal = 14, after = 12;
    // A frame holds 264 bins of 8 channels, 2112 values.
    Frames x (before, std::vector<float> (2112, 0.0f));
    const auto body = randomFrames (signal, 2112, rng);
    x.insert (x.end(), body.begin(), body.end());
    x.resize (before + signal + after, std::vector<float> (2112, 0.0f));

    // The note network reads the contour after its sigmoid, not the input frames. Zero padding
    // before an inner layer differs from the response to zero frames, which the biases make
    // non-zero, so the first frames cannot be compared.
    const auto contour = sigmoid (naiveConv2D (relu (naiveConv2D (x, w.contour0)), w.contour1));
    const auto note = sigmoid (naiveConv2D (relu (naiveConv2D (contour, w.note0)), w.note1));
    const auto features = relu (naiveConv2D (x, w.onsetFeature));
    Frames joined (x.size(), std::vector<float> (88 * 33));
    for (size_t t = 0; t < x.size(); ++t)
        for (size_t k = 0; k < 88; ++k)
        {
            // Channel 0 of each key is the note value and channels 1 to 32 are the features: key 2
            // has its note at 66 and its features at 67 to 98. Another order would pair the onset
            // weights with the wrong inputs.
            joined[t][k * 33] = note[t][k];
            for (size_t c = 0; c < 32; ++c)
                joined[t][k * 33 + 1 + c] = features[t][k * 32 + c];
        }
    const auto onset = sigmoid (naiveConv2D (joined, w.onset));

    set->reset();
    std::vector<float> contourRow (264), noteRow (88), onsetRow (88);
    for (size_t call = 0; call < x.size(); ++call)
    {
        set->runCnnFrame (x[call].data(), contourRow.data(), noteRow.data(), onsetRow.data());
        // Frames whose naive value is untouched by the naive padding at the start.
        if (call < before + CnnModelSet::lookahead)
            continue;
        // The lags add up along the longest path: 1 + 2 for contour, 3 + 3 for note and 1 for
        // onset, ten in all. All three rows of a call describe the same frame t.
        const size_t t = call - CnnModelSet::lookahead;
        for (size_t b = 0; b < 264; ++b)
            ASSERT_NEAR (contourRow[b], contour[t][b], 1e-4f) << "contour frame " << t << " bin " << b;
        for (size_t k = 0; k < 88; ++k)
        {
            ASSERT_NEAR (noteRow[k], note[t][k], 1e-4f) << "note frame " << t << " bin " << k;
            ASSERT_NEAR (onsetRow[k], onset[t][k], 1e-4f) << "onset frame " << t << " bin " << k;
        }
    }
}

TEST (CnnModelSet, ResetMakesRunsRepeatBitForBitAndTwoSetsAgree)
{
    std::mt19937 rng (31);
    const auto w = randomSetWeights (rng);
    auto a = makeSet (w);
    auto b = makeSet (w);
    const auto x = randomFrames (16, 2112, rng);

    // Resets first and keeps the rows of every call, so the warm-up outputs are compared too.
    auto runOnce = [&x] (CnnModelSet& set)
    {
        std::vector<float> rows;
        std::vector<float> c (264), n (88), o (88);
        set.reset();
        for (const auto& frame : x)
        {
            set.runCnnFrame (frame.data(), c.data(), n.data(), o.data());
            rows.insert (rows.end(), c.begin(), c.end());
            rows.insert (rows.end(), n.begin(), n.end());
            rows.insert (rows.end(), o.begin(), o.end());
        }
        return rows;
    };

    const auto first = runOnce (*a);
    // The second run on a shows that reset removes what the first one left; the run on b shows
    // that the result depends on weights and input alone.
    EXPECT_EQ (runOnce (*a), first);
    EXPECT_EQ (runOnce (*b), first);

    // Right after a reset the delayed rows are the cleared slots: contour for seven calls,
    // note for one.
    std::vector<float> c (264), n (88), o (88);
    a->reset();
    for (int call = 0; call < 8; ++call)
    {
        a->runCnnFrame (x[static_cast<size_t> (call)].data(), c.data(), n.data(), o.data());
        // A sigmoid of moderate sums is above zero, so an all-zero row can only be a cleared slot.
        // Contour is ready after 3 frames of lag and waits 7 more to line up with onset; note is
        // ready after 9 and waits 1.
        const bool contourZero = std::all_of (c.begin(), c.end(), [] (float v) { return v == 0.0f; });
        const bool noteZero = std::all_of (n.begin(), n.end(), [] (float v) { return v == 0.0f; });
        EXPECT_EQ (contourZero, call < 7) << call;
        EXPECT_EQ (noteZero, call < 1) << call;
    }
}

TEST (CnnModelSet, TheEmbeddedDocumentsLoad)
{
    auto set = std::make_unique<CnnModelSet>();
    EXPECT_NO_THROW (set->loadEmbeddedWeights());
    // Loading without an exception would not show that values were stored; a non-zero bias in the
    // onset network does.
    EXPECT_NE (set->getOnsetModel().getLayer<0>().getBias (0), 0.0f);
}
