/*
 * Carries short diagnostic lines from real-time threads to the program log without making those
 * threads wait. A poster composes its line on the stack, passes its topic's one-second gate and
 * copies the text into a ring of 64 slots, which a message-thread timer later drains into the
 * logger. Each slot's sequence number hands it from producer to consumer and back, so several
 * threads may post at once but only one may drain. Lines stopped by the gate or by a full ring
 * survive as a count on their topic.
 */
#include "dsp/sources/SamplerAudioLog.h"

#include <cmath>
#include <cstring>

namespace brc
{
JUCE_IMPLEMENT_SINGLETON (SamplerAudioLog)

//==============================================================================
SamplerAudioLog::Line& SamplerAudioLog::Line::operator<< (const char* s) noexcept
{
    if (s == nullptr)
        return *this;

    // The array has one character more than maxLineLength, so the terminator still fits when used
    // reaches 255.
    while (*s != 0 && used < maxLineLength)
        text[(size_t) used++] = *s++;

    text[(size_t) used] = 0;
    return *this;
}

SamplerAudioLog::Line& SamplerAudioLog::Line::operator<< (int value) noexcept
{
    char digits[16];
    int count = 0;
    // Widened before negating, because the magnitude of the most negative int does not fit in an
    // int.
    auto magnitude = value < 0 ? -(long long) value : (long long) value;

    // Digits come out lowest first and are reversed below; testing at the end lets 0 still produce
    // one digit.
    do
    {
        digits[count++] = (char) ('0' + (int) (magnitude % 10));
        magnitude /= 10;
    } while (magnitude > 0 && count < 15);

    char out[18];
    int n = 0;

    if (value < 0)
        out[n++] = '-';

    while (count > 0)
        out[n++] = digits[--count];

    out[n] = 0;
    return operator<< (static_cast<const char*> (out));
}

SamplerAudioLog::Line& SamplerAudioLog::Line::operator<< (float value) noexcept
{
    if (std::isnan (value))
        return operator<< ("nan");

    if (std::isinf (value))
        return operator<< (value < 0.0f ? "-inf" : "inf");

    if (value < 0.0f)
    {
        operator<< ("-");
        value = -value;
    }

    // Up to six decimals, trailing zeros removed; very large values are written in whole
    // millions so that the integer part fits.
    if (value >= 2.0e9f)
        return operator<< ((int) (value / 1.0e6f)) << "e6";

    auto whole = (int) value;
    // Rounding can reach a full million: the float just below 3 leaves 0.99999976, which becomes
    // 1000000, and the carry below turns that into 3.
    auto fraction = (int) std::lround ((double) (value - (float) whole) * 1.0e6);

    if (fraction >= 1000000)
    {
        ++whole;
        fraction -= 1000000;
    }

    operator<< (whole);

    if (fraction > 0)
    {
        char decimals[8];
        decimals[0] = '.';

        // Filling from the right keeps leading zeros: 1.05 gives fraction 50000, written as
        // ".050000" and then trimmed to ".05".
        for (int i = 6; i >= 1; --i)
        {
            decimals[i] = (char) ('0' + fraction % 10);
            fraction /= 10;
        }

        int last = 6;

        while (last > 1 && decimals[last] == '0')
            --last;

        decimals[last + 1] = 0;
        operator<< (static_cast<const char*> (decimals));
    }

    return *this;
}

//==============================================================================
SamplerAudioLog::SamplerAudioLog()
{
    // A slot is free for position p when its sequence equals p, so slot i starts out free for
    // position i.
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i].sequence.store (i, std::memory_order_relaxed);

    startTimer (250);
}

SamplerAudioLog::~SamplerAudioLog()
{
    stopTimer();
    clearSingletonInstance();
}

SamplerAudioLog& SamplerAudioLog::instance()
{
    return *getInstance();
}

void SamplerAudioLog::post (Topic topic, const Line& line) noexcept
{
    // Looks the instance up without creating it, since creation allocates and starts a timer.
    if (auto* log = getInstanceWithoutCreating())
        log->postLine (topic, line);
}

void SamplerAudioLog::postLine (Topic topic, const Line& line) noexcept
{
    auto& t = topics[(size_t) topic];
    const auto clock = clockOverride.load();
    const auto now = clock != nullptr ? clock() : juce::Time::getMillisecondCounter();

    if (t.posted.load (std::memory_order_acquire))
    {
        auto last = t.lastPostMs.load (std::memory_order_relaxed);

        // The unsigned difference survives the clock's wrap: from 4294967000 to 200 it is 496 ms.
        // When several threads find the interval over, the exchange lets one through and the
        // others are counted.
        if (now - last < topicIntervalMs || ! t.lastPostMs.compare_exchange_strong (last, now))
        {
            t.suppressed.fetch_add (1, std::memory_order_relaxed);
            return;
        }
    }
    else
    {
        bool expected = false;

        if (! t.posted.compare_exchange_strong (expected, true, std::memory_order_acq_rel))
        {
            t.suppressed.fetch_add (1, std::memory_order_relaxed);
            return;
        }

        t.lastPostMs.store (now, std::memory_order_relaxed);
    }

    const int dropped = t.suppressed.exchange (0, std::memory_order_relaxed);

    if (dropped > 0)
    {
        Line withCount (line);
        withCount << " (" << dropped << " similar lines suppressed)";

        // The count was already taken out of the topic, so a failed push puts it back plus this
        // line: 3 becomes 4. The topic's interval has started anyway, so the next attempt waits a
        // second.
        if (! tryPush (withCount.c_str(), withCount.length()))
            t.suppressed.fetch_add (dropped + 1, std::memory_order_relaxed);

        return;
    }

    if (! tryPush (line.c_str(), line.length()))
        t.suppressed.fetch_add (1, std::memory_order_relaxed);
}

// A bounded queue for many producers and one consumer: every slot carries a sequence number
// that tells whether it is free for the producer of a position or filled for the consumer.
bool SamplerAudioLog::tryPush (const char* text, int length) noexcept
{
    auto position = enqueuePosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& slot = slots[position % slots.size()];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);
        const auto difference = (std::ptrdiff_t) sequence - (std::ptrdiff_t) position;

        // Winning the exchange reserves the slot for this thread alone, and only then is the text
        // written. The release store afterwards publishes the finished text to tryPop.
        if (difference == 0)
        {
            if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                const auto n = (size_t) juce::jlimit (0, maxLineLength, length);
                std::memcpy (slot.text.data(), text, n);
                slot.text[n] = 0;
                slot.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            // The slot still holds a line from the previous lap. With 64 lines unread, position 64
            // meets slot 0 at sequence 1, so the ring is full.
            return false;
        }
        else
        {
            position = enqueuePosition.load (std::memory_order_relaxed);
        }
    }
}

bool SamplerAudioLog::tryPop (char* destination) noexcept
{
    auto& slot = slots[dequeuePosition % slots.size()];
    const auto sequence = slot.sequence.load (std::memory_order_acquire);

    if ((std::ptrdiff_t) sequence - (std::ptrdiff_t) (dequeuePosition + 1) < 0)
        return false;

    // Copies the whole slot, so destination needs maxLineLength + 1 characters.
    std::memcpy (destination, slot.text.data(), slot.text.size());
    // Frees the slot for the producer one lap on: slot 0, read at position 0, next accepts
    // position 64. This must follow the copy, or a producer could overwrite the text being read.
    slot.sequence.store (dequeuePosition + slots.size(), std::memory_order_release);
    ++dequeuePosition;
    return true;
}

void SamplerAudioLog::flush()
{
    char text[maxLineLength + 1];

    while (tryPop (text))
        juce::Logger::writeToLog (juce::String::fromUTF8 (text));
}

void SamplerAudioLog::resetRateLimits() noexcept
{
    for (auto& t : topics)
    {
        // Sends the next line through the first-post branch of postLine, which ignores lastPostMs.
        t.posted.store (false);
        t.suppressed.store (0);
    }
}
} // namespace brc
