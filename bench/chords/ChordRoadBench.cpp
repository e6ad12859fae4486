#include "EngineTestRig.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "core/Engine.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

using namespace brc;
using orvelle::enginetest::EngineRig;

/*  The palette step runs once per host block on the audio thread. These measure one 64-sample
    block with an idle palette, with one chord held, with all 128 pitch schedules full, with a
    full event buffer, and while the message thread switches and reloads transformers in a loop
    (switches are applied by the audio thread, so this measures the cost of applying them). */

namespace
{
struct Road
{
    Road()
    {
        auto& manager = rig.engine().getChordManager();
        manager.getTransformerPlayer().deactivate();

        for (int i = 0; i < 7; ++i)
        {
            Chord chord;
            chord.notes = { 60 + i, 64 + i, 67 + i, 71 + i };
            ChordItem::createFromChord (manager.getPalette(), chord, 120.0f);
        }

        block (empty);
    }

    void block (const EventBuffer& events)
    {
        auto copy = events;
        benchmark::DoNotOptimize (rig.engine().getChordManager().processBlock (copy, 48000, 64, 120.0));
    }

    static MidiEvent key (int kind, int pitch)
    {
        MidiEvent event (kind, pitch, 100, 1);
        event.setSamplePosition (0);
        return event;
    }

    EngineRig rig;
    EventBuffer empty;
};

void BM_IdlePalette (benchmark::State& state)
{
    Road road;

    for (auto _ : state)
        road.block (road.empty);
}
BENCHMARK (BM_IdlePalette);

void BM_OneHeldChord (benchmark::State& state)
{
    Road road;
    EventBuffer press;
    press.addEvent (Road::key (14, 60));
    road.block (press);

    for (auto _ : state)
        road.block (road.empty);
}
BENCHMARK (BM_OneHeldChord);

void BM_PressAndRelease (benchmark::State& state)
{
    Road road;
    EventBuffer press, release;
    press.addEvent (Road::key (14, 62));
    release.addEvent (Road::key (15, 62));

    for (auto _ : state)
    {
        road.block (press);
        road.block (release);
    }

    state.SetLabel ("two blocks per iteration");
}
BENCHMARK (BM_PressAndRelease);

void BM_FullEventBuffer (benchmark::State& state)
{
    Road road;
    EventBuffer full;

    for (int i = 0; i < EventBuffer::capacity; ++i)
        full.addEvent (Road::key (i % 2 == 0 ? 14 : 15, 48 + (i / 2) % 36));

    for (auto _ : state)
        road.block (full);
}
BENCHMARK (BM_FullEventBuffer);

void BM_FullPitchQueues (benchmark::State& state)
{
    // Every white key of the three octaves pressed in one block schedules far more than one
    // chord; the drain then walks every pitch with entries.
    Road road;
    EventBuffer presses;

    for (int note = 48; note <= 83; ++note)
        if (note % 12 != 1 && note % 12 != 3 && note % 12 != 6 && note % 12 != 8 && note % 12 != 10)
            presses.addEvent (Road::key (14, note));

    for (auto _ : state)
        road.block (presses);
}
BENCHMARK (BM_FullPitchQueues);

void BM_WhileTheMessageThreadSwitches (benchmark::State& state)
{
    Road road;
    auto& manager = road.rig.engine().getChordManager();
    std::atomic<bool> stop { false };
    std::thread switcher ([&] {
        const int keys[] = { 61, 63, 66 };
        int i = 0;

        while (!stop.load())
        {
            manager.getTransformerPlayer().activate (keys[i++ % 3]);
            manager.getTransformerPlayer().reloadActiveConfig();
        }
    });

    EventBuffer press, release;
    press.addEvent (Road::key (14, 64));
    release.addEvent (Road::key (15, 64));
    bool down = false;

    for (auto _ : state)
    {
        road.block ((down = !down) ? press : release);
    }

    stop.store (true);
    switcher.join();
}
BENCHMARK (BM_WhileTheMessageThreadSwitches);
} // namespace
