#pragma once

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstddef>

namespace brc
{
/**
    The log path for what the sample players notice on the audio thread (no mapping loaded, a
    busy mapping lock, no sample for a note, values that are not numbers).

    The audio thread must not write to the log itself: the program's logger locks a mutex and
    writes to disk. Instead a line is composed in fixed storage on the caller's stack (Line) and
    posted into a bounded lock-free queue; a timer on the message thread takes the lines out and
    hands them to juce::Logger::writeToLog, which the program's logger sits behind.

    Lines are rate-limited per topic: after a line of a topic has been posted, further lines of
    the same topic within the next second are only counted, and the next line that passes
    carries " (N similar lines suppressed)". A full queue drops the line and counts it the same
    way. So a condition that repeats every block leaves one line per second in the log instead
    of hundreds.

    Threads: instance() and flush() on the message thread (the sampler modules make the instance
    when they are constructed); post() on any thread, lock-free and allocation-free, and it
    silently drops the line when no instance exists yet.
*/
class SamplerAudioLog : private juce::Timer,
                        public juce::DeletedAtShutdown
{
    static inline std::atomic<juce::uint32 (*)()> clockOverride { nullptr };

public:
    /** What a line is about; each topic has its own rate limit. */
    enum class Topic
    {
        mappingBusy,
        noMapping,
        noSampleForNote,
        sampleEntryEmpty,
        sampleMissingInRender,
        previousSampleMissing,
        nonFiniteValue,
        mappingLookup,
        numTopics
    };

    static constexpr int maxLineLength = 255;
    static constexpr int queueCapacity = 64;
    static constexpr juce::uint32 topicIntervalMs = 1000;

    /** The clock of the rate limits, in milliseconds: juce::Time::getMillisecondCounter unless a
        test gives another (null gives it back). Any thread. */
    using Clock = juce::uint32 (*)();
    static void setClock (Clock clock) noexcept { clockOverride.store (clock); }

    /** A log line under construction in fixed storage; longer text is cut at maxLineLength
        characters. Never allocates. */
    class Line
    {
    public:
        Line() noexcept { text[0] = 0; }

        Line& operator<< (const char* s) noexcept;
        Line& operator<< (const juce::String& s) noexcept { return operator<< (s.toRawUTF8()); }
        Line& operator<< (int value) noexcept;
        Line& operator<< (float value) noexcept;

        const char* c_str() const noexcept { return text.data(); }
        int length() const noexcept { return used; }

    private:
        std::array<char, (size_t) maxLineLength + 1> text {};
        int used = 0;
    };

    /** The instance, made on first use. Message thread (it starts a timer). */
    static SamplerAudioLog& instance();

    /** Queues the line unless its topic posted a line less than a second ago or the queue is
        full; either way the drop is counted. Any thread, audio thread included; no lock, no
        allocation. Without an instance the line is dropped. */
    static void post (Topic topic, const Line& line) noexcept;

    /** Writes every queued line to juce::Logger now. Message thread. */
    void flush();

    /** Forgets the rate limits, so that the next line of every topic passes (tests). Message
        thread. */
    void resetRateLimits() noexcept;

    ~SamplerAudioLog() override;

    JUCE_DECLARE_SINGLETON (SamplerAudioLog, false)

private:
    SamplerAudioLog();

    void timerCallback() override { flush(); }
    void postLine (Topic topic, const Line& line) noexcept;
    bool tryPush (const char* text, int length) noexcept;
    bool tryPop (char* destination) noexcept;

    struct Slot
    {
        std::atomic<std::size_t> sequence { 0 };
        std::array<char, (size_t) maxLineLength + 1> text {};
    };

    struct TopicState
    {
        std::atomic<juce::uint32> lastPostMs { 0 };
        std::atomic<bool> posted { false };
        std::atomic<int> suppressed { 0 };
    };

    std::array<Slot, queueCapacity> slots;
    std::atomic<std::size_t> enqueuePosition { 0 };
    std::size_t dequeuePosition = 0;
    std::array<TopicState, (size_t) Topic::numTopics> topics;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerAudioLog)
};
} // namespace brc
