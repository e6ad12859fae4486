#pragma once

#include "core/Object.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
/** The model object of one CONNECTION of the preset: a modulation routing from a source port
    (or id pattern) into an input port (or pattern), scaled by "amount" and negated by "invert".

    The object carries no identity of its own in the tree: its uuid is made afresh whenever the
    object is created, so the same CONNECTION data has a new uuid after every preset load, undo
    and redo. The cached values follow the tree; "amount" writes go through the undo manager the
    list hands in, "invert" and the ids are written without undo.

    As a component (40 x 40) it draws a small purple dot with the end of its uuid, and a press of
    the right mouse button opens a popup with a slider for the amount.

    Thread: message thread (created and destroyed by the connection list as the tree changes).
*/
struct Connection : public Object,
                    public juce::Component,
                    public juce::ActionBroadcaster
{
    using Ptr = juce::ReferenceCountedObjectPtr<Connection>;

    Connection (const juce::ValueTree& connectionTree, juce::UndoManager* undoManagerToUse);
    ~Connection() override;

    /** True for a tree of type "CONNECTION". */
    bool isSuitableType (const juce::ValueTree& tree) const override;

    /** Drops one reference, deleting the object when none is left. */
    void release() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    /** The popup of the amount slider. Its creator sets the slider's style, range and value;
        the popup lays it out at (2, 2, 50, 100). */
    class WireAmountPop : public juce::Component,
                          public juce::ChangeBroadcaster
    {
    public:
        WireAmountPop();
        ~WireAmountPop() override;
        void resized() override;

        juce::Slider slider;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WireAmountPop)
    };

    /** Makes the amount popup as a right-button press opens it (200 x 200, vertical slider 0 to
        1 bound to "amount" through the undo manager). */
    std::unique_ptr<WireAmountPop> createAmountPopup();

    /** Shows a popup made by a right-button press. Empty: in a call-out box pointing at the
        connection, faded in over 200 ms. Message thread. */
    std::function<void (std::unique_ptr<WireAmountPop>)> launchPopup;

    juce::ValueTree state;
    juce::UndoManager* const undoManager;
    juce::CachedValue<float> amount;
    juce::CachedValue<juce::String> sourceID;
    juce::CachedValue<juce::String> destID;
    juce::CachedValue<bool> invert;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Connection)
};
} // namespace brc
