#include "theory/TheoryLibrary.h"

#include <benchmark/benchmark.h>

#include <array>

using namespace brc::theory;

/*  The theory library runs on the message thread and on the chord-detection workers, once per
    chord. These measure the cost of one call: building a chord from type, tonic and bass, parsing
    a symbol, naming a set of notes, and the voicing search, plus detection from eight threads at
    once to show contention on the cache locks. */

namespace
{
struct ChordRequest
{
    const char* type;
    const char* tonic;
    const char* bass;
};

constexpr std::array<ChordRequest, 6> chordRequests { {
    { "maj7", "C", "" },
    { "m7b5", "F#", "" },
    { "7", "Bb", "D" },
    { "", "C", "D" },
    { "13", "Eb", "" },
    { "sixth added ninth", "G", "" },
} };

const std::vector<std::vector<std::string>> noteSets {
    { "C4", "E4", "G4" },
    { "E3", "G3", "B3", "C4" },
    { "C", "Eb", "Gb", "A" },
    { "C", "E", "G", "B", "D", "A" },
    { "A2", "C3", "E3", "G3", "B3", "D4" },
};

void BM_BuildChord (benchmark::State& state)
{
    initialiseTheoryLibrary();
    std::size_t i = 0;

    for (auto _ : state)
    {
        const auto& request = chordRequests[i++ % chordRequests.size()];
        benchmark::DoNotOptimize (buildChord (request.type, request.tonic, request.bass));
    }

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_BuildChord);

void BM_ParseChordSymbol (benchmark::State& state)
{
    initialiseTheoryLibrary();
    const std::array<const char*, 6> symbols { "Cmaj7", "F#m7b5", "Bb7/D", "C/D", "6/9", "Cfoo" };
    std::size_t i = 0;

    for (auto _ : state)
        benchmark::DoNotOptimize (parseChordSymbol (symbols[i++ % symbols.size()]));

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_ParseChordSymbol);

void BM_DetectChordNames (benchmark::State& state)
{
    initialiseTheoryLibrary();
    const auto& notes = noteSets[static_cast<std::size_t> (state.range (0))];

    for (auto _ : state)
        benchmark::DoNotOptimize (detectChordNames (notes));

    state.SetItemsProcessed (state.iterations());
    state.SetLabel (std::to_string (notes.size()) + " notes");
}
BENCHMARK (BM_DetectChordNames)->DenseRange (0, 4);

void BM_DetectChordNamesFromManyThreads (benchmark::State& state)
{
    initialiseTheoryLibrary();
    std::size_t i = static_cast<std::size_t> (state.thread_index());

    for (auto _ : state)
        benchmark::DoNotOptimize (detectChordNames (noteSets[i++ % noteSets.size()]));

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_DetectChordNamesFromManyThreads)->Threads (1)->Threads (8)->UseRealTime();

void BM_SearchVoicings (benchmark::State& state)
{
    initialiseTheoryLibrary();
    const std::vector<std::string> range { "C3", "C5" };
    const std::array<const char*, 4> symbols { "Cm7", "F#7", "C", "Abmaj7" };
    std::size_t i = 0;

    for (auto _ : state)
        benchmark::DoNotOptimize (searchVoicings (symbols[i++ % symbols.size()], range));

    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_SearchVoicings);
} // namespace
