/*
 * Turns a connection's amount and invert properties into one signed gain. The connection
 * constructor binds both values to the tree and computes the gain once; later changes arrive
 * through valueChanged and take the same updateGain path. A fixed cable binds nothing, so its gain
 * stays 1.
 */
#include "graph/AudioCable.h"

#include "core/Identifiers.h"
#include "graph/AudioModule.h"

#include <cmath>
#include <limits>

namespace brc
{
AudioCable::AudioCable (Input* destinationInput, Output* sourceOutput)
    : source (sourceOutput), destination (destinationInput)
{
}

AudioCable::AudioCable (const juce::String& connectionUuid, const juce::ValueTree& connectionState,
                        juce::UndoManager* undoManager, Input* destinationInput, Output* sourceOutput)
    : uuid (connectionUuid), source (sourceOutput), destination (destinationInput)
{
    // getPropertyAsValue is non-const, hence this handle, which shares the connection's underlying
    // tree.
    auto state = connectionState;
    amount.referTo (state.getPropertyAsValue (ids::amount, undoManager, false));
    invert.referTo (state.getPropertyAsValue (ids::invert, nullptr, false));
    // Listeners hear only later changes, so the initial gain is computed here.
    updateGain();
    amount.addListener (this);
    invert.addListener (this);
}

AudioCable::~AudioCable()
{
    amount.removeListener (this);
    invert.removeListener (this);
}

float AudioCable::computeGain (const juce::var& amountValue, const juce::var& invertValue) noexcept
{
    // A tree without "amount" plays at the same 1.0 that the connection and the editor show.
    const double amountAsDouble = amountValue.isVoid() ? 1.0 : static_cast<double> (amountValue);
    float value = 0.0f;

    // Narrowing a double beyond float range is undefined: 1e39 is finite yet too large, so it
    // yields 0.
    if (std::isfinite (amountAsDouble) && std::abs (amountAsDouble) <= static_cast<double> (std::numeric_limits<float>::max()))
        value = static_cast<float> (amountAsDouble);

    return static_cast<bool> (invertValue) ? -value : value;
}

void AudioCable::valueChanged (juce::Value&)
{
    updateGain();
}

void AudioCable::updateGain()
{
    // Stored before the notification, so the owner can already read the new gain.
    gain.store (computeGain (amount.getValue(), invert.getValue()), std::memory_order_relaxed);

    // The destination's summing plan keeps a copy of the gain.
    if (destination != nullptr && destination->owner != nullptr)
        destination->owner->cableGainChanged (*this);
}
} // namespace brc
