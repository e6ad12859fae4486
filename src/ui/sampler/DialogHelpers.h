#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace brc
{
class Engine;
class EditorInterface;
class RoundedButton;

/** The engine's processor's active editor as an EditorInterface; null when no editor is open
    (or the engine has no processor). Message thread. */
EditorInterface* getActiveEditorInterface (Engine& engine);

/** Shows the editor's message dialog (icon 1 done, 2 failed, 3 invalid input). Without an open
    editor nothing is shown and onClose is dropped uncalled. Message thread. */
void showMessageDialog (Engine& engine, int iconType, const juce::String& title, const juce::String& text,
                        std::function<void()> onClose = {});

/** The text of the message that names files that were not added: the summary, then "Could not
    add:" and one line per file ("name: reason"), the first five and the count of the rest. */
juce::String notAddedFilesText (const juce::String& summary, const juce::StringArray& lines);

/** The dialogs' one-line text field: no word wrap, no indents, a border of 12 left and right,
    centred-left, text style 25 for existing and later text. Message thread. */
void styleTextEditor (juce::TextEditor& field);

/** The focused outline, caret and editing-outline colours of a text field or label; with
    alsoText the text colours too. Message thread. */
void setTextEditorAccentColour (juce::Component& field, juce::Colour colour, bool alsoText);

/** The dialogs' button pair, pill-shaped: the confirming button filled in the accent colour,
    the cancelling one in slate. Clicks are the caller's. Message thread. */
void styleDialogButtons (RoundedButton& confirm, RoundedButton& cancel);

/** The width of a dialog's confirm or cancel pill: 92 px, or wider where its caption and insets
    would not fit (rounded up, so the caption never ends in an ellipsis). */
int dialogButtonWidth (const RoundedButton& button);
} // namespace brc
