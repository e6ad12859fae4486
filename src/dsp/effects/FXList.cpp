/*
 * Keeps a chain's slots, module bindings and switch parameters in agreement. An edit opens an
 * EditScope, changes the tree, lets the tree callbacks rebind the slots through objectsChanged,
 * and only then writes parameter values and switches. Changes from elsewhere set a pending flag,
 * and runDeferredResync later does the same work in one pass. Both routes end in writeSwitches,
 * which takes the slots' own on-parameters as the truth, so bindings and values must be settled
 * before it runs.
 */
#include "dsp/effects/FXList.h"

#include "core/Engine.h"
#include "core/Identifiers.h"
#include "params/ParameterManager.h"

namespace brc
{
namespace
{
// audioParamChanged drops these sources. If effectChain were not among them, each switch the chain
// writes would schedule another resync.
bool isChainSource (int source) noexcept
{
    // The chain's own writes and the rebind after a preset change are already in step, and an
    // editor resend repeats unchanged values.
    return source == ParamChangeSource::effectChain || source == ParamChangeSource::presetBinding
        || source == ParamChangeSource::editorResend;
}

void storeWithoutUndo (AudioParam& param, float value)
{
    // The parameter follows its "PARAM" child by itself (reported as a stored-value change).
    auto child = param.getParamChild();

    if (child.isValid())
        child.setProperty (ids::value, (double) value, nullptr);
}
} // namespace

FXList::FXList (Engine& ownerEngine, const juce::String& id, const juce::ValueTree& chainTree)
    : ObjectList<FX> (chainTree),
      engine (ownerEngine),
      chainId (id),
      allowedTypes (id.contains ("InsertFx") ? InsertEffectTypes : MasterEffectTypes)
{
    // Called here and not left to the base constructor, because a virtual call made there would
    // not reach this class's createNewObject.
    rebuildObjects();

    // Positions outer, types inner; a catalogue without some switch stops the registration there.
    for (int position = 1; position <= maxSlots; ++position)
    {
        for (const auto& type : allowedTypes)
        {
            auto* param = engine.getParam (getTypeSwitchId (type, position));

            if (param == nullptr)
                return;

            param->addListener (this);
        }
    }
}

FXList::~FXList()
{
    // Listening ends before the pending update is cancelled, so no late parameter change can
    // trigger it again. The slots are freed here because deleteObject's override no longer applies
    // once the base destructor runs.
    stopListeningToAllParams();
    resync.cancelPendingUpdate();
    freeObjects();
}

//==============================================================================
juce::Identifier FXList::getListTypeId() const
{
    return ids::FX;
}

bool FXList::isSuitableType (const juce::ValueTree& child)
{
    return child.hasType (ids::FX);
}

FX* FXList::createNewObject (const juce::ValueTree& child)
{
    auto* slot = new FX (child);
    // The list keeps raw pointers, so it takes its reference by hand and deleteObject gives it
    // back. A slot removed from the list lives on while an FX::Ptr elsewhere holds it.
    slot->incReferenceCount();
    return slot;
}

void FXList::deleteObject (FX* object)
{
    object->release();
}

void FXList::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A rename adds and removes no child, so the other list callbacks do not report it. The parent
    // test leaves out "FX" trees that are not direct children of this chain.
    if (tree.hasType (ids::FX) && property == ids::fx_name && tree.getParent() == parent)
        objectsChanged();
}

void FXList::objectsChanged()
{
    // Rebinding is immediate even inside an edit, since the edit's next steps write through the
    // new bindings.
    rebindAll();

    // Outside the list's own operations (undo, redo, someone else's tree edit) the switches
    // follow a moment later.
    if (editDepth == 0)
        scheduleResync (false);
}

//==============================================================================
std::vector<FX::Ptr> FXList::getFXs() const
{
    std::vector<FX::Ptr> result;
    result.reserve ((size_t) objects.size());

    for (auto* slot : objects)
        result.emplace_back (slot);

    return result;
}

juce::UndoManager* FXList::getUndoManager() const
{
    return &engine.getUndoManager();
}

int FXList::treeIndexOfSlot (int slotIndex) const
{
    // Slot indices count only the slots, while tree indices count every child. With children
    // [other, FX, FX], slot 1 is tree index 2.
    auto* slot = objects[slotIndex];
    return slot != nullptr ? parent.indexOf (slot->state) : -1;
}

FXList::ParamValues FXList::recordValues (const FX* slot) const
{
    // Values belong to a position's module and do not travel with the slot, so an edit that moves
    // effects records them first and writes them back after rebinding.
    if (slot == nullptr || slot->getModuleId().isEmpty())
        return {};

    const auto prefix = slot->getModuleId() + "-";
    ParamValues values;

    for (auto& entry : engine.getParameterManager().getValuesContaining (prefix))
        if (entry.second.startsWith (prefix))
            values.push_back (std::move (entry));

    return values;
}

//==============================================================================
FX* FXList::insertFx (const juce::String& typeName, int index)
{
    if (objects.size() >= maxSlots)
        return nullptr;

    const EditScope scope (*this);
    const int count = objects.size();
    const bool append = index < 0 || index >= count;
    const int treeIndex = append ? -1 : treeIndexOfSlot (index);

    parent.addChild (createFxState (typeName), treeIndex, getUndoManager());

    const int newIndex = append ? objects.size() - 1 : index;
    // addChild has already called back by now, so the new slot is in the list and bound, and the
    // reset reaches its module.
    auto* slot = objects[newIndex];

    if (slot != nullptr)
        slot->resetParameters (engine, true, ParamChangeSource::effectChain);

    updateModuleOnParams (ParamChangeSource::effectChain);
    sendFXRebuilt();
    return slot;
}

void FXList::removeFx (int index)
{
    if (index < 0 || index >= objects.size())
        return;

    const EditScope scope (*this);
    juce::StringArray laterNames;
    std::vector<ParamValues> laterValues;

    // Recording comes before the renames below, which rebind these positions to other modules.
    for (int i = index + 1; i < objects.size(); ++i)
    {
        laterNames.add (objects[i]->getFxName());
        laterValues.push_back (recordValues (objects[i]));
    }

    // Must happen while the slot is still bound to the removed effect. After the rename its
    // on-parameter is a different one.
    if (auto* on = objects[index]->getOnParameter())
        on->setValueAndStore (0.0f, ParamChangeSource::effectChain);

    // Names move up and the last child is dropped, instead of the child at the index. Removing
    // index 0 from A, B, C gives B, C, C and then B, C.
    for (int k = 0; k < laterNames.size(); ++k)
        if (auto* slot = objects[index + k])
            slot->state.setProperty (ids::fx_name, laterNames[k], getUndoManager());

    parent.removeChild (objects.getLast()->state, getUndoManager());

    // The recorded values include each module's "-On", so an effect's on or off state moves up
    // with it and is in place when the switches are written.
    for (int k = 0; k < (int) laterValues.size(); ++k)
        if (index + k < objects.size())
            applyParamValues (objects[index + k], laterValues[(size_t) k], ParamChangeSource::effectChain);

    updateModuleOnParams (ParamChangeSource::effectChain);
    sendFXRebuilt();
}

void FXList::replaceFx (const ModuleInfo& moduleInfo, int index)
{
    if (index < 0 || index >= objects.size())
        return;

    const EditScope scope (*this);
    FX::Ptr slot (objects[index]);
    // Read before the first reset, which switches the module off.
    const bool wasOn = slot->isOn();

    // The same call appears twice because the rename between them rebinds the slot: the first
    // reaches the old module, the second the new one.
    slot->resetParameters (engine, false, ParamChangeSource::effectChain);
    slot->state.setProperty (ids::fx_name, moduleInfo.type, getUndoManager());
    slot->resetParameters (engine, false, ParamChangeSource::effectChain);

    if (wasOn)
        slot->setOn (true, ParamChangeSource::effectChain);

    updateModuleOnParams (ParamChangeSource::effectChain);
    sendFXRebuilt();
}

void FXList::swapFx (int a, int b)
{
    const int count = objects.size();

    if (a == b || a < 0 || a >= count || b < 0 || b >= count)
        return;

    const EditScope scope (*this);
    const auto valuesOfA = recordValues (objects[a]);
    const auto valuesOfB = recordValues (objects[b]);
    const int hi = juce::jmax (a, b);
    const int lo = juce::jmin (a, b);

    // With lo 0 and hi 2, A, B, C becomes C, A, B, and the second move takes A from lo + 1 to the
    // end: C, B, A. Slots in between keep their positions. The second line's indices must be
    // looked up after the first move.
    parent.moveChild (treeIndexOfSlot (hi), treeIndexOfSlot (lo), getUndoManager());
    parent.moveChild (treeIndexOfSlot (lo + 1), treeIndexOfSlot (hi), getUndoManager());

    // The slot now at a is the effect that came from b, so the values are written crosswise.
    applyParamValues (objects[a], valuesOfB, ParamChangeSource::effectChain);
    applyParamValues (objects[b], valuesOfA, ParamChangeSource::effectChain);

    updateModuleOnParams (ParamChangeSource::effectChain);
    sendFXRebuilt();
}

void FXList::applyParamValues (FX* slot, const ParamValues& values, int source)
{
    if (slot == nullptr || slot->getModuleId().isEmpty())
        return;

    for (const auto& [value, id] : values)
    {
        const int dash = id.lastIndexOfChar ('-');

        if (dash < 0 || dash == id.length() - 1)
            continue;

        // "MasterFx-MasterFx0-Reverb1-Decay" applied to a slot bound to
        // "MasterFx-MasterFx0-Reverb2" writes "MasterFx-MasterFx0-Reverb2-Decay".
        if (auto* param = engine.getParam (slot->getModuleId() + id.substring (dash)))
            param->setValueAndStore (value, source);
    }
}

//==============================================================================
juce::String FXList::getTypeSwitchId (const juce::String& type, int position) const
{
    // For a bound slot this is the same id that bindToModule resolves to its on-parameter, with
    // position equal to slot index + 1.
    return chainId + "-" + type + juce::String (position) + "-On";
}

juce::String FXList::getBypassId (int position) const
{
    return chainId + "-Bypass" + juce::String (position) + "-On";
}

void FXList::rebindAll()
{
    for (int i = 0; i < objects.size(); ++i)
        objects.getUnchecked (i)->bindToModule (chainId, i, engine);
}

void FXList::updateModuleOnParams (int source)
{
    writeSwitches (source, true);
}

void FXList::writeSwitches (int source, bool undoable)
{
    const auto write = [&] (const juce::String& id, float value)
    {
        auto* param = engine.getParam (id);

        if (param == nullptr)
            return;

        // A write without undo is reported as a stored-value change, which audioParamChanged does
        // not ignore, so it schedules one more pass. The comparison lets that pass write nothing
        // and ends the cycle.
        if (undoable)
            param->setValueAndStore (value, source);
        else if (param->get() != value)
            storeWithoutUndo (*param, value);
    };

    for (int position = 1; position <= maxSlots; ++position)
    {
        auto* slot = objects[position - 1];
        // Taken before any write, because the slot's on-parameter is itself one of the switches
        // written below.
        const bool on = slot != nullptr && slot->isOn();
        const auto slotType = on ? slot->getFxName() : juce::String();

        // With "Reverb" on at position 1, "Reverb1-On" gets 1, the other types get 0 and
        // "Bypass1-On" gets 0. With no slot there, or one that is off, all types get 0 and the
        // bypass 1.
        for (const auto& type : allowedTypes)
            write (getTypeSwitchId (type, position), on && type == slotType ? 1.0f : 0.0f);

        write (getBypassId (position), on ? 0.0f : 1.0f);
    }
}

void FXList::rebuilt()
{
    // Binding comes first: an unbound slot reads as off, and the switches would then silence its
    // position.
    rebindAll();

    for (int i = 0; i < objects.size(); ++i)
    {
        const auto* slot = objects.getUnchecked (i);

        if (slot->getModuleId().isEmpty())
            juce::Logger::writeToLog ("FXList " + chainId + ": slot " + juce::String (i + 1) + " (\""
                                      + slot->getFxName() + "\") binds to no effect and stays empty");
    }

    updateModuleOnParams (ParamChangeSource::presetBinding);
    sendFXRebuilt();
}

void FXList::sendFXRebuilt()
{
    sendMessage (makeMessage (messageIds::FXRebuilt), sendPosted);
}

void FXList::sendFXPresetChanged()
{
    sendMessage (makeMessage (messageIds::FXPresetChanged), sendPosted);
}

//==============================================================================
void FXList::audioParamChanged (const juce::String& parameterID, int, float, int source)
{
    if (isChainSource (source) || ! parameterID.endsWith ("-On") || parameterID.contains ("-Bypass"))
        return;

    // Host automation and undo or redo are not undoable edits of their own: what the resync
    // writes for them must not enter the undo history.
    scheduleResync (source != ParamChangeSource::host && source != ParamChangeSource::storedValueChange);
}

void FXList::scheduleResync (bool undoable)
{
    // Requests that arrive before the update runs share one pass over all positions, so a single
    // undoable request makes the whole pass undoable.
    pendingUndoable = pendingUndoable || undoable;
    resync.triggerAsyncUpdate();
}

void FXList::runDeferredResync()
{
    // Cleared before the writes, so a request made during this pass keeps its own flag for the
    // next one.
    const bool undoable = std::exchange (pendingUndoable, false);

    {
        const EditScope scope (*this);
        rebindAll();
        writeSwitches (ParamChangeSource::effectChain, undoable);
    }

    sendFXRebuilt();
}
} // namespace brc
