#pragma once

#include "core/Message.h"
#include "ui/sampler/SampleBrowserTables.h"
#include "ui/sampler/BrowserPreviewBar.h"
#include "ui/toolkit/controls/RoundedButton.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"
#include "ui/toolkit/popups/GlobalPressListener.h"
#include "ui/toolkit/popups/PopupComponentBetter.h"

#include <functional>

namespace brc
{
class EditorInterface;

/**
    The sample browser: the library's tags as folders, the samples of the selected tag, the
    selected sample's waveform and preview, loading into the sampler (which closes the popup)
    and "..." with "Add Folder" (every audio file of the folder and its subfolders, under a tag
    named after the folder) and "Add Files" (under "Imported").

    Message thread only.
*/
class SampleBrowserPopup : public PopupComponentBetter,
                           public juce::ActionListener,
                           public MessageListener
{
public:
    SampleBrowserPopup (Engine& engine, EditorInterface& editor, SamplerInterface& sampler, juce::Colour accent);
    ~SampleBrowserPopup() override;

    /** Shows the add menu under "...". */
    void importSamples();
    /** 1 adds a folder, 2 files; anything else does nothing. */
    void handleAddMenuResult (int result);

    /** The audio files (.wav .aif .aiff .flac .mp3 .aac .mp4, any letter case) of the folder and
        of all its subfolders. */
    static juce::Array<juce::File> audioFilesIn (const juce::File& folder);
    /** Imports the folder's audio files under the folder's name. */
    void addFolder (const juce::File& folder);
    /** Imports the files under "Imported". */
    void addFiles (const juce::Array<juce::File>& files);

    /** Marks the tag and the sample the sampler holds (the first tag without one). */
    void updateLoadedSample();
    void showFirstFolder();
    /** Hides at once (fading), as a load or a click outside does. */
    void closeNow();

    void actionListenerCallback (const juce::String& message) override;
    void messageReceived (const Message& message) override;
    void visibilityChanged() override;
    void resized() override;
    void paint (juce::Graphics&) override;

    /** Chooses a folder (directories) or files; answer receives the choice (empty when
        cancelled). Opens the native chooser unless replaced (tests). */
    std::function<void (bool directories, std::function<void (const juce::Array<juce::File>&)> answer)> choose;

    Engine& engine;
    EditorInterface& editor;
    SamplerInterface& sampler;
    juce::Label title;
    BrowserPreviewBar topBar;
    SampleFolderTable folderTable;
    SampleListTable sampleTable;
    RoundedButton moreButton;
    BRCPopupLNF menuLookAndFeel;

private:
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleBrowserPopup)
};

/** Closes the browser when a press lands outside it and not on the ignored component (the
    browse button, which toggles the popup itself). Message thread only. */
class SampleBrowserPopupCloser : public GlobalPressListener
{
public:
    SampleBrowserPopupCloser (SampleBrowserPopup* popup, juce::Component* ignored, Engine& engine);

    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::Component::SafePointer<SampleBrowserPopup> popup;
    juce::Component::SafePointer<juce::Component> ignored;
};
} // namespace brc

namespace brc
{
/**
    What a browse button owns to open the sample browser: the popup and its closer. toggle shows
    the browser under the button (above it when the main window has no room below), inside the
    main window, or hides it; the button's toggle state follows. Message thread only.
*/
class SampleBrowserLauncher
{
public:
    SampleBrowserLauncher (Engine& engine, EditorInterface& editor, SamplerInterface& sampler, juce::Colour accent, juce::Button& button);
    ~SampleBrowserLauncher();

    void toggle();
    /** Places the popup next to the button (main-window pixels). */
    void place();

    static constexpr int popupWidth = 608, popupHeight = 378;

    EditorInterface& editor;
    juce::Button& button;
    SampleBrowserPopup popup;
    SampleBrowserPopupCloser closer;
};
} // namespace brc
