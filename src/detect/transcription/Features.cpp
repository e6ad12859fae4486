/*
 * Turns a block of mono samples into feature frames by running the embedded model, and hands out a
 * pointer into the tensor the run produced. The session is built on the first computation, so
 * constructing the object costs little and a missing or unusable model shows up as an exception
 * from computeFeatures. The tensor is a member that each call replaces, so a caller must be done
 * with one block of frames before asking for the next.
 */
#include "detect/transcription/Features.h"

#include <BinaryData.h>
#include <juce_core/juce_core.h>

namespace brc
{
namespace
{
void log (const juce::String& line) { juce::Logger::writeToLog (line); }
} // namespace

Features::Features()
    : Features ([]
      {
          return std::pair<const void*, std::size_t> (BinaryData::features_model_ort,
                                                      static_cast<std::size_t> (BinaryData::features_model_ortSize));
      })
{
}

Features::Features (ModelSource source) : modelSource (std::move (source))
{
    log ("Features constructor - deferred initialization");
}

Features::~Features() = default;

void Features::initFeatureSession()
{
    // The flag is read without the lock, so calls after the first cost one atomic load. The same
    // test under the lock catches a thread that waited while another built the session.
    if (initialised)
        return;

    std::lock_guard<std::mutex> lock (initLock);
    if (initialised)
        return;

    try
    {
        log ("=== Initializing ONNX Runtime Session ===");
        // An empty source function counts as a missing model: it yields a null pointer, which the
        // check below turns into an exception.
        const auto [data, size] = modelSource != nullptr ? modelSource() : std::pair<const void*, std::size_t> (nullptr, 0);

        if (data == nullptr || size == 0)
            throw std::runtime_error ("Model data not accessible");

        log ("BinaryData verified - size: " + juce::String (static_cast<juce::int64> (size)) + " bytes");

        OnnxSession::Options options;
        options.intraOpThreads = 1;
        options.interOpThreads = 1;
        options.parallelExecution = false;
        options.allowSpinning = false;
        // A long file's windows run one after another: what one needs is given back before the
        // next, and none of it stays held through the note conversion.
        options.keepWorkingMemory = false;

        log ("Creating Ort::Session...");
        session = std::make_unique<OnnxSession> (data, size, options);
        log ("Ort::Session created successfully!");

        queryModelIoNames();
        // computeFeatures takes front() of both lists, which is undefined on an empty vector, so
        // an empty one has to fail here.
        if (inputNames.empty() || outputNames.empty())
            throw OnnxError ("The feature model has no input or no output");

        // Set last, so that a thread that sees true without taking the lock finds the session and
        // both name lists complete.
        initialised = true;
        log ("=== ONNX Runtime Session initialized successfully ===");
    }
    catch (const OnnxError& e)
    {
        log ("ONNX Exception: " + juce::String (e.what()));
        // With the session dropped and the flag still false, the next call starts again from the
        // model source.
        session.reset();
        throw;
    }
    catch (const std::exception& e)
    {
        log ("Exception: " + juce::String (e.what()));
        session.reset();
        throw;
    }
}

void Features::queryModelIoNames()
{
    log ("Querying model for input/output names...");

    inputNames = session->getInputNames();
    log ("Model has " + juce::String (static_cast<int> (inputNames.size())) + " input(s)");
    for (size_t i = 0; i < inputNames.size(); ++i)
        log ("  Input " + juce::String (static_cast<int> (i)) + ": " + juce::String (inputNames[i]));

    outputNames = session->getOutputNames();
    log ("Model has " + juce::String (static_cast<int> (outputNames.size())) + " output(s)");
    for (size_t i = 0; i < outputNames.size(); ++i)
        log ("  Output " + juce::String (static_cast<int> (i)) + ": " + juce::String (outputNames[i]));
}

const float* Features::computeFeatures (const float* samples, std::size_t numSamples, std::size_t& numFrames)
{
    initFeatureSession();

    if (! computedBefore)
    {
        // The session made its CPU memory description with it.
        computedBefore = true;
        log ("MemoryInfo initialized");
    }

    log ("computeFeatures: Starting - input samples: " + juce::String (static_cast<juce::int64> (numSamples)));
    inputShape = { 1, static_cast<std::int64_t> (numSamples), 1 };

    log ("computeFeatures: Running inference with input name: " + juce::String (inputNames.front()));
    // The last window's frames go before the next are made: never two windows' output at once.
    outputs = {};
    outputs = session->run (samples, { inputShape.begin(), inputShape.end() }, inputNames.front(), outputNames.front());
    log ("computeFeatures: Inference completed successfully!");

    const auto& shape = outputs.getShape();
    // The caller steps through the data by 264 * 8 floats a frame, so another layout would be
    // misread. A negative frame count would become a huge one in the cast below.
    if (shape.size() != 4 || shape[2] != 264 || shape[3] != 8 || shape[1] < 0)
        throw OnnxError ("The feature model's output is not frames of 264 bins x 8 channels");

    // Written only after the shape has passed, so a throw leaves the caller's count as it was.
    numFrames = static_cast<std::size_t> (shape[1]);
    log ("computeFeatures: Output frames: " + juce::String (static_cast<juce::int64> (numFrames)));
    return outputs.getData();
}
} // namespace brc
