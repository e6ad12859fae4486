/*
 * Lays out and drives a popup with two linked tables, tags on the left and instruments on the
 * right, below a title, a preview bar and two grouping buttons. Control comes in two ways: button
 * clicks run the lambdas set in the constructor, while the list table and the manager send action
 * messages that actionListenerCallback turns into previews, closing or refreshes. The grouping
 * choice is written to the property storage before the tables refresh. Work that may finish later
 * holds a weak pointer to the alive member and gives up once the popup is gone.
 */
#include "ui/sampler/InstrumentBrowserPopup.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "library/previews/AudioPreviewManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/SamplerIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
//==============================================================================
InstrumentBrowserPopup::InstrumentBrowserPopup (Engine& engineToUse, EditorInterface& editorToUse, InstrumentManager& managerToUse,
                                                juce::Colour accent)
    : PopupComponentBetter (editorToUse.getMainWindow()),
      engine (engineToUse),
      editor (editorToUse),
      manager (managerToUse),
      topBar (engineToUse, Palette::text.withAlpha (0.3f), PropertyStorage::playInstrumentPreview),
      tagTable (engineToUse, managerToUse, accent),
      listTable (engineToUse, tagTable, managerToUse, accent),
      styleButton (engineToUse, "Style"),
      instrumentButton (engineToUse, "Instrument"),
      importButton (engineToUse, {}),
      importActions (engineToUse, managerToUse)
{
    hideOnMouseExit = false; // opened and closed by clicks
    title.setText ("Instruments", juce::dontSendNotification);
    auto titleFont = getFont (23);
    // resized() reads this height back: 26.4 rounds to a title line of 26 pixels, and the buttons
    // and the preview bar start right below it.
    titleFont.setHeight (26.4f);
    title.setFont (titleFont);
    title.setJustificationType (juce::Justification::centredLeft);
    title.setBorderSize (juce::BorderSize<int> (0));
    title.setColour (juce::Label::textColourId, Palette::textDim);

    // The shared radio group makes JUCE switch one button off when the other goes on. This works
    // among children of the same parent, so both buttons have to stay direct children of the
    // popup.
    for (auto* b : { &styleButton, &instrumentButton })
    {
        b->setPadding (8, 8);
        b->buttonStyle = 10;
        b->mainColour = accent.withAlpha (1.0f);
        b->secondColour = Palette::control;
        b->pillShape = true;
        b->setClickingTogglesState (true);
        b->setRadioGroupId (6667);
        b->setWantsKeyboardFocus (false);
        b->font = getFont (25);
    }

    auto& settings = engine.getPropertyStorage();
    // Writing the value back leaves an explicit entry in the storage even if none was there. The
    // matching button is then set without a notification and before the click handlers exist, so
    // no grouping switch runs during construction.
    const bool primary = (bool) settings.getValue (PropertyStorage::showInstrumentsPrimaryTag, false);
    settings.setValue (PropertyStorage::showInstrumentsPrimaryTag, primary);
    (primary ? instrumentButton : styleButton).setToggleStateInstantly (true, juce::dontSendNotification);

    styleButton.onClick = [this]
    {
        // In a radio group the button being switched off can report a click too. Testing the state
        // lets just the button that is now on act, so one press gives one switch.
        if (styleButton.getToggleState())
            switchGrouping (false);
    };
    instrumentButton.onClick = [this]
    {
        if (instrumentButton.getToggleState())
            switchGrouping (true);
    };

    importButton.buttonStyle = 12;
    importButton.setPadding (0, 0);
    importButton.pillShape = true;
    importButton.setTooltip (" Import Instrument ");
    auto dots = SamplerIcons::create (SamplerIcons::Icon::threeDots, 32.0f);
    importButton.setIcon (dots.get(), 8);
    importButton.onClick = [this] { importActions.importInstruments(); };
    importActions.setMenuTarget (&importButton);

    for (juce::Component* c : std::initializer_list<juce::Component*> { &styleButton, &instrumentButton, &importButton, &title,
                                                                       &topBar, &tagTable, &listTable })
        addAndMakeVisible (c);

    manager.addActionListener (this);
    listTable.addActionListener (this);
}

InstrumentBrowserPopup::~InstrumentBrowserPopup()
{
    *alive = false;
    // Left registered, the list table and the manager would keep pointers to a destroyed popup.
    listTable.removeActionListener (this);
    manager.removeActionListener (this);
}

void InstrumentBrowserPopup::resized()
{
    const auto content = getLocalBounds().reduced (16);

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // Never shown: it gives the flex box something to place, and its bounds are read back as the
    // header area. At a popup size of 608 x 378 the content is 576 x 346; the header takes 80 and
    // its margin 12, leaving 254 for the tables, each (576 - 24) / 2 = 276 wide.
    juce::Component header;
    column.items.add (juce::FlexItem (header).withHeight (80).withMargin ({ 0, 0, 12, 0 }));
    juce::FlexBox row;
    row.items.add (juce::FlexItem (tagTable).withFlex (1).withMargin ({ 0, 24, 0, 0 }));
    row.items.add (juce::FlexItem (listTable).withFlex (1));
    column.items.add (juce::FlexItem (row).withFlex (1));
    column.performLayout (content);

    const auto headerArea = header.getBounds();
    const int unit = headerArea.getWidth() / 4;
    const int titleHeight = juce::roundToInt (title.getFont().getHeight());
    title.setBounds (headerArea.getX(), headerArea.getY(), 2 * unit, titleHeight);
    // The width is what remains after two units, not two more units, so the bar also gets the
    // pixels lost in the integer division by 4.
    topBar.setBounds (headerArea.getX() + 2 * unit, headerArea.getY() + titleHeight, headerArea.getWidth() - 2 * unit,
                      headerArea.getHeight() - titleHeight);

    juce::FlexBox buttons;
    buttons.alignItems = juce::FlexBox::AlignItems::center;
    buttons.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    buttons.items.add (juce::FlexItem (instrumentButton)
                           .withWidth ((float) instrumentButton.getIdealWidth() + 4.0f)
                           .withHeight ((float) instrumentButton.getIdealHeight())
                           .withMargin ({ 0, 4, 0, 0 }));
    buttons.items.add (juce::FlexItem (styleButton)
                           .withWidth ((float) styleButton.getIdealWidth() + 4.0f)
                           .withHeight ((float) styleButton.getIdealHeight()));
    buttons.performLayout (juce::Rectangle<int> (headerArea.getX(), headerArea.getY() + titleHeight, 2 * unit,
                                                 headerArea.getHeight() - titleHeight));

    importButton.setBounds (content.getRight() - 32, content.getY(), 32, 32);

    // A table whose list shows a scrollbar grows to the right by the bar's width, so the bar does
    // not take room from the rows. The flex layout above resets the widths on each call, so the
    // extra never adds up.
    const int barWidth = getLookAndFeel().getDefaultScrollbarWidth();
    for (auto* table : { (juce::Component*) &tagTable, (juce::Component*) &listTable })
    {
        auto* box = table == &tagTable ? &tagTable.listBox : &listTable.listBox;
        if (box->getVerticalScrollBar().isVisible())
            table->setSize (table->getWidth() + barWidth, table->getHeight());
    }
}

void InstrumentBrowserPopup::paint (juce::Graphics& g)
{
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 8.0f);
    g.setColour (Palette::text.withAlpha (0.3f));
    // Inset by half a pixel more than the fill, the one-pixel stroke covers 1.0 to 2.0 and stays
    // inside the filled shape.
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.5f), 8.0f, 1.0f);
    g.setColour (Palette::text.withAlpha (0.2f));
    // The divider sits in the 24 pixel gap between the tables: with the list at x = 316 it is
    // drawn at 303, next to the gap's middle.
    g.fillRect ((float) listTable.getX() - 13.0f, (float) listTable.getY(), 1.0f, (float) listTable.getHeight());
}

void InstrumentBrowserPopup::visibilityChanged()
{
    // Showing brings the marks up to date with whatever was loaded while the popup was hidden.
    // Stopping the preview here also covers hiding that does not go through closeNow().
    if (isVisible())
        updateLoadedInstrument();
    else
        engine.getAudioPreviewManager().stopPreview();
}

void InstrumentBrowserPopup::switchGrouping (bool primary)
{
    // Stored first, so that the refreshes below run with the new choice in place.
    engine.getPropertyStorage().setValue (PropertyStorage::showInstrumentsPrimaryTag, primary);
    tagTable.refresh (false);
    listTable.refresh (false);
    updateLoadedInstrument();

    // The first group is selected now, while the row part of updateLoadedInstrument() is still
    // queued and runs afterwards. Without groups the tag selection is left alone.
    const auto groups = manager.getInstruments (primary);
    if (! groups.empty())
        tagTable.selectTag (groups.front()->name);
}

void InstrumentBrowserPopup::updateLoadedInstrument()
{
    // With nothing loaded, the marks and the selection stay as they are.
    auto current = manager.getCurrentInstrument();
    if (current == nullptr)
        return;

    tagTable.loadedTagIndex = tagTable.indexOfTag (tagTable.currentInstrumentTag());

    std::weak_ptr<bool> weak = alive;
    // The name is captured by value, so the queued call does not depend on the instrument still
    // being loaded. The expiry test has to come before any member is touched; as popup and
    // callback share the message thread, the popup cannot vanish between test and use.
    juce::MessageManager::callAsync ([this, weak, name = current->getName()]
                                     {
                                         if (weak.expired())
                                             return;
                                         tagTable.refresh (true);
                                         listTable.refresh (true);
                                         listTable.loadedRowIndex = listTable.indexOfInstrumentName (name);
                                         // A negative index means that the loaded instrument is
                                         // not among the listed rows, so no row may stay selected.
                                         if (listTable.loadedRowIndex < 0)
                                             listTable.listBox.deselectAllRows();
                                         else
                                             listTable.listBox.selectRow (listTable.loadedRowIndex);
                                         listTable.listBox.updateContent();
                                         listTable.listBox.repaint();
                                     });
}

void InstrumentBrowserPopup::closeNow()
{
    engine.getAudioPreviewManager().stopPreview();
    hide (true, false);
}

void InstrumentBrowserPopup::actionListenerCallback (const juce::String& message)
{
    if (message.startsWith ("InstrumentSelected:"))
    {
        // The row number follows the colon: "InstrumentSelected:3" splits into two parts and asks
        // for row 3. Anything but two parts is ignored, and the range test protects the index into
        // getRows().
        const auto parts = juce::StringArray::fromTokens (message, ":", {});
        if (parts.size() != 2)
            return;
        const int row = parts[1].getIntValue();
        if (row < 0 || row >= listTable.getNumRows())
            return;

        const auto& entry = listTable.getRows()[(size_t) row];
        const auto file = manager.getPreviewFile (entry.entry);
        std::weak_ptr<bool> weak = alive;
        // The preview comes through a callback that may outlive the popup, hence the weak pointer.
        // A null preview leaves the waveform shown so far in place.
        engine.getAudioPreviewManager().getAudioPreview (file, entry.uuid, [this, weak] (AudioPreview::Ptr preview)
                                                         {
                                                             if (! weak.expired() && preview != nullptr)
                                                                 topBar.waveform.setPreview (preview);
                                                         });
    }
    else if (message == "InstrumentRowComp::AddItem")
    {
        closeNow();
    }
    else if (message == "InstrumentManager::instrumentLoadFinished")
    {
        updateLoadedInstrument();
    }
    else if (message == "InstrumentManager::importSfzPresetFinished" || message == "InstrumentManager::importDSPresetFinished")
    {
        tagTable.refresh (false);
    }
}

//==============================================================================
InstrumentBrowserPopupCloser::InstrumentBrowserPopupCloser (InstrumentBrowserPopup* popupToClose, juce::Component* ignoredComponent,
                                                            Engine& engineToUse)
    : popup (popupToClose), ignored (ignoredComponent), engine (engineToUse)
{
}

void InstrumentBrowserPopupCloser::mouseDown (const juce::MouseEvent& e)
{
    // Without this exception a press on the browse button would hide the popup, and the click that
    // follows would find it hidden and open it again.
    if (e.eventComponent == ignored.getComponent() || e.originalComponent == ignored.getComponent())
        return;

    // The press can come from any component, so the comparison uses screen coordinates. The safe
    // pointer turns null if the popup is deleted first.
    if (popup != nullptr && popup->isShown() && ! popup->getScreenBounds().contains (e.getScreenPosition()))
        popup->closeNow();
}
} // namespace brc
