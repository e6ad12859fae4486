/*
 * Keeps a parameter's plain value in step between an atomic, a PARAM child of the state tree, the
 * host and the registered listeners. Changes by program code, by the tree, by a preset and by
 * setValueFromHost meet in setValueWithSource, which stores the value and then tells the
 * listeners; setValue alone stores it and tells nobody. While the parameter writes its own child,
 * the storing flag keeps that write from coming back as a change. The tree holds plain values and
 * the host side works with 0 to 1, converted through the range.
 */
#include "params/AudioParam.h"

#include "core/Identifiers.h"
#include "params/ValueTexts.h"

#include <cmath>
#include <utility>

namespace brc
{
//==============================================================================
AudioParam::Listener::~Listener()
{
    // The derived part is already gone here, so a listener that another thread may notify has to
    // call this in its own destructor first.
    stopListeningToAllParams();
}

void AudioParam::Listener::stopListeningToAllParams()
{
    juce::Array<AudioParam*> params;

    {
        // The list is taken out under the lock and walked without it. removeListener takes the
        // parameter's lock and then this one, so holding this one across the call would reverse
        // the order and could deadlock.
        const juce::ScopedLock sl (registrationLock);
        params.swapWith (registrations);
    }

    for (auto* param : params)
        param->removeListener (this);
}

void AudioParam::Listener::registeredWith (AudioParam* param)
{
    const juce::ScopedLock sl (registrationLock);
    registrations.addIfNotAlreadyThere (param);
}

void AudioParam::Listener::unregisteredFrom (AudioParam* param)
{
    const juce::ScopedLock sl (registrationLock);
    registrations.removeFirstMatchingValue (param);
}

//==============================================================================
AudioParam::AudioParam (juce::ValueTree& params, juce::UndoManager* undoManagerToUse,
                        const juce::String& parameterID, int versionHint, const juce::String& parameterName,
                        const juce::String& unitLabel, juce::NormalisableRange<float> valueRange,
                        float defaultPlainValue, bool readsWholeNumbers, bool canBeModulated)
    : juce::RangedAudioParameter (juce::ParameterID (parameterID, versionHint), parameterName,
                                  juce::AudioProcessorParameterWithIDAttributes().withLabel (unitLabel)),
      range (std::move (valueRange)),
      defaultValue (defaultPlainValue),
      storesWholeNumbers (readsWholeNumbers),
      modulatable (canBeModulated),
      // A default outside the range (a few tables have one) is brought into it at once, so that
      // the audio thread, the host and the stored child agree from the start.
      currentValue (range.snapToLegalValue (defaultPlainValue)),
      undoManager (undoManagerToUse)
{
    // The derived class does not exist yet, so nothing on this path may call getDefaultValue,
    // which the derived classes supply; the entry takes the current value instead.
    createParamEntry (params, undoManager);
}

AudioParam::~AudioParam()
{
    // Comes first so that no tree change reaches a parameter that is being destroyed.
    paramChild.removeListener (this);

    const juce::ScopedLock sl (listenerLock);

    // Each listener forgets this parameter, or its own destructor would later call removeListener
    // on a dead object.
    for (auto* listener : listeners)
        if (listener != nullptr)
            listener->unregisteredFrom (this);

    listeners.clear();
}

//==============================================================================
void AudioParam::addListener (Listener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock sl (listenerLock);

    if (listeners.addIfNotAlreadyThere (listener))
        listener->registeredWith (this);
}

void AudioParam::removeListener (Listener* listener)
{
    // notifyListeners holds this lock during its callbacks, so a removal from another thread waits
    // for them and none follows its return. A listener may still remove itself from a callback,
    // since the same thread can take the lock again.
    const juce::ScopedLock sl (listenerLock);
    const auto index = listeners.indexOf (listener);

    if (index < 0)
        return;

    listeners.remove (index);
    listener->unregisteredFrom (this);
}

//==============================================================================
float AudioParam::getValue() const
{
    // Relaxed loads and stores keep the number whole but order nothing else, so no other data may
    // rely on it.
    return convertTo0to1 (currentValue.load (std::memory_order_relaxed));
}

void AudioParam::setValue (float newValue)
{
    if (std::isfinite (newValue))
        currentValue.store (convertFrom0to1 (newValue), std::memory_order_relaxed);
}

void AudioParam::setValueWithSource (float normalisedValue, int source)
{
    // Stored before the listeners are told, so a listener that reads the parameter sees the new
    // value.
    setValue (normalisedValue);
    notifyListeners (normalisedValue, source);
}

void AudioParam::notifyListeners (float normalisedValue, int source)
{
    if (ParamChangeSource::tellsHost (source))
    {
        // The earlier state is put back instead of false, so a nested change does not clear the
        // flag for the outer one.
        const auto wasTelling = tellingHost.exchange (true);
        sendValueChangedMessageToListeners (normalisedValue);
        tellingHost.exchange (wasTelling);
    }

    const auto id = getParameterID();
    const auto index = getParameterIndex();
    const auto plainValue = convertFrom0to1 (normalisedValue);

    const juce::ScopedLock sl (listenerLock);

    // Newest first. The count is checked again before every call, so a listener that removes
    // itself from within its callback makes the walk neither skip nor repeat another one.
    for (int i = listeners.size(); --i >= 0;)
        if (i < listeners.size())
            if (auto* listener = listeners.getUnchecked (i))
                listener->audioParamChanged (id, index, plainValue, source);
}

//==============================================================================
float AudioParam::readStoredValue() const
{
    return readStoredValue (paramChild);
}

float AudioParam::normalisedValueStoredIn (const juce::ValueTree& child) const
{
    return child.isValid() ? convertTo0to1 (readStoredValue (child)) : getDefaultValue();
}

float AudioParam::readStoredValue (const juce::ValueTree& child) const
{
    // A child without the property gives 0 and not the default, as an empty var converts to 0.0.
    const auto value = static_cast<double> (child.getProperty (ids::value));

    // A stored value that is not a number would reach the audio thread as such; a broken preset
    // falls back to the default instead.
    if (! std::isfinite (value))
        return defaultValue;

    // Whole numbers drop the fraction. The value is brought into the int range first: a cast of
    // a double outside it is undefined.
    if (storesWholeNumbers)
        return (float) static_cast<int> (std::trunc (juce::jlimit (-2147483648.0, 2147483647.0, value)));

    return (float) value;
}

void AudioParam::setValueAndStore (float value, int source)
{
    if (! std::isfinite (value) || ! paramChild.isValid())
        return;

    // Restored to its earlier state at the end, because a listener may set the parameter again
    // from its callback.
    const auto wasStoring = std::exchange (storing, true);
    // The value goes to the tree first and is read back, so the parameter ends up with what a
    // reload would give: 2.7 stored for a whole-number parameter is applied as 2, while rounding
    // would give 3. An undo runs later, with storing clear, and comes in through
    // valueTreePropertyChanged.
    paramChild.setProperty (ids::value, (double) value, undoManager);
    setValueWithSource (convertTo0to1 (readStoredValue()), source);
    storing = wasStoring;
}

void AudioParam::setValueFromHost (float normalisedValue)
{
    if (! std::isfinite (normalisedValue))
        return;

    if (paramChild.isValid())
    {
        const auto wasStoring = std::exchange (storing, true);
        // No undo manager: a host change is not an undo step. The child gets the plain value: 0.25
        // in a linear range of 0 to 200 is stored as 50.
        paramChild.setProperty (ids::value, (double) convertFrom0to1 (normalisedValue), nullptr);
        storing = wasStoring;
    }

    setValueWithSource (normalisedValue, ParamChangeSource::host);
}

void AudioParam::resetToDefault (int source)
{
    // Going through the normalised default brings it into the range: a default of 12 in a range of
    // 0 to 10 is stored as 10.
    setValueAndStore (convertFrom0to1 (getDefaultValue()), source);
}

//==============================================================================
void AudioParam::attachTo (juce::ValueTree child)
{
    // The listener sits on this ValueTree object and not on the shared node, so it is removed
    // before the assignment, which would otherwise report a redirect, and added again for the new
    // child.
    paramChild.removeListener (this);
    paramChild = std::move (child);
    paramChild.addListener (this);
}

void AudioParam::createParamEntry (juce::ValueTree& params, juce::UndoManager*)
{
    juce::ValueTree child (ids::PARAM);
    child.setProperty (ids::id, getParameterID(), nullptr);
    child.setProperty (ids::value, (double) get(), nullptr);

    // Attached after the properties are written, so these writes do not come back as changes.
    attachTo (child);
    params.appendChild (child, nullptr);
}

void AudioParam::bindToParamsTree (juce::ValueTree& params, juce::UndoManager*)
{
    const auto id = getParameterID();

    for (const auto& child : params)
    {
        // The first child with the id wins; a later duplicate stays in the tree unread.
        if (child.hasType (ids::PARAM) && child.getProperty (ids::id).toString() == id)
        {
            bindToParamChild (child, params);
            return;
        }
    }

    bindToParamChild ({}, params);
}

void AudioParam::bindToParamChild (juce::ValueTree child, juce::ValueTree& params)
{
    if (! child.isValid())
    {
        // A preset saved before this parameter existed loads with the parameter's default, so
        // that it sounds the same whichever preset was loaded before it.
        setValueWithSource (getDefaultValue(), ParamChangeSource::presetBinding);
        // Follows the change of value because the new entry is written from the current one.
        createParamEntry (params, undoManager);
        return;
    }

    // The stored value is not rewritten: 2.7 for a whole-number parameter stays in the tree while
    // the parameter takes 2.
    attachTo (std::move (child));
    setValueWithSource (convertTo0to1 (readStoredValue()), ParamChangeSource::presetBinding);
}

void AudioParam::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes of nested children arrive here too, hence the check of the tree itself.
    if (property != ids::value || storing || tree != paramChild)
        return;

    setValueWithSource (convertTo0to1 (readStoredValue()), ParamChangeSource::storedValueChange);
}

//==============================================================================
FloatParam::FloatParam (juce::ValueTree& params, juce::UndoManager* undoManagerToUse, const juce::String& parameterID,
                        const juce::String& parameterName, juce::NormalisableRange<float> valueRange, int versionHint,
                        float defaultPlainValue, const juce::String& unitLabel, ValueToText toText,
                        TextToValue fromText, bool canBeModulated)
    : AudioParam (params, undoManagerToUse, parameterID, versionHint, parameterName, unitLabel, std::move (valueRange),
                  defaultPlainValue, false, canBeModulated),
      valueToText (toText ? std::move (toText) : ValueTexts::makeNumberPair().toText),
      textToValue (fromText ? std::move (fromText) : ValueTexts::makeNumberPair().fromText)
{
}

float FloatParam::getDefaultValue() const
{
    return convertTo0to1 (getDefaultPlainValue());
}

juce::String FloatParam::getText (float normalisedValue, int maximumLength) const
{
    return valueToText (convertFrom0to1 (normalisedValue), maximumLength);
}

float FloatParam::getValueForText (const juce::String& text) const
{
    return convertTo0to1 (textToValue (text));
}

//==============================================================================
namespace
{
juce::NormalisableRange<float> makeIntegerRange (int minValue, int maxValue)
{
    // The functions map from 0..1, map back and snap. For 1 to 5, 0.6 gives 1 + 0.6 * 4 = 3.4,
    // which snaps to 3 and maps back to 0.5. Equal bounds give 0 instead of a division by zero.
    juce::NormalisableRange<float> range ((float) minValue, (float) maxValue,
                                          [] (float s, float e, float v) { return juce::jlimit (s, e, s + v * (e - s)); },
                                          [] (float s, float e, float v) { return e > s ? juce::jlimit (0.0f, 1.0f, (v - s) / (e - s)) : 0.0f; },
                                          [] (float s, float e, float v) { return (float) juce::roundToInt (juce::jlimit (s, e, v)); });
    range.interval = 1.0f;
    return range;
}

juce::NormalisableRange<float> makeChoiceRange (int numChoices)
{
    // Four choices give a last index of 3: 0.4 becomes 1.2, snaps to index 1 and maps back to a
    // third. An empty list counts like a single choice.
    const auto last = (float) juce::jmax (0, numChoices - 1);

    juce::NormalisableRange<float> range (0.0f, last,
                                          [] (float, float e, float v) { return juce::jlimit (0.0f, e, e * v); },
                                          [] (float, float e, float v) { return e > 0.0f ? juce::jlimit (0.0f, 1.0f, v / e) : 0.0f; },
                                          [] (float s, float e, float v) { return (float) juce::roundToInt (juce::jlimit (s, e, v)); });
    range.interval = 1.0f;
    return range;
}
} // namespace

IntParam::IntParam (juce::ValueTree& params, juce::UndoManager* undoManagerToUse, const juce::String& parameterID,
                    const juce::String& parameterName, int minValue, int maxValue, int versionHint, int defaultPlainValue,
                    const juce::String& unitLabel, ValueToText toText, TextToValue fromText, bool canBeModulated)
    : AudioParam (params, undoManagerToUse, parameterID, versionHint, parameterName, unitLabel, makeIntegerRange (minValue, maxValue),
                  (float) defaultPlainValue, true, canBeModulated),
      valueToText (toText ? std::move (toText) : ValueTexts::makeIntegerPair().toText),
      textToValue (fromText ? std::move (fromText) : ValueTexts::makeIntegerPair().fromText)
{
}

float IntParam::getDefaultValue() const
{
    return convertTo0to1 (getDefaultPlainValue());
}

int IntParam::getNumSteps() const
{
    const auto& r = getNormalisableRange();
    // Both ends count, so 1 to 5 has 5 steps; reversed bounds give 1.
    return (int) (juce::jmax (r.end, r.start) - r.start) + 1;
}

juce::String IntParam::getText (float normalisedValue, int maximumLength) const
{
    return valueToText ((int) convertFrom0to1 (normalisedValue), maximumLength);
}

float IntParam::getValueForText (const juce::String& text) const
{
    return convertTo0to1 ((float) textToValue (text));
}

//==============================================================================
BoolParam::BoolParam (juce::ValueTree& params, juce::UndoManager* undoManagerToUse, const juce::String& parameterID,
                      const juce::String& parameterName, int versionHint, bool defaultOn, const juce::String& unitLabel,
                      ValueToText toText, TextToValue fromText, bool canBeModulated)
    : AudioParam (params, undoManagerToUse, parameterID, versionHint, parameterName, unitLabel,
                  juce::NormalisableRange<float> (0.0f, 1.0f, 1.0f), defaultOn ? 1.0f : 0.0f, false, canBeModulated),
      valueToText (toText ? std::move (toText) : ValueTexts::makeOnOffPair().toText),
      textToValue (fromText ? std::move (fromText) : ValueTexts::makeOnOffPair().fromText)
{
}

float BoolParam::getDefaultValue() const
{
    return getDefaultPlainValue();
}

juce::String BoolParam::getText (float normalisedValue, int maximumLength) const
{
    // Splits at the point where the range, with its step of 1, snaps up to 1.
    return valueToText (normalisedValue >= 0.5f, maximumLength);
}

float BoolParam::getValueForText (const juce::String& text) const
{
    return textToValue (text) ? 1.0f : 0.0f;
}

//==============================================================================
ChoiceParam::ChoiceParam (juce::ValueTree& params, juce::UndoManager* undoManagerToUse, const juce::String& parameterID,
                          const juce::String& parameterName, const juce::StringArray& choiceTexts, int versionHint,
                          int defaultIndex, const juce::String& unitLabel, ValueToText toText, TextToValue fromText)
    : AudioParam (params, undoManagerToUse, parameterID, versionHint, parameterName, unitLabel, makeChoiceRange (choiceTexts.size()),
                  (float) defaultIndex, true, false),
      choices (choiceTexts),
      valueToText (toText ? std::move (toText)
                          : ValueToText ([this] (int index, int) { return choices[index]; })),
      textToValue (fromText ? std::move (fromText)
                            : TextToValue ([this] (const juce::String& text) { return choices.indexOf (text); }))
{
}

std::unique_ptr<ChoiceParam> ChoiceParam::create (juce::ValueTree& params, juce::UndoManager* undoManagerToUse,
                                                  const juce::String& parameterID, const juce::String& parameterName,
                                                  const juce::StringArray& choiceTexts, int versionHint, int defaultIndex)
{
    return std::make_unique<ChoiceParam> (params, undoManagerToUse, parameterID, parameterName, choiceTexts, versionHint,
                                          defaultIndex, juce::String(), nullptr, nullptr);
}

float ChoiceParam::getDefaultValue() const
{
    // An index past the list falls on the last choice: 7 with 4 choices gives index 3, normalised
    // 1.
    return convertTo0to1 (getDefaultPlainValue());
}

juce::String ChoiceParam::getText (float normalisedValue, int maximumLength) const
{
    return valueToText ((int) convertFrom0to1 (normalisedValue), maximumLength);
}

float ChoiceParam::getValueForText (const juce::String& text) const
{
    // The built-in converter gives -1 for an unknown text, which is limited to index 0, the first
    // choice.
    return convertTo0to1 ((float) textToValue (text));
}
} // namespace brc
