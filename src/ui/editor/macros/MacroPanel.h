#pragma once

#include "core/StateListeners.h"
#include "core/Colours.h"
#include "params/AudioParam.h"
#include "ui/lab/DragHintOverlay.h"
#include "ui/toolkit/controls/ParamSliders.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace brc
{
class BlobRenderProgram;
class BlobView;
class EditorInterface;
class Engine;

/**
    The macro page: the blob between two large number fields for "macroA" (left) and "macroB"
    (right), each with the macro's name above it. Macro A tilts the blob about the horizontal
    axis (0 gives +pi/8, 1 gives -pi/8) and macro B turns it about the vertical axis (0 gives
    -pi/4, 1 gives +pi/4); dragging the blob writes both macros back (source 1). The names are
    the preset's "macro_a_label" and "macro_b_label", re-bound on every preset load; an empty
    name shows "Macro A" / "Macro B" dimmed; a right-click on a name edits it (undoably).

    The page lies over the whole main window, but the blob and the two macros keep to its stage:
    the area of the sound-design page, between the top bar and the keyboard and clear of the side
    navigation, so the bars, the navigation and the keys stay on the window's own colour whatever
    the blob's background is. The stage's corners are rounded in the window's colour, and the
    names and numbers take dark ink on a light blob background. Without OpenGL the blob view is
    made but never shown. Over everything lies the first-run drag hint (it never takes the
    mouse); the main window starts it when the intro slideshow closes. Message thread only.
*/
class MacroPanel : public juce::Component,
                   public PresetStateListener,
                   private juce::Slider::Listener,
                   public AudioParam::Listener
{
public:
    /** A macro's name above its number: shows its placeholder ("Macro A") dimmed while the
        bound name is empty. */
    class NameLabel : public juce::Label
    {
    public:
        explicit NameLabel (const juce::String& placeholderText) : placeholder (placeholderText) {}
        void paint (juce::Graphics&) override;
        const juce::String placeholder;
    };

    MacroPanel (Engine& engine, EditorInterface& editor);
    ~MacroPanel() override;

    /** Re-binds the names to the preset state and turns the blob to the macros' values. */
    void refreshMacroLabels();

    /** Shows the given blob program in the view (null: none) and turns it to the macros, without
        writing the macros from the view's old angles. */
    void attachBlobProgram (BlobRenderProgram* program);

    /** The stage of a page laid over a main window of these bounds: the sound-design page's
        area (right of the 64 px navigation, below the 138 px top bar, 600 px high, clear of the
        48 px strip on the right). */
    static juce::Rectangle<int> stageOf (juce::Rectangle<int> pageBounds);
    juce::Rectangle<int> getStage() const noexcept { return stage; }

    /** The colour behind the names and numbers: the blob's background while the blob shows,
        else the window's (the pack's secondary colour over the editor background). */
    juce::Colour getStageColour() const;

    /** The ink of the names and numbers: the text colour, or the background colour on a light
        stage. */
    juce::Colour getInk() const noexcept { return ink; }

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;
    void setVisible (bool shouldBeVisible) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    void presetStateChanged (juce::ValueTree&) override {}
    void presetStateReplaced (juce::ValueTree&) override { refreshMacroLabels(); }
    void audioParamChanged (const juce::String& id, int, float value, int) override;

    /** The blob's angles for a macro value (clamped to 0..1) and back (angles clamped). */
    static float tiltForMacroA (float value);
    static float turnForMacroB (float value);
    static float macroAForTilt (float tilt);
    static float macroBForTurn (float turn);

    Engine& engine;
    EditorInterface& editor;
    AudioParam* macroA;
    AudioParam* macroB;
    juce::Font labelFont;
    std::unique_ptr<ParamNumberSlider> sliderA, sliderB;
    NameLabel labelA { "Macro A" }, labelB { "Macro B" };
    DragHintOverlay dragHint;
    std::unique_ptr<BlobView> blobView;

private:
    void sliderValueChanged (juce::Slider*) override;
    void blobRotated (float tilt, float turn);
    void setLabelColours (bool entering);
    void refreshInk();
    juce::Colour windowColour() const;

    /** Follows the blob's live look (its background colour sets the ink). */
    struct LookWatcher : juce::ValueTree::Listener
    {
        explicit LookWatcher (MacroPanel& p) : page (p) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { page.refreshInk(); }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { page.refreshInk(); }
        void valueTreeRedirected (juce::ValueTree&) override { page.refreshInk(); }
        MacroPanel& page;
    };
    LookWatcher lookWatcher { *this };

    bool updatingFromBlob = false;
    juce::Rectangle<int> stage;
    juce::Colour ink { Palette::text };
};
} // namespace brc
