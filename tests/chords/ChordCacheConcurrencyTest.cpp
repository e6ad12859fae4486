#include "ChordTestSupport.h"

#include "chords/ChordPalette.h"
#include "chords/ChordStyleLoader.h"
#include "chords/TransformerConfigList.h"
#include "support/AllocationCounting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace brc;
using namespace orvelle::test;

/*  The audio thread reads the palette's chord cache and looks transformers up by black key
    while the message thread rebuilds both. The reader must never see a freed or half-built
    array and must never allocate; run under ThreadSanitizer and AddressSanitizer this test also
    shows the hand-over race-free and leak-free. */
TEST (ChordCacheConcurrency, ReaderNeverAllocatesWhileTheMessageThreadRebuilds)
{
    juce::UndoManager undo;
    ChordStyleLoader styles;
    juce::ValueTree node (ids::CHORD_PALETTE_LIST);

    for (int i = 0; i < 7; ++i)
        node.appendChild (oldChordNode ("C", { 60 + i, 64 + i, 67 + i }), nullptr);

    ChordPalette palette (nullptr, styles, node);
    auto configTree = makeTree (ids::TRANSFORMER_CONFIG_LIST);
    TransformerConfigList configs (configTree);
    configs.resetToDefaults();
    configs.assignBlackKeyPitches (60);

    std::atomic<bool> stop { false };
    std::atomic<int> readerAllocations { -1 };
    std::atomic<long> readerPasses { 0 };
    std::atomic<bool> sawBadRecord { false };

    std::thread reader ([&] {
        ScopedAllocationCount count;
        long passes = 0;

        while (!stop.load())
        {
            if (const auto* cache = palette.getChordsCache())
            {
                for (const auto& record : *cache)
                {
                    // Every record the message thread builds is a triad in a known range.
                    if (record.chord.notes.size() != 3 || record.chord.notes[0] < 0 || record.chord.notes[0] > 127)
                        sawBadRecord.store (true);
                }
            }

            if (auto* config = configs.findByBlackKey (66, 1, 1))
                if (config->type.get() != 1)
                    sawBadRecord.store (true);

            ++passes;
        }

        readerPasses.store (passes);
        readerAllocations.store (count.count());
    });

    std::mt19937 random (1234);

    for (int i = 0; i < 1500; ++i)
    {
        auto chord = node.getChild (static_cast<int> (random() % static_cast<unsigned> (node.getNumChildren())));
        chord.getChildWithName (ids::NOTE_LIST).getChild (0).setProperty (ids::midi, 40 + static_cast<int> (random() % 40), nullptr);
        palette.rebuildChordsCache();

        if (i % 50 == 25)
            node.appendChild (oldChordNode ("D", { 62, 66, 69 }), nullptr);
        else if (i % 50 == 49)
            node.removeChild (node.getNumChildren() - 1, nullptr);

        if (i % 100 == 0)
        {
            configs.resetToDefaults();
            configs.assignBlackKeyPitches (60);
        }
    }

    // Let the reader take the last array before stopping it.
    while (palette.isChordsCachePending())
        std::this_thread::yield();

    stop.store (true);
    reader.join();

    EXPECT_GT (readerPasses.load(), 0);
    EXPECT_FALSE (sawBadRecord.load());
    EXPECT_EQ (readerAllocations.load(), 0);
    ASSERT_NE (palette.getChordsCache(), nullptr);
    EXPECT_EQ (palette.getChordsCache()->size(), node.getNumChildren());
}
