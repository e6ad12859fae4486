#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <optional>

/*  Host parameters.

    Every host parameter of the instrument is a brc::FloatParam, brc::IntParam, brc::BoolParam or
    brc::ChoiceParam, all derived from brc::AudioParam (a juce::RangedAudioParameter). Beyond what
    JUCE's own parameter classes do, they

    - carry a source code with every change (brc::ParamChangeSource), which decides whether the
      host is told and which every listener receives;
    - keep their own list of brc::AudioParam::Listeners (modules, the engine, the macro manager,
      editor controls), called with the parameter id and the plain (denormalised) value;
    - are bound to one "PARAM" child of the preset's "PARAMS" tree. The child holds the stored
      value; writes through setValueAndStore are undoable through the preset's undo manager, and
      the parameter follows changes of the child (undo, redo, direct edits) by itself.

    Threads. The current value is an atomic float: the audio thread reads it (get(), getValue(),
    getValuePointer()) while the message thread or the host writes it. Everything that touches the
    "PARAM" child, the listener registrations and setValueAndStore belongs to the message thread.
    Listeners are called synchronously on the thread that made the change; the parameter manager
    moves host changes from other threads to the message thread before any listener sees them.
*/
namespace brc
{
/** The source codes that travel with every parameter change. A code that is not listed here
    is never produced; callers that forward a code they received pass it on unchanged. */
namespace ParamChangeSource
{
    inline constexpr int typedValue = 0;       ///< a value typed into a control's value label
    inline constexpr int control = 1;          ///< an editor control (knob, slider, switch, macro knob...)
    inline constexpr int presetBinding = 2;    ///< binding to the "PARAM" child after a preset replacement
    inline constexpr int macro = 3;            ///< a macro moving one of its targets
    inline constexpr int host = 4;             ///< the host, through the parameter manager
    inline constexpr int storedValueChange = 5; ///< the "PARAM" child changed elsewhere (undo, redo, tree edits)
    inline constexpr int envelopeControl = 6;  ///< the envelope editor control
    inline constexpr int effectPreset = 7;     ///< a factory preset of an effect applied by the engine
    inline constexpr int editorResend = 10;    ///< every value resent when the editor opens
    inline constexpr int randomiser = 11;      ///< the randomiser
    inline constexpr int effectChain = 12;     ///< effect-slot edits: type swaps and parameter resets
    inline constexpr int reverseSlider = 14;   ///< the EQ display's reverse sliders (a user edit like 1)

    /** False for the sources that must not reach the host: 2, 4, 10 and 12. A user edit from a
        reverse slider (14) tells the host like every other control. Thread: any. */
    constexpr bool tellsHost (int source) noexcept
    {
        return ! (source == presetBinding || source == host || source == editorResend || source == effectChain);
    }
} // namespace ParamChangeSource

//==============================================================================
/** The base of the four host parameter classes. See the comment at the top of this file. */
class AudioParam : public juce::RangedAudioParameter,
                   private juce::ValueTree::Listener
{
public:
    //==============================================================================
    /** Receives every change of the parameters it is registered with.

        A listener unregisters itself from every parameter it is still registered with when it is
        destroyed, and a parameter that is destroyed first drops its listeners, so neither side
        can reach the other after its end. A derived class whose callback uses its own members
        should still call stopListeningToAllParams() first thing in its destructor when changes may
        arrive from another thread. Registration and destruction: message thread.
    */
    class Listener : public juce::AudioProcessorParameter::Listener
    {
    public:
        Listener() = default;
        ~Listener() override;

        /** JUCE's callbacks, unused by this system (changes arrive through audioParamChanged). */
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool) override {}

        /** Called for every change of a parameter this listener is registered with, on the thread
            that made the change, with the parameter's listener lock held. `value` is the plain
            (denormalised) value, `parameterIndex` the parameter's index in the processor (-1 before
            the processor took it). The listener may remove itself from within the call. */
        virtual void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) = 0;

    protected:
        /** Removes this listener from every parameter it is registered with. Message thread. */
        void stopListeningToAllParams();

    private:
        friend class AudioParam;
        void registeredWith (AudioParam*);
        void unregisteredFrom (AudioParam*);

        juce::CriticalSection registrationLock;
        juce::Array<AudioParam*> registrations;

        JUCE_DECLARE_NON_COPYABLE (Listener)
    };

    ~AudioParam() override;

    //==============================================================================
    /** Adds a listener; one already present is not added again. Message thread; allocates. */
    void addListener (Listener* listener);

    /** Removes the first entry equal to the listener, keeping the order of the others. Also safe
        from within the listener's own audioParamChanged. Message thread. */
    void removeListener (Listener* listener);

    /** JUCE's own listener list (the host route and the parameter manager use it). */
    using juce::AudioProcessorParameter::addListener;
    using juce::AudioProcessorParameter::removeListener;

    //==============================================================================
    /** Moves the current value and tells the listeners (and the host, unless the source says
        otherwise). Does not write the "PARAM" child. Thread: the one the source belongs to. */
    void setValueWithSource (float normalisedValue, int source);

    /** Tells the host (unless the source is 2, 4, 10 or 12) and then every listener, newest first,
        with the plain value for `normalisedValue`. Does not change the value. */
    void notifyListeners (float normalisedValue, int source);

    /** The write path of editor controls, presets, the randomiser and the effect chain: stores the
        plain `value` into the "PARAM" child through the preset's undo manager (undoable, inside
        whatever transaction the caller opened), then moves the current value to what was stored
        and notifies with `source`. The tree change itself does not cause a second notification.
        Message thread; allocates. */
    virtual void setValueAndStore (float value, int source);

    /** The host route: stores the value the host set into the "PARAM" child without an undo
        transaction (so that it survives a save and reload), then moves the current value and
        notifies with source 4, which the host is not told of. Message thread. */
    void setValueFromHost (float normalisedValue);

    /** Returns to the default value through setValueAndStore with the given source. Nothing in
        the program requires it; editor controls may offer it. Message thread. */
    virtual void resetToDefault (int source = ParamChangeSource::control);

    //==============================================================================
    /** Binds to the first "PARAM" child of `params` whose "id" equals this parameter's id and
        takes its value with source 2. When there is none (a preset saved before the parameter
        existed), the parameter returns to its default with source 2 and appends a new child
        holding it. The parameter's own undo manager stays the one its stored writes go through.
        Thread: the one that replaces the preset tree (message thread). */
    virtual void bindToParamsTree (juce::ValueTree& params, juce::UndoManager* undoManager);

    /** Appends a new "PARAM" child holding the parameter id and the current value to `params` and
        binds to it. The new child is built without undo: it is not yet part of any tree, and its
        appending is not undoable either. Message thread. */
    virtual void createParamEntry (juce::ValueTree& params, juce::UndoManager* undoManager);

    /** Binds to `child`, which the caller found in the "PARAMS" tree (the first "PARAM" child with
        this id), and takes its stored value with source 2. An invalid child makes the parameter
        return to its default and append a new entry to `params` instead. The parameter manager uses it to re-bind all
        parameters from one index of the tree instead of one walk per parameter. Message thread. */
    void bindToParamChild (juce::ValueTree child, juce::ValueTree& params);

    /** The normalised value that binding to `child` would give (the parameter's default for an
        invalid child). Reads the child only; any thread that owns the child. */
    float normalisedValueStoredIn (const juce::ValueTree& child) const;

    /** The "PARAM" child the parameter is bound to. Message thread. */
    const juce::ValueTree& getParamChild() const noexcept { return paramChild; }

    //==============================================================================
    /** The current plain value (Bool 0 or 1, Int a whole number, Choice the index). Any thread;
        lock-free. */
    float get() const noexcept { return currentValue.load (std::memory_order_relaxed); }

    /** The current plain value's storage, for modules that keep a pointer and read it once per
        block. Stays valid as long as the parameter. */
    const std::atomic<float>* getValuePointer() const noexcept { return &currentValue; }

    /** The default as given at construction, in the parameter's own unit; it may lie outside the
        range (then the normalised default is the nearer end). Any thread. */
    float getDefaultPlainValue() const noexcept { return defaultValue; }

    bool isModulatable() const noexcept { return modulatable; }

    /** The lowest value a macro may drive this parameter to (plain), empty unless a module set it.
        Message thread. */
    void setMacroMinimum (float value) { macroMinimum = value; }
    std::optional<float> getMacroMinimum() const { return macroMinimum; }

    /** True only while notifyListeners is telling the host: a JUCE listener that receives a
        change while it is set is hearing the parameter's own notification. Any thread. */
    bool isTellingHost() const noexcept { return tellingHost.load(); }

    juce::UndoManager* getUndoManager() const noexcept { return undoManager; }

    //==============================================================================
    // juce::AudioProcessorParameter / RangedAudioParameter. Any thread unless noted.
    float getValue() const override;
    void setValue (float newValue) override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

protected:
    /** `storesWholeNumbers`: the stored value reads back as an integer (Int and Choice), dropping
        any fraction. `initialPlainValue` is brought into the range before it becomes the current
        value. Creates and appends the "PARAM" child. */
    AudioParam (juce::ValueTree& params, juce::UndoManager* undoManager,
                const juce::String& parameterID, int versionHint, const juce::String& parameterName,
                const juce::String& unitLabel, juce::NormalisableRange<float> range,
                float defaultPlainValue, bool storesWholeNumbers, bool modulatable);

private:
    float readStoredValue() const;
    float readStoredValue (const juce::ValueTree& child) const;
    void attachTo (juce::ValueTree child);
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    const juce::NormalisableRange<float> range;
    const float defaultValue;
    const bool storesWholeNumbers;
    const bool modulatable;
    std::atomic<float> currentValue;
    std::optional<float> macroMinimum;
    std::atomic<bool> tellingHost { false };
    juce::UndoManager* undoManager;

    juce::ValueTree paramChild;
    bool storing = false;

    juce::CriticalSection listenerLock;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioParam)
};

//==============================================================================
/** A continuous parameter with a range made by RangeHelpers::makeRange and a value-text pair. */
class FloatParam : public AudioParam
{
public:
    using ValueToText = std::function<juce::String (float value, int maximumLength)>;
    using TextToValue = std::function<float (const juce::String& text)>;

    /** Empty text functions fall back to a plain number with one decimal. Message thread. */
    FloatParam (juce::ValueTree& params, juce::UndoManager* undoManager, const juce::String& parameterID,
                const juce::String& parameterName, juce::NormalisableRange<float> range, int versionHint,
                float defaultValue, const juce::String& unitLabel, ValueToText valueToText,
                TextToValue textToValue, bool modulatable);

    float getDefaultValue() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    /** The value-text pair the parameter was made with (plain values). Any thread. */
    juce::String textForPlainValue (float value) const { return valueToText (value, 0); }
    float plainValueForText (const juce::String& text) const { return textToValue (text); }

private:
    const ValueToText valueToText;
    const TextToValue textToValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FloatParam)
};

//==============================================================================
/** A whole-number parameter from min to max in steps of 1. */
class IntParam : public AudioParam
{
public:
    using ValueToText = std::function<juce::String (int value, int maximumLength)>;
    using TextToValue = std::function<int (const juce::String& text)>;

    /** Empty text functions fall back to the plain integer. Message thread. */
    IntParam (juce::ValueTree& params, juce::UndoManager* undoManager, const juce::String& parameterID,
              const juce::String& parameterName, int minValue, int maxValue, int versionHint, int defaultValue,
              const juce::String& unitLabel, ValueToText valueToText, TextToValue textToValue, bool modulatable);

    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    /** The current value as a whole number. Any thread. */
    int getInt() const noexcept { return juce::roundToInt (get()); }

    juce::String textForPlainValue (int value) const { return valueToText (value, 0); }
    int plainValueForText (const juce::String& text) const { return textToValue (text); }

private:
    const ValueToText valueToText;
    const TextToValue textToValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IntParam)
};

//==============================================================================
/** An on/off parameter: range 0 to 1 in steps of 1. JUCE's isBoolean() stays false. */
class BoolParam : public AudioParam
{
public:
    using ValueToText = std::function<juce::String (bool value, int maximumLength)>;
    using TextToValue = std::function<bool (const juce::String& text)>;

    /** Empty text functions give the On/Off pair. Message thread. */
    BoolParam (juce::ValueTree& params, juce::UndoManager* undoManager, const juce::String& parameterID,
               const juce::String& parameterName, int versionHint, bool defaultValue, const juce::String& unitLabel,
               ValueToText valueToText, TextToValue textToValue, bool modulatable);

    float getDefaultValue() const override;
    int getNumSteps() const override { return 2; }
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    /** True when the current value is on. Any thread. */
    bool isOn() const noexcept { return get() >= 0.5f; }

private:
    const ValueToText valueToText;
    const TextToValue textToValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BoolParam)
};

//==============================================================================
/** A choice among a list of texts; the value is the index. Never modulatable. */
class ChoiceParam : public AudioParam
{
public:
    using ValueToText = std::function<juce::String (int index, int maximumLength)>;
    using TextToValue = std::function<int (const juce::String& text)>;

    /** Empty text functions give the choice at the index, and the index of the first choice equal
        to the text (case-sensitive, leading blanks included; -1, which converts to 0, when none
        matches). Message thread. */
    ChoiceParam (juce::ValueTree& params, juce::UndoManager* undoManager, const juce::String& parameterID,
                 const juce::String& parameterName, const juce::StringArray& choices, int versionHint, int defaultIndex,
                 const juce::String& unitLabel, ValueToText valueToText, TextToValue textToValue);

    float getDefaultValue() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    float getValueForText (const juce::String& text) const override;

    /** The current index rounded to the nearest whole number. Any thread. */
    int getIndex() const noexcept { return juce::roundToInt (get()); }

    /** The choice texts, in order. */
    const juce::StringArray& getChoices() const noexcept { return choices; }

    /** The factory every module creator uses: the class's own texts, an empty label. */
    static std::unique_ptr<ChoiceParam> create (juce::ValueTree& params, juce::UndoManager* undoManager,
                                                const juce::String& parameterID, const juce::String& parameterName,
                                                const juce::StringArray& choices, int versionHint, int defaultIndex);

private:
    const juce::StringArray choices;
    const ValueToText valueToText;
    const TextToValue textToValue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChoiceParam)
};
} // namespace brc
