/*
 * Shows the loaded instrument's picture, heading and description above a bar with the browse
 * button and three parameter sliders, and gives access to the browser, the mapping dialog, the tag
 * editor and the drop import. Messages from the instrument manager, the preset manager and the
 * property storage trigger updates; showLoadedInstrument() then fetches the current instrument,
 * sets the button text and lays the bar out again. resized() stores the areas that paint() draws
 * into and also positions the browser popup. Dialogs are owned here but shown by the editor
 * interface through raw pointers, so they are hidden before they are destroyed.
 */
#include "ui/sampler/InstrumentEditor.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PropertyStorage.h"
#include "library/FileManager.h"
#include "library/PresetManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/sampler/DialogHelpers.h"
#include "ui/sampler/InstrumentImportActions.h"
#include "ui/sampler/InstrumentNames.h"
#include "ui/sampler/SampleMappingDialog.h"
#include "ui/sampler/SamplerIcons.h"
#include "ui/toolkit/controls/ParamButtons.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <cmath>

namespace brc
{
// The instrument's own picture wins over one shared by its tag. For a folder "Keys/Piano" the
// order is Keys/Piano/instrument.svg, Keys/instrument.svg, Keys/Assets/instrument.svg. The first
// file that exists decides: if it cannot be read as a drawable, the result is null and the later
// places are not tried.
std::unique_ptr<juce::Drawable> findInstrumentImage (const Instrument& instrument)
{
    const auto folder = instrument.getFolder();
    if (folder == juce::File())
        return nullptr;

    const auto tagFolder = folder.getParentDirectory();
    for (const auto& candidate : { folder.getChildFile ("instrument.svg"), tagFolder.getChildFile ("instrument.svg"),
                                   tagFolder.getChildFile ("Assets").getChildFile ("instrument.svg") })
        if (candidate.existsAsFile())
            return juce::Drawable::createFromImageFile (candidate);

    return nullptr;
}

// Tag "Keys", name "Grand Piano" and second tag "Acoustic" give "Keys: Grand Piano Acoustic". The
// browse button and paint() both use this text.
juce::String InstrumentEditor::headingText (const Instrument& instrument)
{
    return instrument.getPrimaryTag() + ": " + instrument.getName() + " " + instrument.getSecondaryTag();
}

InstrumentEditor::InstrumentEditor (Engine& engineToUse, EditorInterface& editorToUse, InstrumentManager& managerToUse,
                                    juce::Colour colour, const juce::String&, const juce::String& moduleId)
    : engine (engineToUse),
      editor (editorToUse),
      manager (managerToUse),
      browseButton (engineToUse, colour),
      mappingButton (engineToUse, {}),
      engineColour (colour),
      dropImport (engineToUse, managerToUse)
{
    mappingDialog = std::make_unique<SampleMappingDialog> (engine, editor, manager);
    dropHighlight.position = 0.0f;
    dropHighlight.mode = 0;

    mappingButton.setClickingTogglesState (false);
    mappingButton.buttonStyle = 3;
    mappingButton.mainColour = engineColour.withAlpha (1.0f);
    mappingButton.secondColour = Palette::textDim.withAlpha (1.0f);
    auto pencil = SamplerIcons::create (SamplerIcons::Icon::pencil, 16.0f);
    mappingButton.setIcon (pencil.get(), 6);
    mappingButton.setPadding (0, 0);
    mappingButton.pillShape = true;
    mappingButton.helpText = "Edit how the sampler maps sounds";
    mappingButton.onClick = [this] { editor.showDialog (mappingDialog.get()); };
    // Added without being made visible, because the sound design setting decides that in the next
    // line and again whenever the setting changes.
    addChildComponent (mappingButton);
    mappingButton.setVisible ((bool) engine.getPropertyStorage().getValue (PropertyStorage::soundDesignEnabled, false));

    addAndMakeVisible (browseButton);
    browseButton.helpText = "Browse instruments";
    browseButton.onClick = [this] { toggleBrowser(); };

    browserPopup = std::make_unique<InstrumentBrowserPopup> (engine, editor, manager, engineColour);
    // Runs however the popup was hidden, so the outside-press listener and the button's toggle
    // state follow even when the popup closes itself after loading an instrument.
    browserPopup->onHide = [this]
    {
        popupCloser->setActive (false);
        browseButton.setToggleState (false, juce::dontSendNotification);
    };
    popupCloser = std::make_unique<InstrumentBrowserPopupCloser> (browserPopup.get(), &browseButton, engine);

    // Each entry points to the member that receives the slider, so the loop fills the members
    // themselves. The short name is combined with moduleId to form the parameter ID.
    const std::pair<std::unique_ptr<ParamNumberSlider>*, std::pair<const char*, const char*>> sliders[] = {
        { &pitchSlider, { "pitch", "Tune in semitones" } },
        { &tuneSlider, { "tune", "Fine-tune the instrument in cents" } },
        { &volSlider, { "vol", "Output volume" } },
    };
    for (const auto& [slot, what] : sliders)
    {
        *slot = std::make_unique<ParamNumberSlider> (engine, editor, makeParamID (moduleId, what.first), engineColour, 2);
        (*slot)->helpText = what.second;
        addAndMakeVisible (slot->get());
    }

    addFadingComp (&browseButton);
    addFadingComp (pitchSlider.get());
    addFadingComp (tuneSlider.get());
    addFadingComp (volSlider.get());
    addFadingComp (&mappingButton);

    manager.addActionListener (this);
    engine.getPresetManager().addActionListener (this);
    engine.getPropertyStorage().addActionListener (this);

    dropHighlight.duration = 0.1f;
    dropIcon = SamplerIcons::create (SamplerIcons::Icon::plusCircle, 32.0f);
    dropIcon->replaceColour (juce::Colours::black, engineColour);

    // Has to stay behind the creation of the sliders and the browser popup: it calls resized(),
    // which dereferences them without a null test.
    showLoadedInstrument();
    updateImageTint();
    repaint();
}

InstrumentEditor::~InstrumentEditor()
{
    // The timer callback works on dropHighlight and repaints this component, so it is stopped
    // before anything is torn down.
    dragAnimTimer.stopTimer();
    engine.getPropertyStorage().removeActionListener (this);
    engine.getPresetManager().removeActionListener (this);
    manager.removeActionListener (this);
    if (editDialog != nullptr)
        editor.hideDialog (editDialog.get());
    editor.hideDialog (mappingDialog.get());
    // Switches the outside-press listener off before the popup and the closer are destroyed.
    popupCloser->setActive (false);
}

void InstrumentEditor::toggleBrowser()
{
    if (browserPopup->isShown())
    {
        popupCloser->setActive (false);
        browserPopup->hide (true, false);
    }
    else
    {
        // The outside-press listener is active just while the popup is open. resized() is called
        // first because it computes the popup's position from the button's current place in the
        // window, and a mere move of this component would not have updated it.
        popupCloser->setActive (true);
        resized();
        browserPopup->show (true);
    }
}

void InstrumentEditor::showLoadedInstrument()
{
    loadedInstrument = manager.getCurrentInstrument();

    if (loadedInstrument != nullptr)
    {
        browseButton.setButtonText (headingText (*loadedInstrument));
        if (auto image = findInstrumentImage (*loadedInstrument))
        {
            instrumentImage = Drawable::create (std::move (image));
            instrumentImage->setColour (engineColour);
        }
        else
        {
            juce::Logger::writeToLog ("InstrumentEditor::showLoadedInstrument no instrument image " + loadedInstrument->getName());
        }
    }
    else
    {
        browseButton.setButtonText ("Load Instrument");
    }

    resized(); // the browse button's width follows its name
    // A newly loaded image has just been given the full engine colour; this applies the current
    // alpha to it and repaints.
    updateImageTint();
}

// At alpha 0 the image has the engine colour, at 1 the translucent control colour. paint() mixes
// the text colour with the same formula, so change both together to keep picture and text alike.
void InstrumentEditor::updateImageTint()
{
    if (instrumentImage != nullptr)
        instrumentImage->setColour (engineColour.interpolatedWith (Palette::control.withAlpha (0.6f), alpha));
    repaint();
}

void InstrumentEditor::resized()
{
    auto bounds = getLocalBounds().toFloat();
    // The bar gets its 68 pixels first. In a component 50 high it takes all 50, and the display
    // area is left with zero height.
    barArea = bounds.removeFromBottom (juce::jmin (68.0f, bounds.getHeight()));
    displayArea = bounds;

    // The four flags round the two bottom corners and keep the top edge square against the display
    // area.
    backgroundPath.clear();
    backgroundPath.addRoundedRectangle (barArea.getX(), barArea.getY(), barArea.getWidth(), barArea.getHeight(), 16.0f, 16.0f, false,
                                        false, true, true);

    // At 800 x 400 the display area is 800 x 332, the image area spans x 32 to 376 and the text
    // area x 408 to 768. Below a width of 112 the left edge would pass the right one; the minimum
    // and maximum calls then give a zero width instead of a negative one.
    const float l = displayArea.getX() + 32.0f, r = displayArea.getCentreX() - 24.0f;
    imageArea = { juce::jmin (l, r), displayArea.getY() + 32.0f, juce::jmax (r - l, 0.0f), juce::jmax (displayArea.getHeight() - 64.0f, 0.0f) };
    textArea = { imageArea.getRight() + 32.0f, displayArea.getY() + 32.0f,
                 juce::jmax (0.0f, displayArea.getRight() - 32.0f - (imageArea.getRight() + 32.0f)), imageArea.getHeight() };

    mappingButton.setBounds (juce::roundToInt (displayArea.getRight() - 28.0f), juce::roundToInt (displayArea.getBottom() - 28.0f), 20, 20);

    juce::Grid grid;
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;
    using Px = juce::Grid::Px;
    grid.templateRows = { Track (Fr (1)) };
    // The tune column is as wide as its caption ("Fine Tune"), which would otherwise reach the divider.
    // The browse button grows into the free column for a long instrument name, which it cut
    // with room to spare beside it ("Keys: Grand Piano Acous...").
    const auto bar = barArea.reduced (8.0f).toNearestInt();
    // The three slider columns plus the four 8 pixel gaps between five columns, 268 in total.
    const int fixedColumns = 60 + 104 + 72 + 4 * 8;
    const auto shownName = removeAudioFileExtension (browseButton.getButtonText());
    const int needed = (int) std::ceil (browseButton.font.getStringWidthFloat (shownName)) + 48 + 2;
    // A further 8 pixels are kept for the free column. With a bar 784 wide the upper limit is 784
    // - 268 - 8 = 508: a need of 250 gives 298, 350 stays 350, and 650 is cut to 508. The inner
    // maximum keeps the upper limit from falling below 298 in a narrow bar, as jlimit needs
    // ordered limits.
    const int browseWidth = juce::jlimit (298, juce::jmax (298, bar.getWidth() - fixedColumns - 8), needed);
    grid.templateColumns = { Track (Px (browseWidth)), Track (Fr (2)), Track (Px (60)), Track (Px (104)), Track (Px (72)) };
    grid.columnGap = grid.rowGap = Px (8);
    grid.alignContent = juce::Grid::AlignContent::center;
    // The empty item occupies the free second column; without it each slider would move one column
    // to the left.
    grid.items = { juce::GridItem (browseButton), juce::GridItem(), juce::GridItem (*pitchSlider), juce::GridItem (*tuneSlider),
                   juce::GridItem (*volSlider) };
    grid.performLayout (bar);

    browserPopup->setSize (608, 378);
    // The popup is positioned in window coordinates, 8 pixels above the button: with the button at
    // y = 500 its top is 500 - 8 - 378 = 114. Without a main window the earlier position stays.
    if (auto* window = editor.getMainWindow())
    {
        const auto buttonInWindow = window->getLocalArea (this, browseButton.getBounds());
        browserPopup->setTopLeftPosition (buttonInWindow.getX(), buttonInWindow.getY() - 8 - browserPopup->getHeight());
    }
}

void InstrumentEditor::paint (juce::Graphics& g)
{
    if (instrumentImage != nullptr && instrumentImage->get() != nullptr)
    {
        // Confines the clip to the image, so that the text, the bar and the drop highlight below
        // are drawn unclipped. The clip ends 68 pixels above the bottom, where the bar begins.
        juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), juce::jmax (0.0f, (float) getHeight() - 68.0f), 16.0f);
        g.reduceClipRegion (clip);

        auto* image = instrumentImage->get();
        const auto own = image->getDrawableBounds();
        const juce::RectanglePlacement fillTop (136);
        // A trial placement: if the image would reach below the display area it is drawn that way
        // and cut off by the clip at the bar. Otherwise it uses the other placement and moves up
        // by 8 pixels, the same shift the text gets.
        const auto placed = fillTop.appliedTo (own, imageArea);
        if (placed.getBottom() > displayArea.getBottom())
            image->drawWithin (g, imageArea, fillTop, 1.0f);
        else
            image->drawWithin (g, imageArea.translated (0.0f, -8.0f), juce::RectanglePlacement (36), 1.0f);
    }

    if (loadedInstrument != nullptr)
    {
        const auto c = engineColour.interpolatedWith (Palette::control.withAlpha (0.6f), alpha);
        juce::AttributedString text;
        text.setWordWrap (juce::AttributedString::byWord);
        text.setJustification (juce::Justification::centredLeft);
        text.append (headingText (*loadedInstrument), getFont (27), c);
        // Two line breaks in a very small font make a narrow gap between heading and description.
        text.append ("\n\n", juce::Font (6.0f), c);
        text.append (loadedInstrument->getDescription(), getFont (26), c);
        juce::TextLayout layout;
        layout.createLayout (text, textArea.getWidth());
        layout.draw (g, textArea.translated (0.0f, -8.0f));
    }

    g.setColour (Palette::panel);
    g.fillPath (backgroundPath);

    g.setColour (Palette::text.withAlpha (0.2f));
    g.fillRect ((float) pitchSlider->getX() - 14.0f, (float) pitchSlider->getY(), 1.0f, (float) pitchSlider->getHeight());
    g.fillRect ((float) volSlider->getX() - 4.0f, (float) volSlider->getY(), 1.0f, (float) volSlider->getHeight()); // mid-gap

    // Drawn last, so that the highlight covers the picture and the text.
    paintDropHighlight (g);
}

void InstrumentEditor::actionListenerCallback (const juce::String& message)
{
    if (message == "InstrumentManager::mappingLoadFinished" || message == "PresetManager::presetLoadFinished"
        || message == "InstrumentManager::instrumentLoadFinished" || message == "InstrumentManager update")
    {
        showLoadedInstrument();
    }
    else if (message == PropertyStorage::getKeyName (PropertyStorage::soundDesignEnabled))
    {
        // The storage reports a change with the setting's key name as the message, so the button
        // appears or disappears without the editor being reopened.
        mappingButton.setVisible ((bool) engine.getPropertyStorage().getValue (PropertyStorage::soundDesignEnabled, false));
        resized();
    }
}

// Editing tags by right-click is offered just while sound design is enabled and an instrument is
// loaded.
void InstrumentEditor::mouseDown (const juce::MouseEvent& e)
{
    if (! (bool) engine.getPropertyStorage().getValue (PropertyStorage::soundDesignEnabled, false))
        return;

    if (e.mods.isRightButtonDown())
        if (auto current = manager.getCurrentInstrument())
            showEditTagsDialog (current);
}

void InstrumentEditor::showEditTagsDialog (Instrument::Ptr instrument)
{
    // The dialog asks for a choice from both tag lists, so one empty list is enough to refuse.
    if (manager.getPrimaryTags().isEmpty() || manager.getSecondaryTags().isEmpty())
    {
        showMessageDialog (engine, 3, "No Tags Available", "No tags are available to select.");
        return;
    }

    if (editDialog != nullptr)
    {
        editor.hideDialog (editDialog.get());
        deleteSoon (std::move (editDialog));
    }

    editDialog = std::make_unique<EditInstrumentDialog> (engine, manager, instrument);
    // The captured pointer ties the edit to the instrument the dialog was opened for, even if
    // another one is loaded before saving. The result is copied because it comes from the dialog,
    // which may be closed while the edit is applied.
    editDialog->onSave = [this, instrument] (const EditInstrumentDialog::Result& result)
    {
        const auto copy = result;
        applyInstrumentEdit (instrument, copy);
    };
    editDialog->onClose = [this]
    {
        // Called from the dialog itself, so it is hidden first and its deletion is left to
        // deleteSoon().
        editor.hideDialog (editDialog.get());
        deleteSoon (std::move (editDialog));
    };
    editor.showDialog (editDialog.get());
}

bool InstrumentEditor::applyInstrumentEdit (Instrument::Ptr instrument, const EditInstrumentDialog::Result& result)
{
    if (instrument == nullptr)
        return false;

    auto tree = instrument->getTree();
    auto* undo = &manager.getUndoManager();
    // Tags and description are set before the folder step and stay set when the move fails; the
    // return value tells about the folder, not about these fields.
    instrument->setTags (result.primaryTag, result.secondaryTag);
    instrument->setDescription (result.description);
    tree.setProperty ("primaryTag", result.primaryTag, undo);
    tree.setProperty ("secondaryTag", result.secondaryTag, undo);

    // Compared before setName() can change it. If the tag goes from "Keys" to "Pads" and the name
    // stays, this is false, yet the folders differ and the move still takes place.
    const bool nameChanged = result.name != instrument->getName();
    const auto oldFolder = instrument->getFolder();
    const auto instrumentsFolder = FileManager::getInstance()->getInstrumentsFolder();
    const auto newFolder = InstrumentNames::instrumentFolder (instrumentsFolder, result.primaryTag, result.name);
    bool moved = true;

    if (newFolder == juce::File())
    {
        // A name or tag that would leave "Instruments" is never used for a folder.
        moved = false;
        showMessageDialog (engine, 2, "Rename Failed", "The instrument's folder cannot take that name or tag.");
    }
    else if (oldFolder != newFolder || nameChanged)
    {
        if (oldFolder.isDirectory())
        {
            // The new primary tag may not have a folder yet. The target must not exist, so an
            // instrument already stored under that tag and name is not replaced.
            newFolder.getParentDirectory().createDirectory();
            moved = ! newFolder.exists() && oldFolder.moveFileTo (newFolder);
            if (moved)
            {
                // Path and name change just after a successful move, so after a failed one they
                // still match the old folder. Both are set before saveInstrument() is called
                // below.
                instrument->setPath (newFolder.getChildFile ("mapping.xml"));
                if (nameChanged)
                    instrument->setName (result.name);
            }
            else
            {
                showMessageDialog (engine, 2, "Rename Failed",
                                   "The instrument could not be moved to \"" + result.primaryTag + "/" + result.name
                                       + "\": a folder of that name may already exist.");
            }
        }
        else if (nameChanged)
        {
            instrument->setName (result.name);
        }
    }

    if (! manager.saveInstrument (instrument))
        showMessageDialog (engine, 2, "Save Failed", "The instrument could not be saved.");

    // Refreshed after saving, so that the manager's list is renewed with the edit already stored.
    // The result is also true when no move was needed, and a failed save does not change it.
    manager.refreshInstruments();
    return moved;
}

//==============================================================================
bool InstrumentEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return InstrumentDropImport::isInterestedIn (files);
}

void InstrumentEditor::startHighlight (bool rising)
{
    // Entering and leaving share one animated value, and the timer runs just as long as that value
    // is moving.
    dropHighlight.restart (rising);
    dragAnimTimer.startAnimationTimer (50);
}

void InstrumentEditor::fileDragEnter (const juce::StringArray&, int, int)
{
    startHighlight (true);
}

void InstrumentEditor::fileDragExit (const juce::StringArray&)
{
    startHighlight (false);
}

void InstrumentEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // JUCE sends no fileDragExit() after a drop, so the highlight has to be faded out here as
    // well.
    startHighlight (false);
    dropImport.filesDropped (files);
}

void InstrumentEditor::DragAnimTimer::advanceAnimation()
{
    auto& v = owner.dropHighlight;
    if (! v.isResting())
        v.advance (deltaSeconds);
    // Tested again after advancing, so the timer stops in the very tick that reaches the end; the
    // repaint after it still draws the final state.
    if (v.isResting())
        stopTimer();
    owner.repaint();
}

void InstrumentEditor::paintDropHighlight (juce::Graphics& g)
{
    const float v = juce::jlimit (0.0f, 1.0f, dropHighlight.position);
    // Eases the linear position so that the fade starts and ends gently: 0.25 becomes about 0.16,
    // 0.5 stays 0.5, and 0 and 1 are kept. The clamp above keeps the result usable as an opacity.
    const float s = v * v * (3.0f - 2.0f * v);
    if (s <= 0.0f)
        return;

    const auto area = displayArea.toNearestInt();
    g.setColour (Palette::background.withAlpha (0.8f * s));
    g.fillRect (area);
    g.setColour (engineColour.withAlpha (s));
    g.drawRect (area.reduced (4), 3);

    // Icon and caption form one centred block: in an 800 wide area it is 640 wide and starts at x
    // = 80. Of its 84 pixels the icon takes the top 48, and the text begins at 60.
    const int blockWidth = juce::roundToInt ((float) area.getWidth() * 0.8f);
    juce::Rectangle<int> block (area.getCentreX() - blockWidth / 2, area.getCentreY() - 42, blockWidth, 84);
    dropIcon->drawWithin (g, juce::Rectangle<float> ((float) block.getCentreX() - 24.0f, (float) block.getY(), 48.0f, 48.0f),
                          juce::RectanglePlacement::centred, s);
    g.setFont (getFont (24));
    g.drawText ("Drop instrument files here to import", block.withTrimmedTop (60), juce::Justification::centredTop, true);
}
} // namespace brc
