#pragma once

#include "params/AudioParam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace brc
{
/**
    Brings a parameter's changes to a control on the message thread only. It listens to the
    parameter; a change made on the message thread is delivered at once (synchronously, as the
    parameter calls it), a change made on any other thread (a host automating from its audio
    thread, a worker) only stores the newest plain value and source in atomics, and one shared
    60 Hz message-thread timer hands the newest pending value to the control. Changes that come
    faster than that are coalesced: the control sees the latest one.

    It also tells a control's own writes apart from everyone else's: a write made inside
    beginOwnWrite / endOwnWrite (ScopedOwnWrite) is not delivered back to its control, while a
    change with the same source code made by another control is.

    The other thread's side takes no lock, allocates nothing and never touches a component.
    Construction, destruction and delivery: message thread. Destruction unregisters from the
    parameter first (after which no callback of the parameter reaches the bridge).
*/
class ParamUiBridge : private AudioParam::Listener
{
public:
    using Receiver = std::function<void (float plainValue, int source)>;

    /** Listens to the parameter (may be null: the bridge then never delivers). */
    ParamUiBridge (AudioParam* param, Receiver receiver);
    ~ParamUiBridge() override;

    AudioParam* getParam() const noexcept { return param; }

    /** Marks a write of the control itself; its notification is not delivered back. */
    struct ScopedOwnWrite
    {
        explicit ScopedOwnWrite (ParamUiBridge& b) : bridge (b) { ++bridge.ownWriteDepth; }
        ~ScopedOwnWrite() { --bridge.ownWriteDepth; }
        ParamUiBridge& bridge;
    };

    /** Delivers a pending change now (the timer does this; tests may call it). */
    void deliverPending();

    /** Delivers every pending change of every bridge of the process. Message thread. */
    static void deliverAllPending();

    /** How many changes arrived off the message thread, and how many deliveries ran (tests). */
    int getNumDeferred() const noexcept { return numDeferred.load(); }

private:
    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;

    AudioParam* param;
    Receiver receiver;
    int ownWriteDepth = 0;

    // The newest change from another thread: value bits and source in one word, so a delivery
    // never pairs a value with another change's source.
    std::atomic<bool> pending { false };
    std::atomic<std::uint64_t> pendingChange { 0 };
    std::atomic<int> numDeferred { 0 };

    friend class ParamUiDispatcher;

    JUCE_DECLARE_NON_COPYABLE (ParamUiBridge)
};
} // namespace brc
