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

    if (z * (float) designHeight > limit)
        z = limit * (1.0f / (float) designHeight);

    return z;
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

    if (! std::isfinite (z) || z <= 0.0f)
        z = defaultZoom;

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        z = fitZoomToScreen (z, display->userArea.getHeight(), juce::PluginHostType().isLogic());

    zoom = z;
    setSize ((int) (z * (float) designWidth), (int) (z * (float) designHeight));
    setResizeLimits (760, 512, 3040, 3040);

    if (auto* c = getConstrainer())
        c->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    engine.getParameterManager().resendAllValues();
}

PluginEditor::~PluginEditor()
{
    // Only this editor's menus go: they close with the components they belong to.
    setLookAndFeel (nullptr);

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
    if (auto* bar = helpBarInUse())
        bar->showHelpText (juce::String::fromUTF8 (text.data(), (int) text.size()), animate);
}

void PluginEditor::hideHelpText (bool animate)
{
    if (auto* bar = helpBarInUse())
        bar->hideHelpText (animate);
}

void PluginEditor::hideHelpTextAfter (int milliseconds, bool animate)
{
    if (auto* bar = helpBarInUse())
        bar->hideHelpTextAfter (milliseconds, animate);
}

HelpComponent* PluginEditor::helpBarInUse() const
{
    if (helpOverride != nullptr)
        return helpOverride;

    return mainWindow != nullptr ? mainWindow->getHelpBar() : nullptr;
}

void PluginEditor::setHelpComponentOverride (HelpComponent* helpBar)
{
    helpOverride = helpBar;

    if (helpBar != nullptr && mainWindow != nullptr)
        if (auto* mainBar = mainWindow->getHelpBar())
            mainBar->hideHelpText (false);
}

void PluginEditor::setZoom (float newZoom)
{
    zoom = newZoom;
    setSize ((int) (newZoom * (float) designWidth), (int) (newZoom * (float) designHeight));
}

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
}

void PluginEditor::resized()
{
    const float z = (float) getWidth() / (float) designWidth;
    zoom = z;
    settings.setValue (PropertyStorage::zoomFactor, (double) z);

    if (mainWindow != nullptr)
        mainWindow->setTransform (juce::AffineTransform::scale (z));

    if (resizableCorner != nullptr)
        resizableCorner->toFront (false);
}

juce::StringArray PluginEditor::acceptedAudioFiles (const juce::StringArray& files)
{
    juce::StringArray accepted;

    for (const auto& f : files)
    {
        const auto ext = juce::File (f).getFileExtension();

        if (ext.equalsIgnoreCase (".wav") || ext.equalsIgnoreCase (".aif"))
            accepted.add (f);
    }

    return accepted;
}

bool PluginEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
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
