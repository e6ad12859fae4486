#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace brc
{
class ApplicationSettings;

/**
    The engine's view of the application settings: every setting is addressed by an integer
    key whose name is the property name in "Settings.xml". Values are stored as text (booleans
    "1" and "0", numbers in juce::var's text form); readers convert the returned text var with
    juce::var's conversions, so an absent value read without a default is 0, 0.0 or false.

    Every data operation goes to the process's one ApplicationSettings, shared by every engine;
    each engine has its own PropertyStorage, and a setValue is announced (as an action message
    carrying the key's name, delivered on the message thread) only to the listeners of the store
    it went through. Other stores see the new value when they next read it.

    Thread: every data operation may be called from any thread (the settings' own lock
    serialises them); they allocate, and they wait while the settings write their file (which
    holds that lock for the disk work and up to a second for the other processes' lock), so
    the audio thread never calls them. Action messages arrive on the message thread.
*/
class PropertyStorage : public juce::ActionBroadcaster
{
public:
    /** The keys and the property names they address. Keys 1 and 8 have no name; nothing is
        ever stored under them, so they always read as the default. The numbers never change. */
    enum Key : int
    {
        invalid = 0,
        openPanel = 2,
        openedSoundDesignTab = 3,
        activeModPanel1 = 4,
        activeModPanel2 = 5,
        audioDeviceSetup = 6,
        audioSettings = 7,
        zoomFactor = 9,
        soundDesignEnabled = 10,
        loggingEnabled = 11,
        chordPaletteOctave = 12,
        keyboardOctave = 13,
        playSamplePreview = 14,
        helpTipsEnabled = 15,
        playInstrumentPreview = 16,
        showInstrumentsPrimaryTag = 17,
        keyboardLegendLockedVisible = 18,
        firstStart = 19,
        middleCOctave = 20,
        disableTransformerOnPlayback = 21,
        outputTransformerMidi = 22,
        randomizeChords = 23,
        randomizeSounds = 24,
        randomizeEffects = 25
    };

    static constexpr int numKeys = 26;

    /** A store over the process's ApplicationSettings (made on first use). The engine passes
        "Orvelle" as the product name. */
    explicit PropertyStorage (const juce::String& productName);

    /** A store over the given settings object, which must outlive the store (tests, tools). */
    PropertyStorage (const juce::String& productName, ApplicationSettings& settingsToUse);

    ~PropertyStorage() override;

    /** The property name of a key ("zoomFactor" for 9); empty for 1, 8 and numbers outside
        0..25. */
    static juce::String getKeyName (int key);

    /** Removes the stored value. */
    virtual void removeValue (int key);

    /** The stored text, or the default converted to text, returned as a text var. */
    virtual juce::var getValue (int key, const juce::var& defaultValue = {});

    /** Stores the value as text (a write of "Settings.xml" follows two seconds later when the
        text changed), then sends the key's name as an action message, also when nothing
        changed. */
    virtual void setValue (int key, const juce::var& value);

    /** The stored value as a whole number held to minimum..maximum (fractions cut towards
        zero), or the default when nothing is stored or the text is no finite number. A stored
        number outside the range is logged once per read. Values in stored files can be
        anything, so every integer setting that feeds arithmetic is read this way. */
    int getIntValueInRange (int key, int defaultValue, int minimum, int maximum);

    /** The palette octaves the settings page offers, "C0" to "C6". */
    static constexpr int lowestChordPaletteOctave = 0;
    static constexpr int highestChordPaletteOctave = 6;
    static constexpr int defaultChordPaletteOctave = 3;

    /** "chordPaletteOctave" held to 0..6, default 3. */
    int getChordPaletteOctave()
    {
        return getIntValueInRange (chordPaletteOctave, defaultChordPaletteOctave, lowestChordPaletteOctave, highestChordPaletteOctave);
    }

    /** True when a value is stored under the key's name. */
    virtual bool containsKey (int key);

    /** The stored value parsed as XML, or null. */
    virtual std::unique_ptr<juce::XmlElement> getXmlValue (int key);

    /** Stores an XML value (null removes it); no action message. */
    virtual void setXmlValue (int key, const juce::XmlElement* xml);

    /** The variants with a suffix address the property named key name + "_" + suffix; none of
        them sends an action message. */
    virtual void removeValue (int key, const char* suffix);
    virtual juce::var getValue (int key, const char* suffix, const juce::var& defaultValue);
    virtual void setValue (int key, const char* suffix, const juce::var& value);
    virtual std::unique_ptr<juce::XmlElement> getXmlValue (int key, const char* suffix);
    virtual void setXmlValue (int key, const char* suffix, const juce::XmlElement* xml);

    /** The user's documents folder. */
    virtual juce::File getDocumentsFolder();

    /** The operating system's logon name. */
    virtual juce::String getUserName();

    /** The product name given at construction. */
    virtual juce::String getApplicationName();

    /** The text "Unknown". */
    virtual juce::String getPlaceholderText();

private:
    ApplicationSettings* settings() const;
    static juce::String suffixedName (int key, const char* suffix);

    const juce::String productName;
    ApplicationSettings* const injectedSettings = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PropertyStorage)
};
} // namespace brc
