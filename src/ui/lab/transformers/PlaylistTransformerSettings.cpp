/*
 * Builds the page for groove playback and keeps it in step with the configuration. Slider and mode
 * edits are written to the configuration, and updateGrooveState then sets visibility, timer and
 * selection from the mode it reads back. A 100 ms timer follows the player, selecting the playing
 * row in mode 0 and repainting the counter's row in modes 1 and 3. Selections made by the page
 * itself run under suppressSelection, so rowPicked answers to the user's clicks alone. Loading a
 * palette replaces the grooves and refreshes the player before the page.
 */
#include "ui/lab/transformers/PlaylistTransformerSettings.h"

#include "chords/ChordGroovesList.h"
#include "chords/ChordManager.h"
#include "chords/TransformerPlayer.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "ui/toolkit/looks/TextStyles.h"

#include <cmath>

namespace brc
{
namespace
{
juce::String wholeNumber (double v)
{
    return juce::String ((int) std::lround (v));
}

juce::String timeMultiplierText (double v)
{
    // The bands are closed at the top: 0.5 is "Half-Time", 1.0 is "Normal", and anything above,
    // such as 1.5 or 2.0, reads "Double-Time".
    if (v <= 0.5)
        return "Half-Time";

    return v <= 1.0 ? "Normal" : "Double-Time";
}
} // namespace

//==============================================================================
PlaylistTransformerSettings::GroovesListModel::GroovesListModel (ChordGroovesList* g,
                                                                 juce::ReferenceCountedObjectPtr<TransformerConfig> c) :
    grooves (g), config (std::move (c))
{
}

int PlaylistTransformerSettings::GroovesListModel::getNumRows()
{
    // A missing grooves list counts as an empty one, so the list box simply shows no rows.
    return grooves != nullptr ? grooves->getObjects().size() : 0;
}

// The source of the highlight depends on the groove mode: the list's own selection in mode 0, the
// playback counter in modes 1 and 3, and the stored uuid in mode 2. The painted row can therefore
// differ from the selected row.
bool PlaylistTransformerSettings::GroovesListModel::isHighlighted (int row, bool rowIsSelected) const
{
    if (grooves == nullptr || config == nullptr)
        return false;

    const int rows = grooves->getObjects().size();

    // Mode 2 indexes the grooves with this row, so the range has to be checked first.
    if (row < 0 || row >= rows)
        return false;

    switch (config->grooveMode.get())
    {
        case 0: return rowIsSelected;
        case 1:
        case 3:
        {
            // The counter is wrapped into the row range: with 4 rows, 7 gives row 3. C++ keeps the
            // sign of the dividend, so -1 % 4 is -1, and adding 4 turns it into row 3 as well.
            const auto modulo = (juce::int64) juce::jmax (1, rows);
            auto counter = config->grooveCursor.load() % modulo;

            if (counter < 0)
                counter += modulo;

            return row == (int) counter;
        }
        case 2:
        {
            // Matching by uuid ties the highlight to the groove and not to its position. An empty
            // uuid means no groove is chosen, so it highlights nothing.
            const auto uuid = config->selectedGrooveUuid.get();
            return uuid.isNotEmpty() && grooves->getObjects()[row]->grooveId.get() == uuid;
        }
        default: return false;
    }
}

void PlaylistTransformerSettings::GroovesListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                                      bool rowIsSelected)
{
    // JUCE may ask for rows beyond the last one while it fills the visible area, and those must
    // not index the array.
    if (grooves == nullptr || row < 0 || row >= getNumRows())
        return;

    const bool highlighted = isHighlighted (row, rowIsSelected);

    if (highlighted)
    {
        g.setColour (Palette::accent.withAlpha (0.3f));
        g.fillRect (0, 0, width, height);
    }

    const auto* groove = grooves->getObjects()[row];
    g.setColour (Palette::text);
    g.setFont (getFont (highlighted ? 29 : 28));
    // Rows count from 0 but are numbered from 1 for the user, so row 0 with five times reads
    // "Groove 1 (5 notes)". The text is inset by 5 pixels on both sides.
    g.drawText ("Groove " + juce::String (row + 1) + " (" + juce::String (groove->times.getObjects().size()) + " notes)",
                5, 0, width - 10, height, juce::Justification::centredLeft, true);
}

void PlaylistTransformerSettings::GroovesListModel::selectedRowsChanged (int lastRowSelected)
{
    // Clearing the selection reports -1, which is no pick and is dropped here.
    if (lastRowSelected >= 0 && onRowSelected)
        onRowSelected (lastRowSelected);
}

//==============================================================================
PlaylistTransformerSettings::PlaylistTransformerSettings (Engine& e, juce::ReferenceCountedObjectPtr<TransformerConfig> c) :
    MidiTransformerSettings (e, std::move (c)), timeMultiplierSlider (e), voicingSlider (e), transposeSlider (e)
{
    // The rest of the constructor reads its starting values through config, so a null
    // configuration is a caller's error.
    jassert (config != nullptr);

    setupNumberSlider (timeMultiplierSlider, this, "Time Multiplier", 0.5, 2.0, 0.5, 1.0,
                       config->grooveTimeMultiplier.get(), timeMultiplierText,
                       "Controls the speed of the groove playback (slide up for Double-Time, down for Half-Time)",
                       [this] (const juce::String& text)
                       {
                           // These names repeat the labels timeMultiplierText displays, so that a
                           // shown label can be typed back in. Renaming a label means changing
                           // both places.
                           return parseTypedValue (text, timeMultiplierSlider.getValue(), 1.0,
                                                   { { "Half-Time", 0.5 }, { "Normal", 1.0 }, { "Double-Time", 2.0 } });
                       });
    // Puts "Normal" at the centre of the travel. On a linear scale from 0.5 to 2.0 it would sit a
    // third of the way along. The midpoint is worked out from the slider's range, so this has to
    // follow the setup call.
    timeMultiplierSlider.setSkewFactorFromMidPoint (1.0);
    prepareModulationSourceBox (timeMultiplierModBox, config->grooveTimeMultiplierModSource.get());
    timeMultiplierModBox.onChange = [this]
    {
        applyModulationChoice (timeMultiplierModBox, ids::tc_groove_time_multiplier_mod_source,
                               ids::tc_groove_time_multiplier_mod_amount, { 1.0f, 1.5f, 1.0f }, false);
    };

    setupNumberSlider (voicingSlider, this, "Voicing", -3.0, 3.0, 1.0, 0.0, config->grooveVoicing.get(), wholeNumber,
                       "Cycles the chord through inversions and wider voicings (by octaves). 0 uses the original voicing.");
    prepareModulationSourceBox (voicingModBox, config->grooveVoicingModSource.get());
    voicingModBox.onChange = [this]
    {
        applyModulationChoice (voicingModBox, ids::tc_groove_voicing_mod_source, ids::tc_groove_voicing_mod_amount,
                               { 1.0f, 1.0f, 1.0f }, true);
    };

    setupNumberSlider (transposeSlider, this, "Transpose", -7.0, 7.0, 1.0, 0.0, config->grooveTranspose.get(),
                       wholeNumber, "Transposes the chord up/down by scale degrees, following the session key and scale.");
    setupModulationSourceBox (transposeModBox, ids::tc_groove_transpose_mod_source, ids::tc_groove_transpose_mod_amount,
                              1.0f, 1.0f, 1.0f);

    // One caption over the column of modulation selectors beside the three number fields.
    addCaption (modulationCaption, "Modulation");

    styleLabel (grooveModeLabel);
    grooveModeLabel.setText ("Groove Mode:", juce::dontSendNotification);
    addAndMakeVisible (grooveModeLabel);
    // Item ids are the mode plus one, because JUCE reserves id 0 for "nothing selected": "Fixed"
    // is id 3 and mode 2. Mode 1 would be id 2, which has no entry, so the box shows no choice in
    // that mode.
    grooveModeBox.addItem ("Recorded", 1);
    grooveModeBox.addItem ("Fixed", 3);
    grooveModeBox.addItem ("Random", 4);
    grooveModeBox.setSelectedId (config->grooveMode.get() + 1, juce::dontSendNotification);
    grooveModeBox.onChange = [this]
    {
        const int id = grooveModeBox.getSelectedId();

        // An id of 0 would otherwise be stored as mode -1.
        if (id <= 0)
            return;

        // The mode is written first because updateGrooveState, called at the end, reads it back
        // from the configuration.
        writeValue (ids::tc_groove_mode, id - 1);

        if (id == 1 || id == 4)
            deselectQuietly();

        // The playlist reads the mode, the selected groove and the counter while it plays.
        updateGrooveState();
    };
    grooveModeBox.setLookAndFeel (&comboLook);
    lookedBoxes.add (&grooveModeBox);
    addAndMakeVisible (grooveModeBox);

    styleLabel (chordsLabel);
    chordsLabel.setText ("Chords:", juce::dontSendNotification);
    addAndMakeVisible (chordsLabel);
    // The picker has to exist before updateGrooveState or resized runs, as both dereference it.
    palettePicker = std::make_unique<GroovePaletteComboBox> (engine, config);
    palettePicker->setLookAndFeel (&comboLook);
    palettePicker->onPaletteSelected = [this] (int ordinal) { loadGroovesFromPalette (ordinal); };
    addAndMakeVisible (*palettePicker);

    // Taken from a reference, so the pointer is not null from here on. The chord manager owns the
    // grooves, and this page merely points at them.
    grooves = &engine.getChordManager().getGrooves();

    styleLabel (availableLabel);
    availableLabel.setText ("Available Grooves:", juce::dontSendNotification);
    availableLabel.setJustificationType (juce::Justification::bottomLeft);
    addAndMakeVisible (availableLabel);

    // The list box keeps a plain pointer to the model and does not own it, which is why the
    // destructor detaches it before the model goes.
    model = std::make_unique<GroovesListModel> (grooves, config);
    model->onRowSelected = [this] (int row) { rowPicked (row); };
    groovesList.setModel (model.get());
    groovesList.setMultipleSelectionEnabled (false);
    groovesList.setColour (juce::ListBox::backgroundColourId, Palette::background);
    groovesList.setColour (juce::ListBox::outlineColourId, Palette::text.withAlpha (0.4f));
    groovesList.setColour (juce::ListBox::textColourId, Palette::text);
    auto& bar = groovesList.getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::thumbColourId, Palette::textDim);
    addAndMakeVisible (groovesList);

    const int mode = config->grooveMode.get();
    const int rows = model->getNumRows();

    // In the fixed mode the stored uuid is turned back into a row, quietly, so that opening the
    // page is not taken for a new pick.
    if (mode == 2 && config->selectedGrooveUuid.get().isNotEmpty())
    {
        for (int i = 0; i < rows; ++i)
            if (grooves->getObjects()[i]->grooveId.get() == config->selectedGrooveUuid.get())
            {
                selectRowQuietly (i);
                break;
            }
    }
    else if (mode == 1 && rows > 0)
    {
        selectRowQuietly ((int) (config->grooveCursor.load() % rows));
    }

    noGroovesLabel.setText ("No grooves in this preset", juce::dontSendNotification);
    noGroovesLabel.setJustificationType (juce::Justification::centred);
    noGroovesLabel.setFont (juce::Font (14.0f, juce::Font::italic));
    noGroovesLabel.setColour (juce::Label::textColourId, Palette::text);
    // Added hidden: updateGrooveState decides whether this label or the list is shown.
    addChildComponent (noGroovesLabel);

    // Comes last because it uses the picker, the model and the grooves pointer set up above.
    updateGrooveState();
}

PlaylistTransformerSettings::~PlaylistTransformerSettings()
{
    for (auto* s : { &timeMultiplierSlider, &voicingSlider, &transposeSlider })
        s->removeListener (this);

    for (auto* b : { &timeMultiplierModBox, &voicingModBox, &transposeModBox, &grooveModeBox })
        b->setLookAndFeel (nullptr);

    palettePicker->setLookAndFeel (nullptr);
    // The list lets go of the model before the model is destroyed, and the timer is stopped so
    // that no tick runs on a page that is being taken apart.
    groovesList.setModel (nullptr);
    stopTimer();
    model.reset();
}

bool PlaylistTransformerSettings::hasGrooves() const
{
    return grooves != nullptr && ! grooves->getObjects().isEmpty();
}

// selectRow calls the model's selectedRowsChanged before it returns, and that leads to rowPicked.
// Without the flag, following the player in mode 0 would count as a user's pick and switch the
// page to "Fixed" at the next tick. The setter restores the flag's former value on leaving the
// scope.
void PlaylistTransformerSettings::selectRowQuietly (int row)
{
    const juce::ScopedValueSetter<bool> quiet (suppressSelection, true);
    groovesList.selectRow (row);
}

void PlaylistTransformerSettings::deselectQuietly()
{
    const juce::ScopedValueSetter<bool> quiet (suppressSelection, true);
    groovesList.deselectAllRows();
}

// One listener serves the three sliders and tells them apart by address. Voicing and transpose are
// stored as rounded integers, the multiplier as a float. The value is written before applyChanges
// is called.
void PlaylistTransformerSettings::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &timeMultiplierSlider)
        writeValue (ids::tc_groove_time_multiplier, (float) timeMultiplierSlider.getValue());
    else if (slider == &voicingSlider)
        writeValue (ids::tc_groove_voicing, (int) std::lround (voicingSlider.getValue()));
    else if (slider == &transposeSlider)
        writeValue (ids::tc_groove_transpose, (int) std::lround (transposeSlider.getValue()));

    applyChanges();
}

// Can be called repeatedly, since it derives everything from the current mode and grooves. Call it
// after a change to either of them.
void PlaylistTransformerSettings::updateGrooveState()
{
    const int mode = config->grooveMode.get();

    for (auto* c : std::initializer_list<juce::Component*> { &chordsLabel, palettePicker.get(), &availableLabel })
        c->setVisible (true);

    // List and label share one place in the layout, and exactly one of them is visible.
    groovesList.setVisible (hasGrooves());
    noGroovesLabel.setVisible (! hasGrooves());

    if (mode == 0 || mode == 1 || mode == 3)
    {
        // Ten ticks a second follow the player; the fixed mode has nothing to follow and stops the
        // timer.
        startTimer (100);

        if (mode != 1)
            deselectQuietly();
    }
    else
    {
        stopTimer();

        // The row is looked up again by uuid because the grooves may have been replaced since the
        // pick. If the uuid matches none of them the selection is cleared, while the stored uuid
        // is left alone.
        if (mode == 2 && config->selectedGrooveUuid.get().isNotEmpty() && grooves != nullptr)
        {
            bool found = false;

            for (int i = 0; i < grooves->getObjects().size() && ! found; ++i)
                if (grooves->getObjects()[i]->grooveId.get() == config->selectedGrooveUuid.get())
                {
                    selectRowQuietly (i);
                    found = true;
                }

            if (! found)
                deselectQuietly();
        }
    }

    groovesList.repaint();
    // resized chooses between the list and the label, so the layout is redone after their
    // visibility has been set.
    resized();
}

void PlaylistTransformerSettings::timerCallback()
{
    const int mode = config->grooveMode.get();

    if (mode == 0)
    {
        // Recorded: the row of the groove the chord being played has as its own timing.
        const int playing = engine.getChordManager().getTransformerPlayer().getPlayingGroove();
        const int rows = grooves != nullptr ? grooves->getObjects().size() : 0;

        // Acting only on a row that is not yet selected keeps the list from scrolling back at each
        // tick, so the user can look elsewhere while one groove plays. An index outside the list
        // leaves the selection as it is.
        if (playing >= 0 && playing < rows && ! groovesList.isRowSelected (playing))
        {
            selectRowQuietly (playing);
            groovesList.scrollToEnsureRowIsOnscreen (playing);
            groovesList.repaint();
        }
    }
    else if (mode == 1 || mode == 3)
    {
        // The cycling and random modes show the counter's row (painted), with no selection.
        if (groovesList.getNumSelectedRows() > 0)
            deselectQuietly();

        // The counter moves without telling the list, so the highlight is refreshed by repainting
        // at each tick.
        groovesList.repaint();
    }
}

void PlaylistTransformerSettings::rowPicked (int row)
{
    // Selections the page makes itself stop here, along with rows outside the current grooves.
    if (suppressSelection || row < 0 || grooves == nullptr || row >= grooves->getObjects().size())
        return;

    // The uuid is written before the mode, so it already names the new groove when the mode
    // becomes 2.
    writeValue (ids::tc_selected_groove_uuid, grooves->getObjects()[row]->grooveId.get());

    if (config->grooveMode.get() != 2)
    {
        writeValue (ids::tc_groove_mode, 2);
        // Sent without notification: the box's onChange would write the mode a second time and run
        // updateGrooveState.
        grooveModeBox.setSelectedId (3, juce::dontSendNotification);
        stopTimer();
    }

    // The fixed groove the player holds follows the selected uuid.
    engine.getChordManager().refreshPlaylistGrooves();
    groovesList.repaint();
}

void PlaylistTransformerSettings::loadGroovesFromPalette (int ordinal)
{
    auto& manager = engine.getChordManager();
    const auto entries = orderedPaletteEntries (manager);

    // The picker counts from 1, so ordinal 3 means entries[2]. Anything outside the list leaves
    // the grooves untouched.
    if (ordinal < 1 || ordinal > (int) entries.size())
        return;

    const auto& entry = entries[(size_t) (ordinal - 1)];
    // Stays null when no rhythm bears the entry's name. The existing grooves are then removed and
    // none take their place.
    const std::vector<std::vector<double>>* starts = nullptr;

    for (const auto& rhythm : manager.getPaletteRhythms())
        if (rhythm.name == entry.name)
        {
            starts = &rhythm.chordStarts;
            break;
        }

    const auto current = manager.findCurrentPaletteEntry();
    // The current palette is recognised by its path, and choosing it stores an empty path instead
    // of its own.
    const bool isCurrent = current.has_value() && current->relativePath == entry.relativePath;

    // One undo step: the grooves and the path the configuration keeps for them.
    auto& undo = engine.getUndoManager();
    undo.beginNewTransaction ("Load Grooves");
    grooves->parent.removeAllChildren (&undo);

    if (starts != nullptr)
        for (const auto& chordStarts : *starts)
            grooves->addGrooveFromTimes (juce::Array<double> (chordStarts.data(), (int) chordStarts.size()));

    config->selectedPaletteRelativePath.setValue (isCurrent ? juce::String() : entry.relativePath, &undo);
    // Closes the step, so that the next edit does not join the palette load in the undo history.
    undo.beginNewTransaction();

    // The number of rows has changed, so the list must count them again before it is repainted.
    // updateGrooveState comes last and swaps list and label if the grooves have appeared or gone.
    groovesList.updateContent();
    groovesList.repaint();
    manager.refreshPlaylistGrooves();
    manager.getTransformerPlayer().reloadActiveConfig();
    updateGrooveState();
}

void PlaylistTransformerSettings::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Px = juce::Grid::Px;
    juce::Grid grid;
    grid.templateColumns = { Track (juce::Grid::Fr (2)), Track (juce::Grid::Fr (3)) };
    grid.templateRows = { Track (Px (40)), Track (Px (40)), Track (Px (40)), Track (Px (40)),
                          Track (Px (40)), Track (Px (20)), Track (juce::Grid::Fr (1)) };
    grid.columnGap = Px (12);
    grid.rowGap = Px (12);
    // Only the visible one of the two gets the last row.
    juce::Component& bottom = hasGrooves() ? static_cast<juce::Component&> (groovesList) : noGroovesLabel;
    // The first ten items fill the five upper rows from left to right, which pairs each control
    // with its selector, so their order matters. The last two name their grid lines and span both
    // columns.
    grid.items = { juce::GridItem (timeMultiplierSlider), comboItem (timeMultiplierModBox),
                   juce::GridItem (voicingSlider), comboItem (voicingModBox),
                   juce::GridItem (transposeSlider), comboItem (transposeModBox),
                   juce::GridItem (grooveModeLabel), comboItem (grooveModeBox),
                   juce::GridItem (chordsLabel), comboItem (*palettePicker),
                   juce::GridItem (availableLabel).withArea (6, 1, 7, 3),
                   juce::GridItem (bottom).withArea (7, 1, 8, 3) };

    // A 16-pixel strip and a 4-pixel gap above the rows hold the modulation column's caption.
    auto inner = getLocalBounds().reduced (8);
    inner.setSize (juce::jmax (0, inner.getWidth()), juce::jmax (0, inner.getHeight()));
    // On a page lower than the strip, the strip takes what height there is. At the preferred
    // height of 420, 384 pixels remain; the fixed rows and gaps use 292, which leaves 92 for the
    // list.
    inner.removeFromTop (juce::jmin (20, inner.getHeight()));
    grid.performLayout (inner);
    placeCaptionAbove (modulationCaption, timeMultiplierModBox);
}
} // namespace brc
