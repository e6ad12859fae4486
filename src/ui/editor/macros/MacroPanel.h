#pragma once

#include "core/StateListeners.h"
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
    the preset's "macro_a_label" and "macro_b_label", re-bound on every preset load; a
    right-click on a name edits it (undoably). Without OpenGL the blob view is made but never
    shown. Over everything lies the first-run drag hint (it never takes the mouse); the main
    window starts it when the intro slideshow closes. Message thread only.
*/
class MacroPanel : public juce::Component,
                   public PresetStateListener,
                   private juce::Slider::Listener,
                   public AudioParam::Listener
{
public:
    MacroPanel (Engine& engine, EditorInterface& editor);
    ~MacroPanel() override;

    /** Re-binds the names to the preset state and turns the blob to the macros' values. */
    void refreshMacroLabels();

    /** Shows the given blob program in the view (null: none) and turns it to the macros, without
        writing the macros from the view's old angles. */
    void attachBlobProgram (BlobRenderProgram* program);

    void resized() override;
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
    juce::Label labelA, labelB;
    DragHintOverlay dragHint;
    std::unique_ptr<BlobView> blobView;

private:
    void sliderValueChanged (juce::Slider*) override;
    void blobRotated (float tilt, float turn);
    void setLabelColours (bool entering);

    bool updatingFromBlob = false;
};
} // namespace brc
