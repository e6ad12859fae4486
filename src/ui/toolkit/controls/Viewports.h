#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A viewport that mirrors its scroll position to a partner; two pointing at each other scroll
    together (the guard stops the echo). The partner is not owned and must outlive this one or
    be cleared. Message thread only.
*/
class SyncedViewport : public juce::Viewport
{
public:
    explicit SyncedViewport (juce::Viewport* partner = nullptr);

    void setPartner (juce::Viewport* newPartner) noexcept { partner = newPartner; }

    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

private:
    juce::Viewport* partner = nullptr;
    bool syncing = false;
};

namespace brc
{
/** A viewport that reports every change of its visible area to onVisibleAreaChanged (when set),
    so that a scroll bar outside it can follow. Message thread only. */
class ScrollSyncViewport : public juce::Viewport
{
public:
    ScrollSyncViewport() = default;

    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    std::function<void (const juce::Rectangle<int>&)> onVisibleAreaChanged;
};
} // namespace brc
