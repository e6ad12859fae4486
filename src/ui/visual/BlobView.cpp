#include "ui/visual/BlobView.h"

#include "core/Engine.h"
#include "ui/editor/EditorInterface.h"
#include "library/PresetManager.h"
#include "ui/visual/BlobConfig.h"
#include "ui/visual/BlobControlLayout.h"
#include "ui/visual/BlobRenderProgram.h"

namespace brc
{
BlobView::BlobView (Engine& ownerEngine, EditorInterface& ownerEditor)
    : engine (ownerEngine),
      editor (ownerEditor),
      liveConfig (BlobConfig::createDefault()),
      lookFiles (ownerEngine, liveConfig)
{
    settingsPanel = std::make_unique<BlobControlLayout> (engine, liveConfig);

    if (auto* window = editor.getMainWindow())
        window->addChildComponent (settingsViewport);

    settingsViewport.setAlwaysOnTop (true);
    settingsViewport.setViewedComponent (settingsPanel.get(), false);
    settingsViewport.setScrollBarsShown (true, false);

    engine.getPresetManager().addPresetStateListener (this);
    setWantsKeyboardFocus (true);
    lookFiles.applyLoadedPresetLook();

    ticking.onShowingChanged = [this] (bool showing)
    {
        lastMotionTime = -1.0;

        if (showing)
            requestFrameForNewPicture();
    };

    // A still blob keeps its picture for the frames that repaints elsewhere cause; a moving
    // one is drawn anew in each of its frames anyway (see shouldKeepPicture).
    setKeepsPicture (true);

    // Its shading is smooth: on a software renderer it is drawn at half the size in each
    // direction (a quarter of the pixels, each of which runs the material shader on the CPU)
    // and scaled up.
    setReducedScaleOnSoftwareRenderer (0.5f);
}

BlobView::~BlobView()
{
    engine.getPresetManager().removePresetStateListener (this);

    if (auto* parent = settingsViewport.getParentComponent())
        parent->removeChildComponent (&settingsViewport);

    settingsViewport.setViewedComponent (nullptr, false);

    if (blobProgram != nullptr)
        liveConfig.removeListener (blobProgram);
}

void BlobView::setBlobProgram (BlobRenderProgram* program)
{
    if (blobProgram != nullptr)
    {
        removeProgram (blobProgram);
        liveConfig.removeListener (blobProgram);
    }

    blobProgram = program;

    if (program == nullptr)
        return;

    addProgram (program);
    program->setConfigTree (liveConfig);
    liveConfig.addListener (program);
    program->bindConfig();
    updateCameraRotation();

    if (rotationChanged)
        rotationChanged (pitch, yaw);
}

void BlobView::setRotation (float newPitch, float newYaw)
{
    if (blobProgram == nullptr)
        return;

    pitch = juce::jlimit (-maxPitch, maxPitch, newPitch);
    yaw = juce::jlimit (-maxYaw, maxYaw, newYaw);
    updateCameraRotation();
}

OpenGLUtil::Matrix4 BlobView::getCameraRotation() const
{
    using namespace OpenGLUtil;
    return multiply (rotate (identityMatrix(), pitch, { 1.0f, 0.0f, 0.0f }), rotate (identityMatrix(), yaw, { 0.0f, 1.0f, 0.0f }));
}

void BlobView::updateCameraRotation()
{
    if (blobProgram != nullptr)
        blobProgram->setRotation (getCameraRotation());

    requestFrameForNewPicture();
}

void BlobView::presetStateReplaced (juce::ValueTree&)
{
    lookFiles.applyLoadedPresetLook();
    updateCameraRotation();
}

void BlobView::timerCallback()
{
    advanceMotion (juce::Time::getMillisecondCounterHiRes() * 0.001);
}

bool BlobView::advanceMotion (double now)
{
    // A tick is at most the slowest pulse a software renderer gets (0.2 s) apart; a longer gap
    // (the message thread held up) is not made up for.
    const double elapsed = lastMotionTime < 0.0 ? 0.0 : juce::jlimit (0.0, 0.25, now - lastMotionTime);
    lastMotionTime = now;

    if (blobProgram == nullptr || isCovered())
        return false;

    const float level = levelSource ? levelSource() : blobProgram->getOutputLevel();

    if (level > soundingLevel)
        motion = juce::jmin (1.0, motion + elapsed / speedUpSeconds);
    else
        motion = juce::jmax (0.0, motion - elapsed / slowDownSeconds);

    still.store (motion <= 0.0);

    if (motion <= 0.0)
        return false;

    animationClock += elapsed * motion;
    blobProgram->setAnimationTime (animationClock);
    requestFrameForNewPicture();
    return true;
}

bool BlobView::shouldKeepPicture() const
{
    // Copying the picture costs about as much as a tenth of drawing the blob on a software
    // renderer: worth it only when the next frame will not draw it anew.
    return still.load();
}

void BlobView::viewResized()
{
    if (auto* window = editor.getMainWindow())
    {
        const auto strip = getLocalBounds().removeFromRight (juce::jmin (getWidth(), 330));
        settingsViewport.setBounds (window->getLocalArea (this, strip));
    }
    else
    {
        settingsViewport.setBounds (getLocalBounds().removeFromRight (juce::jmin (getWidth(), 330)));
    }

    // Twice: the first size brings up the vertical scroll bar, which narrows the visible width.
    settingsPanel->setSize (settingsViewport.getMaximumVisibleWidth(), 1700);
    settingsPanel->setSize (settingsViewport.getMaximumVisibleWidth(), 1700);

    dragArea = { (getWidth() - 624) / 2, (getHeight() - 624) / 2, 624, 624 };
    yawPerPixel = (juce::MathConstants<float>::halfPi / (float) juce::jmax (getWidth(), 1)) * 4.0f;
    pitchPerPixel = (juce::MathConstants<float>::pi / 4.0f / (float) juce::jmax (getHeight(), 1)) * 3.0f;
}

void BlobView::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (dragArea.contains (e.getPosition()) ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::NormalCursor);
}

void BlobView::mouseDown (const juce::MouseEvent& e)
{
    lastMouse = e.getPosition();
}

void BlobView::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    yaw = juce::jlimit (-maxYaw, maxYaw, yaw + (float) (p.x - lastMouse.x) * yawPerPixel);
    pitch = juce::jlimit (-maxPitch, maxPitch, pitch + (float) (p.y - lastMouse.y) * pitchPerPixel);
    updateCameraRotation();

    if (rotationChanged)
        rotationChanged (pitch, yaw);

    lastMouse = p;
}

void BlobView::mouseUp (const juce::MouseEvent&)
{
    if (rotationChanged)
        rotationChanged (pitch, yaw);
}
} // namespace brc
