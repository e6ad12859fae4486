#pragma once

#include "core/Message.h"
#include "core/ObjectList.h"
#include "dsp/effects/FX.h"
#include "params/AudioParam.h"

#include <juce_events/juce_events.h>

#include <utility>
#include <vector>

namespace brc
{
class Engine;

/**
    One effect chain ("InsertFx-InsertFx0", "InsertFx-InsertFx1" or "MasterFx-MasterFx0"): the
    ordered slots of the chain's child of the preset's "FXS" tree, bound to the graph's modules.

    The graph holds, at each slot position n (1 to 3), one module of every effect type of the
    chain and one "Bypass" module, all summed into the position's slot node; only modules whose
    "-On" parameter is on sound. The list keeps those switches in step with its slots: at each
    position the type switch of the slot's type is 1 when the slot is on, every other type switch
    0, and the position's bypass 1 exactly when the position holds no sounding effect.

    Editing. insertFx, removeFx, replaceFx and swapFx change the "FX" children and the parameter
    values through the preset's undo manager, inside whatever transaction the caller opened
    (panels open one per user action, the randomiser one per dice throw), so one undo returns the
    chain, the parameter values of every slot and the switches together. Each ends by posting
    "FXRebuilt".

    Keeping in step. Changes that do not come from these operations (undo and redo, edits of the
    tree by others, a slot switched on or off from any source other than the chain itself)
    rebind the slots at once and resynchronise the switches a moment later on the message
    thread, then post "FXRebuilt". The resync is deferred because a parameter's listeners are
    called under that parameter's lock, which the resync would otherwise write again. After an
    undo or redo the resync normally finds nothing to change; what it does write after an undo,
    redo or host change is stored without an undo step, so it neither joins an unrelated
    transaction nor throws the redo history away.

    Reading malformed trees: children of other types take no position; a slot whose name is
    empty or none of the chain's types, and slots after the third, bind to nothing and count as
    empty positions (each is logged when the list is rebuilt).

    Thread: message thread for everything.
*/
class FXList : public ObjectList<FX>,
               public MessageBroadcaster,
               public AudioParam::Listener
{
public:
    using brc::MessageBroadcaster::addListener;
    using brc::MessageBroadcaster::removeListener;
    using ParamValues = std::vector<std::pair<float, juce::String>>;

    /** The slot positions every chain has. */
    static constexpr int maxSlots = 3;

    /** A list on the chain's tree with the chain's effect types (`InsertEffectTypes` for a chain
        id containing "InsertFx", else `MasterEffectTypes`). Makes the slots of the tree's
        children without binding them, and listens to the type switches of its positions. */
    FXList (Engine& engine, const juce::String& chainId, const juce::ValueTree& chainTree);
    ~FXList() override;

    const juce::String& getId() const noexcept { return chainId; }
    const juce::String& getChainId() const noexcept { return chainId; }

    /** The effect types the chain may hold, in menu order. */
    const juce::StringArray& getAllowedTypes() const noexcept { return allowedTypes; }

    /** The slots in order, each holding a reference. */
    std::vector<FX::Ptr> getFXs() const;

    /** Adds a slot of the type at slot index `index` (-1, below -1 or past the end: appended),
        resets its module to defaults and on, resyncs and posts "FXRebuilt". Returns the new slot;
        null, changing nothing, when the chain already holds three slots. */
    FX* insertFx (const juce::String& typeName, int index);

    /** Removes the slot at index: the later effects move up one position with their parameter
        values; the removed module is switched off. Out-of-range indices do nothing. */
    void removeFx (int index);

    /** Gives the slot at index the record's effect type: old and new module back to defaults, the
        new one on exactly when the slot was on. Out-of-range indices do nothing. */
    void replaceFx (const ModuleInfo& moduleInfo, int index);

    /** Exchanges the slots at a and b, each effect keeping its parameter values. Equal or
        out-of-range indices do nothing. */
    void swapFx (int a, int b);

    /** Writes every position's type switches and bypass from the slots (see the class comment)
        with the given source, through the undo manager. Missing parameters are skipped. */
    void updateModuleOnParams (int source);

    /** Binds every slot to its position's module. */
    void rebindAll();

    /** The rebuild after a new preset state: rebindAll, the switches with source 2, "FXRebuilt".
        Logs the slots that bind to nothing. */
    void rebuilt();

    /** Post "FXRebuilt" and "FXPresetChanged". */
    void sendFXRebuilt();
    void sendFXPresetChanged();

    /** Carries values recorded from another module over to the slot's module: each pair's key
        (the id's text from its last "-", "-Decay") is looked up on the slot's module and written
        with the source; keys the module lacks are skipped. Nothing for a null or unbound slot. */
    void applyParamValues (FX* slot, const ParamValues& values, int source);

    /** The ids of position n's type switch and bypass ("MasterFx-MasterFx0-Reverb1-On",
        "MasterFx-MasterFx0-Bypass1-On"). */
    juce::String getTypeSwitchId (const juce::String& type, int position) const;
    juce::String getBypassId (int position) const;

    /** Runs a pending resync now (tests and callers that must see the switches settled). */
    void flushPendingResync() { resync.handleUpdateNowIfNeeded(); }

    //==============================================================================
    juce::Identifier getListTypeId() const override;
    bool isSuitableType (const juce::ValueTree& child) override;
    FX* createNewObject (const juce::ValueTree& child) override;
    void deleteObject (FX* object) override;
    void newObjectAdded (FX*) override { objectsChanged(); }
    void objectRemoved (FX*) override { objectsChanged(); }
    void objectOrderChanged() override { objectsChanged(); }
    void listRebuilt() override { rebuilt(); }
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;

private:
    struct Resync : public juce::AsyncUpdater
    {
        explicit Resync (FXList& l) : list (l) {}
        void handleAsyncUpdate() override { list.runDeferredResync(); }
        FXList& list;
    };

    /** Marks the list as editing itself for the lifetime of the object. */
    struct EditScope
    {
        explicit EditScope (FXList& l) : list (l) { ++list.editDepth; }
        ~EditScope() { --list.editDepth; }
        FXList& list;
    };

    void objectsChanged();
    void scheduleResync (bool undoable);
    void runDeferredResync();
    void writeSwitches (int source, bool undoable);
    ParamValues recordValues (const FX* slot) const;
    int treeIndexOfSlot (int slotIndex) const;
    juce::UndoManager* getUndoManager() const;

    Engine& engine;
    const juce::String chainId;
    const juce::StringArray allowedTypes;
    int editDepth = 0;
    bool pendingUndoable = false;
    Resync resync { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXList)
};
} // namespace brc
