/*
 * Holds four pages as children and switches between them, at once or with a slide. The pages share
 * one context, whose changeState callback leads back to this component. A switch updates the
 * current state, runs the leave and enter hooks, then moves the pages; after a slide a delayed
 * call hides the old one. When the manager already holds chords, the constructor picks the success
 * page but leaves its onEnter to the first resized.
 */
#include "ui/lab/ChordDetectionComponent.h"

#include "chords/ChordManager.h"
#include "core/Engine.h"
#include "ui/toolkit/controls/SafeAsyncCall.h"

namespace brc
{
ChordDetectionComponent::ChordDetectionComponent (Engine& e, EditorInterface& editor) :
    engine (e),
    context (e),
    idle (e, context),
    processing (e, context),
    success (e, context, editor),
    error (e, context)
{
    context.changeState = [this] (State state, bool animate) { changeState (state, animate); };

    for (auto* page : std::initializer_list<juce::Component*> { &idle, &processing, &success, &error })
        addChildComponent (*page);

    auto& manager = engine.getChordManager();

    if (manager.hasDetectedChords())
    {
        context.chords = manager.getDetectedChords();

        if (const auto source = manager.getDetectedChordsSourceFile(); source.isNotEmpty())
            context.filePath = source;

        success.setVisible (true);
        currentState = State::FinishedSuccess;
        // The component has no size yet, so entering waits until resized has given the page its
        // bounds.
        enterPending = true;
    }
    else
    {
        idle.setVisible (true);
    }
}

ChordDetectionComponent::~ChordDetectionComponent()
{
    // The callback captures this, so it is dropped before the pages and the context are destroyed.
    context.changeState = nullptr;
}

ChordDetectionState* ChordDetectionComponent::getState (State state) const
{
    switch (state)
    {
        case State::Idle: return const_cast<ChordDetectionIdleState*> (&idle);
        case State::Processing: return const_cast<ChordDetectionProcessingState*> (&processing);
        case State::FinishedSuccess: return const_cast<ChordDetectionFinishedSuccessState*> (&success);
        case State::FinishedError: return const_cast<ChordDetectionFinishedErrorState*> (&error);
    }

    return nullptr;
}

void ChordDetectionComponent::changeState (State newState, bool animate)
{
    if (newState == currentState)
        return;

    auto* oldPage = getState (currentState);
    auto* newPage = getState (newState);

    if (oldPage == nullptr || newPage == nullptr)
        return;

    // Set before the hooks, so a changeState call made inside one compares against the new state.
    currentState = newState;
    oldPage->onLeave();
    newPage->onEnter();

    const auto local = getLocalBounds();
    const auto target = newPage->getSlideBounds (local);
    const auto oldBounds = oldPage->getSlideBounds (local);
    auto& animator = juce::Desktop::getInstance().getAnimator();
    // The new page may still be sliding out from an earlier switch, and that animation would fight
    // the bounds set below.
    animator.cancelAnimation (newPage, false);

    if (! animate)
    {
        animator.cancelAnimation (oldPage, false);
        oldPage->setVisible (false);
        newPage->setBounds (target);
        newPage->setAlpha (1.0f);
        newPage->setVisible (true);
        newPage->toFront (true);
        return;
    }

    const int w = getWidth();
    const bool back = newState == State::Idle;
    // At a width of 800, going forward starts the new page at +800 and sends the old one to -800;
    // going back mirrors both.
    newPage->setBounds (target.translated (back ? -w : w, 0));
    newPage->setAlpha (1.0f);
    newPage->setVisible (true);
    // Starts from the resting place, even if an unfinished slide had the page elsewhere.
    oldPage->setBounds (oldBounds);
    oldPage->setVisible (true);
    oldPage->toFront (false);
    newPage->toFront (true);
    // Start speed 1 and end speed 0 let both pages slow down together, so they stay edge to edge.
    animator.animateComponent (newPage, target, 1.0f, slideMilliseconds, false, 1.0, 0.0);
    animator.animateComponent (oldPage, oldBounds.translated (back ? w : -w, 0), 1.0f, slideMilliseconds, false, 1.0, 0.0);

    juce::Component::SafePointer<juce::Component> oldSafe (oldPage);
    // Runs 10 ms after the slide ends. If the user goes from one page to another and back within
    // that time, the first call finds its page current again and leaves it visible.
    SafeAsyncCall::after (slideMilliseconds + 10, this, [this, oldSafe]
    {
        // The page that slid out stays hidden unless it became the current one again meanwhile.
        if (oldSafe != nullptr && getState (currentState) != oldSafe.getComponent())
            oldSafe->setVisible (false);
    });
}

void ChordDetectionComponent::resized()
{
    const auto local = getLocalBounds();

    for (auto state : { State::Idle, State::Processing, State::FinishedSuccess, State::FinishedError })
        if (auto* page = getState (state))
            page->setBounds (page->getSlideBounds (local));

    if (enterPending)
    {
        // Cleared before the call, so a resize caused by onEnter does not enter the page twice.
        enterPending = false;

        if (auto* page = getState (currentState))
            page->onEnter();
    }
}
} // namespace brc
