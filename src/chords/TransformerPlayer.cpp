/*
 * Turns palette key presses into per-pitch schedules and the schedules into events. Each block
 * goes through applyPendingChanges, then renderChord for its keys, then finishBlock, which drains
 * the queues. Requests from other threads arrive as atomics and take effect only in those steps. A
 * pitch whose note-off cannot go out at once is kept in flushMarks, with flushRequested raised,
 * until a block end has room for it. A strum or playlist chord still held during a switch moves to
 * heldRelease, apart from the stored chord.
 */
#include "chords/TransformerPlayer.h"
#include "core/MessageThread.h"

#include "chords/TransformerConfig.h"
#include "chords/TransformerConfigList.h"
#include "chords/TransformerEvents.h"
#include "core/BrcKeyboardState.h"

#include <algorithm>

namespace brc
{
namespace
{
// Used by flushNotes only; a pitch that finds no room is marked instead, and finishBlock later
// sends it as a kind 21 event.
MidiEvent flushNoteOff (int pitch) noexcept
{
    return MidiEvent (2, pitch, 0, 1);
}
} // namespace

TransformerPlayer::TransformerPlayer (TransformerConfigList& configs, BrcKeyboardState& keyboard,
                                      ChordNotifications& notificationTarget)
    : configList (configs), keyboardState (keyboard), notifications (notificationTarget)
{
}

TransformerPlayer::~TransformerPlayer() = default;

//==============================================================================
TransformerConfig* TransformerPlayer::activate (int blackKey)
{
    // The published table allows one reader, the audio thread, so the message thread searches the
    // objects instead. Zero octaves up and down means that only the exact key matches.
    auto* config = brc::isMessageThread()
                       ? configList.findByBlackKeyOnMessageThread (blackKey, 0, 0)
                       : configList.findByBlackKey (blackKey, 0, 0);

    if (config == nullptr)
        return nullptr;

    // The exchange hands each caller the key it replaced, so two threads switching at once cannot
    // both announce the same deactivation. Requesting the key that is already active announces
    // nothing.
    const int previous = activeKey.exchange (blackKey);

    if (previous != blackKey)
    {
        notifications.notify (ChordNotifications::Type::transformerActivated, blackKey);

        if (previous != -1)
            notifications.notify (ChordNotifications::Type::transformerDeactivated, previous);
    }

    return config;
}

void TransformerPlayer::deactivate()
{
    // Two calls in a row count and announce one deactivation, because the second gets -1 back.
    const int previous = activeKey.exchange (-1);

    if (previous == -1)
        return;

    ++deactivations;
    notifications.notify (ChordNotifications::Type::transformerDeactivated, previous);
}

void TransformerPlayer::reloadActiveConfig()
{
    // A count instead of a flag: applyPendingChanges compares it with appliedReloads, so three
    // requests between two blocks lead to one reload and none is missed.
    if (activeKey.load() != -1)
        ++reloadRequests;
}

void TransformerPlayer::activatePerformanceTransformer (int kind, int pitch, int velocity)
{
    if (kind == 3)
    {
        reverseKey.store (pitch);
        reverseOn.store (true);
        flat.reverse.store (true);
        strum.reverse.store (true);
        arp.reverse.store (true);
        playlist.reverse.store (true);
        // Stored last, so that an audio thread that sees this request also finds reverse switched
        // on in every transformer when it renders the held chord again.
        reverseClearRequested.store (true);
    }
    else if (kind == 4)
    {
        keyRampKey.store (pitch);
        // Keeps velocity / 127 within 0 to 1 for keyRampSeconds.
        keyRampVelocity.store (juce::jlimit (0, 127, velocity));
        keyRampOn.store (true);
        flat.keyRamp.store (true);
        strum.keyRamp.store (true);
        arp.keyRamp.store (true);
        playlist.keyRamp.store (true);
        // Counted after keyRampOn is set: stepKeyRamp takes up each new count once and starts
        // nothing if it finds the ramp off.
        keyRampStarts.fetch_add (1); // the audio thread starts the ramp from 0 at its next block end
    }

    notifications.notify (ChordNotifications::Type::performanceActivated, pitch, kind);
}

void TransformerPlayer::deactivatePerformanceTransformer (int kind, int pitch)
{
    if (kind == 3)
    {
        reverseOn.store (false);
        reverseKey.store (-1);
        flat.reverse.store (false);
        strum.reverse.store (false);
        arp.reverse.store (false);
        playlist.reverse.store (false);
    }
    else if (kind == 4)
    {
        keyRampOn.store (false);
        keyRampKey.store (-1);
        flat.keyRamp.store (false);
        strum.keyRamp.store (false);
        arp.keyRamp.store (false);
        playlist.keyRamp.store (false);
    }

    notifications.notify (ChordNotifications::Type::performanceDeactivated, pitch, kind);
}

//==============================================================================
void TransformerPlayer::applyPendingChanges (EventBuffer& out) noexcept
{
    // The flush comes before a switch. It clears keyHeld, so a switch in the same block finds no
    // held chord to carry over or to render again.
    if (flushAllRequested.exchange (false))
        flushNotes (out);

    const int requested = activeKey.load();

    if (requested != appliedKey)
    {
        // Must run before configure, since endActive decides by the activeType of the transformer
        // that is ending.
        if (appliedKey != -1)
            endActive (nullptr);

        appliedKey = requested;
        // Configuring the new key loads its settings anyway, so reloads requested up to now count
        // as done.
        appliedReloads = reloadRequests.load();

        if (appliedKey != -1)
        {
            configure (appliedKey, false);
            // A switch to type 0, 1 or 2 does not start the held chord again. If configure finds
            // no config, activeType is still flatType (5), and the held chord is rendered flat.
            rerenderRequested.store (hasStoredChord && keyHeld && activeType > 2);
        }
    }
    else if (appliedReloads != reloadRequests.load())
    {
        appliedReloads = reloadRequests.load();

        if (appliedKey != -1)
            configure (appliedKey, true);
    }

    if (reverseClearRequested.exchange (false))
    {
        for (auto& queue : pitchQueues)
            queue.clear();

        // Only asks for it; finishBlock renders the chord after the block's keys and flushed
        // note-offs.
        if (hasStoredChord && keyHeld)
            rerenderRequested.store (true);
    }
}

TransformerConfig* TransformerPlayer::currentConfig() noexcept
{
    return appliedKey == -1 ? nullptr : configList.findByBlackKey (appliedKey, 0, 0);
}

void TransformerPlayer::configure (int blackKey, bool forceReload) noexcept
{
    // Without a config nothing changes, and the type set before the call stays in force.
    auto* config = configList.findByBlackKey (blackKey, 0, 0);

    if (config == nullptr)
        return;

    activeType = config->type.get();
    activeTypeShared.store (activeType);
    flat.pitchBend = strum.pitchBend = arp.pitchBend = playlist.pitchBend = pitchBend.load();
    flat.modWheel = strum.modWheel = arp.modWheel = playlist.modWheel = modWheel.load();
    playlist.scaleRoot = scaleRoot.load();
    playlist.scaleMask = scaleMask.load();

    // The key is kept rather than the config: render looks the strum's config up anew each time,
    // so a list rebuilt in between leaves no stale pointer here.
    if (activeType == 0)
        strumConfigKey = blackKey;

    if (activeType == 2)
        playlistConfigKey = blackKey;

    if (activeType == 1)
    {
        arpConfigKey = blackKey;
        // forceReload matters to the arpeggiator alone, because the strum and playlist configs are
        // fetched at each render.
        arp.configure (config, forceReload);
    }
}

// type is the one the chord was started with, which after a switch can differ from activeType.
void TransformerPlayer::clearStrumFlags (const PitchList& pitches, int type) noexcept
{
    if (type == 0)
        for (const int pitch : pitches)
            strum.clearNoteFlag (pitch);
}

void TransformerPlayer::collectChordPitches (PitchList& list) const noexcept
{
    list.clear();

    // Pitches the strum reported are taken as they are. Only the stored notes get the
    // transposition added, at its current value: note 60 with +12 gives 72.
    if (playedNotes.count > 0)
    {
        for (const int pitch : playedNotes)
            list.add (pitch);

        return;
    }

    const int t = transposition.load();

    for (int i = 0; i < storedChord.count; ++i)
        list.add (storedChord.notes[static_cast<size_t> (i)] + t);
}

void TransformerPlayer::markAllSoundingForFlush() noexcept
{
    // Only marks the pitches; the caller has to raise flushRequested, or finishBlock passes the
    // marks by.
    for (int pitch = 0; pitch < 128; ++pitch)
        if (sounding[static_cast<size_t> (pitch)])
            flushMarks[static_cast<size_t> (pitch)] = true;
}

void TransformerPlayer::endActive (EventBuffer*) noexcept
{
    // There is room for one held release. On a second switch while a chord is still carried over,
    // the older pitches are marked and end at the block end.
    if (heldRelease.present)
    {
        for (const int pitch : heldRelease.pitches)
            flushMarks[static_cast<size_t> (pitch)] = true;

        heldRelease.present = false;
    }

    // A held strum or playlist chord is carried over: renderChord ends it when its key is released
    // or the next chord starts. In all other cases, or when the chord has no pitches, everything
    // that sounds is marked.
    if ((activeType == 0 || activeType == 2) && hasStoredChord && keyHeld)
    {
        PitchList pitches;
        collectChordPitches (pitches);

        if (pitches.count > 0)
        {
            heldRelease.pitches = pitches;
            heldRelease.key = storedKey;
            heldRelease.type = storedType;
            heldRelease.present = true;
        }
        else
        {
            markAllSoundingForFlush();
        }
    }
    else
    {
        markAllSoundingForFlush();
    }

    for (const bool mark : flushMarks)
        if (mark)
            flushRequested.store (true);

    if (activeType == 1)
        arp.configure (nullptr, true); // the arpeggio ends its notes at the next block

    // Cancels whatever the old transformer still had scheduled. The endings no longer depend on
    // the queues, since they now rest on the marks and the held release.
    for (auto& queue : pitchQueues)
        queue.clear();

    // The marks were taken from these flags above, so clearing them loses no note-off. With 60, 64
    // and 67 carried over, exactly those three are set again, and all-notes-off is left out so
    // that they sound on.
    sounding.fill (false);

    if (heldRelease.present)
        for (const int pitch : heldRelease.pitches)
            sounding[static_cast<size_t> (pitch)] = true;
    else
        keyboardState.allNotesOff (0, false);

    // Flat applies until configure sets another type, which applyPendingChanges calls next if a
    // key was requested. A re-render still waiting was meant for the ended transformer and is
    // dropped.
    activeType = flatType;
    activeTypeShared.store (flatType);
    rerenderRequested.store (false);
}

//==============================================================================
bool TransformerPlayer::silence (EventBuffer& out, int pitch) noexcept
{
    // A chord note can leave the MIDI range through transposition, as 120 + 12 = 132 does. It has
    // no queue or flag, so it counts as done.
    if (pitch < 0 || pitch > 127)
        return true;

    const auto index = static_cast<size_t> (pitch);
    // Emptied first, so that nothing scheduled earlier starts the pitch again after its note-off.
    pitchQueues[index].clear();

    if (!addEventKeepingNoteOffs (out, makeTransformerNote (false, pitch, 0, 0)))
    {
        // No room even for a note-off: the pitch stays sounding and goes at the block end.
        flushMarks[index] = true;
        flushRequested.store (true);
        return false;
    }

    sounding[index] = false;
    return true;
}

void TransformerPlayer::flushNotes (EventBuffer& out) noexcept
{
    if (heldRelease.present)
    {
        for (const int pitch : heldRelease.pitches)
        {
            if (addEventKeepingNoteOffs (out, flushNoteOff (pitch)))
                sounding[static_cast<size_t> (pitch)] = false;
            else
                flushMarks[static_cast<size_t> (pitch)] = true;
        }

        heldRelease.present = false;
    }

    const auto sendOff = [this, &out] (int pitch)
    {
        const auto index = static_cast<size_t> (pitch);

        if (addEventKeepingNoteOffs (out, flushNoteOff (pitch)))
        {
            sounding[index] = false;
        }
        else
        {
            flushMarks[index] = true;
            flushRequested.store (true);
        }
    };

    // For a held chord the pitches come from the chord itself; otherwise the sounding flags tell
    // what to release.
    if (hasStoredChord && keyHeld)
    {
        PitchList pitches;
        collectChordPitches (pitches);

        for (const int pitch : pitches)
            sendOff (pitch);

        // The chord counts as let go although its key may still be down, so a later switch does
        // not carry it over.
        keyHeld = false;
    }
    else
    {
        for (int pitch = 0; pitch < 128; ++pitch)
            if (sounding[static_cast<size_t> (pitch)])
                sendOff (pitch);
    }

    // The held-release loop above only marks the pitches that found no room; this raises the
    // request for them, and for marks left from earlier blocks.
    for (bool mark : flushMarks)
        if (mark)
            flushRequested.store (true);

    for (auto& queue : pitchQueues)
        queue.clear();

    strum.clearNoteFlags();

    // Modes 1 and 3 keep their cursor over a flush; in modes such as 0 and 2 it goes back to 0.
    if (auto* config = playlistConfigKey == -1 ? nullptr : configList.findByBlackKey (playlistConfigKey, 0, 0))
        if (const int grooveMode = config->grooveMode.get(); grooveMode != 1 && grooveMode != 3)
            config->grooveCursor.store (0);

    keyboardState.allNotesOff (0, false);
}

void TransformerPlayer::endAllNotes (EventBuffer& out) noexcept
{
    flushNotes (out);
    // flushNotes does not touch the arpeggiator's own state, so the arpeggiator gets a release
    // here, without a config.
    arp.handleChord (storedChord, nullptr, 0.0f, false, 0, 0, out);
}

void TransformerPlayer::render (bool press, int type, int mode, float beat, int velocity, EventBuffer& out) noexcept
{
    // Every transformer that schedules notes does it from here.
    queuesMayHoldEntries = true;
    const int t = transposition.load();

    // The mode is checked before the type, so previews ignore the active transformer. A mode 2
    // release has nothing to do here: such chords are stored as flat, and renderChord silences
    // them itself.
    if (mode == 2)
    {
        if (press)
            playlist.renderChordAsRecorded (storedChord, beat, pitchQueues, sounding, velocity, t);

        return;
    }

    if (mode == 1)
    {
        // Releases matter here too: a preview started while strum or arpeggiator is active is
        // stored with that type, so its release arrives through render.
        flat.renderFlat (storedChord, beat, pitchQueues, sounding, press, velocity, t);
        return;
    }

    switch (type)
    {
        case 0:
            strum.renderStrummedChord (storedChord,
                                       strumConfigKey == -1 ? nullptr : configList.findByBlackKey (strumConfigKey, 0, 0),
                                       beat, pitchQueues, sounding, press, velocity, t);

            // The strum may sound other pitches than the stored notes; collectChordPitches needs
            // the ones it really played to end them.
            if (press)
                playedNotes = strum.getPlayedNotes();
            break;
        case 1:
            arp.handleChord (storedChord, arpConfigKey == -1 ? nullptr : configList.findByBlackKey (arpConfigKey, 0, 0), beat,
                             press, velocity, t, out);
            break;
        case 2:
            // Only presses arrive with an effect, since renderChord ends playlist chords by
            // silencing their pitches.
            if (const auto* config = playlistConfigKey == -1 ? nullptr : configList.findByBlackKey (playlistConfigKey, 0, 0);
                config != nullptr && press)
            {
                if (config->grooveMode.get() != 0)
                    playlist.renderWithGroove (storedChord, config, playlistGrooves.acquire(), beat, pitchQueues, sounding,
                                               velocity, t);
                else
                {
                    playlist.renderRecorded (storedChord, config, beat, pitchQueues, sounding, velocity, t);
                    playlist.noteRecordedGroove (storedChord, playlistGrooves.acquire());
                }
            }
            break;
        case flatType:
            flat.renderFlat (storedChord, beat, pitchQueues, sounding, press, velocity, t);
            break;
        default:
            break; // reverse and key ramp render nothing
    }
}

void TransformerPlayer::renderChord (const ChordNoteData& chord, int root, int key, float beat, bool noteOn,
                                     int velocity, EventBuffer& out, int mode) noexcept
{
    if (noteOn)
    {
        // The old pitches must go before storedChord is overwritten, because collectChordPitches
        // reads them from it. Pressing the same key with the same root again skips this and leaves
        // the retrigger to the transformer.
        if (hasStoredChord && (key != storedKey || root != storedRoot))
        {
            PitchList pitches;
            collectChordPitches (pitches);

            for (const int pitch : pitches)
                silence (out, pitch);

            clearStrumFlags (pitches, storedType);
        }

        // Storing a mode 2 preview as flat sends its release down the path that silences at once.
        const int type = mode == 2 ? flatType : activeType;
        storedChord.assign (chord);
        storedRoot = root;
        storedKey = key;
        storedVelocity = velocity;
        keyHeld = true;
        storedType = type;
        // render fills this again for a strum. Left over from an earlier strum, it would make
        // collectChordPitches return the old chord's pitches for the new one.
        playedNotes.clear();
        hasStoredChord = true;

        render (true, type, mode, beat, velocity, out);

        if (heldRelease.present)
        {
            // Does not use silence, which would empty the queues and flags the new chord has just
            // filled. With 60, 64, 67 carried over and 60, 65, 69 pressed, silence would cancel
            // the new 60.
            for (const int pitch : heldRelease.pitches)
                if (!addEventKeepingNoteOffs (out, makeTransformerNote (false, pitch, 0, 0)))
                {
                    flushMarks[static_cast<size_t> (pitch)] = true;
                    flushRequested.store (true);
                }

            clearStrumFlags (heldRelease.pitches, heldRelease.type);
            heldRelease.present = false;
        }

        return;
    }

    // The key was held across a switch: its chord lives in heldRelease, so this comes before the
    // stored chord is considered.
    if (heldRelease.present && key == heldRelease.key)
    {
        for (const int pitch : heldRelease.pitches)
            silence (out, pitch);

        clearStrumFlags (heldRelease.pitches, heldRelease.type);
        heldRelease.present = false;
        return;
    }

    const bool matched = hasStoredChord && key == storedKey;

    if (matched)
        keyHeld = false;

    if (storedType >= 2 && matched)
    {
        // Playlist, flat and preview chords end at once, notes not yet started included.
        PitchList pitches;
        collectChordPitches (pitches);

        for (const int pitch : pitches)
            silence (out, pitch);

        return;
    }

    if (matched)
    {
        // Passes storedType, not activeType, so that the transformer that started the chord also
        // ends it.
        render (false, storedType, mode, beat, velocity, out);
        return;
    }

    // A stale release: the key no longer owns the stored chord; cancel what it left scheduled.
    PlayedChord released;
    released.assign (chord);
    const int t = transposition.load();

    // No note-off is sent here. With key 48 held and then 50 pressed, the press of 50 already
    // silenced the chord of 48, and the release of 48 ends up in this loop.
    for (int i = 0; i < released.count; ++i)
    {
        const int pitch = released.notes[static_cast<size_t> (i)] + t;

        if (pitch >= 0 && pitch <= 127)
        {
            sounding[static_cast<size_t> (pitch)] = false;
            pitchQueues[static_cast<size_t> (pitch)].clear();
        }
    }
}

void TransformerPlayer::finishBlock (EventBuffer& out, float blockStartBeat, int numSamples) noexcept
{
    // Must come before stepKeyRamp, which adds its own controller 1 events to the same buffer;
    // read afterwards, they would pass for the host's wheel.
    for (const auto& event : out)
    {
        // The bend is a 14-bit value scaled around its centre: data2 64 with data1 0 gives 8192
        // and so 0.0, the lowest value gives -1.0, and the highest, 16383, just under 1.0.
        if (event.kind == 3 && event.data1 == 1)
            hostModWheel.store (static_cast<float> (event.data2) / 127.0f);
        else if (event.kind == 4)
            pitchBend.store (static_cast<float> (((event.data2 << 7) | event.data1) - 8192) / 8192.0f);
    }

    modWheel.store (stepKeyRamp (out, numSamples));

    // Marked pitches go into the buffer ahead of the re-render and the drains below, so an old
    // note's ending is not placed behind a new start of the same pitch.
    if (flushRequested.exchange (false))
    {
        bool left = false;

        for (int pitch = 0; pitch < 128; ++pitch)
        {
            const auto index = static_cast<size_t> (pitch);

            if (!flushMarks[index])
                continue;

            if (addEventKeepingNoteOffs (out, makeTransformerNote (false, pitch, 0, 0)))
            {
                flushMarks[index] = false;
                sounding[index] = false;
            }
            else
            {
                left = true;
            }
        }

        // Pitches without room keep their marks and are tried again at the next block end.
        if (left)
            flushRequested.store (true);
    }

    if (rerenderRequested.exchange (false) && hasStoredChord)
    {
        // The chord now belongs to the active transformer, and its release has to be handled by
        // that type. It starts again at the block's start with the velocity of its press.
        storedType = activeType;
        render (true, activeType, 0, blockStartBeat, storedVelocity, out);
    }

    // Placed after stepKeyRamp, so that the drains below work with this block's wheel and bend.
    flat.pitchBend = strum.pitchBend = arp.pitchBend = playlist.pitchBend = pitchBend.load();
    flat.modWheel = strum.modWheel = arp.modWheel = playlist.modWheel = modWheel.load();
    playlist.scaleRoot = scaleRoot.load();
    playlist.scaleMask = scaleMask.load();

    // The arpeggiator runs every block, whatever the active type, so that a detached arpeggio
    // ends its notes.
    arp.process (out, pitchQueues, sounding, blockStartBeat, numSamples);

    // The flat, strum and playlist transformers share this drain. It runs in every block with
    // anything queued, also while reverse or key ramp is the active type, so that nothing once
    // queued is left behind. With every queue empty it would do nothing, so the blocks after the
    // queues ran dry skip it until a transformer schedules again.
    if (queuesMayHoldEntries)
    {
        flat.process (out, pitchQueues, sounding, blockStartBeat, numSamples);
        // Notes scheduled for later blocks keep the flag true, so the drain goes on until the last
        // one is out.
        queuesMayHoldEntries = std::any_of (pitchQueues.begin(), pitchQueues.end(),
                                            [] (const PitchQueue& queue) { return ! queue.isEmpty(); });
    }
}

double TransformerPlayer::keyRampSeconds (double baseSeconds, int modSource, float modAmount, int velocity,
                                          float wheel, float bend) noexcept
{
    double m = 0.0;

    switch (modSource)
    {
        case 1: m = velocity / 127.0; break;
        case 2: m = wheel; break;
        case 3: m = (bend + 1.0) / 2.0; break;
        // Any other source means no modulation, and the amount is ignored.
        default: return juce::jmax (0.0, baseSeconds);
    }

    m = juce::jlimit (0.0, 1.0, m);
    const double a = modAmount;
    // With a base of 0.6 s, m = 1 and an amount of 0.5 this gives 0.3 + 0.5 * 0.02 = 0.31 s. A
    // base below 20 ms is lengthened by full modulation: 0.01 s becomes 0.02 s at amount 1.
    return juce::jmax (0.0, (1.0 - a) * baseSeconds + a * (0.02 + (baseSeconds - 0.02) * (1.0 - m)));
}

void TransformerPlayer::sendModWheel (EventBuffer& out, float value) noexcept
{
    // 0.25 gives 31.75 and is sent as 32. An unchanged level sends nothing, so a slow ramp does
    // not fill the buffer.
    const int level = juce::jlimit (0, 127, juce::roundToInt (value * 127.0f));

    if (level == sentModWheel)
        return;

    // Controller 1 on the transformers' channel, marked as theirs: the host hears the automatic
    // mod wheel with the transformer notes.
    MidiEvent wheel (3, 1, level, 16);
    wheel.setSamplePosition (0);
    wheel.setHighFlag (true);

    // Remembered only once stored: an event dropped by a full buffer is tried again in the next
    // block.
    if (addEventKeepingNoteOffs (out, wheel))
        sentModWheel = level;
}

float TransformerPlayer::stepKeyRamp (EventBuffer& out, int numSamples) noexcept
{
    const float host = hostModWheel.load();

    // Several presses between two blocks start one ramp, and a press during a running ramp starts
    // it again from 0.
    if (const auto starts = keyRampStarts.load(); starts != appliedKeyRampStarts)
    {
        appliedKeyRampStarts = starts;

        // A key pressed and let go before this block starts no ramp, but its count is used up.
        if (keyRampOn.load())
        {
            const auto* source = keyRampTimeSource.load();
            const double base = source != nullptr ? static_cast<double> (source->load()) : 0.6;
            int modSource = 0;
            float amount = 1.0f;

            if (const auto* config = configList.findByTypeOnAudioThread (static_cast<int> (TransformerType::keyRamp)))
            {
                modSource = config->rampTimeModSource.get();
                amount = config->rampTimeModAmount.get();
            }

            keyRampRise = keyRampSeconds (base, modSource, amount, keyRampVelocity.load(), host, pitchBend.load());
            keyRampElapsed = 0.0;
            keyRampRising = true;
            keyRampRiseShared.store (keyRampRise);
            // -1 equals no level, so the first value is sent even if it is the one sent last.
            sentModWheel = -1;
        }
    }

    if (keyRampRising && !keyRampOn.load())
    {
        // Let go: the wheel returns to where the host's is.
        keyRampRising = false;
        keyRampRiseShared.store (0.0);
        sendModWheel (out, host);
        sentModWheel = -1;
        return host;
    }

    // The flag stays true after the rise reaches 1, so the wheel is held at full until the key is
    // let go.
    if (!keyRampRising)
        return host;

    // A straight rise from 0 to 1 over the rise time, in steps of the controller's resolution,
    // the value at the block's start.
    const double value = keyRampRise <= 0.001 ? 1.0 : juce::jmin (1.0, keyRampElapsed / keyRampRise);
    // Advanced after the value is taken, so the first block sends 0. At 48000 Hz a block of 512
    // samples adds about 0.0107 s; with a rise of 0.6 s the second block gives 0.0178 and level 2.
    // The fallback rate prevents a division by zero.
    keyRampElapsed += numSamples / (sampleRate > 0.0 ? sampleRate : 44100.0);
    const float level = static_cast<float> (juce::roundToInt (value * 127.0)) / 127.0f;
    sendModWheel (out, level);
    // Returns the rounded level, so the transformers read the same value that is sent out.
    return level;
}

void TransformerPlayer::setTiming (double newSampleRate, double newTempo) noexcept
{
    // Kept here too, because stepKeyRamp needs it to turn samples into seconds.
    sampleRate = newSampleRate;
    tempo = newTempo;
    flat.prepare (newSampleRate, newTempo);
    strum.prepare (newSampleRate, newTempo);
    arp.prepare (newSampleRate, newTempo);
    playlist.prepare (newSampleRate, newTempo);
}
} // namespace brc
