/*
 * Auditions a palette by pressing up to four keys in turn through the engine's UI event queue,
 * driven by a timer. While playing, each tick moves to the next key; while releasing, ticks poll
 * until the preview key is gone; after that they go on as long as retired palettes wait to be
 * freed. A request made during the first two phases waits in queued until the release is over.
 */
#include "chords/PaletteTriggerSequencer.h"

#include "chords/ChordManager.h"
#include "core/Engine.h"

#include <cmath>

namespace brc
{
PaletteTriggerSequencer::PaletteTriggerSequencer (ChordManager& owner, Engine& ownerEngine)
    : manager (owner), engine (ownerEngine)
{
}

PaletteTriggerSequencer::~PaletteTriggerSequencer()
{
    stopTimer();
    releasing = false;
    index = -1;
    playing = false;
    queued.reset();
    // The sounding key gets no kind-34 release here: the sequencer goes only with the chord
    // manager, when the engine goes, after the audio has stopped and after the engine's event
    // queue, which no block will read again.
    soundingNote = -1;
    manager.setPreviewPalette (nullptr, 0);
}

double PaletteTriggerSequencer::intervalForTempo (double bpm) noexcept
{
    // Four beats in milliseconds: 120 bpm gives 4 / 120 * 60000 = 2000. The limits keep the
    // divisor off zero; a tempo of 0 counts as 20 and gives 12000.
    return 4.0 / juce::jlimit (20.0, 999.0, bpm) * 60000.0;
}

void PaletteTriggerSequencer::preview (std::unique_ptr<ChordPalette> palette)
{
    if (palette == nullptr)
        return;

    if (!playing && !releasing)
    {
        startPreview (std::move (palette));
        return;
    }

    // stop() clears queued, so the new palette must be stored after it; of several quick requests
    // the last one plays.
    stop();
    queued = std::move (palette);
}

void PaletteTriggerSequencer::startPreview (std::unique_ptr<ChordPalette> palette)
{
    triggerNotes.clear();
    const int base = manager.paletteBaseNote();
    const int offsets[] = { 0, 2, 4, 5 };

    // Offsets follow the chord's slot, so an empty chord leaves a gap: with base 60 and the second
    // of four chords empty, the keys are 60, 64 and 65.
    for (int i = 0; i < juce::jmin (4, palette->size()); ++i)
        if (auto* item = palette->getObjects()[i]; item != nullptr && item->notes.size() > 0)
            triggerNotes.push_back (base + offsets[i]);

    if (triggerNotes.empty())
        return;

    unpublish();
    palette->rebuildChordsCache();
    current = std::move (palette);
    manager.setPreviewPalette (current.get(), 2);
    playing = true;
    index = 0;
    triggerNote (triggerNotes.front());
    updateInterval();
}

void PaletteTriggerSequencer::updateInterval()
{
    intervalMs = intervalForTempo (manager.getTempo());
    startTimer (static_cast<int> (std::lround (intervalMs)));
}

void PaletteTriggerSequencer::triggerNote (int note)
{
    auto& queue = engine.getUiEventQueue();
    const juce::ScopedLock lock (queue.lock);
    MidiEvent press (33, note, 101, 16);
    press.setSamplePosition (0);
    queue.events.addEvent (press);
    soundingNote = note;
}

void PaletteTriggerSequencer::releaseSoundingNote()
{
    if (soundingNote < 0)
        return;

    auto& queue = engine.getUiEventQueue();
    const juce::ScopedLock lock (queue.lock);
    MidiEvent release (34, soundingNote, 0, 16);
    release.setSamplePosition (0);
    queue.events.addEvent (release);
    soundingNote = -1;
}

void PaletteTriggerSequencer::enterReleasePhase()
{
    releaseSoundingNote();
    playing = false;
    releasing = true;
    releaseTicks = 0;
    startTimer (16);
}

void PaletteTriggerSequencer::stop()
{
    queued.reset();

    if (playing || releasing)
    {
        stopTimer();
        index = -1;
        enterReleasePhase();
    }
}

void PaletteTriggerSequencer::timerCallback()
{
    freeRetired();

    if (playing)
    {
        ++index;

        if (index < static_cast<int> (triggerNotes.size()))
        {
            triggerNote (triggerNotes[static_cast<size_t> (index)]);
            updateInterval();
            return;
        }

        manager.sendMessage (makeMessage (messageIds::PalettePreviewEnded), MessageBroadcaster::sendPosted);
        queued.reset();
        enterReleasePhase();
        return;
    }

    if (releasing)
    {
        ++releaseTicks;

        // The palette stays published during this wait, which ends after 31 ticks of 16 ms, about
        // half a second, even if the key never reads -1.
        if (manager.getActivePreviewKey() != -1 && releaseTicks < 31)
            return;

        releasing = false;
        unpublish();

        if (queued != nullptr)
        {
            startPreview (std::move (queued));
            return;
        }

        // The timer must keep running while retired palettes remain, since its ticks call
        // freeRetired.
        if (retired.empty())
            stopTimer();
        return;
    }

    if (retired.empty())
        stopTimer();
}

void PaletteTriggerSequencer::unpublish()
{
    if (current == nullptr)
        return;

    if (manager.getPreviewPalette() == current.get())
        manager.setPreviewPalette (nullptr, 0);

    // The manager drops the pointer before the ticket is taken; the palette then stays alive until
    // isBlockTicketOpen denies the ticket.
    retired.push_back ({ std::move (current), manager.takeBlockTicket() });
    freeRetired();
}

void PaletteTriggerSequencer::freeRetired()
{
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [this] (const Retired& r) { return !manager.isBlockTicketOpen (r.ticket); }),
                   retired.end());
}
} // namespace brc
