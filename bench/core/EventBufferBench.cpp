/*
 * Times three uses of EventBuffer: filling it to capacity with note events in four orders of
 * position, converting a JUCE MIDI buffer, and walking it with its iterator. The input is built
 * before each timed loop, so only the buffer's own work is measured. The registrations at the end
 * bind each Order to addAll under a label of its own.
 */
#include "core/EventBuffer.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
enum class Order
{
    ascending,  // the usual case: a MIDI buffer is already in time order
    equal,      // every event at one position: each lands after all the others
    descending, // every event goes to the front: the most moving
    random
};

std::vector<brc::MidiEvent> makeEvents (Order order)
{
    std::vector<brc::MidiEvent> events;
    // The fixed seed gives the same positions on every run, so timings stay comparable.
    std::mt19937 random (7);

    for (int i = 0; i < EventBuffer::capacity; ++i)
    {
        brc::MidiEvent e (14, i % 128, 100, 1);

        switch (order)
        {
            case Order::ascending:
                e.setSamplePosition (i);
                break;
            case Order::equal:
                e.setSamplePosition (32);
                break;
            case Order::descending:
                // Counts down from capacity for the first event to 1 for the last.
                e.setSamplePosition (EventBuffer::capacity - i);
                break;
            case Order::random:
                e.setSamplePosition (std::uniform_int_distribution<int> (0, 511) (random));
                break;
        }

        events.push_back (e);
    }

    return events;
}

void addAll (benchmark::State& state, Order order)
{
    const auto events = makeEvents (order);
    EventBuffer buffer;

    for (auto _ : state)
    {
        // Emptied inside the timed loop because one pass already adds capacity events; the clear
        // is therefore part of the measured time.
        buffer.clear();

        for (const auto& e : events)
            buffer.addEvent (e);

        benchmark::DoNotOptimize (buffer);
        benchmark::ClobberMemory();
    }

    // Makes the reported rate events added per second rather than passes.
    state.SetItemsProcessed (state.iterations() * EventBuffer::capacity);
}

void fromMidiBuffer (benchmark::State& state)
{
    juce::MidiBuffer midi;

    for (int i = 0; i < 200; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, i % 128, (juce::uint8)100), i);

    EventBuffer buffer;

    for (auto _ : state)
    {
        buffer.fromMidiBuffer (midi);
        benchmark::DoNotOptimize (buffer);
    }
}

void iterate (benchmark::State& state)
{
    EventBuffer buffer;

    for (const auto& e : makeEvents (Order::random))
        buffer.addEvent (e);

    for (auto _ : state)
    {
        EventBuffer::Iterator it (buffer);
        it.setStartPosition (64);
        brc::MidiEvent e;
        int position = 0, sum = 0;

        // Summing the positions gives the reads a result that DoNotOptimize can keep alive.
        while (it.getNextEvent (e, position, false, true))
            sum += position;

        benchmark::DoNotOptimize (sum);
    }
}
} // namespace

BENCHMARK_CAPTURE (addAll, ascending, Order::ascending);
BENCHMARK_CAPTURE (addAll, equalPositions, Order::equal);
BENCHMARK_CAPTURE (addAll, descendingWorstOrder, Order::descending);
BENCHMARK_CAPTURE (addAll, random, Order::random);
BENCHMARK (fromMidiBuffer);
BENCHMARK (iterate);
