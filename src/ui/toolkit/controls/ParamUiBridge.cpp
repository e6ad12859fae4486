#include "ui/toolkit/controls/ParamUiBridge.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace brc
{
/** The one timer that drains the pending changes of every bridge. The list of bridges is only
    touched on the message thread; other threads only write a bridge's atomics. */
class ParamUiDispatcher : private juce::Timer
{
public:
    /** Set after any bridge stored a change from another thread: a tick with nothing pending
        returns at once instead of visiting every bridge. */
    static inline std::atomic<bool> anyPending { false };

    // Made with the first bridge and deleted with the last, so no timer outlives JUCE.
    static void add (ParamUiBridge* bridge)
    {
        if (instance == nullptr)
            instance = new ParamUiDispatcher();

        instance->bridges.push_back (bridge);

        if (! instance->isTimerRunning())
            instance->startTimerHz (60);
    }

    static void remove (ParamUiBridge* bridge)
    {
        if (instance == nullptr)
            return;

        auto& list = instance->bridges;
        list.erase (std::remove (list.begin(), list.end(), bridge), list.end());

        if (list.empty() && ! instance->delivering)
        {
            delete instance;
            instance = nullptr;
        }
    }

    static void deliverAllOf()
    {
        if (instance != nullptr)
            instance->deliverAll();
    }

private:
    ParamUiDispatcher() = default;
    ~ParamUiDispatcher() override { stopTimer(); }

    void deliverAll()
    {
        if (! anyPending.exchange (false, std::memory_order_acq_rel))
            return;

        // A delivery may create or destroy bridges; work on a copy and re-check membership.
        const auto snapshot = bridges;
        delivering = true;

        for (auto* bridge : snapshot)
            if (std::find (bridges.begin(), bridges.end(), bridge) != bridges.end())
                bridge->deliverPending();

        delivering = false;

        if (bridges.empty())
        {
            instance = nullptr;
            delete this;
        }
    }

    void timerCallback() override { deliverAll(); }

    static inline ParamUiDispatcher* instance = nullptr;
    std::vector<ParamUiBridge*> bridges;
    bool delivering = false;
};

namespace
{
std::uint64_t pack (float value, int source) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return (std::uint64_t (bits) << 32) | std::uint32_t (source);
}

void unpack (std::uint64_t word, float& value, int& source) noexcept
{
    const auto bits = std::uint32_t (word >> 32);
    std::memcpy (&value, &bits, sizeof (value));
    source = (int) std::uint32_t (word & 0xffffffffu);
}
} // namespace

ParamUiBridge::ParamUiBridge (AudioParam* p, Receiver r)
    : param (p), receiver (std::move (r))
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (param == nullptr)
        return;

    ParamUiDispatcher::add (this);
    param->addListener (this);
}

ParamUiBridge::~ParamUiBridge()
{
    JUCE_ASSERT_MESSAGE_THREAD
    stopListeningToAllParams();

    if (param != nullptr)
        ParamUiDispatcher::remove (this);
}

void ParamUiBridge::audioParamChanged (const juce::String&, int, float value, int source)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (ownWriteDepth > 0)
            return;

        // A newer change supersedes anything still pending from another thread.
        pending.store (false);

        if (receiver)
            receiver (value, source);

        return;
    }

    pendingChange.store (pack (value, source), std::memory_order_relaxed);
    pending.store (true, std::memory_order_release);
    ParamUiDispatcher::anyPending.store (true, std::memory_order_release);
    numDeferred.fetch_add (1, std::memory_order_relaxed);
}

void ParamUiBridge::deliverPending()
{
    if (! pending.exchange (false, std::memory_order_acquire))
        return;

    float value = 0.0f;
    int source = 0;
    unpack (pendingChange.load (std::memory_order_relaxed), value, source);

    if (receiver)
        receiver (value, source);
}

void ParamUiBridge::deliverAllPending()
{
    ParamUiDispatcher::deliverAllOf();
}
} // namespace brc
