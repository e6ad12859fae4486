#include "core/ApplicationSettings.h"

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

ApplicationSettings::ApplicationSettings (const juce::File& settingsFile, int millisecondsBeforeSaving) :
    juce::PropertiesFile (settingsFile, makeOptions (millisecondsBeforeSaving)),
    saveDelayMs (millisecondsBeforeSaving),
    fileLock (settingsFile.getSiblingFile (settingsFile.getFileName() + ".lock"))
{
    const juce::ScopedLock sl (getLock());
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
    lastChangeMs = juce::Time::getMillisecondCounterHiRes();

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
    const auto sinceLastChange = juce::Time::getMillisecondCounterHiRes() - lastChangeMs.load();

    if (failedAttempts.load() == 0 && sinceLastChange < saveDelayMs)
    {
        saveTimer.startTimer (juce::jmax (1, static_cast<int> (std::ceil (saveDelayMs - sinceLastChange))));
        return;
    }

    if (! saveIfNeeded())
        scheduleRetry();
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
    auto doc = juce::parseXMLIfTagMatches (sourceFile, fileTag);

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

std::unique_ptr<juce::XmlElement> ApplicationSettings::createDocument (const juce::StringPairArray& values)
{
    auto doc = std::make_unique<juce::XmlElement> (fileTag);

    for (int i = 0; i < values.size(); ++i)
    {
        auto* e = doc->createNewChildElement (valueTag);
        e->setAttribute (nameAttribute, values.getAllKeys()[i]);

        if (auto child = juce::parseXML (values.getAllValues()[i]))
            e->addChildElement (child.release());
        else
            e->setAttribute (valueAttribute, values.getAllValues()[i]);
    }

    return doc;
}

bool ApplicationSettings::save()
{
    const juce::ScopedLock sl (getLock());
    saveTimer.stopTimer();

    const auto& settingsFile = getFile();
    auto fail = [this, &settingsFile] (const juce::String& reason)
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
        merged = lastSynced;

    const auto& current = getAllProperties();

    for (const auto& key : current.getAllKeys())
        if (! sameKeysAndValues (current, lastSynced, key))
            merged.set (key, current.getValue (key, {}));

    for (const auto& key : lastSynced.getAllKeys())
        if (! current.containsKey (key))
            merged.remove (juce::StringRef (key));

    const auto doc = createDocument (merged);

    if (! doc->writeTo (settingsFile, {}))
        return fail ("the file could not be replaced");

    getAllProperties() = merged;
    lastSynced = merged;
    setNeedsToBeSaved (false);
    failedAttempts = 0;
    ++numWrites;
    return true;
}
} // namespace brc
