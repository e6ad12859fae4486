/*
 * Fits one fixed-size interface into whatever window the editor gets and forwards editor-wide
 * services to it. The constructor builds the main window in steps, picks the opening page and
 * derives a start zoom from the setting and the display. From then on each size change ends in
 * resized, which recomputes the zoom from the actual pixels, stores it and places the main window
 * by a transform. Dialog, knob and drop-target calls pass through to the main window; help text
 * may be diverted to another bar.
 */
#include "ui/editor/PluginEditor.h"

#include "core/Colours.h"
#include "core/Engine.h"
#include "core/PluginProcessor.h"
#include "core/PropertyStorage.h"
#include "library/SampleManager.h"
#include "params/ParameterManager.h"
#include "ui/editor/HelpComponent.h"
#include "ui/editor/MainWindow.h"
#include "ui/editor/macros/MacroParamKnob.h"
#include "ui/visual/ContextManager.h"

namespace brc
{
namespace
{
std::atomic<bool> openGLAllowed { true };
constexpr float defaultZoom = 0.8f;

juce::Rectangle<int> roundedDialArea (MacroParamKnob* knob)
{
    return knob != nullptr ? knob->dialArea.toNearestInt() : juce::Rectangle<int>();
}
} // namespace

float PluginEditor::fitZoomToScreen (float z, int userAreaHeight, bool hostIsLogic)
{
    const float limit = (float) userAreaHeight - (hostIsLogic ? 100.0f : 40.0f);

    // With 1040 free pixels outside Logic the limit is 1000: a zoom of 1 needs 1024 and drops to
    // about 0.977, while 0.8 needs about 819 and is kept.
    if (z * (float) designHeight > limit)
        z = limit * (1.0f / (float) designHeight);

    return z;
}

float PluginEditor::limitZoomToArea (float z, juce::Rectangle<int> area, int extraWidth, int extraHeight)
{
    const float widest = (float) (area.getWidth() - extraWidth) / (float) designWidth;
    const float highest = (float) (area.getHeight() - extraHeight) / (float) designHeight;
    // The floor wins over the fit: an area too small for 0.5 still gives 0.5. In a 1920 x 1040
    // area with 30 pixels of extra height, a zoom of 2 becomes min (2, 1.263, 0.986), about 0.986.
    return juce::jmax (0.5f, juce::jmin (z, widest, highest));
}

PluginEditor::Placement PluginEditor::placeDesign (int width, int height)
{
    Placement p;
    // The width decides first; the height takes over only when the result overshoots it by more
    // than a pixel. 1216 x 819 keeps 0.8, since it needs 819.2; 1520 x 800 would need 1024, so the
    // zoom becomes 0.78125 and x is (1520 - 1187.5) / 2 = 166.25.
    p.zoom = (float) width / (float) designWidth;

    // Sizes are whole pixels, so a design-shaped size may be a pixel short of the width's zoom.
    if (p.zoom * (float) designHeight > (float) height + 1.0f)
        p.zoom = (float) height / (float) designHeight;

    p.x = juce::jmax (0.0f, ((float) width - p.zoom * (float) designWidth) * 0.5f);
    p.y = juce::jmax (0.0f, ((float) height - p.zoom * (float) designHeight) * 0.5f);

    // An offset under one pixel is left over from whole-pixel sizes: 1216 x 820 gives y = 0.4,
    // which is dropped so the design starts at the edge.
    if (p.x < 1.0f)
        p.x = 0.0f;

    if (p.y < 1.0f)
        p.y = 0.0f;

    return p;
}

void PluginEditor::setOpenGLAllowed (bool allowed)
{
    openGLAllowed = allowed;
}

PluginEditor::PluginEditor (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      engine (p.getEngine()),
      settings (engine.getPropertyStorage()),
      lookAndFeel (&settings)
{
    lookAndFeel.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0x00000000));
    setLookAndFeel (&lookAndFeel);
    firstEditorOfInstance = ! processor.wasEditorCreated();

    // The mainWindow pointer is still null while this constructor runs, so a call back through the
    // editor finds no window. The children come in a separate step below, when the pointer is set.
    mainWindow = std::make_unique<MainWindow> (engine, *this);

    if (openGLAllowed)
        contextManager = OpenGLUtil::ContextManager::createIfAllowed (true);

    if (contextManager != nullptr)
    {
        contextManager->attachTo (*mainWindow);
        openGLEnabled = true;
    }

    mainWindow->allocateAndInitChildComponents();
    addAndMakeVisible (*mainWindow);

    // A preset that plays an instrument or sample that is not installed says so in the editor.
    engine.setMissingSoundsNotifier ([this] (const juce::String& title, const juce::String& text) { showMessageDialog (2, title, text, {}); });

    // A stored settings page reopens as the blob page, which is also the page of a start without
    // the key.
    if (settings.containsKey (PropertyStorage::openPanel))
    {
        const int stored = EditorSettings::readOpenPanel (settings, PanelID::blob);

        if (stored == PanelID::soundDesign)
            mainWindow->setPanel (PanelID::soundDesign);
        else if (stored == PanelID::blob || stored == PanelID::settings)
            mainWindow->setPanel (PanelID::blob);
    }
    else
    {
        mainWindow->setPanel (PanelID::blob);
    }

    if (openGLEnabled)
        contextManager->startThreadedRendering();

    setOpaque (true);
    setResizable (true, true);

    if (resizableCorner != nullptr)
        resizableCorner->setAlpha (0.0f);

    float z = (float) (double) settings.getValue (PropertyStorage::zoomFactor, defaultZoom);

    // A NaN or infinite zoom would make the casts to int below undefined, and zero or less gives
    // no usable size.
    if (! std::isfinite (z) || z <= 0.0f)
        z = defaultZoom;

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        z = fitZoomToScreen (z, display->userArea.getHeight(), juce::PluginHostType().isLogic());

        // Nor wider than the display.
        z = juce::jmin (z, limitZoomToArea (z, display->userArea, 0, 0));
    }

    zoom = z;
    // setSize runs resized at once, so the fitted zoom replaces the stored one already at opening.
    // 0.8 gives 1216 x 819.
    setSize ((int) (z * (float) designWidth), (int) (z * (float) designHeight));
    // 760 x 512 is zoom 0.5 and 3040 wide is zoom 2; the fixed aspect ratio set next holds the
    // height at that width to 2048.
    setResizeLimits (760, 512, 3040, 3040);

    if (auto* c = getConstrainer())
        c->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    engine.getParameterManager().resendAllValues();
}

PluginEditor::~PluginEditor()
{
    // The notifier captures this editor, so it must be gone before the main window and the editor
    // are.
    engine.setMissingSoundsNotifier ({});

    // Only this editor's menus go: they close with the components they belong to.
    setLookAndFeel (nullptr);

    // The context is attached to the main window and has to go while that window still exists.
    if (openGLEnabled)
        contextManager = nullptr;

    mainWindow = nullptr;
}

MainWindow* PluginEditor::getMainWindow()
{
    return mainWindow.get();
}

PanelManager* PluginEditor::getPanelManager()
{
    return mainWindow.get();
}

void PluginEditor::showDialog (juce::Component* dialog)
{
    if (mainWindow == nullptr || dialog == nullptr)
        return;

    // Adding a child passes no ownership: the caller keeps the dialog alive. Its visibility is
    // left to the fade in the main window's showDialog.
    if (dialog->getParentComponent() != mainWindow.get())
        mainWindow->addChildComponent (dialog);

    dialog->setBounds (mainWindow->getLocalBounds());
    mainWindow->showDialog (dialog);
}

void PluginEditor::hideDialog (juce::Component* dialog)
{
    if (mainWindow != nullptr)
        mainWindow->hideDialog (dialog);
}

void PluginEditor::showEditSampleDialog (juce::String sampleId)
{
    if (mainWindow != nullptr)
        mainWindow->showEditSampleDialog (sampleId);
}

void PluginEditor::hideTopDialog()
{
    if (mainWindow != nullptr)
        mainWindow->hideTopDialog();
}

void PluginEditor::showMessageDialog (int iconType, const juce::String& title, const juce::String& message,
                                      std::function<void()> onClose)
{
    if (mainWindow != nullptr)
        mainWindow->showMessageDialog (iconType, title, message, std::move (onClose));
}

MacroParamKnob* PluginEditor::getMacroKnobA()
{
    return mainWindow != nullptr && mainWindow->getTopBar() != nullptr ? &mainWindow->getTopBar()->macroKnobs.knobA : nullptr;
}

MacroParamKnob* PluginEditor::getMacroKnobB()
{
    return mainWindow != nullptr && mainWindow->getTopBar() != nullptr ? &mainWindow->getTopBar()->macroKnobs.knobB : nullptr;
}

juce::Rectangle<int> PluginEditor::getMacroKnobAPosition()
{
    return roundedDialArea (getMacroKnobA());
}

juce::Rectangle<int> PluginEditor::getMacroKnobBPosition()
{
    return roundedDialArea (getMacroKnobB());
}

void PluginEditor::setHighlightedDropTarget (MacroDropTarget* target)
{
    if (mainWindow != nullptr)
        mainWindow->getDropOverlay().setTarget (target);
}

void PluginEditor::clearHighlightedDropTarget()
{
    if (mainWindow != nullptr)
        mainWindow->getDropOverlay().clear();
}

void PluginEditor::showHelpText (std::string_view text, bool animate)
{
    const auto sentence = juce::String::fromUTF8 (text.data(), (int) text.size());

    if (helpOverride != nullptr)
        helpOverride->showHelpText (sentence, animate);
    else if (mainWindow != nullptr)
        mainWindow->showHelpText (sentence, animate);
}

void PluginEditor::hideHelpText (bool animate)
{
    if (helpOverride != nullptr)
        helpOverride->hideHelpText (animate);
    else if (mainWindow != nullptr)
        mainWindow->hideHelpText (animate);
}

void PluginEditor::hideHelpTextAfter (int milliseconds, bool animate)
{
    if (helpOverride != nullptr)
        helpOverride->hideHelpTextAfter (milliseconds, animate);
    else if (mainWindow != nullptr)
        mainWindow->hideHelpTextAfter (milliseconds, animate);
}

// Later hide calls go to the override, so text still in the main bar would stay there; it is
// cleared now, without animation. The pointer is not owned: pass null before the override bar is
// deleted.
void PluginEditor::setHelpComponentOverride (HelpComponent* helpBar)
{
    helpOverride = helpBar;

    if (helpBar != nullptr && mainWindow != nullptr)
        if (auto* mainBar = mainWindow->getHelpBar())
            mainBar->hideHelpText (false);
}

void PluginEditor::setZoom (float newZoom)
{
    // Set here as well because setSize calls resized only when the pixel size changes; resized
    // then replaces it with the zoom the whole-pixel size gives.
    zoom = newZoom = limitZoomToItsDisplay (newZoom);
    setSize ((int) (newZoom * (float) designWidth), (int) (newZoom * (float) designHeight));
}

float PluginEditor::getLargestZoom() const
{
    return limitZoomToItsDisplay (maximumZoom);
}

float PluginEditor::limitZoomToItsDisplay (float newZoom) const
{
    // The window around the editor (the standalone's title and menu bars, a native frame)
    // counts against the display's work area too.
    auto* window = getTopLevelComponent();
    int extraWidth = 0, extraHeight = 0;

    if (window != nullptr && window != this)
    {
        // Bars inside the window count here, the native frame below. 56 pixels of bars and a 30
        // pixel frame leave (1040 - 86) / 1024, about 0.93, of a 1040 pixel high area.
        extraWidth = window->getWidth() - getWidth();
        extraHeight = window->getHeight() - getHeight();
    }

    if (auto* peer = window != nullptr ? window->getPeer() : nullptr)
    {
        if (const auto frame = peer->getFrameSizeIfPresent())
        {
            extraWidth += (*frame).getLeftAndRight();
            extraHeight += (*frame).getTopAndBottom();
        }
    }

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // A window that is not on the desktop is measured against the primary display; with no display
    // at all the zoom passes unlimited.
    const auto* display = window != nullptr && window->isOnDesktop() ? displays.getDisplayForRect (window->getScreenBounds())
                                                                     : displays.getPrimaryDisplay();

    if (display != nullptr)
        newZoom = limitZoomToArea (newZoom, display->userArea, extraWidth, extraHeight);

    return newZoom;
}

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
}

void PluginEditor::resized()
{
    const auto placement = placeDesign (getWidth(), getHeight());
    zoom = placement.zoom;
    settings.setValue (PropertyStorage::zoomFactor, (double) placement.zoom);

    // Scaling before translating keeps the offset in editor pixels; the main window itself goes on
    // working in design coordinates.
    if (mainWindow != nullptr)
        mainWindow->setTransform (juce::AffineTransform::scale (placement.zoom).translated (placement.x, placement.y));

    if (resizableCorner != nullptr)
        resizableCorner->toFront (false);
}

juce::StringArray PluginEditor::acceptedAudioFiles (const juce::StringArray& files)
{
    juce::StringArray accepted;

    for (const auto& f : files)
    {
        const auto ext = juce::File (f).getFileExtension();

        // The whole extension must match: ".AIF" passes, ".aiff" does not.
        if (ext.equalsIgnoreCase (".wav") || ext.equalsIgnoreCase (".aif"))
            accepted.add (f);
    }

    return accepted;
}

bool PluginEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One accepted file is enough to take the drag; filesDropped filters again and skips the rest.
    return ! acceptedAudioFiles (files).isEmpty();
}

void PluginEditor::filesDropped (const juce::StringArray& files, int, int)
{
    juce::Array<juce::File> toImport;

    for (const auto& f : acceptedAudioFiles (files))
        toImport.add (juce::File (f));

    if (! toImport.isEmpty())
        engine.getSampleManager().importFiles (toImport, "Imported");

    repaint();
}
} // namespace brc
