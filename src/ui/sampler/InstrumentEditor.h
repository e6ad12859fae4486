#pragma once

#include "library/instruments/InstrumentManager.h"
#include "ui/sampler/EditInstrumentDialog.h"
#include "ui/sampler/InstrumentBrowserPopup.h"
#include "ui/sampler/InstrumentDropImport.h"
#include "ui/sampler/ItemsBrowserButton.h"
#include "ui/toolkit/controls/FadingComp.h"
#include "ui/toolkit/controls/ParamSliders.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/Drawable.h"

namespace brc
{
class EditorInterface;
class SampleMappingDialog;

/** The image of an instrument: "instrument.svg" beside its mapping.xml, else in its primary-tag
    folder, else in that folder's "Assets"; null when none exists. Message thread. */
std::unique_ptr<juce::Drawable> findInstrumentImage (const Instrument& instrument);

/**
    The panel of a multi-sample engine: the loaded instrument's image, heading (tags and name) and
    description; a bottom bar with the browse button (opening the instrument browser) and the
    module's "Pitch", "Tune" and "Vol" controls. In sound-designer mode (setting
    "soundDesignEnabled") a pencil opens the mapping editor and a right click edits the
    instrument's name, tags and description. Instrument files dropped on it are imported.

    Message thread only.
*/
class InstrumentEditor : public juce::Component,
                         public juce::ActionListener,
                         public FadingCompContainer,
                         public juce::FileDragAndDropTarget
{
public:
    InstrumentEditor (Engine& engine, EditorInterface& editor, InstrumentManager& manager, juce::Colour engineColour,
                      const juce::String& panelId, const juce::String& moduleId);
    ~InstrumentEditor() override;

    void resized() override;
    void paint (juce::Graphics&) override;
    void actionListenerCallback (const juce::String& message) override;
    void mouseDown (const juce::MouseEvent&) override;
    void onAlphaChanged() override { updateImageTint(); }

    void showLoadedInstrument();
    void updateImageTint();
    void showEditTagsDialog (Instrument::Ptr instrument);

    /** Applies an edit: tags (undoable) and description, then a rename or tag move of the folder
        (inside "Instruments" only), then save and rescan. False when the folder could not be
        moved (name and path then stay as they were; the message box says so). */
    bool applyInstrumentEdit (Instrument::Ptr instrument, const EditInstrumentDialog::Result& result);

    /** The text of the browse button and the heading: "<primary>: <name> <secondary>". */
    static juce::String headingText (const Instrument& instrument);

    // Drop import.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** Opens or closes the instrument browser (the browse button's click). */
    void toggleBrowser();

    Engine& engine;
    EditorInterface& editor;
    InstrumentManager& manager;
    Instrument::Ptr loadedInstrument;
    std::unique_ptr<Drawable> instrumentImage;
    std::unique_ptr<ParamNumberSlider> pitchSlider, tuneSlider, volSlider;
    ItemsBrowserButton browseButton;
    RoundedButton mappingButton;
    std::unique_ptr<SampleMappingDialog> mappingDialog;
    juce::Path backgroundPath;
    std::unique_ptr<InstrumentBrowserPopup> browserPopup;
    std::unique_ptr<InstrumentBrowserPopupCloser> popupCloser;
    juce::Rectangle<float> displayArea, imageArea, textArea, barArea;
    juce::Colour engineColour;
    AnimatedValue dropHighlight;
    std::unique_ptr<juce::Drawable> dropIcon;
    std::unique_ptr<EditInstrumentDialog> editDialog;
    InstrumentDropImport dropImport;

private:
    struct DragAnimTimer : public AnimationTimer
    {
        explicit DragAnimTimer (InstrumentEditor& e) : owner (e) {}
        void advanceAnimation() override;
        InstrumentEditor& owner;
    };

    void startHighlight (bool rising);
    void paintDropHighlight (juce::Graphics&);

    DragAnimTimer dragAnimTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstrumentEditor)
};
} // namespace brc
