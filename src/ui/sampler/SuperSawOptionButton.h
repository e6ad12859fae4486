#pragma once

#include "ui/sampler/SuperSawOptionsPopup.h"
#include "ui/sampler/WaveSelectorButtons.h"
#include "ui/toolkit/controls/RoundedButton.h"

namespace brc
{
/**
    The oscillator row's "Super" wave button with a small arrow beside its name that opens the
    super oscillator's options. The arrow is tinted in the accent colour while Super is the
    selected wave. A press on the name selects Super and opens the options, or closes them when
    open; a press elsewhere closes them (see SuperSawPopupCloser).

    Message thread only.
*/
class SuperSawOptionButton : public WaveSelectorOptionButton,
                             private juce::Button::Listener
{
public:
    SuperSawOptionButton (Engine& engine, EditorInterface* editor, juce::Colour accent, const juce::String& modulePrefix, int radioGroup);
    ~SuperSawOptionButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void resized() override;
    void paintButton (juce::Graphics&, bool over, bool down) override;
    void onAlphaChanged() override;

    /** Places the options 4 px under this button, centred on it, in the main window. */
    void placePopup();

    /** The arrow's colour for the current selection and fade. */
    juce::Colour arrowColour() const;

    EditorInterface* editor;
    bool superSelected = false;
    RoundedButton optionsButton;
    std::unique_ptr<SuperSawOptionsPopup> optionsPopup;
    std::unique_ptr<SuperSawPopupCloser> popupCloser;

private:
    void buttonClicked (juce::Button*) override;
    void updateArrow();
};
} // namespace brc
