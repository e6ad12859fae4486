#pragma once

#include "ui/lab/ChordDetectionFinishedSuccessState.h"
#include "ui/lab/ChordDetectionIdleState.h"
#include "ui/lab/ChordDetectionProcessingState.h"

#include <map>

namespace brc
{
class EditorInterface;

/**
    The Lab's detection page: one of the four detection states at a time (waiting, analysing,
    the chords found, an error), sliding from one to the next (500 ms; forward to the left, back
    to the waiting page to the right). A detection result kept by the chord manager brings the
    success page back at construction; it is entered after the first layout. Message thread.
*/
class ChordDetectionComponent : public juce::Component
{
public:
    using State = ChordDetectionStateId;

    ChordDetectionComponent (Engine& engine, EditorInterface& editor);
    ~ChordDetectionComponent() override;

    /** Shows that state (nothing when it is the current one); animate slides. */
    void changeState (State newState, bool animate);
    State getCurrentState() const noexcept { return currentState; }

    ChordDetectionContext& getContext() noexcept { return context; }
    ChordDetectionState* getState (State state) const;

    void resized() override;

    static constexpr int slideMilliseconds = 500;

private:
    Engine& engine;
    State currentState = State::Idle;
    ChordDetectionContext context;
    ChordDetectionIdleState idle;
    ChordDetectionProcessingState processing;
    ChordDetectionFinishedSuccessState success;
    ChordDetectionFinishedErrorState error;
    bool enterPending = false;
};
} // namespace brc
