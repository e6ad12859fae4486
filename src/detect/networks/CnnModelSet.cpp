#include "detect/networks/CnnModelSet.h"

#include "detect/networks/NetworkWeights.h"

#include <BinaryData.h>

namespace brc
{
namespace
{
template <typename Model>
void loadNamed (Model& model, const nlohmann::json& document, const char* name)
{
    try
    {
        loadNeuralModelFromJson (model, document, false, {});
    }
    catch (const std::exception& e)
    {
        throw std::runtime_error (std::string ("Network weights \"") + name + "\": " + e.what());
    }
}

nlohmann::json parseEmbedded (const char* data, int size, const char* name)
{
    try
    {
        return nlohmann::json::parse (data, data + size, nullptr, true, false);
    }
    catch (const std::exception& e)
    {
        throw std::runtime_error (std::string ("Network weights \"") + name + "\": " + e.what());
    }
}
} // namespace

void CnnModelSet::loadWeights (const nlohmann::json& contour, const nlohmann::json& note, const nlohmann::json& onsetFeature,
                               const nlohmann::json& onset)
{
    loadNamed (contourModel, contour, "cnn_contour_model.json");
    loadNamed (noteModel, note, "cnn_note_model.json");
    loadNamed (onsetFeatureModel, onsetFeature, "cnn_onset_1_model.json");
    loadNamed (onsetModel, onset, "cnn_onset_2_model.json");
}

void CnnModelSet::loadEmbeddedWeights()
{
    loadWeights (parseEmbedded (BinaryData::cnn_contour_model_json, BinaryData::cnn_contour_model_jsonSize, "cnn_contour_model.json"),
                 parseEmbedded (BinaryData::cnn_note_model_json, BinaryData::cnn_note_model_jsonSize, "cnn_note_model.json"),
                 parseEmbedded (BinaryData::cnn_onset_1_model_json, BinaryData::cnn_onset_1_model_jsonSize, "cnn_onset_1_model.json"),
                 parseEmbedded (BinaryData::cnn_onset_2_model_json, BinaryData::cnn_onset_2_model_jsonSize, "cnn_onset_2_model.json"));
}

void CnnModelSet::reset() noexcept
{
    inputFrame.fill (0.0f);
    onsetInput.fill (0.0f);
    for (auto& slot : contourRing)
        slot.fill (0.0f);
    for (auto& slot : noteRing)
        slot.fill (0.0f);
    for (auto& slot : onsetFeatureRing)
        slot.fill (0.0f);
    contourPosition = notePosition = onsetFeaturePosition = 0;

    contourModel.reset();
    noteModel.reset();
    onsetFeatureModel.reset();
    onsetModel.reset();
}

void CnnModelSet::runCnnModelsOnFrame() noexcept
{
    onsetFeatureModel.forward (inputFrame.data());
    std::copy_n (onsetFeatureModel.getOutputs(), noteBins * onsetFeatureChannels,
                 onsetFeatureRing[static_cast<size_t> (onsetFeaturePosition)].begin());

    contourModel.forward (inputFrame.data());
    std::copy_n (contourModel.getOutputs(), featureBins, contourRing[static_cast<size_t> (contourPosition)].begin());

    noteModel.forward (contourModel.getOutputs());
    std::copy_n (noteModel.getOutputs(), noteBins, noteRing[static_cast<size_t> (notePosition)].begin());

    const auto& delayedFeatures = onsetFeatureRing[static_cast<size_t> ((onsetFeaturePosition + 1) % 8)];
    const float* notes = noteModel.getOutputs();
    for (int k = 0; k < noteBins; ++k)
    {
        float* row = onsetInput.data() + k * (onsetFeatureChannels + 1);
        row[0] = notes[k];
        std::copy_n (delayedFeatures.data() + k * onsetFeatureChannels, onsetFeatureChannels, row + 1);
    }

    onsetModel.forward (onsetInput.data());
}

void CnnModelSet::runCnnFrame (const float* frame, float* contourRow, float* noteRow, float* onsetRow) noexcept
{
    std::copy_n (frame, featureBins * featureChannels, inputFrame.begin());
    runCnnModelsOnFrame();

    std::copy_n (onsetModel.getOutputs(), noteBins, onsetRow);
    std::copy_n (noteRing[static_cast<size_t> ((notePosition + 1) % 2)].data(), noteBins, noteRow);
    std::copy_n (contourRing[static_cast<size_t> ((contourPosition + 1) % 8)].data(), featureBins, contourRow);

    contourPosition = (contourPosition + 1) % 8;
    notePosition = (notePosition + 1) % 2;
    onsetFeaturePosition = (onsetFeaturePosition + 1) % 8;
}
} // namespace brc
