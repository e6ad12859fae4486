/*
 * Turns the tags and samples of the library into two linked row lists and reports clicks as action
 * messages. Selecting a folder stores its index and announces it; the sample list then reads that
 * index, looks up the tag and rebuilds its own rows. Loading starts in a sample row, which sets
 * the sampler and sends a message that the list passes on to its own listeners.
 * juce::ActionBroadcaster delivers such messages later, from the message loop, so a receiver sees
 * the state at delivery and not at sending.
 */
#include "ui/sampler/SampleBrowserTables.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "graph/NodeManager.h"
#include "library/FileManager.h"
#include "library/SamplerInterface.h"
#include "library/previews/AudioPreviewManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/BrowserRows.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/sampler/SamplerIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{

//==============================================================================
SampleFolderTable::SampleFolderTable (Engine& engineToUse, SamplerInterface& samplerToUse, juce::Colour accentColour)
    : engine (engineToUse), sampler (samplerToUse), accent (accentColour)
{
    setUpBrowserListBox (listBox, this);
    addAndMakeVisible (listBox);
    refreshFolders();
}

// The list box is a member and is still alive here; dropping the model first keeps it from asking
// a half-destroyed table for rows.
SampleFolderTable::~SampleFolderTable() { listBox.setModel (nullptr); }

// Only names are kept, so a row is tied to its tag by index alone: row 2 stands for the tag at
// index 2 of getTags(). updateContent makes the list box ask refreshComponentForRow again.
void SampleFolderTable::refreshFolders()
{
    rows.clear();
    for (auto* tag : engine.getSampleManager().getTags())
        rows.push_back (tag->name);
    listBox.updateContent();
    listBox.repaint();
}

// The list box hands over ownership of the existing component and takes ownership of the one
// returned. The old row is therefore deleted on every path, including for an index past the end,
// where null means no component.
juce::Component* SampleFolderTable::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    delete existing;
    if (row < 0 || row >= getNumRows())
        return nullptr;
    auto* comp = new FolderRowComp (rows[(size_t) row], selected, row == loadedRow, accent);
    comp->clickDeselects = true;
    return comp;
}

void SampleFolderTable::selectedRowsChanged (int lastRowSelected)
{
    // Stored before the message goes out, because the message carries no index and the sample list
    // reads this field when it arrives. With nothing selected the value is -1.
    selectedRow = lastRowSelected;
    sendActionMessage ("SampleFolderTable::selectedRowChanged");
}

//==============================================================================
SampleListTable::SampleListTable (Engine& engineToUse, SampleFolderTable* folders, SamplerInterface& samplerToUse, juce::Colour accentColour)
    : engine (engineToUse), folderTable (folders), sampler (samplerToUse), accent (accentColour)
{
    setUpBrowserListBox (listBox, this);
    addAndMakeVisible (listBox);
    if (folderTable != nullptr)
        folderTable->addActionListener (this);
    engine.getNodeManager().addChangeListener (this);
}

// Unregisters through the raw folderTable pointer, so the folder table has to outlive this one.
// SampleBrowserPopup ensures that by declaring folderTable before sampleTable, as members are
// destroyed in reverse order.
SampleListTable::~SampleListTable()
{
    listBox.setModel (nullptr);
    engine.getNodeManager().removeChangeListener (this);
    if (folderTable != nullptr)
        folderTable->removeActionListener (this);
}

juce::File SampleListTable::fileOf (const SampleDescriptor& d) const
{
    // A record with an original path is used where it lies; the samples folder matters only for
    // the others, and is created on demand.
    if (d.originalPath.isNotEmpty())
        return juce::File (d.originalPath);
    const auto folder = FileManager::getInstance()->getSamplesFolder();
    folder.createDirectory();
    return juce::File (folder.getFullPathName() + d.localPath);
}

void SampleListTable::refreshSamples()
{
    rows.clear();
    // Each row copies its descriptor and checks the disk once, so the missing flag shows the state
    // at this refresh; a file deleted later is noticed at the next one. Without a current tag the
    // list ends up empty.
    if (currentTag != nullptr)
        for (auto* d : currentTag->samples)
            rows.push_back ({ d->name, d->uuid, *d, ! fileOf (*d).existsAsFile() });
    listBox.updateContent();
    listBox.repaint();
}

void SampleListTable::markLoadedSample (const juce::String& name)
{
    // Reset first, so that an unknown name leaves no row marked. Matching is by name and the first
    // hit wins: with rows Kick, Snare, Kick the name "Kick" gives 0.
    loadedRow = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].name == name)
        {
            loadedRow = (int) i;
            break;
        }
    listBox.repaint();
    listBox.updateContent();
}

// Unlike the folder list, this one updates an existing row in place, which keeps its listener
// registration and load button. Only a newly made row is given this table as listener, so its
// messages arrive once.
juce::Component* SampleListTable::refreshComponentForRow (int row, bool selected, juce::Component* existing)
{
    if (row < 0 || row >= getNumRows())
    {
        delete existing;
        return nullptr;
    }
    if (auto* comp = dynamic_cast<SampleRowComp*> (existing))
    {
        comp->update (rows[(size_t) row], selected, row == loadedRow);
        return comp;
    }
    delete existing;
    auto* comp = new SampleRowComp (engine, sampler, rows[(size_t) row], this, selected, row == loadedRow, &accent);
    comp->addActionListener (this);
    return comp;
}

void SampleListTable::selectedRowsChanged (int lastRowSelected)
{
    selectedRow = lastRowSelected;
    const bool previewOn = (bool) engine.getPropertyStorage().getValue (PropertyStorage::playSamplePreview, true);
    // Clearing the selection also arrives here, with -1, and then nothing is played. The message
    // is sent in either case, as "SampleSelected:-1".
    if (previewOn && ! rows.empty() && selectedRow >= 0 && selectedRow < getNumRows())
    {
        const auto& r = rows[(size_t) selectedRow];
        engine.getAudioPreviewManager().playInstrumentPreview (fileOf (r.descriptor), r.uuid, 1.0f);
    }
    sendActionMessage ("SampleSelected:" + juce::String (selectedRow));
}

void SampleListTable::actionListenerCallback (const juce::String& message)
{
    if (message == "SampleFolderTable::selectedRowChanged")
    {
        const auto& tags = engine.getSampleManager().getTags();
        const int index = folderTable != nullptr ? folderTable->selectedRow : -1;
        // The index is checked against the current tags, since they may have changed after the
        // folder was selected; an index out of range clears the list.
        currentTag = index >= 0 && index < tags.size() ? tags[index] : nullptr;
        refreshSamples();
    }
    else if (message == "SampleRowComp::AddItem")
    {
        sendActionMessage (message);
    }
    else if (message.startsWith ("ShowSampleEditPop:"))
    {
        juce::StringArray parts;
        // "ShowSampleEditPop:abc" splits into two parts, the second being the uuid. A uuid that is
        // empty or holds a colon of its own fails the check and opens no menu.
        parts.addTokens (message, ":", {});
        if (parts.size() != 2 || parts[1].isEmpty())
            return;
        // Kept as a member and reused, because the menu is shown asynchronously and its item
        // actions point back to this object when one is chosen.
        if (editMenu == nullptr)
            editMenu = std::make_unique<SampleEditPopMenu> (engine, parts[1], accent);
        editMenu->setSampleUuid (parts[1]);
        editMenu->rebuild();
        juce::Component* parent = nullptr;
        if (auto* editor = getActiveEditorInterface (engine))
            parent = editor->getMainWindow();
        juce::Component::SafePointer<SampleListTable> safe (this);
        editMenu->showMenuAsync (juce::PopupMenu::Options().withParentComponent (parent), [safe] (int) { juce::ignoreUnused (safe); });
    }
}

//==============================================================================
//==============================================================================
SampleRowComp::SampleRowComp (Engine& engine, SamplerInterface& samplerToUse, SampleRow rowToShow, SampleListTable*, bool isSelected,
                              bool isLoaded, const juce::Colour* accentColour)
    : row (std::move (rowToShow)),
      selected (isSelected),
      loaded (isLoaded),
      loadButton (engine, {}),
      sampler (samplerToUse),
      accent (accentColour != nullptr ? *accentColour : Palette::accent)
{
    loadButton.buttonStyle = 12;
    loadButton.setPadding (0, 0);
    loadButton.pillShape = true;
    auto icon = SamplerIcons::create (SamplerIcons::Icon::loadArrow, 28.0f);
    loadButton.setIcon (icon.get(), 3);
    loadButton.helpText = "Load this item";
    loadButton.onClick = [this] { load(); };
    // Makes the row hear the button's mouse events as well, which is why the click handlers below
    // compare originalComponent with the button.
    loadButton.addMouseListener (this, false);
    addChildComponent (loadButton);

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setRepaintsOnMouseActivity (true);
    setWantsKeyboardFocus (false);
    setInterceptsMouseClicks (true, true);
}

SampleRowComp::~SampleRowComp() { loadButton.removeMouseListener (this); }

void SampleRowComp::update (const SampleRow& newRow, bool isSelected, bool isLoaded)
{
    row = newRow;
    selected = isSelected;
    loaded = isLoaded;
    repaint();
}

juce::String SampleRowComp::shownText() const
{
    return removeAudioFileExtension (row.name + (row.missing ? " (missing!)" : ""));
}

void SampleRowComp::load()
{
    // The sampler is set before the message is sent, so listeners reacting to it find the new
    // sample in place.
    sampler.setSample (row.uuid);
    sendActionMessage ("SampleRowComp::AddItem");
}

void SampleRowComp::resized()
{
    const auto inner = getLocalBounds().reduced (12);
    // In a row of 300 x 52 the inner area ends at x = 288 and the button covers x 260 to 288 and y
    // 12 to 40.
    loadButton.setBounds (inner.getRight() - 28, inner.getCentreY() - 14, 28, 28);
}

void SampleRowComp::paint (juce::Graphics& g)
{
    if (isMouseOver (true) || selected)
    {
        g.setColour (browserRowFill (selected));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    }
    g.setColour (loaded ? accent : Palette::textDim);
    g.setFont (getFont (23));
    const auto inner = getLocalBounds().reduced (12);
    // The button's width is subtracted even while it is hidden, so the text does not shift on
    // hover. A row 300 wide leaves 276 - 28 - 4 = 244 pixels; jmax keeps the width of a very
    // narrow row from going negative.
    g.drawText (shownText(), inner.withWidth (juce::jmax (0, inner.getWidth() - loadButton.getWidth() - 4)), juce::Justification::centredLeft,
                true);
}

void SampleRowComp::mouseEnter (const juce::MouseEvent&)
{
    loadButton.setVisible (true);
    repaint();
}

void SampleRowComp::mouseExit (const juce::MouseEvent&)
{
    // Moving from the row onto its button also counts as an exit. isMouseOver (true) includes
    // children, so the button stays visible under the pointer.
    if (! isMouseOver (true))
        loadButton.setVisible (false);
    repaint();
}

void SampleRowComp::mouseDown (const juce::MouseEvent& e)
{
    if (e.originalComponent == &loadButton)
        return;
    if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
    {
        sendActionMessage ("ShowSampleEditPop:" + row.uuid);
        return;
    }
    if (deselectOnClick (*this, selected, e))
        return;
    // This component covers the list box's own row and receives the click in its place; passing
    // the event on, in the parent's coordinates, is what lets the list box select the row.
    if (auto* parent = getParentComponent())
        parent->mouseDown (e.getEventRelativeTo (parent));
}

void SampleRowComp::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The button's own onClick already loads the sample, so a quick double press on it must not
    // load once more here.
    if (e.originalComponent == &loadButton)
        return;
    load();
}
} // namespace brc
