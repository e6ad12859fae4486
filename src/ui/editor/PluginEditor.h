#pragma once

#include "core/Message.h"
#include "ui/editor/EditorInterface.h"
#include "ui/editor/MainWindow.h"
#include "ui/toolkit/looks/BRCPopupLNF.h"
#include "ui/toolkit/looks/SharedDefaultLook.h"
#include "ui/toolkit/XEventQueueWaker.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class PluginProcessor;

namespace brc
{
class Engine;
class PanelManager;
class PropertyStorage;

namespace OpenGLUtil
{
class ContextManager;
}

/**
    The plug-in editor: the whole interface laid out once in 1520 x 1024 design pixels and
    shown through one scale (the zoom, 0.5 to 2; "zoomFactor", default 0.8, fitted to the main
    display at opening). A chosen zoom never makes the window larger than its display's work
    area; a size of another shape (a host or window manager that ignores the aspect) shows the
    whole design, fitted and centred. Every resize stores the zoom in "zoomFactor". Audio files
    (".wav", ".aif") dropped onto it go into the sample library under the tag "Imported".

    The process-wide default look is shared with every other editor of the process; closing
    this one leaves the others' looks and menus alone.

    Message thread only.
*/
class PluginEditor : public juce::AudioProcessorEditor,
                     public EditorInterface,
                     public juce::FileDragAndDropTarget,
                     public juce::DragAndDropContainer,
                     public MessageListener
{
public:
    explicit PluginEditor (PluginProcessor& processor);
    ~PluginEditor() override;

    /** The design size. */
    static constexpr int designWidth = 1520;
    static constexpr int designHeight = 1024;

    /** The zoom at which the design fits a display whose free area is userAreaHeight pixels
        high (margin 100 in Logic, 40 elsewhere); zooms that fit are kept. Any thread. */
    static float fitZoomToScreen (float zoom, int userAreaHeight, bool hostIsLogic);

    /** The zoom, at most the given one, at which the window holding the editor fits the work
        area: the editor plus what its window adds around it (title bar, menu bar, frame) no
        wider and no higher than the area. Never below 0.5, the smallest zoom. Any thread. */
    static float limitZoomToArea (float zoom, juce::Rectangle<int> workArea, int extraWidth, int extraHeight);

    /** How the design sits in an editor of this size: the zoom that fits both sides and the
        offset that centres it. A size of the design's shape (whole pixels off) gives the
        width's zoom and no offset; another shape fits the tighter side and centres the
        design in the other. Any thread. */
    struct Placement
    {
        float zoom = 1.0f;
        float x = 0.0f, y = 0.0f;
    };

    static Placement placeDesign (int width, int height);

    /** Whether the editors opened from now on create their OpenGL context (on by default;
        tests of the no-context path switch it off). */
    static void setOpenGLAllowed (bool allowed);

    // EditorInterface
    MainWindow* getMainWindow() override;
    PluginEditor* getEditor() override { return this; }
    void showDialog (juce::Component* dialog) override;
    void hideDialog (juce::Component* dialog) override;
    void showEditSampleDialog (juce::String sampleId) override;
    void hideTopDialog() override;
    void showMessageDialog (int iconType, const juce::String& title, const juce::String& message,
                            std::function<void()> onClose) override;
    bool isOpenGLEnabled() override { return openGLEnabled; }
    OpenGLUtil::ContextManager* getOpenGLContextManager() override { return contextManager.get(); }
    MacroParamKnob* getMacroKnobA() override;
    MacroParamKnob* getMacroKnobB() override;
    juce::Rectangle<int> getMacroKnobAPosition() override;
    juce::Rectangle<int> getMacroKnobBPosition() override;
    void setHighlightedDropTarget (MacroDropTarget* target) override;
    void clearHighlightedDropTarget() override;
    void showHelpText (std::string_view text, bool animate) override;
    void hideHelpText (bool animate) override;
    void hideHelpTextAfter (int milliseconds, bool animate) override;
    void setHelpComponentOverride (HelpComponent* helpBar) override;

    PanelManager* getPanelManager();

    /** Sizes the editor to 1520 x 1024 at the zoom, held so that its window fits the work area
        of the display it is on. */
    void setZoom (float zoom);
    float getZoom() const noexcept { return zoom.load(); }

    /** The largest zoom setZoom gives on the editor's display now (at most maximumZoom). */
    float getLargestZoom() const;

    static constexpr float maximumZoom = 2.0f;
    bool isFirstEditorOfInstance() const noexcept { return firstEditorOfInstance; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray&, int, int) override { repaint(); }
    void fileDragExit (const juce::StringArray&) override { repaint(); }
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void messageReceived (const Message&) override {}

    /** The dropped names that are imported: ".wav" and ".aif", any case, in order. */
    static juce::StringArray acceptedAudioFiles (const juce::StringArray& files);

private:
    float limitZoomToItsDisplay (float zoom) const;
    PluginProcessor& processor;
    Engine& engine;
    PropertyStorage& settings;
    ScopedSharedDefaultLook sharedLook;
    SharedXEventQueueWaker xEventQueueWaker; // a host's JUCE reader leaves clicks in Xlib's queue too
    BRCPopupLNF lookAndFeel;
    std::unique_ptr<OpenGLUtil::ContextManager> contextManager;
    std::unique_ptr<MainWindow> mainWindow;
    HelpComponent* helpOverride = nullptr;
    bool firstEditorOfInstance = true;
    std::atomic<float> zoom { 1.0f };
    bool openGLEnabled = false;
};
} // namespace brc
