#include "ui/lab/ChordsViaText.h"

#include "chords/ChordItem.h"
#include "chords/ChordManager.h"
#include "chords/ChordPalette.h"
#include "core/Colours.h"
#include "core/Engine.h"
#include "core/Identifiers.h"
#include "library/PresetManager.h"
#include "ui/editor/EditorInterface.h"
#include "ui/lab/ChordSequence.h"
#include "ui/lab/ChordSymbolParsing.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
std::vector<juce::String> loadedStyleNames (ChordStyleLoader& styles)
{
    std::vector<juce::String> names;

    for (const auto& style : styles.getStyles())
        names.push_back (style.name);

    return names;
}

void setUpLabel (juce::Label& label, const juce::String& text, int style, juce::Colour colour)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (getFont (style));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize ({});
    label.setColour (juce::Label::textColourId, colour);
}

/** Every note under the node becomes part of a plain one-bar block chord: onset 0, four beats
    long (the note lists, the transformed notes and the voicings alike). */
void flattenNoteTiming (juce::ValueTree node)
{
    if (node.hasType (ids::NOTE))
    {
        node.setProperty (ids::start_time_in_beats, 0.0, nullptr);
        node.setProperty (ids::duration_in_beats, 4.0, nullptr);
    }

    for (auto child : node)
        flattenNoteTiming (child);
}

void setUpActionButton (RoundedButton& button, const juce::String& text)
{
    button.setButtonText (text);
    button.buttonStyle = 0;
    button.mainColour = Palette::accent;
    button.secondColour = Palette::background;
    button.pillShape = true;
    button.font = getFont (24);
    button.setPadding (38.0f, 8.0f);
    button.setEnabled (false);
}
} // namespace

ChordsViaText::ChordsViaText (Engine& e, EditorInterface& ed) :
    engine (e),
    editor (ed),
    textEditor (e),
    styleButtons (e, {}),
    flipButton (e, "flip"),
    addButton (e, "Add Chords"),
    editButton (e, "Edit chords"),
    previewKeys (e, 2)
{
    chordtext::trace ("Constructor START");
    auto& manager = engine.getChordManager();

    addAndMakeVisible (previewKeys);
    dragSource.keepTiming = true;
    addAndMakeVisible (dragSource);
    setUpLabel (titleLabel, "Type in chords", 20, Palette::text);
    setUpLabel (instructionsLabel, "Enter up to 7 chord names separated by commas (e.g. Cmaj7, Dm7, G7, ...)", 23, Palette::textDim);
    setUpLabel (voicingLabel, "Voicing Styles:", 22, Palette::text);
    setUpLabel (statusLabel, {}, 23, Palette::textDim);
    setUpLabel (suggestionsLabel, "Suggestions: Type a chord name...", 23, Palette::textDim);
    setUpLabel (descriptionLabel, "Hover over a style to see its description", 23, Palette::textDim);

    for (auto* label : { &titleLabel, &instructionsLabel, &voicingLabel, &statusLabel, &suggestionsLabel, &descriptionLabel })
        addAndMakeVisible (*label);

    textEditor.onTextChange = [this]
    {
        parseChordSequence();
        updateSuggestions();
    };
    addAndMakeVisible (textEditor);

    manager.getChordStyles().reloadStyles();
    styleNames = loadedStyleNames (manager.getChordStyles());
    styleButtons.setStyles (styleNames);
    styleButtons.onStyleSelected = [this] (int index) { selectStyle (index); };
    styleButtons.onStyleHovered = [this] (int) { updateStyleDescription(); };
    styleButtons.onStyleHoverEnded = [this] { updateStyleDescription(); };
    addAndMakeVisible (styleButtons);

    setUpActionButton (flipButton, "flip");
    flipButton.setPadding (16.0f, 4.0f);
    flipButton.onClick = [this] { onFlipButtonClicked(); };
    addAndMakeVisible (flipButton);
    setUpActionButton (addButton, "Add Chords");
    addButton.onClick = [this] { createPaletteFromSequence(); };
    addAndMakeVisible (addButton);
    setUpActionButton (editButton, "Edit");
    editButton.buttonStyle = 1;
    editButton.mainColour = Palette::slate;
    editButton.setPadding (28.0f, 8.0f);
    editButton.helpText = "Edit these chords";
    editButton.onClick = [this] { openChordsEditor(); };
    addAndMakeVisible (editButton);

    manager.addListener (this, true);
    engine.getPresetManager().addListener (this, true);
    setInterceptsMouseClicks (false, true);

    if (manager.hasTextChordsCache())
    {
        chordtext::trace ("Restoring from cache");
        const auto text = manager.getTextChordsInput();

        if (text.isNotEmpty())
            textEditor.setText (text, false);

        const int cachedStyle = manager.getTextChordsStyleIndex();

        if (cachedStyle >= 0 && cachedStyle < static_cast<int> (styleNames.size()))
        {
            selectedStyle = cachedStyle;
            styleButtons.setSelectedIndex (cachedStyle);
            flipButton.setEnabled (true);
        }

        variation = manager.getTextChordsVariationIndex();
        parseChordSequence();
        updateSuggestions();
        updateStyleDescription();
    }

    chordtext::trace ("Constructor END");
}

ChordsViaText::~ChordsViaText()
{
    if (chordsEditor != nullptr)
        editor.hideDialog (chordsEditor.get());

    chordsEditor.reset();
    engine.getPresetManager().removeListener (this);
    engine.getChordManager().removeListener (this);
}

juce::String ChordsViaText::selectedStyleName() const
{
    return selectedStyle >= 0 && selectedStyle < static_cast<int> (styleNames.size()) ? styleNames[(size_t) selectedStyle]
                                                                                     : juce::String();
}

void ChordsViaText::parseChordSequence()
{
    chordtext::trace ("=== parseChordSequence START ===");
    auto& manager = engine.getChordManager();
    auto& styles = manager.getChordStyles();
    const auto text = textEditor.getText().trim();

    if (text.isEmpty())
    {
        chordtext::trace ("Input empty");
        statusLabel.setText ({}, juce::dontSendNotification);
        seedChords.clear();
        expandedChords.clear();
        addButton.setEnabled (false);
        editButton.setEnabled (false);
        updateKeyVisualization();
        chordtext::trace ("=== parseChordSequence END (empty) ===");
        return;
    }

    chordtext::trace ("Input: " + text);
    seedChords = parseChordList (styles, chordtext::splitSpacedChords (styles, chordtext::unifySeparators (text)));
    chordtext::trace ("Parsed " + juce::String (seedChords.size()) + " original chords");

    for (int i = 0; i < seedChords.size(); ++i)
    {
        juce::StringArray pitches;

        for (auto note : seedChords[i].notes)
            pitches.add (juce::String (note));

        chordtext::trace ("  Orig[" + juce::String (i) + "]: " + seedChords[i].getDisplayName() + " -> "
                          + pitches.joinIntoString (" "));
    }

    chordtext::normalizeSlashChords (styles, seedChords);
    const auto style = selectedStyleName();

    if (style == chordtext::expansionStyleName)
    {
        chordtext::trace ("  Pelanti expansion (unstyled; style layered as overlay)");
        expandedChords = chordtext::expandSeedChords (styles, seedChords, style, variation);
    }
    else
    {
        expandedChords = seedChords;
    }

    statusLabel.setText (chordtext::statusText (seedChords, style), juce::dontSendNotification);
    addButton.setEnabled (! seedChords.isEmpty());
    editButton.setEnabled (! seedChords.isEmpty());

    if (expandedChords.isEmpty())
        manager.clearTextChordsCache();
    else
        manager.saveTextChordsCache (expandedChords, textEditor.getText(), selectedStyle, variation);

    updateKeyVisualization();
    chordtext::trace ("=== parseChordSequence END ===");
}

void ChordsViaText::updateKeyVisualization()
{
    chordtext::trace ("updateKeyVisualization: " + juce::String (expandedChords.size()) + " chords");
    auto& palette = previewKeys.getPalette();
    previewKeys.stopSounding();
    palette.clear();
    palette.setPaletteKey (engine.getPresetManager().getSessionKeyRoot());

    for (int i = 0; i < juce::jmin (LabPreviewKeys::numKeys, expandedChords.size()); ++i)
        ChordItem::createFromChord (palette, expandedChords[i], 120.0f);

    applyStyleToPreview();
}

void ChordsViaText::applyStyleToPreview()
{
    auto& palette = previewKeys.getPalette();
    const auto style = selectedStyleName();

    for (auto* item : palette.getObjects())
    {
        if (style.isNotEmpty())
            item->applyStyle (style, variation, false);
        else
            item->clearAppliedStyle();
    }

    palette.rebuildChordsCache();
    previewKeys.refreshKeys();
    dragSource.repaint();
}

void ChordsViaText::createPaletteFromSequence()
{
    chordtext::trace ("=== createPaletteFromSequence START ===");
    auto& manager = engine.getChordManager();

    if (previewKeys.getPalette().size() == 0)
    {
        chordtext::trace ("=== createPaletteFromSequence END (empty) ===");
        return;
    }

    auto& current = manager.getPalette();
    // The chords are new: the palette no longer stands for the file it was loaded from, so a
    // later save cannot write them over that file.
    manager.unlinkPalette();
    // With the chords editor's timing switched off the palette gets plain bar chords, as the
    // MIDI drag does (the page without the editor keeps the chords' timing).
    auto chords = previewKeys.getPaletteTree().createCopy();

    if (chordsEditor != nullptr && ! chordsEditor->isTimingOn())
        flattenNoteTiming (chords);

    current.rebuildFromTree (chords);
    manager.setPaletteKey (engine.getPresetManager().getSessionKeyRoot());
    manager.setPaletteName ("New Chords");
    current.rebuildChordsCache();
    manager.refreshActiveTransformer();
    manager.clearTextChordsCache();
    chordtext::trace ("=== createPaletteFromSequence END ===");
}

void ChordsViaText::openChordsEditor()
{
    if (previewKeys.getPalette().size() == 0)
        return;

    if (chordsEditor == nullptr)
    {
        chordsEditor = std::make_unique<ChordPaletteEditDialog> (engine);
        chordsEditor->paletteProvider = [this] { return &previewKeys.getPalette(); };
        chordsEditor->showTimingSwitch = true;
        chordsEditor->showSaveButton = false;
        chordsEditor->showPaletteBrowser = false;
        chordsEditor->previewMode = 2;
        chordsEditor->onChordsChanged = [this] { rebuildFromPreviewPalette(); };
        chordsEditor->onTimingChanged = [this] (bool on) { dragSource.keepTiming = on; };
        chordsEditor->onClose = [this] { editor.hideDialog (chordsEditor.get()); chordsEditor->setVisible (false); };
        chordsEditor->onAddChords = [this]
        {
            createPaletteFromSequence();
            chordsEditor->onClose();
        };
    }

    previewKeys.stopSounding();
    dragSource.keepTiming = chordsEditor->isTimingOn();
    chordsEditor->refresh();
    editor.showDialog (chordsEditor.get());
    chordsEditor->setVisible (true);
}

void ChordsViaText::selectStyle (int index)
{
    if (index < 0 || index == selectedStyle)
    {
        selectedStyle = -1;
        styleButtons.clearSelection();
    }
    else
    {
        selectedStyle = index;
        styleButtons.setSelectedIndex (index);
    }

    variation = 0;
    flipButton.setEnabled (selectedStyle >= 0);
    updateStyleDescription();
    parseChordSequence();
}

void ChordsViaText::onFlipButtonClicked()
{
    chordtext::trace ("=== onFlipButtonClicked START ===");

    if (selectedStyle < 0)
    {
        chordtext::trace ("  No style, ignoring");
        chordtext::trace ("=== onFlipButtonClicked END ===");
        return;
    }

    chordtext::trace ("  Style=" + selectedStyleName() + " prevVar=" + juce::String (variation));
    ++variation;
    chordtext::trace ("  newVar=" + juce::String (variation));
    parseChordSequence();
    chordtext::trace ("=== onFlipButtonClicked END ===");
}

void ChordsViaText::reloadStyleList()
{
    auto& styles = engine.getChordManager().getChordStyles();
    const auto previous = selectedStyleName();
    styles.reloadStyles();
    styleNames = loadedStyleNames (styles);
    styleButtons.setStyles (styleNames);

    const auto found = std::find (styleNames.begin(), styleNames.end(), previous);

    if (previous.isNotEmpty() && found != styleNames.end())
    {
        selectedStyle = static_cast<int> (std::distance (styleNames.begin(), found));
        styleButtons.setSelectedIndex (selectedStyle);
        flipButton.setEnabled (true);
    }
    else
    {
        selectedStyle = -1;
        variation = 0;
        styleButtons.clearSelection();
        flipButton.setEnabled (false);
    }

    updateStyleDescription();
    resized();
}

void ChordsViaText::rebuildFromPreviewPalette()
{
    previewKeys.refreshKeys();
    expandedChords.clear();
    juce::StringArray names;

    for (auto* item : previewKeys.getPalette().getObjects())
    {
        if (const auto name = item->chordName.get(); name.isNotEmpty())
            names.add (name);

        expandedChords.add (item->getNotes().chord);
    }

    seedChords = expandedChords;
    syncStyleFromPreviewPalette();
    const auto text = names.joinIntoString (", ");
    textEditor.setText (text, false);
    auto& manager = engine.getChordManager();

    if (expandedChords.isEmpty())
        manager.clearTextChordsCache();
    else
        manager.saveTextChordsCache (expandedChords, text, selectedStyle, variation);
}

void ChordsViaText::syncStyleFromPreviewPalette()
{
    juce::String common;
    int commonVariation = 0;
    bool consistent = previewKeys.getPalette().size() > 0;

    for (auto* item : previewKeys.getPalette().getObjects())
    {
        if (item == nullptr || item->getAppliedTransformationType() != 1)
        {
            consistent = false;
            break;
        }

        const auto name = item->appliedStyleName.get();

        if (common.isEmpty() && name.isNotEmpty())
        {
            common = name;
            commonVariation = item->appliedStyleVariationIndex.get();
        }
        else if (common.isNotEmpty() && name != common)
        {
            consistent = false;
            break;
        }
    }

    const auto found = std::find (styleNames.begin(), styleNames.end(), common);

    if (consistent && common.isNotEmpty() && found != styleNames.end())
    {
        selectedStyle = static_cast<int> (std::distance (styleNames.begin(), found));
        variation = commonVariation;
        styleButtons.setSelectedIndex (selectedStyle);
    }
    else
    {
        selectedStyle = -1;
        variation = 0;
        styleButtons.clearSelection();
    }

    flipButton.setEnabled (selectedStyle >= 0);
    updateStyleDescription();
}

void ChordsViaText::updateSuggestions()
{
    suggestionsLabel.setText (chordtext::suggestionsText (engine.getChordManager().getChordStyles(), textEditor.getText()),
                              juce::dontSendNotification);
}

void ChordsViaText::updateStyleDescription()
{
    const int hovered = styleButtons.getHoveredIndex();
    const int index = hovered >= 0 ? hovered : selectedStyle;

    if (index >= 0 && index < static_cast<int> (styleNames.size()))
        descriptionLabel.setText (chordtext::getStyleDescription (styleNames[(size_t) index]), juce::dontSendNotification);
    else
        descriptionLabel.setText ("Hover over a style to see its description", juce::dontSendNotification);
}

void ChordsViaText::messageReceived (const Message& message)
{
    if (! (message.is ("SessionKeyChanged") || message.is ("KeyLockChanged")))
        return;

    auto& palette = previewKeys.getPalette();

    if (palette.size() == 0)
        return;

    palette.setPaletteKey (engine.getPresetManager().getSessionKeyRoot());
    previewKeys.refreshKeys();
}

void ChordsViaText::visibilityChanged()
{
    if (isVisible())
        reloadStyleList();
}

void ChordsViaText::resized()
{
    const auto labelHeight = [] (const juce::Label& label) { return label.getFont().getHeight() + 12.0f; };
    const int panelHeight = styleButtons.getRequiredHeight (juce::jmax (0, getWidth() - 70 - 24));

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.alignItems = juce::FlexBox::AlignItems::flexStart;
    row.items.add (juce::FlexItem (styleButtons).withFlex (1.0f).withHeight (static_cast<float> (panelHeight)));
    row.items.add (juce::FlexItem (flipButton).withWidth (static_cast<float> (juce::jmax (60, flipButton.getIdealWidth()))).withHeight (28.0f).withMargin ({ 0, 0, 0, 12 }));

    const float buttonWidth = static_cast<float> (juce::jmax (addButton.getIdealWidth(), dragSource.getPreferredWidth()));
    juce::FlexBox buttons;
    buttons.flexDirection = juce::FlexBox::Direction::row;
    buttons.justifyContent = juce::FlexBox::JustifyContent::center;
    buttons.items.add (juce::FlexItem (addButton).withWidth (buttonWidth).withHeight (42.0f));
    buttons.items.add (juce::FlexItem (dragSource).withWidth (buttonWidth).withHeight (42.0f).withMargin ({ 0, 0, 0, 12 }));
    buttons.items.add (juce::FlexItem (editButton).withWidth (static_cast<float> (editButton.getIdealWidth())).withHeight (42.0f).withMargin ({ 0, 0, 0, 12 }));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.justifyContent = juce::FlexBox::JustifyContent::center;
    column.alignItems = juce::FlexBox::AlignItems::stretch;
    const auto gap = [] (float below) { return juce::FlexItem::Margin (0.0f, 0.0f, below, 0.0f); };
    column.items.add (juce::FlexItem (titleLabel).withHeight (labelHeight (titleLabel)).withMargin (gap (12)));
    column.items.add (juce::FlexItem (instructionsLabel).withHeight (labelHeight (instructionsLabel)).withMargin (gap (12)));
    column.items.add (juce::FlexItem (textEditor).withHeight (48.0f).withMargin (gap (4)));
    column.items.add (juce::FlexItem (suggestionsLabel).withHeight (labelHeight (suggestionsLabel)).withMargin (gap (8)));
    column.items.add (juce::FlexItem (voicingLabel).withHeight (labelHeight (voicingLabel)).withMargin (gap (12)));
    column.items.add (juce::FlexItem (row).withHeight (static_cast<float> (juce::jmax (panelHeight, 42))).withMargin (gap (12)));
    column.items.add (juce::FlexItem (descriptionLabel).withHeight (labelHeight (descriptionLabel)).withMargin (gap (12)));
    column.items.add (juce::FlexItem (statusLabel).withHeight (labelHeight (statusLabel)).withMargin (gap (12)));
    column.items.add (juce::FlexItem (previewKeys).withHeight (72.0f).withMargin (gap (24)));
    column.items.add (juce::FlexItem (buttons).withHeight (42.0f));
    column.performLayout (getLocalBounds().toFloat());
}
} // namespace brc
