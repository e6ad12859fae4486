// The four convolutional networks of the note transcription, run one feature frame at a time.

#pragma once

#include "detect/networks/NetworkLayers.h"

#include <nlohmann/json.hpp>

#include <array>

namespace brc
{
/**
    Turns feature frames (264 bins x 8 harmonic channels) into rows of the contour (264), note
    (88) and onset (88) posteriorgrams. The networks lag their input; delay rings realign them so
    that every call puts out the rows of the frame fed lookahead calls earlier.

    contour:       Conv2D 264x8 -> 264x8 (T 3, K 39), ReLU, Conv2D -> 264x1 (T 5, K 5), sigmoid
    note:          Conv2D 264x1 -> 88x32 (T 7, K 7, S 3), ReLU, Conv2D -> 88x1 (T 7, K 3), sigmoid
    onset feature: Conv2D 264x8 -> 88x32 (T 5, K 5, S 3), ReLU
    onset:         Conv2D 88x33 -> 88x1 (T 3, K 3), sigmoid; channel 0 is the note output,
                   channels 1 to 32 the onset features delayed by 7 frames

    The set is large (about 450 kB): make it on the heap or as a member of a heap object.
    Thread: one thread at a time (the extractor's worker thread); no locks; runCnnFrame and
    reset allocate nothing.
*/
class CnnModelSet
{
public:
    static constexpr int lookahead = 10;
    static constexpr int featureBins = 264, featureChannels = 8, noteBins = 88, onsetFeatureChannels = 32;

    using ContourModel = StaticLayerModel<Conv2D<264, 8, 8, 3, 39, 1>, ReluActivation<2112>, Conv2D<264, 8, 1, 5, 5, 1>,
                                          SigmoidActivation<264>>;
    using NoteModel = StaticLayerModel<Conv2D<264, 1, 32, 7, 7, 3>, ReluActivation<2816>, Conv2D<88, 32, 1, 7, 3, 1>,
                                       SigmoidActivation<88>>;
    using OnsetFeatureModel = StaticLayerModel<Conv2D<264, 8, 32, 5, 5, 3>, ReluActivation<2816>>;
    using OnsetModel = StaticLayerModel<Conv2D<88, 33, 1, 3, 3, 1>, SigmoidActivation<88>>;

    /** All weights zero; load them with loadWeights before use. */
    CnnModelSet() = default;

    /** Loads the four documents (contour, note, onset feature, onset); throws on a malformed
        document (see loadNeuralModelFromJson), naming which one. */
    void loadWeights (const nlohmann::json& contour, const nlohmann::json& note, const nlohmann::json& onsetFeature,
                      const nlohmann::json& onset);

    /** Loads the four documents embedded in the program. Throws like loadWeights. */
    void loadEmbeddedWeights();

    /** Zeroes the rings and resets every network; the weights stay. */
    void reset() noexcept;

    /** Feeds one frame of 264 x 8 floats; the rows put out belong to the frame fed lookahead
        calls earlier. */
    void runCnnFrame (const float* frame, float* contourRow, float* noteRow, float* onsetRow) noexcept;

    ContourModel& getContourModel() noexcept { return contourModel; }
    NoteModel& getNoteModel() noexcept { return noteModel; }
    OnsetFeatureModel& getOnsetFeatureModel() noexcept { return onsetFeatureModel; }
    OnsetModel& getOnsetModel() noexcept { return onsetModel; }

private:
    void runCnnModelsOnFrame() noexcept;

    std::array<float, featureBins * featureChannels> inputFrame {};
    std::array<float, noteBins * (onsetFeatureChannels + 1)> onsetInput {};
    std::array<std::array<float, featureBins>, 8> contourRing {};
    std::array<std::array<float, noteBins>, 2> noteRing {};
    std::array<std::array<float, noteBins * onsetFeatureChannels>, 8> onsetFeatureRing {};
    int contourPosition = 0, notePosition = 0, onsetFeaturePosition = 0;

    ContourModel contourModel;
    NoteModel noteModel;
    OnsetFeatureModel onsetFeatureModel;
    OnsetModel onsetModel;
};
} // namespace brc
