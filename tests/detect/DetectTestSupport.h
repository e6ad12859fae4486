// Helpers of the chord-detection tests: a logger that keeps the lines, a temporary folder, note
// makers, and the skip of the tests that need the inference runtime.

#pragma once

#include "detect/DetectionTypes.h"
#include "detect/onnx/OnnxRuntime.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <mutex>

/** The calling test needs the inference runtime: without it the test fails, saying why and how
    to fetch it, unless ORVELLE_SKIP_DETECTION_RUNTIME=1 skips it. */
#define ORVELLE_REQUIRE_RUNTIME()                                                                        \
    ORVELLE_REQUIRE_DEPENDENCY (brc::OnnxRuntime::isAvailable(),                                         \
                                "onnxruntime (" + brc::OnnxRuntime::unavailableReason() + ")", \
                                "run ./scripts/fetch-onnxruntime.sh (it needs npm and the Debian archive)", \
                                "ORVELLE_SKIP_DETECTION_RUNTIME")

namespace orvelle::test::detect
{
/** Installed as JUCE's logger for its lifetime; keeps every line (any thread). */
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return captured;
    }

    bool contains (const juce::String& line) const { return lines().contains (line); }

    bool containsPrefix (const juce::String& prefix) const
    {
        for (const auto& l : lines())
            if (l.startsWith (prefix))
                return true;
        return false;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        captured.clear();
    }

protected:
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> guard (mutex);
        captured.add (message);
    }

private:
    juce::Logger* previous;
    mutable std::mutex mutex;
    juce::StringArray captured;
};

/** A fresh folder of its own, deleted with everything in it when the object goes. */
struct Folder
{
    juce::TemporaryFile temporary;
    Folder() { temporary.getFile().createDirectory(); }
    ~Folder() { temporary.getFile().deleteRecursively(); }
    juce::File file (const juce::String& name) const { return temporary.getFile().getChildFile (name); }
};

inline brc::DetectionNote note (int number, double start, double length, int velocity = 100)
{
    brc::DetectionNote n;
    n.noteNumber = number;
    n.startBeat = start;
    n.lengthInBeats = length;
    n.velocity = velocity;
    return n;
}

/** A transcribed note in seconds (frames follow from the times at 86.13 frames per second). */
inline brc::NoteEvent event (int pitch, double start, double end, double amplitude)
{
    brc::NoteEvent e;
    e.pitch = pitch;
    e.startTime = start;
    e.endTime = end;
    e.startFrame = static_cast<int> (start * brc::transcriptionFrameRate);
    e.endFrame = static_cast<int> (end * brc::transcriptionFrameRate);
    e.amplitude = amplitude;
    return e;
}
} // namespace orvelle::test::detect
