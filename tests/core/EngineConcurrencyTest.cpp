// Rendering on an audio thread while the message thread replaces presets, switches mono mode,
// changes the voice count and queues notes. Run under the thread sanitizer, any unguarded
// access between the two threads fails the test.

#include "EngineTestRig.h"

#include "core/Identifiers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
using orvelle::enginetest::EngineRig;

// An audio thread renders 300-sample blocks under the callback lock while the test thread makes 24
// rounds of edits and runs timers for 15 ms after each. The lambda captures by reference, so the
// threads share the rig and three atomics: stop ends the loop, while blocks and allFinite carry
// the results back. They are checked after the join.
TEST (EngineConcurrency, RenderingRunsAgainstPresetReplacement)
{
    EngineRig rig;
    rig.openSignalPath();
    // Set before the audio thread starts, so this write cannot overlap a block.
    orvelle::enginetest::masterDrone() = 0.1f;

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> allFinite { true };

    // The host's audio thread: the callback lock around every block, as JUCE's hosts hold it.
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 300);
                           juce::MidiBuffer midi;
                           int note = 40;

                           while (! stop)
                           {
                               midi.clear();
                               midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 90), 10);
                               // A note ends two blocks after it began: note 50 releases 48. Notes
                               // 40 and 41 have no such predecessor, so 80 is released instead.
                               midi.addEvent (juce::MidiMessage::noteOff (1, note > 41 ? note - 2 : 80), 150);
                               // The modulo keeps the wheel in its 14-bit range: note 40 gives
                               // 12000, note 55 gives 16500 - 16384 = 116.
                               midi.addEvent (juce::MidiMessage::pitchWheel (1, (note * 300) % 16384), 200);
                               note = note < 90 ? note + 1 : 40;
                               buffer.clear();

                               {
                                   const juce::ScopedLock lock (rig.processor.getCallbackLock());
                                   rig.processor.processBlock (buffer, midi);
                               }

                               for (int ch = 0; ch < 2; ++ch)
                                   if (! std::isfinite (buffer.getMagnitude (ch, 0, buffer.getNumSamples())))
                                       allFinite = false;

                               ++blocks;
                           } });

    for (int round = 0; round < 24; ++round)
    {
        // A ValueTree is a shared handle; without the copy the next line would edit the live
        // preset.
        auto next = rig.presets().getPresetState().createCopy();
        next.getOrCreateChildWithName (brc::ids::SETTINGS, nullptr).setProperty (brc::ids::numVoice, 4 + round % 29, nullptr);

        switch (round % 4)
        {
            case 0: rig.presets().updatePresetState (next); break;
            case 1: rig.presets().queuePresetLoad (next); break;
            case 2: rig.set ("Synth-Engines" + juce::String (1 + round % 2) + "-Monopoly", (round / 4) % 2 == 0 ? 1.0f : 0.0f); break;
            default: rig.setVoiceSettings (1 + round % 32, 1 + round % 2); break;
        }

        brc::queueEngineNoteOnEvent (rig.engine().getUiEventQueue(), 60 + round % 12, 0.8f, 0, 16);
        rig.engine().getKeyboardState().noteOn (1, 70 + round % 5, 0.6f, false, 16);
        rig.set ("Synth-Engines1-Selected", (float) (round % 4));
        orvelle::test::runTimersFor (15);
    }

    // Rendering continues while queued loads finish, so they overlap blocks too.
    orvelle::test::pumpUntil ([&] { return ! rig.presets().isPresetLoading() && ! rig.presets().isPresetLoadQueued(); });
    stop = true;
    // The thread uses this function's locals, and destroying a std::thread that was not joined
    // terminates the program.
    audio.join();

    EXPECT_GT (blocks.load(), 24);
    EXPECT_TRUE (allFinite.load());
}
} // namespace
