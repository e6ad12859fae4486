#pragma once

#include "core/Message.h"
#include "core/ObjectList.h"
#include "core/StateListeners.h"
#include "params/AudioParam.h"
#include "params/MacroMapping.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace brc
{
class ParameterManager;
class PresetManager;

/**
    The two macros and their mappings.

    The macros are the host parameters "macroA" and "macroB". A mapping ties one macro to one
    target parameter with a range (brc::MacroMapping); moving a macro from the editor moves every
    target mapped to it to the point of its range that matches the macro's position. A parameter
    is driven by at most one macro, and a (macro, target) pair exists at most once.

    The mappings and the two macro labels live in the preset's "MACROMAPPINGS" child, so they are
    saved and loaded with the preset. Mapping and label edits made here are not undo steps; only
    the randomiser, which removes the mappings of the parameters it rolls, removes them through
    the preset's undo manager so that undoing the roll brings them back.

    The macro route: only a change of a macro with source 1 (the editor's macro knob or slider)
    moves targets. Host automation (4), preset binding (2), undo (5), the randomiser (11) and the
    editor's resend (10) move the macro parameter alone. A target is moved with source 3: its
    current value and the host follow, its stored "PARAM" value does not (a macro works like
    modulation on top of the stored value). A target with a macro minimum is never driven below
    it.

    Messages: the mapping list posts "MacroMappingAdded" / "MacroMappingRemoved" (with
    "objectID", the mapping's uuid text) and "MacroMappingsRebuilt"; the manager re-posts each on
    its own broadcaster, where the editor listens, and posts "MacroDragEnd" for the macro handles.

    Threads: everything here runs on the message thread.

    Lifetime: made by the engine after the parameter manager and destroyed before it; the
    parameter manager and the preset manager must outlive this manager.
*/
class MacroManager : public brc::MessageListener,
                     public PresetStateListener,
                     public MessageBroadcaster,
                     public AudioParam::Listener
{
public:
    /** Mirrors the "MACROMAPPING" children of "MACROMAPPINGS": resolves each mapping's target
        when the mapping object is made and announces additions, removals and rebuilds. */
    class MacroMappingList : public ObjectList<MacroMapping>,
                             public MessageBroadcaster
    {
    public:
        MacroMappingList (const juce::ValueTree& mappingsTree, ParameterManager& parameterManager);
        ~MacroMappingList() override;

        juce::Identifier getListTypeId() const override;
        bool isSuitableType (const juce::ValueTree& child) override;
        MacroMapping* createNewObject (const juce::ValueTree& child) override;
        void deleteObject (MacroMapping* object) override;
        void newObjectAdded (MacroMapping* object) override;
        void objectRemoved (MacroMapping* object) override;
        void objectOrderChanged() override;
        void listRebuilt() override;

        /** Looks the mapping's target up again by its current id. */
        void resolveTarget (MacroMapping& mapping) const;

        using MessageBroadcaster::addListener;
        using MessageBroadcaster::removeListener;

    private:
        void post (const juce::String& messageId, MacroMapping* object);

        ParameterManager& parameters;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroMappingList)
    };

    /** Binds to the preset manager's live tree (creating "MACROMAPPINGS" without undo when it is
        missing), builds the mapping objects of the existing children and listens to "macroA" and
        "macroB". Message thread; allocates. */
    MacroManager (ParameterManager& parameterManager, PresetManager& presetManager);

    /** Stops listening to the preset tree, the mapping list and both macros, then destroys the
        list. Message thread. */
    ~MacroManager() override;

    //==============================================================================
    /** Maps `targetParameterID` to the macro `macroID` ("macroA" or "macroB") with the full
        range 0 to 1, not inverted, and returns the new mapping. A mapping of the target to the
        other macro is removed first. Returns null and changes nothing when the pair is already
        mapped, when the macro id is neither macro, or when no parameter has the target id (the
        last two are logged). With an undo manager the whole change (the other macro's mapping
        removed, the new one added) is undoable in its current transaction. Message thread;
        allocates. */
    MacroMapping* addMapping (const juce::String& targetParameterID, const juce::String& macroID,
                              juce::UndoManager* undoManager = nullptr);

    /** Removes the newest mapping of that pair; a pair that does not exist does nothing. With an
        undo manager the removal is an undoable action in its current transaction. */
    void removeMapping (const juce::String& targetParameterID, const juce::String& macroID,
                        juce::UndoManager* undoManager = nullptr);

    /** True when a mapping of that pair exists. */
    bool hasMapping (const juce::String& targetParameterID, const juce::String& macroID) const;

    /** Removes every mapping of the target, whatever its macro (see removeMapping for the undo
        manager). */
    void removeAllMappingsOfTarget (const juce::String& targetParameterID, juce::UndoManager* undoManager = nullptr);

    /** The mappings driven by that macro, in list order. */
    juce::ReferenceCountedArray<MacroMapping> getMappingsOfMacro (const juce::String& macroID) const;

    /** Posts "MacroDragEnd" on this manager's broadcaster; the macro handles call it when a drag
        ends. */
    void sendMacroDragEnd();

    //==============================================================================
    /** The macro route (see the class comment). */
    void audioParamChanged (const juce::String& parameterID, int parameterIndex, float value, int source) override;

    /** Re-posts the mapping list's messages on this manager's broadcaster. */
    void messageReceived (const Message& message) override;

    void presetStateChanged (juce::ValueTree&) override {}

    /** Re-binds the labels and the list to the new preset's "MACROMAPPINGS" (created without undo
        when missing), posts "MacroMappingsRebuilt" and resolves every target again. */
    void presetStateReplaced (juce::ValueTree& newState) override;

    //==============================================================================
    /** The user's labels of the macros ("macro_a_label", "macro_b_label"), for the label fields;
        edits are not undo steps. */
    juce::Value& getMacroALabel() noexcept { return macroALabel; }
    juce::Value& getMacroBLabel() noexcept { return macroBLabel; }

    MacroMappingList& getMappingList() noexcept { return *mappings; }
    const MacroMappingList& getMappingList() const noexcept { return *mappings; }

    /** Both broadcasters offer these; callers of the manager mean its own. */
    using MessageBroadcaster::addListener;
    using MessageBroadcaster::removeListener;

private:
    void bindLabels (juce::ValueTree& mappingsTree);

    juce::Value macroALabel;
    juce::Value macroBLabel;
    std::unique_ptr<MacroMappingList> mappings;
    ParameterManager& parameters;
    PresetManager& presets;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroManager)
};
} // namespace brc
