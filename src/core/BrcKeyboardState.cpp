#include "core/BrcKeyboardState.h"

namespace brc
{
namespace
{
constexpr bool isMidiNote (int note) noexcept { return note >= 0 && note < 128; }
constexpr bool isMidiChannel (int channel) noexcept { return channel >= 1 && channel <= 16; }

constexpr std::uint16_t channelBit (int channel) noexcept
{
    return static_cast<std::uint16_t> (1u << static_cast<unsigned> (channel - 1));
}
} // namespace

BrcKeyboardState::BrcKeyboardState()
{
    listeners.ensureStorageAllocated (8);
}

BrcKeyboardState::~BrcKeyboardState() = default;

void BrcKeyboardState::addListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);

    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void BrcKeyboardState::removeListener (Listener* listener)
{
    const juce::ScopedLock sl (lock);
    const int index = listeners.indexOf (listener);

    if (index < 0)
        return;

    listeners.remove (index);

    // A call under way moves back with the listeners behind the one removed.
    for (int i = 0; i < numIterations; ++i)
        if (auto* position = iterations[(size_t) i]; position != nullptr && index <= *position)
            --*position;
}

template <typename Call>
void BrcKeyboardState::callListeners (Call&& call)
{
    int position = 0;
    const bool tracked = numIterations < (int) iterations.size();

    if (tracked)
        iterations[(size_t) numIterations++] = &position;

    for (; position < listeners.size(); ++position)
        call (*listeners.getUnchecked (position));

    if (tracked)
        iterations[(size_t) --numIterations] = nullptr;
}

void BrcKeyboardState::noteOn (int channel, int note, float velocity, bool transformerFlag, std::uint8_t kind)
{
    // A press on no MIDI channel would hand on an event that no key records and no voice can
    // release; a velocity beyond 0..1 would wrap round in the event's byte.
    if (! isMidiNote (note) || ! isMidiChannel (channel))
        return;

    const juce::ScopedLock sl (lock);

    brc::MidiEvent event (kind, note, juce::jlimit (0, 127, static_cast<int> (velocity * 127.0f)), channel);
    pendingEvents.addEvent (event);
    recordNoteOn (channel, note, velocity, transformerFlag, false, kind);
}

void BrcKeyboardState::noteOff (int channel, int note, float velocity, bool transformerFlag)
{
    if (! isMidiNote (note) || ! isMidiChannel (channel))
        return;

    const juce::ScopedLock sl (lock);

    if ((keyEntries[(size_t) note].channelMask.load() & channelBit (channel)) == 0)
        return;

    pendingEvents.addEvent (brc::MidiEvent (2, note, 0, channel));
    recordNoteOff (channel, note, velocity, transformerFlag);
}

void BrcKeyboardState::processNextEventBuffer (EventBuffer& events, int, int, bool injectPending)
{
    // The audio thread never waits: while another thread holds the lock, the block's events are
    // kept (in order) and recorded first by the next call that gets it; the waiting events stay
    // for that call too.
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
    {
        deferredEvents.appendAll (events);
        return;
    }

    if (! deferredEvents.isEmpty())
    {
        recordEvents (deferredEvents);
        deferredEvents.clear();
    }

    recordEvents (events);

    // A pass without injectPending leaves the waiting events for the next block's first pass.
    if (injectPending)
    {
        for (const auto& event : pendingEvents)
            events.addEvent (event);

        pendingEvents.clear();
    }
}

void BrcKeyboardState::recordEvents (const EventBuffer& events)
{
    for (const auto& event : events)
    {
        const int channel = event.channel;
        const int note = event.getNoteNumber();
        const float velocity = static_cast<float> (event.getVelocity()) / 127.0f;
        const bool high = event.hasHighFlag();

        switch (event.kind)
        {
            case 1:
            case 18:
            case 20:
            case 22:
                recordNoteOn (channel, note, velocity, high, false, event.kind);
                break;

            case 14:
                recordNoteOn (channel, note, velocity, high, true, event.kind);
                break;

            case 16:
            case 26:
            case 29:
                recordNoteOn (channel, note, velocity, false, false, event.kind);
                break;

            case 24:
                recordNoteOn (channel, note, velocity, false, true, event.kind);
                break;

            case 6:
                for (int n = 0; n < 128; ++n)
                    recordNoteOff (channel, n, 0.0f, false);
                break;

            case 2:
            case 15:
            case 17:
            case 19:
            case 21:
            case 23:
            case 25:
            case 27:
            case 28:
            case 30:
                recordNoteOff (channel, note, velocity, high);
                break;

            default:
                break;
        }
    }
}

void BrcKeyboardState::recordNoteOn (int channel, int note, float velocity, bool transformerFlag, bool hostFlag,
                                     std::uint8_t kind)
{
    if (! isMidiNote (note) || ! isMidiChannel (channel))
        return;

    auto& entry = keyEntries[(size_t) note];
    entry.channelMask.fetch_or (channelBit (channel));

    if (kind == 24)
    {
        entry.transformerFlag.exchange (0);
        entry.hostFlag.exchange (1);
        entry.sourceKind.exchange (24);
    }
    else if (kind == 20 && entry.sourceKind.load() == 24)
    {
        entry.transformerFlag.exchange (1);
        entry.hostFlag.exchange (0);
        entry.sourceKind.exchange (20);
    }
    else if (entry.hostFlag.load() == 0)
    {
        // A key first pressed by the host keeps that source while other presses join it.
        entry.transformerFlag.exchange (transformerFlag ? 1 : 0);
        entry.hostFlag.exchange (hostFlag ? 1 : 0);
        entry.sourceKind.exchange (kind);
    }

    // The mirror is fed its note directly rather than through its own noteOn, which would also
    // queue a message into a buffer that grows on the audio thread.
    mirror.processNextMidiEvent (juce::MidiMessage::noteOn (channel, note, juce::jlimit (0.0f, 1.0f, velocity)));

    callListeners ([&] (Listener& listener) { listener.handleNoteOn (this, channel, note, velocity, transformerFlag); });
}

void BrcKeyboardState::recordNoteOff (int channel, int note, float velocity, bool transformerFlag)
{
    if (! isMidiNote (note) || ! isMidiChannel (channel))
        return;

    auto& entry = keyEntries[(size_t) note];
    const auto bit = channelBit (channel);

    if ((entry.channelMask.load() & bit) == 0)
        return;

    if ((entry.channelMask.fetch_and (static_cast<std::uint16_t> (~bit)) & static_cast<std::uint16_t> (~bit)) == 0)
    {
        entry.transformerFlag.exchange (0);
        entry.hostFlag.exchange (0);
        entry.sourceKind.exchange (0);
    }

    mirror.processNextMidiEvent (juce::MidiMessage::noteOff (channel, note, juce::jlimit (0.0f, 1.0f, velocity)));

    callListeners ([&] (Listener& listener) { listener.handleNoteOff (this, channel, note, velocity, transformerFlag); });
}

void BrcKeyboardState::allNotesOff (int channel, bool queueReleases)
{
    const juce::ScopedLock sl (lock);
    const int first = channel <= 0 ? 1 : channel;
    const int last = channel <= 0 ? 16 : channel;

    if (! isMidiChannel (first) || ! isMidiChannel (last))
        return;

    // One look at every key; only the channels that hold it are released, in channel order.
    for (int note = 0; note < 128; ++note)
    {
        const auto held = keyEntries[(size_t) note].channelMask.load();

        if (held == 0)
            continue;

        for (int c = first; c <= last; ++c)
        {
            if ((held & channelBit (c)) == 0)
                continue;

            if (queueReleases)
            {
                MidiEvent off (2, note, 0, c);
                off.setSamplePosition (0);
                pendingEvents.addEvent (off);
            }

            recordNoteOff (c, note, 0.0f, false);
        }
    }
}

bool BrcKeyboardState::isNoteOnForChannels (int channelMask, int note) const noexcept
{
    if (static_cast<unsigned> (note) >= 128u)
        return false;

    return (keyEntries[(size_t) note].channelMask.load() & static_cast<std::uint16_t> (channelMask)) != 0;
}

void BrcKeyboardState::markHostKey (int note, std::uint8_t sourceKind)
{
    if (! isMidiNote (note))
        return;

    // A mark is a cue for the keyboards: the audio thread leaves it out rather than wait.
    const juce::ScopedTryLock sl (lock);

    if (! sl.isLocked())
        return;

    auto& entry = keyEntries[(size_t) note];

    if (entry.hostFlag.load() != 0)
        entry.sourceKind.exchange (sourceKind);
}

void BrcKeyboardState::markScaleMovedKey (int note) { markHostKey (note, 29); }
void BrcKeyboardState::markPaletteKey (int note) { markHostKey (note, 22); }

BrcKeyboardState::KeyEntry BrcKeyboardState::getKeyEntry (int note) const noexcept
{
    KeyEntry copy;

    if (isMidiNote (note))
    {
        const auto& entry = keyEntries[(size_t) note];
        copy.channelMask = entry.channelMask.load();
        copy.transformerFlag = entry.transformerFlag.load();
        copy.hostFlag = entry.hostFlag.load();
        copy.sourceKind = entry.sourceKind.load();
    }

    return copy;
}
} // namespace brc
