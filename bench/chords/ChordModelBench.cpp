#include "chords/ChordPalette.h"
#include "chords/ChordStyleLoader.h"
#include "chords/TransformerConfigList.h"
#include "core/Identifiers.h"
#include "core/Message.h"

#include <benchmark/benchmark.h>

using namespace brc;

/*  The palette's chord cache is rebuilt on the message thread after every structural edit and
    once per burst of property edits; the audio thread then only swaps a pointer. These measure a
    rebuild for the seven chords the keys play and for a large palette of 128, the audio side's
    take of a new cache, and the black-key lookup of the transformer settings. */

namespace
{
juce::ValueTree paletteWith (int chords)
{
    juce::ValueTree palette (ids::CHORD_PALETTE_LIST);

    for (int i = 0; i < chords; ++i)
    {
        auto chord = makeTree (ids::CHORD_ITEM, ids::chord_name, "Cmaj7", ids::tempo, 120.0);
        juce::ValueTree notes (ids::NOTE_LIST);

        for (const int interval : { 0, 4, 7, 11 })
            notes.appendChild (makeTree (ids::NOTE, ids::midi, 48 + i % 24 + interval, ids::velocity, 100,
                                         ids::start_time_in_beats, 0.0, ids::duration_in_beats, 1.0),
                               nullptr);

        chord.appendChild (notes, nullptr);
        palette.appendChild (chord, nullptr);
    }

    return palette;
}

void BM_PaletteRebuild (benchmark::State& state)
{
    ChordStyleLoader styles;
    ChordPalette palette (nullptr, styles, paletteWith (static_cast<int> (state.range (0))));

    for (auto _ : state)
    {
        palette.rebuildChordsCache();
        benchmark::DoNotOptimize (palette.getChordsCache());
    }

    state.SetLabel (std::to_string (state.range (0)) + " chords");
}
BENCHMARK (BM_PaletteRebuild)->Arg (7)->Arg (128)->Unit (benchmark::kMicrosecond);

void BM_ChordsCacheTake (benchmark::State& state)
{
    ChordStyleLoader styles;
    ChordPalette palette (nullptr, styles, paletteWith (7));
    int sum = 0;

    for (auto _ : state)
    {
        if (const auto* cache = palette.getChordsCache())
            sum += cache->getReference (0).chord.notes.getFirst();
    }

    benchmark::DoNotOptimize (sum);
}
BENCHMARK (BM_ChordsCacheTake);

void BM_FindByBlackKey (benchmark::State& state)
{
    auto tree = makeTree (ids::TRANSFORMER_CONFIG_LIST);
    TransformerConfigList configs (tree);
    configs.resetToDefaults();
    configs.assignBlackKeyPitches (60);
    int pitch = 0;

    for (auto _ : state)
        benchmark::DoNotOptimize (configs.findByBlackKey (49 + (pitch++ % 35), 1, 1));
}
BENCHMARK (BM_FindByBlackKey);
} // namespace
