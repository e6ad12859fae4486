/*
 * Keeps the sample object behind one child of the preset tree in step with that tree and passes
 * its audio to the registered samplers. A tree edit reaches the nested list, whose callbacks
 * either start a background load or silence the samplers. The sample manager answers a load later
 * through sampleLoaded, which checks that the sample is still listed before handing it over and
 * telling listeners. Replacing the whole preset state takes a separate path that points the list
 * at the new child and reloads its samples. Samplers are held as plain pointers, so they must
 * outlive their use here.
 */
#include "library/SimplerManager.h"

#include "core/Engine.h"
#include "core/Identifiers.h"
#include "dsp/sources/Sampler.h"
#include "library/PresetManager.h"
#include "library/SampleManager.h"
#include "library/samples/PersistentStore.h"

#include <limits>

namespace brc
{
SimplerManager::SampleList::SampleList (SimplerManager& o, const juce::ValueTree& element)
    : ObjectList<Sample> (element),
      owner (o)
{
    // Called from this constructor because virtual calls made in the base constructor would not
    // reach the overrides below, which also need owner to be set.
    rebuildObjects();
}

SimplerManager::SampleList::~SampleList()
{
    // Must run here: once the base destructor starts, the deleteObject override that releases each
    // sample can no longer be reached.
    freeObjects();
}

bool SimplerManager::SampleList::isSuitableType (const juce::ValueTree& child)
{
    if (! child.hasType (ids::SAMPLE))
        return false;

    const auto uuid = child.getProperty ("sampleUuid").toString();
    auto* store = PersistentStore::getInstance();
    // A rejected element stays in the tree without an object, which is how findMissingSounds can
    // still report it.
    return uuid.isNotEmpty() && store != nullptr && store->containsSampleWithUuid (uuid);
}

Sample* SimplerManager::SampleList::createNewObject (const juce::ValueTree& child)
{
    auto* sample = new Sample (child, &owner.undo);
    // The list stores raw pointers, so it takes its own reference by hand and deleteObject gives
    // it back. A sampler or pending load holding a Ptr can keep the sample alive longer.
    sample->incReferenceCount();
    return sample;
}

void SimplerManager::SampleList::newObjectAdded (Sample* object)
{
    owner.load (object);
}

void SimplerManager::SampleList::objectRemoved (Sample* object)
{
    // The samplers are emptied before the message goes out, so listeners see them already without
    // the removed sample.
    owner.giveToSamplers (nullptr);
    owner.send ("SampleRemoved", object->getUuidString());
}

void SimplerManager::SampleList::listRebuilt()
{
    owner.giveToSamplers (nullptr);

    for (auto* s : getObjects())
    {
        juce::Logger::writeToLog ("SamplesRebuilt: load sample with objectID: " + s->getUuidString());
        owner.load (s);
    }

    owner.send ("SamplesRebuilt");
}

//==============================================================================
SimplerManager::SimplerManager (Engine& engine, const juce::Identifier& id, juce::ValueTree& tree)
    : SimplerManager (id, tree, engine.getPresetManager().getUndoManager(), engine.getSampleManager())
{
}

SimplerManager::SimplerManager (const juce::Identifier& id, juce::ValueTree& tree, juce::UndoManager& undoManager, SampleManager& samples)
    : presetTree (tree),
      undo (undoManager),
      sampleManager (samples),
      stateId (id)
{
    // The list's constructor receives this object half built, so the references and stateId it
    // relies on must be initialised first.
    list = std::make_unique<SampleList> (*this, childOfPresetTree());
    presetTree.addListener (this);
    sampleManager.addListener (this, false);
}

SimplerManager::~SimplerManager()
{
    sampleManager.removeListener (this);
    presetTree.removeListener (this);
    // With no samplers left, a giveToSamplers call during the list's teardown would touch no
    // module.
    samplers.clear();
    list.reset();
}

juce::ValueTree SimplerManager::childOfPresetTree()
{
    auto child = presetTree.getChildWithName (stateId);

    if (! child.isValid())
    {
        child = juce::ValueTree (stateId);
        // Added without the undo manager, so creating the missing child is not something the user
        // can undo.
        presetTree.appendChild (child, nullptr);
    }

    return child;
}

void SimplerManager::addSampler (AudioModule& module)
{
    if (std::find (samplers.begin(), samplers.end(), &module) == samplers.end())
        samplers.push_back (&module);
}

void SimplerManager::send (const char* messageId, const juce::String& objectId)
{
    auto tree = makeTree ("MESSAGE", ids::messageID, juce::String (messageId));

    if (objectId.isNotEmpty())
        tree.setProperty (ids::objectID, objectId, nullptr);

    sendMessage (new Message (tree), sendNow);
}

void SimplerManager::load (Sample* sample)
{
    if (sample != nullptr)
        sampleManager.loadSampleAudioThreaded (sample, this);
}

void SimplerManager::giveToSamplers (Sample::Ptr sample)
{
    // A null sample clears each sampler; modules of another type are skipped.
    for (auto* module : samplers)
        if (auto* sampler = dynamic_cast<Sampler*> (module))
            sampler->setSample (sample);
}

//==============================================================================
Sample* SimplerManager::getSample (const juce::String& objectUuid)
{
    for (auto* s : list->getObjects())
        if (s->getUuidString() == objectUuid)
            return s;

    return nullptr;
}

juce::Array<Sample*> SimplerManager::getSamples()
{
    juce::Array<Sample*> result;

    for (auto* s : list->getObjects())
        result.add (s);

    return result;
}

void SimplerManager::setSample (const juce::String& libraryUuid)
{
    // One undo step: the old element leaves and the new one arrives, so undo brings the old back.
    undo.beginNewTransaction ("Set Sample");
    auto element = list->parent;

    // Counts down so that a removal does not shift the children still to be visited: with samples
    // at 0 and 2, index 2 goes first and 0 stays valid.
    for (int i = element.getNumChildren(); --i >= 0;)
        if (element.getChild (i).hasType (ids::SAMPLE))
            element.removeChild (i, &undo);

    // The properties need no undo manager while the element is detached; undoing the append takes
    // the whole element away.
    juce::ValueTree sample (ids::SAMPLE);
    sample.setProperty ("sampleUuid", libraryUuid, nullptr);

    // The name goes with the uuid, so that a preset whose sample is not installed can say which
    // one it wanted.
    if (const auto* known = sampleManager.findSampleDescriptor (libraryUuid))
        sample.setProperty (ids::name, known->name, nullptr);

    sample.setProperty (ids::start, 0.0, nullptr);
    sample.setProperty (ids::end, 1.0, nullptr);
    sample.setProperty (ids::loopStart, 0.0, nullptr);
    sample.setProperty (ids::loopEnd, 1.0, nullptr);

    if (presetTree.getChildWithName (stateId).isValid())
        element.appendChild (sample, &undo);
}

void SimplerManager::removeAllSamples()
{
    auto element = list->parent;

    // Unlike setSample, this bypasses the undo manager, so the removal cannot be undone.
    for (int i = element.getNumChildren(); --i >= 0;)
        if (element.getChild (i).hasType (ids::SAMPLE))
            element.removeChild (i, nullptr);
}

// Ready means only that each listed file exists, not that its audio has been decoded. An element
// whose uuid the library lacks has no object, so alone it gives statusEmpty.
int SimplerManager::getSampleStatus()
{
    if (list->size() == 0)
        return statusEmpty;

    for (auto* s : list->getObjects())
        if (! s->file.existsAsFile())
            return statusMissing;

    return statusReady;
}

juce::StringArray SimplerManager::findMissingSounds()
{
    juce::StringArray missing;
    const auto element = list->parent;

    // Walks the tree's elements rather than the list's objects, since rejected elements exist only
    // in the tree.
    for (const auto& child : element)
    {
        if (! child.hasType (ids::SAMPLE))
            continue;

        const auto uuid = child.getProperty ("sampleUuid").toString();
        const auto recorded = child.getProperty (ids::name).toString();
        Sample* held = nullptr;

        for (auto* s : list->getObjects())
            if (s->state == child)
                held = s;

        if (held == nullptr)
        {
            // Not in the library (the list takes only samples the store holds).
            missing.add ("sample \"" + (recorded.isNotEmpty() ? recorded : uuid) + "\"");
            continue;
        }

        const auto name = held->descriptor.name.isNotEmpty() ? held->descriptor.name : (recorded.isNotEmpty() ? recorded : uuid);

        if (! held->file.existsAsFile())
            missing.add ("sample \"" + name + "\" (" + held->file.getFullPathName() + ")");
        else if (! held->isLoaded())
            missing.add ("sample \"" + name + "\" (" + held->file.getFullPathName() + " gave no audio)");
    }

    return missing;
}

SampleDescriptor SimplerManager::getMissingSampleDescriptor()
{
    for (auto* s : list->getObjects())
        if (! s->file.existsAsFile())
            return s->descriptor;

    return {};
}

float SimplerManager::getPlayPosition()
{
    // The largest float marks "no sampler seen". Playing samplers take priority: playing at 0.4
    // and 0.7 with one resting at 0.1 gives 0.4; with none playing, the lowest resting position is
    // used, and without samplers 0.
    constexpr float none = std::numeric_limits<float>::max();
    float playing = none, resting = none;

    for (auto* module : samplers)
    {
        auto* sampler = dynamic_cast<Sampler*> (module);

        if (sampler == nullptr)
            continue;

        const float position = sampler->getPlayHead();

        if (sampler->isPlaying())
            playing = juce::jmin (playing, position);
        else
            resting = juce::jmin (resting, position);
    }

    return playing < none ? playing : (resting < none ? resting : 0.0f);
}

void SimplerManager::sampleLoaded (Sample::Ptr sample)
{
    // A load that finishes after its element left (or was replaced) is not played.
    if (sample == nullptr || ! list->getObjects().contains (sample.get()))
    {
        juce::Logger::writeToLog ("SimplerManager: dropped a loaded sample that is no longer in the list");
        return;
    }

    giveToSamplers (sample);
    send ("SampleLoaded", sample->getUuidString());
}

void SimplerManager::presetStateReplaced (juce::ValueTree&)
{
    list->parent = childOfPresetTree(); // the list rebuilds its objects silently
    // Called by hand because the silent rebuild above neither loads samples nor notifies
    // listeners.
    list->listRebuilt();
}

void SimplerManager::messageReceived (const Message& message)
{
    if (! message.is ("AvailableSamplesUpdated"))
        return;

    juce::Logger::writeToLog ("SimplerManager::handleMessage: AvailableSamplesUpdated");

    if (list->size() == 0)
        return;

    auto* sample = list->getObject (0);
    auto* found = sampleManager.findSampleDescriptor (sample->descriptor.uuid);

    // A sample that has left the library keeps its old descriptor and file.
    if (found == nullptr)
        return;

    // Copied, because the found pointer is valid only until the library's next refresh.
    sample->descriptor = *found;

    // A root note of 0 counts as unset and is derived from the newly copied descriptor; other
    // values are kept.
    if (sample->getRootNote() == 0)
        sample->setRootNoteFromDetectedPitch();

    // Only the path is updated; no load starts here.
    sample->file = sampleManager.getSampleFile (*found);
}
} // namespace brc
