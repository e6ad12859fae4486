/*
 * Keeps each timer in one of three states: stopped, running at its own interval, or called from
 * one pulse shared by many. Visibility changes arrive in update(), interval changes in
 * setInterval() and global settings in rerunAll(); all end in run(), which picks the state and
 * leaves the others. The pulse exists while it has clients and copes with clients coming and going
 * inside a tick.
 */
#include "ui/toolkit/controls/TimerWhileShowing.h"

#include <algorithm>
#include <vector>

namespace brc
{
/** The one timer of the components on the shared pulse (40 Hz unless set otherwise), made with
    the first and deleted with the last. Message thread. */
class SharedPulse : private juce::Timer
{
public:
    static void add (TimerWhileShowing* client)
    {
        if (instance == nullptr)
            instance = new SharedPulse();

        auto& list = instance->clients;

        if (std::find (list.begin(), list.end(), client) == list.end())
            list.push_back (client);

        // Starting a running timer resets its countdown, so a client that joins must not delay the
        // others' next tick.
        if (! instance->isTimerRunning())
            instance->startTimer (period);
    }

    static void setPeriod (int milliseconds)
    {
        // Kept even without a pulse: the next one starts with this period.
        period = juce::jmax (1, milliseconds);

        if (instance != nullptr && instance->isTimerRunning() && instance->getTimerInterval() != period)
            instance->startTimer (period);
    }

    static int getPeriod() noexcept { return period; }

    static void remove (TimerWhileShowing* client)
    {
        if (instance == nullptr)
            return;

        auto& list = instance->clients;
        list.erase (std::remove (list.begin(), list.end(), client), list.end());

        // Inside a tick the object must survive, because timerCallback() is still on the stack;
        // that method deletes it after its loop.
        if (list.empty() && ! instance->ticking)
        {
            delete instance;
            instance = nullptr;
        }
    }

    static bool contains (const TimerWhileShowing* client)
    {
        return instance != nullptr && std::find (instance->clients.begin(), instance->clients.end(), client) != instance->clients.end();
    }

private:
    SharedPulse() = default;
    ~SharedPulse() override { stopTimer(); }

    void timerCallback() override
    {
        // A tick may add or remove clients (a page change): work on a copy, check membership.
        const auto snapshot = clients;
        ticking = true;

        // A client removed by an earlier one may already be destroyed, so it is looked up by
        // address before use. One added during the tick waits for the next.
        for (auto* client : snapshot)
            if (std::find (clients.begin(), clients.end(), client) != clients.end())
                client->timer.timerCallback();

        ticking = false;

        if (clients.empty())
        {
            instance = nullptr;
            // Nothing may touch a member after the delete.
            delete this;
        }
    }

    static inline SharedPulse* instance = nullptr;
    static inline int period = TimerWhileShowing::defaultPulseMilliseconds;
    std::vector<TimerWhileShowing*> clients;
    bool ticking = false;
};

namespace
{
/** Every timer that exists, for the changes that concern them all. Message thread. */
std::vector<TimerWhileShowing*>& allTimers()
{
    static std::vector<TimerWhileShowing*> list;
    return list;
}

bool fastTimersOnPulse = false;
} // namespace

TimerWhileShowing::TimerWhileShowing (juce::Component& watched, juce::Timer& timerToRun, int intervalMilliseconds)
    : juce::ComponentMovementWatcher (&watched),
      owner (watched),
      timer (timerToRun),
      interval (intervalMilliseconds == sharedPulse ? sharedPulse : juce::jmax (0, intervalMilliseconds))
{
    allTimers().push_back (this);
    // onShowingChanged is still empty here, so a component already showing starts its timer
    // without a notification.
    update();
}

TimerWhileShowing::~TimerWhileShowing()
{
    auto& list = allTimers();
    list.erase (std::remove (list.begin(), list.end(), this), list.end());
    // The timer is only referenced, so it must outlive this object.
    timer.stopTimer();
    SharedPulse::remove (this);
}

void TimerWhileShowing::setSharedPulseInterval (int milliseconds)
{
    SharedPulse::setPeriod (milliseconds);

    // Which short timers join the pulse depends on its period.
    if (fastTimersOnPulse)
        rerunAll();
}

void TimerWhileShowing::setFastTimersOnPulse (bool shouldJoin)
{
    if (fastTimersOnPulse == shouldJoin)
        return;

    fastTimersOnPulse = shouldJoin;
    rerunAll();
}

bool TimerWhileShowing::areFastTimersOnPulse() noexcept
{
    return fastTimersOnPulse;
}

void TimerWhileShowing::rerunAll()
{
    // A timer's run changes no other timer's registration: the list is stable meanwhile.
    for (auto* t : allTimers())
        t->run (t->showing);
}

bool TimerWhileShowing::ticksOnPulse() const noexcept
{
    // With fast timers joining and a period of 25, an interval of 20 joins, 25 keeps its own timer
    // and 0 stays stopped.
    return interval == sharedPulse || (fastTimersOnPulse && interval > 0 && interval < SharedPulse::getPeriod());
}

bool TimerWhileShowing::isOnSharedPulse() const noexcept
{
    return SharedPulse::contains (this);
}

int TimerWhileShowing::getSharedPulseInterval() noexcept
{
    return SharedPulse::getPeriod();
}

bool TimerWhileShowing::isTicking() const noexcept
{
    return timer.isTimerRunning() || SharedPulse::contains (this);
}

void TimerWhileShowing::setInterval (int intervalMilliseconds)
{
    interval = intervalMilliseconds == sharedPulse ? sharedPulse : juce::jmax (0, intervalMilliseconds);
    run (showing);
}

void TimerWhileShowing::run (bool shouldTick)
{
    if (shouldTick && ticksOnPulse())
    {
        // Stopped first, or the callback would come from two sources.
        timer.stopTimer();
        SharedPulse::add (this);
    }
    else if (shouldTick && interval > 0)
    {
        SharedPulse::remove (this);

        // update() may call this with nothing changed; a needless start would push the next tick
        // back.
        if (! timer.isTimerRunning() || timer.getTimerInterval() != interval)
            timer.startTimer (interval);
    }
    else
    {
        timer.stopTimer();
        SharedPulse::remove (this);
    }
}

void TimerWhileShowing::update()
{
    const bool nowShowing = owner.isShowing();
    run (nowShowing);

    if (nowShowing == showing)
        return;

    // Stored before the callback, so isShowing() and setInterval() called from it work with the
    // new state.
    showing = nowShowing;

    if (onShowingChanged)
        onShowingChanged (showing);
}
} // namespace brc
