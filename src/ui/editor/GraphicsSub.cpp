/*
 * Runs a settings page with a zoom list, two switches and action buttons, and keeps it in step
 * with the property storage. User input goes to the storage or the editor; the storage's messages
 * lead back to followSettings() and updateFromSettings(), which set the controls without
 * notification so that no change echoes. Zoom labels stand 20 points above the zoom itself, so 0.8
 * reads as 100%. Designer mode shows two more buttons, and the column is laid out again when they
 * come or go.
 */
#include "ui/editor/GraphicsSub.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "library/PresetManager.h"
#include "library/instruments/InstrumentManager.h"
#include "library/previews/AudioPreviewManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/PluginEditor.h"

#include <cmath>

namespace brc
{
namespace
{
// The text serves as both component name and label. No padding is set here; resized() adds the
// room beside the text.
std::unique_ptr<RoundedButton> makeActionButton (Engine& engine, const juce::String& text)
{
    auto b = std::make_unique<RoundedButton> (engine, text);
    b->setButtonText (text);
    b->buttonStyle = 0;
    b->mainColour = Palette::accent.withAlpha (1.0f);
    b->secondColour = Palette::background;
    b->pillShape = true;
    b->setPadding (0, 0);
    return b;
}

constexpr float defaultZoom = 0.8f;
} // namespace

// The numbered items must exist before updateFromSettings(), which changes them by id. onChange is
// installed last, and later selections made by this class suppress notification, so only a pick by
// the user reaches setZoom.
GraphicsSub::ZoomComboBox::ZoomComboBox (Engine& e, juce::ComboBox& b, std::function<void (float)> setter,
                                        std::function<float()> largest)
    : engine (e), box (b), setZoom (std::move (setter)), largestZoom (std::move (largest))
{
    for (int i = 0; i < numItems; ++i)
        box.addItem (juce::String (itemPercent (i)) + "%", i + 1);

    engine.getPropertyStorage().addActionListener (this);
    updateFromSettings();

    // By id: an item's text may carry a note.
    box.onChange = [this]
    {
        const int id = box.getSelectedId();

        // Skips 0, which means no selection, and the entry for the zoom in use, which needs no
        // change. inUseItemId therefore has to lie outside 1 to numItems.
        if (id < 1 || id > numItems)
            return;

        // Back from label to zoom: an item of 120% asks for 1.0.
        if (setZoom)
            setZoom ((float) itemPercent (id - 1) / 100.0f - 0.2f);
    };
}

// Expects items 1 to numItems to be in the box. Afterwards the extra entry under inUseItemId
// exists exactly when the zoom in use matches none of them.
void GraphicsSub::ZoomComboBox::refreshItems (float zoomInUse)
{
    const float largest = largestZoom ? largestZoom() : PluginEditor::maximumZoom;

    for (int i = 0; i < numItems; ++i)
    {
        const float itemZoom = (float) itemPercent (i) / 100.0f - 0.2f;
        // The small allowance keeps an item that equals the limit from being lost to float
        // rounding. With a largest zoom of 1.0, a 120% item fits and a 130% item is greyed out.
        const bool fits = itemZoom <= largest + 1.0e-3f;
        box.changeItemText (i + 1, juce::String (itemPercent (i)) + "%" + (fits ? "" : " (too large for this screen)"));
        box.setItemEnabled (i + 1, fits);
    }

    // The zoom in use, when it is no item (a larger item held to what fits, or a window sized by
    // hand), is one of the list.
    const auto shown = juce::String (juce::roundToInt ((zoomInUse + 0.2f) * 100.0f)) + "%"
                       + (std::abs (zoomInUse - largest) < 2.0e-3f ? " (the largest that fits)" : "");
    // Compares the unrounded value: a zoom of 0.934 is labelled 113% but lies 0.004 away from a
    // 113% item, so it counts as no item. The tolerance must equal the one in
    // setSelectedFromScale(), or the extra entry could be dropped while no item gets selected.
    const bool isAnItem = [&]
    {
        for (int i = 0; i < numItems; ++i)
            if (std::abs (zoomInUse + 0.2f - (float) itemPercent (i) / 100.0f) < 1.0e-3f)
                return true;
        return false;
    }();

    if (box.indexOfItemId (inUseItemId) >= 0)
    {
        if (isAnItem)
        {
            // Rebuilt without it: a combo box cannot remove one item.
            const int selected = box.getSelectedId();
            juce::StringArray texts;
            juce::Array<bool> enabled;

            for (int i = 0; i < numItems; ++i)
            {
                // Text is read by index but the enabled state by id, hence i and i + 1. The
                // indices hold because the extra entry is added after the numbered items.
                texts.add (box.getItemText (i));
                enabled.add (box.isItemEnabled (i + 1));
            }

            box.clear (juce::dontSendNotification);

            for (int i = 0; i < numItems; ++i)
            {
                box.addItem (texts[i], i + 1);
                box.setItemEnabled (i + 1, enabled[i]);
            }

            // The old selection may have been the entry just dropped; then nothing is selected
            // until updateFromSettings() picks the matching item.
            box.setSelectedId (selected == inUseItemId ? 0 : selected, juce::dontSendNotification);
        }
        else
        {
            box.changeItemText (inUseItemId, shown);
        }
    }
    else if (! isAnItem)
    {
        box.addItem (shown, inUseItemId);
    }
}

GraphicsSub::ZoomComboBox::~ZoomComboBox()
{
    engine.getPropertyStorage().removeActionListener (this);
}

void GraphicsSub::ZoomComboBox::actionListenerCallback (const juce::String& message)
{
    if (message == PropertyStorage::getKeyName (PropertyStorage::zoomFactor))
        updateFromSettings();
}

void GraphicsSub::ZoomComboBox::updateFromSettings()
{
    auto& storage = engine.getPropertyStorage();
    float z = (float) (double) storage.getValue (PropertyStorage::zoomFactor, defaultZoom);

    // A stored value that is not finite, zero or negative cannot size a window, so the default
    // stands in for it.
    if (! std::isfinite (z) || z <= 0.0f)
        z = defaultZoom;

    // Which items fit can change without a new zoom (the window went to another display), so
    // the items are looked at every time.
    refreshItems (z);
    // Seen only when no entry is selected. The selection below has to follow refreshItems(), which
    // decides whether the extra entry exists to be chosen.
    box.setTextWhenNothingSelected (juce::String (juce::roundToInt ((z + 0.2f) * 100.0f)) + "%");
    setSelectedFromScale (z + 0.2f);

    // changeItemText leaves the box's own text as it was.
    if (box.getSelectedId() == inUseItemId)
        box.setText (box.getItemText (box.indexOfItemId (inUseItemId)), juce::dontSendNotification);
}

// Takes the label scale, not the zoom: 1.2004 still selects a 120% item, 1.202 does not. Without a
// match it selects the extra entry, or nothing if there is none.
void GraphicsSub::ZoomComboBox::setSelectedFromScale (float scale)
{
    // Within a pixel's worth of zoom: a picked item sizes the editor to whole pixels, and the
    // zoom stored back from that size is a hair off the item's.
    for (int i = 0; i < numItems; ++i)
    {
        if (std::abs (scale - (float) itemPercent (i) / 100.0f) < 1.0e-3f)
        {
            box.setSelectedId (i + 1, juce::dontSendNotification);
            return;
        }
    }

    box.setSelectedId (box.indexOfItemId (inUseItemId) >= 0 ? inUseItemId : 0, juce::dontSendNotification);
}

//==============================================================================
GraphicsSub::GraphicsSub (Engine& e, EditorInterface& ed)
    : engine (e), editor (ed),
      zoomControl (e, "Interface Zoom"),
      legendSwitch (e, "Keep keyboard legend visible", 1),
      designerSwitch (e, "Sound Designer Mode", 1),
      comboLook (&e.getPropertyStorage())
{
    auto& storage = engine.getPropertyStorage();

    zoomControl.helpText = "Set interface zoom level";
    zoomControl.comboBox.setLookAndFeel (&comboLook);
    zoomList = std::make_unique<ZoomComboBox> (
        engine, zoomControl.comboBox,
        [this] (float z)
        {
            // An editor interface without a PluginEditor behind it makes the cast null: picks then
            // do nothing, and the limit below falls back to maximumZoom.
            if (auto* pluginEditor = dynamic_cast<PluginEditor*> (editor.getEditor()))
                pluginEditor->setZoom (z);
        },
        [this]
        {
            auto* pluginEditor = dynamic_cast<PluginEditor*> (editor.getEditor());
            return pluginEditor != nullptr ? pluginEditor->getLargestZoom() : PluginEditor::maximumZoom;
        });
    addAndMakeVisible (zoomControl);

    generateButton = makeActionButton (engine, "Generate Previews");
    factoryButton = makeActionButton (engine, "Build Factory Instruments");
    // Added hidden; followSettings() shows both when designer mode is on.
    addChildComponent (*generateButton);
    addChildComponent (*factoryButton);
    // The callback is looked up at the click, so it can be assigned further down or replaced
    // later.
    generateButton->onClick = [this] { if (onGeneratePreviews) onGeneratePreviews(); };
    factoryButton->onClick = [this] { if (onBuildFactoryInstruments) onBuildFactoryInstruments(); };

    // Both work on sound engine A's instruments only.
    onGeneratePreviews = [this]
    {
        engine.getAudioPreviewManager().generatePreviewImages (engine.getPresetManager().getAllPresets());

        if (auto* instruments = engine.getInstrumentManager ("Instrument-A"))
            instruments->generateInstrumentPreviews();
    };
    onBuildFactoryInstruments = [this]
    {
        if (auto* instruments = engine.getInstrumentManager ("Instrument-A"))
            instruments->buildFactoryManifest();
    };

    introButton = makeActionButton (engine, "Show intro quick guide");
    addAndMakeVisible (*introButton);
    introButton->onClick = [this]
    {
        // Calls the main window's listener directly instead of broadcasting, and does nothing if
        // the window is null or is no listener.
        if (auto* listener = dynamic_cast<juce::ActionListener*> (editor.getMainWindow()))
            listener->actionListenerCallback ("show intro slideshow");
    };

    setUpSettingsSwitch (legendSwitch, "Keep the legend visible instead of showing it only when hovering the keyboard");
    setUpSettingsSwitch (designerSwitch, "Enables the sound designer mode (BETA feature)");
    addAndMakeVisible (legendSwitch);
    addAndMakeVisible (designerSwitch);

    legendSwitch.onClick = [this]
    {
        engine.getPropertyStorage().setValue (PropertyStorage::keyboardLegendLockedVisible, legendSwitch.getToggleState());
    };
    designerSwitch.onClick = [this]
    {
        // Written first because followSettings() reads the value back from the storage. Calling it
        // here updates the buttons without waiting for the storage's message.
        engine.getPropertyStorage().setValue (PropertyStorage::soundDesignEnabled, designerSwitch.getToggleState());
        followSettings();
    };

    // The first state is read before registering, so the switches and buttons are right without
    // any message.
    followSettings();
    storage.addActionListener (this);
}

GraphicsSub::~GraphicsSub()
{
    engine.getPropertyStorage().removeActionListener (this);
    // Detached here because comboLook is a member, and the combo box must not be left pointing at
    // a destroyed look.
    zoomControl.comboBox.setLookAndFeel (nullptr);
}

void GraphicsSub::followSettings()
{
    auto& storage = engine.getPropertyStorage();
    const bool legend = (bool) storage.getValue (PropertyStorage::keyboardLegendLockedVisible, false);
    const bool designer = (bool) storage.getValue (PropertyStorage::soundDesignEnabled, false);

    // A switch already in that state is left alone by juce itself.
    legendSwitch.setToggleState (legend, juce::dontSendNotification);
    designerSwitch.setToggleState (designer, juce::dontSendNotification);

    // Compared before setVisible() overwrites the old state; a layout is needed only when the
    // buttons enter or leave the column.
    const bool changed = generateButton->isVisible() != designer;
    generateButton->setVisible (designer);
    factoryButton->setVisible (designer);

    if (changed)
        resized();
}

void GraphicsSub::visibilityChanged()
{
    // Another instance's editor writes through its own store, whose messages do not reach
    // this one: read the settings again whenever the page comes into view.
    if (isVisible())
        refreshFromSettings();
}

void GraphicsSub::refreshFromSettings()
{
    followSettings();
    zoomList->updateFromSettings();
}

// Zoom messages are left out because the zoom list listens for them itself.
void GraphicsSub::actionListenerCallback (const juce::String& message)
{
    if (message == PropertyStorage::getKeyName (PropertyStorage::soundDesignEnabled)
        || message == PropertyStorage::getKeyName (PropertyStorage::keyboardLegendLockedVisible))
        followSettings();
}

void GraphicsSub::resized()
{
    // The design's button widths, widened where this system's fonts need more room for the text.
    auto width = [] (RoundedButton& b, int design) { return (float) juce::jmax (design, b.getIdealWidth() + 32); };
    // Hidden buttons get no flex item, so the rows below move up by 60 pixels for each, its height
    // of 36 plus the margin of 24. A button with an ideal width of 150 and a design width of 172
    // becomes 182 wide.
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.items.add (juce::FlexItem (zoomControl).withWidth (148).withHeight (62).withMargin (juce::FlexItem::Margin (0, 0, 24, 0)));

    if (generateButton->isVisible())
        box.items.add (juce::FlexItem (*generateButton).withWidth (width (*generateButton, 172)).withHeight (36).withMargin (juce::FlexItem::Margin (0, 0, 24, 0)));

    if (factoryButton->isVisible())
        box.items.add (juce::FlexItem (*factoryButton).withWidth (width (*factoryButton, 220)).withHeight (36).withMargin (juce::FlexItem::Margin (0, 0, 24, 0)));

    // Has no margin of its own: flex margins add up, and the switch below already brings the 24
    // pixel gap.
    box.items.add (juce::FlexItem (*introButton).withWidth (width (*introButton, 192)).withHeight (36));
    box.items.add (juce::FlexItem (legendSwitch).withWidth ((float) switchRowWidth (legendSwitch, 250)).withHeight (50).withMargin (juce::FlexItem::Margin (24, 0, 0, 0)));
    box.items.add (juce::FlexItem (designerSwitch).withWidth ((float) switchRowWidth (designerSwitch, 250)).withHeight (50).withMargin (juce::FlexItem::Margin (24, 0, 0, 0)));
    box.performLayout (getLocalBounds());
}
} // namespace brc
