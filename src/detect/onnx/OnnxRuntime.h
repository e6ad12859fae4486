// The one layer of chord detection that talks to the inference runtime (onnxruntime's C API).
// Nothing outside this folder includes a runtime header or calls the runtime.

#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace brc
{
/** An error reported by the inference runtime, or the runtime missing; the text is the
    runtime's own message (or says what is missing). */
class OnnxError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/**
    The inference runtime of the process. It is loaded on first use (dlopen of
    libonnxruntime.so.1: the file named by ORVELLE_ONNXRUNTIME_LIBRARY, else the one the build
    found, else the system's search), with one environment for the whole process (warning level,
    log identifier "OrvellePlugin"), kept until the process ends.
    Thread: any; the first call loads under a process-wide lock and may block on disk.
*/
struct OnnxRuntime
{
    /** True when the runtime is loaded and serves the API version this build was written for. */
    static bool isAvailable();

    /** Why the runtime is not available (empty when it is). */
    static std::string unavailableReason();
};

/** The output tensor of one run; its data lives as long as this object. */
class OnnxTensor
{
public:
    OnnxTensor() = default;
    ~OnnxTensor();
    OnnxTensor (OnnxTensor&&) noexcept;
    OnnxTensor& operator= (OnnxTensor&&) noexcept;
    OnnxTensor (const OnnxTensor&) = delete;
    OnnxTensor& operator= (const OnnxTensor&) = delete;

    const std::vector<std::int64_t>& getShape() const noexcept { return shape; }
    const float* getData() const noexcept { return data; }
    std::size_t getNumValues() const noexcept { return numValues; }

private:
    friend class OnnxSession;
    void* value = nullptr; // the runtime's OrtValue
    std::vector<std::int64_t> shape;
    const float* data = nullptr;
    std::size_t numValues = 0;
};

/**
    One inference session over a model held in memory (ONNX bytes; the runtime also reads its
    own ".ort" form). Its input and output names are read when it is made.
    Thread: construction and destruction on one thread; run may be called from several threads
    at once (the runtime allows concurrent runs on one session). Everything allocates; every
    failure throws OnnxError.
*/
class OnnxSession
{
public:
    struct Options
    {
        int intraOpThreads = 1;
        int interOpThreads = 1;
        bool parallelExecution = false; ///< ORT_PARALLEL rather than ORT_SEQUENTIAL
        bool allowSpinning = true;      ///< false sets "session.intra_op.allow_spinning" to "0"
        bool keepWorkingMemory = true;  ///< false gives a run's working memory back when it ends (no CPU arena)
    };

    /** Copies nothing of the model bytes beyond what the runtime keeps. */
    OnnxSession (const void* modelBytes, std::size_t numBytes, const Options& options);
    ~OnnxSession();

    const std::vector<std::string>& getInputNames() const noexcept { return inputNames; }
    const std::vector<std::string>& getOutputNames() const noexcept { return outputNames; }

    /** Runs the model on one 32-bit float tensor of the given shape, wrapped without copying,
        under inputName, and returns the output named outputName (a float tensor). */
    OnnxTensor run (const float* input, const std::vector<std::int64_t>& shape, const std::string& inputName,
                    const std::string& outputName) const;

private:
    void* session = nullptr;     // OrtSession
    void* runOptions = nullptr;  // OrtRunOptions
    void* memoryInfo = nullptr;  // OrtMemoryInfo of the CPU
    std::vector<std::string> inputNames, outputNames;

    void release() noexcept;

    OnnxSession (const OnnxSession&) = delete;
    OnnxSession& operator= (const OnnxSession&) = delete;
};
} // namespace brc
