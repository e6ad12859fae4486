#pragma once

#include "graph/Connection.h"
#include "ui/toolkit/controls/PlainSliders.h"
#include "ui/toolkit/controls/RoundedButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace brc
{
class Engine;
class EditorInterface;

/** One line of the connection list: a group header (type 0) or a connection (type 1). */
struct ConnRow
{
    int type = 0;
    juce::String name;   // header: the group's display name; connection: the source module
    juce::String destID; // connection only
    juce::String uuid;   // connection only: 32 hexadecimal digits
};

/** The texts and the order of the connection list, free of components. Any thread; allocate. */
namespace ConnectionRows
{
/** The module part of a source id, the part before the port ("Synth-Voice*-ADSR2-adsr_out"
    and "Synth-ADSR2-adsr_out" give "ADSR2"); the whole id when it has fewer than three parts. */
juce::String sourceModuleOf (const juce::String& sourceId);

/** True when a sorts before b: by the source module's letter prefix (case-sensitive), then by
    its number as an integer ("Lfo2" before "Lfo10"). Ids of fewer than three parts compare
    whole. */
bool sourceSortsBefore (const juce::String& sourceIdA, const juce::String& sourceIdB);

/** The group header of a source module, named as the envelope and modulation panels name
    them: "ADSR1".."ADSR3" are engine A's Vol, Filter and Pitch envelopes, "ADSR4".."ADSR6"
    engine B's; "not found" for a module the editor does not know. */
juce::String groupName (const juce::String& sourceModule);

/** "cutoffModIn" gives "Cutoff", "chAGainModIn" gives "Ch AGain". */
juce::String describeParameterKey (const juce::String& key);

/** The destination as the list shows it ("FX A: Chorus Amount", "Filter A: Cutoff"); empty
    for an id of no known shape. */
juce::String describeTarget (const juce::String& destId);

/** The lines for these connections: sorted by source, a header before each new source. */
std::vector<ConnRow> buildRows (juce::ReferenceCountedArray<Connection> connections);
} // namespace ConnectionRows

/** A group header of the connection list: its name in capitals, in the accent colour. */
class ModTableHeader : public juce::Component
{
public:
    ModTableHeader (Engine& engine, ConnRow row);
    void paint (juce::Graphics& g) override;

    Engine& engine;
    const ConnRow row;
};

/** The amount slider of a connection: drags and clicks land on tenths, while a stored amount
    between them (a preset may hold 0.25) is shown as it is and never written back by showing
    it: the slider's own interval would snap the bound value, and so the connection, at once. */
class ConnectionAmountSlider : public SimpleSlider
{
public:
    using SimpleSlider::SimpleSlider;
    double snapValue (double attemptedValue, juce::Slider::DragMode mode) override;
};

/** A connection of the list: where it goes, its amount (bound to the connection's "amount"
    through the preset's undo manager) with the amount's percentage beside it, a flip toggle for
    "invert" and a remove button. A row whose connection is gone shows nothing. Message thread. */
class ModTableRow : public juce::Component
{
public:
    ModTableRow (Engine& engine, ConnRow row);
    ~ModTableRow() override;
    void resized() override;

    Engine& engine;
    const juce::String connectionUuid;
    juce::String targetText;
    const ConnRow row;
    std::unique_ptr<juce::Label> targetLabel;
    ConnectionAmountSlider amountSlider;
    juce::Label amountText; // the amount as a percentage, beside the slider

    /** "40 %" for an amount of 0.4 (whole percents). */
    static juce::String amountPercent (double amount);
    RoundedButton invertButton, removeButton;
    Connection::Ptr connection;
};

/**
    The right-hand column of the "Modulation" tab: every modulation connection of the current
    preset, grouped by source module, each with its amount, flip toggle and remove button. The
    list is rebuilt from the node manager's connections whenever it reports a change (which it
    does after connections are added, removed or replaced by a preset); editing an amount or a
    flip changes only that connection. With no connection it shows how to make one.

    Message thread only.
*/
class LfoConnPanel : public juce::Component,
                     public juce::ListBoxModel,
                     public juce::ChangeListener
{
public:
    LfoConnPanel (Engine& engine, EditorInterface& editor);
    ~LfoConnPanel() override;

    /** Rebuilds the lines from the node manager's current connections; drops the selection. */
    void refreshConnections();

    int getNumRows() override { return (int) rows.size(); }
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { refreshConnections(); }

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr const char* hintText = "Right click on a control to assign modulations";

    Engine& engine;
    EditorInterface& editor;
    std::vector<ConnRow> rows;
    juce::ListBox listBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoConnPanel)
};
} // namespace brc
