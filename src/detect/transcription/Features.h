// The feature model session of the note transcription.

#pragma once

#include "detect/onnx/OnnxRuntime.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace brc
{
/**
    Turns mono samples at 22050 Hz into feature frames with the embedded feature model
    ("features_model.ort"): N = floor(n / 256) + 1 frames of 264 bins x 8 harmonic channels,
    bin-major, frame j centred on sample 256 j. The session is made on the first computation.

    Errors of the runtime (missing runtime, unusable model, failed run) are OnnxError; a missing
    model is std::runtime_error "Model data not accessible". Neither is caught here.
    Thread: one thread at a time (the extractor's worker thread); the initialisation is guarded
    by a lock as well. Allocates; blocks while the runtime loads.
*/
class Features
{
public:
    /** Where the model's bytes come from: a pointer and a size, or a null pointer when the model
        is not available. */
    using ModelSource = std::function<std::pair<const void*, std::size_t>()>;

    /** The model embedded in the program. Logs "Features constructor - deferred initialization". */
    Features();
    explicit Features (ModelSource source);
    ~Features();

    /** Runs the model on numSamples samples (wrapped, not copied); sets numFrames and returns the
        first float of the frames, valid until the next call or destruction. */
    const float* computeFeatures (const float* samples, std::size_t numSamples, std::size_t& numFrames);

    /** Builds the session once (computeFeatures calls it). */
    void initFeatureSession();

    const std::vector<std::string>& getInputNames() const noexcept { return inputNames; }
    const std::vector<std::string>& getOutputNames() const noexcept { return outputNames; }
    const std::array<std::int64_t, 3>& getInputShape() const noexcept { return inputShape; }
    bool isInitialised() const noexcept { return initialised.load(); }

private:
    void queryModelIoNames();

    ModelSource modelSource;
    std::unique_ptr<OnnxSession> session;
    std::vector<std::string> inputNames, outputNames;
    OnnxTensor outputs;
    std::array<std::int64_t, 3> inputShape { 1, 0, 1 };
    std::atomic<bool> initialised { false };
    bool computedBefore = false;
    std::mutex initLock;
};
} // namespace brc
