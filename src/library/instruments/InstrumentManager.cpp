/*
 * Scans the instruments folder into records, keeps one instrument current, and has its samples
 * loaded in the background for the registered multi-samplers. A choice by index, uuid or preset
 * goes through updateInstrumentState to loadInstrumentMapping, whose loader reports from a worker
 * thread; the result is posted to the message thread and installed there. instrumentLoading marks
 * a load as listeners see it, mappingIsLoading marks the loader's work, and a generation counter
 * decides which result still counts. Saving writes the instrument's tree to its mapping file and
 * then rescans, so the list is rebuilt from disk.
 */
#include "library/instruments/InstrumentManager.h"

#include "core/Engine.h"
#include "core/FileAccess.h"
#include "dsp/sources/MultiSampler.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "library/instruments/MappingLoader.h"

#include <climits>

namespace brc
{
namespace
{
void log (const juce::String& line)
{
    juce::Logger::writeToLog (line);
}

// A null instrument gives "NULL", so a caller can log a lookup's result without checking it first.
juce::String nameAndId (const Instrument::Ptr& instrument)
{
    return instrument != nullptr ? instrument->getName() + " " + instrument->getInstanceId().toString() : juce::String ("NULL");
}

/** Every one of the files, failed for the one reason (files or their paths). */
template <typename Files>
std::vector<InstrumentManager::FailedSample> everyFileFailed (const Files& files, const juce::String& reason)
{
    // Works for an array of files and for a list of path strings alike, because juce::File can be
    // built from either. No files give an empty list, which callers read as no failures.
    std::vector<InstrumentManager::FailedSample> failed;

    for (const auto& file : files)
        failed.push_back ({ juce::File (file), reason });

    return failed;
}
} // namespace

// getDefaultInstrument looks for this uuid among the scanned records. If no mapping file carries
// it there is no default, and a preset that names an unknown instrument then leaves the layer
// without one.
const juce::String InstrumentManager::defaultInstrumentUuid ("6901a62dd7c240838d92cdab1a4375ef");

// Takes nothing from the engine but the preset undo manager, so the other constructor can build a
// manager without an Engine.
InstrumentManager::InstrumentManager (Engine& engine, const juce::Identifier& id, juce::ValueTree& liveStateTree)
    : InstrumentManager (id, liveStateTree, engine.getPresetManager().getUndoManager())
{
}

// The default instrument becomes current here without being loaded. The scan runs while
// currentInstrument is still null, so its reload step returns at once and no loader starts during
// construction.
InstrumentManager::InstrumentManager (const juce::Identifier& id, juce::ValueTree& liveStateTree, juce::UndoManager& presetUndoManager)
    : liveTree (liveStateTree),
      presetUndo (presetUndoManager),
      stateId (id),
      pool (juce::SystemStats::getNumCpus())
{
    // With the unit limit at INT_MAX the history is in practice not trimmed by size; the second
    // number is the count of transactions kept in any case.
    undoManager.setMaxNumberOfStoredUnits (INT_MAX, 10000);
    stateTree = childOfLiveTree();
    refreshInstruments();
    currentInstrument = getDefaultInstrument();

    if (currentInstrument != nullptr)
        currentInstrument->getGroups().addActionListener (this);

    // Registered last, so that the child appended by childOfLiveTree above does not come back to
    // this object as a change.
    liveTree.addListener (this);
}

// The order matters: first the flag that stops posted calls, then the listeners, then the loaders,
// and the records and mapping last. A loader's callbacks hold a bare pointer to this manager, so
// no member may go while one still runs.
InstrumentManager::~InstrumentManager()
{
    alive->store (false); // pending installations and load endings do nothing from now on
    liveTree.removeListener (this);

    if (currentInstrument != nullptr)
        currentInstrument->getGroups().removeActionListener (this);

    // Every loader is waited for, however long its current file takes to decode: the pool gives up
    // waiting after a time limit and would then stop its threads by force, and a loader's
    // destructor (its private pool, its samples) runs on a worker after the pool let go of it.
    pool.removeAllJobs (true, -1);

    // An empty pool is not enough: the count falls when a loader object is destroyed, which can be
    // a little after the pool has dropped the job.
    while (liveLoaders->load() > 0)
        juce::Thread::sleep (1);

    primaryGroups.clear();
    secondaryGroups.clear();
    instruments.clear();
    currentMapping = nullptr;
    currentInstrument = nullptr;
}

// Finds this layer's child in the live preset tree, or appends an empty one. It is added without
// an undo manager, so undo cannot take away the place where the layer's choice is stored.
juce::ValueTree InstrumentManager::childOfLiveTree()
{
    auto child = liveTree.getChildWithName (stateId);

    if (! child.isValid())
    {
        child = juce::ValueTree (stateId);
        liveTree.appendChild (child, nullptr);
    }

    return child;
}

// Adding the same module twice has no effect. The bare address is kept, so the module must outlive
// any later installation. A module added after a load gets no mapping until the next one is
// installed.
void InstrumentManager::addSampler (AudioModule& module)
{
    if (std::find (multiSamplers.begin(), multiSamplers.end(), &module) == multiSamplers.end())
        multiSamplers.push_back (&module);
}

//==============================================================================
void InstrumentManager::refreshInstruments()
{
    // The current instrument survives the clearing because currentInstrument holds its own
    // reference; reloadCurrentInstrument then looks for its uuid among the new records.
    instruments.clear();

    for (const auto& file : FileManager::getInstance()->findMappingFiles())
    {
        if (! file.existsAsFile())
            continue;

        const auto copy = Instrument::deepCopyTree (Instrument::readMappingTree (file));
        instruments.push_back (new Instrument (copy, file, &undoManager));
    }

    // Tags come before the message, so that a listener that reads the groups in answer to it finds
    // those of the new scan.
    rebuildTags();
    reloadCurrentInstrument();
    sendActionMessage ("InstrumentManager update");
}

// Brings the layer in line with a newly loaded preset. An empty uuid leaves the current instrument
// alone, a known one is loaded, and an unknown one gives way to the default while its name is kept
// for findMissingSounds.
void InstrumentManager::presetStateReplaced (juce::ValueTree&)
{
    // Fetched again because the preset may have brought a different child tree; writing to the old
    // one would no longer reach the preset.
    stateTree = childOfLiveTree();
    missingInstrument.clear();
    const auto text = stateTree.getProperty ("uuid").toString();

    if (text.isEmpty())
        return;

    const juce::Uuid wanted (text);

    if (auto found = getInstrumentWithUuid (wanted))
    {
        if (notifyInstrumentLoadStart())
        {
            log ("presetStateRedirected::updateInstrumentState - About to load: " + nameAndId (found));
            updateInstrumentState (found);
        }

        return;
    }

    auto fallback = getDefaultInstrument();

    if (fallback != nullptr)
        log ("presetStateRedirected(default)::updateInstrumentState - About to load: " + nameAndId (fallback));

    // The fallback writes its own uuid into the layer's state: what the preset wanted is kept
    // here, so that it can still be named as missing.
    const auto wantedName = stateTree.getProperty ("name").toString();
    updateInstrumentState (fallback);
    // Must follow the call above, which clears missingInstrument. For a preset that wants an
    // uninstalled "Strings", the default loads and findMissingSounds reports instrument "Strings";
    // if the preset holds no name, the uuid text stands in for it.
    missingInstrument = wantedName.isNotEmpty() ? wantedName : text;

    // With a default instrument the load ends when its mapping is installed; without one
    // nothing is loading.
    if (fallback == nullptr)
        notifyInstrumentLoadFinished();
}

// Makes an instrument current and starts its load, with three outcomes. The same instance, already
// loaded or loading, just ends the loading state; null leaves no current instrument and sends no
// finish message, so the caller must end the state; anything else is written to the preset state
// and loaded.
void InstrumentManager::updateInstrumentState (Instrument::Ptr instrument)
{
    missingInstrument.clear();

    // The same record again is a reload only once its mapping is in place or on its way: the
    // default instrument becomes current when the manager is made, before anything loaded it,
    // and a preset that chooses it must still get its samples.
    if (currentInstrument != nullptr && instrument != nullptr && currentInstrument->getInstanceId() == instrument->getInstanceId()
        && (currentMapping != nullptr || mappingIsLoading.load()))
    {
        log ("InstrumentManager::updateInstrumentState [" + stateId.toString() + "] - Instrument " + instrument->getInstanceId().toString()
             + " already loaded, skipping reload");
        notifyInstrumentLoadFinished();
        return;
    }

    // The old instrument's groups are let go before the switch. Otherwise an edit to a record no
    // longer in use would still rebuild the current mapping through actionListenerCallback.
    if (currentInstrument != nullptr)
        currentInstrument->getGroups().removeActionListener (this);

    currentInstrument = instrument;

    if (instrument == nullptr)
        return;

    log ("InstrumentManager::updateInstrumentState loaded: " + nameAndId (instrument) + " " + stateId.toString());
    instrument->getGroups().addActionListener (this);
    // Written without an undo manager, so choosing an instrument adds no step to the undo history.
    stateTree.setProperty ("uuid", instrument->getTree().getProperty ("uuid"), nullptr);

    // The name goes with the uuid, so that a preset whose instrument is not installed can say
    // which one it wanted.
    stateTree.setProperty ("name", instrument->getName(), nullptr);
    loadInstrumentMapping (instrument);
}

void InstrumentManager::loadInstrumentAtIndex (int index)
{
    // Checked before the loading state is raised, so a refused index has nothing to lower again.
    // With 5 instruments, indices 0 to 4 pass, while -1 and 5 return here.
    if (instruments.empty() || ! juce::isPositiveAndBelow (index, (int) instruments.size()) || currentInstrument == nullptr)
        return;

    if (! notifyInstrumentLoadStart())
        return;

    auto chosen = instruments[(size_t) index];
    log ("loadInstrumentAtIndex::updateInstrumentState - About to load: " + nameAndId (chosen));
    updateInstrumentState (chosen);
}

// Compares text, not parsed ids: the argument has to be spelled as juce::Uuid::toString prints it,
// 32 hex digits without dashes. If two records share a uuid, the first one scanned wins. The
// second parameter is ignored.
void InstrumentManager::loadInstrumentWithUuid (const juce::String& uuid, bool)
{
    if (instruments.empty() || ! notifyInstrumentLoadStart())
        return;

    for (auto& instrument : instruments)
    {
        if (instrument->getUuid().toString() == uuid)
        {
            log ("loadInstrumentWithUuid::updateInstrumentState - About to load: " + nameAndId (instrument));
            updateInstrumentState (instrument);
            return;
        }
    }

    // Nothing to load: the loading state must not stay raised.
    log ("loadInstrumentWithUuid: no instrument with uuid " + uuid);
    notifyInstrumentLoadFinished();
}

void InstrumentManager::loadNewInstrument()
{
    // The layer's child of the preset tree stays where it is, so that the next instrument chosen
    // is still remembered by the preset.
    const auto tree = Instrument::createInstrumentTree ("New Instrument", "New Instrument", juce::Uuid().toString(), juce::Uuid().toString(),
                                                        juce::Uuid().toString(), &undoManager);
    // The empty file marks the instrument as unsaved. Group changes then start no load, and
    // findMissingSounds has nothing to look for. It is not in the instruments list either, so uuid
    // lookups do not find it.
    Instrument::Ptr fresh (new Instrument (tree, juce::File(), &undoManager));
    log ("loadNewInstrument::updateInstrumentState - About to load: " + nameAndId (fresh));

    if (currentInstrument != nullptr)
        currentInstrument->getGroups().removeActionListener (this);

    // The new instrument is current at once and has nothing to load: the multi-samplers keep
    // the previous instrument's mapping, and the preset is not pointed at an unsaved instrument.
    currentInstrument = fresh;
    fresh->getGroups().addActionListener (this);
    log ("InstrumentManager::updateInstrumentState [" + stateId.toString() + "] - Instrument " + fresh->getInstanceId().toString()
         + " already loaded, skipping reload");
    notifyInstrumentLoadFinished();
}

// After a rescan, swaps the current record for the one with the same uuid in the new list. If the
// library has none, as for an unsaved instrument, the current record stays as it is.
void InstrumentManager::reloadCurrentInstrument()
{
    if (currentInstrument == nullptr)
        return;

    if (auto found = getInstrumentWithUuid (currentInstrument->getUuid()))
    {
        log ("reloadCurrentInstrument::updateInstrumentState - About to load: " + nameAndId (found));
        updateInstrumentState (found);
    }
}

//==============================================================================
void InstrumentManager::loadInstrumentMapping (Instrument::Ptr instrument)
{
    const auto id = instrument != nullptr ? instrument->getInstanceId().toString() : juce::String ("NULL");
    // Raised before the old load is cancelled, so whatever that load still reports is already out
    // of date. If load 4 is running, this call becomes 5, and a late result carrying 4 fails the
    // comparison and is dropped.
    const int generation = ++loadGeneration;
    bool expected = false;

    // The exchange fails when a load is already under way; that one is then cancelled and the flag
    // stays raised on behalf of the new load.
    if (! mappingIsLoading.compare_exchange_strong (expected, true))
    {
        log ("InstrumentManager::loadInstrumentMapping [" + id + "]: Already loading. Canceling previous load.");
        log ("InstrumentManager::cancelOngoingMappingLoad: Canceling ongoing load.");

        // Blocks the caller for up to a second. A loader that has not stopped by then may run on
        // beside the new one, and its result is rejected by its generation.
        if (! pool.removeAllJobs (true, 1000))
            log ("InstrumentManager::cancelOngoingMappingLoad: Failed to cancel all jobs within timeout.");

        mappingIsLoading.store (true);
    }

    // The manager lets go of its mapping here, but the samplers are not told: setMapping is called
    // in installMapping alone, once a complete replacement is ready.
    currentMapping = nullptr;

    // The callbacks capture this and the generation by value, and they run on the loader's thread.
    // The destructor waits for the loaders, which keeps the captured pointer valid.
    auto* loader = new MappingLoader (
        instrument, this,
        [this, generation, id] (InstrumentMapping::Ptr mapping) { completionCheck (generation, id, mapping); },
        [] (int, int) {},
        [this, generation] (const juce::String& reason) { loadEnded (generation, reason); });

    loader->setTimeoutMs (loadTimeoutMs);
    loader->countWhileAlive (liveLoaders);
    // The pool owns the loader from here on and deletes it when it is done, possibly before this
    // call returns. All setup, the live count included, has to come before this.
    pool.addJob (loader, true);
}

// Decides whether a finished loader's mapping may be installed. It must belong to the newest load,
// must not be null, and each sample it refers to must be loaded; otherwise loadEnded closes the
// load or, for an old generation, nothing happens.
void InstrumentManager::completionCheck (int generation, const juce::String& id, InstrumentMapping::Ptr mapping)
{
    // Loader thread: only atomics and the log here; the installation is posted.
    log ("InstrumentManager::loadInstrumentMapping [" + id + "] - Callback invoked. mappingIsLoading=" + (mappingIsLoading.load() ? "1" : "0"));

    // Only the generation decides: this thread never writes mappingIsLoading. A loader that
    // cleared it here could do so just after a newer load raised it again (when the newer load
    // gave up waiting for this one to stop), and the newer load would then take itself for
    // cancelled and leave the loading state raised for good, refusing every later load.
    if (generation != loadGeneration.load())
    {
        log ("InstrumentManager::loadInstrumentMapping [" + id + "] - Ignoring callback as mapping was canceled.");
        return;
    }

    if (mapping == nullptr)
    {
        log ("InstrumentManager::loadInstrumentMapping [" + id + "] - Mapping is null, aborting");
        loadEnded (generation, "null mapping");
        return;
    }

    // Entries without a sample count on neither side. With 12 entries, one of them without a
    // sample, total is 11; if 10 are loaded the mapping is rejected. A mapping with no samples
    // gives 0 of 0 and passes.
    int total = 0, loaded = 0;
    mapping->forEachEntry ([&] (const InstrumentMapping::SampleData& entry)
                           {
                               if (entry.sample == nullptr)
                                   return;

                               ++total;

                               if (entry.sample->isLoaded())
                                   ++loaded;
                               else
                                   log ("InstrumentManager::loadInstrumentMapping [" + id + "] - Sample not loaded: " + entry.sample->file.getFileName());
                           });
    log ("InstrumentManager::loadInstrumentMapping [" + id + "] - Samples loaded: " + juce::String (loaded) + "/" + juce::String (total));

    if (loaded != total)
    {
        log ("InstrumentManager::loadInstrumentMapping [" + id + "] - Not all samples loaded, aborting callback");
        loadEnded (generation, "not all samples loaded");
        return;
    }

    log ("InstrumentManager::loadInstrumentMapping [" + id + "] - All samples verified. Completing callback.");
    // Counted before posting, so isBusy stays true between the end of the loader and the arrival
    // of the message.
    ++pendingCalls;
    juce::MessageManager::callAsync ([this, flag = alive, mapping, generation]
                                     {
                                         // The flag is captured separately from this, so it can
                                         // still be read after the manager is gone. No member may
                                         // be touched before this test.
                                         if (! flag->load())
                                             return;

                                         // Counted down before the generation test, since an
                                         // outdated call has also arrived and must not keep isBusy
                                         // true.
                                         --pendingCalls;

                                         // Tested a second time because a newer load may have
                                         // started while the message waited in the queue. That
                                         // load owns mappingIsLoading now, so an outdated call
                                         // leaves the flag alone.
                                         if (generation == loadGeneration.load())
                                         {
                                             mappingIsLoading.store (false);
                                             installMapping (mapping);
                                         }
                                     });
}

// Closes a load that produced no mapping. The samplers are not touched, and currentMapping stays
// null, so choosing the same instrument again starts a fresh load instead of being skipped as
// already loaded.
void InstrumentManager::loadEnded (int generation, const juce::String& reason)
{
    // Any thread. A load that is not the newest was replaced: the newer one ends the state.
    if (generation != loadGeneration.load())
        return;

    ++pendingCalls;
    juce::MessageManager::callAsync ([this, flag = alive, generation, reason]
                                     {
                                         if (! flag->load())
                                             return;

                                         --pendingCalls;

                                         // The first test spared a needless message; this one
                                         // catches a load started after posting.
                                         if (generation != loadGeneration.load())
                                             return;

                                         log ("InstrumentManager: mapping load ended without a mapping (" + reason + ")");
                                         mappingIsLoading.store (false);
                                         notifyInstrumentLoadFinished();
                                     });
}

// Message thread. Hands one shared mapping to the multi-samplers among the registered modules;
// modules of another type are passed over.
void InstrumentManager::installMapping (InstrumentMapping::Ptr mapping)
{
    if (mapping == nullptr)
    {
        log ("InstrumentManager: Failed to load InstrumentMapping.");
        notifyInstrumentLoadFinished();
        return;
    }

    // Done before the mapping is shared, so no sampler receives it without its ranges attached.
    mapping->attachRanges();
    currentMapping = mapping;

    for (auto* module : multiSamplers)
        if (auto* multi = dynamic_cast<MultiSampler*> (module))
            multi->setMapping (mapping);

    log ("InstrumentManager: Instrument mapping loaded successfully.");
    log ("Mapping: " + mapping->getInstanceId());
    // Sent last, so that listeners reacting to it find the mapping in place and the samplers
    // supplied.
    notifyInstrumentLoadFinished();
}

// True means the caller has raised the loading state and must see that it ends in
// notifyInstrumentLoadFinished on each path. False means a load is already announced, and the
// callers then drop their request.
bool InstrumentManager::notifyInstrumentLoadStart()
{
    bool expected = false;

    if (! instrumentLoading.compare_exchange_strong (expected, true))
        return false;

    sendActionMessage ("InstrumentManager::instrumentLoadStart");
    return true;
}

void InstrumentManager::notifyInstrumentLoadFinished()
{
    // Lowered before the message goes out, so a listener may answer it by starting the next load.
    // The message can also arrive without a start before it, because a group change loads a
    // mapping directly.
    instrumentLoading.store (false);
    sendActionMessage ("InstrumentManager::instrumentLoadFinished");
}

// For the message thread. It serves messages instead of sleeping because a finished load is
// installed by a posted call, which would otherwise wait for this very thread.
bool InstrumentManager::waitUntilIdle (int timeoutMs)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    auto* mm = juce::MessageManager::getInstance();

    // Idle means idle for 50 ms of served messages: a posted group change may start a load.
    int quietRounds = 0;

    while (quietRounds < 10)
    {
        if (juce::Time::getMillisecondCounter() > until)
            return false;

        mm->runDispatchLoopUntil (5);
        // Ten quiet rounds of 5 ms make the 50 ms, and one busy round starts the count again. A
        // timeout shorter than that therefore gives false even when nothing is running.
        quietRounds = isBusy() ? 0 : quietRounds + 1;
    }

    return true;
}

bool InstrumentManager::isBusy() const noexcept
{
    // Each term covers a stretch the others can miss: jobs in the pool, loaders the pool has
    // released but not yet destroyed, results posted but not delivered, and a load not yet closed.
    return pool.getNumJobs() > 0 || liveLoaders->load() > 0 || pendingCalls.load() > 0 || mappingIsLoading.load();
}

// Looks at the files on disk now, not at the mapping in memory, and returns one readable line or
// none.
juce::StringArray InstrumentManager::findMissingSounds() const
{
    juce::StringArray missing;

    if (missingInstrument.isNotEmpty())
    {
        missing.add ("instrument \"" + missingInstrument + "\"");
        return missing;
    }

    if (currentInstrument == nullptr)
    {
        // No current instrument while the library has some is not reported as missing; the list is
        // then empty.
        if (instruments.empty())
            missing.add ("an instrument (the instrument library is empty)");

        return missing;
    }

    // A new instrument not yet saved has no folder and nothing to find.
    if (! currentInstrument->getMappingFile().existsAsFile())
        return missing;

    const auto folder = currentInstrument->getMappingFile().getParentDirectory();
    juce::StringArray files;

    for (auto* group : currentInstrument->getGroupArray())
        if (group != nullptr)
            for (auto* sample : group->getSampleArray())
                if (sample != nullptr)
                {
                    // Paths are stored relative to the instrument's folder and may use either
                    // slash. "Samples\Low\C1.wav" is listed as "C1.wav", and two missing files
                    // with the same name in different folders appear once. A sample with an empty
                    // path is not counted.
                    const auto path = sample->state.getProperty ("path").toString();
                    const auto file = Instrument::resolveSamplePath (folder, path);

                    if (path.isNotEmpty() && ! file.existsAsFile())
                        files.addIfNotAlreadyThere (path.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false));
                }

    if (! files.isEmpty())
    {
        // At most three names are spelled out: five missing files read "a.wav, b.wav, c.wav and 2
        // more".
        const auto shown = files.size() > 3 ? files.joinIntoString (", ", 0, 3) + " and " + juce::String (files.size() - 3) + " more"
                                            : files.joinIntoString (", ");
        missing.add ("the samples of instrument \"" + currentInstrument->getName() + "\" (" + shown + ")");
    }

    return missing;
}

// Reacts to the current instrument's groups alone, since updateInstrumentState and
// loadNewInstrument move the listener with each switch. An instrument without a mapping file
// announces the change but loads nothing.
void InstrumentManager::actionListenerCallback (const juce::String& message)
{
    if (message != "Groups Updated")
        return;

    sendActionMessage ("InstrumentManager update");

    // A group added or removed changes the round robin: the mapping is rebuilt (samples that
    // already hold audio are not decoded again).
    if (currentInstrument != nullptr && currentInstrument->getMappingFile() != juce::File())
        loadInstrumentMapping (currentInstrument);
}

//==============================================================================
Instrument::Ptr InstrumentManager::getInstrumentWithUuid (const juce::Uuid& uuid) const
{
    for (auto& instrument : instruments)
        if (instrument->getUuid().toString() == uuid.toString())
            return instrument;

    return nullptr;
}

// May be null, when the default instrument is not among the scanned records; callers have to
// check.
Instrument::Ptr InstrumentManager::getDefaultInstrument() const
{
    return getInstrumentWithUuid (juce::Uuid (defaultInstrumentUuid));
}

// The returned pointers share the group objects. A rescan builds new groups, so a list held by a
// caller stays valid but shows the library as it was.
std::vector<TagWithInstruments::Ptr> InstrumentManager::getInstruments (bool primary) const
{
    std::vector<TagWithInstruments::Ptr> result;

    for (auto* tag : primary ? primaryGroups : secondaryGroups)
        result.push_back (tag);

    return result;
}

// Tags that differ in case count as different, as they do in the exact comparison in rebuildTags,
// so each instrument lands in one primary group. Case is ignored just for the sorting.
juce::StringArray InstrumentManager::getPrimaryTags() const
{
    juce::StringArray tags;

    for (auto& instrument : instruments)
        if (! tags.contains (instrument->getPrimaryTag(), false))
            tags.add (instrument->getPrimaryTag());

    tags.sort (true);
    return tags;
}

juce::StringArray InstrumentManager::getSecondaryTags() const
{
    juce::StringArray tags;

    for (auto& instrument : instruments)
        if (! tags.contains (instrument->getSecondaryTag(), false))
            tags.add (instrument->getSecondaryTag());

    tags.sort (true);
    return tags;
}

void InstrumentManager::rebuildTags()
{
    primaryGroups.clear();
    secondaryGroups.clear();

    auto build = [this] (const juce::StringArray& names, bool primary, juce::ReferenceCountedArray<TagWithInstruments>& into)
    {
        for (const auto& tagName : names)
        {
            TagWithInstruments::Ptr group (new TagWithInstruments (tagName));

            for (auto& instrument : instruments)
            {
                if ((primary ? instrument->getPrimaryTag() : instrument->getSecondaryTag()) != tagName)
                    continue;

                auto* entry = new InstrumentTagEntry();
                // Under a primary tag the secondary one is added to tell entries apart: "Upright"
                // tagged "Jazz" shows as "Upright Jazz" there, and as "Upright" in its secondary
                // group.
                entry->displayText = primary ? instrument->getName() + " " + instrument->getSecondaryTag() : instrument->getName();
                entry->name = instrument->getName();
                entry->title = instrument->getName();
                entry->description = instrument->getDescription();
                entry->uuid = instrument->getUuid().toString();
                group->entries.add (entry);
            }

            // Ignores case; entries with equal text keep the order in which they were scanned.
            std::stable_sort (group->entries.begin(), group->entries.end(),
                              [] (const InstrumentTagEntry* a, const InstrumentTagEntry* b)
                              { return a->displayText.toUpperCase().compare (b->displayText.toUpperCase()) < 0; });
            into.add (group);
        }
    };

    build (getPrimaryTags(), true, primaryGroups);
    build (getSecondaryTags(), false, secondaryGroups);
}

// An unknown uuid gives an empty file. For a known one the path is returned without checking that
// a preview exists, so the caller has to.
juce::File InstrumentManager::getPreviewFile (const InstrumentTagEntry& entry) const
{
    // Parsed and printed again, so that the comparison does not depend on how the entry spells its
    // uuid.
    const auto wanted = juce::Uuid (entry.uuid).toString();

    for (auto& instrument : instruments)
        if (instrument->getUuid().toString() == wanted)
            return instrument->getFolder().getChildFile ("preview.aif");

    return {};
}

//==============================================================================
void InstrumentManager::addGroup()
{
    if (currentInstrument == nullptr)
        return;

    auto groupsTree = currentInstrument->getTree().getChildWithName ("GROUPS");

    if (! groupsTree.isValid())
        return;

    // The properties are set while the group is still outside the tree and need no undo. Appending
    // it is the one recorded step, so a single undo in the preset's history removes the whole
    // group.
    juce::ValueTree group ("GROUP");
    group.setProperty ("seqMode", "round_robin", nullptr);
    group.setProperty ("seqPosition", "1", nullptr);
    groupsTree.appendChild (group, &presetUndo);
}

// Copies the files into the instrument's Samples folder and appends a sample entry for each. Files
// succeed or fail one by one: a bad one is added to the returned list with its reason and the rest
// go on. An empty result means that all went in.
std::vector<InstrumentManager::FailedSample> InstrumentManager::addSamplesToGroup (Group* group, juce::Array<juce::File> files)
{
    std::vector<FailedSample> failed;
    const auto failAll = [&files] (const juce::String& reason) { return everyFileFailed (files, reason); };

    if (group == nullptr)
        return failAll ("no group to add it to");

    if (currentInstrument == nullptr)
        return failAll ("no instrument is loaded");

    const auto folder = currentInstrument->getFolder();
    const auto samplesFolder = folder.getChildFile ("Samples");

    if (folder == juce::File() || ! samplesFolder.isDirectory())
    {
        // An instrument without a folder is refused before any directory is made; a missing
        // Samples folder is simply created.
        const auto result = folder == juce::File() ? juce::Result::fail ("the instrument has no folder yet") : samplesFolder.createDirectory();

        if (result.failed())
        {
            log ("Failed to create Samples directory: " + result.getErrorMessage());
            return failAll (result.getErrorMessage());
        }
    }

    for (const auto& file : files)
    {
        if (! file.existsAsFile())
        {
            log ("File does not exist: " + file.getFullPathName());
            failed.push_back ({ file, "the file does not exist" });
            continue;
        }

        const auto destination = FileManager::firstFreeFile (samplesFolder, file.getFileName());

        // A dropped pipe or device is refused, not waited on; a failed copy leaves nothing.
        if (juce::String problem; ! FileAccess::copyFile (file, destination, &problem))
        {
            log ("Failed to copy file to Samples directory: " + file.getFullPathName() + " (" + problem + ")");
            failed.push_back ({ file, problem.isNotEmpty() ? problem : juce::String ("it could not be copied") });
            continue;
        }

        // Taken from the destination, whose name firstFreeFile chose, and relative to the
        // instrument's folder, so the entry still resolves if the whole folder is moved.
        const auto relative = destination.getRelativePathFrom (folder);
        log ("Relative path: " + relative);

        juce::ValueTree sample ("SAMPLE");
        sample.setProperty ("sampleUuid", juce::Uuid().toString(), nullptr);
        sample.setProperty ("start", 0.0, nullptr);
        sample.setProperty ("end", 1.0, nullptr);
        sample.setProperty ("loopStart", 0.0, nullptr);
        sample.setProperty ("loopEnd", 1.0, nullptr);
        sample.setProperty ("path", relative, nullptr);
        group->state.appendChild (sample, &presetUndo);
    }

    // One load for the whole batch, after the last entry is in the tree.
    loadInstrumentMapping (currentInstrument);
    return failed;
}

juce::StringArray InstrumentManager::describeFailures (const std::vector<FailedSample>& failed)
{
    juce::StringArray lines;

    for (const auto& f : failed)
        lines.add (f.file.getFileName() + ": " + f.reason);

    return lines;
}

//==============================================================================
std::vector<InstrumentManager::FailedSample> InstrumentManager::createNewInstrument (const juce::String& name, const juce::String& primaryTag,
                                                                                    const juce::String& secondaryTag, const juce::StringArray& files)
{
    // Turns the current instrument itself into the new one, with no copy made: it gets the name,
    // tags and path, then one group per file. Failures before the loop report all files with one
    // reason; later ones are collected per file.
    std::vector<FailedSample> failed;
    const auto failAll = [&files] (const juce::String& reason) { return everyFileFailed (files, reason); };

    if (currentInstrument == nullptr)
        return failAll ("no instrument is loaded");

    // Both become folder names below the instruments folder, so they are checked before any path
    // is built from them.
    if (! FileManager::isPlainFolderName (name) || ! FileManager::isPlainFolderName (primaryTag))
    {
        log ("Refused an instrument name or tag that is not a plain folder name: " + name + " / " + primaryTag);
        return failAll ("the instrument's name or tag is not a plain folder name");
    }

    const auto tagFolder = FileManager::getInstance()->getInstrumentsFolder().getChildFile (primaryTag);
    const auto folder = tagFolder.getChildFile (name);

    if (! tagFolder.isDirectory() && tagFolder.createDirectory().failed())
    {
        log ("Failed to create primary tag folder: " + tagFolder.getFullPathName());
        return failAll ("its tag folder could not be made");
    }

    if (folder.isDirectory())
        log ("Instrument folder already exists: " + folder.getFullPathName());
    else if (folder.createDirectory().failed())
    {
        log ("Failed to create instrument folder: " + folder.getFullPathName());
        return failAll ("the instrument's folder could not be made");
    }

    const auto samples = folder.getChildFile ("Samples");

    if (! samples.exists() && samples.createDirectory().failed())
    {
        log ("Failed to create Samples folder: " + samples.getFullPathName());
        return failAll ("the instrument's Samples folder could not be made");
    }

    auto instrument = currentInstrument;
    instrument->setName (name);
    instrument->setTags (primaryTag, secondaryTag);
    auto tree = instrument->getTree();
    tree.setProperty ("name", name, &undoManager);
    tree.setProperty ("primaryTag", primaryTag, &undoManager);
    tree.setProperty ("secondaryTag", secondaryTag, &undoManager);
    // Must come before the loop, because addSamplesToGroup takes its target folder from the
    // instrument's path.
    instrument->setPath (folder.getChildFile ("mapping.xml"));

    for (const auto& path : files)
    {
        addGroup();
        // Read again in each round, so that the last group is the one just added. Three files on
        // an instrument without groups give three groups of one sample each.
        auto groups = instrument->getGroupArray();

        if (! groups.isEmpty())
            for (auto& f : addSamplesToGroup (groups.getLast().get(), { juce::File (path) }))
                failed.push_back (std::move (f));
    }

    if (! Instrument::writeValueTreeToFile (instrument->getMappingFile(), tree, true))
        log ("Failed to write " + instrument->getMappingFile().getFullPathName());

    // Comes after the write, so that the scan can read the new mapping file.
    refreshInstruments();
    // Started explicitly, because the reload inside the rescan skips an instance whose mapping is
    // already in place or on its way.
    loadInstrumentMapping (currentInstrument);
    return failed;
}

bool InstrumentManager::saveCurrentInstrument()
{
    return saveInstrument (currentInstrument);
}

// False when the instrument is null, has no mapping file yet or cannot be written; the rescan is
// then left out and the list stays as it was.
bool InstrumentManager::saveInstrument (Instrument::Ptr instrument)
{
    if (instrument == nullptr)
        return false;

    const auto file = instrument->getMappingFile();

    if (file == juce::File() || ! Instrument::writeValueTreeToFile (file, instrument->getTree(), true))
    {
        log ("InstrumentManager: could not save the instrument " + instrument->getName() + " to " + file.getFullPathName()
             + "; the file on disk is unchanged");
        return false;
    }

    refreshInstruments();
    return true;
}

// Saves the current instrument as a new one in its own folder, with a new uuid and the same
// primary tag, and switches to it. The switch comes last, so an early failure leaves the present
// instrument current.
bool InstrumentManager::saveCurrentInstrumentWithName (const juce::String& newName)
{
    if (currentInstrument == nullptr)
        return false;

    if (! FileManager::isPlainFolderName (newName) || ! FileManager::isPlainFolderName (currentInstrument->getPrimaryTag()))
    {
        log ("Refused an instrument name or tag that is not a plain folder name: " + newName);
        return false;
    }

    const auto tagFolder = FileManager::getInstance()->getInstrumentsFolder().getChildFile (currentInstrument->getPrimaryTag());
    const auto target = tagFolder.getChildFile (newName);

    // An existing folder means an ordinary save to the current instrument's own mapping file, with
    // the new name not applied. That is the case when newName is the name of the folder it already
    // lives in.
    if (target.isDirectory())
        return saveCurrentInstrument();

    if (! tagFolder.isDirectory())
        tagFolder.createDirectory();

    if (target.createDirectory().failed())
    {
        log ("Failed to create instrument folder: " + target.getFullPathName());
        return false;
    }

    if (! target.getChildFile ("Samples").isDirectory())
        target.getChildFile ("Samples").createDirectory();

    Instrument::Ptr copy (new Instrument (*currentInstrument));
    copy->setName (newName);
    // Lookups go by uuid and take the first match, so a copy that kept the old one could be
    // confused with its source.
    copy->setUuid (juce::Uuid());
    copy->setPath (target.getChildFile ("mapping.xml"));

    const auto source = currentInstrument->getFolder();
    const bool sourceExists = source != juce::File() && source.isDirectory();
    log ("saveCurrentInstrumentWithName: source instrument dir = " + source.getFullPathName() + " (exists: " + (sourceExists ? "yes" : "NO") + ")");

    if (sourceExists)
    {
        const auto children = FileAccess::listFolder (source, juce::File::findFilesAndDirectories, false, "*");
        log ("saveCurrentInstrumentWithName: source contains " + juce::String (children.size()) + " item(s)");

        for (const auto& child : children)
        {
            // The copy's own mapping is written further down with the new name and uuid; the
            // source's must not take its place.
            if (child.getFileName().equalsIgnoreCase ("mapping.xml"))
                continue;

            const auto to = target.getChildFile (child.getFileName());
            // One guarded copy per child, committed on success alone, so one failure does not undo
            // the children already copied. A failure is logged and the save goes on; a sample lost
            // this way shows up in findMissingSounds.
            GuardedCopy childCopy (source, "the instrument folder");
            const bool ok = FileAccess::kindOfTarget (child) == FileKind::folder ? childCopy.copyFolder (child, to, true)
                                                                                 : childCopy.copyFile (child, to, true);

            if (ok)
                childCopy.commit();

            log ("saveCurrentInstrumentWithName: copy " + child.getFileName() + " -> " + (ok ? "OK" : "FAILED (" + childCopy.getProblem() + ")"));
        }
    }
    else
    {
        log ("saveCurrentInstrumentWithName: source instrument has no folder on disk - nothing to copy (is the source a freshly-created, unsaved instrument?)");
    }

    if (! Instrument::writeValueTreeToFile (copy->getMappingFile(), copy->getTree(), true))
    {
        log ("InstrumentManager: could not write " + copy->getMappingFile().getFullPathName());
        return false;
    }

    refreshInstruments();
    // The rescan above still ran with the old instrument as current; the copy takes over here, and
    // its uuid and name go into the preset state.
    updateInstrumentState (copy);
    return true;
}

// Copies audio files from the top level of one Samples folder to the other and leaves both
// mappings alone. Both folders must already exist, otherwise nothing happens; a file that fails is
// logged and the next one is tried.
void InstrumentManager::copySamplesFromInstrument (const Instrument& destination, const Instrument& source)
{
    const auto from = source.getFolder().getChildFile ("Samples");
    const auto to = destination.getFolder().getChildFile ("Samples");

    if (source.getFolder() == juce::File() || destination.getFolder() == juce::File() || ! from.isDirectory() || ! to.isDirectory())
        return;

    // Splitting at ";" leaves a space before each later pattern, as in " *.aif", so each is
    // trimmed before it is used.
    for (const auto& pattern : juce::StringArray::fromTokens ("*.wav; *.aif; *.aiff; *.flac; *.mp3; *.aac; *.mp4", ";", ""))
        for (const auto& file : FileAccess::listFolder (from, juce::File::findFiles, false, pattern.trim()))
            if (! FileAccess::copyFile (file, to.getChildFile (file.getFileName()), nullptr, true, from))
                log ("InstrumentManager::copySamplesFromInstrument unable to open file " + file.getFullPathName());
}
} // namespace brc

#include "library/instruments/InstrumentLibraryLink.h"

namespace brc
{
// Each manager holds its own records and current instrument, so a rescan of one does nothing for
// the other. Both also reload their current instrument if it is still in the library.
void InstrumentLibraryLink::refreshInstruments()
{
    first.refreshInstruments();
    second.refreshInstruments();
}
} // namespace brc
