#include "core/ApplicationSettings.h"

#include "core/CheckedSave.h"
#include "core/CheckedXml.h"
#include "core/FileAccess.h"
#include "library/InstallFolder.h"

#include <cmath>

namespace brc
{
JUCE_IMPLEMENT_SINGLETON (ApplicationSettings)

namespace
{
constexpr int lockTimeoutMs = 1000;
constexpr int longestRetryDelayMs = 60000;

bool sameKeysAndValues (const juce::StringPairArray& a, const juce::StringPairArray& b, const juce::String& key)
{
    const auto inA = a.containsKey (key);
    const auto inB = b.containsKey (key);
    return inA == inB && (! inA || a.getValue (key, {}) == b.getValue (key, {}));
}
} // namespace

juce::PropertiesFile::Options ApplicationSettings::makeOptions (int millisecondsBeforeSaving)
{
    Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = millisecondsBeforeSaving;
    options.ignoreCaseOfKeyNames = false;

    // Writing is done here (merged with the other processes' changes), never by
    // juce::PropertiesFile itself, which would replace the whole file with this process's view.
    options.doNotSave = true;
    return options;
}

ApplicationSettings::ApplicationSettings() :
    ApplicationSettings (InstallFolder::get().getChildFile ("Settings.xml"))
{
}

ApplicationSettings::ApplicationSettings (const juce::File& fileToUse, int millisecondsBeforeSaving) :
    // juce::PropertiesFile is given no file, so that it never reads one with its own unchecked
    // parser; the file is read here, through the checked reader.
    juce::PropertiesFile (juce::File(), makeOptions (millisecondsBeforeSaving)),
    settingsFile (fileToUse),
    saveDelayMs (millisecondsBeforeSaving),
    fileLock (fileToUse.getSiblingFile (fileToUse.getFileName() + ".lock"))
{
    const juce::ScopedLock sl (getLock());
    juce::StringPairArray stored (false);

    if (readFile (settingsFile, stored))
    {
        getAllProperties() = stored;
    }
    else if (const auto kind = FileAccess::kindOfEntry (settingsFile); kind != FileKind::missing && kind != FileKind::folder)
    {
        // Under the other processes' lock, and read once more: one of them may have set the file
        // aside or written a good one meanwhile.
        const ScopedExclusiveProcessLock processLock (fileLock, lockTimeoutMs);

        if (readFile (settingsFile, stored))
            getAllProperties() = stored;
        else if (processLock.isHeld())
            setAsideIfUnreadable ("the settings start from their defaults");
    }

    lastSynced = getAllProperties();
}

ApplicationSettings::~ApplicationSettings()
{
    saveTimer.stopTimer();

    if (! saveIfNeeded())
        juce::Logger::writeToLog ("ApplicationSettings: changed settings could not be written to " + getFile().getFullPathName() + " at shutdown");

    // Nothing is left for juce::PropertiesFile's own destructor to do.
    setNeedsToBeSaved (false);
    clearSingletonInstance();
}

void ApplicationSettings::propertyChanged()
{
    sendChangeMessage();
    setNeedsToBeSaved (true);
    failedAttempts = 0;
    lastChangeMs = clock != nullptr ? clock() : juce::Time::getMillisecondCounterHiRes();

    if (saveDelayMs > 0)
        saveTimer.startTimer (saveDelayMs);
    else if (saveDelayMs == 0)
        saveIfNeeded();
}

void ApplicationSettings::SaveTimer::timerCallback()
{
    stopTimer();
    owner.saveTimerFired();
}

void ApplicationSettings::saveTimerFired()
{
    // A restarted juce::Timer may fire a little early; the write waits the full delay after the
    // last change, however the timer was kicked.
    const auto now = clock != nullptr ? clock() : juce::Time::getMillisecondCounterHiRes();
    const auto sinceLastChange = now - lastChangeMs.load();

    if (failedAttempts.load() == 0 && sinceLastChange < saveDelayMs)
    {
        saveTimer.startTimer (juce::jmax (1, static_cast<int> (std::ceil (saveDelayMs - sinceLastChange))));
        return;
    }

    if (! saveIfNeeded())
        scheduleRetry();
}

void ApplicationSettings::setClock (std::function<double()> millisecondsNow)
{
    clock = std::move (millisecondsNow);
}

void ApplicationSettings::runSaveTimerNow()
{
    saveTimer.stopTimer();
    saveTimerFired();
}

void ApplicationSettings::scheduleRetry()
{
    const auto attempts = juce::jlimit (1, 16, failedAttempts.load());
    const auto base = juce::jmax (saveDelayMs, 1);
    const auto delay = juce::jmin (longestRetryDelayMs, base << juce::jmin (attempts - 1, 15));
    saveTimer.startTimer (delay);
}

bool ApplicationSettings::saveIfNeeded()
{
    const juce::ScopedLock sl (getLock());
    return (! needsToBeSaved()) || save();
}

bool ApplicationSettings::readFile (const juce::File& sourceFile, juce::StringPairArray& result)
{
    auto doc = CheckedXml::parseFileIfTagMatches (sourceFile, fileTag);

    if (doc == nullptr)
        return false;

    juce::StringPairArray values (false);

    for (auto* e : doc->getChildWithTagNameIterator (valueTag))
    {
        const auto name = e->getStringAttribute (nameAttribute);

        if (name.isNotEmpty())
            values.set (name, e->getFirstChildElement() != nullptr
                                  ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                  : e->getStringAttribute (valueAttribute));
    }

    result = values;
    return true;
}

void ApplicationSettings::setAsideIfUnreadable (const juce::String& consequence)
{
    // A damaged file is the user's settings all the same: it is kept for a later look rather
    // than replaced. The caller holds the other processes' lock.
    const auto kind = FileAccess::kindOfEntry (settingsFile);

    if (kind != FileKind::missing && kind != FileKind::folder)
        FileAccess::setAside (settingsFile, "ApplicationSettings",
                              settingsFile.getFullPathName() + " is damaged or is not a settings file, so " + consequence);
}

std::unique_ptr<juce::XmlElement> ApplicationSettings::createDocument (const juce::StringPairArray& values)
{
    auto doc = std::make_unique<juce::XmlElement> (fileTag);

    for (int i = 0; i < values.size(); ++i)
    {
        // Every value is a text and is written as one, also when it reads as XML: a text
        // turned into a child element would come back re-formatted.
        auto* e = doc->createNewChildElement (valueTag);
        e->setAttribute (nameAttribute, values.getAllKeys()[i]);
        e->setAttribute (valueAttribute, values.getAllValues()[i]);
    }

    return doc;
}

std::unique_ptr<juce::XmlElement> ApplicationSettings::getXmlValue (juce::StringRef keyName) const
{
    return CheckedXml::parse (getValue (keyName), "the setting \"" + juce::String (keyName) + "\"");
}

bool ApplicationSettings::save()
{
    const juce::ScopedLock sl (getLock());
    saveTimer.stopTimer();

    auto fail = [this] (const juce::String& reason)
    {
        ++failedAttempts;
        juce::Logger::writeToLog ("ApplicationSettings: could not write " + settingsFile.getFullPathName() + " (" + reason + "); the changes stay in memory and are written later");
        return false;
    };

    if (settingsFile == juce::File() || settingsFile.isDirectory())
        return fail ("not a file");

    if (auto created = settingsFile.getParentDirectory().createDirectory(); created.failed())
        return fail (created.getErrorMessage());

    const ScopedExclusiveProcessLock processLock (fileLock, lockTimeoutMs);

    if (! processLock.isHeld())
        return fail (fileLock.getFile().getFileName() + " could not be opened or is held by another process");

    // What the other processes left on disk; a missing or damaged file is taken to hold what
    // this process last saw, so that nothing of ours is dropped.
    juce::StringPairArray merged (false);

    if (! readFile (settingsFile, merged))
    {
        setAsideIfUnreadable ("this process's settings are written in its place");
        merged = lastSynced;
    }

    const auto& current = getAllProperties();

    for (const auto& key : current.getAllKeys())
        if (! sameKeysAndValues (current, lastSynced, key))
            merged.set (key, current.getValue (key, {}));

    for (const auto& key : lastSynced.getAllKeys())
        if (! current.containsKey (key))
            merged.remove (juce::StringRef (key));

    const auto doc = createDocument (merged);

    if (juce::String why; ! CheckedSave::writeXml (*doc, settingsFile, {}, &why))
        return fail ("the file could not be replaced: " + why);

    getAllProperties() = merged;
    lastSynced = merged;
    setNeedsToBeSaved (false);
    failedAttempts = 0;
    ++numWrites;
    return true;
}
} // namespace brc
