#pragma once

#include "core/StateListeners.h"
#include "ui/toolkit/controls/TimerWhileShowing.h"
#include "ui/visual/BlobLookFiles.h"
#include "ui/visual/Matrix4.h"
#include "ui/visual/RenderView.h"

#include <atomic>
#include <functional>
#include <memory>

namespace brc
{
class BlobControlLayout;
class BlobRenderProgram;
class EditorInterface;
class Engine;

/**
    The "Blob" page's view of the blob. It owns the live look that the engine's blob program is
    bound to, applies the loaded preset's pack look on every preset load, turns drags into a
    clamped pitch (about x, within +-pi/8) and yaw (about y, within +-pi/4), reports them to its
    owner, and keeps the blob moving while the instrument sounds. Its settings panel lives in a
    scrolling viewport in the main window's right-hand strip, added hidden.

    The blob moves while the master output sounds (louder than -80 dB): 40 times a second,
    while the view is showing and not covered, the blob's animation clock advances and a GL
    frame is asked for. When the sound starts its motion speeds up over a quarter of a second;
    when it stops the motion slows to rest over a second, and the blob then holds its shape
    without any frames until something changes: a drag, the macros, a new look. Its clock only
    runs while it moves, so it goes on from where it stopped.

    Without OpenGL the owner sets no program and registers nothing; drags still move the
    angles, and the timer runs harmlessly.

    Threads: message thread; the rotation reaches the GL thread through the program's lock.
*/
class BlobView : public OpenGLUtil::RenderView,
                 private juce::Timer,
                 private PresetStateListener
{
public:
    BlobView (Engine& engine, EditorInterface& editor);
    ~BlobView() override;

    /** Shows the program (null: none), binds it to the live look and sends it the rotation. */
    void setBlobProgram (BlobRenderProgram* program);
    BlobRenderProgram* getBlobProgram() const noexcept { return blobProgram; }

    /** Clamped angles; ignored while no program is shown. Radians. */
    void setRotation (float newPitch, float newYaw);

    float getPitch() const noexcept { return pitch; }
    float getYaw() const noexcept { return yaw; }

    /** The camera rotation: rotation about x by pitch times rotation about y by yaw. */
    OpenGLUtil::Matrix4 getCameraRotation() const;

    /** Called with (pitch, yaw) during and at the end of a drag. */
    std::function<void (float, float)> rotationChanged;

    juce::ValueTree& getLiveConfig() noexcept { return liveConfig; }
    BlobControlLayout& getSettingsPanel() noexcept { return *settingsPanel; }
    juce::Viewport& getSettingsViewport() noexcept { return settingsViewport; }
    juce::Rectangle<int> getDragArea() const noexcept { return dragArea; }
    float getYawPerPixel() const noexcept { return yawPerPixel; }
    float getPitchPerPixel() const noexcept { return pitchPerPixel; }

    /** One step of the motion at the given time in seconds (the 40 Hz timer passes a monotonic
        clock; tests pass their own). Returns whether a frame was asked for. */
    bool advanceMotion (double nowSeconds);

    /** Where the motion reads the output level from; unset: the program's master output. */
    std::function<float()> levelSource;

    /** How fast the blob moves now, 0 (at rest) to 1, and its animation clock. */
    double getMotion() const noexcept { return motion; }
    double getAnimationClock() const noexcept { return animationClock; }

    static constexpr float soundingLevel = 1.0e-4f;
    static constexpr double speedUpSeconds = 0.25, slowDownSeconds = 1.0;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    static constexpr float maxPitch = 0.3926991f, maxYaw = 0.7853982f;

private:
    void viewResized() override;
    bool shouldKeepPicture() const override;
    void timerCallback() override;
    void presetStateChanged (juce::ValueTree&) override {}
    void presetStateReplaced (juce::ValueTree&) override;
    void updateCameraRotation();

    Engine& engine;
    EditorInterface& editor;
    juce::ValueTree liveConfig;
    float pitch = 0.0f, yaw = 0.0f;
    float yawPerPixel = 0.005f, pitchPerPixel = 0.005f;
    juce::Point<int> lastMouse;
    BlobLookFiles lookFiles;
    std::unique_ptr<BlobControlLayout> settingsPanel;
    juce::Viewport settingsViewport;
    BlobRenderProgram* blobProgram = nullptr;
    juce::Rectangle<int> dragArea;
    double motion = 0.0, animationClock = 0.0, lastMotionTime = -1.0;
    std::atomic<bool> still { true };
    TimerWhileShowing ticking { *this, *this, TimerWhileShowing::sharedPulse };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlobView)
};
} // namespace brc
