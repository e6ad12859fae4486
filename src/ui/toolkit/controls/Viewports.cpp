/*
 * Forwards scrolling: one viewport moves its partner to the same position, with syncing raised so
 * that a mutual partner's answer is dropped, and the other calls a callback.
 */
#include "ui/toolkit/controls/Viewports.h"

SyncedViewport::SyncedViewport (juce::Viewport* partnerToFollow) : partner (partnerToFollow) {}

void SyncedViewport::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    if (partner == nullptr || syncing)
        return;

    const juce::ScopedValueSetter<bool> guard (syncing, true);
    partner->setViewPosition (area.getX(), area.getY());
}

namespace brc
{
void ScrollSyncViewport::visibleAreaChanged (const juce::Rectangle<int>& area)
{
    if (onVisibleAreaChanged)
        onVisibleAreaChanged (area);
}
} // namespace brc
