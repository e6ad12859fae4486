/*
 * Translates integer setting keys into property names and forwards each read, write or removal to
 * an ApplicationSettings object, either the one injected at construction or the process-wide
 * instance. Every data call asks settings() for that object, and if it is null, reads fall back to
 * the default or to nothing and writes are dropped. Integers that must stay in a range take a
 * further step through getIntValueInRange, which builds on getValue.
 */
#include "core/PropertyStorage.h"

#include "core/ApplicationSettings.h"

#include <array>
#include <cmath>

namespace brc
{
namespace
{
// The position in this list is the key, so "zoomFactor" has to stay at index 9 and the empty
// strings keep places 1 and 8 occupied. Inserting or removing an entry would shift every later
// setting to another name.
const std::array<const char*, PropertyStorage::numKeys> keyNames{
    "invalid",
    "",
    "openPanel",
    "openedSoundDesignTab",
    "activeModPanel1",
    "activeModPanel2",
    "audio_device_setup",
    "audiosettings",
    "",
    "zoomFactor",
    "soundDesignEnabled",
    "loggingEnabled",
    "chordPaletteOctave",
    "keyboardOctave",
    "playSamplePreview",
    "helpTipsEnabled",
    "playInstrumentPreview",
    "showInstrumentsPrimaryTag",
    "keyboardLegendLockedVisible",
    "firstStart",
    "middleCOctave",
    "disableTransformerOnPlayback",
    "outputTransformerMidi",
    "randomizeChords",
    "randomizeSounds",
    "randomizeEffects",
};
} // namespace

PropertyStorage::PropertyStorage (const juce::String& name) :
    productName (name)
{
}

PropertyStorage::PropertyStorage (const juce::String& name, ApplicationSettings& settingsToUse) :
    productName (name), injectedSettings (&settingsToUse)
{
}

PropertyStorage::~PropertyStorage() = default;

juce::String PropertyStorage::getKeyName (int key)
{
    // Checked before the cast, since a negative key would turn into a huge index.
    if (key < 0 || key >= numKeys)
        return {};

    return keyNames[static_cast<size_t> (key)];
}

ApplicationSettings* PropertyStorage::settings() const
{
    // Asked for on each call instead of being kept, so constructing a store does not touch the
    // shared instance.
    return injectedSettings != nullptr ? injectedSettings : ApplicationSettings::getInstance();
}

juce::String PropertyStorage::suffixedName (int key, const char* suffix)
{
    // A null suffix counts as an empty one: key 9 then gives "zoomFactor_".
    return getKeyName (key) + "_" + juce::String::fromUTF8 (suffix != nullptr ? suffix : "");
}

void PropertyStorage::removeValue (int key)
{
    if (auto* s = settings())
        s->removeValue (getKeyName (key));
}

juce::var PropertyStorage::getValue (int key, const juce::var& defaultValue)
{
    // Converted up front so that both return paths yield text; a default of true comes back as
    // "1".
    const auto fallback = defaultValue.toString();

    if (auto* s = settings())
        return s->getValue (getKeyName (key), fallback);

    return fallback;
}

void PropertyStorage::setValue (int key, const juce::var& value)
{
    const auto name = getKeyName (key);

    // Keys without a name store nothing; their readers always get the default.
    if (auto* s = settings(); s != nullptr && name.isNotEmpty())
        s->setValue (name, value);

    // Sent whether or not anything was stored, so a nameless key broadcasts an empty string.
    sendActionMessage (name);
}

int PropertyStorage::getIntValueInRange (int key, int defaultValue, int minimum, int maximum)
{
    // An absent setting comes back as the default's text and passes through the same range check
    // as a stored one.
    const auto text = getValue (key, defaultValue).toString().trim();

    if (text.isEmpty())
        return defaultValue;

    // Read as a double, which cannot overflow: the integer readers wrap on long digit runs.
    const auto number = text.getDoubleValue();

    // Infinity and NaN must leave here: converting them to int is undefined, and NaN would slip
    // through both comparisons below.
    if (! std::isfinite (number))
        return defaultValue;

    // The upper test allows for the fraction that is cut later: with 0 to 6, 6.9 passes and
    // becomes 6, while 7 is held and logged. Adding 1.0 as a double keeps the largest int from
    // overflowing.
    if (number < (double) minimum || number >= (double) maximum + 1.0)
    {
        const auto held = number < (double) minimum ? minimum : maximum;
        juce::Logger::writeToLog ("PropertyStorage: \"" + getKeyName (key) + "\" of " + text.substring (0, 40) + " held to " + juce::String (held));
        return held;
    }

    // The limit still matters for a negative maximum: with -5 to -3, -2.5 passes the test above,
    // is cut to -2 and is held to -3.
    return juce::jlimit (minimum, maximum, (int) number);
}

bool PropertyStorage::containsKey (int key)
{
    if (auto* s = settings())
        return s->containsKey (getKeyName (key));

    return false;
}

std::unique_ptr<juce::XmlElement> PropertyStorage::getXmlValue (int key)
{
    if (auto* s = settings())
        return s->getXmlValue (getKeyName (key));

    return {};
}

void PropertyStorage::setXmlValue (int key, const juce::XmlElement* xml)
{
    if (auto* s = settings(); s != nullptr && getKeyName (key).isNotEmpty())
        s->setValue (getKeyName (key), xml);
}

void PropertyStorage::removeValue (int key, const char* suffix)
{
    if (auto* s = settings())
        s->removeValue (suffixedName (key, suffix));
}

juce::var PropertyStorage::getValue (int key, const char* suffix, const juce::var& defaultValue)
{
    const auto fallback = defaultValue.toString();

    if (auto* s = settings())
        return s->getValue (suffixedName (key, suffix), fallback);

    return fallback;
}

void PropertyStorage::setValue (int key, const char* suffix, const juce::var& value)
{
    if (auto* s = settings())
        s->setValue (suffixedName (key, suffix), value);
}

std::unique_ptr<juce::XmlElement> PropertyStorage::getXmlValue (int key, const char* suffix)
{
    if (auto* s = settings())
        return s->getXmlValue (suffixedName (key, suffix));

    return {};
}

void PropertyStorage::setXmlValue (int key, const char* suffix, const juce::XmlElement* xml)
{
    if (auto* s = settings())
        s->setValue (suffixedName (key, suffix), xml);
}

juce::File PropertyStorage::getDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::String PropertyStorage::getUserName()
{
    return juce::SystemStats::getLogonName();
}

juce::String PropertyStorage::getApplicationName()
{
    return productName;
}

juce::String PropertyStorage::getPlaceholderText()
{
    return "Unknown";
}
} // namespace brc
