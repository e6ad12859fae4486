// Source separation with the pass-through model: chunking, merging, normalisation, cancel and
// the failures that must end a run instead of a wait.

#include "detect/separation/DemucsONNX.h"

#include "DetectTestSupport.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using namespace brc;
using orvelle::test::detect::Folder;

namespace
{
// Unpacks the model embedded in the test binary into the test's own folder, since DemucsONNX is
// given a model as a file path. The folder has to outlive the loading of the model.
juce::File bundledModel (const Folder& folder)
{
    const auto file = folder.file ("mmi_220500.ort");
    file.replaceWithData (BinaryData::mmi_220500_ort, static_cast<size_t> (BinaryData::mmi_220500_ortSize));
    return file;
}

/** Stereo input whose channels differ: a ramp on the left, its negative halved on the right. */
juce::AudioBuffer<float> rampInput (int samples, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, samples);
    // The left channel is 0.25 * sin (0.001 * i), so it reaches its full 0.25 near sample 1571.
    // Its period, about 6283 samples, doesn't divide the chunk length: chunk two starts at about
    // 0.139, not 0, so swapped or shifted chunks show up as wrong samples.
    for (int i = 0; i < samples; ++i)
    {
        const float v = 0.25f * static_cast<float> (std::sin (0.001 * i));
        b.setSample (0, i, v);
        b.setSample (1, i, -0.5f * v);
        // Extra channels are louder than the first two, so counting them into the peak would
        // change the scale of the result. At least two channels are needed, because 0 and 1 are
        // written unconditionally.
        for (int c = 2; c < channels; ++c)
            b.setSample (c, i, 0.9f);
    }
    return b;
}

/** The caller's thread as processAudio takes it (it is not otherwise used). */
juce::Thread& idleThread()
{
    // Never started, so run() has nothing to do. Being static, the one object serves every call
    // and the returned reference stays valid.
    struct Idle : juce::Thread
    {
        Idle() : juce::Thread ("idle") {}
        void run() override {}
    };
    static Idle idle;
    return idle;
}

// Collects what a run reports. The lock keeps pushes from different threads from corrupting the
// vector; the tests read values without it, so only after processAudio has returned. The callback
// holds a pointer to this object, which must outlive the run.
struct Progress
{
    std::mutex mutex;
    std::vector<float> values;
    std::function<void (float)> callback()
    {
        return [this] (float x)
        {
            std::lock_guard<std::mutex> lock (mutex);
            values.push_back (x);
        };
    }
};
} // namespace

TEST (Separation, ChunksPassTheMixThroughNormalisedToAPeakOfOne)
{
    ORVELLE_REQUIRE_RUNTIME();
    Folder folder;
    DemucsONNX demucs (bundledModel (folder));
    demucs.loadModel();
    ASSERT_TRUE (demucs.hasSession());

    struct Case
    {
        int samples, channels, chunks;
    };
    // Chunk counts round up: 441000 samples fill two chunks of 220500 exactly, and one more sample
    // opens a third. An empty input gives no chunks and an empty result, and a third channel adds
    // nothing to the stereo output.
    for (const auto& c : { Case { 441000, 2, 2 }, Case { 441001, 2, 3 }, Case { 100, 2, 1 }, Case { 0, 2, 0 }, Case { 300000, 3, 2 } })
    {
        SCOPED_TRACE (c.samples);
        const auto input = rampInput (c.samples, c.channels);
        Progress progress;
        const auto result = demucs.processAudio (input, idleThread(), [] { return false; }, progress.callback());
        ASSERT_EQ (result.getNumChannels(), 2);
        ASSERT_EQ (result.getNumSamples(), c.chunks * DemucsONNX::chunkLength);

        float peak = 0.0f;
        // The left channel alone gives the peak, as the right is half as loud. For 100 samples it
        // is only 0.25 * sin (0.099), about 0.025, so the result is scaled up roughly forty times.
        for (int i = 0; i < c.samples; ++i)
            peak = std::max (peak, std::abs (input.getSample (0, i)));
        for (int i = 0; i < result.getNumSamples(); ++i)
        {
            // Past the end of the input the last chunk is padding and must be silent. The bounds
            // check also keeps getSample inside the input, and avoids dividing by a zero peak when
            // there are no samples.
            const float left = i < c.samples ? input.getSample (0, i) / peak : 0.0f;
            const float right = i < c.samples ? input.getSample (1, i) / peak : 0.0f;
            ASSERT_NEAR (result.getSample (0, i), left, 1e-6f) << i;
            ASSERT_NEAR (result.getSample (1, i), right, 1e-6f) << i;
        }

        // One report per chunk (i / K, in the order the chunks finish), then 1.
        ASSERT_EQ (progress.values.size(), static_cast<size_t> (c.chunks + 1));
        EXPECT_EQ (progress.values.back(), 1.0f);
        // Chunks may finish in any order, so the reports are sorted before comparing: three chunks
        // give 0, 1/3 and 2/3. The size check above guarantees the final 1 that is cut off here.
        std::vector<float> chunkValues (progress.values.begin(), progress.values.end() - 1), expected;
        std::sort (chunkValues.begin(), chunkValues.end());
        for (int i = 0; i < c.chunks; ++i)
            expected.push_back (static_cast<float> (i) / static_cast<float> (c.chunks));
        EXPECT_EQ (chunkValues, expected);
    }
}

TEST (Separation, ALoudOrSilentResultIsScaledToItsPeak)
{
    ORVELLE_REQUIRE_RUNTIME();
    Folder folder;
    DemucsONNX demucs (bundledModel (folder));
    demucs.loadModel();

    juce::AudioBuffer<float> input (2, 1000);
    input.clear();
    // The loudest sample is negative and on the right, so the peak has to come from magnitudes
    // over both channels. Dividing by 0.5 gives -1 and 0.5: one scale for both, with signs kept.
    input.setSample (1, 10, -0.5f);
    input.setSample (0, 20, 0.25f);
    auto result = demucs.processAudio (input, idleThread(), [] { return false; }, [] (float) {});
    EXPECT_FLOAT_EQ (result.getSample (1, 10), -1.0f);
    EXPECT_FLOAT_EQ (result.getSample (0, 20), 0.5f);

    // Silence has a peak of zero, and dividing by it would turn the samples into NaN; they must
    // stay zero.
    input.clear();
    result = demucs.processAudio (input, idleThread(), [] { return false; }, [] (float) {});
    EXPECT_EQ (result.getMagnitude (0, result.getNumSamples()), 0.0f);
}

TEST (Separation, AnExitRequestSkipsTheChunksAndStillReturns)
{
    ORVELLE_REQUIRE_RUNTIME();
    Folder folder;
    DemucsONNX demucs (bundledModel (folder));
    demucs.loadModel();

    const auto input = rampInput (5 * DemucsONNX::chunkLength);
    Progress progress;
    // Atomic because the exit check is called from the jobs, which may run on different threads.
    std::atomic<int> asked { 0 };
    const auto result = demucs.processAudio (input, idleThread(), [&asked] { ++asked; return true; }, progress.callback());
    EXPECT_GE (asked.load(), 5); // every job looked before running its chunk
    // A cancelled run keeps the full length but holds only silence, and skipped chunks report no
    // progress, which leaves just the closing 1.
    EXPECT_EQ (result.getNumSamples(), 5 * DemucsONNX::chunkLength);
    EXPECT_EQ (result.getMagnitude (0, result.getNumSamples()), 0.0f);
    EXPECT_EQ (progress.values, std::vector<float> { 1.0f });
}

TEST (Separation, AMissingOrUnusableModelEndsWithAnErrorBeforeAnyChunk)
{
    Folder folder;
    orvelle::test::detect::CapturingLogger log;
    const auto input = rampInput (1000);

    {
        DemucsONNX demucs (folder.file ("absent.ort"));
        demucs.loadModel();
        EXPECT_FALSE (demucs.hasSession());
        EXPECT_FALSE (folder.file ("absent.ort").exists()); // a given path is never filled in
        // The exit check doubles as a probe: jobs call it before running a chunk, so ran staying
        // false shows that the error came before any job got that far.
        bool ran = false;
        try
        {
            demucs.processAudio (input, idleThread(), [&ran] { ran = true; return false; }, [] (float) {});
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_NE (std::string (e.what()).find ("is missing"), std::string::npos) << e.what();
        }
        EXPECT_FALSE (ran);
    }

    {
        const auto junk = folder.file ("junk.ort");
        junk.replaceWithText ("no model here");
        DemucsONNX demucs (junk);
        demucs.loadModel();
        EXPECT_FALSE (demucs.hasSession());
        EXPECT_THROW (demucs.processAudio (input, idleThread(), [] { return false; }, [] (float) {}), std::runtime_error);
        // Without the runtime the session is absent whatever the file holds, so the message about
        // the unreadable model is expected only when the runtime is there.
        if (OnnxRuntime::isAvailable())
        {
            EXPECT_TRUE (log.containsPrefix ("DemucsONNX: Exception caught: "));
        }
    }
}

TEST (Separation, AModelOfAnotherLayoutFailsInsideTheJobsWithoutAWaitForever)
{
    ORVELLE_REQUIRE_RUNTIME();
    Folder folder;
    // "input" straight to "output": two channels where eight are read.
    const auto model = folder.file ("identity.ort");
    juce::ChildProcess python;
    // Builds the model on the spot, which needs the onnx package in this Python. Its input has the
    // shape of one stereo chunk, so the session loads and the mismatch appears only when a job
    // reads the output.
    ASSERT_TRUE (python.start (juce::StringArray { "/usr/bin/python3", "-c",
        "import onnx, sys\n"
        "from onnx import helper, TensorProto\n"
        "g = helper.make_graph([helper.make_node('Identity', ['input'], ['output'])], 'identity',\n"
        "    [helper.make_tensor_value_info('input', TensorProto.FLOAT, [1, 2, 220500])],\n"
        "    [helper.make_tensor_value_info('output', TensorProto.FLOAT, [1, 2, 220500])])\n"
        "m = helper.make_model(g, opset_imports=[helper.make_opsetid('', 17)]); m.ir_version = 8\n"
        "open(sys.argv[1], 'wb').write(m.SerializeToString())\n",
        model.getFullPathName() }));
    // Reading to the end blocks until the script closes its output, so this comes before asking
    // for the exit code. The text, such as a Python traceback, then explains a failure.
    const auto output = python.readAllProcessOutput();
    ASSERT_EQ (python.getExitCode(), 0u) << output;

    DemucsONNX demucs (model);
    demucs.loadModel();
    ASSERT_TRUE (demucs.hasSession());
    try
    {
        // Three chunks make several jobs hit the bad output. The error has to travel from a job
        // back to this call as an OnnxError; if it were lost there, the caller could wait for
        // results that never come.
        demucs.processAudio (rampInput (3 * DemucsONNX::chunkLength), idleThread(), [] { return false; }, [] (float) {});
        FAIL() << "no error";
    }
    catch (const OnnxError& e)
    {
        EXPECT_NE (std::string (e.what()).find ("8 x 220500"), std::string::npos) << e.what();
    }
}

TEST (Separation, TheDefaultModelIsInstalledIntoTheDataFoldersAssets)
{
    const auto file = DemucsONNX::getDefaultModelFile();
    EXPECT_EQ (file.getFileName(), "mmi_220500.ort");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Assets");
    // Removes any copy from an earlier run, which would otherwise let the test pass without an
    // installation.
    file.deleteFile();

    DemucsONNX demucs;
    demucs.loadModel();
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_TRUE (written == juce::MemoryBlock (BinaryData::mmi_220500_ort, static_cast<size_t> (BinaryData::mmi_220500_ortSize)));
    // The file is written with or without the runtime; only the session depends on it.
    EXPECT_EQ (demucs.hasSession(), OnnxRuntime::isAvailable());
}
