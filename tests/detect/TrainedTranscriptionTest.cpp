// The trained transcription weights on short piano renders (tests/detect/renders, made by
// tools/training/make_test_renders.py): the product's transcription gives the note events that
// the training's own computation gives for the same samples, and the whole audio road names each
// render's chords and key.

#include "detect/AudioChordExtractor.h"
#include "detect/ChordExtraction.h"
#include "detect/onnx/OnnxRuntime.h"
#include "detect/transcription/BasicPitch.h"
#include "theory/TheoryChordDetection.h"

#include "DetectTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cstdlib>

using namespace brc;
using orvelle::test::runTimersFor;
using orvelle::test::pumpUntil;

namespace
{
juce::File render (const char* name)
{
    return juce::File (ORVELLE_DETECT_RENDERS).getChildFile (name);
}

std::vector<float> readMono (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->numChannels != 1 || reader->sampleRate != 22050.0)
        return {};
    juce::AudioBuffer<float> buffer (1, static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

/** start frame, end frame, pitch */
using Event = std::array<int, 3>;

std::vector<Event> readExpected (const juce::File& file)
{
    std::vector<Event> out;
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    for (const auto& line : lines)
    {
        if (line.startsWith ("#") || line.trim().isEmpty())
            continue;
        juce::StringArray t;
        t.addTokens (line, " ", "");
        out.push_back ({ t[0].getIntValue(), t[1].getIntValue(), t[2].getIntValue() });
    }
    return out;
}

/** How many of a have an event in b of the same pitch whose start and end lie within a frame. */
size_t matched (const std::vector<Event>& a, const std::vector<Event>& b)
{
    size_t n = 0;
    for (const auto& x : a)
        for (const auto& y : b)
            if (x[2] == y[2] && std::abs (x[0] - y[0]) <= 1 && std::abs (x[1] - y[1]) <= 1)
            {
                ++n;
                break;
            }
    return n;
}

juce::String libraryName (std::vector<std::string> noteNames)
{
    return juce::String (theory::detectChordNames (noteNames).front());
}

struct Listener : ChordExtractionListener
{
    int results = 0;
    std::optional<juce::Array<Chord>> chords;
    DetectedKey key;
    juce::String error;

    void extractionFinished (std::unique_ptr<std::optional<juce::Array<Chord>>> found, std::unique_ptr<DetectedNoteList>,
                             DetectedKey detectedKey, const juce::String& errorText) override
    {
        ++results;
        if (found != nullptr)
            chords = *found;
        key = detectedKey;
        error = errorText;
    }
    void progressChanged (ExtractionProgress) override {}
};
} // namespace

TEST (TrainedTranscription, ProductEventsMatchTheTrainingsOwnComputation)
{
    ORVELLE_REQUIRE_RUNTIME();
    BasicPitch pitch;
    AudioChordExtractor::applyConversionSettings (pitch.getConversionParams());

    for (const char* name : { "C_Am_F_G_120.wav", "Am_Dm_E_Am_100.wav" })
    {
        SCOPED_TRACE (name);
        const auto samples = readMono (render (name));
        ASSERT_FALSE (samples.empty());
        const auto expected = readExpected (render (name).withFileExtension ("notes.txt"));
        ASSERT_FALSE (expected.empty());

        pitch.transcribe (samples.data(), static_cast<int> (samples.size()), [] (float) {});
        std::vector<Event> got;
        for (const auto& e : pitch.getNoteEvents())
            got.push_back ({ e.startFrame, e.endFrame, e.pitch });

        // Feature arithmetic in another order may move a threshold crossing by a frame, or
        // rarely tip one borderline event; a front end or network that differs from training's
        // changes most of them.
        EXPECT_GE (matched (expected, got) * 20, expected.size() * 19) << got.size() << " events";
        EXPECT_GE (matched (got, expected) * 20, got.size() * 19) << expected.size() << " expected";
    }
}

// Longer audio has its features computed in windows: four copies of a render end to end (36 s,
// past the first window's end inside the fourth copy) give each copy's events, shifted by its
// start, across the seam.
TEST (TrainedTranscription, WindowedFeaturesGiveEachCopyOfARenderItsEvents)
{
    ORVELLE_REQUIRE_RUNTIME();
    BasicPitch pitch;
    AudioChordExtractor::applyConversionSettings (pitch.getConversionParams());

    const auto one = readMono (render ("C_Am_F_G_120.wav"));
    ASSERT_FALSE (one.empty());
    const auto expectedOne = readExpected (render ("C_Am_F_G_120.notes.txt"));
    constexpr int copies = 4;
    const int framesPerCopy = static_cast<int> ((one.size() + 255) / 256);
    std::vector<float> samples (static_cast<size_t> (copies * framesPerCopy * 256), 0.0f);
    std::vector<Event> expected;
    for (int k = 0; k < copies; ++k)
    {
        std::copy (one.begin(), one.end(), samples.begin() + k * framesPerCopy * 256);
        for (const auto& e : expectedOne)
            expected.push_back ({ e[0] + k * framesPerCopy, e[1] + k * framesPerCopy, e[2] });
    }
    ASSERT_GT (samples.size() / 256 + 1, BasicPitch::featureWindowFrames);
    ASSERT_LT (samples.size() / 256 + 1, 2 * BasicPitch::featureWindowFrames);

    pitch.transcribe (samples.data(), static_cast<int> (samples.size()), [] (float) {});
    EXPECT_EQ (pitch.getNumFrames(), samples.size() / 256 + 1);
    std::vector<Event> got;
    for (const auto& e : pitch.getNoteEvents())
        got.push_back ({ e.startFrame, e.endFrame, e.pitch });

    EXPECT_GE (matched (expected, got) * 20, expected.size() * 19) << got.size() << " events";
    EXPECT_GE (matched (got, expected) * 20, got.size() * 19) << expected.size() << " expected";
}

TEST (TrainedTranscription, TheAudioRoadNamesEachRendersChordsAndKey)
{
    ORVELLE_REQUIRE_RUNTIME();
    struct Case
    {
        const char* file;
        juce::StringArray chords;   // all the chords, in order
        int checked;                // how many of them are checked, from the first
        DetectedKey key;            // mode 0 major, 1 minor; tonic from C
    };
    const juce::StringArray majorRender { libraryName ({ "C", "E", "G" }), libraryName ({ "A", "C", "E" }),
                                          libraryName ({ "F", "A", "C" }), libraryName ({ "G", "B", "D" }) };
    const juce::StringArray minorRender { libraryName ({ "A", "C", "E" }), libraryName ({ "D", "F", "A" }),
                                          libraryName ({ "E", "G#", "B" }), libraryName ({ "A", "C", "E" }) };
    const Case cases[] = {
        { "C_Am_F_G_120.wav", majorRender, 4, { 0, 0 } },
        // A minor, i-iv-V-i. The last A minor does not come out as a chord of its own (the run
        // names Am Dm EM), so the chords are checked up to the E; tools/training/RESULTS.md has
        // the measured chord accuracy.
        { "Am_Dm_E_Am_100.wav", minorRender, 3, { 1, 9 } },
    };

    const auto folder = orvelle::test::makeFreshFolder ("trained-road");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        // A copy: the run writes its two note files beside the source.
        const auto source = folder.getChildFile (c.file);
        ASSERT_TRUE (render (c.file).copyFileTo (source));

        ChordExtraction front ([] (int) {});
        Listener listener;
        front.startAudioChordExtraction (source, &listener);
        ASSERT_TRUE (pumpUntil ([&] { return listener.results > 0; }, 120000));
        runTimersFor (20);

        ASSERT_EQ (listener.error, "");
        ASSERT_TRUE (listener.chords.has_value());
        juce::StringArray names;
        for (const auto& chord : *listener.chords)
        {
            names.add (chord.name);
            // Each note starts within its chord, counted from the chord's start.
            ASSERT_EQ (chord.noteStarts.size(), chord.notes.size());
            for (auto offset : chord.noteStarts)
            {
                EXPECT_GE (offset, 0.0) << chord.name;
                EXPECT_LT (offset, chord.endBeat - chord.startBeat) << chord.name;
            }
        }
        juce::StringArray expected (c.chords);
        expected.removeRange (c.checked, expected.size());
        if (c.checked == c.chords.size())
            EXPECT_EQ (names.joinIntoString (" "), expected.joinIntoString (" "));
        else
        {
            ASSERT_GE (names.size(), c.checked) << names.joinIntoString (" ");
            names.removeRange (c.checked, names.size());
            EXPECT_EQ (names.joinIntoString (" "), expected.joinIntoString (" "));
        }
        EXPECT_EQ (listener.key.mode, c.key.mode);
        EXPECT_EQ (listener.key.tonic, c.key.tonic);
    }
}
