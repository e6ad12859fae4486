#pragma once

#include "ui/editor/SettingsControls.h"
#include "ui/toolkit/controls/PlainSliders.h"
#include "ui/toolkit/looks/ComboBoxLooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace brc
{
/**
    The note settings page: the standalone's internal clock, the palette octave, and the
    transformer switches. "chordPaletteOctave", "disableTransformerOnPlayback" and
    "outputTransformerMidi" (off unless set) are application settings and the page follows them
    wherever they are written; "standaloneBpm" and "transformerMomentaryMode" belong to the
    instance.

    Message thread only.
*/
class NotesSub : public juce::Component,
                 private juce::ValueTree::Listener,
                 private juce::ActionListener
{
public:
    explicit NotesSub (Engine& engine);
    ~NotesSub() override;

    void resized() override;
    void visibilityChanged() override;

    /** Reads the application settings again (see GraphicsSub::refreshFromSettings). */
    void refreshFromSettings() { followSettings(); }

    Engine& engine;
    CaptionedComboBox octaveControl;
    std::unique_ptr<NumberSlider> clockSlider;
    std::unique_ptr<CaptionedRow> clockRow;
    ToggleButtonSwitch transformerOffSwitch, midiOutSwitch, dawEditSwitch;
    MinimalComboBoxLAF comboLook;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void actionListenerCallback (const juce::String& message) override;
    void followSettings();
};
} // namespace brc
