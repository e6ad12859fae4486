/*
 * Turns typed chord names into playable chords and, on request, into the current palette. Data
 * runs one way: text is split and parsed into seedChords, these become expandedChords, and those
 * fill the palette behind previewKeys, where the selected style is applied. Edits made in the
 * chords editor run the other way, from that palette back to the chords, text and style.
 * selectedStyle is an index into styleNames and goes with variation; a parse reads both and stores
 * them in the chord manager's text cache, so they must be set before parsing.
 */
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
#include "ui/lab/LabIcons.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
namespace
{
// Keeps the loader's order, because the button index, selectedStyle and the position in this list
// all have to mean the same style.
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
    // With no border the text starts exactly at the label's left edge, so the labels line up with
    // the other full-width rows of the page.
    label.setBorderSize ({});
    label.setColour (juce::Label::textColourId, colour);
}

/** Every note under the node becomes part of a plain one-bar block chord: onset 0, four beats
    long (the note lists, the transformed notes and the voicings alike). */
void flattenNoteTiming (juce::ValueTree node)
{
    // A ValueTree passed by value still refers to the same shared data, so the changes land in the
    // caller's tree. Pass a copy when the source must keep its timing. The null undo manager means
    // the change cannot be undone.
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
    // Each action button starts disabled: flip waits for a selected style and "Add Chords" for at
    // least one parsed chord.
    button.setEnabled (false);
}
} // namespace

// The member dragSource is not listed here but is built from previewKeys.getPalette() by its
// initialiser in the class, so previewKeys has to stay declared before it. The rest of the
// constructor wires the controls first and restores the cached session last, because the restore
// already uses labels, buttons and the style list.
ChordsViaText::ChordsViaText (Engine& e, EditorInterface& ed) :
    engine (e),
    editor (ed),
    textEditor (e),
    styleButtons (e, {}),
    flipButton (e, "flip"),
    addButton (e, "Add Chords"),
    editButton (e, {}),
    previewKeys (e, 2)
{
    chordtext::trace ("Constructor START");
    auto& manager = engine.getChordManager();

    addAndMakeVisible (previewKeys);
    // Timing is kept until the chords editor exists, since only its switch can turn it off.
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

    // Must follow setUpLabel, which sets every label to left-aligned. This label shares a row with
    // "Voicing Styles:" and sits against the right edge.
    suggestionsLabel.setJustificationType (juce::Justification::centredRight);

    textEditor.onTextChange = [this]
    {
        parseChordSequence();
        updateSuggestions();
    };
    addAndMakeVisible (textEditor);

    // The styles are read before the buttons are filled and before the cached index is checked
    // further down, as both depend on the length of styleNames.
    manager.getChordStyles().reloadStyles();
    styleNames = loadedStyleNames (manager.getChordStyles());
    styleButtons.setStyles (styleNames);
    styleButtons.onStyleSelected = [this] (int index) { selectStyle (index); };
    // The hover index is ignored here because updateStyleDescription asks the panel itself. The
    // same function can then serve hovering, the end of hovering and selection.
    styleButtons.onStyleHovered = [this] (int) { updateStyleDescription(); };
    styleButtons.onStyleHoverEnded = [this] { updateStyleDescription(); };
    addAndMakeVisible (styleButtons);

    setUpActionButton (flipButton, "flip");
    // Replaces the wide padding just set by setUpActionButton, as flip is a small button beside
    // the style panel.
    flipButton.setPadding (16.0f, 4.0f);
    flipButton.onClick = [this] { onFlipButtonClicked(); };
    addAndMakeVisible (flipButton);
    setUpActionButton (addButton, "Add Chords");
    addButton.onClick = [this] { createPaletteFromSequence(); };
    addAndMakeVisible (addButton);
    editButton.buttonStyle = 12;
    editButton.onContentColour = Palette::text;
    editButton.offContentColour = Palette::text;
    editButton.setPadding (0.0f, 0.0f);
    editButton.pillShape = true;
    const auto pencil = labicons::pencil();
    editButton.setIcon (pencil.get(), 8);
    editButton.helpText = "Open the editor for these chords";
    editButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    editButton.setEnabled (false);
    editButton.onClick = [this] { openChordsEditor(); };
    addAndMakeVisible (editButton);

    manager.addListener (this, true);
    engine.getPresetManager().addListener (this, true);
    // The page itself lets mouse clicks through to what lies behind it, while its child controls
    // still receive theirs.
    setInterceptsMouseClicks (false, true);

    // Text, style and variation are all restored before the single parse below. That parse writes
    // the three back to the cache, so running it earlier would overwrite the stored style and
    // variation with -1 and 0.
    if (manager.hasTextChordsCache())
    {
        chordtext::trace ("Restoring from cache");
        const auto text = manager.getTextChordsInput();

        if (text.isNotEmpty())
            textEditor.setText (text, false);

        const int cachedStyle = manager.getTextChordsStyleIndex();

        // The cache holds an index, not a name, and the list may have become shorter since it was
        // stored. With 5 styles the accepted values are 0 to 4; otherwise no style is selected and
        // flip stays disabled.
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

// The editor interface was handed a raw pointer to the dialog, so the dialog is hidden before it
// is destroyed. It goes while previewKeys still exists, because its callbacks reach into this page
// and its palette. The listeners are removed so that neither manager calls a page that is gone.
ChordsViaText::~ChordsViaText()
{
    if (chordsEditor != nullptr)
        editor.hideDialog (chordsEditor.get());

    chordsEditor.reset();
    engine.getPresetManager().removeListener (this);
    engine.getChordManager().removeListener (this);
}

// An empty string stands for "no style", for -1 as well as for an index past the end.
// applyStyleToPreview and the parse rely on that instead of checking the index again.
juce::String ChordsViaText::selectedStyleName() const
{
    return selectedStyle >= 0 && selectedStyle < static_cast<int> (styleNames.size()) ? styleNames[(size_t) selectedStyle]
                                                                                     : juce::String();
}

// Runs after each text change, style change and flip, and starts over from the text each time.
// Nothing is carried over from the previous pass, so edits that exist only in the keys' palette
// are replaced by what the text says.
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
        // Both lists are emptied before the keys are updated, so that updateKeyVisualization
        // clears the palette and leaves the keys without chords.
        seedChords.clear();
        expandedChords.clear();
        addButton.setEnabled (false);
        editButton.setEnabled (false);
        updateKeyVisualization();
        chordtext::trace ("=== parseChordSequence END (empty) ===");
        return;
    }

    chordtext::trace ("Input: " + text);
    // Separators are unified first so that the splitter only has one form to deal with. The same
    // pieces then go to both the parser and the search for refused ones, which keeps the status
    // line in step with the chords that were accepted.
    const auto pieces = chordtext::splitSpacedChords (styles, chordtext::unifySeparators (text));
    seedChords = parseChordList (styles, pieces);
    const auto refused = unparsedChordPieces (styles, pieces);
    chordtext::trace ("Parsed " + juce::String (seedChords.size()) + " original chords");

    for (int i = 0; i < seedChords.size(); ++i)
    {
        juce::StringArray pitches;

        for (auto note : seedChords[i].notes)
            pitches.add (juce::String (note));

        chordtext::trace ("  Orig[" + juce::String (i) + "]: " + seedChords[i].getDisplayName() + " -> "
                          + pitches.joinIntoString (" "));
    }

    // Works on seedChords in place and has to come before the expansion or the plain copy below,
    // or the keys would get the unrepaired slash chords. The trace above shows the chords as they
    // were before this step.
    chordtext::normalizeSlashChords (styles, seedChords);
    const auto style = selectedStyleName();

    // Only this one style changes which chords there are. Any other style leaves the list alone
    // and is applied later to the palette's items. The expansion style goes through both steps,
    // with the same variation.
    if (style == chordtext::expansionStyleName)
    {
        chordtext::trace ("  Pelanti expansion (unstyled; style layered as overlay)");
        expandedChords = chordtext::expandSeedChords (styles, seedChords, style, variation);
    }
    else
    {
        expandedChords = seedChords;
    }

    // The status and the two buttons follow the typed chords, not the expanded ones, so the user
    // reads about what was entered.
    statusLabel.setText (chordtext::statusText (seedChords, style, refused), juce::dontSendNotification);
    addButton.setEnabled (! seedChords.isEmpty());
    editButton.setEnabled (! seedChords.isEmpty());

    if (expandedChords.isEmpty())
        manager.clearTextChordsCache();
    else
        manager.saveTextChordsCache (expandedChords, textEditor.getText(), selectedStyle, variation);

    updateKeyVisualization();
    chordtext::trace ("=== parseChordSequence END ===");
}

// Rebuilds the keys' palette from nothing instead of updating items one by one, so no style or
// voicing of an earlier pass can remain on an item.
void ChordsViaText::updateKeyVisualization()
{
    chordtext::trace ("updateKeyVisualization: " + juce::String (expandedChords.size()) + " chords");
    auto& palette = previewKeys.getPalette();
    // Notes still held belong to items that the next line removes, so they are stopped first.
    previewKeys.stopSounding();
    palette.clear();
    palette.setPaletteKey (engine.getPresetManager().getSessionKeyRoot());

    // Chords beyond the number of keys get no item. With 7 keys and 9 expanded chords the last two
    // are not shown, and "Add Chords" does not add them either, as it copies this palette.
    for (int i = 0; i < juce::jmin (LabPreviewKeys::numKeys, expandedChords.size()); ++i)
        ChordItem::createFromChord (palette, expandedChords[i], 120.0f);

    applyStyleToPreview();
}

// Leaves the chords in place and only changes their voicing. It can be called on its own, which is
// why it also clears a style that an item may still carry when none is selected.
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

    // The cache is rebuilt after the last item has changed and before the keys are refreshed, so
    // that it covers the new voicings.
    palette.rebuildChordsCache();
    previewKeys.refreshKeys();
    dragSource.repaint();
}

void ChordsViaText::createPaletteFromSequence()
{
    chordtext::trace ("=== createPaletteFromSequence START ===");
    auto& manager = engine.getChordManager();

    // Tests the keys' palette and not seedChords, because that palette is what gets copied.
    // Returning here leaves the current palette, its file link and the text cache untouched.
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

    // The dialog's switch counts even after it was closed, since closing only hides it. If it was
    // never opened, the timing is kept.
    if (chordsEditor != nullptr && ! chordsEditor->isTimingOn())
        flattenNoteTiming (chords);

    current.rebuildFromTree (chords);
    manager.setPaletteKey (engine.getPresetManager().getSessionKeyRoot());
    manager.setPaletteName ("New Chords");
    current.rebuildChordsCache();
    manager.refreshActiveTransformer();
    // A page built after this one starts empty. The field on this page keeps its text, and the
    // next successful parse here fills the cache again.
    manager.clearTextChordsCache();
    chordtext::trace ("=== createPaletteFromSequence END ===");
}

// The dialog is created and wired once, then reused. Whatever can have changed between two
// openings, such as the chords, is updated below on each call.
void ChordsViaText::openChordsEditor()
{
    if (previewKeys.getPalette().size() == 0)
        return;

    if (chordsEditor == nullptr)
    {
        chordsEditor = std::make_unique<ChordPaletteEditDialog> (engine);
        // Hands out the live palette of the keys, not a copy, so an edit in the dialog is already
        // in the palette when onChordsChanged arrives.
        chordsEditor->paletteProvider = [this] { return &previewKeys.getPalette(); };
        chordsEditor->showTimingSwitch = true;
        chordsEditor->showSaveButton = false;
        chordsEditor->showPaletteBrowser = false;
        chordsEditor->previewMode = 2;
        chordsEditor->onChordsChanged = [this] { rebuildFromPreviewPalette(); };
        chordsEditor->onTimingChanged = [this] (bool on) { dragSource.keepTiming = on; };
        // Only hides the dialog. The object stays alive, and with it the state of its timing
        // switch, which createPaletteFromSequence reads later.
        chordsEditor->onClose = [this] { editor.hideDialog (chordsEditor.get()); chordsEditor->setVisible (false); };
        chordsEditor->onAddChords = [this]
        {
            createPaletteFromSequence();
            chordsEditor->onClose();
        };
    }

    previewKeys.stopSounding();
    // Brings the drag source in line with the switch at each opening; between openings
    // onTimingChanged does it.
    dragSource.keepTiming = chordsEditor->isTimingOn();
    chordsEditor->refresh();
    editor.showDialog (chordsEditor.get());
    chordsEditor->setVisible (true);
}

// Works as a toggle. With style 2 selected, a call with 2 clears the selection, while a call with
// 4 selects style 4. Callers that only want to restore a selection must not use it.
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

    // A variation counts within one style, so it starts at 0 for each change. It is reset before
    // the parse, which uses it and stores it.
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
    // The count goes up without wrapping here and is passed on as it is to the expansion and to
    // applyStyle.
    ++variation;
    chordtext::trace ("  newVar=" + juce::String (variation));
    // A full parse is needed, not just applyStyleToPreview, because for the expansion style the
    // variation also decides the chords themselves.
    parseChordSequence();
    chordtext::trace ("=== onFlipButtonClicked END ===");
}

void ChordsViaText::reloadStyleList()
{
    auto& styles = engine.getChordManager().getChordStyles();
    // The name is remembered because indices can shift on a reload. If B is selected at index 1 of
    // A, B and the new list is A, X, B, the search finds it at 2. The variation is kept in that
    // case.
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
    // A different set of styles can need more or fewer button rows, which moves everything below
    // the panel.
    resized();
}

// Fills the chords and the text directly from the items. A call to parseChordSequence would clear
// the palette and rebuild it from the names, losing edits that a name cannot express.
void ChordsViaText::rebuildFromPreviewPalette()
{
    previewKeys.refreshKeys();
    expandedChords.clear();
    juce::StringArray names;

    for (auto* item : previewKeys.getPalette().getObjects())
    {
        // An item without a name still gives a chord but adds nothing to the text: three items
        // with one unnamed give three chords and two names.
        if (const auto name = item->chordName.get(); name.isNotEmpty())
            names.add (name);

        expandedChords.add (item->getNotes().chord);
    }

    seedChords = expandedChords;
    // Sets selectedStyle and variation, so it has to run before both are written to the cache
    // below.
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
    // An empty palette counts as not consistent, so it ends with no style selected.
    bool consistent = previewKeys.getPalette().size() > 0;

    for (auto* item : previewKeys.getPalette().getObjects())
    {
        // Type 1 is the kind with a style name and a variation. One item with another kind, or
        // with none, is enough to leave the page without a style.
        if (item == nullptr || item->getAppliedTransformationType() != 1)
        {
            consistent = false;
            break;
        }

        const auto name = item->appliedStyleName.get();

        if (common.isEmpty() && name.isNotEmpty())
        {
            common = name;
            // Only names are compared. If the first item has variation 2 of a style and the second
            // has variation 0 of the same style, the page shows that style with variation 2.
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
        // Set directly and not through selectStyle, which would deselect a style that is already
        // selected, reset the variation to 0 and parse the text again.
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
    // A hovered style takes precedence over the selected one. When the pointer leaves, the text
    // falls back to the selected style, or to the hint if there is none.
    const int hovered = styleButtons.getHoveredIndex();
    const int index = hovered >= 0 ? hovered : selectedStyle;

    if (index >= 0 && index < static_cast<int> (styleNames.size()))
        descriptionLabel.setText (chordtext::getStyleDescription (styleNames[(size_t) index]), juce::dontSendNotification);
    else
        descriptionLabel.setText ("Hover over a style to see its description", juce::dontSendNotification);
}

// A key change does not alter the typed chords, so only the palette's key is updated and nothing
// is parsed. An empty palette can be skipped, because the next fill sets the key anyway.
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
    if (! isVisible())
        return;

    linkToMainKeyboard (previewKeys, editor);
    // Picks up style files that were added or removed while the page was hidden.
    reloadStyleList();
}

// Lays the page out as one centred column in three passes: add up the rows, shrink them if they
// are too tall, then place them from top to bottom. Controls that share a row are positioned
// afterwards from the finished row bounds.
void ChordsViaText::resized()
{
    const auto labelHeight = [] (const juce::Label& label) { return label.getFont().getHeight() + 12.0f; };
    const float flipWidth = static_cast<float> (juce::jmax (60, flipButton.getIdealWidth()));
    const int panelHeight = styleButtons.getRequiredHeight (juce::jmax (0, getWidth() - 70 - 24));
    const float styleRowHeight = static_cast<float> (juce::jmax (panelHeight, 42));

    // The column of the page; a row is {item, height, space below}.
    struct Row
    {
        juce::Component* component;
        float height, below;
    };

    Row rows[] { { &titleLabel, labelHeight (titleLabel), 12.0f },
                 { &instructionsLabel, labelHeight (instructionsLabel), 12.0f },
                 { &textEditor, 48.0f, 12.0f },
                 { &voicingLabel, labelHeight (voicingLabel), 12.0f },
                 { nullptr, styleRowHeight, 12.0f }, // the style panel and the flip button
                 { &descriptionLabel, labelHeight (descriptionLabel), 12.0f },
                 { &statusLabel, labelHeight (statusLabel), 12.0f },
                 { &previewKeys, 72.0f, 24.0f },
                 { nullptr, 42.0f, 0.0f } };          // "Add Chords" and the MIDI drag

    // Styles that wrap onto more rows than the page has room for take the space from the gaps
    // and the labels' padding, so the buttons at the bottom always stay on the page.
    float total = 0.0f, squeezable = 0.0f;

    for (const auto& row : rows)
    {
        total += row.height + row.below;
        // A label's height has 12 above its font height and may give up 10 of them, so 2 always
        // remain. The field, keys and buttons never shrink.
        squeezable += row.below + (row.component != nullptr && dynamic_cast<juce::Label*> (row.component) != nullptr ? 10.0f : 0.0f);
    }

    const float excess = juce::jmax (0.0f, total - static_cast<float> (getHeight()));
    // The share of the squeezable space that stays. The gaps add up to 108 and the five labels to
    // 50, which makes 158; if the page is 79 too short, keep is 0.5, each label loses 5 and each
    // gap is halved.
    const float keep = squeezable > 0.0f ? juce::jmax (0.0f, 1.0f - excess / squeezable) : 1.0f;

    for (auto& row : rows)
    {
        if (dynamic_cast<juce::Label*> (row.component) != nullptr)
            row.height -= 10.0f * (1.0f - keep);

        row.below *= keep;
    }

    total = 0.0f;

    for (const auto& row : rows)
        total += row.height + row.below;

    const int width = getWidth();
    // Space left over is split evenly above and below. If there is none, the column starts at the
    // top edge.
    float y = juce::jmax (0.0f, (static_cast<float> (getHeight()) - total) * 0.5f);
    juce::Rectangle<int> styleRow, buttonRow;

    for (auto& row : rows)
    {
        const auto area = juce::Rectangle<float> (0.0f, y, static_cast<float> (width), row.height).toNearestInt();

        // Rows without a component are told apart by order alone: the first is the style row, the
        // second the button row. Changing their order in the table would swap them.
        if (row.component != nullptr)
            row.component->setBounds (area);
        else if (styleRow.isEmpty())
            styleRow = area;
        else
            buttonRow = area;

        y += row.height + row.below;
    }

    // The style panel takes the row less the flip button at its right.
    styleButtons.setBounds (styleRow.withWidth (juce::jmax (0, styleRow.getWidth() - juce::roundToInt (flipWidth) - 12)).withHeight (panelHeight));
    flipButton.setBounds (styleRow.getRight() - juce::roundToInt (flipWidth), styleRow.getY(), juce::roundToInt (flipWidth), 28);

    // The suggestions share the row under the field with "Voicing Styles:", on its right.
    const auto voicing = voicingLabel.getBounds();
    // The text width is rounded up and 24 is added as a gap, so the suggestions start clear of the
    // heading. The jmin below keeps the trimmed width from going negative.
    const int voicingText = juce::roundToInt (std::ceil (voicingLabel.getFont().getStringWidthFloat (voicingLabel.getText()))) + 24;
    suggestionsLabel.setBounds (voicing.withTrimmedLeft (juce::jmin (voicing.getWidth(), voicingText)));

    // Both buttons take the width of the wider one. At 150 each the pair is 312 wide with its gap
    // of 12, and starts 156 left of the centre.
    const int buttonWidth = juce::jmax (addButton.getIdealWidth(), dragSource.getPreferredWidth());
    const int buttonsX = buttonRow.getCentreX() - (2 * buttonWidth + 12) / 2;
    addButton.setBounds (buttonsX, buttonRow.getY(), buttonWidth, 42);
    dragSource.setBounds (buttonsX + buttonWidth + 12, buttonRow.getY(), buttonWidth, 42);

    // The pencil: 188 right of the key area's centre (12 right of the last key), centred on it.
    const auto keys = previewKeys.getBounds();
    editButton.setBounds (keys.getX() + keys.getWidth() / 2 + 188, keys.getY() + keys.getHeight() / 2 - 16, 32, 32);
}
} // namespace brc
