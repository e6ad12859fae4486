/*
 * Shared helpers for the sampler's dialogs: they find the open editor and show messages through
 * it, build the text for files that were not added, and give fields and buttons a common look. The
 * styling calls overwrite earlier settings, so a caller's own changes belong after them.
 */
#include "ui/sampler/DialogHelpers.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PluginProcessor.h"
#include "ui/editor/EditorInterface.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/TextStyles.h"

namespace brc
{
EditorInterface* getActiveEditorInterface (Engine& engine)
{
    // Gives null without a processor, with no editor open, or when the open editor is not an
    // EditorInterface.
    if (auto* processor = engine.getProcessor())
        return dynamic_cast<EditorInterface*> (processor->getActiveEditor());

    return nullptr;
}

void showMessageDialog (Engine& engine, int iconType, const juce::String& title, const juce::String& text,
                        std::function<void()> onClose)
{
    // With no editor open the message is dropped and onClose never runs, so callers must not
    // depend on it.
    if (auto* editor = getActiveEditorInterface (engine))
        editor->showMessageDialog (iconType, title, text, std::move (onClose));
}

juce::String notAddedFilesText (const juce::String& summary, const juce::StringArray& lines)
{
    auto text = summary + "\n\nCould not add:\n";

    // Seven lines give the first five and "... and 2 more"; exactly five give no such ending.
    for (int i = 0; i < juce::jmin (5, lines.size()); ++i)
        text << lines[i] << "\n";

    if (lines.size() > 5)
        text << "... and " << juce::String (lines.size() - 5) << " more";

    return text;
}

void styleTextEditor (juce::TextEditor& field)
{
    field.setMultiLine (false, false);
    field.setIndents (0, 0);
    field.setBorder ({ 0, 12, 0, 12 });
    field.setJustification (juce::Justification::centredLeft);
    const auto font = getFont (25);
    field.applyFontToAllText (font, true);
    field.setFont (font);
}

void setTextEditorAccentColour (juce::Component& field, juce::Colour colour, bool alsoText)
{
    // Ids for both TextEditor and Label are set, so the same call works for a plain field and for
    // a label that is edited in place.
    field.setColour (juce::TextEditor::focusedOutlineColourId, colour);
    field.setColour (juce::CaretComponent::caretColourId, colour);
    field.setColour (juce::Label::outlineWhenEditingColourId, colour);

    if (alsoText)
    {
        field.setColour (juce::TextEditor::textColourId, colour);
        field.setColour (juce::Label::textWhenEditingColourId, colour);
    }
}

void styleDialogButtons (RoundedButton& confirm, RoundedButton& cancel)
{
    confirm.buttonStyle = 0;
    confirm.mainColour = Palette::accent;
    confirm.secondColour = Palette::background;
    confirm.pillShape = true;

    cancel.buttonStyle = 1;
    cancel.mainColour = Palette::slate;
    cancel.pillShape = true;
}

int dialogButtonWidth (const RoundedButton& button)
{
    // Rounded up with a pixel to spare so the text fits: 92.3 px needed gives 94, while 72 gives
    // the minimum of 92.
    const float needed = button.font.getStringWidthFloat (button.getButtonText()) + 2.0f * button.paddingX;
    return std::max (92, (int) std::ceil (needed) + 1);
}
} // namespace brc
