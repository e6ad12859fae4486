#pragma once

#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/popups/PopupComponentBetter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace brc
{
class Engine;

/** The note name of a pitch class 0..11 (sharps), "C" for anything else. Any thread. */
juce::String noteNameForPitchClass (int pitchClass);

/** The mode whose short name ("Maj" ... "Har") is the text; 1 (Major) when none is. */
int scaleModeFromShortName (const juce::String& shortName);

/** Semitones from the palette key to the key, folded into -5..+6. */
int foldedKeyOffset (int key, int paletteKey) noexcept;

/**
    One key of the key list: the note name, the session scale's short name and the distance from
    the palette key ("+2", "-3"; nothing at the palette key). The session key's row is marked and
    carries the key-lock toggle (bound to the preset extras' "lock").

    Message thread only.
*/
class KeySelectionRow : public juce::Component
{
public:
    explicit KeySelectionRow (Engine& engine);

    void setContent (int key, const juce::String& modeName, int paletteKey);
    void setSelected (bool shouldBeSelected);

    int getKey() const noexcept { return key; }
    const juce::String& getModeName() const noexcept { return modeName; }
    int getOffset() const noexcept { return offset; }
    bool isSelected() const noexcept { return selected; }
    RoundedButton& getLockButton() noexcept { return lockButton; }

    /** Clicks on the row (not on its lock) pick its key. */
    std::function<void (int)> onPicked;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& event) override;

private:
    Engine& engine;
    RoundedButton lockButton;
    int key = 0;
    juce::String modeName;
    int offset = 0;
    bool selected = false;
};

/**
    The key and scale popup (208 x 640): "Key", the mode buttons "Maj" / "Min" (a radio pair that
    writes the session scale), and the twelve keys ordered around the palette key, which is
    always the sixth row; each row shows its distance from the palette key. Picking a row writes
    the session key and turns the key lock on. The popup follows the preset extras and the
    palette key as they change; opening it writes nothing.

    Message thread only.
*/
class KeyScaleSelectorPopup : public PopupComponentBetter,
                              private juce::ValueTree::Listener
{
public:
    static constexpr int numKeys = 12;

    explicit KeyScaleSelectorPopup (Engine& engine);
    ~KeyScaleSelectorPopup() override;

    /** The key row r shows: ((r + 7) mod 12 + palette key) mod 12. */
    int keyForRow (int row) const noexcept { return ((row + 7) % 12 + paletteRoot) % 12; }

    KeySelectionRow& getRow (int row) { return *rows[static_cast<size_t> (row)]; }
    RoundedButton& getMajorButton() noexcept { return *modeButtons[0]; }
    RoundedButton& getMinorButton() noexcept { return *modeButtons[1]; }
    int getPaletteRoot() const noexcept { return paletteRoot; }

    /** Reads the palette key, the session key and scale again into the rows and buttons. */
    void refresh();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree&) override { refresh(); }

    Engine& engine;
    std::array<std::unique_ptr<RoundedButton>, 2> modeButtons;
    std::array<std::unique_ptr<KeySelectionRow>, numKeys> rows;
    int paletteRoot = 0;
    juce::ValueTree extrasTree, paletteTree;
};

/**
    The session key control of the keyboard header: "Session Key" over the key and scale (e.g.
    "C Maj"). A click opens or closes the key and scale popup (placed above the control, 16 px to
    the left, in the editor's main window); a click anywhere outside both closes it. With
    "soundDesignEnabled" on, a right click offers "Save session key to current chords".

    Message thread only.
*/
class KeyScaleSelector : public juce::Component,
                         private juce::ValueTree::Listener
{
public:
    explicit KeyScaleSelector (Engine& engine);
    ~KeyScaleSelector() override;

    juce::String getLabelText() const { return label.getText(); }
    KeyScaleSelectorPopup& getPopup() noexcept { return popup; }

    /** Opens the popup when closed, closes it when open. */
    void togglePopup();

    /** The right-click menu (one item, enabled with a linked palette). */
    juce::PopupMenu buildSaveMenu();

    /** Runs "Save session key to current chords" and shows its result. */
    void saveSessionKeyToCurrentChords();

    /** Where the popup goes (the editor's main window; tests may set another). */
    juce::Component* popupParent = nullptr;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    /** The desktop-wide click watch that closes the popup on a click outside it. */
    void handleGlobalMouseDown (const juce::MouseEvent& event);

private:
    struct Closer : juce::MouseListener
    {
        explicit Closer (KeyScaleSelector& s) : owner (s) {}
        void mouseDown (const juce::MouseEvent& event) override { owner.handleGlobalMouseDown (event); }
        KeyScaleSelector& owner;
    };

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree&) override { updateLabel(); }
    void updateLabel();
    void placePopup();
    void setCloserRegistered (bool registered);

    Engine& engine;
    juce::Label label;
    KeyScaleSelectorPopup popup;
    Closer closer { *this };
    bool closerRegistered = false;
    juce::Rectangle<float> captionArea;
    juce::ValueTree extrasTree;
};
} // namespace brc
