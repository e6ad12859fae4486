/*
 * Turns moves of the two macro knobs into moves of the parameters mapped to them, and keeps the
 * mapping objects in step with the preset tree. Edits go to the tree: addMapping and removeMapping
 * change children, and the list's callbacks make or release the matching objects and post
 * messages, which the manager passes on from its own broadcaster. A knob move enters at
 * audioParamChanged, which collects the macro's mappings, refreshes stale targets and sets each
 * one. When the preset tree is replaced, labels, list and targets are bound again, in that order.
 */
#include "params/MacroManager.h"

#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "params/ParameterIds.h"
#include "params/ParameterManager.h"

#include <cmath>

namespace brc
{
namespace
{
bool isMacroId (const juce::String& id)
{
    return id == MacroParamIds::macroA || id == MacroParamIds::macroB;
}

// Expects one of the two macro ids: any id other than macroA gives macroA, so callers check with
// isMacroId first.
juce::String otherMacro (const juce::String& macroId)
{
    return macroId == MacroParamIds::macroA ? MacroParamIds::macroB : MacroParamIds::macroA;
}
} // namespace

//==============================================================================
MacroManager::MacroMappingList::MacroMappingList (const juce::ValueTree& mappingsTree, ParameterManager& parameterManager)
    : ObjectList<MacroMapping> (mappingsTree), parameters (parameterManager)
{
    // Building starts here and not in the base constructor, because virtual calls made there would
    // not reach this class's createNewObject, which also needs `parameters` to be set.
    rebuildObjects();
}

MacroManager::MacroMappingList::~MacroMappingList()
{
    // Must run in this destructor: once the base destructor runs, deleteObject no longer
    // dispatches to the override that releases the reference taken in createNewObject.
    freeObjects();
}

juce::Identifier MacroManager::MacroMappingList::getListTypeId() const
{
    return ids::MACROMAPPINGS;
}

bool MacroManager::MacroMappingList::isSuitableType (const juce::ValueTree& child)
{
    return child.hasType (ids::MACROMAPPING);
}

MacroMapping* MacroManager::MacroMappingList::createNewObject (const juce::ValueTree& child)
{
    auto* mapping = new MacroMapping (child);
    // This is the list's own reference, given back by deleteObject. Other holders, such as the
    // array from getMappingsOfMacro, can therefore keep a mapping alive after the list has dropped
    // it.
    mapping->incReferenceCount();

    // Every mapping object is made here, whether for a new child or for a (re)built list, so
    // resolving here is enough for all of them to drive their targets at once.
    resolveTarget (*mapping);
    return mapping;
}

void MacroManager::MacroMappingList::deleteObject (MacroMapping* object)
{
    object->release();
}

void MacroManager::MacroMappingList::newObjectAdded (MacroMapping* object)
{
    post (messageIds::MacroMappingAdded, object);
}

void MacroManager::MacroMappingList::objectRemoved (MacroMapping* object)
{
    post (messageIds::MacroMappingRemoved, object);
}

// A new order posts nothing. Order only decides the sequence in which a macro's targets are set
// and which of several equal pairs removeMapping takes first.
void MacroManager::MacroMappingList::objectOrderChanged() {}

void MacroManager::MacroMappingList::listRebuilt()
{
    sendMessage (makeMessage (messageIds::MacroMappingsRebuilt), MessageBroadcaster::sendPosted);
}

void MacroManager::MacroMappingList::resolveTarget (MacroMapping& mapping) const
{
    // An id without a parameter stores null, and the id still counts as resolved, so
    // audioParamChanged skips the mapping without looking it up again until the id changes.
    mapping.setTarget (parameters.getParam (mapping.targetParameterId.get()));
}

// The message names the object by its uuid text and holds no reference, so a removed mapping may
// already be gone when a listener handles it.
void MacroManager::MacroMappingList::post (const juce::String& messageId, MacroMapping* object)
{
    sendMessage (new Message (makeTree (ids::MESSAGE, ids::messageID, messageId, ids::objectID, object->getUuidString())),
                 MessageBroadcaster::sendPosted);
}

//==============================================================================
MacroManager::MacroManager (ParameterManager& parameterManager, PresetManager& presetManager)
    : parameters (parameterManager), presets (presetManager)
{
    // A missing child is created without undo, so that merely opening a preset adds no undo step.
    auto mappingsTree = presets.getPresetState().getOrCreateChildWithName (ids::MACROMAPPINGS, nullptr);
    bindLabels (mappingsTree);

    mappings = std::make_unique<MacroMappingList> (mappingsTree, parameters);
    mappings->addListener (this, true);

    presets.addPresetStateListener (this);

    for (const auto& id : { MacroParamIds::macroA, MacroParamIds::macroB })
        if (auto* macro = parameters.getParam (id))
            macro->addListener (this);
}

MacroManager::~MacroManager()
{
    // All listening ends before the list is destroyed, so no callback can reach a null `mappings`.
    presets.removePresetStateListener (this);
    mappings->removeListener (this);
    stopListeningToAllParams();
    mappings.reset();
}

// Redirects the existing Value objects instead of replacing them, so references handed out by
// getMacroALabel and getMacroBLabel stay valid and follow the new tree. Without this call after a
// preset change, label edits would still go to the old tree.
void MacroManager::bindLabels (juce::ValueTree& mappingsTree)
{
    macroALabel.referTo (mappingsTree.getPropertyAsValue (ids::macro_a_label, nullptr));
    macroBLabel.referTo (mappingsTree.getPropertyAsValue (ids::macro_b_label, nullptr));
}

//==============================================================================
MacroMapping* MacroManager::addMapping (const juce::String& targetParameterID, const juce::String& macroID,
                                       juce::UndoManager* undoManager)
{
    if (! isMacroId (macroID))
    {
        juce::Logger::writeToLog ("MacroManager::addMapping - not a macro: " + macroID);
        return nullptr;
    }

    if (parameters.getParam (targetParameterID) == nullptr)
    {
        juce::Logger::writeToLog ("MacroManager::addMapping - no parameter with id: " + targetParameterID);
        return nullptr;
    }

    if (hasMapping (targetParameterID, macroID))
        return nullptr;

    // A parameter follows one macro only: a mapping to the other macro gives way.
    const auto other = otherMacro (macroID);

    // The matches are counted first and removed afterwards, because removing a child changes the
    // array being walked. With one match the loop below runs once (1 becomes 0), then stops at -1;
    // with none it stops at once.
    int mappedToOther = 0;

    for (auto* mapping : mappings->getObjects())
        if (mapping->sourceMacroId.get() == other && mapping->targetParameterId.get() == targetParameterID)
            ++mappedToOther;

    while (--mappedToOther >= 0)
        removeMapping (targetParameterID, other, undoManager);

    // The child is filled before it is appended, since the list resolves the target as soon as it
    // makes the object. The properties need no undo steps of their own: undoing the append takes
    // the whole child away.
    juce::ValueTree child (ids::MACROMAPPING);
    child.setProperty (ids::mapping_source_macro_id, macroID, nullptr);
    child.setProperty (ids::mapping_target_parameter_id, targetParameterID, nullptr);
    child.setProperty (ids::mapping_range_start, 0.0f, nullptr);
    child.setProperty (ids::mapping_range_end, 1.0f, nullptr);
    child.setProperty (ids::mapping_inverse_range, false, nullptr);

    mappings->parent.appendChild (child, undoManager);

    // ValueTree equality means the same underlying node, not equal contents, so this finds exactly
    // the object made for the child just appended.
    for (auto* mapping : mappings->getObjects())
        if (mapping->state == child)
            return mapping;

    return nullptr;
}

void MacroManager::removeMapping (const juce::String& targetParameterID, const juce::String& macroID,
                                  juce::UndoManager* undoManager)
{
    const auto& objects = mappings->getObjects();

    // Walks from the back, so the last mapping of the pair in list order goes first, and returns
    // after one match because the removal has altered the array.
    for (int i = objects.size(); --i >= 0;)
    {
        auto* mapping = objects.getUnchecked (i);

        if (mapping->sourceMacroId.get() == macroID && mapping->targetParameterId.get() == targetParameterID)
        {
            // The parent test skips a mapping whose child has already left the list's tree; the
            // call then changes nothing.
            if (mapping->state.getParent() == mappings->parent)
                mappings->parent.removeChild (mapping->state, undoManager);

            return;
        }
    }
}

bool MacroManager::hasMapping (const juce::String& targetParameterID, const juce::String& macroID) const
{
    for (auto* mapping : mappings->getObjects())
        if (mapping->sourceMacroId.get() == macroID && mapping->targetParameterId.get() == targetParameterID)
            return true;

    return false;
}

void MacroManager::removeAllMappingsOfTarget (const juce::String& targetParameterID, juce::UndoManager* undoManager)
{
    // Each pass searches from the start again, because a removal invalidates the walk. The Ptr
    // keeps the found mapping alive while its child is taken out of the tree.
    for (;;)
    {
        MacroMapping::Ptr found;

        for (auto* mapping : mappings->getObjects())
        {
            if (mapping->targetParameterId.get() == targetParameterID)
            {
                found = mapping;
                break;
            }
        }

        if (found == nullptr)
            return;

        const auto countBefore = mappings->size();
        removeMapping (targetParameterID, found->sourceMacroId.get(), undoManager);

        // A mapping whose child is no longer in the list's tree cannot be removed; stop rather
        // than spin on it.
        if (mappings->size() == countBefore)
            return;
    }
}

// Returns counted references in a separate array, so callers can walk the result while the mapping
// list itself changes.
juce::ReferenceCountedArray<MacroMapping> MacroManager::getMappingsOfMacro (const juce::String& macroID) const
{
    juce::ReferenceCountedArray<MacroMapping> result;

    for (auto* mapping : mappings->getObjects())
        if (mapping->sourceMacroId.get() == macroID)
            result.add (mapping);

    return result;
}

void MacroManager::sendMacroDragEnd()
{
    sendMessage (makeMessage (messageIds::MacroDragEnd), MessageBroadcaster::sendPosted);
}

//==============================================================================
void MacroManager::audioParamChanged (const juce::String& parameterID, int, float value, int source)
{
    // Targets are set with the macro source, so a target that is itself a macro does not set off
    // its own mappings here.
    if (source != ParamChangeSource::control || ! isMacroId (parameterID) || ! std::isfinite (value))
        return;

    const auto position = juce::jlimit (0.0f, 1.0f, value);

    // References are held for the whole walk: a target's listener may edit the mappings.
    for (auto& mapping : getMappingsOfMacro (parameterID))
    {
        if (! mapping->isTargetCurrent())
            mappings->resolveTarget (*mapping);

        auto* target = mapping->getTarget();

        if (target == nullptr)
            continue;

        // For a range of 0.2 to 0.6 and the macro at 0.5 this gives 0.4.
        auto t = mapping->getTargetValueFor (position);

        // NaN has to be stopped here, as it would pass through the clamp below unchanged.
        if (! std::isfinite (t))
            continue;

        // The minimum is in the parameter's own units and is normalised before comparing. If it
        // normalises to 0.3 and the mapping gives 0.1, the target is set to 0.3.
        if (const auto minimum = target->getMacroMinimum())
            t = juce::jmax (t, target->convertTo0to1 (*minimum));

        // Ranges come from preset files; the host is only ever told normalised values.
        target->setValueWithSource (juce::jlimit (0.0f, 1.0f, t), ParamChangeSource::macro);
    }
}

// Builds a fresh message with the same id, and the object id where there is one, for this
// manager's listeners. Other message ids are dropped.
void MacroManager::messageReceived (const Message& message)
{
    const auto id = message.getMessageID();

    if (id == messageIds::MacroMappingAdded || id == messageIds::MacroMappingRemoved)
        sendMessage (new Message (makeTree (ids::MESSAGE, ids::messageID, id, ids::objectID,
                                            message.tree.getProperty (ids::objectID).toString())),
                     MessageBroadcaster::sendPosted);
    else if (id == messageIds::MacroMappingsRebuilt)
        sendMessage (makeMessage (id), MessageBroadcaster::sendPosted);
}

void MacroManager::presetStateReplaced (juce::ValueTree&)
{
    // The live tree is read from the preset manager, not from the argument. Labels and list must
    // both move to the same child, or one of them would keep editing the replaced preset.
    auto mappingsTree = presets.getPresetState().getOrCreateChildWithName (ids::MACROMAPPINGS, nullptr);
    bindLabels (mappingsTree);

    mappings->parent = mappingsTree;
    mappings->listRebuilt();

    for (auto* mapping : mappings->getObjects())
        mappings->resolveTarget (*mapping);
}
} // namespace brc
