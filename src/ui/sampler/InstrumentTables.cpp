/*
 * Fills the two linked lists of the instrument browser and turns gestures on a row into a
 * selection, a preview or a load. The tag table shows the manager's groups and records the
 * selected row number; its message makes the list table fetch the groups again and take the one at
 * that number, so both must see the same grouping and order. A row passes presses on to the list
 * box, calls the manager itself to load, and announces the load through the list table. The tag
 * table must outlive the list table, which holds a reference to it and unregisters from it on
 * destruction.
 */
#include "ui/sampler/InstrumentTables.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "library/previews/AudioPreviewManager.h"
#include "ui/sampler/BrowserRows.h"
#include "ui/sampler/SamplerIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <cmath>

namespace brc
{
namespace
{
bool primaryMode (Engine& engine)
{
    auto& settings = engine.getPropertyStorage();
    return (bool) settings.getValue (PropertyStorage::showInstrumentsPrimaryTag, false);
}
} // namespace

//==============================================================================
InstrumentTagTable::InstrumentTagTable (Engine& engineToUse, InstrumentManager& managerToUse, juce::Colour accentColour)
    : engine (engineToUse), manager (managerToUse), accent (accentColour)
{
    setUpBrowserListBox (listBox, this);
    addAndMakeVisible (listBox);
    manager.addActionListener (this);

    refresh (true);
    // With nothing loaded, refresh selects no row, so the first tag is selected here to give the
    // instrument list something to show.
    if (manager.getCurrentInstrument() == nullptr && getNumRows() > 0)
        listBox.selectRow (0);
}

InstrumentTagTable::~InstrumentTagTable()
{
    manager.removeActionListener (this);
    // The list box is a member and is destroyed after this body has run, so it is detached first
    // and cannot call back into a model that is already half gone.
    listBox.setModel (nullptr);
}

bool InstrumentTagTable::showsPrimaryTags() const
{
    return primaryMode (engine);
}

juce::String InstrumentTagTable::currentInstrumentTag() const
{
    if (auto current = manager.getCurrentInstrument())
        return showsPrimaryTags() ? current->getPrimaryTag() : current->getSecondaryTag();
    return {};
}

juce::Component* InstrumentTagTable::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    // The list box hands over ownership of the old component with this call, so it must be deleted
    // even when the row no longer exists and nothing replaces it.
    delete existing;
    if (row < 0 || row >= tags.size())
        return nullptr;

    // The loaded mark is fixed at construction. A change of loadedTagIndex therefore shows only
    // once the list box asks for its row components again, which updateContent makes it do.
    return new FolderRowComp (tags[row], selected, row == loadedTagIndex, accent);
}

void InstrumentTagTable::selectedRowsChanged (int lastRow)
{
    lastSelectedRow = lastRow;
    sendActionMessage ("InstrumentTagTable::selectedRowChanged");
}

// Moves the loaded mark to the tag of the instrument that has just finished loading. The selection
// stays where it is, so a user who is browsing another tag keeps that list.
void InstrumentTagTable::actionListenerCallback (const juce::String& message)
{
    if (message == "InstrumentManager::instrumentLoadFinished")
    {
        if (manager.getCurrentInstrument() != nullptr)
            loadedTagIndex = indexOfTag (currentInstrumentTag());
        listBox.updateContent();
        listBox.repaint();
    }
}

void InstrumentTagTable::resized()
{
    listBox.setBounds (getLocalBounds());
}

void InstrumentTagTable::refresh (bool selectCurrent)
{
    tags.clear();
    for (auto& group : manager.getInstruments (showsPrimaryTags()))
        tags.add (group->name);

    if (manager.getCurrentInstrument() != nullptr)
        loadedTagIndex = indexOfTag (currentInstrumentTag());
    else
        loadedTagIndex = -1;

    // Row numbers may now stand for other tags. Selecting a row that is already selected reports
    // nothing, so without clearing first, a regrouping that lands on the same number would leave
    // listeners with the old instruments.
    listBox.deselectAllRows();
    listBox.updateContent();

    if (selectCurrent && manager.getCurrentInstrument() != nullptr)
        if (const int row = indexOfTag (currentInstrumentTag()); row >= 0)
            listBox.selectRow (row);

    listBox.repaint();
}

// An unknown tag leaves the selection as it is, and a tag that is already selected sends no new
// message.
void InstrumentTagTable::selectTag (const juce::String& tag)
{
    if (const int row = indexOfTag (tag); row >= 0)
        listBox.selectRow (row);
}

//==============================================================================
InstrumentListTable::InstrumentListTable (Engine& engineToUse, InstrumentTagTable& tags, InstrumentManager& managerToUse,
                                          juce::Colour accentColour)
    : engine (engineToUse), tagTable (tags), manager (managerToUse), accent (accentColour)
{
    setUpBrowserListBox (listBox, this);
    addAndMakeVisible (listBox);
    tagTable.addActionListener (this);
    // The tag table made its first selection in its own constructor, before this listener was
    // added, so that message does not arrive here and the selected row is read directly instead.
    refresh (false);
}

InstrumentListTable::~InstrumentListTable()
{
    tagTable.removeActionListener (this);
    listBox.setModel (nullptr);
}

juce::Component* InstrumentListTable::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }

    // Reusing the component matters beyond cost: mouseDown passes the press to the list box, which
    // may refresh its rows at once, and then goes on reading the row's members. A null or foreign
    // component fails the cast and is replaced below. The listener is added at creation, so a
    // reused row does not need it again.
    if (auto* comp = dynamic_cast<InstrumentRowComp*> (existing))
    {
        comp->update (rows[(size_t) row], selected, row == loadedRowIndex);
        return comp;
    }

    delete existing;
    auto* comp = new InstrumentRowComp (engine, manager, rows[(size_t) row], this, selected, row == loadedRowIndex, accent);
    comp->addActionListener (this);
    return comp;
}

void InstrumentListTable::selectedRowsChanged (int lastRow)
{
    lastSelectedRow = lastRow;
    sendActionMessage ("InstrumentSelected:" + juce::String (lastRow));
}

void InstrumentListTable::actionListenerCallback (const juce::String& message)
{
    if (message == "InstrumentTagTable::selectedRowChanged")
        refresh (false);
    else if (message == "InstrumentRowComp::AddItem")
        sendActionMessage (message);
}

void InstrumentListTable::resized()
{
    listBox.setBounds (getLocalBounds());
}

// Rebuilds the rows from the selected tag, then looks for the loaded instrument among them. It
// runs at construction and after each selection message from the tag table.
void InstrumentListTable::refresh (bool selectCurrent)
{
    rows.clear();
    shownGroup = nullptr;

    const auto groups = manager.getInstruments (tagTable.showsPrimaryTags());
    const int tagRow = tagTable.getLastSelectedRow();
    // Without a selected tag the row is -1, the group stays null and the list ends up empty.
    if (tagRow >= 0 && tagRow < (int) groups.size())
        shownGroup = groups[(size_t) tagRow];

    if (shownGroup != nullptr)
        for (auto* entry : shownGroup->entries)
            rows.push_back ({ entry->name + " " + entry->spare, entry->uuid, *entry });

    loadedRowIndex = -1;
    // The list box ignores a selection beyond the row count it knows, so it has to learn the new
    // count before selectRow below.
    listBox.updateContent();

    // If the loaded instrument belongs to another tag, no row may stay selected, since the old
    // number would now point at an unrelated instrument.
    if (auto current = manager.getCurrentInstrument())
    {
        loadedRowIndex = indexOfInstrumentName (current->getName());
        if (loadedRowIndex < 0)
            listBox.deselectAllRows();
        else
            listBox.selectRow (loadedRowIndex);
    }
    juce::ignoreUnused (selectCurrent); // the loaded row is selected either way

    // The first update built the rows while loadedRowIndex was still -1; this one hands them the
    // index found since, so the accent colour appears.
    listBox.updateContent();
    listBox.repaint();
}

// Compares the plain entry name, not the label on display. The first match wins if two rows share
// a name, and -1 means that the instrument is not under this tag.
int InstrumentListTable::indexOfInstrumentName (const juce::String& name) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].entry.name == name)
            return (int) i;
    return -1;
}

//==============================================================================
InstrumentRowComp::InstrumentRowComp (Engine& engineToUse, InstrumentManager& managerToUse, InstrumentRow rowToShow,
                                      InstrumentListTable*, bool isSelected, bool isLoaded, const juce::Colour& accentColour)
    : row (std::move (rowToShow)),
      selected (isSelected),
      loaded (isLoaded),
      loadButton (engineToUse, {}),
      engine (engineToUse),
      manager (managerToUse),
      accent (accentColour)
{
    loadButton.buttonStyle = 12;
    loadButton.setPadding (0, 0);
    loadButton.pillShape = true;
    auto icon = SamplerIcons::create (SamplerIcons::Icon::loadArrow, 22.0f);
    loadButton.setIcon (icon.get(), 0);
    loadButton.helpText = "Load this item";
    loadButton.onClick = [this] { loadInstrument(); };
    // Leaving the row by way of the button sends the exit to the button alone. Listening to it
    // lets mouseExit below hide the button in that case too; the price is that clicks on the
    // button also arrive here and must be filtered out.
    loadButton.addMouseListener (this, false);
    addChildComponent (loadButton);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setRepaintsOnMouseActivity (true);
    setWantsKeyboardFocus (false);
}

InstrumentRowComp::~InstrumentRowComp()
{
    loadButton.removeMouseListener (this);
}

void InstrumentRowComp::update (const InstrumentRow& newRow, bool isSelected, bool isLoaded)
{
    row = newRow;
    selected = isSelected;
    loaded = isLoaded;
    repaint();
}

float InstrumentRowComp::previewGain (float levelDb)
{
    // 0 dB gives 1, and the 1 dB used for previews gives about 1.122.
    return levelDb > -100.0f ? std::pow (10.0f, levelDb * 0.05f) : 0.0f;
}

bool InstrumentRowComp::isHovered() const
{
    // Counting children keeps the row highlighted while the pointer is over the load button.
    return isMouseOver (true);
}

void InstrumentRowComp::paint (juce::Graphics& g)
{
    if (isHovered() || selected)
    {
        g.setColour (browserRowFill (selected));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    }

    g.setColour (loaded ? accent : Palette::textDim);
    g.setFont (getFont (23));
    // The text ends 4 pixels before the button. In a row 300 wide it runs from 12 to 262, and
    // resized puts the button at 266 to 288, which leaves 12 pixels free on the right.
    const int w = juce::jmax (0, juce::jmax (0, getWidth() - 24) - (loadButton.getWidth() + 4));
    g.drawText (row.entry.displayText, 12, 12, w, juce::jmax (0, getHeight() - 24), juce::Justification::centredLeft, true);
}

void InstrumentRowComp::resized()
{
    const int inner = juce::jmax (0, getHeight() - 24);
    loadButton.setBounds (juce::jmax (0, getWidth() - 24) - 10, (inner - 22) / 2 + 12, 22, 22);
}

void InstrumentRowComp::mouseEnter (const juce::MouseEvent&)
{
    loadButton.setVisible (true);
    repaint();
}

void InstrumentRowComp::mouseExit (const juce::MouseEvent&)
{
    // Moving from the row onto its button also counts as an exit; hiding the button then would
    // take it away just as the pointer reaches it.
    if (! isMouseOver (true))
        loadButton.setVisible (false);
    repaint();
}

void InstrumentRowComp::mouseDown (const juce::MouseEvent& e)
{
    // A press on the button belongs to its own onClick and must neither select nor preview the
    // row.
    if (e.originalComponent == &loadButton
        || (loadButton.isVisible() && loadButton.getBounds().contains (e.getEventRelativeTo (this).getPosition())))
        return;

    // This component covers the list box's own row and receives the press in its place, so the
    // press is passed up, in the parent's coordinates, for the list box to make the selection.
    if (auto* parent = getParentComponent())
        parent->mouseDown (e.getEventRelativeTo (parent));

    if ((bool) engine.getPropertyStorage().getValue (PropertyStorage::playInstrumentPreview, true))
    {
        // The layers' preview levels are 1 dB until something sets them.
        engine.getAudioPreviewManager().playInstrumentPreview (manager.getPreviewFile (row.entry), row.uuid, previewGain (1.0f));
    }
}

void InstrumentRowComp::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The button already loads through onClick, so a double-click on it must not add a further
    // load.
    if (e.originalComponent == &loadButton)
        return;
    loadInstrument();
}

void InstrumentRowComp::loadInstrument()
{
    // Both values are held in locals, so the load call does not depend on this component's
    // members, which a refresh of the list may overwrite.
    const auto uuid = row.uuid;
    auto& m = manager;
    // The message is posted rather than delivered at once, so the load below begins before
    // listeners hear of it.
    sendActionMessage ("InstrumentRowComp::AddItem");
    m.loadInstrumentWithUuid (uuid, true);
}

} // namespace brc
