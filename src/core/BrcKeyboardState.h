#pragma once

#include "core/EventBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace brc
{
/**
    Which keys are held, on which MIDI channels, and where each press came from, so that the
    on-screen keyboards can light their keys and components can follow the notes.

    The engine owns one, which the processor feeds with every block's events (twice: the
    incoming events, then the chord manager's output) and the chord manager marks; pages with
    keyboards of their own own others. A key is held while any channel holds it; when the last
    channel lets go, its flags return to 0. Notes pressed through the state itself (noteOn,
    noteOff) wait in a fixed buffer until the next processNextEventBuffer hands them on.

    A JUCE keyboard state mirrors every recorded note, for JUCE's keyboard components.

    Threads. One lock guards the state. The other threads enter it, waiting, and hold it
    briefly; the audio thread only tries it (processNextEventBuffer keeps a block's events for
    the next call when it is busy, a mark is left out).
    Listener calls and the mirror run inside the lock on the recording thread, which for the
    engine's state is the audio thread: listeners must not block or allocate. The fields of a
    key are written atomically, so keyboards may read them (isNoteOnForChannels, getKeyEntry)
    without the lock. Nothing here allocates once the listeners are registered.
*/
class BrcKeyboardState
{
public:
    /** Receives every recorded note on and off, inside the state's lock. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void handleNoteOn (BrcKeyboardState* source, int channel, int note, float velocity, bool transformerFlag) = 0;
        virtual void handleNoteOff (BrcKeyboardState* source, int channel, int note, float velocity, bool transformerFlag) = 0;
    };

    /** A copy of one key's fields. */
    struct KeyEntry
    {
        std::uint16_t channelMask = 0;   ///< bit c - 1 while channel c (1..16) holds the key
        std::uint8_t transformerFlag = 0; ///< the pressing event's high flag, or the flag given to noteOn
        std::uint8_t hostFlag = 0;        ///< 1 when the host (kind 14) or kind 24 pressed the key
        std::uint8_t sourceKind = 0;      ///< the kind of the pressing event; 29 or 22 when marked
    };

    BrcKeyboardState();
    ~BrcKeyboardState();

    /** Appends a listener; null or one already present is ignored. Any thread; allocates. */
    void addListener (Listener* listener);

    /** Removes a listener when present; surplus storage goes when less than half is used (8
        slots stay). A listener may be removed, itself or another, from inside a call to the
        listeners: the call goes on with every listener that remains, none skipped or called
        twice. Any thread. */
    void removeListener (Listener* listener);

    /** Presses a key through the state: an event of the given kind (velocity normalised 0-1,
        stored as velocity * 127 truncated, limited to 0..127; position 0) waits for the next
        buffer, and the key is recorded at once. Notes outside 0..127 and channels outside 1..16
        are ignored. Any thread; waits for the lock. */
    void noteOn (int channel, int note, float velocity, bool transformerFlag, std::uint8_t kind);

    /** Releases a key held on that channel: a kind 2 event waits for the next buffer and the
        release is recorded at once; a key not held on that channel is ignored. */
    void noteOff (int channel, int note, float velocity, bool transformerFlag);

    /** Records the note events of a block by kind (kinds 1, 18, 20, 22 press with the event's high
        flag; 14 presses as a host note; 16, 26, 29 press plainly; 24 presses as a host note
        without the flag; 6 releases every key of its channel; 2, 15, 17, 19, 21, 23, 25, 27, 28,
        30 release; other kinds are skipped), then, when injectPending, adds the waiting events
        to the buffer and empties them; a pass without injectPending leaves them for the next
        block (a press between the two passes of a block, or the releases a transformer switch
        queued in between, reach the following block). The sample range is not used.
        Audio thread; only tries the lock: while another thread holds it, the events are kept and
        recorded first at the next call that gets it (the waiting events wait with them). No
        allocation. */
    void processNextEventBuffer (EventBuffer& events, int startSample, int numSamples, bool injectPending);

    /** Releases every key held on the channel (1..16; 0 or less: every channel): each gets a
        kind 2 event (velocity 0, position 0) waiting for the next buffer and is released as by
        noteOff, listeners included. Without queueReleases the keys are released here only and
        no event waits: the transformer player clears the keys this way when it flushes its
        notes or switches transformers, since released again in the next block they would end
        the chord or the host notes whose keys are still down. Any thread; waits for the lock;
        no allocation. */
    void allNotesOff (int channel, bool queueReleases = true);

    /** Whether the key is held on any channel of the mask (keyboards pass -1, all channels);
        false for notes outside 0..127. Any thread; no lock. */
    bool isNoteOnForChannels (int channelMask, int note) const noexcept;

    /** A key pressed by the host that scale quantisation moved elsewhere shows source 29. Only
        tries the lock: a mark made while another thread holds it is left out. */
    void markScaleMovedKey (int note);

    /** A key pressed by the host that fell on a palette key shows source 22. */
    void markPaletteKey (int note);

    /** The fields of a key 0..127 (an empty entry outside). Any thread; no lock. */
    KeyEntry getKeyEntry (int note) const noexcept;

    /** The JUCE keyboard state that mirrors every recorded note. */
    juce::MidiKeyboardState& getMirror() noexcept { return mirror; }

private:
    struct AtomicKeyEntry
    {
        std::atomic<std::uint16_t> channelMask { 0 };
        std::atomic<std::uint8_t> transformerFlag { 0 };
        std::atomic<std::uint8_t> hostFlag { 0 };
        std::atomic<std::uint8_t> sourceKind { 0 };
    };

    void recordEvents (const EventBuffer& events);
    void recordNoteOn (int channel, int note, float velocity, bool transformerFlag, bool hostFlag, std::uint8_t kind);
    void recordNoteOff (int channel, int note, float velocity, bool transformerFlag);
    void markHostKey (int note, std::uint8_t sourceKind);

    juce::CriticalSection lock;
    std::array<AtomicKeyEntry, 128> keyEntries;
    EventBuffer pendingEvents;
    EventBuffer deferredEvents; // the audio thread's only: events kept while the lock was busy

    template <typename Call>
    void callListeners (Call&& call);

    juce::Array<Listener*, juce::DummyCriticalSection, 8> listeners;
    std::array<int*, 8> iterations {}; // the positions of the calls to the listeners under way
    int numIterations = 0;
    juce::MidiKeyboardState mirror;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrcKeyboardState)
};
} // namespace brc
