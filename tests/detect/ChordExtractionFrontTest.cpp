/*
 * Checks the front that starts, refuses, cancels and delivers chord extraction runs. Two tests run
 * the real workers on fixture files; the others install a FakeWorker through setWorkerFactories
 * and steer it with a Script. The test body stands on the message thread, so nothing the front
 * posts arrives until pumpUntil or runTimersFor runs the loop. What a run did is then read from
 * three places: the listener, the keys passed to the front's callback, and the Script's flags.
 */
#include "detect/ChordExtraction.h"
#include "detect/MidiListNotes.h"

#include "DetectTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace brc;
using orvelle::test::runTimersFor;
using orvelle::test::pumpUntil;

namespace
{
// Only builds a path. The tests with fakes pass names such as "a.wav" freely, because
// FakeWorker::run never opens the file.
juce::File fixture (const char* name)
{
    return juce::File (ORVELLE_MIDI_FIXTURES).getChildFile (name);
}

/** Records what a caller of the front hears. */
struct RecordingListener : ChordExtractionListener
{
    // A count rather than a flag, so a second delivery, or one after a cancel, shows up.
    int results = 0;
    // A null chords pointer and a pointer to an empty optional are different answers, so they are
    // recorded apart.
    bool hadChords = false, hadNotes = false, chordsHadValue = false;
    int chordCount = 0;
    DetectedKey key;
    juce::String error;
    std::vector<ExtractionProgress> progress;
    // Called last in extractionFinished, when the other fields are already filled in.
    std::function<void()> onResult;

    void extractionFinished (std::unique_ptr<std::optional<juce::Array<Chord>>> chords, std::unique_ptr<DetectedNoteList> notes,
                             DetectedKey k, const juce::String& errorText) override
    {
        ++results;
        hadChords = chords != nullptr;
        // The null check comes first, so a failed run with no chords pointer gives false here and
        // a count of 0 below.
        chordsHadValue = hadChords && chords->has_value();
        chordCount = chordsHadValue ? (*chords)->size() : 0;
        hadNotes = notes != nullptr;
        key = k;
        error = errorText;
        if (onResult)
            onResult();
    }

    void progressChanged (ExtractionProgress p) override { progress.push_back (p); }
};

/** Worker behaviour of the fakes: run until asked to exit (optionally lingering afterwards), or
    end at once with a prepared result. */
struct Script
{
    // Atomic because the worker thread sets it while the test polls it from the message thread.
    std::atomic<bool> started { false };
    std::atomic<bool> deleted { false };
    int lingerMilliseconds = 0;
    juce::WaitableEvent* holdAfterExit = nullptr; // when set, the worker keeps running until it is signalled
    std::atomic<bool> finished { false };
    // By default a fake run stays active until it is asked to exit; tests that want a result set
    // this to false before starting.
    bool waitForExit = true;
    // Makes the worker post its update even after an exit request, as a run does that finishes
    // just as it is cancelled.
    bool triggerOnExit = false;
    std::optional<juce::Array<Chord>> chords;
    DetectedKey key;
};

// Base is the real audio or MIDI extractor. Only run() is replaced, so results, progress and async
// updates still pass through the base class.
template <typename Base>
class FakeWorker : public Base
{
public:
    FakeWorker (const juce::File& f, Script& s) : Base (f), script (s) {}

    ~FakeWorker() override
    {
        // The thread is ended here and not left to the base destructor: run() belongs to this
        // class and uses script, so it must be over before this part of the object goes. The -1
        // waits without a limit, and deleted is set last, so a true value also means that the
        // thread has ended.
        this->signalThreadShouldExit();
        this->waitForThreadToExit (-1);
        script.deleted = true;
    }

protected:
    void run() override
    {
        script.started = true;
        if (script.waitForExit)
        {
            while (! this->threadShouldExit())
                juce::Thread::sleep (2);
            if (script.lingerMilliseconds > 0)
                juce::Thread::sleep (script.lingerMilliseconds);
            // The two-minute ceiling ends the thread even if a test never signals the event.
            if (script.holdAfterExit != nullptr)
                script.holdAfterExit->wait (120000);
            script.finished = true;
            if (script.triggerOnExit)
                this->triggerAsyncUpdate();
            // This path leaves without calling setResult, so an update posted above carries no
            // prepared chords.
            return;
        }
        this->notifyProgress (0.5f, "Halfway");
        // The result is stored before the update is triggered, since the message thread may handle
        // the update at once.
        this->setResult (script.chords, MidiListNotes::makeList ({ orvelle::test::detect::note (60, 0, 1) }), script.key);
        this->triggerAsyncUpdate();
    }

private:
    Script& script;
};

struct Front
{
    std::vector<int> keys;
    ChordExtraction front { [this] (int k) { keys.push_back (k); } };
    Script audio, midi;

    Front()
    {
        // Each kind of worker gets its own script, so a test can hold an audio run while it sets
        // up the MIDI side differently.
        front.setWorkerFactories ([this] (const juce::File& f) { return std::make_unique<FakeWorker<AudioChordExtractor>> (f, audio); },
                                  [this] (const juce::File& f) { return std::make_unique<FakeWorker<MidiChordExtractor>> (f, midi); });
    }
};

// A C major triad one beat long, enough to make a chord list count as non-empty.
Chord anyChord()
{
    Chord c;
    c.notes = { 60, 64, 67 };
    c.name = "C";
    c.endBeat = 1.0;
    c.root = 60;
    return c;
}
} // namespace

TEST (ChordExtractionFront, AMidiRunDeliversOnTheMessageThreadAndSetsThePaletteKey)
{
    orvelle::test::detect::CapturingLogger log;
    std::vector<int> keys;
    ChordExtraction front ([&keys] (int k) { keys.push_back (k); });
    RecordingListener listener;
    bool keySetBeforeResult = false;
    // Looks at keys at the moment of delivery; checking after the run could not tell which of the
    // two came first.
    listener.onResult = [&] { keySetBeforeResult = ! keys.empty(); };

    front.startMidiChordExtraction (fixture ("block_chords.mid"), &listener);
    ASSERT_TRUE (pumpUntil ([&] { return listener.results > 0; }));
    EXPECT_EQ (listener.results, 1);
    EXPECT_TRUE (listener.error.isEmpty());
    EXPECT_TRUE (listener.chordsHadValue);
    EXPECT_EQ (listener.chordCount, 4);
    EXPECT_TRUE (listener.hadNotes);
    EXPECT_EQ (listener.key, (DetectedKey { 0, 0 }));
    EXPECT_EQ (keys, std::vector<int> { 0 });
    EXPECT_TRUE (keySetBeforeResult);
    EXPECT_FALSE (front.hasWorkers());

    // Progress travels apart from the result, so the loop runs a little longer before the last
    // entry is read.
    runTimersFor (20);
    ASSERT_FALSE (listener.progress.empty());
    EXPECT_EQ (listener.progress.back().stage, "Done");
    EXPECT_FLOAT_EQ (listener.progress.back().value, 1.0f);
}

TEST (ChordExtractionFront, FailedRunsDeliverTheirTextAndLeaveTheKeyAlone)
{
    std::vector<int> keys;
    // One front serves all the cases, so each failure must also leave it ready for the next start.
    ChordExtraction front ([&keys] (int k) { keys.push_back (k); });

    struct Case
    {
        bool audio;
        juce::File file;
        juce::String error;
    };
    // The last case gives a MIDI file to the audio side, which fails while loading it.
    const std::vector<Case> cases {
        { false, fixture ("truncated.mid"), "Error: Could not parse MIDI file data." },
        { false, fixture ("single_notes.mid"), "No valid chords were detected in the MIDI file." },
        { true, fixture ("block_chords.mid"), "Could not load audio file." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.error);
        orvelle::test::detect::CapturingLogger log;
        RecordingListener listener;
        if (c.audio)
            front.startAudioChordExtraction (c.file, &listener);
        else
            front.startMidiChordExtraction (c.file, &listener);
        ASSERT_TRUE (pumpUntil ([&] { return listener.results > 0; }));
        EXPECT_EQ (listener.error, c.error);
        EXPECT_FALSE (listener.hadChords);
        EXPECT_FALSE (listener.hadNotes);
        EXPECT_EQ (listener.key, DetectedKey {});
        EXPECT_FALSE (front.hasWorkers());
    }
    // Checked after the loop, so it covers all three failures.
    EXPECT_TRUE (keys.empty());
}

TEST (ChordExtractionFront, ThePaletteKeyFollowsOnlyASuccessWithChordsAndATonic)
{
    struct Case
    {
        std::optional<juce::Array<Chord>> chords;
        DetectedKey key;
        // What the key callback receives, as against deliveredKey, which the listener receives.
        // With { 0, 14 } the callback gets 0 while the listener still sees 14.
        std::vector<int> expectedKeys;
        DetectedKey deliveredKey;
        juce::String error;
    };
    const std::vector<Case> cases {
        { juce::Array<Chord> { anyChord() }, { 1, 9 }, { 9 }, { 1, 9 }, {} },
        { juce::Array<Chord> { anyChord() }, { 0, 14 }, { 0 }, { 0, 14 }, {} }, // a tonic above 11 is passed as 0
        { juce::Array<Chord> { anyChord() }, {}, {}, {}, {} },
        // No chord found: the run says so and carries no key (it found notes to key, not chords).
        { std::nullopt, { 0, 2 }, {}, {}, ChordExtractorThread::emptyResultText() },
        { juce::Array<Chord>(), { 0, 2 }, {}, {}, ChordExtractorThread::emptyResultText() },
    };
    for (const auto& c : cases)
    {
        Front f;
        f.midi.waitForExit = false;
        f.midi.chords = c.chords;
        f.midi.key = c.key;
        RecordingListener listener;
        f.front.startMidiChordExtraction (fixture ("x.mid"), &listener);
        ASSERT_TRUE (pumpUntil ([&] { return listener.results > 0; }));
        EXPECT_EQ (listener.error, c.error);
        // Also holds for the row with chords but a default key: that run succeeds, and only the
        // key callback stays silent.
        EXPECT_EQ (listener.chordsHadValue, c.error.isEmpty());
        EXPECT_EQ (listener.key, c.deliveredKey);
        EXPECT_EQ (f.keys, c.expectedKeys);
    }
}

TEST (ChordExtractionFront, AStartWhileARunIsActiveIsAnsweredWithAnError)
{
    Front f;
    RecordingListener first, second, third;
    f.front.startAudioChordExtraction (fixture ("a.wav"), &first);
    ASSERT_TRUE (pumpUntil ([&] { return f.audio.started.load(); }));

    // One run at a time holds across both kinds: the active audio run blocks a second audio start
    // and a MIDI start alike.
    f.front.startAudioChordExtraction (fixture ("b.wav"), &second);
    f.front.startMidiChordExtraction (fixture ("c.mid"), &third);
    EXPECT_EQ (second.results, 0); // answered later, never from inside the call
    ASSERT_TRUE (pumpUntil ([&] { return second.results > 0 && third.results > 0; }));
    EXPECT_EQ (second.error, ChordExtraction::busyText());
    EXPECT_EQ (third.error, ChordExtraction::busyText());
    EXPECT_EQ (first.results, 0);
    EXPECT_TRUE (f.front.isRunning());

    // The first run still reports to its own listener.
    f.audio.triggerOnExit = true;
    bool cancelled = false;
    f.front.cancelChordExtraction ([&] { cancelled = true; });
    ASSERT_TRUE (pumpUntil ([&] { return cancelled; }));
    EXPECT_EQ (first.results, 0);
}

TEST (ChordExtractionFront, AMidiStartIsRefusedWhileAFinishedWorkerAwaitsDelivery)
{
    Front f;
    f.audio.waitForExit = false;
    f.audio.chords = juce::Array<Chord> { anyChord() };
    RecordingListener audioListener, midiListener, secondAudio;

    f.front.startAudioChordExtraction (fixture ("a.wav"), &audioListener);
    // Finished, its update not yet handled (the message loop is not run meanwhile).
    orvelle::test::pollWithoutMessages ([&] { return ! f.front.isRunning(); });
    // isRunning is already false here, yet the MIDI start below is refused: a worker whose result
    // is undelivered still occupies the front.
    ASSERT_FALSE (f.front.isRunning());
    f.front.startMidiChordExtraction (fixture ("m.mid"), &midiListener);

    // An audio start at that moment replaces the finished worker; its result is dropped.
    f.front.startAudioChordExtraction (fixture ("b.wav"), &secondAudio);
    ASSERT_TRUE (pumpUntil ([&] { return midiListener.results > 0 && secondAudio.results > 0; }));
    EXPECT_EQ (midiListener.error, ChordExtraction::busyText());
    EXPECT_EQ (audioListener.results, 0);
    EXPECT_TRUE (secondAudio.error.isEmpty());
    EXPECT_EQ (secondAudio.results, 1);
    // Gives a late update of the replaced worker time to arrive before the count is checked again.
    runTimersFor (20);
    EXPECT_EQ (audioListener.results, 0);
}

TEST (ChordExtractionFront, CancellingAnAudioRunWaitsForItsThreadOnTheMessageLoop)
{
    Front f;
    f.audio.triggerOnExit = true;
    // Keeps the thread alive for 50 ms after the exit request, so the cancel call returns clearly
    // before the run does.
    f.audio.lingerMilliseconds = 50;
    RecordingListener listener;
    f.front.startAudioChordExtraction (fixture ("a.wav"), &listener);
    ASSERT_TRUE (pumpUntil ([&] { return f.audio.started.load(); }));

    bool cancelled = false;
    f.front.cancelChordExtraction ([&] { cancelled = true; });
    EXPECT_FALSE (cancelled); // only once the run has returned
    EXPECT_TRUE (f.front.hasWorkers());
    ASSERT_TRUE (pumpUntil ([&] { return cancelled; }));
    EXPECT_FALSE (f.front.hasWorkers());
    EXPECT_TRUE (f.audio.deleted);
    EXPECT_EQ (listener.results, 0);
    // The fake reports no progress on its waiting path, so an entry here could not have come from
    // the worker.
    EXPECT_TRUE (listener.progress.empty());
}

TEST (ChordExtractionFront, CancellingAMidiRunStopsItBeforeReturning)
{
    Front f;
    RecordingListener listener;
    f.front.startMidiChordExtraction (fixture ("m.mid"), &listener);
    ASSERT_TRUE (pumpUntil ([&] { return f.midi.started.load(); }));

    bool cancelled = false;
    f.front.cancelChordExtraction ([&] { cancelled = true; });
    // Unlike the audio cancel, the callback has already run when the call returns, without any
    // turn of the message loop.
    EXPECT_TRUE (cancelled);
    EXPECT_TRUE (f.midi.deleted);
    EXPECT_FALSE (f.front.hasWorkers());
    runTimersFor (20);
    EXPECT_EQ (listener.results, 0);

    // Nothing running: the callback comes at once.
    bool again = false;
    f.front.cancelChordExtraction ([&] { again = true; });
    EXPECT_TRUE (again);
}

TEST (ChordExtractionFront, CancelDropsPendingRefusals)
{
    Front f;
    RecordingListener first, refused;
    f.front.startMidiChordExtraction (fixture ("m.mid"), &first);
    ASSERT_TRUE (pumpUntil ([&] { return f.midi.started.load(); }));
    f.front.startMidiChordExtraction (fixture ("n.mid"), &refused);
    // No message has been handled since the refused start, so its answer is still pending here.
    // The cancel must drop it, and it must accept a null callback.
    f.front.cancelChordExtraction (nullptr);
    runTimersFor (30);
    EXPECT_EQ (refused.results, 0);
    EXPECT_EQ (first.results, 0);
}

TEST (ChordExtractionFront, AWorkerThatDoesNotStopNeverFreezesTheMessageThread)
{
    // The worker goes on past its exit request until the test lets it end: the cancel must
    // come back while it still runs (a cancel that waited for it would never return before the
    // release below, and the worker's ceiling would end the wait with the worker finished).
    Front f;
    struct Release // lets the worker end on every way out of the test, before the front goes
    {
        juce::WaitableEvent event;
        ~Release() { event.signal(); }
    } release;
    f.midi.holdAfterExit = &release.event;
    RecordingListener listener;
    f.front.startMidiChordExtraction (fixture ("m.mid"), &listener);
    ASSERT_TRUE (pumpUntil ([&] { return f.midi.started.load(); }));

    bool cancelled = false;
    f.front.cancelChordExtraction ([&] { cancelled = true; });
    EXPECT_TRUE (cancelled);
    EXPECT_FALSE (f.midi.finished); // came back while the worker still runs
    // The front no longer counts the worker although its thread is alive, which is what leaves
    // room for a new run.
    EXPECT_FALSE (f.front.hasWorkers());
    EXPECT_FALSE (f.midi.deleted); // still finishing, handed to the reaper

    // A new run can start at once; the old worker goes once its thread is over.
    release.event.signal();
    EXPECT_TRUE (pumpUntil ([&] { return f.midi.deleted.load(); }));
}

TEST (ChordExtractionFront, DestroyingTheFrontStopsARunningWorkerFirst)
{
    // Declared outside the block so that the worker can still write to it while the front is
    // destroyed, and the test can read it afterwards.
    Script script;
    RecordingListener listener;
    {
        ChordExtraction front ([] (int) {});
        front.setWorkerFactories ([&script] (const juce::File& f) { return std::make_unique<FakeWorker<AudioChordExtractor>> (f, script); },
                                  nullptr);
        front.startAudioChordExtraction (fixture ("a.wav"), &listener);
        ASSERT_TRUE (pumpUntil ([&] { return script.started.load(); }));
    }
    // Read straight after the block without running the loop, so the destructor itself must have
    // ended and deleted the worker.
    EXPECT_TRUE (script.deleted);
    runTimersFor (20);
    EXPECT_EQ (listener.results, 0);
}

TEST (ChordExtractionFront, ProgressReachesTheListenerButNotADeletedWorker)
{
    Front f;
    f.midi.waitForExit = false;
    f.midi.chords = juce::Array<Chord> { anyChord() };
    RecordingListener listener;
    f.front.startMidiChordExtraction (fixture ("m.mid"), &listener);
    ASSERT_TRUE (pumpUntil ([&] { return listener.results > 0; }));
    runTimersFor (20);
    // Progress posted before the result may arrive after it; it is delivered or dropped, never
    // sent to the worker that is gone.
    EXPECT_LE (listener.progress.size(), 1u);
    if (! listener.progress.empty())
    {
        EXPECT_EQ (listener.progress.front().stage, "Halfway");
    }
}
