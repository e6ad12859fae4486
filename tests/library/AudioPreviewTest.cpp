// Audio previews: blocks mixed until the end and then stopped, mono on both channels, the start
// and stop messages in order, resampling to the device rate (pitch measured by zero crossings),
// and file previews decoded on the pool.

#include "support/TestSupport.h"
#include "library/previews/AudioPreviewManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Keeps each message as "id:value" in order of arrival, so a test can compare the whole sequence
// at once, including a missing, repeated or misplaced message.
struct Messages : public brc::MessageListener
{
    void messageReceived (const brc::Message& m) override
    {
        lines.add (m.getMessageID() + ":" + m.tree.getProperty ("messageValue").toString());
    }
    juce::StringArray lines;
};

// Tests call this before checking messages or the release of a finished preview, since both wait
// for the message thread and not for renderNextBlock().
void pump (int ms = 100)
{
    orvelle::test::runTimersFor (ms);
}

// Channel c holds value + 0.1 * c, so with 0.25 the channels read 0.25 and 0.35 and a swapped or
// folded channel shows up.
juce::AudioBuffer<float> constant (int channels, int n, float value)
{
    juce::AudioBuffer<float> b (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, value + 0.1f * (float) c);
    return b;
}

juce::AudioBuffer<float> sine (double hz, double rate, int n)
{
    juce::AudioBuffer<float> b (1, n);
    for (int i = 0; i < n; ++i)
        b.setSample (0, i, (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate));
    return b;
}

/** Frequency from the rising zero crossings of channel 0 (Hz). */
double measureHz (const juce::AudioBuffer<float>& b, int n, double rate)
{
    // A crossing needs a negative sample before it, so a sine starting at 0 isn't counted at its
    // first sample.
    int first = -1, last = -1, count = 0;
    for (int i = 1; i < n; ++i)
        if (b.getSample (0, i - 1) < 0.0f && b.getSample (0, i) >= 0.0f)
        {
            if (first < 0) first = i;
            last = i;
            ++count;
        }
    // From the first to the last of count crossings lie count - 1 periods. With fewer than two
    // there is no period to measure, and 0 avoids dividing by zero.
    return count < 2 ? 0.0 : (count - 1) * rate / (last - first);
}

TEST (AudioPreviews, AHundredSamplesInBlocksOf64MixSixtyFourThenThirtySixAndStop)
{
    brc::AudioPreviewManager previews;
    Messages messages;
    previews.addListener (&messages, true);

    const auto source = constant (1, 100, 0.25f);
    previews.startPreview (new brc::AudioPreview ("a", source, 0, 100, 44100.0, 2.0f));
    ASSERT_TRUE (previews.isPreviewPlaying());

    juce::AudioBuffer<float> out (2, 64);
    out.clear();
    previews.renderNextBlock (out, 64);
    EXPECT_TRUE (previews.isPreviewPlaying());

    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (out.getSample (0, i) == 0.5f && out.getSample (1, i) == 0.5f) << i; // mono on both, gain 2

    // Without this clear, samples 36 to 63 could keep the first block's 0.5 and hide where the
    // preview ended.
    out.clear();
    previews.renderNextBlock (out, 64);
    // The block that mixes the last 36 samples also ends playback, so the flag drops at once,
    // while the stop message and the release come with pump() below.
    EXPECT_FALSE (previews.isPreviewPlaying());
    EXPECT_FLOAT_EQ (out.getSample (1, 35), 0.5f);
    EXPECT_FLOAT_EQ (out.getSample (0, 36), 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (1, 36), 0.0f);

    out.clear();
    previews.renderNextBlock (out, 64); // nothing more
    EXPECT_EQ (out.getMagnitude (0, 64), 0.0f);

    pump();
    EXPECT_EQ (previews.getCurrentPreview(), nullptr);
    EXPECT_EQ (messages.lines, juce::StringArray ({ "PresetPreviewStart:a", "PresetPreviewStop:a" }));
    // The listener is declared after the manager and so is destroyed before it; it has to be taken
    // off the list first.
    previews.removeListener (&messages);
}

TEST (AudioPreviews, AnotherPreviewReplacesTheFirstAndStereoKeepsItsChannels)
{
    brc::AudioPreviewManager previews;
    Messages messages;
    previews.addListener (&messages, true);

    const auto source = constant (2, 10, 0.25f);
    previews.startPreview (new brc::AudioPreview ("first", source, 0, 10, 44100.0, 1.0f));
    // Started while "first" still plays: the stop of "first" must be reported before the start of
    // "second".
    previews.startPreview (new brc::AudioPreview ("second", source, 2, 6, 44100.0, 1.0f));
    EXPECT_TRUE (previews.isPreviewOf ("second"));

    previews.stopPreviewOf ("first"); // not the one playing
    EXPECT_TRUE (previews.isPreviewPlaying());

    juce::AudioBuffer<float> out (2, 8);
    out.clear();
    previews.renderNextBlock (out, 8);
    EXPECT_FLOAT_EQ (out.getSample (0, 3), 0.25f);
    EXPECT_FLOAT_EQ (out.getSample (1, 3), 0.35f);
    EXPECT_FLOAT_EQ (out.getSample (0, 4), 0.0f); // four samples: [2, 6)

    pump();
    EXPECT_EQ (messages.lines, juce::StringArray ({ "PresetPreviewStart:first", "PresetPreviewStop:first",
                                                    "PresetPreviewStart:second", "PresetPreviewStop:second" }));

    // Regions without audio never sound.
    for (auto [start, end] : { std::pair { 5, 5 }, { 6, 2 }, { 0, 11 } })
        EXPECT_FALSE (brc::AudioPreview ("x", source, start, end, 44100.0, 1.0f).hasAudio()) << start << "," << end;
    previews.removeListener (&messages);
}

TEST (AudioPreviews, APreviewKeepsItsPitchAndLengthOnAnotherDeviceRate)
{
    struct Case { double fileRate, deviceRate; };

    for (auto c : { Case { 44100.0, 48000.0 }, Case { 48000.0, 44100.0 }, Case { 96000.0, 48000.0 } })
    {
        SCOPED_TRACE (juce::String (c.fileRate) + " on " + juce::String (c.deviceRate));
        brc::AudioPreviewManager previews;
        // Set before the preview starts, as its length is checked below in device samples.
        previews.setDeviceSampleRate (c.deviceRate);
        const int n = (int) c.fileRate; // one second
        previews.startPreview (new brc::AudioPreview ("s", sine (440.0, c.fileRate, n), 0, n, c.fileRate, 1.0f));

        // The spare 1000 samples leave room for the last whole block. The loop's bound keeps every
        // 512-sample copy inside the buffer and ends the loop even if the preview never stops.
        juce::AudioBuffer<float> out (2, (int) c.deviceRate + 1000);
        out.clear();
        juce::AudioBuffer<float> block (2, 512);
        int written = 0;

        while (previews.isPreviewPlaying() && written < out.getNumSamples() - 512)
        {
            block.clear();
            previews.renderNextBlock (block, 512);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, written, block, ch, 0, 512);
            written += 512;
        }

        // Played without resampling, the 44.1 kHz file on a 48 kHz device would measure about 479
        // Hz. The range stops 10 samples short of a second to leave out the preview's very end.
        EXPECT_NEAR (measureHz (out, (int) c.deviceRate - 10, c.deviceRate), 440.0, 0.5);
        EXPECT_FALSE (previews.isPreviewPlaying()); // one second of device samples, then the end
        // Whole blocks are counted, so the total overshoots: 94 * 512 = 48128 at 48 kHz.
        EXPECT_NEAR (written, c.deviceRate, 512.0);
        ASSERT_NE (previews.getCurrentPreview(), nullptr); // released later, on the message thread
        EXPECT_NEAR (previews.getCurrentPreview()->length, c.deviceRate, 1.0);
        // A quarter second is 110 full periods, so this point lies just past a zero crossing,
        // where the sine is steep: a shift of one sample changes it by about 0.06, well over the
        // tolerance.
        EXPECT_NEAR (out.getSample (0, (int) c.deviceRate / 4 + 3),
                     std::sin (juce::MathConstants<double>::twoPi * 440.0 * ((int) c.deviceRate / 4 + 3) / c.deviceRate), 0.01);
    }
}

TEST (AudioPreviews, FilesAreDecodedOnThePoolAndStarted)
{
    juce::TemporaryFile temp (".wav");
    {
        juce::WavAudioFormat wav;
        // The writer takes over the stream and deletes it. Both are gone at the end of this scope,
        // which completes the file before it is read.
        auto* stream = new juce::FileOutputStream (temp.getFile());
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (sine (440.0, 48000.0, 24000), 0, 24000);
    }

    brc::AudioPreviewManager previews;
    previews.setDeviceSampleRate (48000.0);

    // A missing file is refused at once by the return value, whereas the unreadable one below is
    // accepted and fails later through its callback.
    EXPECT_FALSE (previews.playPreviewFromFile (temp.getFile().getSiblingFile ("missing.wav"), "m", 1.0f));
    ASSERT_TRUE (previews.playPreviewFromFile (temp.getFile(), "file", 1.0f));

    // Waits for the decoding in steps of 20 ms, about a second at most, and leaves as soon as
    // playback starts.
    for (int i = 0; i < 50 && ! previews.isPreviewPlaying(); ++i)
        pump (20);

    ASSERT_TRUE (previews.isPreviewPlaying());
    EXPECT_EQ (previews.getCurrentPreview()->length, 24000);
    EXPECT_EQ (previews.getCurrentPreview()->id, "file");

    // An unreadable file: the callback gets null.
    juce::TemporaryFile text (".wav");
    text.getFile().replaceWithText ("no audio");
    std::atomic<int> calls { 0 };
    std::atomic<bool> gotNull { false };
    // gotNull is stored before calls goes up, so once the loop below sees the call, the result is
    // already there.
    ASSERT_TRUE (previews.getAudioPreview (text.getFile(), "t", [&] (brc::AudioPreview::Ptr p) { gotNull = p == nullptr; ++calls; }));

    for (int i = 0; i < 50 && calls == 0; ++i)
        pump (20);

    EXPECT_EQ (calls.load(), 1);
    EXPECT_TRUE (gotNull.load());
}
} // namespace
