// The audio thread allocates nothing and waits on no lock once it runs: every heap allocation
// made while a block is processed is counted through the C allocator, which this test
// executable replaces (operator new and every container end up there), and every blocking
// mutex or read-write lock taken is counted through the POSIX entry points, which it replaces
// too (try-locks are not counted: they never wait). The sanitizers bring allocators and lock
// wrappers of their own, so the counts are only taken in plain builds.

#include "EngineTestRig.h"

#include "core/MidiEvent.h"
#include "chords/ChordManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <malloc.h>
#include <mutex>
#include <pthread.h>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define ORVELLE_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define ORVELLE_COUNTS_ALLOCATIONS 0
 #endif
#endif

#ifndef ORVELLE_COUNTS_ALLOCATIONS
 #define ORVELLE_COUNTS_ALLOCATIONS 1
#endif

namespace
{
thread_local bool countingThisThread = false;
std::atomic<long> allocationsCounted { 0 };
std::atomic<long> blockingLocksCounted { 0 };

inline void noteAllocation() noexcept
{
    if (countingThisThread)
        allocationsCounted.fetch_add (1, std::memory_order_relaxed);
}

inline void noteBlockingLock() noexcept
{
    if (countingThisThread)
        blockingLocksCounted.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

#if ORVELLE_COUNTS_ALLOCATIONS
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
    void __libc_free (void*);

    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : ENOMEM;
    }

    void free (void* pointer)
    {
        __libc_free (pointer);
    }

    // The C library's own entry points under their internal names (the public names are the
    // ones replaced here).
    int orvelle_libc_mutex_lock (pthread_mutex_t*);
    int orvelle_libc_rwlock_rdlock (pthread_rwlock_t*);
    int orvelle_libc_rwlock_wrlock (pthread_rwlock_t*);
    __asm__ (".symver orvelle_libc_mutex_lock, __pthread_mutex_lock@GLIBC_2.2.5");
    __asm__ (".symver orvelle_libc_rwlock_rdlock, __pthread_rwlock_rdlock@GLIBC_2.2.5");
    __asm__ (".symver orvelle_libc_rwlock_wrlock, __pthread_rwlock_wrlock@GLIBC_2.2.5");

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        noteBlockingLock();
        return orvelle_libc_mutex_lock (mutex);
    }

    int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        noteBlockingLock();
        return orvelle_libc_rwlock_rdlock (lock);
    }

    int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        noteBlockingLock();
        return orvelle_libc_rwlock_wrlock (lock);
    }
}
#endif

namespace
{
using orvelle::enginetest::EngineRig;

struct FakePlayHead : public juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setPpqPosition (ppq.load());
        info.setBpm (128.0);
        return info;
    }

    std::atomic<double> ppq { 0.0 };
};

/** Runs blocks on a thread of its own, one per request, counting what that thread allocates
    while it is inside processBlock. */
class AudioThread
{
public:
    explicit AudioThread (PluginProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~AudioThread()
    {
        quit = true;
        thread.join();
    }

    /** Processes one block of the given buffer and MIDI on the audio thread and waits for it. */
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        pendingBuffer = &buffer;
        pendingMidi = &midi;
        requested = true;

        while (requested)
            std::this_thread::yield();
    }

private:
    void run()
    {
        while (! quit)
        {
            if (! requested)
            {
                std::this_thread::yield();
                continue;
            }

            const juce::ScopedLock hostLock (processor.getCallbackLock());
            countingThisThread = true;
            processor.processBlock (*pendingBuffer, *pendingMidi);
            countingThisThread = false;
            requested = false;
        }
    }

    PluginProcessor& processor;
    juce::AudioBuffer<float>* pendingBuffer = nullptr;
    juce::MidiBuffer* pendingMidi = nullptr;
    std::atomic<bool> requested { false }, quit { false };
    std::thread thread;
};

/** What the audio thread did inside processBlock since the counts were last zeroed. */
struct AudioThreadCounts
{
    long allocations = 0;
    long blockingLocks = 0;
};

void zeroCounts()
{
    allocationsCounted = 0;
    blockingLocksCounted = 0;
}

AudioThreadCounts takeCounts()
{
    return { allocationsCounted.load(), blockingLocksCounted.load() };
}

AudioThreadCounts countsInSteadyState (EngineRig& rig);

TEST (AudioThreadAllocation, NoneInSteadyState)
{
#if ! ORVELLE_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the sanitizers' allocator cannot be counted";
#endif

    EngineRig rig;
    const auto counts = countsInSteadyState (rig);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.blockingLocks, 0);

    // The counts work: the same thread counts what it allocates and the locks it waits on.
    zeroCounts();
    countingThisThread = true;
    void* volatile probe = std::malloc (16);
    {
        std::mutex mutex;
        const std::lock_guard<std::mutex> held (mutex);
        const juce::CriticalSection section;
        const juce::ScopedLock alsoHeld (section);
        const juce::ScopedTryLock tried (section);
    }
    countingThisThread = false;
    std::free (probe);
    EXPECT_EQ (allocationsCounted.load(), 1);
    EXPECT_EQ (blockingLocksCounted.load(), 2) << "a try-lock counts as no wait";
}

TEST (AudioThreadAllocation, NoneInSteadyStateWithTheShippedModules)
{
#if ! ORVELLE_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the sanitizers' allocator cannot be counted";
#endif

    EngineRig rig (false, brc::EngineOptions {});
    const auto counts = countsInSteadyState (rig);
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.blockingLocks, 0);
}

TEST (AudioThreadAllocation, NoneWhileTheEngineRestsWakesAndTakesATailOver)
{
#if ! ORVELLE_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "the sanitizers' allocator cannot be counted";
#endif

    // The shipped modules with a sound, one voice, so that a note takes over the frozen tail of
    // the one before.
    EngineRig rig (false, brc::EngineOptions {});
    rig.openSignalPath();
    rig.set ("Synth-AnalogFilter1-Cutoff", 20000.0f);
    rig.setVoiceSettings (1, 1);
    AudioThread audio (rig.processor);

    constexpr int blockSize = 256;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);
    auto& voice = *rig.engine().getPolyVoice (0);

    const auto run = [&] (int note, int velocity)
    {
        midi.clear();

        if (note >= 0)
            midi.addEvent (velocity > 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8) velocity) : juce::MidiMessage::noteOff (1, note), 7);

        buffer.clear();
        audio.process (buffer, midi);
    };

    zeroCounts();
    bool rested = false, froze = false, wokeAndThawed = false;

    for (int round = 0; round < 3; ++round)
    {
        // Into the rest, a while at rest, then a note that wakes it.
        for (int b = 0; b < 4000 && ! rig.engine().isResting(); ++b)
            run (-1, 0);

        rested = rig.engine().isResting();

        for (int b = 0; b < 100; ++b)
            run (-1, 0);

        run (60 + round, 100);
        run (60 + round, 0);

        // The release ends and the silent tail freezes; the next note takes the voice over.
        for (int b = 0; b < 2000 && ! voice.isTailFrozen(); ++b)
            run (-1, 0);

        froze = voice.isTailFrozen();
        run (70 + round, 90);
        wokeAndThawed = ! rig.engine().isResting() && ! voice.isTailFrozen();
        run (70 + round, 0);
    }

    const auto counts = takeCounts();
    EXPECT_TRUE (rested && froze && wokeAndThawed) << rested << froze << wokeAndThawed;
    EXPECT_EQ (counts.allocations, 0);
    EXPECT_EQ (counts.blockingLocks, 0);
}

AudioThreadCounts countsInSteadyState (EngineRig& rig)
{
    rig.openSignalPath();
    rig.setVoiceSettings (32, 2);
    rig.presets().getPresetExtras()->setQuantizeNotesToScale (true);
    rig.processor.setOutputTransformerMidi (true);
    rig.set ("Synth-Engines2-Monopoly", 1.0f);
    rig.engine().getChordManager().getTransformerPlayer().activate (70);

    FakePlayHead head;
    rig.processor.setPlayHead (&head);
    AudioThread audio (rig.processor);

    constexpr int blockSize = 512;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    int noteCycle = 0;

    // Every block: a host note in every sub-block (so that voices are stolen once all sound),
    // releases, a pitch-wheel move, a UI event and a transformer note for the MIDI output; now
    // and then a preset switch, whose fade, silence and fade-in all run on the audio thread.
    auto runBlock = [&] (int blockIndex)
    {
        midi.clear();

        for (int pos = 0; pos < blockSize; pos += 64)
        {
            const int note = 36 + (noteCycle++ % 60);
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), pos + 3);
            midi.addEvent (juce::MidiMessage::noteOff (1, 36 + ((noteCycle + 20) % 60)), pos + 5);
        }

        midi.addEvent (juce::MidiMessage::pitchWheel (1, (blockIndex * 997) % 16384), 17);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, blockIndex % 128), 30);

        brc::queueEngineNoteOnEvent (rig.engine().getUiEventQueue(), 50 + blockIndex % 10, 0.7f, 12, 20);
        brc::queueEngineNoteEvent (rig.engine().getUiEventQueue(), 50 + (blockIndex + 5) % 10, 200, 21);
        rig.engine().getKeyboardState().noteOn (1, 80, 0.5f, false, 16);

        if (blockIndex % 40 == 10)
            rig.presets().queuePresetLoad (rig.presets().getPresetState().createCopy());

        head.ppq = head.ppq.load() + (blockIndex % 25 == 0 ? -1.0 : 0.25);
        buffer.clear();
        audio.process (buffer, midi);

        // The message thread's share: a started preset load completes here.
        orvelle::test::runTimersFor (1);
    };

    for (int i = 0; i < 200; ++i)
        runBlock (i);

    zeroCounts();

    for (int i = 200; i < 600; ++i)
        runBlock (i);

    rig.processor.setPlayHead (nullptr);
    return takeCounts();
}
} // namespace
