/*
 * Assigns incoming notes to polyphonic voices, an optional mono voice and a modulation voice. A
 * note-on releases voices already playing that note, picks a free or stolen voice and stamps it
 * from a rising counter, which later serves as the voice's age when one must be stolen; a note-off
 * finds its voices by note number and kind. In mono mode a small list of held keys lets the mono
 * voice return to an earlier key. Note events only try voiceLock and are dropped if another thread
 * holds it, while resets and rebuilds wait for it. rebuildActiveVoices lays out the list that the
 * note code walks, polyphonic voices first and the mono voice last.
 */
#include "core/Synth.h"

#include "graph/AudioGraph.h"
#include "graph/AudioModule.h"

namespace brc
{
namespace
{
// The note-on kind whose voices a note-off kind releases: a host release frees host notes, a
// transformer release transformer notes, both chord-editor releases chord previews, and the
// inert scale copies their own kind.
std::uint8_t pairedOnKind (std::uint8_t offKind) noexcept
{
    // Kinds not listed map to themselves, so such a release matches only voices started with the
    // same number.
    switch (offKind)
    {
        case 15: return 14;
        case 17: return 16;
        case 21: return 20;
        case 27:
        case 28: return 26;
        case 30: return 29;
        default: return offKind;
    }
}

juce::MPENote makeNoteRecord (int channel, int noteNumber, juce::MPENote::KeyState keyState) noexcept
{
    // Fields not set here keep MPENote's defaults. The record counts as valid only with a channel
    // from 1 to 16, which findVoiceSparingLowAndHigh tests before it looks for a voice with the
    // same note.
    juce::MPENote record;
    record.midiChannel = static_cast<juce::uint8> (channel);
    record.initialNote = static_cast<juce::uint8> (noteNumber);
    record.keyState = keyState;
    return record;
}

bool isKeyDown (const juce::MPENote& note) noexcept
{
    // A note held only by the sustain pedal does not count as down.
    return note.keyState == juce::MPENote::keyDown || note.keyState == juce::MPENote::keyDownAndSustained;
}

// Active voices by start stamp, smallest first. An insertion sort over at most 33 entries: it
// needs no memory and keeps voices of equal stamp in list order.
int sortedByStartStamp (const std::array<SynthVoice*, Synth::maxActiveVoices>& source, int count,
                        std::array<SynthVoice*, Synth::maxActiveVoices>& sorted) noexcept
{
    int n = 0;

    for (int i = 0; i < count; ++i)
    {
        auto* voice = source[(size_t) i];
        // A null entry sorts as stamp 0, to the front, so users of the sorted list still test each
        // pointer.
        const auto stamp = voice != nullptr ? voice->getStartStamp() : 0u;
        int j = n;

        while (j > 0)
        {
            auto* before = sorted[(size_t) (j - 1)];
            const auto beforeStamp = before != nullptr ? before->getStartStamp() : 0u;

            // Stopping at an equal stamp, not just a smaller one, keeps the order stable: stamps
            // 5, 2, 5 become 2, 5, 5 with the first 5 still ahead of the second.
            if (beforeStamp <= stamp)
                break;

            sorted[(size_t) j] = before;
            --j;
        }

        sorted[(size_t) j] = voice;
        ++n;
    }

    return n;
}
} // namespace

Synth::Synth() = default;
Synth::~Synth() = default;

//==============================================================================
void Synth::resetAllVoices()
{
    const juce::ScopedLock lock (voiceLock);

    // Walks the whole pool, not just the active list, but leaves the mono and modulation voices
    // alone.
    for (auto* voice : voices)
        voice->reset();

    noteCounter = 0;
}

void Synth::resetEveryVoice()
{
    const juce::ScopedLock lock (voiceLock);
    // Takes voiceLock a second time on this thread, which works because juce::CriticalSection is
    // re-entrant. rebuildActiveVoices relies on the same.
    resetAllVoices();
    numMonoKeys = 0;

    if (monoVoice != nullptr)
        monoVoice->reset();

    if (modVoice != nullptr)
        modVoice->reset();
}

void Synth::killAllVoices()
{
    // Goes further than resetEveryVoice: the modules in each voice's group are reset too, and the
    // held-note count returns to zero.
    const juce::ScopedLock lock (voiceLock);
    numMonoKeys = 0;

    auto kill = [] (Voice* voice)
    {
        if (voice == nullptr)
            return;

        voice->reset();

        if (auto* group = voice->getGroup())
            for (auto* module : group->getModules())
                module->reset();
    };

    for (auto* voice : voices)
        kill (voice);

    kill (monoVoice.get());
    kill (modVoice.get());
    heldNoteCount.store (0, std::memory_order_relaxed);
    noteCounter = 0;
}

void Synth::startVoice (Voice* voice, const juce::MPENote& note, float velocity, int samplePosition, std::uint8_t kind)
{
    if (voice == nullptr)
        return;

    // Kind and stamp are set before startNote, so the voice already carries them while it starts.
    // The first voice after a reset gets stamp 0.
    voice->setStartKind (kind);
    voice->setStartStamp (noteCounter++);
    voice->startNote (note, velocity, samplePosition);
    voiceStarted.store (true, std::memory_order_relaxed);
}

void Synth::stopVoice (Voice* voice, const juce::MPENote& note, float velocity, int samplePosition, bool allowTailOff)
{
    // Null is accepted, so noteOff can pass the mono voice without testing it first.
    if (voice != nullptr)
        voice->stopNote (note, velocity, samplePosition, allowTailOff);
}

Voice* Synth::findVoiceToSteal (const juce::MPENote& note)
{
    // Chosen under the voice lock that every caller holds, so no second lock is needed here.
    const int mode = voiceModeCache.load();

    // Mode 0 is what a setting with non-numeric text converts to, and it spares the outer notes
    // like mode 2. Any other number takes the oldest voice.
    if (mode == 2 || mode == 0)
        return findVoiceSparingLowAndHigh (note);

    return findOldestVoice();
}

Voice* Synth::findFreeVoice (const juce::MPENote& note, bool stealIfNoneFree)
{
    // noteOn already holds the lock, so this succeeds there at once; a call from another thread
    // gets null instead of waiting.
    const juce::ScopedTryLock lock (voiceLock);

    if (! lock.isLocked())
        return nullptr;

    // The polyphonic part of the list, never the count setting: that may already be refreshed
    // while the list still has its old length.
    const int k = numActivePolyVoices;

    // With a single polyphonic voice there is nothing to choose: it is returned even while it
    // sounds, and whatever stealIfNoneFree says.
    if (k <= 1)
        return numActiveVoices > 0 ? activeVoices[0] : nullptr;

    for (int i = 0; i < k; ++i)
        if (auto* voice = activeVoices[(size_t) i]; voice != nullptr && ! voice->isSounding())
            return voice;

    return stealIfNoneFree ? findVoiceToSteal (note) : nullptr;
}

void Synth::noteOn (int channel, int noteNumber, float velocity, int samplePosition, std::uint8_t kind)
{
    if (isLoadingPreset())
        return;

    const juce::ScopedTryLock lock (voiceLock);

    if (! lock.isLocked())
        return;

    // Counted only once the lock is held, so a note dropped above does not add to the count.
    heldNoteCount.fetch_add (1, std::memory_order_relaxed);
    auto record = makeNoteRecord (channel, noteNumber, juce::MPENote::keyDown);

    // With a modulation voice present, this kind never reaches the polyphonic voices. Only notes
    // whose remainder by 12 is 10 trigger it: 70 does, 60 is swallowed. Without that voice the
    // note is handled like an ordinary one.
    if (kind == 24 && modVoice != nullptr)
    {
        if (noteNumber % 12 == 10)
            startVoice (modVoice.get(), record, velocity, samplePosition, kind);

        return;
    }

    if (kind == 22 || kind == 31)
    {
        // Palette keys move only the mono voice.
        if (monoEnabled.load() && isMonoLayerSwitchOn() && monoVoice != nullptr)
        {
            // A negative result means no chord is held, and the key's own number is played
            // instead.
            const int chordNote = getCurrentChordNote();
            record.initialNote = static_cast<juce::uint8> (chordNote >= 0 ? chordNote : noteNumber);
            // Stopped without a tail because the same voice starts again on the next line.
            stopVoice (monoVoice.get(), record, velocity, samplePosition, false);
            startVoice (monoVoice.get(), record, velocity, samplePosition, kind);
        }

        return;
    }

    // A phrase starts when no polyphonic voice holds its key down.
    bool startsPhrase = true;

    // A key pressed again while a voice still plays its note releases that voice first, so the
    // new press gets a fresh voice and the old one keeps its tail.
    for (int i = 0; i < numActiveVoices; ++i)
    {
        auto* voice = activeVoices[(size_t) i];

        if (voice == nullptr || voice == monoVoice.get())
            continue;

        // Tested before the stopVoice call below, so it sees the key state from before this press.
        // Repeating a key that is still down therefore does not start a new phrase.
        if (isKeyDown (voice->getNote()))
            startsPhrase = false;

        if (voice->getCurrentNoteNumber() == noteNumber)
            stopVoice (voice, record, velocity, samplePosition, true);
    }

    if (auto* voice = findFreeVoice (record, true))
    {
        startVoice (voice, record, velocity, samplePosition, kind);

        // The played notes restart the modulation level's LFOs; its trigger keeps to the key
        // ramp key.
        if (modVoice != nullptr)
            modVoice->playedNoteStarted (samplePosition, startsPhrase);
    }

    if (monoEnabled.load() && kind != 20 && isMonoLayerSwitchOn())
    {
        // Recorded before the retrigger, which may return early; the key has to be in the list
        // either way so that a later release can return to it.
        pushMonoKey (noteNumber, channel, velocity, kind);
        retriggerMonoVoice (noteNumber, channel, velocity, samplePosition, kind);
    }
}

void Synth::pushMonoKey (int noteNumber, int channel, float velocity, std::uint8_t kind) noexcept
{
    // Removing the note first keeps each note in the list at most once and moves a repeated key to
    // the newest place: with 60, 64 held, pressing 60 again gives 64, 60.
    removeMonoKey (noteNumber);

    if (numMonoKeys == (int) monoKeys.size())
    {
        // The front holds the oldest key, so a full list forgets that one to make room.
        std::move (monoKeys.begin() + 1, monoKeys.end(), monoKeys.begin());
        --numMonoKeys;
    }

    monoKeys[(size_t) numMonoKeys++] = { static_cast<std::uint8_t> (noteNumber & 127), static_cast<std::uint8_t> (channel),
                                         kind, velocity };
}

bool Synth::removeMonoKey (int noteNumber) noexcept
{
    for (int i = numMonoKeys; --i >= 0;)
    {
        if (monoKeys[(size_t) i].note != noteNumber)
            continue;

        // Closing the gap by shifting keeps the remaining keys in the order they were pressed,
        // which noteOff needs to find the newest.
        std::move (monoKeys.begin() + i + 1, monoKeys.begin() + numMonoKeys, monoKeys.begin() + i);
        --numMonoKeys;
        return true;
    }

    return false;
}

void Synth::retriggerMonoVoice (int noteNumber, int channel, float velocity, int samplePosition, std::uint8_t kind)
{
    if (monoVoice == nullptr)
        return;

    const int chordNote = getCurrentChordNote();
    const int monoNote = chordNote >= 0 ? chordNote : noteNumber;

    // The voice is left sounding when it already holds this note. This happens when a held chord
    // supplies the pitch, so that several keys lead to the same mono note.
    if (monoVoice->getCurrentNoteNumber() == monoNote && monoVoice->getNote().keyState == juce::MPENote::keyDown)
        return;

    const auto record = makeNoteRecord (channel, monoNote, juce::MPENote::keyDown);
    stopVoice (monoVoice.get(), record, velocity, samplePosition, false);
    startVoice (monoVoice.get(), record, velocity, samplePosition, kind);
}

void Synth::noteOff (int channel, int noteNumber, float velocity, int samplePosition, bool allowTailOff, std::uint8_t kind)
{
    const juce::ScopedTryLock lock (voiceLock);

    if (! lock.isLocked() || isLoadingPreset())
        return;

    // Stops at zero, so a release whose note-on was dropped cannot push the count negative.
    if (const int held = heldNoteCount.load (std::memory_order_relaxed); held > 0)
        heldNoteCount.store (held - 1, std::memory_order_relaxed);

    const auto record = makeNoteRecord (channel, noteNumber, juce::MPENote::off);

    // Mirrors the kind 24 branch of noteOn, with the same remainder test, so the modulation voice
    // is released by the notes that can start it.
    if (kind == 25 && modVoice != nullptr)
    {
        if (noteNumber % 12 == 10)
            stopVoice (modVoice.get(), record, velocity, samplePosition, allowTailOff);

        return;
    }

    // This kind addresses the mono voice alone and skips the search through the polyphonic voices.
    if (kind == 32)
    {
        if (! monoEnabled.load())
            return;

        stopVoice (monoVoice.get(), record, velocity, samplePosition, allowTailOff);
    }
    else
    {
        stopMatchingVoices (noteNumber, record, velocity, samplePosition, allowTailOff, kind);
    }

    // A released key is no longer one to return to, whatever else holds the mono voice.
    if (kind != 21)
        removeMonoKey (noteNumber);

    // While a palette chord is held, the mono voice keeps sounding.
    if (monoEnabled.load() && kind != 21 && monoVoice != nullptr && getCurrentChordNote() < 0)
    {
        // Last-note priority: releasing the key the mono voice plays, while others are still
        // held, starts the newest of them again, as a press of that key would.
        if (numMonoKeys > 0 && allowTailOff && monoVoice->getCurrentNoteNumber() == noteNumber
            && isKeyDown (monoVoice->getNote()) && isMonoLayerSwitchOn())
        {
            // The released key has already left the list, so the last entry is the newest key
            // still held. With 60, 64 and 67 pressed in that order, releasing 67 brings back 64
            // with the velocity, channel and kind of its own press.
            const auto key = monoKeys[(size_t) (numMonoKeys - 1)];
            const auto held = makeNoteRecord (key.channel, key.note, juce::MPENote::keyDown);
            stopVoice (monoVoice.get(), held, velocity, samplePosition, false);
            startVoice (monoVoice.get(), held, key.velocity, samplePosition, key.kind);
            return;
        }

        stopVoice (monoVoice.get(), record, velocity, samplePosition, allowTailOff);
        monoVoice->setKeyHeld (false);
    }
}

void Synth::allNotesOff (int channel, int samplePosition)
{
    const juce::ScopedTryLock lock (voiceLock);

    if (! lock.isLocked())
        return;

    // Forgets the held mono keys of every channel, so no later release can bring one back.
    numMonoKeys = 0;

    for (int i = 0; i < numActiveVoices; ++i)
    {
        // The mono voice is not skipped here: in mono mode it sits at the end of the list and is
        // released like the others if its note is on this channel.
        auto* voice = activeVoices[(size_t) i];

        if (voice == nullptr || ! voice->getNote().isValid() || voice->getNote().midiChannel != channel)
            continue;

        // Copied so that the release record stays the same while the voice's own state changes.
        const auto playing = voice->getNote();
        voice->setKeyHeld (false);
        stopVoice (voice, playing, 0.0f, samplePosition, true);
    }
}

void Synth::stopMatchingVoices (int noteNumber, const juce::MPENote& record, float velocity, int samplePosition,
                                bool allowTailOff, std::uint8_t kind) noexcept
{
    const auto onKind = pairedOnKind (kind);
    bool matched = false;

    // Runs through to the end, because several voices may play the same note with the same kind,
    // and all of them are released.
    for (int i = 0; i < numActiveVoices; ++i)
    {
        auto* voice = activeVoices[(size_t) i];

        if (voice == nullptr || voice == monoVoice.get())
            continue;

        if (voice->getCurrentNoteNumber() == noteNumber && voice->getStartKind() == onKind)
        {
            matched = true;
            voice->setKeyHeld (false);

            // Set before stopVoice so that it is in force when the release begins.
            if (kind == 28)
                voice->setFastRelease();

            stopVoice (voice, record, velocity, samplePosition, allowTailOff);
        }
    }

    // A release that names no voice of its own kind frees the first voice that plays the note,
    // except for transformer and chord-editor releases, which only ever free their own notes.
    if (matched || kind == 21 || kind == 27 || kind == 28)
        return;

    // Only one voice is freed here. For example, a release of kind 15 for note 60 looks for kind
    // 14; if just a kind 26 voice plays 60, that voice is released.
    for (int i = 0; i < numActiveVoices; ++i)
    {
        auto* voice = activeVoices[(size_t) i];

        if (voice != nullptr && voice != monoVoice.get() && voice->getCurrentNoteNumber() == noteNumber)
        {
            voice->setKeyHeld (false);
            stopVoice (voice, record, velocity, samplePosition, allowTailOff);
            return;
        }
    }
}

void Synth::handlePitchWheel (int channel, int wheelValue)
{
    // Goes to the whole pool and the mono voice, whether or not they are in the active list.
    for (auto* voice : voices)
        voice->setPitchBend (channel, wheelValue);

    if (monoVoice != nullptr)
        monoVoice->setPitchBend (channel, wheelValue);
}

int Synth::getNumVoices() const
{
    // Reads the separate shared count, so no lock is needed. The mono voice is included while it
    // is in the active list.
    return numActiveVoicesShared.load();
}

//==============================================================================
SynthVoice* Synth::getMostRecentVoice()
{
    // Stays null when no polyphonic voice sounds. Among equal stamps the first in list order wins,
    // since only a strictly greater stamp replaces it.
    SynthVoice* newest = nullptr;

    for (int i = 0; i < numActiveVoices; ++i)
    {
        auto* voice = activeVoices[(size_t) i];

        if (voice == nullptr || voice == monoVoice.get())
            continue;

        // The stamp first: a voice no newer than the one found is passed over whether it sounds
        // or not, so only the candidates ask their envelopes.
        if (newest != nullptr && ! (voice->getStartStamp() > newest->getStartStamp()))
            continue;

        if (voice->isSounding())
            newest = voice;
    }

    return newest;
}

Voice* Synth::findOldestVoice()
{
    // Sorting a copy leaves activeVoices in its own order, which findFreeVoice relies on to
    // separate polyphonic entries from the mono voice. Age alone decides here, not whether the key
    // is still held.
    std::array<SynthVoice*, maxActiveVoices> sorted {};
    const int n = sortedByStartStamp (activeVoices, numActiveVoices, sorted);

    for (int i = 0; i < n; ++i)
        if (auto* voice = sorted[(size_t) i]; voice != nullptr && voice != monoVoice.get())
            return voice;

    return nullptr;
}

// Tries, oldest first within each step: a voice already on this note, an unprotected released one,
// an unprotected one whose key is up, any unprotected one, and last the protected pair. With 48,
// 60, 67 and 72 held in that order of age, a new 64 spares 48 and 72 and takes 60.
Voice* Synth::findVoiceSparingLowAndHigh (const juce::MPENote& note)
{
    auto* mono = monoVoice.get();

    // The voices holding the lowest and the highest note are protected while they are held. The
    // mono voice is never taken over, so it protects nothing either.
    Voice* low = nullptr;
    Voice* top = nullptr;

    for (int i = 0; i < numActiveVoices; ++i)
    {
        auto* voice = activeVoices[(size_t) i];

        if (voice == nullptr || voice == mono || voice->isPlayingButReleased())
            continue;

        if (low == nullptr || voice->getCurrentNoteNumber() < low->getCurrentNoteNumber())
            low = voice;

        if (top == nullptr || voice->getCurrentNoteNumber() > top->getCurrentNoteNumber())
            top = voice;
    }

    // A single held voice is both lowest and highest and stays protected as low alone. If no voice
    // is held, both are null and nothing is protected.
    if (low == top)
        top = nullptr;

    std::array<SynthVoice*, maxActiveVoices> sorted {};
    const int n = sortedByStartStamp (activeVoices, numActiveVoices, sorted);

    auto firstWhere = [&] (auto&& accept) -> Voice*
    {
        for (int i = 0; i < n; ++i)
            if (auto* voice = sorted[(size_t) i]; voice != nullptr && voice != mono && accept (*voice))
                return voice;

        return nullptr;
    };

    // This step ignores the protection, since replacing a voice with the same note leaves the
    // outer notes unchanged.
    if (note.isValid())
        if (auto* voice = firstWhere ([&] (Voice& v) { return v.getCurrentNoteNumber() == note.initialNote; }))
            return voice;

    auto unprotected = [&] (Voice& v) { return &v != low && &v != top; };

    if (auto* voice = firstWhere ([&] (Voice& v) { return unprotected (v) && v.isPlayingButReleased(); }))
        return voice;

    if (auto* voice = firstWhere ([&] (Voice& v) { return unprotected (v) && ! isKeyDown (v.getNote()); }))
        return voice;

    if (auto* voice = firstWhere (unprotected))
        return voice;

    // The highest note is given up before the lowest: with only 48 and 72 held, a new 60 takes the
    // voice of 72.
    if (top != nullptr)
        return top;

    return low;
}

//==============================================================================
void Synth::setMonoMode (int layer, bool on)
{
    // Any layer number other than 0 or 1 is treated as layer 0.
    const int chosenLayer = (layer == 0 || layer == 1) ? layer : 0;

    // Switching off twice, or on again with the same layer, changes nothing and spares the
    // sounding voices a reset. A different layer goes through the full switch.
    if (on == monoEnabled.load() && (! on || chosenLayer == monoLayer.load()))
        return;

    resetAllVoices();

    {
        const juce::ScopedLock lock (voiceLock);
        numMonoKeys = 0;
    }

    // Must be set before rebuildActiveVoices below, which reads it to decide whether the mono
    // voice joins the list.
    monoEnabled = on;

    if (on)
    {
        if (monoVoice != nullptr)
        {
            // The two layers are split: for layer 1, the mono voice runs layer 1 alone and the
            // polyphonic voices run layer 0 alone.
            monoVoice->setLayerModulesDisabled (chosenLayer, false);
            monoVoice->setLayerModulesDisabled (1 - chosenLayer, true);
            monoVoice->setMonoLayer (chosenLayer);
            monoVoice->setSingleLayer (true);
        }

        for (auto* voice : voices)
        {
            voice->setLayerModulesDisabled (chosenLayer, true);
            voice->setLayerModulesDisabled (1 - chosenLayer, false);
            voice->setSingleLayer (true);
        }

        monoLayer = chosenLayer;
    }
    else
    {
        if (monoVoice != nullptr)
        {
            // With mono off, the mono voice has both layers disabled and the polyphonic voices get
            // both back.
            monoVoice->setLayerModulesDisabled (0, true);
            monoVoice->setLayerModulesDisabled (1, true);
            monoVoice->setMonoLayer (-1);
            monoVoice->setSingleLayer (false);
        }

        for (auto* voice : voices)
        {
            voice->setLayerModulesDisabled (0, false);
            voice->setLayerModulesDisabled (1, false);
            voice->setSingleLayer (false);
        }

        monoLayer = -1;
    }

    rebuildActiveVoices();
}

void Synth::rebuildActiveVoices()
{
    const juce::ScopedLock lock (voiceLock);
    resetAllVoices();
    // Read before the list is built, so the new length follows the current setting.
    refreshVoiceSettings();

    std::array<SynthVoice*, maxActiveVoices> list {};
    int count = 0;
    const int wanted = voiceCountCache.load();

    for (int i = 0; i < wanted && i < voices.size(); ++i)
        list[(size_t) count++] = voices[i];

    // Taken before the mono voice is appended, so findFreeVoice can stop short of it. With 8
    // voices wanted and available and mono on, the list holds 9 entries and this count is 8.
    const int polyCount = count;

    if (monoEnabled.load() && monoVoice != nullptr)
        list[(size_t) count++] = monoVoice.get();

    storeActiveVoices (list, count, polyCount);
}

void Synth::storeActiveVoices (const std::array<SynthVoice*, maxActiveVoices>& list, int count, int polyCount) noexcept
{
    // The list and both counts belong together and are replaced under voiceLock, which
    // rebuildActiveVoices holds. The shared count is the copy for getNumVoices.
    activeVoices = list;
    numActiveVoices = count;
    numActivePolyVoices = polyCount;
    numActiveVoicesShared = count;
}

Voice* Synth::getActiveVoice (int index) const noexcept
{
    // Any index outside the active list, negative ones included, gives null.
    return juce::isPositiveAndBelow (index, numActiveVoices) ? activeVoices[(size_t) index] : nullptr;
}

//==============================================================================
void Synth::addPolyVoice (std::unique_ptr<SynthVoice> voice)
{
    // The pool takes over the pointer; a voice offered beyond numPolyVoices is destroyed on
    // return. An added voice receives notes only after rebuildActiveVoices puts it in the active
    // list.
    if (voice != nullptr && voices.size() < numPolyVoices)
        voices.add (voice.release());
}

void Synth::setMonoVoice (std::unique_ptr<SynthVoice> voice) { monoVoice = std::move (voice); }
void Synth::setModVoice (std::unique_ptr<ModVoice> voice) { modVoice = std::move (voice); }

//==============================================================================
int Synth::voiceCountFromVar (const juce::var& value) noexcept
{
    if (value.isVoid() || value.isUndefined())
        return defaultVoiceCount;

    const int count = static_cast<int> (value);
    // A count out of range is replaced by the default, not moved to the nearest limit: 0 gives
    // defaultVoiceCount, not 1.
    return (count < 1 || count > numPolyVoices) ? defaultVoiceCount : count;
}

int Synth::voiceModeFromVar (const juce::var& value) noexcept
{
    if (value.isVoid() || value.isUndefined())
        return defaultVoiceMode;

    // Passed on without a range check, because findVoiceToSteal has an answer for every number.
    return static_cast<int> (value);
}

void Synth::refreshVoiceSettings()
{
    // The note code reads these cached numbers, not the settings themselves. A new count affects
    // the active list only at the next rebuild, while a new mode applies from the next steal.
    voiceCountCache = voiceCountFromVar (voiceCount.getValue());
    voiceModeCache = voiceModeFromVar (voiceMode.getValue());
}

bool Synth::isLayerSwitchOn (int) const noexcept
{
    return false;
}

bool Synth::isMonoLayerSwitchOn() const noexcept
{
    const int layer = monoLayer.load();
    // Mono off stores layer -1, which fails the range test before isLayerSwitchOn is asked.
    return (layer == 0 || layer == 1) && isLayerSwitchOn (layer);
}
} // namespace brc
