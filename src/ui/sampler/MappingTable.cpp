/*
 * Turns a list of samples into table rows of reusable labels and carries typed text back into the
 * samples' trees. An edit travels from labelTextChanged through MappingValues::applyEdit to
 * setProperty; the tree then calls valueTreePropertyChanged, which refreshes the visible cells. No
 * cell value is cached here, as cellText reads the tree again on each call. Listener registrations
 * must match the samples array, so the array is replaced only between a detach and an attach.
 */
#include "ui/sampler/MappingTable.h"

#include "core/Colours.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// Links a column to the mapping value it edits. The path column and unknown ids give nothing,
// which callers take to mean that the cell holds no number.
std::optional<MappingValues::Field> fieldOf (int columnId)
{
    using F = MappingValues::Field;
    switch (columnId)
    {
        case MappingTable::rootNoteColumn: return F::rootNote;
        case MappingTable::hiNoteColumn: return F::hiNote;
        case MappingTable::loNoteColumn: return F::loNote;
        case MappingTable::loVelColumn: return F::loVel;
        case MappingTable::hiVelColumn: return F::hiVel;
        default: return std::nullopt;
    }
}

MappingValues::Mapping mappingOf (const juce::ValueTree& t)
{
    // A property missing from the tree reads as 0, not as the default in Mapping, so a sample
    // without "hiNote" counts as having 0 there. The values must follow Mapping's member order,
    // low before high, which differs from the column order.
    return { (int) t["rootNote"], (int) t["loNote"], (int) t["hiNote"], (int) t["loVel"], (int) t["hiVel"] };
}

int valueOf (const MappingValues::Mapping& m, MappingValues::Field f)
{
    using F = MappingValues::Field;
    switch (f)
    {
        case F::rootNote: return m.rootNote;
        case F::loNote: return m.loNote;
        case F::hiNote: return m.hiNote;
        case F::loVel: return m.loVel;
        case F::hiVel: return m.hiVel;
    }
    return 0;
}
} // namespace

class MappingTable::EditableLabel : public juce::Label
{
public:
    EditableLabel (MappingTable& t) : table (t) {}

    void mouseDown (const juce::MouseEvent& e) override
    {
        // The label receives the click instead of the table, so it has to select the row itself.
        // Empty modifiers make this a plain selection of one row even while Shift or Command is
        // held.
        table.box.selectRowsBasedOnModifierKeys (row, {}, false);
        juce::Label::mouseDown (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        // A popup click must not reach the label's own handler, since that is where a single click
        // opens the text editor.
        if (e.mods.isRightButtonDown() || e.mods.isPopupMenu())
            table.showCellPopupMenu (row, column, *this);
        else
            juce::Label::mouseUp (e);
    }

    MappingTable& table;
    // The cell this label currently stands for, rewritten on each refresh because labels are
    // reused. The row stays -1 until the first refresh, and labelTextChanged ignores such a label.
    int row = -1, column = 0;
};

MappingTable::MappingTable (juce::UndoManager* undoManager) : undo (undoManager), box ({}, this), cellFont (getFont (26))
{
    const char* titles[] = { "Path", "Root Note", "Hi Note", "Lo Note", "Lo Vel", "Hi Vel" };
    // Column ids start at 1, hence the id - 1 into the titles. The widths 400 and 80 last until
    // setSamples fits the columns to their text; 30 is the minimum and -1 means no maximum.
    for (int id = pathColumn; id <= hiVelColumn; ++id)
        box.getHeader().addColumn (titles[id - 1], id, id == pathColumn ? 400 : 80, 30, -1, juce::TableHeaderComponent::defaultFlags);

    box.setColour (juce::ListBox::backgroundColourId, Palette::background);
    box.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ListBox::textColourId, Palette::text);
    box.getHeader().setColour (juce::TableHeaderComponent::textColourId, Palette::text);
    box.getHeader().setColour (juce::TableHeaderComponent::outlineColourId, Palette::background);
    box.getHeader().setColour (juce::TableHeaderComponent::backgroundColourId, Palette::text.withAlpha (0.3f));
    box.getHeader().setColour (juce::TableHeaderComponent::highlightColourId, Palette::text.withAlpha (0.1f));
    box.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colours::white.withAlpha (0.2f));
    addAndMakeVisible (box);
}

// Samples are shared and can outlive the table, so their trees must drop the listener before it
// goes.
MappingTable::~MappingTable() { detachFromSamples(); }

void MappingTable::detachFromSamples()
{
    for (auto& s : samples)
        if (s != nullptr)
            s->state.removeListener (this);
}

void MappingTable::setSamples (const juce::Array<Sample::Ptr>& samplesToShow)
{
    // This has to run on the old array. After the assignment, samples that were dropped could no
    // longer be reached and would keep calling this table.
    detachFromSamples();
    samples = samplesToShow;
    for (auto& s : samples)
        if (s != nullptr)
            s->state.addListener (this);
    // The box asks getNumRows for the new count, so this comes after the array is replaced.
    box.updateContent();
    for (int i = 0; i < box.getHeader().getNumColumns (true); ++i)
    {
        const int id = box.getHeader().getColumnIdOfIndex (i, true);
        box.getHeader().setColumnWidth (id, getColumnAutoSizeWidth (id));
    }
    repaint();
}

juce::String MappingTable::cellText (int row, int columnId) const
{
    // Array's index operator gives a null pointer for a row outside the list, so a negative or
    // outdated row ends as empty text.
    auto s = samples[row];
    if (s == nullptr)
        return {};
    if (columnId == pathColumn)
        return s->state["path"].toString();
    const auto f = fieldOf (columnId);
    if (! f)
        return {};
    const int v = valueOf (mappingOf (s->state), *f);
    return MappingValues::isNoteField (*f) ? MappingValues::noteText (v) : juce::String (v);
}

void MappingTable::showCellPopupMenu (int row, int columnId, juce::Component& cell)
{
    if (columnId != pathColumn || row < 0 || row >= samples.size())
        return;
    juce::PopupMenu menu;
    // The menu is asynchronous and the table may be deleted while it is open; the safe pointer
    // then turns null and the choice does nothing.
    juce::Component::SafePointer<MappingTable> safe (this);
    menu.addItem ("Reveal in Finder", [safe, row] {
        if (safe != nullptr)
            safe->revealSampleFile (row);
    });
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&cell));
}

bool MappingTable::revealSampleFile (int row)
{
    auto s = samples[row];
    if (s == nullptr)
        return false;
    if (! s->file.existsAsFile())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "File Not Found", "The sample file does not exist.");
        return false;
    }
    if (reveal)
        reveal (s->file);
    return true;
}

juce::Label* MappingTable::getCellLabel (int row, int columnId)
{
    return dynamic_cast<juce::Label*> (box.getCellComponent (columnId, row));
}

void MappingTable::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll (Palette::accent.withAlpha (0.3f));
    else if (row % 2 == 1)
        g.fillAll (Palette::background.interpolatedWith (Palette::text, 0.03f));
}

juce::Component* MappingTable::refreshComponentForCell (int row, int columnId, bool, juce::Component* existing)
{
    // The table hands over ownership of the existing component: it must be either returned or
    // deleted. Rows past the last sample get no component.
    if (row < 0 || row >= samples.size())
    {
        delete existing;
        return nullptr;
    }
    auto* label = dynamic_cast<EditableLabel*> (existing);
    if (label == nullptr)
    {
        delete existing;
        label = new EditableLabel (*this);
        label->setFont (cellFont);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setBorderSize ({});
        label->setColour (juce::Label::textColourId, Palette::text);
        label->setEditable (true, false, false);
        label->addListener (this);
    }
    label->row = row;
    label->column = columnId;
    // Set on each refresh rather than once, because editability depends on the column. A single
    // click opens the editor in the number columns, and path cells stay read-only.
    label->setEditable (columnId != pathColumn, false, false);
    // Without dontSendNotification, showing a value would arrive in labelTextChanged as if the
    // user had typed it.
    label->setText (cellText (row, columnId), juce::dontSendNotification);
    return label;
}

int MappingTable::getColumnAutoSizeWidth (int columnId)
{
    // The column also keeps room for its own title, so narrow numbers never shrink "Lo Vel" or
    // "Hi Vel" to an ellipsis (the editor's look draws the titles in the cell font, 4 px in).
    const int title = (int) std::ceil (cellFont.getStringWidthFloat (box.getHeader().getColumnName (columnId))) + 10;
    if (samples.isEmpty())
        return juce::jmax (40, title);
    // With the 8 px added below, 32 gives the same 40 px minimum as an empty list. If the widest
    // text needs 70 px and the title 51 px, the result is the larger of 78 and 61, so 78.
    int widest = 32;
    for (int r = 0; r < samples.size(); ++r)
        widest = juce::jmax (widest, (int) std::ceil (cellFont.getStringWidthFloat (cellText (r, columnId))));
    return juce::jmax (widest + 8, title);
}

void MappingTable::selectedRowsChanged (int lastRowSelected)
{
    // The row is -1 when the selection is cleared, and the message then reads "SampleSelected:-1".
    selectedRow = lastRowSelected;
    sendActionMessage ("SampleSelected:" + juce::String (lastRowSelected));
}

void MappingTable::resized() { box.setBounds (getLocalBounds()); }

void MappingTable::labelTextChanged (juce::Label* l)
{
    auto* label = dynamic_cast<EditableLabel*> (l);
    // The label knows its cell only from the last refresh, so its row is checked against the
    // present list before use.
    if (label == nullptr || label->row < 0 || label->row >= samples.size())
        return;
    const auto f = fieldOf (label->column);
    auto s = samples[label->row];
    if (f && s != nullptr)
    {
        const auto current = mappingOf (s->state);
        if (const auto edited = MappingValues::applyEdit (current, *f, label->getText()))
        {
            const int v = valueOf (*edited, *f);
            // Retyping the stored value writes nothing and so adds no undo step. The hasProperty
            // test covers a missing property: it reads as 0, so typing 0 looks unchanged but must
            // still be stored.
            if (v != valueOf (current, *f) || ! s->state.hasProperty (MappingValues::propertyOf (*f)))
                s->state.setProperty (MappingValues::propertyOf (*f), v, undo);
        }
    }
    // Accepted or refused, the cell shows what the sample holds.
    label->setText (cellText (label->row, label->column), juce::dontSendNotification);
    box.updateContent();
    repaint();
}

void MappingTable::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    box.updateContent();
    for (int r = 0; r < samples.size(); ++r)
        for (int c = rootNoteColumn; c <= hiVelColumn; ++c)
            if (auto* l = getCellLabel (r, c); l != nullptr && ! l->isBeingEdited())
                l->setText (cellText (r, c), juce::dontSendNotification);
    repaint();
}
} // namespace brc
