// A palette key through the whole engine: the chord's three notes reach the host buffer, and
// switching transformers from the message thread while an audio thread plays stays race-free.

#include "ChordTestSupport.h"
#include "EngineTestRig.h"
#include "OscillatorMeasurements.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "core/Engine.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <thread>

using namespace brc;
using namespace orvelle::test;
using orvelle::enginetest::EngineRig;
using orvelle::osctest::noteFrequency;
using orvelle::osctest::strongestPeakBins;

namespace
{
constexpr int rate = 48000;
constexpr int blockSize = 512;
} // namespace

TEST (ChordRender, APaletteKeySoundsTheChordsThreeNotes)
{
    EngineRig rig (false, EngineOptions {});
    rig.openSignalPath();
    rig.set ("Synth-Engines1-Selected", 2.0f); // the analogue oscillator
    rig.set ("Synth-AnalogFilter1-Cutoff", 20000.0f);
    rig.set ("Synth-Engines2-On", 0.0f); // one layer: its oscillator plays the notes as they are
    rig.set ("Synth-ADSR2-Level", 0.0f);

    auto& manager = rig.engine().getChordManager();
    manager.getTransformerPlayer().deactivate();

    // E minor on the key C: the notes heard are the chord's, not the key's.
    Chord chord;
    chord.notes = { 64, 67, 71 };
    chord.root = 64;
    ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < 10; ++i)
    {
        runTimersFor (5);
        buffer.clear();
        midi.clear();
        rig.processBlock (buffer, midi);
    }

    std::vector<float> left;
    const int blocks = (3 * rate / 2) / blockSize;

    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        midi.clear();

        if (b == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);

        rig.processBlock (buffer, midi);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    // The held part, past the attack.
    const std::vector<float> held (left.begin() + rate / 2, left.begin() + rate / 2 + 32768);
    const auto spectrum = orvelle::osctest::powerSpectrum (held, rate);
    const auto peaks = strongestPeakBins (spectrum, 100.0, 2000.0, 3);
    ASSERT_EQ (peaks.size(), 3u) << "the chord is silent";

    for (int i = 0; i < chord.notes.size(); ++i)
    {
        const double expected = noteFrequency (chord.notes[i]);
        EXPECT_NEAR (peaks[static_cast<size_t> (i)], expected, expected * 0.01) << "note " << chord.notes[i];
    }
}

TEST (ChordRender, SwitchingFromTheMessageThreadWhileTheAudioThreadPlays)
{
    EngineRig rig;
    auto& manager = rig.engine().getChordManager();

    for (int i = 0; i < 7; ++i)
    {
        Chord chord;
        chord.notes = { 60 + i, 64 + i, 67 + i };
        ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
    }

    // Every note the manager starts, it ends: the notes held at each pitch, from what its blocks
    // put out (an end with nothing held, which the manager sends to be sure, ends nothing).
    std::array<int, 128> balance {};
    int started = 0;

    auto count = [&] (const EventBuffer& out)
    {
        for (const auto& e : out)
        {
            const int note = e.getNoteNumber() + e.noteOffset;

            if (e.kind == 6) // all notes off
                balance.fill (0);

            if (note < 0 || note > 127)
                continue;

            if (e.isNoteOn())
            {
                ++balance[static_cast<size_t> (note)];
                ++started;
            }
            else if (e.isNoteOff())
            {
                auto& held = balance[static_cast<size_t> (note)];
                held = juce::jmax (0, held - 1);
            }
        }
    };

    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        int step = 0;

        while (!stop.load())
        {
            EventBuffer in;
            MidiEvent key (step % 2 == 0 ? 14 : 15, 60 + 2 * ((step / 2) % 3), 100, 1);
            key.setSamplePosition (step % 64);
            in.addEvent (key);

            if (auto* out = manager.processBlock (in, rate, 64, 120.0))
                count (*out);

            ++step;
        }
    });

    const int keys[] = { 61, 63, 66 };

    for (int i = 0; i < 2000; ++i)
    {
        if (i % 3 == 2)
            manager.getTransformerPlayer().deactivate();
        else
            manager.activateTransformer (keys[i % 3]);

        manager.getTransformerPlayer().reloadActiveConfig();

        if (i % 100 == 0)
        {
            manager.getTransformerConfigs().resetToDefaults();
            manager.getTransformerConfigs().assignBlackKeyPitches (60);
        }

        if (i % 50 == 0)
            runTimersFor (1);
    }

    stop.store (true);
    audio.join();
    manager.handleQueuedNotifications();

    // Every key up, then two seconds of blocks for what the transformers still hold (a strum's
    // late notes, the arpeggiator's step): every note has ended by its own note-off (or an
    // all-notes-off the manager sent). Then the flat playback and two seconds more.
    auto runFor = [&] (double seconds, std::initializer_list<int> releasedKeys)
    {
        EventBuffer in;

        for (const int k : releasedKeys)
            in.addEvent (MidiEvent (15, k, 0, 1));

        for (int b = 0; b < (int) (seconds * rate) / 64; ++b)
        {
            if (auto* out = manager.processBlock (in, rate, 64, 120.0))
                count (*out);

            in.clear();
        }
    };

    runFor (2.0, { 60, 62, 64 });
    EXPECT_GT (started, 100) << "the keys played";

    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (balance[static_cast<size_t> (note)], 0) << "note " << note << " is left sounding after the release";

    manager.getTransformerPlayer().deactivate();
    runFor (2.0, {});

    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (balance[static_cast<size_t> (note)], 0) << "note " << note << " is left sounding after the deactivation";
}

TEST (ChordRender, KeyRampSpeedsUpAnArpeggioThroughItsModWheel)
{
    EngineRig rig (false, EngineOptions {});
    rig.openSignalPath();
    rig.set ("Synth-Engines1-Selected", 2.0f); // the analogue oscillator
    rig.set ("Synth-AnalogFilter1-Cutoff", 20000.0f);
    rig.set ("Synth-Engines2-On", 0.0f);
    rig.set ("Modulation-Modulation0-PerformMod1-Time", 1.0f); // the key ramp rises in 1 s
    rig.processor.setOutputTransformerMidi (true);

    auto& manager = rig.engine().getChordManager();
    manager.getTransformerPlayer().deactivate();

    Chord chord;
    chord.notes = { 60, 64, 67 };
    chord.root = 60;
    ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);

    // The arpeggio's step follows the mod wheel: 1 - 0.9375 x wheel beats (1 beat at rest,
    // a sixteenth at the top).
    auto* arp = manager.getTransformerConfigs().findByType (1);
    ASSERT_NE (arp, nullptr);
    arp->state.setProperty (ids::tc_arp_note_duration_mod_source, 2, nullptr);
    arp->state.setProperty (ids::tc_arp_note_duration_mod_amount, 1.0, nullptr);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    manager.getPalette().rebuildChordsCache(); // what the palette's async update does

    for (int i = 0; i < 10; ++i)
    {
        buffer.clear();
        midi.clear();
        rig.processBlock (buffer, midi);
    }

    // F# switches the arpeggiator on; C is held from then on; A# (key ramp) joins after 2 s.
    const int rampBlock = (2 * rate) / blockSize;
    const int blocks = (5 * rate) / blockSize;
    std::vector<juce::int64> onsets;
    std::vector<int> wheel;
    std::vector<float> left;
    juce::int64 blockStart = 0;

    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        midi.clear();

        if (b == 0)
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, 66, static_cast<juce::uint8> (100)), 0);
            midi.addEvent (juce::MidiMessage::noteOff (1, 66), 1);
        }
        else if (b == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
        else if (b == rampBlock)
            midi.addEvent (juce::MidiMessage::noteOn (1, 70, static_cast<juce::uint8> (100)), 0);

        rig.processBlock (buffer, midi);

        // The host's MIDI out: the transformer notes and the key ramp's wheel.
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();

            if (message.isNoteOn())
                onsets.push_back (blockStart + metadata.samplePosition);
            else if (message.isController() && message.getControllerNumber() == 1)
            {
                EXPECT_EQ (message.getChannel(), 16);
                wheel.push_back (message.getControllerValue());
            }
        }

        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        blockStart += blockSize;
    }

    ASSERT_GT (onsets.size(), 20u);
    const double beat = rate * 60.0 / 120.0; // 24000 samples
    const auto rampStart = static_cast<juce::int64> (rampBlock) * blockSize;
    std::vector<juce::int64> before, after;

    for (size_t i = 0; i + 1 < onsets.size(); ++i)
    {
        const auto gap = onsets[i + 1] - onsets[i];

        if (onsets[i + 1] <= rampStart)
            before.push_back (gap);
        else if (onsets[i] >= rampStart + rate + static_cast<juce::int64> (beat)) // the ramp is full
            after.push_back (gap);
    }

    ASSERT_GE (before.size(), 2u);
    ASSERT_GE (after.size(), 10u);

    for (const auto gap : before)
        EXPECT_NEAR (static_cast<double> (gap), beat, 2.0) << "one beat at rest";

    for (const auto gap : after)
        EXPECT_NEAR (static_cast<double> (gap), beat * 0.0625, 2.0) << "a sixteenth with the wheel at the top";

    // In between the steps only shorten.
    for (size_t i = 0; i + 2 < onsets.size(); ++i)
        EXPECT_LE (onsets[i + 2] - onsets[i + 1], onsets[i + 1] - onsets[i] + 2) << "step " << i;

    ASSERT_FALSE (wheel.empty());
    EXPECT_EQ (wheel.front(), 0);
    EXPECT_EQ (wheel.back(), 127);
    EXPECT_TRUE (std::is_sorted (wheel.begin(), wheel.end()));

    // And it is heard: the fast arpeggio sounds.
    double energy = 0.0;
    const auto from = static_cast<size_t> (rampStart + rate + static_cast<juce::int64> (beat));

    for (size_t i = from; i < left.size(); ++i)
        energy += static_cast<double> (left[i]) * left[i];

    EXPECT_GT (std::sqrt (energy / static_cast<double> (left.size() - from)), 0.001);
}
