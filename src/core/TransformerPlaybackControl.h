#pragma once

namespace brc
{
/** The processor's two transformer switches, set by the chord manager whenever the application
    settings "disableTransformerOnPlayback" and "outputTransformerMidi" change. It finds them by
    a dynamic cast of the engine's processor. Any thread; both are atomic exchanges. */
class TransformerPlaybackControl
{
public:
    virtual ~TransformerPlaybackControl() = default;

    /** Switch the active transformer off when the host starts playing or jumps back. */
    virtual void setDisableTransformerOnPlayback (bool shouldDisable) = 0;

    /** Replace the host's MIDI output with the transformer's notes. */
    virtual void setOutputTransformerMidi (bool shouldOutput) = 0;
};
} // namespace brc
