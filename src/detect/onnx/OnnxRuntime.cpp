/*
 * Loads the inference runtime into the process once and wraps its C handles in objects that
 * release them. Calls reach the C functions through api(), which throws when loading failed, and
 * check() turns a returned status into an OnnxError. A session holds its handles as void pointers,
 * so the header needs no runtime types; run() produces a tensor that owns its output value. When
 * the build has no runtime headers, the second half supplies the same members, which report the
 * runtime as unavailable or throw.
 */
#include "detect/onnx/OnnxRuntime.h"

#include <cstdlib>
#include <mutex>

#if ORVELLE_HAVE_ONNXRUNTIME
 #include <dlfcn.h>
 #include <onnxruntime_c_api.h>
#endif

namespace brc
{
#if ORVELLE_HAVE_ONNXRUNTIME
namespace
{
// A non-null api is the mark of a usable runtime; reason is filled on the paths that leave it
// null.
struct Runtime
{
    const OrtApi* api = nullptr;
    OrtEnv* env = nullptr;
    std::string reason;
};

Runtime& runtime()
{
    static Runtime r;
    static std::once_flag once;

    // A failed load also returns normally, which completes the once flag: the outcome, good or
    // bad, stands for the rest of the process and a later call does not try again.
    std::call_once (once, []
    {
        std::string path;
        // A variable that is set but empty counts as not set.
        if (const char* chosen = std::getenv ("ORVELLE_ONNXRUNTIME_LIBRARY"); chosen != nullptr && *chosen != 0)
            path = chosen;
 #ifdef ORVELLE_ONNXRUNTIME_LIBRARY_PATH
        else
            path = ORVELLE_ONNXRUNTIME_LIBRARY_PATH;
 #endif

        void* library = path.empty() ? nullptr : dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // Reached with no path at all and also when the chosen path failed to load, so a wrong
        // path falls back to the system's search.
        if (library == nullptr)
            library = dlopen ("libonnxruntime.so.1", RTLD_NOW | RTLD_LOCAL);

        if (library == nullptr)
        {
            // dlerror describes the latest failure, here that of the fallback name.
            const char* error = dlerror();
            r.reason = "The inference runtime libonnxruntime.so.1 could not be loaded"
                       + std::string (error != nullptr ? std::string (": ") + error : std::string())
                       + " (scripts/setup.sh fetches it)";
            return;
        }

        using GetApiBase = const OrtApiBase* (*)();
        auto getApiBase = reinterpret_cast<GetApiBase> (dlsym (library, "OrtGetApiBase"));
        const OrtApiBase* base = getApiBase != nullptr ? getApiBase() : nullptr;
        // GetApi returns null when the library is older than the headers this was compiled with. A
        // missing entry point ends in the same branch below.
        r.api = base != nullptr ? base->GetApi (ORT_API_VERSION) : nullptr;

        if (r.api == nullptr)
        {
            r.reason = "The inference runtime does not serve API version " + std::to_string (ORT_API_VERSION);
            return;
        }

        if (OrtStatus* status = r.api->CreateEnv (ORT_LOGGING_LEVEL_WARNING, "OrvellePlugin", &r.env))
        {
            // The message belongs to the status, so it is copied before the release. api is
            // cleared last because both calls go through it; from then on isAvailable is false.
            r.reason = std::string ("The inference environment could not be created: ") + r.api->GetErrorMessage (status);
            r.api->ReleaseStatus (status);
            r.api = nullptr;
            r.env = nullptr;
        }
        // The library stays loaded and the environment alive until the process ends.
    });

    return r;
}

const OrtApi& api()
{
    auto& r = runtime();
    if (r.api == nullptr)
        throw OnnxError (r.reason);
    return *r.api;
}

// Takes ownership of the status. Null means success; otherwise the text is copied out before the
// status that holds it is released.
void check (OrtStatus* status)
{
    if (status == nullptr)
        return;

    std::string message = api().GetErrorMessage (status);
    api().ReleaseStatus (status);
    throw OnnxError (message);
}

// Frees the options when the session constructor ends, also when one of its checks throws. options
// stays null if creating them failed.
struct SessionOptionsHolder
{
    OrtSessionOptions* options = nullptr;
    ~SessionOptionsHolder()
    {
        if (options != nullptr)
            api().ReleaseSessionOptions (options);
    }
};
} // namespace

bool OnnxRuntime::isAvailable() { return runtime().api != nullptr; }
std::string OnnxRuntime::unavailableReason() { return runtime().reason; }

OnnxTensor::~OnnxTensor()
{
    if (value != nullptr)
        api().ReleaseValue (static_cast<OrtValue*> (value));
}

// The source is emptied so that just one tensor releases the value. data points into that value
// and has to move along with it.
OnnxTensor::OnnxTensor (OnnxTensor&& other) noexcept
    : value (other.value), shape (std::move (other.shape)), data (other.data), numValues (other.numValues)
{
    other.value = nullptr;
    other.data = nullptr;
    other.numValues = 0;
}

OnnxTensor& OnnxTensor::operator= (OnnxTensor&& other) noexcept
{
    // Without this test, assigning a tensor to itself would release the value and then keep the
    // dangling pointer.
    if (this != &other)
    {
        if (value != nullptr)
            api().ReleaseValue (static_cast<OrtValue*> (value));
        value = other.value;
        shape = std::move (other.shape);
        data = other.data;
        numValues = other.numValues;
        other.value = nullptr;
        other.data = nullptr;
        other.numValues = 0;
    }
    return *this;
}

OnnxSession::OnnxSession (const void* modelBytes, std::size_t numBytes, const Options& options)
{
    const auto& ort = api();
    SessionOptionsHolder holder;
    check (ort.CreateSessionOptions (&holder.options));
    check (ort.SetIntraOpNumThreads (holder.options, options.intraOpThreads));
    check (ort.SetInterOpNumThreads (holder.options, options.interOpThreads));
    check (ort.SetSessionExecutionMode (holder.options, options.parallelExecution ? ORT_PARALLEL : ORT_SEQUENTIAL));
    if (! options.allowSpinning)
        check (ort.AddSessionConfigEntry (holder.options, "session.intra_op.allow_spinning", "0"));
    if (! options.keepWorkingMemory)
        check (ort.DisableCpuMemArena (holder.options));

    OrtSession* created = nullptr;
    // Still outside the try block: if this throws, the session owns nothing yet and the holder
    // frees the options.
    check (ort.CreateSessionFromArray (runtime().env, modelBytes, numBytes, holder.options, &created));
    session = created;

    // A destructor does not run for an object whose constructor throws, so the handles gathered so
    // far are released in the catch block.
    try
    {
        OrtRunOptions* run = nullptr;
        check (ort.CreateRunOptions (&run));
        runOptions = run;

        OrtMemoryInfo* info = nullptr;
        check (ort.CreateCpuMemoryInfo (OrtDeviceAllocator, OrtMemTypeCPU, &info));
        memoryInfo = info;

        // This is the runtime's shared default allocator; it is not owned here and so is not
        // released.
        OrtAllocator* allocator = nullptr;
        check (ort.GetAllocatorWithDefaultOptions (&allocator));

        auto readNames = [&] (bool inputs)
        {
            std::vector<std::string> names;
            std::size_t count = 0;
            check (inputs ? ort.SessionGetInputCount (created, &count) : ort.SessionGetOutputCount (created, &count));

            for (std::size_t i = 0; i < count; ++i)
            {
                char* name = nullptr;
                check (inputs ? ort.SessionGetInputName (created, i, allocator, &name)
                              : ort.SessionGetOutputName (created, i, allocator, &name));
                // Copied into a string first, because the runtime allocated the name and the next
                // line gives it back.
                names.emplace_back (name);
                check (ort.AllocatorFree (allocator, name));
            }
            return names;
        };

        inputNames = readNames (true);
        outputNames = readNames (false);
    }
    catch (...)
    {
        release();
        throw;
    }
}

OnnxSession::~OnnxSession() { release(); }

void OnnxSession::release() noexcept
{
    if (session == nullptr && runOptions == nullptr && memoryInfo == nullptr)
        return;

    // Reads the pointer directly since api() can throw and this function is noexcept. A handle
    // that is not null proves that the runtime was loaded. Clearing the handles afterwards makes a
    // second call do nothing.
    const auto& ort = *runtime().api;
    if (memoryInfo != nullptr)
        ort.ReleaseMemoryInfo (static_cast<OrtMemoryInfo*> (memoryInfo));
    if (runOptions != nullptr)
        ort.ReleaseRunOptions (static_cast<OrtRunOptions*> (runOptions));
    if (session != nullptr)
        ort.ReleaseSession (static_cast<OrtSession*> (session));
    memoryInfo = runOptions = session = nullptr;
}

OnnxTensor OnnxSession::run (const float* input, const std::vector<std::int64_t>& shape, const std::string& inputName,
                             const std::string& outputName) const
{
    const auto& ort = api();
    // {1, 2, 220500} gives 441000 values, or 1764000 bytes. A negative dimension counts as 0
    // instead of wrapping to a huge unsigned size, and an empty shape gives 1.
    std::size_t count = 1;
    for (auto d : shape)
        count *= static_cast<std::size_t> (d < 0 ? 0 : d);

    OrtValue* inputValue = nullptr;
    // The runtime only reads an input tensor; its interface takes a mutable pointer.
    check (ort.CreateTensorWithDataAsOrtValue (static_cast<const OrtMemoryInfo*> (memoryInfo), const_cast<float*> (input),
                                               count * sizeof (float), shape.data(), shape.size(),
                                               ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &inputValue));

    const char* inputNameList[] = { inputName.c_str() };
    const char* outputNameList[] = { outputName.c_str() };
    OrtValue* outputValue = nullptr;
    OrtStatus* status = ort.Run (static_cast<OrtSession*> (session), static_cast<const OrtRunOptions*> (runOptions),
                                 inputNameList, &inputValue, 1, outputNameList, 1, &outputValue);
    // The input wrapper is released before the status is checked, since check may throw. The
    // caller's samples must stay in place until Run has returned.
    ort.ReleaseValue (inputValue);
    check (status);

    // The result takes the output value at once, so any throw below releases it.
    OnnxTensor result;
    result.value = outputValue;

    OrtTensorTypeAndShapeInfo* info = nullptr;
    check (ort.GetTensorTypeAndShape (outputValue, &info));
    std::size_t dimensions = 0;
    ONNXTensorElementDataType type = ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
    // Each query runs only if the one before succeeded, and the first failure is kept in
    // shapeStatus. That way info is released at a single place before check can throw.
    OrtStatus* shapeStatus = ort.GetDimensionsCount (info, &dimensions);
    if (shapeStatus == nullptr)
    {
        result.shape.resize (dimensions);
        shapeStatus = ort.GetDimensions (info, result.shape.data(), dimensions);
    }
    if (shapeStatus == nullptr)
        shapeStatus = ort.GetTensorElementType (info, &type);
    if (shapeStatus == nullptr)
        shapeStatus = ort.GetTensorShapeElementCount (info, &result.numValues);
    ort.ReleaseTensorTypeAndShapeInfo (info);
    check (shapeStatus);

    // Must precede the cast below, which would otherwise read another element type as floats.
    if (type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT)
        throw OnnxError ("The model's output \"" + outputName + "\" is not a 32-bit float tensor");

    void* data = nullptr;
    check (ort.GetTensorMutableData (outputValue, &data));
    result.data = static_cast<const float*> (data);
    return result;
}

#else // built without the runtime's headers

namespace
{
const std::string missing = "The inference runtime was not found when this program was built (scripts/setup.sh fetches it)";
}

bool OnnxRuntime::isAvailable() { return false; }
std::string OnnxRuntime::unavailableReason() { return missing; }

// The defaults suffice in this build: run always throws, so no tensor ever holds a value to
// release.
OnnxTensor::~OnnxTensor() = default;
OnnxTensor::OnnxTensor (OnnxTensor&&) noexcept = default;
OnnxTensor& OnnxTensor::operator= (OnnxTensor&&) noexcept = default;

// Throwing here means that no session object can exist in this build; run below is defined so that
// callers still link.
OnnxSession::OnnxSession (const void*, std::size_t, const Options&) { throw OnnxError (missing); }
OnnxSession::~OnnxSession() = default;
void OnnxSession::release() noexcept {}

OnnxTensor OnnxSession::run (const float*, const std::vector<std::int64_t>&, const std::string&, const std::string&) const
{
    throw OnnxError (missing);
}
#endif
} // namespace brc
