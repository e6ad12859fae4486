/*
 * Puts the theory library under contention and checks that its answers stay right while threads
 * share its caches. Both tests take the same path: a shared FailureLog is made, runTogether
 * releases the workers from a common start and joins them, and then the test thread asserts on the
 * log. Workers report wrong values to the log instead of asserting themselves, so a bad run ends
 * in one count and one text rather than thousands of messages.
 */
#include "theory/TheoryCache.h"
#include "theory/TheoryLibrary.h"
#include "theory/TheoryTestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace brc::theory;
using namespace orvelle::test::theory;

/*  The message thread and the chord-detection workers use the library at once. Eight threads
    start together (so the first use of the dictionaries is itself contended), then share the
    note, interval and pitch-class-set caches with lookups of common texts and enough distinct
    texts to keep the caches evicting. Run under ThreadSanitizer to see races. */

namespace
{
constexpr int threadCount = 8;

class FailureLog
{
public:
    void check (bool condition, const std::string& what)
    {
        if (condition)
            return;

        ++count;
        // The count is atomic and needs no lock; the string does, since several threads may fail
        // at once. The text kept belongs to whichever failing thread gets the lock first.
        const std::lock_guard<std::mutex> guard (lock);

        if (first.empty())
            first = what;
    }

    int failures() const { return count.load(); }

    std::string firstFailure() const
    {
        const std::lock_guard<std::mutex> guard (lock);
        return first;
    }

private:
    std::atomic<int> count { 0 };
    mutable std::mutex lock;
    std::string first;
};

template <typename Work>
void runTogether (Work work)
{
    std::atomic<int> waiting { threadCount };
    std::vector<std::thread> threads;

    for (int t = 0; t < threadCount; ++t)
    {
        // t is captured by value because the loop changes it while earlier threads already run.
        // The other captures are references, which stay valid because the joins come before this
        // function returns.
        threads.emplace_back ([&, t] {
            --waiting;

            while (waiting.load() > 0)
                std::this_thread::yield();

            work (t);
        });
    }

    for (auto& thread : threads)
        thread.join();
}
} // namespace

TEST (TheoryConcurrency, EightThreadsShareTheCachesAndDictionaries)
{
    FailureLog log;
    const std::vector<std::pair<std::string, int>> commonNotes {
        { "C4", 60 }, { "F#3", 54 }, { "Bb5", 82 }, { "Dx4", 64 }, { "Cb-1", -1 }, { "G9", 127 }, { "eb2", 39 },
    };

    runTogether ([&] (int t) {
        // First contact with the dictionaries, from all threads at once.
        log.check (detectChordNames ({ "C", "E", "G" }) == Strings { "CM", "Em#5/C" }, "first detection");

        for (int i = 0; i < 800; ++i)
        {
            const auto& [name, height] = commonNotes[static_cast<std::size_t> (i + t) % commonNotes.size()];
            log.check (parseNote (name).height == height, name);

            // Distinct per thread and iteration: 6400 texts, more than the caches hold.
            const int unique = t * 100000 + i;
            // C4 is 12 * (4 + 1) = 60, and the same rule must hold for octaves this large. The
            // highest here is 700799.
            log.check (parseNote ("C" + std::to_string (unique)).height == 12 * (unique + 1), "unique note");

            // Adding 1 avoids the number 0, which is no interval. For 1A the coordinates are 7
            // fifths and -4 octaves, 49 - 48 = 1 semitone.
            const auto interval = parseInterval (std::to_string (unique + 1) + "A");
            log.check (! interval.isEmpty && 7LL * interval.coordinates[0] + 12LL * interval.coordinates[1] == interval.semitones,
                       "unique interval");

            // Keeps the number within 1 to 4095, the non-empty sets that twelve bits can name.
            const int setNumber = 1 + (t * 37 + i * 11) % 4095;
            log.check (getPitchClassSet (numberToChroma (setNumber)).setNum == setNumber, "pitch-class set");

            log.check (transposeNote ("F#4", "3M") == "A#4", "transpose");
            log.check (noteDistance ("E4", "C4") == "-3M", "distance");
            log.check (parseChordSymbol ("Cmaj7/E").symbol == "Cmaj7/E", "chord symbol");

            if (i % 16 == t % 16)
            {
                const auto voicings = searchVoicings ("Cm7", { "C3", "C5" });
                log.check (voicings.size() == 2 && joined (voicings.front()) == "Eb3 G3 Bb3 D4", "voicings");
                log.check (detectChordNames ({ "A", "C", "E", "G" }) == Strings { "Am7", "C6/A" }, "detection");
                log.check (scaleTypeDictionary().scaleTypes.size() == 92, "scales");
            }
        }
    });

    EXPECT_EQ (log.failures(), 0) << log.firstFailure();
    EXPECT_LE (noteCacheSize(), noteCacheCapacity);
    EXPECT_LE (intervalCacheSize(), intervalCacheCapacity);
    EXPECT_LE (pitchClassSetCacheSize(), pitchClassSetCacheCapacity);
}

TEST (TheoryConcurrency, ATinyCacheUnderContentionKeepsRecordsIntact)
{
    TheoryCache<std::string> cache (8, 16);
    FailureLog log;

    runTogether ([&] (int t) {
        for (int i = 0; i < 20000; ++i)
        {
            // 7 and 64 share no factor, so a thread meets 64 different keys in 64 steps, far more
            // than the 8 entries allowed below.
            const auto key = "k" + std::to_string ((i * 7 + t * 13) % 64);

            // The value can be worked out from the key, so a record mixed up with another shows at
            // once. Two threads may miss the same key and both insert it, but they insert equal
            // texts.
            if (const auto found = cache.find (key))
                log.check (*found == key + "-value", key);
            else
                cache.insert (key, key + "-value");

            log.check (cache.size() <= 8, "capacity");
        }
    });

    EXPECT_EQ (log.failures(), 0) << log.firstFailure();
}
