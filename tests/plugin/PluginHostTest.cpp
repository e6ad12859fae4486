// Loads the built VST3 bundle and VST2 library the way a host does and checks what every host
// relies on: instantiation, buses, MIDI flags, silent rendering, the state round trip, and that
// notes played through the host sound at their pitch. ORVELLE_TEST_VST3_PATH and
// ORVELLE_TEST_VST2_PATH point the same tests at other copies (the install check uses them).

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "dsp/OscillatorMeasurements.h"
#include "support/TestSupport.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <malloc.h>
#include <atomic>
#include <cstdint>
#include <thread>
#include <cstring>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{
struct Deliverable
{
    const char* label;
    const char* builtPath;
    const char* pathVariable; // names the environment variable that points at another copy
    bool vst3;

    /** The built file, or the copy the environment names (an installed one, for example). */
    std::string path() const
    {
        const auto* other = std::getenv (pathVariable);
        return other != nullptr && *other != 0 ? other : builtPath;
    }
};

void PrintTo (const Deliverable& d, std::ostream* os) { *os << d.label; }

std::unique_ptr<juce::AudioPluginFormat> makeFormat (bool vst3)
{
    if (vst3)
        return std::make_unique<juce::VST3PluginFormat>();

    return std::make_unique<juce::VSTPluginFormat>();
}

class PluginHostTest : public testing::TestWithParam<Deliverable>
{
protected:
    void SetUp() override
    {
        const auto& d = GetParam();
        const juce::String path (d.path());
        ASSERT_TRUE (juce::File (path).exists()) << path;

        format = makeFormat (d.vst3);
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, path);
        ASSERT_EQ (found.size(), 1) << "no plug-in type found in " << path;
        description = *found[0];

        juce::String error;
        instance = format->createInstanceFromDescription (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override
    {
        instance = nullptr;
        orvelle::test::flushMessages();
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

TEST_P (PluginHostTest, IdentifiesItself)
{
    EXPECT_EQ (instance->getName(), "Orvelle");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.manufacturerName, "BRC");
    EXPECT_TRUE (description.version.startsWith ("1.1.0")) << description.version;
}

TEST_P (PluginHostTest, HasOneStereoOutputAndNoInput)
{
    EXPECT_EQ (instance->getBusCount (true), 0);
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);

    // A VST2 host groups output pins into buses from the pins' speaker flags, which the fst
    // headers leave at zero, so there the two channels arrive as pins rather than one bus.
    if (GetParam().vst3)
    {
        ASSERT_EQ (instance->getBusCount (false), 1);
        EXPECT_EQ (instance->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    }
}

TEST_P (PluginHostTest, AcceptsAndProducesMidi)
{
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());
}

TEST_P (PluginHostTest, RendersSilentFiniteBlocksOfTwoHundredSamples)
{
    instance->prepareToPlay (48000.0, 200);

    juce::AudioBuffer<float> buffer (2, 200);
    juce::MidiBuffer midi;

    for (int block = 0; block < 50; ++block)
    {
        buffer.clear();
        midi.clear();
        instance->processBlock (buffer, midi);

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }

    EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
    instance->releaseResources();
}

/** The host order, ids and host names of the parameters, as the parameter tables list them. */
std::vector<std::pair<juce::String, juce::String>> readParameterListing()
{
    std::vector<std::pair<juce::String, juce::String>> rows;
    juce::StringArray lines;
    juce::File (ORVELLE_SOURCE_DIR "/tests/params/ParameterListing.tsv").readLines (lines);

    for (const auto& line : lines)
    {
        if (line.startsWith ("#") || line.trim().isEmpty())
            continue;

        const auto fields = juce::StringArray::fromTokens (line, "\t", "");
        rows.emplace_back (fields[2], fields[3]);
    }

    return rows;
}

TEST_P (PluginHostTest, ShowsEveryParameterWithItsIdAndName)
{
    const auto listing = readParameterListing();
    ASSERT_EQ (listing.size(), 919u);

    const auto& params = instance->getParameters();
    ASSERT_GE (params.size(), 919);

    // A VST2 host knows parameters by index only and shows short names; a VST3 host knows them
    // by the 31-bit hash of the parameter's id, which must therefore be unique. The VST3 adds
    // its bypass and MIDI controller parameters after ours.
    std::set<juce::String> vst3Ids;

    for (int i = 0; i < 919; ++i)
    {
        const auto& [id, name] = listing[(size_t) i];
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (params[i]);
        ASSERT_NE (hosted, nullptr);

        if (GetParam().vst3)
        {
            const auto expectedId = juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
            EXPECT_EQ (hosted->getParameterID(), expectedId) << id;
            EXPECT_EQ (hosted->getName (1024), name) << id;
            vst3Ids.insert (hosted->getParameterID());
        }
        else
        {
            EXPECT_EQ (hosted->getParameterID(), juce::String (i));
            EXPECT_TRUE (name.startsWith (hosted->getName (1024))) << name << " / " << hosted->getName (1024);
        }
    }

    if (GetParam().vst3)
        EXPECT_EQ (vst3Ids.size(), 919u);
    else
        EXPECT_EQ (params.size(), 919);
}

//==============================================================================
// The editor as a host opens it: on the desktop, many times over, while the audio thread
// renders notes. Hosts open and close editors at any time; nothing may crash or hang, and the
// processor keeps rendering finite audio throughout.

int ignoreXError (::Display*, XErrorEvent*)
{
    // A bare Xvfb has no window manager and answers some window properties with errors.
    return 0;
}

TEST_P (PluginHostTest, OpensAndClosesItsEditorWhileAudioRenders)
{
    XSetErrorHandler (ignoreXError);
    ASSERT_TRUE (instance->hasEditor());
    instance->prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (running)
        {
            buffer.clear();
            midi.clear();

            if (blocks % 50 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + blocks % 7, (juce::uint8) 100), 0);

            instance->processBlock (buffer, midi);

            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        finite = false;

            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // The heap in use after each opening, once its editor and window are gone. The first
    // openings fill caches (fonts, images, looks), so the figure is watched until it stands
    // still: until the median growth over the last four openings is under the limit (at most
    // sixteen warm-up openings). Then twelve more openings are measured. The heap of the whole
    // process also holds what other threads have in hand at that moment (the audio thread's
    // work, a loader's buffer): megabytes that come and go between two readings, so a growth
    // between two openings says little. What such work holds only ever adds to the heap, so the
    // lowest reading of the first four measured openings and the lowest of the last four are
    // the heap without it, eight openings apart: their difference over eight is the growth per
    // opening. An editor or window left behind would add its images and components, megabytes
    // each time, to every reading after it.
    constexpr size_t limit = 256 * 1024;
    constexpr int maxWarmOpenings = 16, measuredOpenings = 12, span = 4;
    const auto desktopWindowsBefore = juce::Desktop::getInstance().getNumComponents();
    std::vector<long long> growth, measuredHeaps;
    juce::String series;

    auto median = [] (std::vector<long long> v)
    {
        std::sort (v.begin(), v.end());
        return v.empty() ? 0LL : v[v.size() / 2];
    };

    auto lastMedian = [&] (size_t count)
    {
        return median (std::vector<long long> (growth.end() - (long) juce::jmin (count, growth.size()), growth.end()));
    };

    auto openOnce = [&] (int i)
    {
        EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindowsBefore) << "before opening " << i;

        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "opening " << i;

        // The plug-in's editor at its default zoom 0.8 (nothing else is stored here).
        EXPECT_EQ (editor->getWidth(), 1216) << i;
        EXPECT_EQ (editor->getHeight(), 819) << i;

        // Shown and painted: what is posted at the opening is delivered, then the window paints
        // at once rather than on the repaint timer.
        juce::DocumentWindow window ("Host", juce::Colours::black, 0, true);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        ASSERT_TRUE (orvelle::test::pumpUntil ([&] { return window.getPeer() != nullptr && editor->isShowing(); }));
        orvelle::test::flushMessages();
        window.getPeer()->performAnyPendingRepaintsNow();
        orvelle::test::flushMessages();
        window.clearContentComponent();
        window.setVisible (false);
        editor = nullptr;
        orvelle::test::flushMessages();
    };

    auto heap = (long long) mallinfo2().uordblks;
    int opened = 0;

    auto openAndMeasure = [&] (bool measured)
    {
        openOnce (opened++);
        const auto now = (long long) mallinfo2().uordblks;
        growth.push_back (now - heap);
        series << (growth.size() == 1 ? "" : ", ") << (measured ? "[" : "") << (now - heap) << (measured ? "]" : "");
        heap = now;

        if (measured)
            measuredHeaps.push_back (now);
    };

    while (opened < maxWarmOpenings && ! HasFatalFailure())
    {
        openAndMeasure (false);

        if (opened >= 4 && lastMedian (4) < (long long) limit)
            break;
    }

    for (int m = 0; m < measuredOpenings && ! HasFatalFailure(); ++m)
        openAndMeasure (true);

    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindowsBefore) << "no window is left on the desktop";
    ASSERT_EQ (measuredHeaps.size(), (size_t) measuredOpenings);
    const auto lowest = [&] (size_t from) { return *std::min_element (measuredHeaps.begin() + (long) from, measuredHeaps.begin() + (long) (from + span)); };
    const auto perOpening = (lowest ((size_t) (measuredOpenings - span)) - lowest (0)) / (measuredOpenings - span);
    EXPECT_LT (perOpening, (long long) limit)
        << "the heap grows by " << perOpening << " bytes per opening (growth of each opening: " << series
        << "; the measured ones in brackets)";

    running = false;
    audio.join();
    instance->releaseResources();
    EXPECT_GT (blocks.load(), 50);
    EXPECT_TRUE (finite.load());
}

//==============================================================================
/*  Notes through the host.

    A fresh instance plays nothing: its parameters start from the defaults of the stored-preset
    format, in which no sound source of either layer is switched on. A user (or a host preset)
    starts from an init patch; the smallest one that gives a clean oscillator tone on layer 1 is:

    - "Synth-Engines1-Selected" = " Synth": the layer's engine selector picks the oscillator,
      and the engine switches "Synth-AnalogOscillator1-On" on and the layer's other three sound
      sources off (the selector defaults to "Instruments", the multi-sampler, which has no
      instrument loaded);
    - "Synth-Engines1-On" = on: every layer-1 module takes this as its enable switch, so a
      switched-off layer renders nothing at all (default off);
    - "Synth-AnalogFilter1-Cutoff" = 20000 Hz (fully open): its default lies below the range and
      reads as 6 Hz, so the layer's low-pass passes nothing audible (about -95 dB here);
    - "Synth-ADSR2-Level" = 0: the second envelope is cabled to the oscillator's pitch input at
      24 semitones per unit, so at its default amount of 1 it bends every note up by 24
      semitones during the attack and holds it 12 semitones sharp at the default sustain of 0.5.

    Nothing else is needed: the amplitude envelope, the velocity and the master chain have
    usable defaults, and with no effect in a slot the effect chains pass the sound through their
    bypasses. Layer 2 stays off.
*/
/** A parameter's host index by its id, from the listing of the host order. */
int hostIndexOf (const juce::String& parameterId)
{
    const auto listing = readParameterListing();

    for (size_t i = 0; i < listing.size(); ++i)
        if (listing[i].first == parameterId)
            return (int) i;

    return -1;
}

/** The local maxima of a power spectrum between two frequencies, each at its parabola-fitted
    frequency, in ascending frequency. */
std::vector<double> strongestPeaks (const orvelle::osctest::Spectrum& s, double lowHz, double highHz, size_t count)
{
    std::vector<double> frequencies;

    for (const auto k : orvelle::osctest::strongestPeakIndices (s, lowHz, highHz, count))
    {
        const double a = std::log (s.power[k - 1] + 1e-30), b = std::log (s.power[k] + 1e-30), c = std::log (s.power[k + 1] + 1e-30);
        frequencies.push_back (((double) k + 0.5 * (a - c) / (a - 2.0 * b + c)) * s.sampleRate / s.size);
    }

    std::sort (frequencies.begin(), frequencies.end());
    return frequencies;
}

double noteFrequency (int note) { return 440.0 * std::pow (2.0, (note - 69) / 12.0); }

class PluginHostToneTest : public PluginHostTest
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    void setThroughHost (const juce::String& parameterId, float normalisedValue)
    {
        const int index = hostIndexOf (parameterId);
        ASSERT_GE (index, 0) << parameterId;
        auto* parameter = instance->getParameters()[index];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (normalisedValue);
        parameter->endChangeGesture();
    }

    /** A plain sine on layer 1, whatever preset the fresh instance started with: layer 2 off,
        the filter an open low-pass, no pitch envelope. */
    void applyInitPatch()
    {
        setThroughHost ("Synth-Engines1-Selected", 2.0f / 3.0f);
        setThroughHost ("Synth-Engines1-On", 1.0f);
        setThroughHost ("Synth-Engines2-On", 0.0f);
        setThroughHost ("Synth-AnalogOscillator1-Wavetype", 0.0f);
        setThroughHost ("Synth-AnalogOscillator1-Octave", 4.0f / 6.0f);
        setThroughHost ("Synth-AnalogOscillator1-Stack", 0.0f);
        setThroughHost ("Synth-AnalogFilter1-Type", 0.0f);
        setThroughHost ("Synth-AnalogFilter1-Cutoff", 1.0f);
        setThroughHost ("Synth-ADSR2-Level", 0.0f);
    }

    /** Renders blocks; the notes start at the first sample of the first block. Returns the left
        channel. Messages are pumped between blocks, as a host's message thread runs beside its
        audio thread. */
    std::vector<float> play (const std::vector<int>& notes, int numBlocks)
    {
        std::vector<float> left;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < numBlocks; ++b)
        {
            buffer.clear();
            midi.clear();

            if (b == 0)
                for (int note : notes)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

            instance->processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);

            for (int i = 0; i < blockSize; ++i)
                EXPECT_TRUE (std::isfinite (buffer.getSample (1, i)));

            orvelle::test::runTimersFor (1);
        }

        return left;
    }

    /** The host's panic: all notes off, then the time the release and tail take. */
    void releaseAll()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

        // The release (0.5 s) and the silent tail that keeps a voice busy (3 s).
        for (int b = 0; b < (int) (4.0 * rate) / blockSize; ++b)
        {
            instance->processBlock (buffer, midi);
            midi.clear();
        }
    }

    /** The spectrum of one second of the held notes, past their attack and decay. */
    orvelle::osctest::Spectrum heldSpectrum (const std::vector<float>& out)
    {
        const auto from = (size_t) (0.6 * rate);
        const std::vector<float> held (out.begin() + (long) from, out.begin() + (long) from + 32768);
        return orvelle::osctest::powerSpectrum (held, rate);
    }

    void SetUp() override
    {
        PluginHostTest::SetUp();

        if (instance == nullptr)
            return;

        instance->enableAllBuses();
        instance->prepareToPlay (rate, blockSize);
        applyInitPatch();

        // The host's message thread hands the changes to the instrument (its timers stepped, what
        // it was posted delivered); a few idle blocks let everything settle before the first note.
        for (int i = 0; i < 10; ++i)
        {
            orvelle::test::runTimersFor (5);
            play ({}, 1);
        }
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();

        PluginHostTest::TearDown();
    }
};

// The notes lie above the palette keys (C3 to B5 play the preset's chords): they reach the
// voices as they are.
TEST_P (PluginHostToneTest, ANoteSoundsAtItsFrequencyAndAChordGivesItsThreeNotes)
{
    const auto single = play ({ 93 }, (int) (1.5 * rate) / blockSize);
    const auto singleSpectrum = heldSpectrum (single);
    const auto singlePeak = strongestPeaks (singleSpectrum, 20.0, 20000.0, 1);
    ASSERT_EQ (singlePeak.size(), 1u) << "the note is silent";
    EXPECT_NEAR (singlePeak[0], 1760.0, 17.6);
    EXPECT_GT (orvelle::osctest::amplitudeAt (singleSpectrum, 1760.0), 0.01);

    releaseAll();

    // C major: the three strongest components are its three notes.
    const std::vector<int> chord { 84, 88, 91 };
    const auto chordOut = play (chord, (int) (1.5 * rate) / blockSize);
    const auto chordSpectrum = heldSpectrum (chordOut);
    const auto peaks = strongestPeaks (chordSpectrum, 20.0, 20000.0, 3);
    ASSERT_EQ (peaks.size(), 3u);

    for (size_t i = 0; i < chord.size(); ++i)
    {
        const auto expected = noteFrequency (chord[i]);
        EXPECT_NEAR (peaks[i], expected, expected * 0.01) << "note " << chord[i];
        EXPECT_GT (orvelle::osctest::amplitudeAt (chordSpectrum, expected), 0.01) << "note " << chord[i];
    }
}

//==============================================================================
/*  A fresh instance in a fresh data folder, with no parameter set by the host: it installed the
    factory content on its first start and plays its first preset at once. Middle C is a palette
    key, so it plays the preset's first chord. */
TEST_P (PluginHostTest, AFreshInstanceSoundsOnItsFirstNoteWithNoParameterSet)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    instance->enableAllBuses();
    instance->prepareToPlay (rate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    double sum = 0.0;
    int counted = 0;

    for (int b = 0; b < (int) (1.5 * rate) / blockSize; ++b)
    {
        juce::MidiBuffer midi;

        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

        buffer.clear();
        instance->processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
            sum += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
            ++counted;
        }

        orvelle::test::flushMessages (1);
    }

    EXPECT_GT (std::sqrt (sum / counted), 0.01) << "the first note of a fresh instance is silent";
    instance->releaseResources();
}

//==============================================================================
/*  The validating host's state sequence: it reads the state, moves every parameter to a random
    value, hands the state back and reads every parameter again. Each must read what the state
    holds as soon as the call returns, at any rate and block size, and keep it afterwards. */
struct StateCase
{
    Deliverable deliverable;
    double rate;
    int blockSize;
};

void PrintTo (const StateCase& c, std::ostream* os) { *os << c.deliverable.label << " " << c.rate << " " << c.blockSize; }

class PluginHostStateTest : public testing::TestWithParam<StateCase>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        const auto& d = GetParam().deliverable;
        format = makeFormat (d.vst3);
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, juce::String (d.path()));

        if (found.size() != 1)
            return nullptr;

        juce::String error;
        auto instance = format->createInstanceFromDescription (*found[0], GetParam().rate, GetParam().blockSize, error);

        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (GetParam().rate, GetParam().blockSize);
        }

        return instance;
    }

    void process (juce::AudioPluginInstance& instance, int numBlocks, int note = -1, std::vector<float>* left = nullptr)
    {
        juce::AudioBuffer<float> buffer (2, GetParam().blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            juce::MidiBuffer midi;

            if (b == 0 && note >= 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

            buffer.clear();
            instance.processBlock (buffer, midi);

            if (left != nullptr)
                left->insert (left->end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
        }
    }

    static std::vector<float> values (juce::AudioPluginInstance& instance)
    {
        std::vector<float> v;

        for (int i = 0; i < 919; ++i)
            v.push_back (instance.getParameters()[i]->getValue());

        return v;
    }

    static juce::StringArray differences (const std::vector<float>& actual, const std::vector<float>& expected,
                                          juce::AudioPluginInstance& instance)
    {
        juce::StringArray names;

        for (size_t i = 0; i < expected.size(); ++i)
            if (std::abs (actual[i] - expected[i]) > 1.0e-6f)
                names.add (instance.getParameters()[(int) i]->getName (64));

        return names;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
};

TEST_P (PluginHostStateTest, EveryParameterIsRestoredAsTheValidatingHostReadsIt)
{
    auto instance = load();
    ASSERT_NE (instance, nullptr);
    process (*instance, 4);
    orvelle::test::runTimersFor (20);

    juce::MemoryBlock saved;
    instance->getStateInformation (saved);
    const auto expected = values (*instance);

    juce::Random random (GetParam().blockSize);

    for (int i = 0; i < 919; ++i)
    {
        auto* parameter = instance->getParameters()[i];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (random.nextFloat());
        parameter->endChangeGesture();
    }

    process (*instance, 1);
    orvelle::test::runTimersFor (5);
    ASSERT_GT (differences (values (*instance), expected, *instance).size(), 500);

    instance->setStateInformation (saved.getData(), (int) saved.getSize());
    auto wrong = differences (values (*instance), expected, *instance);
    EXPECT_EQ (wrong.size(), 0) << "right after the call: " << wrong.joinIntoString (", ").substring (0, 400);

    orvelle::test::runTimersFor (60);
    process (*instance, 3);
    orvelle::test::runTimersFor (30);
    wrong = differences (values (*instance), expected, *instance);
    EXPECT_EQ (wrong.size(), 0) << "later: " << wrong.joinIntoString (", ").substring (0, 400);

    instance->releaseResources();
    instance = nullptr;
    orvelle::test::flushMessages();
}

/** Our state block inside a host's data (the first "VC2!" frame): the block's tree is changed
    by `edit` and put back in place. */
juce::MemoryBlock spliceOurState (const juce::MemoryBlock& data, const std::function<void (juce::ValueTree&)>& edit)
{
    const auto* bytes = static_cast<const char*> (data.getData());
    const auto size = data.getSize();

    for (size_t at = 0; at + 9 <= size; ++at)
    {
        if (std::memcmp (bytes + at, "VC2!", 4) != 0)
            continue;

        const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + at + 4);

        if (at + 8 + length + 1 > size)
            return {};

        auto xml = juce::AudioProcessor::getXmlFromBinary (bytes + at, (int) (8 + length + 1));

        if (xml == nullptr)
            return {};

        auto tree = juce::ValueTree::fromXml (*xml);
        edit (tree);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*tree.createXml(), block);

        juce::MemoryBlock result (bytes, at);
        result.append (block.getData(), block.getSize());
        result.append (bytes + at + 8 + length + 1, size - (at + 8 + length + 1));
        return result;
    }

    return {};
}

/** Our state's tree inside a host's data. */
juce::ValueTree ourTree (const juce::MemoryBlock& hostState, bool vst3)
{
    juce::MemoryBlock data (hostState);

    if (vst3)
    {
        auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        if (outer == nullptr || outer->getChildByName ("IComponent") == nullptr)
            return {};

        data.reset();
        data.fromBase64Encoding (outer->getChildByName ("IComponent")->getAllSubText());
    }

    juce::ValueTree found;
    spliceOurState (data, [&found] (juce::ValueTree& tree) { found = tree.createCopy(); });
    return found;
}

/** The host's state with a cable and a palette added to our preset (a host cannot make either
    itself). The VST3 host keeps the plug-in's data as base64 text in a framed XML document of its
    own; the VST2 host in an fxb bank whose two big-endian sizes follow the chunk's. */
juce::MemoryBlock withCableAndPalette (const juce::MemoryBlock& hostState, bool vst3)
{
    const auto addCableAndPalette = [] (juce::ValueTree& state)
    {
        auto preset = state.getChildWithName ("PRESET");
        juce::ValueTree cable ("CONNECTION");
        cable.setProperty ("sourceID", "Modulation-Modulation0-Lfo2-out", nullptr);
        cable.setProperty ("destID", "Synth-AnalogFilter1-driveModIn", nullptr);
        cable.setProperty ("amount", 0.25, nullptr);
        preset.getOrCreateChildWithName ("CONNECTIONS", nullptr).appendChild (cable, nullptr);

        juce::ValueTree chord ("CHORD_ITEM");
        chord.setProperty ("chord_symbol", "Am7", nullptr);
        // a complete item, as the chord model writes one, so that loading adds nothing to it
        for (const char* property : { "applied_transformation_type", "applied_style_variation_index",
                                      "applied_inversion_amount", "applied_random_seed" })
            chord.setProperty (property, 0, nullptr);
        chord.setProperty ("applied_style_name", "", nullptr);
        for (const char* child : { "NOTE_LIST", "VOICINGS_LIST", "ORIGINAL_NOTE_LIST" })
            chord.appendChild (juce::ValueTree (child), nullptr);
        preset.getOrCreateChildWithName ("CHORD_MANAGER", nullptr)
            .getOrCreateChildWithName ("CHORD_PALETTE_LIST", nullptr)
            .appendChild (chord, nullptr);
    };

    if (vst3)
    {
        auto outer = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

        if (outer == nullptr || outer->getChildByName ("IComponent") == nullptr)
            return {};

        auto* component = outer->getChildByName ("IComponent");
        juce::MemoryBlock inner;
        inner.fromBase64Encoding (component->getAllSubText());
        const auto changed = spliceOurState (inner, addCableAndPalette);

        if (changed.isEmpty())
            return {};

        component->deleteAllTextElements();
        component->addTextElement (changed.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*outer, result);
        return result;
    }

    auto result = spliceOurState (hostState, addCableAndPalette);

    if (result.getSize() < 160)
        return {};

    auto* bytes = static_cast<char*> (result.getData());
    const auto growth = (juce::int64) result.getSize() - (juce::int64) hostState.getSize();
    const auto writeBigEndian = [bytes] (size_t at, juce::int64 value)
    {
        const auto v = (juce::uint32) value;
        bytes[at] = (char) (v >> 24); bytes[at + 1] = (char) (v >> 16); bytes[at + 2] = (char) (v >> 8); bytes[at + 3] = (char) v;
    };
    writeBigEndian (4, (juce::int64) juce::ByteOrder::bigEndianInt (bytes + 4) + growth);
    writeBigEndian (156, (juce::int64) juce::ByteOrder::bigEndianInt (bytes + 156) + growth);
    return result;
}

TEST_P (PluginHostStateTest, AFreshInstanceRestoredFromASavedOneHasItsStateAndItsSound)
{
    auto source = load();
    ASSERT_NE (source, nullptr);

    const std::pair<const char*, float> patch[] {
        { "Synth-Engines1-Selected", 2.0f / 3.0f }, { "Synth-Engines1-On", 1.0f },
        { "Synth-AnalogFilter1-Cutoff", 1.0f }, { "Synth-ADSR2-Level", 0.0f }, { "Synth-VCA1-Pan", 0.7f },
    };

    for (const auto& [id, value] : patch)
    {
        auto* parameter = source->getParameters()[hostIndexOf (id)];
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (value);
        parameter->endChangeGesture();
    }

    process (*source, 2);
    orvelle::test::runTimersFor (40); // the host's message thread hands the patch to the instrument

    juce::MemoryBlock first;
    source->getStateInformation (first);
    const auto shaped = withCableAndPalette (first, GetParam().deliverable.vst3);
    ASSERT_GT (shaped.getSize(), first.getSize());
    source->setStateInformation (shaped.getData(), (int) shaped.getSize());

    // The restored tree is bound on the message thread; wait for it rather than for a fixed
    // time, which a loaded machine can overrun.
    const auto stateOf = [vst3 = GetParam().deliverable.vst3] (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock block;
        instance.getStateInformation (block);
        return ourTree (block, vst3);
    };
    const auto shapedTree = ourTree (shaped, GetParam().deliverable.vst3);
    orvelle::test::pumpUntil ([&] { return stateOf (*source).isEquivalentTo (shapedTree); });

    juce::MemoryBlock saved;
    source->getStateInformation (saved);
    const auto savedTree = ourTree (saved, GetParam().deliverable.vst3);
    ASSERT_TRUE (savedTree.getChildWithName ("PRESET").getChildWithName ("CONNECTIONS").isValid());
    EXPECT_TRUE (savedTree.isEquivalentTo (ourTree (shaped, GetParam().deliverable.vst3)));

    auto target = load();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (saved.getData(), (int) saved.getSize());
    orvelle::test::pumpUntil ([&]
    {
        return stateOf (*target).isEquivalentTo (savedTree)
            && differences (values (*target), values (*source), *target).isEmpty();
    });
    orvelle::test::runTimersFor (20);

    juce::MemoryBlock restored;
    target->getStateInformation (restored);
    EXPECT_TRUE (ourTree (restored, GetParam().deliverable.vst3).isEquivalentTo (savedTree));
    EXPECT_TRUE (differences (values (*target), values (*source), *target).isEmpty());

    std::vector<float> a, b;
    const int blocks = (int) (GetParam().rate * 0.5) / GetParam().blockSize;
    process (*source, blocks, 57, &a);
    process (*target, blocks, 57, &b);

    // The free-running LFO behind the cable has its own phase in each instance, so the two
    // renders agree in level and waveform rather than sample for sample.
    double energyA = 0.0, energyB = 0.0, product = 0.0;

    for (size_t i = 0; i < a.size(); ++i)
    {
        energyA += (double) a[i] * a[i];
        energyB += (double) b[i] * b[i];
        product += (double) a[i] * b[i];
    }

    const auto rmsA = std::sqrt (energyA / (double) a.size()), rmsB = std::sqrt (energyB / (double) b.size());
    EXPECT_GT (rmsA, 0.005) << "the note is silent";
    EXPECT_NEAR (rmsB, rmsA, rmsA * 0.03);
    EXPECT_GT (product / std::sqrt (energyA * energyB), 0.98);

    for (auto* instance : { source.get(), target.get() })
        instance->releaseResources();

    source = nullptr;
    target = nullptr;
    orvelle::test::flushMessages();
}

//==============================================================================
/** The instrument's own state bytes ("VC2!", length, XML, zero), read and written the way each
    host format carries them: inside the VST3 host's "VST3PluginState" document as the
    component's state, and through the VST2 effect's chunk calls. */
struct VstEffectHead
{
    std::int32_t magic;
    std::intptr_t (*dispatcher) (VstEffectHead*, std::int32_t, std::int32_t, std::intptr_t, void*, float);
};

constexpr std::int32_t effGetChunk = 23, effSetChunk = 24;

VstEffectHead* effectOf (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVSTClient (const VSTClient& client) override { effect = reinterpret_cast<VstEffectHead*> (client.getAEffectPtr()); }
        VstEffectHead* effect = nullptr;
    } visitor;

    plugin.getExtensions (visitor);
    return visitor.effect;
}

juce::MemoryBlock getOwnState (juce::AudioPluginInstance& plugin, bool vst3)
{
    if (! vst3)
    {
        auto* effect = effectOf (plugin);
        void* chunk = nullptr;
        const auto size = effect->dispatcher (effect, effGetChunk, 0, 0, &chunk, 0.0f);
        return size > 0 && chunk != nullptr ? juce::MemoryBlock (chunk, (size_t) size) : juce::MemoryBlock();
    }

    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    const auto head = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());

    if (head == nullptr || head->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock component;
    component.fromBase64Encoding (head->getChildByName ("IComponent")->getAllSubText());

    // The wrapper appends data of its own after the instrument's framed block.
    if (component.getSize() < 9)
        return {};

    const auto length = juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
    return juce::MemoryBlock (component.getData(), juce::jmin (component.getSize(), (size_t) length + 9));
}

void setOwnState (juce::AudioPluginInstance& plugin, bool vst3, const juce::MemoryBlock& state)
{
    if (! vst3)
    {
        auto* effect = effectOf (plugin);
        effect->dispatcher (effect, effSetChunk, 0, (std::intptr_t) state.getSize(), const_cast<void*> (state.getData()), 0.0f);
        return;
    }

    juce::XmlElement head ("VST3PluginState");
    head.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (head, hostState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

/** The instrument's framing of an XML text. */
juce::MemoryBlock frameState (const juce::String& xmlText)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** A plug-in made after "loggingEnabled" was stored, so that its log shows the refusals. */
class PluginHostHostileStateTest : public PluginHostTest
{
protected:
    void SetUp() override
    {
        const auto data = orvelle::test::testDataFolder();
        ASSERT_TRUE (data.getChildFile ("Settings.xml")
                         .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<PROPERTIES><VALUE name=\"loggingEnabled\" val=\"1\"/></PROPERTIES>\n"));
        PluginHostTest::SetUp();
    }

    static juce::String readLog()
    {
        return orvelle::test::testDataFolder().getChildFile ("LogFile.xml").loadFileAsString();
    }
};

TEST_P (PluginHostHostileStateTest, CraftedStatesAreRefusedAndChangeNothing)
{
    const bool vst3 = GetParam().vst3;
    const auto before = getOwnState (*instance, vst3);
    ASSERT_GT (before.getSize(), 9u);

    // 40,000 nested elements (about 280 KB) overflowed the stack of JUCE's recursive parser;
    // a declared entity would have expanded into a preset of the sender's making.
    juce::String open, close;

    for (int i = 0; i < 40000; ++i)
    {
        open << "<PRESET>";
        close << "</PRESET>";
    }

    const std::pair<juce::String, juce::String> crafted[] {
        { "<PLUGINSTATE>" + open + close + "</PLUGINSTATE>", "elements are nested deeper than 256 levels" },
        { "<!DOCTYPE PLUGINSTATE [<!ENTITY p \"<PRESET name='Injected'/>\">]><PLUGINSTATE>&p;</PLUGINSTATE>",
          "it holds a document type or entity declaration" },
    };

    for (const auto& [text, reason] : crafted)
    {
        setOwnState (*instance, vst3, frameState (text));
        const auto line = "CheckedXml: refused the host's plug-in state: " + reason;
        EXPECT_TRUE (orvelle::test::pumpUntil ([&line] { return readLog().contains (line); })) << reason;
        orvelle::test::flushMessages();
        EXPECT_TRUE (getOwnState (*instance, vst3) == before);
    }

    // Still an instrument: it renders.
    instance->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    EXPECT_TRUE (std::isfinite (buffer.getMagnitude (0, 256)));
    instance->releaseResources();
}

const Deliverable deliverables[] {
    { "VST3", ORVELLE_VST3_PATH, "ORVELLE_TEST_VST3_PATH", true },
    { "VST2", ORVELLE_VST2_PATH, "ORVELLE_TEST_VST2_PATH", false },
};

INSTANTIATE_TEST_SUITE_P (Deliverables, PluginHostTest, testing::ValuesIn (deliverables),
                          [] (const testing::TestParamInfo<Deliverable>& p) { return std::string (p.param.label); });
INSTANTIATE_TEST_SUITE_P (Deliverables, PluginHostHostileStateTest, testing::ValuesIn (deliverables),
                          [] (const testing::TestParamInfo<Deliverable>& p) { return std::string (p.param.label); });
INSTANTIATE_TEST_SUITE_P (Deliverables, PluginHostToneTest, testing::ValuesIn (deliverables),
                          [] (const testing::TestParamInfo<Deliverable>& p) { return std::string (p.param.label); });

const StateCase stateCases[] {
    { deliverables[0], 44100.0, 64 }, { deliverables[0], 48000.0, 512 }, { deliverables[0], 96000.0, 1000 },
    { deliverables[1], 44100.0, 64 }, { deliverables[1], 48000.0, 512 }, { deliverables[1], 96000.0, 1000 },
};

INSTANTIATE_TEST_SUITE_P (Deliverables, PluginHostStateTest, testing::ValuesIn (stateCases),
                          [] (const testing::TestParamInfo<StateCase>& p)
                          { return std::string (p.param.deliverable.label) + "_" + std::to_string ((int) p.param.rate) + "_"
                                   + std::to_string (p.param.blockSize); });
} // namespace
