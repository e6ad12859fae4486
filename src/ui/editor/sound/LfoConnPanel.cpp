/*
 * Turns the node manager's connections into flat rows of text and ids, and those rows into list
 * components. refreshConnections runs once at construction and again on each change report: it
 * collects the connections, has buildRows sort and group them, and makes the list box ask
 * refreshComponentForRow for new components. Rows hold ids instead of connections, so a
 * ModTableRow looks its connection up by uuid and then edits that connection's own state. Amount
 * and flip edits therefore bypass the panel, while a removal comes back to it through the change
 * report.
 */
#include "ui/editor/sound/LfoConnPanel.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "graph/NodeManager.h"
#include "ui/fx/SoundPanelCallbacks.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brc
{
namespace
{
const char* const arrowLeftSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 256 256"><path fill="#000000" d="M224 128a8 8 0 0 1-8 8H59.3l58.4 58.3a8 8 0 0 1-11.4 11.4l-72-72a8 8 0 0 1 0-11.4l72-72a8 8 0 0 1 11.4 11.4L59.3 120H216a8 8 0 0 1 8 8z"/></svg>)";
const char* const arrowRightSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 256 256"><path fill="#000000" d="M221.7 133.7l-72 72a8 8 0 0 1-11.4-11.4l58.4-58.3H40a8 8 0 0 1 0-16h156.7l-58.4-58.3a8 8 0 0 1 11.4-11.4l72 72a8 8 0 0 1 0 11.4z"/></svg>)";
const char* const crossSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 256 256"><path fill="#000000" d="M205.7 194.3a8 8 0 0 1-11.4 11.4L128 139.3l-66.3 66.4a8 8 0 0 1-11.4-11.4l66.4-66.3-66.4-66.3a8 8 0 0 1 11.4-11.4l66.3 66.4 66.3-66.4a8 8 0 0 1 11.4 11.4L139.3 128z"/></svg>)";

// The length passed leaves out the terminating zero. The caller owns the drawable, which is null
// when the text cannot be parsed.
std::unique_ptr<juce::Drawable> drawableOf (const char* svg)
{
    return juce::Drawable::createFromImageData (svg, std::strlen (svg));
}

juce::String lettersOnly (const juce::String& text)
{
    return text.retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

/** The last decimal digit of the text, scanning from its end; -1 when it has none. */
int lastDigitOf (const juce::String& text)
{
    // The decrement sits in the condition, so an empty text ends the loop at once and i never
    // reaches -1 inside it.
    for (int i = text.length(); --i >= 0;)
        if (juce::CharacterFunctions::isDigit (text[i]))
            return (int) (text[i] - '0');
    return -1;
}

// The digits are dropped before the lookup, so "ADSR1" and "ADSR2" both ask for the display name
// of "ADSR".
juce::String moduleLabel (const juce::String& instance)
{
    return SoundPanelCallbacks::displayNameForModule (lettersOnly (instance));
}
} // namespace

//==============================================================================
namespace ConnectionRows
{
juce::String sourceModuleOf (const juce::String& sourceId)
{
    // The module is the part before the port: "Synth-ADSR2-adsr_out" is as much envelope 2 as
    // "Synth-Voice*-ADSR2-adsr_out" is.
    const auto parts = juce::StringArray::fromTokens (sourceId, "-", "");
    return parts.size() >= 3 ? parts[parts.size() - 2] : sourceId;
}

bool sourceSortsBefore (const juce::String& sourceIdA, const juce::String& sourceIdB)
{
    const auto a = juce::StringArray::fromTokens (sourceIdA, "-", "");
    const auto b = juce::StringArray::fromTokens (sourceIdB, "-", "");
    if (a.size() < 3 || b.size() < 3)
        return sourceIdA.compare (sourceIdB) < 0;

    struct Split
    {
        juce::String prefix;
        int number;
    };
    const auto split = [] (const juce::String& module)
    {
        // The number starts at the first digit: "Lfo10" splits into "Lfo" and 10. A module without
        // digits counts as number 0 and so comes before the numbered ones of the same prefix.
        const int firstDigit = module.indexOfAnyOf ("0123456789");
        if (firstDigit < 0)
            return Split { module, 0 };
        return Split { module.substring (0, firstDigit), module.substring (firstDigit).getIntValue() };
    };

    const auto sa = split (sourceModuleOf (sourceIdA)), sb = split (sourceModuleOf (sourceIdB));
    const int byPrefix = sa.prefix.compare (sb.prefix);
    if (byPrefix != 0)
        return byPrefix < 0;
    // Two ids of the same module are equal here, false both ways round, which lets the stable sort
    // in buildRows keep their incoming order.
    return sa.number < sb.number;
}

juce::String groupName (const juce::String& sourceModule)
{
    struct Entry
    {
        const char* module;
        const char* name;
    };
    // The envelopes are named as the envelope tabs of each engine name them: per engine the
    // first is the volume, the second the filter and the third the pitch envelope.
    static constexpr Entry table[] {
        { "ADSR1", "Vol ADSR" },       { "ADSR2", "Filter ADSR" },   { "ADSR3", "Pitch ADSR" },
        { "ADSR4", "Vol ADSR B" },     { "ADSR5", "Filter ADSR B" }, { "ADSR6", "Pitch ADSR B" },
        { "LFO1", "LFO" },             { "KeyFollow1", "Keyboard" }, { "Lfo1", "LFO 1" },
        { "Lfo2", "LFO 2" },           { "PerformMod1", "Key Ramp" }, { "PerformMod2", "Key Ramp 2" },
    };
    // The comparison is case-sensitive and has to be, since "LFO1" and "Lfo1" are separate entries
    // with different names.
    for (const auto& entry : table)
        if (sourceModule == entry.module)
            return entry.name;
    return "not found";
}

juce::String describeParameterKey (const juce::String& key)
{
    // The marker is removed wherever it occurs, not just at the end; a key made of nothing else
    // describes as empty.
    const auto plain = key.replace ("ModIn", "");
    if (plain.isEmpty())
        return {};

    juce::String out;
    for (int i = 0; i < plain.length(); ++i)
    {
        // A space goes in only where a capital follows a lower-case letter of the untouched key.
        // "chAGain" gets one before the A but none before the G, giving "Ch AGain". Because the
        // test reads plain and not out, raising the first letter does not hide a break after it:
        // "aGain" gives "A Gain".
        auto c = plain[i];
        if (i == 0)
            c = juce::CharacterFunctions::toUpperCase (c);
        else if (juce::CharacterFunctions::isUpperCase (c) && juce::CharacterFunctions::isLowerCase (plain[i - 1]))
            out << ' ';
        out << juce::String::charToString (c);
    }
    return out;
}

// The shape of the id picks the wording: four parts for the two effect chains, where the module is
// the third part, and three parts for the rest, where it is the second. Four parts with another
// first word fall through to the empty result.
juce::String describeTarget (const juce::String& destId)
{
    const auto parts = juce::StringArray::fromTokens (destId, "-", "");
    if (parts.size() == 4 && parts[0] == "MasterFx")
        return "MasterFx: " + moduleLabel (parts[2]) + " " + describeParameterKey (parts[3]);

    if (parts.size() == 4 && parts[0] == "InsertFx")
    {
        const int d = lastDigitOf (parts[1]);
        // Slots count from 0, so digit 0 is "A" and digit 2 is "C".
        const juce::String slot = d < 0 ? juce::String() : juce::String::charToString ((juce::juce_wchar) ('A' + d));
        return "FX " + slot + ": " + moduleLabel (parts[2]) + " " + describeParameterKey (parts[3]);
    }

    if (parts.size() == 3)
    {
        const int d = lastDigitOf (parts[1]);
        // Here the numbers count from 1: 64 is one below the code of 'A', so digit 1 gives "A" and
        // digit 2 gives "B".
        const juce::String letter = d < 0 ? juce::String() : juce::String::charToString ((juce::juce_wchar) (64 + d));
        return moduleLabel (parts[1]) + " " + letter + ": " + describeParameterKey (parts[2]);
    }
    return {};
}

// Connections from Lfo2, ADSR1 and Lfo2 again become five rows: a header and one line for ADSR1,
// then a header and two lines for Lfo2.
std::vector<ConnRow> buildRows (juce::ReferenceCountedArray<Connection> connections)
{
    // These are plain pointers; the by-value array parameter holds the references that keep the
    // connections alive until the function returns.
    std::vector<Connection*> sorted (connections.begin(), connections.end());
    std::stable_sort (sorted.begin(), sorted.end(), [] (const Connection* a, const Connection* b)
                      { return sourceSortsBefore (a->sourceID.get(), b->sourceID.get()); });

    std::vector<ConnRow> rows;
    juce::String previous;
    // Needed because previous starts out empty: a first source that is itself an empty text would
    // otherwise look like a repeat and get no header.
    bool first = true;
    for (auto* c : sorted)
    {
        const auto source = sourceModuleOf (c->sourceID.get());
        if (first || source != previous)
        {
            // The header carries no destination or uuid; type 0 is what keeps
            // refreshComponentForRow from building a connection row for it.
            rows.push_back ({ 0, groupName (source), {}, {} });
            previous = source;
            first = false;
        }
        rows.push_back ({ 1, source, c->destID.get(), c->getUuidString() });
    }
    return rows;
}
} // namespace ConnectionRows

//==============================================================================
ModTableHeader::ModTableHeader (Engine& e, ConnRow r) : engine (e), row (std::move (r)) {}

void ModTableHeader::paint (juce::Graphics& g)
{
    g.setFont (getFont (24, true));
    g.setColour (Palette::accent);
    g.drawText (row.name.toUpperCase(), getLocalBounds(), juce::Justification::centredLeft, false);
}

//==============================================================================
double ConnectionAmountSlider::snapValue (double attemptedValue, juce::Slider::DragMode mode)
{
    // Values that do not come from a drag pass unrounded, so a stored 0.25 stays 0.25.
    if (mode == juce::Slider::notDragging)
        return attemptedValue;

    // A drag to 0.37 becomes 3.7, rounds to 4 and lands on 0.4; the limit keeps the result within
    // the slider's range.
    return juce::jlimit (0.0, 1.0, std::round (attemptedValue * 10.0) / 10.0);
}

// connectionUuid is copied from r before row takes r's contents by move. Members are initialised
// in the order the class declares them, so connectionUuid must stay declared ahead of row.
ModTableRow::ModTableRow (Engine& e, ConnRow r)
    : engine (e),
      connectionUuid (r.uuid),
      row (std::move (r)),
      amountSlider (e, Palette::accent),
      invertButton (e, {}),
      removeButton (e, {})
{
    connection = engine.getNodeManager().getConnection (connectionUuid);
    // The connection may be gone by the time the row is built. Stopping here leaves targetLabel
    // null, which resized takes as the sign of an empty row, and no child is made visible.
    if (connection == nullptr)
        return;

    targetText = ConnectionRows::describeTarget (connection->destID.get());

    targetLabel = std::make_unique<juce::Label>();
    targetLabel->setFont (getFont (14));
    targetLabel->setColour (juce::Label::textColourId, Palette::textDim);
    targetLabel->setText (targetText, juce::dontSendNotification);
    targetLabel->setBorderSize (juce::BorderSize<int> (0));
    // A long target ("FX A: TapeDrive Amount") is narrowed a little before it is cut.
    targetLabel->setMinimumHorizontalScale (0.75f);
    addAndMakeVisible (*targetLabel);

    amountSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    amountSlider.helpText = "Set modulation amount";
    amountSlider.hideCaption = true;
    amountSlider.setRange (0.0, 1.0, 0.0); // the tenths come from snapValue, for the user's moves only
    // From here the slider's value is the connection's "amount" property, so a move writes
    // straight to the preset state and can be undone. The last argument leaves change messages
    // asynchronous.
    amountSlider.getValueObject().referTo (
        connection->state.getPropertyAsValue ("amount", connection->undoManager, false));
    addAndMakeVisible (amountSlider);

    // The slider alone did not say how deep the modulation goes.
    amountText.setFont (getFont (14));
    amountText.setColour (juce::Label::textColourId, Palette::textDim);
    amountText.setJustificationType (juce::Justification::centredRight);
    amountText.setBorderSize (juce::BorderSize<int> (0));
    amountText.setInterceptsMouseClicks (false, false);
    // The first text is set by hand because the binding above was made before onValueChange had a
    // handler.
    amountText.setText (amountPercent (amountSlider.getValue()), juce::dontSendNotification);
    amountSlider.onValueChange = [this] { amountText.setText (amountPercent (amountSlider.getValue()), juce::dontSendNotification); };
    addAndMakeVisible (amountText);

    invertButton.buttonStyle = 12;
    invertButton.pillShape = true;
    invertButton.mainColour = Palette::text;
    {
        // Both drawables die at the end of this block; the button gets plain pointers and no
        // ownership.
        const auto offIcon = drawableOf (arrowLeftSvg);
        const auto onIcon = drawableOf (arrowRightSvg);
        invertButton.setIcons (onIcon.get(), 8, offIcon.get(), 8);
    }
    invertButton.setPadding (0.0f, 0.0f);
    invertButton.setClickingTogglesState (true);
    invertButton.helpText = "Flip the modulation (up is down)";
    // Set without notification, so that showing the stored flip writes nothing back.
    invertButton.setToggleState (connection->invert.get(), juce::dontSendNotification);
    invertButton.onClick = [this]
    {
        // The click has already toggled the button, so this reads the new state.
        const bool state = invertButton.getToggleState();
        // The connection is looked up afresh, so a click after its removal does nothing. It is
        // written when the flip differs, or when the state has no "invert" property yet, even if
        // the value matches the default.
        if (auto* c = engine.getNodeManager().getConnection (connectionUuid))
            if (state != c->invert.get() || ! c->state.hasProperty ("invert"))
                c->invert = state;
    };
    addAndMakeVisible (invertButton);

    removeButton.buttonStyle = 12;
    removeButton.pillShape = true;
    {
        const auto cross = drawableOf (crossSvg);
        removeButton.setIcon (cross.get(), 10);
    }
    removeButton.setPadding (0.0f, 0.0f);
    removeButton.helpText = "Remove this link";
    // The row does not take itself away; the rebuild that follows the node manager's change report
    // does.
    removeButton.onClick = [this] { engine.getNodeManager().removeConnection (connectionUuid); };
    addAndMakeVisible (removeButton);
}

ModTableRow::~ModTableRow() = default;

juce::String ModTableRow::amountPercent (double amount)
{
    return juce::String (juce::roundToInt (amount * 100.0)) + " %";
}

void ModTableRow::resized()
{
    if (targetLabel == nullptr)
        return;

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    // Margins and fixed widths take 140 pixels, and the label and slider share the rest 4 to 3. A
    // row 420 wide leaves 280: 160 for the label and 120 for the slider.
    box.items.add (juce::FlexItem (*targetLabel).withFlex (4.0f).withMargin (juce::FlexItem::Margin (0, 8, 0, 0)));
    box.items.add (juce::FlexItem (amountSlider).withFlex (3.0f).withMargin (juce::FlexItem::Margin (0, 4, 0, 0)));
    box.items.add (juce::FlexItem (amountText).withWidth (44.0f).withMargin (juce::FlexItem::Margin (0, 12, 0, 0)));
    // The buttons keep their 32 pixel height while the other items stretch; in a 38 pixel row that
    // leaves 3 above and below.
    box.items.add (juce::FlexItem (invertButton).withWidth (32.0f).withHeight (32.0f)
                       .withMargin (juce::FlexItem::Margin (0, 8, 0, 0)).withAlignSelf (juce::FlexItem::AlignSelf::center));
    box.items.add (juce::FlexItem (removeButton).withWidth (32.0f).withHeight (32.0f)
                       .withAlignSelf (juce::FlexItem::AlignSelf::center));
    box.performLayout (getLocalBounds());
}

//==============================================================================
LfoConnPanel::LfoConnPanel (Engine& e, EditorInterface& ed) : engine (e), editor (ed)
{
    addAndMakeVisible (listBox);
    listBox.setModel (this);
    listBox.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    listBox.setRowHeight (38);
    listBox.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x33ffffff));
    engine.getNodeManager().addChangeListener (this);
    // Change reports tell only of later changes, so the connections that already exist are fetched
    // here.
    refreshConnections();
}

LfoConnPanel::~LfoConnPanel()
{
    // Both links are cut before the members go: no change report may reach a half-destroyed panel,
    // and the list box, itself a member, must not ask a model whose rows are being destroyed.
    engine.getNodeManager().removeChangeListener (this);
    listBox.setModel (nullptr);
}

void LfoConnPanel::refreshConnections()
{
    juce::ReferenceCountedArray<Connection> connections;
    for (auto* c : engine.getNodeManager().getConnectionList().getObjects())
        connections.add (c);
    // The rows must be replaced before updateContent, which reads them through getNumRows and
    // refreshComponentForRow.
    rows = ConnectionRows::buildRows (connections);
    listBox.updateContent();
    // A selection is only a row index, which may stand for another connection after the rebuild.
    listBox.deselectAllRows();
    // paint shows the hint only while there are no rows, so going to or from an empty list needs a
    // redraw.
    repaint();
}

juce::Component* LfoConnPanel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    // The list box hands over ownership of the existing component, which must be returned or
    // deleted. It is not reused because a row's data is const and read at construction.
    delete existing;
    // The list box can also ask about positions past the last row; null leaves those without a
    // component.
    if (row < 0 || row >= (int) rows.size())
        return nullptr;
    if (rows[(size_t) row].type == 1)
        return new ModTableRow (engine, rows[(size_t) row]);
    return new ModTableHeader (engine, rows[(size_t) row]);
}

void LfoConnPanel::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 16.0f);
    if (rows.empty())
    {
        g.setFont (getFont (19));
        g.setColour (Palette::textDim);
        auto area = getLocalBounds().reduced (32);
        // The text may wrap to four lines, and the minimum scale of 1 keeps it from being
        // squeezed.
        g.drawFittedText (hintText, area.withSize (juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight())),
                          juce::Justification::centred, 4, 1.0f);
    }
}

void LfoConnPanel::resized()
{
    listBox.setBounds (getLocalBounds().reduced (12));
}
} // namespace brc
