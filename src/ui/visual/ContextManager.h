#pragma once

#include "ui/visual/FramePacer.h"
#include "ui/visual/FrameSchedule.h"

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace brc::OpenGLUtil
{
class RenderView;

/**
    The editor's one OpenGL context and its only renderer. The context is attached to the
    editor's main window, which it composites; every registered RenderView gets its rectangle of
    the window drawn in each frame, with viewport and scissor set to it (a view that keeps its
    picture puts back a copy when nothing in it changed). Frames are made only when something in
    the window repaints (no continuous repainting). One-off jobs queued here run at
    the start of the next frame, on the GL thread.

    Ownership: the editor owns the manager and destroys it before its main window; views are not
    owned and stay registered (and alive) until the manager is gone.

    Threads: construction, attachTo, startThreadedRendering, addRenderView, queueJob and the
    destructor on the message thread; the three renderer callbacks and the jobs on the GL thread,
    with the views lock held.
*/
class ContextManager : public juce::OpenGLRenderer,
                       private juce::AsyncUpdater
{
public:
    ContextManager();
    ~ContextManager() override;

    /** Whether an editor may create a manager: its OpenGL setting is on and OpenGL was not
        forced off for the process. Any thread. */
    static bool isOpenGLAllowed (bool openGLSettingOn) noexcept;

    /** Forces OpenGL off for the whole process (or allows it again), whatever the editors'
        settings say; the environment variable ORVELLE_DISABLE_OPENGL=1 does the same at start.
        Editors built afterwards create no manager and their panels take their no-GL branches.
        Any thread. */
    static void setOpenGLForcedOff (bool forcedOff) noexcept;

    /** A manager when isOpenGLAllowed, else null. Message thread; allocates. */
    static std::unique_ptr<ContextManager> createIfAllowed (bool openGLSettingOn);

    /** Attaches the context to the component (the main window). Message thread. */
    void attachTo (juce::Component& component);

    /** Keeps continuous repainting off and queues the job that reads the driver strings at the
        first frame. Message thread. */
    void startThreadedRendering();

    /** Registers a view (once); its programs get this manager's context, and its rectangle in
        the attached component is measured. Message thread. */
    void addRenderView (RenderView* view);

    /** Asks for one GL frame without repainting any component (views whose picture moves ask
        for their frames this way). On the message thread the ask is answered a few milliseconds
        later, and not at all when a frame started after it (a repaint in the same message
        caused one: it draws what was marked before it). Answers come no sooner than one
        refresh period of the display (60 Hz when it names no rate) after the last frame's start
        and the last answer, and no sooner than getFramePeriodMs after the asks the last answer
        was for (FrameSchedule); asks meanwhile are answered together. Other threads trigger a
        frame at once. Any thread but the GL thread inside a frame. */
    void requestFrame();

    /** The least time between the asks of two answers of requestFrame, in milliseconds. */
    double getFramePeriodMs() const noexcept { return framePeriodMs.load(); }

    /** The display's refresh period that requestFrame keeps after any frame, in milliseconds. */
    double getRefreshPeriodMs() const noexcept { return framePeriodFor (displayRateHz.load(), false); }

    /** Whether a renderer's name (glGetString (GL_RENDERER)) is one of Mesa's software
        renderers ("llvmpipe", "softpipe", "swrast"), whose every pixel costs CPU time. */
    static bool isSoftwareRenderer (const juce::String& rendererName);

    /** The time requestFrame keeps between frames: one refresh period of a display of the
        given rate (60 Hz when it names none, below 10 Hz), and on a software renderer at least
        nine tenths of the animation pulse's period (softwareFramePeriodMs at the base pulse),
        so that the views' asks fall in the pulse's ticks. Milliseconds. */
    static double framePeriodFor (double displayHz, bool softwareRenderer, int pulseMilliseconds = softwarePulseMilliseconds) noexcept;

    /** The animation pulse's base period (TimerWhileShowing's shared pulse, which moves the
        oscilloscopes, the blob and the meters) for the renderer: 40 Hz on a real GPU, 20 Hz on
        a software renderer, where the shorter timers of the moving pictures join the pulse
        while a manager on it lives, and where the pulse slows further when frames cost more
        than softwareShareOfOneCore of a core at that rate (getSoftwarePulseMs). Milliseconds. */
    static int animationPulseFor (bool softwareRenderer) noexcept;

    static constexpr int softwarePulseMilliseconds = 50;
    static constexpr double softwareFramePeriodMs = 45.0;

    /** On a software renderer the pulse's period is at least the renderer's CPU time per frame
        over this share of one core, and at most longestSoftwarePulseMilliseconds. */
    static constexpr double softwareShareOfOneCore = 0.5;
    static constexpr int longestSoftwarePulseMilliseconds = 200;

    /** The pulse's period this context's frames ask for on a software renderer (the base
        period until frames were measured; the base on a real GPU). Any thread. */
    int getSoftwarePulseMs() const noexcept { return pacedPulseMs.load(); }

    /** The CPU time the renderer's threads used so far, in milliseconds: the calling thread (the
        GL thread) and, on Linux, Mesa's software rasteriser threads ("llvmpipe-N") of the
        process, found at the first call after a new context. GL thread. */
    double readRendererCpuMs();

    /** Whether the context's renderer, read at the first frame, is a software one (false
        before). Any thread. */
    bool isOnSoftwareRenderer() const noexcept { return softwareRenderer.load(); }

    /** Called by the attached component's paint: when it paints through this context (on the GL
        thread, into the frame buffer of the window's picture), the picture is set to be read
        with nearest sampling when it is laid over the window, which it is pixel for pixel.
        Elsewhere (another thread, a software paint) nothing. */
    void prepareWindowPicture();

    /** Called by the attached component's paintOverChildren with its graphics: when it paints
        through this context on a software renderer, the copy of the window's picture that
        JUCE lays over the window after the painting is limited (a scissor) to the area painted
        in this frame and the views' areas. Mesa's software renderer keeps the back buffer's
        pixels from one frame to the next, so everything else on screen is still the last
        frame's. From the first call on, frames without painting copy the views' areas only.
        Elsewhere (a real GPU, another thread, a software paint) nothing: the whole picture is
        copied in every frame. GL thread inside the window's painting. */
    void windowPainted (juce::Graphics& g);

    /** Whether frames on this context copy only what changed of the window's picture
        (windowPainted was called on a software renderer). Any thread. */
    bool isWindowCopyLimited() const noexcept { return windowCopyLimited.load(); }

    /** How often prepareWindowPicture found the window's picture. Any thread. */
    int getNumWindowPicturesPrepared() const noexcept { return windowPicturesPrepared.load(); }

    /** GL frames rendered since the context was created. Any thread. */
    juce::int64 getNumFramesRendered() const noexcept { return framesRendered.load(); }

    /** Queues a job for the start of the next frame (GL thread, views lock held). Any thread but
        the GL thread inside a frame; allocates. */
    void queueJob (std::function<void (juce::OpenGLContext&)> job);

    /** The text of glGetString (name), empty when the entry point is missing or gives null. GL
        thread, with a context current. */
    static juce::String getGLString (GLenum name);

    /** The driver strings read at the first frame (empty before). Any thread; takes infoLock. */
    struct DriverInfo
    {
        juce::String version, shadingLanguageVersion, renderer, vendor;
    };
    DriverInfo getDriverInfo() const;

    juce::OpenGLContext& getContext() noexcept { return context; }
    juce::Component* getAttachedComponent() const noexcept { return attachedComponent.load(); }
    double getLastRenderScale() const noexcept { return lastRenderScale.load(); }
    bool isContextAlive() const noexcept { return contextAlive.load(); }
    int getNumRenderViews() const;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;

private:
    struct DeferredFrame : juce::Timer
    {
        explicit DeferredFrame (ContextManager& m) : owner (m) {}
        void timerCallback() override;
        ContextManager& owner;
    };

    /** How long an ask on the message thread waits at least before it triggers a frame. */
    static constexpr int answerDelayMs = 4;

    void updateFramePeriod();
    /** When the last frame started, or a frame was triggered from another thread (message thread). */
    double lastFrameOrTrigger() const noexcept { return juce::jmax (lastFrameStart.load(), lastOtherThreadTrigger.load()); }
    void handleAsyncUpdate() override;

    juce::OpenGLContext context;
    DeferredFrame deferredFrame { *this };
    /** The answers to the message thread's asks (message thread). */
    FrameSchedule schedule { (double) answerDelayMs };
    std::atomic<double> lastFrameStart { -1.0e9 }, lastOtherThreadTrigger { -1.0e9 }, framePeriodMs { 1000.0 / 60.0 };
    std::atomic<int> windowPicturesPrepared { 0 };
    std::atomic<bool> windowCopyLimited { false };
    /** The views' pixels drawn or put back in this frame, y from the bottom (GL thread). */
    juce::Rectangle<int> viewsDrawnArea;
    /** The window's size in pixels at the last frame, and how many frames from now on copy
        the whole window's picture after it changed; copyWholeWindow is this frame's (GL thread). */
    juce::Point<int> lastWindowSize;
    int wholeCopiesLeft = 0;
    bool copyWholeWindow = false;
    static constexpr int wholeCopiesAfterResize = 3;
    std::atomic<bool> contextAlive { false }, softwareRenderer { false };
    std::atomic<double> displayRateHz { 0.0 };
    bool slowsPulse = false;
    std::atomic<double> lastRenderScale { 1.0 };
    std::atomic<juce::Component*> attachedComponent { nullptr };
    std::atomic<juce::int64> framesRendered { 0 };

    FramePacer pacer { softwarePulseMilliseconds, longestSoftwarePulseMilliseconds, softwareShareOfOneCore };
    std::atomic<int> pacedPulseMs { softwarePulseMilliseconds };
    /** Thread ids whose CPU time readRendererCpuMs adds up; found again after a new context. */
    std::vector<int> rendererThreads;
    bool rendererThreadsFound = false;

    mutable std::mutex viewsLock;
    std::vector<RenderView*> views;
    std::vector<std::function<void (juce::OpenGLContext&)>> jobs;

    mutable std::mutex infoLock;
    DriverInfo info;

    static std::atomic<bool> forcedOff;
    /** Managers on a software renderer that slowed the shared pulse; the pulse takes the
        slowest period they ask for (message thread). */
    static std::vector<ContextManager*> pulseSlowers;
    static void applySlowestPulse();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContextManager)
};
} // namespace brc::OpenGLUtil
